// The group page's drawing: rows, picture changes and the coloured numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

using namespace unit2_at;

constexpr uint32_t kDraw = 0x458550;
constexpr uint32_t kRowDraw = 0x473ec0, kDrawText = 0x439610, kSidePoints = 0x43aff0, kRefill67 = 0x47a600,
                   kRefill42 = 0x47a6e0, kExists = 0x438980, kLoad = 0x4472f0, kPalette = 0x42b5f0,
                   kColourTable = 0x463a60, kRelease = 0x4584b0, kPageShow = 0x43ecf0, kDataPath = 0x463150,
                   kUiTarget = 0x475100;
// Mode 1 draws from the 67-byte entries, mode 2 from the 42-byte ones. The picture name has
// 0x510ba0 - 0x510a9c = 260 bytes before the frame word begins.
constexpr uint32_t kListMode = 0x510a44, kListDef67 = 0x510a3c, kListDef42 = 0x510a40, kChosen = 0x510a48,
                   kHidden = 0x510a54, kPictureName = 0x510a9c, kPictureFrame = 0x510ba0;
constexpr uint32_t kPaletteTable = 0x4594e4;

class GroupDraw : public UnitScreen2Test {
protected:
    GroupDraw() {
        use_translation(kDraw);
        put_text(0x4c11cc, "%d");
        put_text(0x4caa38, "%s/p%d");
        put_text(0x4ca9b8, "%s/q%d");
        put_text(0x4ca9e8, "%s/pal");
        put_text(0x4ca9a8, "%s/qal");
        // our four palette blocks, and the formats they choose
        put_words(kPaletteTable, {0x459400, 0x459410, 0x459420, 0x459430});
        put_text(0x4caa28, "%s/a");
        put_text(0x4caa18, "%s/b");
        put_text(0x4caa08, "%s/c");
        put_text(0x4ca9f8, "%s/d");
        put_cstr(0x0e200000, "dir");
        // The data path answer is a guest address, so "%s/p%d" with picture 14 comes out as
        // "dir/p14".
        answer(kDataPath, 0x0e200000);
        world().text_arg[kExists] = 0;
        world().text_arg[kPalette] = 0;
        write8(ctx, unit_at::side, 1);
        put32(kChosen, 1);
        put32(kListMode, 1);
        // The two lists get different indices, 2 and 3, so reading the wrong list's index shows in
        // the tests.
        put32(kListDef67, 2);
        put32(kListDef42, 3);
    }
    // The colour and shadow of the number drawn at (x, y).
    std::vector<uint32_t> number_at(uint32_t x, uint32_t y) {
        for (const UnitCall& c : calls_to(kDrawText))
            if (c.args[2] == x && c.args[3] == y) return {static_cast<uint32_t>(std::stoul(c.text)), c.args[5], c.args[6]};
        return {};
    }
};

// A number changes colour only when it exceeds what is available; equality keeps the normal pair.
// Cost is held against the side's points, refill against store / 12: store 36 gives 3, so refill 3
// is normal and 4 is not, while store 11 gives 0, so even refill 1 is too much.
TEST_F(GroupDraw, CostAndRefillColours) {
    struct Case {
        uint32_t mode;
        uint8_t cost, store;
        int32_t points;
        uint32_t refill;
        std::vector<uint32_t> cost_drawn, refill_drawn;
    } cases[] = {
        {1, 40, 36, 40, 3, {40, 0xffff, 0x632c}, {3, 0xffff, 0x6b6d}},
        {1, 41, 36, 40, 4, {41, 0xf800, 0x5800}, {4, 0xf800, 0x5800}},
        {2, 7, 11, 7, 0, {7, 0xffff, 0x632c}, {0, 0xffff, 0x6b6d}},
        {2, 8, 11, 7, 1, {8, 0xf800, 0x5800}, {1, 0xf800, 0x5800}},
    };
    for (const Case& c : cases) {
        put32(kListMode, c.mode);
        write8(ctx, def67 + 67 * 2 + 62, c.cost);
        write8(ctx, def42 + 42 * 3 + 32, c.cost);
        write8(ctx, unit_at(1) + 24, c.store);
        answer(kSidePoints, static_cast<uint32_t>(c.points));
        answer(c.mode == 1 ? kRefill67 : kRefill42, c.refill);
        // Without this, number_at would find the previous case's numbers, since it returns the
        // first match.
        forget_calls();
        call_cdecl(kDraw, {});
        EXPECT_EQ(number_at(521, 290), c.cost_drawn);
        // The whole twelfths in the store keep the normal colours in every case.
        EXPECT_EQ(number_at(304, 349), (std::vector<uint32_t>{c.store / 12u, 0xffff, 0x6b6d}));
        EXPECT_EQ(number_at(521, 305), c.refill_drawn);
        auto refill = calls_to(c.mode == 1 ? kRefill67 : kRefill42).at(0);
        EXPECT_EQ(refill.args[0], c.mode == 1 ? 2u : 3u);
        EXPECT_EQ(refill.args[1], unit_at(1));
        EXPECT_EQ(refill.args[2], 0u);
    }
}

TEST_F(GroupDraw, RowsOfBothLists) {
    uint32_t e = def67 + 67 * 2, k = def42 + 42 * 3, u = unit_at(1);
    for (uint32_t i = 0; i < 6; ++i) write8(ctx, u + 26 + i, static_cast<uint8_t>(10 + i));
    // Each byte holds its own offset, so the drawn value tells which field a row was read from.
    for (uint32_t f : {51u, 52u, 53u, 54u}) write8(ctx, e + f, static_cast<uint8_t>(f));
    for (uint32_t f = 35; f <= 40; ++f) write8(ctx, k + f, static_cast<uint8_t>(f));
    call_cdecl(kDraw, {});
    auto rows = calls_to(kRowDraw);
    ASSERT_EQ(rows.size(), 6u);
    // The first four columns are arguments 0, 3, 4 and 5 of the row call. Positions step by 42
    // from 110. The entry bytes come in the order 54, 51, 52, 53, and the last two rows get 0.
    uint32_t expected[6][5] = {{3, 110, 54, 10, 0}, {0, 152, 51, 11, 0}, {1, 194, 52, 12, 0},
                               {4, 236, 53, 13, 0}, {5, 278, 0, 14, 0},  {2, 320, 0, 15, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].args[0], expected[i][0]);
        EXPECT_EQ(rows[i].args[2], 340u);
        EXPECT_EQ(rows[i].args[3], expected[i][1]);
        EXPECT_EQ(rows[i].args[4], expected[i][2]);
        EXPECT_EQ(rows[i].args[5], expected[i][3]);
    }
    put32(kListMode, 2);
    forget_calls();
    call_cdecl(kDraw, {});
    rows = calls_to(kRowDraw);
    ASSERT_EQ(rows.size(), 6u);
    // In mode 2 all six rows have an entry byte, 35 to 40 in plain order.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rows[i].args[4], 35u + i);
    EXPECT_EQ(calls_to(0x432b70).at(0).args[0], 3u);
}

TEST_F(GroupDraw, PictureLoadsOnlyWhenItsNameChanges) {
    write8(ctx, def67 + 67 * 2 + 66, 14);
    call_cdecl(kDraw, {});
    EXPECT_EQ(read_guest_cstr(ctx, kPictureName), "dir/p14");
    EXPECT_EQ(calls_to(kExists).at(0).text, "dir/p14");
    EXPECT_EQ(calls_to(kLoad).at(0).args[1], 0x510a98u);
    EXPECT_EQ(calls_to(kPalette).at(0).text, "dir/b");  // picture 14: the second block
    EXPECT_EQ(calls_to(kColourTable).at(0).args[1], 0x510ba4u);
    EXPECT_EQ(read32(ctx, kPictureFrame), 0u);
    EXPECT_EQ(count(kRelease), 1u);

    // A nonzero frame shows that an unchanged name leaves the running picture alone; a reload
    // would set it back to 0.
    put32(kPictureFrame, 5);
    put32(kListDef67, 7);  // another entry with the same picture
    write8(ctx, def67 + 67 * 7 + 66, 14);
    forget_calls();
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kLoad) + count(kRelease) + count(kExists), 0u);
    EXPECT_EQ(read32(ctx, kPictureFrame), 5u);

    write8(ctx, def67 + 67 * 7 + 66, 20);
    put32(kHidden, 1);  // hidden: never reloaded, the text page instead
    forget_calls();
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kLoad) + count(kRelease), 0u);
    EXPECT_EQ(calls_to(kPageShow).at(0).args[2], 1u);

    put32(kHidden, 0);
    answer(kExists, 0);  // a missing file: no picture, the name stays empty
    forget_calls();
    // The name now wanted ends in 20 and differs from the stored one, so the old picture is
    // released before the missing file ends the change.
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kRelease), 1u);
    EXPECT_EQ(count(kLoad), 0u);
    EXPECT_EQ(read_guest_cstr(ctx, kPictureName), "dir/p14");  // not taken over (the release is a double here)
    EXPECT_EQ(calls_to(kPalette).size(), 0u);
}

TEST_F(GroupDraw, ANameTooLongForThePictureNameGivesNoPicture) {
    // 300 characters exceed the 260-byte name field even before the picture part is added.
    std::string dir(300, 'd');
    put_cstr(0x0e200000, dir);
    put_cstr(0x510ba0 + 4, "guard");  // past picture_name: the frame word and the colours
    put32(kPictureFrame, 9);
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kRelease), 1u);
    EXPECT_EQ(count(kLoad), 0u);
    EXPECT_EQ(count(kExists), 0u);
    // Frame 9 and the guard text lie directly behind the name, so a copy running past its end
    // would alter them.
    EXPECT_EQ(read32(ctx, kPictureFrame), 9u);
    EXPECT_EQ(read8(ctx, kPictureName), 0u);
    EXPECT_EQ(read_guest_cstr(ctx, 0x510ba0 + 4), "guard");
}

}  // namespace
}  // namespace recomp::test
