// Bursts of kind-72 models, each piece flying toward an aim point of its own: about a centre drawn high above a
// point, or just above a cell's placed object.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

constexpr uint32_t kFollowupModel = 0x4c2504, kCellModel = 0x4c2510;

// One piece from P toward T: its eight draws after the aim point's three (delay, the speeds z, y, x, life).
void piece(CpuContext& ctx, uint32_t here, Point p, Point t, uint32_t model) {
    Direction g = direction(ctx, here, p, t);
    Aim a = aim(ctx, here, p, t);
    int32_t delay = draw(ctx, here, 0, 4);
    int32_t vz = truncated(ctx, here, draw(ctx, here, 160, 160) * g.z);
    int32_t vy = truncated(ctx, here, draw(ctx, here, 480, 320) * g.y);
    int32_t vx = truncated(ctx, here, draw(ctx, here, 480, 320) * g.x);
    int32_t life = draw(ctx, here, 10, 15);
    make(ctx, here, {.name = static_cast<int32_t>(model), .render_class = 0, .at = p, .a = a.elevation, .c = a.heading,
                     .kind = 72, .life = life, .v = {vx, vy, vz}, .delay = delay});
}

}  // namespace

// int __cdecl spawn_followup_k72(int x, int y, int z, u8 count, int unused)
GUEST_FUNCTION(0x428f70, spawn_followup_k72) {
    Point p{arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2)};
    Point centre;
    centre.x = wrap_add(p.x, draw(ctx, here, -12800, 25600));
    centre.y = wrap_add(p.y, draw(ctx, here, -12800, 25600));
    centre.z = wrap_add(p.z, draw(ctx, here, 12800, 12800));
    for (uint32_t n = arg(ctx, 3) & 0xff; n != 0; --n) {
        Point t;
        t.x = wrap_add(centre.x, draw(ctx, here, -160, 320));
        t.y = wrap_add(centre.y, draw(ctx, here, -160, 320));
        t.z = wrap_add(centre.z, draw(ctx, here, -160, 480));
        piece(ctx, here, p, t, kFollowupModel);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k72(int cell_x, int cell_y, u8 count, int unused)
GUEST_FUNCTION(0x429180, spawn_cell_effect_k72) {
    uint32_t cell = find_cell(ctx, here, arg(ctx, 0), arg(ctx, 1));
    if (cell == 0) return fail_lookup(ctx);
    uint32_t object = find_object(ctx, here, cell);
    if (object == 0) return fail_lookup(ctx);
    Point p = object_position(ctx, object);
    for (uint32_t n = arg(ctx, 2) & 0xff; n != 0; --n) {
        Point t;
        t.x = wrap_add(p.x, draw(ctx, here, -160, 320));
        t.y = wrap_add(p.y, draw(ctx, here, -160, 320));
        t.z = wrap_add(p.z, draw(ctx, here, 640, 640));
        piece(ctx, here, p, t, kCellModel);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
