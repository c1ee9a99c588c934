// The object-kind dialog: its 45 rows, the number of a double-clicked row, and the cancel button.
#include <gtest/gtest.h>

#include "support/game_fixture_dialogs.h"

namespace recomp::test {
namespace {

// The list box id comes back as the key of the fake dialog's rows and selections, so both must use
// this value.
constexpr uint32_t kProc = 0x468260, kList = 1415;

class ObjectKindDialog : public DialogsTest {
protected:
    ObjectKindDialog() {
        // A double click gives back the number at the start of a row's text, so "31 tower" yields
        // 31, while "wall" has no leading number and yields 0.
        put_text(0x4cc430, "31 tower");
        put_text(0x4cc41c, "wall");
        put_text(0x4cc010, "7 last");
        // A zero byte at each fourth address from 0x4cc020 up to 0x4cc41c makes a row text
        // starting at one of them read as empty.
        for (uint32_t a = 0x4cc010 + 0x10; a < 0x4cc41c; a += 4) write8(ctx, a, 0);
    }
};

TEST_F(ObjectKindDialog, OpeningAddsTheRowsInOrderAndCentres) {
    EXPECT_EQ(dialog_proc(kProc, 0x110, 0), 0u);
    const std::vector<std::string>& rows = fake_dialog().rows[kList];
    ASSERT_EQ(rows.size(), 45u);
    EXPECT_EQ(rows[0], "31 tower");
    EXPECT_EQ(rows[1], "wall");
    EXPECT_EQ(rows[44], "7 last");
    EXPECT_EQ(take_calls(), std::vector<std::string>{"center_window_on_screen 4d0"});
}

TEST_F(ObjectKindDialog, ADoubleClickEndsWithTheRowsNumber) {
    dialog_proc(kProc, 0x110, 0);
    struct Case {
        int32_t row;
        // Row -1 means nothing is selected, and it ends the dialog with 0 just as a text without a
        // number does.
        uint32_t result;
    } cases[] = {{0, 31}, {1, 0}, {44, 7}, {-1, 0}};
    for (const Case& c : cases) {
        fake_dialog().ended.clear();
        fake_dialog().selection[kList] = c.row;
        EXPECT_EQ(command(kProc, kList, 2), 0u);
        EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{c.result}) << c.row;
    }
}

TEST_F(ObjectKindDialog, Button1412CancelsAndOtherCommandsDoNothing) {
    command(kProc, 1412);
    EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{0xFFFFFFFFu});
    fake_dialog().ended.clear();
    fake_dialog().selection[kList] = 0;
    // The ids alone are not enough: the list with high word 1 is no double click, which needs 2,
    // and the cancel button with high word 2 is no press.
    for (uint32_t wparam : {0x10000u + kList, 2u, 0x20000u + 1412u, 1u}) dialog_proc(kProc, 0x111, wparam);
    EXPECT_TRUE(fake_dialog().ended.empty());
    EXPECT_EQ(dialog_proc(kProc, 0x0F, 0), 1u);
    EXPECT_EQ(dialog_proc(kProc, 0x10, 0), 0u);
    EXPECT_TRUE(fake_dialog().ended.empty());
}

}  // namespace
}  // namespace recomp::test
