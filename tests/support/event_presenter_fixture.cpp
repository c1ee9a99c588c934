#include "support/event_presenter_fixture.h"

namespace recomp::test {

EventPresenterTest::EventPresenterTest() {
    presenter_neighbours();
    presenters_data::put_presenters_data(ctx);
    put32(kActiveEffects, 0);
    stand_in<0x4176c0>("sample_load", 5).text_arg = 1;
    plan(0x4176c0).effect = [this](CpuContext& c) {
        // Written before the search, so a full set of slots leaves -1 behind with the answer 0.
        write32(c, arg(c, 0), 0xFFFFFFFFu);
        for (uint32_t i = 0; i < slot_busy.size(); ++i)
            if (!slot_busy[i]) {
                slot_busy[i] = true;
                write32(c, arg(c, 0), i);
                return 1u;
            }
        return 0u;
    };
    stand_in<0x417710>("sample_play", 2).effect = [this](CpuContext& c) {
        uint32_t h = arg(c, 0);
        return h < slot_busy.size() && slot_busy[h] ? 1u : 0u;
    };
    stand_in<0x417750>("sample_free", 1).effect = [this](CpuContext& c) {
        uint32_t h = arg(c, 0);
        if (h >= slot_busy.size() || !slot_busy[h]) return 0u;
        slot_busy[h] = false;
        return 1u;
    };
    stand_in<0x40b6f0>("run_frame", 0).effect = [this](CpuContext& c) {
        uint32_t f = frames() - 1;  // this frame's number, its call already listed
        if (on_frame) on_frame(f);
        // Written after the hook, which can thus still change this frame's script entry, but not
        // the count itself.
        write32(c, kActiveEffects, f < effect_script.size() ? effect_script[f] : 0);
        return 1u;
    };
}

uint32_t EventPresenterTest::busy_slots() const {
    uint32_t n = 0;
    for (bool b : slot_busy) n += b ? 1 : 0;
    return n;
}

}  // namespace recomp::test
