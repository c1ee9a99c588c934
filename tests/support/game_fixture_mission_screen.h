// Fixture for the mission screen's translations: recording doubles at every neighbour it calls (display,
// pictures, samples, saves, text, the view, head-up display and unit panel), a settable clock behind
// GetTickCount, and the screen's game data laid down with test values.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "support/game_fixture.h"

namespace recomp::test {

struct ScreenCall {
    uint32_t address;
    std::array<uint32_t, 12> args;
};

struct MissionScreenWorld {
    std::vector<ScreenCall> calls;
    std::map<uint32_t, uint32_t> results;  // what a recording double answers, by address (default 1)
    uint32_t tick = 5000;                   // what GetTickCount answers
    uint32_t failing_sample_format = 0;     // sound_sample_load fails for the sample of this name format
    uint32_t next_handle = 40;              // the handles tracked_alloc hands out
};
MissionScreenWorld& mission_screen_world();

class MissionScreenTest : public GameTest {
protected:
    MissionScreenTest();

    MissionScreenWorld& world() { return mission_screen_world(); }
    std::vector<ScreenCall> calls_to(uint32_t address) const;
    size_t count(uint32_t address) const { return calls_to(address).size(); }
    // The addresses of the recorded calls to any of the given addresses, in order.
    std::vector<uint32_t> order_of(std::initializer_list<uint32_t> addresses) const;
    void answer(uint32_t address, uint32_t value) { world().results[address] = value; }

    // screen3_main becomes a recording double: the frames the set-up draws are counted, not drawn.
    void record_frames();
    // The progress record's fields the screen reads.
    void put_progress(uint8_t kind, uint8_t turn, uint8_t side);
    // A held picture block of tracked handle `handle`: its pointer and shape words.
    void put_picture_block(uint32_t handle, uint32_t pixels, uint32_t width, uint32_t rows, uint32_t pitch);
};

// Test values of the screen's game data.
inline constexpr uint32_t kScreenSurface = 0x03000000, kScreenDisplayPitch = 2048;
inline constexpr uint32_t kScreenPicturePixels = 0x02000000;
inline constexpr uint32_t kScreenTimerLabel = 0x0e100000;  // what strtab_get answers
inline constexpr uint32_t kScreenFontBase = 7;             // bitmap_font_get (n) answers 7 + n
// The frame-rate doubles at 0x4b1200, 0x4b1208, 0x4b1210: scale, the "same tick" elapsed value, numerator.
inline constexpr double kScreenRateScale = 1.0, kScreenRateSameTick = 0.0, kScreenRateNumerator = 20000.0;

}  // namespace recomp::test
