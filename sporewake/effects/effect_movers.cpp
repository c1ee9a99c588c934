// The behaviours that only move and animate their record: movers advance it by its velocity (some with a
// falling or rising acceleration or a drag), animators turn an angle, count a sprite cell or draw a size.
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

// Supplies a group of per-frame behaviours that effect_update runs through a table of addresses.
// By then the start delay has run out and life has been counted down, so a handler sees the
// reduced life, and its last run sees 0. State lives only in guest memory: record_of wraps the
// call's record address, and each change writes straight through to it. Every handler answers 1,
// which effect_update passes on. Freeing is left to effect_update, on the update after life
// reaches 0 or z drops below 0.
Record record_of(HandlerCall& c) { return Record{c.ctx, c.record}; }

// --- Movers ---------------------------------------------------------------------------------------------------

uint32_t growing_mover(HandlerCall& c) {  // 0x41e971
    Record r = record_of(c);
    r.move();
    // The byte store wraps, so 255 is followed by 0.
    r.set_byte(rec::kParam, r.param() + 1u);
    return 1;
}

uint32_t rising_mover(HandlerCall& c) {  // 0x41efa6
    Record r = record_of(c);
    r.move();
    // gravity subtracts its argument, so -400 adds 400 to vz. The move comes first, so the new
    // speed shows only in the next update.
    r.gravity(-400);
    return 1;
}

uint32_t slow_falling_mover(HandlerCall& c) {  // 0x41f37c
    Record r = record_of(c);
    r.move();
    r.gravity(1);
    return 1;
}

uint32_t plain_mover(HandlerCall& c) {  // 0x41f495
    record_of(c).move();
    return 1;
}

uint32_t signalling_mover(HandlerCall& c) {  // 0x41f4c0
    Record r = record_of(c);
    r.move();
    end_of_life_tail(r);
    return 1;
}

uint32_t counting_growing_mover(HandlerCall& c) {  // 0x41f4e3
    Record r = record_of(c);
    r.move();
    // Life 15 gives cell 0 and life 0 gives cell 7. Above 15 the value is negative, for example
    // -13 at life 40, and is stored as its low 16 bits.
    r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    r.set_byte(rec::kParam, r.param() + 1u);
    return 1;
}

uint32_t late_counting_mover(HandlerCall& c) {  // 0x41f08c
    Record r = record_of(c);
    r.move();
    // Until life is down to 8, angle B keeps the value it had. The count then enters at cell 3 (7
    // - 8 / 2) and ends at 7.
    if (r.life() < 9) r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    return 1;
}

uint32_t late_counting_growing_mover(HandlerCall& c) {  // 0x41f0ac
    Record r = record_of(c);
    r.move();
    r.set_byte(rec::kParam, r.param() + 1u);
    if (r.life() < 9) r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    return 1;
}

uint32_t falling_counter(HandlerCall& c) {  // 0x41e9b6
    Record r = record_of(c);
    r.move();
    r.gravity(320);
    r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    // Raises the done flag on the run that sees life 0; an endless life of 255 is not counted down
    // and so doesn't get there.
    end_of_life_tail(r);
    return 1;
}

uint32_t dragged_mover(HandlerCall& c) {  // 0x41f018
    Record r = record_of(c);
    r.move();
    // Each update removes a third, truncated: 100 becomes 67. A speed of 2 or less loses nothing,
    // so drag alone never brings it to 0.
    r.damp(rec::kVx, 3);
    r.damp(rec::kVy, 3);
    r.damp(rec::kVz, 3);
    r.set_angle(rec::kAngleB, cell_by_life(r.life()));
    return 1;
}

uint32_t gliding_mover(HandlerCall& c) {  // 0x41f117
    Record r = record_of(c);
    // z and vz are left alone, so the height stays fixed.
    r.add_word(rec::kX, r.vx());
    r.add_word(rec::kY, r.vy());
    r.damp(rec::kVx, 20);
    r.damp(rec::kVy, 20);
    return 1;
}

uint32_t scattering_faller(HandlerCall& c) {  // 0x41e5b4
    Record r = record_of(c);
    r.move();
    uint8_t life = r.life();
    // Fast fall until life is 10, then a slow one. The equality test below makes the sideways
    // speed be drawn once, on the update where the slow fall begins.
    r.gravity(life > 10 ? 640 : 32);
    if (life == 10) {
        r.set_word(rec::kVx, draw(c.ctx, c.here, -160, 320));
        r.set_word(rec::kVy, draw(c.ctx, c.here, -160, 320));
    }
    return 1;
}

uint32_t flickering_mover(HandlerCall& c) {  // 0x41eb2e
    Record r = record_of(c);
    r.move();
    r.set_angle(rec::kAngleB, draw(c.ctx, c.here, 0, 7));
    r.set_byte(rec::kParam, static_cast<uint32_t>(draw(c.ctx, c.here, 5, 15)));
    if (r.life() < 5) {
        // Together with the move above, the last updates cover one and a half times vx and vy but
        // two thirds of vz: 90 raises z by 90 - 30 = 60. Earlier updates move by twice the
        // velocity.
        r.add_word(rec::kX, quotient(r.vx(), 2));
        r.add_word(rec::kY, quotient(r.vy(), 2));
        r.add_word(rec::kZ, quotient(r.vz(), -3));
        r.set_angle(rec::kAngleA, 2);
    } else {
        r.move();
    }
    return 1;
}

uint32_t aimed_faller(HandlerCall& c) {  // 0x41f3ab
    Record r = record_of(c);
    r.move();
    r.gravity(144);
    GuestLocals aim(c.ctx, 8);
    // Runs after the move and the fall, so the span goes from the new position to where the next
    // update will take it. The two words read back from the guest locals become angles A and C,
    // cut to 16 bits.
    call_cdecl_at(c.ctx, kEngineMapSpan, c.here,
                  {static_cast<uint32_t>(r.x()), static_cast<uint32_t>(r.y()), static_cast<uint32_t>(r.z()),
                   static_cast<uint32_t>(wrap_add(r.x(), r.vx())), static_cast<uint32_t>(wrap_add(r.y(), r.vy())),
                   static_cast<uint32_t>(wrap_add(r.z(), r.vz())), 0, aim.at, aim.at + 4});
    r.set_angle(rec::kAngleA, read_i32(c.ctx, aim.at));
    r.set_angle(rec::kAngleC, read_i32(c.ctx, aim.at + 4));
    return 1;
}

// --- Animators ------------------------------------------------------------------------------------------------

// angle_c += 512 / vx. The game divides without a check; a vx of 0 (which no spawner gives) turns nothing here
// instead of faulting.
uint32_t divided_spinner(HandlerCall& c) {  // 0x41e55a
    Record r = record_of(c);
    int32_t vx = r.vx();
    // vx serves as a divisor here, not a speed: 10 turns by 51 an update, and anything beyond 512
    // either way turns by 0.
    if (vx != 0) r.add_angle(rec::kAngleC, 512 / vx);
    return 1;
}

uint32_t turn_chooser(HandlerCall& c) {  // 0x41e574
    Record r = record_of(c);
    // The choice is drawn again on every run, and the kept angles are overwritten with the current
    // ones.
    r.set_angle(rec::kTurnSpan, draw(c.ctx, c.here, 0, 100) < 50 ? 1024 : 4096);
    r.set_angle(rec::kKeptAngleA, r.angle(rec::kAngleA));
    r.set_angle(rec::kKeptAngleC, r.angle(rec::kAngleC));
    return 1;
}

uint32_t random_scratch_angles(HandlerCall& c) {  // 0x41e6ce
    Record r = record_of(c);
    r.set_angle(rec::kKeptAngleC, draw(c.ctx, c.here, 0, 4096));
    r.set_angle(rec::kRandomAngle, draw(c.ctx, c.here, 0, 4096));
    return 1;
}

uint32_t random_heading(HandlerCall& c) {  // 0x41e709
    record_of(c).set_angle(rec::kAngleC, draw(c.ctx, c.here, 0, 4096));
    return 1;
}

uint32_t spinner_51(HandlerCall& c) {  // 0x41e713
    // The sum is stored in 16 bits, so a long spin wraps round instead of overflowing.
    record_of(c).add_angle(rec::kAngleC, 51);
    return 1;
}

uint32_t spinner_50(HandlerCall& c) {  // 0x41e9a4
    record_of(c).add_angle(rec::kAngleC, 50);
    return 1;
}

uint32_t half_life_counter(HandlerCall& c) {  // 0x41efd9
    Record r = record_of(c);
    r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    return 1;
}

uint32_t life_counter(HandlerCall& c) {  // 0x41effb
    Record r = record_of(c);
    // One cell per update over the last eight: life 7 gives 0, life 0 gives 7.
    r.set_angle(rec::kAngleB, cell_by_life(r.life()));
    return 1;
}

uint32_t random_frame_signaller(HandlerCall& c) {  // 0x41f0fb
    Record r = record_of(c);
    r.add_angle(rec::kAngleB, draw(c.ctx, c.here, 0, 4096));
    end_of_life_tail(r);
    return 1;
}

uint32_t random_size(HandlerCall& c) {  // 0x41f427
    record_of(c).set_byte(rec::kParam, static_cast<uint32_t>(draw(c.ctx, c.here, 3, 10)));
    return 1;
}

// Each address must equal the value the kind table holds, since handler_at accepts exact matches
// only. The three groups together must fill exactly 72 entries, or building the lookup fails.
constexpr HandlerBlock kBlocks[] = {
    {0x41e55a, divided_spinner},     {0x41e574, turn_chooser},
    {0x41e5b4, scattering_faller},   {0x41e6ce, random_scratch_angles},
    {0x41e709, random_heading},      {0x41e713, spinner_51},
    {0x41e971, growing_mover},       {0x41e9a4, spinner_50},
    {0x41e9b6, falling_counter},     {0x41eb2e, flickering_mover},
    {0x41efa6, rising_mover},        {0x41efd9, half_life_counter},
    {0x41effb, life_counter},        {0x41f018, dragged_mover},
    {0x41f08c, late_counting_mover}, {0x41f0ac, late_counting_growing_mover},
    {0x41f0fb, random_frame_signaller}, {0x41f117, gliding_mover},
    {0x41f37c, slow_falling_mover},  {0x41f3ab, aimed_faller},
    {0x41f427, random_size},         {0x41f495, plain_mover},
    {0x41f4c0, signalling_mover},    {0x41f4e3, counting_growing_mover},
};

}  // namespace

const HandlerBlock* movers_blocks(uint32_t& count) {
    count = sizeof(kBlocks) / sizeof(kBlocks[0]);
    return kBlocks;
}

}  // namespace sporewake::effects
