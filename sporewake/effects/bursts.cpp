// Clouds of effects thrown out of a cell's placed object or a point, each with its own random velocity and many
// with a random offset or start delay.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kDebrisModel = 0x4c23c4, kChunkModel = 0x4c2324, kEvenSparkModel = 0x4c23e4,
                   kOddSparkModel = 0x4c23d4;
constexpr uint32_t kSparkNameBuffer = 512;
constexpr int32_t kEmpty = static_cast<int32_t>(kEmptyName);

struct Anchor {
    int32_t x = 0, y = 0, z = 0;
};
bool anchor(CpuContext& ctx, uint32_t here, Anchor& a) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) return false;
    a = Anchor{read_i32(ctx, object + kObjectX), read_i32(ctx, object + kObjectY), read_i32(ctx, object + kObjectZ)};
    return true;
}

// The two batches of kinds 0 and 29: 20 debris models, then 4 chunks, at (object x, y, z argument).
void debris_batches(CpuContext& ctx, uint32_t here, const Anchor& o, int32_t z, int32_t kind) {
    struct Batch {
        uint32_t model, passes;
        int32_t dropped_width;
    };
    for (Batch b : {Batch{kDebrisModel, 20, 140}, Batch{kChunkModel, 4, 100}}) {
        for (uint32_t r = 0; r < b.passes; ++r) {
            int32_t vx = draw(ctx, here, -200, 300);
            int32_t vy = draw(ctx, here, -200, 300);
            int32_t vz = 0;
            if (kind == 0) {
                vz = draw(ctx, here, 40, -100);
            } else {
                draw(ctx, here, 40, b.dropped_width);  // drawn and dropped
                vz = 300;
            }
            int32_t delay = draw(ctx, here, 0, 4);
            alloc_effect(ctx, here, {static_cast<int32_t>(b.model), 0, o.x, o.y, z, 0, 0, 0, kind, 50, vx, vy, vz, 0,
                                     delay});
        }
    }
}

// Three offsets drawn z, y, x, each d(-spread, 2 spread), added to the centre.
Anchor scattered(CpuContext& ctx, uint32_t here, const Anchor& o, int32_t spread) {
    int32_t dz = draw(ctx, here, -spread, 2 * spread);
    int32_t dy = draw(ctx, here, -spread, 2 * spread);
    int32_t dx = draw(ctx, here, -spread, 2 * spread);
    return Anchor{wrap_add(o.x, dx), wrap_add(o.y, dy), wrap_add(o.z, dz)};
}

struct Rise {
    int32_t vx, vy, vz;
};
// vx = d(-48, 96), vy = d(-48, 96), vz = d(320, vz_width).
Rise rise(CpuContext& ctx, uint32_t here, int32_t vz_width = 160) {
    Rise v{};
    v.vx = draw(ctx, here, -48, 96);
    v.vy = draw(ctx, here, -48, 96);
    v.vz = draw(ctx, here, 320, vz_width);
    return v;
}

}  // namespace

// int __cdecl spawn_event_effect_k0(int cell_x, int cell_y, int z).
GUEST_FUNCTION(0x422460, spawn_event_effect_k0) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    debris_batches(ctx, here, o, arg_i32(ctx, 2), 0);
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k29(int cell_x, int cell_y, int z): vz 300, one draw of each effect dropped.
GUEST_FUNCTION(0x422610, spawn_event_effect_k29) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    debris_batches(ctx, here, o, arg_i32(ctx, 2), 29);
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k10c(int cell_x, int cell_y): 15 pairs of rising sparks, a pair per frame.
GUEST_FUNCTION(0x423770, spawn_event_effect_k10c) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    for (int32_t r = 0; r < 15; ++r) {
        for (int e = 0; e < 2; ++e) {
            Rise v = rise(ctx, here);
            alloc_effect(ctx, here, {kEmpty, 2, o.x, o.y, o.z, 4, 0, 0, 10, 20, v.vx, v.vy, v.vz, 10, r});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k5_k10(int cell_x, int cell_y): 30 scattered sparks, then 5 tumbling pieces.
GUEST_FUNCTION(0x4238c0, spawn_event_effect_k5_k10) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    for (int r = 0; r < 30; ++r) {
        Rise v = rise(ctx, here);
        int32_t delay = draw(ctx, here, 0, 3);
        Anchor p = scattered(ctx, here, o, 1600);
        alloc_effect(ctx, here, {kEmpty, 2, p.x, p.y, p.z, 4, 0, 0, 10, 20, v.vx, v.vy, v.vz, 30, delay});
    }
    for (int r = 0; r < 5; ++r) {
        int32_t vz = draw(ctx, here, 100, 500);
        int32_t vx = draw(ctx, here, -300, 600);
        int32_t vy = draw(ctx, here, -300, 600);
        int32_t c = draw(ctx, here, 0, 4096);
        int32_t b = draw(ctx, here, 0, 4096);
        int32_t a = draw(ctx, here, 0, 4096);
        alloc_effect(ctx, here, {static_cast<int32_t>(kDebrisModel), 0, o.x, o.y, o.z, a, b, c, 5, 100, vx, vy, vz, 0, 0});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_effect_e(int cell_x, int cell_y, u8 base_delay): ten scattered sparks, their delays
// base + d(0, 3) wrapping at 8 bits.
GUEST_FUNCTION(0x423ad0, spawn_effect_e) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t base = arg(ctx, 2) & 0xff;
    for (int r = 0; r < 10; ++r) {
        Rise v = rise(ctx, here);
        int32_t delay = static_cast<int32_t>((base + static_cast<uint32_t>(draw(ctx, here, 0, 3))) & 0xff);
        Anchor p = scattered(ctx, here, o, 800);
        alloc_effect(ctx, here, {kEmpty, 2, p.x, p.y, p.z, 0, 0, 0, 10, 20, v.vx, v.vy, v.vz, 20, delay});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k31(int cell_x, int cell_y): 50 kind-31 models of two alternating names, each
// copied into a 512-byte buffer of the frame (cut to fit), six to a frame.
GUEST_FUNCTION(0x423c20, spawn_event_effect_k31) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    {
        GuestLocals name(ctx, kSparkNameBuffer);
        for (int32_t r = 0; r < 50; ++r) {
            copy_text_cut(ctx, name.at, r % 2 == 0 ? kEvenSparkModel : kOddSparkModel, kSparkNameBuffer);
            Rise v = rise(ctx, here, 1600);
            alloc_effect(ctx, here, {static_cast<int32_t>(name.at), 0, o.x, o.y, o.z, 0, 0, 0, 31, 5, v.vx, v.vy, v.vz, 0,
                                     r / 6});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k10a(int x, int y, int z): one spark at each corner of a square 9600 across,
// 1600 above the point.
GUEST_FUNCTION(0x4234c0, spawn_event_effect_k10a) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), z = wrap_add(arg_i32(ctx, 2), 1600);
    const int32_t corners[4][2] = {{-4800, -4800}, {-4800, 4800}, {4800, 4800}, {4800, -4800}};
    for (const auto& c : corners) {
        int32_t vz = draw(ctx, here, 0, 48) + 320;
        int32_t vy = draw(ctx, here, -48, 96);
        int32_t vx = draw(ctx, here, -48, 96);
        alloc_effect(ctx, here, {kEmpty, 2, wrap_add(x, c[0]), wrap_add(y, c[1]), z, 4, 0, 0, 10, 12, vx, vy, vz, 10, 0});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k10b(int x, int y, int z): a kind-50 sprite, then four falling sparks one
// frame apart.
GUEST_FUNCTION(0x423670, spawn_event_effect_k10b) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), z = arg_i32(ctx, 2);
    call_cdecl_at(ctx, kEffectPlace, here,
                  {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z), 4, 10, 3});
    for (int32_t r = 0; r < 4; ++r) {
        int32_t vz = draw(ctx, here, 0, 48) - 640;
        int32_t vy = draw(ctx, here, -48, 96);
        int32_t vx = draw(ctx, here, -48, 96);
        alloc_effect(ctx, here, {kEmpty, 2, x, y, z, 4, 0, 0, 10, 11, vx, vy, vz, 11, r});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
