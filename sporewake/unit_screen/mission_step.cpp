// The step of the campaign that a confirmed map object stands for (a presentation and the roster page, a model
// scene, or a loaded mission), the list indices it prepares, and the map page's go action.
#include <iterator>

#include "cpu/registration.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// The switch: the index byte of code c (1 to 216) picks an entry of the case table; the cases are named by their
// blocks. Entries naming any other block end the step with 1.
constexpr uint32_t kCodes = 216, kStepIndex = 0x45cf8c, kStepCases = 0x45cf2c;

struct PresentationCase {
    uint32_t block, presentation;
    uint8_t class_low, class_high, flag;
};
constexpr PresentationCase kPresentations[] = {
    {0x45c801, 1, 0, 0, 0},   {0x45c836, 2, 0, 3, 1},   {0x45c9da, 3, 0, 4, 1},   {0x45c908, 4, 1, 1, 0},
    {0x45c972, 5, 9, 9, 0},   {0x45c89f, 6, 0, 5, 1},   {0x45ca43, 7, 0, 9, 0},   {0x45ca78, 8, 0, 2, 1},
    {0x45caf2, 210, 0, 0, 0}, {0x45cb5d, 211, 0, 1, 0}, {0x45cbc9, 212, 0, 2, 0}, {0x45cc35, 213, 0, 3, 0},
    {0x45cca1, 214, 3, 3, 0}, {0x45cd0e, 215, 0, 4, 0}, {0x45cd77, 216, 0, 9, 0},
};
struct SceneCase {
    uint32_t block, mode;
};
constexpr SceneCase kScenes[] = {{0x45ce17, 1}, {0x45cdf3, 2}, {0x45cdff, 3}, {0x45ce0b, 7}, {0x45ce23, 14}, {0x45ce2f, 15}};
constexpr uint32_t kMissionCase = 0x45ce3b;
constexpr uint32_t kMissionTextSize = 512, kMissionLoadMode = 3;

uint32_t presentation_step(CpuContext& ctx, uint32_t here, const PresentationCase& c) {
    if (call_reported(ctx, kPresentEventTailL, here, {c.presentation}) == 0) return 0;
    uint32_t camera = S::backdrop_camera;
    call_game(ctx, kCameraGet, here, {camera, camera + 4, camera + 8, camera + 12, camera + 16, camera + 20});
    write8(ctx, S::mission_class_low, c.class_low);
    write8(ctx, S::mission_class_high, c.class_high);
    call_game(ctx, kStepDefinedIndices, here);
    write8(ctx, S::mission_flag, c.flag);
    call_game(ctx, kOpenRosterPage, here);
    return 1;
}

uint32_t mission_step(CpuContext& ctx, uint32_t here, uint32_t code) {
    GuestLocals text(ctx, kMissionTextSize);
    if (call_reported(ctx, kTextSource, here, {code, text.at}) == 0) return 0;
    copy_text_cut(ctx, call_game(ctx, kProgressAddress, here), text.at, kProgressTextSize);
    if (call_reported(ctx, kMissionUnload, here) == 0) return 0;
    if (call_reported(ctx, kMissionFileLoad, here, {kMissionLoadMode}) == 0) return 0;
    call_game(ctx, kProgressOpH, here);
    call_game(ctx, kMissionMapRefresh, here, {0});
    return 0;
}

uint32_t step_of_block(CpuContext& ctx, uint32_t here, uint32_t block, uint32_t code) {
    for (const PresentationCase& c : kPresentations)
        if (c.block == block) return presentation_step(ctx, here, c);
    for (const SceneCase& c : kScenes)
        if (c.block == block) {
            call_game(ctx, kSceneOpen, here, {c.mode});
            return 1;
        }
    if (block == kMissionCase) return mission_step(ctx, here, code);
    return 1;
}

// The first entry after 0 of a definition table whose class lies in the mission's range, or 0.
uint32_t first_defined(CpuContext& ctx, uint32_t here, uint32_t walker) {
    GuestLocals found(ctx, 4);
    write32(ctx, found.at, 0);
    uint32_t low = read8(ctx, S::mission_class_low), high = read8(ctx, S::mission_class_high);
    if (call_game(ctx, walker, here, {0, low, high, 0, found.at}) == 0) return 0;
    return read32(ctx, found.at);
}

}  // namespace

// int __cdecl screen2_mission_step(int code): 0 after a mission was loaded or a step failed (reported), else 1.
GUEST_FUNCTION(0x45c7d0, screen2_mission_step) {
    uint32_t code = arg(ctx, 0);
    if (code - 1 >= kCodes) return return_cdecl(ctx, 1);
    uint32_t block = read32(ctx, kStepCases + 4 * read8(ctx, kStepIndex + code - 1));
    return_cdecl(ctx, step_of_block(ctx, here, block, code));
}

// int __cdecl screen2_step_defined_indices(void): the group and refill pages' list indices for the mission's
// class range, and the list of the first table.
GUEST_FUNCTION(0x45d070, screen2_step_defined_indices) {
    write32(ctx, S::list_def67, 0);
    write32(ctx, S::list_def67, first_defined(ctx, here, kDef67NextDefined));
    write32(ctx, S::list_def42, 0);
    write32(ctx, S::list_def42, first_defined(ctx, here, kDef42NextDefined));
    write32(ctx, S::list_mode, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_enter_mission(void): runs the step of the selected object; when it ends with 0 (a mission
// loaded, or a failure) the mission page opens and the result is 1; else 0.
GUEST_FUNCTION(0x45d0f0, screen2_enter_mission) {
    call_game(ctx, kTextPageSelect, here);
    if (call_game(ctx, kMissionStep, here, {read32(ctx, S::selected)}) != 0) return return_cdecl(ctx, 0);
    write32(ctx, S::mission_part, 0);
    write32(ctx, kMissionSampleSlot, kNone);
    call_game(ctx, kMissionPageOpen, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
