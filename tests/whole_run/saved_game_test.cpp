// Saved games on the synthetic game, driven through the game's own screens: a save from the mission screen with
// a typed name, a turn played on and the slot loaded again; a save, a new start of the program and the load from
// the main menu; saved-game files cut short, of a wrong size or of garbage. The game's records are compared byte
// for byte as the automation dumps them from guest memory and as the saved-game file holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "support/checked_files.h"
#include "support/own_mounts.h"
#include "whole_run/synthetic_game.h"
#include "whole_run/synthetic_modules.h"
#include "whole_run/synthetic_rule_missions.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The records a saved game holds, where the game keeps them: (name, address or "@word" holding it, length).
struct Record {
    const char* name;
    const char* where;
    uint32_t length;
};
// The map of every synthetic mission has 8 x 6 cells of 23 bytes; the entity table holds 200 records of 91.
constexpr uint32_t kCells = 8 * 6, kCellBytes = 23 * kCells;
constexpr Record kRecords[] = {
    {"progress", "509d18", 720},    {"turn", "5229d0", 1100},      {"store", "51f2a0", 5460},
    {"entities", "@5229c4", 18200}, {"cells", "@4feb6c", kCellBytes}, {"world", "4fa528", 724},
    {"script", "50b850", 109},      {"box", "512590", 28},          {"header", "4fced0", 864},
    {"mode", "4fea50", 12},
};

// Where each record lies in the file (the slot text first, then the records in the order save_game writes them).
constexpr uint32_t kMission = 261 + 720 + 1100 + 5460, kAfterMission = kMission + 204688 + kCellBytes;
const std::map<std::string, uint32_t> kFileOffsets = {
    {"progress", 261},
    {"turn", 981},
    {"store", 2081},
    {"header", kMission},
    {"cells", kMission + 864},
    {"entities", kMission + 864 + kCellBytes},
    {"world", kMission + 19064 + kCellBytes},
    {"mode", kAfterMission},
    {"script", kAfterMission + 12},
    {"box", kAfterMission + 12 + 109},
};
constexpr uint32_t kFileSize = kAfterMission + 12 + 109 + 28;
// The mission header's handle of the loaded script block.
constexpr uint32_t kScriptHandle = 0x353;
// The progress record's three name fields, stored scrambled in the file.
constexpr uint32_t kScrambledFrom = 0x16b, kScrambledTo = 0x16b + 75;

// The head-up display's buttons (columns at x 11 and 594, rows from y 66 every 31 pixels): right row 8 is action
// 10, which opens the saved-games screen to save; left row 3 is action 5, which (answering code 8) opens it to
// load and go on.
constexpr const char* kSaveButton = "612,328";
constexpr const char* kLoadButton = "30,174";
// The saved-games list: rows of 15 pixels from y 129 at x 200..390; the main menu's item 3 opens it to load.
std::string slot_row(uint32_t row) { return "300," + std::to_string(135 + 15 * row); }
constexpr const char* kMenuLoadButton = "320,215";
// The slot table: 132-byte records (used word, label) from 0x50c778.
uint32_t slot_used(uint32_t slot) { return 0x50c778 + 132 * slot; }
uint32_t slot_label(uint32_t slot) { return 0x50c77c + 132 * slot; }

// The executable's data from 0x4c0000 to 0x530000, as the automation dumps it.
constexpr uint32_t kDataFrom = 0x4c0000, kDataLength = 0x70000;
std::string dump_data(const std::string& name) { return " dump:" + name + ",4c0000,70000"; }
// The words of that data which a click on a slot changes whether or not its load changes anything (the screen's
// and the mouse's record of the click, the path the click built) and which step with time: a refused load is
// held to leave every other byte as it was.
struct Span {
    uint32_t address, length;
};
constexpr Span kChangedByTheClickAndTime[] = {
    {0x50c75c, 4},    // saved_games_previous_row: the row under the pointer before the click's hover update
    {0x511b00, 8},    // the mouse state's mark: where the click's button went down
    {0x513f3b, 264},  // the data paths' one shared buffer: the last path built, the slot file's
    {0x52304c, 8},    // the four blink counters: the tick of each one's last step and its counter
    {0x523054, 8},
    {0x523064, 8},
    {0x52306c, 8},
};

// The mission screen's picture with the pointer where the road to it left it, as the reference picture shows it.
constexpr const char* kShotAtRest = " move:500,435 frames:15 shot:loaded quit";

std::string dumps(const std::string& prefix) {
    std::string words;
    for (const Record& r : kRecords)
        words += std::string(" dump:") + prefix + r.name + "," + r.where + "," + hex_text(r.length);
    return words;
}

// Names slot `row` of the list "AB": the click begins the entry, Tab (class 1 of the synthetic key table) accepts
// it, and the screen saves the slot and goes back to the mission screen.
std::string save_into(uint32_t row) {
    return std::string(" move:") + kSaveButton + " frames:9 click:" + kSaveButton + " until:" + kModeCurrent +
           ",5 frames:20 move:" + slot_row(row) + " frames:6 click:" + slot_row(row) +
           " frames:6 type:AB frames:6 key:9 until:" + kModeCurrent + ",3 frames:30";
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void write_file(const fs::path& path, const Bytes& bytes) {
    recomp::test::write_whole_file(path, bytes.data(), bytes.size());
}

class SavedGame : public WholeRun {
protected:
    fs::path saves() const { return fs::path(game_folder()) / "dir6"; }
    // The user's slot n as the add-on names it in uses 0 and 1.
    fs::path slot_file(uint32_t n) const {
        char name[16];
        std::snprintf(name, sizeof name, "addg%02u.sv", n);
        return saves() / name;
    }
    Bytes dumped(const std::string& name) const { return read_file(fs::path(out_folder()) / (name + ".bin")); }

    // The records dumped under prefix a equal those under prefix b, all but `except`. The mission header's
    // script handle is the handle of the script block the load made; the file's value has no meaning. With
    // `reselected`, the unit selected under b is another than under a (a loaded mission screen selects the side's
    // first unit, as at a mission's start), so the cells' mark (+0) and points left (+12), which the reach scan
    // of the selected unit writes, are set aside.
    void expect_same_records(const std::string& a, const std::string& b, const std::string& except = "mode",
                             bool reselected = false) {
        for (const Record& r : kRecords) {
            if (r.name == except) continue;
            Bytes x = dumped(a + r.name), y = dumped(b + r.name);
            ASSERT_EQ(x.size(), r.length) << a << r.name;
            ASSERT_EQ(y.size(), r.length) << b << r.name;
            if (std::string(r.name) == "header")
                for (uint32_t i = kScriptHandle; i < kScriptHandle + 4; ++i) x[i] = y[i];
            if (std::string(r.name) == "cells" && reselected)
                for (uint32_t i = 0; i < r.length; ++i)
                    if (i % 23 == 0 || i % 23 == 12) x[i] = y[i];
            EXPECT_TRUE(x == y) << r.name << " differs between " << a << " and " << b;
        }
    }
    // The executable's data dumped as `a` and as `b` are the same but for the words of kChangedByTheClickAndTime
    // and those of `also`.
    void expect_same_data(const std::string& a, const std::string& b, std::span<const Span> also = {}) {
        Bytes x = dumped(a), y = dumped(b);
        ASSERT_EQ(x.size(), kDataLength) << a;
        ASSERT_EQ(y.size(), kDataLength) << b;
        for (std::span<const Span> spans : {std::span<const Span>(kChangedByTheClickAndTime), also})
            for (const Span& span : spans)
                for (uint32_t i = 0; i < span.length; ++i)
                    x[span.address - kDataFrom + i] = y[span.address - kDataFrom + i];
        std::string differing;
        for (uint32_t i = 0, shown = 0; i < kDataLength && shown < 8; ++i) {
            if (x[i] == y[i]) continue;
            differing += " " + hex_text(kDataFrom + i) + ":" + hex_text(x[i]) + ">" + hex_text(y[i]);
            ++shown;
        }
        EXPECT_EQ(differing, "") << "the executable's data differs between " << a << " and " << b;
    }
    // The records dumped under prefix equal the parts of the saved file (the progress record's scrambled names
    // and the mode record, which the save wrote while the saved-games screen was current, aside).
    void expect_file_holds(const Bytes& file, const std::string& prefix) {
        ASSERT_EQ(file.size(), kFileSize);
        for (const Record& r : kRecords) {
            if (std::string(r.name) == "mode") continue;
            Bytes in_memory = dumped(prefix + r.name);
            ASSERT_EQ(in_memory.size(), r.length);
            const uint32_t at = kFileOffsets.at(r.name);
            size_t differing = 0;
            for (uint32_t i = 0; i < r.length; ++i) {
                const bool scrambled = std::string(r.name) == "progress" && i >= kScrambledFrom && i < kScrambledTo;
                differing += !scrambled && file[at + i] != in_memory[i];
            }
            EXPECT_EQ(differing, 0u) << r.name << " in the file";
        }
        // Saved from the saved-games screen (5) over the mission screen (3).
        const uint32_t mode = kFileOffsets.at("mode");
        EXPECT_EQ(file[mode + 4], 5);
        EXPECT_EQ(file[mode + 8], 3);
    }
};

// The saved-games screen opened to load and go on: over the mission screen by the head-up display's button, and
// over the main menu by its item 3.
std::string road_to_saves_over_the_mission_screen() {
    return road_to_mission_screen() + " move:" + kLoadButton + " frames:9 click:" + kLoadButton + " until:" +
           kModeCurrent + ",5 frames:20";
}
std::string road_to_saves_over_the_main_menu() {
    return std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 move:" + kMenuLoadButton +
           " frames:6 click:" + kMenuLoadButton + " until:" + kModeCurrent + ",5 frames:20";
}

// The entity record's points; the text page shown (a click anywhere closes it and is taken by it alone).
constexpr uint32_t kEntityPoints = 21;
constexpr const char* kTextPageActive = "50b2b0";
std::string close_text_page(const char* button) {
    return std::string(" expect:") + kTextPageActive + ",1 move:" + button + " frames:9 click:" + button +
           " until:" + kTextPageActive + ",0 frames:15 expect:" + kModeCurrent + ",3";
}

// In the mission, after the runner's move and strike (the strike's event shows a text page, which the first click
// on the save button closes), the saved-games screen opened over the mission screen saves slot 0 under a typed
// name; play goes on with a second strike at the bastion (the runner's points 7 to 6, the bastion's strength down
// again, the event's page shown again) and the end of the turn (the turn screen, the computer's side, turn 2 on
// the mission screen); the slot loaded again brings back the mission screen with the entity
// table, the map's cells, the progress record, the turn state and the other records as they were at the save.
// The loaded mission screen starts as a mission does: the lancer selected and the camera at the start's place,
// whose picture has the runner gone from its start's cell and the map's overview showing it where it walked.
TEST_F(SavedGame, ASaveAfterAMoveAndAStrikeLoadedAfterPlayingOnBringsBackEveryRecord) {
    std::string script = road_to_mission_screen() + road_move_and_strike() +
                         expect_entity_byte(kRunnerOneId, kEntityPoints, 7) + close_text_page(kSaveButton) +
                         save_into(0) + " expect:" + hex_text(slot_used(0)) + ",1" + dumps("saved_") +
                         road_strike() + expect_entity_byte(kRunnerOneId, kEntityPoints, 6) + road_close_page() +
                         road_end_turn() + " expect:" + kModeCurrent + ",3 expect:" + kTurnCounter + ",200,ff00" +
                         dumps("played_") + " move:" + kLoadButton + " frames:9 click:" + kLoadButton + " until:" +
                         kModeCurrent + ",5 frames:20 move:" + slot_row(0) + " frames:6 click:" + slot_row(0) +
                         " until:" + kModeCurrent + ",3 frames:60" +
                         expect_entity_byte(kRunnerOneId, kEntityPoints, 7) + dumps("loaded_") + kShotAtRest;
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    ASSERT_EQ(r.status, 0);
    // The label typed onto the slot's number, in the file's first bytes.
    Bytes file = read_file(slot_file(0));
    ASSERT_GE(file.size(), 5u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 5), std::string("0_AB\0", 5));
    expect_file_holds(file, "saved_");
    // The strike played on changed the records the load must bring back.
    for (const char* name : {"entities"})
        EXPECT_FALSE(dumped(std::string("saved_") + name) == dumped(std::string("played_") + name)) << name;
    expect_same_records("saved_", "loaded_", "mode", true);
    // The loaded mode record asked for the mission screen again (13 over the mission screen, taken as 7).
    EXPECT_EQ(dumped("loaded_mode"), (Bytes{7, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0}));
    expect_reference_picture(out_folder() + "/loaded.png", "mission_loaded.png");
}

// A save, the program's end, a new start and the load from the main menu (its item 3 opens the saved games to
// load and go on): the same records as at the save, the mission screen again, and the file as it was.
TEST_F(SavedGame, ASaveLoadedFromTheMainMenuAfterTheProgramStartsAgainBringsBackEveryRecord) {
    RunResult first = run(road_to_mission_screen() + save_into(0) + dumps("saved_") + " quit", "--addon");
    expect_reports(first, {sides_page_callback()});
    {
        SCOPED_TRACE(first.output);
        expect_clean_road(first);
        ASSERT_EQ(first.status, 0);
    }
    const Bytes file = read_file(slot_file(0));
    expect_file_holds(file, "saved_");
    const auto written = fs::last_write_time(slot_file(0));

    std::string script = std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 move:" + kMenuLoadButton +
                         " frames:6 click:" + kMenuLoadButton + " until:" + kModeCurrent + ",5 frames:20 expect:" +
                         hex_text(slot_used(0)) + ",1 expect:" + hex_text(slot_label(0)) + ",42415f30 move:" +
                         slot_row(0) + " frames:6 click:" + slot_row(0) + " until:" + kModeCurrent + ",3 frames:60" +
                         dumps("loaded_") + kShotAtRest;
    RunResult second = run(script, "--addon");
    SCOPED_TRACE(second.output);
    expect_no_reports(second);
    expect_clean_road(second);
    ASSERT_EQ(second.status, 0);
    expect_same_records("saved_", "loaded_");
    // 12 (a game saved on the mission screen, loaded over the main menu) leads to the mission screen.
    EXPECT_EQ(dumped("loaded_mode"), (Bytes{7, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_TRUE(read_file(slot_file(0)) == file) << "loading changed the saved game";
    EXPECT_EQ(fs::last_write_time(slot_file(0)), written);
    expect_reference_picture(out_folder() + "/loaded.png", "mission_screen.png");
}

// Saved-game files that are cut short, of a wrong size or garbage, beside a good one: the list shows each slot
// with the text its file holds (an empty file an empty label, not another slot's), a load of any of them is
// refused with its reason and leaves the screen and every record as they were, the good slot still loads, and
// no file changes.
TEST_F(SavedGame, BrokenSavedGameFilesAreRefusedAndChangeNothing) {
    RunResult first = run(road_to_mission_screen() + save_into(0) + " quit", "--addon");
    expect_reports(first, {sides_page_callback()});
    ASSERT_EQ(first.status, 0) << first.output;
    const Bytes good = read_file(slot_file(0));
    ASSERT_EQ(good.size(), kFileSize);

    struct Broken {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    std::mt19937 random(77);
    Bytes garbage(good.size());
    for (uint8_t& b : garbage) b = static_cast<uint8_t>(random());
    garbage[0] = 'G';
    garbage[1] = 0;
    Bytes half(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    Bytes short_by_one(good.begin(), good.end() - 1);
    Bytes huge_map = good;
    huge_map[kMission + 0x357] = 255;  // the header's map height: 255 x 8 cells
    Bytes other_version = good;
    other_version[261 + 0x1d2] = 149;  // saved by another version, in a game against the computer
    // Random bytes behind the world tables' counts: the mode record among them names no screen.
    Bytes garbage_behind = good;
    for (size_t i = 28370; i < garbage_behind.size(); ++i) garbage_behind[i] = static_cast<uint8_t>(random());
    const std::vector<Broken> broken = {
        {"cut in half", half, "the file is shorter than its parts"},
        {"one byte short", short_by_one, "the file is shorter than its parts"},
        {"garbage", garbage, "its map size is outside 1 to 1764 cells"},
        {"empty", {}, "the file is too short"},
        {"a map too large", huge_map, "its map size is outside 1 to 1764 cells"},
        {"another version", other_version, "it was saved by another version of the game"},
        {"garbage behind the world counts", garbage_behind, "its mode record names no screen of the game"},
    };
    for (size_t i = 0; i < broken.size(); ++i) write_file(slot_file(static_cast<uint32_t>(i + 1)), broken[i].bytes);
    std::map<fs::path, Bytes> before;
    for (const auto& entry : fs::directory_iterator(saves())) before[entry.path()] = read_file(entry.path());

    // From the main menu: each broken slot clicked in turn, the screen stays; then the good slot loads.
    std::string script = std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 move:" + kMenuLoadButton +
                         " frames:6 click:" + kMenuLoadButton + " until:" + kModeCurrent + ",5 frames:20" +
                         dumps("menu_");
    for (uint32_t slot = 1; slot <= broken.size(); ++slot) {
        script += " expect:" + hex_text(slot_used(slot)) + ",1";
        script += " move:" + slot_row(slot) + " frames:6 click:" + slot_row(slot) + " frames:10 expect:" +
                  kModeCurrent + ",5";
    }
    script += dumps("refused_") + " move:" + slot_row(0) + " frames:6 click:" + slot_row(0) + " until:" +
              kModeCurrent + ",3 quit";
    // The labels: the empty file's is empty, the garbage file's is its own "G".
    script = script.replace(script.find(" move:" + slot_row(1)), 0,
                            " expect:" + hex_text(slot_label(4)) + ",0,ff expect:" + hex_text(slot_label(3)) + ",47,ffff");
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);
    for (size_t i = 0; i < broken.size(); ++i) {
        const std::string line = "saved game dir6\\addg0" + std::to_string(i + 1) + ".sv refused: " +
                                 broken[i].reason;
        EXPECT_NE(r.output.find(line), std::string::npos) << broken[i].what << ": " << line;
    }
    // Refused loads changed no record; no file of the folder changed (the mission's automatic saves, written
    // once the good slot's mission screen starts, aside).
    expect_same_records("menu_", "refused_", "");
    for (const auto& [path, bytes] : before) {
        if (path.filename().string().starts_with("addg3")) continue;
        EXPECT_TRUE(read_file(path) == bytes) << path;
    }
}

// The guest heap's blocks and the game's open files as each "memory" step printed them, in order.
std::vector<std::string> memory_lines(const std::string& output) {
    std::vector<std::string> lines;
    for (size_t at = output.find("memory: "); at != std::string::npos; at = output.find("memory: ", at + 1))
        lines.push_back(output.substr(at, output.find(", resident", at) - at));
    return lines;
}

// Where the disk fails in the loads below: at the slot file's first byte and ten bytes into each part that the
// game's load reads (four into the 12-byte mode record), the fourteen reads it makes.
struct FailingRead {
    const char* what;
    uint32_t bytes_read;  // of the file, before the disk fails
};
const FailingRead kFailingReads[] = {
    {"the first byte", 0},
    {"the slot text", 10},
    {"the progress record", 261 + 10},
    {"the turn state", 981 + 10},
    {"the entity store", 2081 + 10},
    {"the mission header", kMission + 10},
    {"the map cells", kMission + 864 + 10},
    {"the entity table", kMission + 864 + kCellBytes + 10},
    {"the world block", kMission + 19064 + kCellBytes + 10},
    {"table B", kMission + 19788 + kCellBytes + 10},
    {"table D", kMission + 29688 + kCellBytes + 10},
    {"the mode record", kAfterMission + 4},
    {"the script state", kAfterMission + 12 + 10},
    {"the box state", kAfterMission + 12 + 109 + 10},
};

// A load whose disk fails at each of its reads, and a file whose first 8,405 bytes (the parts up to the mission
// header) are a good game's and the rest garbage, from the saved-games screen over the mission screen and over
// the main menu: each is refused before anything of the game changes. The executable's data, the guest heap's
// blocks, the game's open files and the screen's picture are as before the load (the click's and time's own
// words aside), and the good slot then loads.
TEST_F(SavedGame, ALoadThatTheDiskFailsOrThatMeetsGarbageChangesNothing) {
    RunResult first = run(road_to_mission_screen() + save_into(0) + " quit", "--addon");
    expect_reports(first, {sides_page_callback()});
    ASSERT_EQ(first.status, 0) << first.output;
    const Bytes good = read_file(slot_file(0));
    ASSERT_EQ(good.size(), kFileSize);
    Bytes garbage_behind_head(good.begin(), good.begin() + kMission + 864);
    std::mt19937 random(96);
    while (garbage_behind_head.size() < good.size()) garbage_behind_head.push_back(static_cast<uint8_t>(random()));
    write_file(slot_file(1), garbage_behind_head);

    const std::string from_mission_screen = road_to_saves_over_the_mission_screen();
    const std::string from_main_menu = road_to_saves_over_the_main_menu();
    for (const std::string& road : {from_mission_screen, from_main_menu}) {
        const bool over_menu = road == from_main_menu;
        SCOPED_TRACE(over_menu ? "over the main menu" : "over the mission screen");
        std::string script = road + " move:" + slot_row(0) + " frames:6" + dump_data("before") + " memory shot:before";
        for (size_t k = 0; k < std::size(kFailingReads); ++k) {
            const std::string name = "failed" + std::to_string(k);
            script += " fault:read," + std::to_string(kFailingReads[k].bytes_read) + " click:" + slot_row(0) +
                      " frames:10 fault:none" + dump_data(name) + " memory shot:" + name + " expect:" +
                      kModeCurrent + ",5";
        }
        script += " move:" + slot_row(1) + " frames:6" + dump_data("before_garbage") + " click:" + slot_row(1) +
                  " frames:10" + dump_data("garbage") + " memory expect:" + kModeCurrent + ",5 move:" +
                  slot_row(0) + " frames:6 click:" + slot_row(0) + " until:" + kModeCurrent + ",3 quit";
        RunResult r = run(script, "--addon");
        SCOPED_TRACE(r.output);
        // A refused load reports nothing.
        expect_reports(r, over_menu ? std::vector<GameReport>{} : std::vector<GameReport>{sides_page_callback()});
        expect_clean_road(r);
        EXPECT_EQ(r.status, 0);
        size_t refusals = 0;
        for (size_t at = r.output.find("saved game dir6\\addg00.sv refused: it cannot be read\n");
             at != std::string::npos; at = r.output.find("saved game dir6\\addg00.sv refused: it cannot be read\n", at + 1))
            ++refusals;
        EXPECT_EQ(refusals, std::size(kFailingReads));
        EXPECT_NE(r.output.find("saved game dir6\\addg01.sv refused: its world tables count more records than "
                                "they hold\n"),
                  std::string::npos);
        EXPECT_EQ(r.output.find("failed part-way"), std::string::npos);
        const std::vector<std::string> memory = memory_lines(r.output);
        ASSERT_EQ(memory.size(), std::size(kFailingReads) + 2);
        const std::optional<Picture> before = read_png(out_folder() + "/before.png");
        ASSERT_TRUE(before);
        for (size_t k = 0; k < std::size(kFailingReads); ++k) {
            SCOPED_TRACE(std::string("the disk failing in ") + kFailingReads[k].what);
            const std::string name = "failed" + std::to_string(k);
            expect_same_data("before", name);
            EXPECT_EQ(memory[k + 1], memory[0]);
            const std::optional<Picture> after = read_png(out_folder() + "/" + name + ".png");
            ASSERT_TRUE(after);
            EXPECT_TRUE(after->rgb == before->rgb) << "the screen's picture changed";
        }
        expect_same_data("before_garbage", "garbage");
        EXPECT_EQ(memory.back(), memory[0]);
    }
    EXPECT_TRUE(read_file(slot_file(0)) == good);
}

// The turn state's phase: 3 while the turn screen shows the mission over and waits for the player's click.
constexpr const char* kTurnPhase = "5229d4";
// The mission counters the charge's and the ridge's scripts keep: counter 0, the player's side's outcome (1 won,
// 2 lost); the ridge's counter 7, its strike's event run to its end.
constexpr const char* kOutcome = "509f18";
constexpr const char* kRidgeStrikeEventDone = "509f34";
// From the mission screen, the end of a turn that ends the mission: the turn screen shows it over, a click leads
// to the result screen.
std::string road_mission_over() {
    return road_turn_screen() + " until:" + kTurnPhase + ",3,ffffffff," + kLongDeadline +
           " frames:60 click:320,240" + until_word(kModeCurrent, 4) + " frames:30";
}

// The automatic save that the mission screen leaves at the start of each turn (slot 33), as the runs leave it,
// put in slot 0 and loaded from the saved-games list over the main menu: a game saved at a mission's first turn,
// which the unit screen led to, goes on at the unit screen and from its start on the mission screen; one saved at
// the second turn's start goes on at the mission screen, where the end of its turn ends the ridge's mission (its
// script's condition on the turn), the turn screen shows it over and a click leads to the result screen; the
// empty mission that the set-up pages make when no mission is chosen has no script to read back, so its save is
// refused and the player is told why, the saved-games screen staying open. The charge's save at its fourth turn,
// when the computer's rounds (the rules' draws set) have left the player's side without units, ends its mission
// at the end of that turn with the loss its script gives (the counters as the save holds them, the script read
// again by the load); the ridge's at its second turn, after the strike on the bastion, with the win its script
// gives for the strike that the save's counter holds, the scout the strike made among the units the load makes
// again.
TEST_F(SavedGame, TheAutomaticSavesTheRunsLeaveLoadFromTheMainMenuOrAreRefusedWithTheReason) {
    const std::string load_slot_0 =
        road_to_saves_over_the_main_menu() + " move:" + slot_row(0) + " frames:6 click:" + slot_row(0);
    struct Left {
        const char* what;
        std::string road;      // the run that leaves the save
        std::string goes_on;   // after the click on slot 0
        const char* refusal;   // nullptr: the save loads
        std::vector<GameReport> road_reports;  // the reports of the run that leaves the save, on its mission
    } const cases[] = {
        {"the first turn's", road_to_mission_screen() + " quit",
         std::string(" until:") + kModeCurrent + ",2 frames:30 move:" + kUnitsStart + " frames:6 click:" +
             kUnitsStart + " until:" + kModeCurrent + ",3 frames:60",
         nullptr, {sides_page_callback()}},
        {"the second turn's", road_to_mission_screen() + road_end_turn() + " quit",
         std::string(" until:") + kModeCurrent + ",3 frames:60 expect:" + kTurnCounter + ",200,ff00" +
             road_mission_over(),
         nullptr, {sides_page_callback()}},
        {"the empty mission's", road_to_set_up() + road_start_mission() + " quit",
         std::string(" frames:20 expect:") + kModeCurrent + ",5", "its mission has no script",
         // The empty mission's road meets its missing text page.
         joined({sides_page_callback()}, missing_text_page_reports(2))},
        {"the charge's fourth turn's",
         road_to_mission(kChargeMission) + kSteadyDraws + road_end_turn() + kSteadyDraws + road_end_turn() +
             kSteadyDraws + road_end_turn() + " quit",
         std::string(" until:") + kModeCurrent + ",3 frames:60" + kSteadyDraws + expect_word(kOutcome, 0) +
             road_mission_over() + expect_word(kOutcome, 2) + expect_word(kSideZeroState, 4),
         nullptr, joined({sides_page_callback()}, charge_blast_reports())},
        {"the ridge's second turn's",
         road_to_mission(kScriptedMission) + kSteadyDraws + road_move() + " click:" + kStrikeTarget +
             until_word(kRidgeStrikeEventDone, 1, kLongDeadline) + " frames:30" + road_close_page() +
             road_end_turn() + " quit",
         std::string(" until:") + kModeCurrent + ",3 frames:60" + kSteadyDraws + expect_word(kOutcome, 0) +
             road_mission_over() + expect_word(kOutcome, 1) + expect_word(kSideZeroState, 3),
         nullptr, joined({sides_page_callback()}, ridge_strike_reports())},
    };
    for (const Left& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " automatic save");
        RunResult first = run(c.road, "--addon");
        expect_reports(first, c.road_reports);
        ASSERT_EQ(first.status, 0) << first.output;
        const Bytes save = read_file(slot_file(33));
        ASSERT_FALSE(save.empty());
        for (const auto& entry : fs::directory_iterator(saves()))
            if (entry.path().extension() == ".sv") fs::remove(entry.path());
        write_file(slot_file(0), save);
        RunResult r = run(load_slot_0 + c.goes_on + " quit", "--addon");
        SCOPED_TRACE(r.output);
        expect_no_reports(r);
        expect_road_ended(r);
        if (c.refusal != nullptr) {
            EXPECT_NE(r.output.find(std::string("saved game dir6\\addg00.sv refused: ") + c.refusal + "\n"),
                      std::string::npos);
            EXPECT_NE(r.output.find(std::string("note: The saved game could not be loaded: ") + c.refusal + ".\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(r.output.find("saved game dir6"), std::string::npos) << "the load was refused or failed";
        }
    }
}

// The screens' set-up and leave routines whose calls show which screens a load leaves; the panel's release and the
// page lists' destruction, which the leaves of the main menu and of the unit screen perform.
constexpr uint32_t kScreen1Leave = 0x44b4e0, kScreen3Init = 0x419d90, kScreen3Leave = 0x41a780,
                   kPanelRelease = 0x43c280, kPageListDestroy = 0x43d680;
// The mode record's requested code.
constexpr const char* kModeRequested = "4fea50";

// The two engine builds a road is run in: the software build and the 3dfx build, drawn by the processor.
struct EngineBuildRun {
    const char* name;
    std::string switches, environment;
};
const EngineBuildRun kEngineBuildRuns[] = {
    {"the software build", "--addon", kHeadless},
    {"the 3dfx build", "--addon --renderer=Glide --scale=1", std::string(kHeadless) + " RECOMP_GLIDE=cpu"},
};

// The reports of the main menu's leave when the main menu was left before and is not the screen under the
// saved-games screen: the leave's release of the menu's panel finds the two page lists destroyed and the two fonts
// of its own freed by the leave that ended the main menu before (lines 1823 of the page lists and 977 of the fonts,
// and the panel's lines 324, 326, 344 and 346). Its other steps find their tracked blocks and sound samples in use,
// given to other owners since, and free them without a report. These follow from the game's code for any data once
// such a second leave runs; whether a road runs one is the data's (see the test below).
std::vector<GameReport> menu_left_again_reports() {
    return {{"game error from 0x43d680: 0x0 | 0x71f |", 2,
             "the page lists 0 and 1, destroyed when the main menu was left (line 1823)"},
            {"game error from 0x43c280: 0x0 | 0x144 |", 1, "the panel's release: page list 0 (line 324)"},
            {"game error from 0x43c280: 0x0 | 0x146 |", 1, "the panel's release: page list 1 (line 326)"},
            {"game error from 0x439550: %s %s %d %s |  | 0x3d1 |", 2,
             "the panel's fonts 2 and 3, freed when the main menu was left (line 977)"},
            {"game error from 0x43c280: 0x0 | 0x158 |", 1, "the panel's release: font 2 (line 344)"},
            {"game error from 0x43c280: 0x0 | 0x15a |", 1, "the panel's release: font 3 (line 346)"}};
}

// An automatic save loaded over its own mission, in both engine builds: loaded from the main menu, it goes on to
// its mission; there the head-up display's load button opens the saved-games list over the mission screen and its
// first row loads the same save again. load_and_continue requests the screen the save's mode record was saved
// from, as the screen under the list leads there: over the mission screen, code 15 for a save at the first turn's
// start, saved from the unit screen (its record's previous mode 2). A save at a later turn's start, which the turn screen led to, was saved
// from the turn screen (previous mode 6): load_and_continue requests nothing, and the click hands on the request
// that the loaded record holds, 7, the one that led to the mission screen.
// Which block of the saved-games screen's actions a code runs is game data: the index table at 0x44a91c, whose
// entries the user's copy holds. The synthetic game's entries are its own choice: code 15 runs the block that
// leaves the list and the mission screen and requests 5, so the unit screen opens, its start leads to the mission
// screen again, and no step reports; code 7 (the shell fixture's entry {7, 7, 1}) runs the block that leaves the
// list and the main menu and requests 7, whichever screen lies under the list. So in the second case the mission
// screen is not left (its set-up runs again over what it held), and the main menu, left once when the first load
// led on from it, is left a second time, whose release of the menu's panel is the group of reports named above;
// then the mission goes on. A data set whose code 7 runs another block leaves other screens and gives none of
// those reports.
TEST_F(SavedGame, AnAutomaticSaveLoadedOverItsOwnMissionLeavesTheScreensTheSyntheticActionsOfItsCodeLeave) {
    const std::string reload = std::string(" move:") + kLoadButton + " frames:9 click:" + kLoadButton + " until:" +
                               kModeCurrent + ",5 frames:20 move:" + slot_row(0) + " frames:6 click:" + slot_row(0);
    const std::string unit_screen_start = std::string(" until:") + kModeCurrent + ",2 frames:30 move:" +
                                          kUnitsStart + " frames:6 click:" + kUnitsStart + " until:" +
                                          kModeCurrent + ",3 frames:60";
    struct Case {
        const char* what;
        std::string road;                   // the run that leaves the save
        uint32_t saved_from;                // the save's mode record: the previous mode
        std::string load;                   // from the main menu's load to the mission screen
        std::string goes_on;                // after the reload
        uint32_t menu_leaves, mission_leaves, panel_releases;
        std::vector<GameReport> reports;    // of the run that reloads
    } const cases[] = {
        {"the first turn's", road_to_mission_screen() + " quit", 2, unit_screen_start,
         unit_screen_start + expect_word(kModeRequested, 7), 1, 1, 3, {}},
        {"the second turn's", road_to_mission_screen() + road_end_turn() + " quit", 6,
         std::string(" until:") + kModeCurrent + ",3 frames:60",
         " frames:60" + expect_word(kModeCurrent, 3) + expect_word(kModeRequested, 7) +
             expect_word(kTurnCounter, 0x200, 0xff00),
         2, 0, 2, menu_left_again_reports()},
    };
    for (const EngineBuildRun& build : kEngineBuildRuns) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " automatic save in " + build.name);
            RunResult first = run(c.road, build.switches, build.environment);
            expect_reports(first, {sides_page_callback()});
            ASSERT_EQ(first.status, 0) << first.output;
            const Bytes save = read_file(slot_file(33));
            ASSERT_EQ(save.size(), kFileSize);
            // Saved on the mission screen, which code 7 led to, from the screen before it.
            const uint32_t mode = kFileOffsets.at("mode");
            EXPECT_EQ(save[mode], 7);
            EXPECT_EQ(save[mode + 4], 3);
            EXPECT_EQ(save[mode + 8], c.saved_from);
            for (const auto& entry : fs::directory_iterator(saves()))
                if (entry.path().extension() == ".sv") fs::remove(entry.path());
            write_file(slot_file(0), save);

            const std::string script = road_to_saves_over_the_main_menu() + " move:" + slot_row(0) +
                                       " frames:6 click:" + slot_row(0) + c.load + reload + c.goes_on +
                                       " hits:400000 quit";
            RunResult r = run(script, build.switches, build.environment);
            SCOPED_TRACE(r.output);
            expect_reports(r, c.reports);
            expect_road_ended(r);
            EXPECT_EQ(r.output.find("saved game dir6"), std::string::npos) << "a load was refused or failed";
            std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
            EXPECT_EQ(hits[kScreen3Init], 2u) << "the mission screen set up after each load";
            EXPECT_EQ(hits[kScreen3Leave], c.mission_leaves) << "the reload left the mission screen";
            EXPECT_EQ(hits[kScreen1Leave], c.menu_leaves)
                << "the main menu left by the first load, and again by the synthetic action of code 7";
            // The panel is released at each leave of the main menu and of the unit screen.
            EXPECT_EQ(hits[kPanelRelease], c.panel_releases);
            EXPECT_EQ(hits[kPageListDestroy], 2 * c.panel_releases);
        }
    }
}

// The engine's words that a start-up writes before its engine reads a file, and that stay when the engine cannot
// read one: the start-up record, the data and scene names and the first preloaded texture's number. Nothing reads
// them until the next start-up writes them again.
constexpr Span kWrittenByAFailedEngineStart[] = {
    {0x4fa0e4, 0x324},  // EngineConfig
    {0x4f9f7c, 4},      // the engine's data name
    {0x4f9f80, 264},    // its scene name
    {0x4f9f70, 4},      // the first preloaded texture's number
};

// The reports of `reads` reads of a mission whose engine data cannot be read: the engine's start-up fails (line
// 737 of its set-up), with it the mission's read, whose release frees the map it had cleared (line 159 of the
// map) and closes the entity table that it had not read (line 182 of the entity table).
std::vector<GameReport> failed_engine_read_reports(uint32_t reads) {
    return {{"game error from 0x402cb0: %s %s %d %s | 0x0 | 0x2e1 |", reads, "the engine's start-up fails (line 737)"},
            {"game error from 0x4195a0: ", reads, "the mission's read fails with the engine's start-up"},
            {"game error from 0x42ebf0: %s %s %d %s | 0x0 | 0x9f |", reads, "the release frees no map (line 159)"},
            {"game error from 0x4777d0: %s %s %d %s | 0x0 | 0xb6 |", reads,
             "the release closes the entity table the read did not make (line 182)"}};
}

// The engine's model file, which the road below makes unreadable: missing, a folder in its place (the open
// succeeds and the read fails), or the disk failing as the engine reads it. The saved-games list's exit row; the
// word that says a mission is loaded.
constexpr const char* kModelFile = "dir10/syn/res/models.bin";
constexpr const char* kExitRow = "300,288";
constexpr const char* kMissionLoaded = "4fd230";

// A saved game loaded over the main menu while the engine's model file cannot be read: the engine's start-up for
// the file's mission reports the file to the player and fails, the load is refused, and the game is as before it
// (the engine's start-up words aside), its CD music and samples too; the saved-games screen's exit then leads
// back to the main menu. Over the mission screen, a disk that fails from the engine's first read on fails the
// load and the reading again of the mission being played, which is then released, as a load that fails in the
// mission's read leaves it; the screen's exit leads to the turn screen, which reads the mission from its file.
TEST_F(SavedGame, ALoadWhoseEngineDataCannotBeReadIsReportedAndTheGameGoesOn) {
    RunResult first = run(road_to_mission_screen() + save_into(0) + " quit", "--addon");
    expect_reports(first, {sides_page_callback()});
    ASSERT_EQ(first.status, 0) << first.output;
    const Bytes saved = read_file(slot_file(0));
    const fs::path model_file = fs::path(game_folder()) / kModelFile;
    const Bytes models = read_file(model_file);
    ASSERT_FALSE(models.empty());
    const std::string refused = "saved game dir6\\addg00.sv failed part-way; ";
    const std::string not_loaded =
        "note: The saved game could not be loaded: its mission cannot be read with the game's files.\n";

    for (bool folder_in_its_place : {false, true}) {
        SCOPED_TRACE(folder_in_its_place ? "a folder in the model file's place" : "the model file missing");
        fs::remove(model_file);
        if (folder_in_its_place) fs::create_directory(model_file);
        const std::string script = std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 move:" +
                                   kMenuLoadButton + " frames:6 click:" + kMenuLoadButton + " until:" +
                                   kModeCurrent + ",5 frames:20 move:" + slot_row(0) + " frames:6" +
                                   dump_data("before") + " memory click:" + slot_row(0) + " frames:20" +
                                   dump_data("after") + " memory click:" + slot_row(0) + " frames:20" +
                                   dump_data("again") + " memory expect:" + kModeCurrent + ",5 move:" + kExitRow +
                                   " frames:6 click:" + kExitRow + " until:" + kModeCurrent +
                                   ",1 frames:20 expect:" + kMenuPage + ",0 quit";
        RunResult r = run(script, "--addon");
        SCOPED_TRACE(r.output);
        expect_reports(r, failed_engine_read_reports(2));
        expect_road_ended(r);
        const size_t report = r.output.find("dir10\\syn\\res\\models.bin");
        ASSERT_NE(report, std::string::npos) << "the engine's report";
        EXPECT_EQ(r.output.rfind("note: ", report), r.output.rfind('\n', report) + 1) << "shown as a note";
        EXPECT_NE(r.output.find(refused + "the game before the load is back\n"), std::string::npos);
        EXPECT_NE(r.output.find(not_loaded), std::string::npos);
        expect_same_data("before", "after", kWrittenByAFailedEngineStart);
        expect_same_data("after", "again");
        // The engine keeps the blocks its start-up took before the file failed, for the next start-up to use
        // again: a second load that fails holds no more of the heap than the first.
        const std::vector<std::string> memory = memory_lines(r.output);
        ASSERT_EQ(memory.size(), 3u);
        EXPECT_EQ(memory[2], memory[1]);
        fs::remove_all(model_file);
        write_file(model_file, models);
    }

    const std::string script = road_to_mission_screen() + " move:" + kLoadButton + " frames:9 click:" + kLoadButton +
                               " until:" + kModeCurrent + ",5 frames:20 move:" + slot_row(0) +
                               " frames:6 fault:read," + std::to_string(kFileSize) + " click:" + slot_row(0) +
                               " frames:10 fault:none expect:" + kModeCurrent + ",5 expect:" + kMissionLoaded +
                               ",0 move:" + kExitRow + " frames:6 click:" + kExitRow + " until:" + kModeCurrent +
                               ",6 until:" + kMissionLoaded + ",1 frames:20 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    // The file's mission and the mission being played, read again, fail alike; the mission screen's head-up
    // display, drawn under the saved-games screen after the mission's release, then finds no selected unit.
    expect_reports(r, joined(joined({sides_page_callback()}, failed_engine_read_reports(2)),
                             {{"game error from 0x477ae0: %s %s %d %s | 0x0 | 0x210 |", 2,
                               "the radar's lookup of the selected unit of the released mission (line 528)"},
                              {"game error from 0x451e50: ", 2, "the radar finds no selected unit"}}));
    expect_road_ended(r);
    size_t engine_notes = 0;
    for (size_t at = r.output.find("note: "); at != std::string::npos; at = r.output.find("note: ", at + 1))
        engine_notes += r.output.compare(at, not_loaded.size(), not_loaded) != 0;
    EXPECT_EQ(engine_notes, 2u) << "the file's mission and the mission being played, read again";
    EXPECT_NE(r.output.find(refused + "the game before the load is back without its mission, which could not be "
                                      "read again\n"),
              std::string::npos);
    EXPECT_NE(r.output.find(not_loaded), std::string::npos);
    EXPECT_TRUE(read_file(slot_file(0)) == saved);
}

// The world tables' records, blocks of the guest heap whose addresses the world's words hold (tables A to E).
std::string dump_world_tables(const std::string& name) {
    return " dump:" + name + "_a,@4fa804," + hex_text(77 * 201) + " dump:" + name + "_b,@4fa80c," +
           hex_text(66 * 151) + " dump:" + name + "_c,@4fa818," + hex_text(64 * 151) + " dump:" + name + "_d,@4fa820," +
           hex_text(70 * 2501) + " dump:" + name + "_e,@4fa828," + hex_text(66 * 81);
}

// Over the mission screen the mission is read again with its engine's set-up, which counts from 0 again the
// textures that the engine loads as frames of the mission ask for them.
constexpr Span kCountedSinceTheEngineStart[] = {{0x4f9f74, 4}};

// The script of a saved game's mission that defines, at the mission's read, every kind of game-wide table a
// mission's script defines and the CD playlist "31 32", opens a text page, and then fails at a command the game
// does not know: a terrain type, an action entry and its texts, a record of table 42, a text record, an entity
// type, a string, a camera path, a sound table entry, the progress message and the effect level; the page's text
// is in a block that the read takes.
constexpr const char* kFailingScriptName = "failing";
const std::vector<std::string> kFailingScript = {
    "# a mission's script that fails at its read, after its definitions",
    ">c01 _A 6 ;",
    "Q73 5 1 2 3 \"MARSH\" ;",
    "R74 31 \"FLARE\" 1 3 100 2 1 0 0 0 0 1 0 0 255 3 0 0 30 ;",
    "R75 31 \"fla\" 31 \"#\" 0 0 ;",
    "R76 5 \"CRATE\" 1 2 3 4 5 6 7 8 9 \"C\" ;",
    "T83 3 \"one\" \"two\" \"three\" \"four\" \"five\" \"six\" ;",
    "R77 90 \"GHOST\" \"runner\" \"G\" 0 12 6 255 0 0 0 0 3 0 0 2 ;",
    "A01 31 \"FAILING\" ;",
    "C10 1 0 800 600 0 ;",
    "S82 1 90 ;",
    "T84 7 ;",
    "T85 3 ;",
    "B09 \"31 32\" ;",
    "A02 \"addon01\" 100 100 440 40 \"A\" \"1\" 0 ;",
    "V99 ;",
    "*",
};

// The saved game `file` with its mission naming the failing script, written to `slot`, and the script in the
// mission folder.
void put_failing_script_save(const fs::path& game, const Bytes& file, const fs::path& slot) {
    Bytes failing_script = file;
    std::fill(failing_script.begin() + kMission + 0x105, failing_script.begin() + kMission + 0x105 + 261, 0);
    std::copy_n(kFailingScriptName, std::string(kFailingScriptName).size(), failing_script.begin() + kMission + 0x105);
    write_file(slot, failing_script);
    std::string script;
    for (const std::string& line : kFailingScript) script += line + "\r\n";
    recomp::test::write_whole_file(game / "dir9" / (std::string(kFailingScriptName) + ".scr"), script + ".#END\r\n");
}

// The words that the read of a text page writes, which mean nothing while no page is in use: the record of the
// current page (its in-use word aside), the count of its words sounded, and the template and the reveal words of
// the page shown.
constexpr Span kWrittenByAPageRead[] = {{0x50a846, 509}, {0x50b298, 4}, {0x50b2b4, 0x50b4d4 - 0x50b2b4}};

// The CD device's words: its state, the playlist (100 tracks and the end mark) and the playlist's position.
struct MusicWord {
    const char* name;
    uint32_t address, length;
};
constexpr MusicWord kMusicWords[] = {
    {"the CD device's state", 0x4fe670, 4}, {"the playlist", 0x4fe68c, 4 * 101}, {"its position", 0x4fe820, 4}};

// The CD's tracks as files of the music folder, so that the playlists the game sets hold their numbers (the CD's
// track count is the highest number of a track file): a quiet tone of ten minutes, longer than any run, so that no
// track ends within one, under every number that the roads' playlists and the failing script name, in both sets
// of track files. False when the machine has no sox to make it.
bool put_music_tracks(const fs::path& game) {
    const fs::path music = game / "music";
    fs::create_directories(music);
    const fs::path tone = music / "tone.ogg";
    const std::string make = "sox -n -r 8000 -c 1 '" + tone.string() + "' synth 600 sine 440 vol 0.01 2>/dev/null";
    if (std::system("command -v sox >/dev/null 2>&1") != 0 || std::system(make.c_str()) != 0) return false;
    for (const char* set : {"track", "arack"})
        for (uint32_t track : {2u, 3u, 4u, 5u, 31u, 32u}) {
            char name[16];
            std::snprintf(name, sizeof name, "%s%02u.ogg", set, track);
            fs::copy_file(tone, music / name, fs::copy_options::overwrite_existing);
        }
    fs::remove(tone);
    return true;
}

// A saved game whose mission names a script that the mission folder does not hold, and one whose mission's script
// defines the game-wide tables and the CD playlist at the mission's read, opens a text page and then fails, each
// loaded over the main menu and over the mission screen with the CD playing: the mission's read fails after it has
// cleared the world tables and set the engine up (and, for the second, after the script's definitions), and the
// game is as before the load: the executable's data (among them the tables the script defined, the CD device's
// words, its track, playlist and position, and its open record; no text page shown) and the world tables'
// records. The load tried again leaves the heap as the first left it.
TEST_F(SavedGame, ALoadWhoseMissionFailsInItsReadLeavesTheDataTheWorldTablesAndTheMusicAsTheyWere) {
    RunResult first = run(road_to_mission_screen() + save_into(0) + " quit", "--addon");
    expect_reports(first, {sides_page_callback()});
    ASSERT_EQ(first.status, 0) << first.output;
    const bool music = put_music_tracks(game_folder());
    Bytes file = read_file(slot_file(0));
    ASSERT_EQ(file.size(), kFileSize);
    Bytes missing_script = file;
    missing_script[kMission + 0x105] = 'z';  // the script's name
    write_file(slot_file(1), missing_script);
    put_failing_script_save(game_folder(), file, slot_file(2));
    struct Failing {
        const char* what;
        uint32_t slot;
        std::vector<GameReport> reports;
    } const failing[] = {
        // The script that the file's mission names is not in the folder: its load fails, and the mission's read.
        {"its script missing", 1,
         {{"game error from 0x43f540: ", 2, "the load of the script that the mission names, which is no file"},
          {"game error from 0x4195a0: ", 2, "the mission's read fails with its script"}}},
        // The script's run stops at the command the game does not know (its line 16), and the mission's read fails.
        {"its script failing after its definitions", 2,
         {{"game error from 0x43f6e0: %s %s %d %s | V99 | 0x10 |", 2, "the script's run: no command V99 (line 16)"},
          {"game error from 0x4195a0: ", 2, "the mission's read fails with its script"}}},
    };
    const std::string from_mission_screen = road_to_saves_over_the_mission_screen();
    const std::string from_main_menu = road_to_saves_over_the_main_menu();
    for (const Failing& f : failing) {
        for (const std::string& road : {from_mission_screen, from_main_menu}) {
            const bool over_menu = road == from_main_menu;
            SCOPED_TRACE(std::string(f.what) + (over_menu ? ", over the main menu" : ", over the mission screen"));
            const std::string script = road + " move:" + slot_row(f.slot) + " frames:6" + dump_data("before") +
                                       dump_world_tables("before") + " memory click:" + slot_row(f.slot) +
                                       " frames:10" + dump_data("after") + dump_world_tables("after") +
                                       " memory click:" + slot_row(f.slot) + " frames:10 memory expect:" +
                                       kModeCurrent + ",5 quit";
            RunResult r = run(script, "--addon");
            SCOPED_TRACE(r.output);
            expect_reports(r, over_menu ? f.reports : joined({sides_page_callback()}, f.reports));
            expect_road_ended(r);
            const std::string slot_name = "addg0" + std::to_string(f.slot) + ".sv";
            EXPECT_NE(r.output.find("saved game dir6\\" + slot_name + " failed part-way; the game before the load is "
                                    "back\n"),
                      std::string::npos);
            const Bytes before = dumped("before"), after = dumped("after");
            ASSERT_EQ(before.size(), kDataLength);
            ASSERT_EQ(after.size(), kDataLength);
            auto word = [&](const Bytes& data, uint32_t address) {
                const size_t at = address - kDataFrom;
                return static_cast<uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | data[at + 3] << 24);
            };
            if (music) {
                // The CD plays the screen's playlist, past its first entry.
                EXPECT_EQ(word(before, kMusicWords[0].address), 1u) << "the CD playing before the load";
                EXPECT_NE(word(before, kMusicWords[1].address), 0xFFFFFFFFu) << "a playlist before the load";
                EXPECT_GT(word(before, kMusicWords[2].address), 0u) << "its position before the load";
            }
            for (const MusicWord& w : kMusicWords)
                EXPECT_TRUE(std::equal(before.begin() + (w.address - kDataFrom),
                                       before.begin() + (w.address - kDataFrom + w.length),
                                       after.begin() + (w.address - kDataFrom)))
                    << w.name;
            // The page's in-use word and the word that says a page is shown are compared, with the rest.
            std::vector<Span> also;
            if (over_menu)
                also.assign(std::begin(kWrittenByAFailedEngineStart), std::end(kWrittenByAFailedEngineStart));
            else
                also.assign(std::begin(kCountedSinceTheEngineStart), std::end(kCountedSinceTheEngineStart));
            if (f.slot == 2) also.insert(also.end(), std::begin(kWrittenByAPageRead), std::end(kWrittenByAPageRead));
            expect_same_data("before", "after", also);
            // The blocks the read took are given back, the page's among them, each once (a second giving back
            // would be reported): a second load that fails holds no more of the heap than the first (the engine
            // keeps the blocks its start-up took, for the next start-up to use again).
            const std::vector<std::string> memory = memory_lines(r.output);
            ASSERT_EQ(memory.size(), 3u);
            EXPECT_EQ(memory[2], memory[1]);
            for (const char* table : {"_a", "_b", "_c", "_d", "_e"}) {
                const Bytes t_before = dumped(std::string("before") + table),
                            t_after = dumped(std::string("after") + table);
                ASSERT_FALSE(t_before.empty()) << table;
                size_t differing = 0;
                for (size_t i = 0; i < t_before.size() && i < t_after.size(); ++i)
                    differing += t_before[i] != t_after[i];
                EXPECT_EQ(differing, 0u) << "table" << table;
            }
        }
    }
}

// The queue of text pages to come: five entries of 152 bytes, each opened by its pending word.
constexpr uint32_t kTextPageQueue = 0x50b558, kTextPageQueueEntry = 152;
// The music table's entry of a saved game's mission (kind 4), and its block of a CD restart alone.
constexpr const char* kSavedGameMusic = "419818";
constexpr const char* kCdRestartOnly = "419795";

// Over the mission screen with the CD playing, the mission's script, at a walk of the runner, sets a new playlist
// ("4 5") while the unit screen's track plays on: the playlist's position is 0 and the track heard is none of the
// list's. The game's table gives a saved game's mission a restart of the CD (the synthetic game's gives none; the
// automation lays the entry), and two pages wait in the queue of pages to come (laid by the automation: the
// mission screen empties the queue as it is left for the saved-games screen). A saved game whose mission's script
// opens a text page and fails is loaded: the CD's words are as before, no play of the CD is asked for, the music
// goes on sounding, and the two pages still wait. The saved game of the mission then loaded comes through: the CD
// is restarted with the list's first entry, track 4, after the load's every step. The road runs on frame time and
// on the wall clock.
TEST_F(SavedGame, AFailedLoadAfterAScriptSetThePlaylistLeavesTheTrackPlayingAndThePagesQueued) {
    RunResult first = run(road_to_mission_screen() + save_into(0) + " quit", "--addon");
    expect_reports(first, {sides_page_callback()});
    ASSERT_EQ(first.status, 0) << first.output;
    if (!put_music_tracks(game_folder())) GTEST_SKIP() << "this machine has no sox to make the music tracks";
    put_failing_script_save(game_folder(), read_file(slot_file(0)), slot_file(2));
    // The walk's event (A 2) in the script of the mission played, before the script's end.
    const fs::path played = fs::path(game_folder()) / "dir9" / "_C_101.scr";
    const Bytes script_file = read_file(played);
    std::string script_text(script_file.begin(), script_file.end());
    const size_t end = script_text.find(".#END");
    ASSERT_NE(end, std::string::npos);
    script_text.insert(end, ">c01 _A 2 ;\r\nB09 \"4 5\" ;\r\n*\r\n");
    write_file(played, Bytes(script_text.begin(), script_text.end()));

    std::string queue;
    for (uint32_t slot : {1u, 3u}) {
        const uint32_t entry = kTextPageQueue + kTextPageQueueEntry * slot;
        queue += " poke:" + hex_text(entry) + ",1 poke:" + hex_text(entry + 4) + "," + hex_text(0x30657571 + slot);
    }
    std::string emptied;
    for (uint32_t slot : {1u, 3u}) emptied += " poke:" + hex_text(kTextPageQueue + kTextPageQueueEntry * slot) + ",0";
    const std::string cd_words = " peek:4fe670 peek:4fe820";
    const std::string script =
        road_to_mission_screen() + road_move() + " expect:4fe670,1 expect:4fe820,0 expect:4fe68c,4 poke:" +
        kSavedGameMusic + "," + kCdRestartOnly + " move:" + kLoadButton + " frames:9 click:" + kLoadButton +
        " until:" + kModeCurrent + ",5 frames:20" + queue + " move:" + slot_row(2) + " frames:6" + dump_data("before") +
        " audio click:" + slot_row(2) + " frames:20" + dump_data("after") + " audio expect:" + kModeCurrent + ",5" +
        emptied + " move:" + slot_row(0) + " frames:6 click:" + slot_row(0) + " until:" + kModeCurrent +
        ",3 frames:30" + cd_words + " quit";
    // On frame time and on the wall clock, where the music is mixed as real time passes.
    for (RunClock clock : {RunClock::frames, RunClock::wall}) {
        SCOPED_TRACE(clock == RunClock::frames ? "on frame time" : "on the wall clock");
        RunResult r = run(script, "--addon", std::string(kHeadless) + " RECOMP_TRACE=mciSendCommandA", clock);
        SCOPED_TRACE(r.output);
        expect_reports(r, {sides_page_callback(),
                           {"game error from 0x43f6e0: %s %s %d %s | V99 | 0x10 |", 1,
                            "the script's run: no command V99"},
                           {"game error from 0x4195a0: ", 1, "the mission's read fails with its script"}});
        expect_road_ended(r);
        EXPECT_NE(r.output.find("saved game dir6\\addg02.sv failed part-way; the game before the load is back\n"),
                  std::string::npos);
        // The CD's words, the queue and every other byte of the executable's data as before the load, but the words
        // of the failed read's page and the engine's count since its set-up for the mission read again.
        std::vector<Span> also(std::begin(kWrittenByAPageRead), std::end(kWrittenByAPageRead));
        also.insert(also.end(), std::begin(kCountedSinceTheEngineStart), std::end(kCountedSinceTheEngineStart));
        expect_same_data("before", "after", also);
        const Bytes before = dumped("before");
        ASSERT_EQ(before.size(), kDataLength);
        for (uint32_t slot : {1u, 3u})
            EXPECT_EQ(before[kTextPageQueue + kTextPageQueueEntry * slot - kDataFrom], 1) << "queued before the load";
        // From the failed load's click (after the first "audio" step's line) to the next load's: no play asked for,
        // and the music sounding on.
        const size_t click = r.output.find("sound peak ");
        ASSERT_NE(click, std::string::npos);
        const size_t after_load = r.output.find("sound peak ", click + 1);
        ASSERT_NE(after_load, std::string::npos);
        EXPECT_EQ(r.output.find("  CD play ", click), r.output.find("  CD play ", after_load)) << "no play asked for";
        const size_t peak = r.output.find(", music peak ", after_load);
        ASSERT_NE(peak, std::string::npos);
        EXPECT_GT(std::stod(r.output.substr(peak + 13)), 0.0) << "the music heard after the failed load";
        // The load that comes through restarts the CD with the playlist's first entry.
        const size_t play = r.output.find("  CD play ", after_load);
        ASSERT_NE(play, std::string::npos) << "the loaded game's music";
        const std::string track_four = "  CD play 4 to 5\n";
        EXPECT_EQ(r.output.compare(play, track_four.size(), track_four), 0) << r.output.substr(play, 40);
        const std::map<uint32_t, uint32_t> words = peeked_words(r.output);
        EXPECT_EQ(words.at(0x4fe670), 1u) << "the CD playing";
        EXPECT_EQ(words.at(0x4fe820), 1u) << "past the list's first entry";
    }
}

// Runs body with the save folder on a small file system of its own, which the files already in it fill but for a
// few pages: a size-limited tmpfs over the folder in a child process (on_own_tmpfs), whose runs of the program see
// it. False where the system gives the child no file system of its own.
bool with_full_save_folder(const fs::path& folder, const std::function<void()>& body) {
    constexpr uint64_t kPage = 4096, kPagesLeft = 4;
    std::map<fs::path, Bytes> files;
    uint64_t pages = kPagesLeft;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename()] = read_file(entry.path());
        pages += (files[entry.path().filename()].size() + kPage - 1) / kPage;
    }
    return recomp::test::on_own_tmpfs(folder.string(), "size=" + std::to_string(pages * kPage), [&] {
        for (const auto& [name, bytes] : files) write_file(folder / name, bytes);
        body();
    });
}

// A game saved, then, on a full disk, a game played on and saved into the same slot: the save fails, the player is
// told so, the slot keeps its label and its file the old game, and the slot loaded brings the old game back.
TEST_F(SavedGame, ASaveOntoAFullDiskKeepsTheOldGameWhichThenLoads) {
    RunResult first = run(road_to_mission_screen() + save_into(0) + dumps("saved_") + " quit", "--addon");
    expect_reports(first, {sides_page_callback()});
    ASSERT_EQ(first.status, 0) << first.output;
    const Bytes old_game = read_file(slot_file(0));
    ASSERT_EQ(old_game.size(), kFileSize);

    // The run and its checks in the child that has the small disk; the test's own process stays as it was.
    const bool mounted = with_full_save_folder(saves(), [&] {
        // The slot's label as its file holds it: "0_AB".
        const std::string old_label = " expect:" + hex_text(slot_label(0)) + ",42415f30 expect:" +
                                      hex_text(slot_label(0) + 4) + ",0,ff";
        std::string script = road_to_mission_screen() + road_move_and_strike() + close_text_page(kSaveButton) +
                             save_into(0) + old_label + dumps("unsaved_") + " move:" + kLoadButton +
                             " frames:9 click:" + kLoadButton + " until:" + kModeCurrent + ",5 frames:20 move:" +
                             slot_row(0) + " frames:6 click:" + slot_row(0) + " until:" + kModeCurrent +
                             ",3 frames:60" + dumps("loaded_") + " quit";
        RunResult r = run(script, "--addon");
        SCOPED_TRACE(r.output);
        // Every save on the full disk fails at the entity table's part: the mission screen's automatic save at its
        // start (slot 33), at the road's start and after the load, and the player's (slot 0).
        expect_reports(r, {sides_page_callback(),
                           {"game error from 0x4791e0: %s %s %d %s | 0x0 | 0xa92 |", 3,
                            "the entity table's part of a save does not fit the disk (line 2706)"},
                           {"game error from 0x419820: ", 3, "the mission's part of the save fails"},
                           {"game error from 0x448ad0: ", 3, "the save fails"},
                           {"game error from 0x419d90: ", 2, "the mission screen's set-up: its automatic save failed"},
                           {"game error from 0x448430: ", 1, "the saved-games screen: the player's save failed"}});
        expect_clean_road(r);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.output.find("note: The game could not be saved.\n"), std::string::npos);
        EXPECT_TRUE(read_file(slot_file(0)) == old_game) << "the failed save changed the old game's file";
        EXPECT_FALSE(fs::exists(slot_file(0).string() + ".new"));
        EXPECT_FALSE(dumped("saved_entities") == dumped("unsaved_entities")) << "the game played on is another";
        expect_same_records("saved_", "loaded_", "mode", true);
    });
    if (!mounted) GTEST_SKIP() << "this machine gives the test no file system of its own to fill";
}

}  // namespace
}  // namespace whole_run

