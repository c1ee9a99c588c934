// The animated node's playback: binding a clip, the PlaybackControl settings, the advance of the position, the
// cycle and total lengths, the clip time of a position, the part query, the marker walk.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "anim/playback_fixture.h"

namespace recomp::test {
namespace {

// Runs the node's playback routines at their guest addresses and checks them through the fields
// they leave in guest memory and the calls the doubles record in playback_world(). Advance, the
// lengths and the clip time take the node itself as this, while the PlaybackControl settings take
// node + kPc, so the two kinds of call must not be mixed. Floats travel in as bit patterns and
// come back on the x87 stack, where call_float pops them. The world's length has to be set before
// a clip is bound, since binding copies it into the length and the range end.
class Playback : public PlaybackTest {
protected:
    // A node playing a fresh clip of length L (the child's length).
    uint32_t playing_node(float length = 2.0f) {
        playback_world().length = length;
        uint32_t node = make_animated_node();
        played_clip = make_clip({});
        // Binding also starts playback: time 0, speed 1, one loop, playing set. The tests built on
        // this helper never call kPlay first.
        EXPECT_EQ(set_clip(node, played_clip), 1u);
        return node;
    }
    uint32_t pc(uint32_t node) { return node + kPc; }
    uint32_t advance(uint32_t node, float dt) { return call_thiscall(kAdvance, node, {std::bit_cast<uint32_t>(dt)}); }
    double clip_time(uint32_t node, float t) { return call_float(kClipTimeOf, node, {std::bit_cast<uint32_t>(t)}); }
    uint32_t played_clip = 0;
};

TEST_F(Playback, SetClipBindsTheClipAndResetsPlaybackOverTheWholeClip) {
    playback_world().length = 2.5f;
    uint32_t node = make_animated_node();
    uint32_t clip = make_clip();
    EXPECT_EQ(set_clip(node, clip, 77), 1u);
    ASSERT_EQ(playback_world().binds.size(), 1u);
    // The value 77 differs from set_clip's default 9, so the pair shows that the caller's value
    // reaches the bind.
    EXPECT_EQ(playback_world().binds[0], (std::pair<uint32_t, uint32_t>{clip, 77}));
    EXPECT_EQ(playback_world().child_asked, std::vector<uint32_t>{0});
    EXPECT_EQ(read32(ctx, node + kClipField), clip);
    EXPECT_EQ(refs(clip), 2u);  // the test's and the node's; every copy on the way released
    EXPECT_EQ(f32(node + kTimeField), 0.0f);
    EXPECT_EQ(f32(node + kClipTimeField), 0.0f);
    EXPECT_EQ(f32(node + kLengthField), 2.5f);
    // The speed is compared as the bit pattern of 1.0f.
    EXPECT_EQ(read32(ctx, node + kSpeedField), 0x3f800000u);
    EXPECT_EQ(f32(node + kStartField), 0.0f);
    EXPECT_EQ(f32(node + kEndField), 2.5f);
    EXPECT_EQ(read32(ctx, node + kLoopsField), 1u);
    EXPECT_EQ(read32(ctx, node + kReverseField), 0u);
    EXPECT_EQ(read32(ctx, node + kPingPongField), 0u);
    EXPECT_EQ(read32(ctx, node + kPlayingField), 1u);
    EXPECT_EQ(read32(ctx, node + kFinishedField), 0u);
}

TEST_F(Playback, ANewClipReleasesThePreviousOne) {
    uint32_t node = make_animated_node();
    uint32_t first = make_clip(), second = make_clip();
    set_clip(node, first);
    EXPECT_EQ(refs(first), 2u);
    // The count was 2, one for the test and one for the node. Forced to 1, the node holds the last
    // reference, so binding the second clip has to take it to zero and destroy the first.
    put32(first + 8, 1);  // the test lets its own reference go: the node's is the last
    set_clip(node, second);
    EXPECT_EQ(read32(ctx, node + kClipField), second);
    EXPECT_EQ(refs(second), 2u);
    EXPECT_EQ(playback_world().clips_destroyed, std::vector<uint32_t>{first});
}

// The reference passed by value is consumed even on failure: make_clip gives 1, set_clip raises it
// to 2, and the refused call brings it back to 1.
TEST_F(Playback, ARefusedBindLeavesClipAndFieldsAndReleasesTheArgument) {
    uint32_t node = make_animated_node();
    uint32_t clip = make_clip();
    playback_world().bind_result = 0;
    EXPECT_EQ(set_clip(node, clip), 0u);
    EXPECT_EQ(read32(ctx, node + kClipField), 0u);
    EXPECT_EQ(refs(clip), 1u);
    // The fill bytes are still there, so the refused bind did not even write a zero or a default
    // to these fields.
    EXPECT_EQ(read32(ctx, node + kTimeField), 0xCDCDCDCDu);
    EXPECT_EQ(read32(ctx, node + kPlayingField), 0xCDCDCDCDu);
}

TEST_F(Playback, WithoutAChildTheLengthIsZeroAndTheCycleTheSmallest) {
    playback_world().has_child = 0;
    uint32_t node = make_animated_node();
    EXPECT_EQ(set_clip(node, make_clip()), 1u);
    EXPECT_EQ(f32(node + kLengthField), 0.0f);
    EXPECT_EQ(f32(node + kEndField), 0.0f);
    // The range is 0 to 0, so the cycle falls back to the minimum. The expected value is widened
    // from the float, because 0.001f is not the double 0.001.
    EXPECT_EQ(call_float(kCycleLength, node), double(kTestMinCycle));
    // A child that is no length source: the same.
    playback_world().has_child = 1;
    // With the casts emptied the child is present but gives no length, and the bind still succeeds
    // with length 0.
    anim_log().casts.clear();
    uint32_t other = make_animated_node();
    EXPECT_EQ(set_clip(other, make_clip()), 1u);
    EXPECT_EQ(f32(other + kLengthField), 0.0f);
}

TEST_F(Playback, AdvancingToTheEndFinishesAtTheEndOfTheRange) {
    // Time counts from the range start, clip_time from the clip's start. With start 0.5 the cycle
    // is 2 - 0.5 = 1.5, so a step of 9 is cut to time 1.5 and shows 0.5 + 1.5 = 2.
    struct Case {
        float start, dt;
        float time, clip_time;
    };
    // L = 2: the total length is the cycle's; the exact end shows range_start + cycle.
    const Case cases[] = {{0.0f, 2.0f, 2.0f, 2.0f}, {0.0f, 3.5f, 2.0f, 2.0f}, {0.5f, 1.5f, 1.5f, 2.0f},
                          {0.5f, 9.0f, 1.5f, 2.0f}};
    for (const Case& c : cases) {
        uint32_t node = playing_node(2.0f);
        call_thiscall(kSetRangeStart, pc(node), {std::bit_cast<uint32_t>(c.start)});
        // The step that reaches the end still returns 1; finishing is reported by the flag, not by
        // the result.
        EXPECT_EQ(advance(node, c.dt), 1u);
        EXPECT_EQ(f32(node + kTimeField), c.time) << c.start << " " << c.dt;
        EXPECT_EQ(read32(ctx, node + kFinishedField), 1u);
        EXPECT_EQ(f32(node + kClipTimeField), c.clip_time) << c.start << " " << c.dt;
        call_thiscall(kIsFinished, pc(node), {});
        EXPECT_EQ(ctx.eax, 1u);
    }
}

TEST_F(Playback, AdvanceMovesBySpeedAndClearsFinishedBeforeTheEnd) {
    uint32_t node = playing_node(2.0f);
    call_thiscall(kSetSpeed, pc(node), {std::bit_cast<uint32_t>(0.5f)});
    EXPECT_EQ(advance(node, 1.0f), 1u);
    EXPECT_EQ(f32(node + kTimeField), 0.5f);
    EXPECT_EQ(f32(node + kClipTimeField), 0.5f);
    EXPECT_EQ(read32(ctx, node + kFinishedField), 0u);
    // The getter leaves its result on the x87 stack, so it is popped here as call_float would do.
    call_thiscall(kPlaybackClipTime, pc(node), {});
    EXPECT_EQ(fpu_pop(ctx), 0.5);
}

TEST_F(Playback, TheTimeIsRoundedOnceFromTheDoubleSum) {
    // A length of 1000 keeps the end far away, so the sum near 1.0 is stored without being cut to
    // the total length.
    uint32_t node = playing_node(1000.0f);
    float time = 0.1f, speed = 1.3f;
    // A step whose product rounded to f32 first would change the stored time's last bit.
    float dt = 0.7f;
    // Moves dt up one float at a time until rounding once and rounding twice disagree. The break
    // skips the increment, so dt stays at the value that tells them apart.
    for (int i = 0; i < 1000; ++i, dt = std::nextafter(dt, 1.0f)) {
        float once = static_cast<float>(double(time) + double(dt) * double(speed));
        float twice = static_cast<float>(double(time) + double(static_cast<float>(double(dt) * double(speed))));
        if (once != twice) break;
    }
    float expected = static_cast<float>(double(time) + double(dt) * double(speed));
    // If the search ran out without a usable dt, both ways of rounding would give the same time
    // and the test would prove nothing, so it fails here instead.
    ASSERT_NE(expected, static_cast<float>(double(time) + double(static_cast<float>(double(dt) * double(speed)))));
    set_f32(node + kTimeField, time);
    set_f32(node + kSpeedField, speed);
    advance(node, dt);
    EXPECT_EQ(f32(node + kTimeField), expected);
}

// Two separate conditions hold the position: the node's permission to play and the playing flag.
// Either one makes advance return 0 and leave the time alone.
TEST_F(Playback, NoAdvanceWhileTheNodeMayNotPlayOrPlaybackIsStopped) {
    uint32_t node = playing_node();
    playback_world().may_play = 0;
    EXPECT_EQ(advance(node, 1.0f), 0u);
    EXPECT_EQ(f32(node + kTimeField), 0.0f);
    // Permission is restored first, so that the next refusal can come from the stop alone.
    playback_world().may_play = 1;
    call_thiscall(kStop, pc(node), {});
    EXPECT_EQ(advance(node, 1.0f), 0u);
    EXPECT_EQ(f32(node + kTimeField), 0.0f);
    call_thiscall(kPlay, pc(node), {});
    EXPECT_EQ(advance(node, 1.0f), 1u);
    EXPECT_EQ(f32(node + kTimeField), 1.0f);
    call_thiscall(kRewind, pc(node), {});
    EXPECT_EQ(f32(node + kTimeField), 0.0f);
}

TEST_F(Playback, EverySettingTellsTheNode) {
    uint32_t node = playing_node();
    const std::pair<uint32_t, uint32_t> setters[] = {
        {kPlay, 0}, {kStop, 0}, {kRewind, 0}, {kSetSpeed, 0x40000000}, {kSetRangeStart, 0},
        {kSetRangeEnd, 0x3f800000}, {kSetLoopCount, 4}, {kSetReverse, 1}, {kSetPingPong, 1}};
    for (auto [setter, value] : setters) {
        // These three take no argument. A thiscall routine pops its own arguments, so passing an
        // extra word would leave the guest stack off by four bytes.
        if (setter == kPlay || setter == kStop || setter == kRewind) call_thiscall(setter, pc(node), {});
        else call_thiscall(setter, pc(node), {value});
    }
    // Nine settings give nine notifications with argument 0. The exact size also shows that
    // binding the clip in playing_node added none.
    EXPECT_EQ(playback_world().notified, std::vector<uint32_t>(9, 0));
    EXPECT_EQ(read32(ctx, node + kSpeedField), 0x40000000u);
    EXPECT_EQ(read32(ctx, node + kLoopsField), 4u);
    EXPECT_EQ(read32(ctx, node + kReverseField), 1u);
    EXPECT_EQ(read32(ctx, node + kPingPongField), 1u);
    // The getters read the same fields.
    const std::pair<uint32_t, uint32_t> getters[] = {{0x4a0ffd, 4}, {0x4a104b, 1}, {0x4a1099, 1}};
    for (auto [getter, value] : getters) EXPECT_EQ(call_thiscall(getter, pc(node), {}), value);
    EXPECT_EQ(call_float(0x4a0e9f, pc(node)), 2.0);
    EXPECT_EQ(call_float(0x4a0f75, pc(node)), 1.0);
    // The clip length stays 2 although the range end is now 1: the range does not shorten the
    // clip.
    EXPECT_EQ(call_float(kClipLengthOf, pc(node)), 2.0);
    call_thiscall(0x4a0d86, pc(node), {});
}

// Each bound is held within 0 and the clip length, but not against the other bound: in the second
// case the start becomes 0.75 while the end is still 0 from the first.
TEST_F(Playback, RangeBoundsStayWithinTheClip) {
    uint32_t node = playing_node(2.0f);
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.75f, 0.75f}, {5.0f, 2.0f}, {2.0f, 2.0f}};
    for (auto [given, stored] : cases) {
        call_thiscall(kSetRangeStart, pc(node), {std::bit_cast<uint32_t>(given)});
        EXPECT_EQ(call_float(kRangeStartOf, pc(node)), double(stored)) << given;
        call_thiscall(kSetRangeEnd, pc(node), {std::bit_cast<uint32_t>(given)});
        EXPECT_EQ(f32(node + kEndField), stored) << given;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(f32(node + kStartField)), std::bit_cast<uint32_t>(2.0f));
    call_thiscall(kSetRangeStart, pc(node), {std::bit_cast<uint32_t>(-1.0f)});
    // Compared as bits because -0.0f == 0.0f would let a negative zero through.
    EXPECT_EQ(std::bit_cast<uint32_t>(f32(node + kStartField)), 0u);  // +0.0
}

// Three loops of 2 make 6, and ping-pong doubles that to 12. Time 2.5 is 0.5 into the second
// cycle, which runs back, giving 2 - 0.5 = 1.5; time 4.5 is 0.5 into the third, which runs forward
// again, giving 0.5.
TEST_F(Playback, LoopsAndPingPongMakeTheTotalAndTheSecondCycleRunsBack) {
    uint32_t node = playing_node(2.0f);
    call_thiscall(kSetLoopCount, pc(node), {3});
    EXPECT_EQ(call_float(kTotalLength, node), 6.0);
    call_thiscall(kSetPingPong, pc(node), {1});
    EXPECT_EQ(call_float(kTotalLength, node), double(kTestPingPong) * 3 * 2);
    const std::pair<float, double> times[] = {{0.5f, 0.5}, {2.5f, 1.5}, {3.75f, 0.25}, {4.5f, 0.5}, {6.5f, 1.5}};
    for (auto [t, expected] : times) EXPECT_EQ(clip_time(node, t), expected) << t;
    // Reverse inverts every cycle's direction.
    call_thiscall(kSetReverse, pc(node), {1});
    EXPECT_EQ(clip_time(node, 0.5f), 1.5);
    EXPECT_EQ(clip_time(node, 2.5f), 0.5);
}

TEST_F(Playback, ReverseWithoutPingPongCountsFromTheRangeEnd) {
    uint32_t node = playing_node(2.0f);
    call_thiscall(kSetRangeStart, pc(node), {std::bit_cast<uint32_t>(0.25f)});
    call_thiscall(kSetReverse, pc(node), {1});
    EXPECT_EQ(clip_time(node, 0.5f), 2.0 - 0.5);
    // The range from 0.25 to 2 makes a cycle of 1.75, so time 2 is 0.25 into the next cycle and
    // shows 2 - 0.25 = 1.75.
    EXPECT_EQ(clip_time(node, 2.0f), 2.0 - std::fmod(2.0, 1.75));
    // Only a reverse of 0 plays forwards; 1 runs back, and so does any other value.
    call_thiscall(kSetReverse, pc(node), {2});
    EXPECT_EQ(clip_time(node, 0.5f), 1.5);
}

TEST_F(Playback, TheExactEndOfACycleShowsTheEndOnlyOncePlaybackHasMoved) {
    uint32_t node = playing_node(2.0f);
    EXPECT_EQ(clip_time(node, 0.0f), 0.0);  // time is the game's zero: the start
    // A remainder of 0 may mean the start or a completed cycle, and the node's stored time decides
    // which, not the argument. Once it is nonzero, even position 0 shows the end, while position 1
    // has a remainder and is unaffected.
    set_f32(node + kTimeField, 2.0f);
    EXPECT_EQ(clip_time(node, 0.0f), 2.0);
    EXPECT_EQ(clip_time(node, 2.0f), 2.0);
    EXPECT_EQ(clip_time(node, 1.0f), 1.0);
}

TEST_F(Playback, TheCycleIsTheRangeOrTheSmallest) {
    uint32_t node = playing_node(2.0f);
    set_f32(node + kStartField, 0.5f);
    set_f32(node + kEndField, 1.25f);
    EXPECT_EQ(call_float(kCycleLength, node), 0.75);
    set_f32(node + kEndField, 0.5f);
    EXPECT_EQ(call_float(kCycleLength, node), double(kTestMinCycle));
    // An end before the start gives a negative range, -0.25 here, which is replaced by the minimum
    // just like an empty one.
    set_f32(node + kEndField, 0.25f);
    EXPECT_EQ(call_float(kCycleLength, node), double(kTestMinCycle));
}

TEST_F(Playback, TheQueryGivesThePlaybackControlForItsNameAndAsksTheNodeOtherwise) {
    uint32_t node = make_animated_node();
    EXPECT_EQ(call_thiscall(kQueryThunk, node + 0x88, {0x5242b0}), node + kPc);
    uint32_t other = guest_alloc(ctx, 8);
    put_text(0x7E4303F0, "other");
    call_thiscall(0x11001118, other, {0x7E4303F0, 1});
    // Any name but the control's goes on to the Node query, with this moved to node + 0x30, and
    // the answer is handed back.
    EXPECT_EQ(call_thiscall(kQueryThunk, node + 0x88, {other}), 0x1234u);
    EXPECT_EQ(playback_world().queries, (std::vector<std::pair<uint32_t, uint32_t>>{{node + 0x30, other}}));
}

TEST_F(Playback, AcceptReleasesItsReference) {
    uint32_t node = make_animated_node();
    uint32_t clip = make_clip();
    // The second reference is the one accept takes over; releasing it leaves the test's own, so
    // the clip survives to be read.
    put32(clip + 8, 2);
    EXPECT_EQ(call_thiscall(kAccept, node, {clip}), 1u);
    EXPECT_EQ(refs(clip), 1u);
}

TEST_F(Playback, TheNodeIsCurrentWhenItsOwnerNamesIt) {
    uint32_t node = make_animated_node();
    playback_world().current = node;
    EXPECT_EQ(call_thiscall(kIsCurrent, node, {}), 1u);
    // The comparison is by address, so a pointer just inside the node does not count as the node.
    playback_world().current = node + 4;
    EXPECT_EQ(call_thiscall(kIsCurrent, node, {}), 0u);
}

TEST_F(Playback, TheMarkerWalkVisitsEveryMarkerWithTheSecondBase) {
    uint32_t node = make_animated_node();
    uint32_t clip = make_clip({0.5f, 1.0f, 1.5f});
    set_clip(node, clip);
    uint32_t visitor = guest_alloc(ctx, 4);
    put32(visitor, 0x7E4301C0);
    EXPECT_EQ(call_thiscall(kForEachMarker, node + kPc, {visitor}), 1u);
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    // The visitor is handed node + 0x38, neither the node nor the control the walk was called on,
    // and the markers in list order.
    for (uint32_t m : markers(clip)) expected.emplace_back(node + 0x38, m);
    EXPECT_EQ(playback_world().visits, expected);
    // The visitor stops the walk at its second visit.
    playback_world().visits.clear();
    // The index counts from 0: visit 0 goes on and visit 1 answers 0. The third marker is then
    // left out and the walk returns 0.
    playback_world().visits_before_stop = 1;
    EXPECT_EQ(call_thiscall(kForEachMarker, node + kPc, {visitor}), 0u);
    EXPECT_EQ(playback_world().visits.size(), 2u);
}

// An unbound node returns 0, the same result as a walk the visitor stopped, so the result alone
// does not tell the two apart.
TEST_F(Playback, TheMarkerWalkWithoutAClipVisitsNothing) {
    uint32_t node = make_animated_node();
    uint32_t visitor = guest_alloc(ctx, 4);
    put32(visitor, 0x7E4301C0);
    EXPECT_EQ(call_thiscall(kForEachMarker, node + kPc, {visitor}), 0u);
    EXPECT_TRUE(playback_world().visits.empty());
}

}  // namespace
}  // namespace recomp::test
