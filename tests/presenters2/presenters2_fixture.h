// Fixture of the third group of event presenters: the second group's fixture, this group's sample names, and
// doubles of the effect neighbours they add (the first live effect's position, the effect signal).
#pragma once

#include <array>
#include <vector>

#include "support/event_presenter_fixture.h"
#include "support/game_fixture_presenters2.h"

namespace recomp::test {

class Presenters2Test : public EventPresenterTest {
protected:
    Presenters2Test();

    static constexpr uint32_t kSignal = 0x4fe63c, kVolumeSetting = 0x5129e4, kDetail = 0x512a00;
    // The position effects_first_active_position answers; none in use when `effect_alive` is false.
    std::array<int32_t, 3> effect_position{1000, 2000, 3000};
    bool effect_alive = true;
    // The effect signal that each frame leaves: the script's word for that frame, `signal_after` past its end.
    std::vector<uint32_t> signal_script;
    uint32_t signal_after = 1;
};

}  // namespace recomp::test
