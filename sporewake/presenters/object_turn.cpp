// Object turn presenters: the table B object next to a cell's placed object turns frame by frame while its
// sample plays, alone or with a text-page box and a camera flight between two cells.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEffectsCurrentIndexFn, action::kMapCellAt, action::kRunFrame, action::kRunningEffects,
      action::kTableDGet, action::read_inlined, action::set_view_mode;
namespace cell = action::cell;
namespace table_d = action::table_d;

namespace {

constexpr int32_t kNear = 5000;
constexpr uint32_t kSpawnEventEffectK10c = 0x423770, kTextPagesReadA = 0x43e740, kTextPageSelect = 0x43f130;

// The placed object of cell (x, y) and the table B record nearest to it (at `z`, or the object's own height).
struct TurnTarget {
    uint32_t object = 0, record = 0;
    bool lookup_failed = false;
};
TurnTarget find_target(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, bool at_ground) {
    TurnTarget t;
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c != 0) t.object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
    if (t.object == 0) {
        report_failure(ctx, here);
        t.lookup_failed = true;
        return t;
    }
    GuestLocals index(ctx, 4);
    int32_t z = at_ground ? 0 : object_at(ctx, t.object, table_d::kZ);
    t.record = call_cdecl_at(ctx, kTableBFindNear, here,
                             {static_cast<uint32_t>(object_at(ctx, t.object, table_d::kX)),
                              static_cast<uint32_t>(object_at(ctx, t.object, table_d::kY)), static_cast<uint32_t>(z),
                              kNear, kNear, kNear, index.at});
    return t;
}

void add16(CpuContext& ctx, uint32_t address, int32_t step) {
    write16(ctx, address, static_cast<uint16_t>(read16(ctx, address) + static_cast<uint32_t>(step)));
}

// One frame of a turn: word a += step and, when b is set, word b -= step.
void turn_frame(CpuContext& ctx, uint32_t here, uint32_t record, uint32_t a, uint32_t b, int32_t step) {
    add16(ctx, record + a, step);
    if (b != 0) add16(ctx, record + b, -step);
    call_cdecl_at(ctx, kRunFrame, here);
}

// The plain members: the sample, then `frames` frames of the turn, then the sample freed.
uint32_t turn(CpuContext& ctx, uint32_t here, bool at_ground, uint32_t sample, uint32_t a, uint32_t b) {
    constexpr uint32_t kFrames = 19;
    constexpr int32_t kStep = 51;
    TurnTarget t = find_target(ctx, here, arg(ctx, 0), arg(ctx, 1), at_ground);
    if (t.lookup_failed) return 0;
    if (t.record == 0) {
        report_failure(ctx, here);
        return 0;
    }
    GuestLocals slot(ctx, 4);
    sample_load(ctx, here, slot.at, sample, 71);
    sample_play(ctx, here, slot.at, 0);
    set_view_mode(ctx, 4);
    for (uint32_t i = 0; i < kFrames; ++i) turn_frame(ctx, here, t.record, a, b, kStep);
    sample_free(ctx, here, slot.at);
    return 1;
}

}  // namespace

// int __cdecl present_event_m(int x, int y): the object opens by 960 from rest, or closes by 960.
GUEST_FUNCTION(0x410da0, present_event_m) {
    constexpr uint32_t kFrames = 80;
    constexpr int32_t kStep = 12;
    TurnTarget t = find_target(ctx, here, arg(ctx, 0), arg(ctx, 1), false);
    if (t.lookup_failed) return return_cdecl(ctx, 0);
    if (t.record == 0) return return_cdecl(ctx, 1);
    GuestLocals slot(ctx, 4);
    sample_load(ctx, here, slot.at, 0x4c1330, 79);
    sample_play(ctx, here, slot.at, 1);
    set_view_mode(ctx, 4);
    int32_t step = read16(ctx, t.record + table_b::kWord38) == 0 ? kStep : -kStep;
    for (uint32_t i = 0; i < kFrames; ++i) turn_frame(ctx, here, t.record, table_b::kWord38, table_b::kWord44, step);
    sample_free(ctx, here, slot.at);
    return_cdecl(ctx, 1);
}

// int __cdecl present_event_n(int x, int y): a one-word turn with a second sound and a burst of effects
// part-way, then frames until the effects have died out.
GUEST_FUNCTION(0x410f10, present_event_n) {
    constexpr uint32_t kFrames = 19, kBurstAfter = 10;
    constexpr int32_t kStep = 51;
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    TurnTarget t = find_target(ctx, here, x, y, false);
    if (t.lookup_failed) return return_cdecl(ctx, 0);
    if (t.record == 0) {
        report_failure(ctx, here);
        return return_cdecl(ctx, 0);
    }
    GuestLocals slots(ctx, 8);
    uint32_t first = slots.at, second = slots.at + 4;
    sample_load(ctx, here, first, 0x4c1350, 71);
    sample_load(ctx, here, second, 0x4c1340, 72);
    sample_play(ctx, here, first, 0);
    set_view_mode(ctx, 4);
    for (uint32_t i = 0; i < kFrames; ++i) {
        turn_frame(ctx, here, t.record, table_b::kWord38, 0, kStep);
        if (i == kBurstAfter) {
            sample_play(ctx, here, second, 0);
            call_cdecl_at(ctx, kSpawnEventEffectK10c, here, {x, y});
        }
    }
    do {
        call_cdecl_at(ctx, kRunFrame, here);
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    sample_free(ctx, here, first);
    sample_free(ctx, here, second);
    return_cdecl(ctx, 1);
}

// int __cdecl present_event_o(int x, int y)
GUEST_FUNCTION(0x411150, present_event_o) {
    return_cdecl(ctx, turn(ctx, here, false, 0x4c1368, table_b::kWord38, table_b::kWord44));
}

// int __cdecl present_event_p(int x, int y): as present_event_o with other words, searched at ground height.
GUEST_FUNCTION(0x4112e0, present_event_p) {
    return_cdecl(ctx, turn(ctx, here, true, 0x4c1350, table_b::kWord42, table_b::kWord48));
}

// int __cdecl present_event_k(int view_x, int view_y, int x, int y, int page_a, int page_b): a text-page box
// opens, the camera looks from one cell's object to the other's, and the table B object there turns.
GUEST_FUNCTION(0x410780, present_event_k) {
    constexpr uint32_t kTurnFrames = 20, kAfterFrames = 15;
    constexpr int32_t kStep = 20, kEyeAbove = 4000, kLookAbove = 800;
    uint32_t view_x = arg(ctx, 0), view_y = arg(ctx, 1), x = arg(ctx, 2), y = arg(ctx, 3);
    uint32_t page_a = arg(ctx, 4), page_b = arg(ctx, 5);
    call_cdecl_at(ctx, kTextPagesReadA, here, {0x4c1304, 230, 200, 180, 400, page_a, page_b, 0});
    uint32_t table = select_table3(ctx, here);
    Camera saved = camera_read(ctx, here);
    uint32_t objects[2] = {0, 0};
    const uint32_t cells[2][2] = {{x, y}, {view_x, view_y}};
    for (uint32_t i = 0; i < 2; ++i) {
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {cells[i][0], cells[i][1]});
        if (c != 0) objects[i] = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
        if (objects[i] == 0) {
            report_failure(ctx, here);
            return return_cdecl(ctx, 0);
        }
    }
    uint32_t viewed = objects[0], viewpoint = objects[1];
    camera_fly(ctx, here,
               {object_at(ctx, viewpoint, table_d::kX), object_at(ctx, viewpoint, table_d::kY),
                object_at(ctx, viewpoint, table_d::kZ) + kEyeAbove, object_at(ctx, viewed, table_d::kX),
                object_at(ctx, viewed, table_d::kY), object_at(ctx, viewed, table_d::kZ) + kLookAbove});
    GuestLocals index(ctx, 4);
    uint32_t record = call_cdecl_at(ctx, kTableBFindNear, here,
                                    {static_cast<uint32_t>(object_at(ctx, viewed, table_d::kX)),
                                     static_cast<uint32_t>(object_at(ctx, viewed, table_d::kY)),
                                     static_cast<uint32_t>(object_at(ctx, viewed, table_d::kZ)), kNear, kNear, kNear,
                                     index.at});
    if (record != 0) {
        GuestLocals slot(ctx, 4);
        sample_load(ctx, here, slot.at, 0x4c12fc, 66);
        sample_play(ctx, here, slot.at, 0);
        set_view_mode(ctx, 5);
        for (uint32_t i = 0; i < kTurnFrames; ++i) turn_frame(ctx, here, record, table_b::kWord38, 0, kStep);
        for (uint32_t i = 0; i < kAfterFrames; ++i) call_cdecl_at(ctx, kRunFrame, here);
        sample_free(ctx, here, slot.at);
    }
    restore_table(ctx, here, table);
    camera_fly(ctx, here, saved);
    call_cdecl_at(ctx, kTextPageSelect, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::presenters
