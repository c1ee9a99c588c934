// The synthetic game's mission of scripted events: the skirmish "ridge", whose script plays the interpreter's
// commands and conditions and the event presenters its commands start, over the turns of a game against the
// computer. The script is built from lines; a command's keyword is a letter and its command number (see
// game_fixture_script.h), a condition's "c" and its number.
#include <initializer_list>
#include <string>
#include <vector>

#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

// The strike on the computer's bastion of cell (6, 4) (event 3, the struck cell in B and C) gates a block.
const std::vector<std::string> kOnStrike = {">c01 _A 3 ;", "&c01 _B 6 ;", "&c01 _C 4 ;"};

// A block of the strike's event that counts in mission counter 10 a condition that holds there.
std::vector<std::string> counted(std::initializer_list<std::string> conditions) {
    std::vector<std::string> block = kOnStrike;
    block.insert(block.end(), conditions);
    block.insert(block.end(), {"K44 10 1 ;", "*"});
    return block;
}

}  // namespace

std::vector<std::string> with_scripted_mission_definitions(std::vector<std::string> lines) {
    // The scout (class 3), which the strike's event makes: a type of the start-up script, which a saved game
    // that holds a scout finds defined when its load makes the units' 3D objects, before the mission's script
    // runs.
    lines.push_back("R77 10 \"SCOUT\" \"runner\" \"S\" 0 12 6 255 0 0 0 0 3 0 0 2 ;");
    // The ridge's action entry and item: the game defines a record once (a second definition of it is
    // reported) and clears those tables only at its start, so they are the start-up script's; the mission's read
    // gives the entry its texts.
    lines.push_back("R74 30 \"BLAST\" 1 3 100 2 1 0 0 0 0 1 0 0 255 3 0 0 30 ;");
    lines.push_back("R76 4 \"SUPPLY\" 1 2 3 4 5 6 7 8 9 \"S\" ;");
    return lines;
}

// The script's events: variable A names the event (1 the end of a turn with B the turn number, which the end of
// the first turn makes 2; 3 a strike with B and C the struck cell; 5 the end of a round; 6 the mission read).
// Mission counter 7 marks the strike's event done, 9 counts the strikes on the bastion, 8 the player's removals,
// 10 the conditions that held, 5 the commands that a jump passed over; counter 0 is the player's side's outcome
// (1 won, 2 lost). Each play sets counters 0, 5, 7, 8 and 9 as it begins (counters_set_as_play_begins, which
// marks it in counter 11); the game clears 10 at the mission's start.
std::string scripted_mission_script(const std::string& stem) {
    if (stem != kScriptedMission) return "";
    std::vector<std::string> lines = {
        "# the scripted events of the ridge",
        // The mission read: the definitions (a terrain type, the texts of the start-up script's action entry
        // 30, a text record, a string), a camera path, a sound table entry, the CD playlist, the progress
        // message, a line for the file list. A saved game's load reads the mission again and runs this after
        // it brought back the progress record, so the read leaves the mission counters as they are: the
        // mission's start sets them.
        ">c01 _A 6 ;",
        "Q73 5 1 2 3 \"MARSH\" ;",
        "R75 30 \"bla\" 30 \"#\" 0 0 ;",
        "T83 2 \"one\" \"two\" \"three\" \"four\" \"five\" \"six\" ;",
        "A01 30 \"RIDGE EVENTS\" ;",
        "C10 0 0 800 600 0 ;",
        "C10 0 1 200 200 600 ;",
        "C10 0 1 1400 200 600 ;",
        "S82 0 100 ;",
        "B09 \"2\" ;",
        "T84 1 ;",
        "N60 \"RIDGE\" \"ridge\" \"events\" ;",
        // The cells around the computer's runner (7, 1) lead on to the map's corner (0, 0): terrain 9 and
        // object kind 6 there, terrain 10 and the same kind at the corner. A unit that walks onto one of them
        // is carried to the corner, or removed when a unit holds the corner.
        "S81 6 0 9 ;", "S81 6 1 9 ;", "S81 7 0 9 ;", "S81 7 2 9 ;", "S81 6 2 9 ;",
        "Q71 6 0 6 ;", "Q71 6 1 6 ;", "Q71 7 0 6 ;", "Q71 7 2 6 ;", "Q71 6 2 6 ;",
        "S81 0 0 10 ;", "Q71 0 0 6 ;",
        "*",
    };
    auto add = [&](const std::vector<std::string>& block) { lines.insert(lines.end(), block.begin(), block.end()); };
    add(counters_set_as_play_begins({5, 7, 8, 9}));
    // The strike: variables, counters and random draws.
    add(kOnStrike);
    add({"P69 _F 5 ;", "V91 _F 2 ;", "P69 _G 3 ;", "V92 _F _G ;", "V93 _F 1 ;", "V94 _F _G ;", "Q70 _H 0 5 ;",
         "Q72 _I 6 ;", "E20 _J 0 ;", "E21 _K 0 0 0 7 5 ;", "E22 _L 0 ;", "G29 _M 0 0 0 7 5 ;", "F23 _N ;", "F24 _O ;",
         "F25 _P 6 4 ;", "F26 _Q 6 4 ;", "G27 _R 6 4 ;", "O62 ;", "L48 \"the events of the ridge\" ;", "K44 9 1 ;"});
    // Each condition, true here (F is 6, H a copy of F, B is 6, counter 9 is 1, the first turn, the bastion
    // of side 255 and group 0 on cell (6, 4), cell (2, 2) free).
    for (const char* condition : {"&c04 _F 6 ;", "&c07 _F 7 ;", "&c08 _F 5 ;", "&c05 _F _H ;", "&c02 _B 7 ;",
                                  "&c03 _B 5 ;", "&c09 9 1 ;", "&c06 1 1 ;", "&c10 255 6 4 ;", "&c11 2 2 ;",
                                  "&c14 0 6 4 ;"})
        add(counted({condition}));
    // A false condition or'ed with a true one, a false one inverted (the strike's conditions after them, as a
    // condition item changes the flag in the order of the items), then a jump over a command to a label.
    add({">c04 _F 7 ;", "|c04 _F 6 ;", "&c01 _A 3 ;", "&c01 _B 6 ;", "K44 10 1 ;", "*"});
    add({">c04 _F 7 ;", "^", "&c01 _A 3 ;", "&c01 _B 6 ;", "K44 10 1 ;", "*"});
    add(kOnStrike);
    add({"E19 \"past\" ;", "K44 5 1 ;", ":past ;"});
    // The camera: saved, above cell (2, 0), between cells (1, 1) and (6, 4), looking at (6, 4), a flight from the
    // map's west towards its middle, and back where it was.
    add({"S78 ;", "L51 2 0 4 ;", "L49 1 1 6 4 3 ;", "L50 6 4 ;", "L52 200 600 400 800 600 0 20 10 0 0 ;", "K46 ;"});
    // The cells: the far corner's object kind (3), terrain and height, random updates.
    add({"Q71 7 5 3 ;", "S81 7 5 2 ;", "T86 7 5 4 ;", "S80 0 0 0 8 6 10 ;"});
    // The presenters: a cell raised, an announcement (of cell (5, 3), which holds no entity: the game reports the
    // entity it does not find, and the effect at it), a cell lifted and let down, a block slid, a toggle line,
    // object turns, sweeps, a sinking object, sinking ground around a cell and of an object kind, a scout come
    // down from above, a unit flown in, falling objects. While they play, a scripted source of sparks (type 2,
    // slot 12) stands 1600 units above cell (7, 2): it sends up one spark in its first update (a burst of one,
    // later bursts one chance in 255). The sinking of the cells of object kind 3 sinks the far corner's cell, which the
    // presenters before it have taken out of that kind, given it again, and the scenery beside it.
    add({"B07 12 2 1400 400 100 1 255 0 ;", "N59 2 0 ;", "P67 5 3 4 ;", "C12 2 2 0 4 ;", "C12 2 2 1 4 ;",
         "O63 2 2 0 1 ;", "A05 5 0 0 1 2 3 ;",
         "A04 5 0 ;", "N57 5 0 ;", "N58 5 0 ;", "O61 5 0 ;", "U87 5 0 ;", "D18 5 0 1 ;", "U88 1 3 ;", "B08 2 0 ;",
         "D16 2 2 10 -1 ;", "Q71 7 5 3 ;", "D15 3 10 1 ;", "P66 3 0 30 10 ;", "G28 5 3 5 1 2 ;",
         "O65 1 1 3 2 3 1 \"stage5\" 60 ;", "*"});
    // The scout (type 10, class 3) on cell (3, 0), then removed with the entities around it; counter 8 counts
    // whether the player's side's tally holds a removal.
    add(counted({"&c13 255 3 0 ;"}));
    add(kOnStrike);
    add({"D17 3 0 ;", "*"});
    add(kOnStrike);
    add({"&c12 0 ;", "K44 8 1 ;", "*"});
    // The entities: one and several created, their bytes by group, and the entity pass; the rules: the cells
    // of kind 3 scanned, stepped and moved at random, a random cell event; the view, the text pages.
    // The last random move sets off the removal of the scenery at the cell the object moved to, and so does the
    // scan of the cells of kind 3; the removal takes the scenery only on a lucky draw (three in sixteen): the script
    // scans again and again, forty times, so that the scenery goes (and burns) in all but about one game in four
    // thousand.
    add(kOnStrike);
    add({"K45 255 1 \"SCOUT TWO\" 0 0 7 5 4 ;", "J43 255 1 \"PACK\" 0 0 5 5 0 ;", "U90 7 5 ;", "K47 4 1 ;",
         "M56 4 0 0 0 0 ;", "B06 -1 ;", "Q71 7 5 3 ;", "U89 3 3 1 ;", "G30 3 \"stage5\" ;", "M53 3 3 ;", "M54 3 3 ;",
         "M55 3 3 ;"});
    for (int scan = 0; scan < 40; ++scan) add({"U89 3 3 1 ;"});
    // Another spread gives the cells of kind 3 new scenery. The kind started at cell (7, 5), and the three random
    // moves and the spread have taken it four steps at most: the object turns on the cells of the map's south-east
    // block (columns 4 to 7, rows 2 to 5) find the new scenery wherever it stands, or the ridge's beacons beside
    // their cells, and turn it, with a burst part-way. The text pages' commands end a page that is not in use
    // (J40 1, which the game reports) before they open theirs.
    add({"G30 3 \"stage5\" ;"});
    for (int column = 4; column < 8; ++column)
        for (int row = 2; row < 6; ++row) add({"N57 " + std::to_string(column) + " " + std::to_string(row) + " ;"});
    add({"O64 0 0 8 6 1 1 ;", "S79 ;", "T85 0 ;", "D14 \"ridge\" ;",
         "A03 1 \"ridge\" 100 100 440 40 \"A\" \"1\" 0 ;", "J40 1 ;", "C11 0 0 \"ridge\" 100 100 440 40 \"A\" \"1\" 0 ;",
         "C13 ;", "A02 \"ridge\" 100 100 440 40 \"A\" \"1\" 0 ;", "P68 7 1 ;", "*"});
    // The end of the first turn (B is 2) without a strike on the bastion: lost. The end of the second (B is 3)
    // after one: won.
    add({">c01 _A 1 ;", "&c01 _B 2 ;", "&c09 9 0 ;", "P68 0 2 ;", "*"});
    add({">c01 _A 1 ;", "&c06 3 3 ;", "&c09 9 1 ;", "P68 0 1 ;", "*"});
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text + ".#END\r\n";
}

}  // namespace whole_run
