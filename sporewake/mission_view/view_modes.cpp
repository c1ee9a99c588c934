// The mission view's state and its four modes: the reset with the map's limits, the clamp, the mode setters
// with their sound, the re-application of the current mode, the overview camera and the start camera.
#include "cpu/registration.h"
#include "sporewake/mission_view/mission_view_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

constexpr int32_t kCell = 3200, kLowerLimit = 800, kOverviewHeight = 146000, kOverviewBack = 100;
constexpr uint8_t kFirstStartMark = 70, kLastStartMark = 73;

int32_t lower(const CpuContext& ctx, uint32_t axis) { return read_i32(ctx, kLowerLimits + 4 * axis); }
int32_t upper(const CpuContext& ctx, uint32_t axis) { return read_i32(ctx, kUpperLimits + 4 * axis); }
int32_t midpoint(const CpuContext& ctx, uint32_t axis) { return (lower(ctx, axis) + upper(ctx, axis)) / 2; }

void camera_set(CpuContext& ctx, uint32_t here, Vec3 p, Vec3 t) {
    call_cdecl_at(ctx, kCameraSet, here, {u32(p.x), u32(p.y), u32(p.z), u32(t.x), u32(t.y), u32(t.z)});
}

// The view-change sound, centred; a refused pan or play is reported and the mode change goes on.
void play_view_sound(CpuContext& ctx, uint32_t here) {
    uint32_t slot = read32(ctx, kViewSample);
    if (call_cdecl_at(ctx, kSoundSamplePan, here, {1, slot, 0}) == 0) report(ctx, here, {});
    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {slot, 0}) == 0) report(ctx, here, {});
}

constexpr uint32_t kNoUnit = 0xffff;

}  // namespace

// int __cdecl mission_view_reset(void): the limits from the map and the header, the mode positions cleared.
GUEST_FUNCTION(0x453320, mission_view_reset) {
    for (uint32_t axis = 0; axis < 3; ++axis) write32(ctx, kLowerLimits + 4 * axis, kLowerLimit);
    enter_in_place(ctx, 0x419a60);  // mission_map_width, performed in place
    write32(ctx, kUpperLimits, read32(ctx, kMapWidth) * kCell - kCell);
    enter_in_place(ctx, 0x419a50);  // mission_map_height, performed in place
    write32(ctx, kUpperLimits + 4, read32(ctx, kMapHeight) * kCell - kCell);
    write32(ctx, kUpperLimits + 8, u32(camera_height_limit(ctx)));
    for (uint32_t i = 0; i < 6; ++i) {
        write32(ctx, kFocusPosition + 4 * i, 0);
        write32(ctx, kClosePosition + 4 * i, 0);
    }
    write32(ctx, kTacticalPosition, 0);
    write32(ctx, kTacticalPosition + 4, 0);
    tactical_target(ctx);
    write32(ctx, kRadarScale, kRadarScaleStart);
    return_cdecl(ctx, kRadarScaleStart);
}

// int __cdecl mission_view_clamp(int* x, int* y, int* z): 1 when the point lay inside the limits, else 0.
GUEST_FUNCTION(0x453420, mission_view_clamp) {
    uint32_t inside = 1;
    for (uint32_t axis = 0; axis < 3; ++axis) {
        uint32_t at = arg(ctx, axis);
        int32_t v = read_i32(ctx, at);
        if (v < lower(ctx, axis)) {
            write32(ctx, at, u32(lower(ctx, axis)));
            inside = 0;
        } else if (v > upper(ctx, axis)) {
            write32(ctx, at, u32(upper(ctx, axis)));
            inside = 0;
        }
    }
    return_cdecl(ctx, inside);
}

// int __cdecl mission_view_overview_camera(void): the whole map from high above its centre.
GUEST_FUNCTION(0x4532a0, mission_view_overview_camera) {
    int32_t xc = midpoint(ctx, 0), yc = midpoint(ctx, 1);
    Vec3 position{xc, yc - kOverviewBack, kOverviewHeight}, target{xc, yc, 0};
    write_vec3(ctx, kOverviewPosition, position);
    write_vec3(ctx, kOverviewTarget, target);
    camera_set(ctx, here, position, target);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_set_overview(void)
GUEST_FUNCTION(0x453410, mission_view_set_overview) {
    write32(ctx, kViewMode, kModeOverview);
    call_cdecl_at(ctx, kMissionViewOverviewCamera, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_reapply(void): the camera placed again for the current mode. Returns 1.
GUEST_FUNCTION(0x4533d0, mission_view_reapply) {
    switch (read32(ctx, kViewMode)) {
        case kModeOverview:
            write32(ctx, kViewMode, kModeOverview);
            call_cdecl_at(ctx, kMissionViewOverviewCamera, here);
            break;
        case kModeClose: call_cdecl_at(ctx, kMissionViewSetClose, here); break;
        case kModeUnitFocus: call_cdecl_at(ctx, kMissionViewSetUnitFocus, here); break;
        default: call_cdecl_at(ctx, kMissionViewSetTactical, here); break;
    }
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_set_tactical(void): the tactical view over the selected cell.
GUEST_FUNCTION(0x450f60, mission_view_set_tactical) {
    Selection s = selection(ctx);
    play_view_sound(ctx, here);
    write32(ctx, kViewMode, kModeTactical);
    return_cdecl(ctx, call_cdecl_at(ctx, kMissionViewTacticalAtCell, here, {s.x, s.y}));
}

// int __cdecl mission_view_set_unit_focus(void): beside and above the selected unit; tactical without one.
GUEST_FUNCTION(0x4510a0, mission_view_set_unit_focus) {
    Selection s = selection(ctx);
    if (s.unit == kNoUnit) return return_cdecl(ctx, call_cdecl_at(ctx, kMissionViewSetTactical, here));
    play_view_sound(ctx, here);
    write32(ctx, kViewMode, kModeUnitFocus);
    return_cdecl(ctx, call_cdecl_at(ctx, kMissionViewFocusUnit, here, {s.x, s.y, 8, 7, 0, 1}));
}

// int __cdecl mission_view_set_close(void): from the selected unit's own place; tactical without one. No sound.
GUEST_FUNCTION(0x451150, mission_view_set_close) {
    Selection s = selection(ctx);
    if (s.unit == kNoUnit) return return_cdecl(ctx, call_cdecl_at(ctx, kMissionViewSetTactical, here));
    write32(ctx, kViewMode, kModeClose);
    return_cdecl(ctx, call_cdecl_at(ctx, kMissionViewCloseAtCell, here, {s.x, s.y}));
}

// int __cdecl mission_view_mode_get(void)
GUEST_FUNCTION(0x4536d0, mission_view_mode_get) { return_cdecl(ctx, read32(ctx, kViewMode)); }

// int __cdecl misaux_get_d4(void): the notice flag.
GUEST_FUNCTION(0x4538e0, misaux_get_d4) { return_cdecl(ctx, read32(ctx, kNoticeFlag)); }

// void __cdecl misaux_clear_d4(void)
GUEST_FUNCTION(0x4538f0, misaux_clear_d4) {
    write32(ctx, kNoticeFlag, 0);
    return_cdecl(ctx, 0);
}

// void __cdecl mission_view_tactical_target(void): its callers perform it in place.
GUEST_FUNCTION(0x453270, mission_view_tactical_target) {
    tactical_target(ctx);
    return_cdecl(ctx, 24000);
}

// int __cdecl mission_view_start_camera(void): 1 over the first start cell's object, 0 without a start cell
// (then over the middle of the limits) or when that cell has no object (then the camera stays).
GUEST_FUNCTION(0x452420, mission_view_start_camera) {
    uint32_t cells = read32(ctx, kMapCells), count = read32(ctx, kMapCellCount);
    enter_in_place(ctx, 0x42f650);  // map_cells, performed in place
    enter_in_place(ctx, 0x42f660);  // map_cell_count, performed in place
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t c = cells + kCellSize * i;
        uint8_t mark = read8(ctx, c + cell::kMark);
        if (mark < kFirstStartMark || mark > kLastStartMark) continue;
        uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObject)});
        if (object == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        Vec3 p = read_vec3(ctx, object + place::kX);
        camera_set(ctx, here, p, {p.x, p.y, 0});
        call_cdecl_at(ctx, kMissionViewSetTactical, here);
        return return_cdecl(ctx, 1);
    }
    int32_t xc = midpoint(ctx, 0), yc = midpoint(ctx, 1), zc = midpoint(ctx, 2);
    camera_set(ctx, here, {xc, yc, zc}, {xc, yc + 100, 100});
    call_cdecl_at(ctx, kMissionViewSetTactical, here);
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::mission_view
