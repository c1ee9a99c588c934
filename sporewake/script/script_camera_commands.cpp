// The command primitives that direct the camera during a scene (save, restore, place above a placed object and
// turn toward another), restore the mission view, and set a loudness-table entry and the detail selector.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kCameraGet = 0x403780, kCameraMoveTo = 0x40eee0, kMapCellAt = 0x42f730, kTableDGet = 0x404c40,
                   kScreen3SetValueA = 0x41d6a0, kMisuiEntityAction = 0x471e00, kMissionViewReapply = 0x4533d0,
                   kMissionViewSetTactical = 0x450f60, kSoundTableSet = 0x437500, kSettingsSetSelector = 0x4604b0;
constexpr uint32_t kSavedCamera = 0x50c088, kCameraWords = 6;
constexpr uint32_t kObjectX = 16, kObjectY = 20, kCellObject = 5;
constexpr int32_t kBetweenStep = 320, kAboveStep = 640;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// The placed object on the cell of numbers c and r, or 0 after a report.
uint32_t placed_object(CpuContext& ctx, uint32_t return_to, uint32_t c, uint32_t r) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, return_to, {low8(u(number(ctx, c))), low8(u(number(ctx, r)))});
    uint32_t object = cell != 0 ? call_cdecl_at(ctx, kTableDGet, return_to, {read16(ctx, cell + kCellObject)}) : 0;
    if (object == 0) script_report(ctx, return_to, 0);
    return object;
}

struct Camera {
    uint32_t word[kCameraWords];
};
Camera camera_now(CpuContext& ctx, uint32_t return_to) {
    Camera c{};
    GuestLocals out(ctx, 4 * kCameraWords);
    call_cdecl_at(ctx, kCameraGet, return_to,
                  {out.at, out.at + 4, out.at + 8, out.at + 12, out.at + 16, out.at + 20});
    for (uint32_t i = 0; i < kCameraWords; ++i) c.word[i] = read32(ctx, out.at + 4 * i);
    return c;
}

void move_camera(CpuContext& ctx, uint32_t return_to, std::initializer_list<uint32_t> to) {
    call_cdecl_at(ctx, kCameraMoveTo, return_to, to);
}

}  // namespace

// void __cdecl script_cmd_camera_save(void)
GUEST_FUNCTION(0x441b90, script_cmd_camera_save) {
    Camera c = camera_now(ctx, here);
    for (uint32_t i = 0; i < kCameraWords; ++i) write32(ctx, kSavedCamera + 4 * i, c.word[i]);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_camera_restore(void)
GUEST_FUNCTION(0x441c00, script_cmd_camera_restore) {
    auto saved = [&](uint32_t i) { return read32(ctx, kSavedCamera + 4 * i); };
    move_camera(ctx, here, {saved(0), saved(1), saved(2), saved(3), saved(4), saved(5)});
    call_cdecl_at(ctx, kScreen3SetValueA, here, {1});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_camera_between(void): above the first cell's object, looking at the second's.
GUEST_FUNCTION(0x441aa0, script_cmd_camera_between) {
    if (uint32_t from = placed_object(ctx, here, 0, 1)) {
        if (uint32_t to = placed_object(ctx, here, 2, 3)) {
            move_camera(ctx, here,
                        {read32(ctx, from + kObjectX), read32(ctx, from + kObjectY), u(number(ctx, 4) * kBetweenStep),
                         read32(ctx, to + kObjectX), read32(ctx, to + kObjectY), 0});
        }
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_camera_look_at(void): the camera stays and turns to the cell's object.
GUEST_FUNCTION(0x441c40, script_cmd_camera_look_at) {
    if (uint32_t object = placed_object(ctx, here, 0, 1)) {
        Camera c = camera_now(ctx, here);
        move_camera(ctx, here,
                    {c.word[0], c.word[1], c.word[2], read32(ctx, object + kObjectX), read32(ctx, object + kObjectY), 0});
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_camera_above(void): above the cell's object, keeping the old target.
GUEST_FUNCTION(0x441d00, script_cmd_camera_above) {
    if (uint32_t object = placed_object(ctx, here, 0, 1)) {
        Camera c = camera_now(ctx, here);
        move_camera(ctx, here,
                    {read32(ctx, object + kObjectX), read32(ctx, object + kObjectY), u(number(ctx, 2) * kAboveStep),
                     c.word[3], c.word[4], c.word[5]});
    }
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl script_cmd_view_restore(void)
GUEST_FUNCTION(0x441270, script_cmd_view_restore) {
    uint32_t action = call_cdecl_at(ctx, kMisuiEntityAction, here, {0});
    return_cdecl(ctx, call_cdecl_at(ctx, action != 0 ? kMissionViewReapply : kMissionViewSetTactical, here, {}));
}

// void __cdecl script_cmd_sound_table_set(void)
GUEST_FUNCTION(0x441050, script_cmd_sound_table_set) {
    call_cdecl_at(ctx, kSoundTableSet, here, {u(number(ctx, 0)), u(number(ctx, 1))});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_selector_set(void)
GUEST_FUNCTION(0x440d50, script_cmd_selector_set) {
    call_cdecl_at(ctx, kSettingsSetSelector, here, {u(number(ctx, 0))});
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::script
