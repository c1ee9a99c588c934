// The saved-game slots: the screen's use word, the slot labels read from the slot files, the hover test of the
// list, the scroll-bar drag, and the small accessors of the slot table.
#include "cpu/registration.h"
#include "sporewake/saved_games/saved_games.h"

namespace sporewake::saved {

using namespace recomp;

namespace {

constexpr uint32_t kSavedGameDirectory = 6, kNameBufferSize = 260;
constexpr uint32_t kLabelFormat = 0x4c5e1c, kLabelFormatValue = 95, kMissingLabelEntry = 1;

// The list's bounds from its origin (all exclusive), its rows, and the scroll bar.
constexpr int32_t kListWidth = 190, kListTop = 25, kListBottom = 240, kRowTop = 29, kRowHeight = 15;
constexpr int32_t kExitRowBand = 11;
constexpr int32_t kBarLeft = 410, kBarRight = 440, kBarTop = 118, kBarBottom = 282, kThumbCentre = 120;
constexpr int32_t kBarSteps = 21, kBarLength = 160;

int32_t origin_x(const CpuContext& ctx) { return read_i32(ctx, kListOriginX); }
int32_t origin_y(const CpuContext& ctx) { return read_i32(ctx, kListOriginY); }

// The label of a slot whose file did not open: its number and string entry 1, formatted into the slot text.
void label_missing(CpuContext& ctx, uint32_t slot, uint32_t return_to) {
    uint32_t entry = game_call(ctx, kStrtabGet, return_to, {kMissingLabelEntry});
    game_call(ctx, kFormatLabel, return_to, {slot, entry, kSavedGameText});
    copy_text_cut(ctx, slot_label(slot), kSavedGameText, kLabelSize);
    write32(ctx, slot_record(slot), 0);
}

}  // namespace

bool read_slot_label(CpuContext& ctx, uint32_t slot, uint32_t return_to) {
    GuestLocals locals(ctx, kNameBufferSize + 4);
    uint32_t name = locals.at, handle = locals.at + kNameBufferSize;
    game_call(ctx, kFileName, return_to, {slot, name});
    uint32_t path = game_call(ctx, kDataPathFmt, return_to, {kSavedGameDirectory, name});
    if (game_call(ctx, kFileOpenReadPlain, return_to, {handle, path}) == 0) {
        label_missing(ctx, slot, return_to);
        return true;
    }
    uint32_t file = read32(ctx, handle);
    // A file shorter than the text reads as far as it goes, so the text is cleared first: such a slot shows what
    // its file holds, not the text of the slot read before it.
    fill_guest(ctx, kSavedGameText, 0, kSavedGameTextSize);
    bool read = game_call(ctx, kReadText, return_to, {file}) != 0;
    bool closed = call_import(ctx, kCloseHandleSlot, return_to, {file}) != 0;
    if (!read || !closed) return false;
    // The file's text may fill all 261 bytes without a NUL; the label keeps what fits.
    copy_text_cut(ctx, slot_label(slot), kSavedGameText, kLabelSize);
    write32(ctx, slot_record(slot), 1);
    return true;
}

// int __cdecl saved_games_set_mode(int value)
GUEST_FUNCTION(0x448770, saved_games_set_mode) {
    uint32_t value = arg(ctx, 0);
    write32(ctx, kMode, value);
    return_cdecl(ctx, value);
}

// int __cdecl saved_games_read_slot_names(void): the labels and used words of slots 0 to 29; 0 at the first
// file that opened but could not be read or closed.
GUEST_FUNCTION(0x4488b0, saved_games_read_slot_names) {
    for (uint32_t slot = 0; slot < kUserSlots; ++slot)
        if (!read_slot_label(ctx, slot, here)) return return_cdecl(ctx, 0);
    return_cdecl(ctx, 1);
}

// void __cdecl saved_games_hover_update(void): the row under the mouse and its slot; the hover sound on the first
// update inside the list after one that changed the row.
GUEST_FUNCTION(0x448780, saved_games_hover_update) {
    int32_t x = static_cast<int32_t>(game_call(ctx, kMouseXFn, here));
    int32_t y = static_cast<int32_t>(game_call(ctx, kMouseYFn, here));
    int32_t ox = origin_x(ctx), oy = origin_y(ctx);
    if (!(x > ox && x < ox + kListWidth && y > oy + kListTop && y < oy + kListBottom)) {
        write32(ctx, kPreviousRow, read32(ctx, kHoverRow));
        write32(ctx, kHoverRow, kNone);
        write32(ctx, kSelectedSlot, kNone);
        return return_cdecl(ctx, kNone);
    }
    bool play = read32(ctx, kHoverRow) != read32(ctx, kPreviousRow);
    write32(ctx, kPreviousRow, read32(ctx, kHoverRow));
    int32_t row = (y - oy - kRowTop) / kRowHeight;
    uint32_t hover = static_cast<uint32_t>(row);
    uint32_t selected = read32(ctx, kFirstSlot) + hover;
    if (row == kExitRowBand) {
        hover = kExitRow;
        selected = kNone;
    } else if (row > kExitRowBand) {
        hover = kNone;
        selected = kNone;
    }
    write32(ctx, kHoverRow, hover);
    write32(ctx, kSelectedSlot, selected);
    if (play) game_call(ctx, kSoundSamplePlay, here, {read32(ctx, kHoverSample), 0});
    return_cdecl(ctx, hover);
}

// int __cdecl saved_games_scroll_drag(void): 1 when the mouse is on the scroll bar, which then moves the list.
GUEST_FUNCTION(0x449420, saved_games_scroll_drag) {
    int32_t x = static_cast<int32_t>(game_call(ctx, kMouseXFn, here));
    int32_t y = static_cast<int32_t>(game_call(ctx, kMouseYFn, here));
    if (!(x > kBarLeft && x < kBarRight && y > kBarTop && y < kBarBottom)) return return_cdecl(ctx, 0);
    write32(ctx, kScrollPos, static_cast<uint32_t>(y - kThumbCentre));
    int32_t first = (y - kThumbCentre) * kBarSteps / kBarLength;
    if (first + static_cast<int32_t>(kRowsShown) >= static_cast<int32_t>(kUserSlots))
        first = static_cast<int32_t>(kLastFirstSlot);
    write32(ctx, kFirstSlot, static_cast<uint32_t>(first));
    return_cdecl(ctx, 1);
}

// char* __cdecl saved_game_slot_text(int slot): the slot's label, 0 outside 0 to 39.
GUEST_FUNCTION(0x448a30, saved_game_slot_text) {
    uint32_t slot = arg(ctx, 0);
    return_cdecl(ctx, slot < kSlotCount ? slot_label(slot) : 0);
}

// int __cdecl saved_games_format_label(int slot, const char* text, char* destination): the label of a slot
// without a file. Both destinations the game gives hold at least a label, so the result is cut to one.
GUEST_FUNCTION(0x449320, saved_games_format_label) {
    uint32_t slot = arg(ctx, 0), text = arg(ctx, 1), destination = arg(ctx, 2);
    return_cdecl(ctx, format_into(ctx, here, destination, kLabelSize, kLabelFormat, {slot, kLabelFormatValue, text}));
}

// int __cdecl saved_game_slot_used(int slot): the used word, without a bound check.
GUEST_FUNCTION(0x449400, saved_game_slot_used) { return_cdecl(ctx, read32(ctx, slot_record(arg(ctx, 0)))); }

}  // namespace sporewake::saved
