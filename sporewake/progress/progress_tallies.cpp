// The side tallies: destroyed units and losses, the mission start, the mission scores with their bonuses and
// awards, and the ranking of the sides.
#include "cpu/registration.h"
#include "sporewake/progress/progress_record.h"

namespace sporewake::progress {

using namespace recomp;

namespace {

constexpr uint32_t kMisboxLayout = 0x45f830, kMapRandomScatter = 0x432030, kOptionsSetF0 = 0x460450;
constexpr uint32_t kEntitySide = 69, kEntityType = 76;
// Entity types that count no loss: 24, and everything above 30.
constexpr uint8_t kUncountedType = 24, kLastCountedType = 30;
constexpr uint32_t kPointsAward = 10, kCreditsAward = 11;

// The state bonus: the game's table at 0x43bbb8 (by state - 1, states 1 to 5) jumps to one of five blocks.
constexpr uint32_t kBonusTable = 0x43bbb8, kBonusEntries = 5;
constexpr struct {
    uint32_t block;
    int32_t bonus;
} kBonusBlocks[] = {{0x43ba73, -100}, {0x43ba7a, 0}, {0x43ba7e, 100}, {0x43ba85, 200}, {0x43ba8c, 300}};

void add32(CpuContext& ctx, uint32_t address, uint32_t amount) { write32(ctx, address, read32(ctx, address) + amount); }

// The side of an entity whose loss counts, or -1.
int32_t counted_loss_side(const CpuContext& ctx, uint32_t entity) {
    uint8_t type = read8(ctx, entity + kEntityType), side = read8(ctx, entity + kEntitySide);
    if (type > kLastCountedType || type == kUncountedType || side >= kSides) return -1;
    return side;
}

// The bonus of a side's state; a state outside 1 to 5, or a table entry naming no bonus block, gives 0 after a
// report.
int32_t state_bonus(CpuContext& ctx, uint32_t state, uint32_t return_to) {
    if (state >= 1 && state <= kBonusEntries) {
        uint32_t block = read32(ctx, kBonusTable + 4 * (state - 1));
        for (const auto& b : kBonusBlocks)
            if (b.block == block) return b.bonus;
    }
    report(ctx, return_to, {kReportFormat, 0, state, 0});
    return 0;
}

}  // namespace

// SideTally* __cdecl progress_tally(int side): no check.
GUEST_FUNCTION(0x43ba00, progress_tally) { return_cdecl(ctx, kTallies + kTallySize * arg(ctx, 0)); }

// int __cdecl progress_side_state(int side): 0 for a bad or absent side.
GUEST_FUNCTION(0x43b930, progress_side_state) {
    int32_t side = arg_i32(ctx, 0);
    if (!good_side(side) || read32(ctx, side_present(static_cast<uint32_t>(side))) == 0) return return_cdecl(ctx, 0);
    return_cdecl(ctx, read32(ctx, tally(static_cast<uint32_t>(side)) + kState));
}

// int __cdecl progress_side_state_set(int side, int value)
GUEST_FUNCTION(0x43b960, progress_side_state_set) {
    int32_t side = arg_i32(ctx, 0);
    if (!good_side(side) || read32(ctx, side_present(static_cast<uint32_t>(side))) == 0) return return_cdecl(ctx, 0);
    write32(ctx, tally(static_cast<uint32_t>(side)) + kState, arg(ctx, 1));
    return_cdecl(ctx, 1);
}

// int __cdecl progress_note_enemy_destroyed(EntityRecord* entity)
GUEST_FUNCTION(0x43b810, progress_note_enemy_destroyed) {
    uint32_t entity = arg(ctx, 0);
    if (entity == 0) {
        report(ctx, here, {kReportFormat, 0, 0, 0});
        return return_cdecl(ctx, 0);
    }
    uint8_t side = read8(ctx, entity + kEntitySide);
    if (side < kSides) {
        add32(ctx, tally(side) + kEnemiesDestroyed, 1);
        add32(ctx, tally(side) + kEnemiesDestroyedTotal, 1);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl progress_note_loss(EntityRecord* entity)
GUEST_FUNCTION(0x43b8d0, progress_note_loss) {
    uint32_t entity = arg(ctx, 0);
    if (entity == 0) {
        report(ctx, here, {kReportFormat, 0, 0, 0});
        return return_cdecl(ctx, 0);
    }
    int32_t side = counted_loss_side(ctx, entity);
    if (side >= 0) {
        add32(ctx, tally(static_cast<uint32_t>(side)) + kLosses, 1);
        add32(ctx, tally(static_cast<uint32_t>(side)) + kLossesTotal, 1);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl progress_note_loss_to_enemy(EntityRecord* entity): also gives the side one unit credit back.
GUEST_FUNCTION(0x43b860, progress_note_loss_to_enemy) {
    uint32_t entity = arg(ctx, 0);
    if (entity == 0) {
        report(ctx, here, {kReportFormat, 0, 0, 0});
        return return_cdecl(ctx, 0);
    }
    int32_t side = counted_loss_side(ctx, entity);
    if (side >= 0) {
        uint32_t s = static_cast<uint32_t>(side);
        add32(ctx, tally(s) + kLossesToEnemy, 1);
        add32(ctx, tally(s) + kLossesToEnemyTotal, 1);
        write8(ctx, side_credits(s), static_cast<uint8_t>(read8(ctx, side_credits(s)) + 1));
    }
    return_cdecl(ctx, 1);
}

// int __cdecl progress_mission_start(void): mission counts cleared, totals kept.
GUEST_FUNCTION(0x43b770, progress_mission_start) {
    for (uint32_t side = 0; side < kSides; ++side) {
        uint32_t t = tally(side);
        for (uint32_t field : {kEnemiesDestroyed, kLosses, kLossesToEnemy, kScore}) write32(ctx, t + field, 0);
        write32(ctx, t + kState, 1);
        write8(ctx, t + kRemovals, 0);
    }
    write8(ctx, kTurnNumber, 0);
    call_cdecl_at(ctx, kCounterSet, here, {kPointsAward, 0});
    call_cdecl_at(ctx, kCounterSet, here, {kCreditsAward, 0});
    uint32_t in_play = call_cdecl_at(ctx, kSidesInPlay, here, {});
    if (static_cast<int32_t>(in_play) <= 1) {
        write32(ctx, kOptionC, 1);
        return return_cdecl(ctx, 1);
    }
    if (call_cdecl_at(ctx, kSidesCompete, here, {}) == 1) return return_cdecl(ctx, 1);
    if (call_cdecl_at(ctx, kMisboxLayout, here, {in_play}) == 0) report(ctx, here, {kReportFormat, 0, in_play, 0});
    call_cdecl_at(ctx, kMapRandomScatter, here, {});
    return_cdecl(ctx, 1);
}

// int __cdecl progress_mission_score(void): each present side's score for the mission; -1 for a bad game kind.
GUEST_FUNCTION(0x43ba10, progress_mission_score) {
    uint32_t slots = read8(ctx, kSideSlots);
    for (uint32_t i = 0; i < slots && i < kSides; ++i) {
        if (read32(ctx, side_present(i)) == 0) continue;
        uint8_t kind = read8(ctx, kGameKind);
        if (kind == 0 || kind > 4) return return_cdecl(ctx, 0xFFFFFFFFu);
        uint32_t state = call_cdecl_at(ctx, kSideState, here, {i});
        int32_t bonus = state_bonus(ctx, state, here);
        if (call_cdecl_at(ctx, kSidesCompete, here, {}) == 0) bonus = 0;
        uint32_t multiplier = 1;
        if (kind == 1) {
            // The rules level, through its getter (which first forces it to 1 unless exactly one side is in
            // play and the sides do not compete).
            uint32_t setting = call_cdecl_at(ctx, kOptionsSetF0, here, {});
            multiplier = setting == 1 ? 2 : setting == 2 ? 3 : 1;
        }
        uint32_t t = tally(i);
        uint32_t score = read32(ctx, t + kEnemiesDestroyed) * multiplier - 2 * read32(ctx, t + kLosses) +
                         static_cast<uint32_t>(bonus);
        write32(ctx, t + kScore, score);
        add32(ctx, t + kScoreTotal, score);
        if (kind == 1 && call_cdecl_at(ctx, kSideState, here, {i}) != kStateOut) {
            uint32_t points_award = read32(ctx, kCounters + 4 * kPointsAward);
            uint32_t credits_award = read32(ctx, kCounters + 4 * kCreditsAward);
            if (points_award != 0) add32(ctx, side_points(i), points_award);
            if (credits_award != 0)
                write8(ctx, side_credits(i), static_cast<uint8_t>(read8(ctx, side_credits(i)) + credits_award));
        }
    }
    return_cdecl(ctx, 1);
}

// void __cdecl progress_mission_withdraw(void): side 0's mission taken out of its totals.
GUEST_FUNCTION(0x43bbd0, progress_mission_withdraw) {
    uint32_t t = tally(0);
    const struct {
        uint32_t total, mission;
    } pairs[] = {{kScoreTotal, kScore},
                 {kEnemiesDestroyedTotal, kEnemiesDestroyed},
                 {kLossesTotal, kLosses},
                 {kLossesToEnemyTotal, kLossesToEnemy}};
    for (const auto& p : pairs) write32(ctx, t + p.total, read32(ctx, t + p.total) - read32(ctx, t + p.mission));
    write8(ctx, side_credits(0), static_cast<uint8_t>(read8(ctx, side_credits(0)) - read8(ctx, t + kLossesToEnemy)));
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl progress_side_rank(int side): 1 for the highest score total among the present sides; of equal
// totals the higher side ranks first.
GUEST_FUNCTION(0x43bd60, progress_side_rank) {
    int32_t side = arg_i32(ctx, 0);  // the callers pass 0 to 3
    uint32_t slots = read8(ctx, kSideSlots);
    int32_t rank = static_cast<int32_t>(slots);
    int32_t total = read_i32(ctx, kTallies + kTallySize * static_cast<uint32_t>(side) + kScoreTotal);
    for (uint32_t i = 0; i < slots && i < kSides; ++i) {
        int32_t other = read_i32(ctx, tally(i) + kScoreTotal);
        if (call_cdecl_at(ctx, kSidePresentOf, here, {i}) == 0 || total > other ||
            (total == other && side > static_cast<int32_t>(i)))
            --rank;
    }
    return_cdecl(ctx, static_cast<uint32_t>(rank));
}

}  // namespace sporewake::progress
