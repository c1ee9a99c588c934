// The head-up display's answers to the mission screen's input: a left click or a key becomes an action for the
// dispatcher, a plain right click turns the view a quarter; and the info line naming the button under the pointer.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_view/mission_view_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

constexpr uint32_t kHudControlLookup = 0x451240, kHudActionAt = 0x451490, kRecord64TableCount = 0x406c10,
                   kConfirmGiveUp = 0x453900, kBitmapFontSetTarget = 0x439be0, kBitmapFontDrawText = 0x439610,
                   kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0, kStrtabCurrentWord = 0x514328;
constexpr uint32_t kPointerKey = '*', kMessageStringTable = 3;
constexpr int32_t kScreenMiddle = 320, kLowestTurningY = 400;
constexpr uint32_t kInfoSize = 128, kInfoX = 60, kInfoY = 22, kInfoColour = 0xffff, kInfoShadow = 0x632c;

// The info line's string by action: 16 blocks indexed by action - 1. One block names the cursor mode's two states.
constexpr uint32_t kInfoTable = 0x4518a0, kCursorModeBlock = 0x451815;
constexpr uint32_t kCursorOnString = 33, kCursorOffString = 32;
struct InfoString {
    uint32_t block, string;
};
constexpr InfoString kInfoStrings[] = {{0x4517e1, 30}, {0x4517e5, 25}, {0x4517e9, 24}, {0x4517ed, 29},
                                       {0x4517f1, 28}, {0x4517f5, 35}, {0x4517f9, 38}, {0x4517fd, 36},
                                       {0x451801, 34}, {0x451805, 31}, {0x451809, 27}, {0x45180d, 26},
                                       {0x451811, 37}, {0x451826, 39}, {0x45182a, 46}};

uint32_t record64_count(CpuContext& ctx, uint32_t here) { return call_cdecl_at(ctx, kRecord64TableCount, here); }

// A button's sound, panned by the pointer's distance from the middle of the screen.
void play_panned(CpuContext& ctx, uint32_t here, uint32_t slot) {
    enter_in_place(ctx, 0x460490);  // options_value_d8, performed in place
    uint32_t pan = (kScreenMiddle - read32(ctx, kMouseX)) * read32(ctx, kSettingsPanMultiplier) * 10;
    if (call_cdecl_at(ctx, kSoundSamplePan, here, {1, slot, pan}) == 0) report(ctx, here, {});
    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {slot, 0}) == 0) report(ctx, here, {});
}

}  // namespace

// int __cdecl hud_click(int x, int y): the button under the pointer goes to the dispatcher (through the
// give-up question); its answer is the result.
GUEST_FUNCTION(0x450d70, hud_click) {
    uint32_t action =
        call_cdecl_at(ctx, kHudControlLookup, here, {read32(ctx, kMouseX), read32(ctx, kMouseY), kPointerKey});
    if (action != 0) play_panned(ctx, here, read32(ctx, kClickSample));
    return_cdecl(ctx, call_cdecl_at(ctx, kConfirmGiveUp, here, {action}));
}

// int __cdecl hud_key_press(char key)
GUEST_FUNCTION(0x450d50, hud_key_press) {
    uint32_t action = call_cdecl_at(ctx, kHudControlLookup, here, {0xffffffffu, 0xffffffffu, arg(ctx, 0)});
    return_cdecl(ctx, call_cdecl_at(ctx, kConfirmGiveUp, here, {action}));
}

// int __cdecl hud_button_release(void): the right button let go; a plain click above the bottom panel turns the
// view a quarter by the screen half it lay in. 0 while the option records are up, else 1.
GUEST_FUNCTION(0x450ea0, hud_button_release) {
    if (record64_count(ctx, here) != 0) return return_cdecl(ctx, 0);
    if (read32(ctx, kDragFlag) == 0 && read_i32(ctx, kMouseY) < kLowestTurningY) {
        int32_t x = read_i32(ctx, kMouseX);
        if (x < kScreenMiddle) call_cdecl_at(ctx, kMissionViewTurn, here, {0xffffffffu});
        else if (x > kScreenMiddle) call_cdecl_at(ctx, kMissionViewTurn, here, {1});
        call_cdecl_at(ctx, kMissionViewReapply, here);
    }
    write32(ctx, kDragFlag, 0);
    set_cursor_shape(ctx, here, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl misaux_cursor(void): the cursor hidden while no option records are up. Returns 0.
GUEST_FUNCTION(0x450e80, misaux_cursor) {
    if (record64_count(ctx, here) == 0) set_cursor_shape(ctx, here, 0);
    return_cdecl(ctx, 0);
}

// void __cdecl hud_draw_info_text(void* target, int pitch, int font): the name of the looked-up button at
// (60, 22). The string is cut to the line's 128 bytes.
GUEST_FUNCTION(0x451770, hud_draw_info_text) {
    uint32_t target = arg(ctx, 0), pitch = arg(ctx, 1), font = arg(ctx, 2);
    if (read_i32(ctx, kLookedFrame) == -1) return return_cdecl(ctx, 0);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font, target, pitch});
    enter_in_place(ctx, 0x4710d0);  // strtab_current, performed in place
    uint32_t saved = read32(ctx, kStrtabCurrentWord);
    call_cdecl_at(ctx, kStrtabSelect, here, {kMessageStringTable});
    uint32_t index =
        call_cdecl_at(ctx, kHudActionAt, here, {read32(ctx, kLookedColumn), read32(ctx, kLookedRow)}) - 1;
    if (index <= 15) {
        uint32_t block = read32(ctx, kInfoTable + 4 * index);
        uint32_t string = 0;
        if (block == kCursorModeBlock) {
            string = read32(ctx, kCursorMode) != 0 ? kCursorOnString : kCursorOffString;
        } else {
            for (const InfoString& s : kInfoStrings)
                if (s.block == block) string = s.string;
            if (string == 0) fail("the info line's table at " + hex8(kInfoTable) + " jumps to an unknown block");
        }
        uint32_t text = call_cdecl_at(ctx, kStrtabGet, here, {string});
        if (text != 0) {
            GuestLocals line(ctx, kInfoSize);
            copy_text_cut(ctx, line.at, text, kInfoSize);
            call_cdecl_at(ctx, kBitmapFontDrawText, here,
                          {font, line.at, kInfoX, kInfoY, 0, kInfoColour, kInfoShadow, 0, 0, 0});
        }
    }
    if (saved != 0xffffffffu) call_cdecl_at(ctx, kStrtabSelect, here, {saved});
    return_cdecl(ctx, 1);
}

// int __cdecl hud_cursor_mode_get(void)
GUEST_FUNCTION(0x451230, hud_cursor_mode_get) { return_cdecl(ctx, read32(ctx, kCursorMode)); }

// void __cdecl mission_view_preset_focus(void): the unit focus from quadrant 0, before any placement.
GUEST_FUNCTION(0x452940, mission_view_preset_focus) {
    write32(ctx, kViewMode, kModeUnitFocus);
    write32(ctx, kViewQuadrant, 0);
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::mission_view
