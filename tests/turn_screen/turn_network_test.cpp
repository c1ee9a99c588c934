// The replay of the other machine's messages on the turn screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture_turn_screen.h"

namespace recomp::test {
namespace {

using namespace turn_at;

// Feeds prepared 538-byte messages to the guest function at kNetReceive and checks what follows:
// the log line, the order function that runs and its arguments, the view or sound calls around it,
// and the phase and result it leaves. The Replay constructor puts an effect in place of kReceive
// that hands over the bytes of message_ once. A test therefore sets its doubles, calls one of the
// deliver functions and then calls kNetReceive, in that order. Recorded calls pile up within a
// test, so the loops call forget_calls before they deliver the next message.
constexpr uint32_t kNetReceive = 0x47de90, kAdvance = 0x47dc60, kLoadPicture = 0x47ea90;
constexpr uint32_t kReceive = 0x435be0, kMsglog = 0x45f420, kInfoBoxClear = 0x471230, kFormatLines = 0x481af0,
                   kFormatLines2 = 0x481cb0, kFormatStatus2 = 0x481ad0, kPlayerName = 0x436780,
                   kPlayerNameB = 0x436930, kPlayerValue = 0x4369a0, kRemoveSide = 0x47bc60,
                   kSamplePlay = 0x436ef0, kMisboxC = 0x45ff60, kSidesClearedGet = 0x481a40,
                   kSidesClearedSet = 0x481a90, kWord524004Set = 0x481aa0, kNetConnected = 0x4368e0,
                   kCheckC = 0x43b1f0, kCountA = 0x43b700, kOpL = 0x43b960, kMisboxUpdate = 0x45fdb0,
                   kCellTargetKind = 0x481f00, kSetArea = 0x482130, kSetArea2 = 0x4821a0, kRestoreArea = 0x482250,
                   kSoundSuspend = 0x481ec0, kSoundResume = 0x481ee0, kTargetEntity = 0x4820a0, kMapCellAt = 0x42f730;
// These are the functions that codes 34 to 43 lead to; the pairs of code and function stand in the
// case table of EachOrderIsLoggedThenAppliedWithItsArguments.
constexpr uint32_t kOrderALocal = 0x472890, kOrderB = 0x472920, kOrderC = 0x472d40, kOrderD = 0x472f10,
                   kOrderE = 0x473080, kOrderF = 0x473250, kOrderG = 0x4735d0, kSelectCell = 0x472b10,
                   kCommand = 0x472990;

// Holds at most one waiting message. A second deliver before the call to kNetReceive replaces the
// first one instead of queueing behind it.
class Replay : public TurnScreenTest {
protected:
    Replay() {
        put_turn_data();
        // With the turn advance and the picture load doubled, a test sees only that they were
        // called and picks their result itself, as answer(kAdvance, 0) does further down.
        double_translation(kAdvance);
        double_translation(kLoadPicture);
        // Kind 2, turn 3, side 1. A turn above 0 is what lets the kMisboxC call at the end run;
        // tests that need the first round set turn 0 again after the constructor.
        put_progress(2, 3, 1);
        answer(kSidesClearedGet, 0);
        // Judgement 0 sends an order with a cell focus down the muted path, so a test that wants
        // the view moved has to replace this answer.
        answer(kCellTargetKind, 0);
        answer(kMapCellAt, 0);
        // This text comes back as the middle part of the status line "Ann|side|1".
        put_string(128, "side");
        // Copies the waiting message to the buffer in argument 0 and answers 1, or answers 0 when
        // none is waiting. Emptying message_ makes the delivery happen once, so another poll
        // without a new deliver finds nothing.
        effect(kReceive, [this](CpuContext& c) {
            if (message_.empty()) return 0u;
            for (uint32_t i = 0; i < message_.size(); ++i) write8(c, arg(c, 0) + i, message_[i]);
            message_.clear();
            return 1u;
        });
    }
    // A message of 538 bytes, as the network layer delivers it.
    void deliver(uint16_t kind, std::initializer_list<std::pair<uint32_t, uint32_t>> words = {}, uint16_t sender = 1) {
        // Zeroing the whole length first means that a field not named in the call reads as 0 and
        // that nothing of the previous message survives.
        message_.assign(538, 0);
        // Stores the low 16 bits with the low byte first, byte by byte, so the offset need not be
        // aligned.
        auto put16 = [&](uint32_t at, uint32_t v) {
            message_[at] = static_cast<uint8_t>(v);
            message_[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        put16(0, kind);
        // The words go in as four bytes each in list order, so where two of them overlap the later
        // one wins; deliver_code depends on that.
        for (auto [at, v] : words)
            for (uint32_t k = 0; k < 4; ++k) message_[at + k] = static_cast<uint8_t>(v >> (8 * k));
        // The sender takes the last bytes filled here, 534 and 535; the two bytes after it stay 0.
        put16(534, sender);
    }
    // Builds a message of kind 4: the code at 6, four words at 8, 12, 16 and 20, and a single byte
    // at 24. The code is written as a word over bytes 6 to 9, and x[0] then overwrites 8 and 9,
    // which costs nothing because a 16-bit code has only zeros there.
    void deliver_code(uint16_t code, std::array<uint32_t, 4> x = {}, uint8_t x5 = 0, uint16_t sender = 1) {
        deliver(4, {{6, code}, {8, x[0]}, {12, x[1]}, {16, x[2]}, {20, x[3]}}, sender);
        // This has to come after deliver, which clears the message.
        message_[24] = x5;
    }
    // Writes over a message that deliver has already built, since it indexes message_ without
    // sizing it. It stores no terminator: a shorter text ends at the zero fill, and a longer one
    // is cut at byte 538.
    void deliver_text(uint32_t at, const std::string& text) {
        for (uint32_t i = 0; i < text.size() && at + i < 538; ++i) message_[at + i] = static_cast<uint8_t>(text[i]);
    }
    // Returns the logged texts in call order. The check on the first argument runs for each line
    // whenever a test reads the log, so tests that compare lines also test the format.
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        for (const TurnCall& c : calls_to(kMsglog)) {
            EXPECT_EQ(c.args[0], 0x4c12b4u);  // the line is a value, never the format
            out.push_back(c.text);
        }
        return out;
    }
    // Empty means that no message is waiting; otherwise it holds the full 538 bytes set by
    // deliver.
    std::vector<uint8_t> message_;
};

// An empty poll counts as success: the result is 1, the info box is not cleared and the local time
// is not asked for.
TEST_F(Replay, NothingReceivedTouchesNothing) {
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(count(kInfoBoxClear), 0u);
    EXPECT_EQ(count(local_time_slot), 0u);
}

// Follows one message per code through log, order and tail. Code 34 with words 11 to 14 and byte 9
// logs "c 11 12 13 14 13:07" and passes 9 as the fifth argument, although the line does not show
// it. Code 42 passes its third word, 13, as the fourth argument.
TEST_F(Replay, EachOrderIsLoggedThenAppliedWithItsArguments) {
    struct Case {
        uint16_t code;
        uint32_t operation;
        std::string line;
        std::vector<uint32_t> args;
    } cases[] = {
        {43, kOrderB, "b 11 12 13:07", {11, 12}},
        {42, kOrderALocal, "a 11 12 13:07", {11, 12, 0, 13}},
        {34, kOrderC, "c 11 12 13 14 13:07", {11, 12, 13, 14, 9}},
        {39, kOrderD, "d 11 12 13 14 13:07", {11, 12, 13, 14}},
        {35, kOrderE, "e 11 12 13 14 13:07", {11, 12, 13, 14}},
        {38, kOrderF, "f 11 12 13 13:07", {11, 12, 13}},
        {36, kCommand, "cmd 11 12 13:07", {11, 12}},
        {37, kSelectCell, "sel 11 12 13:07", {11, 12}},
        {40, kOrderG, "g 11 12 13 13:07", {11, 12, 13}},
    };
    for (const Case& c : cases) {
        forget_calls();
        // The four words and the byte all differ, so two arguments that change places cannot go
        // unnoticed.
        deliver_code(c.code, {11, 12, 13, 14}, 9);
        EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u) << c.code;
        EXPECT_EQ(log(), (std::vector<std::string>{c.line})) << c.code;
        auto applied = calls_to(c.operation);
        ASSERT_EQ(applied.size(), 1u) << c.code;
        for (size_t k = 0; k < c.args.size(); ++k) {
            if (c.code == 42 && k == 2) continue;  // the address of the order's data in the message
            EXPECT_EQ(applied[0].args[k], c.args[k]) << c.code << " " << k;
        }
        // The line must be logged before the order is applied; equal counts alone would not show
        // the order of the two.
        EXPECT_EQ(order_of({kMsglog, c.operation}), (std::vector<uint32_t>{kMsglog, c.operation}));
        EXPECT_EQ(count(kMisboxC), 1u);
        EXPECT_EQ(count(kInfoBoxClear), 1u);
    }
}

// Codes without an entry of their own are logged by number and still answer 1. Code 19 also sets
// the word at kWord524004Set to 1, but only when kNetConnected answers 0.
TEST_F(Replay, CodesOutsideTheTableTakeTheDefaultLog) {
    struct Case {
        uint16_t code;
        uint32_t session;
        size_t flagged;
    } cases[] = {{24, 0, 0}, {44, 0, 0}, {19, 0, 1}, {19, 1, 0}, {28, 0, 0}};
    for (const Case& c : cases) {
        forget_calls();
        answer(kNetConnected, c.session);
        deliver_code(c.code);
        EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
        EXPECT_EQ(log(), (std::vector<std::string>{"code " + std::to_string(c.code) + " 13:07"}));
        ASSERT_EQ(count(kWord524004Set), c.flagged) << c.code;
        if (c.flagged) { EXPECT_EQ(calls_to(kWord524004Set)[0].args[0], 1u); }
    }
}

// When the order function answers 0, the result is whatever kSidesClearedGet holds: 0 gives 0 and
// 1 gives 1. The kMisboxC call is skipped in both cases.
TEST_F(Replay, AFailedOrderAnswersTheFailureResult) {
    answer(kOrderB, 0);
    for (uint32_t cleared : {0u, 1u}) {
        forget_calls();
        answer(kSidesClearedGet, cleared);
        deliver_code(43, {1, 2, 0, 0});
        EXPECT_EQ(call_cdecl(kNetReceive, {}), cleared);
        EXPECT_EQ(count(kMisboxC), 0u);
    }
}

// Turn 0 replaces the constructor's turn 3. The message still succeeds, but kMisboxC is not
// called.
TEST_F(Replay, TheTailRunsOnlyAfterTheFirstRound) {
    put_progress(2, 0, 1);
    deliver_code(43, {1, 2, 0, 0});
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(count(kMisboxC), 0u);
}

// Code 39 with judgement 1 sets the area before the order and restores it afterwards; judgement 0
// suspends and resumes the sound in the same two places.
TEST_F(Replay, FocusOnOneCellFollowsTheCellCheck) {
    for (uint32_t r : {0u, 1u}) {
        forget_calls();
        answer(kCellTargetKind, r);
        deliver_code(39, {4, 5, 6, 7});
        EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
        if (r != 0)
            EXPECT_EQ(order_of({kSetArea, kOrderD, kRestoreArea}), (std::vector<uint32_t>{kSetArea, kOrderD, kRestoreArea}));
        else
            EXPECT_EQ(order_of({kSoundSuspend, kOrderD, kSoundResume}),
                      (std::vector<uint32_t>{kSoundSuspend, kOrderD, kSoundResume}));
    }
}

TEST_F(Replay, FocusOnTwoCellsPrefersTheTargetsEntity) {
    // A stretch of guest memory that stands for a map of 16 x 16 cells of 23 bytes each.
    constexpr uint32_t kCells = 0x0f000000;
    // Cells (x, y) at kCells + 23 x (16 y + x); the entity word +7.
    effect(kMapCellAt, [](CpuContext& c) { return kCells + 23 * (16 * arg(c, 1) + arg(c, 0)); });
    // 0xffff marks a cell without an entity, so the map starts out empty.
    for (uint32_t i = 0; i < 256; ++i) write16(ctx, kCells + 23 * i + 7, 0xffff);
    // Only the target cell (6, 7) has x = 6, so it is judged 2 and the first cell (4, 5) is judged
    // 1.
    effect(kCellTargetKind, [](CpuContext& c) { return arg(c, 0) == 6 ? 2u : 1u; });
    // The target cell has no entity, its check is 2: the neighbouring cell of the local side is taken.
    effect(kTargetEntity, [](CpuContext& c) {
        // Arguments 2 and 3 are addresses that receive the found cell. (3, 9) is neither cell of
        // the order, so seeing it in kSetArea2 proves that it came from here.
        write32(c, arg(c, 2), 3);
        write32(c, arg(c, 3), 9);
        return 1u;
    });
    deliver_code(35, {4, 5, 6, 7});
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    auto area = calls_to(kSetArea2);
    ASSERT_EQ(area.size(), 1u);
    EXPECT_EQ(area[0].args[0], 3u);
    EXPECT_EQ(area[0].args[1], 9u);
    EXPECT_EQ(count(kRestoreArea), 1u);
    // When no neighbouring cell is found, the area is left alone.
    forget_calls();
    answer(kTargetEntity, 0);
    // Without the effect nothing is written to the two addresses, and that is what leaves the area
    // alone. The result does not decide it: in FocusOnTwoCellsJudgesEachCellByItsCoordinates the
    // effect answers 0 but writes a cell, and the view still moves there.
    world().effects.erase(kTargetEntity);
    deliver_code(35, {4, 5, 6, 7});
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(count(kSetArea2), 0u);
    EXPECT_EQ(count(kOrderE), 1u);
    // An entity on the target cell is taken first.
    forget_calls();
    // Cell (6, 7) is number 16 x 7 + 6 = 118, so its entity word lies at 23 x 118 + 7 = 2721 from
    // kCells.
    write16(ctx, kCells + 23 * (16 * 7 + 6) + 7, 12);
    deliver_code(35, {4, 5, 6, 7});
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(calls_to(kSetArea2).at(0).args[0], 6u);
}

// The one-cell focus judges the order's own cell (x1, x2) with cell_target_kind: a cell that judges 1 or 2 is
// brought into view for the order and the view set back after it; any other judgement mutes the sound around the
// order. The double judges one cell only, so that a judgement asked of another cell (the swapped one, the
// order's target) comes out 0.
TEST_F(Replay, FocusOnOneCellJudgesTheOrdersOwnCell) {
    using Cell = std::pair<uint32_t, uint32_t>;
    struct Case {
        uint16_t code;
        uint32_t operation;
        Cell judged;  // the one cell the double answers the kind for; 0 elsewhere
        uint32_t kind;
        bool in_view;
    } cases[] = {
        {39, kOrderD, {4, 7}, 1, true},  {39, kOrderD, {4, 7}, 2, true}, {39, kOrderD, {7, 4}, 1, false},
        {39, kOrderD, {9, 2}, 1, false}, {34, kOrderC, {4, 7}, 2, true}, {34, kOrderC, {7, 4}, 2, false},
    };
    for (const Case& c : cases) {
        forget_calls();
        effect(kCellTargetKind, [c](CpuContext& cc) {
            return Cell{arg(cc, 0), arg(cc, 1)} == c.judged ? c.kind : 0u;
        });
        // The order's own cell is (4, 7) and its target (9, 2). A case that judges (7, 4) or (9,
        // 2) therefore expects the muted path.
        deliver_code(c.code, {4, 7, 9, 2}, 1);
        const std::string what = "code " + std::to_string(c.code) + " judged (" + std::to_string(c.judged.first) +
                                 ", " + std::to_string(c.judged.second) + ") " + std::to_string(c.kind);
        EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u) << what;
        auto judged = calls_to(kCellTargetKind);
        // A single judgement is allowed: asking about a second cell would fail here even if the
        // focus came out right.
        ASSERT_EQ(judged.size(), 1u) << what;
        EXPECT_EQ((Cell{judged[0].args[0], judged[0].args[1]}), (Cell{4, 7})) << what;
        // All four focus calls are listed, so a stray sound call in the view case, or a stray area
        // call in the muted case, breaks the comparison.
        auto around = order_of({kSetArea, kSoundSuspend, c.operation, kRestoreArea, kSoundResume});
        if (c.in_view) {
            EXPECT_EQ(around, (std::vector<uint32_t>{kSetArea, c.operation, kRestoreArea})) << what;
            auto area = calls_to(kSetArea);
            ASSERT_EQ(area.size(), 1u) << what;
            EXPECT_EQ((Cell{area[0].args[0], area[0].args[1]}), (Cell{4, 7})) << what;
        } else {
            EXPECT_EQ(around, (std::vector<uint32_t>{kSoundSuspend, c.operation, kSoundResume})) << what;
        }
    }
}

// The two-cell focus of the attack (x1, x2 towards x3, x4) judges both cells, then brings into view the first
// that applies of: the target cell when it holds an entity, the local unit next to a target cell judged 2, the
// first cell when it holds an entity; else the sound is muted. After the order the view is set back when the
// first cell was judged non-zero, else the sound resumes. Every cell here lies off the diagonal, and the doubles
// answer by the cell they are asked about (the local unit stands at (x - 1, y + 1) of the cell asked), so that a
// cell asked with its coordinates swapped finds nothing.
TEST_F(Replay, FocusOnTwoCellsJudgesEachCellByItsCoordinates) {
    using Cell = std::pair<uint32_t, uint32_t>;
    constexpr uint32_t kCells = 0x0f000000;
    effect(kMapCellAt, [](CpuContext& c) { return kCells + 23 * (16 * arg(c, 1) + arg(c, 0)); });
    // Writes a cell derived from the one asked about: (9, 2) gives (8, 3), while the swapped (2,
    // 9) would give (1, 10).
    effect(kTargetEntity, [](CpuContext& c) {
        write32(c, arg(c, 2), arg(c, 0) - 1);
        write32(c, arg(c, 3), arg(c, 1) + 1);
        return 0u;
    });
    struct Case {
        const char* what;
        std::map<Cell, uint32_t> kinds;  // what cell_target_kind answers by cell; 0 elsewhere
        std::vector<Cell> entities;      // the cells holding an entity
        std::vector<uint32_t> around;    // the focus calls around the order, in order
        std::vector<Cell> brought;       // the cells brought into view
    };
    const std::vector<uint32_t> muted{kSoundSuspend, kOrderE, kSoundResume};
    // What happens before the order and what happens after it are chosen separately, so the pairs
    // can be mixed. For the empty target judged 2, the view moves to (8, 3), but the first cell
    // was judged 0, so the sound resumes instead of the view being restored. With only the first
    // cell judged and no entity there, the sound is suspended and the view restored.
    const Case cases[] = {
        {"no cell judged", {}, {}, muted, {}},
        {"only the swapped cells judged", {{{7, 4}, 1}, {{2, 9}, 2}}, {{7, 4}, {2, 9}}, muted, {}},
        {"an entity on the target", {{{9, 2}, 1}}, {{9, 2}}, {kSetArea2, kOrderE, kSoundResume}, {{9, 2}}},
        {"an entity on the target, the first cell judged", {{{4, 7}, 1}, {{9, 2}, 1}}, {{9, 2}, {4, 7}},
         {kSetArea2, kOrderE, kRestoreArea}, {{9, 2}}},
        {"an empty target judged 2", {{{9, 2}, 2}}, {}, {kSetArea2, kOrderE, kSoundResume}, {{8, 3}}},
        {"an empty target judged 1, an entity on the first cell", {{{4, 7}, 1}, {{9, 2}, 1}}, {{4, 7}},
         {kSetArea2, kOrderE, kRestoreArea}, {{4, 7}}},
        {"the first cell judged, no entity", {{{4, 7}, 2}}, {}, {kSoundSuspend, kOrderE, kRestoreArea}, {}},
        {"entities on the swapped cells only", {{{9, 2}, 1}}, {{2, 9}, {7, 4}}, muted, {}},
    };
    for (const Case& c : cases) {
        forget_calls();
        // Clears the entities that the previous case left on the map.
        for (uint32_t i = 0; i < 256; ++i) write16(ctx, kCells + 23 * i + 7, 0xffff);
        for (const Cell& e : c.entities) write16(ctx, kCells + 23 * (16 * e.second + e.first) + 7, 12);
        std::map<Cell, uint32_t> kinds = c.kinds;
        effect(kCellTargetKind, [kinds](CpuContext& cc) {
            auto found = kinds.find(Cell{arg(cc, 0), arg(cc, 1)});
            return found == kinds.end() ? 0u : found->second;
        });
        deliver_code(35, {4, 7, 9, 2});
        EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u) << c.what;
        std::vector<Cell> judged;
        for (const TurnCall& k : calls_to(kCellTargetKind)) judged.emplace_back(k.args[0], k.args[1]);
        // Both cells are judged in every case, the first cell before the target, even where the
        // target alone settles the view.
        EXPECT_EQ(judged, (std::vector<Cell>{{4, 7}, {9, 2}})) << c.what;
        // kSetArea is in the list although no case expects it: the one-cell call must not appear
        // for this order.
        EXPECT_EQ(order_of({kSoundSuspend, kSetArea, kSetArea2, kOrderE, kRestoreArea, kSoundResume}), c.around)
            << c.what;
        std::vector<Cell> brought;
        for (const TurnCall& a : calls_to(kSetArea2)) brought.emplace_back(a.args[0], a.args[1]);
        EXPECT_EQ(brought, c.brought) << c.what;
    }
}

// Code 31 logs its line, advances the turn, plays the sample whose number is stored at sound_a and
// then runs the tail. If the advance answers 0, that becomes the result and no sample is played.
TEST_F(Replay, TheEndOfTheOtherSidesTurnAdvances) {
    put32(sound_a, 4);
    deliver_code(31);
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(log(), (std::vector<std::string>{"end 13:07"}));
    EXPECT_EQ(order_of({kAdvance, kSamplePlay, kMisboxC}), (std::vector<uint32_t>{kAdvance, kSamplePlay, kMisboxC}));
    EXPECT_EQ(calls_to(kSamplePlay)[0].args[0], 4u);
    forget_calls();
    answer(kAdvance, 0);
    deliver_code(31);
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 0u);
    EXPECT_EQ(count(kSamplePlay), 0u);
}

// Sender 0 appears as 1 in the status line. In these cases code 25 moves phase 0 to 6 and leaves 1
// and 5 alone, while code 29 moves phase 3 to 5 and leaves 6 alone. The picture is loaded once
// whether or not the phase changes.
TEST_F(Replay, AnAnnouncementShowsTheSenderPlusOneAndMovesThePhase) {
    // Argument 1 is the buffer for the name, which becomes the first part of the status line.
    effect(kPlayerName, [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 1), "Ann");
        return 1u;
    });
    struct Case {
        uint16_t code;
        uint32_t from, to;
    } cases[] = {{25, 0, 6}, {25, 1, 1}, {25, 5, 5}, {29, 3, 5}, {29, 6, 6}};
    for (const Case& c : cases) {
        forget_calls();
        put32(phase, c.from);
        deliver_code(c.code, {0, 0, 0, 0}, 0, 0);
        EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
        EXPECT_EQ(read32(ctx, phase), c.to) << c.code << " " << c.from;
        auto status = calls_to(kFormatStatus2);
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].text, "Ann|side|1");
        EXPECT_EQ(count(kLoadPicture), 1u);
    }
}

// The side taken out is the answer of kPlayerValue, 2, not the sender's number, 1. The two sides
// counted by kCountA are then evaluated in turn: each is set to state 5 first and then to the 4
// that kMisboxUpdate answers.
TEST_F(Replay, TheEvaluatingAnnouncementTakesTheSendersSideOut) {
    answer(kPlayerValue, 2);
    answer(kCheckC, 0);
    answer(kCountA, 2);
    answer(kMisboxUpdate, 4);
    deliver_code(29, {}, 0, 1);
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(calls_to(kRemoveSide).at(0).args[0], 2u);
    std::vector<std::pair<uint32_t, uint32_t>> states;
    for (const TurnCall& c : calls_to(kOpL)) states.emplace_back(c.args[0], c.args[1]);
    EXPECT_EQ(states, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 5}, {0, 4}, {1, 5}, {1, 4}}));
}

// Code 27 only logs the sender, code 26 stores 0 through kSidesClearedSet, and code 32 writes no
// log line but shows a text and takes out the side that kPlayerValue names, 3.
TEST_F(Replay, LogOnlyClearFailureAndDeparture) {
    deliver_code(27, {}, 0, 1);
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(log(), (std::vector<std::string>{"from 1 13:07"}));
    forget_calls();
    deliver_code(26, {}, 0, 1);
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(calls_to(kSidesClearedSet).at(0).args[0], 0u);
    forget_calls();
    answer(kPlayerValue, 3);
    deliver_code(32, {}, 0, 1);
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(calls_to(kFormatLines2).at(0).args[0], 1u);
    EXPECT_EQ(calls_to(kRemoveSide).at(0).args[0], 3u);
}

TEST_F(Replay, AChatLineIsShownAndNeverReadPastTheMessage) {
    deliver(2, {{526, 77}}, 1);
    // The text covers bytes 6 to 517 completely, so no zero byte ends it within the field.
    deliver_text(6, std::string(512, 'c'));  // fills the chat field without a NUL
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    auto chat = calls_to(kFormatLines);
    ASSERT_EQ(chat.size(), 1u);
    // Of the 512 characters 511 come through, because the last place is needed for the terminator.
    EXPECT_EQ(chat[0].text, std::string(511, 'c'));
    EXPECT_EQ(chat[0].args[1], 1u);
    EXPECT_EQ(chat[0].args[2], 77u);
    EXPECT_EQ(chat[0].args[3], chat[0].args[0] + 512);
    EXPECT_EQ(count(kMisboxC), 0u);
}

// A kind without handling of its own is logged by number and answers 1, without the kMisboxC call.
TEST_F(Replay, OtherKindsAreLoggedWithTheirKind) {
    deliver(5);
    EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
    EXPECT_EQ(log(), (std::vector<std::string>{"kind 5 13:07"}));
    EXPECT_EQ(count(kMisboxC), 0u);
}

// A message of kind 3 has its type at 6, the player at 10 and a text at 14. Types 5 and 33 take
// the player's side out, provided that the turn is above 0, the player is known and kPlayerNameB
// succeeds. The turn advances only if that side is the current one, 1; with side 2 the side goes
// but the turn stays.
TEST_F(Replay, APlayerLeavingOnTurnAdvancesTheTurn) {
    struct Case {
        uint32_t type, player;
        uint8_t turn;
        uint32_t name_ok, side;
        size_t removed, advanced;
    } cases[] = {{5, 0, 3, 1, 1, 1, 1},  {33, 0, 3, 1, 1, 1, 1}, {5, 0, 3, 1, 2, 1, 0}, {6, 0, 3, 1, 1, 0, 0},
                 {5, 99, 3, 1, 1, 0, 0}, {5, 0, 0, 1, 1, 0, 0},  {5, 0, 3, 0, 1, 0, 0}};
    for (const Case& c : cases) {
        forget_calls();
        put_progress(2, c.turn, 1);
        answer(kPlayerNameB, c.name_ok);
        answer(kPlayerValue, c.side);
        deliver(3, {{6, c.type}, {10, c.player}});
        deliver_text(14, "left the game");
        EXPECT_EQ(call_cdecl(kNetReceive, {}), 1u);
        // The text is logged as it came, with no time added, even in the cases where no side is
        // taken out.
        EXPECT_EQ(log(), (std::vector<std::string>{"left the game"}));
        EXPECT_EQ(count(kRemoveSide), c.removed) << c.type << " " << c.player;
        EXPECT_EQ(count(kAdvance), c.advanced) << c.type << " " << c.player;
        EXPECT_EQ(count(kSamplePlay), c.advanced);
        EXPECT_EQ(count(kMisboxC), 0u);
    }
}

}  // namespace
}  // namespace recomp::test
