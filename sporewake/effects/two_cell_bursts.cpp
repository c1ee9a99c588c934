// Bursts at the object of one cell, B, aimed along the line from B towards another cell, A, in mode 0; modes 1
// and 2 make larger unaimed bursts.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kColumnModel = 0x4c22b4;
constexpr int32_t kEmpty = static_cast<int32_t>(kEmptyName);
// The aimed bursts' speeds and start offset (game data).
constexpr uint32_t kEffectSpeed = 0x4b1248, kShotSpeed = 0x4b1260, kClimbSpeed = 0x4b1250, kStartOffset = 0x4b1258;

struct Mode {
    int32_t count, climb_span, height_span, spread;
};
// Modes 0 to 2 of spawn_effect_a and spawn_shot_a.
constexpr Mode kEffectModes[3] = {{12, 20, 160, 800}, {15, 400, 2400, 0}, {35, 400, 6400, 4800}};
constexpr Mode kShotModes[3] = {{4, 100, 160, 0}, {15, 400, 2400, 0}, {35, 400, 6400, 4800}};

int32_t truncated(CpuContext& ctx, uint32_t here, double value) {
    fpu_push(ctx, value);
    return crt_ftol(ctx, here);
}

// What both spawners share: the anchors, the aim and the start offset.
struct Burst {
    int32_t bx = 0, by = 0, bz = 0;   // B's object, z raised by h
    int32_t ax = 0, ay = 0, az = 0;   // the aimed velocity
    int32_t off_x = 0, off_y = 0;     // the start offset along the aim
    uint32_t entity = 0;
};

// Looks up B's cell and object, A's cell and object and B's entity; false (reported) when one is missing.
bool prepare(CpuContext& ctx, uint32_t here, bool aimed, uint32_t speed, Burst& b) {
    uint32_t cell_b = 0, cell_a = 0;
    uint32_t object_b = cell_object(ctx, here, arg(ctx, 2), arg(ctx, 3), cell_b);
    if (object_b == 0) return false;
    uint32_t object_a = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell_a);
    if (object_a == 0) return false;
    b.entity = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell_b + kCellEntity)});
    if (b.entity == 0) {
        effects_report(ctx, here);
        return false;
    }
    int32_t h = entity_lift(ctx, b.entity);
    b.bx = read_i32(ctx, object_b + kObjectX);
    b.by = read_i32(ctx, object_b + kObjectY);
    b.bz = wrap_add(read_i32(ctx, object_b + kObjectZ), h);
    if (!aimed) return true;
    GuestLocals out(ctx, 24);
    call_cdecl_at(ctx, kGeometryBetweenPoints, here,
                  {static_cast<uint32_t>(b.bx), static_cast<uint32_t>(b.by), static_cast<uint32_t>(b.bz),
                   read32(ctx, object_a + kObjectX), read32(ctx, object_a + kObjectY),
                   static_cast<uint32_t>(wrap_add(read_i32(ctx, object_a + kObjectZ), h)), out.at, out.at + 8,
                   out.at + 16, 1});
    double ux = read_f64(ctx, out.at), uy = read_f64(ctx, out.at + 8), slope = read_f64(ctx, out.at + 16);
    double s = read_f64(ctx, speed), sv = read_f64(ctx, kClimbSpeed), sp = read_f64(ctx, kStartOffset);
    b.ax = truncated(ctx, here, ux * s);
    b.ay = truncated(ctx, here, uy * s);
    b.az = truncated(ctx, here, slope * sv);
    b.off_x = truncated(ctx, here, ux * sp);
    b.off_y = truncated(ctx, here, uy * sp);
    return true;
}

// The position of one effect: B's object, spread by d(-F, 2F) on x then y when F is not 0.
void spread(CpuContext& ctx, uint32_t here, const Burst& b, int32_t f, int32_t& x, int32_t& y) {
    x = b.bx;
    y = b.by;
    if (f == 0) return;
    x = wrap_add(x, draw(ctx, here, -f, 2 * f));
    y = wrap_add(y, draw(ctx, here, -f, 2 * f));
}

}  // namespace

// int __cdecl spawn_effect_a(int ax, int ay, int bx, int by, int mode): kind-17 models on the full setting (and
// the middle one for a unit of no side), kind-60 sprites on the lowest (and the middle one for a unit of a
// side), nothing otherwise. A mode other than 0 to 2 makes nothing and answers 1 once the anchors are found.
GUEST_FUNCTION(0x420d80, spawn_effect_a) {
    uint32_t mode = arg(ctx, 4);
    Burst b;
    if (!prepare(ctx, here, mode == 0, kEffectSpeed, b)) {
        return_cdecl(ctx, 0);
        return;
    }
    if (mode > 2) {
        return_cdecl(ctx, 1);
        return;
    }
    const Mode& m = kEffectModes[mode];
    int32_t selector = settings_selector(ctx);
    bool sided = read8(ctx, b.entity + kEntitySide) != kNoSide;
    bool models = selector == 3 || (selector == 2 && !sided);
    bool sprites = selector == 1 || (selector == 2 && sided);
    for (int32_t i = 0; i < m.count; ++i) {
        int32_t x = 0, y = 0;
        spread(ctx, here, b, m.spread, x, y);
        if (!models && !sprites) continue;
        int32_t p = sprites ? draw(ctx, here, 5, 10) : 0;
        int32_t wz = draw(ctx, here, 100, m.climb_span);
        int32_t side_base = selector == 3 ? 0 : -200, side_span = selector == 3 ? 50 : 400;
        int32_t wy = draw(ctx, here, side_base, side_span);
        int32_t wx = draw(ctx, here, side_base, side_span);
        int32_t dz = draw(ctx, here, 0, m.height_span);
        int32_t px = wrap_sub(x, b.off_x), py = wrap_sub(y, b.off_y), pz = wrap_add(b.bz, dz);
        int32_t vx = wrap_add(b.ax, wx), vy = wrap_add(b.ay, wy), vz = wrap_add(b.az, wz);
        if (models)
            alloc_effect(ctx, here, {static_cast<int32_t>(kColumnModel), 0, px, py, pz, 0, 0, 0, 17, 8, vx, vy, vz, 0,
                                     i / 2});
        else
            alloc_effect(ctx, here, {kEmpty, 2, px, py, pz, 5, 0, 0, 60, 8, vx, vy, vz, p, 0});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_shot_a(int ax, int ay, int bx, int by, int mode): kind-50 sprites, two to a frame. A mode
// other than 0 to 2 makes nothing and answers 1 once the anchors are found.
GUEST_FUNCTION(0x421360, spawn_shot_a) {
    uint32_t mode = arg(ctx, 4);
    Burst b;
    if (!prepare(ctx, here, mode == 0, kShotSpeed, b)) {
        return_cdecl(ctx, 0);
        return;
    }
    if (mode > 2) {
        return_cdecl(ctx, 1);
        return;
    }
    const Mode& m = kShotModes[mode];
    for (int32_t i = 0; i < m.count; ++i) {
        int32_t x = 0, y = 0;
        spread(ctx, here, b, m.spread, x, y);
        int32_t wz = draw(ctx, here, 100, m.climb_span);
        int32_t wy = draw(ctx, here, 0, 100);
        int32_t wx = draw(ctx, here, 0, 100);
        int32_t dz = draw(ctx, here, 0, m.height_span);
        alloc_effect(ctx, here, {kEmpty, 2, wrap_sub(x, b.off_x), wrap_sub(y, b.off_y), wrap_add(b.bz, dz), 1, 0, 0, 50, 8,
                                 wrap_add(b.ax, wx), wrap_add(b.ay, wy), wrap_add(b.az, wz), 10, i / 2});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
