// The synthetic game's mission files (data directory 9): whole missions of our own in the game's file layout,
// a header followed by a small empty map, an empty entity table and empty world tables.
#include <string>
#include <vector>

#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

// The file layout: the header, then 23 bytes per map cell, the 200 entity records, the world globals, table B and
// table D.
constexpr size_t kHeaderSize = 0x360, kCellSize = 23;
constexpr size_t kBlocksAfterMap = 18200 + 724 + 9900 + 175000;
// The header's fields.
constexpr size_t kScriptName = 0x105, kSideStartPoints = 0x20a, kOptionA = 0x21a, kOptionB = 0x21e,
                 kMissionKind = 0x222, kCameraHeightLimit = 0x224, kSceneName = 0x244, kResourceSet = 0x349,
                 kScriptBlock = 0x353, kMapHeight = 0x357, kMapWidth = 0x35b, kMusicTrack = 0x35f;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void put_text(std::vector<uint8_t>& b, size_t at, std::string_view text) {
    for (char c : text) b[at++] = static_cast<uint8_t>(c);
}

// A whole mission file of a 6 x 5 map: everything but the header is zero.
std::vector<uint8_t> mission_file(const SyntheticMission& m) {
    constexpr uint32_t kHeight = 5, kWidth = 6;
    std::vector<uint8_t> b(kHeaderSize + kCellSize * kHeight * kWidth + kBlocksAfterMap, 0);
    put_text(b, kScriptName, "none");
    for (uint32_t side = 0; side < 4; ++side) put32(b, kSideStartPoints + 4 * side, 1000 + 500 * side);
    put32(b, kOptionA, 4);
    put32(b, kOptionB, 2);
    b[kMissionKind] = m.kind;
    put32(b, kCameraHeightLimit, 19200);
    put_text(b, kSceneName, "scene");
    put_text(b, kResourceSet, "syn");
    put32(b, kScriptBlock, 0xFFFFFFFFu);
    put32(b, kMapHeight, kHeight);
    put32(b, kMapWidth, kWidth);
    b[kMusicTrack] = 0x61;
    return b;
}

}  // namespace

const std::vector<SyntheticMission>& synthetic_missions() {
    // Kinds 1 and 5 are offered to a game of kind 3 with one side (rule A of the synthetic executable's table);
    // kind 2 is not. Names of the form "_C_nnn" take their titles from string table 4.
    static const std::vector<SyntheticMission> missions = {
        {"_C_101", 1, "Harbour raid"}, {"_C_102", 5, "Twin bridges"}, {"_C_103", 2, "Night convoy"},
        {"ridge", 1, ""},
    };
    return missions;
}

void add_mission_files(SyntheticGame& game) {
    for (const SyntheticMission& m : synthetic_missions()) game.add_file("dir9/" + m.stem + ".msn", mission_file(m));
    // A file the search finds whose header can't be read: shorter than a header.
    game.add_file("dir9/broken.msn", std::vector<uint8_t>(kHeaderSize / 2, 0x5a));
}

}  // namespace whole_run
