// Bursts of five kind-49 sprites from the shooter's gun node toward a point above the target cell's object,
// each sprite aimed again where it is placed; a volley of six or more bursts swings its aim from side to side.
#include "cpu/processor.h"
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The start offset, speed and spacing factors (game data).
constexpr uint32_t kBurstBack = 0x4b12c0, kBurstSpeed = 0x4b12b8, kBurstStep = 0x4b12f0;
constexpr uint32_t kSwingingVolley = 6;
constexpr int32_t kSwingLimit = 30, kSwingStep = 10;

// The swing's turn about z: v (a vector in the frame) turned by (0, 0, s).
Point turned(CpuContext& ctx, uint32_t here, Point v, int32_t s) {
    GuestLocals frame(ctx, 12 + 8 + 12);
    uint32_t vec = frame.at, angles = frame.at + 12, out = frame.at + 20;
    write32(ctx, vec, static_cast<uint32_t>(v.x));
    write32(ctx, vec + 4, static_cast<uint32_t>(v.y));
    write32(ctx, vec + 8, static_cast<uint32_t>(v.z));
    write16(ctx, angles, 0);
    write16(ctx, angles + 2, 0);
    write16(ctx, angles + 4, static_cast<uint16_t>(s));
    call_cdecl_at(ctx, kEngineMapPoint3s, here, {vec, angles, out});
    return {read_i32(ctx, out), read_i32(ctx, out + 4), read_i32(ctx, out + 8)};
}

}  // namespace

// int __cdecl spawn_shot_k49(int sx, int sy, int tx, int ty, u8 count)
//
// The game starts the first burst one offset back from P along a direction it has not computed yet; here that
// direction is (0, 0, 0), so the first burst starts at P itself, as every burst of a short flight does.
GUEST_FUNCTION(0x427c80, spawn_shot_k49) {
    uint32_t count = arg(ctx, 4) & 0xff;
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return fail_lookup(ctx);
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return fail_lookup(ctx);
    Point p = raised(s.position, s.height);
    if (!firing_node(ctx, here, s.unit, kGunNode, p)) return fail_lookup(ctx);
    Point ob = object_position(ctx, target_object);
    int32_t q = quotient(axis_distance(p, ob), 1600);
    if (q <= 0) q = 1;
    set_done_flag(ctx, 0);
    Point t = raised(ob, 800);
    uint32_t c = 2;
    int32_t swing = 0;
    bool rising = true;
    bool swings = count >= kSwingingVolley;
    if (swings) swing = -kSwingLimit;
    Direction g;  // the first burst's: see above
    for (uint32_t m = 0; m < count; ++m) {
        Point at = minus(p, scaled(ctx, here, g, kBurstBack));
        if (swings) {
            int32_t turn = swing;
            swing += rising ? kSwingStep : -kSwingStep;
            if (swing > kSwingLimit) rising = false;
            if (swing < -kSwingLimit) rising = true;
            t = plus(p, turned(ctx, here, minus(t, p), turn));
        }
        for (int32_t k = 0; k < 5; ++k) {
            g = direction(ctx, here, at, t);
            if (q <= 1) {
                g = {};
                if (k >= 1) at = t;
            }
            draw_raw(ctx, here, 0, 5);
            st(ctx, 0) += static_cast<double>(c / 3);
            int32_t size = crt_ftol(ctx, here);
            Point v = scaled(ctx, here, g, kBurstSpeed);
            int32_t column = draw(ctx, here, 0, 3);
            make(ctx, here, {.at = at, .b = column, .kind = 49, .life = q & 0xff, .v = v, .param = size,
                             .delay = static_cast<int32_t>(m)});
            c = (c + 1) & 0xff;
            at = plus(at, scaled(ctx, here, g, kBurstStep));
        }
    }
    return_cdecl(ctx, 1);
}

// Entries of the guest function table inside spawn_shot_k49. Which of its blocks starts at each (one begins in
// the middle of an instruction), and so what the frame holds on entry, is not known here; nothing in the game
// calls them, and entering one stops the run.
GUEST_FUNCTION(0x428003, spawn_shot_k49_inner_a) { untranslated_instruction(ctx, here, "a block inside spawn_shot_k49"); }
GUEST_FUNCTION(0x428043, spawn_shot_k49_inner_b) { untranslated_instruction(ctx, here, "a block inside spawn_shot_k49"); }
GUEST_FUNCTION(0x428048, spawn_shot_k49_inner_c) { untranslated_instruction(ctx, here, "a block inside spawn_shot_k49"); }
GUEST_FUNCTION(0x42804f, spawn_shot_k49_inner_d) { untranslated_instruction(ctx, here, "a block inside spawn_shot_k49"); }
GUEST_FUNCTION(0x42807b, spawn_shot_k49_inner_e) { untranslated_instruction(ctx, here, "a block inside spawn_shot_k49"); }

}  // namespace sporewake::effects
