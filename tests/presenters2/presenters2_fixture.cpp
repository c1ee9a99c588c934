/*
 * Sets up the guest memory and the doubles that the presenter tests share. Several doubles meet in
 * the word at kSignal: the clearing call and two of the spawners set it to 0, and run_frame sets
 * it anew from the test's script. Tests steer them through the fixture's fields, which are read
 * when a double is called, so a change made after construction still takes effect.
 */
#include "presenters2/presenters2_fixture.h"

namespace recomp::test {

Presenters2Test::Presenters2Test() {
    presenters2_data::put_presenters2_data(ctx);
    put32(kSignal, 0);
    put32(kVolumeSetting, 0);
    stand_in<0x42b4b0>("effects_first_active_position", 4).effect = [this](CpuContext& c) {
        if (!effect_alive) return 0u;
        for (uint32_t i = 0; i < 3; ++i) write32(c, arg(c, i), static_cast<uint32_t>(effect_position[i]));
        write32(c, arg(c, 3), 7);
        return 1u;
    };
    stand_in<0x42b490>("effect_signal_clear", 0).effect = [](CpuContext& c) {
        write32(c, kSignal, 0);
        return 0u;
    };
    stand_in<0x42a8e0>("spawn_event_effect_k52", 6).effect = [](CpuContext& c) {
        write32(c, kSignal, 0);
        return 1u;
    };
    stand_in<0x42b070>("spawn_event_effect_a", 3).effect = [](CpuContext& c) {
        write32(c, kSignal, 0);
        return 1u;
    };
    stand_in<0x463870>("random_int_b", 4).effect = [this](CpuContext&) { return draw; };
    stand_in<0x436fd0>("sound_sample_adjust", 3);
    stand_in<0x41e370>("effects_free_active", 0);
    enterable_cells();
    stand_in<0x42a120>("spawn_shot_k65", 4);
    stand_in<0x42a2f0>("spawn_event_effect_k66", 2);
    stand_in<0x4297f0>("spawn_effect_g", 2);
    stand_in<0x429d40>("spawn_event_effect_k10_k50", 3);
    // run_frame also follows the signal script.
    ActionPlan& frame = plan(0x40b6f0);
    // The earlier effect is copied out before it is replaced, because the wrapper still has to run
    // it. Taking one off frames() makes the first frame read signal_script[0].
    auto counts = frame.effect;
    frame.effect = [this, counts](CpuContext& c) {
        uint32_t r = counts(c);
        uint32_t f = frames() - 1;
        write32(c, kSignal, f < signal_script.size() ? signal_script[f] : signal_after);
        return r;
    };
}

}  // namespace recomp::test
