// The scenery mission: its units and the scenery objects its file stores in world table B.
#include "whole_run/synthetic_scenery_mission.h"

#include <algorithm>

#include "whole_run/synthetic_modules.h"
#include "whole_run/synthetic_yard.h"

namespace whole_run {
namespace {

constexpr size_t kWorldBlockSize = 724, kTableBSize = 66, kTableBCount = 0x28c;
// A table B record's fields: the engine object's model, radius and position, its angles, and the model's code.
constexpr size_t kModel = 0x08, kRadius = 0x0c, kX = 0x10, kY = 0x14, kZ = 0x18, kAngles = 0x20, kCode = 0x40;
constexpr uint32_t kBeacon = 1, kRadiusStored = 600;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

const std::vector<SyntheticScenery>& synthetic_scenery(const std::string& stem) {
    // Three beacons on the cells between the player's runner and the computer's lancer, the last one turned.
    static const std::vector<SyntheticScenery> objects = {
        {kBeacon, 3200 * 3 + 1600, 3200 * 1 + 1600, 1000, {0, 0, 0}},
        {kBeacon, 3200 * 3 + 1600, 3200 * 3 + 1600, 1200, {0, 0, 0}},
        {kBeacon, 3200 * 5 + 1600, 3200 * 2 + 1600, 600, {0, 0, 1024}},
        // A coded object beside the runner: its stored handle is stale (the cells' model), the load finds its
        // own model by its code (letter 'a', number 7).
        {0, 3200 * 2 + 1600, 3200 * 4 + 1600, 900, {0, 0, 0}, {'a', 7}},
    };
    // The yard's plinth on cell (0, 5), which the yard's script sinks (a model of the yard's set, kept by its
    // handle).
    static const std::vector<SyntheticScenery> yard = {
        {static_cast<uint32_t>(std::find(yard_model_names().begin(), yard_model_names().end(), "plinth") -
                               yard_model_names().begin()),
         0, 3200 * 5, 200, {0, 0, 0}},
    };
    // The ridge's scenery, where its script's presenters act: beside the placed object of cell (5, 0), which
    // three object turns turn, and of each cell of the map's south-east block (columns 4 to 7, rows 2 to 5),
    // whose objects the script turns one by one and where the cells of object kind 3 (which it sinks, spreads and
    // moves at random) stand. Each beacon stands 160 units on from its cell's corner, the point where the sinking
    // of a kind's cells looks for the scenery.
    static const std::vector<SyntheticScenery> ridge = [] {
        std::vector<SyntheticScenery> beacons;
        auto beacon = [&](uint32_t x, uint32_t y) {
            beacons.push_back({kBeacon, static_cast<int32_t>(SyntheticMap::kCellSize * x + 160),
                               static_cast<int32_t>(SyntheticMap::kCellSize * y + 160),
                               static_cast<int32_t>(synthetic_map().height_at(x, y)), {0, 0, 0}});
        };
        beacon(5, 0);
        for (uint32_t x = 4; x < 8; ++x)
            for (uint32_t y = 2; y < 6; ++y) beacon(x, y);
        return beacons;
    }();
    static const std::vector<SyntheticScenery> none;
    return stem == kSceneryMission ? objects : stem == kYardMission ? yard : stem == kScriptedMission ? ridge : none;
}

std::vector<SyntheticMission> with_scenery_mission(std::vector<SyntheticMission> missions) {
    missions.push_back({kSceneryMission, 2, "", 0,
                        {{"RUNNER ONE", 2, 0, 1, 3, 1}, {"LANCER TWO", 1, 0xff, 6, 2, 5}}});
    return missions;
}

void put_scenery(std::vector<uint8_t>& file, size_t world_at, const std::string& stem) {
    const std::vector<SyntheticScenery>& objects = synthetic_scenery(stem);
    put32(file, world_at + kTableBCount, static_cast<uint32_t>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        const SyntheticScenery& s = objects[i];
        const size_t r = world_at + kWorldBlockSize + kTableBSize * i;
        put32(file, r + kModel, s.model);
        put32(file, r + kRadius, kRadiusStored);
        put32(file, r + kX, static_cast<uint32_t>(s.x));
        put32(file, r + kY, static_cast<uint32_t>(s.y));
        put32(file, r + kZ, static_cast<uint32_t>(s.z));
        for (size_t a = 0; a < 3; ++a) {
            file[r + kAngles + 2 * a] = uint8_t(s.angles[a]);
            file[r + kAngles + 2 * a + 1] = uint8_t(s.angles[a] >> 8);
        }
        file[r + kCode] = s.code[0];
        file[r + kCode + 1] = s.code[1];
    }
}

}  // namespace whole_run
