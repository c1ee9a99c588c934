// The turn screen's window messages and its leave.
#include <gtest/gtest.h>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture_turn_screen.h"

namespace recomp::test {
namespace {

using namespace turn_at;

// The tests call kInput and kLeave. kAdvance is doubled in the fixture, so a hand-over is recorded
// but the turn does not really advance.
constexpr uint32_t kInput = 0x47d270, kLeave = 0x47c190, kAdvance = 0x47dc60;
constexpr uint32_t kFallback = 0x461d00, kMusic = 0x42c130, kHandleMessage = 0x481530, kHandleKey = 0x4818f0,
                   kCursorShow = 0x45f200, kClientOrigin = 0x461e20, kClassifyVirtual = 0x47eea0,
                   kClassifyControl = 0x47efa0, kChatOpen = 0x481a10, kHandOverGet = 0x4822f0,
                   kHandOverSet = 0x4822e0, kNetSend = 0x435b30, kLocalValueB = 0x4368b0, kLocalPlayer = 0x436980,
                   kRemoveSide = 0x47bc60, kCheckC = 0x43b1f0, kCountA = 0x43b700, kMisboxUpdate = 0x45fdb0,
                   kOpL = 0x43b960, kOpE = 0x43b650, kDataDirsSetWord = 0x462ed0;
constexpr uint32_t kSampleFree = 0x4370d0, kStrtabRelease = 0x470da0, kTrackedFree = 0x44b070;
// Our own block addresses of the phase-action table, in rank order.
constexpr uint32_t kNextScreen = 0x47d500, kLeaveBlock = 0x47d510, kAdvanceBlock = 0x47d520,
                   kRefuse = 0x47d530, kNothing = 0x47d540;

class Input : public TurnScreenTest {
protected:
    Input() {
        double_translation(kAdvance);
        // Phases 0 to 6: advance, advance, nothing, advance, next screen, leave, refuse.
        put_words(0x47d5e4, {kAdvanceBlock, kAdvanceBlock, kNothing, kAdvanceBlock, kNextScreen, kLeaveBlock, kRefuse});
        // Zero lets the screen handle the message itself. OtherMessages answers 1 to show a
        // message ending there.
        answer(kFallback, 0);
        answer(kHandleMessage, 0);
        answer(kHandleKey, 0);
        answer(kChatOpen, 0);
        answer(kHandOverGet, 0);
        answer(kCheckC, 1);
        put_progress(3, 4, 1);
        next = guest_alloc(ctx, 4);
    }
    // Clears the request word before the call, so a 0 read afterwards means that no request was
    // left from an earlier message.
    uint32_t send(uint32_t message, uint32_t wparam = 0, uint32_t lparam = 0) {
        forget_calls();
        put32(next, 0);
        return call_cdecl(kInput, {message, next, wparam, lparam});
    }
    void key_class(uint8_t k) {
        // Captures k by value because the effect runs after key_class has returned. The class goes
        // out through the pointer in argument 2, and both classifiers get the same effect, so
        // key-down and character messages behave alike.
        auto write_class = [k](CpuContext& c) {
            write8(c, arg(c, 2), k);
            return 1u;
        };
        effect(kClassifyVirtual, write_class);
        effect(kClassifyControl, write_class);
    }
    uint32_t next = 0;
};

TEST_F(Input, TheEndKeyOfANetworkGameSendsTheEndOfTurnThenStillActs) {
    // Turn 0 sends message code 32 and turn 4 sends 29; the rest of the checked header is the
    // same.
    for (uint8_t turn : {uint8_t{0}, uint8_t{4}}) {
        put_progress(2, turn, 1);
        put32(phase, 3);
        key_class(5);
        answer(kLocalValueB, 0x223ee);  // the local player number, as a test value
        answer(kLocalPlayer, 1);
        std::vector<uint8_t> sent;
        // The capture by reference is sound only because send runs within this loop pass, while
        // sent is alive. The next pass installs a new effect before sending again.
        effect(kNetSend, [&](CpuContext& c) {
            for (uint32_t i = 0; i < 12; ++i) sent.push_back(read8(c, arg(c, 1) + i));
            return 1u;
        });
        // A plain advance writes its own request, 7 or 5 in KeysAndClicks, which would hide the 9
        // checked below.
        answer(kHandOverGet, 1);  // the phase action hands over afterwards
        EXPECT_EQ(send(0x102, 13, 0), 1u);
        auto net = calls_to(kNetSend);
        ASSERT_EQ(net.size(), 1u);
        EXPECT_EQ(net[0].args[0], 0x223eeu);
        EXPECT_EQ(net[0].args[2], 538u);
        ASSERT_EQ(sent.size(), 12u);
        EXPECT_EQ(sent[0] | sent[1] << 8, 4);
        EXPECT_EQ(sent[6] | sent[7] << 8, turn == 0 ? 32 : 29);
        EXPECT_EQ(sent[8] | sent[9] << 8 | sent[10] << 16 | sent[11] << 24, 0x223ee);
        EXPECT_EQ(calls_to(sleep_slot).at(0).args[0], 1000u);
        EXPECT_EQ(calls_to(kRemoveSide).at(0).args[0], 1u);
        // The message goes out before the one-second wait, and the side is removed only after it.
        // The ordinary phase action still follows.
        EXPECT_EQ(order_of({kNetSend, sleep_slot, kRemoveSide, kAdvance}),
                  (std::vector<uint32_t>{kNetSend, sleep_slot, kRemoveSide, kAdvance}));
        EXPECT_EQ(read32(ctx, next), 9u);  // the advance leaves the request
    }
}

TEST_F(Input, TheEndKeyEvaluatesTheSidesWithoutTheRoundStep) {
    put32(phase, 3);
    key_class(5);
    answer(kCheckC, 0);
    answer(kCountA, 2);
    answer(kMisboxUpdate, 3);
    answer(kHandOverGet, 1);
    EXPECT_EQ(send(0x102), 1u);
    EXPECT_EQ(count(kNetSend), 0u);  // not a network game
    std::vector<std::pair<uint32_t, uint32_t>> states;
    for (const TurnCall& c : calls_to(kOpL)) states.emplace_back(c.args[0], c.args[1]);
    // With two sides counted, the 3 answered by kMisboxUpdate is stored for side 0 and then side
    // 1.
    EXPECT_EQ(states, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}, {1, 3}}));
    EXPECT_EQ(read32(ctx, next), 9u);
}

TEST_F(Input, KeysAndClicksRunThePhaseAction) {
    struct Case {
        uint32_t phase;
        uint8_t turn;
        // The phase picks an entry of the fixture's table: phase 4 requests 9, phase 5 requests 4,
        // and phase 6 refuses with result 0. The advance gives 7, or 5 on turn 0. Phases 7 and
        // 0xFFFFFFFF lie outside the seven entries and must return 1 without a request, not read
        // past the table.
        uint32_t result, next;
    } cases[] = {{0, 4, 1, 7}, {1, 0, 1, 5}, {2, 4, 1, 0}, {3, 4, 1, 7}, {4, 4, 1, 9},
                 {5, 4, 1, 4}, {6, 4, 0, 0}, {7, 4, 1, 0}, {0xFFFFFFFFu, 4, 1, 0}};
    // Any class but 5 would start the end-of-turn step as well if it were 5, so 3 keeps these
    // cases to the phase action.
    key_class(3);
    for (const Case& c : cases) {
        for (uint32_t message : {0x100u, 0x102u, 0x201u}) {
            put_progress(3, c.turn, 1);
            put32(phase, c.phase);
            EXPECT_EQ(send(message), c.result) << c.phase << " " << message;
            EXPECT_EQ(read32(ctx, next), c.next) << c.phase << " " << message;
        }
    }
}

TEST_F(Input, TheHandOverRunsTheTurnAdvance) {
    put32(phase, 0);
    answer(kHandOverGet, 1);
    EXPECT_EQ(send(0x201), 1u);
    // The flag is reset as the hand-over is taken, so the next click does not repeat it. No
    // request is left, because the advance has done the work.
    EXPECT_EQ(calls_to(kHandOverSet).at(0).args[0], 0u);
    EXPECT_EQ(count(kAdvance), 1u);
    EXPECT_EQ(read32(ctx, next), 0u);
    answer(kAdvance, 0);  // only reported
    EXPECT_EQ(send(0x201), 1u);
}

TEST_F(Input, AHotSeatSideWithAnotherTextAsksForRequest17) {
    put_text(0x4c208c, "own");
    constexpr uint32_t kText = 0x0e400000;
    answer(kOpE, kText);
    put_progress(4, 4, 1);
    put32(phase, 0);
    put_text(kText, "other");
    // Differing texts stop the advance: the result is 0 and request 17 replaces the usual 7. Equal
    // texts let it through.
    EXPECT_EQ(send(0x201), 0u);
    EXPECT_EQ(read32(ctx, next), 17u);
    EXPECT_EQ(calls_to(kDataDirsSetWord).at(0).args[0], 2u);
    put_text(kText, "own");
    EXPECT_EQ(send(0x201), 1u);
    EXPECT_EQ(read32(ctx, next), 7u);
}

TEST_F(Input, TheChatLineTakesKeysInTheNetworkGame) {
    put_progress(2, 4, 1);
    put32(phase, 3);
    answer(kHandleKey, 1);
    EXPECT_EQ(send(0x102), 1u);
    // A key taken by the chat line returns before it is classified.
    EXPECT_EQ(count(kClassifyControl), 0u);
    answer(kHandleKey, 0);
    answer(kChatOpen, 1);
    // Class 5 would normally end the turn; the open chat has to block it, so nothing is sent.
    key_class(5);
    EXPECT_EQ(send(0x102), 1u);
    EXPECT_EQ(count(kNetSend), 0u);
    put32(phase, 0);
    EXPECT_EQ(send(0x201), 1u);  // a click in the advance does nothing while the chat is open
    EXPECT_EQ(read32(ctx, next), 0u);
}

TEST_F(Input, OtherMessages) {
    answer(kFallback, 1);
    EXPECT_EQ(send(0x1c, 1), 1u);
    EXPECT_EQ(count(kMusic), 0u);
    answer(kFallback, 0);
    // WM_SETCURSOR hides the cursor by passing 0.
    EXPECT_EQ(send(0x20), 1u);
    EXPECT_EQ(calls_to(kCursorShow).at(0).args[0], 0u);
    // A window move (0x47) looks up the client origin only while this word is 0; the result is 0
    // either way.
    put32(0x4fed04, 0);
    EXPECT_EQ(send(0x47), 0u);
    EXPECT_EQ(count(kClientOrigin), 1u);
    put32(0x4fed04, 1);
    EXPECT_EQ(send(0x47), 0u);
    EXPECT_EQ(count(kClientOrigin), 0u);
    EXPECT_EQ(send(0x200), 1u);
    // MM_MCINOTIFY goes to the music code, message number first.
    EXPECT_EQ(send(0x3b9, 1, 2), 0u);
    EXPECT_EQ(calls_to(kMusic).at(0).args[0], 0x3b9u);
    EXPECT_EQ(count(kHandleMessage), 0u);  // not a network game
}

TEST_F(Input, LeavingGivesEverythingBackEvenTwice) {
    put32(sound_a, 3);
    put32(sound_b, 4);
    put_words(background, {10, 11, 12});
    put32(sprite_colours, 13);
    // The handles are set once, before the loop. The leave does not clear them, so the second
    // round passes the same values on, and it must still return 1 when the frees answer 0.
    for (int round = 0; round < 2; ++round) {
        forget_calls();
        if (round == 1) {
            answer(kTrackedFree, 0);
            answer(kSampleFree, 0);
        }
        EXPECT_EQ(call_cdecl(kLeave, {}), 1u);
        std::vector<uint32_t> freed;
        for (const TurnCall& c : calls_to(kTrackedFree)) freed.push_back(c.args[0]);
        EXPECT_EQ(freed, (std::vector<uint32_t>{10, 11, 12, 13}));
        EXPECT_EQ(calls_to(kSampleFree).size(), 2u);
        EXPECT_EQ(calls_to(kSampleFree)[1].args[0], 4u);
        EXPECT_EQ(calls_to(kStrtabRelease).at(0).args[0], 0u);
        EXPECT_EQ(read32(ctx, background), 10u);
    }
}

}  // namespace
}  // namespace recomp::test
