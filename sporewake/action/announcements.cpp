// Close-view announcements: an effect flares on a cell, a sound plays, the camera flies close behind the cell's
// object, a message line is shown and the camera circles the object; most of them fly back afterwards.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::action {

using namespace recomp;

namespace {

using presenters::Camera;
// These are guest addresses that report_check passes on as they are, so they matter here as
// argument values and not as text that this code reads.
constexpr uint32_t kNoCellText = 0x4c0430, kNoObjectText = 0x4c12a0, kNoEntityText = 0x4c0b74,
                   kLoadText = 0x4c11f0, kPlayText = 0x4c0f6c, kFreeText = 0x4c0d90, kEffectText = 0x4c12b8,
                   kSpawnHText = 0x4c10a8, kSpawnAText = 0x4c0e48, kActiveText = 0x4c0e94;
constexpr uint32_t kRestoredFormat = 0x4c12b4, kStrengthFormat = 0x4c12d0, kEmptyText = 0x4fa524;
constexpr uint32_t kOrbitFrames = 40, kCellUnits = 3200;
// The sign of the step handed to orbit differs by announcement: present_event_e and
// present_event_h use the positive one, present_event_f and present_event_g the negative one.
constexpr int32_t kOrbitForward = 100, kOrbitBack = -40;
constexpr uint32_t kSides = 4;

// The kinds of present_event_e: message string, sample text and number, load failure line.
struct EventKind {
    uint32_t string, sample, number, line;
};
// Indexed by kind - 1, so the order of the rows is the numbering of the kinds: kind 2 takes string
// 15 and sample number 64.
constexpr EventKind kEventKinds[3] = {{14, 0x4c1154, 63, 4640}, {15, 0x4c1288, 64, 4670}, {16, 0x4c1294, 65, 4682}};

// The slot is a guest address that holds the sample's handle. An empty slot (kNoSample) is passed
// over silently, and a failed play is reported but doesn't stop the announcement.
void play(CpuContext& ctx, uint32_t here, uint32_t slot, uint32_t line) {
    if (read32(ctx, slot) != kNoSample &&
        call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot), 0}) == 0)
        report_check(ctx, here, kPlayText, line);
}
// The slot isn't set back to kNoSample after the free, so each loaded slot must be released once
// only: a second call would hand over the same handle again.
void release(CpuContext& ctx, uint32_t here, uint32_t slot, uint32_t line) {
    if (read32(ctx, slot) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot)}) == 0)
        report_check(ctx, here, kFreeText, line);
}
bool is_players(CpuContext& ctx, uint32_t e) {
    return read8(ctx, e + entity::kSide) == read_inlined8(ctx, kPlayerSideFn, kPlayerSide);
}

// The look-at point above the object (raised by `lift`) and the eye `back` units behind on y and `up` above.
Camera close_view(CpuContext& ctx, uint32_t object, int32_t lift, int32_t back, int32_t up) {
    // The lift goes into z before the eye is derived, so it raises both points alike. With an
    // object at z 100, lift 50 and up 3200, the look-at z is 150 and the eye z 3350.
    int32_t x = read_i32(ctx, object + table_d::kX), y = read_i32(ctx, object + table_d::kY),
            z = read_i32(ctx, object + table_d::kZ) + lift;
    // Eye in 0 to 2, look-at point in 3 to 5. The callers rely on this order when they take
    // view[2] - view[5] as the orbit's height, which gives back `up` whatever the lift.
    return {x, y + back, z + up, x, y, z};
}

int32_t lift_of(CpuContext& ctx, uint32_t here, uint32_t e) {
    return static_cast<int32_t>(call_cdecl_at(ctx, presenters::kEntityTypeValue160, here, {e}));
}

}  // namespace

// int __cdecl present_event_e(int x, int y, int kind): kinds 1, 2 and 3 announce with their message and sound.
GUEST_FUNCTION(0x40f420, present_event_e) {
    // Only the low byte of the kind counts: 0x102 is taken as kind 2.
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), kind = arg(ctx, 2) & 0xFF;
    // Read before anything moves the camera, because the last flight goes back to this view.
    Camera saved = presenters::camera_read(ctx, here);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        report_check(ctx, here, kNoCellText, 4534);
        return return_cdecl(ctx, 0);
    }
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
    if (object == 0) {
        report_check(ctx, here, kNoObjectText, 4546);
        return return_cdecl(ctx, 0);
    }
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
    if (e == 0) {
        report_check(ctx, here, kNoEntityText, 4558);
        return return_cdecl(ctx, 0);
    }
    // An entity of another side isn't a failure: nothing is shown and the answer is 1, unlike the
    // 0 of the failed lookups above.
    if (!is_players(ctx, e)) return return_cdecl(ctx, 1);
    // Selected after the last early return, so each path that selects the table also reaches the
    // restore_table below.
    uint32_t table = presenters::select_table3(ctx, here);
    Camera view = close_view(ctx, object, lift_of(ctx, here, e), 3200, 3200);
    call_cdecl_at(ctx, presenters::kSpawnEffectD, here, {x, y});
    presenters::camera_fly(ctx, here, view);
    presenters::message_colours(ctx, 0xF800, 0x6000);
    GuestLocals slot(ctx, 4);
    // Kinds outside 1 to 3 load nothing, and this value is what makes play and release skip the
    // slot for them.
    write32(ctx, slot.at, kNoSample);
    // Any other kind still gets the effect, the flights and the orbit, but sets no message and no
    // sound. The test also keeps kind - 1 inside the table.
    if (kind >= 1 && kind <= 3) {
        const EventKind& k = kEventKinds[kind - 1];
        presenters::message_from_string(ctx, here, k.string);
        presenters::sample_load_reported(ctx, here, slot.at, k.sample, k.number, kLoadText, k.line);
        // Kind 1 alone adds these two effects and the table A call. A failure of one is reported
        // and the rest still runs.
        if (kind == 1) {
            if (call_cdecl_at(ctx, presenters::kSpawnEffectH, here, {x, y, 4}) == 0)
                report_check(ctx, here, kSpawnHText, 4647);
            if (call_cdecl_at(ctx, presenters::kSpawnEffectA, here, {x, y, x, y, 0}) == 0)
                report_check(ctx, here, kSpawnAText, 4651);
            if (call_cdecl_at(ctx, kTableASetActive, here, {read8(ctx, e + entity::kTableA), 5}) == 0)
                report_check(ctx, here, kActiveText, 4658);
        }
    }
    // Here the sound starts after the flight in; the other three announcements start theirs before
    // it.
    play(ctx, here, slot.at, 4694);
    set_view_mode(ctx, 3);
    presenters::orbit(ctx, here, view, view[2] - view[5], kOrbitForward, kOrbitFrames);
    // The table stays selected until the effects have been waited for; only then is the earlier
    // one restored.
    presenters::wait_for_effects(ctx, here);
    presenters::restore_table(ctx, here, table);
    presenters::camera_fly(ctx, here, saved);
    release(ctx, here, slot.at, 4767);
    return_cdecl(ctx, 1);
}

// int __cdecl present_event_f(int x, int y): an entity of the player's side has its points restored. The camera
// stays close and the message stays on screen until the next flight.
GUEST_FUNCTION(0x40f8f0, present_event_f) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    uint32_t table = presenters::select_table3(ctx, here);
    // The answer isn't kept, as no flight back follows in this announcement.
    presenters::camera_read(ctx, here);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        report_check(ctx, here, kNoCellText, 4817);
        return return_cdecl(ctx, 0);
    }
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
    if (e == 0) {
        report_check(ctx, here, kNoEntityText, 4829);
        return return_cdecl(ctx, 0);
    }
    if (!is_players(ctx, e)) return return_cdecl(ctx, 1);
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
    if (object == 0) {
        report_check(ctx, here, kNoObjectText, 4856);
        return return_cdecl(ctx, 0);
    }
    // Twice as far back as up, so the camera looks down at a flatter angle than in
    // present_event_e, where both distances are 3200.
    Camera view = close_view(ctx, object, lift_of(ctx, here, e), 6400, 3200);
    GuestLocals slot(ctx, 4);
    presenters::sample_load_reported(ctx, here, slot.at, 0x4c1288, 64, kLoadText, 4868);
    if (call_cdecl_at(ctx, presenters::kSpawnEventEffectK37b, here, {x, y}) == 0)
        report_check(ctx, here, kEffectText, 4875);
    play(ctx, here, slot.at, 4883);
    presenters::camera_fly(ctx, here, view);
    presenters::message_colours(ctx, 0xFFFF, 0x632C);
    // The string lookup is a guest call that runs while the arguments are built, so it is finished
    // before the message line is written.
    format_into(ctx, here, kMessageLine, kLineSize, kRestoredFormat, {call_cdecl_at(ctx, kStrtabGet, here, {5})});
    set_view_mode(ctx, 3);
    presenters::orbit(ctx, here, view, view[2] - view[5], kOrbitBack, kOrbitFrames);
    release(ctx, here, slot.at, 4967);
    presenters::restore_table(ctx, here, table);
    return_cdecl(ctx, 1);
}

// int __cdecl present_event_g(int x, int y, int n): an entity has n strength restored.
GUEST_FUNCTION(0x40fbe0, present_event_g) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), n = arg(ctx, 2) & 0xFF;
    Camera saved = presenters::camera_read(ctx, here);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        report_check(ctx, here, kNoCellText, 5022);
        return return_cdecl(ctx, 0);
    }
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
    if (e == 0) {
        report_check(ctx, here, kNoEntityText, 5034);
        return return_cdecl(ctx, 0);
    }
    // With a nonzero progress check, entities of sides 0 to 3 are shown; otherwise only the
    // player's own. For a player of side 1, an entity of side 2 is therefore shown in the first
    // case only.
    bool shown = call_cdecl_at(ctx, presenters::kProgressCheckC, here) != 0
                     ? read8(ctx, e + entity::kSide) < kSides
                     : is_players(ctx, e);
    if (!shown) return return_cdecl(ctx, 1);
    uint32_t table = presenters::select_table3(ctx, here);
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
    if (object == 0) {
        report_check(ctx, here, kNoObjectText, 5070);
        return return_cdecl(ctx, 0);
    }
    Camera view = close_view(ctx, object, lift_of(ctx, here, e), 6400, 3200);
    if (call_cdecl_at(ctx, presenters::kSpawnEventEffectK37a, here, {x, y}) == 0)
        report_check(ctx, here, kEffectText, 5078);
    GuestLocals slot(ctx, 4);
    presenters::sample_load_reported(ctx, here, slot.at, 0x4c12dc, 85, kLoadText, 5088);
    play(ctx, here, slot.at, 5097);
    presenters::camera_fly(ctx, here, view);
    presenters::message_colours(ctx, 0xFFFF, 0x632C);
    // The entity's name is at offset 0 of its record, so the record's address e serves as the
    // address of the name. n was cut to its low byte, so it is at most 255.
    format_into(ctx, here, kMessageLine, kLineSize, kStrengthFormat,
                {e, call_cdecl_at(ctx, kStrtabGet, here, {4}), n});
    set_view_mode(ctx, 3);
    presenters::orbit(ctx, here, view, view[2] - view[5], kOrbitBack, kOrbitFrames);
    release(ctx, here, slot.at, 5186);
    presenters::camera_fly(ctx, here, saved);
    presenters::restore_table(ctx, here, table);
    return_cdecl(ctx, 1);
}

// int __cdecl present_event_h(int x, int y, int h): the script's announcement of a cell, seen from h above.
GUEST_FUNCTION(0x40ff30, present_event_h) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    // Read as signed, since it is added to the object's z: a negative h puts the eye below the
    // look-at point.
    int32_t h = arg_i32(ctx, 2);
    Camera saved = presenters::camera_read(ctx, here);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        report_check(ctx, here, kNoCellText, 5241);
        return return_cdecl(ctx, 0);
    }
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
    if (object == 0) {
        report_check(ctx, here, kNoObjectText, 5253);
        return return_cdecl(ctx, 0);
    }
    // No entity is looked up here, so the cell needs only an object, no side is tested and there
    // is no lift. The eye is therefore exactly h above the look-at point, and orbit can be given h
    // itself.
    Camera view = close_view(ctx, object, 0, static_cast<int32_t>(kCellUnits), h);
    call_cdecl_at(ctx, presenters::kSpawnEffectD, here, {x, y});
    GuestLocals slot(ctx, 4);
    presenters::sample_load_reported(ctx, here, slot.at, 0x4c12e8, 73, kLoadText, 5283);
    play(ctx, here, slot.at, 5292);
    presenters::camera_fly(ctx, here, view);
    format_into(ctx, here, kMessageLine, kLineSize, kEmptyText);
    set_view_mode(ctx, 3);
    presenters::orbit(ctx, here, view, h, kOrbitForward, kOrbitFrames);
    release(ctx, here, slot.at, 5356);
    presenters::camera_fly(ctx, here, saved);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action
