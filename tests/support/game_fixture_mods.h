// Fixture of the game adaptations' tests (tests/mods): a temporary game folder reached through the kernel's
// CreateFileA, a clock run by hand for the tick count and the frame pacing, the action table of the mission
// screen's dispatch and a counting double of the give-up notice it reaches.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/video/frame_pacing.h"
#include "support/game_fixture.h"
#include "support/temp_game_folder.h"

namespace recomp::test {

// The hand-run clock: now and the sleeps asked of it (a sleep moves now on).
struct HandClock {
    MonoClock::time_point now{std::chrono::seconds(1000)};
    std::vector<Nanos> sleeps;
};
HandClock& hand_clock();

namespace mods_at {
inline constexpr uint32_t kDataFileOpen = 0x4389e0, kDispatch = 0x453900, kLimiter = 0x47f2e0,
                          kMissionName = 0x45c200;
inline constexpr uint32_t kCreateFileASlot = 0x5255d4, kGetTickCountSlot = 0x525588;
// The game's limiter words.
inline constexpr uint32_t kLowRate = 0x522edc, kHighRate = 0x522ee0, kNow = 0x522ee4, kLastFrame = 0x522ee8,
                          kStatus = 0x522eec, kWaited = 0x522ef0;
// The dispatch's action table and the blocks it uses here: action 7 answers 6, action 9 gives up.
inline constexpr uint32_t kActionTable = 0x453cb0, kCode6Block = 0x453ad9, kGiveUpBlock = 0x453b3f;
inline constexpr uint32_t kGiveUpNotice = 0x4536e0;
}  // namespace mods_at

class ModsTest : public GameTest {
protected:
    ModsTest();
    ~ModsTest() override;

    // Opens a guest path through the table's entry at 0x4389e0; answers (eax, handle).
    std::pair<uint32_t, uint32_t> open(const std::string& guest_path);
    // All bytes of an open file, read from its start.
    std::vector<uint8_t> contents(uint32_t handle);
    bool in_memory(uint32_t handle);

    void set_setting(const std::string& key, uint64_t choice);

public:
    // The game's limiter reads its ticks through this slot: a count of its reads, answering `game_ticks`
    // and counting it on.
    static uint32_t game_tick_reads;
    static uint32_t game_ticks;
    // The give-up notice double's calls.
    static uint32_t give_up_notices;

protected:

    TempGameFolder folder{ctx};

private:
    PacingClock saved_clock_;
};

}  // namespace recomp::test
