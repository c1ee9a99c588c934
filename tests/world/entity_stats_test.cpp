// The statistics of one entity from its record, type, Def67 entry and items, and entity_reset_stats.
#include <gtest/gtest.h>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kMaxField25 = 0x475120, kMaxPoints = 0x475160, kMaxStrength = 0x475240,
                   kDef67ValueA = 0x4752a0, kDef67Value = 0x4752e0, kRefund = 0x475320, kDef67ValueB = 0x475340,
                   kStatusCode = 0x475380, kFlag48 = 0x4753c0, kCanAct = 0x4753e0, kChangeReady = 0x475430,
                   kStat54 = 0x475490, kStat55 = 0x4754f0, kRank = 0x475550, kCounter58Start = 0x475580,
                   kCounter58Get = 0x475590, kCountDown = 0x4755b0, kResetStats = 0x4759e0;
// The entity of these tests: a record of its own (the statistics do not need the table), type 4, Def67 entry 9.
constexpr uint32_t kEntity = 0x20300000;
constexpr uint8_t kType = 4, kEntry = 9;

// Gives the tests short writers for the type record, the Def67 entry and the item flags, and stat
// to call a routine that takes just the entity. Items are flags at +33 onward, and hold with flag
// 0 takes an item away.
class EntityStats : public EntityTest {
protected:
    EntityStats() {
        set(kEntity, 76, kType);
        set(kEntity, 63, kEntry);
        set(kEntity, 25, 5);  // byte +25 at 2 or more leaves the points alone
    }
    void type(uint32_t field, uint8_t v) { write8(ctx, type_record(kType) + field, v); }
    void entry(uint32_t field, uint8_t v) { write8(ctx, def67(kEntry) + field, v); }
    void hold(uint32_t item, uint8_t flag = 1) { set(kEntity, 33 + item, flag); }
    uint32_t stat(uint32_t routine) { return call_cdecl(routine, {kEntity}); }
};

TEST_F(EntityStats, MaxStrengthAddsALevelPerTwelveExperienceUpTo15) {
    // Strength is the base plus experience / 12, held at 15: 10 + 72 / 12 = 16 becomes 15, while
    // 59 gives 10 + 4 = 14. Side 0xff takes the base unchanged, without growth or cap, so 20 stays
    // 20.
    struct Case {
        uint8_t base, experience, side;
        uint32_t strength;
    } cases[] = {{10, 72, 0, 15}, {10, 60, 1, 15}, {10, 59, 3, 14}, {10, 72, 0xff, 10}, {20, 0, 0, 15},
                 {20, 0, 0xff, 20}, {0, 11, 2, 0}};
    for (const Case& c : cases) {
        type(2, c.base);
        set(kEntity, 23, c.experience);
        set(kEntity, 69, c.side);
        EXPECT_EQ(stat(kMaxStrength), c.strength) << int(c.base) << " " << int(c.experience);
    }
}

TEST_F(EntityStats, MaxField25) {
    // The result is experience / 12 but at least 3, so 35 and 36 both give 3 and 48 gives 4. A
    // limit byte of 0xff means 255 instead, and 0xfe has no such effect.
    struct Case {
        uint8_t limit, experience;
        uint32_t max;
    } cases[] = {{0, 35, 3}, {0, 36, 3}, {0, 48, 4}, {0, 180, 15}, {0xff, 0, 255}, {0xfe, 0, 3}};
    for (const Case& c : cases) {
        type(3, c.limit);
        set(kEntity, 23, c.experience);
        EXPECT_EQ(stat(kMaxField25), c.max) << int(c.experience);
    }
}

TEST_F(EntityStats, MaxPointsInOneWrappingByte) {
    // Item 14 after waiting adds 2 and a nearby holder adds 1, so 6 becomes 9. Item 13 takes 1
    // away, which turns 0 into 255 and then into 0. The counter at 0 or 1 sets the result to 1 or
    // 2, and states 5 and 6 override even that.
    struct Case {
        uint8_t base, counter25, waited, state;
        std::vector<uint32_t> items;
        uint32_t near, points;
    } cases[] = {
        {6, 5, 0, 0, {}, 0, 6},
        {6, 0, 1, 0, {14}, 1, 1},     // byte +25 at 0: 1 whatever else
        {6, 1, 1, 0, {13}, 0, 2},     // at 1: 2
        {6, 0, 0, 5, {}, 0, 0},       // states 5 and 6 end at 0
        {6, 2, 0, 6, {}, 0, 0},
        {6, 2, 1, 0, {14}, 1, 9},
        {0, 2, 0, 0, {13}, 0, 0},     // 255 after the item is no count
        {200, 2, 1, 0, {14}, 0, 0},   // 202 is too large
        {200, 2, 0, 0, {}, 0, 200},
    };
    for (const Case& c : cases) {
        for (uint32_t k = 0; k < 21; ++k) hold(k, 0);
        for (uint32_t k : c.items) hold(k);
        type(1, c.base);
        set(kEntity, 25, c.counter25);
        set(kEntity, 87, c.waited);
        set(kEntity, 65, c.state);
        log().near_item8_holder = c.near;
        EXPECT_EQ(stat(kMaxPoints), c.points) << int(c.base) << " " << int(c.counter25);
    }
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(EntityStats, TypeFiftyTakesItsPointsFromTheSettings) {
    set(kEntity, 76, 50);
    write8(ctx, type_record(50) + 1, 6);
    struct Case {
        uint32_t setting, points;
        bool report;
    } cases[] = {{0, 5, false}, {1, 6, false}, {2, 6, false}, {3, 0, true}};
    for (const Case& c : cases) {
        log().report_lines.clear();
        log().options_f0 = c.setting;
        EXPECT_EQ(stat(kMaxPoints), c.points) << c.setting;
        EXPECT_EQ(log().report_lines, c.report ? std::vector<uint32_t>{1733} : std::vector<uint32_t>{});
    }
    EXPECT_EQ(log().report_sources.back(), world_data::kEntityStatsSource);
}

TEST_F(EntityStats, ValuesOfTheDef67Entry) {
    entry(58, 200);
    EXPECT_EQ(stat(kDef67ValueB), 200u);
    hold(19);
    // Item 19 doubles the value within one byte: 400 - 256 = 144. A stored 255 is kept as it is
    // instead of becoming 254.
    EXPECT_EQ(stat(kDef67ValueB), 144u);
    entry(58, 255);
    EXPECT_EQ(stat(kDef67ValueB), 255u);

    entry(57, 255);
    EXPECT_EQ(stat(kDef67ValueA), 255u);
    hold(6);
    // Item 6 doubles this value too, but without wrapping to a byte.
    EXPECT_EQ(stat(kDef67ValueA), 510u);

    // Item 5 doubles the byte at +48 and the result is held at 100, with or without the item: 2 x
    // 60 = 120 and a plain 120 both give 100. The entry is passed by index here, not taken from
    // the entity.
    struct Case {
        uint8_t value48;
        bool item5;
        uint32_t value;
    } cases[] = {{60, true, 100}, {120, false, 100}, {49, true, 98}, {30, false, 30}};
    for (const Case& c : cases) {
        write8(ctx, def67(20) + 48, c.value48);
        hold(5, c.item5 ? 1 : 0);
        EXPECT_EQ(call_cdecl(kDef67Value, {kEntity, 20}), c.value) << int(c.value48);
    }
}

TEST_F(EntityStats, ItemCodesTestTheirItemsInOrder) {
    // Where several items are held, the order of the tests decides: item 3 goes before 4, 13
    // before 10, and 11 before 12. The flag value differs, since items 15 and 16 together give 3.
    struct Case {
        uint32_t routine;
        std::vector<uint32_t> items;
        uint32_t value;
    } cases[] = {
        {kRefund, {}, 0}, {kRefund, {4}, 2}, {kRefund, {3, 4}, 1},
        {kFlag48, {15}, 1}, {kFlag48, {15, 16}, 3}, {kFlag48, {}, 0},
        {kStat54, {10, 13}, 6}, {kStat54, {11, 12}, 4}, {kStat54, {12}, 5}, {kStat54, {10}, 3}, {kStat54, {}, 0},
        {kStat55, {10, 13}, 4}, {kStat55, {11}, 2}, {kStat55, {12, 10}, 0}, {kStat55, {10}, 2},
    };
    // A type byte of 0xff leaves the choice to the items, and holding none of them then gives 0.
    type(4, 0xff);
    type(5, 0xff);
    for (const Case& c : cases) {
        for (uint32_t k = 0; k < 21; ++k) hold(k, 0);
        for (uint32_t k : c.items) hold(k);
        EXPECT_EQ(stat(c.routine), c.value) << std::hex << c.routine;
    }
    hold(3, 2);  // a flag other than 1 is not held
    EXPECT_EQ(stat(kRefund), 0u);
    // Item 10 is still held from the last case and would give 3 and 2. A type byte other than 0xff
    // goes first.
    type(4, 7);
    type(5, 8);
    EXPECT_EQ(stat(kStat54), 7u);
    EXPECT_EQ(stat(kStat55), 8u);
}

TEST_F(EntityStats, StatusCodeRankAndActing) {
    // Item 7 stays held through the three status checks. With byte +21 at 1 the code is 5. At 0
    // the type's byte +7 decides, where 15 gives 7 and 14 gives 0.
    hold(7);
    set(kEntity, 21, 1);
    EXPECT_EQ(stat(kStatusCode), 5u);
    set(kEntity, 21, 0);
    type(7, 15);
    EXPECT_EQ(stat(kStatusCode), 7u);
    type(7, 14);
    EXPECT_EQ(stat(kStatusCode), 0u);

    using Pairs = std::initializer_list<std::pair<int, int>>;
    // The pairs sit on both sides of the limits 40, 60 and 100, and experience 255 stays at rank
    // 3.
    for (auto [experience, rank] : Pairs{{39, 0}, {40, 1}, {59, 1}, {60, 2}, {99, 2}, {100, 3}, {255, 3}}) {
        set(kEntity, 23, static_cast<uint8_t>(experience));
        EXPECT_EQ(stat(kRank), static_cast<uint32_t>(rank)) << experience;
    }

    set(kEntity, 21, 2);
    set(kEntity, 61, 1);
    // This is the state in which acting is allowed. The loop below spoils one field at a time and
    // puts it back, so each refusal has a single cause.
    entry(50, 1);
    EXPECT_EQ(stat(kCanAct), 1u);
    for (auto [field, value] : Pairs{{21, 1}, {64, 1}, {61, 0}, {65, 1}}) {
        uint32_t at = static_cast<uint32_t>(field);
        uint8_t kept = get(kEntity, at);
        set(kEntity, at, static_cast<uint8_t>(value));
        EXPECT_EQ(stat(kCanAct), 0u) << field;
        set(kEntity, at, kept);
    }
    entry(50, 2);
    EXPECT_EQ(stat(kCanAct), 0u);
}

TEST_F(EntityStats, ClassChangeReadiness) {
    // Byte +61 of an entry names the entry it changes to. The two 200s are far above any need, so
    // the refusal comes from the entry naming itself.
    entry(61, kEntry);
    set(kEntity, 21, 200);
    set(kEntity, 61, 200);
    EXPECT_EQ(stat(kChangeReady), 0u) << "an entry that changes to itself";
    entry(61, 30);
    // The target's byte +65 is compared with the entity's +61, and its byte +60 with the entity's
    // +21. Reaching both values is enough, and one short in either refuses.
    write8(ctx, def67(30) + 65, 10);
    write8(ctx, def67(30) + 60, 4);
    struct Case {
        uint8_t progress, points;
        uint32_t ready;
    } cases[] = {{10, 4, 1}, {9, 4, 0}, {10, 3, 0}, {255, 255, 1}};
    for (const Case& c : cases) {
        set(kEntity, 61, c.progress);
        set(kEntity, 21, c.points);
        EXPECT_EQ(stat(kChangeReady), c.ready) << int(c.progress) << " " << int(c.points);
    }
}

TEST_F(EntityStats, Counter58FollowsItem18) {
    EXPECT_EQ(stat(kCounter58Start), 0u);
    set(kEntity, 58, 2);
    // Without item 18 the routine answers 0 even though the byte holds 2.
    EXPECT_EQ(stat(kCounter58Get), 0u);
    call_cdecl(kCountDown, {kEntity});
    EXPECT_EQ(get(kEntity, 58), 2) << "no count down without the item";
    hold(18, 9);  // any flag other than 0 counts here
    EXPECT_EQ(stat(kCounter58Start), 4u);
    EXPECT_EQ(stat(kCounter58Get), 2u);
    // The counter goes 2, 1, 0 and then stays at 0 instead of wrapping to 255.
    for (uint8_t expected : {1, 0, 0}) {
        call_cdecl(kCountDown, {kEntity});
        EXPECT_EQ(get(kEntity, 58), expected);
    }
}

TEST_F(EntityStats, ResetStoresTheDerivedValuesAndClearsTheTurnBytes) {
    // The set-up makes each result traceable: strength 10 + 72 / 12 is held at 15, counter +25 is
    // 72 / 12 = 6, and item 6 doubles 40 to 80. Item 18 gives 4 at +58, item 4 gives 2 at +88, and
    // item 11 gives 4 at +54, while the type's 9 wins at +55.
    type(1, 6);       // base points
    type(2, 10);      // base strength
    type(3, 0);       // counter +25 from experience
    type(4, 0xff);
    type(5, 9);
    entry(57, 40);
    set(kEntity, 23, 72);
    hold(18);
    hold(4);
    hold(11);
    hold(6);
    // Starting from 3 shows that the reset itself clears these bytes.
    for (uint32_t field : {57u, 62u, 64u, 65u}) set(kEntity, field, 3);
    call_cdecl(kResetStats, {kEntity});
    EXPECT_EQ(get(kEntity, 58), 4);
    EXPECT_EQ(get(kEntity, 22), 15);
    EXPECT_EQ(get(kEntity, 21), 6);
    EXPECT_EQ(get(kEntity, 25), 6);
    EXPECT_EQ(get(kEntity, 88), 2);
    EXPECT_EQ(get(kEntity, 54), 4);
    EXPECT_EQ(get(kEntity, 55), 9);
    EXPECT_EQ(get(kEntity, 61), 80);
    for (uint32_t field : {57u, 62u, 64u, 65u}) EXPECT_EQ(get(kEntity, field), 0) << field;
}

TEST_F(EntityStats, ResetWithCounter25AtZeroGivesOnePoint) {
    type(1, 9);
    type(3, 0xff);
    set(kEntity, 25, 0);
    EXPECT_EQ(stat(kMaxPoints), 1u);
    call_cdecl(kResetStats, {kEntity});
    EXPECT_EQ(get(kEntity, 21), 1) << "the points are worked out before the counter is renewed";
    EXPECT_EQ(get(kEntity, 25), 255);
}

}  // namespace
}  // namespace recomp::test
