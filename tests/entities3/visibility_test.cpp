// Sighting: the visibility states and their 3D-object activity values, one viewer's sight pass with a scripted
// line of sight, the markers of hidden neutral entities, and a side's refresh.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

// Tests how an entity's visibility byte is decided. One routine writes the byte together with the
// activity value of the entity's 3D object, another tells whether a cell holds a marker, the sight
// pass lets one viewer look at other entities, and the refresh sets visibility by side and runs
// the viewers' sight passes. In byte 79, 0 is seen, 1 a marker and 3 hidden. The line of sight
// comes from SightScript, which hook and tests share through the context, so a test fills it
// before it looks.
constexpr uint32_t kSetVisibility = 0x479370, kHoldsMarker = 0x479410, kSight = 0x4794b0, kRefresh = 0x4798c0;
constexpr uint32_t kTableAGetAt = 0x404bd0, kMapWidthAt = 0x42f670, kMapHeightAt = 0x42f680,
                   kRulesSideEvaluateAt = 0x46c460, kProgressCheckCAt = 0x43b1f0;
constexpr uint32_t kObjects = 0x20300000, kObjectSize = 80, kSpotted = 0x20400000, kGameKind = 0x509ee8;

// The scripted line of sight: the sight value for each target cell, 255 (out of sight) where none is given.
struct SightScript {
    std::map<std::pair<uint32_t, uint32_t>, int32_t> sight;
    std::vector<std::vector<uint32_t>> calls;
    uint32_t result = 1;
    uint32_t check_c = 0;
};
SightScript& script(CpuContext& ctx) { return ctx.host_state().group<SightScript>(); }

// The object number is cut to 16 bits. put() stores the entity's id as its object number in byte
// 75, so entity 4 uses the object at kObjects + 320.
void table_a_get(CpuContext& ctx) { return_cdecl(ctx, kObjects + kObjectSize * (arg(ctx, 0) & 0xffff)); }
void map_size(CpuContext& ctx) { return_cdecl(ctx, kMapWidth); }
void rules_side_evaluate(CpuContext& ctx) {
    std::vector<uint32_t> args;
    for (unsigned i = 0; i < 7; ++i) args.push_back(arg(ctx, i));
    // Holds the viewer's cell and height, the target's cell and height and one more value; the
    // eighth argument, the address for the answer, is left out.
    script(ctx).calls.push_back(args);
    auto found = script(ctx).sight.find({arg(ctx, 3), arg(ctx, 4)});
    // The sight value is written whatever the result is, so a test can fail the call through
    // result alone.
    write32(ctx, arg(ctx, 7), static_cast<uint32_t>(found == script(ctx).sight.end() ? 255 : found->second));
    return_cdecl(ctx, script(ctx).result);
}
void progress_check_c(CpuContext& ctx) { return_cdecl(ctx, script(ctx).check_c); }

class Visibility : public EntityTest {
protected:
    Visibility() {
        register_function(kTableAGetAt, table_a_get);
        register_function(kMapWidthAt, map_size);
        register_function(kMapHeightAt, map_size);
        register_function(kRulesSideEvaluateAt, rules_side_evaluate);
        register_function(kProgressCheckCAt, progress_check_c);
        for (uint32_t y = 0; y < kMapWidth; ++y)
            for (uint32_t x = 0; x < kMapWidth; ++x) {
                write32(ctx, map_cell(x, y) + 1, 100 * x);  // ground height
                write8(ctx, map_cell(x, y) + 9, static_cast<uint8_t>(x));
                write8(ctx, map_cell(x, y) + 10, static_cast<uint8_t>(y));
            }
        open_table();
    }
    SightScript& sight() { return script(ctx); }
    // An entity with a live 3D object (its id's) and the given visibility.
    uint32_t put(uint32_t id, uint8_t side, uint8_t x, uint8_t y, uint8_t visibility = 3, uint8_t type = 1) {
        uint32_t e = put_entity(id, type, side, x, y);
        set(e, 75, static_cast<uint8_t>(id));
        set(e, 79, visibility);
        write8(ctx, activity(id), 2);
        return e;
    }
    uint32_t activity(uint32_t id) const { return kObjects + kObjectSize * id + 64; }
    uint8_t vis(uint32_t id) const { return get(entity(id), 79); }
    uint32_t look(uint32_t viewer, uint32_t x, uint32_t y) {
        // The filler shows whether a call wrote spotted: it stays 0xAAAA when the viewer is
        // refused and is 0 after a pass that fails at its sight test.
        write32(ctx, kSpotted, 0xAAAA);
        return call_cdecl(kSight, {viewer, x, y, kSpotted});
    }
};

TEST_F(Visibility, StatesAndTheirActivityValues) {
    uint32_t e = put(4, 1, 0, 0, 3);
    struct Case {
        uint32_t state;
        uint8_t visibility, activity;
    } cases[] = {{0, 0, 1}, {1, 1, 3}, {3, 3, 2}, {2, 3, 2}, {7, 3, 2}};
    // States 2 and 7 are taken as hidden: both give visibility 3 and activity 2.
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kSetVisibility, {e, c.state}), 1u) << c.state;
        EXPECT_EQ(vis(4), c.visibility) << c.state;
        EXPECT_EQ(read8(ctx, activity(4)), c.activity) << c.state;
    }
    write8(ctx, activity(4), 0);  // no 3D object
    EXPECT_EQ(call_cdecl(kSetVisibility, {e, 0}), 0u);
    // The object is checked before the byte is written, so the failed call leaves the 3 from the
    // loop.
    EXPECT_EQ(vis(4), 3);
    set(e, 22, 0);
    EXPECT_EQ(call_cdecl(kSetVisibility, {e, 0}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2911, 2895}));
}

TEST_F(Visibility, MarkerTestOfACell) {
    put(2, 0xff, 3, 3, 1);
    put(5, 0xff, 4, 3, 0);
    EXPECT_EQ(call_cdecl(kHoldsMarker, {3, 3}), 1u);
    EXPECT_EQ(call_cdecl(kHoldsMarker, {0x103, 0x203}), 1u) << "only the low bytes count";
    EXPECT_EQ(call_cdecl(kHoldsMarker, {4, 3}), 0u);
    EXPECT_EQ(call_cdecl(kHoldsMarker, {5, 5}), 0u);
    EXPECT_EQ(call_cdecl(kHoldsMarker, {255, 3}), 0u);
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(Visibility, BothItemsWithoutASightLineSeeNearDetectFartherAndMissTheRest) {
    uint32_t viewer = put(0, 0, 0, 0, 0);
    set(viewer, 33, 1);
    set(viewer, 34, 1);
    put(1, 1, 5, 0);
    put(2, 1, 7, 0);
    put(3, 1, 8, 0);
    // No sight is scripted, so the hook answers 255 and distance decides: 5 is seen, 7 becomes a
    // marker and 8 stays hidden.
    EXPECT_EQ(look(viewer, 0, 0), 1u);
    EXPECT_EQ(read32(ctx, kSpotted), 0u);
    EXPECT_EQ((std::vector<uint8_t>{vis(1), vis(2), vis(3)}), (std::vector<uint8_t>{0, 1, 3}));
    EXPECT_EQ(sight().calls.size(), 3u) << "the viewer's own side is not looked at";
}

TEST_F(Visibility, DetectorAloneGivesMarkersAndASeenEntityStaysSeen) {
    uint32_t viewer = put(0, 0, 0, 0, 0);
    set(viewer, 33, 1);
    put(1, 1, 5, 0);
    put(2, 1, 3, 0, 0);
    put(3, 1, 6, 0);
    // Without the second item the detector reaches less far: 5 gives a marker and 6 already
    // nothing. Entity 2 at distance 3 is in reach, but a marker does not replace a seen state.
    EXPECT_EQ(look(viewer, 0, 0), 1u);
    EXPECT_EQ((std::vector<uint8_t>{vis(1), vis(2), vis(3)}), (std::vector<uint8_t>{1, 0, 3}));
}

TEST_F(Visibility, SightLineWithHeightsSeesAndWakesANeutralGroup) {
    write8(ctx, type_record(1) + 124, 2);  // height 2: 320 above the ground
    uint32_t viewer = put(0, 0, 1, 1, 0);
    uint32_t sleeper = put(6, 0xff, 4, 2);
    set(sleeper, 71, 5);
    set(sleeper, 78, 9);
    set(sleeper, 73, 21);
    set(sleeper, 74, 22);
    uint32_t mate = put(7, 0xff, 9, 9);
    set(mate, 78, 9);
    set(mate, 73, 31);
    set(mate, 74, 32);
    uint32_t other = put(8, 2, 9, 8);
    set(other, 71, 5);
    set(other, 78, 9);  // not neutral: wakes nobody
    sight().sight[{4, 2}] = 254;
    sight().sight[{9, 8}] = 0;
    EXPECT_EQ(look(viewer, 2, 1), 1u) << "the cell given, not the viewer's own";
    EXPECT_EQ(read32(ctx, kSpotted), 1u);
    ASSERT_FALSE(sight().calls.empty());
    // Both heights are ground plus 320: 100 * 2 + 320 = 520 at the viewer's cell and 100 * 4 + 320
    // = 720 at the target's.
    EXPECT_EQ(sight().calls[0], (std::vector<uint32_t>{2, 1, 200 + 320, 4, 2, 400 + 320, 1}));
    EXPECT_EQ(vis(6), 0);
    // Waking copies bytes 73 and 74 to 71 and 72 for neutral entities that share byte 78 with the
    // one seen, so the mate at (9, 9) wakes though no sight is scripted for its cell.
    EXPECT_EQ(get_bytes(mate + 71, 2), (std::vector<uint8_t>{31, 32}));
    EXPECT_EQ(get_bytes(sleeper + 71, 2), (std::vector<uint8_t>{21, 22}));
    EXPECT_EQ(vis(8), 0);
}

TEST_F(Visibility, BehaviourSevenWakesNobody) {
    uint32_t viewer = put(0, 0, 0, 0, 0);
    uint32_t n = put(6, 0xff, 4, 2);
    set(n, 71, 7);
    set(n, 73, 21);
    sight().sight[{4, 2}] = 10;
    EXPECT_EQ(look(viewer, 0, 0), 1u);
    EXPECT_EQ(get(n, 71), 7);
}

TEST_F(Visibility, AdjacentHiddenNeutralsGiveOneMarkerInIdOrder) {
    uint32_t viewer = put(0, 0, 0, 0, 0);
    put(3, 0xff, 5, 5);
    put(9, 0xff, 6, 6);
    put(11, 0xff, 0, 9);  // at the map's edge: its neighbours off the map are no markers
    EXPECT_EQ(look(viewer, 0, 0), 1u);
    // Entity 3 becomes a marker first; 9 touches it diagonally and stays hidden, so the two
    // neighbours share one marker.
    EXPECT_EQ((std::vector<uint8_t>{vis(3), vis(9), vis(11)}), (std::vector<uint8_t>{1, 3, 1}));
}

TEST_F(Visibility, RefusalsAndAFailedSightTest) {
    uint32_t viewer = put(0, 0, 0, 0, 0);
    put(1, 1, 5, 0);
    put(2, 0xff, 5, 5);
    set(viewer, 22, 0);
    EXPECT_EQ(look(viewer, 0, 0), 0u);
    EXPECT_EQ(read32(ctx, kSpotted), 0xAAAAu) << "spotted untouched";
    EXPECT_EQ(look(0, 0, 0), 0u);
    set(viewer, 22, 1);
    EXPECT_EQ(look(viewer, 20, 0), 0u) << "a cell off the map";
    sight().result = 0;
    EXPECT_EQ(look(viewer, 0, 0), 0u);
    EXPECT_EQ(read32(ctx, kSpotted), 0u);
    EXPECT_EQ(vis(2), 3) << "pass B does not run after a failed sight test";
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{3068, 3062, 3178, 3178}));
}

TEST_F(Visibility, AlwaysSeenTypesAndUnseenKinds) {
    uint32_t viewer = put(0, 0, 0, 0, 0);
    put(1, 0, 3, 3, 3, 61);  // own side, still made seen
    put(2, 1, 4, 4, 3, 62);
    write8(ctx, type_record(5) + 121, 2);
    put(3, 1, 1, 0, 3, 5);   // never looked at
    viewer = entity(0);
    EXPECT_EQ(look(viewer, 0, 0), 1u);
    EXPECT_EQ((std::vector<uint8_t>{vis(1), vis(2), vis(3)}), (std::vector<uint8_t>{0, 0, 3}));
    // Types 61 and 62 are seen without asking for a sight line, and the kind 2 entity is passed
    // over before one is asked for.
    EXPECT_TRUE(sight().calls.empty());
}

TEST_F(Visibility, RefreshHidesOtherSidesAndRunsTheSideSightPasses) {
    put(0, 0, 0, 0, 0);
    put(1, 1, 1, 0, 0);
    put(2, 2, 2, 0, 3);
    put(3, 3, 3, 0, 0);
    put(4, 0xff, 9, 9, 0);
    put(5, 1, 5, 0, 3, 63);
    put(6, 0, 7, 7, 0);
    sight().sight[{3, 0}] = 0;
    // Entities of the other sides are set to hidden, and the pass by entity 2 brings some back: 3
    // by the scripted sight, 5 by its type 63. Entities 0, 1 and 6 stay at 3.
    EXPECT_EQ(call_cdecl(kRefresh, {2}), 1u);
    // Entity 4 is a lone hidden neutral: the pass makes it a marker.
    EXPECT_EQ((std::vector<uint8_t>{vis(0), vis(1), vis(2), vis(3), vis(4), vis(5), vis(6)}),
              (std::vector<uint8_t>{3, 3, 0, 0, 1, 0, 3}));
    for (const auto& call : sight().calls) EXPECT_EQ((std::vector<uint32_t>{call[0], call[1]}),
                                                     (std::vector<uint32_t>{2, 0}));
}

TEST_F(Visibility, RefreshWithAllSidesAsOne) {
    sight().check_c = 1;
    write8(ctx, kGameKind, 1);
    put(0, 0, 0, 0, 3);
    put(1, 3, 1, 0, 3);
    put(2, 0xff, 9, 9, 0);
    put(3, 0xff, 8, 9, 0);
    sight().sight[{9, 9}] = 0;
    EXPECT_EQ(call_cdecl(kRefresh, {1}), 1u);
    // The refresh is for side 1, yet the entities of sides 0 and 3 are shown, as the sides count
    // as one. Entity 3 beside entity 2 still becomes a marker, because a seen neighbour is not
    // one.
    EXPECT_EQ((std::vector<uint8_t>{vis(0), vis(1), vis(2), vis(3)}), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(sight().calls.size(), 6u) << "each viewer looks at the other side's entity and both neutral ones";
}

TEST_F(Visibility, RefreshStopsAtTheFirstRefusal) {
    put(0, 1, 0, 0, 0);
    put(1, 1, 1, 0, 0);
    write8(ctx, activity(1), 0);
    EXPECT_EQ(call_cdecl(kRefresh, {2}), 0u);
    // Entity 0 was hidden before entity 1, which has no 3D object, stopped the refresh, and it is
    // not put back.
    EXPECT_EQ(vis(0), 3);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2911, 3489}));
}

}  // namespace
}  // namespace recomp::test
