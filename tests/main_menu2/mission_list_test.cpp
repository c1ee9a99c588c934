// The set-up page's mission list: the search over a game folder's mission files, the rules by mission kind,
// and ten rows of the list in records 0 to 9.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "host/mod/host_state.h"
#include "main_menu2/menu2_fixture.h"
#include "support/temp_game_folder.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

// Lets missions_fill search a real temporary folder, while the mission header, the list box and
// the change of directory are doubles. A file's kind goes from its bytes into the guest header,
// and a listed title ends up in the rows vector, which the tests compare.
class MissionList : public Menu2Test {
protected:
    MissionList() : folder_(ctx) {
        translated(missions_fill);
        bind_service(0x525578, "kernel32.dll", "GetCurrentDirectoryA");
        bind_service(0x5255ac, "kernel32.dll", "FindFirstFileA");
        bind_service(0x5255b0, "kernel32.dll", "FindNextFileA");
        bind_service(0x525594, "kernel32.dll", "FindClose");
        // A double here, so that the changes of directory can be counted and their paths read
        // back.
        import_double<0x525584>("SetCurrentDirectoryA", 1);
        plan(0x525584).text_args = 1;
        // The header read: the file's own bytes from the game folder; a file named bad* cannot be read.
        plan(0x419520).effect = [this](CpuContext& c) -> uint32_t {
            std::string path = read_guest_cstr(c, arg(c, 0));
            std::string name = path.substr(path.rfind('\\') + 1);
            // Leaves before the header is written, so guest memory still holds the kind of the
            // file read before.
            if (name.rfind("bad", 0) == 0) return 0;
            std::ifstream in(std::filesystem::path(ctx.host->game_folder) / "data" / name, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // At most 864 bytes are copied, the size mission() writes; a shorter file leaves the
            // rest of the old header standing.
            for (uint32_t i = 0; i < bytes.size() && i < 864; ++i)
                write8(c, header + i, static_cast<uint8_t>(bytes[i]));
            return 1;
        };
        // List box 0 keeps its rows.
        plan(0x43d6c0).effect = [this](CpuContext&) {
            rows.clear();
            return 0u;
        };
        plan(0x43d6f0).effect = [this](CpuContext& c) {
            // A full list answers 0 and takes nothing, which is how a test makes the search stop
            // early.
            if (rows.size() >= row_limit) return 0u;
            rows.push_back(read_guest_cstr(c, arg(c, 1)));
            return 1u;
        };
        plan(0x43d770).effect = [this](CpuContext& c) {
            uint32_t row = arg(c, 1);
            // A row past the end leaves the buffer alone and answers 0, which mission_rows_show
            // has to turn into an empty record.
            if (row >= rows.size()) return 0u;
            write_guest_cstr(c, arg(c, 2), rows[row]);
            return 1u;
        };
        plan(0x43d7d0).effect = [this](CpuContext&) { return static_cast<uint32_t>(rows.size()); };
        put_text(0x513f3b, "C:\\GAME\\DATA\\");
    }
    // Makes a header of zeros with the kind at 0x222, the offset of header_kind from header. A
    // name with a slash creates a directory instead, as "dir.msn/inner" does.
    void mission(const std::string& name, uint8_t kind) {
        std::string bytes(864, '\0');
        bytes[0x222] = static_cast<char>(kind);
        folder_.make_file("data/" + name, bytes);
    }
    // Sets the three values the rules depend on, runs the fill and returns the rows. The "stale"
    // row shows up in the result if the fill does not clear the list first.
    std::vector<std::string> listed(uint8_t game, uint32_t sides, uint32_t switch_1f0) {
        write8(ctx, game_kind, game);
        count_a = sides;
        put32(setup_1f0, switch_1f0);
        rows = {"stale"};
        forget_calls();
        EXPECT_EQ(call_cdecl(missions_fill, {}), 1u);
        return rows;
    }

    TempGameFolder folder_;
    std::vector<std::string> rows;
    size_t row_limit = 100;
};

TEST_F(MissionList, RulesByMissionKindAndGame) {
    // Kinds 1 and 5 take rule A, 2 rule B, 3 rule C, 4 is never listed, 6 and 0 are no kinds.
    mission("a1.msn", 1);
    mission("b2.msn", 2);
    mission("c3.msn", 3);
    mission("d4.msn", 4);
    mission("e5.msn", 5);
    mission("f6.msn", 6);
    mission("g0.msn", 0);
    mission("other.txt", 1);
    // In this table rule A holds for game 3 with fewer than two sides, whatever the switch says.
    // Rule B needs the switch at 0, and game 2 or 4 or two sides; rule C needs it at 1. Game 4
    // with one side and the switch on lists nothing.
    struct Case {
        uint8_t game;
        uint32_t sides, switch_1f0;
        std::vector<std::string> rows;
    } cases[] = {
        {3, 1, 0, {"a1", "e5"}},  {3, 0, 1, {"a1", "e5"}},  {1, 1, 0, {}},       {1, 0, 0, {}},
        {4, 1, 0, {"b2"}},        {2, 1, 0, {"b2"}},        {2, 1, 1, {"c3"}},   {3, 2, 0, {"b2"}},
        {3, 2, 1, {"c3"}},        {4, 1, 1, {}},            {1, 3, 1, {"c3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.game, c.sides, c.switch_1f0), c.rows)
            << int(c.game) << " " << c.sides << " " << c.switch_1f0;
}

TEST_F(MissionList, DirectoriesAndUnreadableFilesArePassedOver) {
    mission("a1.msn", 1);
    mission("bad.msn", 1);  // its header cannot be read: the previous file's kind must not list it
    // The search pattern matches this directory's name, so only its attribute can keep it out.
    mission("dir.msn/inner", 1);
    mission("z5.msn", 5);
    EXPECT_EQ(listed(3, 1, 0), (std::vector<std::string>{"a1", "z5"}));
    std::vector<std::string> peeked;
    for (const MenuCall& c : calls_named("mission_header_peek")) peeked.push_back(c.texts[0]);
    // The directory is missing here, so it was passed over before any header read, while the bad
    // file was tried and then dropped.
    EXPECT_EQ(peeked, (std::vector<std::string>{"C:\\GAME\\DATA\\a1.msn", "C:\\GAME\\DATA\\bad.msn",
                                                "C:\\GAME\\DATA\\z5.msn"}));
}

TEST_F(MissionList, TheCurrentDirectoryIsRestored) {
    mission("a1.msn", 1);
    listed(3, 1, 0);
    auto sets = calls_named("SetCurrentDirectoryA");
    // One call enters the mission folder and one goes back to the directory that was current
    // before.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].texts[0], "C:\\GAME\\DATA\\");
    EXPECT_EQ(sets[1].texts[0], "C:\\GAME");
    EXPECT_EQ(call_names().front(), "progress_count_a");
}

TEST_F(MissionList, TheCdIsSearchedWhenTheDiskHasNoMission) {
    // Nothing on the disk nor on the CD: 0, the list untouched, the directory restored.
    rows = {"kept"};
    write8(ctx, game_kind, 3);
    EXPECT_EQ(call_cdecl(missions_fill, {}), 0u);
    EXPECT_EQ(rows, (std::vector<std::string>{"kept"}));
    auto sets = calls_named("SetCurrentDirectoryA");
    // Three calls now: the folder on disk, the one on the CD, and the way back.
    ASSERT_EQ(sets.size(), 3u);
    // The CD path is the "D:\" of the cd_path double with the whole mission path put behind it.
    // The path set by this fixture has a drive of its own, hence the two drives in a row.
    EXPECT_EQ(sets[1].texts[0], "D:\\C:\\GAME\\DATA\\");
    EXPECT_EQ(sets[2].texts[0], "C:\\GAME");
    EXPECT_FALSE(called("panel_list_a"));
}

TEST_F(MissionList, AFullListEndsTheSearch) {
    for (const char* name : {"a1.msn", "a2.msn", "a3.msn"}) mission(name, 1);
    row_limit = 1;
    EXPECT_EQ(listed(3, 1, 0), (std::vector<std::string>{"a1"}));
    // The first title fills the list, the second is read and refused, and the third file is never
    // looked at.
    EXPECT_EQ(calls_named("mission_header_peek").size(), 2u);
    EXPECT_EQ(calls_named("SetCurrentDirectoryA").back().texts[0], "C:\\GAME");
}

TEST_F(MissionList, LongTitlesAreCutToTheRowBuffer) {
    mission("a1.msn", 1);
    plan(0x419ba0).effect = [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 1), std::string(480, 't'));
        return 1u;
    };
    // Of 480 characters 263 remain, which with the terminating 0 make 264 bytes.
    EXPECT_EQ(listed(3, 1, 0), (std::vector<std::string>{std::string(263, 't')}));
}

TEST_F(MissionList, RowsShowTenTitlesFromTheFirstRow) {
    rows.clear();
    // Fourteen rows, so a page starting at row 10 has four titles and six empty records.
    for (int i = 0; i < 14; ++i) rows.push_back("m" + std::to_string(i));
    rows[11] = "#12345_Hidden prefix";
    // Old texts in all ten records show that the ones past the end are really emptied.
    for (uint32_t r = 0; r < 10; ++r) put_record(r, true, "previous");
    EXPECT_EQ(call_cdecl(mission_rows_show, {10}), 1u);
    EXPECT_EQ(record_text(0), "m10");
    EXPECT_EQ(record_text(1), "Hidden prefix");
    EXPECT_EQ(record_text(3), "m13");
    for (uint32_t r = 4; r < 10; ++r) EXPECT_EQ(record_text(r), "") << r;
    std::vector<uint32_t> redrawn;
    for (const MenuCall& c : calls_named("panel_script_text_a")) redrawn.push_back(c.args[0]);
    // Each of the ten records is redrawn once and in order, the emptied ones too; otherwise an old
    // title would stay on the screen.
    EXPECT_EQ(redrawn, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A title longer than a record's room is cut to it.
    rows[0] = std::string(200, 'x');
    call_cdecl(mission_rows_show, {0});
    // A record takes 98 characters and the terminating 0.
    EXPECT_EQ(record_text(0), std::string(98, 'x'));
}

}  // namespace
}  // namespace recomp::test
