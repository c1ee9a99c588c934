// The turn advance: the entities' definitions brought up to date, the opening of a new game with its share of
// side points, the end-of-turn processing as often as the step of no side asks, and the phase from its result.
#include "cpu/registration.h"
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::turn {

using namespace recomp;

namespace {

constexpr uint32_t kEntities = 200, kEntitySize = 91, kStrength = 22, kDef67Index = 63;
constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kDef67Successor = 61, kFirstChanging = 20;
// The share option's two constants: share = points x (kShareBase - present sides x kShareStep) / present sides.
constexpr uint32_t kShareStep = 0x4b1658, kShareBase = 0x4b1660;
constexpr int32_t kLeastShare = 500;
constexpr uint8_t kCampaign = 1;
// The branches of the result table (0x47de78, results 0 to 3).
constexpr uint32_t kBranchTable = 0x47de78, kBranches = 4;
constexpr uint32_t kBranchPlay = 0x47ddd2, kBranchAnnounce = 0x47dde5, kBranchOtherMachine = 0x47de3c,
                   kBranchNothing = 0x47de6c;

void refresh_definitions(CpuContext& ctx, uint32_t here) {
    uint32_t table = call_game(ctx, kEntityTableBase, here);
    for (uint32_t i = 0; i < kEntities; ++i) {
        uint32_t entity = table + kEntitySize * i;
        if (read8(ctx, entity + kStrength) == 0) continue;
        uint8_t index = read8(ctx, entity + kDef67Index);
        if (index < kFirstChanging) continue;
        if (read8(ctx, kDef67Table + kDef67Size * index + kDef67Successor) != index)
            call_game(ctx, kEntityDef67Refresh, here, {entity});
    }
}

// The equal share of side 0's points. With no present side the integer share would divide by 0; it takes the
// least share then, which is what the floating share comes to.
int32_t side_share(CpuContext& ctx, uint32_t here) {
    int32_t points = static_cast<int32_t>(call_game(ctx, kProgressSidePoints, here, {0}));
    if (call_game(ctx, kProgressShareOption, here) != 0) {
        double present = static_cast<int32_t>(call_game(ctx, kProgressCountA, here));
        double total = points * (read_f64(ctx, kShareBase) - present * read_f64(ctx, kShareStep));
        double divisor = static_cast<int32_t>(call_game(ctx, kProgressCountA, here));
        fpu_push(ctx, total / divisor);
        return crt_ftol(ctx, here);
    }
    int32_t present = static_cast<int32_t>(call_game(ctx, kProgressCountA, here));
    if (present == 0) return kLeastShare;
    int64_t share = static_cast<int64_t>(points) / present;  // INT_MIN / -1 cannot come from a count
    return static_cast<int32_t>(share);
}

// The opening of a new game; false when it failed.
bool open_game(CpuContext& ctx, uint32_t here) {
    write32(ctx, kStarted, 1);
    call_game(ctx, kProgressOpH, here);
    if (game_kind(ctx) == kCampaign && call_game(ctx, kEntityRuleB, here, {0}) == 0) {
        report(ctx, here, {});
        return false;
    }
    call_game(ctx, kTextinputResetFields, here);
    if (call_game(ctx, kProgressCheckC, here) == 0) return true;
    int32_t share = side_share(ctx, here);
    if (share < kLeastShare) share = kLeastShare;
    uint8_t slots = read8(ctx, kSideSlots);
    for (uint32_t side = 0; side < slots; ++side)
        call_game(ctx, kProgressSidePointsSet, here, {side, static_cast<uint32_t>(share)});
    return true;
}

}  // namespace

// int __cdecl turn_advance(void): 0 when the opening of a new game failed, else 1.
GUEST_FUNCTION(0x47dc60, turn_advance) {
    refresh_definitions(ctx, here);
    uint32_t result;
    do {
        if (read32(ctx, kStarted) != 0) {
            result = call_game(ctx, kTurnEndProcess, here, {0});
        } else {
            if (!open_game(ctx, here)) return return_cdecl(ctx, 0);
            result = call_game(ctx, kTurnEndProcess, here, {1});
        }
    } while (current_side(ctx) == kNoSide && result == 1);
    if (result >= kBranches) return return_cdecl(ctx, 1);
    uint32_t branch = read32(ctx, kBranchTable + 4 * result);
    switch (branch) {
        case kBranchPlay:
            call_game(ctx, kSetPhaseFn, here, {3});
            break;
        case kBranchAnnounce:
            call_game(ctx, kSetPhaseFn, here, {0});
            if (game_kind(ctx) == kNetworkGame && turn_counter(ctx) != 0)
                call_reported(ctx, kSoundSamplePlay, here, {read32(ctx, kSoundB), 0});
            call_game(ctx, kLoadFullscreenPicture, here);
            break;
        case kBranchOtherMachine:
            call_game(ctx, kSetPhaseFn, here, {1});
            call_game(ctx, kLoadFullscreenPicture, here);
            if (game_kind(ctx) == kNetworkGame) call_game(ctx, kTextinputClear, here);
            if (call_game(ctx, kHandOverGet, here) != 0) call_game(ctx, kHandOverSet, here, {0});
            break;
        case kBranchNothing:
            break;
        default:
            return call_indirect(ctx, branch);  // a branch of another routine: it ends the call
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::turn
