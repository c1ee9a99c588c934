// The progress page (page 0): the side's name and numbers, its two buttons, and the mission's text page or the
// framed box beside the screen's 3D view.
#include "cpu/registration.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using click::kStrtabCopy;

constexpr uint32_t kWorldHeaderClear = 0x404ad0, kEntityRuleB = 0x4798c0, kEntityCountOfSide = 0x477bf0,
                   kEntityStoreUsedCount = 0x478960, kProgressOpD = 0x43b600, kTextPagesReadD = 0x43eab0,
                   kMisboxDraw = 0x45fa00;
constexpr uint32_t kNumberFormat = 0x4c11cc;
constexpr uint32_t kProgressDraw = 0x457770;
constexpr uint32_t kOptionF0 = kProgress + 0x1f0;
// The buttons and the panel strings the page fills.
constexpr uint32_t kOneSideButton = 3, kUnitsButton = 2;
constexpr uint32_t kNameString = 14, kLimitString = 21, kPointsString = 84, kUsedString = 90;
constexpr uint32_t kNumberSize = 64;  // room for any number the format prints
// The text page's window and layout, and the box's place.
constexpr uint32_t kTextX = 190, kTextY = 107, kTextW = 387, kTextH = 199, kTextFlag = 1, kTextA = 65, kTextB = 48;
constexpr uint32_t kBoxX = 190, kBoxY = 119;

// One side still present and the game not decided by it.
bool one_side(CpuContext& ctx, uint32_t here) {
    return call_game(ctx, kProgressCountA, here) == 1 && call_game(ctx, click::kProgressCheckC, here) == 0;
}

void set_button(CpuContext& ctx, uint32_t here, uint32_t record, bool active) {
    call_game(ctx, active ? kTextRecordMark : kTextRecordUnmark, here, {record});
}

bool units_button_active(CpuContext& ctx, uint32_t here, uint32_t side) {
    if (call_game(ctx, kEntityCountOfSide, here, {side}) != 0) return true;
    if (call_game(ctx, kEntityStoreUsedCount, here, {side}) == 0) return false;
    if (game_kind(ctx) != kNetworkGame) return true;
    return read32(ctx, S::turn_side) == call_game(ctx, kNetLocalPlayerValue, here);
}

// A number printed into string n, through wsprintfA or the C library's sprintf.
void put_number(CpuContext& ctx, uint32_t here, uint32_t n, uint32_t value, bool c_library) {
    GuestLocals text(ctx, kNumberSize);
    write8(ctx, text.at, 0);
    call_crt(ctx, c_library ? kSprintfSlot : kWsprintfASlot, here, {text.at, kNumberFormat, value});
    call_reported(ctx, kStrtabCopy, here, {n, text.at});
}

}  // namespace

// int __cdecl screen2_progress_page_open(void): 1 open, 0 when the screen's script failed.
GUEST_FUNCTION(0x4578c0, screen2_progress_page_open) {
    set_page(ctx, here, kProgressDraw, kProgressPage);
    if (run_screen_script(ctx, here) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t side = click::side(ctx);
    call_game(ctx, kWorldHeaderClear, here);
    call_game(ctx, kEntityRuleB, here, {side});
    set_button(ctx, here, kOneSideButton, one_side(ctx, here));
    set_button(ctx, here, kUnitsButton, units_button_active(ctx, here, side));
    call_reported(ctx, kStrtabCopy, here, {kNameString, call_game(ctx, kProgressOpD, here, {side})});
    put_number(ctx, here, kLimitString, read32(ctx, S::scan_value), false);
    put_number(ctx, here, kPointsString, call_game(ctx, click::kProgressSidePoints, here, {side}), true);
    put_number(ctx, here, kUsedString, call_game(ctx, kEntityStoreUsedCount, here, {side}), false);
    call_game(ctx, kRedrawEntry, here);
    uint32_t x = call_game(ctx, kMouseXFn, here);
    uint32_t y = call_game(ctx, kMouseYFn, here);
    call_game(ctx, kPanelRedraw, here, {x, y});
    return_cdecl(ctx, 1);
}

// void __cdecl screen2_progress_page_draw(void): the panel's draw callback of page 0.
GUEST_FUNCTION(0x457770, screen2_progress_page_draw) {
    call_reported(ctx, kViewRender, here, {1});
    call_game(ctx, kClipSetLtrb, here, {0, 0, kScreenW, kScreenH});
    uint32_t pixels = call_game(ctx, kPanelTextBuffer, here);
    uint32_t pitch = call_game(ctx, kPanelValueA60, here);
    if (one_side(ctx, here) || read32(ctx, kOptionF0) != 0) {
        call_reported(ctx, kTextPagesReadD, here,
                      {kProgress, kTextX, kTextY, kTextW, kTextH, kTextFlag, kTextA, kTextB});
        call_game(ctx, kTextPageShow, here, {pixels, pitch, 0});
        call_game(ctx, kTextPageSelect, here);
        return return_cdecl(ctx, 0);
    }
    call_reported(ctx, kMisboxDraw, here, {pixels, pitch, kBoxX, kBoxY});
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::unit
