// The game's shutdown: every part released in its order, failures only reported.
#include <gtest/gtest.h>

#include "game_shell2/shell2_fixture.h"

namespace recomp::test {
namespace {

// Runs the guest's shutdown with every routine it calls replaced by a double that logs its name,
// then compares the log with an expected order. The tests vary three things in guest memory or in
// the doubles: the CD word, the results of the steps, and the session word that hands the end of
// the shutdown to the network part. Reports appear in the same event list as calls, which is how
// their place between two steps is checked.
constexpr uint32_t kShutdown = 0x42e990;
constexpr uint32_t kCdWord = 0x4fe670, kSessionWord = 0x504608, kMainWindow = 0x523038, kMainDc = 0x52303c;

class GameShutdown : public Shell2Test {
protected:
    GameShutdown() {
        game_double<0x470da0>("strtab_release", 1);
        game_double<0x40b630>("frame_state_free");
        game_double<0x40b430>("sequence_shutdown");
        game_double<0x439df0>("bitmap_fonts_free");
        game_double<0x417a50>("hud_bitmaps_free");
        game_double<0x460250>("options_release");
        game_double<0x473d10>("fonts_free");
        game_double<0x403060>("engine_close_if_open");
        game_double<0x42be50>("cd_stop");
        game_double<0x436b30>("sound_release");
        game_double<0x434770>("palette_release");
        game_double<0x45ee60>("cursor_unload");
        game_double<0x433520>("ddraw_release");
        game_double<0x439080>("font_work_slots_free_all");
        game_double<0x4345a0>("gdi_slots_free_all");
        game_double<0x404980>("world_tables_free");
        game_double<0x4620a0>("display_engine_call");
        game_double<0x402bb0>("unbind_engine_library");
        game_double<0x44b0c0>("tracked_free_all");
        game_double<0x47f260>("release_single_instance_mutex");
        import_double<0x525828>("ReleaseDC", 2);
        game_double<0x4602e0>("settings_save");
        // The last number is the double's answer; a value unlike the usual result 0 lets a test
        // see that the shutdown passes it on.
        game_double<0x434fa0>("net_shutdown", 0, 0x5E);
        // The window and device context words must be set, as the shutdown reads them to build the
        // arguments of ReleaseDC.
        put32(kMainWindow, 0x104);
        put32(kMainDc, 32);
    }
};

// The expected order for a CD word of 1 and no session. The string table release comes twice
// because it is called for two tables, with arguments 3 and 4.
const std::vector<std::string> kReleases = {
    "strtab_release", "strtab_release", "frame_state_free", "sequence_shutdown", "bitmap_fonts_free",
    "hud_bitmaps_free", "options_release", "fonts_free", "engine_close_if_open", "cd_stop", "sound_release",
    "palette_release", "cursor_unload", "ddraw_release", "font_work_slots_free_all", "gdi_slots_free_all",
    "world_tables_free", "display_engine_call", "unbind_engine_library", "tracked_free_all",
    "release_single_instance_mutex", "ReleaseDC", "settings_save"};

TEST_F(GameShutdown, ReleasesInOrderAndStopsTheCdOnlyWhenItsWordIsOne) {
    // The value 2 shows that the word is compared with 1 exactly; a test for non-zero would stop
    // the CD on that pass too.
    for (uint32_t cd_word : {1u, 0u, 2u}) {
        // calls_named is indexed from 0 below, so calls of the previous pass must be gone.
        shell2_doubles().calls.clear();
        put32(kCdWord, cd_word);
        std::vector<std::string> events = events_of([&] { EXPECT_EQ(call_cdecl(kShutdown, {}), 0u); });
        std::vector<std::string> expected = kReleases;
        // Index 9 is cd_stop. Adding or removing a step before it in kReleases shifts this index.
        if (cd_word != 1) expected.erase(expected.begin() + 9);
        EXPECT_EQ(events, expected) << cd_word;
        EXPECT_EQ(calls_named("strtab_release")[0].args, (std::vector<uint32_t>{3}));
        EXPECT_EQ(calls_named("strtab_release")[1].args, (std::vector<uint32_t>{4}));
        EXPECT_EQ(calls_named("ReleaseDC")[0].args, (std::vector<uint32_t>{0x104, 32}));
    }
}

TEST_F(GameShutdown, EveryFailureIsReportedAndTheNextStepRuns) {
    put32(kCdWord, 1);
    // Makes each step of the normal path fail, including those whose result the shutdown ignores;
    // net_shutdown is not on that path.
    for (uint32_t key : {0x470da0u, 0x40b630u, 0x40b430u, 0x439df0u, 0x436b30u, 0x45ee60u, 0x404980u, 0x402bb0u,
                         0x47f260u, 0x525828u, 0x4602e0u, 0x417a50u, 0x460250u, 0x473d10u, 0x403060u, 0x434770u,
                         0x433520u, 0x439080u, 0x4345a0u, 0x4620a0u, 0x44b0c0u, 0x42be50u})
        stand_in(key).result = 0;
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(call_cdecl(kShutdown, {}), 0u); });
    // Maps a step to the report expected right after it. A step without an entry, such as
    // hud_bitmaps_free, also answers 0 here but must add no report.
    const std::map<std::string, std::vector<std::string>> reports_after = {
        {"frame_state_free", {report_event(0x42e9f7, 0x4c2c60, 427)}},
        {"sequence_shutdown", {report_event(0x42ea17, 0x4c2c50, 433)}},
        {"bitmap_fonts_free", {report_event(0x42ea37, 0x4c2c40, 439)}},
        {"sound_release", {report_event(0x42ea70, 0x4c2c2c, 475)}},
        {"cursor_unload", {report_event(0x42ea95, 0x4c2c20, 487)}},
        {"world_tables_free", {report_event(0x42eac4, 0x4c2c10, 511)}},
        {"unbind_engine_library", {report_event(0x42eae9, 0x4c2c00, 523)}},
        {"release_single_instance_mutex", {report_event(0x42eb0e, 0x4c2bf0, 535)}},
        {"ReleaseDC", {report_event(0x42eb3c, 0x4c2be4, 541)}},
        {"settings_save", {report_event(0x42eb5c, 0x4c2bd4, 547)}}};
    std::vector<std::string> expected;
    int strtab = 0;
    for (const std::string& step : kReleases) {
        expected.push_back(step);
        if (step == "strtab_release") {
            expected.push_back(report_event(strtab == 0 ? 0x42e9b2 : 0x42e9d7, 0x4c1b34, strtab == 0 ? 420 : 421));
            ++strtab;
        }
        auto r = reports_after.find(step);
        if (r != reports_after.end()) expected.insert(expected.end(), r->second.begin(), r->second.end());
    }
    EXPECT_EQ(events, expected);
}

TEST_F(GameShutdown, ANetworkSessionEndsWithNetShutdownWhoseResultIsTheResult) {
    put32(kSessionWord, 1);
    // With the session word set, the answer of net_shutdown replaces the usual 0, and it is the
    // last call made.
    EXPECT_EQ(call_cdecl(kShutdown, {}), 0x5Eu);
    EXPECT_EQ(call_names().back(), "net_shutdown");
    // The CD word is not set in this test, so one name drops out and one is added, and the total
    // stays at 23.
    EXPECT_EQ(call_names().size(), kReleases.size());  // no cd_stop, net_shutdown in its place at the end
}

TEST_F(GameShutdown, TheCallTracingCountsTheStepsPerformedInPlace) {
    put32(kCdWord, 1);
    // Counting is on for this one call, so the exact counts below belong to a single shutdown.
    ctx.trace_calls = true;
    call_cdecl(kShutdown, {});
    ctx.trace_calls = false;
    EXPECT_EQ(ctx.function_call_counts[0x42e990], 1u);
    // The shutdown does the work of these two routines within its own body and counts it under
    // their addresses in in_place_counts. function_call_counts must lack both, since an entry
    // there would mean the separate routine had been entered.
    EXPECT_EQ(ctx.in_place_counts[0x42bc00], 1u) << "cd_audio_shutdown";
    EXPECT_EQ(ctx.in_place_counts[0x4368e0], 1u) << "net_connected";
    EXPECT_FALSE(ctx.function_call_counts.contains(0x42bc00)) << "cd_audio_shutdown's own code did not run";
    EXPECT_FALSE(ctx.function_call_counts.contains(0x4368e0)) << "net_connected's own code did not run";
}

}  // namespace
}  // namespace recomp::test
