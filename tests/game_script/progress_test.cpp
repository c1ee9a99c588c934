// The progress record: set-up, saved form, backup, sides, turn order, tallies, scores and counters.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game_script/script_fixture.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

// The two 720-byte blocks touch: 0x509a48 + 720 = 0x509d18, so the backup ends where the record
// begins.
constexpr uint32_t kRecord = 0x509d18, kBackup = 0x509a48;
// The per-side arrays have their own strides: presence and points 4 bytes, names 20, passwords 25,
// credits 1, tallies 40. Twelve 4-byte counters fill the space from 0x200 to 0x230, and the four
// tallies end exactly at byte 720, the record's size.
constexpr uint32_t kTurn = kRecord + 0x105, kPresent = kRecord + 0x108, kSlots = kRecord + 0x118,
                   kPrevious = kRecord + 0x119, kCurrent = kRecord + 0x11a, kNames = kRecord + 0x11b,
                   kPasswords = kRecord + 0x16b, kKind = kRecord + 0x1d0, kChoice = kRecord + 0x1d1,
                   kPoints = kRecord + 0x1d4, kCredits = kRecord + 0x1e4, kOptionC = kRecord + 0x1f0,
                   kCounters = kRecord + 0x200, kTallies = kRecord + 0x230;
constexpr uint32_t kInit = 0x43ad20, kTallyReset = 0x43b990, kWrite = 0x43bc30, kRead = 0x43bc80,
                   kBackupOp = 0x43bd20, kRestore = 0x43bd40;
constexpr uint32_t kText = 0x7E001000;

// The settings block's sound volume and rules level; the score reads the rules level through its real getter.
constexpr uint32_t kEffectVolume = 0x5129e4, kRulesLevel = 0x5129f0;

// Unit counts by side, kept at file scope because a registered guest function receives nothing but
// the CPU context.
uint32_t g_units[4];
// A side past 3 is answered with 0 rather than indexing beyond the four counts.
void count_of_side(CpuContext& ctx) { return_cdecl(ctx, arg(ctx, 0) < 4 ? g_units[arg(ctx, 0)] : 0); }
void answers_one(CpuContext& ctx) { return_cdecl(ctx, 1); }

// The base constructor has already laid down the script data and file doubles when this one runs.
// This fixture adds the answers the progress code needs from outside the record, and helpers that
// build a record state and compare all of it byte for byte.
class Progress : public ScriptTest {
protected:
    Progress() {
        // The counts outlive a test, so each one starts again with a unit on every side.
        for (uint32_t& u : g_units) u = 1;
        register_function(0x477bf0, count_of_side);
        register_function(0x45f830, answers_one);
        register_function(0x432030, answers_one);
    }
    // Every byte of the record a value of its own.
    void fill_record() {
        // The cast keeps the low byte: byte 0 gets 3, byte 36 gets 255, byte 37 gets 6.
        // Neighbouring bytes differ, so a shifted or partial copy shows up in a comparison.
        for (uint32_t i = 0; i < 720; ++i) write8(ctx, kRecord + i, static_cast<uint8_t>(i * 7 + 3));
    }
    std::vector<uint8_t> record() { return get_bytes(kRecord, 720); }
    uint32_t tally(uint32_t side) { return kTallies + 40 * side; }
    // Four present sides of a game of the kind, none out.
    void four_sides(uint8_t kind, uint32_t option_c) {
        // Nothing but the kind, slot count, option c, presence and state words is written. Scores,
        // points and credits stay as they were, so a test that calls this again must reset those
        // itself.
        write8(ctx, kKind, kind);
        write8(ctx, kSlots, 4);
        put32(kOptionC, option_c);
        for (uint32_t s = 0; s < 4; ++s) {
            put32(kPresent + 4 * s, 1);
            put32(tally(s) + 0x20, 1);
        }
    }
    // Cuts the result to AL, because the byte-returning functions leave the caller's upper bytes
    // in eax.
    uint8_t al(uint32_t target, std::initializer_list<uint32_t> args) {
        return static_cast<uint8_t>(call_cdecl(target, args));
    }
};

TEST_F(Progress, GameKindsOutsideOneToFourLeaveTheRecord) {
    // 0 and 5 are the values just outside the valid range, and 200 would be negative if the kind
    // were read as a signed byte.
    for (uint8_t kind : {0, 5, 200}) {
        fill_record();
        // The kind goes in after the fill, which would overwrite it, and before the snapshot,
        // which has to contain it.
        write8(ctx, kKind, kind);
        std::vector<uint8_t> before = record();
        call_cdecl(kInit, {});
        EXPECT_EQ(record(), before) << int(kind);
    }
}

TEST_F(Progress, OnePlayerSetUpKeepsTheOtherSidesAndThePasswords) {
    fill_record();
    write8(ctx, kKind, 1);
    write8(ctx, kChoice, 3);
    std::vector<uint8_t> before = record();
    call_cdecl(kInit, {});
    std::vector<uint8_t> after = record();
    EXPECT_EQ(read8(ctx, kSlots), 1u);
    EXPECT_EQ(read32(ctx, kPoints), 100u);
    EXPECT_EQ(get_cstr(kNames), "");
    // 0xff stands for no side, the same value the end of a game turn leaves in the current side.
    EXPECT_EQ(read8(ctx, kPrevious), 0xffu);
    EXPECT_EQ(read32(ctx, tally(0) + 0x20), 1u);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 0x105, after.begin())) << "campaign 3 keeps the name";
    // The range starts 20 bytes into the names, after side 0's field, which set-up clears, and
    // runs up to the game kind.
    EXPECT_TRUE(std::equal(before.begin() + 0x11b + 20, before.begin() + 0x1d0, after.begin() + 0x11b + 20))
        << "names 1 to 3 and all passwords";
    EXPECT_EQ(after[0x230 + 40 + 0x24], before[0x230 + 40 + 0x24]);
    // Choice 3 kept whatever mission name was there; choice 2 puts a first mission name in its
    // place.
    write8(ctx, kChoice, 2);
    call_cdecl(kInit, {});
    EXPECT_EQ(get_cstr(kRecord), script_data::kFirstMissionB);
}

TEST_F(Progress, SeveralSidesSetUp) {
    fill_record();
    write8(ctx, kKind, 3);
    call_cdecl(kInit, {});
    // The slot count and the presence words are separate: set-up opens four slots while all four
    // presence words are still 0.
    EXPECT_EQ(read8(ctx, kSlots), 4u);
    for (uint32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(get_cstr(kPasswords + 25 * s), script_data::kNoPassword);
        EXPECT_EQ(read32(ctx, kPoints + 4 * s), 2000u);
        EXPECT_EQ(read8(ctx, kCredits + s), 3u);
        EXPECT_EQ(read32(ctx, kPresent + 4 * s), 0u);
    }
    EXPECT_EQ(get_cstr(kRecord), "");
    EXPECT_EQ(read32(ctx, kOptionC), 0u);
}

TEST_F(Progress, TallyResetKeepsRemovals) {
    fill_record();
    // The removals byte sits right after the state word. The fill pattern leaves 127 there for
    // side 2, so a reset that cleared it would be noticed.
    uint8_t removals = read8(ctx, tally(2) + 0x24);
    call_cdecl(kTallyReset, {2});
    // Eight words are cleared, offsets 0 to 0x1c; the state word behind them goes to 1 instead of
    // 0.
    for (uint32_t f = 0; f < 0x20; f += 4) EXPECT_EQ(read32(ctx, tally(2) + f), 0u);
    EXPECT_EQ(read32(ctx, tally(2) + 0x20), 1u);
    EXPECT_EQ(read8(ctx, tally(2) + 0x24), removals);
    std::vector<uint8_t> before = record();
    // Side numbers past either end are ignored. Unchecked, 0xFFFFFFFF would land 40 bytes before
    // side 0's tally, among the counters.
    call_cdecl(kTallyReset, {4});
    call_cdecl(kTallyReset, {0xFFFFFFFF});
    EXPECT_EQ(record(), before);
}

TEST_F(Progress, WriteInvertsSetPasswordsAndReadRestoresTheRecord) {
    fill_record();
    put_cstr(kPasswords, script_data::kNoPassword);
    put_cstr(kPasswords + 25, "secret");
    // The text and its terminator take bytes 0 to 6, so the fill pattern is cleared from byte 7 to
    // the end of the field.
    for (uint32_t i = 7; i < 25; ++i) write8(ctx, kPasswords + 25 + i, 0);
    // This setting lives outside the record. Writing copies it into byte 0x1d2, so the expected
    // record is adjusted to match before the comparison.
    write8(ctx, 0x522ed0, 0x5c);
    std::vector<uint8_t> before = record();
    before[0x1d2] = 0x5c;
    ASSERT_EQ(call_cdecl(kWrite, {kFile}), 1u);
    const std::string& saved = file_doubles().written;
    ASSERT_EQ(saved.size(), 720u);
    EXPECT_EQ(saved.substr(0x16b, 7), std::string(script_data::kNoPassword) + '\0') << "no password: plain";
    // The whole 25-byte field is inverted, not just the text, so the zeros behind the password are
    // saved as 0xff.
    for (uint32_t i = 0; i < 25; ++i)
        EXPECT_EQ(static_cast<uint8_t>(saved[0x16b + 25 + i]), before[0x16b + 25 + i] ^ 0xffu) << i;
    EXPECT_EQ(record(), before) << "plain again in memory";

    // The pattern is laid down again so that a read which changed nothing could not pass.
    fill_record();
    file_doubles().contents = saved;
    ASSERT_EQ(call_cdecl(kRead, {kFile}), 1u);
    EXPECT_EQ(record(), before);

    // The passwords have to be plain again on the failing path too, or the running game would go
    // on with inverted ones.
    file_doubles().write_fails = true;
    EXPECT_EQ(call_cdecl(kWrite, {kFile}), 0u);
    EXPECT_EQ(get_cstr(kPasswords + 25), "secret") << "plain after a failed write";
}

TEST_F(Progress, BackupAndRestore) {
    fill_record();
    std::vector<uint8_t> before = record();
    call_cdecl(kBackupOp, {});
    EXPECT_EQ(get_bytes(kBackup, 720), before);
    // Clearing the record first proves that its bytes come back from the backup.
    for (uint32_t i = 0; i < 720; ++i) write8(ctx, kRecord + i, 0);
    call_cdecl(kRestore, {});
    EXPECT_EQ(record(), before);
    // This accessor hands out the record's own address, not a copy.
    EXPECT_EQ(call_cdecl(0x43b150, {}), kRecord);
}

TEST_F(Progress, PointsAndCredits) {
    four_sides(2, 1);
    // Side 3 is made absent to show which operations need a present side.
    put32(kPresent + 4 * 3, 0);
    // The first operation adds and stops at 10000, so 9999 + 2 gives 10000 and still answers 1.
    // The second subtracts only what is there: 21 from 20 is refused and leaves 20, while 20
    // leaves 0. Both refuse the absent side 3. The third sets the points even for an absent side
    // and answers 0xFFFFFFFF for side 4.
    const struct {
        uint32_t op, side, amount, result;
        int32_t before, after;
    } cases[] = {
        {0x43b010, 0, 1, 1, 10000, 10000},  {0x43b010, 0, 1, 1, 9999, 10000}, {0x43b010, 0, 2, 1, 9999, 10000},
        {0x43b010, 0, 5, 1, 20, 25},        {0x43b010, 3, 5, 0, 20, 20},      {0x43b060, 0, 21, 0, 20, 20},
        {0x43b060, 0, 20, 1, 20, 0},        {0x43b060, 3, 1, 0, 20, 20},      {0x43b0a0, 3, 7, 1, 20, 7},
        {0x43b0a0, 4, 7, 0xFFFFFFFF, 0, 0},
    };
    for (const auto& c : cases) {
        // Every row lays down its own starting points, so the rows do not depend on order. Side 4
        // is left out because the word after side 3's points already holds the credits.
        if (c.side < 4) put32(kPoints + 4 * c.side, static_cast<uint32_t>(c.before));
        EXPECT_EQ(call_cdecl(c.op, {c.side, c.amount}), c.result) << std::hex << c.op << " " << c.amount;
        if (c.side < 4) {
            EXPECT_EQ(read_i32(ctx, kPoints + 4 * c.side), c.after);
        }
    }
    EXPECT_EQ(call_cdecl(0x43aff0, {4}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(0x43aff0, {0xFFFFFFFF}), 0xFFFFFFFFu);
    // Taking a credit has no floor: 0 wraps to 255 in the byte, and the call still answers 1.
    write8(ctx, kCredits + 1, 0);
    EXPECT_EQ(call_cdecl(0x43b120, {1}), 1u);
    EXPECT_EQ(al(0x43b0f0, {1}), 255u);
    EXPECT_EQ(call_cdecl(0x43b120, {3}), 0u);
    EXPECT_EQ(al(0x43b0f0, {3}), 0u);
    // Sides 0 and 2 hold presence 1, side 1 holds 2 and side 3 holds 0, so two are counted.
    put32(kPresent + 4, 2);
    EXPECT_EQ(call_cdecl(0x43b700, {}), 2u) << "presence 2 is not in play";
}

TEST_F(Progress, ABadSideHasNoPresenceAndSettingItReportsAndWritesNothing) {
    four_sides(2, 1);
    // Distinct values, 10 to 13, tell which side's word was read or changed.
    for (uint32_t side = 0; side < 4; ++side) put32(kPresent + 4 * side, 10 + side);
    std::vector<uint8_t> before = record();
    // Returns how many times the report function ran during one call and passes the call's own
    // result out by reference. Taking a difference keeps earlier counts from mattering.
    auto reports_during = [&](uint32_t& result, uint32_t target, std::initializer_list<uint32_t> args) {
        // the report hook's calls and its performances in place alike
        auto reports = [&] { return ctx.function_call_counts[0x453e00] + ctx.in_place_counts[0x453e00]; };
        ctx.trace_calls = true;
        uint64_t counted = reports();
        result = call_cdecl(target, args);
        ctx.trace_calls = false;
        return reports() - counted;
    };
    // Besides the first values past the end, these are the signed extremes. 0x80000000 times 4
    // wraps to 0 in 32 bits, so an unchecked index would quietly reach side 0.
    for (uint32_t bad : {4u, 5u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
        uint32_t result = 1;
        EXPECT_EQ(reports_during(result, 0x43b6e0, {bad}), 0u) << std::hex << bad;
        EXPECT_EQ(result, 0u) << std::hex << bad;
        EXPECT_EQ(reports_during(result, 0x43b6a0, {bad, 1}), 1u) << std::hex << bad;
        EXPECT_EQ(result, 0u) << std::hex << bad;
        EXPECT_EQ(record(), before) << std::hex << bad;
    }
    EXPECT_EQ(call_cdecl(0x43b6e0, {3}), 13u);
    uint32_t result = 0;
    EXPECT_EQ(reports_during(result, 0x43b6a0, {3, 0x12345678}), 0u);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(call_cdecl(0x43b6e0, {3}), 0x12345678u) << "any value is stored whole";
    // Side 2's word and the slot count lie directly before and after side 3's word, so these two
    // checks catch a write that strays either way.
    EXPECT_EQ(read32(ctx, kPresent + 8), 12u);
    EXPECT_EQ(read8(ctx, kSlots), 4u);
}

TEST_F(Progress, NamesStayWithinTwentyBytes) {
    write8(ctx, kSlots, 1);
    put_cstr(kText, std::string(25, 'n'));
    // The marker covers side 1's whole field and the first byte of side 2's, making any overrun of
    // side 0's name visible.
    for (uint32_t i = 0; i < 21; ++i) write8(ctx, kNames + 20 + i, 0x77);
    EXPECT_EQ(call_cdecl(0x43b5c0, {0, kText}), 1u);
    EXPECT_EQ(get_bytes(kNames, 20), std::vector<uint8_t>(20, 'n'));
    EXPECT_EQ(read8(ctx, kNames + 20), 0x77u) << "cut, unterminated, nothing past the field";
    put_cstr(kText, "ab");
    EXPECT_EQ(call_cdecl(0x43b5c0, {1, kText}), 1u);
    // A short name is padded with zeros to the full 20 bytes, so none of the 0x77 markers survive
    // behind it.
    EXPECT_EQ(get_bytes(kNames + 20, 20), (std::vector<uint8_t>{'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                  0, 0, 0, 0, 0}));
    EXPECT_EQ(call_cdecl(0x43b5c0, {4, kText}), 0u);
    EXPECT_EQ(call_cdecl(0x43b600, {1}), kNames + 20);
    // With the slot count at 1 the name getter still answers side 1 and gives null from side 2 on.
    EXPECT_EQ(call_cdecl(0x43b600, {2}), 0u);
    EXPECT_EQ(call_cdecl(0x43b650, {0}), kPasswords);
    EXPECT_EQ(call_cdecl(0x43b650, {0xFFFFFFFF}), 0u);
}

TEST_F(Progress, CurrentSideAndTurnNumber) {
    // The whole 32-bit argument is compared, not its low byte: 0x104 is refused although its low
    // byte is 4. Accepted are 0, 4 and 255, the last meaning no current side.
    const struct {
        uint32_t value, result;
    } sides[] = {{4, 1}, {255, 1}, {5, 0}, {0xFFFFFFFF, 0}, {0, 1}, {0x104, 0}};
    for (const auto& c : sides) {
        // 9 is not an acceptable side, so finding it afterwards proves that a refused call stored
        // nothing.
        write8(ctx, kCurrent, 9);
        EXPECT_EQ(call_cdecl(0x43b2e0, {c.value}), c.result) << c.value;
        EXPECT_EQ(read8(ctx, kCurrent), c.result ? (c.value & 0xff) : 9u);
    }
    // Going past 199, the call answers 200 but stores 0, so the next advance answers 1.
    write8(ctx, kTurn, 199);
    EXPECT_EQ(al(0x43b2a0, {}), 200u);
    EXPECT_EQ(read8(ctx, kTurn), 0u);
    EXPECT_EQ(al(0x43b2a0, {}), 1u);
    // The setter keeps the low byte of its argument: 0x1c5 becomes 0xc5.
    EXPECT_EQ(al(0x43b290, {0x1c5}), 0xc5u);
    EXPECT_EQ(al(0x43b280, {}), 0xc5u);
}

TEST_F(Progress, NextSidePassesOverCompetingSidesWithoutUnitsAfterTurnZero) {
    four_sides(2, 1);
    // Side 2 stays present but has no units. From side 1 the step goes to 3 on turn 3, and to 2 on
    // turn 0, when units do not matter yet.
    g_units[2] = 0;
    const struct {
        uint8_t turn, from, to;
    } cases[] = {{3, 1, 3}, {0, 1, 2}};
    for (const auto& c : cases) {
        write8(ctx, kTurn, c.turn);
        write8(ctx, kCurrent, c.from);
        EXPECT_EQ(call_cdecl(0x43b320, {}), 1u);
        EXPECT_EQ(read8(ctx, kCurrent), c.to) << int(c.turn);
        EXPECT_EQ(read8(ctx, kPrevious), c.from);
    }
    // From the last slot without option c the turn restarts at the first side that can act.
    put32(kOptionC, 0);
    // Slot 0 is made absent so that the wrap from side 3 must search on to side 1 and not simply
    // return to 0.
    put32(kPresent, 0);
    write8(ctx, kCurrent, 3);
    EXPECT_EQ(call_cdecl(0x43b320, {}), 1u);
    EXPECT_EQ(read8(ctx, kCurrent), 1u);
    EXPECT_EQ(read8(ctx, kPrevious), 3u);
    // With option c the game turn ends with no current side.
    put32(kOptionC, 1);
    write8(ctx, kTurn, 3);
    write8(ctx, kCurrent, 3);
    // This query answers 1 while the last side is current, and 0 once the step has left 0xff
    // there.
    EXPECT_EQ(call_cdecl(0x43b490, {}), 1u);
    EXPECT_EQ(call_cdecl(0x43b530, {}), 0u);
    EXPECT_EQ(call_cdecl(0x43b320, {}), 1u);
    EXPECT_EQ(read8(ctx, kCurrent), 0xffu);
    EXPECT_EQ(call_cdecl(0x43b490, {}), 0u);
}

TEST_F(Progress, FirstSideWithNoSideAbleToAct) {
    four_sides(2, 1);
    // State 5 bars a side from acting although it is present and has units.
    for (uint32_t s = 0; s < 4; ++s) put32(tally(s) + 0x20, 5);
    EXPECT_EQ(call_cdecl(0x43b410, {}), 0u);
    // The failed search leaves the current side at 4, one past the last slot.
    EXPECT_EQ(read8(ctx, kCurrent), 4u);
}

TEST_F(Progress, SidesCompete) {
    // With option c set, kinds 2 and 4 compete even with one side in play, while kind 3 needs a
    // second one. Kind 1 does not compete with four sides, and neither does kind 2 once option c
    // is 0.
    const struct {
        uint8_t kind;
        uint32_t option_c, in_play, result;
    } cases[] = {{2, 1, 1, 1}, {4, 1, 1, 1}, {3, 1, 1, 0}, {3, 1, 2, 1}, {1, 1, 4, 0}, {2, 0, 4, 0}};
    for (const auto& c : cases) {
        four_sides(c.kind, c.option_c);
        // Each row begins with four present sides, then those from in_play upwards are removed.
        for (uint32_t s = c.in_play; s < 4; ++s) put32(kPresent + 4 * s, 0);
        EXPECT_EQ(call_cdecl(0x43b1f0, {}), c.result) << int(c.kind) << " " << c.in_play;
    }
}

TEST_F(Progress, MissionScoresWithTheStateBonus) {
    four_sides(2, 1);
    // The words are destroyed units, losses, which cost 2 each, and the running total that the
    // mission score is added to: 10 + 99 = 109.
    put32(tally(0) + 0x00, 3);
    put32(tally(0) + 0x08, 2);
    put32(tally(0) + 0x1c, 10);
    EXPECT_EQ(call_cdecl(0x43ba10, {}), 1u);
    EXPECT_EQ(read_i32(ctx, tally(0) + 0x18), 99) << "3 - 4 + 100 (state 1)";
    EXPECT_EQ(read_i32(ctx, tally(0) + 0x1c), 109);

    // A one-player game where the sides do not compete, rules level 2: triple destroyed units, no bonus, awards.
    four_sides(1, 1);
    write8(ctx, kSlots, 1);
    put32(kRulesLevel, 2);
    put32(tally(0) + 0x1c, 0);
    put32(kPoints, 50);
    write8(ctx, kCredits, 254);
    // Counters 10 and 11 are paid out to the player. Points go from 50 to 80, and credits wrap in
    // their byte: 254 + 3 = 257, stored as 1.
    put32(kCounters + 40, 30);
    put32(kCounters + 44, 3);
    EXPECT_EQ(call_cdecl(0x43ba10, {}), 1u);
    EXPECT_EQ(read_i32(ctx, tally(0) + 0x18), 5);
    EXPECT_EQ(read32(ctx, kPoints), 80u);
    EXPECT_EQ(read8(ctx, kCredits), 1u);

    // A kind without a scoring rule answers 0xFFFFFFFF and leaves the old score in place.
    four_sides(7, 1);
    put32(tally(0) + 0x18, 1234);
    EXPECT_EQ(call_cdecl(0x43ba10, {}), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, tally(0) + 0x18), 1234u);
}

// In a one-player game the multiplier of destroyed units is the rules level's (1 doubles, 2 triples, any other
// level counts them once), whatever the sound volume beside it in the settings block; with more than one side in
// play the getter forces the level to 1 first.
TEST_F(Progress, OnePlayerScoresMultiplyDestroyedUnitsByTheRulesLevelNotTheVolume) {
    const struct {
        uint32_t sides;
        int32_t rules_level, volume;
        int32_t score;  // 3 destroyed x multiplier - 2 x 2 losses, no bonus (the sides do not compete)
        int32_t level_after;
    } cases[] = {
        {1, 0, 0, 3 - 4, 0},     {1, 0, 2, 3 - 4, 0},     {1, 0, 1, 3 - 4, 0},  {1, 1, 0, 6 - 4, 1},
        {1, 2, 0, 9 - 4, 2},     {1, 2, -512, 9 - 4, 2},  {1, 3, 2, 3 - 4, 3},  {1, -1, 1, 3 - 4, -1},
        {2, 0, 2, 6 - 4, 1},     {2, 2, 0, 6 - 4, 1},
    };
    for (const auto& c : cases) {
        four_sides(1, 1);
        // All four presence words stay 1 here. The slot count alone differs between the one-side
        // and two-side rows, so it decides whether the level is forced.
        write8(ctx, kSlots, static_cast<uint8_t>(c.sides));
        put32(kRulesLevel, static_cast<uint32_t>(c.rules_level));
        put32(kEffectVolume, static_cast<uint32_t>(c.volume));
        for (uint32_t s = 0; s < c.sides; ++s) {
            put32(tally(s) + 0x00, 3);
            put32(tally(s) + 0x08, 2);
            put32(tally(s) + 0x1c, 0);
        }
        EXPECT_EQ(call_cdecl(0x43ba10, {}), 1u);
        for (uint32_t s = 0; s < c.sides; ++s)
            EXPECT_EQ(read_i32(ctx, tally(s) + 0x18), c.score)
                << "sides " << c.sides << ", rules level " << c.rules_level << ", volume " << c.volume << ", side " << s;
        // The forced level is written back to the settings: with two sides, both 0 and 2 read as 1
        // afterwards.
        EXPECT_EQ(read_i32(ctx, kRulesLevel), c.level_after) << "sides " << c.sides << ", rules level " << c.rules_level;
        EXPECT_EQ(read_i32(ctx, kEffectVolume), c.volume);
    }
}

TEST_F(Progress, RanksByScoreTotalTheHigherSideFirstOnEqualTotals) {
    four_sides(2, 1);
    // Just sides 1 and 3 are left to rank, so the tie at 50 fills ranks 1 and 2.
    put32(kPresent, 0);
    put32(kPresent + 8, 0);
    put32(tally(1) + 0x1c, 50);
    put32(tally(3) + 0x1c, 50);
    EXPECT_EQ(call_cdecl(0x43bd60, {3}), 1u);
    EXPECT_EQ(call_cdecl(0x43bd60, {1}), 2u);
}

TEST_F(Progress, LossesAndDestroyedUnits) {
    uint32_t entity = 0x7E003000;
    // Types 24 and 31 are not counted, and type 30 shows that the exclusion is not a range. Side
    // 0xff belongs to nobody, so side 1 must stay as it was.
    const struct {
        uint8_t type, side;
        bool counted;
    } cases[] = {{5, 1, true}, {24, 1, false}, {31, 1, false}, {30, 1, true}, {5, 0xff, false}};
    for (const auto& c : cases) {
        put32(tally(1) + 0x08, 0);
        // Starting at 255 shows that the credit gained for a counted unit wraps to 0.
        write8(ctx, kCredits + 1, 255);
        write8(ctx, entity + 76, c.type);
        write8(ctx, entity + 69, c.side);
        // Both calls answer 1 even for a unit they do not count; the result does not tell whether
        // anything changed.
        EXPECT_EQ(call_cdecl(0x43b8d0, {entity}), 1u);
        EXPECT_EQ(call_cdecl(0x43b860, {entity}), 1u);
        EXPECT_EQ(read32(ctx, tally(1) + 0x08), c.counted ? 1u : 0u) << int(c.type);
        EXPECT_EQ(read8(ctx, kCredits + 1), c.counted ? 0u : 255u) << int(c.type);
    }
    EXPECT_EQ(call_cdecl(0x43b810, {entity}), 1u);
    EXPECT_EQ(call_cdecl(0x43b810, {0}), 0u);
}

TEST_F(Progress, MissionStartClearsTheMissionCounts) {
    // The fill comes first, so all that four_sides does not set holds the pattern and has to be
    // cleared by the mission start itself.
    fill_record();
    four_sides(2, 1);
    call_cdecl(0x43b770, {});
    for (uint32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(read32(ctx, tally(s)), 0u);
        EXPECT_EQ(read8(ctx, tally(s) + 0x24), 0u);
        EXPECT_EQ(read32(ctx, tally(s) + 0x20), 1u);
        EXPECT_NE(read32(ctx, tally(s) + 0x04), 0u) << "totals kept";
    }
    EXPECT_EQ(read8(ctx, kTurn), 0u);
    EXPECT_EQ(read32(ctx, kCounters + 40), 0u);
}

TEST_F(Progress, CountersMessageAndAccessors) {
    EXPECT_EQ(call_cdecl(0x43b180, {11, 5}), 1u);
    EXPECT_EQ(call_cdecl(0x43b160, {11}), 5u);
    // There are twelve counters, 0 to 11. Reading, setting and adding all answer 0 beyond them, so
    // a read of 0 can also mean a bad index.
    for (uint32_t bad : {12u, 0xFFFFFFFFu}) {
        EXPECT_EQ(call_cdecl(0x43b160, {bad}), 0u);
        EXPECT_EQ(call_cdecl(0x43b180, {bad, 1}), 0u);
        EXPECT_EQ(call_cdecl(0x43b1a0, {bad, 1}), 0u);
    }
    // The amount is added with 32-bit wrap-around, so 0xFFFFFFFF acts as -1 and turns 5 into 4.
    EXPECT_EQ(call_cdecl(0x43b1a0, {11, 0xFFFFFFFF}), 1u);
    EXPECT_EQ(call_cdecl(0x43b160, {11}), 4u);

    EXPECT_EQ(call_cdecl(0x43be00, {0}), 1u);
    EXPECT_EQ(call_cdecl(0x43bdd0, {}), 0x509ff0u);
    EXPECT_EQ(call_cdecl(0x43bde0, {}), 0u);
    EXPECT_EQ(get_cstr(0x509ff0), "0");
    // A guard word directly behind the 8-byte text field.
    put32(0x509ff8, 0x11223344);
    // The result is the length of the full text, 11 for -2147483648, though seven characters and a
    // terminator are all that is stored.
    EXPECT_EQ(call_cdecl(0x43be00, {0x80000000}), 11u);
    EXPECT_EQ(get_cstr(0x509ff0), "-214748") << "cut to the 8-byte field";
    EXPECT_EQ(read32(ctx, 0x509ff8), 0x11223344u);
    call_cdecl(0x43be30, {});
    EXPECT_EQ(call_cdecl(0x43bdd0, {}), 0u);
    EXPECT_EQ(call_cdecl(0x43bde0, {}), 0u);

    // While option c is set the stored 9 is hidden behind a 0; clearing the option brings it back
    // unchanged.
    put32(kOptionC, 1);
    put32(kRecord + 0x1f4, 9);
    EXPECT_EQ(call_cdecl(0x43b240, {}), 0u);
    put32(kOptionC, 0);
    EXPECT_EQ(call_cdecl(0x43b240, {}), 9u);
    EXPECT_EQ(al(0x43b730, {0x102}), 2u);
    EXPECT_EQ(call_cdecl(0x43b740, {}), 2u);
    EXPECT_EQ(call_cdecl(0x43bed0, {1}), 1u);
    EXPECT_EQ(call_cdecl(0x43bee0, {}), 1u);
}

// The record's byte results: AL alone is written, the rest of eax stays as the caller had it.
TEST_F(Progress, ByteResultsWriteAlOnly) {
    struct Case {
        const char* name;
        uint32_t address;
        // Empty for a function called without arguments, which is different from passing 0.
        std::optional<uint32_t> argument;
        uint32_t field;  // laid down with 0x97 first, 0 for none
        uint8_t al;
    };
    const Case cases[] = {
        {"current side", 0x43b2c0, std::nullopt, kCurrent, 0x97},
        {"previous side", 0x43b2d0, std::nullopt, kPrevious, 0x97},
        {"turn number", 0x43b280, std::nullopt, kTurn, 0x97},
        {"turn number set", 0x43b290, 0x1c5, 0, 0xc5},
        {"turn advanced", 0x43b2a0, std::nullopt, kTurn, 0x98},
        {"side credits", 0x43b0f0, 1, kCredits + 1, 0x97},
        {"side credits of an absent side", 0x43b0f0, 2, kCredits + 2, 0},
        {"option b", 0x43afa0, std::nullopt, kRecord + 0x1ec, 0x97},
        {"option b set", 0x43af90, 0x1105, 0, 0x05},
        {"option f set", 0x43afb0, 0x230, 0, 0x30},
        {"game kind set", 0x43b730, 0x102, 0, 0x02},
        {"campaign choice set", 0x43b750, 0x301, 0, 0x01},
        {"saved setting", 0x43bef0, std::nullopt, kRecord + 0x1d2, 0x97},
    };
    put32(kPresent + 4, 1);
    for (const Case& c : cases) {
        // The marker shows that a getter really reads its field. For the absent side 2 the
        // expected 0 shows that its stored credits are withheld.
        if (c.field != 0) write8(ctx, c.field, 0x97);
        // The low byte is zero, so OR-ing in the expected AL gives the exact eax.
        ctx.eax = 0xabcdef00;
        const uint32_t eax = c.argument ? call_cdecl(c.address, {*c.argument}) : call_cdecl(c.address, {});
        EXPECT_EQ(eax, 0xabcdef00u | c.al) << c.name;
    }
}

// The data-file open of the file check: records each path and answers as told.
std::vector<std::string> g_opened;
uint32_t g_open_answer = 1;
uint32_t g_closed = 0;
// The handle is stored even when the answer is 0, so the caller has to go by the answer and not by
// the handle.
void recording_open(CpuContext& ctx) {
    g_opened.push_back(read_guest_cstr(ctx, arg(ctx, 1)));
    write32(ctx, arg(ctx, 0), 0x1234);
    return_cdecl(ctx, g_open_answer);
}
void recording_close(CpuContext& ctx) {
    g_closed = arg(ctx, 0);
    return_cdecl(ctx, 1);
}

TEST_F(Progress, FileCheckAsksTheDataFileOpenForTheMissionScriptInDirectory9) {
    // The translated check over the real path builders and existence test; only the open and close are doubles.
    put_shell_data();
    // Directory entries are 261 bytes apart. Entry 5 gets a different path so that use of the
    // wrong entry would show in the recorded names.
    put_text(0x512ff0 + 261 * 9, "C:\\GAME\\MAPS\\");
    put_text(0x512ff0 + 261 * 5, "C:\\GAME\\OTHER\\");
    put_text(0x4c18e0, "%s.scr");
    put_text(kRecord, "mission7");
    g_opened.clear();
    g_closed = 0;
    // These take the place of the fixture's own open and close doubles, which do not record paths
    // or handles.
    register_function(0x4389e0, recording_open);
    register_function(0x4041c0, recording_close);
    // The check passes on the open's answer. Both rounds record a path, so the same name is
    // expected twice.
    for (uint32_t answer : {1u, 0u}) {
        g_open_answer = answer;
        EXPECT_EQ(call_cdecl(0x43be80, {}), answer);
    }
    EXPECT_EQ(g_opened, (std::vector<std::string>{"C:\\GAME\\MAPS\\mission7.scr", "C:\\GAME\\MAPS\\mission7.scr"}));
    EXPECT_EQ(g_closed, 0x1234u) << "a file that opened is closed again";

    // The mission name is read when the check runs; an empty name asks for the directory's own ".scr".
    put_text(kRecord, "");
    g_open_answer = 1;
    EXPECT_EQ(call_cdecl(0x43be80, {}), 1u);
    EXPECT_EQ(g_opened.back(), "C:\\GAME\\MAPS\\.scr");
}

}  // namespace
}  // namespace recomp::test
