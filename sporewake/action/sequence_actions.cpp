// The small actions of the action sequence: a step toward the best-rated target, operating a timed object next
// to the entity, waiting, the special action of the entity's definition, alerting a group, finishing, and the
// once-per-sequence count-down of the timed objects.
#include "cpu/registration.h"
#include "sporewake/action/sequence_kit.h"

namespace sporewake::action::sequence {

using namespace recomp;

namespace {

constexpr uint32_t kSequenceParam = 0x4fae40;
constexpr uint32_t kBestMarkLow = 30, kBestMarkHigh = 34;
constexpr uint32_t kTowardTarget = 8, kTowardGroup = 9;
constexpr uint32_t kMovedState = 4, kActingState = 1;
constexpr uint32_t kTimedObject = 31, kTimedSide = 0xFC, kNoDirection = 255;
constexpr uint32_t kSpecialA = 1, kSpecialB = 4;
constexpr uint32_t kNoLimit = 255;

}  // namespace

// int __cdecl sequence_step_a(EntityRecord* e, int kind, int group): one step toward the best-marked target
// cell (kind 8), or toward one held by the given group (kind 9). Answers 1 when a step was taken.
GUEST_FUNCTION(0x40a440, sequence_step_a) {
    uint32_t e = arg(ctx, 0), kind = arg(ctx, 1), group = arg(ctx, 2);
    uint32_t step_cost = read8(ctx, def67_of(ctx, e) + def::kStepCost);
    if (strength(ctx, e) == 0 || points(ctx, e) < step_cost) return return_cdecl(ctx, 0);
    call_cdecl_at(ctx, kMapMarksReset, here);
    call_cdecl_at(ctx, kMapAreaScan, here, {e});
    call_cdecl_at(ctx, kMapEntitiesScan, here, {0});

    uint32_t best = 0, best_mark = 0;
    for (uint32_t i = 0; i < map_count(ctx); ++i) {
        uint32_t c = map_cells(ctx) + cell::kSize * i;
        uint32_t mark = read8(ctx, c + cell::kMark);
        if (mark < kBestMarkLow || mark > kBestMarkHigh) continue;
        bool candidate = false;
        if (kind == kTowardTarget) {
            candidate = true;
        } else if (kind == kTowardGroup && cell_id(ctx, c, cell::kEntity) != kNoId) {
            uint32_t o = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
            if (o == 0) {
                report(ctx, here, 911);
                return return_cdecl(ctx, 0);
            }
            candidate = byte_of(ctx, o, field::kGroup) == group;
        }
        if (candidate && mark >= best_mark) {
            best = c;
            best_mark = mark;
        }
    }
    if (best == 0 || points(ctx, e) == 0) return return_cdecl(ctx, 0);

    uint32_t x = byte_of(ctx, e, field::kX), y = byte_of(ctx, e, field::kY);
    auto counter_limit = [&] { return call_cdecl_at(ctx, kEntityDef67ValueB, here, {e}); };
    if (read32(ctx, kSequenceParam) != 0 && counter_limit() != 0) {
        // The limit is asked again to compare it with 255 and, unless it is 255, once more to compare it with
        // the entry counter (+62); neither comparison holds the entity back.
        if (counter_limit() != kNoLimit) counter_limit();
        call_cdecl_at(ctx, kLogicStateMachineA, here, {x, y, byte_of(ctx, best, cell::kX), byte_of(ctx, best, cell::kY), 0});
        write8(ctx, e + field::kMark, kActed);
    }
    set_points(ctx, e, step_cost < points(ctx, e) ? points(ctx, e) - step_cost : 0);
    write8(ctx, e + field::kState, kMovedState);
    if (strength(ctx, e) != 0) call_cdecl_at(ctx, kLogicStateMachineB, here, {e});
    write8(ctx, e + field::kStat54, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityStat54, here, {e})));
    write8(ctx, e + field::kStat55, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityStat55, here, {e})));
    return_cdecl(ctx, 1);
}

// int __cdecl sequence_step_b(EntityRecord* e): operates the first neighbouring cell, in direction order, whose
// object is of kind 31. Answers 1 when one was operated.
GUEST_FUNCTION(0x40a600, sequence_step_b) {
    uint32_t e = arg(ctx, 0);
    if (strength(ctx, e) == 0 || points(ctx, e) < 2) return return_cdecl(ctx, 0);
    uint32_t x = byte_of(ctx, e, field::kX), y = byte_of(ctx, e, field::kY);
    for (uint32_t direction = 0; direction < 8; ++direction) {
        Step n = step_in_direction(ctx, here, direction, x, y);
        if (!n.on_map) continue;
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {n.x, n.y});
        if (c == 0) {
            report(ctx, here, 1099);
            return return_cdecl(ctx, 0);
        }
        if (byte_of(ctx, c, map::kObjectKind) != kTimedObject) continue;
        write8(ctx, e + field::kDirection,
               static_cast<uint8_t>(call_cdecl_at(ctx, kLogicFixedPoint, here, {x, y, n.x, n.y})));
        call_cdecl_at(ctx, kPresentEventL, here, {n.x, n.y, x, y});
        set_points(ctx, e, points(ctx, e) - 1);
        write8(ctx, e + field::kMark, kActed);
        return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl action_wait_countdown(EntityRecord* e): holds the entity for action_param sequences, then it
// takes its next order.
GUEST_FUNCTION(0x40a6e0, action_wait_countdown) {
    uint32_t e = arg(ctx, 0);
    uint32_t left = byte_of(ctx, e, field::kParam);
    if (left != 0) {
        write8(ctx, e + field::kParam, static_cast<uint8_t>(left - 1));
        set_points(ctx, e, 0);
    } else {
        write8(ctx, e + field::kMode, read8(ctx, e + field::kNextMode));
        write8(ctx, e + field::kParam, read8(ctx, e + field::kNextParam));
    }
    return_cdecl(ctx, 1);
}

// int __cdecl action_special_def67(EntityRecord* e): the special action of special kinds 1 and 4.
GUEST_FUNCTION(0x40a710, action_special_def67) {
    uint32_t e = arg(ctx, 0);
    uint32_t special = read8(ctx, def67_of(ctx, e) + def::kSpecialKind);
    if (special == kSpecialA || special == kSpecialB) {
        call_cdecl_at(ctx, kEntityRuleH, here, {e});
        write8(ctx, e + field::kMark, kActed);
        if (byte_of(ctx, e, field::kState) == kActingState) set_points(ctx, e, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl entity_group_exists(int group)
GUEST_FUNCTION(0x40b210, entity_group_exists) {
    uint32_t group = arg(ctx, 0);
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t o = entity_at(ctx, i);
        if (strength(ctx, o) != 0 && byte_of(ctx, o, field::kGroup) == group) return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl action_group_alert(EntityRecord* e): an enemy within action_param cells advances e's group to its
// next order.
GUEST_FUNCTION(0x40b250, action_group_alert) {
    uint32_t e = arg(ctx, 0);
    uint32_t x = byte_of(ctx, e, field::kX), y = byte_of(ctx, e, field::kY);
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t o = entity_at(ctx, i);
        if (strength(ctx, o) == 0 || byte_of(ctx, o, field::kSide) == byte_of(ctx, e, field::kSide)) continue;
        int32_t d = static_cast<int32_t>(call_cdecl_at(
            ctx, kIntDistance, here, {byte_of(ctx, o, field::kX), byte_of(ctx, o, field::kY), x, y}));
        if (d <= static_cast<int32_t>(byte_of(ctx, e, field::kParam))) {
            call_cdecl_at(ctx, kEntityGroupRestoreValues, here, {byte_of(ctx, e, field::kGroup)});
            return return_cdecl(ctx, 1);
        }
    }
    return_cdecl(ctx, 0);
}

// int __cdecl sequence_step_d(int unused): the timed objects count down; one at strength 1 is resolved and
// removed. Answers 0 when a removal fails.
GUEST_FUNCTION(0x40b2d0, sequence_step_d) {
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t o = entity_at(ctx, i);
        uint32_t s = strength(ctx, o);
        if (s == 0 || byte_of(ctx, o, field::kSide) != kTimedSide || byte_of(ctx, o, field::kType) != kTimedObject)
            continue;
        if (s == 1) {
            uint32_t x = byte_of(ctx, o, field::kX), y = byte_of(ctx, o, field::kY);
            call_cdecl_at(ctx, kRulesEntityInteraction, here, {x, y});
            if (call_cdecl_at(ctx, kEntityRemoveAtCell, here, {x, y}) == 0) {
                report(ctx, here, 2424);
                return return_cdecl(ctx, 0);
            }
        } else {
            write8(ctx, o + field::kStrength, static_cast<uint8_t>(s - 1));
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl action_finish(EntityRecord* e): the entity turns toward its nearest target and ends its points.
GUEST_FUNCTION(0x40b380, action_finish) {
    uint32_t e = arg(ctx, 0);
    if (e == 0 || strength(ctx, e) == 0) return return_cdecl(ctx, 0);
    uint32_t x = byte_of(ctx, e, field::kX), y = byte_of(ctx, e, field::kY);
    uint32_t direction = call_cdecl_at(ctx, kEntityRuleDistance, here, {x, y, 2}) & 0xFF;  // a u8 result
    if (direction != kNoDirection &&
        call_cdecl_at(ctx, kEntityTurnToDirection, here, {x, y, direction, 1}) == 0)
        report(ctx, here, 2514);
    set_points(ctx, e, 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action::sequence
