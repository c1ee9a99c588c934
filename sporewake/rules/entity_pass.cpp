// The entity pass after an action: the ready entities of the other sides strike the subject, either one per rank
// (ranked order) or every eligible one in table order, until the subject's strength is 0. Each striker is checked
// for exhaustion and turned back to the direction it had before its strike.
#include <algorithm>

#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Lets ready entities strike one subject until its strength is 0, a strike fails or no striker is
// left. The game kind picks the ranked walk or the table walk. Both filter the records by
// strength, side and state, ask may_strike and then call strike, whose three answers decide
// whether the walk goes on. The records stay in guest memory and are read again at each test, so a
// walk sees what earlier strikes changed.
constexpr uint32_t kRulesFlag41FriendNear = 0x46fad0, kEntityDef67ValueB = 0x475340, kRulesSuccessValue = 0x46a270,
                   kEntityLineCheck = 0x4790f0, kRulesResolveStrike = 0x46b450, kPresentEventJ = 0x4104a0,
                   kEntityTurnToDirection = 0x4792a0, kTextinputOpen = 0x481f00, kTextinputSoundResume = 0x481ee0,
                   kTextinputSetArea2 = 0x4821a0, kTextinputRestoreArea = 0x482250;
// Globals read inline: the entity table, the game kind, the screen mode, the sound suspension; written: the view
// step's pending flag.
constexpr uint32_t kEntityTablePtr = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
constexpr uint32_t kGameKind = 0x509ee8, kScreenMode = 0x4fea54, kSoundSuspended = 0x523ff8,
                   kViewRestorePending = 0x514324;
constexpr uint32_t kStrikeFailedText = 0x4cc6d4, kTurnFailedText = 0x4c0bd0;
constexpr uint32_t kStrength = 22, kStock = 61, kEntryCounter = 62, kDef67Index = 63, kState = 65, kX = 66, kY = 67,
                   kSide = 69, kDirection = 70, kRank = 89;
constexpr uint8_t kReady = 1, kLastPlayingSide = 4;
constexpr uint8_t kRankedKind = 1, kViewKind = 2;
constexpr uint32_t kTurnScreen = 6, kOpenForView = 1, kStrikeFlag = 1, kTurnFlag = 1;

// The report line numbers of a failed strike and a failed turn, which differ between the two
// walks.
struct Lines {
    uint32_t strike, turn;
};
constexpr Lines kRankedLines{3550, 3597}, kTableLines{3804, 3860};

// The subject's side is held as it was when the pass began, while sx() and sy() read its position
// anew on each use. The side must be filled in before a walk starts.
struct Pass {
    CpuContext& ctx;
    uint32_t here;
    uint32_t subject;
    uint8_t subject_side = 0;

    uint32_t call(uint32_t target, std::initializer_list<uint32_t> a) { return call_cdecl_at(ctx, target, here, a); }
    uint32_t record(uint32_t i) const { return read32(ctx, kEntityTablePtr) + kEntitySize * i; }
    uint32_t sx() const { return read8(ctx, subject + kX); }
    uint32_t sy() const { return read8(ctx, subject + kY); }

    // Tests 6 to 10.
    bool may_strike(uint32_t e) {
        // Asked first, even for an entity that the next tests refuse, but used only at the end,
        // where a yes replaces the line check.
        bool near = call(kRulesFlag41FriendNear, {e}) != 0;
        if (read8(ctx, e + kStock) == 0) return false;
        // With a limit of 2, counters 0 and 1 may strike and 2 may not.
        if (static_cast<int32_t>(read8(ctx, e + kEntryCounter)) >=
            static_cast<int32_t>(call(kEntityDef67ValueB, {e})))
            return false;
        GuestLocals out(ctx, 8);
        // Zeroed beforehand, so a call that succeeds without writing the word counts as value 0
        // and refuses the strike.
        write32(ctx, out.at, 0);
        if (call(kRulesSuccessValue, {e, subject, read8(ctx, e + kDef67Index), 0, 1, out.at, out.at + 4}) == 0 ||
            read_i32(ctx, out.at) < 1)
            return false;
        return near || call(kEntityLineCheck, {e, sx(), sy()}) != 0;
    }

    void view_step(uint32_t e) {
        // Cleared first, so that a flag left by an earlier strike cannot trigger a restore after
        // this one.
        write32(ctx, kViewRestorePending, 0);
        if (read8(ctx, kGameKind) != kViewKind || read32(ctx, kScreenMode) != kTurnScreen) return;
        // Without sound suspension the flag is 1 and the step is done. With it the flag starts at
        // 0 and becomes 1 only if one of the two positions below opens.
        write32(ctx, kViewRestorePending, read32(ctx, kSoundSuspended) == 0 ? 1 : 0);
        if (read32(ctx, kSoundSuspended) == 0) return;
        // The striker's position is tried before the subject's, and the first to answer
        // kOpenForView ends the search.
        for (auto [x, y] : {std::pair<uint32_t, uint32_t>{read8(ctx, e + kX), read8(ctx, e + kY)}, {sx(), sy()}}) {
            if (call(kTextinputOpen, {x, y}) != kOpenForView) continue;
            call(kTextinputSoundResume, {});
            call(kTextinputSetArea2, {x, y});
            write32(ctx, kViewRestorePending, 1);
            return;
        }
    }

    // One strike of e: 0 when it failed, 1 when the pass goes on, 2 when the subject's strength is 0.
    uint32_t strike(uint32_t e, bool table_order) {
        const Lines& lines = table_order ? kTableLines : kRankedLines;
        // Saved before the strike, because the strike may turn the entity and this value is what
        // it is turned back to.
        uint8_t dir = read8(ctx, e + kDirection);
        if (table_order) view_step(e);
        if (call(kRulesResolveStrike, {read8(ctx, e + kX), read8(ctx, e + kY), sx(), sy(), kStrikeFlag}) == 0) {
            rules_report_line(ctx, here, lines.strike, kStrikeFailedText);
            return 0;
        }
        if (read8(ctx, e + kStock) == 0 || read8(ctx, e + kEntryCounter) == call(kEntityDef67ValueB, {e})) {
            call(kPresentEventJ, {e});
            // Ranks are searched from 1 up, so rank 0 takes the exhausted striker out of the
            // ranked order.
            write8(ctx, e + kRank, 0);
        }
        if (table_order && read32(ctx, kViewRestorePending) != 0) call(kTextinputRestoreArea, {});
        // The striker may have lost its own strength in the exchange, and then it is not turned
        // back. A failed turn is reported but does not end the pass.
        if (read8(ctx, e + kStrength) != 0) {
            write8(ctx, e + kDirection, dir);
            if (call(kEntityTurnToDirection, {read8(ctx, e + kX), read8(ctx, e + kY), dir, kTurnFlag}) == 0)
                rules_report_line(ctx, here, lines.turn, kTurnFailedText);
        }
        return read8(ctx, subject + kStrength) == 0 ? 2 : 1;
    }

    uint32_t ranked() {
        // The highest rank among living, ready entities of every side, the subject's included. It
        // lets the walk cross gaps in the ranks.
        uint32_t top_rank = 0;
        for (uint32_t i = 0; i < kEntityCount; ++i) {
            uint32_t e = record(i);
            if (read8(ctx, e + kStrength) != 0 && read8(ctx, e + kState) == kReady)
                top_rank = std::max<uint32_t>(top_rank, read8(ctx, e + kRank));
        }
        uint32_t rank = 1;
        for (;;) {
            bool found = false;
            for (uint32_t i = 0; i < kEntityCount && !found; ++i) {
                uint32_t e = record(i);
                if (read8(ctx, e + kStrength) == 0 || read8(ctx, e + kSide) == subject_side ||
                    read8(ctx, e + kState) != kReady || read8(ctx, e + kRank) != rank)
                    continue;
                // Set before may_strike, so a refused entity still uses up its rank and no second
                // one with that rank is tried.
                found = true;
                if (!may_strike(e)) continue;
                uint32_t r = strike(e, false);
                if (r != 1) return r == 0 ? 0 : 1;
            }
            // With ranks 1, 2 and 4, rank 3 is empty but below the top, so the walk goes on; it
            // ends at rank 5.
            if (!found && rank >= top_rank) return 1;
            ++rank;
        }
    }

    uint32_t table() {
        for (uint32_t i = 0; i < kEntityCount; ++i) {
            uint32_t e = record(i);
            if (read8(ctx, e + kStrength) == 0 || read8(ctx, e + kSide) == subject_side) continue;
            // When the check answers nonzero, sides 0 to 4 spare each other: a subject of side 2
            // is not struck by side 4, but is by side 5.
            if (call(kProgressCheckC, {}) != 0 && subject_side <= kLastPlayingSide &&
                read8(ctx, e + kSide) <= kLastPlayingSide)
                continue;
            if (read8(ctx, e + kState) != kReady || !may_strike(e)) continue;
            uint32_t r = strike(e, true);
            // A dead subject (2) becomes 1, a normal end; only a failed strike gives 0.
            if (r != 1) return r == 0 ? 0 : 1;
        }
        return 1;
    }
};

}  // namespace

// int __cdecl logic_state_machine_b(EntityRecord* subject): 1 at the end of the pass or when the subject's
// strength reached 0, 0 when a strike failed.
GUEST_FUNCTION(0x46cca0, logic_state_machine_b) {
    Pass pass{ctx, here, arg(ctx, 0)};
    pass.subject_side = read8(ctx, pass.subject + kSide);
    // Only kind 1 takes the ranked walk; all other kinds, the view kind among them, go through the
    // table.
    uint32_t result = read8(ctx, kGameKind) == kRankedKind ? pass.ranked() : pass.table();
    return_cdecl(ctx, result);
}

}  // namespace sporewake
