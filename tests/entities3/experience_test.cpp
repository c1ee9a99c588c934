// Growing values: the score and counter25 held in their byte, the strength held at its maximum, the rating of
// experience gains by game kind, settings word and experience, the two gains, and the pick by falling score.
#include <gtest/gtest.h>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kAddField83 = 0x47af90, kRating = 0x47afd0, kGainA = 0x47b090, kGainB = 0x47b100,
                   kField25Subtract = 0x47b150, kAddStrength = 0x47b180, kFindMax = 0x47b1e0;
constexpr uint32_t kMaxStrengthAt = 0x475240;
// The test's own values of the game's three constants.
constexpr uint32_t kSingleValue = 0x4b1638, kFactorHigh = 0x4b163c, kCap = 0x4b1640;
// These values are exact in binary floating point, so the products can be compared for equality
// without a tolerance.
constexpr float kSingle = 0.5f, kFactor = 0.25f, kCapValue = 145.0f;
// One byte that the pick both reads and writes: the highest score allowed on entry, the score
// found on return.
constexpr uint32_t kLimit = 0x20500000;

// Shared by the double and the tests: they set the maximum it answers and read back how often it
// was asked.
struct StrengthScript {
    uint32_t max = 10;
    uint32_t calls = 0;
};
void max_strength(CpuContext& ctx) {
    ++ctx.host_state().group<StrengthScript>().calls;
    return_cdecl(ctx, ctx.host_state().group<StrengthScript>().max);
}

class Experience : public EntityTest {
protected:
    // The routines read the three constants from memory, so they have to be written before any
    // rating or gain is asked for.
    Experience() {
        register_function(kMaxStrengthAt, max_strength);
        write_f32(ctx, kSingleValue, kSingle);
        write_f32(ctx, kFactorHigh, kFactor);
        write_f32(ctx, kCap, kCapValue);
        open_table();
        e = put_entity(3, 1, 1, 0, 0);
    }
    double rating(uint32_t value) {
        call_cdecl(kRating, {e, value});
        // The result is returned on the FPU stack and has to be popped, or it would still be there
        // at the next call.
        return fpu_pop(ctx);
    }
    StrengthScript& strength() { return ctx.host_state().group<StrengthScript>(); }
    uint32_t e = 0;
};

// Amounts count by their low byte: 0x100 changes nothing and 0x102 is 2, giving 9 + 2 = 11 and 9 -
// 2 = 7. Sums stop at 255 and differences at 0.
TEST_F(Experience, ScoreAndCounterHeldInTheirByte) {
    struct Case {
        uint8_t before;
        uint32_t amount;
        uint8_t score, counter;
    } cases[] = {{250, 10, 255, 240}, {3, 4, 7, 0}, {3, 5, 8, 0}, {5, 5, 10, 0}, {200, 0x100, 200, 200},
                 {9, 0x102, 11, 7},   {0, 0x1ff, 255, 0}};
    for (const Case& c : cases) {
        set(e, 83, c.before);
        set(e, 25, c.before);
        EXPECT_EQ(call_cdecl(kAddField83, {e, c.amount}), 1u);
        EXPECT_EQ(call_cdecl(kField25Subtract, {e, c.amount}), 1u);
        EXPECT_EQ(get(e, 83), c.score) << int(c.before) << " + " << c.amount;
        EXPECT_EQ(get(e, 25), c.counter) << int(c.before) << " - " << c.amount;
    }
}

// The maximum is asked once for the comparison and again when the sum reaches it, which is why 7 +
// 3 = 10 already takes two calls. The sum is a byte before it is compared: 250 + 10 = 260 becomes
// 4, which is below 300.
TEST_F(Experience, StrengthHeldAtItsMaximum) {
    struct Case {
        uint8_t before;
        uint32_t amount, max;
        uint8_t after;
        uint32_t max_calls;
    } cases[] = {{5, 3, 10, 8, 1}, {7, 3, 10, 10, 2}, {12, 0, 10, 10, 2}, {9, 0x101, 10, 10, 2}, {250, 10, 300, 4, 1}};
    for (const Case& c : cases) {
        set(e, 22, c.before);
        strength().max = c.max;
        strength().calls = 0;
        EXPECT_EQ(call_cdecl(kAddStrength, {e, c.amount}), 1u);
        EXPECT_EQ(get(e, 22), c.after) << int(c.before) << " + " << c.amount;
        EXPECT_EQ(strength().calls, c.max_calls);
    }
}

TEST_F(Experience, RatingInOtherGameKindsIsTheValue) {
    for (uint32_t kind : {2u, 3u, 4u, 0u}) {
        log().game_kind = kind;
        set(e, 23, 0);
        // The value counts by its low byte: 300 - 256 = 44.
        EXPECT_EQ(rating(300), 44.0) << kind;
        set(e, 23, 200);
        EXPECT_EQ(rating(1), 1.0) << kind;
    }
}

// With settings 0 the factor starts at 4 and falls by one at 18, 36 and 54 experience, so a value
// of 5 gives 20, 15, 10 and then 5. It stays at 1 up to 108. From 109 on a value of 1 gives
// kSingle, and larger ones are multiplied by kFactor, as in 8 * 0.25 = 2.
TEST_F(Experience, RatingInTheFirstGameKind) {
    log().game_kind = 1;
    struct Case {
        uint32_t settings;
        uint8_t experience;
        uint32_t value;
        double expected;
    } cases[] = {
        {0, 0, 5, 20},  {0, 17, 5, 20},  {0, 18, 5, 15}, {0, 36, 5, 10},  {0, 54, 5, 5},   {0, 71, 5, 5},
        {1, 0, 5, 15},  {1, 24, 5, 10},  {2, 0, 5, 5},   {7, 0, 5, 10},   {7, 36, 5, 5},   {0, 72, 5, 5},
        {0, 108, 7, 7}, {0, 109, 1, kSingle}, {0, 109, 8, 8 * kFactor}, {0, 255, 0x104, 4 * kFactor},
        {0, 0, 0x102, 8},
    };
    for (const Case& c : cases) {
        log().options_f0 = c.settings;
        set(e, 23, c.experience);
        EXPECT_EQ(rating(c.value), c.expected) << c.settings << " " << int(c.experience) << " " << c.value;
    }
}

// The gain is dropped when the experience plus the gain reaches the cap: 115 + 30 = 145 leaves the
// second byte at 3, while 100 + 30 = 130 lets it grow from 20 to 50. The second byte itself stops
// at 144, one below the cap.
TEST_F(Experience, GainIntoTheSecondByte) {
    log().game_kind = 2;
    struct Case {
        uint8_t experience, second;
        uint32_t value;
        uint8_t after;
    } cases[] = {{100, 20, 30, 50}, {120, 20, 30, 20}, {115, 3, 30, 3}, {10, 130, 20, 144}, {10, 125, 20, 144}};
    for (const Case& c : cases) {
        set(e, 23, c.experience);
        set(e, 24, c.second);
        EXPECT_EQ(call_cdecl(kGainA, {e, c.value}), 1u);
        EXPECT_EQ(get(e, 24), c.after) << int(c.experience) << " " << int(c.second) << " " << c.value;
        EXPECT_EQ(get(e, 23), c.experience);
    }
    log().game_kind = 1;
    set(e, 23, 110);
    set(e, 24, 10);
    call_cdecl(kGainA, {e, 3});
    // Above 108 experience the gain is 3 * 0.25 = 0.75.
    EXPECT_EQ(get(e, 24), 10) << "10.75 truncated";
}

TEST_F(Experience, GainIntoTheExperience) {
    log().game_kind = 2;
    struct Case {
        uint8_t experience;
        uint32_t value;
        uint8_t after;
    } cases[] = {{100, 30, 130}, {130, 14, 144}, {130, 15, 144}, {200, 1, 144}, {0, 0x10a, 10}};
    // The sum is held at 144 once it reaches 145, so an experience of 200, already past the cap,
    // drops to 144 on any gain.
    for (const Case& c : cases) {
        set(e, 23, c.experience);
        set(e, 24, 77);
        EXPECT_EQ(call_cdecl(kGainB, {e, c.value}), 1u);
        EXPECT_EQ(get(e, 23), c.after) << int(c.experience) << " " << c.value;
        EXPECT_EQ(get(e, 24), 77);
    }
    log().game_kind = 1;
    set(e, 23, 110);
    call_cdecl(kGainB, {e, 9});
    EXPECT_EQ(get(e, 23), 112) << "110 + 2.25 truncated";
}

TEST_F(Experience, PickInFallingOrderOfScore) {
    set(e, 22, 0);
    struct Entity {
        uint32_t id;
        uint8_t score, visibility;
    } entities[] = {{3, 50, 0}, {8, 50, 0}, {5, 70, 0}, {9, 0, 0}, {12, 90, 3}, {14, 95, 0}, {20, 60, 1}};
    for (const Entity& x : entities) {
        // The cell is worked out from the id, 14 giving (4,1), so no two entities share one.
        uint32_t r = put_entity(x.id, 1, 1, static_cast<uint8_t>(x.id % 10), static_cast<uint8_t>(x.id / 10));
        set(r, 83, x.score);
        set(r, 79, x.visibility);
    }
    set(entity(40), 83, 80);  // not in use
    write8(ctx, kLimit, 80);
    // Each pick lowers the limit to the score it found and sets the entity's +79 to 1. The limit
    // is inclusive, so the second entity with 50 can still follow the first, and the mark keeps
    // the first from being found twice.
    struct Pick {
        uint32_t id;
        uint8_t limit;
    } picks[] = {{5, 70}, {3, 50}, {8, 50}, {0xffff, 0}, {0xffff, 0}};
    for (const Pick& p : picks) {
        // Only the low 16 bits of the result are the id.
        EXPECT_EQ(call_cdecl(kFindMax, {kLimit}) & 0xffff, p.id);
        EXPECT_EQ(read8(ctx, kLimit), p.limit);
        if (p.id != 0xffff) {
            EXPECT_EQ(get(entity(p.id), 79), 1);
        }
    }
    EXPECT_EQ(get(entity(14), 79), 0) << "above the limit";
    EXPECT_EQ(get(entity(9), 79), 0) << "a score of 0 is never picked";
    // A non-zero +79 rules an entity out beforehand, and its value is left as it was.
    EXPECT_EQ(get(entity(12), 79), 3);
}

TEST_F(Experience, PickWithLimitZeroFindsNothing) {
    set(e, 83, 30);
    write8(ctx, kLimit, 0);
    EXPECT_EQ(call_cdecl(kFindMax, {kLimit}), 0xffffu);
    EXPECT_EQ(read8(ctx, kLimit), 0);
    EXPECT_EQ(get(e, 79), 0);
}

}  // namespace
}  // namespace recomp::test
