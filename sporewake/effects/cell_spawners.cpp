// The spawners that work on one cell for the interaction presenter: a spiral of kind-47 sprites, a column of
// kind-17 and kind-43 models, and a burst of kind-18 fragments carrying named models in waves of five.
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kColumnModel = 0x4c22b4;
constexpr int32_t kEmpty = static_cast<int32_t>(kEmptyName);
// The name blocks of spawn_effect_b's three jump tables (game data): each block's name, and the next index.
constexpr uint32_t kLeadTable = 0x421c0c, kFollowerTable = 0x421c20, kSingleTable = 0x421c30;
struct NameBlock {
    uint32_t block, name, next;
};
constexpr NameBlock kLeadBlocks[5] = {{0x4217cf, 0x4c2324, 1}, {0x421802, 0x4c2314, 2}, {0x421835, 0x4c2304, 3},
                                      {0x421865, 0x4c22f4, 4}, {0x421895, 0x4c22e4, 0}};
constexpr NameBlock kSingleBlocks[5] = {{0x421a4a, 0x4c2324, 1}, {0x421a7d, 0x4c2314, 2}, {0x421ab0, 0x4c2304, 3},
                                        {0x421ae0, 0x4c22f4, 4}, {0x421b10, 0x4c22e4, 0}};
// The follower blocks: three names, then the block that copies none (name 0).
constexpr NameBlock kFollowerBlocks[4] = {{0x421994, 0x4c22d8, 0}, {0x42199f, 0x4c22cc, 0}, {0x4219aa, 0x4c22c0, 0},
                                          {0x4219d0, 0, 0}};

template <size_t N>
const NameBlock& block_at(CpuContext& ctx, uint32_t table, uint32_t index, const NameBlock (&blocks)[N]) {
    uint32_t target = read32(ctx, table + 4 * index);
    for (const NameBlock& b : blocks)
        if (b.block == target) return b;
    fail("the jump table at " + hex8(table) + " of spawn_effect_b names " + hex8(target) + ", which is no case");
}

}  // namespace

// int __cdecl spawn_cell_effect_k47(int x, int y): 30 sprites leaving a point 3200 above the cell's object one
// frame after another, 640 a frame outward, their directions 409 steps apart.
GUEST_FUNCTION(0x420a50, spawn_cell_effect_k47) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    set_done_flag(ctx, 0);
    int32_t x = read_i32(ctx, object + kObjectX), y = read_i32(ctx, object + kObjectY);
    int32_t z = wrap_add(read_i32(ctx, object + kObjectZ), 3200);
    {
        GuestLocals room(ctx, 32);
        uint32_t vector = room.at, angles = room.at + 12, out = room.at + 20;
        write32(ctx, vector, 160);
        write32(ctx, vector + 4, 0);
        write32(ctx, vector + 8, 0);
        write16(ctx, angles, 0);
        write16(ctx, angles + 2, 0);
        write16(ctx, angles + 4, 409);
        for (int32_t i = 0; i < 30; ++i) {
            call_cdecl_at(ctx, kEngineMapPoint3s, here, {vector, angles, out});
            for (uint32_t k = 0; k < 3; ++k) write32(ctx, vector + 4 * k, read32(ctx, out + 4 * k));
            int32_t vx = wrap_mul(read_i32(ctx, vector), 4), vy = wrap_mul(read_i32(ctx, vector + 4), 4);
            alloc_effect(ctx, here, {kEmpty, 2, x, y, z, 3, 0, 0, 47, 16, vx, vy, 0, 10, i});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k17_k43(int x, int y): spawn_effect_g on the lowest setting (or the middle one
// for a unit of a side), else 15 pairs of kind-17 and kind-43 models rising two frames to a pair.
GUEST_FUNCTION(0x420b80, spawn_cell_effect_k17_k43) {
    uint32_t cx = arg(ctx, 0), cy = arg(ctx, 1);
    int32_t selector = settings_selector(ctx);
    if (selector == 1) {
        call_cdecl_at(ctx, kSpawnEffectG, here, {cx, cy});
        return_cdecl(ctx, 1);
        return;
    }
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {cx, cy});
    uint32_t entity = cell == 0 ? 0 : call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + kCellEntity)});
    if (entity == 0) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    if (selector == 2 && read8(ctx, entity + kEntitySide) != kNoSide) {
        call_cdecl_at(ctx, kSpawnEffectG, here, {cx, cy});
        return_cdecl(ctx, 1);
        return;
    }
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell + kCellObject)});
    if (object == 0) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    int32_t x = read_i32(ctx, object + kObjectX), y = read_i32(ctx, object + kObjectY), z = read_i32(ctx, object + kObjectZ);
    for (int32_t k = 0; k < 15; ++k) {
        int32_t w = draw(ctx, here, 500, 500);
        for (int32_t pair = 0; pair < 2; ++pair) {
            int32_t vy = draw(ctx, here, 0, 100);
            int32_t vx = draw(ctx, here, 0, 100);
            int32_t dz = draw(ctx, here, 0, 2400);
            alloc_effect(ctx, here, {static_cast<int32_t>(kColumnModel), 0, x, y, wrap_add(z, dz), 0, 0, 0,
                                     pair == 0 ? 17 : 43, 15, vx, vy, pair == 0 ? w : wrap_add(w, 1600), 0, k / 2});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_effect_b(int x, int y): waves of a lead fragment and four followers (12 waves on display
// path 3, else 5), then five single fragments; their model names go through a 512-byte buffer of the frame.
GUEST_FUNCTION(0x4216d0, spawn_effect_b) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    uint32_t entity = object == 0 ? 0 : call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + kCellEntity)});
    if (entity == 0) {
        if (object != 0) effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    int32_t h = entity_lift(ctx, entity);
    int32_t x = read_i32(ctx, object + kObjectX), y = read_i32(ctx, object + kObjectY), z = read_i32(ctx, object + kObjectZ);
    int32_t waves = read_i32(ctx, kDisplayPath) == 3 ? 12 : 5;
    {
        GuestLocals name(ctx, kSpawnNameBuffer);
        write8(ctx, name.at, 0);
        int32_t model = static_cast<int32_t>(name.at);
        uint32_t n = 0;
        for (int32_t wave = 0; wave < waves; ++wave) {
            if (n < 5) {
                const NameBlock& b = block_at(ctx, kLeadTable, n, kLeadBlocks);
                copy_text_cut(ctx, name.at, b.name, kSpawnNameBuffer);
                n = b.next;
            }
            int32_t vx = draw(ctx, here, -1000, 2000);
            int32_t vy = draw(ctx, here, -1000, 2000);
            int32_t vz = draw(ctx, here, -1000, 2000) + 500;
            int32_t dz = wrap_add(draw(ctx, here, 0, 3200), h);
            int32_t delay = draw(ctx, here, 0, 3);
            int32_t fz = wrap_add(z, dz);
            alloc_effect(ctx, here, {model, 0, x, y, fz, 0, 0, 0, 18, 50, vx, vy, vz, 0, delay});
            for (uint32_t m = 1; m <= 4; ++m) {
                const NameBlock& f = block_at(ctx, kFollowerTable, m - 1, kFollowerBlocks);
                if (f.name != 0) copy_text_cut(ctx, name.at, f.name, kSpawnNameBuffer);
                alloc_effect(ctx, here, {model, 0, x, y, fz, 0, 0, 0, 18, 30, vx, vy, vz, 0, static_cast<int32_t>(m)});
            }
        }
        n = 0;
        for (int single = 0; single < 5; ++single) {
            if (n < 5) {
                const NameBlock& b = block_at(ctx, kSingleTable, n, kSingleBlocks);
                copy_text_cut(ctx, name.at, b.name, kSpawnNameBuffer);
                n = b.next;
            }
            int32_t vx = draw(ctx, here, -250, 500);
            int32_t vy = draw(ctx, here, -250, 500);
            int32_t vz = draw(ctx, here, 0, 500) + 500;
            int32_t dz = wrap_add(draw(ctx, here, 0, 3200), h);
            int32_t delay = draw(ctx, here, 0, 3);
            alloc_effect(ctx, here, {model, 0, x, y, wrap_add(z, dz), 0, 0, 0, 18, 30, vx, vy, vz, 0, delay});
        }
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
