// The synthetic game's missions whose computer units stand under the standing orders of each kind.
#pragma once

#include <vector>

#include "whole_run/synthetic_game.h"

namespace whole_run {

// The mission of the computer's orders (kind 2, off the mission list): the player's lancer, runner and bastion
// where the first mission has them, and the computer's units each under another standing order.
inline constexpr const char* kOrdersMission = "orders";

// The mission of the computer's engaging orders (kind 2, off the mission list): the player's units as in the
// mission of the computer's orders, and the computer's units under the orders that engage a group, a kind of
// ground and free enemies.
inline constexpr const char* kEngageOrdersMission = "engage";

// The missions with the missions of the computer's orders added.
std::vector<SyntheticMission> with_order_missions(std::vector<SyntheticMission> missions);

}  // namespace whole_run
