// The presentation of an action between two cells: set-up, start-up wait, caption, camera, floating texts, the
// sounds and the shot join. The kind's branches, the impact, the reactions and the closing phase follow in
// interaction_branches.cpp and interaction_close.cpp.
#include <cmath>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/action/interaction.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake::action {

using namespace recomp;

namespace {

constexpr uint32_t kCaptionFormat = 0x4c11d4, kKindSoundFormat = 0x4c11c4;
constexpr uint32_t kSameCellKind = 36, kSameCellMarkedKind = 37;

// The group sound: kinds 0..44 through the index bytes and the 11-entry jump table.
constexpr uint32_t kGroupSoundIndex = 0x40e4f4, kGroupSoundTable = 0x40e4c8, kGroupSoundLastKind = 44;
// `block` is the jump table's entry that selects the row, `name` the file name text, `number` goes
// to the sample loader, and `line` is reported when loading fails.
struct GroupSound {
    uint32_t block, name, number, line;
};
constexpr GroupSound kGroupSounds[3] = {
    {0x40c837, 0x4c1198, 80, 1993}, {0x40c872, 0x4c1188, 81, 2004}, {0x40c8a9, 0x4c1178, 95, 2015}};
constexpr uint32_t kNoGroupSound = 0x40c8eb;

// The floating texts: the mark codes, the mark-to-block table and its four blocks.
constexpr uint32_t kFirstTextMark = 0x5A, kTextMarks = 4, kTextMarkTable = 0x40e4b8;
// As in the frame step, these addresses only identify cases; the mark table in guest memory
// decides which mark leads to which.
constexpr uint32_t kBlockA = 0x40c592, kBlockB = 0x40c5d9, kBlockC = 0x40c675, kBlockD = 0x40c6ef;
constexpr uint32_t kValueFormat = 0x4c11cc, kMarkText = 0x4c11d0;
constexpr uint32_t kWhite = 0xFFFF, kDarkGrey = 0x5ACB;
// Slots below 29 raise the count, so it stops at 29. Any further marked cell writes slot 29 again,
// and that slot is never counted.
constexpr uint32_t kLastCountedSlot = 29;

// The text sound, by level and kind121: three name texts and numbers, chosen by one of the two counters.
struct TextSoundRow {
    int32_t level;
    uint32_t kind121;
    uint32_t counter;  // 0: none (the first column every time)
    uint32_t names[3], numbers[3];
};
// Levels 3 and 2 share their counters: a level 2 sound with kind121 0 also moves on the turn of
// the level 3 row with kind121 0.
constexpr TextSoundRow kTextSounds[5] = {
    {3, 3, 0, {0x4c1154, 0x4c1154, 0x4c1154}, {63, 63, 63}},
    {3, 1, kTextSoundTurnB, {0x4c1124, 0x4c1134, 0x4c1144}, {53, 54, 55}},
    {3, 0, kTextSoundTurnA, {0x4c1124, 0x4c1134, 0x4c1144}, {50, 51, 52}},
    {2, 1, kTextSoundTurnB, {0x4c1100, 0x4c110c, 0x4c1118}, {56, 57, 58}},
    {2, 0, kTextSoundTurnA, {0x4c10dc, 0x4c10e8, 0x4c10f4}, {56, 57, 58}},
};
// Entity types that get no text sound; load_text_sound tests them after the counter has moved.
constexpr uint32_t kSilentTypes[3] = {22, 25, 26};

// Camera of an action.
constexpr uint32_t kViewpointThreshold = 0x4b11d0, kNetworkGameKind = 2, kTacticalView = 4;
// Offsets and heights are in the coordinates of the objects' positions, while kNearCells counts
// cells.
constexpr int32_t kFarOffset = 5600, kFarHeight = 8000, kCloseOffset = 2400, kCloseHeight = 4800,
                  kAdjustOffset = 3200, kAdjustRise = 1600, kNearCells = 3, kNearHeight = 4800;

// Guest calls take unsigned words, so negative coordinates are passed as their two's complement
// bits.
uint32_t u32(int32_t v) { return static_cast<uint32_t>(v); }

struct Point {
    int32_t x, y, z;
};
Point position(CpuContext& ctx, uint32_t object) {
    return {read_i32(ctx, object + table_d::kX), read_i32(ctx, object + table_d::kY),
            read_i32(ctx, object + table_d::kZ)};
}

}  // namespace

bool Interaction::set_up() {
    // The selected string table is remembered before table 3 is chosen. Later phases fetch their
    // texts from table 3, so this must come before caption and scan_floating_texts.
    saved_table = read_inlined(ctx, kStrtabCurrentFn, kStrtabCurrent);
    call(kStrtabSelect, {3});
    actor_cell = call(kMapCellAt, {x1, y1});
    // Each cell is checked before its fields are read. The comma reports the failed check first
    // and then answers false.
    if (actor_cell == 0) return report(0, kOwnCheckLine), false;
    actor_object = call(kTableDGet, {cell_id(ctx, actor_cell, cell::kObject)});
    target_cell = call(kMapCellAt, {x2, y2});
    if (target_cell == 0) return report(0, kOwnCheckLine), false;
    target_object = call(kTableDGet, {cell_id(ctx, target_cell, cell::kObject)});
    actor = call(kEntityById, {cell_id(ctx, actor_cell, cell::kEntity)});
    // An action of a cell on itself has no actor, even if an entity stands there. The zero makes
    // the start-up wait, the caption and the camera do nothing with an entity, and the kind comes
    // from the cell's marker: 37 for marker 2, otherwise 36.
    if (x1 == x2 && y1 == y2) {
        actor = 0;
        kind = read8(ctx, actor_cell + cell::kMarker) == 2 ? kSameCellMarkedKind : kSameCellKind;
        return true;
    }
    // Two cells and no entity on the first: nothing to present (entity_by_id has reported).
    if (actor == 0) return false;
    kind = read8(ctx, actor + entity::kDef67);
    return true;
}

void Interaction::start_up_wait() {
    if (actor == 0) return;
    // Mode 0 uses slot 3, with variant 3 when the two cells are at distance 1 and variant 1
    // otherwise. Any other mode uses slot 6 with variant 1 and doesn't measure the distance.
    uint32_t table_slot = 3, variant = 1;
    if (mode != 0) table_slot = 6;
    else if (call(kIntDistance, {x1, y1, x2, y2}) == 1) variant = 3;
    build_result = call(kTableABuildObject, {table_slot, actor, variant});
    // Without a built object there is nothing to wait for. The result is kept in a member, beyond
    // this method.
    if (build_result == 0) return;
    for (int32_t i = 0;; ++i) {
        // The length is fetched again before each frame, so a change made by run_frame counts at
        // once. The wait lasts a third of it, rounded down: a length of 20 gives 6 frames, and a
        // length under 3 gives none.
        int32_t length = static_cast<int32_t>(call(kTableFValue, {call(kEntityGetByte86, {actor})}));
        if (i >= length / 3) break;
        run_frame();
    }
}

void Interaction::caption() {
    // A caption needs an amount of at least 1, an actor and a side other than 0xFF.
    if (amount >= 1 && actor != 0 && read8(ctx, actor + entity::kSide) != 0xFF) {
        uint32_t t18 = call(kStrtabGet, {18});
        uint32_t t17 = call(kStrtabGet, {17});
        // The pieces are handed over as name, string 17, amount, string 18, which must agree with
        // the format's order. run_frame draws the text in view mode 0.
        format_into(ctx, here, kCaptionText, kLineSize, kCaptionFormat,
                    {actor + entity::kName, t17, static_cast<uint32_t>(amount), t18});
    } else {
        // The old caption is replaced here, or run_frame would go on showing the one of an earlier
        // action.
        sporewake::copy_text_cut(ctx, kCaptionText, kEmptyText, kLineSize);
    }
}

// --- Camera ---------------------------------------------------------------------------------------------------

bool Interaction::camera() {
    // Only the flight can fail and end the presentation; the adjustment of mode 0 at worst leaves
    // the camera where it is.
    if (mode != 0) return camera_flight();
    camera_adjust();
    return true;
}

bool Interaction::camera_flight() {
    if (actor == 0) return true;
    uint32_t viewpoint = 1;
    // In a network game the view is taken from the actor's end when its side is the local
    // player's, otherwise from the target's. In other games a random number decides.
    if (read_inlined8(ctx, kGameKindFn, kGameKind) == kNetworkGameKind) {
        viewpoint = read8(ctx, actor + entity::kSide) == call(kNetLocalPlayerValue) ? 1 : 0;
    } else {
        call(kRandomInt, {0, 10});
        // The random result is returned on the floating-point stack. It must be popped here, both
        // to get the value and to keep that stack balanced.
        double r = fpu_pop(ctx);
        viewpoint = r < read_f64(ctx, kViewpointThreshold) ? 0 : 1;
    }
    // The lift always comes from the actor's type, from whichever end the view is taken: a height
    // byte of 20 gives 3200. It raises the camera and the point looked at alike.
    int32_t lift = static_cast<int32_t>(160 * read8(ctx, type_of(ctx, actor) + entity_type::kHeight));
    uint32_t target_entity = call(kEntityById, {cell_id(ctx, target_cell, cell::kEntity)});
    // The flight needs an entity on the target cell, even when the view is from the actor's end.
    // The viewpoint only selects the check line that is reported.
    if (target_entity == 0) return report(kNoEntityText, viewpoint == 1 ? 1364 : 1435), false;
    // Set off the `from` object along the line to the `to` object, looking at `to`.
    uint32_t from = viewpoint == 1 ? actor_object : target_object;
    uint32_t to = viewpoint == 1 ? target_object : actor_object;
    // The entity at the camera's end decides between the far and the close offsets, so that a
    // large one gets more distance.
    uint32_t sized = viewpoint == 1 ? actor : target_entity;
    Point a = position(ctx, from), b = position(ctx, to);
    // The three results are written as doubles into the presentation's guest frame and read back
    // from there right after the call.
    call(kGeometryBetweenPoints,
         {u32(a.x), u32(a.y), u32(a.z), u32(b.x), u32(b.y), u32(b.z), slot(InteractionFrame::kU),
          slot(InteractionFrame::kV), slot(InteractionFrame::kS), 1});
    double u = read_f64(ctx, slot(InteractionFrame::kU)), v = read_f64(ctx, slot(InteractionFrame::kV)),
           s = read_f64(ctx, slot(InteractionFrame::kS));
    bool large = read8(ctx, type_of(ctx, sized) + entity_type::kSizeByte) != 0;
    int32_t d = large ? kFarOffset : kCloseOffset, h = large ? kFarHeight : kCloseHeight;
    // The camera stands behind `a`, seen from `b`. With u = 1, v = 0 and the close offset, x is
    // a.x - 2400 and y stays a.y; an s of -0.5 raises z by 2400 on top of the lift.
    int32_t x = a.x - ftol(d * u), y = a.y - ftol(d * v), z = a.z + lift - ftol(h * s);
    int32_t look_z = b.z + lift;
    // The height worked out above is only a proposal: this call gets the camera and the look point
    // and its answer replaces z. It has to run before the camera moves.
    z = static_cast<int32_t>(
        call(kMisauxEntityValue, {u32(x), u32(y), u32(z), u32(b.x), u32(b.y), u32(look_z)}));
    call(kCameraMoveTo, {u32(x), u32(y), u32(z), u32(b.x), u32(b.y), u32(look_z)});
    return true;
}

void Interaction::camera_adjust() {
    if (actor == 0 || read8(ctx, actor + entity::kSide) == 0xFF) return;
    uint32_t point = slot(InteractionFrame::kPoint), screen = slot(InteractionFrame::kScreen);
    // Projects an object's position through the kPoint and kScreen slots. Both slots are reused by
    // the next call, so y is copied out at once; the answer tells whether the projection
    // succeeded.
    auto projected_y = [&](uint32_t object, int32_t& y) {
        Point p = position(ctx, object);
        write32(ctx, point, u32(p.x));
        write32(ctx, point + 4, u32(p.y));
        write32(ctx, point + 8, u32(p.z));
        uint32_t r = call(kEngineTransformPoint, {point, screen});
        y = read_i32(ctx, screen + 4);
        return r != 0;
    };
    int32_t y = 0;
    bool actor_in_view = false, target_in_view = false;
    // The cell is tested only if the projection succeeded and y lies strictly between 20 and 100:
    // 60 passes, 20 and 100 don't. The target below has the upper limit only.
    if (projected_y(actor_object, y) && y > 20 && y < 100)
        actor_in_view = call(kMissionViewLookAtCell, {read8(ctx, actor_cell + cell::kX),
                                                      read8(ctx, actor_cell + cell::kY)}) != 0;
    if (projected_y(target_object, y) && y < 100)
        target_in_view = call(kMissionViewLookAtCell, {read8(ctx, target_cell + cell::kX),
                                                       read8(ctx, target_cell + cell::kY)}) != 0;
    // With both ends in view the camera stays put, except in the tactical view, where it is always
    // set anew.
    if (actor_in_view && target_in_view &&
        read_inlined(ctx, kMissionViewModeFn, kMissionViewMode) != kTacticalView)
        return;
    int32_t distance = static_cast<int32_t>(
        call(kIntDistance, {read8(ctx, actor_cell + cell::kX), read8(ctx, actor_cell + cell::kY),
                            read8(ctx, target_cell + cell::kX), read8(ctx, target_cell + cell::kY)}));
    // The difference is taken in 64 bits, so two extreme heights can't overflow it, nor can the
    // negation below.
    int64_t climb = static_cast<int64_t>(read_i32(ctx, actor_cell + cell::kHeight)) -
                    read_i32(ctx, target_cell + cell::kHeight);
    // Near actions, up to 3 cells and a height difference of 4800, get a focus on a single cell.
    // Anything farther or steeper gets a camera set behind the actor.
    if (distance <= kNearCells && (climb < 0 ? -climb : climb) <= kNearHeight) {
        // With no entity on the target cell the focus goes to the actor's own position, otherwise
        // to the target cell.
        if (cell_id(ctx, target_cell, cell::kEntity) == kNoId)
            call(kMissionViewFocusUnit,
                 {read8(ctx, actor + entity::kX), read8(ctx, actor + entity::kY), 9, 5, 1, 1});
        else
            call(kMissionViewFocusUnit,
                 {read8(ctx, target_cell + cell::kX), read8(ctx, target_cell + cell::kY), 5, 3, 1, 1});
        return;
    }
    Point a = position(ctx, actor_object), b = position(ctx, target_object);
    call(kGeometryBetweenPoints,
         {u32(a.x), u32(a.y), u32(a.z), u32(b.x), u32(b.y), u32(b.z), slot(InteractionFrame::kU),
          slot(InteractionFrame::kV), slot(InteractionFrame::kS), 1});
    double u = read_f64(ctx, slot(InteractionFrame::kU)), v = read_f64(ctx, slot(InteractionFrame::kV));
    int32_t lift = static_cast<int32_t>(160 * read8(ctx, type_of(ctx, actor) + entity_type::kHeight));
    // A small actor gets 3200 here, not the 2400 of the flight. The height doesn't depend on the
    // slope either: it is the lift plus a fixed 1600.
    int32_t d = read8(ctx, type_of(ctx, actor) + entity_type::kSizeByte) != 0 ? kFarOffset : kAdjustOffset;
    call(kCameraMoveTo, {u32(a.x - ftol(d * u)), u32(a.y - ftol(d * v)), u32(a.z + lift + kAdjustRise), u32(b.x),
                         u32(b.y), u32(b.z + lift)});
}

// --- Floating texts -------------------------------------------------------------------------------------------

bool Interaction::scan_floating_texts() {
    write32(ctx, floating::kCount, kNoSample);
    // run_frame lowers this before it tests it, so 15 gives 14 visible frames in view mode 0.
    write32(ctx, floating::kFade, 15);
    text_count = 0;
    text_level = 0;
    text_entity = 0;
    bool ok = true;
    for_each_cell([&](uint32_t c) {
        // After a failed check the remaining cells are passed over without any work, and the flag
        // becomes the method's answer.
        if (!ok) return;
        uint32_t mark = read8(ctx, c + cell::kMark);
        // Unsigned again: marks 0x5A to 0x5D give 0 to 3, and a smaller mark wraps to a large
        // number and is ignored.
        if (mark - kFirstTextMark >= kTextMarks) return;
        uint32_t s = static_cast<uint32_t>(text_count);
        write8(ctx, floating::kCellX + s, read8(ctx, c + cell::kX));
        write8(ctx, floating::kCellY + s, read8(ctx, c + cell::kY));
        auto colours = [&] {
            write16(ctx, floating::kColourA + 2 * s, kWhite);
            write16(ctx, floating::kColourB + 2 * s, kDarkGrey);
        };
        auto entity_of_cell = [&](uint32_t line) {
            // The entity is stored in a member, so after the scan it is the one of the last marked
            // cell. load_text_sound uses it together with text_level.
            text_entity = call(kEntityById, {cell_id(ctx, c, cell::kEntity)});
            if (text_entity == 0) report(kNoEntityText, line);
            return text_entity != 0;
        };
        auto kind121_is_2 = [&] { return read8(ctx, type_of(ctx, text_entity) + entity_type::kKind121) == 2; };
        // The level only rises, so it ends as the highest one met and doesn't depend on the order
        // of the cells.
        auto raise = [&](int32_t level) {
            if (text_level < level) text_level = level;
        };
        // Mark 0x5C gives index 2 and reads the table at 0x40e4b8 + 8.
        uint32_t block = read32(ctx, kTextMarkTable + 4 * (mark - kFirstTextMark));
        switch (block) {
            // The only case that doesn't raise the level: with such marks alone the level stays 0
            // and no text sound is loaded.
            case kBlockA:
                format_into(ctx, here, floating::text(s), floating::kTextSize, call(kStrtabGet, {10}));
                colours();
                write8(ctx, floating::kKind + s, 0);
                if (!entity_of_cell(1782)) return void(ok = false);
                break;
            case kBlockB: {
                if (!entity_of_cell(1800)) return void(ok = false);
                uint32_t actor_kind = actor != 0 ? read8(ctx, actor + entity::kDef67) : kNoSample;
                uint32_t text = kMarkText;
                // String 19 is used only for an entity in state 5 that meets an actor of kind 45;
                // in every other case the fixed mark text stands.
                if (read8(ctx, text_entity + entity::kState) == 5 && actor_kind == 45) text = call(kStrtabGet, {19});
                format_into(ctx, here, floating::text(s), floating::kTextSize, text);
                colours();
                write8(ctx, floating::kKind + s, 1);
                raise(1);
                break;
            }
            case kBlockC:
                if (!entity_of_cell(1856)) return void(ok = false);
                format_into(ctx, here, floating::text(s), floating::kTextSize, kValueFormat,
                            {read8(ctx, c + cell::kValue)});
                colours();
                // Kind 4 makes the frame step pass over the text, but the slot is still counted
                // and the level still rises to 2. Kind 5 below works the same way with level 3.
                write8(ctx, floating::kKind + s, kind121_is_2() ? 4 : 2);
                raise(2);
                break;
            case kBlockD:
                if (!entity_of_cell(1902)) return void(ok = false);
                format_into(ctx, here, floating::text(s), floating::kTextSize, kEmptyText);
                colours();
                write8(ctx, floating::kKind + s, kind121_is_2() ? 5 : 3);
                raise(3);
                break;
            default: fail("the floating texts' mark table names a block it doesn't have: " + std::to_string(block));
        }
        if (s < kLastCountedSlot) text_count = static_cast<int32_t>(s + 1);
    });
    return ok;
}

// --- Sounds ---------------------------------------------------------------------------------------------------

void Interaction::load_kind_sound() {
    uint32_t name = slot(InteractionFrame::kName);
    format_into(ctx, here, name, InteractionFrame::kNameSize, kKindSoundFormat,
                {def67::of(kind) + def67::kSoundName});
    uint32_t path = call(kDataPathFmt, {8, name});
    // A sample that can't be loaded is reported, and the presentation goes on.
    if (call(kSampleLoadChecked,
             {slot(InteractionFrame::kKindSound), path, 2, settings_volume(ctx), kind}) == 0)
        report(kSampleLoadText, 1970);
}

void Interaction::load_group_sound() {
    // Written first, so that the returns below leave a slot that release_after_failure knows to
    // skip.
    write32(ctx, slot(InteractionFrame::kGroupSound), kNoSample);
    // The index table has one byte for each of the kinds 0 to 44; a higher kind would read past
    // it.
    if (kind > kGroupSoundLastKind) return;
    // Two steps: the kind's byte gives an entry number, and that entry of the jump table gives the
    // block to look for in kGroupSounds.
    uint32_t block = read32(ctx, kGroupSoundTable + 4 * read8(ctx, kGroupSoundIndex + kind));
    if (block == kNoGroupSound) return;
    for (const GroupSound& g : kGroupSounds) {
        if (g.block != block) continue;
        uint32_t path = call(kDataPathFmt, {8, g.name});
        if (call(kSampleLoadChecked,
                 {slot(InteractionFrame::kGroupSound), path, 2, settings_volume(ctx), g.number}) == 0)
            report(kSampleLoadText, g.line);
        return;
    }
    fail("the group sounds' table names a block it doesn't have: " + std::to_string(block));
}

void Interaction::load_text_sound() {
    write32(ctx, slot(InteractionFrame::kOutcomeSound), kNoSample);
    write32(ctx, slot(InteractionFrame::kTextSound), kNoSample);
    // Only levels 2 and 3 have a sound, and the entity is needed for its type. A kind121 without a
    // row, such as 2, also ends without one.
    if ((text_level != 2 && text_level != 3) || text_entity == 0) return;
    uint32_t kind121 = read8(ctx, type_of(ctx, text_entity) + entity_type::kKind121);
    for (const TextSoundRow& row : kTextSounds) {
        if (row.level != text_level || row.kind121 != kind121) continue;
        uint32_t column = 0;
        if (row.counter != 0) {
            // The counter picks the column and moves on, 0, 1, 2 and back to 0, so that the sounds
            // take turns: 50, 51, 52, then 50 again. frame_state_create starts both counters at 0.
            column = read32(ctx, row.counter);
            if (column > 2) column = 0;  // the counters only ever hold 0, 1 or 2
            write32(ctx, row.counter, column == 2 ? 0 : column + 1);
        }
        uint32_t type = read8(ctx, text_entity + entity::kType);
        // A silent type leaves the slot at kNoSample but has already used up a turn of the
        // counter.
        for (uint32_t silent : kSilentTypes)
            if (type == silent) return;
        uint32_t name = slot(InteractionFrame::kName);
        // The name buffer is the one load_kind_sound used; its sample is already loaded by then,
        // so the text can be overwritten.
        format_into(ctx, here, name, InteractionFrame::kNameSize, row.names[column]);
        uint32_t path = call(kDataPathFmt, {8, name});
        if (call(kSampleLoadChecked,
                 {slot(InteractionFrame::kTextSound), path, 2, settings_volume(ctx), row.numbers[column]}) == 0)
            report(kSampleLoadText, 2239);
        return;
    }
}

// --- Shot join ------------------------------------------------------------------------------------------------

void Interaction::shot_join() {
    if (call(kSamplePlayChecked, {sample(InteractionFrame::kKindSound), 0}) == 0) report(kSamplePlayText, 2593);
    // View mode 4 has no overlay in run_frame, so the caption and the floating texts are not drawn
    // from here on, and the texts' fade stands still.
    call(kFrameStateSetFirst, {4});
    if (wait_for_shot == 0) return;
    // The wait ends at the first frame after which kImpactWord is not zero, and after 100 frames
    // at the latest, so a shot that never arrives can't hold up the game.
    for (int i = 0; i < 100; ++i) {
        run_frame();
        if (read_inlined(ctx, kEffectLastFn, kImpactWord) != 0) break;
    }
}

// --- The whole ------------------------------------------------------------------------------------------------

bool Interaction::present() {
    if (run_phases()) return true;
    release_after_failure();
    return false;
}

// The failure exit keeps string table 3 selected and the floating texts as they are, but gives back the samples
// loaded so far: the game has 21 sample slots, and each failed presentation would otherwise hold up to four of
// them for good.
void Interaction::release_after_failure() {
    // Relies on present_interaction having set all four fields to kNoSample, since a failure can
    // come before any of them is loaded. A failed free is reported and the loop goes on to the
    // next sample.
    for (uint32_t field : {InteractionFrame::kTextSound, InteractionFrame::kGroupSound,
                           InteractionFrame::kOutcomeSound, InteractionFrame::kKindSound}) {
        if (sample(field) == kNoSample) continue;
        if (call(kSampleFreeChecked, {sample(field)}) == 0) report(kSampleFreeText, kOwnCheckLine);
    }
}

bool Interaction::run_phases() {
    // The order matters: set_up finds the cells, entity and kind that the later phases use, and
    // scan_floating_texts must come before load_text_sound, which needs its level and entity.
    if (!set_up()) return false;
    start_up_wait();
    caption();
    if (!camera()) return false;
    if (!scan_floating_texts()) return false;
    load_kind_sound();
    load_group_sound();
    load_text_sound();
    // Both members get their defaults before kind_branch, so whatever the branch writes to them is
    // still there for shot_join and the later phases.
    wait_for_shot = 1;
    outcome = 0;
    kind_branch();
    shot_join();
    if (!impact()) return false;
    if (!reactions()) return false;
    return closing();
}

// int __cdecl present_interaction(int x1, int y1, int x2, int y2, int mode, int amount): shows one action of
// the entity on the first cell against the second cell. Answers 1, or 0 when a check failed (the string table
// then stays 3; the samples loaded so far are freed).
GUEST_FUNCTION(0x40bd70, present_interaction) {
    // Only the low byte of each coordinate counts, so 0x103 becomes 3. Mode and amount are taken
    // whole, the amount as a signed number.
    uint32_t x1 = arg(ctx, 0) & 0xFF, y1 = arg(ctx, 1) & 0xFF, x2 = arg(ctx, 2) & 0xFF, y2 = arg(ctx, 3) & 0xFF;
    uint32_t mode = arg(ctx, 4);
    int32_t amount = arg_i32(ctx, 5);
    bool presented = false;
    {
        GuestLocals frame(ctx, InteractionFrame::kSize);
        // The whole frame is cleared first and the sample fields are set afterwards; the other way
        // round the clearing would wipe out kNoSample, and a failure exit would try to free
        // samples that were never loaded.
        fill_guest(ctx, frame.at, 0, InteractionFrame::kSize);
        for (uint32_t field : {InteractionFrame::kKindSound, InteractionFrame::kGroupSound,
                               InteractionFrame::kTextSound, InteractionFrame::kOutcomeSound})
            write32(ctx, frame.at + field, kNoSample);
        Interaction run{ctx, here, frame.at, x1, y1, x2, y2, mode, amount};
        presented = run.present();
    }
    return_cdecl(ctx, presented ? 1 : 0);
}

}  // namespace sporewake::action
