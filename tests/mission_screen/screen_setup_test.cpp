/*
 * Exercises the mission screen's set-up at kInit, its counterpart kLeave, the entry that draws the
 * first full frame, and two small setters. Tests choose kind, turn and side with put_progress,
 * script the results of called routines with answer, and then read back state words and the call
 * log. The set-up returns 1 on success and 0 as soon as a checked step fails, and the order of its
 * steps matters: samples come before allocations and modules, and the camera comes after the
 * checked steps. Answers and calls live in world() and last until cleared, which is why loops
 * reset them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "support/byte_results.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace ms = sporewake::mission_screen;
constexpr uint32_t kInit = 0x419d90, kLeave = 0x41a780, kMainEntry = 0x41a960, kResetMarker = 0x419d80,
                   kSetValueA = 0x41d6a0;

class ScreenSetup : public MissionScreenTest {
protected:
    // The set-up draws frames of its own, and with this they appear in the log as kScreen3Main
    // calls.
    ScreenSetup() { record_frames(); }
};

// The order of the saves is part of the check, not just the pair of slots. A turn time of 30 is on
// offer, yet the timer stays off because turn 0 has no shown turn.
TEST_F(ScreenSetup, FirstTurnOfAKindOneMissionSavesSlots31Then33AndShowsNoTurn) {
    put_progress(1, 0, 0);
    answer(screen_at::kProgressOptionFEffective, al_result(30));
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    std::vector<uint32_t> slots;
    for (const ScreenCall& c : calls_to(screen_at::kSaveGame)) slots.push_back(c.args[0]);
    // Slot 31 is written at the start of a kind 1 mission, and slot 33 follows because side 0 is
    // to move.
    EXPECT_EQ(slots, (std::vector<uint32_t>{31, 33}));
    EXPECT_EQ(count(screen_at::kSavedGameDiscardSlot32), 1u);
    EXPECT_EQ(read_i32(ctx, ms::kShownTurn), -1);
    EXPECT_EQ(read_i32(ctx, ms::kSideUnits), -1);
    EXPECT_EQ(read32(ctx, ms::kTimerOn), 0u);
    // Turn 0: the view starts from the preset focus with its camera walk; both frames leave the scene alone.
    EXPECT_EQ(read32(ctx, ms::kViewModeWord), 2u);
    EXPECT_EQ(count(screen_at::kMissionViewStartCamera), 1u);
    ASSERT_EQ(count(screen_at::kScreen3Main), 2u);
    // The argument is 0, so this frame renders no scene.
    EXPECT_EQ(calls_to(screen_at::kScreen3Main)[0].args[0], 0u);
    EXPECT_EQ(read32(ctx, ms::kUnitPanelLockWord), 1u);
    EXPECT_EQ(read32(ctx, ms::kSequenceFlag), 1u);
}

// In these cases slot 31 belongs to kind 1 at turn 0. Slot 33 needs side 0 for kind 1, so sides 1
// and 2 do not write it, whereas kinds 2 and 3 write it for sides 3 and 1. Slot 32 is discarded in
// the two turn 0 cases and kept in the later turns.
TEST_F(ScreenSetup, AutomaticSavesByKindSideAndTurn) {
    struct Case { uint8_t kind, turn, side; std::vector<uint32_t> slots; bool deletes_32; };
    for (const Case& c : std::vector<Case>{{1, 0, 1, {31}, true},
                                           {1, 4, 0, {33}, false},
                                           {1, 4, 2, {}, false},
                                           {2, 0, 3, {33}, true},
                                           {3, 5, 1, {33}, false}}) {
        world().calls.clear();
        put_progress(c.kind, c.turn, c.side);
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        std::vector<uint32_t> slots;
        for (const ScreenCall& s : calls_to(screen_at::kSaveGame)) slots.push_back(s.args[0]);
        EXPECT_EQ(slots, c.slots) << "kind " << int(c.kind) << " turn " << int(c.turn) << " side " << int(c.side);
        EXPECT_EQ(count(screen_at::kSavedGameDiscardSlot32), c.deletes_32 ? 1u : 0u);
    }
}

// The seed is the tick as a double: its low word, its high word, then two zero words. For 123456
// the bits are 0x40fe240000000000, so the words are 0, 0x40fe2400, 0 and 0. Kind 2 must keep the
// four words it already has.
TEST_F(ScreenSetup, OnlyTheNetworkGameKeepsItsSeed) {
    world().tick = 123456;
    double expected = 123456.0;
    uint64_t bits;
    // Copying the bytes gives the bit pattern without reading a double through an integer pointer.
    std::memcpy(&bits, &expected, sizeof bits);
    for (uint8_t kind : {1, 2, 3, 4}) {
        put_progress(kind, 2, 0);
        // Refilled for every kind, because kind 1 has overwritten the words by the time kind 2 is
        // tried.
        put_words(ms::kRandomSeedWords, {0xaaaa, 0xbbbb, 0xcccc, 0xdddd});
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        if (kind == 2) {
            EXPECT_EQ(read32(ctx, ms::kRandomSeedWords), 0xaaaau);
            EXPECT_EQ(read32(ctx, ms::kRandomSeedWords + 12), 0xddddu);
        } else {
            EXPECT_EQ(read32(ctx, ms::kRandomSeedWords), static_cast<uint32_t>(bits)) << int(kind);
            EXPECT_EQ(read32(ctx, ms::kRandomSeedWords + 4), static_cast<uint32_t>(bits >> 32)) << int(kind);
            EXPECT_EQ(read32(ctx, ms::kRandomSeedWords + 8), 0u);
            EXPECT_EQ(read32(ctx, ms::kRandomSeedWords + 12), 0u);
        }
    }
}

// Two conditions together move the game from turn 0 to turn 1: no entities in the store, and a
// header byte of 1. Everything after that sees turn 1, so the turn is shown, the side's 5 units
// are counted and the timer is armed.
TEST_F(ScreenSetup, AnEmptyStoreAtTurnZeroStartsInTurnOneWhenTheHeaderSaysSo) {
    put_progress(3, 0, 1);
    write8(ctx, ms::kHeaderFirstTurnByte, 1);
    answer(screen_at::kEntityStoreUsedCount, 0);
    answer(screen_at::kEntityCountOfSide, 5);
    answer(screen_at::kProgressOptionFEffective, al_result(20));
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    EXPECT_EQ(read8(ctx, ms::kTurnCounter), 1u);
    EXPECT_EQ(read_i32(ctx, ms::kShownTurn), 1);
    EXPECT_EQ(read_i32(ctx, ms::kSideUnits), 5);
    EXPECT_EQ(read32(ctx, ms::kTimerOn), 1u);
    // Turn 1 with a unit to select: the focus goes to it, then the view is re-applied.
    EXPECT_EQ(order_of({screen_at::kMissionViewSetUnitFocus, screen_at::kMissionViewReapply}),
              (std::vector<uint32_t>{screen_at::kMissionViewSetUnitFocus, screen_at::kMissionViewReapply}));
}

// Each pair breaks one of the two conditions: 3 stored entities with the header byte set, then an
// empty store without it. Either is enough to keep turn 0 and a shown turn of -1.
TEST_F(ScreenSetup, TurnZeroStaysWithUnitsOrWithoutTheHeaderByte) {
    for (auto [used, header] : {std::pair<uint32_t, uint8_t>{3, 1}, {0, 0}}) {
        put_progress(3, 0, 1);
        write8(ctx, ms::kHeaderFirstTurnByte, header);
        answer(screen_at::kEntityStoreUsedCount, used);
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        EXPECT_EQ(read8(ctx, ms::kTurnCounter), 0u);
        EXPECT_EQ(read_i32(ctx, ms::kShownTurn), -1);
    }
}

// The budget is in milliseconds. Normally it is units times seconds times 1000, so 12 * 30 * 1000
// = 360000. With kProgressWordA at 0 and kProgressWordB not 0 the units drop out and 30 * 1000 =
// 30000 remains; a nonzero kProgressWordA brings the scaling back.
TEST_F(ScreenSetup, TurnBudgetScalesWithTheSidesUnitsUnlessAFixedTimeIsSet) {
    struct Case { uint32_t word_a, word_b, budget; };
    for (const Case& c : {Case{0, 0, 360000}, Case{0, 7, 30000}, Case{1, 7, 360000}}) {
        put_progress(1, 3, 0);
        put_words(ms::kProgressWordA, {c.word_a});
        put_words(ms::kProgressWordB, {c.word_b});
        answer(screen_at::kEntityCountOfSide, 12);
        answer(screen_at::kProgressOptionFEffective, al_result(30));
        // An arbitrary tick, to show that the timer starts from the current time.
        world().tick = 777;
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        EXPECT_EQ(read32(ctx, ms::kTimerOn), 1u);
        EXPECT_EQ(read32(ctx, ms::kTimerStart), 777u);
        EXPECT_EQ(read32(ctx, ms::kTimerUnits), 12u);
        EXPECT_EQ(read32(ctx, ms::kTimerSeconds), 30u);
        EXPECT_EQ(read32(ctx, ms::kTimerBudget), c.budget);
        EXPECT_EQ(read32(ctx, ms::kTimeUp), 0u);
    }
}

// The turn time is a byte result (AL): a time of 0 arms no timer, whatever the upper bytes of eax hold.
TEST_F(ScreenSetup, NoTurnTimeArmsNoTimer) {
    put_progress(1, 3, 0);
    // Twelve units are present, so the missing turn time alone must keep the timer off.
    answer(screen_at::kEntityCountOfSide, 12);
    answer(screen_at::kProgressOptionFEffective, al_result(0));
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    EXPECT_EQ(read32(ctx, ms::kTimerOn), 0u);
    EXPECT_EQ(read32(ctx, ms::kTimerSeconds), 0u);
}

// Each sample format is made to fail in turn, so the first and the last count alike. No allocation
// or module may have happened by then.
TEST_F(ScreenSetup, AMissingSampleFailsBeforeAnyModuleStarts) {
    for (uint32_t format : ms::kSampleNameFormats) {
        world().calls.clear();
        world().failing_sample_format = format;
        put_progress(1, 2, 0);
        EXPECT_EQ(call_cdecl(kInit, {}), 0u);
        EXPECT_EQ(count(screen_at::kMisuiInit), 0u);
        EXPECT_EQ(count(screen_at::kMissionViewReset), 0u);
        EXPECT_EQ(count(screen_at::kTrackedAlloc), 0u);
    }
}

TEST_F(ScreenSetup, EveryCheckedStepFailsTheSetUp) {
    for (uint32_t step : {screen_at::kStrtabLoad, screen_at::kBmpLoadPalette, screen_at::kColourTableBuild,
                          screen_at::kBmpLoadPixels, screen_at::kTrackedAlloc, screen_at::kMisuiInit,
                          screen_at::kMisauxInit, screen_at::kUnitPanelSetup, screen_at::kLogicRuleB}) {
        // Dropping the earlier results matters here: otherwise the 0 given to the previous step
        // would still be in force and the set-up would stop there instead of at the step being
        // tried. The option answer goes with them and is given again.
        world().results.clear();
        world().calls.clear();
        answer(screen_at::kOptionsValueF8, 0);
        answer(step, 0);
        put_progress(1, 2, 0);
        EXPECT_EQ(call_cdecl(kInit, {}), 0u) << std::hex << step;
        // The camera is set after all of these steps, so a set-up that fails must not have touched
        // it.
        EXPECT_EQ(count(screen_at::kCameraSet), 0u) << std::hex << step;
    }
}

// Follows the memory through a whole set-up. The picture file is read into an 8-bit block,
// converted to 16-bit pixels in the picture block, and the bottom of that picture is copied into
// the panel strip. The modules then receive the view rectangle, the picture and the sample
// handles.
TEST_F(ScreenSetup, PicturesStripAndModulesGetTheScreensShapes) {
    put_progress(1, 2, 0);
    answer(screen_at::kMisuiSelectNextUnit, 0);
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    uint32_t picture = read32(ctx, ms::kPicture), strip = read32(ctx, ms::kPanelStrip);
    // As the checks below use it, a block's record holds the pixel address at +4, the width at
    // +12, the height at +16 and the pitch at +20.
    uint32_t r = ms::tracked_record(picture);
    EXPECT_EQ(read32(ctx, r + 12), 640u);
    EXPECT_EQ(read32(ctx, r + 16), 480u);
    EXPECT_EQ(read32(ctx, r + 20), 1280u);
    EXPECT_EQ(read32(ctx, ms::tracked_record(strip) + 16), 100u);
    auto allocs = calls_to(screen_at::kTrackedAlloc);
    ASSERT_EQ(allocs.size(), 3u);
    // Two bytes per pixel make 614400 for the picture, one byte per pixel makes 307200 for the
    // 8-bit block, and the 100 row strip takes 128000.
    EXPECT_EQ(allocs[0].args[1], 640u * 480u * 2u);
    EXPECT_EQ(allocs[1].args[1], 307200u);
    EXPECT_EQ(allocs[2].args[1], 640u * 2u * 100u);
    // The 8-bit block goes again once converted.
    ASSERT_EQ(count(screen_at::kTrackedFree), 1u);
    uint32_t pixels8_handle = calls_to(screen_at::kTrackedFree)[0].args[0];
    EXPECT_EQ(pixels8_handle, picture + 2);  // after the colour table's
    uint32_t pixels8 = read32(ctx, ms::tracked_record(pixels8_handle) + 4);
    EXPECT_EQ(calls_to(screen_at::kBmpLoadPixels).at(0).args[1], pixels8);
    auto convert = calls_to(screen_at::kConvertRow8to16).at(0);
    EXPECT_EQ(convert.args[0], pixels8);
    EXPECT_EQ(convert.args[1], read32(ctx, r + 4));
    // The count is in pixels, 640 * 480, not in bytes.
    EXPECT_EQ(convert.args[3], 307200u);
    auto copy = calls_to(screen_at::kCopyRectWords).at(0);
    uint32_t pixels = read32(ctx, r + 4);
    // The strip is the last 100 rows of the picture, so the copy starts at row 480 - 100 = 380.
    EXPECT_EQ(copy.args[0], pixels + 380u * 1280u);
    EXPECT_EQ(copy.args[1], read32(ctx, ms::tracked_record(strip) + 4));
    EXPECT_EQ(copy.args[5], 100u);
    EXPECT_EQ(read32(ctx, ms::kBlitColourTable), convert.args[2]);
    auto misui = calls_to(screen_at::kMisuiInit).at(0);
    EXPECT_EQ(std::vector<uint32_t>(misui.args.begin(), misui.args.end()),
              (std::vector<uint32_t>{60, 34, 520, 340, 1, pixels, 1280, kScreenFontBase, strip, 0x60, 0x61, 0x62}));
    // This module gets the samples 0x60, 0x61 and 0x63, where the other one has 0x62 as its last.
    auto misaux = calls_to(screen_at::kMisauxInit).at(0);
    EXPECT_EQ(std::vector<uint32_t>(misaux.args.begin(), misaux.args.begin() + 9),
              (std::vector<uint32_t>{60, 34, 520, 340, pixels, 1280, 0x60, 0x61, 0x63}));
    EXPECT_EQ(read32(ctx, ms::kViewRect + 8), 520u);
    EXPECT_EQ(read_i32(ctx, ms::kPickX), -1);
    EXPECT_EQ(read16(ctx, ms::kTransitionWord), 0xffffu);
    // Half of the view's width of 520.
    EXPECT_EQ(read32(ctx, ms::kFrameRectB + 8), 260u);
    EXPECT_EQ(read32(ctx, ms::kFramePosX), 60u);
    // No unit to select: the tactical view.
    EXPECT_EQ(count(screen_at::kMissionViewSetTactical), 1u);
    // Re-applying the view belongs to the case where a unit was selected.
    EXPECT_EQ(count(screen_at::kMissionViewReapply), 0u);
    auto frames = calls_to(screen_at::kScreen3Main);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].args[0], 1u);
}

// The frees and one module release are made to report failure. Leaving must carry on through all
// of them and still return 1, since stopping early would keep the remaining resources.
TEST_F(ScreenSetup, LeaveReleasesEverythingInOrderAndReportsFailuresOnly) {
    put_words(ms::kSamples, {11, 12, 13, 14});
    put_words(ms::kColourTable, {21, 22, 23});
    put32(ms::kSequenceFlag, 1);
    answer(screen_at::kTrackedFree, 0);
    answer(screen_at::kMisauxRelease, 0);
    EXPECT_EQ(call_cdecl(kLeave, {}), 1u);
    EXPECT_EQ(read32(ctx, ms::kSequenceFlag), 0u);
    std::vector<uint32_t> freed_samples, freed_blocks;
    for (const ScreenCall& c : calls_to(screen_at::kSoundSampleFree)) freed_samples.push_back(c.args[0]);
    for (const ScreenCall& c : calls_to(screen_at::kTrackedFree)) freed_blocks.push_back(c.args[0]);
    // Samples and blocks are released in the order in which their words are stored.
    EXPECT_EQ(freed_samples, (std::vector<uint32_t>{11, 12, 13, 14}));
    EXPECT_EQ(freed_blocks, (std::vector<uint32_t>{21, 22, 23}));
    EXPECT_EQ(order_of({screen_at::kTextPageReset, screen_at::kMisauxRelease, screen_at::kMisuiRelease,
                        screen_at::kStrtabRelease}),
              (std::vector<uint32_t>{screen_at::kTextPageReset, screen_at::kMisauxRelease, screen_at::kMisuiRelease,
                                     screen_at::kStrtabRelease}));
}

// Argument 1 makes this a frame with scene and HUD. The cursor is reset once that frame is done.
TEST_F(ScreenSetup, MainEntryDrawsTheHudAreaAFullFrameAndResetsTheCursor) {
    EXPECT_EQ(call_cdecl(kMainEntry, {}), 1u);
    EXPECT_EQ(order_of({screen_at::kMisauxDraw, screen_at::kScreen3Main, screen_at::kCursorReset}),
              (std::vector<uint32_t>{screen_at::kMisauxDraw, screen_at::kScreen3Main, screen_at::kCursorReset}));
    EXPECT_EQ(calls_to(screen_at::kScreen3Main)[0].args[0], 1u);
}

// The first routine puts both words back to -1, the value for nothing shown. The second stores its
// argument in kRedraw as it is: 7 stays 7 and is not reduced to 1.
TEST_F(ScreenSetup, TheTwoSetters) {
    call_cdecl(kResetMarker, {});
    EXPECT_EQ(read_i32(ctx, ms::kSideUnits), -1);
    EXPECT_EQ(read_i32(ctx, ms::kShownTurn), -1);
    call_cdecl(kSetValueA, {7});
    EXPECT_EQ(read32(ctx, ms::kRedraw), 7u);
}

}  // namespace
}  // namespace recomp::test
