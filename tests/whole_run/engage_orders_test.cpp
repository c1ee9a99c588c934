// The computer's units under the standing orders that engage: a group, a kind of ground and the free enemies.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "whole_run/synthetic_order_missions.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The mission's seven unit records (the player's three, then the computer's four), dumped from the entity table
// into NAME.bin of the run's output folder.
constexpr uint32_t kUnits = 7;
std::string dump_units(const std::string& name) {
    return " dump:" + name + ",@" + kEntityTablePointer + "," + hex_text(kUnits * kEntitySize);
}
std::vector<uint8_t> read_dump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The computer's units by id, and the fields of their records the road reads.
constexpr uint32_t kEscorts = 3, kSeeks = 4, kHunts = 5, kBastionNine = 6;
constexpr uint32_t kPoints = 21, kCellX = 66, kCellY = 67, kMode = 71, kParam = 72, kGroup = 78;
// The engage action.
constexpr uint32_t kEngage = 0x40a750;

// The mission begins in its first round, whose end the computer's side sits out ("engage": the player's units in
// the west, the computer's in the east); at the end of the second round the computer's side acts. The player's
// units see the runner that seeks and the lancer that hunts at once, which wakes their groups: each takes its next
// order, the same. In the computer's round every unit spends its points by its order; the runner under order 4
// makes for the one unit of group 9, the bastion on (6, 5), and ends beside it, on the bastion's free neighbour
// that its reach leaves it the most points on: its reach spreads from (7, 0) through the orthogonal neighbours, a
// point a cell over the plain ground, and the runner that seeks shuts column 7 off at (7, 2), so the escort goes
// round through column 6 and reaches (6, 4) in five steps, where (5, 4) and (7, 4) take six and (5, 5) and
// (7, 5) seven. The neighbours are looked at west, east, north, north-west and north-east, so the cell of the most
// points is neither the first reached one (5, 5) nor the last (7, 4). What the strikes do is the rules' draw and
// is not checked.
TEST_F(WholeRun, TheComputersUnitsEngageAGroupAKindOfGroundAndFreeEnemiesByTheirOrders) {
    std::string s = road_to_mission(kEngageOrdersMission) + expect_entity_byte(kEscorts, kMode, 4) +
                    expect_entity_byte(kEscorts, kParam, 9) + expect_entity_byte(kSeeks, kMode, 5) +
                    expect_entity_byte(kSeeks, kParam, 31) + expect_entity_byte(kHunts, kMode, 8) +
                    expect_entity_byte(kBastionNine, kGroup, 9) + " shot:engage" + road_end_turn() + " profile" +
                    road_end_turn() + expect_word(kModeCurrent, 3) + dump_units("after") + " hits:400000 quit";
    RunResult r = run(s, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kActionSequence], 1u) << "the computer's side did not act";
    EXPECT_GT(hits[kEngage], 0u);
    const std::vector<uint8_t> after = read_dump(out_folder() + "/after.bin");
    ASSERT_EQ(after.size(), kUnits * kEntitySize);
    const uint8_t* bastion = after.data() + kEntitySize * kBastionNine;
    const uint8_t* escort = after.data() + kEntitySize * kEscorts;
    EXPECT_EQ(bastion[kCellX], 6u);
    EXPECT_EQ(bastion[kCellY], 5u);
    EXPECT_EQ(escort[kCellX], 6u) << "the escort is not on group 9's nearest neighbour";
    EXPECT_EQ(escort[kCellY], 4u) << "the escort is not on group 9's nearest neighbour";
    constexpr std::pair<uint32_t, uint8_t> kOrders[] = {{kEscorts, 4}, {kSeeks, 5}, {kHunts, 8}, {kBastionNine, 11}};
    for (const auto& [id, mode] : kOrders) {
        SCOPED_TRACE("unit " + std::to_string(id));
        const uint8_t* a = after.data() + kEntitySize * id;
        EXPECT_EQ(a[kPoints], 0u) << "its points were not spent";
        EXPECT_EQ(a[kMode], mode) << "its order changed";
    }
    expect_reference_picture(out_folder() + "/engage.png", "mission_engage_orders.png");
}

}  // namespace
}  // namespace whole_run
