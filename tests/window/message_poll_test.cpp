/*
 * Checks how PeekMessageA, GetMessageA and WaitMessage behave at a poll: which hooks run and in
 * what order, what is written to the MSG at kMsg, and when time asleep is counted. The fixture
 * replaces the poll hooks with stubs that append a letter to a shared log, so a test compares the
 * order as a string such as "SWPA". Two of the stubs can also queue messages from inside a poll.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/mod/message_poll.h"
#include "host/mod/poll_hooks.h"
#include "window/window_support.h"

namespace recomp::test {
namespace {

// The stubs capture nothing, so what they share with the tests sits in function statics. These
// outlive a test, which is why the constructor resets them.
class MessagePoll : public WindowTest {
protected:
    static std::string& steps() {
        static std::string s;
        return s;
    }
    static int& queue_after() {  // the script step queues a message at this poll (counting from 1), 0 = never
        static int n = 0;
        return n;
    }
    static int& polls() {
        static int n = 0;
        return n;
    }
    // The hooks must be copied before the body replaces them, since the destructor puts this copy
    // back for later tests.
    MessagePoll() : saved_(poll_hooks()) {
        steps().clear();
        queue_after() = 0;
        polls() = 0;
        poll_hooks().script_step = [](CpuContext& c) {
            steps() += "S";
            // The count rises before the comparison, so the first poll is 1 and a queue_after of 0
            // never matches.
            if (++polls() == queue_after()) c.host_state().messages.push_back({0x400, 11, 22});
        };
        poll_hooks().update_window = [](CpuContext&) { steps() += "W"; };
        poll_hooks().pad_sticks_move_cursor = [](CpuContext& c) {
            steps() += "P";
            c.host_state().cursor_x = 100;
        };
        poll_hooks().audio_mix = [](CpuContext& c) {
            steps() += "A";
            // This queues a message at every poll, so a test that needs an empty queue, or its own
            // message first, replaces the hook.
            c.host_state().messages.push_back({MM_MCINOTIFY, 1, 2});
        };
    }
    ~MessagePoll() override { poll_hooks() = saved_; }

    PollHooks saved_;
};

TEST_F(MessagePoll, StepsRunInOrderAndAMessageQueuedByThemIsReturnedAtOnce) {
    host().main_window = 0x104;
    fill_guest(ctx, kMsg, 0xCC, kMsgSize);
    // The window and the 0x100 to 0x100 range match neither the main window nor MM_MCINOTIFY, yet
    // the message is still expected.
    EXPECT_EQ(user32("PeekMessageA", {kMsg, 0x1234, 0x100, 0x100, 1}), 1u);
    EXPECT_EQ(steps(), "SWPA");
    EXPECT_EQ(read32(ctx, kMsg), 0x104u);
    EXPECT_EQ(read32(ctx, kMsg + 4), MM_MCINOTIFY);
    EXPECT_EQ(read32(ctx, kMsg + 8), 1u);
    EXPECT_EQ(read32(ctx, kMsg + 12), 2u);
    EXPECT_LT(read32(ctx, kMsg + 16), 60000u);
    EXPECT_EQ(read32(ctx, kMsg + 20), 100u);  // the cursor as the stick step left it
    EXPECT_EQ(read32(ctx, kMsg + 24), 240u);
    EXPECT_TRUE(host().messages.empty());
}

TEST_F(MessagePoll, PeekWithoutRemovalReturnsTheSameMessageAgain) {
    poll_hooks().audio_mix = nullptr;
    host().messages.push_back({WM_KEYDOWN, 1, 0});
    EXPECT_EQ(user32("PeekMessageA", {kMsg, 0, 0, 0, 0}), 1u);
    host().messages.push_back({WM_KEYUP, 1, 0});
    EXPECT_EQ(user32("PeekMessageA", {kMsg, 0, 0, 0, 0}), 1u);
    EXPECT_EQ(read32(ctx, kMsg + 4), WM_KEYDOWN);
    EXPECT_EQ(host().messages.size(), 2u);
}

TEST_F(MessagePoll, EmptyQueueLeavesTheMsgUntouchedButRunsEveryStep) {
    poll_hooks().audio_mix = [](CpuContext&) { steps() += "A"; };
    fill_guest(ctx, kMsg, 0xCC, kMsgSize);
    EXPECT_EQ(user32("PeekMessageA", {kMsg, 0, 0, 0, 1}), 0u);
    EXPECT_EQ(steps(), "SWPA");
    EXPECT_EQ(get_bytes(kMsg, kMsgSize), std::vector<uint8_t>(kMsgSize, 0xCC));
}

// Each peek that finds nothing is a turn of the game's loop, which then runs a frame; a peek that finds a
// message, and the empty polls inside GetMessageA's wait, are not.
TEST_F(MessagePoll, OnlyPeeksThatFindNoMessageCountAsTurnsOfTheGamesLoop) {
    poll_hooks().audio_mix = nullptr;
    EXPECT_EQ(user32("PeekMessageA", {kMsg, 0, 0, 0, 1}), 0u);
    EXPECT_EQ(user32("PeekMessageA", {kMsg, 0, 0, 0, 1}), 0u);
    host().messages.push_back({WM_KEYDOWN, 1, 0});
    EXPECT_EQ(user32("PeekMessageA", {kMsg, 0, 0, 0, 1}), 1u);
    // Counted from the polls already made: GetMessageA meets two empty polls and the third queues
    // its message, while loop_turns stays at 2 from the empty peeks.
    queue_after() = polls() + 3;
    EXPECT_EQ(user32("GetMessageA", {kMsg, 0, 0, 0}), 1u);
    EXPECT_EQ(host().loop_turns, 2u);
}

TEST_F(MessagePoll, QuitIsAMessageLikeAnyForPeekAndEndsGetMessage) {
    poll_hooks().audio_mix = nullptr;
    host().messages.push_back({WM_QUIT, 3, 0});
    host().messages.push_back({WM_QUIT, 4, 0});
    EXPECT_EQ(user32("PeekMessageA", {kMsg, 0, 0, 0, 1}), 1u);
    EXPECT_EQ(user32("GetMessageA", {kMsg, 0, 0, 0}), 0u);
    // The value 4 shows that the peek removed the first quit, and that the MSG is filled even when
    // GetMessageA returns 0.
    EXPECT_EQ(read32(ctx, kMsg + 8), 4u);
    EXPECT_TRUE(host().messages.empty());
}

TEST_F(MessagePoll, GetMessageSleepsBetweenEmptyPollsAndCountsIt) {
    poll_hooks().audio_mix = nullptr;
    queue_after() = 3;
    EXPECT_EQ(user32("GetMessageA", {kMsg, 0, 0, 0}), 1u);
    EXPECT_EQ(polls(), 3);
    EXPECT_EQ(read32(ctx, kMsg + 4), 0x400u);
    EXPECT_GE(host().asleep_seconds, 0.002);
}

TEST_F(MessagePoll, WaitMessageOnlySleeps) {
    EXPECT_EQ(user32("WaitMessage", {}), 1u);
    EXPECT_EQ(steps(), "");
    EXPECT_EQ(host().asleep_seconds, 0.0);
}

TEST_F(MessagePoll, MsgTimeCountsFromTheStartAndWraps) {
    poll_hooks().audio_mix = nullptr;
    // The elapsed 2^32 + 5000 ms wraps to about 5000 in the 32-bit field; the upper bound of 65000
    // leaves a slow machine a minute.
    host().start_time = MonoClock::now() - std::chrono::milliseconds((uint64_t(1) << 32) + 5000);
    host().messages.push_back({WM_PAINT, 0, 0});
    ASSERT_TRUE(message_poll(ctx, kMsg, 1));
    uint32_t t = read32(ctx, kMsg + 16);
    EXPECT_GE(t, 5000u);
    EXPECT_LT(t, 65000u);
}

}  // namespace
}  // namespace recomp::test
