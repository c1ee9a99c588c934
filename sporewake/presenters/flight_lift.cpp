// An entity's flight from a start cell to the cell it stands on, and the lift of a cell with everything on it.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEffectsCurrentIndexFn, action::kEntityById, action::kEntityRuleB, action::kMapCellAt,
      action::kNoId, action::kNoSample, action::kRunFrame, action::kRunningEffects, action::kSampleFreeChecked,
      action::kSamplePlayChecked, action::kTableDGet, action::read_inlined, action::report_check, action::set_view_mode;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

// Guest addresses of the texts that go to report_check together with a line number. Where fly and
// lift make the same kind of check, they share a text.
constexpr uint32_t kNoCellText = 0x4c0430, kNoEntityText = 0x4c0b74, kNoPositionText = 0x4c1250,
                   kNoObjectText = 0x4c0dd0, kPlaceText = 0x4c13c8, kLoadText = 0x4c11a8, kPlayText = 0x4c0f6c,
                   kAddText = 0x4c13e4, kFreeText = 0x4c0d90, kTableEText = 0x4c1408, kRuleText = 0x4c0edc;
// In fly the model is placed this far above the path height z, while the camera looks at z itself.
constexpr int32_t kModelLift = 160;
// kNoDirection is tested against the low byte of a direction answer, kNoTableE against a cell's
// marker byte.
constexpr uint32_t kNoDirection = 255, kNoTableE = 0xFF;

// Keeps the bit pattern of a signed coordinate for a guest argument or word: -800 becomes
// 0xFFFFFCE0.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

struct Point {
    int32_t x, y, z;
};

// Answers 0 so that a caller can report and leave in one return statement.
uint32_t fail_with(CpuContext& ctx, uint32_t here, uint32_t expression, uint32_t line) {
    report_check(ctx, here, expression, line);
    return 0;
}
// The guest call writes three words into a 12-byte local block, which are copied to p before the
// block goes out of scope. On failure p keeps its old value.
bool model_at(CpuContext& ctx, uint32_t here, uint32_t id, Point& p) {
    GuestLocals out(ctx, 12);
    if (call_cdecl_at(ctx, kTableAApplyB, here, {id, out.at, out.at + 4, out.at + 8}) == 0) return false;
    p = {read_i32(ctx, out.at), read_i32(ctx, out.at + 4), read_i32(ctx, out.at + 8)};
    return true;
}
bool place(CpuContext& ctx, uint32_t here, uint32_t id, int32_t x, int32_t y, int32_t z) {
    return call_cdecl_at(ctx, kTableAApplyPosition, here, {id, u(x), u(y), u(z)}) != 0;
}
bool load(CpuContext& ctx, uint32_t here, uint32_t slot, uint32_t name, uint32_t number, uint32_t line) {
    return sample_load_reported(ctx, here, slot, name, number, kLoadText, line);
}
// The slot holds the sample handle, so load must have filled it first. A failure is reported here,
// and the caller decides whether to go on.
bool play(CpuContext& ctx, uint32_t here, uint32_t slot, uint32_t loop, uint32_t line) {
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot), loop}) != 0) return true;
    report_check(ctx, here, kPlayText, line);
    return false;
}
// An empty slot is skipped. A failed free is only reported, so it doesn't change the caller's
// result.
void release(CpuContext& ctx, uint32_t here, uint32_t slot, uint32_t line) {
    if (read32(ctx, slot) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot)}) == 0)
        report_check(ctx, here, kFreeText, line);
}

// All lookups come before the first place call, so a missing record answers 0 before the model is
// moved. The eye position read at the start is kept in each camera call; only the point looked at
// follows the flight.
uint32_t fly(CpuContext& ctx, uint32_t here, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    constexpr int32_t kRise = 1120, kEffectAbove = 1600, kSteps = 5;
    constexpr uint32_t kRiseFrames = 8, kGlideFrames = 6, kPauseFrames = 4;
    Camera camera = camera_read(ctx, here);
    set_view_mode(ctx, 4);
    uint32_t cell_a = call_cdecl_at(ctx, kMapCellAt, here, {x0, y0});
    if (cell_a == 0) return fail_with(ctx, here, kNoCellText, 7632);
    uint32_t cell_b = call_cdecl_at(ctx, kMapCellAt, here, {x1, y1});
    if (cell_b == 0) return fail_with(ctx, here, kNoCellText, 7644);
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, cell_b, cell::kEntity)});
    if (e == 0) return fail_with(ctx, here, kNoEntityText, 7656);
    uint32_t id = read8(ctx, e + entity::kTableA);
    // The resting position has to be read before the model is moved, because it is both the
    // glide's target and the final placement.
    Point home{};
    if (!model_at(ctx, here, id, home)) return fail_with(ctx, here, kNoPositionText, 7670);
    uint32_t object_a = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, cell_a, cell::kObject)});
    if (object_a == 0) return fail_with(ctx, here, kNoObjectText, 7682);
    uint32_t object_b = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, cell_b, cell::kObject)});
    if (object_b == 0) return fail_with(ctx, here, kNoObjectText, 7694);
    Point a{object_at(ctx, object_a, table_d::kX), object_at(ctx, object_a, table_d::kY),
            object_at(ctx, object_a, table_d::kZ)};
    // Only x and y of b are used, for the glide steps; the glide's height comes from home.
    Point b{object_at(ctx, object_b, table_d::kX), object_at(ctx, object_b, table_d::kY), 0};
    // The start height comes from the destination cell, not the start cell. With a height of 5000
    // and a type value of 1000, z0 is 800.
    int32_t z0 = read_i32(ctx, cell_b + cell::kHeight) -
                 static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue160, here, {e})) - 3200;
    if (!place(ctx, here, id, a.x, a.y, z0 + kModelLift)) return fail_with(ctx, here, kPlaceText, 7710);
    GuestLocals slots(ctx, 8);
    uint32_t slot_a = slots.at, slot_b = slots.at + 4;
    if (!load(ctx, here, slot_a, 0x4c13b4, kNoSample, 7726)) return 0;
    if (!load(ctx, here, slot_b, 0x4c13a8, kNoSample, 7738)) return 0;
    // Only an odd model id plays the first sound and waits the four pause frames after the camera
    // flight.
    bool odd = (id & 1) != 0;
    if (odd && !play(ctx, here, slot_a, 0, 7750)) return 0;
    camera_fly(ctx, here, {camera[0], camera[1], camera[2], home.x, home.y, z0});
    if (odd)
        for (uint32_t i = 0; i < kPauseFrames; ++i) call_cdecl_at(ctx, kRunFrame, here);
    if (!play(ctx, here, slot_b, 0, 7783)) return 0;
    uint32_t d = call_cdecl_at(ctx, kLogicFixedPoint, here, {x0, y0, x1, y1}) & 0xFF;
    // The answer 255 is replaced by direction 0 before the entity is turned.
    if (d == kNoDirection) d = 0;
    call_cdecl_at(ctx, kEntityTurnToDirection, here, {x1, y1, d, 1});
    call_cdecl_at(ctx, kSpawnEventEffectK29, here, {x0, y0, u(home.z + kEffectAbove)});
    // A failed add is reported but doesn't stop the flight.
    if (call_cdecl_at(ctx, kTableBAdd, here, {0x4c13f8, u(a.x), u(a.y), u(a.z), 0, 0, 0}) == 0)
        report_check(ctx, here, kAddText, 7815);
    int32_t sx = (b.x - a.x) / kSteps, sy = (b.y - a.y) / kSteps;
    Point p{a.x, a.y, z0};
    // Each pass runs a frame before it moves the model, so the last raised position is first seen
    // in the glide. Eight rises add 8960: from z0 = 800 to 9760.
    for (uint32_t i = 0; i < kRiseFrames; ++i) {
        camera_put(ctx, here, {camera[0], camera[1], camera[2], p.x, p.y, p.z});
        call_cdecl_at(ctx, kRunFrame, here);
        p.z += kRise;
        if (!place(ctx, here, id, p.x, p.y, p.z + kModelLift)) return fail_with(ctx, here, kPlaceText, 7848);
    }
    // With p.z = 9760 and home.z = 4000, sz is 1152, and five steps come down to 4000.
    int32_t sz = (p.z - home.z) / kSteps;
    int32_t m = p.z + kModelLift;
    // Six frames for five steps: the first shows the top of the rise and the sixth the position
    // after five moves. The sixth move is replaced by the home placement before another frame
    // runs, which also removes the remainder of the integer divisions.
    for (uint32_t i = 0; i < kGlideFrames; ++i) {
        camera_put(ctx, here, {camera[0], camera[1], camera[2], p.x, p.y, p.z});
        call_cdecl_at(ctx, kRunFrame, here);
        p.y += sy;
        p.x += sx;
        m -= sz;
        p.z -= sz;
        if (!place(ctx, here, id, p.x, p.y, m)) return fail_with(ctx, here, kPlaceText, 7877);
    }
    if (!place(ctx, here, id, home.x, home.y, home.z + kModelLift)) return fail_with(ctx, here, kPlaceText, 7890);
    call_cdecl_at(ctx, kSpawnEffectC, here, {x1, y1});
    // Runs at least one frame after the landing effect is spawned, then waits for the running
    // effects to end before the samples are freed.
    do {
        call_cdecl_at(ctx, kRunFrame, here);
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    release(ctx, here, slot_b, 7915);
    release(ctx, here, slot_a, 7920);
    return 1;
}

// Load and play results are ignored here, so a missing sound is reported but doesn't stop the
// lift.
uint32_t lift(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, uint32_t mode, int32_t frames) {
    constexpr int32_t kStep = 800, kNear = 5000;
    GuestLocals slots(ctx, 8);
    uint32_t slot_a = slots.at, slot_b = slots.at + 4;
    load(ctx, here, slot_a, 0x4c1430, 76, 7968);
    load(ctx, here, slot_b, 0x4c1420, 77, 7975);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) return fail_with(ctx, here, kNoCellText, 7996);
    // A cell without an entity is valid and leaves e at 0, which skips the model moves and the
    // closing rule. An id that can't be resolved ends the call.
    uint32_t e = 0;
    if (cell_id(ctx, c, cell::kEntity) != kNoId) {
        e = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
        if (e == 0) return fail_with(ctx, here, kNoEntityText, 8016);
    }
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
    if (object == 0) return fail_with(ctx, here, kNoObjectText, 8029);
    GuestLocals index(ctx, 4);
    uint32_t record = call_cdecl_at(ctx, kTableBFindNear, here,
                                    {u(object_at(ctx, object, table_d::kX)), u(object_at(ctx, object, table_d::kY)),
                                     u(object_at(ctx, object, table_d::kZ)), kNear, kNear, kNear, index.at});
    // Without a table B record within reach nothing moves, but the second sound and the rule below
    // still run.
    if (record != 0) {
        Camera camera = camera_read(ctx, here);
        camera_fly(ctx, here,
                   {camera[0], camera[1], camera[2], object_at(ctx, record, table_b::kX),
                    object_at(ctx, record, table_b::kY), object_at(ctx, record, table_b::kZ)});
        // Any mode other than 0 or 1 gives 0, so the frames run without movement.
        int32_t s = mode == 0 ? 1 : mode == 1 ? -1 : 0;
        play(ctx, here, slot_a, 1, 8091);
        set_view_mode(ctx, 4);
        int32_t d = kStep * s;
        // The same d goes to each part, which keeps their relative heights. Four frames in mode 0
        // add 3200. A zero or negative count moves nothing.
        for (int32_t i = 0; i < frames; ++i) {
            write32(ctx, record + table_b::kZ, u(object_at(ctx, record, table_b::kZ) + d));
            if (e != 0) {
                uint32_t id = read8(ctx, e + entity::kTableA);
                Point m{};
                if (!model_at(ctx, here, id, m)) return fail_with(ctx, here, kNoPositionText, 8131);
                if (!place(ctx, here, id, m.x, m.y, m.z + d)) return fail_with(ctx, here, kPlaceText, 8147);
            }
            write32(ctx, object + table_d::kZ, u(object_at(ctx, object, table_d::kZ) + d));
            // The cell's stored height changes too, so the lift outlasts the animation.
            write32(ctx, c + cell::kHeight, u(read_i32(ctx, c + cell::kHeight) + d));
            if (read8(ctx, c + cell::kMarker) != kNoTableE) {
                uint32_t te = call_cdecl_at(ctx, kTableEGet, here, {read8(ctx, c + 15)});
                if (te == 0) return fail_with(ctx, here, kTableEText, 8174);
                write32(ctx, te + 24, u(read_i32(ctx, te + 24) + d));
            }
            // Unlike in fly, the parts move before the frame runs, so the camera already looks at
            // the record's new height.
            camera_put(ctx, here,
                       {camera[0], camera[1], camera[2], object_at(ctx, record, table_b::kX),
                        object_at(ctx, record, table_b::kY), object_at(ctx, record, table_b::kZ)});
            call_cdecl_at(ctx, kRunFrame, here);
        }
    }
    play(ctx, here, slot_b, 0, 8203);
    // The rule runs after the movement and takes the entity's side byte; an answer of 0 makes the
    // whole call answer 0.
    if (e != 0 && call_cdecl_at(ctx, kEntityRuleB, here, {read8(ctx, e + entity::kSide)}) == 0)
        return fail_with(ctx, here, kRuleText, 8215);
    release(ctx, here, slot_a, 8233);
    release(ctx, here, slot_b, 8238);
    return 1;
}

}  // namespace

// int __cdecl present_event_s(int x0, int y0, int x1, int y1): the entity on cell 1 flies in from cell 0.
GUEST_FUNCTION(0x411fb0, present_event_s) {
    return_cdecl(ctx, fly(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)));
}

// int __cdecl present_event_t(int x, int y, int mode, int frames): the cell rises (mode 0) or sinks (mode 1) by
// 800 units a frame with everything on it.
GUEST_FUNCTION(0x4125d0, present_event_t) {
    return_cdecl(ctx, lift(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg_i32(ctx, 3)));
}

}  // namespace sporewake::presenters
