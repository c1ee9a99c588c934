// The saved-game file: the round trip of all eight records through a slot file, the safe replacement of the
// slot's file, the checks before a load changes anything, the version rule and the file names.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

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

bool in_name_field(uint32_t offset) {
    for (uint32_t f : kNameFields)
        if (offset >= f && offset < f + 25) return true;
    return false;
}

class SavedGameFile : public SavedTest {
protected:
    SavedGameFile() {
        use_game_folder();
        translated(saved_at::load_game);
    }

    // Distinct patterns in every record; a 40 x 40 map in the header; the progress record of game kind 2 with
    // the version byte the writer stores.
    void fill_records(uint8_t seed) {
        for (size_t r = 0; r < std::size(kRegions); ++r)
            for (uint32_t i = 0; i < kRegions[r].size; ++i)
                write8(ctx, kRegions[r].address + i, static_cast<uint8_t>(seed + 37 * r + i * (r + 3)));
        put32(saved_at::header + 0x357, 40);
        put32(saved_at::header + 0x35b, 40);
        write8(ctx, saved_at::progress + 0x1d0, 2);
        write8(ctx, saved_at::progress + 0x1d2, 150);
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
    uint32_t save(uint32_t slot) { return call_cdecl(saved_at::save_game, {slot}); }
    uint32_t load(uint32_t slot) { return call_cdecl(saved_at::load_game, {slot}); }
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
    EXPECT_EQ(calls_named("mission_header_read")[0].args[1], 4u);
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

// A file that passes the checks but cannot be read in a later part leaves every record as it was before the load,
// with the mission read again from the copy kept aside when one was loaded; the failing read is put in at the
// kernel's file services (the load reads the head of the file first, then the parts from the start).
TEST_F(SavedGameFile, ALoadThatFailsPartWayLeavesTheGameAsItWas) {
    constexpr uint32_t kMissionLoaded = 0x4fd230;
    struct Case {
        const char* what;
        uint32_t read_room;  // bytes of the file that can be read; 0: the entity rule fails instead
    } cases[] = {
        {"slot text", 8405 + 100},
        {"progress record", 8405 + 261 + 10},
        {"turn state", 8405 + 981 + 10},
        {"entity store", 8405 + 2081 + 10},
        {"mission header", 8405 + 7541 + 10},
        {"mission map and world", 8405 + 7541 + 864 + 1000},
        {"mode record", 8405 + 212229 + 23 * kCells + 4},
        {"script state", 8405 + 212241 + 23 * kCells + 50},
        {"box state", 8405 + 212350 + 23 * kCells + 10},
        {"entity rule", 0},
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
            if (c.read_room != 0) install_file_faults(ctx).read_room = c.read_room;
            else plan(0x4798c0).result = 0;
            testing::internal::CaptureStdout();
            EXPECT_EQ(load(5), 0u);
            std::string out = testing::internal::GetCapturedStdout();
            remove_file_faults(ctx);
            plan(0x4798c0).result = 1;
            std::vector<uint8_t> after = records();
            if (!mission_loaded) {
                // Without a mission the blocks behind the header belong to no game: only the records count.
                size_t rest = 7541 - 261 + 864;
                std::fill(after.begin() + rest, after.begin() + rest + kMissionRest, 0);
                std::fill(before.begin() + rest, before.begin() + rest + kMissionRest, 0);
            }
            EXPECT_EQ(after, before);
            EXPECT_EQ(get_cstr(saved_at::saved_text), "Game being played");
            EXPECT_NE(out.find("saved game C:\\GAME\\dir6\\baseg05.sv failed part-way; the game before the load is "
                               "back\n"),
                      std::string::npos)
                << out;
            std::vector<MenuCall> reads = calls_named("mission_header_read");
            bool released = called("mission_unload");
            if (mission_loaded && released) {
                ASSERT_FALSE(reads.empty());
                EXPECT_NE(reads.back().args[0], reads.front().args[0]) << "the mission is read again from its copy";
            }
        }
    }
    EXPECT_TRUE(ctx.host->group<FileTable>().files.empty()) << "the file and the copy are closed";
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
        folder->make_file("dir6/baseg05.sv", file.substr(0, c.size));
        fill_records(99);
        std::vector<uint8_t> before = records();
        forget_calls();
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(5), 0u) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("saved game C:\\GAME\\dir6\\baseg05.sv refused: ") + c.reason + "\n")
            << c.what;
        EXPECT_EQ(records(), before) << c.what;
        EXPECT_FALSE(called("mission_unload")) << c.what;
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
