// Around the selected map object: the lettered text files of the objects 10 to 21, the page that goes on by the
// object's code, and the map page's go button made usable after a selection.
#include "cpu/registration.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// The lettered text files: the name and second text handed to the reader, and its layout values.
constexpr uint32_t kLetteredName = 0x4cadc4, kLetteredSecond = 0x4cadd0;
constexpr uint32_t kPagesA = 39, kPagesB = 80, kPagesC = 600, kPagesD = 63;
constexpr int32_t kFirstLettered = 10, kLastLettered = 21;
// The object that opens a step instead of the map page, and the one it becomes.
constexpr uint32_t kStepObject = 10, kStepSelection = 11;
constexpr uint32_t kGoButton = 1;

}  // namespace

// int __cdecl screen2_read_lettered_page(int code, int number): 1 when the object's text file was read.
GUEST_FUNCTION(0x45c680, screen2_read_lettered_page) {
    int32_t code = arg_i32(ctx, 0);
    uint32_t number = arg(ctx, 1);
    if (code < kFirstLettered || code > kLastLettered) return return_cdecl(ctx, 0);
    uint32_t letter = static_cast<uint32_t>('A' + (code - kFirstLettered));
    uint32_t digit = static_cast<uint8_t>('0' + number);
    uint32_t read = call_game(ctx, kTextPagesReadC, here,
                              {kLetteredName, kPagesA, kPagesB, kPagesC, kPagesD, letter, digit, kLetteredSecond, kNone});
    return_cdecl(ctx, read != 0 ? 1 : 0);
}

// int __cdecl screen2_select_page(int code): 0 when the selection could not be shown on the map page, else 1.
GUEST_FUNCTION(0x45c750, screen2_select_page) {
    uint32_t code = arg(ctx, 0);
    call_game(ctx, kTextPageSelect, here);
    if (code == kStepObject) {
        write32(ctx, S::selected, kStepSelection);
        call_reported(ctx, kMissionStep, here, {kStepSelection});
        return return_cdecl(ctx, 1);
    }
    if (code > kStepObject && code <= static_cast<uint32_t>(kLastLettered)) {
        call_game(ctx, kMapPageOpen, here);
        if (call_reported(ctx, kMapSelectionShow, here, {read32(ctx, S::selected)}) == 0) return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_map_selection_show(int selection): the go button active, the view redrawn once without a
// drag. 0 for no selection (-1), else 1.
GUEST_FUNCTION(0x45c6d0, screen2_map_selection_show) {
    if (arg(ctx, 0) == kNone) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_reported(ctx, kPanelOpE, here, {1});
    call_game(ctx, kTextRecordMark, here, {kGoButton});
    write32(ctx, S::view_dx, 0);
    write32(ctx, S::view_dy, 0);
    write32(ctx, S::map_redraw, 1);
    call_game(ctx, kRedrawEntry, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
