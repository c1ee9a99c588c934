// The entity class effects of logic_entity_turn.
#include <gtest/gtest.h>

#include <tuple>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

using namespace rules_data;
// Runs the turn function at kTurn on entities whose type has been given a certain class, and
// checks which entities it removes, creates or changes. The class and the kind of turn together
// select the effect. Creation is a double that makes nothing: it hands back a fixed id, whose
// entity the fixture has placed beforehand so that the turn code can write to it. The doubles
// share one log, which tests clear between rounds.
constexpr uint32_t kTurn = 0x46f210, kRemoveAtCell = 0x4779c0, kRuleC = 0x479cf0, kRuleB = 0x4798c0,
                   kDescribe = 0x479ba0, kMaxStrength = 0x475240;
constexpr uint32_t kEventFlag = 0x4fea4c, kNewId = 7;

// Read by the double at each call, so a test can change the answer without registering again. It
// outlives a test, which is why the fixture sets it back to 1.
uint32_t describe_answer = 1;

template <uint32_t Target, unsigned N>
void recording(CpuContext& ctx) {
    std::vector<uint32_t> args;
    for (unsigned i = 0; i < N; ++i) args.push_back(arg(ctx, i));
    map_log().calls.push_back({Target, args});
    // The creation rule returns the new id through its ninth argument, as 16 bits. Only the
    // instantiation for kRuleC reaches this, and it is registered with N = 9.
    if (Target == kRuleC) {
        write16(ctx, arg(ctx, 8), kNewId);
        return return_cdecl(ctx, 1);
    }
    // The 12 is what the refill test expects to find as strength.
    if (Target == kMaxStrength) return return_cdecl(ctx, 12);
    if (Target == kDescribe) return return_cdecl(ctx, describe_answer);
    return_cdecl(ctx, 1);
}

class ClassEffects : public RulesTest {
protected:
    ClassEffects() {
        make_flat_map(10, 10);
        describe_answer = 1;
        register_function(kRemoveAtCell, recording<kRemoveAtCell, 2>);
        register_function(kRuleC, recording<kRuleC, 9>);
        register_function(kRuleB, recording<kRuleB, 1>);
        register_function(kDescribe, recording<kDescribe, 2>);
        register_function(kMaxStrength, recording<kMaxStrength, 1>);
        // The entity that creation pretends to make stands in the far corner, away from the cells
        // the tests work on.
        place_unit(kNewId, 9, 9, 0xff, 54, 0);
        // The replacement test expects this 2 as the argument of kRuleB.
        put8(0x509e32, 2);  // the current side
    }
    void put8(uint32_t a, uint8_t v) { write8(ctx, a, v); }
    // The class lives in byte 7 of the type record, not in the entity, so this changes it for
    // every entity of that type. Tests take different type numbers to keep their entities apart.
    uint32_t unit_of_class(uint32_t id, uint8_t type, uint8_t type_class, uint32_t x, uint32_t y) {
        write8(ctx, type_record(type) + 7, type_class);
        return place_unit(id, x, y, 1, type, 0);
    }
    uint32_t turn(uint32_t e, uint32_t source, uint32_t kind) { return call_cdecl(kTurn, {e, source, kind}); }
    // The class is read from a table entry that the source names in byte 63. Entry 4 of 67 bytes
    // starts at offset 268, and its class is byte 55 of it. Calling this again places the same
    // entity 3 anew.
    uint32_t source_with_entry_class(uint8_t entry_class) {
        uint32_t s = place_unit(3, 0, 0, 2, 1, 0);
        write8(ctx, s + 63, 4);
        write8(ctx, 0x51b2c0 + 67 * 4 + 55, entry_class);
        return s;
    }
};

TEST_F(ClassEffects, AWeakClassNineEntityIsReplaced) {
    uint32_t e = unit_of_class(1, 20, 9, 4, 5);
    // Strength 5 is the highest seen to be replaced; the next test shows that 6 is not.
    write8(ctx, e + 22, 5);
    write8(ctx, e + 78, 6);
    for (uint8_t entry_class : {1, 2, 4}) {
        map_log().calls.clear();
        // The flag and the group of the new entity are cleared in each round, so that each entry
        // class has to set them itself.
        put32(kEventFlag, 0);
        write8(ctx, entity(kNewId) + 78, 0);
        EXPECT_EQ(turn(e, source_with_entry_class(entry_class), kTurnReplace), 1u);
        EXPECT_EQ(calls_to(kRemoveAtCell), (std::vector<std::vector<uint32_t>>{{4, 5}}));
        ASSERT_EQ(calls_to(kRuleC).size(), 1u);
        std::vector<uint32_t> c = calls_to(kRuleC)[0];
        // The last argument is the address where the new id goes, which the test does not fix.
        c.pop_back();
        EXPECT_EQ(c, (std::vector<uint32_t>{0xff, 54, 0x4fa524, 0, 0, 4, 5, 1}));
        EXPECT_EQ(read8(ctx, entity(kNewId) + 78), 6) << "group kept";
        EXPECT_EQ(calls_to(kRuleB), (std::vector<std::vector<uint32_t>>{{2}}));
        EXPECT_EQ(read32(ctx, kEventFlag), 1u);
    }
}

TEST_F(ClassEffects, ReplacementNeedsWeaknessAndTheRightEntry) {
    uint32_t e = unit_of_class(1, 20, 9, 4, 5);
    write8(ctx, e + 22, 6);
    EXPECT_EQ(turn(e, source_with_entry_class(1), kTurnReplace), 1u);
    // Now the entity is weak enough, and only entry class 3 stands in the way; 1, 2 and 4 pass.
    write8(ctx, e + 22, 5);
    EXPECT_EQ(turn(e, source_with_entry_class(3), kTurnReplace), 1u);
    EXPECT_TRUE(calls_to(kRemoveAtCell).empty());
    // Changing the type record is enough to turn the existing entity into class 0.
    write8(ctx, type_record(20) + 7, 0);
    for (uint32_t kind = 0; kind < 8; ++kind) EXPECT_EQ(turn(e, source_with_entry_class(1), kind), 1u);
    EXPECT_TRUE(map_log().calls.empty()) << "class 0 never changes";
}

TEST_F(ClassEffects, GrowthDrawsFourTimesAndTypeSteps) {
    uint32_t e = unit_of_class(1, 30, 3, 4, 5);
    // One draw for each of four sides; two are 0 and two are 1, so exactly two creations must
    // follow.
    map_log().int_draws = {0, 1, 1, 0};
    EXPECT_EQ(turn(e, 0, kTurnGrow), 1u);
    std::vector<std::vector<uint32_t>> draws;
    for (const auto& c : calls_to(kRandomIntBFn)) draws.push_back(c);
    EXPECT_EQ(draws, (std::vector<std::vector<uint32_t>>{{0, 2, 6976, 0x4cc59c},
                                                          {0, 2, 6984, 0x4cc59c},
                                                          {0, 2, 6992, 0x4cc59c},
                                                          {0, 2, 7000, 0x4cc59c}}));
    std::vector<std::vector<uint32_t>> made;
    for (auto c : calls_to(kRuleC)) made.push_back({c[0], c[1], c[2], c[5], c[6], c[7]});
    // Type records are 126 bytes long with the name at offset 8, so the created entities must
    // carry the name of type 31, one above the type that grows.
    uint32_t name31 = 0x51c020 + 126 * 31 + 8;
    EXPECT_EQ(made, (std::vector<std::vector<uint32_t>>{{1, 31, name31, 3, 5, 0}, {1, 31, name31, 4, 6, 0}}));

    // Class 7 asks about the next type, 30 to 31, and class 8 about the previous one, where 0
    // wraps to 255 as a byte. When the answer is 0 the turn still returns 1, but a line is
    // reported.
    for (auto [type_class, type, asked] : {std::tuple{7, 30, 31}, std::tuple{8, 0, 255}}) {
        map_log().calls.clear();
        uint32_t u = unit_of_class(2, static_cast<uint8_t>(type), static_cast<uint8_t>(type_class), 1, 1);
        describe_answer = 0;
        EXPECT_EQ(turn(u, 0, kTurnGrow), 1u);
        EXPECT_EQ(calls_to(kDescribe), (std::vector<std::vector<uint32_t>>{{u, static_cast<uint32_t>(asked)}}));
        EXPECT_EQ(report_lines(), std::vector<uint32_t>{type_class == 7 ? 7021u : 7036u});
    }
}

TEST_F(ClassEffects, SourceTestRefillStatsAndNoEntity) {
    uint32_t e = unit_of_class(1, 40, 4, 4, 5);
    uint32_t s = place_unit(3, 0, 0, 2, 1, 0);
    write8(ctx, s + 80, 2);
    EXPECT_EQ(turn(e, s, kTurnSourceTest), 1u);
    // The source test passes with 2 in byte 80 and fails with 3; the 0 is an answer and not an
    // error, so nothing is reported.
    write8(ctx, s + 80, 3);
    EXPECT_EQ(turn(e, s, kTurnSourceTest), 0u);
    EXPECT_TRUE(report_lines().empty());

    // The same kind of turn refills a class 2 entity and makes a class 6 entity spawn; the class
    // decides.
    uint32_t r = unit_of_class(2, 41, 2, 1, 1);
    EXPECT_EQ(turn(r, 0, kTurnRefillSpawn), 1u);
    EXPECT_EQ(read8(ctx, r + 22), 12);

    uint32_t c = unit_of_class(4, 42, 1, 2, 2);
    write8(ctx, c + 54, 3);
    write8(ctx, c + 55, 4);
    EXPECT_EQ(turn(c, 0, kTurnClearStats), 1u);
    EXPECT_EQ(read8(ctx, c + 54), 0);
    EXPECT_EQ(read8(ctx, c + 55), 0);

    // Entity 0 means none: the turn answers 0 and, unlike the failed source test, reports it.
    EXPECT_EQ(turn(0, 0, kTurnNone), 0u);
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{6798});
}

TEST_F(ClassEffects, SpawnsThreeByDirection) {
    uint32_t e = unit_of_class(1, 43, 6, 4, 5);
    // Offsets from the entity's cell in order of creation, one row for each direction code. From
    // (4, 5), code 0 gives (3, 3), (4, 3) and (5, 3). All targets stay on the 10 by 10 map.
    const int expected[8][3][2] = {{{-1, -2}, {0, -2}, {1, -2}}, {{-2, 1}, {-2, 0}, {-2, -1}},
                                   {{-1, 2}, {0, 2}, {1, 2}},    {{2, 1}, {2, 0}, {2, -1}},
                                   {{-2, 1}, {-1, 2}, {0, 2}},   {{2, -1}, {1, -2}, {0, -2}},
                                   {{-2, -1}, {-1, -2}, {0, -2}}, {{2, 1}, {1, 2}, {0, 2}}};
    // Code 8 lies past the table; the wanted list then stays empty, so the turn must succeed
    // without creating anything.
    for (uint8_t d = 0; d < 9; ++d) {
        map_log().calls.clear();
        write8(ctx, e + 70, d);
        EXPECT_EQ(turn(e, 0, kTurnRefillSpawn), 1u);
        std::vector<std::vector<uint32_t>> made, want;
        // Type 52 has its name at 0x51c020 + 126 * 52 + 8 = 0x51d9c0, the address expected below.
        for (auto c : calls_to(kRuleC)) made.push_back({c[1], c[2], c[5], c[6]});
        if (d < 8)
            for (auto& o : expected[d])
                want.push_back({52, 0x51d9c0, static_cast<uint32_t>(4 + o[0]), static_cast<uint32_t>(5 + o[1])});
        EXPECT_EQ(made, want) << int(d);
    }
}

}  // namespace
}  // namespace recomp::test
