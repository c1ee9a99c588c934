// The event collection of a coming playback step: the end of playback, the clip's markers per cycle window
// grouped by time, and the requests passed to the Node implementation.
#include <gtest/gtest.h>

#include <bit>

#include "anim/playback_fixture.h"

namespace recomp::test {
namespace {

// Runs collecting steps of the guest playback on nodes built by the fixture and compares the
// events appended to a guest list with the expected ones. A collect call writes a kind into the
// request: 0 asks for the end of playback, 1 for markers, and the other kinds tried go to the Node
// implementation. events() then turns the list into Event values. Results pile up in the list, so
// a test that expects events from several nodes needs a new one for each.
constexpr uint32_t kGroupVtable = 0x4b17e4;

// Offsets are compared exactly, so the tests use times that a float holds without rounding. The
// order of the markers counts too.
struct Event {
    uint32_t source;
    float offset;
    std::vector<uint32_t> markers;  // the group's markers, or none without a group
    bool operator==(const Event&) const = default;
};
// gtest prints a failed comparison through this operator; source and markers are guest addresses,
// hence the hex.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    os << "{" << std::hex << e.source << std::dec << ", " << e.offset << ", [";
    for (uint32_t m : e.markers) os << std::hex << m << std::dec << " ";
    return os << "]}";
}

uint32_t g_node_collect_this = 0;
// Takes three arguments, as the collection does, and returns 5, a result no other test here
// expects. Together with the saved this pointer it shows that a request was passed on, and to
// which part of the node.
void node_collect_five(CpuContext& ctx) {
    g_node_collect_this = ctx.ecx;
    return_stdcall(ctx, 3, 5);
}

class PlaybackEvents : public PlaybackTest {
protected:
    PlaybackEvents() {
        request = guest_alloc(ctx, 4);
        out = guest_alloc(ctx, 16);
        // Constructs an empty list in the 16 bytes. events() walks it even when nothing was
        // collected, so it has to be valid from the start.
        call_thiscall(0x110014d3, out, {});
    }
    uint32_t node_with(const std::vector<float>& marker_times, float length = 2.0f) {
        // The length is in place before set_clip runs, so whatever asks for it then gets this
        // value. The clip member is replaced on each call, so markers(clip) has to be read before
        // the next node is built.
        playback_world().length = length;
        uint32_t node = make_animated_node();
        clip = make_clip(marker_times);
        EXPECT_EQ(set_clip(node, clip), 1u);
        return node;
    }
    uint32_t collect(uint32_t node, uint32_t kind, float dt) {
        put32(request, kind);
        // Guest arguments are 32-bit words, so dt is passed as its bit pattern. For kinds 0 and 1
        // the result counts events, not markers.
        return call_thiscall(kCollectThunk, node + 0x90, {std::bit_cast<uint32_t>(dt), request, out});
    }
    std::vector<Event> events() {
        std::vector<Event> result;
        for (uint32_t n : nodes(out)) {
            Event e{read32(ctx, n + 8), read_f32(ctx, n + 12), {}};
            // The group pointer is null for an end event. Otherwise the group holds a list at +4,
            // whose nodes carry the marker addresses at +8.
            uint32_t group = read32(ctx, n + 16);
            if (group != 0) {
                EXPECT_EQ(read32(ctx, group), kGroupVtable);
                EXPECT_EQ(read32(ctx, group + 4), 0x4b17d4u);
                for (uint32_t g : nodes(group + 4)) e.markers.push_back(read32(ctx, g + 8));
            }
            result.push_back(e);
        }
        return result;
    }
    uint32_t request = 0, out = 0, clip = 0;
};

TEST_F(PlaybackEvents, AStepReachingTheEndGivesOneEndEvent) {
    struct Case {
        float time, speed, dt;
        uint32_t result;
        float offset;
    };
    // The offset is the time left divided by the speed, not the step: from 0.5 of 2.0 it is 1.5
    // although the step is 4, and at speed 0.5 the remaining 2.0 take 4.0.
    const Case cases[] = {
        {0.0f, 1.0f, 2.0f, 1, 2.0f},   // the step equals the time left
        {0.5f, 1.0f, 4.0f, 1, 1.5f},   // longer than the time left
        {0.0f, 0.5f, 4.0f, 1, 4.0f},   // divided by the speed
        {0.0f, 0.0f, 2.0f, 1, 2.0f},   // a speed of the game's zero divides nothing
        {0.0f, 1.0f, 1.5f, 0, 0.0f},   // short of the end: the Node implementation's 0
    };
    for (const Case& c : cases) {
        uint32_t node = node_with({});
        out = guest_alloc(ctx, 16);
        call_thiscall(0x110014d3, out, {});
        write_f32(ctx, node + kTimeField, c.time);
        write_f32(ctx, node + kSpeedField, c.speed);
        EXPECT_EQ(collect(node, 0, c.dt), c.result) << c.dt;
        if (c.result == 1) {
            EXPECT_EQ(events(), (std::vector<Event>{{request, c.offset, {}}})) << c.dt;
        } else {
            EXPECT_TRUE(events().empty());
        }
    }
}

TEST_F(PlaybackEvents, MarkersOfOneTimeMakeOneGroupInListOrder) {
    uint32_t node = node_with({0.5f, 1.0f, 1.0f, 1.5f});
    std::vector<uint32_t> m = markers(clip);
    write_f32(ctx, node + kTimeField, 0.25f);
    // The step covers 0.25 to 1.25, so the marker at 1.5 stays out. The two at 1.0 share an event,
    // so the result is 2 for three markers.
    EXPECT_EQ(collect(node, 1, 1.0f), 2u);
    EXPECT_EQ(events(), (std::vector<Event>{{request, 0.25f, {m[0]}}, {request, 0.75f, {m[1], m[2]}}}));
    // Each event's record was built on the stack and destroyed after its copy was appended.
    EXPECT_EQ(scene_log().entries_copied.size(), 2u);
    EXPECT_EQ(scene_log().entries_destroyed.size(), 2u);
}

TEST_F(PlaybackEvents, AMarkerOnTheLowerBoundCountsOnlyAtTheStartOfPlayback) {
    uint32_t node = node_with({0.0f, 0.5f, 1.0f});
    std::vector<uint32_t> m = markers(clip);
    EXPECT_EQ(collect(node, 1, 0.5f), 2u);  // time is the game's zero
    EXPECT_EQ(events(), (std::vector<Event>{{request, 0.0f, {m[0]}}, {request, 0.5f, {m[1]}}}));

    uint32_t later = node_with({0.0f, 0.5f, 1.0f});
    std::vector<uint32_t> n = markers(clip);
    uint32_t fresh = guest_alloc(ctx, 16);
    call_thiscall(0x110014d3, fresh, {});
    out = fresh;
    // This step begins at 0.5, where a step from 0 would have ended and reported that marker.
    // Counting the lower bound again would report it twice.
    write_f32(ctx, later + kTimeField, 0.5f);
    EXPECT_EQ(collect(later, 1, 0.5f), 1u);
    EXPECT_EQ(events(), (std::vector<Event>{{request, 0.5f, {n[2]}}}));
}

TEST_F(PlaybackEvents, AStepOverTwoCycleBoundariesWalksThreeWindowsTheMiddleOneBackwards) {
    uint32_t node = node_with({0.5f, 1.5f});
    std::vector<uint32_t> m = markers(clip);
    call_thiscall(kSetLoopCount, node + kPc, {3});
    call_thiscall(kSetPingPong, node + kPc, {1});
    write_f32(ctx, node + kTimeField, 1.0f);
    // The step ends at 1 + 3.5 = 4.5, in cycles of 2. The expected offsets are the marker's time
    // less the low end of its window, plus 2 for each boundary passed: 1.5 - 1 = 0.5, then 0.5 + 2
    // and 1.5 + 2, then 0.5 + 4.
    EXPECT_EQ(collect(node, 1, 3.5f), 4u);
    // Window 1 forwards [1, 2]; window 2 backwards [0, 2] from the range end; window 3 forwards [0, 0.5].
    EXPECT_EQ(events(), (std::vector<Event>{{request, 0.5f, {m[1]}},
                                           {request, 2.5f, {m[0]}},
                                           {request, 3.5f, {m[1]}},
                                           {request, 4.5f, {m[0]}}}));
}

TEST_F(PlaybackEvents, WindowsStartAtTheRangeStartAndRunBackwardsWhenReversed) {
    // Range [1, 3] of a clip with markers 0.5, 1.5, 2.5 and 3.5: cycles of 2, three loops.
    struct Case {
        const char* name;
        uint32_t reverse, ping_pong;
        float time;
        std::vector<std::pair<int, float>> events;  // marker index, offset
    };
    // A backward window is mirrored in the range: 3 - 1.25 = 1.75 to 3 - 0.25 = 2.75. The expected
    // offset still counts from its low end, so marker 2.5 is due at 2.5 - 1.75 = 0.75.
    const Case cases[] = {
        // Window [0.25, 1.25] of the cycle: clip time [1.25, 2.25] forwards, [1.75, 2.75] backwards.
        {"forwards", 0, 0, 0.25f, {{1, 0.25f}}},
        {"reversed", 1, 0, 0.25f, {{2, 0.75f}}},
        // From 1.25 over the end of the first cycle: [1.25, 2] and [0, 0.25]; the second cycle runs backwards.
        {"ping-pong", 0, 1, 1.25f, {{2, 0.25f}}},
        // Reversed, the first cycle runs backwards ([1, 1.75]) and the second forwards ([1, 1.25]).
        {"ping-pong reversed", 1, 1, 1.25f, {{1, 0.5f}}},
        // From 1.5: [1, 1.5] backwards, then [1, 1.5] forwards in the second cycle, 2 later.
        {"ping-pong reversed over a boundary", 1, 1, 1.5f, {{1, 0.5f}, {1, 2.5f}}},
    };
    for (const Case& c : cases) {
        uint32_t node = node_with({0.5f, 1.5f, 2.5f, 3.5f}, 4.0f);
        std::vector<uint32_t> m = markers(clip);
        out = guest_alloc(ctx, 16);
        call_thiscall(0x110014d3, out, {});
        // Written after the clip is set, so that these values are the ones in force during the
        // step.
        write_f32(ctx, node + kStartField, 1.0f);
        write_f32(ctx, node + kEndField, 3.0f);
        put32(node + kLoopsField, 3);
        put32(node + kReverseField, c.reverse);
        put32(node + kPingPongField, c.ping_pong);
        write_f32(ctx, node + kSpeedField, 1.0f);
        write_f32(ctx, node + kTimeField, c.time);
        std::vector<Event> want;
        for (auto [index, offset] : c.events) want.push_back({request, offset, {m[static_cast<size_t>(index)]}});
        EXPECT_EQ(collect(node, 1, 1.0f), want.size()) << c.name;
        EXPECT_EQ(events(), want) << c.name;
        // Nothing of the node changes.
        EXPECT_EQ(read_f32(ctx, node + kTimeField), c.time) << c.name;
        EXPECT_EQ(read_f32(ctx, node + kStartField), 1.0f) << c.name;
        EXPECT_EQ(read32(ctx, node + kReverseField), c.reverse) << c.name;
    }
}

TEST_F(PlaybackEvents, AStepClampedToTheTotalReportsNothingBeyondTheEnd) {
    uint32_t node = node_with({0.5f, 1.5f});
    std::vector<uint32_t> m = markers(clip);
    write_f32(ctx, node + kTimeField, 1.0f);
    // Only 1.0 is left of the single cycle, so the marker at 0.5 is not met again.
    EXPECT_EQ(collect(node, 1, 5.0f), 1u);
    EXPECT_EQ(events(), (std::vector<Event>{{request, 0.5f, {m[1]}}}));
}

TEST_F(PlaybackEvents, MarkerOffsetsAreDividedByTheSpeed) {
    uint32_t node = node_with({1.0f});
    std::vector<uint32_t> m = markers(clip);
    write_f32(ctx, node + kSpeedField, 2.0f);
    // Clip time 1.0 is reached after 1.0 / 2 = 0.5 of step time.
    EXPECT_EQ(collect(node, 1, 1.0f), 1u);
    EXPECT_EQ(events(), (std::vector<Event>{{request, 0.5f, {m[0]}}}));
}

TEST_F(PlaybackEvents, NothingWhilePlaybackIsOffOrFinished) {
    uint32_t node = node_with({0.5f});
    // A step of 5 would pass both the marker and the end, so a result of 0 comes from the state
    // set just before it.
    playback_world().may_play = 0;
    EXPECT_EQ(collect(node, 0, 5.0f), 0u);
    EXPECT_EQ(collect(node, 1, 5.0f), 0u);
    playback_world().may_play = 1;
    call_thiscall(kStop, node + kPc, {});
    EXPECT_EQ(collect(node, 0, 5.0f), 0u);
    // Playback is switched on again, so that the finished flag alone holds the events back.
    call_thiscall(kPlay, node + kPc, {});
    put32(node + kFinishedField, 1);
    EXPECT_EQ(collect(node, 0, 5.0f), 0u);
    EXPECT_EQ(collect(node, 1, 5.0f), 0u);
    EXPECT_TRUE(events().empty());
}

TEST_F(PlaybackEvents, NoMarkersOrNoClipGiveNoEvents) {
    uint32_t node = node_with({});
    EXPECT_EQ(collect(node, 1, 5.0f), 0u);
    uint32_t bare = make_animated_node();
    // The node comes filled with 0xCD. Clearing these fields and then setting playing and speed
    // leaves a node that lacks only a clip.
    for (uint32_t f = kTimeField; f <= kFinishedField; f += 4) put32(bare + f, 0);
    put32(bare + kPlayingField, 1);
    write_f32(ctx, bare + kSpeedField, 1.0f);
    EXPECT_EQ(collect(bare, 1, 5.0f), 0u);
    EXPECT_TRUE(events().empty());
}

TEST_F(PlaybackEvents, OtherRequestsGoToTheNodeImplementation) {
    uint32_t node = node_with({0.5f});
    EXPECT_EQ(collect(node, 2, 1.0f), 0u);  // the Node part's own answer
    register_function(0x49a3f2, node_collect_five);
    EXPECT_EQ(collect(node, 7, 1.0f), 5u);
    // The Node part lies at +0x38: the fixture's vbtable pointer is at +4 and its entry is 0x34.
    EXPECT_EQ(g_node_collect_this, node + 0x38);
    EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace recomp::test
