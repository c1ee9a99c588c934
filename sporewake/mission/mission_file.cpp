// The mission file: loading the mission the progress record names, reading and writing the whole mission through
// an open file, peeking at a header for the mission lists, creating the empty 40 x 40 mission and releasing it.
//
// A mission file is read only when it describes a mission the game can hold: its header's texts end inside their
// fields, its map has 1 to 1764 cells, and the file holds every block the header announces behind the position
// where the mission starts. Anything else fails with 0 before the map is read. Paths are formatted only when they
// fit the 264-byte buffers, and a mission name that names a drive, a root or a parent folder is refused.
#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/mission/mission_module.h"

namespace sporewake::mission {

using namespace recomp;

namespace {

constexpr uint32_t kMissionDirectory = 9;
constexpr uint32_t kMissionPathFormat = 0x4c1808, kScriptPathFormat = 0x4c18e0, kNewSceneName = 0x4c197c,
                   kNewResourceSet = 0x4c1978;
constexpr uint32_t kPathBufferSize = 264;
constexpr uint32_t kFirstMusicMode = 1, kLastMusicMode = 4;
constexpr uint32_t kEventVariable = 'A', kMissionReadEvent = 6;
constexpr uint32_t kNoScript = 0xFFFFFFFFu;

// The music actions of the modes 1 to 4: the table's entries are the addresses of these blocks.
constexpr uint32_t kMusicTable = 0x41980c, kMusicOnly = 0x419789, kMusicAndCd = 0x419790, kCdOnly = 0x419795,
                   kNoMusic = 0x41979a;

// The values of a new mission's header.
constexpr uint32_t kNewMapSize = 40, kNewMissionKind = 2, kNewCameraHeightLimit = 19200, kNewMusicTrack = 0x61;

bool texts_equal(const CpuContext& ctx, uint32_t a, uint32_t b, uint32_t limit) {
    for (uint32_t i = 0; i < limit; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
    return false;
}

// A mission name that stays inside the mission folder: no drive, no root, no parent folder.
bool name_stays_inside(const CpuContext& ctx, uint32_t name, uint32_t length) {
    if (length == 0) return true;
    uint8_t first = read8(ctx, name);
    if (first == '\\' || first == '/') return false;
    uint32_t component = 0;  // length of the current path component
    bool only_dots = true;
    for (uint32_t i = 0; i <= length; ++i) {
        uint8_t c = i < length ? read8(ctx, name + i) : 0;
        if (c == ':') return false;
        if (c == '\\' || c == '/' || c == 0) {
            if (component >= 2 && only_dots) return false;
            component = 0;
            only_dots = true;
            continue;
        }
        ++component;
        if (c != '.') only_dots = false;
    }
    return true;
}

// wsprintfA of the format and one text into buffer, when the result surely fits kPathBufferSize bytes (the
// format's own length plus the text's bounds it). Answers false without writing otherwise.
bool format_path(CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t format, uint32_t text) {
    uint32_t bound = bounded_length(ctx, format, kPathBufferSize) + bounded_length(ctx, text, kPathBufferSize);
    if (bound >= kPathBufferSize) return false;
    call_crt(ctx, kWsprintfASlot, return_to, {buffer, format, text});
    return true;
}

// The path of a file of the mission folder, formatted into buffer; false after a report when it does not fit.
bool mission_folder_path(CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t format, uint32_t name) {
    if (bounded_length(ctx, name, kPathBufferSize) + bounded_length(ctx, format, kPathBufferSize) >=
        kPathBufferSize) {
        mission_report(ctx, return_to);
        return false;
    }
    uint32_t dir_path = call_cdecl_at(ctx, kDataPathFmt, return_to, {kMissionDirectory, name});
    if (!format_path(ctx, return_to, buffer, format, dir_path)) {
        mission_report(ctx, return_to);
        return false;
    }
    return true;
}

void close_file(CpuContext& ctx, uint32_t return_to, uint32_t handle) {
    call_cdecl_at(ctx, kCloseFileHandle, return_to, {handle});
}

// The bytes of the file behind its current position; false when the file cannot tell.
bool bytes_left(CpuContext& ctx, uint32_t return_to, uint32_t handle, uint64_t& left) {
    GuestLocals size(ctx, 4);
    if (call_cdecl_at(ctx, kFileSize, return_to, {handle, size.at}) == 0) return false;
    uint32_t position = call_cdecl_at(ctx, kFileSeekRelative, return_to, {handle, 0});
    if (position == 0xFFFFFFFFu || position > read32(ctx, size.at)) return false;
    left = read32(ctx, size.at) - position;
    return true;
}

// Clears the world before a mission is read or created; the results are not looked at.
void reset_world(CpuContext& ctx, uint32_t return_to) {
    for (uint32_t step : {kTableDClear, kTableAInit, kTableBClear, kTableCClear, kTableEOp})
        call_cdecl_at(ctx, step, return_to, {});
}

void restart_cd(CpuContext& ctx, uint32_t return_to) {
    uint32_t state = call_cdecl_at(ctx, kCdDeviceState, return_to, {});
    if (state == 1 || state == 2) call_cdecl_at(ctx, kCdStop, return_to, {});
    if (call_cdecl_at(ctx, kCdOpen, return_to, {}) != 0) call_cdecl_at(ctx, kCdPlayTrack, return_to, {});
}

// The music action the game's table gives the mode: the mission's music, a restart of the CD, both or neither.
struct MusicAction {
    bool music = false, cd = false;
};
MusicAction music_action(const CpuContext& ctx, uint32_t mode) {
    if (mode < kFirstMusicMode || mode > kLastMusicMode) return {};
    switch (read32(ctx, kMusicTable + 4 * (mode - kFirstMusicMode))) {
        case kMusicOnly: return {true, false};
        case kMusicAndCd: return {true, true};
        case kCdOnly: return {false, true};
        case kNoMusic: return {};
        default: fail("the music table at 0x41980c jumps outside its four blocks");
    }
}

void start_music(CpuContext& ctx, uint32_t return_to, uint32_t mode) {
    const MusicAction action = music_action(ctx, mode);
    if (action.music) call_cdecl_at(ctx, kMusicCall, return_to, {read8(ctx, kMusicTrack)});
    if (action.cd) restart_cd(ctx, return_to);
}

}  // namespace

void start_read_music(CpuContext& ctx, uint32_t return_to, uint32_t mode) { start_music(ctx, return_to, mode); }

uint32_t bounded_length(const CpuContext& ctx, uint32_t address, uint32_t limit) {
    for (uint32_t i = 0; i < limit; ++i)
        if (read8(ctx, address + i) == 0) return i;
    return limit;
}

bool mission_header_holds(const CpuContext& ctx, uint32_t header, uint64_t left) {
    auto field = [&](uint32_t at) { return header + (at - kHeader); };
    for (uint32_t text : {kNextMission, kScriptName, kSceneName})
        if (bounded_length(ctx, field(text), kNameFieldSize) == kNameFieldSize) return false;
    if (bounded_length(ctx, field(kResourceSet), kResourceSetSize) == kResourceSetSize) return false;
    int32_t height = read_i32(ctx, field(kMapHeight)), width = read_i32(ctx, field(kMapWidth));
    if (height <= 0 || width <= 0) return false;
    uint64_t cells = static_cast<uint64_t>(height) * static_cast<uint64_t>(width);
    if (cells > kMaxCells) return false;
    return left >= kHeaderSize + kCellSize * cells + kBlocksAfterMap;
}

// int __cdecl mission_file_load(int mode): the mission the progress record names, or a new one for no name.
GUEST_FUNCTION(0x417bd0, mission_file_load) {
    uint32_t mode = arg(ctx, 0);
    if (read32(ctx, kMissionLoaded) != 0) return return_cdecl(ctx, 1);
    uint32_t name_length = bounded_length(ctx, kProgressMissionName, kNameFieldSize);
    if (name_length < kNameFieldSize && texts_equal(ctx, kProgressMissionName, kEmptyString, kNameFieldSize)) {
        uint32_t created = call_cdecl_at(ctx, 0x4198e0, here, {});
        return return_cdecl(ctx, created != 0 ? 1 : 0);
    }
    if (name_length == kNameFieldSize || !name_stays_inside(ctx, kProgressMissionName, name_length)) {
        mission_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    uint32_t result = 0;
    {
        GuestLocals locals(ctx, 4 + kPathBufferSize);
        const uint32_t handle = locals.at, path = locals.at + 4;
        if (mission_folder_path(ctx, here, path, kMissionPathFormat, kProgressMissionName) &&
            call_cdecl_at(ctx, kDataFileOpen, here, {handle, path}) != 0) {
            uint32_t file = read32(ctx, handle);
            if (call_cdecl_at(ctx, 0x4195a0, here, {file, mode}) == 0) {
                close_file(ctx, here, file);
            } else {
                close_file(ctx, here, file);
                call_cdecl_at(ctx, kEntitySideStatusCheck, here, {});
                call_cdecl_at(ctx, kMapMarksResetFull, here, {});
                result = 1;
            }
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl mission_unload(void)
GUEST_FUNCTION(0x417d30, mission_unload) {
    if (read32(ctx, kMissionLoaded) == 0) return return_cdecl(ctx, 1);
    write32(ctx, kMissionLoaded, 0);
    call_cdecl_at(ctx, kCdStop, here, {});
    for (uint32_t release : {kEngineCloseIfOpen, kMapFree, kWorldListOp, kEntityTableClose, kEffectsReleaseSamples}) {
        uint32_t ok = call_cdecl_at(ctx, release, here, {});
        if (ok == 0 && release != kWorldListOp) mission_report(ctx, here);
    }
    uint32_t script = read32(ctx, kScriptBlock);
    if (script != kNoScript && call_cdecl_at(ctx, kTrackedFree, here, {script}) == 0) mission_report(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_header_peek(const char* path): the header of a mission file, for the mission lists.
GUEST_FUNCTION(0x419520, mission_header_peek) {
    uint32_t path = arg(ctx, 0);
    uint32_t result = 0;
    {
        GuestLocals handle(ctx, 4);
        if (call_cdecl_at(ctx, kDataFileOpen, here, {handle.at, path}) != 0) {
            uint32_t file = read32(ctx, handle.at);
            uint64_t left = 0;
            if (!bytes_left(ctx, here, file, left) || left < kHeaderSize) {
                mission_report(ctx, here);
            } else if (call_cdecl_at(ctx, kFileRead, here, {file, kHeader, kHeaderSize}) == 0) {
                mission_report(ctx, here);
            } else {
                result = 1;
            }
            close_file(ctx, here, file);
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl mission_header_read(u32 handle, int mode): the whole mission from the file's position on, then
// its script, run for the event of a freshly read mission, and the music the mode asks for.
GUEST_FUNCTION(0x4195a0, mission_header_read) {
    uint32_t file = arg(ctx, 0), mode = arg(ctx, 1);
    auto fail_read = [&]() {
        mission_report(ctx, here);
        return_cdecl(ctx, 0);
    };
    write32(ctx, kMissionLoaded, 1);
    reset_world(ctx, here);
    call_cdecl_at(ctx, kEffectsClear, here, {});
    uint64_t left = 0;
    if (!bytes_left(ctx, here, file, left)) return fail_read();
    if (call_cdecl_at(ctx, kFileRead, here, {file, kHeader, kHeaderSize}) == 0) return fail_read();
    if (!mission_header_holds(ctx, kHeader, left)) return fail_read();
    if (call_cdecl_at(ctx, kEngineSetupA, here, {kResourceSet, kScriptName}) == 0) return fail_read();
    for (uint32_t block : {kMapRead, kEntityTableRead, kWorldLoad})
        if (call_cdecl_at(ctx, block, here, {file}) == 0) return fail_read();
    bool script_loaded = false;
    {
        GuestLocals path(ctx, kPathBufferSize);
        script_loaded = mission_folder_path(ctx, here, path.at, kScriptPathFormat, kScriptName) &&
                        call_cdecl_at(ctx, kGameScriptLoad, here, {kScriptBlock, path.at}) != 0;
    }
    if (!script_loaded) return fail_read();
    call_cdecl_at(ctx, kProgressMessageClear, here, {});
    call_cdecl_at(ctx, kGameScriptSetVariable, here, {kEventVariable, kMissionReadEvent});
    if (call_cdecl_at(ctx, kGameScriptRun, here, {read32(ctx, kScriptBlock)}) == 0) return fail_read();
    start_music(ctx, here, mode);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_file_write(u32 handle): header, map, entities and world, in file order.
GUEST_FUNCTION(0x419820, mission_file_write) {
    uint32_t file = arg(ctx, 0);
    if (call_cdecl_at(ctx, kFileWrite, here, {file, kHeader, kHeaderSize}) == 0) {
        mission_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    for (uint32_t block : {kMapWrite, kEntityTableWrite, kWorldPartWrite}) {
        if (call_cdecl_at(ctx, block, here, {file}) == 0) {
            mission_report(ctx, here);
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl mission_create_new(void): the empty 40 x 40 mission, without a script.
GUEST_FUNCTION(0x4198e0, mission_create_new) {
    write32(ctx, kMapHeight, kNewMapSize);
    write32(ctx, kMapWidth, kNewMapSize);
    copy_text_cut(ctx, kScriptName, kEmptyString, kNameFieldSize);
    write32(ctx, kScriptBlock, kNoScript);
    write32(ctx, kMissionLoaded, 1);
    copy_text_cut(ctx, kSceneName, kNewSceneName, kNameFieldSize);
    write8(ctx, kMissionKind, kNewMissionKind);
    write32(ctx, kCameraHeightLimit, kNewCameraHeightLimit);
    write8(ctx, kUnitScreenView, 0);
    copy_text_cut(ctx, kResourceSet, kNewResourceSet, kResourceSetSize);
    write8(ctx, kMusicTrack, kNewMusicTrack);
    reset_world(ctx, here);
    for (uint32_t step : {kEngineSetupA, kEntityTableOpen, kMapCreate}) {
        uint32_t ok = step == kEngineSetupA ? call_cdecl_at(ctx, step, here, {kResourceSet, kSceneName})
                                            : call_cdecl_at(ctx, step, here, {});
        if (ok == 0) {
            mission_report(ctx, here);
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission
