// The saved-game file: one file per slot in data directory 6 with the slot's text and eight state records, each
// written and read by its owner. The file name, saving, loading, and the discard of the mission screen's slot 32.
//
// A save is written to a file beside the slot's file and takes its place only when every part is written, flushed to
// the disk and the file closed without an error, so a failed save leaves the old file as it was. A load reads the
// whole file into memory and judges it before it changes anything: every byte its parts need must read, the file
// must hold all the parts its map size asks for, its progress record must pass the version rule, its mission must be
// one that the mission's read takes (a header whose texts end in their fields, world tables that hold their counts,
// a script to run), and every value that picks the game's code or indexes one of its tables must be one the game
// writes there (saved_game_checks.cpp); anything else is refused with one line naming the file and the reason, and
// the game goes on as if the load had not been tried. The parts are then read from memory. What they change is kept
// aside first, so that a mission that still fails (its script or the engine's data, which the game's folder holds,
// or records the rules refuse) leaves the game being played as it was: its records, its mission, the world tables,
// the engine's set-up words and the tracked blocks; the game-wide tables that the mission's script defines (the
// terrain types, the camera paths, table 42, the text records, the action entries, the entity types, the string
// tables, the sound table, the progress message and the effect level), the CD playlist and its position, and the
// queue of text pages to come. (The game's own load puts nothing back: a load that failed left the game half
// replaced, with the failed mission's tables, playlist and text page, which no later step mends.) A text page that
// the failed mission's script opened is closed, as its block goes back. The music is not touched until the load
// has come through: the CD plays on through the load, and only then is it stopped, as the release of the game's
// mission stops it, and given the music of the saved game's mission. (The game's load stops the CD with the
// release and restarts it in the mission's read, before the steps that can still fail.)
#include <iterator>
#include <string>
#include <vector>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"
#include "sporewake/engine_binding/engine_setup_words.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/map/map_module.h"
#include "sporewake/mission/mission_module.h"
#include "sporewake/mission_screen/mission_screen_state.h"
#include "sporewake/pages/text_page_record.h"
#include "sporewake/platform/platform_module.h"
#include "sporewake/progress/progress_record.h"
#include "sporewake/saved_games/saved_game_checks.h"
#include "sporewake/saved_games/saved_games.h"
#include "sporewake/script/script_state.h"
#include "sporewake/turn_screen/turn_screen_parts.h"
#include "sporewake/world/world_module.h"

namespace sporewake::saved {

using namespace recomp;

namespace {

// Game data: the name prefixes, the name formats by use, the slot text's format.
constexpr uint32_t kPrefix = 0x4c5e58, kPrefixAddOn = 0x4c5e60, kNameFormat = 0x4c5e24, kNameFormatLoad = 0x4c5e30,
                   kNameFormatSides = 0x4c5e40, kTextFormat = 0x4c12b4;
constexpr uint32_t kSavedGameDirectory = 6, kNameBufferSize = 260, kPathBufferSize = 264;
constexpr uint32_t kMissionKindSavedGame = 4, kDiscardedSlot = 32;
// A save is written under the slot file's name with this ending, then renamed.
constexpr char kPendingEnding[] = ".new";

// The records a load writes outside the mission, each a plain image: the slot text, the progress record, the turn
// state, the whole entity store (its read clears all of it), the mode record, the box state, and the script
// interpreter's variables (the file holds the first 109 bytes of the script's own), argument lists and the
// game's variables, which the run of the mission's script writes.
struct Record {
    uint32_t address, size;
};
constexpr Record kPlainRecords[] = {
    {kSavedGameText, kSavedGameTextSize},
    {progress::kRecord, kProgressPart},
    {turn::kTurnState, turn::kTurnStateSize},
    {kEntityStore, kEntityStoreGroups * kEntityStoreGroupBytes},
    {kModeRequested, 12},
    {mission_screen::kGoals, mission_screen::kGoalsSize},
    {script::kScriptVars, 4 * script::kVariableCount},
    {script::kArgTexts, script::kTextSlots * script::kTextSize},
    {script::kArgVars, 4 * script::kArgWords},
    {script::kArgNumbers, 4 * script::kArgWords},
    {script::kGameVars, 4 * script::kVariableCount},
};
// The mission header and the word that says a mission is loaded.
constexpr uint32_t kMissionHeader = mission::kHeader, kMissionLoaded = mission::kMissionLoaded;
// The words that name the blocks a mission's read makes, which the release of a mission frees: the map's cells,
// the entity table and the script (a word of the header).
constexpr uint32_t kBlockWords[] = {kMapHandle, kEntityTableHandle, mission::kScriptBlock};
// A handle of no block, which the release passes over.
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
// The words that describe a mission, which mean nothing while none is loaded: the header, the map's words (its
// handle, cells, cell count, rows and columns) and the entity table's (its handle and records); and the table's
// voice slot, kept through its own accessors.
constexpr Record kMissionWords[] = {{kMissionHeader, kHeaderPart}, {kMapHandle, 20}, {kEntityTableHandle, 8}};

// The game-wide tables that a mission's script defines and no release of a mission clears, where their owners keep
// them: the terrain types, the camera paths, table 42, the text records, the action entries, the entity types
// (the type command takes the numbers 0 to 100), the string tables' records (their slots and cursors; the texts
// are in their buffers), the sound table, the progress message and the effect level, and the CD playlist (100
// track numbers and the end mark) with its position; and the queue of text pages to come (five entries of 152
// bytes), which the script's page commands fill and the reset of the text pages empties.
constexpr uint32_t kCameraPaths = 0x4fcbe8, kCameraPathsSize = 5 * 140;
constexpr uint32_t kTextRecords = 0x518368, kTextRecordsSize = 101 * 120;
constexpr uint32_t kStringTables = 0x51432c, kStringTableSize = 1620, kStringTableCount = 6, kStringTableLoaded = 0,
                   kStringTableBufferSize = 4, kStringTableBuffer = 8;
constexpr uint32_t kSoundTable = 0x504638, kSoundTableSize = 4 * 120;
constexpr uint32_t kProgressMessage = 0x509fe8, kProgressMessageSize = 16;
constexpr uint32_t kEffectLevel = 0x512a00;
constexpr uint32_t kCdPlaylist = 0x4fe68c, kCdPlaylistSize = 4 * 101, kCdPlaylistPosition = 0x4fe820;
constexpr uint32_t kTextPageQueue = 0x50b558, kTextPageQueueSize = 5 * 152;
constexpr Record kScriptTables[] = {
    {kTerrainTypes, kTerrainSize * kTerrainCount},
    {kCameraPaths, kCameraPathsSize},
    {kDef42Table, kDef42Size * kDef42Count},
    {kTextRecords, kTextRecordsSize},
    {kDef67Table, kDef67Size * kDef67Count},
    {kEntityTypes, kEntityTypeSize * (kEntityTypeCount + 1)},
    {kStringTables, kStringTableSize * kStringTableCount},
    {kSoundTable, kSoundTableSize},
    {kProgressMessage, kProgressMessageSize},
    {kEffectLevel, 4},
    {kCdPlaylist, kCdPlaylistSize},
    {kCdPlaylistPosition, 4},
    {kTextPageQueue, kTextPageQueueSize},
};
// The text page that the current page shows (the script's page commands open it) and the reset that closes it,
// releasing its block, and empties the queue of pages to come (which is put back with the tables above).
constexpr uint32_t kCurrentTextPage = 2, kTextPageReset = 0x43f250;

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

// The game being played as a load finds it: the plain records as bytes, and a loaded mission as the save writes
// it, in a file in memory (the mission's blocks and engine set-up are released by the load and can only be made
// again by reading it back); without a mission, the words and world tables that a mission's read clears. And
// the tables that a mission's script defines with the texts of the string tables.
struct KeptGame {
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::vector<uint8_t>> mission_words;
    std::vector<std::vector<uint8_t>> script_tables;
    std::vector<std::vector<uint8_t>> strings;  // of each string table, its buffer when it is loaded
    std::vector<uint8_t> world_tables, tracked;
    uint32_t voice = kNoEntityVoice;
    EngineSetupWords engine;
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

uint32_t string_table(uint32_t table) { return kStringTables + kStringTableSize * table; }

KeptGame keep_game(CpuContext& ctx, uint32_t return_to) {
    KeptGame kept;
    for (const Record& r : kPlainRecords) kept.records.push_back(bytes_at(ctx, r.address, r.size));
    for (const Record& r : kScriptTables) kept.script_tables.push_back(bytes_at(ctx, r.address, r.size));
    for (uint32_t t = 0; t < kStringTableCount; ++t) {
        const uint32_t table = string_table(t);
        kept.strings.push_back(read32(ctx, table + kStringTableLoaded) == 0
                                   ? std::vector<uint8_t>{}
                                   : bytes_at(ctx, read32(ctx, table + kStringTableBuffer),
                                              read32(ctx, table + kStringTableBufferSize)));
    }
    for (const Record& r : kMissionWords) kept.mission_words.push_back(bytes_at(ctx, r.address, r.size));
    kept.voice = entity_voice_slot(ctx);
    kept.engine = engine_setup_words(ctx);
    kept.mission_loaded = read32(ctx, kMissionLoaded) != 0;
    if (!kept.mission_loaded) kept.world_tables = world_records(ctx);
    kept.tracked = tracked_records(ctx);
    if (kept.mission_loaded) {
        kept.mission = open_memory_file(ctx, "kept mission", {});
        if (game_call(ctx, kMissionFileWrite, return_to, {kept.mission}) == 0) {
            close_file(ctx, kept.mission, return_to);
            kept.mission = kInvalidHandle;
        }
    }
    return kept;
}

// The tables that a mission's script defines as they were kept, and the string tables' texts.
void put_back_script_tables(CpuContext& ctx, const KeptGame& kept) {
    for (size_t i = 0; i < std::size(kScriptTables); ++i)
        put_bytes(ctx, kScriptTables[i].address, kept.script_tables[i]);
    for (uint32_t t = 0; t < kStringTableCount; ++t)
        if (!kept.strings[t].empty())
            put_bytes(ctx, read32(ctx, string_table(t) + kStringTableBuffer), kept.strings[t]);
}

// Reads a mission from the file's position with the music left as it is; `held` is set to the blocks held as it
// begins.
bool read_mission(CpuContext& ctx, uint32_t handle, std::vector<bool>& held, uint32_t return_to) {
    held = tracked_handles_held(ctx);
    return game_call(ctx, kMissionHeaderRead, return_to, {handle, mission::kReadLeavingTheMusic}) != 0;
}

// The CD device's state word marked closed while `release` runs, so that the stop of a mission's release passes
// over the device, and put back after it: the music plays on.
template <typename Release>
void keeping_the_cd(CpuContext& ctx, Release release) {
    const uint32_t cd = platform::cd_state(ctx);
    platform::set_cd_state(ctx, platform::kCdStateClosed);
    release();
    platform::set_cd_state(ctx, cd);
}

// Releases what a mission's read that failed had made, `held` being the blocks held as it began. A block word
// that the read did not come to set still holds the released mission's handle, or the file's, and its record may
// be another owner's by now: the release is kept from it. So is the voice slot of an entity table that the read
// did not come to open (the slot names what it named before, a sample of another owner's, or of none, by now),
// and the CD device, which no read of the load touches: the music playing is the game's before the load. A block
// the read made that the release does not free (one the engine's set-up or the script's run took) is freed after
// it: nothing of the game before the load names it, but for the text of a page that the script opened, which the
// current text page names: that page is closed first, through the reset of the text pages, so that no page is
// shown from a freed block or gives it back a second time. The reset also empties the queue of pages to come,
// which is put back with the tables that a mission's script defines.
void release_failed_read(CpuContext& ctx, const std::vector<bool>& held, uint32_t return_to) {
    bool table_made = false;
    for (uint32_t word : kBlockWords) {
        uint32_t handle = read32(ctx, word);
        bool made = handle < held.size() && !held[handle] && tracked_held(ctx, handle);
        if (!made) write32(ctx, word, kNoBlock);
        if (word == kEntityTableHandle) table_made = made;
    }
    const uint32_t voice = entity_voice_slot(ctx);
    if (!table_made) set_entity_voice_slot(ctx, kNoEntityVoice);
    keeping_the_cd(ctx, [&] { game_call(ctx, kMissionUnload, return_to); });
    if (!table_made) set_entity_voice_slot(ctx, voice);
    auto made_by_the_read = [&](uint32_t handle) {
        return handle < held.size() && !held[handle] && tracked_held(ctx, handle);
    };
    const uint32_t page = text::text_page_at(kCurrentTextPage);
    if (read32(ctx, page + text::kPageInUse) != 0 && made_by_the_read(read32(ctx, page + text::kPageTextHandle)))
        game_call(ctx, kTextPageReset, return_to);
    std::vector<bool> now = tracked_handles_held(ctx);
    for (uint32_t handle = 0; handle < now.size() && handle < held.size(); ++handle)
        if (now[handle] && !held[handle]) game_call(ctx, kTrackedFree, return_to, {handle});
}

// How far the parts' read came: whether the current mission was released for the file's, the blocks held as the
// file's mission began to be read, and what failed.
struct ReadProgress {
    bool mission_released = false;
    std::vector<bool> held;
    const char* failed = "it cannot be read";
};

// Puts the kept game back after a load that failed: the mission read again from its copy when the load had
// released it, with the music left as it plays, or without a mission the words, world globals and world tables
// that the file's read wrote; the tables that a mission's script defines, the CD playlist and the queue of text
// pages; the records of the tracked blocks that the reads took and gave back; then every plain record. False when
// the mission could not be read again (it is then released).
bool put_back(CpuContext& ctx, KeptGame& kept, const ReadProgress& progress, uint32_t return_to) {
    bool whole = true;
    if (progress.mission_released) {
        release_failed_read(ctx, progress.held, return_to);
        if (kept.mission_loaded) {
            GuestFile* copy = kept.mission == kInvalidHandle ? nullptr : find_guest_file(ctx, kept.mission);
            if (copy != nullptr) copy->position = 0;
            std::vector<bool> held;
            whole = copy != nullptr && read_mission(ctx, kept.mission, held, return_to);
            if (!whole && copy != nullptr) release_failed_read(ctx, held, return_to);
        } else {
            for (size_t i = 0; i < std::size(kMissionWords); ++i)
                put_bytes(ctx, kMissionWords[i].address, kept.mission_words[i]);
            put_back_world_records(ctx, kept.world_tables);
            set_entity_voice_slot(ctx, kept.voice);
            put_back_engine_setup_words(ctx, kept.engine);
        }
        // The kept mission's read ran its script again, which defines its tables, may set its playlist from the
        // first entry and queue pages: every table is put back as it was before the load.
        put_back_script_tables(ctx, kept);
        put_back_free_tracked_records(ctx, kept.tracked);
    }
    for (size_t i = 0; i < std::size(kPlainRecords); ++i) put_bytes(ctx, kPlainRecords[i].address, kept.records[i]);
    return whole;
}

// The parts in file order.
bool read_parts(CpuContext& ctx, uint32_t handle, ReadProgress& progress, uint32_t return_to) {
    if (game_call(ctx, kReadText, return_to, {handle}) == 0) return false;
    if (game_call(ctx, kProgressRead, return_to, {handle}) == 0) return false;
    if (!version_accepted(read32(ctx, kVersionNumber), read8(ctx, progress::kGameKind), progress::saved_setting(ctx)))
        return false;
    if (game_call(ctx, kTurnStateRead, return_to, {handle}) == 0) return false;
    if (game_call(ctx, kEntityStoreRead, return_to, {handle}) == 0) return false;
    // The game's mission is released, and the file's read, with the music playing on: the load starts the saved
    // game's music when it has come through.
    keeping_the_cd(ctx, [&] { game_call(ctx, kMissionUnload, return_to); });
    progress.mission_released = true;
    if (!read_mission(ctx, handle, progress.held, return_to)) {
        progress.failed = "its mission cannot be read with the game's files";
        return false;
    }
    for (uint32_t reader : {kModeStateRead, kScriptStateRead, kMisboxStateRead})
        if (game_call(ctx, reader, return_to, {handle}) == 0) return false;
    progress.failed = "its units cannot be made ready for the side whose turn it is";
    return game_call(ctx, kEntityRuleB, return_to, {read8(ctx, progress::kCurrentSide)}) != 0;
}

bool load(CpuContext& ctx, uint32_t slot, uint32_t return_to) {
    GuestLocals locals(ctx, kPathBufferSize + 4);
    uint32_t path = locals.at, handle = locals.at + kPathBufferSize;
    fail_load(ctx, "its file's name does not fit");
    if (!slot_path(ctx, slot, path, return_to)) return false;
    fail_load(ctx, "its file is missing");
    if (game_call(ctx, kDataFileExists, return_to, {path}) == 0) return false;
    fail_load(ctx, "its file cannot be opened");
    if (game_call(ctx, kFileOpenReadPlain, return_to, {handle, path}) == 0) return false;
    uint32_t file = read32(ctx, handle);
    std::vector<uint8_t> bytes;
    bool loaded = false;
    if (read_acceptable(ctx, file, path, bytes, return_to)) {
        // The parts are read from the copy in memory, whose reads cannot fail.
        uint32_t copy = open_memory_file(ctx, read_guest_cstr(ctx, path), std::move(bytes));
        KeptGame kept = keep_game(ctx, return_to);
        ReadProgress progress;
        loaded = read_parts(ctx, copy, progress, return_to);
        // Come through: the CD stopped as the release of the game's mission stops it, then the music that the
        // game's table gives a saved game's mission, as its read ends with it in the game's load. A failed load
        // leaves the music the player hears, whatever track plays and wherever the playlist stands. Unlike the
        // game's load, which restarts the CD in the mission's read before the steps that can still fail, no
        // failure can leave the CD stopped or playing the saved game's music.
        if (loaded) {
            if (kept.mission_loaded) game_call(ctx, platform::kCdStop, return_to);
            mission::start_read_music(ctx, return_to, kMissionKindSavedGame);
            fail_load(ctx, "");
        }
        if (!loaded) {
            fail_load(ctx, progress.failed);
            bool whole = put_back(ctx, kept, progress, return_to);
            say(ctx, path, whole ? "failed part-way; the game before the load is back"
                                 : "failed part-way; the game before the load is back without its mission, which "
                                   "could not be read again");
        }
        if (kept.mission != kInvalidHandle) close_file(ctx, kept.mission, return_to);
        close_file(ctx, copy, return_to);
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
    if (!slot_in_table(slot)) fail_load(ctx, "its slot is none of the table's");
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
