// The entity movement presenters: the camera flies over the entity's way, the entity's model slides toward a
// cell, or the camera turns to the entity, while the event sample sounds the steps.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::action {

using namespace recomp;

namespace {

using presenters::Camera;
constexpr uint32_t kEventSamplePlay = 0x40e980, kCameraGetPositionFn = 0x403750, kCameraEye = 0x4fa430;
constexpr uint32_t kNoPositionText = 0x4c1250, kNoEntityText = 0x4c01c0, kFreeEntityText = 0x4c01b0;
constexpr uint32_t kFrames = 6, kModelLift = 160;
constexpr uint32_t kOverview = 0, kClose = 1, kTactical = 4;

struct Point {
    int32_t x, y, z;
};

Point object_point(CpuContext& ctx, uint32_t object) {
    return {read_i32(ctx, object + table_d::kX), read_i32(ctx, object + table_d::kY), read_i32(ctx, object + table_d::kZ)};
}
Point sixth_of(const Point& a, const Point& b) { return {(a.x - b.x) / 6, (a.y - b.y) / 6, (a.z - b.z) / 6}; }
Point minus(const Point& a, const Point& s) { return {a.x - s.x, a.y - s.y, a.z - s.z}; }

Point camera_eye(CpuContext& ctx) {
    enter_in_place(ctx, kCameraGetPositionFn);
    return {read_i32(ctx, kCameraEye), read_i32(ctx, kCameraEye + 4), read_i32(ctx, kCameraEye + 8)};
}
uint32_t mission_view_mode(CpuContext& ctx) { return read_inlined(ctx, kMissionViewModeFn, kMissionViewMode); }

// The object of the cell (x, y), unchecked.
uint32_t cell_object(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    return call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
}

// The event sample sounds every (sample_frames + 1)-th frame.
void sample_tick(CpuContext& ctx, uint32_t here) {
    uint32_t counter = read32(ctx, kSampleCounter);
    if (counter == read32(ctx, kSampleFrames)) {
        call_cdecl_at(ctx, kEventSamplePlay, here);
        write32(ctx, kSampleCounter, 0);
    } else {
        write32(ctx, kSampleCounter, counter + 1);
    }
}

// table_a_apply_b of the entity's table A object into p; false when the object is not active.
bool model_position(CpuContext& ctx, uint32_t here, uint32_t e, Point& p) {
    GuestLocals out(ctx, 12);
    if (call_cdecl_at(ctx, presenters::kTableAApplyB, here,
                      {read8(ctx, e + entity::kTableA), out.at, out.at + 4, out.at + 8}) == 0)
        return false;
    p = {read_i32(ctx, out.at), read_i32(ctx, out.at + 4), read_i32(ctx, out.at + 8)};
    return true;
}

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace

// int __cdecl present_event_a(int xa, int ya, int xb, int yb, int xc, int yc, int h): the eye flies from above
// cell A five sixths of the way toward cell B, looking at cell C.
GUEST_FUNCTION(0x40ea30, present_event_a) {
    uint32_t xa = arg(ctx, 0), ya = arg(ctx, 1), xb = arg(ctx, 2), yb = arg(ctx, 3), xc = arg(ctx, 4),
             yc = arg(ctx, 5);
    int32_t h = arg_i32(ctx, 6);
    Point a = object_point(ctx, cell_object(ctx, here, xa, ya));
    Point b = object_point(ctx, cell_object(ctx, here, xb, yb));
    Point c = object_point(ctx, cell_object(ctx, here, xc, yc));
    Point p = a;
    Point s = sixth_of(a, b);
    if (h < 0) p.z = camera_eye(ctx).z;
    set_view_mode(ctx, 1);
    p.z += h;
    for (uint32_t i = 0; i < kFrames; ++i) {
        presenters::camera_put(ctx, here, {p.x, p.y, p.z, c.x, c.y, c.z + h});
        sample_tick(ctx, here);
        p = minus(p, s);
        call_cdecl_at(ctx, kRunFrame, here);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl present_event_b(EntityRecord* e, int x, int y): the entity's model slides toward the object of
// cell (x, y) while the camera follows it.
GUEST_FUNCTION(0x40ebb0, present_event_b) {
    uint32_t e = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2);
    if (mission_view_mode(ctx) == kOverview) return return_cdecl(ctx, 1);
    Point obj = object_point(ctx, cell_object(ctx, here, x, y));
    Point p{};
    if (!model_position(ctx, here, e, p)) {
        report_check(ctx, here, kNoPositionText, 3888);
        return return_cdecl(ctx, 0);
    }
    Point s = sixth_of(p, obj);
    int32_t lift = static_cast<int32_t>(call_cdecl_at(ctx, presenters::kEntityTypeValue160, here, {e}));
    Point look{p.x, p.y, p.z + lift};
    Point eye = camera_eye(ctx);
    set_view_mode(ctx, 1);
    for (uint32_t i = 0; i < kFrames; ++i) {
        uint32_t mode = mission_view_mode(ctx);
        if (mode != kTactical && mode != kOverview)
            presenters::camera_put(ctx, here, {eye.x, eye.y, eye.z, look.x, look.y, look.z});
        call_cdecl_at(ctx, presenters::kTableAApplyPosition, here,
                      {read8(ctx, e + entity::kTableA), u(p.x), u(p.y), u(p.z + static_cast<int32_t>(kModelLift))});
        sample_tick(ctx, here);
        look = minus(look, s);
        p = minus(p, s);
        call_cdecl_at(ctx, kRunFrame, here);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl present_event_c(EntityRecord* e): the camera turns to the entity in the close and focus views.
GUEST_FUNCTION(0x40edb0, present_event_c) {
    uint32_t e = arg(ctx, 0);
    uint32_t mode = mission_view_mode(ctx);
    if (mode == kOverview || mode == kTactical || mode == kClose) return return_cdecl(ctx, 1);
    if (e == 0) {
        report_check(ctx, here, kNoEntityText, 4041);
        return return_cdecl(ctx, 0);
    }
    if (read8(ctx, e + 22) == 0) {
        report_check(ctx, here, kFreeEntityText, 4047);
        return return_cdecl(ctx, 0);
    }
    Camera cam = presenters::camera_read(ctx, here);
    Point p{};
    if (!model_position(ctx, here, e, p)) {
        report_check(ctx, here, kNoPositionText, 4074);
        return return_cdecl(ctx, 0);
    }
    int32_t lift = static_cast<int32_t>(call_cdecl_at(ctx, presenters::kEntityTypeValue160, here, {e}));
    presenters::camera_fly(ctx, here, {cam[0], cam[1], cam[2], p.x, p.y, p.z + lift});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action
