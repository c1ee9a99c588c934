// Fixture of the second group of event presenters: the first presenters' fixture, this group's game data, a model
// of the twenty sample slots behind the checked sample calls, and a run_frame that follows a script of active
// effect counts.
#pragma once

#include <array>
#include <vector>

#include "support/presenter_fixture.h"
#include "support/game_fixture_presenters.h"

namespace recomp::test {

class EventPresenterTest : public PresenterTest {
protected:
    EventPresenterTest();

    // The sample slots: a load takes the first free one (handle -1 when all are busy), a release frees it.
    std::array<bool, 20> slot_busy{};
    uint32_t busy_slots() const;

    // The active effect count that each frame leaves (0 after the script's end), and a hook run in every frame.
    std::vector<uint32_t> effect_script;
    std::function<void(uint32_t frame)> on_frame;
    static constexpr uint32_t kActiveEffects = 0x4fe640;
    static constexpr uint32_t kViewMode = 0x4fae80;
};

}  // namespace recomp::test
