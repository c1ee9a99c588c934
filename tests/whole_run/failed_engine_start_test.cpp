// A game folder whose texture directory the engine cannot read, in both engine builds: the mission's engine
// start-up fails after it read the models, the engine's report reaches the player as a note, and the game goes
// on. The mission cannot be played; the turn screen says it is over and the unit screen's progress page follows,
// whose view asks the engine for its frames: the engine draws none (its back end was never set up), the page is
// drawn without its 3D view, and its menu button leads back to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_addresses.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;
namespace at = ::engine::at;
using recomp::EngineBuild;

constexpr const char* kTextureDirectory = "dir10/syn/tex/tex.dir";
constexpr const char* kUnitsMenuButton = "140,435";  // the unit screen's progress page: back to the menu
constexpr uint32_t kTurnScreenMode = 6, kUnitScreenMode = 2, kMenuMode = 1;

// The reports of the missing texture directory, which the road makes: the engine's start-up for the mission fails
// (line 737 of the engine's set-up), and with it the mission's read, whose failed load the turn screen's set-up
// reports, and the mode switch its failed screen (line 131); the mission's unload then closes the entity table
// that the failed read never made (line 182 of the entity table: its block is not there to free).
const std::vector<GameReport> kMissingTextureReports = {
    {"game error from 0x402cb0: %s %s %d %s | 0x0 | 0x2e1 |", 1, "the engine's start-up fails (line 737)"},
    {"game error from 0x4195a0: ", 1, "the mission's read fails with the engine's start-up"},
    {"game error from 0x47bcf0: ", 1, "the turn screen's set-up: the mission did not load"},
    {"game error from 0x42e744: @4c2b64 | 0x83 |", 1, "the mode switch: the turn screen's set-up failed (line 131)"},
    {"game error from 0x4777d0: %s %s %d %s | 0x0 | 0xb6 |", 1,
     "the unload's close of the entity table the failed read never made (line 182)"},
};

struct Build {
    const char* name;
    EngineBuild build;
    uint32_t base;
    std::string switches, environment;
};

// The calls that the script's "hits:BASE" step printed for a module at BASE, by guest address (it prints them as
// offsets from 0x400000).
std::map<uint32_t, uint64_t> module_hits(const std::string& output, uint32_t base) {
    std::map<uint32_t, uint64_t> hits;
    for (const auto& [printed, count] : hit_counts(output)) hits[printed - 0x400000u + base] = count;
    return hits;
}

TEST_F(WholeRun, AnEngineStartThatCannotReadTheTextureDirectoryIsReportedAndTheGameGoesOnWithoutThe3DView) {
    fs::remove(fs::path(game_folder()) / kTextureDirectory);
    const Build builds[] = {
        {"software build", EngineBuild::software, 0x16000000, "--addon", kHeadless},
        {"3dfx build", EngineBuild::glide, 0x15000000, "--addon --renderer=Glide --scale=1",
         std::string(kHeadless) + " RECOMP_GLIDE=cpu"},
    };
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        const std::string script = road_to_set_up() + road_first_row() + " click:" + kSetUpStart +
                                   until_word(kModeCurrent, kTurnScreenMode) + " frames:20 profile click:320,240" +
                                   until_word(kModeCurrent, kUnitScreenMode) + " frames:50" +
                                   " hits:" + hex_text(b.base) + " move:" + kUnitsMenuButton +
                                   " frames:10 click:" + kUnitsMenuButton + until_word(kModeCurrent, kMenuMode) +
                                   until_page("0") + " quit";
        RunResult r = run(script, b.switches, b.environment);
        SCOPED_TRACE(r.output);
        expect_reports(r, joined({sides_page_callback()}, kMissingTextureReports));
        expect_road_ended(r);
        const size_t report = r.output.find("dir10\\syn\\tex\\tex.dir");
        ASSERT_NE(report, std::string::npos) << "the engine's report";
        EXPECT_EQ(r.output.rfind("note: ", report), r.output.rfind('\n', report) + 1) << "shown as a note";

        // The page's view asked for its frames; the engine drew none of them.
        std::map<uint32_t, uint64_t> hits = module_hits(r.output, b.base);
        const EngineBuild e = b.build;
        EXPECT_GE(hits[at::rend_begin_frame[e]], 1u);
        EXPECT_GE(hits[at::rend_sort_and_draw_list[e]], 1u);
        EXPECT_GE(hits[at::rend_end_frame[e]], 1u);
        for (uint32_t routine : {at::begin_frame[e], at::sort_and_draw_list[e], at::draw_list[e],
                                 at::draw_object_list[e], at::flush_deferred_queue[e], at::end_frame[e]})
            EXPECT_EQ(hits.count(routine), 0u) << std::hex << routine;
    }
}

}  // namespace
}  // namespace whole_run
