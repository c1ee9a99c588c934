// The walk of an entity along its traced route (cells marked 100), one cell at a time, paid from its points and
// shown in one of four presentation modes; then the end of the walk: the cell models that stopped it, the move
// from a terrain-9 cell to its paired terrain-10 cell, the entity's turn rule, its target choice and the
// mission script with the move as its event.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Moves an entity step by step over cells marked as its route, then settles what the last cell
// does to it. A Walk object carries the shared state through set_up, open_presentation, step_loop
// (which calls take_step), close and finish, in that order. A false result from a phase skips the
// later ones and becomes the result 0. Costs are charged against a host copy of the entity's
// points and summed in a guest word given by the caller. The paired-cell function at the end is
// reached from finish through its guest address, and reports a destroyed walker by a strength of
// 0.
constexpr uint32_t kMapStep = 0x4308c0, kMapNeighboursCheck = 0x4303e0, kTerrainType = 0x42f690,
                   kMapCellUpdateD = 0x431e30, kEntityChooseTarget = 0x4794b0, kEntityRuleI = 0x479370,
                   kEntityRuleJ = 0x47a410, kEntityMarkCells = 0x47a240, kMapCellCheckNeighbour = 0x47a4b0,
                   kTableAApplyD = 0x4051e0, kTableAApplyPosition = 0x4050a0, kTableASetActive = 0x405320,
                   kTableABuildObject = 0x4055e0, kTableFValueC = 0x405d40, kEventTextOpen = 0x40e640,
                   kEventTextClose = 0x40e9e0, kPresentEventA = 0x40ea30, kPresentEventB = 0x40ebb0,
                   kPresentEventC = 0x40edb0, kCameraMoveTo = 0x40eee0, kMissionViewLookAtCell = 0x453050,
                   kMissionViewTacticalAtCell = 0x453150, kMissionViewFocusUnit = 0x4529d0,
                   kRulesEntityInteraction = 0x4702c0, kLogicEntityTurn = 0x46f210,
                   kGameScriptSetVariable = 0x4402a0, kGameScriptRun = 0x43f6e0, kProgressOpJ = 0x43b8d0,
                   kPresentEventTailF = 0x416840, kPresentEventTailE = 0x4164f0, kEntityRemoveAtCell = 0x4779c0,
                   kMovePairedCell = 0x470150;
// Globals read inline: the walk-presentation option of the settings panel, the mission view's mode, the camera
// position, the loaded mission script; written: the engine mode word.
constexpr uint32_t kSettingsWalkOption = 0x5129f4, kMissionViewMode = 0x5106d8, kCameraZ = 0x4fa438,
                   kMissionScript = 0x4fd223, kEngineMode = 0x4fa500;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeSize = 123, kTypeRangeUnits = 124;
constexpr uint32_t kPoints = 21, kStrength = 22, kX = 66, kY = 67, kSide = 69, kDirection = 70, kTableAId = 75,
                   kType = 76, kTravelCounter = 80;
constexpr uint8_t kRouteMark = 100, kLeftMark = 1, kNoSide = 0xff, kModelSetOff = 2, kNoModel = 0xff;
constexpr uint8_t kPairedFrom = 9, kPairedTo = 10;
constexpr uint8_t kCapturedFirst = 0x50, kCapturedSecond = 0x55, kCapturedLast = 0x59;
constexpr uint32_t kStepHeight = 1600, kRaise = 160, kHighCamera = 12800, kNearViewMode = 1, kTacticalViewMode = 4;
constexpr uint32_t kEngineBusy = 4, kEngineIdle = 0, kActivePresented = 5, kActiveShown = 1;
constexpr uint32_t kSeenLimit = 6, kTurnEvent = 3, kWalkEvent = 2;
// kPresented and kFramed share one way of showing a step. kPanned leaves the table A position
// alone until close, while kPlain shows no step event but still applies the position at each step.
enum Mode : uint8_t { kPlain = 0, kPresented = 1, kPanned = 2, kFramed = 3 };

// The entity's type byte selects a 126-byte record: type 2 with offset 123 reads 2 * 126 + 123 =
// 375 bytes past the table's start.
uint32_t type_byte(const CpuContext& ctx, uint32_t e, uint32_t offset) {
    return read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, e + kType) + offset);
}
struct Point {
    int32_t x, y, z;
};
Point anchor_point(const CpuContext& ctx, uint32_t anchor) {
    return {read_i32(ctx, anchor + table_d::kX), read_i32(ctx, anchor + table_d::kY),
            read_i32(ctx, anchor + table_d::kZ)};
}
// Guest arguments are unsigned words, so a negative coordinate travels as its two's complement
// pattern: -1 becomes 0xffffffff.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// One call of the walk: its arguments, the walker and the state its steps share.
struct Walk {
    CpuContext& ctx;
    // Handed over by the entry function, since both the guest calls and the line reports made from
    // these methods need it.
    uint32_t here;
    // cost_word is the guest address of the caller's cost, not the cost itself.
    uint32_t x2, y2, cost_word, check;
    uint8_t mode;
    uint32_t start = 0, destination = 0, walker = 0, walker_id = 0;
    // These three describe one cell and must change together; take_step advances them after a step
    // has been shown.
    uint32_t current = 0, cx = 0, cy = 0;
    // Signed, because the last step may cost more than is left and take this below zero.
    int32_t remaining = 0;
    // saved_occupant is the id the walker's cell held before the walker came, handed back when it
    // leaves. A last_anchor of 0 means that no step was taken.
    uint32_t saved_occupant = kNoEntityId, last_anchor = 0;
    bool stopped_by_model = false, at_terrain9 = false, samples_open = false;
    uint32_t model_x = 0, model_y = 0, t9_x = 0, t9_y = 0;

    uint32_t call(uint32_t target, std::initializer_list<uint32_t> args) {
        return call_cdecl_at(ctx, target, here, args);
    }
    void report(uint32_t line) { rules_report_line(ctx, here, line); }
    // A failed check: the samples that the walk loaded are given back before the walk ends.
    bool fail(uint32_t line) {
        report(line);
        if (samples_open) call(kEventTextClose, {});
        return false;
    }
    uint32_t presentation_height() const { return kRaise * type_byte(ctx, walker, kTypeRangeUnits); }
    uint32_t table_a_id() const { return read8(ctx, walker + kTableAId); }
    // A refusal is reported but does not end the walk.
    void set_active(uint32_t value, uint32_t line) {
        if (call(kTableASetActive, {table_a_id(), value}) == 0) report(line);
    }

    bool set_up(uint32_t x1, uint32_t y1);
    void open_presentation();
    bool step_loop();
    bool take_step(uint32_t d, uint32_t nx, uint32_t ny, uint32_t next, bool& done);
    bool close();
    bool finish();
};

// Resolves both cells, the walker and the presentation mode before anything is opened. Failed
// lookups end the walk, while a failed target choice is only reported.
bool Walk::set_up(uint32_t x1, uint32_t y1) {
    start = call(kMapCellAt, {x1, y1});
    if (start == 0 || read16(ctx, start + cell::kEntityId) == kNoEntityId) return fail(5458);
    walker = call(kEntityById, {read16(ctx, start + cell::kEntityId)});
    if (walker == 0) return fail(5466);
    destination = call(kMapCellAt, {x2, y2});
    if (destination == 0) return fail(5487);
    // Looked up in all modes, so a missing record for the destination ends the walk even when no
    // camera move will use it.
    uint32_t anchor_b = call(kTableDGet, {read16(ctx, destination + cell::kObjectId)});
    if (anchor_b == 0) return fail(5495);
    GuestLocals flags(ctx, 8);
    uint32_t seen_destination = flags.at, seen_start = flags.at + 4;
    // Zeroed first, so that a call which writes nothing leaves a defined answer of 0.
    write32(ctx, seen_destination, 0);
    if (call(kEntityChooseTarget, {walker, x2, y2, seen_destination}) == 0) report(5506);
    // A count of 6 keeps the answer for the destination; 7 or more discards it.
    if (read8(ctx, destination + cell::kMoveLeft) > kSeenLimit) write32(ctx, seen_destination, 0);
    // For a walker with side 0xff the caller's mode is replaced. Other walkers keep the mode
    // passed in.
    if (read8(ctx, walker + kSide) == kNoSide) {
        write32(ctx, seen_start, 0);
        if (call(kEntityChooseTarget, {walker, x1, y1, seen_start}) == 0) report(5524);
        bool option = read32(ctx, kSettingsWalkOption) != 0;
        // With the option on, a nonzero answer for the start gives kFramed, and one for the
        // destination alone gives kPanned. With the option off the mode is kPlain whatever the
        // answers are.
        if (read32(ctx, seen_start) != 0 && option) {
            mode = kFramed;
        } else if (read32(ctx, seen_destination) == 0 || !option) {
            mode = kPlain;
        } else {
            mode = kPanned;
            uint32_t anchor_a = call(kTableDGet, {read16(ctx, start + cell::kObjectId)});
            if (anchor_a == 0) return fail(5556);
            int32_t h = static_cast<int32_t>(presentation_height());
            Point a = anchor_point(ctx, anchor_a), b = anchor_point(ctx, anchor_b);
            write32(ctx, kEngineMode, kEngineBusy);
            // The two ends are lifted differently: with a type byte of 3, h is 480, so the start
            // is raised by 480 and the end by 320.
            call(kCameraMoveTo, {u(a.x), u(a.y), u(a.z + h), u(b.x), u(b.y), u(b.z + h - static_cast<int32_t>(kRaise))});
            write32(ctx, kEngineMode, kEngineIdle);
        }
    }
    // Steps are paid from this copy. The walk itself writes the record's points byte only to set
    // it to 0, when the walker is blocked or stopped by a model.
    remaining = read8(ctx, walker + kPoints);
    current = start;
    cx = read8(ctx, start + cell::kX);
    cy = read8(ctx, start + cell::kY);
    walker_id = read16(ctx, start + cell::kEntityId);
    saved_occupant = kNoEntityId;
    return true;
}

void Walk::open_presentation() {
    uint32_t ex = read8(ctx, walker + kX), ey = read8(ctx, walker + kY);
    if (mode == kPresented) {
        call(kPresentEventC, {walker});
    } else if (mode == kFramed) {
        if (call(kEntityRuleI, {walker, 0}) == 0) report(5642);
        // Read before the view call below, so the comparison uses the camera height from before
        // that call. A height of exactly 12800 does not count as high.
        int32_t camera_z = read_i32(ctx, kCameraZ);
        if (call(kMissionViewLookAtCell, {ex, ey}) != 0 && camera_z > static_cast<int32_t>(kHighCamera)) {
            if (call(kPresentEventC, {walker}) == 0) report(5685);
        } else if (read32(ctx, kMissionViewMode) == kTacticalViewMode) {
            call(kMissionViewTacticalAtCell, {ex, ey});
        } else {
            call(kMissionViewFocusUnit, {ex, ey, 6, 4, 0, 1});
        }
    }
    // The cost is first written here, so a walk that fails in set_up does not write the caller's
    // word.
    write32(ctx, cost_word, 0);
    call(kTableABuildObject, {3, walker, 0});
    GuestLocals sound(ctx, 4);
    write32(ctx, sound.at, 0);
    // A failed open is reported and the walk goes on; samples_open then stays false and fail has
    // nothing to give back.
    if (call(kEventTextOpen, {walker, sound.at}) == 0) {
        report(5717);
    } else {
        samples_open = true;
    }
}

// One step onto N; false ends the walk with 0.
bool Walk::take_step(uint32_t d, uint32_t nx, uint32_t ny, uint32_t next, bool& done) {
    // Hands the walker's cells back to their earlier occupant id, while the record still holds the
    // old coordinates. On the first step that id is kNoEntityId.
    if (call(kEntityMarkCells, {walker_id, saved_occupant, 0}) == 0) report(5896);
    // Replacing the route mark keeps the walk from turning back: step_loop accepts no cell without
    // mark 100.
    write8(ctx, current + cell::kMark, kLeftMark);
    write8(ctx, walker + kDirection, static_cast<uint8_t>(d));
    write8(ctx, walker + kX, static_cast<uint8_t>(nx));
    write8(ctx, walker + kY, static_cast<uint8_t>(ny));
    // Taken before the marking call below, so that it holds what the cell had before this step.
    saved_occupant = read16(ctx, next + cell::kEntityId);
    if (call(kEntityMarkCells, {walker_id, walker_id, next}) == 0) report(5937);
    // A straight step (d 0 to 3) adds 10 and a diagonal one 15. The sum is stored as a byte and
    // wraps: 250 + 10 leaves 4.
    uint32_t travel = read8(ctx, walker + kTravelCounter) + (d >= 4 ? 15u : 10u);
    write8(ctx, walker + kTravelCounter, static_cast<uint8_t>(travel));
    uint32_t anchor = call(kTableDGet, {read16(ctx, next + cell::kObjectId)});
    last_anchor = anchor;
    uint32_t angle = call(kLogicTable512, {d});
    call(kTableAApplyD, {table_a_id(), 0, 0, angle});

    // The origin of the shown step is read from current, which is why current may not advance
    // until the presentation is over.
    uint32_t from_x = read8(ctx, current + cell::kX), from_y = read8(ctx, current + cell::kY);
    uint32_t to_x = read8(ctx, destination + cell::kX), to_y = read8(ctx, destination + cell::kY);
    // The near view brackets event A with the active values 5 and 1; other views use event B
    // alone.
    if (mode == kPresented || mode == kFramed) {
        if (read32(ctx, kMissionViewMode) == kNearViewMode) {
            set_active(kActivePresented, 5996);
            call(kPresentEventA, {from_x, from_y, nx, ny, to_x, to_y, presentation_height()});
            set_active(kActiveShown, 6006);
        } else {
            call(kPresentEventB, {walker, nx, ny});
        }
    } else if (mode == kPanned) {
        write32(ctx, kEngineMode, kEngineBusy);
        set_active(kActivePresented, 6026);
        call(kPresentEventA, {from_x, from_y, nx, ny, to_x, to_y, presentation_height()});
        set_active(kActiveShown, 6036);
        write32(ctx, kEngineMode, kEngineIdle);
    }
    // kPanned skips this, and close applies the final position from last_anchor instead.
    if (mode != kPanned) {
        Point p = anchor_point(ctx, anchor);
        if (call(kTableAApplyPosition, {table_a_id(), u(p.x), u(p.y), u(p.z + static_cast<int32_t>(kRaise))}) == 0)
            return fail(6052);
    }
    current = next;
    cx = read8(ctx, next + cell::kX);
    cy = read8(ctx, next + cell::kY);

    uint8_t kind = read8(ctx, next + cell::kObjectKind);
    uint8_t side = read8(ctx, walker + kSide);
    // Side 0xff is kept out because adding it to the base would wrap the byte.
    if (kind >= kCapturedFirst && kind <= kCapturedLast && side != kNoSide) {
        // The kind becomes its band's first value plus 1 plus the side. For side 1, kind 0x50
        // becomes 0x52 and kind 0x58 becomes 0x57. Sides 0 to 3 stay inside the band.
        uint8_t base = kind < kCapturedSecond ? kCapturedFirst + 1 : kCapturedSecond + 1;
        write8(ctx, next + cell::kObjectKind, static_cast<uint8_t>(base + side));
        call(kMapCellUpdateD, {});
    }

    bool small = type_byte(ctx, walker, kTypeSize) == 0;
    bool model = false;
    // A walker of size 0 looks at the cell it stands on. Any other size asks the neighbour check,
    // which returns the model's cell through two guest bytes. The coordinates have a meaning only
    // once stopped_by_model is set.
    if (small) {
        model = read8(ctx, next + cell::kModelAState) == kModelSetOff;
        model_x = read8(ctx, walker + kX);
        model_y = read8(ctx, walker + kY);
    } else {
        GuestLocals at(ctx, 8);
        write8(ctx, at.at, 0);
        write8(ctx, at.at + 4, 0);
        model = call(kMapCellCheckNeighbour, {read8(ctx, walker + kX), read8(ctx, walker + kY), at.at, at.at + 4}) != 0;
        if (model) {
            model_x = read8(ctx, at.at);
            model_y = read8(ctx, at.at + 4);
        }
    }
    // Returns before the charge below, so the step onto a model is not added to the cost. The
    // zeroed points also bring the cost down to 0 in finish, unless the calls before the cap
    // change them.
    if (model) {
        stopped_by_model = true;
        write8(ctx, walker + kPoints, 0);
        done = true;
        return true;
    }

    uint32_t terrain = call(kTerrainType, {read8(ctx, next + cell::kTerrain)});
    // The charge is the terrain's move cost plus 1 or 2, while step_loop asks for just the 1 or 2.
    // With 2 points left and a move cost of 3, a straight step is allowed, costs 4 and leaves -2;
    // finish then caps the reported cost.
    int32_t charge = static_cast<int32_t>(read8(ctx, terrain + terrain::kMoveCost)) + (d >= 4 ? 2 : 1);
    remaining -= charge;
    write32(ctx, cost_word, u(read_i32(ctx, cost_word) + charge));
    // Checked after the charge, so entering the terrain-9 cell is paid for. The walk stops here
    // even with points left, and finish makes the move to the paired cell.
    if (read8(ctx, next + cell::kTerrain) == kPairedFrom) {
        at_terrain9 = true;
        t9_x = read8(ctx, walker + kX);
        t9_y = read8(ctx, walker + kY);
        done = true;
    } else if (remaining <= 0) {
        done = true;
    }
    return true;
}

// Repeats passes over the eight directions until a step ends the walk or a whole pass finds none.
// Running out of route is therefore a normal end, not a failure.
bool Walk::step_loop() {
    bool done = false;
    while (!done) {
        bool stepped = false;
        // The scan is not restarted after a step: after a step in direction 2, direction 3 is
        // tried next, from the new cell.
        for (uint32_t d = 0; d <= 7 && !done; ++d) {
            GuestLocals out(ctx, 8);
            if (call(kMapStep, {d, cx, cy, out.at, out.at + 4, check}) == 0) continue;
            uint32_t nx = read32(ctx, out.at), ny = read32(ctx, out.at + 4);
            uint32_t next = call(kMapCellAt, {nx, ny});
            if (next == 0) return fail(5773);
            int32_t step_cost = d < 4 ? 1 : 2;
            int32_t rise = height_distance(read_i32(ctx, current + cell::kHeight), read_i32(ctx, next + cell::kHeight));
            // Integer division sets the limit at two full units: a height distance of 3199 passes
            // and 3200 does not.
            if (rise / static_cast<int32_t>(kStepHeight) >= 2) continue;
            if (d >= 4 && call(kMapNeighboursCheck, {d, cx, cy, walker_id}) == 0) continue;
            if (remaining < step_cost) continue;
            // Comes before the occupant test, so an occupied neighbour that is not on the route
            // cannot block the walk.
            if (read8(ctx, next + cell::kMark) != kRouteMark) continue;
            uint32_t occupant = read16(ctx, next + cell::kEntityId);
            // The walker's own id on the next cell does not block. A walker of size 1 must also
            // satisfy a further rule call.
            bool blocked = occupant != kNoEntityId && occupant != walker_id;
            if (!blocked && type_byte(ctx, walker, kTypeSize) == 1 && call(kEntityRuleJ, {nx, ny, occupant}) == 0)
                blocked = true;
            // Being blocked costs the walker its remaining points but counts as a completed walk,
            // so the later phases still run.
            if (blocked) {
                write8(ctx, walker + kPoints, 0);
                done = true;
                break;
            }
            if (!take_step(d, nx, ny, next, done)) return false;
            if (!done) stepped = true;
        }
        // done is set without stepped when take_step finishes the walk; the flag matters for a
        // pass in which no direction was usable.
        if (!stepped) done = true;
    }
    return true;
}

bool Walk::close() {
    // Makes up for the positions skipped during a panned walk; with no step taken there is no
    // anchor to apply.
    if (mode == kPanned && last_anchor != 0) {
        Point p = anchor_point(ctx, last_anchor);
        if (call(kTableAApplyPosition, {table_a_id(), u(p.x), u(p.y), u(p.z + static_cast<int32_t>(kRaise))}) == 0)
            return fail(6294);
    }
    // samples_open is still set here if the open succeeded, so a failure at this point closes the
    // samples through fail.
    if (call(kTableFValueC, {walker}) == 0) return fail(6305);
    // Cleared before the close call, so that a failure of that call does not make fail close the
    // samples a second time.
    samples_open = false;
    if (call(kEventTextClose, {}) == 0) return fail(6315);
    return true;
}

// Sets off the model on cell C: its table E slot freed, the cell's model cleared, the area action resolved.
bool set_off_model(Walk& w, uint32_t c, uint32_t mark_line, uint32_t interaction_line) {
    if (w.call(kTableEMark, {read8(w.ctx, c + cell::kModelASlot)}) == 0) return w.fail(mark_line);
    // The slot had to be read before this. Clearing the state ahead of the area action means the
    // cell no longer shows a set model while that action runs.
    write8(w.ctx, c + cell::kModelAState, kNoModel);
    write8(w.ctx, c + cell::kModelAKind, 0);
    if (w.call(kRulesEntityInteraction, {read8(w.ctx, c + cell::kX), read8(w.ctx, c + cell::kY)}) == 0)
        return w.fail(interaction_line);
    return true;
}

// The second phase; false after a report (result 0). The walk's result is 1 otherwise, also when the walker was
// destroyed on its way.
bool Walk::finish() {
    bool destroyed = false;
    if (stopped_by_model) {
        // Size 1 searches the cells around the walker and may set off several models. Other sizes
        // use the single cell that take_step stored.
        if (type_byte(ctx, walker, kTypeSize) == 1) {
            for (uint32_t d = 0; d < 8 && !destroyed; ++d) {
                GuestLocals out(ctx, 8);
                if (call(kMapStep, {d, read8(ctx, walker + kX), read8(ctx, walker + kY), out.at, out.at + 4, 1}) != 0) {
                    uint32_t c = call(kMapCellAt, {read32(ctx, out.at), read32(ctx, out.at + 4)});
                    if (c == 0) return fail(6358);
                    if (read8(ctx, c + cell::kModelAState) == kModelSetOff && !set_off_model(*this, c, 6376, 6389))
                        return false;
                }
                // Read again after each direction, so the search stops as soon as one of the area
                // actions has brought the strength to 0.
                destroyed = read8(ctx, walker + kStrength) == 0;
            }
        } else {
            uint32_t c = call(kMapCellAt, {model_x, model_y});
            if (c == 0) return fail(6423);
            if (!set_off_model(*this, c, 6433, 6446)) return false;
            destroyed = read8(ctx, walker + kStrength) == 0;
        }
        // A destroyed walker gets no turn rule, target choice or script, and the cost keeps the
        // sum of the steps charged.
        if (destroyed) return true;
    }
    if (at_terrain9) {
        if (call(kMovePairedCell, {t9_x, t9_y, walker}) == 0) return fail(6481);
        // The paired-cell move succeeds even when it destroys the walker, so the strength has to
        // be checked apart from its result.
        if (read8(ctx, walker + kStrength) == 0) return true;
    }
    call(kLogicEntityTurn, {walker, 0, kTurnEvent});
    {
        GuestLocals flag(ctx, 4);
        write32(ctx, flag.at, 0);
        if (call(kEntityChooseTarget, {walker, read8(ctx, walker + kX), read8(ctx, walker + kY), flag.at}) == 0)
            report(6511);
    }
    int32_t points = read8(ctx, walker + kPoints);
    // Cuts off an overpaid last step: a cost of 9 against 8 points is reported as 8. The points
    // are read after the turn rule has run.
    if (read_i32(ctx, cost_word) > points) write32(ctx, cost_word, u(points));
    // These become script variables A to F, set before the script runs. The height is given in
    // units of 160, so 1600 is passed as 10. The coordinates come from the walker's record and the
    // last three values from the cell reached by the last step.
    const uint32_t values[6] = {kWalkEvent, read8(ctx, walker + kX), read8(ctx, walker + kY),
                                u(read_i32(ctx, current + cell::kHeight) / static_cast<int32_t>(kRaise)),
                                read8(ctx, current + cell::kObjectKind), read16(ctx, current + cell::kEntityId)};
    for (uint32_t k = 0; k < 6; ++k) call(kGameScriptSetVariable, {'A' + k, values[k]});
    enter_in_place(ctx, 0x419a40);  // mission_script, performed in place
    if (call(kGameScriptRun, {read32(ctx, kMissionScript)}) == 0) return fail(6533);
    return true;
}

}  // namespace

// int __cdecl logic_state_machine_c(int x1, int y1, int x2, int y2, int* cost, int check, int unused, int mode):
// the walk from (x1, y1) along the route to (x2, y2), then its end. 1 when done, 0 after a failed check; a
// failed check after the step sounds were loaded gives them back first.
GUEST_FUNCTION(0x46e220, logic_state_machine_c) {
    // Filled by position, so the order of Walk's first members must match this list. Argument 6 is
    // passed over, and the mode is cut to a byte.
    Walk w{ctx, here, arg(ctx, 2), arg(ctx, 3), arg(ctx, 4), arg(ctx, 5), static_cast<uint8_t>(arg(ctx, 7))};
    uint32_t x1 = arg(ctx, 0), y1 = arg(ctx, 1);
    bool ok = w.set_up(x1, y1);
    if (ok) {
        w.open_presentation();
        // The short circuit matters: close and finish run only after the phase before them has
        // succeeded.
        ok = w.step_loop() && w.close() && w.finish();
    }
    return_cdecl(ctx, ok ? 1 : 0);
}

// int __cdecl rules_entity_move_to_paired_cell(int x, int y, EntityRecord* walker): from the terrain-9 cell to
// the first terrain-10 cell of its object kind; a held pair destroys the walker.
GUEST_FUNCTION(0x470150, rules_entity_move_to_paired_cell) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), walker = arg(ctx, 2);
    uint32_t t = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (t == 0) {
        rules_report_line(ctx, here, 8358);
        return return_cdecl(ctx, 0);
    }
    // An empty source cell gives 0 without a line report of its own.
    if (read16(ctx, t + cell::kEntityId) == kNoEntityId) return return_cdecl(ctx, 0);
    uint8_t kind = read8(ctx, t + cell::kObjectKind);
    uint32_t pair = 0;
    // The search follows map order, so with several matching cells the lowest index wins.
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read8(ctx, c + cell::kTerrain) == kPairedTo && read8(ctx, c + cell::kObjectKind) == kind) {
            pair = c;
            break;
        }
    }
    // Without a matching cell the walker stays where it is, and this counts as success.
    if (pair == 0) return return_cdecl(ctx, 1);
    uint32_t tx = read8(ctx, t + cell::kX), ty = read8(ctx, t + cell::kY);
    if (read16(ctx, pair + cell::kEntityId) != kNoEntityId) {
        call_cdecl_at(ctx, kProgressOpJ, here, {walker});
        call_cdecl_at(ctx, kPresentEventTailF, here, {tx, ty});
        if (call_cdecl_at(ctx, kEntityRemoveAtCell, here, {tx, ty}) == 0) {
            rules_report_line(ctx, here, 8425);
            return return_cdecl(ctx, 0);
        }
        // Written after the removal because finish takes a strength of 0 as the sign that the
        // walker is gone.
        write8(ctx, walker + kStrength, 0);
        return return_cdecl(ctx, 1);
    }
    // Uses the coordinates from before the move, so it has to precede the writes to the walker's
    // record.
    call_cdecl_at(ctx, kMissionViewFocusUnit, here, {read8(ctx, walker + kX), read8(ctx, walker + kY), 5, 5, 0, 1});
    // The id is copied before the source cell is cleared; in the other order it would be lost.
    write16(ctx, pair + cell::kEntityId, read16(ctx, t + cell::kEntityId));
    write16(ctx, t + cell::kEntityId, kNoEntityId);
    write8(ctx, walker + kX, read8(ctx, pair + cell::kX));
    write8(ctx, walker + kY, read8(ctx, pair + cell::kY));
    // The origin is taken from the arguments, since the walker's record already holds the new
    // position. A failure here returns 0 with the move already recorded.
    if (call_cdecl_at(ctx, kPresentEventTailE, here,
                      {x, y, read8(ctx, pair + cell::kX), read8(ctx, pair + cell::kY), walker}) == 0) {
        rules_report_line(ctx, here, 8469);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
