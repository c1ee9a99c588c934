// The model scene's lifecycle: reset, open, start, the frame step and close, over doubles of the object client,
// the engine and the loader's neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/game_fixture_model_scene.h"

namespace recomp::test {
namespace {

using namespace scene_at;

// Float arguments are recorded as raw 32-bit words, so expected values are compared by bit
// pattern; 10.0f is 0x41200000.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

using ModelScene = ModelSceneTest;

// Six adjacent words are filled first. The clock restart word keeps its 7, so reset does not clear
// the whole block. The client pointer is dropped without being freed, which is why 0x1234 can
// stand there without an object behind it.
TEST_F(ModelScene, ResetClearsTheWordsAndLeavesTheClient) {
    put_words(kActive, {1, 1, 7, 0x1234, 3, 5});
    EXPECT_EQ(call_cdecl(kReset, {}), 0xffffffffu);
    EXPECT_EQ(read32(ctx, kActive), 0u);
    EXPECT_EQ(read32(ctx, kRunning), 0u);
    EXPECT_EQ(read32(ctx, kClockRestart), 7u);
    EXPECT_EQ(read32(ctx, kClient), 0u);
    EXPECT_EQ(read32(ctx, kPhase), 0xffffffffu);
    EXPECT_EQ(read32(ctx, kKind), 0xffffffffu);
    EXPECT_TRUE(framework_log().freed.empty());
}

// The client is a 100-byte allocation whose address ends up in kClient. The cull box runs from
// -0x7fffffff (0x80000001) to 0x7fffffff on each axis, so it covers practically the whole range.
TEST_F(ModelScene, OpenMakesTheClientAndSetsTheEngineUpForTheKind) {
    call_cdecl(kReset, {});
    EXPECT_EQ(call_cdecl(kOpen, {0, 0, 640, 480, 9}), 1u);  // kind 9: target 1
    ASSERT_EQ(count(kObjclientConstruct), 1u);
    SceneCall c = calls_to(kObjclientConstruct)[0];
    EXPECT_EQ(c.args, (std::vector<uint32_t>{0, 0, 640, 480, kWorkMemory, 320, 0}));
    EXPECT_EQ(read32(ctx, kClient), c.self);
    EXPECT_EQ(read32(ctx, c.self), 0x4b1584u);
    EXPECT_EQ(read32(ctx, c.self + 0x44), kPitch);
    EXPECT_EQ(read32(ctx, kKind), 9u);
    EXPECT_EQ(read32(ctx, kActive), 1u);
    EXPECT_EQ(framework_log().allocated.back(), 100u);
    ASSERT_EQ(count(kEngineSetupB), 1u);
    EXPECT_EQ(calls_to(kEngineSetupB)[0].texts, (std::vector<std::string>{"S\\628", "S\\610", "S\\5fc"}));
    EXPECT_EQ(calls_to(kDataPath).size(), 3u);
    EXPECT_EQ(calls_to(kCullBox)[0].args, (std::vector<uint32_t>{0x80000001u, 0x80000001u, 0x80000001u, 0x7fffffff,
                                                                 0x7fffffff, 0x7fffffff}));
    EXPECT_EQ(calls_to(kFarDistance)[0].args, std::vector<uint32_t>{0x7fffffff});
}

// Width and height are halved, 518 to 259 and 306 to 153, but the position stays. The sixth
// argument is half the requested width in both modes: 320 for 640, and 259 for 518, not a quarter
// of it.
TEST_F(ModelScene, AHalfSizeDisplayHalvesTheViewport) {
    scene_world().results[kOptionsValueFc] = 1;
    call_cdecl(kReset, {});
    EXPECT_EQ(call_cdecl(kOpen, {65, 57, 518, 306, 0}), 1u);
    EXPECT_EQ(calls_to(kObjclientConstruct)[0].args, (std::vector<uint32_t>{65, 57, 259, 153, kWorkMemory, 259, 1}));
}

// The refusal leaves all six state words alone, so the running scene keeps its kind and client.
// The engine's cull box and far distance are set all the same.
TEST_F(ModelScene, AnOpenWhileOpenStillSetsTheCullBoxAndAnswersZero) {
    open_scene(0);
    std::vector<uint8_t> words = get_bytes(kActive, 0x18);
    EXPECT_EQ(call_cdecl(kOpen, {0, 0, 640, 480, 3}), 0u);
    EXPECT_EQ(get_bytes(kActive, 0x18), words);
    EXPECT_EQ(calls_to(kCullBox)[0].args, (std::vector<uint32_t>{0x80000001u, 0x80000001u, 0x80000001u, 0x7fffffff,
                                                                 0x7fffffff, 0x7fffffff}));
    EXPECT_EQ(count(kFarDistance), 1u);
    EXPECT_EQ(count(kDebugReport), 1u);
    EXPECT_EQ(count(kObjclientConstruct), 0u);
}

// The engine set-up is still called for a kind without directories, with three empty texts. When
// it answers 0, open answers 0 too but leaves kActive at 1, so a 0 from open does not tell the
// caller that there is nothing to close.
TEST_F(ModelScene, AKindWithoutDirectoriesAndAFailedSetUp) {
    call_cdecl(kReset, {});
    scene_world().results[kEngineSetupB] = 0;
    EXPECT_EQ(call_cdecl(kOpen, {0, 0, 640, 480, 7}), 0u);  // target 7: no set
    EXPECT_EQ(calls_to(kEngineSetupB)[0].texts, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(read32(ctx, kActive), 1u);  // the scene stays open with its client
    EXPECT_NE(read32(ctx, kClient), 0u);
    call_cdecl(kReset, {});
    EXPECT_EQ(call_cdecl(kOpen, {0, 0, 640, 480, 200}), 0u);  // a kind above 15 too
    EXPECT_EQ(calls_to(kEngineSetupB)[1].texts, (std::vector<std::string>{"", "", ""}));
}

// Both frames answer 0, but only the one before open is reported. An open scene that has not
// started is a normal state and passes silently.
TEST_F(ModelScene, AFrameWhileNotPlayingReadsNoClock) {
    EXPECT_EQ(call_cdecl(kFrame, {0x40000000}), 0u);  // not open
    EXPECT_EQ(count(kDebugReport), 1u);
    open_scene(0);
    EXPECT_EQ(call_cdecl(kFrame, {0x40000000}), 0u);
    EXPECT_EQ(count(kGetTickCount), 0u);
    EXPECT_EQ(count(kDraw), 0u);
    EXPECT_EQ(count(kDebugReport), 0u);
}

// kPhase names the phase to load next, so it is 1 once start has loaded phase 0. With the restart
// word set, the frame reads the clock twice: 1000 becomes the base and 1040 the present, and the
// draw gets (1040 - 1000) / 4 = 10.0.
TEST_F(ModelScene, StartLoadsPhaseZeroAndTheFrameStepWalksTheEntries) {
    open_scene(1);  // handler 0x466eef: one fixed entry
    EXPECT_EQ(call_cdecl(kStart, {}), 1u);
    EXPECT_EQ(read32(ctx, kRunning), 1u);
    EXPECT_EQ(read32(ctx, kPhase), 1u);
    EXPECT_EQ(read32(ctx, kClockRestart), 1u);  // its music started

    scene_world().ticks = {1000, 1040};
    scene_world().draw_results = {0};
    EXPECT_EQ(call_cdecl(kFrame, {0x40000000}), 1u);
    EXPECT_EQ(read32(ctx, kClockRestart), 0u);
    EXPECT_EQ(read32(ctx, kTickNow), 1040u);
    EXPECT_EQ(read32(ctx, kTickLast), 1040u);
    EXPECT_EQ(calls_to(kDraw)[0].args, (std::vector<uint32_t>{0x40000000, bits(10.0f)}));

    // The entry ends; past the last entry the next phase is refused: the sequence is over, the scene open.
    scene_world().ticks = {1100};
    // A draw result of 6 says that the entry has ended; 0 means that it goes on.
    scene_world().draw_results = {6};
    EXPECT_EQ(call_cdecl(kFrame, {0x40000000}), 0u);
    EXPECT_EQ(read32(ctx, kRunning), 0u);
    EXPECT_EQ(read32(ctx, kActive), 1u);
    // The last time is stored only after a draw that goes on, so it stays at 1040 although the
    // clock already read 1100.
    EXPECT_EQ(read32(ctx, kTickLast), 1040u);
    EXPECT_TRUE(list_entries().empty());
    EXPECT_EQ(call_cdecl(kStart, {}), 1u);  // a later start loads phase 0 again
}

// An ended entry does not cost a frame: the next one is run and drawn within the same call. Both
// draws measure from 500, as the time is not stored in between: (600 - 500) / 4 = 25 and (620 -
// 500) / 4 = 30.
TEST_F(ModelScene, AFinishedEntryRunsTheNextOne) {
    open_scene(8 + 6);  // handler 0x467c41: eight counted entries
    call_cdecl(kStart, {});
    scene_world().calls.clear();
    // Start has asked for a clock restart, which would replace the base of 500 with the first
    // clock reading.
    put32(kClockRestart, 0);
    put32(kTickLast, 500);
    scene_world().ticks = {600, 620};
    scene_world().draw_results = {6, 0};
    EXPECT_EQ(call_cdecl(kFrame, {0x40000000}), 1u);
    ASSERT_EQ(count(kObjclientRun), 1u);
    EXPECT_EQ(calls_to(kObjclientRun)[0].texts, (std::vector<std::string>{"7ac.2", "778.2"}));
    EXPECT_EQ(calls_to(kObjclientRun)[0].args[4], 0u);
    ASSERT_EQ(count(kDraw), 2u);
    EXPECT_EQ(calls_to(kDraw)[0].args[1], bits(25.0f));
    EXPECT_EQ(calls_to(kDraw)[1].args[1], bits(30.0f));
    EXPECT_EQ(read32(ctx, kTickLast), 620u);
}

// Uses up phase 0 entry by entry until only the last one is left, then lets that one end. Loading
// the next phase finishes the frame without a second draw, but the answer is still 1, so the
// caller goes on stepping.
TEST_F(ModelScene, AFrameInWhichTheNextPhaseLoadsAnswersOneWithoutDrawingAgain) {
    open_scene(0);  // the four-phase kind
    ASSERT_EQ(call_cdecl(kStart, {}), 1u);
    ASSERT_EQ(read32(ctx, kPhase), 1u);
    size_t entries = list_entries().size();
    ASSERT_GE(entries, 1u);
    // Each finished entry but the last runs the next one.
    for (size_t i = 1; i < entries; ++i) {
        put32(kClockRestart, 0);
        scene_world().ticks = {600, 610};
        scene_world().draw_results = {6, 0};
        EXPECT_EQ(call_cdecl(kFrame, {0x40000000}), 1u) << i;
    }
    std::vector<std::string> phase0 = list_entries();
    // Drops the records of the loop above, so that the draw count covers only the frame that
    // changes the phase.
    scene_world().calls.clear();
    put32(kClockRestart, 0);
    put32(kTickLast, 700);
    scene_world().ticks = {800};
    scene_world().draw_results = {6};
    EXPECT_EQ(call_cdecl(kFrame, {0x40000000}), 1u);
    EXPECT_EQ(count(kDraw), 1u) << "the frame that loads the next phase draws only once";
    EXPECT_EQ(read32(ctx, kPhase), 2u);
    EXPECT_EQ(read32(ctx, kRunning), 1u);
    EXPECT_EQ(read32(ctx, kActive), 1u);
    EXPECT_EQ(read32(ctx, kTickNow), 800u);
    EXPECT_EQ(read32(ctx, kTickLast), 700u) << "the last drawn frame's time is kept";
    EXPECT_NE(list_entries(), phase0);

    // The next step measures from the kept time, unless the new phase asked for a clock restart.
    bool restart = read32(ctx, kClockRestart) != 0;
    scene_world().calls.clear();
    scene_world().ticks = {900, 905};
    scene_world().draw_results = {0};
    EXPECT_EQ(call_cdecl(kFrame, {0x40000000}), 1u);
    ASSERT_EQ(count(kDraw), 1u);
    // With a restart, 900 is the new base and the draw gets (905 - 900) / 4 = 1.25. Without one,
    // the base is the kept 700 and only 900 is read: (900 - 700) / 4 = 50. The restart word is
    // read before the frame because the frame clears it.
    EXPECT_EQ(calls_to(kDraw)[0].args[1], bits(restart ? 1.25f : 50.0f)) << restart;
}

// The refusals differ in what they leave behind: after the one for a kind without a phase,
// kRunning is 1 although start answered 0.
TEST_F(ModelScene, StartRefusals) {
    EXPECT_EQ(call_cdecl(kStart, {}), 0u);  // not open
    open_scene(0);
    put32(kRunning, 1);
    EXPECT_EQ(call_cdecl(kStart, {}), 0u);  // playing already
    put32(kRunning, 0);
    put32(kKind, 16);
    EXPECT_EQ(call_cdecl(kStart, {}), 0u);  // no phase
    EXPECT_EQ(read32(ctx, kRunning), 1u);
    EXPECT_EQ(count(kDebugReport), 2u);
}

// Close must also clean up after a phase whose engine set-up failed. It puts back a cull box of
// -0x400000 (0xffc00000) to 0x400000 on each axis, in place of the wide one that open sets.
TEST_F(ModelScene, CloseDeletesTheClientAndRestoresTheMainCullBox) {
    EXPECT_EQ(call_cdecl(kClose, {}), 0u);
    open_scene(0);
    uint32_t client = read32(ctx, kClient);
    scene_world().results[kEngineSetupB] = 0;
    put32(kPhase, 1);  // a failed start: phase 1 of the four-phase kind sets the engine up
    call_cdecl(kLoadPhase, {});
    scene_world().calls.clear();
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    EXPECT_EQ(calls_to(kMusicEnabledSet)[0].args, std::vector<uint32_t>{0});
    EXPECT_EQ(calls_to(kCullBox)[0].args, (std::vector<uint32_t>{0xffc00000u, 0xffc00000u, 0xffc00000u, 0x400000,
                                                                 0x400000, 0x400000}));
    EXPECT_EQ(calls_to(kFarDistance)[0].args, std::vector<uint32_t>{0x7fffffff});
    EXPECT_EQ(count(kObjclientDestruct), 1u);
    const std::vector<uint32_t>& freed = framework_log().freed;
    // Searches the whole list, since the client need not be the only block freed.
    EXPECT_NE(std::find(freed.begin(), freed.end(), client), freed.end());
    EXPECT_TRUE(list_entries().empty());
    EXPECT_EQ(count(kEngineFree), 1u);
    // The pointer keeps its old value after the client is freed. Whether a scene is open must
    // therefore be read from kActive, not from kClient.
    EXPECT_EQ(read32(ctx, kClient), client);
    EXPECT_EQ(read32(ctx, kActive), 0u);
    EXPECT_EQ(call_cdecl(kIsActive, {}), 0u);
}

}  // namespace
}  // namespace recomp::test
