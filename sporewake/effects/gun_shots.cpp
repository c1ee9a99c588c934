// Gunfire from the shooter's firing node toward the target cell's object: per volley projectiles (kind-15
// models) along a jittered line, ejected pieces (kind-11 models) thrown sideways from behind the muzzle, and a
// kind-50 flash just ahead of it.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The factors (game data): the aims, the pieces' throws and the side offsets of the twin projectiles.
constexpr uint32_t kTwinAim = 0x4b1278, kGunAim = 0x4b1280, kThrowY = 0x4b1288, kThrowX = 0x4b1290,
                   kTwinNear = 0x4b1298, kTwinFar = 0x4b12a0, kTwinThrowA = 0x4b12a8, kTwinThrowB = 0x4b12b0;
constexpr uint32_t kProjectileModel = 0x4c2478, kPieceModel = 0x4c246c;
constexpr int32_t kProjectile = static_cast<int32_t>(kProjectileModel), kPiece = static_cast<int32_t>(kPieceModel);

Point fifth(Point p, Point v) { return plus(p, {quotient(v.x, 5), quotient(v.y, 5), quotient(v.z, 5)}); }

// The source and target points of both (the target entity's height after the firing node when `node_first`).
bool find_points(CpuContext& ctx, uint32_t here, uint32_t node, bool node_first, Point& p, Point& t) {
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return false;
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return false;
    p = raised(s.position, s.height);
    if (node_first && !firing_node(ctx, here, s.unit, node, p)) return false;
    int32_t ht = 0;
    if (!target_height(ctx, here, target_cell, s.height, ht)) return false;
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return false;
    if (!node_first && !firing_node(ctx, here, s.unit, node, p)) return false;
    t = raised(object_position(ctx, target_object), ht);
    return true;
}

// The jittered velocity of one volley: each draw, then its axis less trunc(g x K).
Point jittered(CpuContext& ctx, uint32_t here, Direction g, uint32_t factor, int32_t spread) {
    int32_t vx = wrap_sub(draw(ctx, here, -spread, 2 * spread), scaled(ctx, here, g.x, factor));
    int32_t vy = wrap_sub(draw(ctx, here, -spread, 2 * spread), scaled(ctx, here, g.y, factor));
    int32_t vz = wrap_sub(draw(ctx, here, -spread / 2, spread), scaled(ctx, here, g.z, factor));
    return {vx, vy, vz};
}

}  // namespace

// int __cdecl spawn_shot_k15_k11(int sx, int sy, int tx, int ty, u8 count, s8 step, const char* node)
GUEST_FUNCTION(0x4247c0, spawn_shot_k15_k11) {
    uint32_t count = arg(ctx, 4) & 0xff, step = arg(ctx, 5) & 0xff;
    Point p, t;
    if (!find_points(ctx, here, arg(ctx, 6), false, p, t)) return fail_lookup(ctx);
    Direction g = direction(ctx, here, p, t);
    int32_t n = quotient(axis_distance(p, t), 2240) - 1;
    int32_t life = n > 0 ? n : 0;
    set_done_flag(ctx, n > 0 ? 0 : 1);
    for (uint32_t i = 0; i < count; ++i) {
        Point v = jittered(ctx, here, g, kGunAim, 160);
        Aim a = aim(ctx, here, p, plus(p, v));
        int32_t delay = static_cast<int32_t>((step * i) & 0xff);
        make(ctx, here, {.name = kProjectile, .render_class = 0, .at = plus(p, v), .a = a.elevation, .c = a.heading,
                         .kind = 15, .life = life, .v = v, .delay = delay});
        int32_t rc = draw(ctx, here, 0, 160);
        int32_t throw_x = scaled(ctx, here, g.y, kThrowX);
        int32_t throw_y = scaled(ctx, here, g.x, kThrowY);
        make(ctx, here, {.name = kPiece, .render_class = 0,
                         .at = {wrap_sub(p.x, quotient(v.x, 3)), wrap_sub(p.y, quotient(v.y, 3)), p.z}, .a = a.elevation,
                         .c = a.heading, .kind = 11, .life = 20, .v = {throw_x, throw_y, wrap_add(rc, 320)},
                         .delay = delay});
        place(ctx, here, fifth(p, v), 0, 10, 8);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_shot_k11_multi(int sx, int sy, int tx, int ty): four volleys from the gun node, twin
// projectiles while a flight remains.
GUEST_FUNCTION(0x424d20, spawn_shot_k11_multi) {
    Point p, t;
    if (!find_points(ctx, here, kGunNode, true, p, t)) return fail_lookup(ctx);
    Direction g = direction(ctx, here, p, t);
    int32_t n = quotient(axis_distance(p, t), 2400);
    int32_t life = n > 0 ? n : 0;
    set_done_flag(ctx, n > 0 ? 0 : 1);
    for (int32_t i = 0; i < 4; ++i) {
        Point v = jittered(ctx, here, g, kTwinAim, 200);
        Aim a = aim(ctx, here, p, plus(p, {wrap_mul(5, v.x), wrap_mul(5, v.y), wrap_mul(5, v.z)}));
        if (read32(ctx, kDoneFlag) == 0) {
            int32_t ix = truncated(ctx, here, g.x), iy = truncated(ctx, here, g.y);
            Point first{wrap_sub(wrap_add(p.x, scaled(ctx, here, g.x, kTwinFar)), 200 * iy),
                        wrap_sub(wrap_add(p.y, 200 * ix), scaled(ctx, here, g.y, kTwinNear)), p.z};
            Point second{wrap_sub(wrap_add(p.x, 200 * iy), scaled(ctx, here, g.x, kTwinNear)),
                         wrap_sub(wrap_add(p.y, scaled(ctx, here, g.y, kTwinFar)), 200 * ix), p.z};
            for (Point at : {first, second})
                make(ctx, here, {.name = kProjectile, .render_class = 0, .at = at, .a = a.elevation, .c = a.heading,
                                 .kind = 15, .life = life, .v = v, .delay = i});
        }
        Point behind{wrap_sub(p.x, quotient(v.x, 3)), wrap_sub(p.y, quotient(v.y, 3)), wrap_sub(p.z, v.z)};
        int32_t rc1 = draw(ctx, here, 0, 160);
        Point throw1{scaled(ctx, here, g.y, kTwinThrowB), scaled(ctx, here, g.x, kTwinThrowA), wrap_add(rc1, 320)};
        make(ctx, here, {.name = kPiece, .render_class = 0, .at = behind, .a = a.elevation, .c = a.heading, .kind = 11,
                         .life = 20, .v = throw1, .delay = i});
        int32_t rc2 = draw(ctx, here, 0, 160);
        Point throw2{scaled(ctx, here, g.y, kTwinThrowA), scaled(ctx, here, g.x, kTwinThrowB), wrap_add(rc2, 320)};
        make(ctx, here, {.name = kPiece, .render_class = 0, .at = behind, .a = a.elevation, .c = a.heading, .kind = 11,
                         .life = 20, .v = throw2, .delay = i});
        place(ctx, here, fifth(p, v), 0, 10, i);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
