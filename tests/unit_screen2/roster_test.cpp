// The roster page: its list, its update and its rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

using namespace unit2_at;

// Runs the translated fill, update and draw of the roster against doubles. Fill turns the unit
// records into names in a list box, which the fixture keeps as list_; update copies a window of
// that list into the text boxes and marks or unmarks buttons. Draw does not use the list: it reads
// the records directly from kRosterFirst on, so a gap between units closes in one and stays open
// in the other. Fill has to run before update for there to be names to show.
constexpr uint32_t kFill = 0x459500, kDraw = 0x4595f0, kUpdate = 0x459a10;
constexpr uint32_t kListA = 0x43d6c0, kListB = 0x43d6f0, kListC = 0x43d770, kMark = 0x43ab30, kUnmark = 0x43aaf0,
                   kStrtabCopy = 0x470e60, kSidePoints = 0x43aff0, kFreeCount = 0x4788c0, kUsedCount = 0x478960,
                   kSprite = 0x474150, kDrawText = 0x439610, kCountA = 0x43b700, kLine = 0x463d80,
                   kRedraw = 0x4543a0, kViewRender = 0x455a40;
constexpr uint32_t kRosterFirst = 0x510bb0, kScanValue = 0x510a30;

class Roster : public UnitScreen2Test {
protected:
    Roster() {
        for (uint32_t a : {kFill, kDraw, kUpdate}) use_translation(a);
        double_translation(kRedraw);
        double_translation(kViewRender);
        bind_crt_import(unit_at::sprintf_slot, "msvcrt.dll", "sprintf");
        put_text(0x4c11cc, "%d");
        put_text(0x4c12b4, "%s");
        put_text(0x4caa68, "!");
        put_text(0x4caa9c, "camp");
        put_text(0x4c12f4, "%s%d");
        world().text_arg[kListB] = 1;
        world().text_arg[kStrtabCopy] = 1;
        world().text_arg[kDrawText] = 1;
        write8(ctx, unit_at::side, 2);
        // list box 1, kept by the doubles
        effect(kListA, [this](CpuContext&) { list_.clear(); return 1u; });
        effect(kListB, [this](CpuContext& c) { list_.push_back(read_guest_cstr(c, arg(c, 1))); return 1u; });
        // A row past the end returns 0 and leaves the buffer untouched, which is how the update
        // learns that the names have run out.
        effect(kListC, [this](CpuContext& c) -> uint32_t {
            uint32_t row = arg(c, 1);
            if (row >= list_.size()) return 0;
            write_guest_cstr(c, arg(c, 2), list_[row]);
            return 1;
        });
    }
    void put_unit(uint32_t i, const std::string& name, uint8_t store = 0) {
        // The name goes first because a long one runs over the bytes after its field: 26 letters
        // would otherwise overwrite the in-use byte at 22 and the store at 24.
        put_cstr(unit_at(i), name);
        write8(ctx, unit_at(i) + 22, 1);
        write8(ctx, unit_at(i) + 24, store);
    }
    // The last mark or unmark of button n since forget_calls wins: 1 for marked, 0 for unmarked,
    // -1 when neither was called for it.
    int state(uint32_t n) {
        int s = -1;
        for (const UnitCall& c : world().calls)
            if ((c.address == kMark || c.address == kUnmark) && c.args[0] == n) s = c.address == kMark;
        return s;
    }
    std::vector<std::string> list_;
};

TEST_F(Roster, GapsCloseInTheListButNotInTheDrawnRows) {
    put_unit(0, "ann");
    put_unit(2, "bob", 11);
    put_unit(5, "cyd", 12);
    write8(ctx, unit_at(5) + 77, 2);
    put_unit(29, "abcdefghijklmnopqrstuvwxyz");  // a name without its NUL in its 21 bytes
    write8(ctx, unit_at(29) + 21, 'Z');
    put_unit(30, "never");  // the group's spare record is not listed
    call_cdecl(kFill, {});
    // Records 1, 3 and 4 are not in use and leave no row. Byte 77 of cyd's record brings the "!",
    // and the long name is cut to 20 characters.
    EXPECT_EQ(list_, (std::vector<std::string>{"ann", "bob", "cyd!", "abcdefghijklmnopqrst"}));

    answer(kUsedCount, 4);
    answer(kFreeCount, 26);
    answer(kSidePoints, 10);
    put32(kScanValue, 9);
    // The argument is the first list row shown. From row 1 of 4, three names are left, so text box
    // 3 is empty and buttons 10 to 12 are marked while 13 to 18 are unmarked.
    EXPECT_EQ(call_cdecl(kUpdate, {1}), 1u);
    EXPECT_EQ(read_guest_cstr(ctx, text_of(0)), "bob");
    EXPECT_EQ(read_guest_cstr(ctx, text_of(1)), "cyd!");
    EXPECT_EQ(read_guest_cstr(ctx, text_of(3)), "");
    EXPECT_EQ(state(10), 1);
    EXPECT_EQ(state(12), 1);
    EXPECT_EQ(state(13), 0);
    EXPECT_EQ(state(18), 0);
    EXPECT_EQ(state(27), -1);

    put32(kRosterFirst, 0);
    answer(kCountA, 2);
    forget_calls();
    call_cdecl(kDraw, {});
    auto sprites = calls_to(kSprite);
    // Row r is at 96 + 30 * r, so record 2 is at 156 and its sprite, 16 higher, at 140.
    ASSERT_EQ(sprites.size(), 3u);  // rows 0, 2 and 5 of the nine: the gaps stay empty
    EXPECT_EQ(sprites[0].args[1], 96u - 16);
    EXPECT_EQ(sprites[1].args[1], 96u + 60 - 16);
    EXPECT_EQ(sprites[2].args[1], 96u + 150 - 16);
    std::vector<std::string> texts;
    for (const UnitCall& c : calls_to(kDrawText)) texts.push_back(c.text);
    // Three texts for each of the three units, so text 3 is bob's first and text 6 is cyd's first.
    EXPECT_EQ(texts.size(), 9u);
    EXPECT_EQ(calls_to(kDrawText)[3].text, "0");  // store 11 shows 0; the label string is empty
    EXPECT_EQ(calls_to(kDrawText)[6].text, "1");  // store 12 shows 1 ("" + "1")

    answer(kCountA, 1);  // one side: no third number
    forget_calls();
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kDrawText), 6u);
    EXPECT_EQ(count(kLine), 2u + 3 * 2);
}

TEST_F(Roster, CampaignButtonsAndTheRecruitButton) {
    put_unit(0, "ann");
    call_cdecl(kFill, {});
    write8(ctx, unit_at::kind, 1);
    write8(ctx, 0x510c5e, 1);
    answer(kSidePoints, 10);
    answer(kFreeCount, 3);
    call_cdecl(kUpdate, {0});
    // Button 10 is unmarked too, although ann fills its row.
    for (uint32_t b = 10; b <= 18; ++b) EXPECT_EQ(state(b), 0) << b;
    EXPECT_EQ(state(27), -1);
    EXPECT_EQ(calls_to(kStrtabCopy).at(1).text, "camp");
    EXPECT_EQ(calls_to(kStrtabCopy).at(1).args[0], 88u);

    // Each of the first four cases has one reason to unmark button 27: the flag is clear with kind
    // 1, no points, no free record, or 9 used at a limit of 9. In the last, 8 used is below 9 and
    // the button is left alone.
    struct Case {
        uint8_t kind, flag;
        int32_t points;
        uint32_t free, used, limit;
        int recruit;
    } cases[] = {{1, 0, 10, 3, 1, 0, 0}, {3, 0, 0, 3, 1, 9, 0}, {3, 0, 10, 0, 1, 9, 0},
                 {3, 0, 10, 3, 9, 9, 0}, {3, 0, 10, 3, 8, 9, -1}};
    for (const Case& c : cases) {
        write8(ctx, unit_at::kind, c.kind);
        write8(ctx, 0x510c5e, c.flag);
        answer(kSidePoints, static_cast<uint32_t>(c.points));
        answer(kFreeCount, c.free);
        answer(kUsedCount, c.used);
        put32(kScanValue, c.limit);
        // Without this, the 0 of an earlier case would still be found in the last one, which
        // expects -1.
        forget_calls();
        call_cdecl(kUpdate, {0});
        EXPECT_EQ(state(27), c.recruit);
    }
}

TEST_F(Roster, DrawnRowsStayInsideTheGroup) {
    for (uint32_t i = 0; i < 31; ++i) put_unit(i, "u");
    // Marked in use so that a draw running past record 30 would show up as a seventh sprite.
    write8(ctx, unit_at(31) + 22, 1);  // the next group's first record
    put32(kRosterFirst, 25);
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kSprite), 6u);  // records 25 to 30
    // Nine rows from -3 cover records -3 to 5; the three before the group are skipped, not read.
    put32(kRosterFirst, static_cast<uint32_t>(-3));
    forget_calls();
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kSprite), 6u);  // records 0 to 5
    answer(kSprite, 0);  // a failed picture ends the drawing
    forget_calls();
    call_cdecl(kDraw, {});
    // The sprite comes before its row's texts, so a failure on the first row leaves no text at
    // all.
    EXPECT_EQ(count(kSprite), 1u);
    EXPECT_EQ(count(kDrawText), 0u);
}

}  // namespace
}  // namespace recomp::test
