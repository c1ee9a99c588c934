// The executable's tables of the mission goals that a game of several sides deals out: for each goal kind the
// block that says whether a side may be given it and the block that says whether a side has fulfilled it, in
// the order of the blocks' addresses, and the rules of the site codes.
#include "whole_run/synthetic_modules.h"

namespace whole_run {

void put_mission_goals(ModuleImage& m) {
    // Validity of kinds 1 to 8: the defeat of side 0, 1, 2 or 3 (not for that side itself), always, never,
    // always, never.
    constexpr uint32_t kSide[4] = {0x45f912, 0x45f91c, 0x45f92d, 0x45f93e};
    constexpr uint32_t kAlways = 0x45f94d, kNever = 0x45f952;
    m.put_words(0x45f9e0, {kSide[0], kSide[1], kSide[2], kSide[3], kAlways, kNever, kAlways, kNever});
    // Fulfilment of kinds 0 to 7: never, the losses of sides 0 to 3, the first sites held, fulfilled, the late
    // block; from turn 16 the late block asks the per-side table: side k wins by the loss of side k + 1.
    constexpr uint32_t kLoss[4] = {0x45fe4c, 0x45fe50, 0x45fe54, 0x45fe58};
    m.put_words(0x45fec8, {0x45fe98, kLoss[0], kLoss[1], kLoss[2], kLoss[3], 0x45fe69, 0x45fe97, 0x45fe82});
    m.put_words(0x45fee8, {kLoss[1], kLoss[2], kLoss[3], kLoss[0]});
    // The site codes 81 to 84 take the first rule, 85 to 89 the second.
    m.put_words(0x45fd8c, {0x45fd26, 0x45fd38});
    for (uint32_t code = 81; code <= 89; ++code) m.put8(0x45fd98 + code - 81, code <= 84 ? 0 : 1);
}

}  // namespace whole_run
