// The synthetic game's mission files (data directory 9) and their scripts: whole missions of our own in the
// game's file layout. A mission file is its header, the map's cells, the 200 entity records, the world globals,
// table B's and table D's stored records.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "whole_run/synthetic_modules.h"
#include "whole_run/synthetic_order_missions.h"
#include "whole_run/synthetic_rule_missions.h"
#include "whole_run/synthetic_model_mission.h"
#include "whole_run/synthetic_scenery_mission.h"
#include "whole_run/synthetic_unit_kinds.h"
#include "whole_run/synthetic_yard.h"

namespace whole_run {
namespace {

constexpr size_t kHeaderSize = kMissionHeaderSize, kCellSize = 23, kEntitySize = 91, kEntityCount = 200;
constexpr size_t kWorldBlockSize = 724, kTableBSize = 66, kTableBStored = 150, kTableDSize = 70, kTableDStored = 2500;
// The header's fields.
constexpr size_t kNextMission = 0, kScriptName = 0x105, kSideStartPoints = 0x20a, kOptionA = 0x21a, kOptionB = 0x21e,
                 kMissionKind = 0x222, kMissionNumber = 0x223, kCameraHeightLimit = 0x224, kSceneName = 0x244, kResourceSet = 0x349,
                 kScriptBlock = 0x353, kMapHeight = 0x357, kMapWidth = 0x35b, kMusicTrack = 0x35f;
// A map cell's fields.
constexpr size_t kCellMark = 0, kCellHeight = 1, kCellObject = 5, kCellEntity = 7, kCellX = 9, kCellY = 10, kCellObjectByte = 11,
                 kCellModelAState = 16, kCellModelBState = 19, kCellModelSlots[3] = {15, 17, 20};
// The world globals' counts (from the block's start), and a stored table D record's fields.
constexpr size_t kTableDCount = 0x288;
constexpr size_t kObjectModel = 0x08, kObjectX = 0x10, kObjectY = 0x14, kObjectZ = 0x18, kObjectPlaced = 0x40,
                 kObjectCellX = 0x44, kObjectCellY = 0x45;
// The engine model of every cell's object: the first model of the resource database.
constexpr uint32_t kCellModel = 0;
// An entity record's fields.
constexpr size_t kEntityName = 0, kEntityPoints = 21, kEntityStrength = 22, kEntityX = 66, kEntityY = 67,
                 kEntityIndex = 68, kEntitySide = 69, kEntityDirection = 70, kEntityType = 76, kEntityRank = 77,
                 kEntityAction = 63, kEntityMode = 71, kEntityParam = 72, kEntityNextMode = 73,
                 kEntityNextParam = 74, kEntityGroup = 78, kEntityItems = 33;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put_text(std::vector<uint8_t>& b, size_t at, std::string_view text) {
    for (char c : text) b[at++] = static_cast<uint8_t>(c);
}

// The action entry of each unit type's units (the start-up script's entries 3, 7 and 11); the other types'
// units have none unless the mission names one.
constexpr uint8_t kActionEntryOfType[4] = {0, 3, 7, 11};

// The items of a unit: one that holds two points back for the unit panel's refund, once a mission, and one that
// restores a point of strength with each use of the panel's restoration.
constexpr uint8_t kReserveKit = 4, kRestorationKit = 15;

// The campaign map's size: the unit screen's map page looks at its middle, world point (56800, 56800).
constexpr uint32_t kCampaignMapSize = 36, kCampaignPlace = 17;

// A whole mission file on the map of synthetic_map(), or on a campaign's larger map with the same heights.
std::vector<uint8_t> mission_file(const SyntheticMission& m) {
    SyntheticMap map = synthetic_map();
    if (!m.map_codes.empty()) map.width = map.height = kCampaignMapSize;
    const size_t cells = map.width * map.height;
    std::vector<uint8_t> b(kHeaderSize + kCellSize * cells + kEntitySize * kEntityCount + kWorldBlockSize +
                               kTableBSize * kTableBStored + kTableDSize * kTableDStored,
                           0);
    put_text(b, kNextMission, m.next);
    put_text(b, kScriptName, m.stem);
    for (uint32_t side = 0; side < 4; ++side) put32(b, kSideStartPoints + 4 * side, 1000 + 500 * side);
    put32(b, kOptionA, 4);
    put32(b, kOptionB, 2);
    b[kMissionKind] = m.kind;
    b[kMissionNumber] = m.number;
    put32(b, kCameraHeightLimit, 19200);
    put_text(b, kSceneName, !m.scene.empty() ? m.scene : !m.map_codes.empty() ? "camp" : "scene");
    put_text(b, kResourceSet, m.resource_set.empty() ? "syn" : m.resource_set);
    put32(b, kScriptBlock, 0xFFFFFFFFu);
    put32(b, kMapHeight, map.height);
    put32(b, kMapWidth, map.width);
    b[kMusicTrack] = 0x61;

    // The cells, row by row, as the game lays a fresh map: each its own placed object (table D record n).
    const size_t cells_at = kHeaderSize, world_at = cells_at + kCellSize * cells + kEntitySize * kEntityCount;
    const size_t table_d_at = world_at + kWorldBlockSize + kTableBSize * kTableBStored;
    for (uint32_t y = 0; y < map.height; ++y) {
        for (uint32_t x = 0; x < map.width; ++x) {
            const uint32_t n = y * map.width + x;
            const size_t c = cells_at + kCellSize * n;
            const uint32_t height = map.height_at(x, y) + SyntheticMission::rise_at(m.raised_cells, x, y);
            b[c + kCellMark] = 1;
            put32(b, c + kCellHeight, height);
            put16(b, c + kCellObject, static_cast<uint16_t>(n));
            put16(b, c + kCellEntity, 0xffff);
            b[c + kCellX] = static_cast<uint8_t>(x);
            b[c + kCellY] = static_cast<uint8_t>(y);
            b[c + kCellModelAState] = 0xff;
            b[c + kCellModelBState] = 0xff;
            for (size_t slot : kCellModelSlots) b[c + slot] = 0xff;
            const size_t d = table_d_at + kTableDSize * n;
            put32(b, d + kObjectModel, kCellModel);
            put32(b, d + kObjectX, SyntheticMap::kCellSize * x);
            put32(b, d + kObjectY, SyntheticMap::kCellSize * y);
            put32(b, d + kObjectZ, height);
            put32(b, d + kObjectPlaced, 1);
            b[d + kObjectCellX] = static_cast<uint8_t>(x);
            b[d + kObjectCellY] = static_cast<uint8_t>(y);
        }
    }
    put32(b, world_at + kTableDCount, static_cast<uint32_t>(cells));
    put_scenery(b, world_at, m.stem);

    // The units, each on its cell, which names it.
    const size_t entities_at = cells_at + kCellSize * cells;
    if (!m.map_codes.empty()) {
        // A campaign's map names its places on its island, the first in the middle: the kind of a place's
        // object is the code of the mission it leads to.
        for (size_t i = 0; i < m.map_codes.size(); ++i)
            b[cells_at + kCellSize * (kCampaignPlace * map.width + kCampaignPlace + i) + kCellObjectByte] =
                m.map_codes[i];
        for (size_t i = 0; i < m.north_codes.size(); ++i)
            b[cells_at + kCellSize * ((kCampaignPlace - 2) * map.width + kCampaignPlace + i) + kCellObjectByte] =
                m.north_codes[i];
        return b;
    }
    const std::vector<SyntheticUnit>& units = m.units.empty() ? synthetic_units() : m.units;
    // A mission for two sides gives each side its zone, whose cells the unit screen counts as the side's unit
    // limit: the first side the two western columns (object kind 1), the second the two eastern ones (kind 2).
    if (std::any_of(units.begin(), units.end(), [](const SyntheticUnit& u) { return u.side == 1; })) {
        for (uint32_t y = 0; y < map.height; ++y) {
            for (uint32_t x : {0u, 1u, map.width - 2, map.width - 1})
                b[cells_at + kCellSize * (y * map.width + x) + kCellObjectByte] = x < 2 ? 1 : 2;
        }
    }
    for (size_t i = 0; i < units.size(); ++i) {
        const SyntheticUnit& u = units[i];
        const size_t e = entities_at + kEntitySize * i;
        put_text(b, e + kEntityName, u.name);
        b[e + kEntityPoints] = 1;
        b[e + kEntityStrength] = 1;  // in use; the load sets the full values of its type
        b[e + kEntityX] = static_cast<uint8_t>(u.x);
        b[e + kEntityY] = static_cast<uint8_t>(u.y);
        b[e + kEntityIndex] = static_cast<uint8_t>(i);
        b[e + kEntitySide] = u.side;
        b[e + kEntityDirection] = u.direction;
        b[e + kEntityType] = u.type;
        b[e + kEntityRank] = 1;
        b[e + kEntityAction] = u.action != 0                       ? u.action
                               : u.type < std::size(kActionEntryOfType) ? kActionEntryOfType[u.type]
                                                                       : 0;
        b[e + kEntityMode] = u.mode;
        b[e + kEntityParam] = u.param;
        b[e + kEntityGroup] = u.group;
        b[e + kEntityNextMode] = u.next_mode;
        b[e + kEntityNextParam] = u.next_param;
        for (uint8_t item : u.items) b[e + kEntityItems + item] = 1;
        put16(b, cells_at + kCellSize * (u.y * map.width + u.x) + kCellEntity, static_cast<uint16_t>(i));
    }
    return b;
}

// The object kind that marks a mission's goal as reached, on the map's far corner.
constexpr uint32_t kGoalMark = 200;

// A mission script, run with variable A naming the event (1 the end of a turn with B the turn number, 3 a strike
// with B and C the struck cell, 5 a new round, 6 the mission read). The read clears the player's outcome code
// (outcome_cleared_when_read: also when a saved game brings the mission back, as the code of a mission with a goal
// comes back as below). When the bastion on cell (6, 4) is struck the mission's text page A1 opens (command A02:
// the text's name, the page's box, the section's two letters, the style) and the camera looks at the struck cell
// (L50, the cell); at the end of the second turn (the turn counter is then 3) the player's side has won (P68 sets
// the side's outcome code: 1 gives the state of a won side).
std::string mission_script(const SyntheticMission& m) {
    std::vector<std::string> lines = {"# the script of mission " + m.stem};
    const std::vector<std::string> read = outcome_cleared_when_read();
    lines.insert(lines.end(), read.begin(), read.end());
    lines.insert(lines.end(), {
        ">c01 _A 3 ;",
        "&c01 _B 6 ;",
        "&c01 _C 4 ;",
        "A02 \"" + m.stem + "\" 100 100 440 40 \"A\" \"1\" 0 ;",
        "L50 6 4 ;",
        "*",
        ">c01 _A 1 ;",
        "&c01 _B 3 ;",
        "P68 0 1 ;",
        "*",
    });
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // The mission read (A 6) lays out its camera path 0: the look-at point (C10 mode 0), then each point (mode 1).
    if (!m.camera_path.empty()) {
        text += ">c01 _A 6 ;\r\n";
        for (size_t i = 0; i < m.camera_path.size(); ++i) {
            const SyntheticMission::PathPoint& p = m.camera_path[i];
            text += "C10 0 " + std::to_string(i == 0 ? 0 : 1) + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
                    " " + std::to_string(p.z) + " ;\r\n";
        }
        text += "*\r\n";
    }
    // The event's variables (A, B, C) are the game's, which condition c01 compares; what the script's commands
    // count and read (E20, F25) goes into the script's own variables, which condition c04 compares and every run
    // of the script starts afresh.
    // The loss: at the end of a round (A 5), variable D counts the player's units (command E20, side 0); none
    // left gives the player's side the outcome of a lost mission (P68 0 2: the state of a side that lost).
    // The goal: the outcome codes are the campaign's, kept from one mission to the next, and cleared when a
    // mission is read (above). A strike on the goal cell (A 3, the struck cell in B and C) gives the player's side
    // the outcome code 3, the state of a side that won, whose result page offers to continue with the next
    // mission. The strike also marks the map's far corner (its object kind, command Q71, which a saved game
    // keeps), and every end of a turn after the round's script (A 1, reading the kind with F25) gives the won
    // outcome again while the mark stands, over the code that the read cleared and the loss of the player's last
    // unit that the round's end may have given.
    if (m.goal_x >= 0) {
        const std::string goal[] = {
            ">c01 _A 3 ;", "&c01 _B " + std::to_string(m.goal_x) + " ;", "&c01 _C " + std::to_string(m.goal_y) + " ;",
            "P68 0 3 ;",   "Q71 7 5 " + std::to_string(kGoalMark) + " ;",   "*",
            ">c01 _A 1 ;", "F25 _E 7 5 ;",  "*",
            ">c01 _A 1 ;", "&c04 _E " + std::to_string(kGoalMark) + " ;", "P68 0 3 ;", "*",
        };
        for (const std::string& line : goal) text += line + "\r\n";
    }
    if (m.lost_without_units) {
        for (const char* event : {"5"}) {
            for (const std::string& line : {std::string(">c01 _A ") + event + " ;", std::string("E20 _D 0 ;"), std::string("*"),
                                           std::string(">c01 _A ") + event + " ;", std::string("&c04 _D 0 ;"),
                                           std::string("P68 0 2 ;"), std::string("*")})
                text += line + "\r\n";
        }
    }
    return text + ".#END\r\n";
}

}  // namespace

std::vector<std::string> outcome_cleared_when_read() { return {">c01 _A 6 ;", "P68 0 0 ;", "*"}; }

std::vector<std::string> counters_set_as_play_begins(std::initializer_list<int> counters) {
    constexpr int kPlaySet = 11;
    std::vector<std::string> lines = {">c09 " + std::to_string(kPlaySet) + " 0 ;", "P68 0 0 ;"};
    for (int counter : counters) lines.push_back("P68 " + std::to_string(counter) + " 0 ;");
    lines.insert(lines.end(), {"P68 " + std::to_string(kPlaySet) + " 1 ;", "*"});
    return lines;
}

const SyntheticMap& synthetic_map() {
    static const SyntheticMap map;
    return map;
}

uint32_t SyntheticMap::height_at(uint32_t x, uint32_t y) const {
    // A ridge across the middle of the map and a rise towards its far corner.
    const uint32_t ridge = (x == 3 || x == 4) ? 800 : 0;
    return ridge + 200 * ((x + y) / 4);
}

const std::vector<SyntheticUnit>& synthetic_units() {
    // The player's side 0 and, in a game against the computer, the neutral side that the computer plays.
    static const std::vector<SyntheticUnit> units = {
        {"LANCER ONE", 1, 0, 1, 1, 1},   {"RUNNER ONE", 2, 0, 1, 3, 1},   {"BASTION ONE", 3, 0, 0, 4, 2},
        {"LANCER TWO", 1, 0xff, 6, 2, 5}, {"RUNNER TWO", 2, 0xff, 7, 1, 5}, {"BASTION TWO", 3, 0xff, 6, 4, 6},
    };
    return units;
}

const std::vector<SyntheticMission>& synthetic_missions() {
    // Kinds 1 and 5 are offered to a game of kind 3 with one side (rule A of the synthetic executable's table);
    // kind 2 is not. Names of the form "_C_nnn" take their titles from string table 4.
    // The battles of the units' kinds (synthetic_unit_kinds.cpp), the missions of the computer's orders
    // (synthetic_order_missions.cpp), those of the rules' events (synthetic_rule_missions.cpp) and the scenery
    // mission (synthetic_scenery_mission.cpp) and the striders' mission (synthetic_model_mission.cpp) follow.
    static const std::vector<SyntheticMission> missions =
        with_yard_mission(with_model_mission(with_scenery_mission(with_rule_missions(with_order_missions(with_unit_kind_missions({
        // The first mission of the list names its follower, as a mission of the game does; the second names
        // none (a run made for the result screen's continue over an empty name plays it).
        {.stem = "_C_101", .kind = 1, .title = "Harbour raid", .next = "_C_102"}, {"_C_102", 5, "Twin bridges"},
        // The mission that a game of two sides at one machine is offered: each side has its lancer, runner and
        // bastion.
        {"_C_103", 2, "Night convoy", 0,
         {{"LANCER ONE", 1, 0, 1, 1, 1}, {"RUNNER ONE", 2, 0, 1, 3, 1}, {"BASTION ONE", 3, 0, 0, 4, 2},
          {"LANCER TWO", 1, 1, 6, 2, 5}, {"RUNNER TWO", 2, 1, 7, 1, 5}, {"BASTION TWO", 3, 1, 6, 4, 6}}},
        {"ridge", 1, ""},
        // The add-on's first mission, where a new game begins: the player's one runner before the computer's
        // lancers and bastion (a mission of kind 1, which a game against the computer offers as well). A strike
        // on the lancer of cell (4, 2) wins it; the add-on's second mission follows.
        {"addon01", 1, "", 2, {{"RUNNER SOLO", 2, 0, 2, 2, 1}, {"LANCER EAST", 1, 0xff, 4, 2, 5},
                            {"LANCER WEST", 1, 0xff, 4, 3, 5}, {"BASTION EAST", 3, 0xff, 6, 3, 6}}, {}, true,
         "addon02", 4, 2},
        // The add-on campaign's second and third missions, chained by their next-mission fields (kind 2 keeps
        // them off the list of a game against the computer). The second is mission number 3, whose unit screen
        // opens on the campaign's map; the third, number 180, opens the unit screen on its end page.
        // The second holds the computer's outposts within reach of the runner's rifle: a decoy south of it and
        // a sentry west of it; the runner carries a reserve and a restoration kit.
        {"addon02", 2, "", 3, {{"RUNNER SOLO", 2, 0, 2, 2, 1, 0, 0, 0, 0, 0, 0, {kReserveKit, kRestorationKit}},
                               {"LANCER EAST", 1, 0xff, 4, 2, 5},
                               {"DECOY SOUTH", 40, 0xff, 2, 4, 6}, {"SENTRY WEST", 41, 0xff, 0, 2, 2}}, {}, true,
         "addon03", 4, 2},
        {"addon03", 2, "", 180, {{"RUNNER SOLO", 2, 0, 2, 2, 1}, {"LANCER EAST", 1, 0xff, 4, 2, 5}}, {}, true},
        // A side mission of the add-on campaign (number 4), offered beside its second by the map's place of code
        // 54, and the mission that follows it, number 255, whose unit screen plays the campaign's final scene.
        {"addon04", 2, "", 4, {{"RUNNER SOLO", 2, 0, 2, 2, 1}, {"LANCER EAST", 1, 0xff, 4, 2, 5}}, {}, true,
         "addon05", 4, 2},
        {"addon05", 2, "", 255, {{"RUNNER SOLO", 2, 0, 2, 2, 1}, {"LANCER EAST", 1, 0xff, 4, 2, 5}}, {}, true},
        // The add-on campaign's map (the unit screen's map page), whose places lead to mission code 52, the
        // add-on's first mission, code 53, its second, and code 54, its side mission, four cells east of the
        // second's place so that the view's middle still picks the second; two rows north codes 4 and 11, model
        // scenes of the mission steps (synthetic_step_scenes.cpp). The first belongs to object set 2, that of
        // mission number 2, the others to set 3. Its kind 2 keeps it off the list of a game against the computer.
        {"addmap", 2, "", 0, {}, {52, 53, 0, 0, 0, 54}, false, "", -1, -1, {4, 11}},
        // The base game's first mission, where its new campaign begins: mission number 1, whose unit screen
        // opens on the campaign's opening scene, and the base campaign's map, which the map page shows after it;
        // the map's places (kinds of object set 1) lead to code 10, a presentation of the mission steps that
        // flies over a mission and opens the roster page, and codes 51 and 1, model scenes of the mission steps,
        // with codes 58 and 55 two rows north, scenes of the steps that object sets 5 and 6 mark (the scenes of
        // codes 1, 58 and 55: synthetic_step_scenes.cpp). Their kind 2 keeps them off the list of a game against
        // the computer.
        {"base01", 2, "", 1},
        {"basemap", 2, "", 0, {}, {10, 51, 0, 0, 0, 1}, false, "", -1, -1, {58, 55}},
        // The mission that the second presentation flies over: the player's runner and bastion on its map, and
        // its camera path from above the map's west edge eastwards along its second row of cells, looking at the
        // middle of the map.
        {.stem = "fly2", .kind = 2, .title = "",
         .units = {{"RUNNER FLY", 2, 0, 2, 2, 1}, {"BASTION FLY", 3, 0, 5, 3, 6}},
         .camera_path = {{800, 600, 0}, {200, 300, 600}, {1400, 300, 600}}},
    }))))));
    return missions;
}

void add_mission_files(SyntheticGame& game) {
    for (const SyntheticMission& m : synthetic_missions()) {
        game.add_file("dir9/" + m.stem + ".msn", mission_file(m));
        std::string scripted = scripted_mission_script(m.stem);
        if (scripted.empty()) scripted = rule_mission_script(m.stem);
        if (scripted.empty()) scripted = yard_mission_script(m.stem);
        if (scripted.empty()) scripted = mission_script(m);
        game.add_file("dir9/" + m.stem + ".scr", scripted);
        add_action_sounds(game, scripted);
    }
}

}  // namespace whole_run
