// The window services' list boxes, reached as the game reaches them: through the page screen's list routines
// (created by CreateWindowExA, messages by SendMessageA, ended by DestroyWindow), and under the set-up page's
// mission list over a game folder.
#include <gtest/gtest.h>

#include "main_menu2/menu2_fixture.h"
#include "support/temp_game_folder.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

// The handles are an array of words indexed by list number: list 1's handle lies at 0x50b280 + 4.
constexpr uint32_t kListCreate = 0x43d610, kListDestroy = 0x43d680, kListClear = 0x43d6c0, kListAdd = 0x43d6f0,
                   kListGetText = 0x43d770, kListCount = 0x43d7d0, kListHandles = 0x50b280;
constexpr uint32_t kListClass = 0x4c44f4, kListName = 0x4c44fc;
// LB_ERR is -1, seen here as an unsigned 32-bit word.
constexpr uint32_t kLbErr = 0xFFFFFFFFu;

// Runs the six list routines as translated code on top of the bound user32 services, so a row
// travels from the routine through SendMessageA into the control and back. The class name lies in
// guest memory, where a test can change it before a list is created.
class ListBoxes : public Menu2Test {
protected:
    ListBoxes() {
        // The base fixture has doubles at these addresses; without this step the tests would talk
        // to the doubles and no control would be reached.
        for (uint32_t address : {kListCreate, kListDestroy, kListClear, kListAdd, kListGetText, kListCount})
            translated(address);
        bind_service(0x5257f4, "user32.dll", "CreateWindowExA");
        bind_service(0x525820, "user32.dll", "SendMessageA");
        bind_service(0x525800, "user32.dll", "DestroyWindow");
        put_text(kListClass, "LISTBOX");
        put_text(kListName, "");
        buffer = 0x7C100000;
    }
    // Every text passes through the same guest address and overwrites the one before, so rows()
    // can give back different texts only if the control keeps its own copies.
    uint32_t add(uint32_t list, const std::string& text) {
        put_text(0x7C200000, text);
        return call_cdecl(kListAdd, {list, 0x7C200000});
    }
    // Reads the list back through the count and text routines, expecting 1 for each row below the
    // count.
    std::vector<std::string> rows(uint32_t list) {
        std::vector<std::string> out;
        uint32_t count = call_cdecl(kListCount, {list});
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(call_cdecl(kListGetText, {list, i, buffer}), 1u);
            out.push_back(get_cstr(buffer));
        }
        return out;
    }
    // Sends a raw message to a list given by number, to see the control's own answer and not the
    // list routine's reading of it. SendMessageA is stdcall and takes its arguments off the stack
    // itself, so a small guest function registered at 0x7C300000 stands between it and call_cdecl,
    // passing on the four arguments and the answer.
    uint32_t send(uint32_t list, uint32_t message, uint32_t wparam, uint32_t lparam) {
        forget_calls();
        register_function(0x7C300000, [](CpuContext& c) {
            uint32_t answer = call_stdcall_at(c, import_target(c, 0x525820), 0x7C300000,
                                              {arg(c, 0), arg(c, 1), arg(c, 2), arg(c, 3)});
            return_cdecl(c, answer);
        });
        // The window handle is looked up at each call, so the list must have been created before.
        return call_cdecl(0x7C300000, {read32(ctx, kListHandles + 4 * list), message, wparam, lparam});
    }
    uint32_t buffer;
};

TEST_F(ListBoxes, SortedAndUnsortedListsKeepTheirRows) {
    // The second argument decides on sorting: list 0 is sorted, list 1 keeps the order of adding.
    ASSERT_EQ(call_cdecl(kListCreate, {0, 1}), 1u);
    ASSERT_EQ(call_cdecl(kListCreate, {1, 0}), 1u);
    EXPECT_NE(read32(ctx, kListHandles), read32(ctx, kListHandles + 4));
    for (const char* text : {"delta", "Alpha", "charlie", "bravo", "ALPHA"}) {
        EXPECT_EQ(add(0, text), 1u);
        EXPECT_EQ(add(1, text), 1u);
    }
    // The sort ignores case, and equal texts stay in the order they were added: "Alpha" came
    // before "ALPHA".
    EXPECT_EQ(rows(0), (std::vector<std::string>{"Alpha", "ALPHA", "bravo", "charlie", "delta"}));
    EXPECT_EQ(rows(1), (std::vector<std::string>{"delta", "Alpha", "charlie", "bravo", "ALPHA"}));
    // A missing row: LB_ERR, the buffer untouched, and the list routine's 0.
    put_text(buffer, "untouched");
    EXPECT_EQ(call_cdecl(kListGetText, {0, 5, buffer}), 0u);
    EXPECT_EQ(get_cstr(buffer), "untouched");
    // Emptying.
    call_cdecl(kListClear, {1});
    EXPECT_EQ(call_cdecl(kListCount, {1}), 0u);
    // Clearing list 1 must not touch the five rows of list 0.
    EXPECT_EQ(call_cdecl(kListCount, {0}), 5u);
}

TEST_F(ListBoxes, WindowsAnswers) {
    ASSERT_EQ(call_cdecl(kListCreate, {0, 1}), 1u);
    put_text(0x7C200000, "mike");
    EXPECT_EQ(send(0, 0x180, 0, 0x7C200000), 0u);  // LB_ADDSTRING: the row's index
    put_text(0x7C200000, "kilo");
    // "kilo" sorts before "mike" and takes index 0, moving "mike" to 1; "zulu" then lands at 2.
    EXPECT_EQ(send(0, 0x180, 0, 0x7C200000), 0u);
    put_text(0x7C200000, "zulu");
    EXPECT_EQ(send(0, 0x180, 0, 0x7C200000), 2u);
    EXPECT_EQ(send(0, 0x18b, 0, 0), 3u);           // LB_GETCOUNT
    // Row 1 is "mike": four characters, the terminating 0 not counted. Row 3 is one past the last
    // row and gives the error.
    EXPECT_EQ(send(0, 0x18a, 1, 0), 4u);           // LB_GETTEXTLEN
    EXPECT_EQ(send(0, 0x18a, 3, 0), kLbErr);
    EXPECT_EQ(send(0, 0x189, 2, buffer), 4u);      // LB_GETTEXT: the length, the text with its 0
    EXPECT_EQ(get_cstr(buffer), "zulu");
    // "kilo" needs five bytes with its 0, but only two are left from 0xFFFFFFFE to the end of the
    // 32-bit range.
    EXPECT_EQ(send(0, 0x189, 0, 0xFFFFFFFEu), kLbErr);  // a buffer past the top of guest memory
    EXPECT_EQ(send(0, 0x182, 0, 0), 2u);           // LB_DELETESTRING: the rows left
    EXPECT_EQ(send(0, 0x182, 7, 0), kLbErr);
    EXPECT_EQ(rows(0), (std::vector<std::string>{"mike", "zulu"}));
    EXPECT_EQ(send(0, 0x184, 0, 0), 0u);           // LB_RESETCONTENT
    EXPECT_EQ(send(0, 0x18b, 0, 0), 0u);
    EXPECT_EQ(send(0, 0x123, 0, 0), 0u);           // another message
}

TEST_F(ListBoxes, DestroyedListsAndOtherWindowsAnswerNothing) {
    ASSERT_EQ(call_cdecl(kListCreate, {0, 0}), 1u);
    add(0, "row");
    EXPECT_EQ(call_cdecl(kListDestroy, {0}), 1u);
    EXPECT_EQ(call_cdecl(kListCount, {0}), 0u);
    EXPECT_EQ(call_cdecl(kListAdd, {0, kListName}), 1u);  // the control is gone: it answers 0, taken as added
    // A second destroy finds no window and answers 0, where the first answered 1.
    EXPECT_EQ(call_cdecl(kListDestroy, {0}), 0u);
    // A window of another class is no list box.
    put_text(kListClass, "STATIC");
    // Creation succeeds for any window class that the text names, so list 1 now has a handle, but
    // its window keeps no rows.
    ASSERT_EQ(call_cdecl(kListCreate, {1, 0}), 1u);
    EXPECT_EQ(add(1, "row"), 1u);
    EXPECT_EQ(call_cdecl(kListCount, {1}), 0u);
}

TEST_F(ListBoxes, TheMissionListOfAGameFolder) {
    TempGameFolder folder(ctx);
    translated(missions_fill);
    bind_service(0x525578, "kernel32.dll", "GetCurrentDirectoryA");
    bind_service(0x525584, "kernel32.dll", "SetCurrentDirectoryA");
    bind_service(0x5255ac, "kernel32.dll", "FindFirstFileA");
    bind_service(0x5255b0, "kernel32.dll", "FindNextFileA");
    bind_service(0x525594, "kernel32.dll", "FindClose");
    put_text(0x513f3b, "C:\\GAME\\MISSIONS\\");
    // The number is the mission kind that the header double will report. Only "beta.msn" has kind
    // 2, and it must be missing from the list.
    std::map<std::string, uint8_t> kinds{{"zeta.msn", 1}, {"#123456Gamma.msn", 1}, {"beta.msn", 2}, {"Alpha.msn", 1}};
    for (int i = 0; i < 12; ++i) kinds["m" + std::to_string(10 + i) + ".msn"] = 1;
    // The files have to exist for the directory search to find them; the kind itself reaches the
    // game through the double below, not from the file's byte.
    for (const auto& [name, kind] : kinds) folder.make_file("missions/" + name, std::string(1, char(kind)));
    plan(0x419520).effect = [&kinds](CpuContext& c) -> uint32_t {
        std::string path = read_guest_cstr(c, arg(c, 0));
        // The map is keyed by the bare file name, so the folder is cut off after the last
        // backslash. at() throws if the search turns up a name that was not made here.
        write8(c, header_kind, kinds.at(path.substr(path.rfind('\\') + 1)));
        return 1;
    };
    ASSERT_EQ(call_cdecl(kListCreate, {0, 1}), 1u);
    // This row must be gone after the fill, or the count below would be 16.
    add(0, "from an earlier page");
    write8(ctx, game_kind, 3);
    count_a = 1;
    EXPECT_EQ(call_cdecl(missions_fill, {}), 1u);
    std::vector<std::string> listed = rows(0);
    // Three named missions of kind 1 and the twelve from m10 to m21; "beta" is left out for this
    // game kind and side count.
    ASSERT_EQ(listed.size(), 15u);
    EXPECT_EQ(listed[0], "#123456Gamma");
    EXPECT_EQ(listed[1], "Alpha");
    EXPECT_EQ(listed[14], "zeta");
    // The rows: the first ten, then scrolled by ten, the rows past the end empty.
    call_cdecl(mission_rows_show, {0});
    // The list keeps the "#123456" prefix, which sorts the title to the front, and the shown
    // record drops those seven characters.
    EXPECT_EQ(record_text(0), "Gamma");
    EXPECT_EQ(record_text(2), "m10");
    call_cdecl(mission_rows_show, {10});
    // Rows 2 to 13 are m10 to m21, so row 10 is m18 and row 14, "zeta", lands in record 4.
    EXPECT_EQ(record_text(0), "m18");
    EXPECT_EQ(record_text(4), "zeta");
    for (uint32_t r = 5; r < 10; ++r) EXPECT_EQ(record_text(r), "") << r;
}

}  // namespace
}  // namespace recomp::test
