// The missions of the computer's standing orders.
#include "whole_run/synthetic_order_missions.h"

#include <iterator>
#include <string>
#include <utility>

namespace whole_run {

std::vector<SyntheticMission> with_order_missions(std::vector<SyntheticMission> missions) {
    SyntheticMission m{kOrdersMission, 2, ""};
    // The player's units of the first mission.
    m.units = {{"LANCER ONE", 1, 0, 1, 1, 1}, {"RUNNER ONE", 2, 0, 1, 3, 1}, {"BASTION ONE", 3, 0, 0, 4, 2}};
    // The computer's, each of a group of its own. Two runners stand in the map's eastern corners, shut in by
    // bastions, which keep their cells, so that they cannot step and keep their points for their orders' second
    // stage. The one in the south-east corner holds for one sequence, then takes its next order (order 2); the
    // one in the north-east corner, of group 2, alerts its group when an enemy stands within its reach of 255
    // cells (order 3). A runner advances and engages (order 1), another follows group 2 while the group lives
    // (order 7), the lancer only advances (order 6), and the bastions keep the standing order of the first
    // mission's units (order 0). Order 6 waits unseen: the player's units see the lancer at once, which wakes its
    // group, and the woken lancer takes its next order, the same.
    m.units.push_back({"RUNNER WAITS", 2, 0xff, 7, 5, 5, 0, 2, 1, 3});
    m.units.push_back({"RUNNER ALERTS", 2, 0xff, 7, 0, 5, 0, 3, 255, 2});
    m.units.push_back({"RUNNER ADVANCES", 2, 0xff, 7, 2, 5, 0, 1, 0, 4});
    m.units.push_back({"RUNNER FOLLOWS", 2, 0xff, 7, 3, 5, 0, 7, 2, 5});
    m.units.push_back({"LANCER ADVANCES", 1, 0xff, 6, 2, 5, 0, 6, 0, 6, 6, 0});
    constexpr uint32_t kBastionCells[][2] = {{6, 5}, {6, 4}, {7, 4}, {6, 0}, {6, 1}, {7, 1}};
    for (uint8_t i = 0; i < std::size(kBastionCells); ++i)
        m.units.push_back({"BASTION " + std::to_string(i + 1), 3, 0xff, kBastionCells[i][0], kBastionCells[i][1], 6,
                           0, 0, 0, static_cast<uint8_t>(7 + i)});
    missions.push_back(std::move(m));

    // The computer's engaging orders, each unit of a group of its own. A runner makes for the units of group 9
    // (order 4), the bastion beside the south-east corner, which has no order of its own (order 11); another runner
    // makes for the ground of object kind 31 (order 5); the lancer advances on the free enemies and engages them
    // (order 8). Orders 5 and 8 wait unseen: the player's units see them at once, which wakes their groups, and
    // a woken unit takes its next order, the same.
    SyntheticMission e{kEngageOrdersMission, 2, ""};
    e.units = {{"LANCER ONE", 1, 0, 1, 1, 1}, {"RUNNER ONE", 2, 0, 1, 3, 1}, {"BASTION ONE", 3, 0, 0, 4, 2}};
    e.units.push_back({"RUNNER ESCORTS", 2, 0xff, 7, 0, 5, 0, 4, 9, 10});
    e.units.push_back({"RUNNER SEEKS", 2, 0xff, 7, 2, 5, 0, 5, 31, 11, 5, 31});
    e.units.push_back({"LANCER HUNTS", 1, 0xff, 5, 2, 5, 0, 8, 0, 12, 8, 0});
    e.units.push_back({"BASTION NINE", 3, 0xff, 6, 5, 6, 0, 11, 0, 9});
    missions.push_back(std::move(e));
    return missions;
}

}  // namespace whole_run
