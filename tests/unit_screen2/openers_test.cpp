// The group, roster and refill page openers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

using namespace unit2_at;

// Runs three page openers over guest memory and checks the records they write, the texts and boxes
// they request and the order of their calls. The constructor chooses unit 3 and side 1, so a test
// prepares that unit's record, sets the list mode and kind, and calls an opener. Backups count as
// part of the result: they are taken once the page script has succeeded and must not change when
// it fails. The refill tests feed the opener a list of defined entries through walker and read the
// layout back from the box calls.
constexpr uint32_t kOpenGroup = 0x45bf20, kOpenRoster = 0x45c0c0, kOpenRefill = 0x45a170;
constexpr uint32_t kCallback = 0x43e5d0, kPictureLoad = 0x43caf0, kScriptRun = 0x43c450, kUnmark = 0x43aaf0,
                   kStyleA = 0x43cff0, kProgressBackup = 0x43bd20, kGroupUpdate = 0x458270,
                   kDef67Update = 0x457da0, kDef42Update = 0x457b00, kPanelRedraw = 0x43c500, kSort = 0x478630,
                   kRosterFill = 0x459500, kRosterUpdate = 0x459a10, kStrtabCopy = 0x470e60, kBox = 0x43ced0,
                   kDef42Next = 0x47a000, kDef67Next = 0x47a120, kSidePoints = 0x43aff0, kRefill42 = 0x47a6e0,
                   kRefill67 = 0x47a600, kRedraw = 0x4543a0;
constexpr uint32_t kListMode = 0x510a44, kChosen = 0x510a48, kClassLow = 0x510a34, kClassHigh = 0x510a35,
                   kRosterFirst = 0x510bb0;

class Openers : public UnitScreen2Test {
protected:
    Openers() {
        for (uint32_t a : {kOpenGroup, kOpenRoster, kOpenRefill}) use_translation(a);
        double_translation(kRedraw);
        bind_crt_import(unit_at::sprintf_slot, "msvcrt.dll", "sprintf");
        put_text(0x4c11cc, "%d");
        put_text(0x4c12b4, "%s");
        put_text(0x4caad0, "*%s");
        world().text_arg[kStrtabCopy] = 1;
        world().text_arg[kBox] = 2;
        write8(ctx, unit_at::side, 1);
        put32(kChosen, 3);
    }
    std::string string_copied(uint32_t n) {
        std::string text = "<none>";
        for (const UnitCall& c : calls_to(kStrtabCopy))
            if (c.args[0] == n) text = c.text;
        return text;
    }
    // Every index of `defined` in turn for a next-defined walk.
    void walker(uint32_t address, std::vector<uint32_t> defined) {
        // Writes the first defined index above the start through argument 4 and returns 1, or
        // returns 0 at the end. With 0, 2, 5 a start of 2 gives 5, and a start of 5 ends the walk.
        // The list must ascend, and the signed comparison lets a start of -1 find entry 0. It is
        // captured by copy because the effect outlives this call.
        effect(address, [defined](CpuContext& c) -> uint32_t {
            int32_t start = static_cast<int32_t>(arg(c, 0));
            for (uint32_t d : defined)
                if (static_cast<int32_t>(d) > start) return write32(c, arg(c, 4), d), 1u;
            return 0u;
        });
    }
};

TEST_F(Openers, GroupPageFullAndRefresh) {
    uint32_t u = unit_at(3);
    put_cstr(u, "Scout");
    write8(ctx, u + 50, 0x77);
    write8(ctx, unit_at::kind, 1);
    write8(ctx, 0x510c5c, 2);
    write8(ctx, 0x510c5d, 9);
    // List mode 2 leads to the Def42 update, mode 1 in the refresh below to the Def67 one.
    put32(kListMode, 2);
    EXPECT_EQ(call_cdecl(kOpenGroup, {1}), 1u);
    // Kind 1 takes the class range from the bytes at 0x510c5c and 0x510c5d; kind 3 below takes 0
    // up to the byte at progress + 0x1ec.
    EXPECT_EQ(read8(ctx, kClassLow), 2u);
    EXPECT_EQ(read8(ctx, kClassHigh), 9u);
    EXPECT_EQ(string_copied(110), "Scout");
    EXPECT_EQ(calls_to(kCallback).at(0).args[0], 0x458550u);
    EXPECT_EQ(calls_to(kPictureLoad).at(0).args[0], 0x4cab64u);
    EXPECT_EQ(read32(ctx, unit_at::page), 2u);
    EXPECT_EQ(read32(ctx, unit_at::variable_a), 2u);
    EXPECT_EQ(read8(ctx, unit_backup + 50), 0x77u);
    EXPECT_EQ(read32(ctx, 0x522ed8), 1u);
    EXPECT_EQ(order_of({kProgressBackup, kUnmark, kGroupUpdate, kDef42Update, kPanelRedraw}),
              (std::vector<uint32_t>{kProgressBackup, kUnmark, kGroupUpdate, kDef42Update, kPanelRedraw}));
    EXPECT_EQ(calls_to(kUnmark).at(0).args[0], 18u);

    // refreshing for another unit: no script, no picture, the name box, the backups anew
    write8(ctx, unit_at::kind, 3);
    write8(ctx, unit_at::progress + 0x1ec, 6);
    put32(unit_at::page, 2);
    write8(ctx, u + 50, 0x55);
    put32(kListMode, 1);
    forget_calls();
    EXPECT_EQ(call_cdecl(kOpenGroup, {0}), 1u);
    EXPECT_EQ(read8(ctx, kClassLow), 0u);
    EXPECT_EQ(read8(ctx, kClassHigh), 6u);
    EXPECT_EQ(count(kCallback) + count(kPictureLoad) + count(kScriptRun), 0u);
    auto box = calls_to(kStyleA).at(0);
    EXPECT_EQ((std::vector<uint32_t>(box.args.begin(), box.args.begin() + 7)),
              (std::vector<uint32_t>{3, unit_at::font_base, 110, 6, 145, 95, 5}));
    EXPECT_EQ(calls_to(kUnmark).at(0).args[0], 3u);
    EXPECT_EQ(read8(ctx, unit_backup + 50), 0x55u);
    EXPECT_EQ(count(kDef67Update), 1u);

    answer(kScriptRun, 0);  // a failed script: no backups
    // The new byte gives the check its force: a backup taken in spite of the failure would replace
    // 0x55 with 0x11.
    write8(ctx, u + 50, 0x11);
    forget_calls();
    EXPECT_EQ(call_cdecl(kOpenGroup, {1}), 0u);
    EXPECT_EQ(read8(ctx, unit_backup + 50), 0x55u);
    EXPECT_EQ(count(kProgressBackup), 0u);
}

TEST_F(Openers, RosterPage) {
    write8(ctx, unit_at::kind, 1);
    write8(ctx, unit_at(30) + 90, 0x66);  // the group's last record is kept too
    put32(kRosterFirst, 4);
    EXPECT_EQ(call_cdecl(kOpenRoster, {}), 1u);
    EXPECT_EQ(calls_to(kSort).at(0).args[0], 0u);
    // Opening the roster drops the choice of unit 3 made in the constructor.
    EXPECT_EQ(read32(ctx, kChosen), 0xFFFFFFFFu);
    EXPECT_EQ(string_copied(85), "1");
    EXPECT_EQ(read32(ctx, unit_at::page), 4u);
    // Byte 90 of record 30 is the last of 31 records of 91 bytes, at offset 30 * 91 + 90 = 2820,
    // so a copy that is one record or even one byte short misses it.
    EXPECT_EQ(read8(ctx, group_backup + 30 * 91 + 90), 0x66u);
    EXPECT_EQ(calls_to(kUnmark).at(0).args[0], 28u);
    EXPECT_EQ(calls_to(kRosterUpdate).at(0).args[0], 4u);
    EXPECT_EQ(order_of({kRosterFill, kScriptRun, kProgressBackup, kRosterUpdate, kRedraw, kPanelRedraw}),
              (std::vector<uint32_t>{kRosterFill, kScriptRun, kProgressBackup, kRosterUpdate, kRedraw, kPanelRedraw}));
    write8(ctx, unit_at::kind, 2);
    forget_calls();
    call_cdecl(kOpenRoster, {});
    EXPECT_EQ(count(kSort), 0u);
}

TEST_F(Openers, RefillRowsInTwoColumns) {
    uint32_t u = unit_at(3);
    write8(ctx, u + 24, 24);
    put32(kListMode, 2);
    walker(kDef42Next, {0, 2, 5});
    for (uint32_t i : {0u, 2u, 5u}) put_cstr(def42 + 42 * i + 2, "e" + std::to_string(i));
    write8(ctx, u + 33 + 5, 1);  // the unit holds entry 5
    write8(ctx, u + 34, 1);      // entry 0 is dim
    answer(kSidePoints, 100);
    answer(kRefill42, 2);  // 24 = 12 x 2: bright
    EXPECT_EQ(call_cdecl(kOpenRefill, {}), 1u);
    EXPECT_EQ(string_copied(155), "100");
    EXPECT_EQ(string_copied(156), "2");
    auto boxes = calls_to(kBox);
    ASSERT_EQ(boxes.size(), 3u);
    // A row holds the text record, x, y, width, height, three colours and the font offset. Box n,
    // counted from 0, uses record 4 + n, x 140 or 390 for even or odd n, and a y that grows by 35
    // after two boxes: box 2 is record 6 at (140, 105). The held entry has font offset 1 and a
    // star before its name.
    uint32_t expected[3][9] = {{4, 140, 70, 200, 30, 0xc800, 0x6000, 0x2800, 0},
                               {5, 390, 70, 200, 30, 0xffff, 0xa514, 0x5acb, 0},
                               {6, 140, 105, 200, 30, 0xc800, 0x6000, 0x2800, 1}};
    for (size_t i = 0; i < 3; ++i) {
        const uint32_t* e = expected[i];
        EXPECT_EQ(boxes[i].args[0], e[0]);
        EXPECT_EQ(boxes[i].args[1], unit_at::font_base + e[8]);
        EXPECT_EQ((std::vector<uint32_t>(boxes[i].args.begin() + 3, boxes[i].args.begin() + 10)),
                  (std::vector<uint32_t>(e + 1, e + 8)));
    }
    EXPECT_EQ(boxes[1].text, "e2");
    EXPECT_EQ(boxes[2].text, "*e5");
    // The second refill call gets 2, the index found by the walk, and not 1, the position of its
    // box. Mixing the two up would go unnoticed if the defined entries had no gaps.
    auto refill = calls_to(kRefill42).at(1);
    EXPECT_EQ((std::vector<uint32_t>{refill.args[0], refill.args[1], refill.args[2]}),
              (std::vector<uint32_t>{2, u, 0}));

    // Def67: dim starts 0xf800; twelve times the refill one past the store is dim
    put32(kListMode, 1);
    walker(kDef67Next, {1});
    answer(kRefill67, 3);
    write8(ctx, u + 24, 35);
    forget_calls();
    call_cdecl(kOpenRefill, {});
    EXPECT_EQ(calls_to(kBox).at(0).args[7], 0xf800u);
}

// Where the game's walk would make a row for every entry found, the rows stop at the panel's foot: fifty entries
// give eleven lines of two (the last at y 420, its boxes ending at 450), no box below the 480 lines, none past
// the last text record (29). A failed box still ends the opener with 0.
TEST_F(Openers, RefillRowsEndAtThePanelsFoot) {
    put32(kListMode, 1);
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 50; ++i) all.push_back(i);
    walker(kDef67Next, all);
    EXPECT_EQ(call_cdecl(kOpenRefill, {}), 1u);
    auto boxes = calls_to(kBox);
    ASSERT_EQ(boxes.size(), 22u);  // eleven lines, the last at y 420
    for (const UnitCall& b : boxes) {
        // Arguments 3 to 6 are x, y, width and height, so these sums are the lower and right
        // edges.
        EXPECT_LE(b.args[4] + b.args[6], 480u);
        EXPECT_LE(b.args[3] + b.args[5], 640u);
        EXPECT_LE(b.args[0], 29u);
    }
    answer(kBox, 0);  // a failed box ends the opener
    forget_calls();
    EXPECT_EQ(call_cdecl(kOpenRefill, {}), 0u);
    // One call shows that the opener gives up at the first failure and does not go on to the next
    // entry.
    EXPECT_EQ(count(kBox), 1u);
    EXPECT_EQ(count(0x43c650), 0u);
}

}  // namespace
}  // namespace recomp::test
