// The mission file: load, read, write, peek, creation and release.
#include <gtest/gtest.h>

#include <cstring>

#include "host/mod/guest_heap.h"
#include "mission/mission_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFileLoad = 0x417bd0, kUnload = 0x417d30, kPeek = 0x419520, kHeaderRead = 0x4195a0,
                   kFileWrite = 0x419820, kCreateNew = 0x4198e0;
constexpr uint32_t kPathText = 0x0e100000;  // below the guest heap
// The entity block is 200 records of 91 bytes.
constexpr uint32_t kHeaderSize = 864, kEntityBytes = 18200, kWorldGlobals = 0x4fa528;

// A mission file of width x height cells: the header with its texts and size, then every block filled with
// `fill`.
std::string mission_bytes(int32_t width, int32_t height, char fill = 0, size_t cells = 0) {
    // The header starts as zeros, so each two-letter text copied into it is already terminated.
    // Height comes before width, and both lie at odd offsets, hence memcpy.
    std::string header(kHeaderSize, '\0');
    std::memcpy(&header[0x105], "s1", 2);
    std::memcpy(&header[0x244], "sc", 2);
    std::memcpy(&header[0x349], "rs", 2);
    std::memcpy(&header[0x357], &height, 4);
    std::memcpy(&header[0x35b], &width, 4);
    header[0x35f] = 0x42;
    // An explicit cell count serves the headers with zero or negative sizes, where width times
    // height says nothing usable about how much data should follow. Without one, such a header
    // gets no cell data.
    if (cells == 0 && width > 0 && height > 0) cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    return header + std::string(23 * cells + kEntityBytes + 724 + 9900 + 175000, fill);
}

class MissionFile : public MissionTest {
protected:
    // A new, empty file opened for writing; answers its handle.
    uint32_t open_new(const std::string& path) {
        // The file and its handle go straight into the world's tables, so no kOpen call is logged.
        // Writing begins at position 0.
        world().files[path] = "";
        uint32_t handle = world().next_handle++;
        world().open[handle] = {path, 0};
        return handle;
    }
    // An empty name makes the load create a new mission. Any other name is looked up as
    // d9\<name>.msn.
    void name_mission(const std::string& name) { put_cstr(kProgressMissionName, name); }
    uint32_t load(uint32_t mode) { return call_cdecl(kFileLoad, {mode}); }
};

TEST_F(MissionFile, NewMissionWrittenAtOnceHasItsBlocksAndDefaults) {
    name_mission("");
    ASSERT_EQ(load(1), 1u);
    EXPECT_EQ(count(mission_at::kOpen), 0u);  // created, no file
    // The fill value makes the start of the entity block recognisable in the written file, as 0x5a
    // does for the first map cell below.
    for (uint32_t i = 0; i < kEntityBytes; ++i) write8(ctx, world().entities + i, 0xe7);
    write8(ctx, cell(0, 0), 0x5a);
    uint32_t file = open_new("new.msn");
    ASSERT_EQ(call_cdecl(kFileWrite, {file}), 1u);

    const std::string& bytes = world().files["new.msn"];
    // The sum for 40 x 40 cells: 864 header + 1600 * 23 map + 18200 entities + 724 globals + 9900
    // + 175000 for the two tables = 241488.
    ASSERT_EQ(bytes.size(), 241488u);
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    EXPECT_EQ(word(0x357), 40);
    EXPECT_EQ(word(0x35b), 40);
    EXPECT_EQ(word(0x353), -1);
    EXPECT_EQ(bytes[0x222], 2);
    EXPECT_EQ(bytes[0x223], 0);
    EXPECT_EQ(word(0x224), 19200);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x35f]), 0x61);
    const std::string scene = mission_data::kNewScene, set = mission_data::kNewSet;
    EXPECT_EQ(bytes.substr(0x244, scene.size() + 1), scene + '\0');
    EXPECT_EQ(bytes.substr(0x349, set.size() + 1), set + '\0');
    EXPECT_EQ(static_cast<uint8_t>(bytes[864]), 0x5a);         // the map block
    // The entity block follows the header and the map: 864 + 1600 * 23 = 37664.
    EXPECT_EQ(static_cast<uint8_t>(bytes[37664]), 0xe7);       // the entity block
    EXPECT_EQ(static_cast<uint8_t>(bytes[37664 - 1]), 0x00);   // the last cell's last byte
    EXPECT_EQ(read32(ctx, kMissionLoaded), 1u);
    EXPECT_EQ(order_of({mission_at::kEngineSetup, mission_at::kEntityOpen, mission_at::kMapCreate}),
              (std::vector<uint32_t>{mission_at::kEngineSetup, mission_at::kEntityOpen, mission_at::kMapCreate}));
    // The new mission's engine set-up takes the resource set and the scene.
    EXPECT_EQ(get_cstr(calls_to(mission_at::kEngineSetup)[0].args[1]), mission_data::kNewScene);
    // No script: the release frees none.
    EXPECT_EQ(call_cdecl(kUnload, {}), 1u);
    EXPECT_EQ(count(mission_at::kTrackedFree), 0u);
}

TEST_F(MissionFile, WrittenMissionReadsBackTheSameButTheResetBytes) {
    name_mission("");
    ASSERT_EQ(load(1), 1u);
    // A mission with content of its own in every block.
    for (uint32_t i = 0; i < 1600 * 23; ++i) write8(ctx, world().cells + i, static_cast<uint8_t>(i * 7 + 1));
    // Blocks use different multipliers or offsets, so a shifted or swapped block shows up as a
    // mismatch when the file is read back.
    for (uint32_t i = 0; i < kEntityBytes; ++i) write8(ctx, world().entities + i, static_cast<uint8_t>(i * 3 + 2));
    for (uint32_t i = 0; i < 724; ++i) write8(ctx, kWorldGlobals + i, static_cast<uint8_t>(i + 5));
    for (uint32_t i = 0; i < 9900; ++i) write8(ctx, world().table_b + i, static_cast<uint8_t>(i * 5));
    for (uint32_t i = 0; i < 175000; ++i) write8(ctx, world().table_d + i, static_cast<uint8_t>(i * 11));
    // This address is the header's text at offset 0x105, the script name. The load later turns it
    // into the path d9\s1.scr.
    put_cstr(0x4fcfd5, "s1");
    // A script handle of 9 gives the release something to free, which is checked after the unload
    // below.
    put32(kScriptBlock, 9);
    // The snapshots must be taken before the filler below overwrites the guest memory they are
    // compared with.
    const auto header = get_bytes(kHeader, kHeaderSize);
    const auto cells = get_bytes(world().cells, 1600 * 23);
    const auto entities = get_bytes(world().entities, kEntityBytes);
    const auto globals = get_bytes(kWorldGlobals, 724);
    const auto table_b = get_bytes(world().table_b, 9900);
    const auto table_d = get_bytes(world().table_d, 175000);
    ASSERT_EQ(call_cdecl(kFileWrite, {open_new("d9\\back.msn")}), 1u);
    ASSERT_EQ(call_cdecl(kUnload, {}), 1u);
    EXPECT_EQ(calls_to(mission_at::kTrackedFree).at(0).args[0], 9u);

    // Another mission in memory, then the written one read back.
    for (uint32_t i = 0; i < kHeaderSize; ++i) write8(ctx, kHeader + i, 0xcc);
    for (uint32_t i = 0; i < 1600 * 23; ++i) write8(ctx, world().cells + i, 0xcc);
    for (uint32_t i = 0; i < kEntityBytes; ++i) write8(ctx, world().entities + i, 0xcc);
    for (uint32_t i = 0; i < 9900; ++i) write8(ctx, world().table_b + i, 0xcc);
    name_mission("back");
    world().calls.clear();
    ASSERT_EQ(load(0), 1u);

    auto header_after = get_bytes(kHeader, kHeaderSize);
    EXPECT_EQ(read32(ctx, kScriptBlock), world().script_handle);
    // These four header bytes are left out of the comparison by copying the old values over them.
    // Every other header byte has to survive the round trip.
    for (uint32_t i = 0x353; i < 0x357; ++i) header_after[i] = header[i];
    EXPECT_EQ(header_after, header);
    auto cells_after = get_bytes(world().cells, 1600 * 23);
    for (uint32_t c = 0; c < 1600; ++c) {
        const uint8_t* was = &cells[23 * c];
        const uint8_t* now = &cells_after[23 * c];
        for (uint32_t b = 0; b < 23; ++b) {
            uint8_t expected = was[b];
            // Two doubles change the cells after the read: map_read_double sets bytes 15, 17 and
            // 20 to 0xff, then marks_reset_double sets 16 and 19 to 0xff, byte 0 to 1 and byte 12
            // to 0.
            if (b == 15 || b == 16 || b == 17 || b == 19 || b == 20) expected = 0xff;
            if (b == 0) expected = 1;
            if (b == 12) expected = 0;
            ASSERT_EQ(now[b], expected) << "cell " << c << " byte " << b;
        }
    }
    auto entities_after = get_bytes(world().entities, kEntityBytes);
    for (uint32_t e = 0; e < 200; ++e)
        for (uint32_t b = 0; b < 91; ++b) {
            uint8_t expected = entities[91 * e + b];
            // Byte 86 is cleared only in records whose byte 22 is not zero. Entity 0 was filled
            // with 22 * 3 + 2 = 68 at byte 22, so its byte 86 goes from 4 to 0.
            if (b == 86 && entities[91 * e + 22] != 0) expected = 0;
            ASSERT_EQ(entities_after[91 * e + b], expected) << "entity " << e << " byte " << b;
        }
    auto globals_after = get_bytes(kWorldGlobals, 724);
    EXPECT_EQ(read32(ctx, 0x4fa76c), 0u);
    // Offset 0x244 of the globals is address 0x4fa76c, the word that the load has just been shown
    // to clear. It is put back so that the rest can be compared in one step.
    for (uint32_t i = 0x244; i < 0x248; ++i) globals_after[i] = globals[i];
    EXPECT_EQ(globals_after, globals);
    EXPECT_EQ(get_bytes(world().table_b, 9900), table_b);
    EXPECT_EQ(get_bytes(world().table_d, 175000), table_d);
    // The blocks were read in file order, after the engine set-up for the mission's resource set and script.
    const std::vector<uint32_t> steps{mission_at::kEngineSetup,     mission_at::kMapRead,    mission_at::kEntityRead,
                                      mission_at::kWorldLoad,       mission_at::kScriptLoad, mission_at::kScriptRun,
                                      mission_at::kSideStatusCheck, mission_at::kMarksReset};
    EXPECT_EQ(order_of({mission_at::kEngineSetup, mission_at::kMapRead, mission_at::kEntityRead, mission_at::kWorldLoad,
                        mission_at::kScriptLoad, mission_at::kScriptRun, mission_at::kSideStatusCheck,
                        mission_at::kMarksReset}),
              steps);
    // The set name was stored in the header when the mission was created, so it returns from the
    // file unchanged.
    EXPECT_EQ(get_cstr(calls_to(mission_at::kEngineSetup).at(0).args[0]), mission_data::kNewSet);
    EXPECT_EQ(get_cstr(calls_to(mission_at::kEngineSetup).at(0).args[1]), "s1");
    EXPECT_EQ(calls_to(mission_at::kScriptLoad).at(0).text, "d9\\s1.scr");
    // Mode 0 touches neither the music nor the CD.
    for (uint32_t untouched :
         {mission_at::kMusicCall, mission_at::kCdState, mission_at::kCdStop, mission_at::kCdOpen, mission_at::kCdPlay})
        EXPECT_EQ(count(untouched), 0u);
}

TEST_F(MissionFile, LoadWithAMissionLoadedReadsNothing) {
    // With this flag set the load answers 1 at once. The file exists and is well formed, so the
    // empty call log can only come from the flag.
    put32(kMissionLoaded, 1);
    name_mission("any");
    world().files["d9\\any.msn"] = mission_bytes(4, 4);
    EXPECT_EQ(load(1), 1u);
    EXPECT_TRUE(world().calls.empty());
}

TEST_F(MissionFile, ReadRunsTheScriptOnceWithEventSixAndFailsWithIt) {
    for (uint32_t run : {1u, 0u}) {
        // A fresh world drops the log and the results of the previous round. It also zeroes the
        // table addresses, so both tables must be allocated again before world_load_double reads
        // into them.
        world() = MissionWorld{};
        world().table_b = guest_alloc(ctx, 66 * 151);
        world().table_d = guest_alloc(ctx, 70 * 2501);
        put32(kMissionLoaded, 0);
        name_mission("m1");
        world().files["d9\\m1.msn"] = mission_bytes(5, 3);
        world().results[mission_at::kScriptRun] = run;
        EXPECT_EQ(load(1), run);
        ASSERT_EQ(count(mission_at::kSetVariable), 1u);
        EXPECT_EQ(calls_to(mission_at::kSetVariable)[0].args[0], static_cast<uint32_t>('A'));
        EXPECT_EQ(calls_to(mission_at::kSetVariable)[0].args[1], 6u);
        EXPECT_EQ(calls_to(mission_at::kScriptRun).at(0).args[0], world().script_handle);
        EXPECT_EQ(count(mission_at::kMessageClear), 1u);
        EXPECT_EQ(count(mission_at::kClose), 1u);  // the file is closed either way
        // The script's answer decides the rest: with 1 the marks are reset once and the load
        // answers 1, with 0 neither happens. Since run is 0 or 1, it doubles as the expected
        // count.
        EXPECT_EQ(count(mission_at::kMarksReset), run);
        EXPECT_EQ(read32(ctx, kMissionLoaded), 1u);  // set before anything can fail
    }
}

// Which music call and CD restart each mode gives (the fixture's music table).
TEST_F(MissionFile, ModeSelectsTheMusicActionThroughTheGamesTable) {
    struct Case {
        uint32_t mode;
        bool music, cd;
    };
    for (Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false}, Case{3, false, true},
                   Case{4, false, false}, Case{5, false, false}}) {
        world().calls.clear();
        // State 2 counts as an open device, so a restart has to stop it first. The next test uses
        // state 0, where no stop may come.
        world().results[mission_at::kCdState] = 2;
        world().files["f.msn"] = mission_bytes(2, 2);
        // The header read takes an already open file, so the handle is entered by hand and no path
        // is built or opened.
        uint32_t handle = world().next_handle++;
        world().open[handle] = {"f.msn", 0};
        EXPECT_EQ(call_cdecl(kHeaderRead, {handle, c.mode}), 1u) << c.mode;
        EXPECT_EQ(count(mission_at::kMusicCall), c.music ? 1u : 0u) << c.mode;
        if (c.music) {
            // 0x42 is the byte that mission_bytes stores at header offset 0x35f.
            EXPECT_EQ(calls_to(mission_at::kMusicCall)[0].args[0], 0x42u);
        }
        EXPECT_EQ(count(mission_at::kCdOpen), c.cd ? 1u : 0u) << c.mode;
        EXPECT_EQ(count(mission_at::kCdStop), c.cd ? 1u : 0u) << c.mode;
        EXPECT_EQ(count(mission_at::kCdPlay), c.cd ? 1u : 0u) << c.mode;
        if (c.music && c.cd) {
            EXPECT_EQ(order_of({mission_at::kMusicCall, mission_at::kCdOpen}),
                      (std::vector<uint32_t>{mission_at::kMusicCall, mission_at::kCdOpen}));
        }
    }
}

TEST_F(MissionFile, CdRestartStopsOnlyAnOpenDeviceAndPlaysOnlyAfterAnOpen) {
    world().files["f.msn"] = mission_bytes(2, 2);
    world().results[mission_at::kCdState] = 0;
    // A device that cannot be opened is not played, yet the mission read still answers 1: CD
    // trouble does not fail a load.
    world().results[mission_at::kCdOpen] = 0;
    uint32_t handle = world().next_handle++;
    world().open[handle] = {"f.msn", 0};
    EXPECT_EQ(call_cdecl(kHeaderRead, {handle, 3}), 1u);
    EXPECT_EQ(count(mission_at::kCdStop), 0u);
    EXPECT_EQ(count(mission_at::kCdOpen), 1u);
    EXPECT_EQ(count(mission_at::kCdPlay), 0u);
}

// Headers that do not describe a mission the game can hold, and files that end early, fail before the map.
TEST_F(MissionFile, UnreadableHeadersAndShortFilesFailBeforeTheMap) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string no_nul = mission_bytes(4, 4);
    // The ten bytes run from 0x349 to 0x352, right up to the word at 0x353, so the field is left
    // without a terminator.
    std::memset(&no_nul[0x349], 'x', 10);
    // With both sizes negative the product is 1600 and the file really holds 1600 cells, so only a
    // check of the signs can refuse it. 43 x 43 cells need 42527 bytes, more than the 40572 of the
    // largest map.
    Case cases[] = {
        {"43 x 43 cells", mission_bytes(43, 43)},
        {"width 0", mission_bytes(0, 4, 0, 10)},
        {"negative height", mission_bytes(4, -4, 0, 10)},
        {"both negative", mission_bytes(-40, -40, 0, 1600)},
        {"short by one byte", mission_bytes(4, 4).substr(0, mission_bytes(4, 4).size() - 1)},
        {"header only", mission_bytes(4, 4).substr(0, kHeaderSize)},
        {"half a header", mission_bytes(4, 4).substr(0, 400)},
        {"resource set without its end", no_nul},
    };
    for (const Case& c : cases) {
        world().calls.clear();
        // The load sets this flag even when it fails. Left at 1, the next case would answer 1
        // without reading its file.
        put32(kMissionLoaded, 0);
        name_mission("bad");
        world().files["d9\\bad.msn"] = c.bytes;
        EXPECT_EQ(load(1), 0u) << c.what;
        EXPECT_EQ(count(mission_at::kMapRead), 0u) << c.what;
        EXPECT_EQ(count(mission_at::kEngineSetup), 0u) << c.what;
        EXPECT_EQ(count(mission_at::kClose), 1u) << c.what;
    }
    // 42 x 42 is the largest map, and a file may go on behind the mission (a saved game does).
    put32(kMissionLoaded, 0);
    // 42 * 42 * 23 is exactly 40572 bytes. The four extra characters show that the file size is a
    // minimum, not an exact match.
    world().files["d9\\bad.msn"] = mission_bytes(42, 42) + "more";
    EXPECT_EQ(load(1), 1u);
}

TEST_F(MissionFile, MissingFileFailsAfterTheWorldWasCleared) {
    name_mission("gone");
    EXPECT_EQ(load(1), 0u);
    EXPECT_EQ(count(0x404aa0), 1u);
    EXPECT_EQ(count(0x41dec0), 1u);
    // The flag stays set after the failure, so a further load would answer 1 without reading until
    // an unload clears it.
    EXPECT_EQ(read32(ctx, kMissionLoaded), 1u);
}

TEST_F(MissionFile, NamesThatLeaveTheMissionFolderOrOverflowThePathAreRefused) {
    for (std::string name : std::initializer_list<std::string>{"..\\x", "a\\..\\..\\x", "c:x", "\\x", "/x", "a/../b", std::string(259, 'n')}) {
        world().calls.clear();
        put32(kMissionLoaded, 0);
        // The file is entered under the very path the name would give, so a refusal cannot be
        // mistaken for a missing file. The 259-letter name would make a path of 3 + 259 + 4 = 266
        // characters.
        world().files["d9\\" + name + ".msn"] = mission_bytes(2, 2);
        name_mission(name);
        EXPECT_EQ(load(1), 0u) << name;
        EXPECT_EQ(count(mission_at::kOpen), 0u) << name;
    }
    // A name that fills its whole field without an end.
    for (uint32_t i = 0; i < 261; ++i) write8(ctx, kProgressMissionName + i, 'a');
    EXPECT_EQ(load(1), 0u);
    EXPECT_EQ(count(mission_at::kOpen), 0u);
    // Dots inside a name are fine.
    world().files["d9\\a..b.msn"] = mission_bytes(2, 2);
    name_mission("a..b");
    EXPECT_EQ(load(1), 1u);
}

TEST_F(MissionFile, ScriptNameTooLongForThePathFailsTheRead) {
    std::string bytes = mission_bytes(2, 2);
    std::memset(&bytes[0x105], 's', 259);
    world().files["f.msn"] = bytes;
    uint32_t handle = world().next_handle++;
    world().open[handle] = {"f.msn", 0};
    EXPECT_EQ(call_cdecl(kHeaderRead, {handle, 0}), 0u);
    EXPECT_EQ(count(mission_at::kScriptLoad), 0u);
}

TEST_F(MissionFile, PeekReadsTheHeaderOnlyAndRefusesAShortFile) {
    world().files["p.msn"] = mission_bytes(7, 9);
    put_cstr(kPathText, "p.msn");
    EXPECT_EQ(call_cdecl(kPeek, {kPathText}), 1u);
    EXPECT_EQ(read32(ctx, kMapWidth), 7u);
    EXPECT_EQ(read32(ctx, kMapHeight), 9u);
    // One read call means that the header alone was fetched, in one piece.
    EXPECT_EQ(count(mission_at::kFileRead), 1u);
    EXPECT_EQ(count(mission_at::kClose), 1u);

    // 863 bytes is one short of a header. The size has to be checked before the read, since a
    // short read would already have replaced the header in memory.
    world().files["short.msn"] = mission_bytes(3, 3).substr(0, 863);
    put_cstr(kPathText, "short.msn");
    EXPECT_EQ(call_cdecl(kPeek, {kPathText}), 0u);
    EXPECT_EQ(read32(ctx, kMapWidth), 7u);  // nothing overwritten
    EXPECT_EQ(count(mission_at::kClose), 2u);

    put_cstr(kPathText, "missing.msn");
    EXPECT_EQ(call_cdecl(kPeek, {kPathText}), 0u);
    // Opening can fail in two ways, and the peek refuses both: above, the open answered 1 but
    // stored handle 0xFFFFFFFF; here the open itself answers 0.
    world().results[mission_at::kOpen] = 0;
    EXPECT_EQ(call_cdecl(kPeek, {kPathText}), 0u);
}

TEST_F(MissionFile, WriteStopsAtTheFirstFailedBlock) {
    name_mission("");
    ASSERT_EQ(load(1), 1u);
    world().calls.clear();
    // Result 0 makes every write fail in the fixture, so the header write is the first to go wrong
    // and the map block must not be attempted.
    world().results[mission_at::kFileWrite] = 0;
    EXPECT_EQ(call_cdecl(kFileWrite, {open_new("w.msn")}), 0u);
    EXPECT_EQ(count(mission_at::kMapWrite), 0u);
}

TEST_F(MissionFile, CreationStopsAtAFailedStep) {
    for (uint32_t failing : {mission_at::kEngineSetup, mission_at::kEntityOpen, mission_at::kMapCreate}) {
        world().calls.clear();
        // Assigning the whole map removes the failure of the previous round, so exactly one step
        // fails each time. Map creation comes last, which is why the check below skips it when it
        // is the failing step itself.
        world().results = {{failing, 0}};
        EXPECT_EQ(call_cdecl(kCreateNew, {}), 0u);
        EXPECT_EQ(calls_to(failing).size(), 1u);
        if (failing != mission_at::kMapCreate) {
            EXPECT_EQ(count(mission_at::kMapCreate), 0u);
        }
    }
}

TEST_F(MissionFile, UnloadReleasesOnceInOrderAndGoesOnAfterFailures) {
    put32(kMissionLoaded, 1);
    put32(kScriptBlock, 12);
    // Two release steps answer failure, yet the full sequence below still has to run and the
    // unload still answers 1.
    world().results[mission_at::kMapFree] = 0;
    world().results[mission_at::kEntityClose] = 0;
    EXPECT_EQ(call_cdecl(kUnload, {}), 1u);
    EXPECT_EQ(order_of({mission_at::kCdStop, mission_at::kEngineClose, mission_at::kMapFree, mission_at::kWorldListOp,
                        mission_at::kEntityClose, 0x41e140, mission_at::kTrackedFree}),
              (std::vector<uint32_t>{mission_at::kCdStop, mission_at::kEngineClose, mission_at::kMapFree,
                                     mission_at::kWorldListOp, mission_at::kEntityClose, 0x41e140,
                                     mission_at::kTrackedFree}));
    EXPECT_EQ(read32(ctx, kMissionLoaded), 0u);
    // The handle value stays in the block after its release. The cleared loaded flag is what keeps
    // the second unload from freeing it again.
    EXPECT_EQ(read32(ctx, kScriptBlock), 12u);
    world().calls.clear();
    EXPECT_EQ(call_cdecl(kUnload, {}), 1u);
    EXPECT_TRUE(world().calls.empty());
}

}  // namespace
}  // namespace recomp::test
