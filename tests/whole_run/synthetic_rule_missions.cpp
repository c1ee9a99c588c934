// The missions of the rules' own events.
#include "whole_run/synthetic_rule_missions.h"

#include <utility>

#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

// The timed charge: the side and type that the computer's sequence counts down each round (strength 1 goes off).
constexpr uint8_t kTimedSide = 0xfc, kTimedType = 31;
// The crate that a unit pushes (types 30 and 32 to 35 may be pushed), on the same side as the charge; the worker.
constexpr uint8_t kCrateType = 32, kWorkerType = 33;
// The leaper: a type of class 15, whose units may leap up to seven cells beyond their walk.
constexpr uint8_t kLeaperType = 36;
// The player's side, the computer's.
constexpr uint8_t kPlayer = 0, kComputer = 0xff;
// The types: the lancer, runner and bastion of the start-up script.
constexpr uint8_t kLancer = 1, kRunner = 2, kBastion = 3;
// The map's directions.
constexpr uint8_t kWest = 0, kEast = 2;

// A script's text: its title line, the lines by which each play is judged by itself (synthetic_modules.h), its
// other lines.
std::string text_of(const std::vector<std::string>& judged, const std::vector<std::string>& lines) {
    std::string text = lines.front() + "\r\n";
    for (const std::string& line : judged) text += line + "\r\n";
    for (size_t i = 1; i < lines.size(); ++i) text += lines[i] + "\r\n";
    return text + ".#END\r\n";
}

}  // namespace

std::vector<std::string> with_rule_mission_definitions(std::vector<std::string> lines) {
    // The charge: no points, strength 1, class 12 (its blast passes on to its neighbours), kind 2 (it stays on the
    // map though its side takes no part in the game). The crate: no points, strength 5, kind 2; a unit pushes it.
    // The worker: one point, so that each of the player's workers acts once a turn.
    const std::string timed = std::to_string(kTimedType), crate = std::to_string(kCrateType),
                      worker = std::to_string(kWorkerType);
    lines.push_back("R77 " + timed + " \"CHARGE\" \"bastion\" \"T\" 0 0 1 255 0 0 0 12 2 0 0 10 ;");
    lines.push_back("R77 " + crate + " \"CRATE\" \"bastion\" \"X\" 0 0 5 255 0 0 0 0 2 0 0 10 ;");
    lines.push_back("R77 " + worker + " \"WORKER\" \"runner\" \"W\" 0 1 10 255 0 0 0 0 0 0 0 2 ;");
    lines.push_back("R77 " + std::to_string(kLeaperType) + " \"LEAPER\" \"lancer\" \"J\" 0 4 10 255 0 0 0 15 0 0 0 20 ;");
    return lines;
}

std::vector<SyntheticMission> with_rule_missions(std::vector<SyntheticMission> missions) {
    SyntheticMission charge{kChargeMission, 2, ""};
    charge.units = {
        // The player's two runners in the south-west, where the script lays the charge beside them.
        {"RUNNER WEST", kRunner, kPlayer, 2, 4, 1},
        {"RUNNER EAST", kRunner, kPlayer, 3, 4, 1},
        // The player's lancer holds the map's corner, where the cells around the computer's runner lead.
        {"LANCER CORNER", kLancer, kPlayer, 0, 0, 1},
        {"RUNNER AWAY", kRunner, kComputer, 7, 1, 5},
        {"BASTION AWAY", kBastion, kComputer, 6, 4, 6},
        // The computer's leaper in the far corner, with the cannon's entry.
        {"LEAPER AWAY", kLeaperType, kComputer, 7, 5, 5, 3},
        // The charge on cell (2, 5), beside the runners: a unit of the mission's file, not one its script makes
        // when the mission is read, which a saved game's load would make a second time.
        {"CHARGE", kTimedType, kTimedSide, 2, 5, kEast},
    };
    missions.push_back(std::move(charge));

    // The works: the player's workers on the ridge (column 3) face west, those east of it (column 4) face east;
    // each uses what lies on the cell it faces.
    SyntheticMission works{kWorksMission, 2, ""};
    works.units = {
        {"WORKER PUSH", kWorkerType, kPlayer, 3, 0, kWest},
        {"WORKER MINE", kWorkerType, kPlayer, 3, 1, kWest},
        {"WORKER LIFT", kWorkerType, kPlayer, 3, 2, kWest},
        {"WORKER PLANT", kWorkerType, kPlayer, 3, 3, kWest},
        {"WORKER GUARD", kWorkerType, kPlayer, 3, 4, kWest},
        {"WORKER COUNT", kWorkerType, kPlayer, 3, 5, kWest},
        {"WORKER DROP", kWorkerType, kPlayer, 4, 3, kEast},
        {"WORKER SLIDE", kWorkerType, kPlayer, 4, 4, kEast},
        {"WORKER CLEAR", kWorkerType, kPlayer, 4, 5, kEast},
        {"CRATE ONE", kCrateType, kTimedSide, 2, 0, 0},
        {"CRATE TWO", kCrateType, kTimedSide, 2, 1, 0},
        {"BASTION AWAY", kBastion, kComputer, 7, 0, 6},
    };
    missions.push_back(std::move(works));

    // The spring: the player's worker stands on the spring, which its script lays when the mission is read; the
    // player's runner and the computer's bastion stand on the plain ground.
    SyntheticMission spring{kSpringMission, 2, ""};
    spring.units = {
        {"WORKER SPRING", kWorkerType, kPlayer, 2, 2, kEast},
        {"RUNNER DRY", kRunner, kPlayer, 1, 4, kEast},
        {"BASTION AWAY", kBastion, kComputer, 7, 0, 6},
    };
    missions.push_back(std::move(spring));
    return missions;
}

// The mission's read (A 6) runs again when a saved game is loaded, after the load brought back the progress
// record: it lays only what it finds as it was (the map's terrain and object kinds before the play changes
// them) and leaves the mission counters alone, which count what the game did so far: each play sets the outcome
// code and the mark of what its first end of a turn lays as it begins.
std::string rule_mission_script(const std::string& stem) {
    if (stem == kWorksMission)
        return text_of(counters_set_as_play_begins({6}), {
            "# the works",
            ">c01 _A 6 ;",
            // A bog in the map's corner (terrain 7 of class 3: what is pushed into it sinks) and the objects the
            // workers use: kinds 24 and 25 (a cell lifted and let down), 26 (a model placed), 19 (protection), 13
            // (the progress counter) and 27. Counter 6 marks the mines laid.
            "Q73 7 3 1 0 \"BOG\" ;", "S81 0 0 7 ;",
            "Q71 2 2 24 ;", "Q71 2 3 26 ;", "Q71 2 4 19 ;", "Q71 2 5 13 ;", "Q71 5 3 25 ;", "Q71 5 4 27 ;",
            "*",
            // The first end of a turn lays the mines (cell models of state 2, which the mission's load would
            // clear) on cells (1, 1) and (5, 5).
            ">c01 _A 1 ;", "&c09 6 0 ;", "O64 1 1 1 1 0 0 ;", "O64 5 5 1 1 0 0 ;", "K44 6 1 ;",
            // It also sets up five scripted effect sources (slots 0 to 4) above the cells of the east edge, in
            // script units (a cell is 200), one of each type that spawns a lasting model: types 5, 1, 2, 3 and 4
            // (kinds 42, 41, 54, 55 and 57). From then on they send up their sparks in every update.
            "B07 0 5 1400 0 100 0 0 1 ;", "B07 1 1 1400 200 100 0 0 1 ;", "B07 2 2 1400 400 100 0 0 1 ;",
            "B07 3 3 1400 600 100 0 0 1 ;", "B07 4 4 1400 800 100 0 0 1 ;",
            "*",
        });
    if (stem == kSpringMission)
        return text_of(outcome_cleared_when_read(), {
            "# the spring",
            // Terrain 8 of class 6, a spring: each start of the mission screen refreshes the acting side's units
            // that stand on it.
            ">c01 _A 6 ;",
            "Q73 8 6 1 0 \"SPRING\" ;", "S81 2 2 8 ;",
            "*",
        });
    if (stem != kChargeMission) return "";
    return text_of(counters_set_as_play_begins({6}), {
        "# the rules' events",
        ">c01 _A 6 ;",
        // The cells around the computer's runner (7, 1) lead to the map's corner (0, 0): terrain 9 and object
        // kind 6 there, terrain 10 and the same kind at the corner.
        "S81 6 0 9 ;", "S81 6 1 9 ;", "S81 7 0 9 ;", "S81 7 2 9 ;", "S81 6 2 9 ;",
        "Q71 6 0 6 ;", "Q71 6 1 6 ;", "Q71 7 0 6 ;", "Q71 7 2 6 ;", "Q71 6 2 6 ;",
        "S81 0 0 10 ;", "Q71 0 0 6 ;",
        "*",
        // The first end of a turn lays a link-B cell model of kind 2 on cell (1, 2), of height 0 (one try on the
        // one cell of the area); counter 6 marks it laid. It also sets the effects' level to the middle one (2),
        // at which a unit of a side that is removed burns with a single sprite.
        ">c01 _A 1 ;", "&c09 6 0 ;", "S80 1 2 0 1 1 1 ;", "T85 2 ;", "K44 6 1 ;",
        "*",
        // The loss: the end of the player's own turn (A 1 with the side that ended it, C, 0) counts the player's
        // units into variable D; none left gives the player's side the outcome of a lost mission (P68 0 2). The
        // computer's round may leave the side without units; the mission screen then says that the side is out,
        // and the end of that turn ends the mission. Without it the game turns would follow one another for the
        // computer's side alone, since a side that is out no longer moves.
        ">c01 _A 1 ;", "&c01 _C 0 ;", "E20 _D 0 ;", "*",
        ">c01 _A 1 ;", "&c01 _C 0 ;", "&c04 _D 0 ;", "P68 0 2 ;", "*",
    });
}

}  // namespace whole_run
