// Each side's two mission goals: chosen at random when a game is set up, drawn as a list, judged against the units
// counted at the start and the sites held, and saved with a game as one 28-byte block.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_screen/mission_screen_state.h"

namespace sporewake::mission_screen {

using namespace recomp;

namespace {

// MissionGoals (28 bytes, saved) and the skip count beside it.
constexpr uint32_t kStartCounts = 0x512598, kKeptStringTable = 0x5125a8, kGoalsSkip = 0x5125ac;
constexpr uint32_t kMaxSides = 4, kAttempts = 100, kRandomAttempts = 90, kNoGoal = 8;

constexpr uint32_t kRandomIntB = 0x463870, kProgressOpD = 0x43b600, kFileRead = 0x438bd0, kFileWrite = 0x438bf0,
                   kNetLocalPlayerValue = 0x436980;
constexpr uint32_t kProgressCountA = 0x43b700, kProgressPresent = 0x43b6e0;
constexpr uint32_t kMissionGoalText = 0x45fc10, kSideLossPercent = 0x45fc80, kSideHoldsAllSites = 0x45fce0,
                   kMissionGoalsCheck = 0x45fdb0;
constexpr uint32_t kTitleFormat = 0x4cb054;
constexpr uint32_t kMapCellsWord = 0x4feb6c, kMapCellCountWord = 0x4feb70, kCellSize = 23, kCellObjectKind = 11;
constexpr uint32_t kDefeatWord = 0x523ffc, kDefeatGuard = 0x524000;

// The diagnostic location that the choice hands to random_int_b with every draw: the game's own line numbers and
// source-file name are not known here, so the draws pass 0 for both (the generator only stores them).
constexpr uint32_t kRandomLine = 0, kRandomSourceFile = 0;

// Validity at choice time: 8 blocks indexed by kind - 1.
constexpr uint32_t kValidityTable = 0x45f9e0;
constexpr uint32_t kTargetSide0 = 0x45f912, kTargetSide1 = 0x45f91c, kTargetSide2 = 0x45f92d,
                   kTargetSide3 = 0x45f93e, kAlwaysValid = 0x45f94d, kNeverValid = 0x45f952;
// Fulfilment: 8 blocks indexed by kind; the per-side table of the late block: 4 blocks indexed by side.
constexpr uint32_t kFulfilmentTable = 0x45fec8, kPerSideTable = 0x45fee8;
constexpr uint32_t kLossOfSide[4] = {0x45fe4c, 0x45fe50, 0x45fe54, 0x45fe58};
constexpr uint32_t kHoldsFirstSites = 0x45fe69, kHoldsSecondSites = 0x45fe6f, kLateBlock = 0x45fe82,
                   kFulfilled = 0x45fe97, kNotFulfilled = 0x45fe98;
constexpr uint32_t kLateTurn = 16, kLossLimit = 60;
// The site codes: a byte per code 81..89 picks one of the two rules.
constexpr uint32_t kSiteIndex = 0x45fd98, kSiteBlocks = 0x45fd8c, kFirstSitesBlock = 0x45fd26,
                   kSecondSitesBlock = 0x45fd38;

uint32_t u32(int32_t v) { return static_cast<uint32_t>(v); }

[[noreturn]] void unknown_block(uint32_t table, uint32_t block) {
    fail("the mission goals' table at " + hex8(table) + " jumps to an unknown block " + hex8(block));
}

uint32_t side_count(CpuContext& ctx, uint32_t here) { return call_cdecl_at(ctx, kProgressCountA, here); }
uint32_t present(CpuContext& ctx, uint32_t here, uint32_t side) {
    return call_cdecl_at(ctx, kProgressPresent, here, {side});
}
uint32_t count_of_side(CpuContext& ctx, uint32_t here, uint32_t side) {
    return call_cdecl_at(ctx, kEntityCountOfSide, here, {side});
}
int32_t draw(CpuContext& ctx, uint32_t here, uint32_t lo, uint32_t hi) {
    return static_cast<int32_t>(call_cdecl_at(ctx, kRandomIntB, here, {lo, hi, kRandomLine, kRandomSourceFile}));
}

bool valid_for(CpuContext& ctx, uint32_t kind, uint32_t chooser, uint32_t sides) {
    uint32_t block = read32(ctx, kValidityTable + 4 * (kind - 1));
    switch (block) {
        case kTargetSide0: return chooser != 0;
        case kTargetSide1: return chooser != 1 && sides >= 2;
        case kTargetSide2: return chooser != 2 && sides >= 3;
        case kTargetSide3: return chooser != 3 && sides == 4;
        case kAlwaysValid: return true;
        case kNeverValid: return false;
        default: unknown_block(kValidityTable, block);
    }
}

bool fulfilled_by(CpuContext& ctx, uint32_t here, uint32_t table, uint32_t block, uint32_t side, bool late_allowed) {
    for (uint32_t j = 0; j < 4; ++j)
        if (block == kLossOfSide[j])
            return static_cast<int32_t>(call_cdecl_at(ctx, kSideLossPercent, here, {j})) > static_cast<int32_t>(kLossLimit);
    switch (block) {
        case kHoldsFirstSites: return call_cdecl_at(ctx, kSideHoldsAllSites, here, {side, 81 + side}) != 0;
        case kHoldsSecondSites: return call_cdecl_at(ctx, kSideHoldsAllSites, here, {side, 86 + side}) != 0;
        case kFulfilled: return true;
        case kNotFulfilled: return false;
        case kLateBlock:
            // The per-side table's blocks are taken to be blocks of this table (a side's loss, the sites, a
            // fixed answer); the late block itself is not entered again.
            if (!late_allowed) break;
            enter_in_place(ctx, 0x43b280);  // progress_u8_261, performed in place
            if (read8(ctx, kTurnCounter) < kLateTurn || side > 3) return false;
            return fulfilled_by(ctx, here, kPerSideTable, read32(ctx, kPerSideTable + 4 * side), side, false);
        default: break;
    }
    unknown_block(table, block);
}

}  // namespace

// int __cdecl mission_goals_choose(int sides): two different goals for every side taking part.
GUEST_FUNCTION(0x45f830, mission_goals_choose) {
    uint32_t sides = arg(ctx, 0);
    if (sides > kMaxSides) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    int32_t skip = read_i32(ctx, kGoalsSkip);
    for (int32_t i = 0; i < skip; ++i) draw(ctx, here, 1, 10);
    for (uint32_t i = 0; i < 8; ++i) write8(ctx, kGoals + i, 0);
    for (uint32_t k = 0; k < sides; ++k) {
        if (present(ctx, here, k) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        for (uint32_t which = 0; which < 2; ++which) {
            uint32_t kind = 0;
            bool taken = false;
            for (uint32_t attempt = 0; attempt < kAttempts && !taken; ++attempt) {
                if (attempt < kRandomAttempts) {
                    do kind = static_cast<uint32_t>(draw(ctx, here, 1, 7));
                    while (kind == 7 && progress_496_or_500(ctx) != 0);
                } else {
                    kind = attempt - kRandomAttempts;
                }
                taken = kind >= 1 && kind <= 8 && valid_for(ctx, kind, k, sides) &&
                        kind != read8(ctx, kGoals + 2 * k) && kind != read8(ctx, kGoals + 2 * k + 1);
            }
            write8(ctx, kGoals + 2 * k + which, static_cast<uint8_t>(kind));
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl mission_goals_draw(void* target, int pitch, int x, int y): each side's name and its two goals; 0
// when a goal has no text.
GUEST_FUNCTION(0x45fa00, mission_goals_draw) {
    uint32_t target = arg(ctx, 0), pitch = arg(ctx, 1);
    int32_t x = arg_i32(ctx, 2), y = arg_i32(ctx, 3);
    enter_in_place(ctx, 0x447b80);  // clip_set_ltrb, performed in place
    write32(ctx, kClipLeft, 0);
    write32(ctx, kClipTop, 0);
    write32(ctx, kClipRight, 639);
    write32(ctx, kClipBottom, 479);
    uint32_t title_font = call_cdecl_at(ctx, kBitmapFontGet, here, {1});
    uint32_t goal_font = call_cdecl_at(ctx, kBitmapFontGet, here, {0});
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {title_font, target, pitch});
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {goal_font, target, pitch});
    enter_in_place(ctx, 0x4710d0);  // strtab_current, performed in place
    write32(ctx, kKeptStringTable, read32(ctx, kStrtabCurrentWord));
    call_cdecl_at(ctx, kStrtabSelect, here, {3});
    uint32_t sides = side_count(ctx, here);
    {
        // Room for all that wsprintfA may write, and the side name with a NUL of its own.
        GuestLocals buffer(ctx, kTextBufferSize), name(ctx, 24);
        for (uint32_t k = 0; k < sides; ++k) {
            if (present(ctx, here, k) == 0) continue;
            int32_t top = y + 47 * static_cast<int32_t>(k);
            uint32_t source = call_cdecl_at(ctx, kProgressOpD, here, {k});
            for (uint32_t i = 0; i < 21; ++i) write8(ctx, name.at + i, 0);
            for (uint32_t i = 0; source != 0 && i < 20; ++i) {  // a name of 20 characters has no NUL of its own
                uint8_t c = read8(ctx, source + i);
                if (c == 0) break;
                write8(ctx, name.at + i, c);
            }
            uint32_t label = call_cdecl_at(ctx, kStrtabGet, here, {80 + k});
            call_cdecl_at(ctx, import_target(ctx, sporewake::kWsprintfASlot), here,
                          {buffer.at, kTitleFormat, label, name.at});
            call_cdecl_at(ctx, kBitmapFontDrawText, here,
                          {title_font, buffer.at, u32(x), u32(top), 0, 0xffff, 0x632c, 0, 0, 0});
            for (uint32_t which = 0; which < 2; ++which) {
                if (call_cdecl_at(ctx, kMissionGoalText, here, {read8(ctx, kGoals + 2 * k + which), k, buffer.at}) ==
                    0) {
                    report(ctx, here, {});
                    return return_cdecl(ctx, 0);
                }
                call_cdecl_at(ctx, kBitmapFontDrawText, here,
                              {goal_font, buffer.at, u32(x + 20), u32(top + 15 + 15 * static_cast<int32_t>(which)), 0,
                               0x9cd3, 0x39e7, 0, 0, 0});
            }
        }
    }
    call_cdecl_at(ctx, kStrtabSelect, here, {read32(ctx, kKeptStringTable)});
    return_cdecl(ctx, 1);
}

// int __cdecl mission_goal_text(int kind, int side, char* buffer): string 100 + kind of the current table.
GUEST_FUNCTION(0x45fc10, mission_goal_text) {
    uint32_t kind = arg(ctx, 0), buffer = arg(ctx, 2);
    if (kind > 7) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t text = call_cdecl_at(ctx, kStrtabGet, here, {100 + kind});
    write8(ctx, buffer, 0);
    if (text != 0) copy_text_cut(ctx, buffer, text, kTextBufferSize);
    return_cdecl(ctx, 1);
}

// int __cdecl side_loss_percent(int side): the share of its starting units that the side has lost.
GUEST_FUNCTION(0x45fc80, side_loss_percent) {
    uint32_t side = arg(ctx, 0);
    int32_t start = side < kMaxSides ? read_i32(ctx, kStartCounts + 4 * side) : 0;
    int32_t now = static_cast<int32_t>(count_of_side(ctx, here, side));
    if (start == 0) {
        report(ctx, here, {});
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, u32((start - now) * 100 / start));
}

// int __cdecl side_holds_all_sites(int side, int code): 1 when every site of the code's group is the side's.
GUEST_FUNCTION(0x45fce0, side_holds_all_sites) {
    uint32_t side = arg(ctx, 0), code = arg(ctx, 1);
    if (code < 81 || code > 89) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t block = read32(ctx, kSiteBlocks + 4 * read8(ctx, kSiteIndex + (code - 81)));
    uint32_t lo, owned;
    if (block == kFirstSitesBlock) lo = 80, owned = 81 + side;
    else if (block == kSecondSitesBlock) lo = 85, owned = 86 + side;
    else unknown_block(kSiteBlocks, block);
    enter_in_place(ctx, 0x42f650);  // map_cells, performed in place
    uint32_t cells = read32(ctx, kMapCellsWord);
    enter_in_place(ctx, 0x42f660);  // map_cell_count, performed in place
    uint32_t count = read32(ctx, kMapCellCountWord);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = read8(ctx, cells + kCellSize * i + kCellObjectKind);
        if (kind >= lo && kind <= lo + 4 && kind != owned) return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl mission_goals_check(int side): 0 bad side, 1 + the goals reached, 4 no other side has units left,
// 5 the side has lost all its starting units.
GUEST_FUNCTION(0x45fdb0, mission_goals_check) {
    int32_t k = arg_i32(ctx, 0);
    int32_t sides = static_cast<int32_t>(side_count(ctx, here));
    if (k < 0 || k >= sides) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    bool others = false;
    for (int32_t j = 0; j < sides; ++j)
        if (j != k && count_of_side(ctx, here, u32(j)) != 0) others = true;
    if (!others) return return_cdecl(ctx, 4);
    if (call_cdecl_at(ctx, kSideLossPercent, here, {u32(k)}) == 100) return return_cdecl(ctx, 5);
    uint32_t reached = 0;
    for (uint32_t which = 0; which < 2; ++which) {
        uint32_t kind = k < 4 ? read8(ctx, kGoals + 2 * u32(k) + which) : kNoGoal;
        if (kind >= kNoGoal) continue;
        uint32_t block = read32(ctx, kFulfilmentTable + 4 * kind);
        if (fulfilled_by(ctx, here, kFulfilmentTable, block, u32(k), true)) ++reached;
    }
    return_cdecl(ctx, 1 + reached);
}

// void __cdecl mission_goals_count_units(int sides): every present side's units counted as its start.
GUEST_FUNCTION(0x45ff00, mission_goals_count_units) {
    uint32_t sides = arg(ctx, 0);
    for (uint32_t k = 0; k < sides && k < kMaxSides; ++k) {
        if (present(ctx, here, k) == 0) {
            report(ctx, here, {});
            break;
        }
        write32(ctx, kStartCounts + 4 * k, count_of_side(ctx, here, k));
    }
    return_cdecl(ctx, 0);
}

// void __cdecl mission_local_defeat_check(void): the local player's defeat flag raised in the network game when
// its side has no units left.
GUEST_FUNCTION(0x45ff60, mission_local_defeat_check) {
    if (game_kind(ctx) == 2 && read32(ctx, kDefeatGuard) == 0) {
        uint32_t side = call_cdecl_at(ctx, kNetLocalPlayerValue, here);
        if (count_of_side(ctx, here, side) == 0) write32(ctx, kDefeatWord, 1);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl mission_goals_write(FILE* file) / mission_goals_read(FILE* file): the 28-byte block.
GUEST_FUNCTION(0x45ff90, mission_goals_write) {
    if (call_cdecl_at(ctx, kFileWrite, here, {arg(ctx, 0), kGoals, kGoalsSize}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}
GUEST_FUNCTION(0x45ffd0, mission_goals_read) {
    if (call_cdecl_at(ctx, kFileRead, here, {arg(ctx, 0), kGoals, kGoalsSize}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl mission_goals_set_skip(int n)
GUEST_FUNCTION(0x460010, mission_goals_set_skip) {
    write32(ctx, kGoalsSkip, arg(ctx, 0));
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::mission_screen
