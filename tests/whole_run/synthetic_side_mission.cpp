// The synthetic executable's data of the add-on campaign's side mission, which the campaign map's place of code
// 54 offers: the mission step of the code and the name of its mission, whose next mission (number 255) opens the
// unit screen on the campaign's final scene.
#include <cstdint>

#include "whole_run/synthetic_modules.h"

namespace whole_run {

void add_side_mission(SyntheticGame& game) {
    ModuleImage& exe = game.module("Sporewake.exe");
    // The mission step of code 54: the mission case (case entry 1), whose name the text source's case 3 gives,
    // the second of the unit screen's own names.
    constexpr uint32_t kSideMissionCode = 54;
    exe.put8(0x45cf8c + kSideMissionCode - 1, 1);
    exe.put32(0x45c538 + 4 * (kSideMissionCode - 51), 0x45c219 + 10 * 2);
    put_new_text(exe, 0x4cadb4, "addon04");
}

}  // namespace whole_run
