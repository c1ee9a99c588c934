// The camera flight along camera path 0, and the mission flyover that loads a mission and flies it. The camera
// carries a velocity that turns smoothly toward each next point and slows down on the way to the last one.
#include <cstdlib>

#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::format_into, action::ftol, action::kDataPathFmt, action::kDisplayPresent, action::kEntityById,
      action::kInputSeen, action::kTableABuildObject, action::set_view_mode;

namespace {

constexpr uint32_t kCameraPathRead = 0x4173e0, kFrameStateRectA = 0x40b670, kFrameStateRectB = 0x40b6b0,
                   kGeometryBetweenPointsFn = 0x46d400, kCameraPathFly = 0x417000;
constexpr uint32_t kTextPageSelect = 0x43f130, kMissionUnload = 0x417d30, kMissionFileLoad = 0x417bd0,
                   kProgressAddress = 0x43b150, kMsglogLoad = 0x45f5c0, kDisplayPresent = 0x4618d0,
                   kEntityFirstOfSide = 0x477c20, kEntityNextOfSide = 0x477c60, kCursorSetShape = 0x45f270,
                   kEffectsClear = 0x41dec0, kEffectsReleaseSamples = 0x41e140;
constexpr uint32_t kMissionNameFormat = 0x4c1710, kFlyoverPicture = 0x4c16ec;
constexpr uint32_t kMissionNameSize = 261, kLoadForFlyover = 3, kPictureDirectory = 0, kSide = 0;
constexpr uint32_t kObjectIdBase = 7, kObjectMode = 4, kNoEntity = 0xffff;
// These are the modes the path reader understands. Mode 0 sets the path's read index back to the
// start and gives the look-at point. Mode 1 gives the next point and moves the index on by one.
constexpr uint32_t kPath = 0, kRewind = 0, kNext = 1, kFactorsMode = 1;
constexpr uint32_t kFlightView = 6, kFlightCursor = 0, kScreenCursor = 1;

// The view rectangles: narrowed for the flight, the mission screen's afterwards.
struct Rects {
    uint32_t x, y, aw, ah, bw, bh;
};
constexpr Rects kFlightRects{65, 57, 518, 306, 259, 153}, kScreenRects{60, 34, 520, 340, 260, 170};

// Reach is a distance per axis in world units, so 3200 is 200 in script numbers, which the path
// stores times 16. The other values are distances per frame and the two ends of the turning
// divisor.
constexpr int32_t kReach = 3200, kCruise = 800, kStop = 80, kFirstDivisor = 40, kLastDivisor = 5;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// Both rectangles share one origin. The second has half the width and height of the first, as 518
// by 306 goes with 259 by 153.
void set_rects(CpuContext& ctx, uint32_t here, const Rects& r) {
    call_cdecl_at(ctx, kFrameStateRectA, here, {r.x, r.y, r.aw, r.ah});
    call_cdecl_at(ctx, kFrameStateRectB, here, {r.x, r.y, r.bw, r.bh});
}

struct Point {
    int32_t x = 0, y = 0, z = 0;
};

// A path read into a point (and the last flag); the path's answer.
uint32_t path_read(CpuContext& ctx, uint32_t here, uint32_t mode, Point& p, int32_t* last) {
    // The guest words start out holding the caller's point, so a read that is refused or finds no
    // more points hands the same point back. The last flag starts at 0 because the reader writes
    // it only for a point it delivers.
    GuestLocals room(ctx, 16);
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, room.at + 4 * i, 0);
    write32(ctx, room.at, u(p.x));
    write32(ctx, room.at + 4, u(p.y));
    write32(ctx, room.at + 8, u(p.z));
    uint32_t r = call_cdecl_at(ctx, kCameraPathRead, here, {kPath, mode, room.at, room.at + 4, room.at + 8, room.at + 12});
    p = {read_i32(ctx, room.at), read_i32(ctx, room.at + 4), read_i32(ctx, room.at + 8)};
    if (last != nullptr) *last = read_i32(ctx, room.at + 12);
    return r;
}

// |a - b| summed over the axes, in 32-bit integers as the game forms it.
int32_t axis_sum(const Point& a, const Point& b) {
    // Subtracting as unsigned keeps a wrapping difference well defined. From -100 to 300 gives 400
    // whichever point comes first.
    auto d = [](int32_t p, int32_t q) {
        uint32_t diff = static_cast<uint32_t>(p) - static_cast<uint32_t>(q);
        return static_cast<int32_t>(diff) < 0 ? 0u - diff : diff;
    };
    return static_cast<int32_t>(d(a.x, b.x) + d(a.y, b.y) + d(a.z, b.z));
}
// This is a box test with the limit included, so a point 3200 away on all three axes at once still
// counts as reached. The 64-bit differences cannot overflow.
bool within_reach(const Point& a, const Point& b) {
    return std::llabs(int64_t{a.x} - b.x) <= kReach && std::llabs(int64_t{a.y} - b.y) <= kReach &&
           std::llabs(int64_t{a.z} - b.z) <= kReach;
}
// v + (t - v) / d, and t / d for the first velocity, truncated toward zero in 32 bits.
int32_t ease(int32_t v, int32_t t, int32_t d, bool first) {
    if (first) return t / d;
    return static_cast<int32_t>(u(v) + u(static_cast<int32_t>(u(t) - u(v)) / d));
}

void show(CpuContext& ctx, uint32_t here, const Point& c, const Point& l) {
    camera_put(ctx, here, {c.x, c.y, c.z, l.x, l.y, l.z});
}

// The look-at point stays fixed for the whole flight while c moves. s is where the current leg
// began, n the point being approached and v the velocity carried from leg to leg. The answer is 0
// only for a path without points.
uint32_t fly(CpuContext& ctx, uint32_t here) {
    set_view_mode(ctx, kFlightView);
    set_rects(ctx, here, kFlightRects);
    Point look, c, n, s, v;
    // The rewind has to come before the other reads, since the read index lives in the path record
    // and keeps its place between calls. The first point after it is the camera's starting
    // position.
    path_read(ctx, here, kRewind, look, nullptr);
    int32_t last = 0;
    if (path_read(ctx, here, kNext, c, &last) == 0) {
        report_failure(ctx, here);
        return 0;
    }
    bool done = false, first = true;
    int32_t speed = kCruise, d = kFirstDivisor;
    GuestLocals factors(ctx, 24);
    for (uint32_t i = 0; i < 6; ++i) write32(ctx, factors.at + 4 * i, 0);
    bool fetch = true;
    for (;;) {
        if (fetch) {
            // No further point means the last one has been reached, or that the path had a single
            // point. The standing camera then gets one frame and the flight ends.
            if (path_read(ctx, here, kNext, n, &last) == 0) {
                show(ctx, here, c, look);
                run_frame(ctx, here);
                break;
            }
            // The leg starts from the camera's own position, which may be up to 3200 per axis
            // short of the point just passed. The divisor returns to 40 but v is kept, so the
            // camera bends gently into the new direction.
            s = c;
            d = kFirstDivisor;
            speed = kCruise;
            fetch = false;
        }
        // Reaching a point fetches the next one without drawing a frame, so points lying close
        // together are passed over in a single frame.
        if (within_reach(c, n)) {
            if (done) break;
            fetch = true;
            continue;
        }
        if (done) break;
        // Only the leg to the last point slows down, in proportion to the distance left. With
        // 20000 at the start and 5000 remaining, the speed is 800 * 5000 / 20000 = 200.
        if (last != 0) {
            // The start lies beyond reach of the last point here, so the divisor is never 0.
            int32_t whole = axis_sum(s, n);
            speed = whole == 0 ? 0 : static_cast<int32_t>(int64_t{kCruise} * axis_sum(c, n) / whole);
        }
        // Below 80, a tenth of the cruise speed, this step is still flown and shown, and the next
        // pass leaves the loop.
        if (speed < kStop) done = true;
        // The call fills three doubles, one per axis, which times the speed give the velocity to
        // aim for.
        call_cdecl_at(ctx, kGeometryBetweenPointsFn, here,
                      {u(c.x), u(c.y), u(c.z), u(n.x), u(n.y), u(n.z), factors.at, factors.at + 8, factors.at + 16,
                       kFactorsMode});
        int32_t t[3];
        for (uint32_t i = 0; i < 3; ++i) t[i] = ftol(read_f64(ctx, factors.at + 8 * i) * speed);
        v = {ease(v.x, t[0], d, first), ease(v.y, t[1], d, first), ease(v.z, t[2], d, first)};
        first = false;
        // The first step of a leg divides by 40, the second by 39 and the thirty-sixth and later
        // ones by 5, so the camera answers more sharply the longer a leg lasts.
        if (d > kLastDivisor) --d;
        c = {static_cast<int32_t>(u(c.x) + u(v.x)), static_cast<int32_t>(u(c.y) + u(v.y)),
             static_cast<int32_t>(u(c.z) + u(v.z))};
        show(ctx, here, c, look);
        run_frame(ctx, here);
        if (read32(ctx, kInputSeen) != 0) done = true;
    }
    set_rects(ctx, here, kScreenRects);
    return 1;
}

bool fail(CpuContext& ctx, uint32_t here) {
    report_failure(ctx, here);
    return false;
}

bool draw_picture(CpuContext& ctx, uint32_t here) {
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kPictureDirectory, kFlyoverPicture});
    if (call_cdecl_at(ctx, kMsglogLoad, here, {path}) == 0) return fail(ctx, here);
    call_cdecl_at(ctx, kDisplayPresent, here, {0, 0});
    return true;
}

// The load call receives no name, so the name is put into the progress record first, after the old
// mission has been unloaded. The objects are built before the flight so that its frames can show
// them.
bool flyover(CpuContext& ctx, uint32_t here, uint32_t name) {
    call_cdecl_at(ctx, kTextPageSelect, here);
    if (call_cdecl_at(ctx, kMissionUnload, here) == 0) return fail(ctx, here);
    uint32_t mission_name = call_cdecl_at(ctx, kProgressAddress, here);
    // The name is cut to the record's field.
    format_into(ctx, here, mission_name, kMissionNameSize, kMissionNameFormat, {name});
    if (call_cdecl_at(ctx, kMissionFileLoad, here, {kLoadForFlyover}) == 0) return fail(ctx, here);
    if (!draw_picture(ctx, here) || !draw_picture(ctx, here)) return false;
    // Ids are compared in their low 16 bits. The walk ends at 0xffff or on coming back to the
    // first id, so it copes with a list that stops and with one that circles.
    uint32_t first = call_cdecl_at(ctx, kEntityFirstOfSide, here, {kSide}) & 0xffff, id = first;
    while (id != kNoEntity) {
        uint32_t entity = call_cdecl_at(ctx, kEntityById, here, {id});
        if (entity == 0) return fail(ctx, here);
        call_cdecl_at(ctx, kTableABuildObject, here, {id + kObjectIdBase, entity, kObjectMode});
        id = call_cdecl_at(ctx, kEntityNextOfSide, here, {kSide, id}) & 0xffff;
        if (id == first) break;
    }
    call_cdecl_at(ctx, kCursorSetShape, here, {kFlightCursor});
    // The flight is called through its guest address, the one camera_path_fly is registered under
    // below. Its answer is not used, so a mission with an empty path still gets its cursor back
    // and its effects cleared.
    call_cdecl_at(ctx, kCameraPathFly, here);
    call_cdecl_at(ctx, kCursorSetShape, here, {kScreenCursor});
    call_cdecl_at(ctx, kEffectsClear, here);
    if (call_cdecl_at(ctx, kEffectsReleaseSamples, here) == 0) return fail(ctx, here);
    return true;
}

}  // namespace

// int __cdecl camera_path_fly(void)
GUEST_FUNCTION(0x417000, camera_path_fly) { return_cdecl(ctx, fly(ctx, here)); }

// int __cdecl mission_flyover(const char* name)
GUEST_FUNCTION(0x417510, mission_flyover) { return_cdecl(ctx, flyover(ctx, here, arg(ctx, 0)) ? 1 : 0); }

}  // namespace sporewake::presenters
