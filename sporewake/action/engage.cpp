// The engage action of the action sequence: the entity's reach for the stage, the choice of a target cell of the
// requested kind, and the action on it through the rules or the mission script, paid with the entity's points.
#include <cmath>
#include <cstdlib>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/action/sequence_kit.h"

namespace sporewake::action::sequence {

using namespace recomp;

namespace {

// Both tables lie in guest memory and hold 4-byte block addresses. The code reads an entry and
// matches it against the constants below instead of jumping to it, so the table's contents, not
// the stage or kind number, choose the behaviour.
constexpr uint32_t kStageTable = 0x40ad70, kKindTable = 0x40ad88, kStages = 6, kKinds = 12;
constexpr uint32_t kFarFactor = 0x4b11a0;
// These belong to different fields: the first two are compared with a cell's mark, kTimedObject
// with its object kind, and the last two with an entity's kind 121 value.
constexpr uint32_t kScriptMark = 60, kReachedMark = 10, kTimedObject = 31, kNeverTarget = 2, kOwnKind = 1;
constexpr uint32_t kResting = 1, kRaisedTerrain = 2;
// kStandingBeside is far above the largest cell value, a byte of at most 255, so no ordinary cell
// can displace the actor's own cell once it is chosen.
constexpr int32_t kStandingBeside = 10000, kHeightStep = 1600, kClimbLimit = 2;

// The reach set-ups by block: the points for the scan (a fixed value, or -1 keep, -2 double), mode and line.
struct ReachSetUp {
    uint32_t block;
    int32_t points;
    uint32_t mode, line;
};
// Negative, so they can't be mistaken for a fixed number of points.
constexpr int32_t kKeep = -1, kDouble = -2;
constexpr ReachSetUp kReach[kStages] = {{0x40a7a7, kKeep, 0, 1773},  {0x40a7e2, kDouble, 0, 1789},
                                        {0x40a822, 30, 1, 1805},     {0x40a861, 50, 0, 1821},
                                        {0x40a8a0, 100, 0, 1837},    {0x40a8db, 250, 0, 1853}};

enum : uint32_t {
    kHostile = 0x40a95f,
    kHostileFree = 0x40a99a,
    kTimedCell = 0x40a9cd,
    kOwnKindTwo = 0x40a9e8,
    kOwnKindThree = 0x40aa17,
    kGroupTag = 0x40aace,
    kObjectTag = 0x40aa9b,
    kFarFromEnemies = 0x40ab16,
};

// The occupant of a target cell; `lookup_failed` when the entity table refuses its id.
struct Occupant {
    // Zero with lookup_failed false means an empty cell, which callers pass over; zero with
    // lookup_failed true is an error they report.
    uint32_t record;
    bool lookup_failed;
};
Occupant occupant(CpuContext& ctx, uint32_t here, uint32_t c) {
    uint32_t id = cell_id(ctx, c, cell::kEntity);
    // Tested before the lookup, so that a cell without an entity doesn't count as a failed one.
    if (id == kNoId) return {0, false};
    uint32_t o = call_cdecl_at(ctx, kEntityById, here, {id});
    return {o, o == 0};
}

}  // namespace

// int __cdecl engage_approach_cell(MapCell* target, int* best_value, int actor_id): the free cell next to the
// target (two steps out for a size-1 actor) with the best value, or the actor's own cell when it stands there.
GUEST_FUNCTION(0x40adc0, engage_approach_cell) {
    uint32_t t = arg(ctx, 0), best_value = arg(ctx, 1), actor_id = arg(ctx, 2);
    uint32_t actor = call_cdecl_at(ctx, kEntityById, here, {actor_id});
    if (actor == 0) {
        report(ctx, here, 1182);
        return return_cdecl(ctx, 0);
    }
    bool two_steps = read8(ctx, type_of(ctx, actor) + entity_type::kSizeByte) == 1;
    uint32_t chosen = 0;
    // Starts from the caller's best so far, so cells near this target compete with those found for
    // earlier targets. If none is good enough, the answer is 0 and the best value stays as it was.
    int32_t current = read_i32(ctx, best_value);
    int32_t target_height = read_i32(ctx, t + cell::kHeight);
    uint32_t tx = read8(ctx, t + cell::kX), ty = read8(ctx, t + cell::kY);
    auto consider = [&](uint32_t x, uint32_t y) -> bool {
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
        if (c == 0) return false;
        uint32_t id = cell_id(ctx, c, cell::kEntity);
        // A cell stores 16-bit ids, so the actor's id is cut to the same width before they are
        // compared.
        if (id == (actor_id & 0xFFFF)) {
            // Written here directly because the true answer makes the caller return at once, past
            // the write at the end of the method.
            write32(ctx, best_value, static_cast<uint32_t>(kStandingBeside));
            chosen = c;
            return true;
        }
        // The division drops the remainder: a difference of 4799 counts as 2 steps and passes,
        // 4800 counts as 3 and is refused.
        int32_t climb = std::abs(read_i32(ctx, c + cell::kHeight) - target_height) / kHeightStep;
        int32_t value = read8(ctx, c + map::kValue);
        uint32_t mark = read8(ctx, c + cell::kMark);
        // The cell must be empty and bear one of the two marks. With >= a later cell of equal
        // value replaces an earlier one, so the order of the directions decides ties.
        if (id == kNoId && climb <= kClimbLimit && value >= current && (mark == kReachedMark || mark == kScriptMark)) {
            current = value;
            chosen = c;
        }
        return false;
    };
    for (uint32_t d = 0; d < 8; ++d) {
        Step n = step_in_direction(ctx, here, d, tx, ty);
        if (!n.on_map) continue;
        if (!two_steps) {
            if (consider(n.x, n.y)) return return_cdecl(ctx, chosen);
            continue;
        }
        // Tries the neighbours of each neighbour. The cell in between need only be on the map:
        // neither its occupant nor its height is looked at. The same cell can come up more than
        // once.
        for (uint32_t d2 = 0; d2 < 8; ++d2) {
            Step m = step_in_direction(ctx, here, d2, n.x, n.y);
            if (m.on_map && consider(m.x, m.y)) return return_cdecl(ctx, chosen);
        }
    }
    write32(ctx, best_value, static_cast<uint32_t>(current));
    return_cdecl(ctx, chosen);
}

// int __cdecl target_is_hostile(EntityRecord* e, EntityRecord* o)
GUEST_FUNCTION(0x40b000, target_is_hostile) {
    uint32_t e = arg(ctx, 0), o = arg(ctx, 1);
    bool yes = byte_of(ctx, o, field::kSide) != byte_of(ctx, e, field::kSide) && kind121_of(ctx, o) != kNeverTarget;
    return_cdecl(ctx, yes ? 1 : 0);
}

// int __cdecl target_is_hostile_free(EntityRecord* e, EntityRecord* o): hostile and not acting.
GUEST_FUNCTION(0x40b040, target_is_hostile_free) {
    uint32_t e = arg(ctx, 0), o = arg(ctx, 1);
    // The same test as target_is_hostile, with entities in state kResting left out as well.
    bool yes = byte_of(ctx, o, field::kSide) != byte_of(ctx, e, field::kSide) &&
               kind121_of(ctx, o) != kNeverTarget && byte_of(ctx, o, field::kState) != kResting;
    return_cdecl(ctx, yes ? 1 : 0);
}

// int __cdecl target_is_own_kind1(EntityRecord* e, EntityRecord* o, int limit): a live own-side entity of
// kind 1 with at most `limit` points.
GUEST_FUNCTION(0x40b080, target_is_own_kind1) {
    // Only the low byte counts, so 255 is the highest limit that can be asked for.
    uint32_t e = arg(ctx, 0), o = arg(ctx, 1), limit = arg(ctx, 2) & 0xFF;
    bool yes = strength(ctx, o) != 0 && points(ctx, o) <= limit &&
               byte_of(ctx, o, field::kSide) == byte_of(ctx, e, field::kSide) && kind121_of(ctx, o) == kOwnKind;
    return_cdecl(ctx, yes ? 1 : 0);
}

// int __cdecl cell_score_far_from_enemies(MapCell* c, EntityRecord* e, int* best_value): the cell when its score
// (far from the farthest enemy, beside raised ground, off the entity's row and column) beats best_value. The
// row and column are those of the acting entity: the game compares with the position after the table's end.
GUEST_FUNCTION(0x40b0d0, cell_score_far_from_enemies) {
    uint32_t c = arg(ctx, 0), e = arg(ctx, 1), best_value = arg(ctx, 2);
    int32_t cx = read8(ctx, c + cell::kX), cy = read8(ctx, c + cell::kY);
    int32_t farthest = 0;
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t o = entity_at(ctx, i);
        // Entities without strength and those of e's own side don't count; when no others are
        // left, farthest stays 0 and only the terrain and position bonuses score.
        if (strength(ctx, o) == 0 || byte_of(ctx, o, field::kSide) == byte_of(ctx, e, field::kSide)) continue;
        int32_t dx = static_cast<int32_t>(byte_of(ctx, o, field::kX)) - cx;
        int32_t dy = static_cast<int32_t>(byte_of(ctx, o, field::kY)) - cy;
        // Cut to a whole number: offsets 3 and 4 give 5, offsets 2 and 2 give 2.
        int32_t d = ftol(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (d > farthest) farthest = d;
    }
    int32_t score = ftol(farthest * read_f64(ctx, kFarFactor));
    for (uint32_t d = 0; d < 8; ++d) {
        Step n = step_in_direction(ctx, here, d, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
        if (!n.on_map) continue;
        uint32_t nc = call_cdecl_at(ctx, kMapCellAt, here, {n.x, n.y});
        // One point per raised neighbour, so at most 8 in all.
        if (nc != 0 && read8(ctx, nc + map::kTerrain) == kRaisedTerrain) score += 1;
    }
    bool same_x = static_cast<uint32_t>(cx) == byte_of(ctx, e, field::kX);
    bool same_y = static_cast<uint32_t>(cy) == byte_of(ctx, e, field::kY);
    // 10 when both row and column differ from e's, 5 when exactly one is shared, nothing for e's
    // own cell.
    if (!same_x && !same_y) score += 10;
    else if (same_x != same_y) score += 5;
    // Strictly greater, so the first of several equal cells is kept, unlike in
    // engage_approach_cell. As sequence_step_c starts the best value at 0, a cell that scores 0 is
    // never chosen.
    if (score > read_i32(ctx, best_value)) {
        write32(ctx, best_value, static_cast<uint32_t>(score));
        return return_cdecl(ctx, c);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl sequence_step_c(EntityRecord* e, int kind, int tag, int stage): engages the best target of the
// kind within the stage's reach. Answers 1 when done or nothing is left to do, 0 on failure or no target.
GUEST_FUNCTION(0x40a750, sequence_step_c) {
    uint32_t e = arg(ctx, 0), kind = arg(ctx, 1), tag = arg(ctx, 2), stage = arg(ctx, 3);
    // An entity that is dead or has no points left has nothing to do, which counts as done.
    if (strength(ctx, e) == 0 || points(ctx, e) == 0) return return_cdecl(ctx, 1);
    uint32_t x = byte_of(ctx, e, field::kX), y = byte_of(ctx, e, field::kY);
    uint32_t own_cell = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    // The target loop below takes each nonzero mark as a cell in reach, so marks of an earlier
    // scan must be gone before the new one.
    call_cdecl_at(ctx, kMapMarksReset, here);
    // The scan is steered by overwriting the entity's points, so the real number is kept here to
    // be put back.
    uint32_t saved_points = points(ctx, e);

    if (stage < kStages) {
        uint32_t block = read32(ctx, kStageTable + 4 * stage);
        const ReachSetUp* setup = nullptr;
        for (const ReachSetUp& r : kReach)
            if (r.block == block) setup = &r;
        // The lines below use setup without another test, so they depend on fail not returning.
        if (setup == nullptr) fail("the engage stage table names a block it doesn't have: " + std::to_string(block));
        // An entity with 20 points is scanned with 40 under the doubling set-up, with 20 under
        // kKeep and with, say, 30 under a fixed one.
        if (setup->points == kDouble) set_points(ctx, e, saved_points * 2);
        else if (setup->points != kKeep) set_points(ctx, e, static_cast<uint32_t>(setup->points));
        GuestLocals word(ctx, 4);
        if (call_cdecl_at(ctx, kMapAreaScanC, here, {e, setup->mode, word.at, 0}) == 0) {
            report(ctx, here, setup->line);
            return return_cdecl(ctx, 0);
        }
    }
    // The real points must be back before the action, since its price is taken from them at the
    // end.
    set_points(ctx, e, saved_points);

    GuestLocals best_value(ctx, 4);
    write32(ctx, best_value.at, 0);
    uint32_t best = 0;
    uint32_t actor_id = own_cell != 0 ? cell_id(ctx, own_cell, cell::kEntity) : kNoId;
    // Kinds count from 1, hence the - 1. A kind outside 1 to 12 gives block 0, the loop doesn't
    // run, and the answer is 0 for want of a target.
    uint32_t block = kind >= 1 && kind <= kKinds ? read32(ctx, kKindTable + 4 * (kind - 1)) : 0;
    auto approach = [&](uint32_t c) {
        // best_value is shared by all targets of the loop, so a nonzero answer is at least as good
        // as what was found before; zero leaves the earlier choice alone.
        uint32_t r = call_cdecl_at(ctx, 0x40adc0, here, {c, best_value.at, actor_id});
        if (r != 0) best = r;
    };
    for (uint32_t i = 0; block != 0 && i < map_count(ctx); ++i) {
        uint32_t c = map_cells(ctx) + cell::kSize * i;
        if (read8(ctx, c + cell::kMark) == 0) continue;
        uint32_t failed_line = 0;
        switch (block) {
            case kHostile: case kHostileFree: case kOwnKindTwo: case kOwnKindThree: case kGroupTag: {
                Occupant o = occupant(ctx, here, c);
                if (o.lookup_failed) {
                    // The blocks differ here only in the source line they report.
                    failed_line = block == kHostile       ? 1928
                                  : block == kHostileFree ? 1949
                                  : block == kOwnKindTwo  ? 1982
                                  : block == kOwnKindThree ? 2013
                                                           : 2073;
                    // Leaves only the switch; the test of failed_line after it ends the method.
                    break;
                }
                if (o.record == 0) break;
                bool target = false;
                if (block == kHostile) {
                    target = call_cdecl_at(ctx, 0x40b000, here, {e, o.record}) != 0;
                } else if (block == kHostileFree) {
                    target = call_cdecl_at(ctx, 0x40b040, here, {e, o.record}) != 0;
                } else if (block == kGroupTag) {
                    // The group byte alone decides: neither side nor strength is tested.
                    target = byte_of(ctx, o.record, field::kGroup) == tag;
                } else {
                    // Each limit admits all that the ones before it do, so the answer is that of
                    // the last one. An entity with 5 points fails at 0 and 2 and passes at 255.
                    static constexpr uint32_t kLimitsTwo[] = {0, 255}, kLimitsThree[] = {0, 2, 255};
                    const uint32_t* limits = block == kOwnKindTwo ? kLimitsTwo : kLimitsThree;
                    size_t tries = block == kOwnKindTwo ? 2 : 3;
                    for (size_t t = 0; t < tries && !target; ++t)
                        target = call_cdecl_at(ctx, 0x40b080, here, {e, o.record, limits[t]}) != 0;
                }
                if (target) approach(c);
                break;
            }
            case kTimedCell:
                if (byte_of(ctx, c, map::kObjectKind) == kTimedObject) approach(c);
                break;
            case kObjectTag:
                if (byte_of(ctx, c, map::kObjectKind) != tag) break;
                // An occupied cell is approached from nearby; a free one is itself the place to
                // go.
                if (cell_id(ctx, c, cell::kEntity) != kNoId) {
                    approach(c);
                } else {
                    int32_t value = read8(ctx, c + map::kValue);
                    if (value >= read_i32(ctx, best_value.at)) {
                        best = c;
                        // Stores double the value, so a free tagged cell is hard to displace:
                        // after one of value 40, the next needs at least 80.
                        write32(ctx, best_value.at, static_cast<uint32_t>(2 * value));
                    }
                }
                break;
            case kFarFromEnemies: {
                uint32_t r = call_cdecl_at(ctx, 0x40b0d0, here, {c, e, best_value.at});
                if (r != 0) best = r;
                break;
            }
            default:
                fail("the engage kind table names a block it doesn't have: " + std::to_string(block));
        }
        if (failed_line != 0) {
            report(ctx, here, failed_line);
            return return_cdecl(ctx, 0);
        }
    }
    if (best == 0) return return_cdecl(ctx, 0);

    // Two guest words, as the calls below write their results through these addresses.
    GuestLocals way(ctx, 8);  // blocked, cost
    uint32_t blocked = way.at, cost = way.at + 4;
    uint32_t bx = byte_of(ctx, best, cell::kX), by = byte_of(ctx, best, cell::kY);
    // A cell with the script mark is handled by the mission script and skips the path scan, so
    // blocked has to be cleared by hand for the shared test below.
    bool script = read8(ctx, best + cell::kMark) == kScriptMark;
    if (script) {
        write32(ctx, blocked, 0);
        if (points(ctx, e) == 0) return return_cdecl(ctx, 1);
    } else {
        // A failed scan answers 0 without a report, while a cost of 0 means there is nothing to do
        // and answers 1.
        if (call_cdecl_at(ctx, kMapAreaScanB, here, {x, y, bx, by, blocked, cost}) == 0) return return_cdecl(ctx, 0);
        if (read32(ctx, cost) == 0) return return_cdecl(ctx, 1);
    }
    // The word held the scan's cost; from here on it takes the price of the action, so it must
    // start at 0.
    write32(ctx, cost, 0);
    if (read32(ctx, blocked) != 0) return return_cdecl(ctx, 1);

    if (script) {
        if (call_cdecl_at(ctx, kRulesEntityScriptAction, here, {x, y, bx, by, 1}) == 0) {
            report(ctx, here, 2168);
            return return_cdecl(ctx, 0);
        }
        // The script action gives no price of its own, so it costs all the points the entity has
        // left.
        write32(ctx, cost, points(ctx, e));
    } else if (call_cdecl_at(ctx, kLogicStateMachineC, here, {x, y, bx, by, cost, 1, 255, 0}) == 0) {
        report(ctx, here, 2179);
        return return_cdecl(ctx, 0);
    }
    write8(ctx, e + field::kMark, kActed);
    // Strength is read afresh before and after this call, as the action or the call itself may
    // have left the entity dead; a dead one pays nothing.
    if (strength(ctx, e) != 0) call_cdecl_at(ctx, kLogicStateMachineB, here, {e});
    if (strength(ctx, e) == 0) return return_cdecl(ctx, 1);
    int32_t paid = read_i32(ctx, cost);
    if (paid == 0) return return_cdecl(ctx, 1);
    // A price above what is left takes the points to 0, because the unsigned subtraction would
    // wrap: 3 of 5 leaves 2, 7 of 5 leaves 0.
    set_points(ctx, e, paid <= static_cast<int32_t>(points(ctx, e)) ? points(ctx, e) - static_cast<uint32_t>(paid) : 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action::sequence
