// The behaviours that leave further effects while they run or when they end, that turn into kind 7, that split
// into smaller copies, and that steer around or toward a point kept in the record.
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

// The values written into records here: become_tumbler's new kind and life, the kind of splitter's
// copies, and the kind sinking_emitter leaves behind.
constexpr uint8_t kTumbleKind = 7, kTumbleLife = 6, kCopyKind = 75, kSinkEndKind = 10;
// The double that the sinking emitter's raw draw must pass (game data).
constexpr uint32_t kSinkThreshold = 0x4b1230;

Record record_of(HandlerCall& c) { return Record{c.ctx, c.record}; }

// A follow-up whose result of 0 is reported.
bool spawn_checked(HandlerCall& c, uint32_t target, std::initializer_list<int32_t> args) {
    // Callers differ in what they do with false: some return 0 from the handler, others carry on
    // once the failure has been reported.
    if (call_with(c, target, args) != 0) return true;
    effects_report(c.ctx, c.here);
    return false;
}

// One kind-23 model near the point: offsets drawn z, y, x, each truncated before it is added.
void scattered_k23b(HandlerCall& c, const Record& r) {
    int32_t dz = draw(c.ctx, c.here, -1000, 2000);
    int32_t dy = draw(c.ctx, c.here, -1000, 2000);
    int32_t dx = draw(c.ctx, c.here, -1000, 2000);
    // The result is not passed on, so a failed spawn is reported but does not change what the
    // calling behaviour returns.
    spawn_checked(c, kSpawnK23b, {wrap_add(r.x(), dx), wrap_add(r.y(), dy), wrap_add(r.z(), dz), 1, 10});
}

// The kind-7 change at the end of life: the record tumbles on for six more frames as kind 7.
uint32_t become_tumbler(HandlerCall& c, Record& r) {
    // Answers 1 either way, so the handlers can return it directly. The done flag goes up at the
    // change and not after the extra frames, so whoever waits on it can go on while the record
    // still tumbles.
    if (r.life() != 0) return 1;
    set_done_flag(c.ctx, 1);
    r.set_word(rec::kVx, draw(c.ctx, c.here, 0, 400));
    r.set_word(rec::kVy, draw(c.ctx, c.here, 0, 400));
    r.set_word(rec::kVz, draw(c.ctx, c.here, 200, 400));
    r.set_byte(rec::kLife, kTumbleLife);
    r.set_byte(rec::kKind, kTumbleKind);
    return 1;
}

// engine_map_span from the centre (vx, vy, 0) to the record: angle_a the pitch, angle_c the heading.
void face_from_centre(HandlerCall& c, Record& r) {
    // For the orbits vx and vy hold the centre's coordinates, not a speed, which is why they never
    // call move. Both points get height 0, so the record's z has no effect on the angles.
    GuestLocals aim(c.ctx, 8);
    call_with(c, kEngineMapSpan, {r.vx(), r.vy(), 0, r.x(), r.y(), 0, 0, static_cast<int32_t>(aim.at),
                                  static_cast<int32_t>(aim.at + 4)});
    r.set_angle(rec::kAngleA, read_i32(c.ctx, aim.at));
    r.set_angle(rec::kAngleC, read_i32(c.ctx, aim.at + 4));
}

// engine_map_point3s of (dx, dy, 0) turned by step about z: the turned x and y.
void turn_vector(HandlerCall& c, int32_t dx, int32_t dy, int32_t step, int32_t& ox, int32_t& oy) {
    // 32 bytes: the vector's three words at 0, three 16-bit angles at 12 with two spare bytes
    // after them, and the result at 20. The step is cut to 16 bits, so -120 is stored as 65416.
    GuestLocals v(c.ctx, 12 + 8 + 12);
    uint32_t vector = v.at, angles = v.at + 12, out = v.at + 20;
    write32(c.ctx, vector, static_cast<uint32_t>(dx));
    write32(c.ctx, vector + 4, static_cast<uint32_t>(dy));
    write32(c.ctx, vector + 8, 0);
    write16(c.ctx, angles, 0);
    write16(c.ctx, angles + 2, 0);
    write16(c.ctx, angles + 4, static_cast<uint16_t>(step));
    call_with(c, kEngineMapPoint3s,
              {static_cast<int32_t>(vector), static_cast<int32_t>(angles), static_cast<int32_t>(out)});
    ox = read_i32(c.ctx, out);
    oy = read_i32(c.ctx, out + 4);
}

// |v| as the guest's 32-bit abs: the most negative value stays negative.
int32_t abs32(int32_t v) { return v < 0 ? wrap_sub(0, v) : v; }

// --- Emitters -------------------------------------------------------------------------------------------------

uint32_t drifting_emitter(HandlerCall& c) {  // 0x41e631
    Record r = record_of(c);
    r.add_angle(rec::kAngleB, 3);
    r.move();
    // The speed grows after the move, so from rest the steps along x are 0, 50, 100 and so on.
    r.add_word(rec::kVx, 50);
    r.add_word(rec::kVy, 50);
    // One shared place of three words: with several such records running, the last one called
    // leaves its position there.
    write32(c.ctx, kTrackedPosition, static_cast<uint32_t>(r.x()));
    write32(c.ctx, kTrackedPosition + 4, static_cast<uint32_t>(r.y()));
    write32(c.ctx, kTrackedPosition + 8, static_cast<uint32_t>(r.z()));
    // The spawn is tried only when the draw gives 0. If it fails, the handler returns 0 at once
    // and the end-of-life tail is skipped.
    if (draw(c.ctx, c.here, 0, 8) == 0 && !spawn_checked(c, kSpawnK25, {r.x(), r.y(), r.z()})) return 0;
    end_of_life_tail(r);
    return 1;
}

uint32_t sinking_emitter(HandlerCall& c) {  // 0x41e8ad
    Record r = record_of(c);
    r.set_angle(rec::kAngleB, r.life());
    r.add_word(rec::kZ, -160);
    draw_raw(c.ctx, c.here, 0, 10);
    // The pop takes the draw off the FPU stack, which would otherwise keep it. The value is
    // compared with its fraction, so 7.4 counts as 7.4 and not 7.
    double value = fpu_pop(c.ctx);
    if (value > read_f64(c.ctx, kSinkThreshold)) scattered_k23b(c, r);
    if (r.life() == 0)
        call_with(c, kEffectAlloc, {static_cast<int32_t>(kEmptyName), 2, r.x(), r.y(), r.z(), 4, 0, 0, kSinkEndKind,
                                    10, 0, 0, 800, 20, 0});
    return 1;
}

uint32_t rising_emitter(HandlerCall& c) {  // 0x41ee47
    Record r = record_of(c);
    r.add_word(rec::kZ, 400);
    r.set_angle(rec::kAngleB, draw(c.ctx, c.here, 0, 7));
    // Param follows life but is capped at 20: life 35 gives 20 and life 12 gives 12, so it stays
    // level and then falls over the last frames.
    r.set_byte(rec::kParam, r.life() < 20 ? r.life() : 20u);
    if (r.life() == 0) scattered_k23b(c, r);
    return 1;
}

uint32_t falling_emitter(HandlerCall& c) {  // 0x41f166
    Record r = record_of(c);
    r.move();
    r.gravity(60);
    r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    // A failure is reported, yet the handler still returns 1, unlike trail_layer and
    // damped_emitter, which return 0.
    if (r.life() == 0) spawn_checked(c, kSpawnK23b, {r.x(), r.y(), r.z(), 10, 10});
    return 1;
}

uint32_t trail_layer(HandlerCall& c) {  // 0x41f1ea
    Record r = record_of(c);
    // Steps by vx and vy but sinks a fixed 160, so vz plays no part. The spawn follows on each
    // call and its success decides the result.
    r.add_word(rec::kX, r.vx());
    r.add_word(rec::kY, r.vy());
    r.add_word(rec::kZ, -160);
    return spawn_checked(c, kSpawnK16b, {r.x(), r.y(), r.z(), 5}) ? 1 : 0;
}

uint32_t slowing_emitter(HandlerCall& c) {  // 0x41f241
    Record r = record_of(c);
    r.add_word(rec::kX, r.vx());
    r.add_word(rec::kY, r.vy());
    // Damping comes after the step, so the full speed is used once before it is cut. Z is left
    // alone, and the effect at the end starts at the record's own height.
    r.damp(rec::kVx, 7);
    r.damp(rec::kVy, 7);
    r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    if (r.life() == 0) {
        set_done_flag(c.ctx, 1);
        call_with(c, kSpawnK40, {r.x(), r.y(), r.z(), 20});
    }
    return 1;
}

uint32_t damped_emitter(HandlerCall& c) {  // 0x41f2d3
    Record r = record_of(c);
    r.move();
    r.damp(rec::kVx, 5);
    r.damp(rec::kVy, 5);
    r.damp(rec::kVz, 5);
    if (r.life() == 0 && !spawn_checked(c, kSpawnK16a, {r.x(), r.y(), r.z(), 1})) return 0;
    return 1;
}

uint32_t burst_trigger(HandlerCall& c) {  // 0x41f448
    Record r = record_of(c);
    // There is no life test, so the flag and the effect come with each call, and the number of
    // calls the record gets decides how many effects appear.
    set_done_flag(c.ctx, 1);
    return spawn_checked(c, kSpawnEffectI, {r.x(), r.y(), wrap_add(r.z(), 1600), 0}) ? 1 : 0;
}

uint32_t spinning_mover(HandlerCall& c) {  // 0x41e725
    Record r = record_of(c);
    r.move();
    // Odd records turn by 85 and even ones by -85, so neighbours spin in opposite directions.
    r.add_angle(rec::kAngleC, (c.index & 1) != 0 ? 85 : -85);
    if (r.life() == 0) {
        set_done_flag(c.ctx, 1);
        call_with(c, kSpawnEffectK, {r.x(), r.y(), wrap_sub(r.z(), 12800)});
    }
    return 1;
}

// --- Transformers ---------------------------------------------------------------------------------------------

uint32_t tumbler(HandlerCall& c) {  // 0x41e792
    Record r = record_of(c);
    r.move();
    r.set_angle(rec::kAngleA, draw(c.ctx, c.here, 0, 4096));
    r.set_angle(rec::kAngleB, draw(c.ctx, c.here, 0, 4096));
    r.set_angle(rec::kAngleC, draw(c.ctx, c.here, 0, 4096));
    return become_tumbler(c, r);
}

uint32_t growing_counter(HandlerCall& c) {  // 0x41e7fc
    Record r = record_of(c);
    r.move();
    int16_t cell = static_cast<int16_t>(cell_by_half_life(r.life()));
    // Angle b stops at 4 however large the computed cell is, while param goes on growing by one
    // per call.
    r.set_angle(rec::kAngleB, cell > 4 ? 4 : cell);
    r.set_byte(rec::kParam, r.param() + 1u);
    return become_tumbler(c, r);
}

// --- Splitter -------------------------------------------------------------------------------------------------

uint32_t splitter(HandlerCall& c) {  // 0x41e9f8
    Record r = record_of(c);
    r.move();
    r.gravity(32);
    r.add_angle(rec::kAngleB, 1);
    if (r.life() != 0) return 1;
    uint8_t param = r.param();
    // Below 3 the division by 3 gives 0 and a copy would be as large as its parent, so small
    // records end in a burst instead of splitting.
    if (param < 3) {
        spawn_checked(c, kSpawnK23b, {r.x(), r.y(), r.z(), 5, 5});
        return 1;
    }
    // Takes a third off, rounded down: 9 gives copies of 6. Applied again and again it runs 9, 6,
    // 4, 3, 2, and 2 is under the limit for splitting.
    int32_t copy_param = param - param / 3;
    for (int copy = 0; copy < 4; ++copy) {
        // Only vz builds on the parent's speed; vx and vy are fresh. The locals fix the draw order
        // as vz, vy, vx, life, which the braced list below would turn round.
        int32_t vz = wrap_add(r.vz(), draw(c.ctx, c.here, -160, 320));
        int32_t vy = draw(c.ctx, c.here, -320, 640);
        int32_t vx = draw(c.ctx, c.here, -320, 640);
        int32_t life = draw(c.ctx, c.here, 3, 10);
        call_with(c, kEffectAlloc, {static_cast<int32_t>(kEmptyName), 2, r.x(), r.y(), r.z(), 0, 0, 0, kCopyKind,
                                    life, vx, vy, vz, copy_param, 0});
    }
    return 1;
}

// --- Steering -------------------------------------------------------------------------------------------------

uint32_t converger(HandlerCall& c) {  // 0x41ebf9
    // Life sets the phase. From 40 up only param changes; from 39 to 11 the record closes in on
    // the point held in vx, vy and vz; at 10 those words become a random velocity; from then on
    // the record drifts by it.
    Record r = record_of(c);
    r.set_byte(rec::kParam, static_cast<uint32_t>(draw(c.ctx, c.here, 3, 10)));
    uint8_t life = r.life();
    if (life >= 40) return 1;
    if (life > 10) {
        int32_t dx = wrap_sub(r.x(), r.vx());
        // All three distances must exceed 50 for a step. Offsets of 400, 400 and 30 leave the
        // record where it is, because one close axis stops the others too.
        if (abs32(dx) > 50) {
            int32_t dy = wrap_sub(r.y(), r.vy());
            if (abs32(dy) > 50) {
                int32_t dz = wrap_sub(r.z(), r.vz());
                if (abs32(dz) > 50) {
                    r.set_angle(rec::kAngleB, 3);
                    r.set_byte(rec::kParam, 5);
                    // Covers a quarter of what remains, so an offset of 400 shrinks to 300, 225
                    // and then 169, quick at first and slower near the point.
                    r.add_word(rec::kX, -quotient(dx, 4));
                    r.add_word(rec::kY, -quotient(dy, 4));
                    r.add_word(rec::kZ, -quotient(dz, 4));
                    return 1;
                }
            }
        }
        r.set_angle(rec::kAngleB, 0);
        r.set_byte(rec::kParam, static_cast<uint32_t>(draw(c.ctx, c.here, 3, 10)));
        return 1;
    }
    // The point is overwritten here and cannot be recovered, so this must happen before the
    // subtraction below, which would otherwise take coordinates for a velocity.
    if (life == 10) {
        r.set_word(rec::kVx, draw(c.ctx, c.here, -1600, 3200));
        r.set_word(rec::kVy, draw(c.ctx, c.here, -1600, 3200));
        r.set_word(rec::kVz, draw(c.ctx, c.here, -1600, 3200));
    }
    r.add_word(rec::kX, wrap_sub(0, r.vx()));
    r.add_word(rec::kY, wrap_sub(0, r.vy()));
    r.add_word(rec::kZ, wrap_sub(0, r.vz()));
    r.set_angle(rec::kAngleB, 0);
    return 1;
}

uint32_t spiral_orbit(HandlerCall& c) {  // 0x41ed5a
    Record r = record_of(c);
    // The vector runs from the record to the centre. Its turned form is added to the centre below,
    // so even a step of 0 puts the record on the opposite side.
    int32_t dx = wrap_sub(r.vx(), r.x()), dy = wrap_sub(r.vy(), r.y());
    uint8_t life = r.life();
    // The radius loses a tenth per call, 1000 becoming 900, until life drops below 4, after which
    // it is kept.
    if (life >= 4) {
        dx = wrap_sub(dx, quotient(dx, 10));
        dy = wrap_sub(dy, quotient(dy, 10));
    }
    // Clears the in-use word itself at life 1, yet the position and angles are still updated in
    // this call.
    if (life == 1) r.set_word(rec::kInUse, 0);
    // The step depends on vz, used here as a switch. At life 30 it is 600 when vz is 0 and 80
    // otherwise; the second form reaches 0 at life 22 and then turns the other way.
    int32_t step = r.vz() == 0 ? life * 20 : life * 10 - 220;
    int32_t ox = 0, oy = 0;
    turn_vector(c, dx, dy, step, ox, oy);
    r.set_word(rec::kX, wrap_add(r.vx(), ox));
    r.set_word(rec::kY, wrap_add(r.vy(), oy));
    face_from_centre(c, r);
    return 1;
}

uint32_t fixed_orbit(HandlerCall& c) {  // 0x41ef0e
    Record r = record_of(c);
    int32_t ox = 0, oy = 0;
    turn_vector(c, wrap_sub(r.vx(), r.x()), wrap_sub(r.vy(), r.y()), 102, ox, oy);
    // Subtracting the turned vector, where spiral_orbit adds it, keeps the record on its own side
    // of the centre, so it advances by 102 per call at an unchanged radius, apart from rounding.
    r.set_word(rec::kX, wrap_sub(r.vx(), ox));
    r.set_word(rec::kY, wrap_sub(r.vy(), oy));
    face_from_centre(c, r);
    return 1;
}

constexpr HandlerBlock kBlocks[] = {
    {0x41e631, drifting_emitter}, {0x41e725, spinning_mover}, {0x41e792, tumbler},
    {0x41e7fc, growing_counter},  {0x41e8ad, sinking_emitter}, {0x41e9f8, splitter},
    {0x41ebf9, converger},        {0x41ed5a, spiral_orbit},   {0x41ee47, rising_emitter},
    {0x41ef0e, fixed_orbit},      {0x41f166, falling_emitter}, {0x41f1ea, trail_layer},
    {0x41f241, slowing_emitter},  {0x41f2d3, damped_emitter}, {0x41f448, burst_trigger},
};

}  // namespace

// Serves this table in the same way as behaviours_blocks serves its own: count is overwritten and
// the array stays owned here.
const HandlerBlock* emitters_blocks(uint32_t& count) {
    count = sizeof(kBlocks) / sizeof(kBlocks[0]);
    return kBlocks;
}

}  // namespace sporewake::effects
