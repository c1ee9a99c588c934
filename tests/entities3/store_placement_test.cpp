// Stored entities deployed onto the map through the placing unit order, and entities collected from a cell or
// from the whole map back into their store group through the removing one.
#include "entities3/creation_fixture.h"

namespace recomp::test {
namespace {

// Calls the deploy routine and the two collecting routines by their addresses, then reads back map
// cells, entity records and store slots. A deployed unit goes from a store slot to a free entity
// record and a cell; a collected one goes the other way. Slots and entity records share one byte
// layout, so the same offsets serve both. The unit orders are scripted and logged through cs(),
// and the report lines tell which check refused a call.
constexpr uint32_t kDeploy = 0x478d10, kCollectMap = 0x478e50, kCollectCell = 0x478f20;

// A group spans 2821 bytes, which is 31 slots of 91, so slot(2, 3) lies 5642 + 273 = 5915 bytes
// past the base and s = 31 would already be slot 0 of the next group.
constexpr uint32_t slot(uint32_t group, uint32_t s) { return 0x51f2a0 + 2821 * group + 91 * s; }

class StorePlacement : public CreationTest {
protected:
    // A stored record in use: strength 5, the given side and type, rank 1, its name "U<slot>".
    void put_stored(uint32_t group, uint32_t s, uint8_t side, uint8_t tag) {
        uint32_t r = slot(group, s);
        for (uint32_t i = 0; i < 91; ++i) write8(ctx, r + i, 0);
        // The tag goes into both the name and byte 83, so stored_tag can follow a record after it
        // moves to another slot.
        put_text(r, "U" + std::to_string(tag));
        set(r, 22, 5);
        set(r, 69, side);
        set(r, 76, 1);
        set(r, 77, 1);
        set(r, 83, tag);
    }
    uint32_t deploy(uint32_t group, uint32_t s, uint32_t x, uint32_t y, uint32_t direction = 6) {
        return call_cdecl(kDeploy, {group, s, x, y, direction});
    }
    // A collectable entity on the map: rank 1, its score the tag.
    uint32_t put_collectable(uint32_t id, uint8_t side, uint8_t x, uint8_t y) {
        uint32_t e = put_entity(id, 1, side, x, y);
        set(e, 77, 1);
        set(e, 83, static_cast<uint8_t>(id));
        return e;
    }
    uint8_t stored_tag(uint32_t group, uint32_t s) const { return get(slot(group, s), 83); }
    bool stored(uint32_t group, uint32_t s) const { return get(slot(group, s), 22) != 0; }
};

TEST_F(StorePlacement, DeployPlacesRenewsAndUnstores) {
    put_stored(1, 0, 1, 10);
    put_stored(1, 1, 1, 11);
    set(entity(0), 22, 1);  // record 0 in use: the new entity takes record 1
    EXPECT_EQ(deploy(1, 0, 3, 4), 1u);
    EXPECT_EQ(on(3, 4), 1);
    uint32_t e = entity(1);
    EXPECT_EQ(get(e, 83), 10);
    // put_stored gave strength 5, so the 9 cannot come from a plain copy of the slot.
    EXPECT_EQ(get(e, 22), 9) << "renewed";
    EXPECT_EQ(get_bytes(e + 66, 3), (std::vector<uint8_t>{3, 4, 1}));
    EXPECT_EQ(cs().reset_records, (std::vector<uint32_t>{e}));
    EXPECT_EQ(cs().refreshes, (std::vector<std::vector<uint32_t>>{{2}})) << "the side whose turn it is";
    EXPECT_EQ(cs().turns, (std::vector<std::vector<uint32_t>>{{3, 4, 6, 1}}));
    EXPECT_EQ(stored_tag(1, 0), 11) << "the next record moved down";
    EXPECT_FALSE(stored(1, 1));
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(StorePlacement, DeployRefusals) {
    // With three groups in play the upper bound is inclusive: 3 passes and 4 is refused.
    // 0xFFFFFFFF is refused too, so a signed -1 does not slip under the bound.
    log().groups_in_play = 3;
    put_stored(3, 0, 3, 30);
    EXPECT_EQ(deploy(3, 0, 1, 1), 1u) << "group N passes";
    struct Case {
        uint32_t group, s, x, y, line;
    } cases[] = {{4, 0, 2, 2, 2287}, {0xFFFFFFFFu, 0, 2, 2, 2287}, {1, 31, 2, 2, 2293}, {1, 0xFFFFFFFFu, 2, 2, 2293}};
    for (const Case& c : cases) {
        log().report_lines.clear();
        EXPECT_EQ(deploy(c.group, c.s, c.x, c.y), 0u) << c.group << " " << c.s;
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line})) << c.group << " " << c.s;
    }
    // The one order is the passing deploy's, so the four refusals came before any order was given.
    EXPECT_EQ(cs().orders_a.size(), 1u);

    put_stored(1, 0, 1, 12);
    log().report_lines.clear();
    // An order that answers 0 gives report 2303 and leaves the slot in use; clearing the slot
    // before the order succeeded would lose the unit.
    cs().order_a_result = 0;
    EXPECT_EQ(deploy(1, 0, 2, 2), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2303}));
    EXPECT_TRUE(stored(1, 0));
}

TEST_F(StorePlacement, DeployOntoATakenCellKeepsTheRecord) {
    put_entity(7, 1, 2, 5, 5);
    put_stored(1, 0, 1, 12);
    log().report_lines.clear();
    EXPECT_EQ(deploy(1, 0, 5, 5), 0u) << "the order inserted nothing";
    EXPECT_EQ(on(5, 5), 7);
    EXPECT_TRUE(stored(1, 0));
    EXPECT_EQ(stored_tag(1, 0), 12);
    EXPECT_TRUE(cs().reset_records.empty());
    // 2315 rather than 2303: whether the unit reached the map is checked apart from the order's
    // own answer.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2315}));
}

TEST_F(StorePlacement, CollectOneCell) {
    uint32_t e = put_collectable(4, 2, 6, 1);
    EXPECT_EQ(call_cdecl(kCollectCell, {2, 6, 1}), 1u);
    EXPECT_EQ(on(6, 1), 0xffff);
    EXPECT_EQ(get(e, 22), 0);
    EXPECT_TRUE(stored(2, 0));
    EXPECT_EQ(stored_tag(2, 0), 4);
    EXPECT_EQ(get_bytes(slot(2, 0) + 66, 2), (std::vector<uint8_t>{6, 1})) << "the copy keeps its place";
    EXPECT_EQ(cs().orders_b, (std::vector<std::vector<uint32_t>>{{6, 1}}));
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(StorePlacement, EntitiesThatStayOnTheMap) {
    uint32_t keep = put_collectable(4, 2, 6, 1);
    set(keep, 77, 0);
    EXPECT_EQ(call_cdecl(kCollectCell, {2, 6, 1}), 1u) << "rank 0";
    // Thirty used slots fill a group, although its stride leaves room for a 31st.
    for (uint32_t s = 0; s < 30; ++s) put_stored(3, s, 3, static_cast<uint8_t>(s));
    put_collectable(5, 3, 2, 2);
    uint32_t full_reports = 0;
    EXPECT_EQ(call_cdecl(kCollectCell, {3, 2, 2}), 1u) << "a full group";
    // Counts the reports of both calls, so the rank 0 entity was passed over without one.
    full_reports = static_cast<uint32_t>(log().report_lines.size());
    EXPECT_EQ(on(6, 1), 4);
    EXPECT_EQ(on(2, 2), 5);
    EXPECT_FALSE(stored(2, 0));
    EXPECT_TRUE(cs().orders_b.empty());
    EXPECT_EQ(full_reports, 1u) << "only the store's own report of a full group";
}

TEST_F(StorePlacement, CollectCellRefusals) {
    put_collectable(4, 2, 6, 1);
    struct Case {
        uint32_t group, x, y, line;
    } cases[] = {{5, 6, 1, 2465}, {0xFFFFFFFFu, 6, 1, 2465}, {2, 12, 1, 2477}, {2, 3, 3, 2487}};
    for (const Case& c : cases) {
        log().report_lines.clear();
        EXPECT_EQ(call_cdecl(kCollectCell, {c.group, c.x, c.y}), 0u) << c.line;
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line}));
    }
    EXPECT_EQ(on(6, 1), 4);
}

TEST_F(StorePlacement, CollectASideRowByRow) {
    put_collectable(20, 1, 5, 3);
    put_collectable(21, 1, 2, 1);
    put_collectable(22, 1, 0, 3);
    put_collectable(23, 2, 1, 1);
    EXPECT_EQ(call_cdecl(kCollectMap, {1}), 1u);
    // The scan goes by rows, y first and then x: (2, 1), (0, 3), (5, 3). Id order would have given
    // 20, 21, 22.
    EXPECT_EQ((std::vector<uint8_t>{stored_tag(1, 0), stored_tag(1, 1), stored_tag(1, 2)}),
              (std::vector<uint8_t>{21, 22, 20}));
    EXPECT_FALSE(stored(1, 3));
    EXPECT_EQ(cs().reset_records, (std::vector<uint32_t>{entity(21), entity(22), entity(20)}));
    EXPECT_EQ(on(1, 1), 23) << "another side stays";
    EXPECT_EQ(call_cdecl(kCollectMap, {1}), 1u) << "none left";
    EXPECT_EQ(call_cdecl(kCollectMap, {0x101}), 1u) << "the side compared on 32 bits";
    EXPECT_EQ(on(1, 1), 23);
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(StorePlacement, NeutralEntitiesStopTheScan) {
    put_collectable(30, 0xff, 4, 0);
    put_collectable(31, 0xff, 2, 2);
    EXPECT_EQ(call_cdecl(kCollectMap, {0xff}), 0u);
    // Side 0xff also serves as the group number, so the group check known from collecting one cell
    // refuses it with 2465; 2428 is then the map scan giving up.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2465, 2428}));
    // The record is reset before the group is refused, so it is listed here although the entity
    // stays on the map.
    EXPECT_EQ(cs().reset_records, (std::vector<uint32_t>{entity(30)})) << "the scan stopped at the first";
    EXPECT_EQ(on(4, 0), 30);
    EXPECT_EQ(on(2, 2), 31);
}

}  // namespace
}  // namespace recomp::test
