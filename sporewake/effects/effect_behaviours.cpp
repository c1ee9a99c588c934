// The behaviours of the second group: fliers and fallers with a gravity of their own, spinners and frame
// counters, records that leave kind-50 sprites or spawn follow-ups, two that change their model, one that rises
// and emits kind-60 sprites, one that jitters in place, and the three that home in on a unit.
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint8_t kEmittedKind = 60;
// Serves twice: it limits each axis in home()'s arrival test, and it is the height homing_above
// adds to its aim, so changing it moves both.
constexpr int32_t kArrivalRange = 1600;
// The model names of the two model-changing behaviours (game data).
constexpr uint32_t kLifeFiveModel = 0x4c2210, kLifeThreeModel = 0x4c2204, kLifeTwoModel = 0x4c21f8;
// The homing behaviours' steering factor (game data).
constexpr uint32_t kSteeringFactor = 0x4b1238;
// A byte offset in the entity; home() reads a single byte there and hands it to kTableAPosition as
// the id.
constexpr uint32_t kEntityTableAId = 75;
// The kDisplayMode answer at which rising_spark_emitter sends out a second sprite.
constexpr uint32_t kDisplayPathWide = 3;

// Each handler builds its Record anew from the call's context and record address, so whatever must
// last from one frame to the next has to be written to the record, not kept in a C++ local.
Record record_of(HandlerCall& c) { return Record{c.ctx, c.record}; }

// The call's result is dropped, so the behaviours go on alike whether or not a sprite was placed.
void place(HandlerCall& c, int32_t x, int32_t y, int32_t z, int32_t row, int32_t param, int32_t life) {
    call_with(c, kEffectPlace, {x, y, z, row, param, life});
}

// --- Move, spin, count ----------------------------------------------------------------------------------------

uint32_t signal_then_move(HandlerCall& c) {  // 0x41f5cb
    // The tail runs before the move here, while turning_signaller runs it after, so the two give
    // it different positions of the same flight.
    Record r = record_of(c);
    end_of_life_tail(r);
    r.move();
    return 1;
}

uint32_t turning_signaller(HandlerCall& c) {  // 0x41f6c4
    Record r = record_of(c);
    r.move();
    r.add_angle(rec::kAngleB, 102);
    end_of_life_tail(r);
    return 1;
}

// G is fixed per entry of kBlocks. Gravity comes after the move, so a call makes its step before
// that call's pull is applied.
template <int32_t G>
uint32_t falling(HandlerCall& c) {  // 0x41fd7f (40), 0x42022f (10), 0x420260 and 0x41f82c (50)
    Record r = record_of(c);
    r.move();
    r.gravity(G);
    return 1;
}

uint32_t tumbling_faller(HandlerCall& c) {  // 0x41fe6c
    Record r = record_of(c);
    r.spin(128, 102, 128);
    r.move();
    r.gravity(100);
    return 1;
}

uint32_t fast_spinning_faller(HandlerCall& c) {  // 0x41ff28
    Record r = record_of(c);
    r.spin(140, 140, 140);
    r.move();
    r.gravity(100);
    return 1;
}

// Spin is the one step given to all three angles and G is the pull: <100, 90> turns by 100 and
// pulls by 90, <10, 100> turns by 10 and pulls by 100. Both are plain int32_t, so the compiler
// won't notice them swapped.
template <int32_t Spin, int32_t G>
uint32_t moving_spinner(HandlerCall& c) {  // 0x4202c8 (100, 90), 0x4207b6 (10, 100)
    Record r = record_of(c);
    r.move();
    r.spin(Spin, Spin, Spin);
    r.gravity(G);
    return 1;
}

uint32_t counting_faller(HandlerCall& c) {  // 0x41f870
    Record r = record_of(c);
    r.move();
    r.gravity(50);
    // Angle b is set from life rather than added to, so it depends on nothing left by earlier
    // frames.
    r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    return 1;
}

template <int32_t G>
uint32_t random_tumbler(HandlerCall& c) {  // 0x41fdb0 (10), 0x41feaf (100)
    Record r = record_of(c);
    // The angles are replaced, not advanced, so a frame's orientation has no link to the last one.
    // The order a, b, c decides which random number each angle gets.
    r.set_angle(rec::kAngleA, draw(c.ctx, c.here, 0, 4096));
    r.set_angle(rec::kAngleB, draw(c.ctx, c.here, 0, 4096));
    r.set_angle(rec::kAngleC, draw(c.ctx, c.here, 0, 4096));
    r.move();
    r.gravity(G);
    return 1;
}

uint32_t flickering_faller(HandlerCall& c) {  // 0x41fe29
    Record r = record_of(c);
    r.set_angle(rec::kAngleB, draw(c.ctx, c.here, 0, 7));
    r.set_byte(rec::kParam, static_cast<uint32_t>(draw(c.ctx, c.here, 6, 12)));
    r.move();
    r.gravity(100);
    return 1;
}

uint32_t done_clearing_drifter(HandlerCall& c) {  // 0x41f60a
    Record r = record_of(c);
    r.quarter_move();
    r.set_angle(rec::kAngleB, cell_by_half_life(r.life()));
    // Cleared on each call, not just the first, so a 1 that another behaviour set before this call
    // does not outlast it.
    set_done_flag(c.ctx, 0);
    return 1;
}

uint32_t growing_drifter(HandlerCall& c) {  // 0x41f66b
    Record r = record_of(c);
    r.quarter_move();
    // Adds one per call: a record that starts with param 5 has 8 after three calls.
    r.set_byte(rec::kParam, r.param() + 1u);
    r.set_angle(rec::kAngleB, cell_by_life(r.life()));
    end_of_life_tail(r);
    return 1;
}

uint32_t jitter(HandlerCall& c) {  // 0x4204f4
    Record r = record_of(c);
    // The offsets are added to the current position, so they accumulate and the record wanders
    // instead of shaking about a fixed point. The velocity words are not read.
    r.add_word(rec::kX, draw(c.ctx, c.here, -100, 200));
    r.add_word(rec::kY, draw(c.ctx, c.here, -100, 200));
    r.add_word(rec::kZ, draw(c.ctx, c.here, -100, 200));
    r.set_angle(rec::kAngleA, draw(c.ctx, c.here, 0, 4095));
    r.set_angle(rec::kAngleB, draw(c.ctx, c.here, 0, 4095));
    r.set_angle(rec::kAngleC, draw(c.ctx, c.here, 0, 4095));
    return 1;
}

// --- Trails and follow-ups --------------------------------------------------------------------------------------

uint32_t shedding_mover(HandlerCall& c) {  // 0x41f52b
    Record r = record_of(c);
    r.move();
    r.set_angle(rec::kAngleB, draw(c.ctx, c.here, 1, 10));
    r.set_byte(rec::kParam, static_cast<uint32_t>(draw(c.ctx, c.here, 5, 40)));
    end_of_life_tail(r);
    // Spawned on each call, the last one included, from the position after the move. Only vx and
    // vy are handed on, not vz.
    call_with(c, kSpawnK33, {r.x(), r.y(), r.z(), r.vx(), r.vy()});
    return 1;
}

uint32_t cycling_shedder(HandlerCall& c) {  // 0x41f6ec
    Record r = record_of(c);
    r.move();
    r.gravity(80);
    // The frame kept in angle b runs 0 to 8 and starts again: 7 becomes 8, and 8 becomes 0, which
    // makes nine frames.
    int16_t frame = r.angle(rec::kAngleB);
    r.set_angle(rec::kAngleB, frame >= 8 ? 0 : frame + 1);
    call_with(c, kSpawnK23a, {r.x(), r.y(), r.z(), 10, 16});
    end_of_life_tail(r);
    return 1;
}

uint32_t scattered_trail(HandlerCall& c) {  // 0x41f75d
    Record r = record_of(c);
    // The draws come in the order p, dz, dy, dx, and the sprite is placed before the move, so it
    // stays where the record stood when the call began.
    int32_t p = draw(c.ctx, c.here, 5, 10);
    int32_t dz = draw(c.ctx, c.here, -20, 40);
    int32_t dy = draw(c.ctx, c.here, -20, 40);
    int32_t dx = draw(c.ctx, c.here, -20, 40);
    place(c, wrap_add(r.x(), dx), wrap_add(r.y(), dy), wrap_add(r.z(), dz), 0, p, 8);
    r.move();
    r.spin(100, 100, 100);
    r.gravity(40);
    end_of_life_tail(r);
    return 1;
}

uint32_t marking_trail(HandlerCall& c) {  // 0x41f8b6
    Record r = record_of(c);
    // Placed before the move as in scattered_trail, but exactly on the record and with a fixed
    // param of 10, so no draw is needed for it.
    place(c, r.x(), r.y(), r.z(), 4, 10, 8);
    r.move();
    r.spin(100, 200, 300);
    r.gravity(40);
    end_of_life_tail(r);
    return 1;
}

// A draw of (-50, 100) added to the coordinate before the sum is truncated.
int32_t jittered(HandlerCall& c, int32_t coordinate) {
    // draw_raw leaves its value on top of the FPU stack, where the coordinate is added and
    // crt_ftol converts the sum. Truncating first would differ: with coordinate -10 and a draw of
    // 5.6 the sum -4.4 gives -4, while 5 - 10 gives -5.
    draw_raw(c.ctx, c.here, -50, 100);
    st(c.ctx, 0) += static_cast<double>(coordinate);
    return crt_ftol(c.ctx, c.here);
}

uint32_t parity_spinning_trail(HandlerCall& c) {  // 0x41ff6a
    Record r = record_of(c);
    // Records with an odd index turn by 40 and those with an even one by -60, so neighbours tumble
    // in opposite directions.
    int32_t turn = (c.index & 1) != 0 ? 40 : -60;
    r.spin(turn, turn, turn);
    r.move();
    // The draws stand in statements of their own because C++ leaves the order of function
    // arguments open; written inside the place call, p, z, y and x could take each other's random
    // numbers.
    int32_t p = draw(c.ctx, c.here, 2, 5);
    int32_t z = jittered(c, r.z());
    int32_t y = jittered(c, r.y());
    int32_t x = jittered(c, r.x());
    place(c, x, y, z, 7, p, 7);
    r.gravity(100);
    return 1;
}

uint32_t debris_releaser(HandlerCall& c) {  // 0x42004d
    Record r = record_of(c);
    r.spin(50, 50, 300);
    r.move();
    r.gravity(80);
    // Tests for life 1, where the enders below test for 0, so the effect is released while the
    // record still has life left.
    if (r.life() == 1) call_with(c, kSpawnEffectK, {r.x(), r.y(), r.z()});
    return 1;
}

uint32_t sprite_ender(HandlerCall& c) {  // 0x42059a
    Record r = record_of(c);
    r.move();
    r.set_byte(rec::kParam, static_cast<uint32_t>(draw(c.ctx, c.here, 1, 10)));
    if (r.life() == 0) {
        set_done_flag(c.ctx, 1);
        place(c, r.x(), r.y(), r.z(), 6, draw(c.ctx, c.here, 5, 15), 8);
    }
    return 1;
}

uint32_t volley_ender(HandlerCall& c) {  // 0x420634
    Record r = record_of(c);
    r.move();
    // Ends with both a sprite and the kSpawnK72 call but leaves the done flag alone; sprite_ender
    // and signalling_sprite_ender set the flag and place only the sprite.
    if (r.life() == 0) {
        place(c, r.x(), r.y(), r.z(), 1, draw(c.ctx, c.here, 5, 15), 8);
        call_with(c, kSpawnK72, {r.x(), r.y(), r.z(), 20, 30});
    }
    return 1;
}

uint32_t marked_volley_ender(HandlerCall& c) {  // 0x4206d1
    Record r = record_of(c);
    r.move();
    if (r.life() == 0) {
        set_done_flag(c.ctx, 1);
        // Param picks the ending: 10 adds the volley, while any other value only raises the done
        // flag.
        if (r.param() == 10) call_with(c, kSpawnK72, {r.x(), r.y(), r.z(), 20, 30});
    }
    return 1;
}

uint32_t signalling_sprite_ender(HandlerCall& c) {  // 0x420734
    Record r = record_of(c);
    r.move();
    if (r.life() == 0) {
        set_done_flag(c.ctx, 1);
        place(c, r.x(), r.y(), r.z(), 1, draw(c.ctx, c.here, 5, 15), 8);
    }
    return 1;
}

// One kind-60 sprite at the record: size and velocity drawn p, vy, vx.
void emit_spark(HandlerCall& c, const Record& r, int32_t size_base, int32_t size_width, int32_t spread) {
    // Drawn into locals because a braced list is evaluated left to right, which would draw vx
    // before vy and p last. A spread of 100 draws with (-100, 200), so the velocities centre on
    // zero.
    int32_t p = draw(c.ctx, c.here, size_base, size_width);
    int32_t vy = draw(c.ctx, c.here, -spread, 2 * spread);
    int32_t vx = draw(c.ctx, c.here, -spread, 2 * spread);
    call_with(c, kEffectAlloc, {static_cast<int32_t>(kEmptyName), 2, r.x(), r.y(), r.z(), 1, 0, 0, kEmittedKind, 8,
                                vx, vy, 0, p, 0});
}

uint32_t rising_spark_emitter(HandlerCall& c) {  // 0x4200c7
    Record r = record_of(c);
    // The climb is a fixed 600 per call; the draw written to vz on the next line does not change
    // it here.
    r.add_word(rec::kZ, 600);
    r.set_word(rec::kVz, draw(c.ctx, c.here, 5, 15));
    if (call_with(c, kDisplayMode, {}) == kDisplayPathWide) emit_spark(c, r, 5, 10, 100);
    emit_spark(c, r, 5, 20, 1000);
    return 1;
}

// --- Model changes --------------------------------------------------------------------------------------------

void change_model(HandlerCall& c, Record& r, uint32_t name) {
    uint32_t model = call_with(c, kEngineFindResource, {static_cast<int32_t>(name)});
    // 0xFFFFFFFF means the name was not found; the record then keeps its present model and nothing
    // is reported.
    if (model != 0xFFFFFFFFu) r.set_word(rec::kModel, static_cast<int32_t>(model));
}

uint32_t two_stage_model(HandlerCall& c) {  // 0x4201c3
    Record r = record_of(c);
    r.move();
    r.gravity(50);
    // Both tests are for equality, so a record that is never called with a life of exactly 5 skips
    // the first change and can still make the second.
    if (r.life() == 5) change_model(c, r, kLifeFiveModel);
    else if (r.life() == 3) change_model(c, r, kLifeThreeModel);
    return 1;
}

uint32_t rising_model(HandlerCall& c) {  // 0x420291
    Record r = record_of(c);
    r.add_word(rec::kZ, 100);
    if (r.life() == 2) change_model(c, r, kLifeTwoModel);
    return 1;
}

// --- Homing -------------------------------------------------------------------------------------------------------

enum class HomingEnd { place_and_spawn, signal_on_arrival, signal };

// Steers the record towards the unit named by param (the aim raised by `rise`), then ends it as `end` says.
// Answers 0 when the unit or its object is missing (reported; the record neither moves nor turns), else 1.
uint32_t home(HandlerCall& c, int32_t rise, HomingEnd end) {
    Record r = record_of(c);
    CpuContext& ctx = c.ctx;
    uint32_t entity = call_with(c, kEntityById, {r.param()});
    if (entity == 0) {
        effects_report(ctx, c.here);
        return 0;
    }
    // One block of 44 bytes: the aim as three 32-bit words at 0, the direction as three doubles at
    // 12, 20 and 28, and the two angles at 36 and 40. Moving one part means moving the offsets
    // after it.
    GuestLocals locals(ctx, 12 + 24 + 8);
    uint32_t target = locals.at, direction = locals.at + 12, span = locals.at + 36;
    if (call_with(c, kTableAPosition, {read8(ctx, entity + kEntityTableAId), static_cast<int32_t>(target),
                                       static_cast<int32_t>(target + 4), static_cast<int32_t>(target + 8)}) == 0) {
        effects_report(ctx, c.here);
        return 0;
    }
    int32_t ax = read_i32(ctx, target), ay = read_i32(ctx, target + 4), az = wrap_add(read_i32(ctx, target + 8), rise);
    call_with(c, kGeometryBetweenPoints,
              {r.x(), r.y(), r.z(), ax, ay, az, static_cast<int32_t>(direction), static_cast<int32_t>(direction + 8),
               static_cast<int32_t>(direction + 16), 1});
    double factor = read_f64(ctx, kSteeringFactor);
    const uint32_t axes[3] = {rec::kVx, rec::kVy, rec::kVz};
    // Each axis loses a sixth of its speed and then the pull, so old motion fades while the
    // steering builds up: v = 600 with a pull of -50 gives 600 - 100 + 50 = 550. The pull is
    // subtracted, so reversing the factor's sign would reverse the steering.
    for (uint32_t k = 0; k < 3; ++k) {
        int32_t v = r.word(axes[k]);
        fpu_push(ctx, read_f64(ctx, direction + 8 * k) * factor);
        int32_t pull = crt_ftol(ctx, c.here);
        r.set_word(axes[k], wrap_sub(wrap_sub(v, quotient(v, 6)), pull));
    }
    // The second point is the position plus the new velocity, so the record faces along its coming
    // step and not straight at the aim.
    call_with(c, kEngineMapSpan,
              {r.x(), r.y(), r.z(), wrap_add(r.x(), r.vx()), wrap_add(r.y(), r.vy()), wrap_add(r.z(), r.vz()), 0,
               static_cast<int32_t>(span), static_cast<int32_t>(span + 4)});
    r.set_angle(rec::kAngleA, read_i32(ctx, span));
    r.set_angle(rec::kAngleC, read_i32(ctx, span + 4));
    r.set_angle(rec::kAngleB, 0);
    r.move();
    auto near = [](int32_t a, int32_t b) {
        int32_t d = wrap_sub(a, b);
        // The limit is strict and applies per axis, a box rather than a sphere: a difference of
        // 1599 is near, 1600 is not.
        return (d < 0 ? wrap_sub(0, d) : d) < kArrivalRange;
    };
    bool arrived = near(r.x(), ax) && near(r.y(), ay) && near(r.z(), az);
    // Arrival forces life to 0, so the life tests below catch both a hit and a record that simply
    // ran out.
    if (arrived) r.set_byte(rec::kLife, 0);
    switch (end) {
        case HomingEnd::place_and_spawn:
            if (r.life() == 0) {
                set_done_flag(ctx, 1);
                place(c, r.x(), r.y(), r.z(), 0, 30, 16);
                call_with(c, kSpawnK19, {r.x(), r.y(), r.z(), 1});
            }
            break;
        // Tests arrived and not life, so a record that runs out on the way ends without raising
        // the done flag.
        case HomingEnd::signal_on_arrival:
            if (arrived) set_done_flag(ctx, 1);
            break;
        case HomingEnd::signal:
            if (r.life() == 0) set_done_flag(ctx, 1);
            break;
    }
    return 1;
}

uint32_t homing_burst(HandlerCall& c) { return home(c, 0, HomingEnd::place_and_spawn); }          // 0x41f92f
// With the unit's object at z 5000 the aim is 6600, and the z test passes from 5001 to 8199.
uint32_t homing_above(HandlerCall& c) { return home(c, kArrivalRange, HomingEnd::signal_on_arrival); }  // 0x41fb8a
uint32_t homing_signal(HandlerCall& c) { return home(c, 0, HomingEnd::signal); }                 // 0x42030a

// Ties each block address to its handler; falling<50> stands twice because two blocks do the same
// work. The handlers are local to this file, so one left out of the table cannot be reached from
// outside.
constexpr HandlerBlock kBlocks[] = {
    {0x41f52b, shedding_mover},        {0x41f5cb, signal_then_move},
    {0x41f60a, done_clearing_drifter}, {0x41f66b, growing_drifter},
    {0x41f6c4, turning_signaller},     {0x41f6ec, cycling_shedder},
    {0x41f75d, scattered_trail},       {0x41f82c, falling<50>},
    {0x41f870, counting_faller},       {0x41f8b6, marking_trail},
    {0x41f92f, homing_burst},          {0x41fb8a, homing_above},
    {0x41fd7f, falling<40>},           {0x41fdb0, random_tumbler<10>},
    {0x41fe29, flickering_faller},     {0x41fe6c, tumbling_faller},
    {0x41feaf, random_tumbler<100>},   {0x41ff28, fast_spinning_faller},
    {0x41ff6a, parity_spinning_trail}, {0x42004d, debris_releaser},
    {0x4200c7, rising_spark_emitter},  {0x4201c3, two_stage_model},
    {0x42022f, falling<10>},           {0x420260, falling<50>},
    {0x420291, rising_model},          {0x4202c8, moving_spinner<100, 90>},
    {0x42030a, homing_signal},         {0x4204f4, jitter},
    {0x42059a, sprite_ender},          {0x420634, volley_ender},
    {0x4206d1, marked_volley_ender},   {0x420734, signalling_sprite_ender},
    {0x4207b6, moving_spinner<10, 100>},
};

}  // namespace

// Overwrites count and returns the static table, which the caller must not free. The count comes
// from the array's size, so a new row needs no other change.
const HandlerBlock* behaviours_blocks(uint32_t& count) {
    count = sizeof(kBlocks) / sizeof(kBlocks[0]);
    return kBlocks;
}

}  // namespace sporewake::effects
