// The camera placed for a map cell: beside and above its unit, from the unit's own place, or high over the cell;
// the line-of-sight test, the search for a free view around a target and the floor height under a point.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_view/mission_view_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

constexpr uint32_t kNoId = 0xffff;
constexpr int32_t kCell = 3200, kHalfCell = 1600, kQuadrantSide = 9600, kQuadrantLift = 4800,
                  kTooFlat = 12800, kFloorClearance = 800, kNeighbourCeiling = 16000, kLookAbove = 2400;
constexpr int32_t kSearchStep = 51, kSearchTurns = 70;

// The placements of the unit focus from the view quadrant: the game's table at 0x452e80 names one of these
// blocks per quadrant 0..3.
constexpr uint32_t kQuadrantTable = 0x452e80, kQuadrantEntries = 4;
constexpr uint32_t kQuadrantPlusPlus = 0x452c33, kQuadrantPlusMinus = 0x452c6c, kQuadrantMinusMinus = 0x452c9f,
                   kQuadrantMinusPlus = 0x452d02;

int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int32_t abs32(int32_t v) { return v < 0 ? wrap(-static_cast<int64_t>(v)) : v; }

uint32_t map_cell_at(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    return call_cdecl_at(ctx, kMapCellAt, here, {x, y});
}
uint32_t table_d_get(CpuContext& ctx, uint32_t here, uint32_t cell_at) {
    return call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell_at + cell::kObject)});
}
uint32_t entity_by_id(CpuContext& ctx, uint32_t here, uint32_t id) {
    return call_cdecl_at(ctx, kEntityById, here, {id});
}

// The unit's facing step; a refused lookup is reported and leaves (0, 0).
struct Step {
    int32_t dx, dy;
};
Step facing(CpuContext& ctx, uint32_t here, uint32_t entity) {
    GuestLocals steps(ctx, 8);
    write32(ctx, steps.at, 0);
    write32(ctx, steps.at + 4, 0);
    if (call_cdecl_at(ctx, kEntityDirectionStep, here, {entity, steps.at, steps.at + 4}) == 0) report(ctx, here, {});
    return {read_i32(ctx, steps.at), read_i32(ctx, steps.at + 4)};
}

uint32_t clamp(CpuContext& ctx, uint32_t here, uint32_t at) {
    return call_cdecl_at(ctx, kMissionViewClamp, here, {at, at + 4, at + 8});
}

// The walk of the camera to a stored position and target, with the busy cursor meanwhile.
void walk_camera(CpuContext& ctx, uint32_t here, uint32_t position, uint32_t target) {
    set_cursor_shape(ctx, here, 0);
    Vec3 p = read_vec3(ctx, position), t = read_vec3(ctx, target);
    call_cdecl_at(ctx, kCameraMoveTo, here, {u32(p.x), u32(p.y), u32(p.z), u32(t.x), u32(t.y), u32(t.z)});
    set_cursor_shape(ctx, here, 1);
}

// The collision query along the segment from `from` by `movement`, then whether it hits the scenery.
bool segment_free(CpuContext& ctx, uint32_t here, uint32_t from, uint32_t movement) {
    call_cdecl_at(ctx, kEngineGuardedCallH, here, {from, movement, 0});
    return call_cdecl_at(ctx, kMissionViewSegmentBlocked, here) == 0;
}

// The view quadrant's placement of the focus position around the object at o, d cells away.
void quadrant_position(CpuContext& ctx, Vec3 o, int32_t d) {
    uint32_t quadrant = read32(ctx, kViewQuadrant);
    if (quadrant >= kQuadrantEntries) return;
    int32_t side = kQuadrantSide + kHalfCell * d, along = kHalfCell * d;
    int32_t x, y;
    switch (uint32_t block = read32(ctx, kQuadrantTable + 4 * quadrant)) {
        case kQuadrantPlusPlus: x = o.x + side; y = o.y + along; break;
        case kQuadrantPlusMinus: x = o.x + side; y = o.y - along; break;
        case kQuadrantMinusMinus: x = o.x - side; y = o.y - along; break;
        case kQuadrantMinusPlus: x = o.x - side; y = o.y + along; break;
        default: fail("the view quadrant table at 0x452e80 jumps to an unknown block " + recomp::hex8(block));
    }
    write32(ctx, kFocusPosition, u32(x));
    write32(ctx, kFocusPosition + 4, u32(y));
}

}  // namespace

// int __cdecl mission_view_focus_unit(int x, int y, char distance, char height, char placement, int): the unit
// focus on the unit of cell (x, y). 1 when the camera was walked there, 0 when a lookup failed.
GUEST_FUNCTION(0x4529d0, mission_view_focus_unit) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    int32_t d = static_cast<uint8_t>(arg(ctx, 2)), h = static_cast<uint8_t>(arg(ctx, 3));
    uint8_t placement = static_cast<uint8_t>(arg(ctx, 4));
    auto fail_check = [&] {
        report(ctx, here, {});
        return_cdecl(ctx, 0);
    };
    uint32_t c = map_cell_at(ctx, here, x, y);
    if (c == 0 || read16(ctx, c + cell::kEntity) == kNoId) return fail_check();
    c = map_cell_at(ctx, here, x, y);
    if (c == 0) return fail_check();
    uint32_t object = table_d_get(ctx, here, c);
    if (object == 0) return fail_check();
    uint32_t entity = entity_by_id(ctx, here, read16(ctx, c + cell::kEntity));
    if (entity == 0) return fail_check();

    Step step = facing(ctx, here, entity);
    bool along_axis = step.dx == 0 || step.dy == 0;
    int32_t offx = along_axis ? kCell * step.dx : 0, offy = along_axis ? kCell * step.dy : 0;
    int32_t e = unit_height(ctx, entity);
    Vec3 o = read_vec3(ctx, object + place::kX);
    write_vec3(ctx, kFocusTarget, {o.x, o.y, o.z + e});
    int32_t ceiling = wrap(int64_t{kHalfCell} * camera_height_limit(ctx));

    if (placement == 1) {
        Vec3 p{o.x - kHalfCell * d * step.dx - offx, o.y - kHalfCell * d * step.dy - offy, o.z + e + kHalfCell * h};
        if (p.z > ceiling) p.z = ceiling;
        write_vec3(ctx, kFocusPosition, p);
        call_cdecl_at(ctx, kMissionViewAdjustPosition, here,
                      {kFocusPosition, kFocusPosition + 4, kFocusPosition + 8, u32(o.x), u32(o.y),
                       u32(o.z + kHalfCell)});
    } else if (placement == 0) {
        quadrant_position(ctx, o, d);
        if (read32(ctx, kViewQuadrant) < kQuadrantEntries)
            write32(ctx, kFocusPosition + 8, u32(o.z + e + kHalfCell * h + kQuadrantLift));
        if (read_i32(ctx, kFocusPosition + 8) > ceiling) write32(ctx, kFocusPosition + 8, u32(ceiling));
        clamp(ctx, here, kFocusPosition);
        Vec3 p = read_vec3(ctx, kFocusPosition), t = read_vec3(ctx, kFocusTarget);
        int32_t apart_x = abs32(wrap(int64_t{p.x} - t.x)), apart_y = abs32(wrap(int64_t{p.y} - t.y));
        if (apart_x < kQuadrantSide || apart_y < kQuadrantSide)
            write32(ctx, kFocusPosition + 8, u32(wrap(int64_t{p.z} + apart_x - kTooFlat)));
        call_cdecl_at(ctx, kMissionViewAdjustPosition, here,
                      {kFocusPosition, kFocusPosition + 4, kFocusPosition + 8, u32(o.x), u32(o.y),
                       u32(o.z + kHalfCell)});
    }
    walk_camera(ctx, here, kFocusPosition, kFocusTarget);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_close_at_cell(int x, int y): the close view from the unit of cell (x, y).
GUEST_FUNCTION(0x452e90, mission_view_close_at_cell) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    auto fail_check = [&] {
        report(ctx, here, {});
        return_cdecl(ctx, 0);
    };
    uint32_t c = map_cell_at(ctx, here, x, y);
    if (c == 0 || read16(ctx, c + cell::kEntity) == kNoId) return fail_check();
    uint32_t object = table_d_get(ctx, here, c);
    uint32_t entity = entity_by_id(ctx, here, read16(ctx, c + cell::kEntity));
    if (entity == 0 || object == 0) return fail_check();
    Step step = facing(ctx, here, entity);
    int32_t e = unit_height(ctx, entity);
    Vec3 o = read_vec3(ctx, object + place::kX);
    write_vec3(ctx, kClosePosition, {o.x + 800 * step.dx, o.y + 800 * step.dy, o.z + e + 640});
    write_vec3(ctx, kCloseTarget, {o.x + 2400 * step.dx, o.y + 2400 * step.dy, o.z + e + 320});
    set_cursor_shape(ctx, here, 0);
    Vec3 p = read_vec3(ctx, kClosePosition), t = read_vec3(ctx, kCloseTarget);
    call_cdecl_at(ctx, kCameraMoveTo, here, {u32(p.x), u32(p.y), u32(p.z), u32(t.x), u32(t.y), u32(t.z)});
    call_cdecl_at(ctx, kScreen3Main, here, {1});
    call_cdecl_at(ctx, kScreen3Main, here, {0});
    set_cursor_shape(ctx, here, 1);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_tactical_at_cell(int x, int y): the tactical view over the cell's object, or over the
// camera's own place for a point outside the map.
GUEST_FUNCTION(0x453150, mission_view_tactical_at_cell) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    uint32_t c = map_cell_at(ctx, here, x, y);
    if (c == 0) {
        GuestLocals z(ctx, 4);
        call_cdecl_at(ctx, kCameraGet, here,
                      {kTacticalPosition, kTacticalPosition + 4, z.at, kTacticalTarget, kTacticalTarget + 4,
                       kTacticalTarget + 8});
    } else {
        uint32_t object = table_d_get(ctx, here, c);
        uint32_t entity = entity_by_id(ctx, here, read16(ctx, c + cell::kEntity));
        if (entity == 0 || object == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        write_vec3(ctx, kTacticalPosition, read_vec3(ctx, object + place::kX));
    }
    clamp(ctx, here, kTacticalPosition);
    tactical_target(ctx);
    walk_camera(ctx, here, kTacticalPosition, kTacticalTarget);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_view_cell_visible(int x, int y): 1 when nothing blocks the line from the camera to the
// cell's object.
GUEST_FUNCTION(0x453050, mission_view_cell_visible) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    uint32_t c = map_cell_at(ctx, here, x, y);
    uint32_t object = c == 0 ? 0 : table_d_get(ctx, here, c);
    if (object == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    GuestLocals locals(ctx, 36);
    uint32_t camera = locals.at, target = locals.at + 12, movement = locals.at + 24;
    call_cdecl_at(ctx, kCameraGet, here, {camera, camera + 4, camera + 8, target, target + 4, target + 8});
    Vec3 p = read_vec3(ctx, camera), o = read_vec3(ctx, object + place::kX);
    write_vec3(ctx, movement, {o.x - p.x, o.y - p.y, o.z + kCell - p.z});
    return_cdecl(ctx, segment_free(ctx, here, camera, movement) ? 1 : 0);
}

// int __cdecl mission_view_segment_blocked(void): 1 when the current collision query hits an object of table B
// or table C.
GUEST_FUNCTION(0x453490, mission_view_segment_blocked) {
    struct Table {
        uint32_t get, count, size;
    };
    for (Table t : {Table{kTableBGet, kTableBCount, kTableBSize}, Table{kTableCGet, kTableCCount, kTableCSize}}) {
        uint32_t first = call_cdecl_at(ctx, t.get, here, {0});
        uint32_t count = read32(ctx, t.count);  // table_b_count / table_c_count, performed in place
        for (uint32_t i = 0; i < count; ++i)
            if (call_cdecl_at(ctx, kEngineGuardedCallK, here, {first + t.size * i, 2}) != 0)
                return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl mission_view_adjust_position(int* px, int* py, int* pz, int tx, int ty, int tz): swings the camera
// position around the target, alternately to either side and ever further, until both lines of sight are free;
// after 69 turned candidates the position stays as it was.
GUEST_FUNCTION(0x453510, mission_view_adjust_position) {
    uint32_t px = arg(ctx, 0), py = arg(ctx, 1), pz = arg(ctx, 2);
    Vec3 t{arg_i32(ctx, 3), arg_i32(ctx, 4), arg_i32(ctx, 5)};
    GuestLocals locals(ctx, 56);
    uint32_t c = locals.at, movement = locals.at + 12, offset = locals.at + 24, turned = locals.at + 36,
             angles = locals.at + 48;
    write_vec3(ctx, c, {read_i32(ctx, px), read_i32(ctx, py), read_i32(ctx, pz)});
    int32_t sense = 1;
    for (int32_t k = 0;;) {
        Vec3 p = read_vec3(ctx, c);
        write_vec3(ctx, movement, {t.x - p.x, t.y - p.y, t.z - p.z});
        if (segment_free(ctx, here, c, movement)) {
            write_vec3(ctx, movement, {t.x - p.x, t.y - p.y, t.z + kLookAbove - p.z});
            if (segment_free(ctx, here, c, movement)) {
                write32(ctx, px, u32(p.x));
                write32(ctx, py, u32(p.y));
                write32(ctx, pz, u32(p.z));
                return return_cdecl(ctx, 1);
            }
        }
        ++k;
        write_vec3(ctx, offset, {p.x - t.x, p.y - t.y, p.z - t.z});
        write16(ctx, angles, 0);
        write16(ctx, angles + 2, 0);
        write16(ctx, angles + 4, static_cast<uint16_t>(sense * kSearchStep * k));
        call_cdecl_at(ctx, kEngineMapPoint3s, here, {offset, angles, turned});
        Vec3 r = read_vec3(ctx, turned);
        write_vec3(ctx, c, {t.x + r.x, t.y + r.y, t.z + r.z});
        clamp(ctx, here, c);
        sense = -sense;
        if (k == kSearchTurns) return return_cdecl(ctx, 0);
    }
}

// int __cdecl mission_view_floor_height(int x, int y, int z): the lowest camera height allowed over (x, y) for a
// camera at height z: clear of the cell under the point with its unit and of its four neighbours.
GUEST_FUNCTION(0x453730, mission_view_floor_height) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), z = arg_i32(ctx, 2);
    int32_t cx = wrap(int64_t{x} + kHalfCell) / kCell, cy = wrap(int64_t{y} + kHalfCell) / kCell;
    int32_t highest = z;
    uint32_t centre = map_cell_at(ctx, here, u32(cx), u32(cy));
    int32_t centre_height = 0;
    if (centre != 0) {
        centre_height = read_i32(ctx, centre + cell::kHeight);
        uint32_t id = read16(ctx, centre + cell::kEntity);
        if (id != kNoId) {
            uint32_t entity = entity_by_id(ctx, here, id);
            centre_height += entity != 0 ? unit_height(ctx, entity) : kCell;
        }
    }
    if (centre_height > highest) highest = centre_height;
    for (auto [nx, ny] : {std::pair{cx - 1, cy}, std::pair{cx + 1, cy}, std::pair{cx, cy - 1}, std::pair{cx, cy + 1}}) {
        uint32_t n = map_cell_at(ctx, here, u32(nx), u32(ny));
        int32_t v = n == 0 ? 0 : read_i32(ctx, n + cell::kHeight);
        if (v > kNeighbourCeiling) v = 0;
        if (v > highest) highest = v;
    }
    return_cdecl(ctx, u32(highest + kFloorClearance));
}

}  // namespace sporewake::mission_view
