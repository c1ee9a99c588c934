// The status messages over the mission view, the hovered map cell under the pointer, and the cursor reset when
// the acting side has nothing left to move.
#include "cpu/registration.h"
#include "sporewake/mission_screen/mission_screen_state.h"

namespace sporewake::mission_screen {

using namespace recomp;

namespace {

constexpr uint32_t kMessageStringTable = 3, kAlignCentre = 1;
constexpr uint32_t kSequenceStateWord = 0x4fae40, kIdleText = 0x4c2070;
constexpr uint32_t kMouseXWord = 0x511af8, kMouseYWord = 0x511afc, kCursorShapeWord = 0x511f20;
constexpr uint32_t kRecordsTransformB = 0x406d70, kMapCellAt = 0x42f730, kProgressCountA = 0x43b700,
                   kCursorShow = 0x45f200;
constexpr uint32_t kPickTolerance = 1500, kPlaceColumn = 0x44, kPlaceRow = 0x45;

struct Line {
    uint32_t string;
    int32_t dy;
    uint32_t colour, shadow;
};
// The lines shown when the acting side has no units left, by game kind.
constexpr Line kNetworkLines[] = {{130, 20, 0xffff, 0x632c}, {131, 40, 0x9cd3, 0x3186}};
constexpr Line kKindFourLines[] = {{120, 20, 0xffff, 0x632c}, {121, 40, 0x9cd3, 0x3186}, {122, 60, 0xfcc0, 0x9180}};
constexpr uint32_t kStoreFilled = 123, kStoreEmpty = 133, kWhite = 0xffff, kGreyShadow = 0x94b2;

void draw_centred(CpuContext& ctx, uint32_t here, uint32_t text, int32_t x, int32_t y, uint32_t colour,
                  uint32_t shadow) {
    uint32_t font = call_cdecl_at(ctx, kBitmapFontGet, here, {0});
    call_cdecl_at(ctx, kBitmapFontDrawText, here,
                  {font, text, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, colour, shadow, 0, 0,
                   kAlignCentre});
}

}  // namespace

// void __cdecl screen3_status_panel(void)
GUEST_FUNCTION(0x41d6b0, screen3_status_panel) {
    int32_t cx = read_i32(ctx, kViewRect) + read_i32(ctx, kViewRect + 8) / 2;
    int32_t y0 = read_i32(ctx, kViewRect + 4);
    enter_in_place(ctx, 0x4710d0);  // strtab_current, performed in place
    uint32_t saved = read32(ctx, kStrtabCurrentWord);
    call_cdecl_at(ctx, kStrtabSelect, here, {kMessageStringTable});
    auto string = [&](uint32_t index) { return call_cdecl_at(ctx, kStrtabGet, here, {index}); };

    enter_in_place(ctx, 0x40b370);  // sequence_param_get, performed in place
    if (read32(ctx, kSequenceStateWord) == 0) draw_centred(ctx, here, kIdleText, cx, y0 + 20, kWhite, kGreyShadow);
    if (turn_counter(ctx) == 0) {
        uint32_t stored = call_cdecl_at(ctx, kEntityStoreUsedCount, here, {acting_side(ctx)});
        uint32_t text = string(static_cast<int32_t>(stored) > 0 ? kStoreFilled : kStoreEmpty);
        draw_centred(ctx, here, text, cx, y0 + 40, kWhite, kGreyShadow);
    } else {
        uint32_t kind = game_kind(ctx);
        if (read32(ctx, kSideUnits) == 0) {
            auto draw_lines = [&](const auto& lines) {
                for (const Line& l : lines) draw_centred(ctx, here, string(l.string), cx, y0 + l.dy, l.colour, l.shadow);
            };
            if (kind == 2 || kind == 3) draw_lines(kNetworkLines);
            else if (kind == 4) draw_lines(kKindFourLines);
        }
    }
    if (saved != 0xffffffffu) call_cdecl_at(ctx, kStrtabSelect, here, {saved});
    return_cdecl(ctx, 1);
}

// void __cdecl screen3_pick_cell(void): the placed object under the pointer becomes the hovered cell; over no
// object the last hovered cell stays.
GUEST_FUNCTION(0x41d960, screen3_pick_cell) {
    enter_in_place(ctx, 0x45ef10);  // mouse_x, performed in place
    uint32_t x = read32(ctx, kMouseXWord) - read32(ctx, kViewRect);
    enter_in_place(ctx, 0x45ef20);  // mouse_y, performed in place
    uint32_t y = read32(ctx, kMouseYWord) - read32(ctx, kViewRect + 4);
    uint32_t object =
        call_cdecl_at(ctx, kRecordsTransformB, here, {x, y, kPickTolerance, kPickTolerance, 1, kPickWord});
    write32(ctx, kPickedObject, object);
    if (object != 0) {
        uint32_t column = read8(ctx, object + kPlaceColumn), row = read8(ctx, object + kPlaceRow);
        write32(ctx, kPickedCell, call_cdecl_at(ctx, kMapCellAt, here, {column, row}));
        write32(ctx, kPickX, column);
        write32(ctx, kPickY, row);
    }
    return_cdecl(ctx, object);
}

// int __cdecl screen3_cursor_update(void): 1 when the acting side had nothing left to move and the cursor was
// reset, else 0.
GUEST_FUNCTION(0x41d9d0, screen3_cursor_update) {
    if (read_i32(ctx, kShownTurn) <= 0 || read32(ctx, kUnitsWithPoints) != 0 ||
        call_cdecl_at(ctx, kProgressCountA, here) != 1 || call_cdecl_at(ctx, kProgressCheckC, here) != 0)
        return return_cdecl(ctx, 0);
    enter_in_place(ctx, 0x45f270);  // cursor_set_shape, performed in place
    write32(ctx, kCursorShapeWord, 0);
    call_cdecl_at(ctx, kCursorShow, here, {0});
    call_cdecl_at(ctx, kScreen3Main, here, {0});
    call_cdecl_at(ctx, kScreen3Main, here, {0});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission_screen
