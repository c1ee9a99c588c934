// The click dispatch: pages to handlers to actions through the exe's tables, and what each action does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

using namespace unit2_at;

// Sends clicks to the dispatcher at 0x45a770 and checks its result, the next screen it names, the
// guest words it changes and the calls it makes. The page word selects a page and the item number
// an action on it, so a test sets kPage before clicking unless it uses the group page. A result of
// 0xFFFFFFFF comes with next filled in and leaves the screen. List and roster positions stay in
// guest words from one click to the next, and recorded calls pile up until forget_calls(), so the
// order of clicks within a test matters.
constexpr uint32_t kPage = 0x510a38, kListMode = 0x510a44, kListDef67 = 0x510a3c, kListDef42 = 0x510a40,
                   kChosen = 0x510a48, kHidden = 0x510a54, kRosterFirst = 0x510bb0, kCategory = 0x510ba8;
constexpr uint32_t kDef67Next = 0x47a120, kDef67Prev = 0x47a1b0, kDef42Next = 0x47a000, kDef42Prev = 0x47a090,
                   kDef67Update = 0x457da0, kDef42Update = 0x457b00, kModelRemove = 0x458210,
                   kGroupUpdate = 0x458270, kStrtabCopy = 0x470e60, kNetCount = 0x4368a0, kNetSend = 0x435b30,
                   kSidePoints = 0x43aff0, kGenerate = 0x4789b0, kRosterUpdate = 0x459a10,
                   kOpenGroup = 0x45bf20, kOpenRoster = 0x45c0c0, kPanelListD = 0x43d7d0,
                   kRosterFill = 0x459500, kSavedMode = 0x448770, kModeRequest = 0x42e8f0, kSwitchMode = 0x42e690,
                   kPage10Open = 0x4568d0, kOfferBuild = 0x476260, kStoreAdd = 0x478c10, kRedrawEntry = 0x454390;

// The first n arguments of a recorded call.
std::vector<uint32_t> first(const UnitCall& c, size_t n) { return {c.args.begin(), c.args.begin() + n}; }

// Group page items (our table): the thirteen actions in address order.
enum GroupItem : uint32_t {
    // The values are the item numbers passed to click() on page 2, counted from kApply as 0, so
    // moving a name would send the tests to another action.
    kApply, kRename, kKeepName, kRaise, kPrevEntry, kNextEntry, kPrevUnit, kNextUnit, kToDef67, kToDef42,
    kToggle, kUndoUnit, kLeaveGroup
};

class UnitClick : public UnitScreen2Test {
protected:
    UnitClick() {
        use_translation(0x45a770);
        put_click_tables();
        // Side 1 and the group page are the starting state; tests for other pages or sides
        // overwrite them.
        write8(ctx, unit_at::side, 1);
        put32(kPage, 2);
    }
    // A table walk double over the defined entries of a table (in order): next or previous from the start.
    void walker(uint32_t address, std::vector<int32_t> defined, bool forwards) {
        // The list is captured by value because the double runs long after walker() has returned.
        // It follows the table walk's protocol: start in argument 0, address for the found entry
        // in argument 4, result 1 when found. When nothing is found the result is 0 and that
        // address is not written.
        effect(address, [defined, forwards](CpuContext& c) -> uint32_t {
            int32_t start = static_cast<int32_t>(arg(c, 0));
            uint32_t out = arg(c, 4);
            if (forwards) {
                for (int32_t d : defined)
                    if (d > start) return write32(c, out, static_cast<uint32_t>(d)), 1u;
            } else {
                // Going through the list from its end gives the nearest entry below the start,
                // provided the list is in ascending order.
                for (auto it = defined.rbegin(); it != defined.rend(); ++it)
                    if (*it < start) return write32(c, out, static_cast<uint32_t>(*it)), 1u;
            }
            return 0u;
        });
    }
    void tables(std::vector<int32_t> def67, std::vector<int32_t> def42) {
        walker(kDef67Next, def67, true);
        walker(kDef67Prev, def67, false);
        walker(kDef42Next, def42, true);
        walker(kDef42Prev, def42, false);
    }
};

TEST_F(UnitClick, PageOrItemOutOfReachDoesNothing) {
    struct Case {
        // Page numbers outside the table and item numbers past a page's last item must both end
        // quietly, with next left at 0 and no call made.
        uint32_t page, item;
    } cases[] = {{12, 0}, {0xFFFFFFFFu, 0}, {2, 22}, {3, 6}, {1, 4}, {4, 30}, {5, 28}, {9, 30}, {0, 1}, {11, 1}};
    for (const Case& c : cases) {
        put32(kPage, c.page);
        forget_calls();
        uint32_t next = 0;
        EXPECT_EQ(click(c.item, next), 0u) << c.page << "/" << c.item;
        EXPECT_EQ(next, 0u);
        EXPECT_EQ(world().calls.size(), 0u) << c.page << "/" << c.item;
    }
}

TEST_F(UnitClick, ListStepsWrapBetweenTheTables) {
    struct Case {
        uint32_t mode, def67, def42;
        std::vector<int32_t> defined67, defined42;
        GroupItem item;
        // The state expected after the click. The list that is left keeps its position: stepping
        // on from Def67 entry 7 moves to mode 2 while def67 stays 7.
        uint32_t mode_after, def67_after, def42_after, update;
    } cases[] = {
        // forwards inside the Def67 table, then past its last entry to the first Def42 entry, or 0 when none
        {1, 3, 9, {3, 7}, {4}, kNextEntry, 1, 7, 9, kDef67Update},
        {1, 7, 9, {3, 7}, {4, 6}, kNextEntry, 2, 7, 4, kDef42Update},
        {1, 7, 9, {3, 7}, {}, kNextEntry, 2, 7, 0, kDef42Update},
        // forwards past the last Def42 entry: the Def67 table after its entry 0, or 0 when none
        {2, 3, 6, {0, 5}, {4, 6}, kNextEntry, 1, 5, 6, kDef67Update},
        {2, 3, 6, {}, {4, 6}, kNextEntry, 1, 0, 6, kDef67Update},
        // backwards past the first Def42 entry: the last Def67 entry below 18, or 17 when none
        {2, 3, 4, {3, 12, 20}, {4, 6}, kPrevEntry, 1, 12, 4, kDef67Update},
        {2, 3, 4, {20}, {4, 6}, kPrevEntry, 1, 17, 4, kDef67Update},
        // backwards past the first Def67 entry: the last Def42 entry below 18, or 17
        {1, 3, 9, {3}, {2, 19}, kPrevEntry, 2, 3, 2, kDef42Update},
        {1, 3, 9, {3}, {}, kPrevEntry, 2, 3, 17, kDef42Update},
        {2, 6, 6, {3}, {4, 6, 8}, kPrevEntry, 2, 6, 4, kDef42Update},
    };
    for (const Case& c : cases) {
        put32(kListMode, c.mode);
        put32(kListDef67, c.def67);
        put32(kListDef42, c.def42);
        tables(c.defined67, c.defined42);
        forget_calls();
        EXPECT_EQ(click(c.item), 0u);
        EXPECT_EQ(read32(ctx, kListMode), c.mode_after);
        EXPECT_EQ(read32(ctx, kListDef67), c.def67_after);
        EXPECT_EQ(read32(ctx, kListDef42), c.def42_after);
        // Only the list now shown is refreshed, even when the step has just crossed over from the
        // other one.
        EXPECT_EQ(count(c.update), 1u);
        EXPECT_EQ(count(c.update == kDef67Update ? kDef42Update : kDef67Update), 0u);
    }
    // Mode 0 means no list is open, so a step has nothing to move.
    put32(kListMode, 0);
    forget_calls();
    click(kNextEntry);
    EXPECT_EQ(world().calls.size(), 0u);
}

// Applying the chosen list entry: a Def67 entry first gives the side back the price of the unit's present entry;
// then the unit's value (the equipment value over the changed unit) goes to its byte +90.
TEST_F(UnitClick, ApplyingAnEntryRefundsThePresentEntryAndValuesTheUnitAfresh) {
    constexpr uint32_t kApplyDef67 = 0x475680, kApplyDef42 = 0x4755d0, kEquipmentValue = 0x4776e0,
                       kPointsAdd = 0x43b010, kMark = 0x43ab30, kPanelRedraw = 0x43c500;
    // The value is computed by the guest's own code, so it depends on the bytes that the two apply
    // doubles write.
    use_translation(kEquipmentValue);
    effect(kApplyDef67, [](CpuContext& c) {
        // Storing the entry at +63 as the real call would lets the value see the new price, 60 for
        // entry 8.
        write8(c, arg(c, 0) + 63, static_cast<uint8_t>(arg(c, 1)));
        return 1u;
    });
    effect(kApplyDef42, [](CpuContext& c) {
        // An item is one flag byte at +33 plus its number; item 7 is therefore the byte at +40.
        write8(c, arg(c, 0) + 33 + arg(c, 1), 1);
        return 1u;
    });
    // A side other than the fixture's 1, so that the refund is seen to go to the current side.
    write8(ctx, unit_at::side, 2);
    put32(kChosen, 3);
    put32(unit_at::mouse_x, 123);
    put32(unit_at::mouse_y, 45);
    // Def67 entries are 67 bytes long with their price at +62; Def42 entries are 42 bytes with
    // theirs at +32.
    write8(ctx, def67 + 67 * 5 + 62, 35);  // the unit's present entry
    write8(ctx, def67 + 67 * 8 + 62, 60);  // the chosen Def67 entry
    const std::pair<uint32_t, uint8_t> item_prices[] = {{1, 10}, {2, 40}, {4, 20}, {7, 45}};
    for (auto [item, price] : item_prices) write8(ctx, def42 + 42 * item + 32, price);
    struct Case {
        uint32_t mode, def42_entry;
        uint8_t item7;
        bool def67_applied, def42_applied;
        uint8_t value;
    } cases[] = {
        {1, 4, 0, true, false, 15},   // (60 + 40 + 50) / 10: the new entry's price, item 2
        {2, 4, 0, false, true, 14},   // (35 + 40 + 20 + 50) / 10: item 4 added
        {2, 0, 1, false, false, 16},  // entry 0 on a unit with item 7 is not applied: (35 + 40 + 45 - 10 + 50) / 10
        {0, 4, 0, false, false, 12},  // no list: the value only, (35 + 40 + 50) / 10
    };
    for (const Case& c : cases) {
        uint32_t u = unit_at(3);
        // The whole 91-byte record is cleared for each case, because the doubles change it. Byte
        // +90 then gets 0xee, so a value that was not written again would be noticed.
        for (uint32_t i = 0; i < 91; ++i) write8(ctx, u + i, 0);
        write8(ctx, u + 63, 5);
        write8(ctx, u + 33 + 2, 1);
        write8(ctx, u + 40, c.item7);
        write8(ctx, u + 90, 0xee);
        put32(kListMode, c.mode);
        put32(kListDef67, 8);
        put32(kListDef42, c.def42_entry);
        forget_calls();
        EXPECT_EQ(click(kApply), 0u);
        std::string what = "mode " + std::to_string(c.mode) + " entry " + std::to_string(c.def42_entry);
        EXPECT_EQ(calls_to(kMark).at(0).args[0], 18u) << what;
        if (c.def67_applied) {
            ASSERT_EQ(count(kPointsAdd), 1u) << what;
            EXPECT_EQ(first(calls_to(kPointsAdd)[0], 2), (std::vector<uint32_t>{2, 35}))
                << "the present entry's price to the unit's side: " << what;
            ASSERT_EQ(count(kApplyDef67), 1u) << what;
            EXPECT_EQ(first(calls_to(kApplyDef67)[0], 2), (std::vector<uint32_t>{u, 8})) << what;
            // The refund must come before the apply, which overwrites the entry at +63. The other
            // way round, the side would get the new entry's 60 instead of the 35 it paid for the
            // present one.
            EXPECT_EQ(order_of({kPointsAdd, kApplyDef67, kModelRemove, kGroupUpdate, kDef67Update}),
                      (std::vector<uint32_t>{kPointsAdd, kApplyDef67, kModelRemove, kGroupUpdate, kDef67Update}));
        } else {
            EXPECT_EQ(count(kPointsAdd), 0u) << what;
            EXPECT_EQ(count(kApplyDef67), 0u) << what;
        }
        EXPECT_EQ(count(kApplyDef42), c.def42_applied ? 1u : 0u) << what;
        if (c.def42_applied) {
            EXPECT_EQ(first(calls_to(kApplyDef42)[0], 2), (std::vector<uint32_t>{u, c.def42_entry})) << what;
        }
        EXPECT_EQ(read8(ctx, u + 90), c.value) << what;
        ASSERT_EQ(count(kPanelRedraw), 1u) << what;
        EXPECT_EQ(first(calls_to(kPanelRedraw)[0], 2), (std::vector<uint32_t>{123, 45})) << what;
    }
}

// 144 at +24 is the top, and there the click makes no call at all. One step below, 132 rises by 12
// to 144 and the byte at +56 goes up by one.
TEST_F(UnitClick, RaiseAtTheTopRankDoesNothing) {
    put32(kChosen, 2);
    uint32_t u = unit_at(2);
    write8(ctx, u + 24, 144);
    write8(ctx, u + 56, 3);
    EXPECT_EQ(click(kRaise), 0u);
    EXPECT_EQ(read8(ctx, u + 24), 144u);
    EXPECT_EQ(read8(ctx, u + 56), 3u);
    EXPECT_EQ(world().calls.size(), 0u);

    write8(ctx, u + 24, 132);
    // With mode 2 open, the refresh after the raise is that of the Def42 list.
    put32(kListMode, 2);
    EXPECT_EQ(click(kRaise), 0u);
    EXPECT_EQ(read8(ctx, u + 24), 144u);
    EXPECT_EQ(read8(ctx, u + 56), 4u);
    EXPECT_EQ(calls_to(kStrtabCopy).at(0).args[1], u);
    EXPECT_EQ(order_of({kModelRemove, kGroupUpdate, kDef42Update}),
              (std::vector<uint32_t>{kModelRemove, kGroupUpdate, kDef42Update}));
}

TEST_F(UnitClick, RefillRowsWalkTheListFromItsStart) {
    put32(kPage, 5);
    tables({2, 5, 9}, {1, 4});
    struct Case {
        uint32_t mode, item, def67, def42;
    } cases[] = {{1, 3, 0xFFFFFFFFu, 77}, {1, 1, 0xFFFFFFFFu, 77}, {1, 4, 2, 77}, {1, 6, 9, 77},
                 {1, 8, 9, 77}, {2, 5, 77, 4}, {2, 3, 77, 0xFFFFFFFFu}, {0, 6, 77, 77}};
    for (const Case& c : cases) {
        put32(kListMode, c.mode);
        put32(kListDef67, 77);
        put32(kListDef42, 77);
        forget_calls();
        EXPECT_EQ(click(c.item), 0u);
        EXPECT_EQ(read32(ctx, kListDef67), c.def67) << c.mode << "/" << c.item;
        EXPECT_EQ(read32(ctx, kListDef42), c.def42) << c.mode << "/" << c.item;
        ASSERT_EQ(count(kOpenGroup), 1u);
        EXPECT_EQ(calls_to(kOpenGroup)[0].args[0], 1u);
    }
}

TEST_F(UnitClick, RecruitWithoutThePointsChangesNothing) {
    put32(kPage, 4);
    write8(ctx, unit_at::kind, 1);
    write8(ctx, def67 + 62, 30);
    put32(kRosterFirst, 3);
    // One point short of the 80 needed when entry 0 is priced at 30. The points are asked for
    // before anything is generated.
    answer(kSidePoints, 79);
    EXPECT_EQ(click(20), 0u);
    EXPECT_EQ(read32(ctx, kRosterFirst), 3u);
    EXPECT_EQ(count(kGenerate), 0u);
    EXPECT_EQ(calls_to(kSidePoints).at(0).args[0], 1u);

    answer(kSidePoints, 80);
    // Nine rows are shown, so with 12 entries first row 3 already reaches the last one and stays.
    answer(kPanelListD, 12);
    EXPECT_EQ(click(20), 0u);
    EXPECT_EQ(read32(ctx, kRosterFirst), 3u);
    EXPECT_EQ(order_of({kGenerate, kRosterFill, 0x43ab30, kRosterUpdate}),
              (std::vector<uint32_t>{kGenerate, kRosterFill, 0x43ab30, kRosterUpdate}));
    EXPECT_EQ(calls_to(0x43ab30).at(0).args[0], 28u);

    // another game kind with the share option opens the offer page and asks for nothing
    write8(ctx, unit_at::kind, 3);
    put32(unit_at::progress + 0x1f8, 1);
    forget_calls();
    uint32_t next = 0;
    EXPECT_EQ(click(20, next), 1u);
    EXPECT_EQ(count(0x456640), 1u);
    EXPECT_EQ(count(kGenerate), 0u);
}

TEST_F(UnitClick, LeavingWithPlayersTellsThemFirst) {
    put32(kPage, 3);
    answer(kNetCount, 2);
    std::vector<uint8_t> sent;
    // The message is copied during the call, as it lies on the guest stack and may be overwritten
    // afterwards.
    effect(kNetSend, [&sent](CpuContext& c) {
        for (uint32_t i = 0; i < 538; ++i) sent.push_back(read8(c, arg(c, 1) + i));
        return 1u;
    });
    uint32_t next = 0;
    EXPECT_EQ(click(3, next), 0xFFFFFFFFu);
    EXPECT_EQ(next, 4u);
    ASSERT_EQ(count(kNetSend), 1u);
    EXPECT_EQ(calls_to(kNetSend)[0].args[0], 0x223eeu);
    ASSERT_EQ(sent.size(), 538u);
    // All 538 bytes are compared, not just the two that are set, so leftover stack content in the
    // rest would fail the test.
    std::vector<uint8_t> expected(538, 0);
    expected[0] = 4;
    expected[6] = 25;
    EXPECT_EQ(sent, expected);  // nothing else of the stack reaches the peers

    // With no players nothing is sent, but the click leaves in the same way.
    answer(kNetCount, 0);
    forget_calls();
    EXPECT_EQ(click(3, next), 0xFFFFFFFFu);
    EXPECT_EQ(next, 4u);
    EXPECT_EQ(count(kNetSend), 0u);
}

TEST_F(UnitClick, HubAndGameKindStep) {
    put32(kPage, 7);
    double_translation(kRedrawEntry);
    struct Case {
        uint8_t kind;
        // Kinds 1, 2 and 4 leave the screen at once. Kind 3 opens page 10, and the rest ask for a
        // mode switch; these stay with result 0 and next untouched.
        uint32_t result, next, opened;
    } cases[] = {{1, 0xFFFFFFFFu, 16, 0}, {2, 0xFFFFFFFFu, 16, 0}, {3, 0, 0, kPage10Open}, {4, 0xFFFFFFFFu, 4, 0},
                 {0, 0, 0, kSwitchMode}, {5, 0, 0, kSwitchMode}};
    answer(kNetCount, 0);
    for (const Case& c : cases) {
        write8(ctx, unit_at::kind, c.kind);
        forget_calls();
        uint32_t next = 0;
        EXPECT_EQ(click(0, next), c.result) << int(c.kind);
        EXPECT_EQ(next, c.next);
        if (c.opened != 0) {
            EXPECT_EQ(count(c.opened), 1u);
        }
    }
    // These records are from the last case, kind 5. order_of keeps repeats, so the two redraws
    // before the switch give five entries from four names.
    EXPECT_EQ(order_of({kRedrawEntry, kSavedMode, kModeRequest, kSwitchMode}),
              (std::vector<uint32_t>{kRedrawEntry, kRedrawEntry, kSavedMode, kModeRequest, kSwitchMode}));
    EXPECT_EQ(calls_to(kSavedMode)[0].args[0], 1u);
    EXPECT_EQ(calls_to(kModeRequest)[0].args[0], 11u);
}

TEST_F(UnitClick, PictureToggleCyclesAndTheNameIsCut) {
    put32(kListMode, 0);
    for (uint32_t expected : {1u, 0u, 1u}) {
        click(kToggle);
        EXPECT_EQ(read32(ctx, kHidden), expected);
    }
    put32(kChosen, 4);
    // 26 letters are cut to 20 and the terminator goes to byte 20. Byte 21 is marked to show that
    // the copy does not run past its field.
    put_record_text(3, "abcdefghijklmnopqrstuvwxyz");
    write8(ctx, unit_at(4) + 21, 0x5a);
    click(kKeepName);
    EXPECT_EQ(read_guest_cstr(ctx, unit_at(4)), "abcdefghijklmnopqrst");
    EXPECT_EQ(read8(ctx, unit_at(4) + 21), 0x5au);
    EXPECT_EQ(count(kOpenRoster), 1u);
}

TEST_F(UnitClick, RosterRowsScrollAndChoose) {
    put32(kPage, 4);
    answer(kPanelListD, 11);
    put32(kRosterFirst, 1);
    click(19);
    EXPECT_EQ(read32(ctx, kRosterFirst), 2u);
    click(19);  // 2 + 9 reaches the 11 entries
    EXPECT_EQ(read32(ctx, kRosterFirst), 2u);
    // Three clicks up from row 2 give 1, 0 and 0. Blocked clicks do not redraw, so the updates are
    // one down and two up, three in all.
    click(9), click(9), click(9);
    EXPECT_EQ(read32(ctx, kRosterFirst), 0u);
    EXPECT_EQ(count(kRosterUpdate), 3u);

    // A row with an empty name cannot be chosen.
    put_record_text(2, "");
    forget_calls();
    EXPECT_EQ(click(2), 0u);
    EXPECT_EQ(count(kOpenGroup), 0u);
    put_record_text(2, "unit");
    answer(0x43b700, 2);  // progress_count_a
    // With the share option set and two counted, the check decides: its 0 gives result 1 and the
    // group stays closed, its 1 lets row 2 be chosen.
    put32(unit_at::progress + 0x1f8, 1);
    answer(0x43b1f0, 0);  // progress_check_c
    EXPECT_EQ(click(2), 1u);
    EXPECT_EQ(count(kOpenGroup), 0u);
    answer(0x43b1f0, 1);
    EXPECT_EQ(click(2), 0u);
    EXPECT_EQ(read32(ctx, kChosen), 2u);

    // dismissing row first + item - 10: its value x 10 back to the side, then the roster again
    write8(ctx, unit_at(3) + 90, 7);
    forget_calls();
    click(13);
    EXPECT_EQ(calls_to(0x43b010).at(0).args[1], 70u);
    EXPECT_EQ(calls_to(0x478b70).at(0).args[1], 3u);
    EXPECT_EQ(count(kOpenRoster), 1u);
    put32(kRosterFirst, 40);  // a row outside the group's records
    forget_calls();
    click(13);
    EXPECT_EQ(world().calls.size(), 0u);
}

TEST_F(UnitClick, BuyingAnOfferAddsItsRecord) {
    put32(kPage, 9);
    // The item number indexes these codes: item 0 offers code 7, and 0xFFFFFFFF at item 1 marks an
    // empty place.
    put_words(page9_codes, {7, 0xFFFFFFFFu});
    effect(kOfferBuild, [](CpuContext& c) {
        write8(c, arg(c, 0), 'x');
        // The builder reports 129 through its third argument. The record stores a tenth of it at
        // +90 with the remainder dropped, which is 12.
        write32(c, arg(c, 2), 129);
        return 1u;
    });
    std::vector<uint8_t> added;
    effect(kStoreAdd, [&added](CpuContext& c) {
        // The 91-byte record is copied during the call, since the pointer alone would not show
        // what it held then.
        for (uint32_t i = 0; i < 91; ++i) added.push_back(read8(c, arg(c, 1) + i));
        return 1u;
    });
    EXPECT_EQ(click(0), 0u);
    EXPECT_EQ(calls_to(kOfferBuild).at(0).args[1], 7u);
    ASSERT_EQ(added.size(), 91u);
    EXPECT_EQ(added[0], 'x');
    EXPECT_EQ(added[90], 12u);
    EXPECT_EQ(calls_to(kStoreAdd)[0].args[0], 1u);
    EXPECT_EQ(count(kOpenRoster), 1u);

    forget_calls();
    click(1);  // no offer: back to the roster
    EXPECT_EQ(count(kOfferBuild), 0u);
    EXPECT_EQ(count(kOpenRoster), 1u);

    uint32_t item = 5;
    double_translation(kRedrawEntry);
    // Items 5 to 9 choose a category, with the last, item 9, going back to 0.
    for (uint32_t expected : {1u, 2u, 3u, 4u, 0u}) {
        click(item++);
        EXPECT_EQ(read32(ctx, kCategory), expected);
    }
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

TEST_F(UnitClick, MissionMapAndEndPages) {
    constexpr uint32_t kSampleFree = 0x4370d0, kMapOpen = 0x457590, kMissionOpen = 0x456cf0,
                       kCopyGroup = 0x478910, kEnterMission = 0x45d0f0, kEntryFlag = 0x44bc60;
    // Both openers are doubled so that the clicks are judged by their own calls and results, and
    // so that entering a mission can be made to fail or succeed.
    double_translation(kMapOpen);
    double_translation(kEnterMission);
    put32(unit_at::mission_sample_slot, 6);
    put32(kPage, 1);
    click(1);
    EXPECT_EQ(read32(ctx, 0x510bac), 1u);
    click(2);
    // Items 1 and 2 set and clear this word, and both open the mission page again, hence the count
    // of two.
    EXPECT_EQ(read32(ctx, 0x510bac), 0u);
    EXPECT_EQ(count(kMissionOpen), 2u);
    uint32_t next = 0;
    EXPECT_EQ(click(3, next), 0xFFFFFFFFu);
    EXPECT_EQ(next, 16u);
    EXPECT_EQ(calls_to(kSampleFree).at(0).args[0], 6u);
    EXPECT_EQ(calls_to(kCopyGroup).at(0).args[1], 1u);
    // Freeing the sample comes before the map opens, so a failure there keeps the map closed and
    // next unchanged.
    answer(kSampleFree, 0);  // the sample cannot be freed: the click ends
    forget_calls();
    next = 0;
    EXPECT_EQ(click(0, next), 0u);
    EXPECT_EQ(count(kMapOpen), 0u);

    put32(kPage, 6);
    // 0 from entering the mission keeps the page with result 0; the 5 set below leaves the screen
    // with next at 0.
    answer(kEnterMission, 0);
    next = 0;
    EXPECT_EQ(click(1, next), 0u);
    answer(kEnterMission, 5);
    EXPECT_EQ(click(1, next), 0xFFFFFFFFu);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(click(0, next), 0xFFFFFFFFu);
    EXPECT_EQ(next, 4u);

    put32(kPage, 11);
    // Undoes the failing answer set for page 1, since leaving the end page is tested here with the
    // free working.
    answer(kSampleFree, 1);
    put32(0x510da8, 9);
    next = 0;
    EXPECT_EQ(click(0, next), 0xFFFFFFFFu);
    EXPECT_EQ(next, 4u);
    EXPECT_EQ(calls_to(kEntryFlag).at(0).args[0], 1u);
}

}  // namespace
}  // namespace recomp::test
