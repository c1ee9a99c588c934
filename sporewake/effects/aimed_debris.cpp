// Debris bursts whose pieces fly from a centre toward random points near and above it, each model turned along
// its flight, and the single aimed flight of kind 52.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The speed factors (game data).
constexpr uint32_t kPieceSpeed = 0x4b12b8, kFlightSpeed = 0x4b1300;
constexpr uint32_t kDebrisModel = 0x4c25a0, kPieceModel = 0x4c2504, kFlightModel = 0x4c25ac;

struct BurstKind {
    uint32_t count;
    int32_t z_base, z_width;
    uint32_t model;
    int32_t kind;
};
constexpr BurstKind kDebris19{100, -3200, 25600, kDebrisModel, 19};
constexpr BurstKind kPieces34{50, -3200, 9600, kPieceModel, 34};
constexpr BurstKind kCellPieces34{100, -3200, 9600, kPieceModel, 34};

// The shared loop: each piece aimed at C + (dx, dy, dz), four draws a piece (dx, dy, dz, life).
void burst(CpuContext& ctx, uint32_t here, Point c, const BurstKind& k, int32_t delay) {
    for (uint32_t n = k.count; n != 0; --n) {
        int32_t tx = wrap_add(c.x, draw(ctx, here, -12800, 25600));
        int32_t ty = wrap_add(c.y, draw(ctx, here, -12800, 25600));
        int32_t tz = wrap_add(c.z, draw(ctx, here, k.z_base, k.z_width));
        Point t{tx, ty, tz};
        Direction g = direction(ctx, here, c, t);
        Aim a = aim(ctx, here, c, t);
        int32_t vz = scaled(ctx, here, g.z, kPieceSpeed);
        int32_t vy = scaled(ctx, here, g.y, kPieceSpeed);
        int32_t vx = scaled(ctx, here, g.x, kPieceSpeed);
        int32_t life = draw(ctx, here, 4, 15);
        make(ctx, here, {.name = static_cast<int32_t>(k.model), .render_class = 0, .at = c, .a = a.elevation,
                         .c = a.heading, .kind = k.kind, .life = life, .v = {vx, vy, vz}, .delay = delay});
    }
}

Point point_args(const CpuContext& ctx, unsigned first) {
    return {arg_i32(ctx, first), arg_i32(ctx, first + 1), arg_i32(ctx, first + 2)};
}

}  // namespace

// int __cdecl spawn_followup_k19(int x, int y, int z, u8 delay): 100 kind-19 pieces.
GUEST_FUNCTION(0x42a7a0, spawn_followup_k19) {
    burst(ctx, here, point_args(ctx, 0), kDebris19, arg_i32(ctx, 3));
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_effect_i(int x, int y, int z, u8 delay): a kind-51 flash, then 50 kind-34 pieces.
GUEST_FUNCTION(0x42a9d0, spawn_effect_i) {
    Point c = point_args(ctx, 0);
    int32_t delay = arg_i32(ctx, 3);
    make(ctx, here, {.at = c, .a = 5, .kind = 51, .life = 16, .param = 40, .delay = delay});
    burst(ctx, here, c, kPieces34, delay);
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k34(int cell_x, int cell_y, u8 delay): 100 kind-34 pieces at the cell's object.
GUEST_FUNCTION(0x42ab40, spawn_event_effect_k34) {
    uint32_t cell = find_cell(ctx, here, arg(ctx, 0), arg(ctx, 1));
    if (cell == 0) return fail_lookup(ctx);
    uint32_t object = find_object(ctx, here, cell);
    if (object == 0) return fail_lookup(ctx);
    burst(ctx, here, object_position(ctx, object), kCellPieces34, arg_i32(ctx, 2));
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k52(int x1, int y1, int z1, int x2, int y2, int z2): one kind-52 model flying
// from the start toward the end; the presentation waits for it, and the tracked point starts at the start.
GUEST_FUNCTION(0x42a8e0, spawn_event_effect_k52) {
    Point from = point_args(ctx, 0), to = point_args(ctx, 3);
    Direction g = direction(ctx, here, from, to);
    set_done_flag(ctx, 0);
    Aim a = aim(ctx, here, from, to);
    write32(ctx, kTrackedPosition, static_cast<uint32_t>(from.x));
    write32(ctx, kTrackedPosition + 4, static_cast<uint32_t>(from.y));
    write32(ctx, kTrackedPosition + 8, static_cast<uint32_t>(from.z));
    int32_t vz = scaled(ctx, here, g.z, kFlightSpeed);
    int32_t vy = scaled(ctx, here, g.y, kFlightSpeed);
    int32_t vx = scaled(ctx, here, g.x, kFlightSpeed);
    make(ctx, here, {.name = static_cast<int32_t>(kFlightModel), .render_class = 0, .at = from, .a = a.elevation,
                     .c = a.heading, .kind = 52, .life = 150, .v = {vx, vy, vz}});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
