// The cell burst of the interaction presenter: spawn_effect_g on low settings, the mode-1 burst and the fragment
// burst for most units, and for three unit types (when a draw allows) fragments whose models depend on the type.
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr int32_t kEmpty = static_cast<int32_t>(kEmptyName);
constexpr uint32_t kFirstFragmentModel = 0x4c22e4;
// The chance threshold (game data).
constexpr uint32_t kChanceThreshold = 0x4b1268;
// The piece groups by type - 50 and the follower names by follower (game data: two jump tables).
constexpr uint32_t kGroupTable = 0x42242c, kFollowerTable = 0x42244c;
// One case of the guest's first jump table: `block` is the case address read from guest memory,
// and `names` holds the guest addresses of the model names that block selects.
struct PieceGroup {
    uint32_t block;
    uint32_t names[3];  // by k; 0: none
};
constexpr PieceGroup kGroups[5] = {{0x422066, {0x4c2388, 0x4c2394, 0x4c23a0}},
                                   {0x422109, {0x4c2364, 0x4c2370, 0x4c237c}},
                                   {0x4221ac, {0x4c2340, 0x4c234c, 0x4c2358}},
                                   {0x422249, {0x4c2334, 0, 0}},
                                   {0x422272, {0, 0, 0}}};  // straight to the comparison
// A `name` of 0 marks a case that leaves the name buffer as it stands.
struct Follower {
    uint32_t block, name;
};
constexpr Follower kFollowers[4] = {{0x42237d, 0x4c22d8}, {0x422388, 0x4c22cc}, {0x422393, 0x4c22c0},
                                    {0x4223b9, 0}};

// The byte-by-byte comparison of two guest texts.
bool same_text(const CpuContext& ctx, uint32_t a, uint32_t b) {
    for (;; ++a, ++b) {
        uint8_t ca = read8(ctx, a);
        if (ca != read8(ctx, b)) return false;
        if (ca == 0) return true;
    }
}

bool fragment_type(uint8_t type) { return type == 50 || type == 51 || type == 56; }

// The group that the table entry of `type` names; unknown blocks stop the run.
const PieceGroup& group_of(CpuContext& ctx, uint8_t type) {
    // The caller must have passed `fragment_type` first, because a type below 50 would wrap the
    // unsigned subtraction. Type 56, for example, reads the entry 24 bytes into the table.
    uint32_t target = read32(ctx, kGroupTable + 4u * (type - 50u));
    for (const PieceGroup& g : kGroups)
        if (g.block == target) return g;
    fail("the piece table of spawn_cell_effect_k18_k51 names " + hex8(target) + ", which is no case");
}
uint32_t follower_name(CpuContext& ctx, uint32_t m) {
    // `m` counts from 1, so 1 reads the first entry and 4 the one 12 bytes in; 0 would wrap.
    uint32_t target = read32(ctx, kFollowerTable + 4 * (m - 1));
    for (const Follower& f : kFollowers)
        if (f.block == target) return f.name;
    fail("the follower table of spawn_cell_effect_k18_k51 names " + hex8(target) + ", which is no case");
}

}  // namespace

// int __cdecl spawn_cell_effect_k18_k51(int x, int y).
GUEST_FUNCTION(0x421c50, spawn_cell_effect_k18_k51) {
    uint32_t cx = arg(ctx, 0), cy = arg(ctx, 1);
    int32_t selector = settings_selector(ctx);
    if (selector == 1) {
        call_cdecl_at(ctx, kSpawnEffectG, here, {cx, cy});
        return_cdecl(ctx, 1);
        return;
    }
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, cx, cy, cell);
    uint32_t entity = object == 0 ? 0 : call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + kCellEntity)});
    // With no object this returns 0 without reporting here; only an object whose entity is missing
    // is reported at this point.
    if (entity == 0) {
        if (object != 0) effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    if (selector == 2 && read8(ctx, entity + kEntitySide) != kNoSide) {
        call_cdecl_at(ctx, kSpawnEffectG, here, {cx, cy});
        return_cdecl(ctx, 1);
        return;
    }
    uint8_t type = read8(ctx, entity + kEntityTypeByte);
    bool fragments = false;
    // Other types skip the draw altogether, so they use up no random number. The value is compared
    // untruncated, and one equal to the threshold still gives fragments.
    if (fragment_type(type)) {
        draw_raw(ctx, here, 0, 10);
        fragments = !(fpu_pop(ctx) > read_f64(ctx, kChanceThreshold));
    }
    if (!fragments) {
        // The same cell is passed as both ends, which works because mode 1 needs no aim. If the
        // first call answers 0, the second is not made.
        if (call_cdecl_at(ctx, kSpawnEffectA, here, {cx, cy, cx, cy, 1}) == 0 ||
            call_cdecl_at(ctx, kSpawnEffectB, here, {cx, cy}) == 0) {
            effects_report(ctx, here);
            return_cdecl(ctx, 0);
            return;
        }
        return_cdecl(ctx, 1);
        return;
    }
    int32_t h = entity_lift(ctx, entity);
    int32_t x = read_i32(ctx, object + kObjectX), y = read_i32(ctx, object + kObjectY);
    int32_t z = read_i32(ctx, object + kObjectZ), zh = wrap_add(z, h);
    for (int i = 0; i < 2; ++i) {
        // The draws run delay, z, y, x; reordering them would hand the same random sequence to
        // different fields.
        int32_t delay = draw(ctx, here, 0, 3);
        int32_t vz = draw(ctx, here, 500, 1000) + 500;
        int32_t vy = draw(ctx, here, 500, 1000);
        int32_t vx = draw(ctx, here, 500, 1000);
        alloc_effect(ctx, here, {static_cast<int32_t>(kFirstFragmentModel), 0, x, y, zh, 0, 0, 0, 18, 30, vx, vy, vz, 0,
                                 delay});
    }
    alloc_effect(ctx, here, {kEmpty, 2, x, y, zh, 7, 0, 0, 51, 16, 0, 0, 0, 25, 0});
    alloc_effect(ctx, here, {kEmpty, 2, x, y, wrap_add(zh, 500), 7, 0, 0, 51, 16, 0, 0, 0, 30, 2});
    {
        GuestLocals name(ctx, kSpawnNameBuffer);
        // `model` stays the buffer's address throughout, so rewriting the text changes the name
        // that later `alloc_effect` calls point at.
        int32_t model = static_cast<int32_t>(name.at);
        uint32_t k = 0;
        const PieceGroup& group = group_of(ctx, type);
        for (int wave = 0; wave < 4; ++wave) {
            // Resetting the buffer removes the follower name left by the previous wave; otherwise
            // a wave without a piece would not be skipped below.
            copy_text_cut(ctx, name.at, kEmptyName, kSpawnNameBuffer);
            // A three-piece group uses names 0, 1 and 2 in the first three waves, then `k` is 3
            // and the fourth wave stays empty. The one-piece group repeats its name in all four
            // waves, and the group without names makes none.
            if (k < 3 && group.names[k] != 0) {
                copy_text_cut(ctx, name.at, group.names[k], kSpawnNameBuffer);
                if (group.names[1] != 0) ++k;  // the one-piece group keeps k at 0
            }
            // The skip comes before the draws, so an empty wave uses up no random numbers.
            if (same_text(ctx, name.at, kEmptyName)) continue;
            int32_t r1 = draw(ctx, here, -600, 1200);
            int32_t r2 = draw(ctx, here, -600, 1200);
            int32_t vz = draw(ctx, here, 500, 700);
            // `dz` already includes the lift `h`, so it is added to the plain `z`; adding it to
            // `zh` would lift the piece twice.
            int32_t dz = wrap_add(draw(ctx, here, 0, 1600), h);
            int32_t vx = r1 / 2, vy = r2 / 2, fz = wrap_add(z, dz);
            alloc_effect(ctx, here, {model, 0, x, y, fz, 0, 0, 0, 18, 50, vx, vy, vz, 0, 0});
            // The followers share the piece's start and velocity but have delays 1 to 4, so they
            // trail it along the same path. Each wave that runs therefore makes five effects.
            for (uint32_t m = 1; m <= 4; ++m) {
                uint32_t follower = follower_name(ctx, m);
                // For a follower of 0 the buffer keeps the preceding name, which is the piece's
                // own when `m` is 1.
                if (follower != 0) copy_text_cut(ctx, name.at, follower, kSpawnNameBuffer);
                alloc_effect(ctx, here, {model, 0, x, y, fz, 0, 0, 0, 18, 30, vx, vy, vz, 0, static_cast<int32_t>(m)});
            }
        }
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
