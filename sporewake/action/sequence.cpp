// The action sequence: at the end of a turn every entity of a side carries out its standing order, over two
// passes of six stages, while the turn screen's callback keeps the screen drawing.
#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/action/sequence_kit.h"

namespace sporewake::action::sequence {

using namespace recomp;

namespace {

constexpr uint32_t kCallback = 0x4fae38, kArg = 0x4fae3c, kFlagSetFn = 0x40b4c0;
// The mode table's eleven 4-byte entries end at 0x40a3a8, where the first stage table starts. The
// stage tables follow one another at 24 bytes each, six stages of 4 bytes, so an index that is one
// too high reads the next table's entry.
constexpr uint32_t kModeTable = 0x40a37c, kModes = 11, kStages = 6, kPasses = 2;
constexpr uint32_t kStepA = 0x40a440, kStepB = 0x40a600, kStepC = 0x40a750, kWaitCountdown = 0x40a6e0,
                   kSpecial = 0x40a710, kGroupExists = 0x40b210, kGroupAlert = 0x40b250, kStepD = 0x40b2d0,
                   kFinish = 0x40b380;
// Both ends of the mark range count as within reach.
constexpr uint32_t kReachMarkLow = 30, kReachMarkHigh = 34, kReachBonus = 10, kGuardedClass = 1,
                   kFirstPassClass = 2, kCandidateCost = 2;

// One entity's turn in a sweep. `failed` is set when the map has no cell at the entity.
class EntityTurn {
public:
    // The order parameter is copied once, so a turn keeps using the old value even when an action
    // rewrites the record. The sweep builds a new EntityTurn for each visit, which picks up the
    // new value.
    EntityTurn(CpuContext& context, uint32_t return_to, uint32_t entity, uint32_t at_stage)
        : ctx(context), here(return_to), e(entity), stage(at_stage), param(byte_of(context, entity, field::kParam)) {}

    // Runs the branch of the entity's mode; false when the run must end with 0.
    bool run(uint32_t mode) {
        // The entry is a block address used purely as a case label. The caller must keep mode
        // below kModes. Nine branches serve eleven modes, so modes can share one.
        uint32_t branch = read32(ctx, kModeTable + 4 * mode);
        switch (branch) {
            // This is the one branch that can end the whole run; the others fall out of the switch
            // to the true below.
            case 0x409a1b: return react_to_reach();
            case 0x409e1a: advance_and_engage(); break;
            case 0x409f1c: engage_group_or(kWaitCountdown); break;
            case 0x409f8d: engage_group_or(kGroupAlert); break;
            case 0x409ffe: engage_kind6(); break;
            case 0x40a08d: engage_kind7(); break;
            case 0x40a10b: advance_only(); break;
            case 0x40a175: follow_group(); break;
            case 0x40a28b: advance_and_engage_kind2(); break;
            default: fail("the action mode table names a block it doesn't have: " + std::to_string(branch));
        }
        return true;
    }

private:
    CpuContext& ctx;
    uint32_t here, e, stage, param;

    // Repeats sequence_step_a until it refuses: no suitable cell, no strength, or fewer points
    // than the step cost. With 7 points and a cost of 3, and nothing else changing the points, two
    // steps leave 4 and then 1, and the third call answers 0. The group matters only for kind 9,
    // so callers with kind 8 pass 0.
    void advance(uint32_t kind, uint32_t group) {
        while (call_cdecl_at(ctx, kStepA, here, {e, kind, group}) != 0) {
        }
    }
    void engage(uint32_t kind, uint32_t tag, uint32_t at_stage) { call_cdecl_at(ctx, kStepC, here, {e, kind, tag, at_stage}); }
    void finish() { call_cdecl_at(ctx, kFinish, here, {e}); }
    void special() { call_cdecl_at(ctx, kSpecial, here, {e}); }
    void step_b() { call_cdecl_at(ctx, kStepB, here, {e}); }
    // The mark is set by actions such as operating an object or the special action. Finishing a
    // living entity clears its points, which takes it out of all later sweeps.
    void finish_if_marked() {
        if (read8(ctx, e + field::kMark) != 0) finish();
    }
    void special_if_able() {
        if (points(ctx, e) >= kCandidateCost) special();
    }
    // Needs stage below kStages; the callers test that first.
    uint32_t stage_block(uint32_t table) { return read32(ctx, table + 4 * stage); }
    [[noreturn]] void unknown(uint32_t table, uint32_t block) {
        fail("the stage table at " + std::to_string(table) + " names a block it doesn't have: " + std::to_string(block));
    }
    // Engages with two points held back when the entity has them; they are given back after the engage. An
    // entity with fewer than two points engages with what it has and gains nothing.
    void engage_holding_two(uint32_t kind, uint32_t at_stage) {
        // The decision is remembered because the engage may change the points. With 7 points the
        // engage sees 5; if it spends 4, the remaining 1 goes back up to 3.
        bool held = points(ctx, e) >= kCandidateCost;
        if (held) set_points(ctx, e, points(ctx, e) - kCandidateCost);
        engage(kind, 0, at_stage);
        if (held) set_points(ctx, e, points(ctx, e) + kCandidateCost);
    }

    bool react_to_reach() {
        uint32_t side = byte_of(ctx, e, field::kSide);
        for (uint32_t i = 0; i < kEntityCount; ++i) {
            uint32_t o = entity_at(ctx, i);
            if (strength(ctx, o) == 0 || byte_of(ctx, o, field::kSide) == side) continue;
            if (call_cdecl_at(ctx, kMapCodeViaTable, here, {byte_of(ctx, o, field::kDef67)}) != 0) continue;
            // The other side's entity is scanned as if it had ten more points, and the loan is
            // taken back straight after the scan, so its real points don't change.
            set_points(ctx, o, points(ctx, o) + kReachBonus);
            call_cdecl_at(ctx, kMapAreaScan, here, {o});
            set_points(ctx, o, points(ctx, o) - kReachBonus);
        }
        bool guarded = read8(ctx, def67_of(ctx, e) + def::kPassClass) == kGuardedClass;
        // Stages 4 and 5 stop here, after the scans and without any action.
        if (stage > 3) return true;
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {byte_of(ctx, e, field::kX), byte_of(ctx, e, field::kY)});
        if (c == 0) {
            report(ctx, here, 296);
            return false;
        }
        // Read before any advance, because sequence_step_a resets the marks and scans again for
        // the moving entity.
        uint32_t mark = read8(ctx, c + cell::kMark);
        // A guarded entity with fewer than two points doesn't qualify here and is handled by one
        // of the two branches below.
        if (guarded && points(ctx, e) >= kCandidateCost) {
            engage_holding_two(2, 0);
            advance(8, 0);
            finish();
        } else if (mark >= kReachMarkLow && mark <= kReachMarkHigh) {
            // Below strength 3 the entity engages first and then moves; from 3 up it closes in
            // first, engages, and moves again with what is left.
            if (strength(ctx, e) < 3) {
                engage(10, 0, 2);
                advance(8, 0);
            } else {
                advance(8, 0);
                engage(10, 0, 3);
                advance(8, 0);
            }
            special_if_able();
            finish();
        } else {
            engage(11, 0, 0);
            // sequence_step_b looks only at the eight neighbouring cells, so it is asked at the
            // starting cell and again where the advance ended.
            step_b();
            advance(8, 0);
            step_b();
            int32_t r = static_cast<int32_t>(call_cdecl_at(ctx, kRandomIntB, here, {0, 20, 316, kSourceText}));
            if (r <= 10) {
                // A single step, not the repeated advance; its answer isn't needed.
                call_cdecl_at(ctx, kStepA, here, {e, 8, 0});
                if (!guarded) {
                    engage_holding_two(2, 3);
                    advance(8, 0);
                    special_if_able();
                } else {
                    engage(10, 0, 2);
                    advance(8, 0);
                    engage(10, 0, 2);
                    advance(8, 0);
                }
            } else if (!guarded) {
                special_if_able();
            } else {
                engage(10, 0, 2);
                advance(8, 0);
            }
            finish();
        }
        return true;
    }

    void advance_and_engage() {
        constexpr uint32_t table = 0x40a3a8;
        if (stage >= kStages) return finish_if_marked();
        switch (uint32_t block = stage_block(table)) {
            // This block differs from the next only by the extra advance before the engage, hence
            // the fall through.
            case 0x409e2a: advance(8, 0); [[fallthrough]];
            case 0x409e4a: engage(2, 0, stage); advance(8, 0); break;
            case 0x409e80: advance(8, 0); engage(3, 0, 3); break;
            case 0x409eaa: advance(8, 0); engage(2, 0, 4); break;
            case 0x409ed5: advance(8, 0); engage(1, 0, 5); break;
            default: unknown(table, block);
        }
        finish_if_marked();
    }

    void engage_group_or(uint32_t stage_one_action) {
        if (stage == 0) {
            advance(8, 0);
            engage(2, param, 0);
            advance(8, 0);
        } else if (stage == 1) {
            // With kWaitCountdown this runs at most one count per sequence, because a count also
            // clears the points. A parameter of 2 goes to 1, then 0, and the third time the entity
            // takes its next order, provided it still has points at stage 1 each time.
            call_cdecl_at(ctx, stage_one_action, here, {e});
        }
    }

    void engage_kind6() {
        constexpr uint32_t table = 0x40a3c0;
        if (stage >= kStages) return finish_if_marked();
        switch (uint32_t block = stage_block(table)) {
            case 0x40a00e: engage(6, param, stage); break;
            case 0x40a044: engage(6, param, 4); break;
            default: unknown(table, block);
        }
        // Unlike the other stage-table modes, this one engages before it moves.
        advance(8, 0);
        finish_if_marked();
    }

    void engage_kind7() {
        constexpr uint32_t table = 0x40a3d8;
        if (stage >= kStages) return finish_if_marked();
        switch (uint32_t block = stage_block(table)) {
            case 0x40a09d: advance(8, 0); engage(7, param, stage); break;
            case 0x40a0c0: advance(8, 0); engage(7, param, 4); break;
            case 0x40a0e4: engage(7, param, 5); break;
            default: unknown(table, block);
        }
        finish_if_marked();
    }

    void advance_only() {
        constexpr uint32_t table = 0x40a3f0;
        if (stage < kStages) {
            switch (uint32_t block = stage_block(table)) {
                case 0x40a117: case 0x40a139: advance(8, 0); break;
                case 0x40a15b: special(); break;
                case 0x40a164: break;
                default: unknown(table, block);
            }
        }
        // Clears the points directly instead of calling finish, so the entity isn't turned toward
        // a target.
        if (read8(ctx, e + field::kMark) != 0) set_points(ctx, e, 0);
    }

    void follow_group() {
        constexpr uint32_t table = 0x40a408;
        // When no living entity is left in the followed group, the next order replaces this one
        // and the turn ends without acting. The points stay, so a later sweep can run the new
        // order.
        if (call_cdecl_at(ctx, kGroupExists, here, {param}) == 0) {
            write8(ctx, e + field::kMode, read8(ctx, e + field::kNextMode));
            write8(ctx, e + field::kParam, read8(ctx, e + field::kNextParam));
            return;
        }
        if (stage < kStages) {
            switch (uint32_t block = stage_block(table)) {
                case 0x40a1a3: advance(9, param); engage(7, param, stage); advance(9, param); break;
                case 0x40a1f6: advance(9, param); engage(7, param, 4); advance(9, param); break;
                case 0x40a246: advance(8, 0); engage(1, param, 5); break;
                case 0x40a274: break;
                default: unknown(table, block);
            }
        }
        finish_if_marked();
    }

    void advance_and_engage_kind2() {
        constexpr uint32_t table = 0x40a420;
        if (stage >= kStages) return finish_if_marked();
        switch (uint32_t block = stage_block(table)) {
            case 0x40a29b: advance(8, 0); engage(2, 0, stage); advance(8, 0); break;
            case 0x40a2ee: advance(8, 0); engage(2, 0, 3); break;
            case 0x40a312: advance(8, 0); engage(2, 0, 4); break;
            case 0x40a336: advance(8, 0); engage(2, 0, 5); break;
            default: unknown(table, block);
        }
        finish_if_marked();
    }
};

void call_back_twice(CpuContext& ctx, uint32_t here) {
    uint32_t callback = read32(ctx, kCallback);
    // A null callback is allowed and means nothing is called.
    if (callback == 0) return;
    call_cdecl_at(ctx, callback, here);
    call_cdecl_at(ctx, callback, here);
}

// Points are what keep an entity in the sweeps: once they reach 0 it is passed over for the rest
// of the run unless something gives it points again.
bool acts_for(CpuContext& ctx, uint32_t e, uint32_t side) {
    return strength(ctx, e) != 0 && byte_of(ctx, e, field::kSide) == side && points(ctx, e) != 0;
}

}  // namespace

// int __cdecl run_action_sequence(int side, int arg, void (*callback)(void)): answers 1 after a complete run, 0
// when an acting entity stands on no map cell.
GUEST_FUNCTION(0x409940, run_action_sequence) {
    uint32_t side = arg(ctx, 0);
    write32(ctx, kArg, arg(ctx, 1));
    // Must be stored before the first call_back_twice, which reads the callback from guest memory.
    write32(ctx, kCallback, arg(ctx, 2));
    call_cdecl_at(ctx, kFlagSetFn, here, {1});  // the running flag
    call_back_twice(ctx, here);
    // Runs once, ahead of both passes, so a timed object at strength 3 drops to 2, then 1, and is
    // resolved in the third sequence. A failure is reported but doesn't stop the run.
    if (call_cdecl_at(ctx, kStepD, here, {0}) == 0) report(ctx, here, 181);

    for (uint32_t pass = 0; pass < kPasses; ++pass) {
        uint32_t stage = 0;
        bool more = true;
        // A stage is swept again as long as some entity spent its last points in the sweep, since
        // that may have changed the situation for the others. Only a sweep without such an entity
        // moves on to the next stage, or ends the pass after stage 5.
        while (more) {
            bool acted = false;
            for (uint32_t i = 0; i < kEntityCount; ++i) {
                uint32_t e = entity_at(ctx, i);
                if (!acts_for(ctx, e, side)) continue;
                // The first pass is for pass class 2 and up; the second takes every class, so
                // those entities act again if they have points left.
                if (pass == 0 && read8(ctx, def67_of(ctx, e) + def::kPassClass) < kFirstPassClass) continue;
                // Read anew on each visit, because a wait or a lost group can switch the entity to
                // its next order between sweeps.
                uint32_t mode = byte_of(ctx, e, field::kMode);
                if (mode < kModes && !EntityTurn(ctx, here, e, stage).run(mode)) return return_cdecl(ctx, 0);
                // acts_for required points before the turn, so 0 here means that this turn used
                // them up.
                if (points(ctx, e) == 0) {
                    acted = true;
                    call_back_twice(ctx, here);
                }
            }
            if (acted) continue;
            if (stage == kStages - 1) more = false;
            else ++stage;
        }
    }

    // Entities that still have points after both passes are finished here: they turn toward a
    // target if one is found, and their points are cleared.
    call_cdecl_at(ctx, kMapMarksReset, here);
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t e = entity_at(ctx, i);
        if (!acts_for(ctx, e, side)) continue;
        call_cdecl_at(ctx, kFinish, here, {e});
        call_back_twice(ctx, here);
    }
    call_cdecl_at(ctx, kFlagSetFn, here, {0});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action::sequence
