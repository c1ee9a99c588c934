// What the whole-run tests share: the program run as a child process on a fresh copy of the synthetic game, the
// calls its trace prints, the pictures it saves, and the script steps of the roads that several tests take.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace whole_run {

// The reports of a run (below): the lines the run printed, and whether a check looked at them.
struct RunReports {
    std::vector<std::string> lines;
    bool checked = false;
};

struct RunResult {
    int status = -1;
    std::string output;     // standard output and error
    std::string crash_log;  // recomp-crash.log, when the run wrote one
    std::shared_ptr<RunReports> reports = std::make_shared<RunReports>();
};

// Runs a shell command and appends what it prints to `output`; its wait status (as pclose gives it), or nothing
// when the command could not be started.
std::optional<int> run_command(const std::string& command, std::string& output);

// A run's environment without a window, sound device or message boxes.
inline constexpr const char* kHeadless = "RECOMP_HEADLESS=1";

// The clock a run's game reads. Frame time (the script's leading step "clock:frames") passes only with the frames
// the game shows and the waits it takes, so a road takes the same frames, draws and pictures on a quiet and on a
// busy machine; the wall clock is a player's. Every road runs on frame time but the few that check the game in
// real time (the frame pacing, the start-up, a long session).
enum class RunClock { frames, wall };

// The guard of every run: one that has not ended after this many seconds of the wall clock is ended as hung. On
// the wall clock no run's game, nor its music, gets further than that, however slow the machine; on frame time a
// road takes the same time of the game on every machine.
inline constexpr int kRunGuardSeconds = 600;

// Each test writes the synthetic game into a folder of its own (kept when WHOLE_RUN_KEEP is set). Every run shows
// the game's reports (below), and a test fails when the reports of one of its runs were not checked.
class WholeRun : public ::testing::Test {
protected:
    WholeRun();
    ~WholeRun() override;
    void TearDown() override;

    std::string game_folder() const;
    std::string out_folder() const;

    // Runs the program on the synthetic game with the script, in the run's own folder; `switches` go on the
    // program's command line after the game folder, `environment` ("NAME=value" words) into its environment. The
    // script is preceded by the step that shows the game's reports and, on frame time, by "clock:frames".
    RunResult run(const std::string& script, const std::string& switches = "",
                  const std::string& environment = kHeadless, RunClock clock = RunClock::frames);

    std::string root_;
    // Words that run() puts before the program on its command line, inside the run's guard: a command that runs
    // the command after it in a state of the test's (prlimit with a limit, a shell that pipes the program's output
    // into a reader of the test's), empty for none.
    std::string program_prefix_;

private:
    // Every run of the test; a test may start runs from threads of its own (two copies of the program at once).
    std::mutex runs_lock_;
    std::vector<std::shared_ptr<RunReports>> runs_;
};

// The program the runs start: a program like the game's own with the digests of the synthetic modules.
std::string whole_run_program();

// The calls of the watched routines, in the order they began: "NAME(...)" begins one, "  = eax" ends the
// innermost open one with its result. Depth 0 are WinMain's own calls.
struct StepCall {
    std::string name;
    size_t depth = 0;
    uint32_t result = 0;
    bool returned = false;
};
std::vector<StepCall> step_calls(const std::string& output);

// An RGB picture read from a PNG file, or none.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
std::optional<Picture> read_png(const std::string& path);
// The reference picture of that name in tests/whole_run. A new one is a run's saved picture, stored compressed:
// run the test with WHOLE_RUN_UPDATE set and the picture check writes every saved picture that differs from its
// reference over it; look at each before committing it.
std::optional<Picture> read_reference(const std::string& name);

// The pixels of a saved picture that differ from the reference picture of that name in tests/whole_run; fails
// the test when either can't be read, their sizes differ or any pixel differs outside the `ignored` rectangles
// (left, top, right, bottom, the right and bottom edges outside), where a picture shows the outcome of the
// rules' random draws.
struct Rect {
    uint32_t left, top, right, bottom;
};
void expect_reference_picture(const std::string& shot_path, const std::string& reference_name,
                              const std::vector<Rect>& ignored = {});

std::string hex_text(uint32_t v);

// The game's words the roads check, as the script's `expect:` takes them, and the places the roads click.
inline constexpr const char* kMenuPage = "50fdf8";      // the main menu's page shown (0 main, 15 credits)
inline constexpr const char* kModeCurrent = "4fea54";   // ModeRecord: the current mode
inline constexpr const char* kMissionStem = "50fb90";   // the menu's chosen mission
inline constexpr const char* kProgressStem = "509d18";  // the progress record's current mission
inline constexpr const char* kSelectedUnit = "5162f8";  // the unit panel's selected entity (u16)
inline constexpr const char* kTextPageShown = "50b2b0"; // the mission screen's text page is shown (1)
inline constexpr const char* kStemStart = "315f435f";   // "_C_1"
inline constexpr const char* kSkirmishButton = "320,175";    // the add-on's main page: game against the computer
inline constexpr const char* kSidesStartButton = "320,395";  // the sides page's start
inline constexpr const char* kFirstRow = "260,72";           // the set-up page's mission list, first row
inline constexpr const char* kSetUpStart = "500,435";        // the set-up page's start
inline constexpr const char* kUnitsStart = "500,435";        // the unit screen's progress page: start
inline constexpr const char* kUnitsMapButton = "320,435";    // the progress page's map button
inline constexpr const char* kUnitPage = "510a38";           // the unit screen's page
inline constexpr const char* kMapSelection = "510c3c";       // the unit screen's map page: the selected place
inline constexpr const char* kCampaignButton = "320,92";     // the main page's campaign item (either edition)
// The campaign's roads: the campaign map's place of the add-on's missions (the view's middle) and the mission
// page's start button; the lancer of cell (4, 2) in the mission screen's first camera of a turn; the saved-games
// screen's first row and the main menu's saved campaigns item, which loads a campaign (use 2) and goes on to the
// turn screen; the result page's continue and its choice of the main menu.
inline constexpr const char* kMapPlace = "320,205";
inline constexpr const char* kBriefingStart = "500,435";
inline constexpr const char* kGoalLancer = "255,258";
inline constexpr const char* kFirstSlot = "300,135";
inline constexpr const char* kSavedCampaigns = "320,255";
inline constexpr const char* kContinueChoice = "320,432";
inline constexpr const char* kResultMenuChoice = "130,432";
// The unit screen's mission byte (the header's mission number); the saved-games screen's use word; the progress
// record's game kind and edition (bytes +0x1d0 and +0x1d1, the kind 2 a network game) and its side 0 state (+0x20
// of its entry: 2 a side that won the campaign's mission, 3 won and 4 lost on the result screen).
inline constexpr const char* kMissionByte = "510c58";
inline constexpr const char* kSavedGamesUse = "50c76c";
inline constexpr const char* kGameKind = "509ee8";
inline constexpr const char* kSideZeroState = "509f68";
// The entity table, a block of the guest heap whose address the word at kEntityTablePointer holds: it moves with
// every change of what the game allocates before it, and lies elsewhere in each engine build, so the scripts
// reach its records through the pointer ("@5229c4+OFFSET").
inline constexpr uint32_t kEntitySize = 91;
inline constexpr const char* kEntityTablePointer = "5229c4";
// The script address of the byte at `offset` in entity id's record.
std::string entity_word(uint32_t id, uint32_t offset);
// An "expect" of that byte: the word that begins with it, its low byte masked.
std::string expect_entity_byte(uint32_t id, uint32_t offset, uint32_t value, uint32_t mask = 0xff);

// The roads wait for what the game shows, not for a time: a step that changes a page or a mode is followed by an
// "until" of the word that shows the change (the run fails when it has not come within the step's deadline),
// then by some frames of the new page before the next click or picture ("frames", as many as the page shows in
// the time the road used to wait), so that a machine that draws fewer frames a second takes the same road.
// The deadline of a step that waits for the computer's side to act, which takes some 600 frames.
inline constexpr const char* kLongDeadline = "300";
// The steps after a click that shows a menu page: the page's word, then ten frames of it (half a second).
std::string until_page(const char* page);
// An "expect" of the word at `at`, masked; an "until" of it (within `deadline` seconds when given).
std::string expect_word(const char* at, uint32_t value, uint32_t mask = 0xffffffff);
std::string until_word(const char* at, uint32_t value, const char* deadline = nullptr);

// The script steps of a game against the computer on the add-on's menu (run with --addon): from the program's
// start to the sides page (road_to_sides_page), on to the set-up page's mission list (road_to_set_up), its first
// row chosen (road_first_row), and from the set-up page's start through the unit screen's progress page to the
// mission screen (road_start_mission, which ends with the mission screen current, mode 3).
std::string road_to_sides_page();
std::string road_to_set_up();
std::string road_first_row();
std::string road_start_mission();
// The whole road to the mission screen of the first mission on the list.
std::string road_to_mission_screen();
// The rules' draws, the same in every run and in both engine builds. The mission screen seeds the rules'
// generator from the clock when it opens: on the wall clock the hits, the damage and the computer's choices of a
// road's strikes differ from run to run; on frame time they are the same in every run but follow the frames the
// road took before, which differ between the engine builds and between two roads to the same place. This step
// sets the generator's state (a double) to 39454, whose next draws are 192 and 106 of the generator's 1021; a
// road takes it after the mission screen opened (whose set-up took the seed), before the draws it holds.
inline constexpr const char* kSteadyDraws = " poke:514078,0 poke:51407c,40e343c0";
// The two words of a stem of up to seven characters as the game keeps it.
std::pair<uint32_t, uint32_t> stem_words(const std::string& stem);
// A game against the computer on a mission that the mission list does not offer: the set-up page's first row
// chosen, then the menu's mission replaced by this one before the start; the road ends on its mission screen.
std::string road_to_mission(const std::string& mission);

// The steps of the add-on campaign's roads (run with --addon). road_campaign_item: the main page's campaign item,
// the unit screen opening on the campaign's map page and three seconds of its frames. road_campaign_mission: from
// the map page, the map's place at `place` selected (its mission's code `code`), a second click loading its
// mission and showing the mission page, and road_briefing_start: the mission page's start, the road ending with
// three seconds of the mission screen.
std::string road_campaign_item();
std::string road_campaign_mission(uint32_t code, const char* place = kMapPlace);
std::string road_briefing_start();
// The end of a campaign's turn on the mission screen that saves the campaign (the saved-games screen in use 3)
// in the first row under `name` and goes back to the main menu (road_save_campaign); the main menu's saved
// campaigns item, the saved-games screen in use 2 (road_saved_campaigns); its first row loaded, the turn screen
// current (road_load_first_slot). save_and_load is the three together.
std::string road_save_campaign(const std::string& name);
std::string road_saved_campaigns();
std::string road_load_first_slot();
inline std::string save_and_load(const std::string& name) {
    return road_save_campaign(name) + road_saved_campaigns() + road_load_first_slot();
}

// The mission screen's places that the road of the first moves clicks, in the camera of each step: the runner
// on cell (1, 3) (the lancer on cell (1, 1) is selected when the mission starts), a point of cell (4, 4) near
// its corner towards cell (3, 3), nearer the cell menu's north-west option than to its centre, so that the
// button's release picks that option, and the bastion on cell (6, 4) in the camera of the moved runner.
inline constexpr const char* kRunnerOne = "398,265";
inline constexpr const char* kMoveTarget = "305,303";
inline constexpr const char* kStrikeTarget = "262,350";
// The entity ids of the road's units, their records in the entity table.
inline constexpr uint32_t kRunnerOneId = 1, kBastionTwoId = 5;
inline constexpr uint32_t entity_at(uint32_t id, uint32_t table) { return table + kEntitySize * id; }

// The road of a mission's first moves, from the mission screen of road_to_mission_screen(): the runner is
// selected and walks to cell (4, 4) (road_move), then strikes the bastion on cell (6, 4), whose strike fires the
// mission script's event, the text page A1 and the camera on the struck cell (road_strike). The road ends on the
// mission screen with the runner selected and the text page shown.
std::string road_move();
std::string road_strike();
inline std::string road_move_and_strike() { return road_move() + road_strike(); }

// The head-up display's button of the end of a turn (action 6, the left column's third row).
inline constexpr const char* kEndTurnButton = "20,138";
inline constexpr const char* kTurnCounter = "509e1c";  // the progress record's turn counter, the word's second byte
inline constexpr const char* kTurnPhase = "5229d4";    // the turn screen's phase (3: the mission is over)

// A key that closes the text page the mission script opened (road_strike ends with it shown).
inline std::string road_close_page() { return std::string(" key:13 until:") + kTextPageShown + ",0 frames:30"; }
// The end of the player's turn on the mission screen: the turn screen takes over (mode 6), the round's end lets
// the computer's side act by its standing orders while the turn screen draws the scene, and the next turn
// begins on the mission screen (mode 3) unless the mission is over; the computer's actions take some 20 seconds
// of frames. road_turn_screen() ends with the turn screen current; road_end_turn() waits for the next turn on
// the mission screen and eight seconds of its frames.
inline std::string road_turn_screen() {
    return std::string(" click:") + kEndTurnButton + " until:" + kModeCurrent + ",6";
}
inline std::string road_end_turn() {
    return road_turn_screen() + " until:" + kModeCurrent + ",3,ffffffff," + kLongDeadline + " frames:240";
}

// The game's reports. The game's code calls its report function (an empty function in the game) where a step
// fails; every run prints each call ("game error from 0xCALLER: ARGUMENTS", the step "errors:453e00" that run()
// puts first). A test checks the reports of each of its runs: none, or the reports the game's code makes on its
// road, each named with the reason the road meets it: what the game's code does there for any data, or the choice
// of the synthetic data that leads the road there.
//
// A report named: the beginning of its lines (the caller and the arguments its call passes; the line goes on with
// the words the stack holds beyond them), how often the run prints it, and why the road meets it, so that another
// report of that caller shows in the count. A report that comes with each draw of a page or each frame comes as
// often in every run on frame time.
struct GameReport {
    std::string line;
    uint32_t times;
    std::string reason;
};
// Checks a run's reports: every line is one of the reports named (the one whose named beginning is the longest
// that begins it; for a report of each draw, the line itself), the reports come first in the order named, and
// each as often as named. A failure lists the run's reports as they came.
void expect_reports(const RunResult& r, const std::vector<GameReport>& expected);
inline void expect_no_reports(const RunResult& r) { expect_reports(r, {}); }
// The reports of b after those of a.
std::vector<GameReport> joined(std::vector<GameReport> a, const std::vector<GameReport>& b);

// Reports of the roads that the game's code makes whatever the data:
// - the sides page's draw callback: the game's builder of that page sets the report function itself as the
//   callback, so the page's full redraw as it opens calls it with nothing to report, once for each time the road
//   opens the page;
GameReport sides_page_callback(uint32_t openings = 1);
// - each draw of the unit screen's progress page over a mission whose text file the folder does not hold (the
//   empty name's "dir5\en\.txt"): the game's check of a data file answers 1 for a missing one too, so the page's
//   reader takes the file and not its language's default; the parse's open of the missing file gives the invalid
//   handle, whose size cannot be read (line 2054 of the text pages), the reader reports its failed parse (line 507)
//   and the page's draw its failed read (a line of its own as the page opens, another at each later draw). On
//   frame time the page's draws in a road are as many in every run.
std::vector<GameReport> missing_text_page_reports(uint32_t draws);
// Reports that follow from the synthetic game's own missions, whose units, records and scripts are its choice (a
// data set of other missions gives none of them):
// - the charge mission's countdown, which sets the charge off: its blast destroys the charge too and takes it off
//   its cell, the countdown's own removal of the charge then finds its cell empty, and the computer's sequence
//   reports the failed step;
std::vector<GameReport> charge_blast_reports();
// - the ridge's strike on the bastion and its events: the faults its script makes on purpose, its commands that
//   exist to report (its variables and a text of its own), its announcement of a cell that holds no entity (the
//   entity lookup of id 0xffff, then the effect at that entity) and its page command ending a text page that is
//   not in use.
std::vector<GameReport> ridge_strike_reports();

// The checks every road makes of its output: no missing translation or service, no failed expectation, no
// crash log.
void expect_clean_road(const RunResult& r);
// Those checks of a road whose script ran to its end ("quit"): the run said so and its status is 0.
void expect_road_ended(const RunResult& r);

// The call counts that the script's "hits" step printed, by guest address.
std::map<uint32_t, uint64_t> hit_counts(const std::string& output);
// The words that the script's "peek" steps printed, by guest address (the last one printed).
std::map<uint32_t, uint32_t> peeked_words(const std::string& output);

// The script steps that print the entity table's address and the six units' records in it: the words with their
// points and strength (+21, +22) and with their cell (+66, +67); a unit's state as the last of them printed it.
std::string peek_units();
struct UnitState {
    uint32_t strength, x, y;
};
UnitState unit_state(const std::map<uint32_t, uint32_t>& words, uint32_t id);

// The routines whose calls prove the steps of the road.
inline constexpr uint32_t kPathWalk = 0x46e220;        // logic_state_machine_c: the unit's walk along its path
inline constexpr uint32_t kStrikeRule = 0x46b450;      // rules_resolve_strike
inline constexpr uint32_t kTakeDamage = 0x46c960;      // rules_entity_take_damage
inline constexpr uint32_t kShotSpawner = 0x423d80;     // spawn_shot_k69: the volley of the units' strikes
inline constexpr uint32_t kTextPageRead = 0x43e740;    // text_pages_read_a, the script's command A02
inline constexpr uint32_t kCameraLookAt = 0x441c40;    // script_cmd_camera_look_at, the script's command L50
inline constexpr uint32_t kTurnEnd = 0x47d600;         // turn_end_process
inline constexpr uint32_t kActionSequence = 0x409940;  // run_action_sequence: a side's units act by their orders
inline constexpr uint32_t kEngage = 0x40a750;          // sequence_step_c: a unit of the sequence engages a target
// The units of the road: the player's lancer, runner and bastion (ids 0 to 2, side 0) and the computer's
// (ids 3 to 5); the computer's runner starts on cell (7, 1).
inline constexpr uint32_t kLancerOneId = 0, kBastionOneId = 2, kRunnerTwoId = 4;

// The road of the end of the first turn, from the mission screen: the rules' draws set (kSteadyDraws), the first
// moves, the text page closed, the units' records printed, the turn ended with the head-up display's button (the
// turn screen takes over, mode 6) and, after the computer's side acted, the second turn on the mission screen with
// the units' records printed again, its picture saved ("turn2") and the routines' calls counted from the end of
// the turn on.
std::string road_first_turn();
// The checks of that road: the computer's side acted by its standing orders (the action sequence of side 255
// once, its units engaging and striking), and its strikes left the units as the rules give at the road's draws.
void expect_first_turn(const RunResult& r);
// The road of the mission's goal, from the mission screen, the rules' draws set on the mission screen of each
// turn (kSteadyDraws): two turns ended after the first moves; at the end of the second (the turn counter becomes
// 3) the turn screen shows the mission over ("over"), a click leads to the result screen, side 0 won ("result"),
// its menu choice back to the main menu, the credits page's quit button ends the game with its own exit status.
// And the checks of its end: the game exited with code 1.
std::string road_goal();
void expect_goal(const RunResult& r);

}  // namespace whole_run
