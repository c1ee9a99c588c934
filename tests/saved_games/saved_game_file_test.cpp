// The saved-game file: the round trip of all eight records through a slot file, the safe replacement of the
// slot's file, the checks before a load changes anything, the version rule and the file names.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <utility>

#include "cpu/registration.h"
#include "host/kernel32/files.h"

#include "saved_games/saved_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kCells = 1600;  // a 40 x 40 map
constexpr uint32_t kFileSize = 212378 + 23 * kCells;
constexpr uint32_t kMissionRest = 204688 - 864 + 23 * kCells;
// The progress record's scrambler (its owner's) covers the name fields of all four sides.
constexpr uint32_t kNameFields[4] = {0x16b, 0x184, 0x19d, 0x1b6};

struct Region {
    uint32_t address, size, file_offset;
};
// Every record and where it lies in the file.
const Region kRegions[] = {
    {saved_at::progress, 720, 261},
    {saved_at::turn_state, 1100, 981},
    {saved_at::entity_store, 5460, 2081},
    {saved_at::header, 864, 7541},
    {saved_at::mission_rest, kMissionRest, 7541 + 864},
    {saved_at::mode_record, 12, 212229 + 23 * kCells},
    {saved_at::script_state, 109, 212241 + 23 * kCells},
    {saved_at::misbox, 28, 212350 + 23 * kCells},
};

// The last bytes of the mission header's four texts, and the world tables' counts (tables D, B and C) behind
// the cells and the entity table in the mission's rest.
constexpr uint32_t kHeaderTextEnds[] = {0x104, 0x209, 0x348, 0x352};
constexpr uint32_t kWorldCountsInRest = 23 * kCells + 18200 + 0x288;
constexpr uint32_t kWorldCounts = saved_at::mission_rest + kWorldCountsInRest;
// The entity table of the mission, behind the cells.
constexpr uint32_t kEntityTable = saved_at::mission_rest + 23 * kCells;

// The script interpreter's words: its variables, argument texts, variable indices and numbers, and the game's
// variables.
constexpr uint32_t kScriptWords = 0x50b850, kScriptWordsSize = 0x50bfe0 - 0x50b850, kGameVariables = 0x50bf70;

bool in_name_field(uint32_t offset) {
    for (uint32_t f : kNameFields)
        if (offset >= f && offset < f + 25) return true;
    return false;
}

class SavedGameFile : public SavedTest {
protected:
    // Marks tracked block `handle` held or free, as the block table's records hold it.
    void hold(uint32_t handle, bool held) { put32(0x50de50 + 74 * handle, held ? 1 : 0); }

    SavedGameFile() {
        use_game_folder();
        translated(saved_at::load_game);
        // The CD device's routines as they leave its state word: closed, open, playing.
        plan(0x42be50).effect = [](CpuContext& c) {
            write32(c, kCdState, 0);
            return 1u;
        };
        plan(0x42bd80).effect = [](CpuContext& c) {
            write32(c, kCdState, 2);
            return 1u;
        };
        plan(0x42bc10).effect = [](CpuContext& c) {
            write32(c, kCdState, 1);
            return 1u;
        };
    }
    static constexpr uint32_t kCdState = 0x4fe670;

    // Distinct patterns in every record; a 40 x 40 map in the header, whose texts end in their fields, and world
    // tables that hold their counts; the progress record of game kind 2 with the version byte the writer stores.
    void fill_records(uint8_t seed) {
        for (size_t r = 0; r < std::size(kRegions); ++r)
            for (uint32_t i = 0; i < kRegions[r].size; ++i)
                write8(ctx, kRegions[r].address + i, static_cast<uint8_t>(seed + 37 * r + i * (r + 3)));
        put32(saved_at::header + 0x357, 40);
        put32(saved_at::header + 0x35b, 40);
        for (uint32_t text_end : kHeaderTextEnds) write8(ctx, saved_at::header + text_end, 0);
        for (uint32_t i = 0; i < 3; ++i) put32(kWorldCounts + 4 * i, 7 + i);
        write8(ctx, saved_at::progress + 0x1d0, 2);
        write8(ctx, saved_at::progress + 0x1d2, 150);
        // What the game writes where a value picks its code or indexes a table: the mode record of the
        // saved-games screen over the mission screen, the second side's turn, a phase of the turn, goals, and
        // entities of the game's types.
        put32(saved_at::mode_record, 11);
        put32(saved_at::mode_record + 4, 5);
        put32(saved_at::mode_record + 8, 3);
        write8(ctx, saved_at::progress + 0x11a, 1);
        put32(saved_at::turn_state + 4, 3);
        for (uint32_t i = 0; i < 8; ++i) write8(ctx, saved_at::misbox + i, static_cast<uint8_t>((seed + i) % 10));
        for (auto [records, count] : {std::pair{saved_at::entity_store, 60u}, std::pair{kEntityTable, 200u}})
            for (uint32_t r = 0; r < count; ++r)
                write8(ctx, records + 91 * r + 76, static_cast<uint8_t>((seed + 3 * r) % 100));
    }
    std::vector<uint8_t> records() const {
        std::vector<uint8_t> out;
        for (const Region& r : kRegions)
            for (uint32_t i = 0; i < r.size; ++i) out.push_back(read8(ctx, r.address + i));
        return out;
    }
    void clear_records() {
        for (const Region& r : kRegions)
            for (uint32_t i = 0; i < r.size; ++i) write8(ctx, r.address + i, 0);
    }
    void patch_file(const std::string& relative, uint32_t offset, uint8_t value) {
        std::fstream f(std::filesystem::path(folder_path) / relative, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(offset);
        f.put(static_cast<char>(value));
    }
    std::vector<uint8_t> bytes(uint32_t address, uint32_t size) const {
        std::vector<uint8_t> out(size);
        for (uint32_t i = 0; i < size; ++i) out[i] = read8(ctx, address + i);
        return out;
    }
    uint32_t save(uint32_t slot) { return call_cdecl(saved_at::save_game, {slot}); }
    uint32_t load(uint32_t slot) { return call_cdecl(saved_at::load_game, {slot}); }
    // Slot 5's file replaced by `file`, over other records: the load refuses it for `reason`, changing nothing and
    // releasing no mission.
    void expect_refused(const std::string& file, const std::string& reason, const std::string& what) {
        folder->make_file("dir6/baseg05.sv", file);
        fill_records(99);
        std::vector<uint8_t> before = records();
        forget_calls();
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(5), 0u) << what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("saved game C:\\GAME\\dir6\\baseg05.sv refused: ") + reason + "\n")
            << what;
        EXPECT_EQ(records(), before) << what;
        EXPECT_FALSE(called("mission_unload")) << what;
    }
};

TEST_F(SavedGameFile, RoundTripRestoresEveryRecordByteForByte) {
    put_text(slot_label_at(5), "Before the bridge");
    fill_records(11);
    std::vector<uint8_t> saved = records();
    EXPECT_EQ(save(5), 1u);
    EXPECT_EQ(read32(ctx, slot_used_word(5)), 1u);
    EXPECT_EQ(records(), saved) << "the progress record is plain in memory after the save";

    std::string file = host_file("dir6/baseg05.sv");
    ASSERT_EQ(file.size(), kFileSize);
    EXPECT_EQ(file.substr(0, 18), std::string("Before the bridge\0", 18));
    size_t k = 0;
    for (const Region& r : kRegions)
        for (uint32_t i = 0; i < r.size; ++i, ++k) {
            uint8_t expected = saved[k];
            if (r.address == saved_at::progress && in_name_field(i)) expected ^= 0xff;
            ASSERT_EQ(static_cast<uint8_t>(file[r.file_offset + i]), expected)
                << "record at " << std::hex << r.address << " byte " << i;
        }

    clear_records();
    EXPECT_EQ(load(5), 1u);
    EXPECT_EQ(records(), saved);
    EXPECT_EQ(get_cstr(saved_at::saved_text), "Before the bridge");
    ASSERT_TRUE(called("entity_rule_b"));
    EXPECT_EQ(calls_named("entity_rule_b")[0].args[0], saved[0x11a]);
    // The mission is read leaving the music (mode 0), where the game's load reads it as a saved game's (kind 4):
    // the load starts a saved game's music only once it has come through.
    EXPECT_EQ(calls_named("mission_header_read")[0].args[1], 0u);
    EXPECT_TRUE(called("mission_unload"));
}

TEST_F(SavedGameFile, SaveReplacesALongerOldFileWhole) {
    folder->make_file("dir6/baseg05.sv", std::string(300000, 'x'));
    fill_records(3);
    EXPECT_EQ(save(5), 1u);
    EXPECT_EQ(host_file("dir6/baseg05.sv").size(), kFileSize);
    EXPECT_FALSE(host_exists("dir6/baseg05.sv.new"));
}

TEST_F(SavedGameFile, AFailedSaveLeavesTheOldFileAsItWas) {
    folder->make_file("dir6/baseg05.sv", "old file");
    folder->make_file("dir6/baseg05.sv.new", std::string(400000, 'y'));  // left by an interrupted save
    fill_records(5);
    plan(0x45ff90).effect = [](CpuContext&) { return 0u; };  // the last part fails
    EXPECT_EQ(save(5), 0u);
    EXPECT_EQ(read32(ctx, slot_used_word(5)), 1u);
    EXPECT_EQ(host_file("dir6/baseg05.sv"), "old file");
    EXPECT_FALSE(host_exists("dir6/baseg05.sv.new"));
}

// Faults of the disk and the file system, put in at the kernel's file services: every one keeps the slot's old
// file and leaves no file beside it.
TEST_F(SavedGameFile, ASaveThatTheDiskFailsKeepsTheOldFile) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::optional<uint64_t> write_room;
        int flush_error, close_error;
        bool read_only;
    } cases[] = {
        {"disk full at once", 0, 0, 0, false},
        {"disk full after the head", 8405, 0, 0, false},
        {"disk full in the last part", kFileSize - 10, 0, 0, false},
        {"a flush that fails", std::nullopt, EIO, 0, false},
        {"a close that reports a deferred write error", std::nullopt, 0, EIO, false},
        {"a read-only slot file", std::nullopt, 0, 0, true},
    };
    fs::path old_file = fs::path(folder_path) / "dir6/baseg05.sv";
    for (const Case& c : cases) {
        folder->make_file("dir6/baseg05.sv", "old game");
        if (c.read_only) fs::permissions(old_file, fs::perms(0444));
        fill_records(5);
        install_file_faults(ctx) = FileFaults{c.write_room, std::nullopt, c.flush_error, c.close_error};
        EXPECT_EQ(save(5), 0u) << c.what;
        remove_file_faults(ctx);
        EXPECT_EQ(host_file("dir6/baseg05.sv"), "old game") << c.what;
        EXPECT_FALSE(host_exists("dir6/baseg05.sv.new")) << c.what;
        if (c.read_only) {
            EXPECT_EQ(fs::status(old_file).permissions(), fs::perms(0444)) << c.what;
            fs::permissions(old_file, fs::perms(0644));
        }
        EXPECT_EQ(save(5), 1u) << c.what << ": the next save, without the fault";
        EXPECT_EQ(host_file("dir6/baseg05.sv").size(), kFileSize) << c.what;
    }
}

// A disk that fails at any read of the slot's file, in any of its parts, fails the load before anything of the
// game changes: the whole file is read before the first record is, so no record, no mission and no reader is
// touched, and the file is closed. The failing read is put in at the kernel's file services.
TEST_F(SavedGameFile, ALoadWhoseFileFailsAtAnyReadChangesNothing) {
    constexpr uint32_t kMissionLoaded = 0x4fd230;
    constexpr uint32_t kRest = 7541 + 864;  // where the mission's rest begins in the file
    struct Case {
        const char* what;
        uint32_t read_room;  // the bytes of the file that can be read before the disk fails
    } cases[] = {
        {"slot text", 100},
        {"progress record", 261 + 10},
        {"turn state", 981 + 10},
        {"entity store", 2081 + 10},
        {"mission header", 7541 + 10},
        {"the first byte behind the mission header", kRest},
        {"map cells", kRest + 10},
        {"entity table", kRest + 23 * kCells + 10},
        {"world block", kRest + 23 * kCells + 18200 + 10},
        {"table B", kRest + 23 * kCells + 18924 + 10},
        {"table D", kRest + 23 * kCells + 28824 + 10},
        {"mode record", 212229 + 23 * kCells + 4},
        {"script state", 212241 + 23 * kCells + 50},
        {"box state", 212350 + 23 * kCells + 10},
        {"the last byte", kFileSize - 1},
    };
    fill_records(31);
    put_text(slot_label_at(5), "Other game");
    ASSERT_EQ(save(5), 1u);
    for (bool mission_loaded : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mission_loaded ? ", a mission loaded" : ", no mission loaded"));
            fill_records(47);
            put_text(saved_at::saved_text, "Game being played");
            put32(kMissionLoaded, mission_loaded ? 1 : 0);
            std::vector<uint8_t> before = records();
            forget_calls();
            install_file_faults(ctx).read_room = c.read_room;
            testing::internal::CaptureStdout();
            EXPECT_EQ(load(5), 0u);
            std::string out = testing::internal::GetCapturedStdout();
            remove_file_faults(ctx);
            EXPECT_EQ(records(), before);
            EXPECT_EQ(get_cstr(saved_at::saved_text), "Game being played");
            EXPECT_EQ(read32(ctx, kMissionLoaded), mission_loaded ? 1u : 0u);
            EXPECT_EQ(out, "saved game C:\\GAME\\dir6\\baseg05.sv refused: it cannot be read\n");
            for (const char* routine : {"mission_unload", "mission_header_read", "mission_file_write",
                                        "turn_state_read", "misbox_state_read", "entity_rule_b"})
                EXPECT_FALSE(called(routine)) << routine;
            EXPECT_TRUE(ctx.host->group<FileTable>().files.empty()) << "the file is closed";
        }
    }
    EXPECT_EQ(load(5), 1u) << "the file itself is whole";
}

// The file's size as file_size gave it, after which the slot's file is cut to `g_cut_to` bytes: a file that
// another program shortens while the load reads it. The system's read then answers success with fewer bytes than
// asked, or none.
std::string g_cut_path;
uint64_t g_cut_to = 0;
void file_size_then_cut(CpuContext& c) {
    for (const GuestFunctionEntry& f : registered_guest_functions())
        if (f.address == 0x438b90) f.fn(c);
    std::filesystem::resize_file(g_cut_path, g_cut_to);
}

// A read that gives fewer bytes than it asked for refuses the file as a failed read does, before anything of
// the game changes: no record takes the bytes the buffer still held from the read before.
TEST_F(SavedGameFile, AFileCutWhileItIsReadIsRefusedBeforeAnythingChanges) {
    constexpr uint32_t kMissionLoaded = 0x4fd230;
    constexpr uint32_t kHead = 7541 + 864;  // the bytes read before the rest
    struct Case {
        const char* what;
        uint64_t cut_to;
    } cases[] = {
        {"to nothing", 0},
        {"in the slot text", 100},
        {"behind the head", kHead},
        {"in the map cells", kHead + 1000},
        {"a read's length behind the head", 2 * kHead},
        {"in table D", kHead + 23 * kCells + 28824 + 5000},
        {"in the mode record", 212229 + 23 * kCells + 4},
        {"before the last byte", kFileSize - 1},
    };
    fill_records(31);
    ASSERT_EQ(save(5), 1u);
    const std::string whole = host_file("dir6/baseg05.sv");
    g_cut_path = (std::filesystem::path(folder_path) / "dir6/baseg05.sv").string();
    register_function(0x438b90, file_size_then_cut);
    for (bool mission_loaded : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mission_loaded ? ", a mission loaded" : ", no mission loaded"));
            folder->make_file("dir6/baseg05.sv", whole);
            g_cut_to = c.cut_to;
            fill_records(47);
            put32(kMissionLoaded, mission_loaded ? 1 : 0);
            std::vector<uint8_t> before = records();
            forget_calls();
            testing::internal::CaptureStdout();
            EXPECT_EQ(load(5), 0u);
            EXPECT_EQ(testing::internal::GetCapturedStdout(),
                      "saved game C:\\GAME\\dir6\\baseg05.sv refused: it cannot be read\n");
            EXPECT_EQ(records(), before);
            EXPECT_EQ(read32(ctx, kMissionLoaded), mission_loaded ? 1u : 0u);
            for (const char* routine : {"mission_unload", "mission_header_read", "turn_state_read",
                                        "misbox_state_read", "entity_rule_b"})
                EXPECT_FALSE(called(routine)) << routine;
            EXPECT_TRUE(ctx.host->group<FileTable>().files.empty()) << "the file is closed";
        }
    }
    translated(0x438b90);
    folder->make_file("dir6/baseg05.sv", whole);
    EXPECT_EQ(load(5), 1u) << "the whole file loads";
}

// A mission that the mission's read would refuse for what the file holds (a header text that does not end in
// its field, world tables that count more records than they hold) is refused before any record changes.
TEST_F(SavedGameFile, AMissionTheReadWouldRefuseIsRefusedBeforeAnyRecordChanges) {
    struct Case {
        const char* what;
        uint32_t offset;  // in the file
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"next mission's text", 7541, std::string(261, 'n'), "its mission header cannot be read"},
        {"script name", 7541 + 0x105, std::string(261, 's'), "its mission header cannot be read"},
        {"scene name", 7541 + 0x244, std::string(261, 'c'), "its mission header cannot be read"},
        {"resource set", 7541 + 0x349, std::string(10, 'r'), "its mission header cannot be read"},
        {"table D's count", 7541 + 864 + kWorldCountsInRest, std::string("\xc5\x09\0\0", 4),
         "its world tables count more records than they hold"},
        {"table B's count", 7541 + 864 + kWorldCountsInRest + 4, std::string("\x98\0\0\0", 4),
         "its world tables count more records than they hold"},
        {"table C's count", 7541 + 864 + kWorldCountsInRest + 8, std::string("\xff\xff\xff\xff", 4),
         "its world tables count more records than they hold"},
    };
    for (const Case& c : cases) {
        fill_records(21);
        ASSERT_EQ(save(5), 1u);
        std::string file = host_file("dir6/baseg05.sv");
        file.replace(c.offset, c.bytes.size(), c.bytes);
        expect_refused(file, c.reason, c.what);
    }
    // The highest counts the tables hold are taken.
    fill_records(21);
    for (uint32_t i = 0; i < 3; ++i) put32(kWorldCounts + 4 * i, i == 0 ? 2500 : 151);
    ASSERT_EQ(save(5), 1u);
    EXPECT_EQ(load(5), 1u);
}

// Every value of the file that picks the game's code or indexes one of its tables is one the game itself writes
// there, or the file is refused before anything changes: the highest and lowest the game writes load, the
// values beside them are refused with their reason.
TEST_F(SavedGameFile, ValuesTheGameCannotHaveWrittenAreRefusedBeforeAnyRecordChanges) {
    constexpr uint32_t kModeRecord = 212229 + 23 * kCells, kGoals = 212350 + 23 * kCells;
    constexpr uint32_t kStore = 2081, kTable = 7541 + 864 + 23 * kCells;
    const char* const kMode = "its mode record names no screen of the game";
    const char* const kProgress = "its progress record names no game kind or side of the game";
    const char* const kPhase = "its turn state names no phase of the turn";
    const char* const kGoal = "its goals name no kind of goal";
    const char* const kEntity = "its entities name no type of the game";
    auto word = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto byte = [](uint8_t v) { return std::string(1, static_cast<char>(v)); };
    struct Case {
        const char* what;
        uint32_t offset;  // in the file
        std::string bytes;
        const char* reason;  // nullptr: the file loads
    } cases[] = {
        {"no request yet", kModeRecord, word(0), nullptr},
        {"the lowest request code", kModeRecord, word(4), nullptr},
        {"the highest request code", kModeRecord, word(21), nullptr},
        {"a request code below the screens'", kModeRecord, word(3), kMode},
        {"a request code above the screens'", kModeRecord, word(22), kMode},
        {"a negative request code", kModeRecord, word(-1), kMode},
        {"the main menu current", kModeRecord + 4, word(1), nullptr},
        {"the password screen current", kModeRecord + 4, word(8), nullptr},
        {"no mode current", kModeRecord + 4, word(0), kMode},
        {"mode 7 current", kModeRecord + 4, word(7), kMode},
        {"mode 9 current", kModeRecord + 4, word(9), kMode},
        {"a garbage current mode", kModeRecord + 4, word(static_cast<int32_t>(0x83af772bu)), kMode},
        {"no previous mode", kModeRecord + 8, word(0), nullptr},
        {"the turn screen previous", kModeRecord + 8, word(6), nullptr},
        {"mode 7 previous", kModeRecord + 8, word(7), kMode},
        {"a negative previous mode", kModeRecord + 8, word(-3), kMode},
        {"the one-player game", 261 + 0x1d0, byte(1), nullptr},
        {"game kind 4", 261 + 0x1d0, byte(4), nullptr},
        {"game kind 0", 261 + 0x1d0, byte(0), kProgress},
        {"game kind 5", 261 + 0x1d0, byte(5), kProgress},
        {"the first side's turn", 261 + 0x11a, byte(0), nullptr},
        {"a turn no side could act in", 261 + 0x11a, byte(4), nullptr},
        {"no side's turn", 261 + 0x11a, byte(0xff), nullptr},
        {"side 5's turn", 261 + 0x11a, byte(5), kProgress},
        {"the first phase", 981 + 4, word(0), nullptr},
        {"the last phase", 981 + 4, word(6), nullptr},
        {"phase 7", 981 + 4, word(7), kPhase},
        {"a negative phase", 981 + 4, word(-1), kPhase},
        {"a goal a failed choice left", kGoals + 7, byte(9), nullptr},
        {"goal kind 10", kGoals + 7, byte(10), kGoal},
        {"goal kind 255", kGoals, byte(255), kGoal},
        {"a stored entity of the last type", kStore + 91 * 59 + 76, byte(99), nullptr},
        {"a stored entity of type 100", kStore + 91 * 59 + 76, byte(100), kEntity},
        {"a free stored record of any type", kStore + 91 * 3 + 22, byte(0) + std::string(53, '\0') + byte(255),
         nullptr},
        {"a mission entity of type 100", kTable + 91 * 199 + 76, byte(100), kEntity},
        {"a mission entity of type 255", kTable + 91 * 10 + 76, byte(255), kEntity},
        {"a free mission record of any type", kTable + 91 * 10 + 22, byte(0) + std::string(53, '\0') + byte(255),
         nullptr},
    };
    for (const Case& c : cases) {
        fill_records(21);
        for (uint32_t r = 0; r < 200; ++r) write8(ctx, kEntityTable + 91 * r + 22, 1);  // every record in use
        for (uint32_t r = 0; r < 60; ++r) write8(ctx, saved_at::entity_store + 91 * r + 22, 1);
        ASSERT_EQ(save(5), 1u);
        std::string file = host_file("dir6/baseg05.sv");
        file.replace(c.offset, c.bytes.size(), c.bytes);
        if (c.reason != nullptr) {
            expect_refused(file, c.reason, c.what);
            continue;
        }
        folder->make_file("dir6/baseg05.sv", file);
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(5), 1u) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
    }
}

// A file whose bytes from the start of any of its parts through its end are random is refused before anything
// changes, or, where it is taken, leaves a game that names a screen to show and a game kind its turns can end
// by: never one that no click or key can reach.
TEST_F(SavedGameFile, RandomBytesFromAnyPartOnAreRefusedOrLeaveAPlayableGame) {
    constexpr uint32_t kRest = 7541 + 864;
    const uint32_t starts[] = {0, 261, 981, 2081, 7541, kRest, kRest + 23 * kCells, kRest + 23 * kCells + 18200,
                               kRest + 23 * kCells + 18924, kRest + 23 * kCells + 28824, 212229 + 23 * kCells,
                               212241 + 23 * kCells, 212350 + 23 * kCells};
    fill_records(21);
    ASSERT_EQ(save(5), 1u);
    const std::string whole = host_file("dir6/baseg05.sv");
    uint32_t refused = 0, loaded = 0;
    for (uint32_t start : starts) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE("random from " + std::to_string(start) + ", seed " + std::to_string(seed));
            std::mt19937 random(seed * 7919 + start);
            std::string file = whole;
            for (size_t i = start; i < file.size(); ++i) file[i] = static_cast<char>(random() & 0xff);
            folder->make_file("dir6/baseg05.sv", file);
            fill_records(99);
            std::vector<uint8_t> before = records();
            forget_calls();
            testing::internal::CaptureStdout();
            uint32_t result = load(5);
            std::string out = testing::internal::GetCapturedStdout();
            if (result == 0) {
                ++refused;
                EXPECT_EQ(out.rfind("saved game C:\\GAME\\dir6\\baseg05.sv refused: ", 0), 0u) << out;
                EXPECT_TRUE(records() == before);
                EXPECT_FALSE(called("mission_unload"));
            } else {
                ++loaded;
                int32_t current = static_cast<int32_t>(read32(ctx, saved_at::mode_record + 4));
                EXPECT_TRUE(current >= 1 && current <= 8 && current != 7) << current;
                uint8_t kind = read8(ctx, saved_at::progress + 0x1d0);
                EXPECT_TRUE(kind >= 1 && kind <= 4) << int(kind);
            }
        }
    }
    EXPECT_EQ(refused + loaded, 20 * std::size(starts));
}

// A mission whose read still fails once the file is in memory (its script or the engine's data are the game
// folder's, and the rules may refuse what it holds) leaves every record as it was before the load, with the
// mission read again from the copy kept aside when one was loaded.
TEST_F(SavedGameFile, ALoadThatFailsPartWayLeavesTheGameAsItWas) {
    constexpr uint32_t kMissionLoaded = 0x4fd230;
    fill_records(31);
    put_text(slot_label_at(5), "Other game");
    ASSERT_EQ(save(5), 1u);
    for (bool mission_loaded : {true, false}) {
        for (bool mission_read_fails : {true, false}) {
            SCOPED_TRACE(std::string(mission_read_fails ? "the mission's read" : "the entity rule") +
                         (mission_loaded ? ", a mission loaded" : ", no mission loaded"));
            fill_records(47);
            put_text(saved_at::saved_text, "Game being played");
            put32(kMissionLoaded, mission_loaded ? 1 : 0);
            // The script interpreter's words as the game being played left them; each read of a mission runs
            // its script, which writes them.
            for (uint32_t i = 0; i < kScriptWordsSize; i += 4) put32(kScriptWords + i, 0x5C000000 + i);
            std::vector<uint8_t> script_words = bytes(kScriptWords, kScriptWordsSize);
            std::vector<uint8_t> before = records();
            forget_calls();
            auto normal_read = plan(0x4195a0).effect;
            plan(0x4195a0).effect = [normal_read, mission_read_fails, first = true](CpuContext& c) mutable {
                uint32_t read = normal_read(c);
                write32(c, kGameVariables, 6);
                for (uint32_t i = 0; i < 20; ++i) write8(c, kScriptWords + 0x70 + i, 'x');
                return std::exchange(first, false) && mission_read_fails ? 0u : read;
            };
            if (!mission_read_fails) plan(0x4798c0).result = 0;
            testing::internal::CaptureStdout();
            EXPECT_EQ(load(5), 0u);
            std::string out = testing::internal::GetCapturedStdout();
            plan(0x4195a0).effect = normal_read;
            plan(0x4798c0).result = 1;
            std::vector<uint8_t> after = records();
            if (!mission_loaded) {
                // Without a mission the blocks behind the header belong to no game: only the records count.
                size_t rest = 7541 - 261 + 864;
                std::fill(after.begin() + rest, after.begin() + rest + kMissionRest, 0);
                std::fill(before.begin() + rest, before.begin() + rest + kMissionRest, 0);
            }
            EXPECT_EQ(after, before);
            EXPECT_EQ(bytes(kScriptWords, kScriptWordsSize), script_words) << "the script interpreter's words";
            EXPECT_EQ(get_cstr(saved_at::saved_text), "Game being played");
            EXPECT_EQ(out, "saved game C:\\GAME\\dir6\\baseg05.sv failed part-way; the game before the load is "
                           "back\n");
            std::vector<MenuCall> reads = calls_named("mission_header_read");
            ASSERT_EQ(reads.size(), mission_loaded ? 2u : 1u);
            if (mission_loaded) {
                EXPECT_NE(reads.back().args[0], reads.front().args[0]) << "read again from its copy";
            }
        }
    }
    EXPECT_TRUE(ctx.host->group<FileTable>().files.empty()) << "the file and the copies are closed";
}

// The release of a mission's read that failed frees only the blocks the read made: a block word that the read
// did not come to set (it still names the released mission's block, or holds the file's value) may name another
// owner's block by now and is kept from the release. Without a mission loaded, the words that describe one are
// put back as they were.
TEST_F(SavedGameFile, AFailedMissionReadReleasesOnlyTheBlocksItMade) {
    constexpr uint32_t kMissionLoaded = 0x4fd230, kMapHandle = 0x4feb68, kEntityHandle = 0x5229c0,
                       kScriptHandle = saved_at::header + 0x353, kNoBlock = 0xFFFFFFFFu;
    fill_records(31);
    put32(kScriptHandle, 5);  // the file's script handle, of the game that saved it
    ASSERT_EQ(save(5), 1u);
    for (bool mission_loaded : {true, false}) {
        SCOPED_TRACE(mission_loaded ? "a mission loaded" : "no mission loaded");
        fill_records(47);
        put32(kMissionLoaded, mission_loaded ? 1 : 0);
        // Blocks 3 and 5 are other owners'; the map's word names 3, the entity table's the free record 4.
        for (uint32_t handle = 0; handle < 10; ++handle) hold(handle, handle == 3 || handle == 5);
        put32(kMapHandle, 3);
        put32(0x4feb6c, 0x21000000);
        put32(kEntityHandle, 4);
        put32(0x5229c4, 0x22000000);
        std::vector<uint8_t> mission_words = bytes(kMapHandle, 20);
        std::vector<uint8_t> entity_words = bytes(kEntityHandle, 8);
        std::vector<uint8_t> header = bytes(saved_at::header, 864);
        // The file's mission is read as far as its map, which takes block 7, and fails.
        auto normal_read = plan(0x4195a0).effect;
        plan(0x4195a0).effect = [&, normal_read, first = true](CpuContext& c) mutable {
            uint32_t read = normal_read(c);
            if (!std::exchange(first, false)) return read;
            hold(7, true);
            write32(c, kMapHandle, 7);
            return 0u;
        };
        std::vector<std::vector<uint32_t>> released;  // the block words at each release
        plan(0x417d30).effect = [&](CpuContext& c) {
            released.push_back({read32(c, kMapHandle), read32(c, kEntityHandle), read32(c, kScriptHandle)});
            return 1u;
        };
        forget_calls();
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(5), 0u);
        testing::internal::GetCapturedStdout();
        plan(0x4195a0).effect = normal_read;
        plan(0x417d30).effect = nullptr;
        ASSERT_EQ(released.size(), 2u) << "the game's mission, then what the failed read made";
        EXPECT_EQ(released[1], (std::vector<uint32_t>{7, kNoBlock, kNoBlock}));
        if (!mission_loaded) {
            EXPECT_EQ(bytes(kMapHandle, 20), mission_words);
            EXPECT_EQ(bytes(kEntityHandle, 8), entity_words);
            EXPECT_EQ(bytes(saved_at::header, 864), header);
        }
    }
}

// The release of a mission's read that failed frees the entity voice only when the read opened its table, and
// closes the CD device not at all: the read opens it last, after everything that can fail; nor does the release
// of the game's own mission, whose music plays on through the load. A voice slot that
// the read did not come to reset names what it named before, over the main menu the game's data (sample 0, the
// first sample any screen loads), over a mission the voice that the mission's release freed; and without a
// mission the music playing is the screen's. Both are as they were after the load.
TEST_F(SavedGameFile, TheReleaseOfAFailedMissionReadKeepsTheVoiceAndTheMusicItDidNotMake) {
    constexpr uint32_t kMissionLoaded = 0x4fd230, kEntityHandle = 0x5229c0, kVoiceSlot = 0x518350,
                       kCdOpenFlag = 0x4fe670, kNoVoice = 0xFFFFFFFFu;
    fill_records(31);
    ASSERT_EQ(save(5), 1u);
    for (bool mission_loaded : {true, false}) {
        for (bool table_opened : {true, false}) {
            SCOPED_TRACE(std::string(mission_loaded ? "a mission loaded" : "no mission loaded") +
                         (table_opened ? ", the read opened its entity table" : ", the read failed before it"));
            fill_records(47);
            put32(kMissionLoaded, mission_loaded ? 1 : 0);
            for (uint32_t handle = 0; handle < 10; ++handle) hold(handle, false);
            put32(kEntityHandle, 0xFFFFFFFFu);
            put32(kVoiceSlot, 0);
            put32(kCdOpenFlag, 2);
            // The file's mission is read as far as its entity table (block 6, whose open resets the voice slot,
            // and a voice played into sample 9) or not as far, and fails.
            auto normal_read = plan(0x4195a0).effect;
            plan(0x4195a0).effect = [&, normal_read, first = true](CpuContext& c) mutable {
                uint32_t read = normal_read(c);
                if (!std::exchange(first, false)) return read;
                if (table_opened) {
                    hold(6, true);
                    write32(c, kEntityHandle, 6);
                    write32(c, kVoiceSlot, 9);
                }
                return 0u;
            };
            std::vector<std::pair<uint32_t, uint32_t>> released;  // the voice slot and the CD's flag at each release
            plan(0x417d30).effect = [&](CpuContext& c) {
                released.push_back({read32(c, kVoiceSlot), read32(c, kCdOpenFlag)});
                return 1u;
            };
            testing::internal::CaptureStdout();
            EXPECT_EQ(load(5), 0u);
            testing::internal::GetCapturedStdout();
            plan(0x4195a0).effect = normal_read;
            plan(0x417d30).effect = nullptr;
            ASSERT_EQ(released.size(), 2u) << "the game's mission, then what the failed read made";
            EXPECT_EQ(released[0], std::make_pair(0u, 0u)) << "the game's own release of its mission";
            EXPECT_EQ(released[1], std::make_pair(table_opened ? 9u : kNoVoice, 0u));
            EXPECT_EQ(read32(ctx, kCdOpenFlag), 2u);
            if (!mission_loaded || !table_opened) {
                EXPECT_EQ(read32(ctx, kVoiceSlot), 0u);
            }
        }
    }
}

// A step of a load that reads its part from the file and then fails.
struct FailingRead {
    uint32_t record, size;
} g_failing_read;
void read_then_fail(CpuContext& c) {
    if (g_failing_read.size != 0)
        call_cdecl_at(c, 0x438bd0, 0x7E000000, {arg(c, 0), g_failing_read.record, g_failing_read.size});
    return_cdecl(c, 0);
}

// A load that fails at any step after its first change puts back what the release of the game's mission stopped
// or changed, besides the records: the CD device as it was (closed, playing or open), the engine's words of a
// set-up when no mission was loaded (a set-up that failed part-way leaves the file's names and directories in
// them), and the tracked blocks as they were held (the failed read's blocks that no released word names too).
TEST_F(SavedGameFile, ALoadThatFailsAtAnyStepAfterItsFirstChangePutsBackWhatTheReleaseStopped) {
    constexpr uint32_t kMissionLoaded = 0x4fd230, kMapHandle = 0x4feb68, kEntityHandle = 0x5229c0,
                       kScriptHandle = saved_at::header + 0x353, kEngineOpen = 0x4f9f78, kEngineWords = 0x4f9f70,
                       kEngineWordsSize = 0x4fa088 - 0x4f9f70, kEngineConfig = 0x4fa0e4,
                       kEngineConfigSize = 0x4fa408 - 0x4fa0e4;
    auto held_blocks = [&] {
        std::vector<uint32_t> out;
        for (uint32_t handle = 0; handle <= 100; ++handle)
            if (read32(ctx, 0x50de50 + 74 * handle) != 0) out.push_back(handle);
        return out;
    };
    struct Step {
        const char* what;
        uint32_t address;
        uint32_t record, size;  // what the step reads before it fails (none for the entity rule)
    } steps[] = {
        {"the slot text", 0x4489f0, saved_at::saved_text, 261},
        {"the progress record", 0x43bc80, saved_at::progress, 720},
        {"the turn state", 0x47dc20, saved_at::turn_state, 1100},
        {"the entity store", 0x479260, saved_at::entity_store, 5460},
        {"the mission", 0x4195a0, 0, 0},
        {"the mode record", 0x42e950, saved_at::mode_record, 12},
        {"the script state", 0x4406f0, saved_at::script_state, 109},
        {"the box state", 0x45ffd0, saved_at::misbox, 28},
        {"the entity rule", 0x4798c0, 0, 0},
    };
    fill_records(31);
    ASSERT_EQ(save(5), 1u);
    // The game's release of a mission: the CD device stopped, the engine closed (its names cleared), and the
    // map's, the entity table's and the script's blocks freed.
    plan(0x417d30).effect = [&](CpuContext& c) {
        if (read32(c, kMissionLoaded) == 0) return 1u;
        write32(c, kMissionLoaded, 0);
        write32(c, kCdState, 0);
        if (read32(c, kEngineOpen) != 0) {
            write32(c, kEngineOpen, 0);
            for (uint32_t i = 0; i < 268; ++i) write8(c, 0x4f9f7c + i, 0);
        }
        for (uint32_t word : {kMapHandle, kEntityHandle, kScriptHandle})
            if (read32(c, word) <= 100) hold(read32(c, word), false);
        return 1u;
    };
    plan(0x44b070).effect = [&](CpuContext& c) {
        hold(arg(c, 0), false);
        return 1u;
    };
    const auto normal_read = plan(0x4195a0).effect;
    for (const Step& step : steps) {
        for (bool mission_loaded : {true, false}) {
            for (uint32_t cd : {0u, 1u, 2u}) {
                SCOPED_TRACE(std::string(step.what) + (mission_loaded ? ", a mission loaded" : ", no mission") +
                             ", CD state " + std::to_string(cd));
                fill_records(47);
                for (uint32_t handle = 0; handle <= 100; ++handle) hold(handle, false);
                hold(1, true);  // another owner's
                put32(kMissionLoaded, mission_loaded ? 1 : 0);
                put32(kCdState, cd);
                for (uint32_t i = 0; i < kEngineWordsSize; ++i) write8(ctx, kEngineWords + i, 0x30 + i % 40);
                for (uint32_t i = 0; i < kEngineConfigSize; ++i) write8(ctx, kEngineConfig + i, 0x60 + i % 30);
                put32(kEngineOpen, mission_loaded ? 1 : 0);
                if (mission_loaded) {
                    for (uint32_t handle : {3u, 4u, 5u}) hold(handle, true);
                    put32(kMapHandle, 3);
                    put32(kEntityHandle, 4);
                    put32(kScriptHandle, 5);
                }
                std::vector<uint8_t> before = records();
                std::vector<uint32_t> blocks = held_blocks();
                std::vector<uint8_t> engine_words = bytes(kEngineWords, kEngineWordsSize);
                std::vector<uint8_t> engine_config = bytes(kEngineConfig, kEngineConfigSize);
                // Each read of a mission sets the engine up for it and takes its blocks. The file's read takes
                // the map's block 7 and a block 8 of its set-up that no word of the mission names; the set-up
                // writes the file's names and directories. The kept mission's read takes its blocks again.
                plan(0x4195a0).effect = [&, first = true](CpuContext& c) mutable {
                    uint32_t read = normal_read(c);
                    write32(c, kMissionLoaded, 1);
                    if (!std::exchange(first, false)) {
                        for (uint32_t handle : {3u, 4u, 5u}) hold(handle, true);
                        write32(c, kMapHandle, 3);
                        write32(c, kEntityHandle, 4);
                        write32(c, kScriptHandle, 5);
                        for (uint32_t i = 0; i < kEngineWordsSize; ++i) write8(c, kEngineWords + i, engine_words[i]);
                        for (uint32_t i = 0; i < kEngineConfigSize; ++i)
                            write8(c, kEngineConfig + i, engine_config[i]);
                        return read;
                    }
                    hold(7, true);
                    hold(8, true);
                    write32(c, kMapHandle, 7);
                    for (uint32_t i = 0; i < 40; ++i) write8(c, 0x4f9f7c + i, 'f');
                    for (uint32_t i = 0; i < kEngineConfigSize; ++i) write8(c, kEngineConfig + i, 'd');
                    return step.address == 0x4195a0 ? 0u : read;
                };
                // The failing step, which reads its part first.
                if (step.address != 0x4195a0) {
                    g_failing_read = {step.record, step.size};
                    register_function(step.address, read_then_fail);
                }
                testing::internal::CaptureStdout();
                EXPECT_EQ(load(5), 0u);
                std::string out = testing::internal::GetCapturedStdout();
                if (step.address == 0x47dc20) register_function(step.address, menu_recorder<0x47dc20>);
                else if (step.address == 0x45ffd0) register_function(step.address, menu_recorder<0x45ffd0>);
                else if (step.address == 0x4798c0) register_function(step.address, menu_recorder<0x4798c0>);
                else if (step.address != 0x4195a0) translated(step.address);
                plan(0x4195a0).effect = normal_read;
                EXPECT_EQ(out, "saved game C:\\GAME\\dir6\\baseg05.sv failed part-way; the game before the load is "
                               "back\n");
                std::vector<uint8_t> after = records();
                if (!mission_loaded) {
                    size_t rest = 7541 - 261 + 864;
                    std::fill(after.begin() + rest, after.begin() + rest + kMissionRest, 0);
                    std::fill(before.begin() + rest, before.begin() + rest + kMissionRest, 0);
                }
                EXPECT_TRUE(after == before) << "the records";
                EXPECT_EQ(read32(ctx, kCdState), cd) << "the CD device";
                EXPECT_EQ(held_blocks(), blocks) << "the tracked blocks";
                EXPECT_EQ(bytes(kEngineWords, kEngineWordsSize), engine_words) << "the engine's words";
                EXPECT_EQ(bytes(kEngineConfig, kEngineConfigSize), engine_config) << "the engine's set-up";
                EXPECT_EQ(read32(ctx, kMissionLoaded), mission_loaded ? 1u : 0u);
            }
        }
    }
}


// The CD device as a small model of its state word, playlist position and the track it plays: stopped and closed,
// opened, and the track of the guest's playlist at the position played (from the first entry after the end mark),
// the position one on, so that the track heard follows the list the guest holds. Each read of a mission ends
// with the music the game's table gives its mode, as the game's read does: for a restart of the CD, a stop of a
// device in use, an open and a play.
struct CdModel {
    static constexpr uint32_t kState = 0x4fe670, kPlaylist = 0x4fe68c, kPosition = 0x4fe820, kMusicTable = 0x41980c;
    static inline uint32_t playing = 0;  // the track playing, 0 for none
    static inline uint32_t actions = 0;  // the stops of a device in use, the opens and the plays
};
// The guest's playlist of these tracks and its end mark, from its first entry.
void put_playlist(CpuContext& c, std::initializer_list<uint32_t> tracks) {
    uint32_t at = CdModel::kPlaylist;
    for (uint32_t track : tracks) {
        write32(c, at, track);
        at += 4;
    }
    write32(c, at, 0xFFFFFFFFu);
    write32(c, CdModel::kPosition, 0);
}
// The model's routines in place of the CD device's: cd_stop, cd_open and cd_play_track.
void use_cd_model() {
    auto plan = [](uint32_t key) -> MenuPlan& { return menu_doubles().plans.at(key); };
    plan(0x42be50).effect = [](CpuContext& c) {
        if (read32(c, CdModel::kState) == 0) return 0u;
        write32(c, CdModel::kState, 0);
        CdModel::playing = 0;
        ++CdModel::actions;
        return 1u;
    };
    plan(0x42bd80).effect = [](CpuContext& c) {
        write32(c, CdModel::kState, 2);
        ++CdModel::actions;
        return 1u;
    };
    plan(0x42bc10).effect = [](CpuContext& c) {
        ++CdModel::actions;
        uint32_t pos = read32(c, CdModel::kPosition);
        if (read_i32(c, CdModel::kPlaylist + 4 * pos) < 0) pos = 0;
        CdModel::playing = read32(c, CdModel::kPlaylist + 4 * pos);
        write32(c, CdModel::kPosition, pos + 1);
        write32(c, CdModel::kState, 1);
        return 1u;
    };
}

// A load that fails part-way leaves the music the player hears going on: the same track, playlist and position
// and device, with no stop, open or play of the CD, whether the file's mission failed in its read or a step after
// its read failed. So also after a mission script's cd-track command set a new playlist while the CD played: the
// position is then 0 and the track playing is one of the list before, which nothing in the game's words names.
// (A load that put the device back by playing the entry before the position again would go silent there.) A load
// that comes through restarts the CD as the game's load does, or leaves it stopped when the saved game's mission
// asks for no CD music, once every step has come through: unlike the game's load, which restarts it in the
// mission's read, before the steps that can still fail. Over the main menu no mission is released, and the music
// is the menu's.
TEST_F(SavedGameFile, ALoadKeepsTheMusicPlayingUnlessItComesThrough) {
    constexpr uint32_t kMissionLoaded = 0x4fd230;
    const uint32_t kRestart = 0x419790, kNoMusic = 0x41979a;
    auto state = [&] { return read32(ctx, CdModel::kState); };
    auto position = [&] { return read32(ctx, CdModel::kPosition); };
    use_cd_model();
    // The game's release of a mission stops the CD.
    plan(0x417d30).effect = [](CpuContext& c) {
        if (read32(c, kMissionLoaded) == 0) return 1u;
        write32(c, kMissionLoaded, 0);
        call_cdecl_at(c, 0x42be50, 0x7E000000, {});
        return 1u;
    };
    const auto normal_read = plan(0x4195a0).effect;
    enum class Ends { in_the_mission_read, after_the_mission_read, loaded };
    // The CD's playlist as the screen's music left it (12 playing, 13 next), or as a script's cd-track command left
    // it while 12 played (the list 21 22, its position 0).
    struct Music {
        const char* what;
        std::initializer_list<uint32_t> playlist;
        uint32_t position, next;
    };
    const Music musics[] = {{"the screen's playlist", {11, 12, 13, 14}, 2, 13},
                            {"a playlist set by a script's cd-track command", {21, 22}, 0, 21}};
    fill_records(31);
    ASSERT_EQ(save(5), 1u);
    for (const Music& music : musics) {
        for (uint32_t saved_music : {kRestart, kNoMusic}) {
            for (Ends ends : {Ends::in_the_mission_read, Ends::after_the_mission_read, Ends::loaded}) {
                for (bool mission_loaded : {true, false}) {
                    for (uint32_t cd : {1u, 2u, 0u}) {
                        SCOPED_TRACE(std::string(music.what) +
                                     (saved_music == kRestart ? ", a saved game's music restarts the CD"
                                                              : ", a saved game has no music") +
                                     ", ends " + std::to_string(int(ends)) +
                                     (mission_loaded ? ", a mission loaded" : ", no mission") + ", CD state " +
                                     std::to_string(cd));
                        fill_records(47);
                        put_words(CdModel::kMusicTable, {kRestart, kRestart, kRestart, saved_music});
                        put32(kMissionLoaded, mission_loaded ? 1 : 0);
                        put32(CdModel::kState, cd);
                        put_playlist(ctx, music.playlist);
                        put32(CdModel::kPosition, music.position);
                        CdModel::playing = cd == 1 ? 12 : 0;
                        plan(0x4195a0).effect = [&, first = true](CpuContext& c) mutable {
                            uint32_t read = normal_read(c);
                            write32(c, kMissionLoaded, 1);
                            bool fails = std::exchange(first, false) && ends == Ends::in_the_mission_read;
                            if (fails) return 0u;
                            uint32_t mode = arg(c, 1);
                            if (mode >= 1 && mode <= 4 &&
                                read32(c, CdModel::kMusicTable + 4 * (mode - 1)) == kRestart) {
                                if (read32(c, CdModel::kState) != 0) call_cdecl_at(c, 0x42be50, 0x7E000000, {});
                                if (call_cdecl_at(c, 0x42bd80, 0x7E000000, {}) != 0)
                                    call_cdecl_at(c, 0x42bc10, 0x7E000000, {});
                            }
                            return read;
                        };
                        plan(0x4798c0).result = ends == Ends::after_the_mission_read ? 0 : 1;
                        CdModel::actions = 0;
                        forget_calls();
                        testing::internal::CaptureStdout();
                        EXPECT_EQ(load(5), ends == Ends::loaded ? 1u : 0u);
                        testing::internal::GetCapturedStdout();
                        plan(0x4798c0).result = 1;
                        if (ends != Ends::loaded) {
                            EXPECT_EQ(state(), cd) << "the CD device";
                            EXPECT_EQ(position(), music.position) << "the playlist's position";
                            EXPECT_EQ(CdModel::playing, cd == 1 ? 12u : 0u) << "the track playing";
                            EXPECT_EQ(CdModel::actions, 0u) << "no stop, open or play of the device";
                        } else if (saved_music == kRestart) {
                            // Played once every step has come through, the entity rule the last of them.
                            const std::vector<MenuCall>& calls = menu_doubles().calls;
                            auto last = [&](const char* name) {
                                size_t at = calls.size();
                                for (size_t i = 0; i < calls.size(); ++i)
                                    if (calls[i].name == name) at = i;
                                return at;
                            };
                            EXPECT_GT(last("cd_play_track"), last("entity_rule_b"));
                            EXPECT_NE(last("cd_play_track"), calls.size());
                            EXPECT_EQ(state(), 1u);
                            EXPECT_EQ(CdModel::playing, music.next) << "the playlist's next entry, as the game's "
                                                                       "load plays";
                            EXPECT_EQ(position(), music.position + 1);
                        } else if (mission_loaded) {
                            EXPECT_EQ(state(), 0u) << "stopped, as the release of the mission before leaves it";
                        } else {
                            EXPECT_EQ(state(), cd) << "the menu's music";
                            EXPECT_EQ(position(), music.position);
                        }
                    }
                }
            }
        }
    }
    plan(0x4195a0).effect = normal_read;
}

// The world's globals and the world tables' records (tables A to E, in blocks of the guest heap), which a
// mission's read clears and fills: a load that fails part-way with no mission loaded leaves every byte of them as
// it was, and so the record of a tracked block that the read took and gave back.
TEST_F(SavedGameFile, ALoadThatFailsPartWayOverNoMissionLeavesTheWorldTablesAsTheyWere) {
    constexpr uint32_t kWorldBlock = 0x4fa528, kWorldBlockSize = 0x4fa7fc - 0x4fa528,
                       kTrackedRecord = 0x50de50 + 74 * 7;
    constexpr uint32_t kMissionLoaded = 0x4fd230;
    struct Table {
        uint32_t records_word, block, size;
    };
    const Table tables[] = {{0x4fa804, 0x7D000000, 77 * 201}, {0x4fa80c, 0x7D010000, 66 * 151},
                            {0x4fa818, 0x7D020000, 64 * 151}, {0x4fa820, 0x7D030000, 70 * 2501},
                            {0x4fa828, 0x7D060000, 66 * 81}};
    fill_records(31);
    ASSERT_EQ(save(5), 1u);
    for (const Table& t : tables) {
        put32(t.records_word, t.block);
        for (uint32_t i = 0; i < t.size; ++i) write8(ctx, t.block + i, static_cast<uint8_t>(i * 7 + t.size));
    }
    auto tables_now = [&] {
        std::vector<uint8_t> out;
        for (const Table& t : tables) {
            std::vector<uint8_t> b = bytes(t.block, t.size);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    };
    for (uint32_t i = 0; i < kWorldBlockSize; ++i) write8(ctx, kWorldBlock + i, static_cast<uint8_t>(i * 3));
    for (uint32_t i = 0; i < 74; ++i) write8(ctx, kTrackedRecord + i, 0);
    const std::vector<uint8_t> before = tables_now(), world = bytes(kWorldBlock, kWorldBlockSize),
                               tracked = bytes(kTrackedRecord, 74);
    plan(0x44b070).effect = [](CpuContext& c) {
        write32(c, 0x50de50 + 74 * arg(c, 0), 0);
        return 1u;
    };
    // The file's read clears the tables as the game's does (table D's records marked, table E's free, table A's
    // inactive), fills the world's globals, takes a block for its map and fails.
    const auto normal_read = plan(0x4195a0).effect;
    plan(0x4195a0).effect = [&](CpuContext& c) {
        normal_read(c);
        write32(c, kMissionLoaded, 1);
        for (uint32_t i = 0; i < kWorldBlockSize; ++i) write8(c, kWorldBlock + i, 0x5a);
        write32(c, kTrackedRecord, 1);
        write32(c, kTrackedRecord + 4, 0x7D0A0000);
        write32(c, kTrackedRecord + 8, 0x1000);
        write32(c, 0x4feb68, 7);
        for (uint32_t r = 0; r < 2500; ++r) write32(c, 0x7D030000 + 70 * r + 0x40, 1);
        for (uint32_t r = 0; r < 80; ++r) write8(c, 0x7D060000 + 66 * r + 0x40, 0xff);
        for (uint32_t r = 0; r < 200; ++r) write8(c, 0x7D000000 + 77 * r + 0x40, 0);
        return 0u;
    };
    put32(kMissionLoaded, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(5), 0u);
    testing::internal::GetCapturedStdout();
    plan(0x4195a0).effect = normal_read;
    plan(0x44b070).effect = nullptr;
    EXPECT_TRUE(tables_now() == before) << "the world tables";
    EXPECT_EQ(bytes(kWorldBlock, kWorldBlockSize), world) << "the world's globals";
    EXPECT_EQ(bytes(kTrackedRecord, 74), tracked) << "the record of the block the read took";
}

// The game-wide tables that a mission's script defines, where the game keeps them: the terrain types, the camera
// paths, table 42, the text records, the action entries, the entity types, the string tables' records, the sound
// table, the progress message, the effect level; the CD playlist with its position; and the queue of text pages to
// come, which the script's page commands fill.
struct ScriptTable {
    const char* name;
    uint32_t address, size;
};
constexpr ScriptTable kScriptTables[] = {
    {"the terrain types", 0x4feb80, 11 * 23},     {"the camera paths", 0x4fcbe8, 5 * 140},
    {"table 42", 0x517bb0, 21 * 42},              {"the text records", 0x518368, 101 * 120},
    {"the action entries", 0x51b2c0, 50 * 67},    {"the entity types", 0x51c020, 101 * 126},
    {"the string tables", 0x51432c, 6 * 1620},    {"the sound table", 0x504638, 120 * 4},
    {"the progress message", 0x509fe8, 16},       {"the effect level", 0x512a00, 4},
    {"the CD playlist", 0x4fe68c, 101 * 4},       {"the playlist's position", 0x4fe820, 4},
    {"the queue of text pages", 0x50b558, 5 * 152},
};
// String table 1, loaded, with its texts in a buffer of the heap.
constexpr uint32_t kStringTable = 0x51432c + 1620, kStringBuffer = 0x7D200000, kStringBufferSize = 0x80;

// A load whose mission's read ran the file's mission's script and then failed, in the script's later step (the
// read fails) or in the entity rule after the read, over the main menu and over a mission, with the CD playing,
// open or closed: every table the script defined, and the texts of the string tables, are as before the load,
// and the music is where it was: the playlist ("21 22 23"), its position (2), the device's state and the track
// playing (22). Over a mission the kept mission's read runs its own script again, which defines its tables anew
// and starts its playlist from the first entry. A read that ends with the CD restarted for its mode (the game's
// table gives it to every mode here) is one of a saved game's mission only in the game's own load, which then
// plays the script's playlist and, failing after it, leaves it playing with the failed mission's "31 32"; this
// load reads the mission leaving the music.
TEST_F(SavedGameFile, ALoadThatFailsAfterItsMissionsScriptRanLeavesTheTablesTheScriptDefinesAndTheMusic) {
    constexpr uint32_t kMissionLoaded = 0x4fd230, kRestart = 0x419790;
    use_cd_model();
    plan(0x417d30).effect = [](CpuContext& c) {
        if (read32(c, kMissionLoaded) == 0) return 1u;
        write32(c, kMissionLoaded, 0);
        call_cdecl_at(c, 0x42be50, 0x7E000000, {});
        return 1u;
    };
    auto tables = [&] {
        std::vector<uint8_t> out;
        for (const ScriptTable& t : kScriptTables) {
            std::vector<uint8_t> b = bytes(t.address, t.size);
            out.insert(out.end(), b.begin(), b.end());
        }
        std::vector<uint8_t> strings = bytes(kStringBuffer, kStringBufferSize);
        out.insert(out.end(), strings.begin(), strings.end());
        return out;
    };
    auto differing = [&](const std::vector<uint8_t>& before) {
        std::string names;
        std::vector<uint8_t> now = tables();
        size_t at = 0;
        for (const ScriptTable& t : kScriptTables) {
            if (!std::equal(before.begin() + at, before.begin() + at + t.size, now.begin() + at))
                names += std::string(" ") + t.name + ";";
            at += t.size;
        }
        if (!std::equal(before.begin() + at, before.end(), now.begin() + at)) names += " the string tables' texts;";
        return names;
    };
    // What a mission's script defines: every table's bytes, a text at the string table's cursor, and its playlist.
    auto run_script = [](CpuContext& c, uint8_t value, std::initializer_list<uint32_t> playlist) {
        for (const ScriptTable& t : kScriptTables)
            for (uint32_t i = 0; i < t.size; ++i) write8(c, t.address + i, static_cast<uint8_t>(value + i % 7));
        for (uint32_t t = 0; t < 6; ++t) write32(c, 0x51432c + 1620 * t, 0);
        write32(c, kStringTable, 1);
        write32(c, kStringTable + 4, kStringBufferSize);
        write32(c, kStringTable + 8, kStringBuffer);
        for (uint32_t i = 0; i < 16; ++i) write8(c, kStringBuffer + 0x40 + i, value);
        put_playlist(c, playlist);
    };
    const auto normal_read = plan(0x4195a0).effect;
    fill_records(31);
    ASSERT_EQ(save(5), 1u);
    for (bool in_the_script : {true, false}) {
        for (bool mission_loaded : {false, true}) {
            for (uint32_t cd : {1u, 2u, 0u}) {
                SCOPED_TRACE(std::string(in_the_script ? "the script fails" : "the entity rule fails") +
                             (mission_loaded ? ", over a mission" : ", over the main menu") + ", CD state " +
                             std::to_string(cd));
                fill_records(47);
                put_words(CdModel::kMusicTable, {kRestart, kRestart, kRestart, kRestart});
                put32(kMissionLoaded, mission_loaded ? 1 : 0);
                for (const ScriptTable& t : kScriptTables)
                    for (uint32_t i = 0; i < t.size; ++i)
                        write8(ctx, t.address + i, static_cast<uint8_t>(t.size + 3 * i));
                for (uint32_t t = 0; t < 6; ++t) put32(0x51432c + 1620 * t, 0);
                put32(kStringTable, 1);
                put32(kStringTable + 4, kStringBufferSize);
                put32(kStringTable + 8, kStringBuffer);
                for (uint32_t i = 0; i < kStringBufferSize; ++i)
                    write8(ctx, kStringBuffer + i, static_cast<uint8_t>(i));
                put_playlist(ctx, {21, 22, 23});
                put32(CdModel::kPosition, 2);
                put32(CdModel::kState, cd);
                CdModel::playing = cd == 1 ? 22 : 0;
                const std::vector<uint8_t> before = tables();
                plan(0x4195a0).effect = [&, first = true](CpuContext& c) mutable {
                    uint32_t read = normal_read(c);
                    write32(c, kMissionLoaded, 1);
                    if (!std::exchange(first, false)) {
                        run_script(c, 0x44, {21, 22, 23});  // the kept mission's, read again
                        return read;
                    }
                    run_script(c, 0xEE, {31, 32});
                    if (in_the_script) return 0u;
                    // The read's end: the game's table restarts the CD for a read of modes 1 to 4.
                    const uint32_t mode = arg(c, 1);
                    if (mode >= 1 && mode <= 4 && read32(c, CdModel::kMusicTable + 4 * (mode - 1)) == kRestart) {
                        if (read32(c, CdModel::kState) != 0) call_cdecl_at(c, 0x42be50, 0x7E000000, {});
                        if (call_cdecl_at(c, 0x42bd80, 0x7E000000, {}) != 0)
                            call_cdecl_at(c, 0x42bc10, 0x7E000000, {});
                    }
                    return read;
                };
                plan(0x4798c0).result = in_the_script ? 1 : 0;
                testing::internal::CaptureStdout();
                EXPECT_EQ(load(5), 0u);
                testing::internal::GetCapturedStdout();
                plan(0x4798c0).result = 1;
                plan(0x4195a0).effect = normal_read;
                EXPECT_EQ(differing(before), "") << "the tables that differ from before the load";
                EXPECT_EQ(read32(ctx, CdModel::kState), cd) << "the CD device";
                EXPECT_EQ(read32(ctx, CdModel::kPosition), 2u) << "the playlist's position";
                EXPECT_EQ(CdModel::playing, cd == 1 ? 22u : 0u) << "the track playing";
                EXPECT_EQ(read32(ctx, kMissionLoaded), mission_loaded ? 1u : 0u);
            }
        }
    }
}

// A text page that the file's mission's script opened (the page's text in a block the read took) is closed before
// the release of the failed read gives the block back: no page is shown from a freed block, and the block goes
// back once. A page shown before the load, whose block the read did not take, stays shown with its block. The
// queue of pages to come, which the page's reset empties, is as it was before the load: the pages queued before it
// wait on, and none that the failed script queued. (The game's own load frees nothing of a failed read, and leaves
// the page shown.)
TEST_F(SavedGameFile, AFailedLoadClosesTheTextPageItsMissionsScriptOpenedBeforeItsBlockGoesBack) {
    constexpr uint32_t kMissionLoaded = 0x4fd230, kActive = 0x50b2b0, kPage = 0x50a440 + 513 * 2,
                       kPageHandle = kPage + 0x129, kQueue = 0x50b558;
    std::vector<std::pair<uint32_t, bool>> freed;  // each block given back, and whether a page in use named it
    plan(0x44b070).effect = [&](CpuContext& c) {
        const uint32_t handle = arg(c, 0);
        const bool named = read32(c, kPage) != 0 && read32(c, kPageHandle) == handle;
        freed.push_back({handle, named});
        write32(c, 0x50de50 + 74 * handle, 0);
        return 1u;
    };
    const auto normal_read = plan(0x4195a0).effect;
    fill_records(31);
    ASSERT_EQ(save(5), 1u);
    for (bool mission_loaded : {false, true}) {
        for (bool script_opens_a_page : {true, false}) {
            SCOPED_TRACE(std::string(mission_loaded ? "over a mission" : "over the main menu") +
                         (script_opens_a_page ? ", the script opens a page" : ", a page shown before the load"));
            fill_records(47);
            put32(kMissionLoaded, mission_loaded ? 1 : 0);
            for (uint32_t handle = 0; handle <= 100; ++handle) hold(handle, false);
            // Before the load: no page, or a page whose text is in block 4.
            hold(4, !script_opens_a_page);
            put32(kActive, script_opens_a_page ? 0 : 1);
            put32(kPage, script_opens_a_page ? 0 : 1);
            put32(kPageHandle, 4);
            // Pages queued in slots 1 and 3 before the load; slots 0, 2 and 4 free.
            for (uint32_t slot = 0; slot < 5; ++slot) {
                const uint32_t entry = kQueue + 152 * slot;
                for (uint32_t i = 0; i < 152; ++i) write8(ctx, entry + i, static_cast<uint8_t>(slot * 40 + i));
                put32(entry, slot == 1 || slot == 3 ? 1 : 0);
                put_text(entry + 4, "queued " + std::to_string(slot));
            }
            const std::vector<uint8_t> queue = bytes(kQueue, 5 * 152);
            plan(0x4195a0).effect = [&, first = true](CpuContext& c) mutable {
                uint32_t read = normal_read(c);
                write32(c, kMissionLoaded, 1);
                if (!std::exchange(first, false)) return read;
                if (script_opens_a_page) {
                    write32(c, 0x50de50 + 74 * 9, 1);
                    write32(c, kPage, 1);
                    write32(c, kPageHandle, 9);
                    write32(c, kActive, 1);
                }
                write32(c, kQueue + 152 * 2, 1);  // the failed script queues a page in slot 2
                return 0u;
            };
            freed.clear();
            testing::internal::CaptureStdout();
            EXPECT_EQ(load(5), 0u);
            testing::internal::GetCapturedStdout();
            plan(0x4195a0).effect = normal_read;
            if (script_opens_a_page) {
                EXPECT_EQ(freed, (std::vector<std::pair<uint32_t, bool>>{{9, false}}))
                    << "block 9 given back once, when no page names it";
                EXPECT_EQ(read32(ctx, kPage), 0u) << "the page's in-use word";
                EXPECT_EQ(read32(ctx, kActive), 0u) << "no page shown";
            } else {
                EXPECT_TRUE(freed.empty());
                EXPECT_EQ(read32(ctx, kPage), 1u);
                EXPECT_EQ(read32(ctx, kPageHandle), 4u);
                EXPECT_EQ(read32(ctx, kActive), 1u);
            }
            EXPECT_TRUE(bytes(kQueue, 5 * 152) == queue) << "the queue of pages to come";
        }
    }
    plan(0x44b070).effect = nullptr;
}

// A file that holds the highest values the game writes where a value picks its code or indexes its tables, all
// at once, loads: each request code that load_and_continue makes, no side's turn, the last phase of the turn, the
// goal a failed choice leaves and entities of the last type.
TEST_F(SavedGameFile, AFileOfTheHighestValuesTheGameWritesLoads) {
    constexpr uint32_t kModeRecord = 212229 + 23 * kCells, kGoals = 212350 + 23 * kCells;
    constexpr uint32_t kStore = 2081, kTable = 7541 + 864 + 23 * kCells;
    for (uint8_t code : {12, 13, 14, 15, 20, 21}) {
        SCOPED_TRACE("request code " + std::to_string(code));
        fill_records(21);
        for (uint32_t r = 0; r < 200; ++r) write8(ctx, kEntityTable + 91 * r + 22, 1);
        for (uint32_t r = 0; r < 60; ++r) write8(ctx, saved_at::entity_store + 91 * r + 22, 1);
        ASSERT_EQ(save(5), 1u);
        std::string file = host_file("dir6/baseg05.sv");
        auto put = [&](uint32_t offset, uint32_t value, uint32_t width) {
            for (uint32_t i = 0; i < width; ++i) file[offset + i] = static_cast<char>(value >> (8 * i));
        };
        put(kModeRecord, code, 4);
        put(kModeRecord + 4, 8, 4);
        put(kModeRecord + 8, 6, 4);
        put(261 + 0x1d0, 4, 1);
        put(261 + 0x11a, 0xff, 1);
        put(981 + 4, 6, 4);
        for (uint32_t i = 0; i < 8; ++i) put(kGoals + i, 9, 1);
        for (uint32_t r = 0; r < 60; ++r) put(kStore + 91 * r + 76, 99, 1);
        for (uint32_t r = 0; r < 200; ++r) put(kTable + 91 * r + 76, 99, 1);
        folder->make_file("dir6/baseg05.sv", file);
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(5), 1u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(read32(ctx, saved_at::mode_record), code);
    }
}

TEST_F(SavedGameFile, ASaveWhoseFileCannotBeOpenedFailsWithTheSlotMarkedUsed) {
    std::filesystem::remove_all(std::filesystem::path(folder_path) / "dir6");
    EXPECT_EQ(save(7), 0u);
    EXPECT_EQ(read32(ctx, slot_used_word(7)), 1u);
}

TEST_F(SavedGameFile, VersionRule) {
    struct Case {
        uint32_t version_number;
        uint8_t kind, byte;
        uint32_t loads;
    } cases[] = {
        {150, 2, 150, 1}, {150, 2, 149, 0}, {150, 1, 149, 1}, {150, 3, 0, 0}, {149, 2, 7, 1}, {0, 4, 200, 1},
    };
    for (const Case& c : cases) {
        fill_records(9);
        ASSERT_EQ(save(5), 1u);
        patch_file("dir6/baseg05.sv", 261 + 0x1d0, c.kind);
        patch_file("dir6/baseg05.sv", 261 + 0x1d2, c.byte);
        put32(saved_at::version_number, c.version_number);
        fill_records(77);
        std::vector<uint8_t> before = records();
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(5), c.loads) << c.version_number << " " << int(c.kind) << " " << int(c.byte);
        std::string out = testing::internal::GetCapturedStdout();
        if (c.loads == 0) {
            EXPECT_EQ(records(), before) << "a refused file changes no record";
            EXPECT_EQ(out, "saved game C:\\GAME\\dir6\\baseg05.sv refused: it was saved by another version "
                           "of the game\n");
        } else {
            EXPECT_EQ(read8(ctx, saved_at::progress + 0x1d2), c.byte);
            EXPECT_EQ(out, "");
        }
        put32(saved_at::version_number, 150);
    }
}

// The version rule reads the saved setting of the record the load has just read as the record's reader of it
// would, once per load; that reader's own code does not run.
TEST_F(SavedGameFile, TheVersionRuleReadsTheSavedSettingInPlaceOfItsReader) {
    fill_records(9);
    ASSERT_EQ(save(5), 1u);
    ctx.in_place_counts.clear();
    ctx.function_call_counts.clear();
    ctx.trace_calls = true;
    EXPECT_EQ(load(5), 1u);
    ctx.trace_calls = false;
    EXPECT_EQ(ctx.in_place_counts[0x43bef0], 1u);
    EXPECT_FALSE(ctx.function_call_counts.contains(0x43bef0));
}

TEST_F(SavedGameFile, FilesThatDoNotHoldTheirPartsAreRefusedBeforeAnyRecordChanges) {
    struct Case {
        const char* what;
        uint32_t size;  // the file cut to this many bytes
        int32_t height, width;
        const char* reason;
    } cases[] = {
        {"short head", 5000, 40, 40, "the file is too short"},
        {"short tail", kFileSize - 1, 40, 40, "the file is shorter than its parts"},
        {"empty map", kFileSize, 0, 40, "its map size is outside 1 to 1764 cells"},
        {"negative", kFileSize, -40, -40, "its map size is outside 1 to 1764 cells"},
        {"too big", kFileSize, 43, 42, "its map size is outside 1 to 1764 cells"},
        {"larger map", kFileSize, 41, 40, "the file is shorter than its parts"},
    };
    for (const Case& c : cases) {
        fill_records(21);
        ASSERT_EQ(save(5), 1u);
        std::string file = host_file("dir6/baseg05.sv");
        std::memcpy(&file[7541 + 0x357], &c.height, 4);
        std::memcpy(&file[7541 + 0x35b], &c.width, 4);
        expect_refused(file.substr(0, c.size), c.reason, c.what);
    }
}

TEST_F(SavedGameFile, AMissingFileChangesNothing) {
    fill_records(1);
    std::vector<uint8_t> before = records();
    EXPECT_EQ(load(12), 0u);
    EXPECT_EQ(records(), before);
    EXPECT_FALSE(called("mission_unload"));
}

TEST_F(SavedGameFile, SlotsOutsideTheTableAreRefused) {
    EXPECT_EQ(save(40), 0u);
    EXPECT_EQ(save(0xFFFFFFFFu), 0u);
    EXPECT_EQ(load(40), 0u);
    EXPECT_FALSE(called("world_list_op"));
}

TEST_F(SavedGameFile, DiscardOfSlot32) {
    put32(slot_used_word(32), 1);
    EXPECT_EQ(call_cdecl(saved_at::discard_32, {}), 1u);
    EXPECT_EQ(read32(ctx, slot_used_word(32)), 0u);

    folder->make_file("dir6/baseg32.sv", "auto");
    put32(slot_used_word(32), 1);
    EXPECT_EQ(call_cdecl(saved_at::discard_32, {}), 1u);
    EXPECT_EQ(read32(ctx, slot_used_word(32)), 0u);
    EXPECT_FALSE(host_exists("dir6/baseg32.sv"));
}

class SavedGameNames : public SavedTest {};

TEST_F(SavedGameNames, ByUseAndAddOnFlag) {
    struct Case {
        uint32_t mode, add_on;
        const char* name;
    } cases[] = {
        {1, 0, "baseg05.sv"},  {1, 1, "addg05.sv"}, {3, 0, "basel05.sv"},
        {3, 1, "addl05.sv"}, {0, 0, "baseg05.sv"},  {2, 0, "basel05.sv"},
        {4, 1, "adds05.sv"}, {5, 0, "baseg05.sv"}, {0xFFFFFFFFu, 0, "baseg05.sv"},
        {1, 2, "baseg05.sv"},
    };
    uint32_t name = 0x7C800000;
    for (const Case& c : cases) {
        put32(saved_at::mode, c.mode);
        put32(saved_at::add_on, c.add_on);
        EXPECT_EQ(call_cdecl(saved_at::file_name, {5, name}), std::string(c.name).size());
        EXPECT_EQ(get_cstr(name), c.name) << c.mode << " " << c.add_on;
    }
}

TEST_F(SavedGameNames, AFormatLongerThanTheBufferIsCut) {
    put_text(0x4c5e24, std::string(300, 'n') + "%s%d");
    uint32_t name = 0x7C800000;
    for (uint32_t i = 0; i < 300; ++i) write8(ctx, name + i, 0xAA);
    put32(saved_at::mode, 0);
    EXPECT_EQ(call_cdecl(saved_at::file_name, {5, name}), 259u);
    EXPECT_EQ(read8(ctx, name + 259), 0u);
    EXPECT_EQ(read8(ctx, name + 260), 0xAAu);
}

}  // namespace
}  // namespace recomp::test
