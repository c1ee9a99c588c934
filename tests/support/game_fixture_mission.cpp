/*
 * Writes the texts and switch tables that the mission code reads into guest memory. The table
 * entries are computed from the header's small mapping functions, so a test can call the same
 * functions to know which block an index reaches. The music table has its own method, which the
 * full set-up calls too.
 */
#include <string>

#include "support/game_fixture.h"
#include "support/game_fixture_mission.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test {

void GameTest::put_mission_music_table() {
    put_words(mission_data::kMusicTable, {0x419790, 0x419789, 0x419795, 0x41979a});
}

void GameTest::put_mission_data() {
    using namespace mission_data;
    put_text(kMissionPathFormat, std::string("%s") + kMissionExtension);
    put_text(kScriptPathFormat, shared_texts::kScriptPathFormatText);
    put_text(kNewSceneName, kNewScene);
    put_text(kNewResourceSet, kNewSet);
    put_text(kEmptyString, "");
    put_mission_music_table();

    for (uint32_t r = 0; r < 4; ++r) {
        // Some of these names lie only 8 bytes apart; "s0.spr" takes 7 with its NUL, so a longer
        // name could run into its neighbour.
        put_text(kSpriteNames[r], "s" + std::to_string(r) + ".spr");
        put_text(kPaletteNames[r], "p" + std::to_string(r) + ".bmp");
    }
    put_text(kSampleName, "hud.wav");

    put_text(shared_texts::kDefaultLabel, shared_texts::kDefaultLabelText);
    put_text(kTitlePrefix, kTitlePrefixText);
    const uint32_t terrain_texts[] = {0x4c18ac, 0x4c18a8, 0x4c18a4, 0x4c18a0, 0x4bfb18, 0x4c189c, 0x4c1898, 0x4c1894};
    for (uint32_t k = 0; k < 8; ++k) put_text(terrain_texts[k], terrain_text(static_cast<int>(k + 4)));
    put_text(0x4c1890, "hi");
    put_text(kNumberFormat, "%d");
    put_text(kViewLabelFormat, shared_texts::kCopyFormatText);

    const uint32_t terrain_blocks[11] = {0x41802f, 0x418039, 0x418043, 0x418052, 0x418063, 0x418074,
                                         0x418080, 0x418091, 0x4180a2, 0x4180ae, 0x4180bf};
    for (int t = 0; t <= 10; ++t) put32(0x418e3c + 4u * t, terrain_blocks[terrain_case(t) - 1]);
    const uint32_t mark_blocks[16] = {0x418254, 0x41825c, 0x418263, 0x41826b, 0x418274, 0x41827e, 0x418288, 0x418292,
                                      0x41829c, 0x4182a6, 0x4182b0, 0x4182b7, 0x4182be, 0x4182c5, 0x4182cc, 0x4182da};
    for (int i = 0; i < 16; ++i) put32(0x418e68 + 4u * i, mark_blocks[15 - i]);
    // Two reversals cancel out: mark 1 has action 1, so its byte is 15, and target entry 15 holds
    // mark_blocks[0]. Marks 16 to 100 get byte 0, which leads to the last block.
    for (int m = 1; m <= 100; ++m) write8(ctx, 0x418ea8 + m - 1u, static_cast<uint8_t>(16 - mark_action(m)));
    const uint32_t dot_blocks[4] = {0x41852a, 0x41852e, 0x418535, 0x41853c};
    for (int s = 0; s < 4; ++s) put32(0x418f0c + 4u * s, dot_blocks[side_dot_frame(s)]);
    const uint32_t shape_blocks[5] = {0x418b58, 0x418b5c, 0x418b63, 0x418b6a, 0x418b71};
    for (int d = 0; d < 8; ++d) put32(0x418f1c + 4u * d, shape_blocks[direction_shape(d)]);
}

}  // namespace recomp::test
