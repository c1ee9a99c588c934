// The set-up page's mission list: the mission files of data directory 9 (or of the CD's copy of it) that suit
// the game kind and the number of sides, their titles in list box 0, and ten of them in text records 0 to 9.
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

constexpr uint32_t kFindFirstFileASlot = 0x5255ac, kFindNextFileASlot = 0x5255b0, kFindCloseSlot = 0x525594,
                   kSetCurrentDirectoryASlot = 0x525584;
constexpr uint32_t kMissionPattern = 0x4c3da8;
constexpr uint32_t kInvalidHandle = 0xFFFFFFFFu;
// WIN32_FIND_DATAA: the attribute word, and the file name of up to 260 bytes.
constexpr uint32_t kFindRecordSize = 320, kFindName = 44, kFindNameSize = 260, kDirectoryOnly = 16;
// The saved directory (260 bytes offered of 264), the path-then-title buffer, and a row's text.
constexpr uint32_t kDirectorySize = 264, kDirectoryOffered = 260, kTitleSize = 500, kRowSize = 264;
// A directory's path with a pattern or a file name behind it.
constexpr uint32_t kPathSize = 520;
// The mission list, and the rows it shows.
constexpr uint32_t kMissionList = 0, kRowsShown = 10;

// The rules by mission kind 1 to 5, through the game's table of block addresses.
constexpr uint32_t kRuleTable = 0x44d674, kRuleEntries = 5;
constexpr uint32_t kRuleA = 0x44d583, kRuleB = 0x44d596, kRuleC = 0x44d5bb, kNotListed = 0x44d5d6;
constexpr uint8_t kNetworkGame = 2, kComputerGame = 3, kComputerGame4 = 4;

bool listed(CpuContext& ctx, uint8_t kind, int32_t sides) {
    if (kind < 1 || kind > kRuleEntries) return false;
    uint32_t block = read32(ctx, kRuleTable + 4 * (kind - 1u));
    uint8_t game = read8(ctx, kGameKind);
    bool switch_1f0 = read32(ctx, kSetupWord1f0) != 0;
    switch (block) {
        case kRuleA: return game == kComputerGame && sides <= 1;
        case kRuleB: return (game == kComputerGame4 || game == kNetworkGame || sides > 1) && !switch_1f0;
        case kRuleC: return (game == kNetworkGame || sides > 1) && switch_1f0;
        case kNotListed: return false;
        default:
            fail("the mission list's rule table at " + hex8(kRuleTable) + " names " + hex8(block) +
                 ", which is no rule block");
    }
}

// The directory made current and the search started there; answers the search handle. The pattern and the
// files' paths carry the directory as well, since the window system keeps the game folder current.
uint32_t search_in(CpuContext& ctx, uint32_t directory, uint32_t find, uint32_t here) {
    call_import(ctx, kSetCurrentDirectoryASlot, here, {directory});
    GuestLocals pattern(ctx, kPathSize);
    copy_text_cut(ctx, pattern.at, directory, kPathSize);
    uint32_t length = guest_strlen(ctx, pattern.at);
    copy_text_cut(ctx, pattern.at + length, kMissionPattern, kPathSize - length);
    return call_import(ctx, kFindFirstFileASlot, here, {pattern.at, find});
}

// The search and the list's filling; answers the routine's result.
uint32_t fill(CpuContext& ctx, uint32_t here) {
    int32_t sides = static_cast<int32_t>(game_call(ctx, kProgressCountA, here));
    GuestLocals saved(ctx, kDirectorySize);
    GuestLocals find(ctx, kFindRecordSize);
    GuestLocals title(ctx, kTitleSize);
    GuestLocals stem(ctx, kFindNameSize);
    GuestLocals directory(ctx, kPathSize);
    GuestLocals file(ctx, kPathSize);
    write8(ctx, saved.at, 0);
    call_import(ctx, kGetCurrentDirectoryASlot, here, {kDirectoryOffered, saved.at});
    copy_text_cut(ctx, directory.at, game_call(ctx, kDataPath, here, {kMissionDataDirectory}), kPathSize);
    uint32_t search = search_in(ctx, directory.at, find.at, here);
    if (search == kInvalidHandle) {
        write8(ctx, title.at, 0);
        game_call(ctx, kCdPath, here, {title.at});
        write8(ctx, title.at + kTitleSize - 1, 0);
        uint32_t length = guest_strlen(ctx, title.at);
        copy_text_cut(ctx, title.at + length, game_call(ctx, kDataPath, here, {kMissionDataDirectory}),
                      kTitleSize - length);
        copy_text_cut(ctx, directory.at, title.at, kPathSize);
        search = search_in(ctx, directory.at, find.at, here);
        if (search == kInvalidHandle) {
            call_import(ctx, kSetCurrentDirectoryASlot, here, {saved.at});
            return 0;
        }
    }
    uint32_t directory_length = guest_strlen(ctx, directory.at);
    copy_text_cut(ctx, file.at, directory.at, kPathSize);
    game_call(ctx, kPanelListEmpty, here, {kMissionList});
    for (bool more = true; more;) {
        uint32_t name = find.at + kFindName;
        write8(ctx, name + kFindNameSize - 1, 0);  // a record the search filled to its end still ends
        copy_text_cut(ctx, file.at + directory_length, name, kPathSize - directory_length);
        if (read32(ctx, find.at) != kDirectoryOnly && game_call(ctx, kMissionHeaderPeek, here, {file.at}) != 0 &&
            listed(ctx, read8(ctx, kHeaderKind), sides)) {
            uint32_t length = copy_text_cut(ctx, stem.at, name, kFindNameSize);
            write8(ctx, stem.at + (length > 4 ? length - 4 : 0), 0);
            if (game_call(ctx, kMissionTitleText, here, {stem.at, title.at}) == 0) report(ctx, here, {});
            write8(ctx, title.at + kRowSize - 1, 0);
            if (game_call(ctx, kPanelListAdd, here, {kMissionList, title.at}) == 0) break;
        }
        more = call_import(ctx, kFindNextFileASlot, here, {search, find.at}) != 0;
    }
    call_import(ctx, kFindCloseSlot, here, {search});
    call_import(ctx, kSetCurrentDirectoryASlot, here, {saved.at});
    return 1;
}

}  // namespace

// int __cdecl menu_missions_fill(void): 1 when a search ran (list box 0 emptied and refilled), 0 when no mission
// file was found on the disk or on the CD (the list is left as it was). The current directory is restored.
//
// A file whose header cannot be read is passed over: its kind would be the previous file's. Titles are cut to
// the row buffer of menu_mission_rows_show, so a row read back always fits there. The current directory is set
// as the game sets it, but the search and the header reads name the directory themselves.
GUEST_FUNCTION(0x44d440, menu_missions_fill) { return_cdecl(ctx, fill(ctx, here)); }

// int __cdecl menu_mission_rows_show(int first): list rows first .. first + 9 into records 0 to 9 (a missing row
// shows empty, a '#' title without its first seven characters), then the ten records redrawn.
GUEST_FUNCTION(0x44d690, menu_mission_rows_show) {
    uint32_t first = arg(ctx, 0);
    {
        GuestLocals row(ctx, kRowSize);
        for (uint32_t r = 0; r < kRowsShown; ++r) {
            write8(ctx, row.at, 0);
            if (game_call(ctx, kPanelListRow, here, {kMissionList, first + r, row.at}) != 0) {
                write8(ctx, row.at + kRowSize - 1, 0);
                copy_text_cut(ctx, record_text(r), game_call(ctx, kMissionTextHelperA, here, {row.at}),
                              kRecordTextRoom);
            } else {
                write8(ctx, record_text(r), 0);
            }
        }
    }
    for (uint32_t r = 0; r < kRowsShown; ++r) game_call(ctx, kPanelScriptTextA, here, {r});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::menu
