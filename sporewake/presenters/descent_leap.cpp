// An entity's object descending onto its cell, and an entity leaping along an arc from one cell to another.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::ftol, action::kEffectsCurrentIndexFn, action::kEntityById,
      action::kGeometryBetweenPoints, action::kMapCellAt, action::kNoSample, action::kRandomInt, action::kRunFrame,
      action::kRunningEffects, action::kTableDGet, action::read_inlined, action::set_view_mode;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

// Models are placed 160 above the height that the motion is reckoned in, so each placement below
// adds the lift while the camera targets leave it out.
constexpr int32_t kCellHeight = 3200, kModelLift = 160;
constexpr uint32_t kNoSide = 0xFF;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

struct Point {
    int32_t x, y, z;
};

// The entity's table A position through table_a_apply_b; false when refused.
bool model_rest(CpuContext& ctx, uint32_t here, uint32_t id, Point& p) {
    // p is written only after the call has succeeded, so a refusal leaves the caller's point as it
    // was.
    GuestLocals out(ctx, 12);
    if (call_cdecl_at(ctx, kTableAApplyB, here, {id, out.at, out.at + 4, out.at + 8}) == 0) return false;
    p = {read_i32(ctx, out.at), read_i32(ctx, out.at + 4), read_i32(ctx, out.at + 8)};
    return true;
}
bool place_model(CpuContext& ctx, uint32_t here, uint32_t id, int32_t x, int32_t y, int32_t z) {
    return call_cdecl_at(ctx, kTableAApplyPosition, here, {id, u(x), u(y), u(z)}) != 0;
}
uint32_t fail_with_report(CpuContext& ctx, uint32_t here) {
    report_failure(ctx, here);
    return 0;
}

// The camera's eye stays where it was for the whole descent, and only the point looked at follows
// the falling height. start is a height in world units, not a number of cells.
uint32_t descend(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, int32_t start) {
    Camera camera = camera_read(ctx, here);
    set_view_mode(ctx, 4);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    // A missing cell gives e the value 0 as well, so the one test below covers both lookups.
    uint32_t e = c != 0 ? call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)}) : 0;
    if (e == 0) return fail_with_report(ctx, here);
    uint32_t id = read8(ctx, e + entity::kTableA);
    Point rest{};
    // The resting position has to be read before the model is lifted to the start height, since it
    // gives the x and y to keep and the height at which the fall ends.
    if (!model_rest(ctx, here, id, rest)) return fail_with_report(ctx, here);
    if (!place_model(ctx, here, id, rest.x, rest.y, start + kModelLift)) return fail_with_report(ctx, here);
    GuestLocals slots(ctx, 12);
    uint32_t first = slots.at, second = slots.at + 4, third = slots.at + 8;
    // Marking the slots as empty first lets the cleanup at the end tell a loaded sample from an
    // unused slot.
    write32(ctx, first, kNoSample);
    write32(ctx, second, kNoSample);
    write32(ctx, third, kNoSample);
    if (!sample_load(ctx, here, first, 0x4c13b4, 83) || !sample_load(ctx, here, second, 0x4c13a8, 82) ||
        !sample_load(ctx, here, third, 0x4c1378, 70))
        return 0;
    // An odd table A id gets an extra sample and four more frames before the descent. An even id
    // has that sample loaded too, but not played.
    bool odd = (id & 1) != 0;
    if (odd && !sample_play(ctx, here, first, 0)) return 0;
    camera_fly(ctx, here, {camera[0], camera[1], camera[2], rest.x, rest.y, start});
    if (odd)
        for (int i = 0; i < 4; ++i) call_cdecl_at(ctx, kRunFrame, here);
    if (!sample_play(ctx, here, second, 0)) return 0;
    call_cdecl_at(ctx, kSpawnEventEffectK0, here, {x, y, u(start)});
    for (int i = 0; i < 5; ++i) call_cdecl_at(ctx, kRunFrame, here);
    // Each pass draws a frame before it lowers the model. From 8000 to a rest of 0 the frames see
    // 8000, 4800 and 1600. The last step goes on to -1600, but the placement after the loop
    // corrects that before another frame runs. A start at or below the rest skips the loop.
    for (int32_t h = start; h > rest.z;) {
        camera_put(ctx, here, {camera[0], camera[1], camera[2], rest.x, rest.y, h});
        call_cdecl_at(ctx, kRunFrame, here);
        h -= kCellHeight;
        if (!place_model(ctx, here, id, rest.x, rest.y, h + kModelLift)) return fail_with_report(ctx, here);
    }
    if (!sample_play(ctx, here, third, 0)) return 0;
    if (!place_model(ctx, here, id, rest.x, rest.y, rest.z + kModelLift)) return fail_with_report(ctx, here);
    call_cdecl_at(ctx, kSpawnEffectC, here, {x, y});
    // The samples are freed only after this wait, so the landing sample has the length of the
    // effects to sound.
    wait_for_effects(ctx, here);
    for (uint32_t slot : {second, third, first})
        if (read32(ctx, slot) != kNoSample) sample_free(ctx, here, slot);
    return 1;
}

// The leap's start sample: by the entity's side, or one of three at random for an entity without one. Answers
// false after a failed load or play.
bool start_sample(CpuContext& ctx, uint32_t here, uint32_t side, uint32_t slot, uint32_t x, uint32_t y) {
    struct Choice {
        uint32_t name, number;
    };
    constexpr Choice kSided{0x4c1384, 69};
    constexpr Choice kRandom[3] = {{0x4c1100, 59}, {0x4c110c, 60}, {0x4c1118, 61}};
    // An entity with a side has one fixed sample and also gets an effect at its starting cell. One
    // without a side gets a random sample and no effect.
    if (side != kNoSide) {
        if (!sample_load(ctx, here, slot, kSided.name, kSided.number) || !sample_play(ctx, here, slot, 0)) return false;
        call_cdecl_at(ctx, kSpawnEffectC, here, {x, y});
        return true;
    }
    call_cdecl_at(ctx, kRandomInt, here, {0, 3});
    // The random number comes back on the guest's floating point stack, so it has to be popped
    // here to keep that stack in balance.
    int32_t r = ftol(fpu_pop(ctx));
    // A number outside the three choices counts as success without a sample. The slot keeps its
    // empty mark, which leap checks before freeing it.
    if (r < 0 || r > 2) return true;
    return sample_load(ctx, here, slot, kRandom[r].name, kRandom[r].number) && sample_play(ctx, here, slot, 0);
}

// The cells, the entity and both objects are looked up before anything moves, so a failure among
// them leaves the entity where it stands.
uint32_t leap(CpuContext& ctx, uint32_t here, uint32_t ax, uint32_t ay, uint32_t bx, uint32_t by) {
    constexpr uint32_t kSpeedFactor = 0x4b11d8;
    constexpr int32_t kFrameDistance = 480, kGravity = 160, kTrailAbove = 1600, kSpanAbove = 500;
    Camera camera = camera_read(ctx, here);
    uint32_t cell_a = call_cdecl_at(ctx, kMapCellAt, here, {ax, ay});
    if (cell_a == 0) return fail_with_report(ctx, here);
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, cell_a, cell::kEntity)});
    if (e == 0) return fail_with_report(ctx, here);
    uint32_t cell_b = call_cdecl_at(ctx, kMapCellAt, here, {bx, by});
    if (cell_b == 0) return fail_with_report(ctx, here);
    uint32_t object_a = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, cell_a, cell::kObject)});
    if (object_a == 0) return fail_with_report(ctx, here);
    uint32_t object_b = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, cell_b, cell::kObject)});
    if (object_b == 0) return fail_with_report(ctx, here);

    int32_t lift = static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue80, here, {0}));
    Point s{object_at(ctx, object_a, table_d::kX), object_at(ctx, object_a, table_d::kY),
            object_at(ctx, object_a, table_d::kZ) + lift};
    Point b{object_at(ctx, object_b, table_d::kX), object_at(ctx, object_b, table_d::kY),
            object_at(ctx, object_b, table_d::kZ)};
    int32_t vx, vy, vz;
    {
        GuestLocals way(ctx, 24);
        call_cdecl_at(ctx, kGeometryBetweenPoints, here,
                      {u(s.x), u(s.y), u(s.z), u(b.x), u(b.y), u(b.z), way.at, way.at + 8, way.at + 16, 1});
        // The three doubles are scaled into a velocity per frame, with the factor read from guest
        // memory. Truncation makes the path drift a little from the target, which the exact
        // placement after the loop takes up.
        double k = read_f64(ctx, kSpeedFactor);
        vx = ftol(read_f64(ctx, way.at) * k);
        vy = ftol(read_f64(ctx, way.at + 8) * k);
        vz = ftol(read_f64(ctx, way.at + 16) * k);
    }
    uint32_t pitch, heading;
    {
        GuestLocals angles(ctx, 8);
        // The far end is given the starting height plus 500 instead of the target's own height, so
        // the angles do not depend on how high the landing cell lies.
        call_cdecl_at(ctx, kEngineMapSpan, here,
                      {u(s.x), u(s.y), u(s.z), u(b.x), u(b.y), u(s.z + kSpanAbove), 0, angles.at, angles.at + 4});
        pitch = read32(ctx, angles.at);
        heading = read32(ctx, angles.at + 4);
    }
    if (call_cdecl_at(ctx, kEntityRuleI, here, {e, 0}) == 0) return fail_with_report(ctx, here);
    uint32_t id = read8(ctx, e + entity::kTableA);
    call_cdecl_at(ctx, kTableAApplyD, here, {id, pitch, 0, heading});
    int32_t dx = s.x - b.x, dy = s.y - b.y;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    // The longer of the two ground distances sets the number of frames. 4800 by 1600 gives 10, and
    // the upward speed gains 160 * 5 = 800. Gravity takes 160 back each frame, so the arc rises
    // 2400 above the straight course at its peak. Below 480 on both axes n is 0 and the entity
    // goes straight to its landing.
    int32_t n = (dx > dy ? dx : dy) / kFrameDistance;
    vz += kGravity * (n / 2);

    uint32_t side = read8(ctx, e + entity::kSide);
    GuestLocals slots(ctx, 8);
    uint32_t first = slots.at, second = slots.at + 4;
    write32(ctx, first, kNoSample);
    if (!start_sample(ctx, here, side, first, ax, ay)) return 0;
    Point p = s;
    // The frame is drawn before the position moves on, so the first one shows the starting point.
    // Height uses the current upward speed before gravity reduces it, which the peak reckoned
    // above relies on.
    for (int32_t i = 0; i < n; ++i) {
        camera_put(ctx, here, {camera[0], camera[1], camera[2], p.x, p.y, p.z});
        if (side != kNoSide) call_cdecl_at(ctx, kSpawnEventEffectK10b, here, {u(p.x), u(p.y), u(p.z + kTrailAbove)});
        place_model(ctx, here, id, p.x, p.y, p.z + kModelLift);
        call_cdecl_at(ctx, kRunFrame, here);
        p.y += vy;
        p.z += vz;
        vz -= kGravity;
        p.x += vx;
    }
    // The model is put exactly on the target here, whatever height and rounding the loop ended
    // with, and one frame shows it before the landing effect is spawned.
    place_model(ctx, here, id, b.x, b.y, b.z + kModelLift);
    call_cdecl_at(ctx, kRunFrame, here);
    if (read32(ctx, first) != kNoSample) sample_free(ctx, here, first);
    call_cdecl_at(ctx, kSpawnEffectC, here, {bx, by});
    sample_load(ctx, here, second, 0x4c1378, 70);
    sample_play(ctx, here, second, 0);
    // At least one frame runs before the number of running effects is looked at. The landing
    // sample is freed only once that number is 0.
    do {
        call_cdecl_at(ctx, kRunFrame, here);
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    sample_free(ctx, here, second);
    return 1;
}

}  // namespace

// int __cdecl present_event_r(int x, int y, int start_height): the entity's object comes down onto its cell.
GUEST_FUNCTION(0x411b00, present_event_r) {
    return_cdecl(ctx, descend(ctx, here, arg(ctx, 0), arg(ctx, 1), arg_i32(ctx, 2)));
}

// int __cdecl present_event_q(int x, int y, int to_x, int to_y): the entity on (x, y) leaps to (to_x, to_y).
GUEST_FUNCTION(0x411460, present_event_q) {
    return_cdecl(ctx, leap(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)));
}

}  // namespace sporewake::presenters
