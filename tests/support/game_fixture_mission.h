// The test values of the mission data's texts and switch tables, laid down by GameTest::put_mission_data()
// (game_fixture_mission.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::mission_data {

// Path formats: a mission file is "<path>.msn", a mission script "<path>.scr".
inline constexpr uint32_t kMissionPathFormat = 0x4c1808, kScriptPathFormat = shared_texts::kScriptPathFormat;
inline constexpr const char* kMissionExtension = ".msn";
inline constexpr const char* kScriptExtension = ".scr";
// A new mission's scene "scene" and resource set "syn"; the shared empty string.
inline constexpr uint32_t kNewSceneName = 0x4c197c, kNewResourceSet = 0x4c1978, kEmptyString = 0x4fa524;
inline constexpr const char* kNewScene = "scene";
inline constexpr const char* kNewSet = "syn";

// The music table (0x41980c): mode 1 plays the music and restarts the CD, mode 2 plays the music only, mode 3
// restarts the CD only, mode 4 does nothing.
inline constexpr uint32_t kMusicTable = 0x41980c;

// The overlay's files (the game's names lie 8 bytes apart): sprite sets "s<r>.spr", palettes "p<r>.bmp", the
// sample "hud.wav".
inline constexpr uint32_t kSpriteNames[4] = {0x4c17d4, 0x4c1764, 0x4c1754, 0x4c1744};
inline constexpr uint32_t kPaletteNames[4] = {0x4c1780, 0x4c175c, 0x4c174c, 0x4c173c};
inline constexpr uint32_t kSampleName = 0x4c1730;

// The labels: the default text "-", terrain case k's text (case 3's text is the title prefix "#"), the text of
// terrains above 10 "hi", the number format "%d", the map view's label format (the shared copy format "%s").
inline constexpr uint32_t kTitlePrefix = 0x4c18b0, kNumberFormat = 0x4c11cc, kViewLabelFormat = 0x4c12b4;
inline constexpr const char* kTitlePrefixText = "#";
// Terrain case k's text (k from 4 to 11): "t<k>", but the texts that other areas read too: case 5's is the main
// menu's version start, case 8's the text of the number 4.
inline std::string terrain_text(int k) {
    if (k == 5) return shared_texts::kVersionStartText;
    if (k == 8) return shared_texts::number_text_value(4);
    return "t" + std::to_string(k);
}

// The terrain switch (0x418e3c) runs backwards: terrain t takes case 11 - t (terrain 10 the first case).
inline constexpr int terrain_case(int terrain) { return 11 - terrain; }
// The mark switch (0x418ea8 into 0x418e68): mark m of 1 to 15 takes action m, every other mark action 16
// (nothing). The target table lists the blocks backwards.
inline constexpr int mark_action(int mark) { return mark >= 1 && mark <= 15 ? mark : 16; }
// The far-view side dots (0x418f0c) run backwards: side s shows frame 3 - s.
inline constexpr int side_dot_frame(int side) { return 3 - side; }
// The order shapes (0x418f1c): direction d has shape d mod 5.
inline constexpr int direction_shape(int d) { return d % 5; }

}  // namespace recomp::test::mission_data
