// The saved-game file: one file per slot in data directory 6 with the slot's text and eight state records, each
// written and read by its owner. The file name, saving, loading, and the discard of the mission screen's slot 32.
//
// A save is written to a file beside the slot's file and takes its place only when every part is written,
// flushed to the disk and the file closed without an error, so a failed save leaves the old file as it was. A
// load looks at the file before it changes any record: the file must hold all the parts its map size asks for,
// and its progress record must pass the version rule; anything else is refused with one line naming the file and
// the reason. What a load then changes is kept aside first, so a file that breaks in a later part leaves the game
// being played as it was.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"
#include "sporewake/saved_games/saved_games.h"

namespace sporewake::saved {
namespace {

// Game data: the name prefixes, the name formats by use, the slot text's format.
constexpr uint32_t kPrefix = 0x4c5e58, kPrefixAddOn = 0x4c5e60, kNameFormat = 0x4c5e24, kNameFormatLoad = 0x4c5e30,
                   kNameFormatSides = 0x4c5e40, kTextFormat = 0x4c12b4;
constexpr uint32_t kSavedGameDirectory = 6, kNameBufferSize = 260, kPathBufferSize = 264;
constexpr uint32_t kMissionKindSavedGame = 4, kDiscardedSlot = 32;
constexpr int32_t kVersionRuleFrom = 150;
constexpr uint8_t kCampaign = 1;

// The file's parts as save_game writes them.
constexpr uint32_t kTextPart = 261, kProgressPart = 720, kTurnStatePart = 1100, kEntityStorePart = 5460,
                   kHeaderPart = 864, kCellSize = 23, kMissionFixedPart = 204688, kTailParts = 12 + 109 + 28;
constexpr uint32_t kProgressOffset = kTextPart, kMissionOffset = kTextPart + kProgressPart + kTurnStatePart +
                                                                    kEntityStorePart;
// Everything up to the end of the mission header: enough to judge the file.
constexpr uint32_t kHeadBytes = kMissionOffset + kHeaderPart;
constexpr uint32_t kMapHeightField = 0x357, kMapWidthField = 0x35b, kMaxCells = 1764;
constexpr uint32_t kGameKindField = 0x1d0, kVersionField = 0x1d2;
// A save is written under the slot file's name with this ending, then renamed.
constexpr char kPendingEnding[] = ".new";

// The records a load writes outside the mission, each a plain image: the slot text, the progress record, the turn
// state, the whole entity store (its read clears all of it), the mode record, the script state and the box state.
struct Record {
    uint32_t address, size;
};
constexpr uint32_t kTurnState = 0x5229d0, kEntityStore = 0x51f2a0, kEntityStoreSize = 5 * 2821,
                   kModeRecord = 0x4fea50, kScriptState = 0x50b850, kMisboxState = 0x512590;
constexpr Record kPlainRecords[] = {
    {kSavedGameText, kSavedGameTextSize}, {kProgress, kProgressPart},     {kTurnState, kTurnStatePart},
    {kEntityStore, kEntityStoreSize},     {kModeRecord, 12},              {kScriptState, 109},
    {kMisboxState, 28},
};
// The mission header and the word that says a mission is loaded.
constexpr uint32_t kMissionHeader = 0x4fced0, kMissionLoaded = 0x4fd230;

bool version_accepted(uint32_t version_number, uint8_t kind, uint8_t version_byte) {
    return version_number < static_cast<uint32_t>(kVersionRuleFrom) || kind == kCampaign ||
           version_byte == version_number;
}

uint32_t close_file(CpuContext& ctx, uint32_t handle, uint32_t return_to) {
    return call_import(ctx, kCloseHandleSlot, return_to, {handle});
}

// The slot file's path into a buffer of kPathBufferSize bytes; false when the path does not fit with the
// pending ending behind it.
bool slot_path(CpuContext& ctx, uint32_t slot, uint32_t path, uint32_t return_to) {
    GuestLocals name(ctx, kNameBufferSize);
    game_call(ctx, kFileName, return_to, {slot, name.at});
    uint32_t built = game_call(ctx, kDataPathFmt, return_to, {kSavedGameDirectory, name.at});
    if (text_length(ctx, built, kPathBufferSize) + sizeof kPendingEnding > kPathBufferSize) return false;
    copy_text_cut(ctx, path, built, kPathBufferSize);
    return true;
}

// A kernel service that the game does not import, called by name.
uint32_t kernel_call(CpuContext& ctx, const char* name, std::initializer_list<uint32_t> args, uint32_t return_to) {
    GuestFn service = resolve_host_import("kernel32.dll", name);
    if (service == nullptr)
        fail(std::string("saved games need kernel32.dll!") + name + ", which the runtime doesn't have yet");
    push_args(ctx, args);
    push32(ctx, return_to);
    service(ctx);
    return ctx.eax;
}

// MoveFileA of the kernel: from replaces to. The runtime's MoveFileA renames over an existing file that may be
// written (Windows' own would refuse it), which the save relies on.
uint32_t move_file(CpuContext& ctx, uint32_t from, uint32_t to, uint32_t return_to) {
    return kernel_call(ctx, "MoveFileA", {from, to}, return_to);
}

// FlushFileBuffers of the kernel: the file's data on the disk before its name replaces the slot file's.
uint32_t flush_file(CpuContext& ctx, uint32_t handle, uint32_t return_to) {
    return kernel_call(ctx, "FlushFileBuffers", {handle}, return_to);
}

bool write_parts(CpuContext& ctx, uint32_t handle, uint32_t return_to) {
    for (uint32_t writer : {kWriteText, kProgressWrite, kTurnStateWrite, kEntityStoreWrite, kMissionFileWrite,
                            kModeStateWrite, kScriptStateWrite, kMisboxStateWrite})
        if (game_call(ctx, writer, return_to, {handle}) == 0) return false;
    return true;
}

bool save(CpuContext& ctx, uint32_t slot, uint32_t return_to) {
    game_call(ctx, kWorldListOp, return_to);
    write32(ctx, slot_record(slot), 1);
    GuestLocals paths(ctx, 2 * kPathBufferSize + 4);
    uint32_t path = paths.at, pending = paths.at + kPathBufferSize, handle = paths.at + 2 * kPathBufferSize;
    if (!slot_path(ctx, slot, path, return_to)) return false;
    format_into(ctx, return_to, kSavedGameText, kSavedGameTextSize, kTextFormat, {slot_label(slot)});

    copy_text_cut(ctx, pending, path, kPathBufferSize);
    write_guest_cstr(ctx, pending + text_length(ctx, pending, kPathBufferSize), kPendingEnding);
    game_call(ctx, kFileDelete, return_to, {pending});  // what an interrupted save left
    if (game_call(ctx, kFileOpenWrite, return_to, {handle, pending}) == 0) return false;
    uint32_t file = read32(ctx, handle);
    bool written = write_parts(ctx, file, return_to) && flush_file(ctx, file, return_to) != 0;
    // A close can report a write the file system had deferred: the file is then not whole.
    bool closed = close_file(ctx, file, return_to) != 0;
    if (!written || !closed || move_file(ctx, pending, path, return_to) == 0) {
        game_call(ctx, kFileDelete, return_to, {pending});
        return false;
    }
    return true;
}

// One line on standard output: "saved game <path> <what>".
void say(CpuContext& ctx, uint32_t path, const std::string& what) {
    std::string line = "saved game " + read_guest_cstr(ctx, path) + " " + what + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void refuse(CpuContext& ctx, uint32_t path, const char* reason) { say(ctx, path, std::string("refused: ") + reason); }

// Reads the head of the open file and judges the whole file by it; the file is back at its start afterwards.
// False after a line naming the reason, or when the file cannot be read.
bool file_acceptable(CpuContext& ctx, uint32_t handle, uint32_t path, uint32_t return_to) {
    GuestLocals head(ctx, kHeadBytes + 4);
    uint32_t size_word = head.at + kHeadBytes;
    if (game_call(ctx, kFileSize, return_to, {handle, size_word}) == 0) {
        refuse(ctx, path, "its size cannot be read");
        return false;
    }
    uint32_t size = read32(ctx, size_word);
    if (size < kHeadBytes) {
        refuse(ctx, path, "the file is too short");
        return false;
    }
    if (game_call(ctx, kFileRead, return_to, {handle, head.at, kHeadBytes}) == 0) return false;
    game_call(ctx, kFileSeekRelative, return_to, {handle, static_cast<uint32_t>(-static_cast<int32_t>(kHeadBytes))});

    int32_t height = read_i32(ctx, head.at + kMissionOffset + kMapHeightField);
    int32_t width = read_i32(ctx, head.at + kMissionOffset + kMapWidthField);
    uint64_t cells = height > 0 && width > 0 ? static_cast<uint64_t>(height) * static_cast<uint64_t>(width) : 0;
    if (cells == 0 || cells > kMaxCells) {
        refuse(ctx, path, "its map size is outside 1 to 1764 cells");
        return false;
    }
    if (size < kMissionOffset + kMissionFixedPart + kCellSize * cells + kTailParts) {
        refuse(ctx, path, "the file is shorter than its parts");
        return false;
    }
    uint8_t kind = read8(ctx, head.at + kProgressOffset + kGameKindField);
    uint8_t version = read8(ctx, head.at + kProgressOffset + kVersionField);
    if (!version_accepted(read32(ctx, kVersionNumber), kind, version)) {
        refuse(ctx, path, "it was saved by another version of the game");
        return false;
    }
    return true;
}

// The game being played as a load finds it: the plain records as bytes, and a loaded mission as the save writes
// it, in a file in memory (the mission's blocks and engine set-up are released by the load and can only be made
// again by reading it back).
struct KeptGame {
    std::vector<std::vector<uint8_t>> records;
    std::vector<uint8_t> header;
    bool mission_loaded = false;
    uint32_t mission = kInvalidHandle;  // the in-memory file, when the mission could be written
};

std::vector<uint8_t> bytes_at(const CpuContext& ctx, uint32_t address, uint32_t size) {
    std::vector<uint8_t> out(size);
    for (uint32_t i = 0; i < size; ++i) out[i] = read8(ctx, address + i);
    return out;
}

void put_bytes(CpuContext& ctx, uint32_t address, const std::vector<uint8_t>& bytes) {
    for (uint32_t i = 0; i < bytes.size(); ++i) write8(ctx, address + i, bytes[i]);
}

KeptGame keep_game(CpuContext& ctx, uint32_t return_to) {
    KeptGame kept;
    for (const Record& r : kPlainRecords) kept.records.push_back(bytes_at(ctx, r.address, r.size));
    kept.header = bytes_at(ctx, kMissionHeader, kHeaderPart);
    kept.mission_loaded = read32(ctx, kMissionLoaded) != 0;
    if (kept.mission_loaded) {
        kept.mission = open_memory_file(ctx, "kept mission", {});
        if (game_call(ctx, kMissionFileWrite, return_to, {kept.mission}) == 0) {
            close_file(ctx, kept.mission, return_to);
            kept.mission = kInvalidHandle;
        }
    }
    return kept;
}

// Puts the kept game back after a load that failed: the mission read again from its copy when the load had
// released it, then every plain record. False when the mission could not be read again (it is then released).
bool put_back(CpuContext& ctx, KeptGame& kept, bool mission_released, uint32_t return_to) {
    bool whole = true;
    if (mission_released) {
        game_call(ctx, kMissionUnload, return_to);  // what the failed load had read of its mission
        if (kept.mission_loaded) {
            GuestFile* copy = kept.mission == kInvalidHandle ? nullptr : find_guest_file(ctx, kept.mission);
            if (copy != nullptr) copy->position = 0;
            whole = copy != nullptr &&
                    game_call(ctx, kMissionHeaderRead, return_to, {kept.mission, kMissionKindSavedGame}) != 0;
            if (!whole) game_call(ctx, kMissionUnload, return_to);
        } else {
            put_bytes(ctx, kMissionHeader, kept.header);
        }
    }
    for (size_t i = 0; i < std::size(kPlainRecords); ++i) put_bytes(ctx, kPlainRecords[i].address, kept.records[i]);
    return whole;
}

// The parts in file order; mission_released is set once the current mission has been released for the file's.
bool read_parts(CpuContext& ctx, uint32_t handle, bool& mission_released, uint32_t return_to) {
    if (game_call(ctx, kReadText, return_to, {handle}) == 0) return false;
    if (game_call(ctx, kProgressRead, return_to, {handle}) == 0) return false;
    if (!version_accepted(read32(ctx, kVersionNumber), read8(ctx, kGameKind), read8(ctx, kVersionByte)))
        return false;
    if (game_call(ctx, kTurnStateRead, return_to, {handle}) == 0) return false;
    if (game_call(ctx, kEntityStoreRead, return_to, {handle}) == 0) return false;
    game_call(ctx, kMissionUnload, return_to);
    mission_released = true;
    if (game_call(ctx, kMissionHeaderRead, return_to, {handle, kMissionKindSavedGame}) == 0) return false;
    for (uint32_t reader : {kModeStateRead, kScriptStateRead, kMisboxStateRead})
        if (game_call(ctx, reader, return_to, {handle}) == 0) return false;
    return game_call(ctx, kEntityRuleB, return_to, {read8(ctx, kOwnSide)}) != 0;
}

bool load(CpuContext& ctx, uint32_t slot, uint32_t return_to) {
    GuestLocals locals(ctx, kPathBufferSize + 4);
    uint32_t path = locals.at, handle = locals.at + kPathBufferSize;
    if (!slot_path(ctx, slot, path, return_to)) return false;
    if (game_call(ctx, kDataFileExists, return_to, {path}) == 0) return false;
    if (game_call(ctx, kFileOpenReadPlain, return_to, {handle, path}) == 0) return false;
    uint32_t file = read32(ctx, handle);
    bool loaded = false;
    if (file_acceptable(ctx, file, path, return_to)) {
        KeptGame kept = keep_game(ctx, return_to);
        bool mission_released = false;
        loaded = read_parts(ctx, file, mission_released, return_to);
        if (!loaded) {
            bool whole = put_back(ctx, kept, mission_released, return_to);
            say(ctx, path, whole ? "failed part-way; the game before the load is back"
                                 : "failed part-way; the game before the load is back without its mission, which "
                                   "could not be read again");
        }
        if (kept.mission != kInvalidHandle) close_file(ctx, kept.mission, return_to);
    }
    close_file(ctx, file, return_to);
    return loaded;
}

bool slot_in_table(int32_t slot) { return slot >= 0 && slot < static_cast<int32_t>(kSlotCount); }

}  // namespace

uint32_t format_into(CpuContext& ctx, uint32_t return_to, uint32_t destination, uint32_t size, uint32_t format,
                     std::initializer_list<uint32_t> values) {
    return sporewake::format_text_cut(ctx, return_to, destination, size, format, values);
}

// int __cdecl saved_game_file_name(int slot, char* destination): the slot's file name by the add-on flag and the
// screen's use, cut to the 260 bytes the callers give. Answers its length.
GUEST_FUNCTION(0x449340, saved_game_file_name) {
    int32_t slot = arg_i32(ctx, 0);
    uint32_t destination = arg(ctx, 1);
    int32_t mode = read_i32(ctx, kMode);
    uint32_t format = mode == 2 || mode == 3 ? kNameFormatLoad : mode == 4 ? kNameFormatSides : kNameFormat;
    GuestLocals prefix(ctx, kNameBufferSize);
    format_into(ctx, here, prefix.at, kNameBufferSize, read32(ctx, kAddOnFlag) == 1 ? kPrefixAddOn : kPrefix, {});
    return_cdecl(ctx, format_into(ctx, here, destination, kNameBufferSize, format,
                                  {prefix.at, static_cast<uint32_t>(slot)}));
}

// int __cdecl saved_game_write_text(HANDLE file): all 261 bytes of the slot text.
GUEST_FUNCTION(0x448d10, saved_game_write_text) {
    uint32_t ok = game_call(ctx, kFileWrite, here, {arg(ctx, 0), kSavedGameText, kSavedGameTextSize});
    return_cdecl(ctx, ok != 0 ? 1 : 0);
}

// int __cdecl saved_game_read_text(HANDLE file)
GUEST_FUNCTION(0x4489f0, saved_game_read_text) {
    uint32_t ok = game_call(ctx, kFileRead, here, {arg(ctx, 0), kSavedGameText, kSavedGameTextSize});
    return_cdecl(ctx, ok != 0 ? 1 : 0);
}

// int __cdecl save_game(int slot): 1 saved, 0 failed (the slot's used word is 1 either way; a slot outside the
// table is refused).
GUEST_FUNCTION(0x448ad0, save_game) {
    int32_t slot = arg_i32(ctx, 0);
    bool saved = slot_in_table(slot) && save(ctx, static_cast<uint32_t>(slot), here);
    if (!saved) report(ctx, here, {});
    return_cdecl(ctx, saved ? 1 : 0);
}

// int __cdecl load_game(int slot): 1 loaded; 0 missing, refused or failed part-way (the game before it put back).
GUEST_FUNCTION(0x448e60, load_game) {
    int32_t slot = arg_i32(ctx, 0);
    bool loaded = slot_in_table(slot) && load(ctx, static_cast<uint32_t>(slot), here);
    return_cdecl(ctx, loaded ? 1 : 0);
}

// int __cdecl saved_game_discard_slot_32(void): deletes the mission screen's slot 32 file when there is one.
GUEST_FUNCTION(0x448a50, saved_game_discard_slot_32) {
    {
        GuestLocals name(ctx, kNameBufferSize);
        game_call(ctx, kFileName, here, {kDiscardedSlot, name.at});
        uint32_t path = game_call(ctx, kDataPathFmt, here, {kSavedGameDirectory, name.at});
        if (game_call(ctx, kFileExistsPlain, here, {path}) == 1) {
            path = game_call(ctx, kDataPathFmt, here, {kSavedGameDirectory, name.at});
            game_call(ctx, kFileDelete, here, {path});
        }
    }
    write32(ctx, slot_record(kDiscardedSlot), 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::saved
