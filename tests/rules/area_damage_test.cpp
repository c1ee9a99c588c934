// Area damage resolution: the passes over the marked cells, the chain entities, the booking and the removal.
#include <gtest/gtest.h>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

using namespace rules_data;
// Runs the area damage function at kInteraction on a small flat map and checks what it leaves
// behind: cell bytes, entity bytes and the calls it made. Functions it calls are replaced by
// doubles that log their arguments. Most answer a constant, but the damage double also lowers the
// strength, which is what lets an entity die and be removed. The fixture registers the doubles
// before each test, and a test that needs another answer registers over them.
constexpr uint32_t kInteraction = 0x4702c0, kFocus = 0x4529d0, kTableAGet = 0x404bd0, kRuleI = 0x479370,
                   kTakeDamage = 0x46c960, kOpJ = 0x43b8d0, kOpI = 0x43b860, kPresent = 0x40bd70,
                   kRemoveAtCell = 0x4779c0;

// Target serves only as the key in the log. Each set of template arguments makes a distinct
// function, so a double needs no state to know its address, argument count or answer.
template <uint32_t Target, unsigned N, uint32_t Result>
void recording(CpuContext& ctx) {
    std::vector<uint32_t> args;
    for (unsigned i = 0; i < N; ++i) args.push_back(arg(ctx, i));
    map_log().calls.push_back({Target, args});
    return_cdecl(ctx, Result);
}

// The damage rule: amount 0 deals nothing, 1000 all the strength, any other 10.
void take_damage(CpuContext& ctx) {
    uint32_t e = arg(ctx, 0), amount = arg(ctx, 1);
    map_log().calls.push_back({kTakeDamage, {e, amount, arg(ctx, 2)}});
    uint8_t strength = read8(ctx, e + 22);
    uint8_t dealt = amount == 0 ? 0 : amount == 1000 ? strength : 10;
    // The strength stops at 0 while the amount reported back stays whole: strength 5 hit by 30
    // becomes 0 with 10 dealt.
    write8(ctx, e + 22, dealt >= strength ? 0 : static_cast<uint8_t>(strength - dealt));
    write8(ctx, arg(ctx, 3), dealt);
    return_cdecl(ctx, 1);
}

// Entities and doubles are set up anew for each test; the strengths given to unit() decide who
// survives the fixed 10 of the damage double.
class AreaDamage : public RulesTest {
protected:
    // A map of 6 columns and 4 rows: every centre lies off the diagonal, and a centre with its coordinates
    // swapped is another cell or none.
    AreaDamage() {
        make_flat_map(6, 4);
        register_function(kFocus, recording<kFocus, 6, 1>);
        register_function(kTableAGet, recording<kTableAGet, 1, 0x22000000>);
        register_function(kRuleI, recording<kRuleI, 2, 1>);
        register_function(kTakeDamage, take_damage);
        register_function(kOpJ, recording<kOpJ, 1, 1>);
        register_function(kOpI, recording<kOpI, 1, 1>);
        register_function(kPresent, recording<kPresent, 6, 1>);
        register_function(kRemoveAtCell, recording<kRemoveAtCell, 2, 1>);
        write8(ctx, type_record(12) + 7, 12);  // type 12: the chain class
    }
    uint32_t unit(uint32_t id, uint32_t x, uint32_t y, uint8_t type, uint8_t strength, uint8_t nerve) {
        uint32_t e = place_unit(id, x, y, 1, type, 0);
        write8(ctx, e + 22, strength);
        write8(ctx, e + 25, nerve);
        return e;
    }
};

TEST_F(AreaDamage, AnEmptyAreaIsStillPresented) {
    EXPECT_EQ(call_cdecl(kInteraction, {3, 1}), 1u);
    EXPECT_EQ(calls_to(kFocus), (std::vector<std::vector<uint32_t>>{{3, 1, 5, 2, 0, 1}}));
    EXPECT_EQ(calls_to(kPresent), (std::vector<std::vector<uint32_t>>{{3, 1, 3, 1, 0, 0xffffffff}}));
    EXPECT_TRUE(calls_to(kTakeDamage).empty());
    EXPECT_EQ(byte(3, 1, 0), 0x51) << "the area's marks stay";
    EXPECT_EQ(byte(1, 3, 0), 1) << "the cell with the centre's coordinates swapped is no part of it";
}

TEST_F(AreaDamage, EntitiesInTheAreaAreDamagedAndMarked) {
    // Centre (3, 1): the area is the centre and its ring, x 2..4, y 0..2. (1, 3) lies outside it.
    uint32_t hurt = unit(1, 2, 0, 1, 15, 1);
    uint32_t shielded = unit(2, 4, 1, 1, 15, 0);
    // With 3 in byte 16 of its cell the entity is hit with amount 0 instead of 30, so it is still
    // passed to the damage rule but keeps its strength.
    set_byte(4, 1, 16, 3);
    // Strength 5 is below the 10 dealt, so this is the one entity here that dies; the others start
    // from 15.
    uint32_t doomed = unit(3, 4, 2, 1, 5, 4);
    uint32_t steady = unit(4, 3, 2, 1, 15, 0xff);
    uint32_t outside = unit(5, 1, 3, 1, 15, 3);
    EXPECT_EQ(call_cdecl(kInteraction, {3, 1}), 1u);
    std::vector<std::vector<uint32_t>> hits;
    for (auto c : calls_to(kTakeDamage)) hits.push_back({c[0], c[1], c[2]});
    // In array order: (2, 0), (4, 1), (3, 2), (4, 2).
    EXPECT_EQ(hits, (std::vector<std::vector<uint32_t>>{
                        {hurt, 30, 0xff}, {shielded, 0, 0xff}, {steady, 30, 0xff}, {doomed, 30, 0xff}}));
    // The cell mark tells the outcome: 0x5c for damaged, 0x5b for hit without damage, 0x5d for
    // killed. Byte 12 of the cell holds the amount dealt.
    EXPECT_EQ(byte(2, 0, 0), 0x5c);
    EXPECT_EQ(byte(2, 0, 12), 10);
    EXPECT_EQ(read8(ctx, hurt + 25), 0) << "nerve 1 damaged: 0";
    EXPECT_EQ(byte(4, 1, 0), 0x5b);
    EXPECT_EQ(read8(ctx, shielded + 25), 0) << "nerve 0 unharmed stays 0";
    EXPECT_EQ(byte(4, 2, 0), 0x5d);
    // The double left 0 here; the resolution itself turns the strength of a killed entity into
    // 0xff, and its nerve stays as it was.
    EXPECT_EQ(read8(ctx, doomed + 22), 0xff);
    EXPECT_EQ(read8(ctx, doomed + 25), 4);
    // Nerve 0xff is not counted down, although this entity was damaged like the first one.
    EXPECT_EQ(read8(ctx, steady + 25), 0xff);
    EXPECT_EQ(read8(ctx, outside + 22), 15);
    EXPECT_EQ(calls_to(kOpJ), (std::vector<std::vector<uint32_t>>{{doomed}}));
    EXPECT_EQ(calls_to(kOpI), (std::vector<std::vector<uint32_t>>{{doomed}}));
    EXPECT_EQ(calls_to(kRemoveAtCell), (std::vector<std::vector<uint32_t>>{{4, 2}}));
}

TEST_F(AreaDamage, AChainAtTheLastIndexReachesBackInTheNextPass) {
    // Centre (4, 2): the area is its ring. (5, 2) lies too high for the area but close to the chain at (5, 3),
    // the last cell of the array.
    set_height(5, 3, 1000);
    set_height(5, 2, 1700);
    uint32_t last = unit(1, 5, 3, 12, 9, 7);
    uint32_t back = unit(2, 5, 2, 12, 9, 7);
    EXPECT_EQ(call_cdecl(kInteraction, {4, 2}), 1u);
    std::vector<uint32_t> order;
    for (auto c : calls_to(kTakeDamage)) order.push_back(c[0]);
    ASSERT_EQ(order, (std::vector<uint32_t>{last, back}));
    // For a killed chain entity the nerve byte ends up holding the number of the pass that reached
    // it, not its old value 7.
    EXPECT_EQ(read8(ctx, last + 25), 0) << "pass 0";
    EXPECT_EQ(read8(ctx, back + 25), 1) << "pass 1";
    // Removal runs in array order, 17 before 23, the reverse of the damage order, so it comes
    // after the passes and not within them.
    EXPECT_EQ(calls_to(kRemoveAtCell), (std::vector<std::vector<uint32_t>>{{5, 2}, {5, 3}}));
    EXPECT_EQ(calls_to(kTakeDamage)[0][1], 1000u);
}

TEST_F(AreaDamage, FailuresStopTheResolution) {
    EXPECT_EQ(call_cdecl(kInteraction, {7, 2}), 0u);
    EXPECT_EQ(call_cdecl(kInteraction, {2, 5}), 0u) << "row 5 is off the map; (5, 2) is not";
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{8517, 8517}));
    // Reports are kept in the same log, so the two 8517 lines would otherwise show up in the next
    // check.
    map_log().calls.clear();
    unit(1, 3, 1, 1, 15, 3);
    // These replace the fixture's doubles for this test only; they still log, but now answer 0.
    register_function(kRemoveAtCell, recording<kRemoveAtCell, 2, 0>);
    register_function(kTableAGet, recording<kTableAGet, 1, 0>);
    EXPECT_EQ(call_cdecl(kInteraction, {3, 1}), 0u);
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{8596});
    EXPECT_TRUE(calls_to(kPresent).empty());
}

}  // namespace
}  // namespace recomp::test
