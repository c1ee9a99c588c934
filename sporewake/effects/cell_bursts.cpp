// Fixed sets of effects at the placed object of one map cell: tumbling model pieces, sprites above it, the model
// of the unit's type, one drifting sprite.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kK5bEvenModel = 0x4c251c, kK5bOddModel = 0x4c252c, kK5aModel = 0x4c23c4, kK24Model = 0x4c24f8;
constexpr uint32_t kNameBuffer = 96;
constexpr uint32_t kEntityType = 76, kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeModelName = 108;

struct Anchor {
    uint32_t cell = 0, object = 0;
    int32_t x = 0, y = 0, z = 0;
};
// The cell's placed object; false when a lookup failed (reported).
bool anchor(CpuContext& ctx, uint32_t here, Anchor& a) {
    a.object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), a.cell);
    if (a.object == 0) return false;
    a.x = read_i32(ctx, a.object + kObjectX);
    a.y = read_i32(ctx, a.object + kObjectY);
    a.z = read_i32(ctx, a.object + kObjectZ);
    return true;
}

// c, b, a = r(0, 4096) each, in that order.
struct Angles {
    int32_t a, b, c;
};
Angles tumble(CpuContext& ctx, uint32_t here) {
    Angles t{};
    t.c = draw(ctx, here, 0, 4096);
    t.b = draw(ctx, here, 0, 4096);
    t.a = draw(ctx, here, 0, 4096);
    return t;
}

}  // namespace

// int __cdecl spawn_cell_effect_k5b(int cell_x, int cell_y): ten kind-5 pieces of two alternating models, each
// name copied into a 96-byte buffer of the frame (cut to fit).
GUEST_FUNCTION(0x4298d0, spawn_cell_effect_k5b) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    {
        GuestLocals name(ctx, kNameBuffer);
        for (uint32_t i = 0; i < 10; ++i) {
            int32_t vx = draw(ctx, here, -500, 1000);
            int32_t vy = draw(ctx, here, -500, 1000);
            int32_t vz = draw(ctx, here, 500, 500);
            copy_text_cut(ctx, name.at, (i & 1) != 0 ? kK5bOddModel : kK5bEvenModel, kNameBuffer);
            Angles t = tumble(ctx, here);
            alloc_effect(ctx, here, {static_cast<int32_t>(name.at), 0, o.x, o.y, o.z, t.a, t.b, t.c, 5, 100, vx, vy, vz,
                                     0, 0});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k5a(int cell_x, int cell_y): fifteen kind-5 pieces.
GUEST_FUNCTION(0x4295d0, spawn_cell_effect_k5a) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    for (uint32_t i = 0; i < 15; ++i) {
        int32_t vz = draw(ctx, here, 600, 700);
        int32_t vx = draw(ctx, here, -300, 600);
        int32_t vy = draw(ctx, here, -300, 600);
        Angles t = tumble(ctx, here);
        alloc_effect(ctx, here, {static_cast<int32_t>(kK5aModel), 0, o.x, o.y, o.z, t.a, t.b, t.c, 5, 100, vx, vy, vz, 0,
                                 0});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k24(int cell_x, int cell_y): forty kind-24 pieces.
GUEST_FUNCTION(0x4294e0, spawn_cell_effect_k24) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    for (uint32_t i = 0; i < 40; ++i) {
        int32_t vz = draw(ctx, here, 200, 300);
        int32_t vx = draw(ctx, here, -300, 600);
        int32_t vy = draw(ctx, here, -300, 600);
        alloc_effect(ctx, here, {static_cast<int32_t>(kK24Model), 0, o.x, o.y, o.z, 0, 0, 0, 24, 60, vx, vy, vz, 0, 0});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k75(int cell_x, int cell_y, int unused): three kind-75 sprites 1600 above.
GUEST_FUNCTION(0x429c30, spawn_cell_effect_k75) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    struct Sprite {
        int32_t life, vz, param;
    };
    for (Sprite s : {Sprite{10, 640, 30}, Sprite{6, 480, 25}, Sprite{5, 320, 20}})
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, o.x, o.y, wrap_add(o.z, 1600), 0, 0, 0, 75, s.life,
                                 0, 0, s.vz, s.param, 0});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k3(int cell_x, int cell_y, u8 delay): the model of the unit's type rising.
GUEST_FUNCTION(0x429700, spawn_cell_effect_k3) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, o.cell + kCellEntity)});
    if (unit == 0) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t model = kEntityTypes + kEntityTypeSize * read8(ctx, unit + kEntityType) + kTypeModelName;
    alloc_effect(ctx, here, {static_cast<int32_t>(model), 0, o.x, o.y, o.z, 0, 0, 0, 3, 10, 0, 0, 800, 0,
                             static_cast<int32_t>(arg(ctx, 2) & 0xff)});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_effect_g(int cell_x, int cell_y): one kind-59 sprite drifting sideways.
GUEST_FUNCTION(0x4297f0, spawn_effect_g) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    int32_t p = draw(ctx, here, 5, 20);
    int32_t vy = draw(ctx, here, -1000, 2000);
    int32_t vx = draw(ctx, here, -1000, 2000);
    alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, o.x, o.y, o.z, 1, 0, 0, 59, 20, vx, vy, 0, p, 0});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
