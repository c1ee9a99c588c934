// Damage to an entity: the draws in their order, the protection by facing and the softening.
#include <gtest/gtest.h>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

using namespace rules_data;
// Hits one entity through the damage function and checks the amount dealt, the strength left and
// the random draws. Draws are answered from a queue and logged with their bounds and source line,
// so a test fixes the numbers and can still tell which branch asked for them. The damage setting
// and the sides in play come from doubles that read two variables here. Since strength carries
// over from hit to hit, tests that repeat hits either reset it or count on the running total.
constexpr uint32_t kDamage = 0x46c960, kOptionsSetF0 = 0x460450, kProgressCountA = 0x43b700;
constexpr uint32_t kDealt = 0x21000000, kGameKind = 0x509ee8, kSource = 0x4cc59c;

// The registered lambdas capture nothing and read these at each call, so a test may change them
// between hits; the fixture restores them.
uint32_t damage_setting = 0, sides_in_play = 1;

class Damage : public RulesTest {
protected:
    Damage() {
        make_flat_map(4, 4);
        damage_setting = 0;
        sides_in_play = 1;
        register_function(kOptionsSetF0, [](CpuContext& c) { return_cdecl(c, damage_setting); });
        register_function(kProgressCountA, [](CpuContext& c) { return_cdecl(c, sides_in_play); });
        // With 1 here the softening stays off, so the other tests see unreduced amounts.
        map_log().progress_check = 1;
        target = place_unit(1, 1, 1, 1, 1, 0);
        write8(ctx, target + 22, 15);
        // Nerve 5 adds no draws to the damage; nerve 1 adds one and nerve 0 adds two.
        write8(ctx, target + 25, 5);
    }
    uint32_t hit(uint32_t amount, uint32_t direction = 0xff) {
        // The filler 0x77 makes a call that never writes the amount differ from one that deals 0.
        write8(ctx, kDealt, 0x77);
        EXPECT_EQ(call_cdecl(kDamage, {target, amount, direction, kDealt}), 1u);
        return read8(ctx, kDealt);
    }
    std::vector<std::vector<uint32_t>> draws() const { return calls_to(kRandomIntBFn); }
    uint32_t target = 0;
};

TEST_F(Damage, FixedCasesDrawNothing) {
    // With 35 in byte 76 a hit of 30 deals nothing; 1 is put back for the cases below.
    write8(ctx, target + 76, 35);
    EXPECT_EQ(hit(30), 0u);
    EXPECT_EQ(read8(ctx, target + 22), 15);
    write8(ctx, target + 76, 1);
    write8(ctx, target + 22, 1);
    // Amount 0xfe always deals 2 here, without a draw. Strength 1 stops at 0, yet 2 is reported.
    EXPECT_EQ(hit(0xfe), 2u);
    EXPECT_EQ(read8(ctx, target + 22), 0);
    write8(ctx, target + 22, 9);
    EXPECT_EQ(hit(0xfe), 2u);
    EXPECT_EQ(read8(ctx, target + 22), 7);
    EXPECT_TRUE(draws().empty());
}

TEST_F(Damage, TheDrawsComeInTheirOrderWithTheirLines) {
    using Draws = std::vector<std::vector<uint32_t>>;
    // The setting raises only the upper bound, 30 to 32; the lower one stays (30 + 1) / 2 = 15.
    // Each setting draws from its own source line.
    for (uint32_t setting : {0u, 1u, 2u}) {
        map_log().calls.clear();
        damage_setting = setting;
        map_log().int_draws = {12};
        EXPECT_EQ(hit(30), 12u);
        EXPECT_EQ(draws(), (Draws{{15, 30 + setting, 3181 + setting, kSource}}));
    }
    EXPECT_EQ(read8(ctx, target + 22), 0) << "15 - 12 - 12 - 12, not below 0";

    // Nerve 0: two draws; rear protection 200 with a low first draw: redrawn.
    map_log().calls.clear();
    write8(ctx, target + 22, 200);
    // The nerve draws add to the damage: 10 + 4 + 5 = 19. The protection is then drawn between
    // half and all of 200, and since 50 lies below 100 it is drawn again, giving 120.
    write8(ctx, target + 25, 0);
    write8(ctx, target + 70, 2);
    write8(ctx, target + 55, 200);
    damage_setting = 0;
    map_log().int_draws = {10, 4, 5, 50, 120};
    EXPECT_EQ(hit(30, kSwitchBOfCode[2]), 0u) << "19 damage against a protection of 120";
    EXPECT_EQ(draws(), (Draws{{15, 30, 3181, kSource},
                              {0, 31, 3200, kSource},
                              {0, 31, 3201, kSource},
                              {100, 200, 3234, kSource},
                              {100, 200, 3240, kSource}}));

    // Nerve 1: one draw; front protection with a good first draw.
    map_log().calls.clear();
    write8(ctx, target + 25, 1);
    write8(ctx, target + 54, 4);
    map_log().int_draws = {10, 4, 3};
    // 10 + 4 - 3 = 11, with 3 drawn from the front protection's range 2 to 4. The strength was
    // still 200, as the hit before dealt nothing.
    EXPECT_EQ(hit(30, 0xff), 11u);
    EXPECT_EQ(draws(), (Draws{{15, 30, 3181, kSource}, {0, 31, 3195, kSource}, {2, 4, 3283, kSource}}));
    EXPECT_EQ(read8(ctx, target + 22), 189);
}

TEST_F(Damage, AnAttackFromTheFacingOrItsTwoPairedDirectionsMeetsTheRearProtection) {
    constexpr uint8_t kFacing = 2;
    // If two of these codes were equal, the case list would hold duplicates and the loop below
    // would no longer add the five remaining directions.
    static_assert(kSwitchAOfCode[kFacing] != kSwitchBOfCode[kFacing] && kSwitchAOfCode[kFacing] != kFacing &&
                  kSwitchBOfCode[kFacing] != kFacing);
    write8(ctx, target + 70, kFacing);
    write8(ctx, target + 54, 6);
    write8(ctx, target + 55, 40);
    // The attack directions and whether each meets the rear protection.
    std::vector<std::pair<uint32_t, bool>> cases = {{kFacing, true},
                                                    {kSwitchAOfCode[kFacing], true},
                                                    {kSwitchBOfCode[kFacing], true},
                                                    {0x300u + kFacing, true},  // only the low byte is compared
                                                    {0xff, false}};
    // The five other directions must all meet the front protection, as does 0xff.
    for (uint32_t other = 0; other < 8; ++other)
        if (other != kFacing && other != kSwitchAOfCode[kFacing] && other != kSwitchBOfCode[kFacing])
            cases.push_back({other, false});
    for (auto [direction, rear] : cases) {
        map_log().calls.clear();
        write8(ctx, target + 22, 100);
        // The queue ignores the bounds, so 30 - 25 = 5 comes out for both protections; only the
        // bounds and the line of the second draw tell which one was used.
        map_log().int_draws = {30, 25};
        uint32_t protection = rear ? 40 : 6;
        EXPECT_EQ(hit(30, direction), 30u - 25u) << direction;
        std::vector<std::vector<uint32_t>> d = draws();
        ASSERT_EQ(d.size(), 2u) << direction;
        EXPECT_EQ(d[1], (std::vector<uint32_t>{protection / 2, protection, rear ? 3234u : 3283u, kSource}))
            << direction;
    }
}

TEST_F(Damage, AmountsWrapAsBytes) {
    map_log().int_draws = {40};
    // The 40 dealt is reported whole although the target has only 15 strength.
    EXPECT_EQ(hit(255), 40u);
    EXPECT_EQ(draws()[0][0], 0u) << "(255 + 1) mod 256 / 2";
    EXPECT_EQ(draws()[0][1], 255u);
}

// Softening needs check 0 and either kind 2 or two sides in play; then 10 becomes 7. The third
// case has neither, and the last two have check 1.
TEST_F(Damage, SomeGameKindsSoftenTheDamage) {
    struct Case {
        uint32_t sides;
        uint8_t kind;
        uint32_t check;
        uint32_t dealt;
    } cases[] = {{1, 2, 0, 7}, {2, 0, 0, 7}, {1, 0, 0, 10}, {1, 2, 1, 10}, {2, 2, 1, 10}};
    for (const Case& c : cases) {
        sides_in_play = c.sides;
        write8(ctx, kGameKind, c.kind);
        map_log().progress_check = c.check;
        map_log().int_draws = {10};
        write8(ctx, target + 22, 15);
        EXPECT_EQ(hit(30), c.dealt) << c.sides << " " << int(c.kind) << " " << c.check;
    }
}

TEST_F(Damage, AnUnknownSettingDrawsNoDamage) {
    // Only settings 0 to 2 have a draw. Setting 3 reports a line and leaves the queued 10 unused,
    // but the call still returns 1, which hit() checks.
    damage_setting = 3;
    map_log().int_draws = {10};
    EXPECT_EQ(hit(30), 0u);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{3184});
    EXPECT_EQ(read8(ctx, target + 22), 15);
}

}  // namespace
}  // namespace recomp::test
