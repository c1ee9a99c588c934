// The judging of a saved-game file before a load changes anything, and the reasons a load did not happen.
#include "sporewake/saved_games/saved_game_checks.h"

#include <algorithm>
#include <cstdio>

#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/mission/mission_module.h"
#include "sporewake/platform/platform_module.h"
#include "sporewake/saved_games/saved_games.h"
#include "sporewake/world/world_module.h"

namespace sporewake::saved {

using namespace recomp;

namespace {

// Why the last load did not happen, for the player's note.
struct LoadFailure {
    std::string why;
};

void refuse(CpuContext& ctx, uint32_t path, const char* reason) {
    fail_load(ctx, reason);
    say(ctx, path, std::string("refused: ") + reason);
}

int32_t i32_at(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// Reads count bytes of the open file into `into` through the buffer; false when a read fails or gives fewer
// bytes than it was asked for. The system's read answers success with what was there at the end of the file,
// so that a file cut after its size was taken would otherwise fill the rest from the buffer's stale bytes: the
// count the read gives is compared, as file_read itself does not.
bool read_into(CpuContext& ctx, uint32_t handle, uint32_t buffer, uint32_t count, std::vector<uint8_t>& into,
               uint32_t return_to) {
    GuestLocals done(ctx, 4);
    while (count > 0) {
        uint32_t n = std::min(count, kReadChunk);
        write32(ctx, done.at, 0);
        if (call_import(ctx, platform::kReadFileSlot, return_to, {handle, buffer, n, done.at, 0}) == 0 ||
            read32(ctx, done.at) != n)
            return false;
        for (uint32_t i = 0; i < n; ++i) into.push_back(read8(ctx, buffer + i));
        count -= n;
    }
    return true;
}

uint8_t u8_at(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at]; }

// The values of the file that pick the game's code or index its tables, each judged against what the game's
// own code writes there. The game itself loads whatever the file holds; a file of any other value is not one the
// game wrote, and its values would lead the game where it cannot go on (a current mode of no screen leaves every
// click and key without a handler). Answers the reason for refusing the file, or nullptr.
//
// The mode record: `requested` is 0 before the first request, else one of the codes the game's screens request
// (4 to 21); `current` is the mode of a screen (1 to 6, 8: no screen has mode 7); `previous` is one of those or
// the 0 that the first switch keeps. The progress record: the game kind is one of the four the new-game roads set
// (the end of a turn picks its code by kind - 1 from a table of four), and the side whose turn it is one of the
// four sides, the count of side slots (at most 4) that a turn in which no side could act leaves, or none (0xff).
// The turn state's phase is one of the turn screen's seven (0 to 6). A goal is one of the eight kinds, or the 8
// or 9 that a failed choice leaves. An entity in use (strength not 0) has one of the 100 entity types that the
// type table holds and the script's type command defines (its card byte is left alone: a type's default card is
// the script's own number, which nothing bounds).
constexpr uint32_t kCurrentSideField = progress::kCurrentSide - progress::kRecord, kLastGameKind = 4,
                   kSideSlotsMost = progress::kSides, kNoSide = progress::kNoSide;
constexpr uint32_t kTurnStateOffset = kProgressOffset + kProgressPart,
                   kTurnPhaseField = turn::kPhase - turn::kTurnState, kLastTurnPhase = turn::kPhases - 1;
constexpr uint32_t kEntityStoreOffset = kTurnStateOffset + kTurnStatePart;
constexpr int32_t kLastRequestCode = 21;
constexpr uint32_t kGoalBytes = 8, kLastGoal = 9;

bool screen_mode(int32_t mode) { return mode >= 1 && mode <= 8 && mode != 7; }

bool entities_hold(const std::vector<uint8_t>& bytes, size_t at, uint32_t records) {
    for (uint32_t r = 0; r < records; ++r, at += kEntitySize) {
        if (u8_at(bytes, at + entity::kStrength) == 0) continue;  // a free record
        if (u8_at(bytes, at + entity::kType) >= kEntityTypeCount) return false;
    }
    return true;
}

const char* values_refused(const std::vector<uint8_t>& bytes, uint32_t cells) {
    const size_t mode_record = kMissionOffset + kMissionFixedPart + kCellSize * cells;
    const size_t goals = mode_record + 12 + 109;
    int32_t requested = i32_at(bytes, mode_record), current = i32_at(bytes, mode_record + 4),
            previous = i32_at(bytes, mode_record + 8);
    if (requested < 0 || requested > kLastRequestCode || (requested > 0 && requested < 4) || !screen_mode(current) ||
        (previous != 0 && !screen_mode(previous)))
        return "its mode record names no screen of the game";
    uint8_t kind = u8_at(bytes, kProgressOffset + kGameKindField);
    uint8_t side = u8_at(bytes, kProgressOffset + kCurrentSideField);
    if (kind < 1 || kind > kLastGameKind || (side > kSideSlotsMost && side != kNoSide))
        return "its progress record names no game kind or side of the game";
    uint32_t phase = static_cast<uint32_t>(i32_at(bytes, kTurnStateOffset + kTurnPhaseField));
    if (phase > kLastTurnPhase) return "its turn state names no phase of the turn";
    for (uint32_t i = 0; i < kGoalBytes; ++i)
        if (u8_at(bytes, goals + i) > kLastGoal) return "its goals name no kind of goal";
    const size_t entity_table = kMissionOffset + kHeaderPart + kCellSize * cells;
    if (!entities_hold(bytes, kEntityStoreOffset, kEntityStorePart / kEntitySize) ||
        !entities_hold(bytes, entity_table, kEntityCount))
        return "its entities name no type of the game";
    return nullptr;
}

}  // namespace

bool version_accepted(uint32_t version_number, uint8_t kind, uint8_t version_byte) {
    return version_number < static_cast<uint32_t>(kVersionRuleFrom) || kind == kCampaign ||
           version_byte == version_number;
}


// One line on standard output: "saved game <path> <what>".
void say(CpuContext& ctx, uint32_t path, const std::string& what) {
    std::string line = "saved game " + read_guest_cstr(ctx, path) + " " + what + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void fail_load(CpuContext& ctx, const char* why) { ctx.host_state().group<LoadFailure>().why = why; }

bool read_acceptable(CpuContext& ctx, uint32_t handle, uint32_t path, std::vector<uint8_t>& bytes,
                     uint32_t return_to) {
    GuestLocals buffer(ctx, kReadChunk + 4);
    uint32_t size_word = buffer.at + kReadChunk;
    if (game_call(ctx, kFileSize, return_to, {handle, size_word}) == 0) {
        refuse(ctx, path, "its size cannot be read");
        return false;
    }
    uint32_t size = read32(ctx, size_word);
    if (size < kHeadBytes) {
        refuse(ctx, path, "the file is too short");
        return false;
    }
    if (!read_into(ctx, handle, buffer.at, kHeadBytes, bytes, return_to)) {
        refuse(ctx, path, "it cannot be read");
        return false;
    }

    const uint32_t header = buffer.at + kMissionOffset;
    int32_t height = read_i32(ctx, header + kMapHeightField);
    int32_t width = read_i32(ctx, header + kMapWidthField);
    uint64_t cells = height > 0 && width > 0 ? static_cast<uint64_t>(height) * static_cast<uint64_t>(width) : 0;
    if (cells == 0 || cells > kMaxCells) {
        refuse(ctx, path, "its map size is outside 1 to 1764 cells");
        return false;
    }
    const uint32_t whole = kMissionOffset + kMissionFixedPart + kCellSize * static_cast<uint32_t>(cells) + kTailParts;
    if (size < whole) {
        refuse(ctx, path, "the file is shorter than its parts");
        return false;
    }
    uint8_t kind = read8(ctx, buffer.at + kProgressOffset + kGameKindField);
    uint8_t version = read8(ctx, buffer.at + kProgressOffset + kVersionField);
    if (!version_accepted(read32(ctx, kVersionNumber), kind, version)) {
        refuse(ctx, path, "it was saved by another version of the game");
        return false;
    }
    if (!mission::mission_header_holds(ctx, header, size - kMissionOffset)) {
        refuse(ctx, path, "its mission header cannot be read");
        return false;
    }
    // The mission's read runs the script the header names from the mission folder: a mission without one (the
    // empty mission the set-up pages make when no mission is chosen) cannot be read back.
    if (read8(ctx, header + (mission::kScriptName - mission::kHeader)) == 0) {
        refuse(ctx, path, "its mission has no script");
        return false;
    }

    if (!read_into(ctx, handle, buffer.at, whole - kHeadBytes, bytes, return_to)) {
        refuse(ctx, path, "it cannot be read");
        return false;
    }
    // The world's part of the mission, behind its header, its cells and its entity table.
    const size_t world = kMissionOffset + kHeaderPart + kCellSize * cells + mission::kEntityBlockSize;
    auto count = [&](uint32_t global) { return i32_at(bytes, world + (global - kWorldBlock)); };
    if (!world_counts_hold(count(kTableBCount), count(kTableCCount), count(kTableDCount))) {
        refuse(ctx, path, "its world tables count more records than they hold");
        return false;
    }
    if (const char* reason = values_refused(bytes, static_cast<uint32_t>(cells))) {
        refuse(ctx, path, reason);
        return false;
    }
    return true;
}

std::string not_loaded_note(CpuContext& ctx) {
    const std::string& why = ctx.host_state().group<LoadFailure>().why;
    return "The saved game could not be loaded" + (why.empty() ? std::string(".") : ": " + why + ".");
}

}  // namespace sporewake::saved
