// The camera steered with the mouse: dragging over the view moves, raises or turns it by view mode; the free
// camera's turn and move commands; and the radar's scale changed by a click on it.
#include <cmath>

#include "cpu/registration.h"
#include "sporewake/mission_view/mission_view_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

constexpr uint32_t kPanScale = 0x4b14a8;  // the unit-focus pan's scale factor, a double of the game's image
constexpr int32_t kCloseLift = 10, kCloseTurn = 5, kFocusLift = 64, kFocusTurn = 3, kFocusLowest = 4800,
                  kTacticalStep = 300, kTacticalHeight = 24000, kRotateStep = 8, kMoveStep = 40;
constexpr int32_t kRadarLeft = 501, kRadarRight = 591, kRadarTop = 389, kRadarBottom = 455, kRadarMiddle = 546;

struct Movement {
    int32_t dx, dy;
};
// mouse_dx_from_mark and mouse_dy_from_mark performed in place.
Movement movement(CpuContext& ctx) {
    enter_in_place(ctx, 0x45ef30);
    int32_t dx = static_cast<int32_t>(read32(ctx, kMouseX) - read32(ctx, kMarkX));
    enter_in_place(ctx, 0x45ef40);
    int32_t dy = static_cast<int32_t>(read32(ctx, kMouseY) - read32(ctx, kMarkY));
    return {dx, dy};
}

void camera_set(CpuContext& ctx, uint32_t here, Vec3 p, Vec3 t) {
    call_cdecl_at(ctx, kCameraSet, here, {u32(p.x), u32(p.y), u32(p.z), u32(t.x), u32(t.y), u32(t.z)});
}

// The horizontal offset (x, y) turned about the vertical axis by `angle` steps.
Vec3 turned(CpuContext& ctx, uint32_t here, int32_t x, int32_t y, int32_t z, int32_t angle) {
    GuestLocals locals(ctx, 32);
    uint32_t in = locals.at, angles = locals.at + 12, out = locals.at + 20;
    write_vec3(ctx, in, {x, y, z});
    write16(ctx, angles, 0);
    write16(ctx, angles + 2, 0);
    write16(ctx, angles + 4, static_cast<uint16_t>(angle));
    call_cdecl_at(ctx, kEngineMapPoint3s, here, {in, angles, out});
    return read_vec3(ctx, out);
}

// The C runtime's conversion of a double to an integer: toward zero; a value it cannot represent (not a number
// among them) gives 0 here, as the game's callers expect of it.
int32_t to_int(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
    return static_cast<int32_t>(v);
}

// The pointer back on the mark when display value 5 asks for it, else the mark moved to the pointer.
void settle_pointer(CpuContext& ctx, uint32_t here) {
    if (call_cdecl_at(ctx, kDisplayValueByIndex, here, {5}) != 0) return pointer_to_mark(ctx, here);
    enter_in_place(ctx, 0x45eed0);  // mouse_mark_position, performed in place
    write32(ctx, kMarkX, read32(ctx, kMouseX));
    write32(ctx, kMarkY, read32(ctx, kMouseY));
}

void drag_close(CpuContext& ctx, uint32_t here, Movement m) {
    Vec3 p = read_vec3(ctx, kClosePosition), t = read_vec3(ctx, kCloseTarget);
    t.z -= kCloseLift * m.dy;
    write32(ctx, kCloseTarget + 8, u32(t.z));
    Vec3 r = turned(ctx, here, t.x - p.x, t.y - p.y, t.z - p.z, kCloseTurn * m.dx);
    t.x = p.x + r.x;
    t.y = p.y + r.y;
    write32(ctx, kCloseTarget, u32(t.x));
    write32(ctx, kCloseTarget + 4, u32(t.y));
    camera_set(ctx, here, p, t);
    scene_dirty(ctx, here);
}

void drag_focus(CpuContext& ctx, uint32_t here, Movement m) {
    int32_t floor_x, floor_y;
    if (read8(ctx, kLeftButton) == 1) {
        // Raise and turn: the height within the target's reach and the camera limit, the target swung round.
        Vec3 p = read_vec3(ctx, kFocusPosition), t = read_vec3(ctx, kFocusTarget);
        int32_t z = p.z - kFocusLift * m.dy, limit = camera_height_limit(ctx);
        if (z <= t.z - kFocusLowest) z = t.z - kFocusLowest;
        else if (z >= limit) z = limit;
        write32(ctx, kFocusPosition + 8, u32(z));
        Vec3 r = turned(ctx, here, t.x - p.x, t.y - p.y, 0, kFocusTurn * m.dx);
        write32(ctx, kFocusTarget, u32(p.x + r.x));
        write32(ctx, kFocusTarget + 4, u32(p.y + r.y));
        GuestLocals copy(ctx, 12);
        write_vec3(ctx, copy.at, read_vec3(ctx, kFocusPosition));
        call_cdecl_at(ctx, kMissionViewClamp, here, {copy.at, copy.at + 4, copy.at + 8});
        floor_x = read_i32(ctx, copy.at);
        floor_y = read_i32(ctx, copy.at + 4);
    } else {
        // Pan over the ground along the camera's direction, axis by axis inside the limits.
        Vec3 p = read_vec3(ctx, kFocusPosition), t = read_vec3(ctx, kFocusTarget);
        GuestLocals factors(ctx, 24);
        call_cdecl_at(ctx, kGeometryBetweenPoints, here,
                      {u32(p.x), u32(p.y), u32(p.z), u32(t.x), u32(t.y), u32(t.z), factors.at, factors.at + 8,
                       factors.at + 16, 1});
        double scale = read_f64(ctx, kPanScale);
        double d1 = read_f64(ctx, factors.at) * scale, d2 = read_f64(ctx, factors.at + 8) * scale;
        int32_t u = to_int(m.dy * d1) - to_int(m.dx * d2);
        int32_t v = to_int(m.dy * d2) + to_int(m.dx * d1);
        floor_x = p.x - u;
        floor_y = p.y - v;
        if (floor_x >= read_i32(ctx, kLowerLimits) && floor_x <= read_i32(ctx, kUpperLimits)) {
            write32(ctx, kFocusPosition, u32(floor_x));
            write32(ctx, kFocusTarget, u32(t.x - u));
        }
        if (floor_y >= read_i32(ctx, kLowerLimits + 4) && floor_y <= read_i32(ctx, kUpperLimits + 4)) {
            write32(ctx, kFocusPosition + 4, u32(floor_y));
            write32(ctx, kFocusTarget + 4, u32(t.y - v));
        }
    }
    Vec3 p = read_vec3(ctx, kFocusPosition), t = read_vec3(ctx, kFocusTarget);
    int32_t z = static_cast<int32_t>(
        call_cdecl_at(ctx, kMissionViewFloorHeight, here, {u32(floor_x), u32(floor_y), u32(p.z)}));
    camera_set(ctx, here, {p.x, p.y, z}, t);
    scene_dirty(ctx, here);
    pointer_to_mark(ctx, here);
    write32(ctx, kSkipNextMouseMove, 1);
}

void drag_tactical(CpuContext& ctx, uint32_t here, Movement m) {
    write32(ctx, kTacticalPosition, u32(read_i32(ctx, kTacticalPosition) + kTacticalStep * m.dx));
    write32(ctx, kTacticalPosition + 4, u32(read_i32(ctx, kTacticalPosition + 4) - kTacticalStep * m.dy));
    call_cdecl_at(ctx, kMissionViewClamp, here, {kTacticalPosition, kTacticalPosition + 4, kTacticalPosition + 8});
    tactical_target(ctx);
    Vec3 p = read_vec3(ctx, kTacticalPosition), t = read_vec3(ctx, kTacticalTarget);
    camera_set(ctx, here, {p.x, p.y, kTacticalHeight}, t);
    scene_dirty(ctx, here);
}

}  // namespace

// int __cdecl mission_view_drag_by_mouse(int dx, int dy): the camera dragged by the mouse's movement since the
// mark, by view mode. Returns 1.
GUEST_FUNCTION(0x452500, mission_view_drag_by_mouse) {
    Movement m{arg_i32(ctx, 0), arg_i32(ctx, 1)};
    write32(ctx, kDragFlag, 1);
    switch (read32(ctx, kViewMode)) {
        case kModeClose: drag_close(ctx, here, m); break;
        case kModeUnitFocus: drag_focus(ctx, here, m); break;
        case kModeTactical: drag_tactical(ctx, here, m); break;
        default: break;
    }
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_rotate_by_mouse(void): the free camera turned by the movement since the mark; the
// heading vector follows. Returns 1.
GUEST_FUNCTION(0x451000, mission_view_rotate_by_mouse) {
    Movement m = movement(ctx);
    call_cdecl_at(ctx, kCameraRotateBy, here, {u32(kRotateStep * m.dy), 0, u32(kRotateStep * m.dx)});
    settle_pointer(ctx, here);
    GuestLocals locals(ctx, 20);
    uint32_t angles = locals.at, ahead = locals.at + 8;
    enter_in_place(ctx, 0x403720);  // camera_angles_get, performed in place
    write16(ctx, angles, 0);
    write16(ctx, angles + 2, 0);
    write16(ctx, angles + 4, read16(ctx, kCameraAngles + 4));
    write_vec3(ctx, ahead, {0, -10, 0});
    call_cdecl_at(ctx, kEngineMapPoint3s, here, {ahead, angles, kHeadingVector});
    write32(ctx, kSkipNextMouseMove, 1);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_move_by_mouse(void): the free camera shifted along its heading by the movement since
// the mark. Returns 1.
GUEST_FUNCTION(0x4511a0, mission_view_move_by_mouse) {
    Movement m = movement(ctx);
    int32_t hx = read_i32(ctx, kHeadingVector), hy = read_i32(ctx, kHeadingVector + 4);
    uint32_t along_x = u32(kMoveStep) * (u32(m.dx) * u32(hy) + u32(m.dy) * u32(hx));
    uint32_t along_y = u32(kMoveStep) * (u32(m.dx) * u32(hx) - u32(m.dy) * u32(hy));
    call_cdecl_at(ctx, kCameraMoveBy, here, {along_x, along_y, 0, 0, 0, 0});
    settle_pointer(ctx, here);
    write32(ctx, kSkipNextMouseMove, 1);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_step_click(void): a click on the radar zooms it out (right half) or in (left half)
// by 5 cells within 20..80. 1 when the click lay on the radar, else 0.
GUEST_FUNCTION(0x452390, mission_view_step_click) {
    int32_t x = read_i32(ctx, kMouseX), y = read_i32(ctx, kMouseY);
    if (x < kRadarLeft || x > kRadarRight || y < kRadarTop || y > kRadarBottom) return return_cdecl(ctx, 0);
    int32_t scale = read_i32(ctx, kRadarScale);
    if (x >= kRadarMiddle) {
        if (scale < kRadarScaleMax) write32(ctx, kRadarScale, u32(scale + kRadarScaleStep));
    } else if (scale > kRadarScaleMin) {
        write32(ctx, kRadarScale, u32(scale - kRadarScaleStep));
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission_view
