// Effects on a circle about a cell's placed object: a horizontal vector turned step by step by the engine, used
// as an offset from the centre, as a velocity away from it, or both; some aim each model along its vector, and
// three size the circle by the unit standing on the cell.
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kK13Model = 0x4c23f4, kMarkerModel = 0x4c2404, kK37bModel = 0x4c244c, kEvenSparkModel = 0x4c23e4,
                   kOddSparkModel = 0x4c23d4;
constexpr uint32_t kNameBuffer = 96;
constexpr uint32_t kEntityType = 76, kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeSize = 123,
                   kTypeHeight = 124;
// The model names of spawn_event_effect_k37a by ring point: a jump table of four block addresses (game data).
constexpr uint32_t kK37aNameTable = 0x4232d0;
constexpr uint32_t kK37aBlocks[4] = {0x4231a5, 0x4231b0, 0x4231bb, 0x4231c6};
constexpr uint32_t kK37aNames[4] = {0x4c243c, 0x4c242c, 0x4c241c, 0x4c2410};
constexpr int32_t kEmpty = static_cast<int32_t>(kEmptyName);

struct Anchor {
    uint32_t cell = 0;
    int32_t x = 0, y = 0, z = 0;
};
bool anchor(CpuContext& ctx, uint32_t here, Anchor& a) {
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), a.cell);
    if (object == 0) return false;
    a.x = read_i32(ctx, object + kObjectX);
    a.y = read_i32(ctx, object + kObjectY);
    a.z = read_i32(ctx, object + kObjectZ);
    return true;
}

// The type record of the unit on the cell, or 0 (reported).
uint32_t unit_type(CpuContext& ctx, uint32_t here, const Anchor& a) {
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, a.cell + kCellEntity)});
    if (unit == 0) {
        effects_report(ctx, here);
        return 0;
    }
    return kEntityTypes + kEntityTypeSize * read8(ctx, unit + kEntityType);
}
int32_t radius_by_size(CpuContext& ctx, uint32_t type, int32_t small, int32_t large) {
    uint8_t size = read8(ctx, type + kTypeSize);
    return size == 0 ? small : size == 1 ? large : 0;
}

// The ring's vector, turned by `step` on every call of next().
class Ring {
public:
    Ring(CpuContext& ctx, uint32_t here, int32_t radius, int32_t step) : ctx_(ctx), here_(here), room_(ctx, 32) {
        write32(ctx, room_.at, static_cast<uint32_t>(radius));
        write32(ctx, room_.at + 4, 0);
        write32(ctx, room_.at + 8, 0);
        write16(ctx, room_.at + 12, 0);
        write16(ctx, room_.at + 14, 0);
        write16(ctx, room_.at + 16, static_cast<uint16_t>(step));
    }
    // v = engine_map_point3s (v, (0, 0, step)); its x and y become the vector's.
    void next() {
        uint32_t out = room_.at + 20;
        call_cdecl_at(ctx_, kEngineMapPoint3s, here_, {room_.at, room_.at + 12, out});
        x = read_i32(ctx_, out);
        y = read_i32(ctx_, out + 4);
        write32(ctx_, room_.at, static_cast<uint32_t>(x));
        write32(ctx_, room_.at + 4, static_cast<uint32_t>(y));
    }
    int32_t x = 0, y = 0;

private:
    CpuContext& ctx_;
    uint32_t here_;
    GuestLocals room_;
};

// engine_map_span from the centre along (vx, vy): elevation and heading.
struct Aim {
    int32_t elevation, heading;
};
Aim aim_along(CpuContext& ctx, uint32_t here, const Anchor& o, int32_t vx, int32_t vy) {
    GuestLocals out(ctx, 8);
    call_cdecl_at(ctx, kEngineMapSpan, here,
                  {static_cast<uint32_t>(o.x), static_cast<uint32_t>(o.y), static_cast<uint32_t>(o.z),
                   static_cast<uint32_t>(wrap_add(o.x, vx)), static_cast<uint32_t>(wrap_add(o.y, vy)),
                   static_cast<uint32_t>(o.z), 0, out.at, out.at + 4});
    return {read_i32(ctx, out.at), read_i32(ctx, out.at + 4)};
}

}  // namespace

// int __cdecl spawn_effect_c(int cell_x, int cell_y): 20 sprites at the centre flying out along the ring.
GUEST_FUNCTION(0x4227c0, spawn_effect_c) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    Ring ring(ctx, here, 3200, 204);
    for (int k = 0; k < 20; ++k) {
        ring.next();
        alloc_effect(ctx, here, {kEmpty, 2, o.x, o.y, o.z, 4, 0, 0, 9, 10, ring.x / 3, ring.y / 3, 800, 10, 0});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k36_k44(int cell_x, int cell_y): 30 rising kind-44 sprites two to a frame, then a
// ring of 30 kind-36 models 3200 above, their names cycling through a 96-byte buffer of the frame.
GUEST_FUNCTION(0x4228f0, spawn_cell_effect_k36_k44) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    for (int32_t r = 0; r < 30; ++r) {
        int32_t vz = draw(ctx, here, 400, 800);
        int32_t vy = draw(ctx, here, -100, 200);
        int32_t vx = draw(ctx, here, -100, 200);
        alloc_effect(ctx, here, {kEmpty, 2, o.x, o.y, o.z, 0, 0, 0, 44, 16, vx, vy, vz, 10, r / 2});
    }
    {
        GuestLocals name(ctx, kNameBuffer);
        Ring ring(ctx, here, 160, 136);
        uint32_t counter = 0;
        for (int k = 0; k < 30; ++k) {
            ring.next();
            uint32_t source = kOddSparkModel;
            if (counter == 3) {
                source = kEvenSparkModel;
                counter = 0;
            } else {
                ++counter;
            }
            copy_text_cut(ctx, name.at, source, kNameBuffer);
            alloc_effect(ctx, here, {static_cast<int32_t>(name.at), 0, o.x, o.y, wrap_add(o.z, 3200), 0, 0, 0, 36, 15,
                                     wrap_mul(ring.x, 4), wrap_mul(ring.y, 4), 0, 0, 10});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k13(int cell_x, int cell_y, u8 variant): a ring of aimed kind-13 models flying
// out; variants 0 to 2 set count, life and speed, any other makes nothing.
GUEST_FUNCTION(0x422b80, spawn_cell_effect_k13) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    struct Variant {
        int32_t count, life, speed;
    };
    constexpr Variant kVariants[3] = {{30, 5, 10}, {50, 60, 10}, {60, 20, 6}};
    uint8_t variant = static_cast<uint8_t>(arg(ctx, 2));
    if (variant < 3) {
        const Variant& v = kVariants[variant];
        Ring ring(ctx, here, 160, 4096 / v.count);
        for (int32_t k = 0; k < v.count; ++k) {
            ring.next();
            Aim aim = aim_along(ctx, here, o, ring.x, ring.y);
            alloc_effect(ctx, here, {static_cast<int32_t>(kK13Model), 0, o.x, o.y, o.z, aim.elevation, 0, aim.heading, 13,
                                     v.life, wrap_mul(v.speed, ring.x), wrap_mul(v.speed, ring.y), 0, 0, 0});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_effect_d(int cell_x, int cell_y): four aimed kind-14 markers about the unit on the cell.
GUEST_FUNCTION(0x422d40, spawn_effect_d) {
    Anchor o;
    uint32_t type = 0;
    if (!anchor(ctx, here, o) || (type = unit_type(ctx, here, o)) == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    Ring ring(ctx, here, radius_by_size(ctx, type, 4800, 9600), 1024);
    for (int k = 0; k < 4; ++k) {
        ring.next();
        Aim aim = aim_along(ctx, here, o, ring.x, ring.y);
        alloc_effect(ctx, here, {static_cast<int32_t>(kMarkerModel), 0, wrap_add(o.x, ring.x), wrap_add(o.y, ring.y), o.z,
                                 aim.elevation, 0, aim.heading, 14, 15, o.x, o.y, 0, 0, 0});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k67(int cell_x, int cell_y): 150 sprites 60 steps apart on a ring 3200 below
// the object, eight to a frame.
GUEST_FUNCTION(0x422f00, spawn_event_effect_k67) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    Ring ring(ctx, here, 3200, 60);
    for (int32_t k = 0; k < 150; ++k) {
        ring.next();
        int32_t row = draw(ctx, here, 0, 3);
        alloc_effect(ctx, here, {kEmpty, 2, wrap_add(o.x, ring.x), wrap_add(o.y, ring.y), wrap_sub(o.z, 3200), row, 0, 0,
                                 67, 6, 0, 0, 0, 20, k / 8});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k37a(int cell_x, int cell_y): four pairs of aimed kind-37 models on opposite
// sides of the unit, each pair's model named through the game's table of four name blocks.
GUEST_FUNCTION(0x423030, spawn_event_effect_k37a) {
    Anchor o;
    uint32_t type = 0;
    if (!anchor(ctx, here, o) || (type = unit_type(ctx, here, o)) == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    int32_t lift = 80 * read8(ctx, type + kTypeHeight);
    int32_t z = wrap_add(o.z, lift);
    {
        GuestLocals name(ctx, kNameBuffer);
        Ring ring(ctx, here, radius_by_size(ctx, type, 1600, 6400), 341);
        for (uint32_t k = 0; k < 4; ++k) {
            ring.next();
            Aim aim = aim_along(ctx, here, o, ring.x, ring.y);
            uint32_t block = read32(ctx, kK37aNameTable + 4 * k);
            uint32_t source = 0;
            for (uint32_t b = 0; b < 4; ++b)
                if (kK37aBlocks[b] == block) source = kK37aNames[b];
            if (source == 0) fail("the name table of spawn_event_effect_k37a names " + hex8(block) + ", which is no case");
            copy_text_cut(ctx, name.at, source, kNameBuffer);
            int32_t model = static_cast<int32_t>(name.at);
            alloc_effect(ctx, here, {model, 0, wrap_add(o.x, ring.x), wrap_add(o.y, ring.y), z, aim.elevation, 0,
                                     aim.heading, 37, 40, o.x, o.y, 0, 0, 0});
            alloc_effect(ctx, here, {model, 0, wrap_sub(o.x, ring.x), wrap_sub(o.y, ring.y), z, aim.elevation, 0,
                                     aim.heading, 37, 40, o.x, o.y, 0, 0, 0});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k37b(int cell_x, int cell_y): four aimed kind-37 models about the unit.
GUEST_FUNCTION(0x4232e0, spawn_event_effect_k37b) {
    Anchor o;
    uint32_t type = 0;
    if (!anchor(ctx, here, o) || (type = unit_type(ctx, here, o)) == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    int32_t z = wrap_add(o.z, 80 * read8(ctx, type + kTypeHeight));
    Ring ring(ctx, here, radius_by_size(ctx, type, 1600, 6400), 1024);
    for (int k = 0; k < 4; ++k) {
        ring.next();
        Aim aim = aim_along(ctx, here, o, ring.x, ring.y);
        alloc_effect(ctx, here, {static_cast<int32_t>(kK37bModel), 0, wrap_add(o.x, ring.x), wrap_add(o.y, ring.y), z,
                                 aim.elevation, 0, aim.heading, 37, 40, o.x, o.y, 0, 0, 0});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
