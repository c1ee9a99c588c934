// The game's own end after a model scene: a new campaign opens on its opening scene, the campaign's map page
// leads back to the main menu, and the credits page's quit button ends the game. The C runtime's exit then takes
// the program's statics down in the reverse order of their making: the framework's class descriptors (made by
// the framework's start), the static names and lists of the start-up initialisers, the class list last.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

// The unit screen's map page: its menu button (text record 0 at 60, 420); the base game's main page's credits
// button and the credits page's quit button.
constexpr const char* kMapMenuButton = "140,435";
constexpr const char* kCreditsButton = "420,175";
constexpr const char* kQuitButton = "140,435";
// The model scene's open word and kind.
constexpr const char* kSceneActive = "514270";
constexpr const char* kSceneKind = "514284";

// The routines that the exit runs, each once: the start-up initialisers' exit routines and the framework's.
struct ExitRoutine {
    uint32_t address;
    const char* what;
};
constexpr ExitRoutine kExitRoutines[] = {
    {0x404480, "the global object list's exit"},
    {0x404640, "the error report handler's exit"},
    {0x465370, "the model scene list's exit"},
    {0x4653b0, "the model scene cursor's exit"},
    {0x482de6, "the archive's static name's exit"},
    {0x4832d9, "the hierarchy's root marker's exit"},
    {0x4833da, "the node kind names' exit"},
    {0x4958e9, "the folder name's exit"},
    {0x4961b9, "the first interface name's exit"},
    {0x496265, "the second interface name's exit"},
    {0x4a5cb9, "the second query name's exit"},
    {0x4a5d53, "the channel names' exit"},
    {0x4a5dd0, "the model query name's exit"},
    {0x4af309, "the class list's exit"},
    {0x487a82, "the first class descriptor's terminator"},
    {0x48685e, "the last node class descriptor's terminator"},
    {0x487b13, "the framework's shutdown"},
};

// The translated functions whose code ran, from the record the program writes at its end (RECOMP_COVERAGE):
// "ADDRESS KIND RAN IN_PLACE ...".
std::set<uint32_t> functions_run(const std::string& folder) {
    std::set<uint32_t> ran;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string address, kind;
            int flag = 0;
            if (fields >> address >> kind >> flag && flag == 1 && address != "program" && kind != "replacement")
                ran.insert(static_cast<uint32_t>(std::stoul(address, nullptr, 16)));
        }
        // A run measured for coverage keeps the record beside the other roads' records, under a name of its own
        // where a record of another run of that process id is there already.
        if (const char* shared = std::getenv("RECOMP_COVERAGE"); shared && *shared) {
            const std::string stem = (fs::path(shared) / e.path().stem()).string();
            for (unsigned n = 1;; ++n) {
                const fs::path to = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt";
                std::error_code ec;
                if (fs::copy_file(e.path(), to, fs::copy_options::none, ec)) break;
                if (ec != std::errc::file_exists) {
                    ADD_FAILURE() << "the record " << e.path() << " cannot be copied to " << to << ": " << ec.message();
                    break;
                }
            }
        }
    }
    return ran;
}

// A new campaign of the base game opens on its opening scene, which plays to its end and gives way to the
// campaign's map page; the page's menu button leaves the unit screen for the main menu, whose credits page's
// quit button ends the game by its own way out: WinMain answers 1, and the C runtime's exit runs the routines
// the start-up and the framework registered.
TEST_F(WholeRun, AfterTheOpeningSceneThePlayerQuitsAndTheExitTakesTheStaticsDown) {
    const std::string record = out_folder() + "/functions";
    fs::create_directories(record);
    const std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " click:" +
                               kCampaignButton + until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) +
                               " frames:25" + expect_word(kSceneActive, 0) + expect_word(kSceneKind, 0) + " move:" +
                               kMapMenuButton + " frames:10 click:" + kMapMenuButton + until_word(kModeCurrent, 1) +
                               until_page("0") + " click:" + kCreditsButton + until_page("f") + " click:" +
                               kQuitButton + " until:" + kMenuPage + ",ffffffff";
    RunResult r = run(script, "", std::string(kHeadless) + " RECOMP_COVERAGE=" + record);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_clean_road(r);
    EXPECT_EQ(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_NE(r.output.find("the game exited with code 1"), std::string::npos);
    EXPECT_EQ(r.status, 1);
    const std::set<uint32_t> ran = functions_run(record);
    for (const ExitRoutine& routine : kExitRoutines) EXPECT_TRUE(ran.contains(routine.address)) << routine.what;
}

}  // namespace
}  // namespace whole_run
