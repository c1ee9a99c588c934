// The start of a side's turn (what the side sees, its action numbering, and each of its entities made ready
// for the turn) and the bookkeeping of an entity's actions within the turn: acting, waiting and the refund.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kSideVisibilityRefresh = 0x4798c0, kEntityMaxField25 = 0x475120, kEntityMaxPoints = 0x475160,
                   kEntityNearItem8Holder = 0x46fad0, kEntityTurnStart = 0x4759b0, kLogicEntityTurn = 0x46f210,
                   kEntityCanActDef67 = 0x4753e0;
// The expression text of the failed refresh and of the null-record checks.
constexpr uint32_t kRefreshExpression = 0x4c0edc, kRecordExpression = 0x4cc8a8;
constexpr uint32_t kCounter80 = 80, kTurnStartX = 81, kTurnStartY = 82;
constexpr uint8_t kNoLimit = 0xff, kNoRefund = 0xff;
constexpr uint8_t kIdle = 0, kActing = 1, kWaiting = 7;
// Entries of Def67 whose countdown62 runs two steps a turn; entries below this one never change at turn start.
constexpr uint8_t kFastCountdownA = 4, kFastCountdownB = 6, kFastCountdownC = 41, kFirstChangingEntry = 20;
constexpr uint32_t kTurnEvent = 5;

uint32_t record_of(const CpuContext& ctx, uint32_t id) { return read32(ctx, kEntityTablePtr) + kEntitySize * id; }

void report(CpuContext& ctx, uint32_t here, uint32_t expression, uint32_t line) {
    call_cdecl_at(ctx, kDebugReportHook, here, {kEntityReportFormat, expression, line, kEntityTableSource});
}

int32_t max_field25(CpuContext& ctx, uint32_t here, uint32_t e) {
    return static_cast<int32_t>(call_cdecl_at(ctx, kEntityMaxField25, here, {e}));
}

// counter25 towards the entity's limit: a step for having waited, then two near a holder of item 8, else one
// (a counter at 0 stays there).
void replenish_counter25(CpuContext& ctx, uint32_t here, uint32_t e) {
    int32_t c = read8(ctx, e + entity::kCounter25);
    if (c == kNoLimit || c == max_field25(ctx, here, e)) return;
    if (read8(ctx, e + entity::kState) == kWaiting && c + 1 < max_field25(ctx, here, e)) ++c;
    if (call_cdecl_at(ctx, kEntityNearItem8Holder, here, {e}) != 0) {
        c = c + 2 < max_field25(ctx, here, e) ? c + 2 : max_field25(ctx, here, e);
    } else if (c != 0) {
        c = c + 1 < max_field25(ctx, here, e) ? c + 1 : max_field25(ctx, here, e);
    }
    write8(ctx, e + entity::kCounter25, static_cast<uint8_t>(c));
}

void count_down62(CpuContext& ctx, uint32_t e) {
    uint8_t k = read8(ctx, e + entity::kDef67Index);
    if (read8(ctx, def67_record(k) + def67::kValue58) == 0xff) return;
    uint8_t c = read8(ctx, e + entity::kCountdown62);
    if (k == kFastCountdownA || k == kFastCountdownB || k == kFastCountdownC) {
        c = c >= 2 ? static_cast<uint8_t>(c - 2) : 0;
    } else if (c != 0) {
        --c;
    }
    write8(ctx, e + entity::kCountdown62, c);
}

void step_countdown64(CpuContext& ctx, uint32_t e) {
    uint8_t c = read8(ctx, e + entity::kCountdown64);
    if (c == 1) c = 0;
    if (c == 2) c = 1;
    if (c == 3) c = 0;
    if (c == 4) c = 3;
    if (c == 5) c = 4;
    write8(ctx, e + entity::kCountdown64, c);
}

}  // namespace

// void __cdecl side_turn_start(int side)
GUEST_FUNCTION(0x4781c0, side_turn_start) {
    uint32_t side = arg(ctx, 0);
    if (call_cdecl_at(ctx, kSideVisibilityRefresh, here, {side}) == 0) {
        report(ctx, here, kRefreshExpression, 1240);
        return return_cdecl(ctx, ctx.eax);
    }
    for (uint32_t s = 0; s < kSideCount; ++s) write32(ctx, kSideActionCounters + 4 * s, 0);
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t e = record_of(ctx, id);
        if (read8(ctx, e + entity::kSide) != side || read8(ctx, e + entity::kStrength) == 0) continue;
        replenish_counter25(ctx, here, e);
        if (read8(ctx, e + entity::kRefund) == kNoRefund) write8(ctx, e + entity::kRefund, 0);
        write8(ctx, e + kTurnStartY, read8(ctx, e + entity::kY));
        write8(ctx, e + kCounter80, 0);
        write8(ctx, e + kTurnStartX, read8(ctx, e + entity::kX));
        write8(ctx, e + entity::kWaited, read8(ctx, e + entity::kState) == kWaiting ? 1 : 0);
        call_cdecl_at(ctx, kEntityTurnStart, here, {e});
        write8(ctx, e + entity::kState, kIdle);
        count_down62(ctx, e);
        write8(ctx, e + entity::kActionNumber, 0);
        uint8_t k = read8(ctx, e + entity::kDef67Index);
        uint8_t change_to = read8(ctx, def67_record(k) + def67::kChangeTo);
        if (change_to != k && k >= kFirstChangingEntry) write8(ctx, e + entity::kDef67Index, change_to);
        step_countdown64(ctx, e);
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl entity_turn_start(EntityRecord* e)
GUEST_FUNCTION(0x4759b0, entity_turn_start) {
    uint32_t e = arg(ctx, 0);
    write8(ctx, e + entity::kActedMark, 0);
    write8(ctx, e + entity::kPoints, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxPoints, here, {e})));
    call_cdecl_at(ctx, kLogicEntityTurn, here, {e, 0, kTurnEvent});
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl entity_start_action(EntityRecord* e): the entity acts and takes the side's next action number.
// A neutral entity (no counter of its own) acts without a number.
GUEST_FUNCTION(0x478500, entity_start_action) {
    uint32_t e = arg(ctx, 0);
    if (e == 0) {
        report(ctx, here, kRecordExpression, 1591);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kEntityCanActDef67, here, {e}) == 0) return return_cdecl(ctx, 0);
    write8(ctx, e + entity::kState, kActing);
    uint32_t side = read8(ctx, e + entity::kSide);
    if (side < kSideCount) {
        uint32_t counter = kSideActionCounters + 4 * side;
        uint32_t number = read32(ctx, counter) + 1;
        write32(ctx, counter, number);
        write8(ctx, e + entity::kActionNumber, static_cast<uint8_t>(number));
    }
    return_cdecl(ctx, 1);
}

// int __cdecl entity_set_state7_clear_points(EntityRecord* e)
GUEST_FUNCTION(0x478570, entity_set_state7_clear_points) {
    uint32_t e = arg(ctx, 0);
    if (e == 0) {
        report(ctx, here, kRecordExpression, 1642);
        return return_cdecl(ctx, 0);
    }
    write8(ctx, e + entity::kState, kWaiting);
    write8(ctx, e + entity::kPoints, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_refund_points(EntityRecord* e): the held-back points once, in an 8-bit sum.
GUEST_FUNCTION(0x4785b0, entity_refund_points) {
    uint32_t e = arg(ctx, 0);
    if (e == 0) {
        report(ctx, here, kRecordExpression, 1686);
        return return_cdecl(ctx, 0);
    }
    uint8_t refund = read8(ctx, e + entity::kRefund);
    if (refund == 0 || refund == kNoRefund) return return_cdecl(ctx, 0);
    write8(ctx, e + entity::kRefund, kNoRefund);
    write8(ctx, e + entity::kPoints, static_cast<uint8_t>(read8(ctx, e + entity::kPoints) + refund));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
