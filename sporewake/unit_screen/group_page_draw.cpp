// The group page's drawing: the chosen unit against the listed Def67 or Def42 entry, with the statistic rows, the
// entry's text page and animated picture, the unit's panels and the cost, store and refill numbers.
#include <string>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/jump_tables.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using namespace click;

constexpr uint32_t kUiTargetSet = 0x475100, kUiSpriteRowDraw = 0x473ec0, kDef42TextPageShow = 0x432b70,
                   kDef67TextPageShow = 0x432bd0, kBmpLoadPalette = 0x42b5f0, kColourTableBuild = 0x463a60,
                   kUiPanelDraw = 0x474dd0, kTextDrawA = 0x474220, kUiBoxDraw = 0x474850,
                   kUiTextDrawFormatted = 0x474af0, kTextDrawFormatted = 0x475a60, kRefillFromDef67 = 0x47a600,
                   kRefillFromDef42 = 0x47a6e0, kDataFileExists = 0x438980;
constexpr uint32_t kMaxField25 = 0x475120, kMaxPoints = 0x475160, kMaxStrength = 0x475240,
                   kDef67ValueA = 0x4752a0, kDef67ValueB = 0x475340, kStat54 = 0x475490, kStat55 = 0x4754f0,
                   kExperienceRank = 0x475550;
// The panel's tracked block and pitch, and the display's pixel format.
constexpr uint32_t kPanelHandle = 0x50aa54, kPanelPitch = 0x50aa60, kDisplayPixelFormat = 0x512aa0;
// The exe's formats.
constexpr uint32_t kDef67Picture = 0x4caa38, kDef42Picture = 0x4ca9b8, kDef67Palette = 0x4ca9e8,
                   kDef42Palette = 0x4ca9a8, kNumberFormat = 0x4c11cc;
constexpr uint32_t kPaletteFormats[] = {0x4caa28, 0x4caa18, 0x4caa08, 0x4ca9f8};  // by GroupPaletteBlock
// Both bounds are inclusive, and the four pictures between them match the four entries of
// kPaletteFormats.
constexpr uint32_t kFirstPalettePicture = 13, kLastPalettePicture = 16;
constexpr uint32_t kPictureDirectory = 4, kPaletteDirectory = 0;
constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42;
// Buffers: file names (wsprintfA stores at most 1024 bytes), the colours, number texts.
constexpr uint32_t kNameBuffer = 1024, kColourBuffer = 4 + 256 * 4, kNumberSize = 64;
// The name field ends where picture_frame begins, so the room is the distance between the two.
// group_unit.cpp asserts that it is 260 bytes: 259 characters and the NUL.
constexpr uint32_t kPictureNameSize = S::picture_frame - S::picture_name;
constexpr uint32_t kLastPaletteEntry = 255;
// The statistic rows: y, kind, the Def67 field of the full amount (0 = none), the unit's current amount.
struct Row {
    uint32_t y, kind, def67_full, def42_full, current;
};
// For the first row, a Def67 entry gives byte 54 as the full amount and a Def42 entry gives byte
// 35, while the current amount is unit byte 26 in both cases. The last two rows have no Def67
// field.
constexpr Row kRows[6] = {{110, 3, 54, 35, 26}, {152, 0, 51, 36, 27}, {194, 1, 52, 37, 28},
                          {236, 4, 53, 38, 29}, {278, 5, 0, 39, 30},  {320, 2, 0, 40, 31}};
constexpr uint32_t kRowX = 340;
constexpr uint32_t kTextPageX = 405, kTextPageY = 140, kTextPageW = 170, kTextPageH = 110, kTextPageFlag = 1;
constexpr uint32_t kWhite = 0xffff, kRed = 0xf800, kCostShadow = 0x632c, kRedShadow = 0x5800, kNumberShadow = 0x6b6d;
constexpr uint32_t kListDef67Mode = 1, kListDef42Mode = 2;

uint32_t u8(const CpuContext& ctx, uint32_t address) { return read8(ctx, address); }

// The handle is resolved to its block on each call, so no pixel address is kept between draws.
// Both draw_entry and draw_unit_panels call this first, because the second also runs when no list
// is shown.
void point_ui_at_panel(CpuContext& ctx, uint32_t here) {
    call_game(ctx, kUiTargetSet, here, {tracked_block(ctx, read32(ctx, kPanelHandle)), read32(ctx, kPanelPitch)});
}

// Prints into a guest buffer that lasts for this call only. The page draw sets the font's target
// before its first use of this helper.
void draw_number(CpuContext& ctx, uint32_t here, uint32_t font0, uint32_t value, uint32_t x, uint32_t y,
                 uint32_t colour, uint32_t shadow) {
    GuestLocals text(ctx, kNumberSize);
    write8(ctx, text.at, 0);
    call_crt(ctx, kWsprintfASlot, here, {text.at, kNumberFormat, value});
    call_game(ctx, kBitmapFontDrawText, here, {font0, text.at, x, y, 0, colour, shadow, 0, 0, 0});
}

// A new picture for the listed entry, when its name changed: the old one released, the new one loaded with its
// palette. A name that does not fit the state's picture name gives no picture.
void change_picture(CpuContext& ctx, uint32_t here, uint32_t picture, uint32_t palette) {
    std::string name = read_guest_cstr(ctx, picture);
    // An unchanged name returns before anything is released or loaded, so repeated redraws of the
    // same entry cost only the comparison. While the picture is hidden, the old one also stays as
    // it is.
    if (name == read_guest_cstr(ctx, S::picture_name) || read32(ctx, S::picture_hidden) != 0) return;
    // The release has to come before the load, which writes a new handle over S::picture_handle.
    // Once its frees succeed it also empties S::picture_name, so after either early return below
    // the next draw sees a different name and tries again.
    call_game(ctx, kUnitPictureRelease, here);
    // The NUL needs a byte too: 259 characters fit, while 260 would put the NUL into
    // picture_frame.
    if (name.size() >= kPictureNameSize) return;
    if (call_game(ctx, kDataFileExists, here, {picture}) == 0) return;
    write_guest_cstr(ctx, S::picture_name, name);
    call_reported(ctx, kLoadResourceFile, here, {picture, S::picture_handle});
    GuestLocals colours(ctx, kColourBuffer);
    // The palette is only needed in the local buffer until the next call has turned it into a
    // colour table for the display's pixel format. That table is kept through S::picture_colours,
    // which the release reads to free it.
    call_reported(ctx, kBmpLoadPalette, here, {palette, colours.at, 0, kLastPaletteEntry});
    call_game(ctx, kColourTableBuild, here, {colours.at, S::picture_colours, read32(ctx, kDisplayPixelFormat)});
    // The frame number belongs to the old picture, so the new one starts again at 0.
    write32(ctx, S::picture_frame, 0);
}

// The rows, the entry's text page and its picture by the list shown.
void draw_entry(CpuContext& ctx, uint32_t here, uint32_t mode, uint32_t unit, uint32_t font0) {
    // Anything but the Def67 mode is handled as Def42 here, which holds because the page draw
    // calls this for those two modes only.
    bool def67 = mode == kListDef67Mode;
    uint32_t index = read32(ctx, def67 ? S::list_def67 : S::list_def42);
    uint32_t entry = def67 ? kDef67Table + index * kDef67Size : kDef42Table + index * kDef42Size;
    point_ui_at_panel(ctx, here);
    for (const Row& r : kRows) {
        // A def67_full of 0 means that the row has no such field, not that byte 0 of the entry is
        // read. The rows at y 278 and 320 therefore pass a full amount of 0 for a Def67 entry.
        uint32_t full = def67 ? (r.def67_full != 0 ? u8(ctx, entry + r.def67_full) : 0) : u8(ctx, entry + r.def42_full);
        call_game(ctx, kUiSpriteRowDraw, here, {r.kind, font0, kRowX, r.y, full, u8(ctx, unit + r.current)});
    }
    call_game(ctx, def67 ? kDef67TextPageShow : kDef42TextPageShow, here,
              {index, kTextPageX, kTextPageY, kTextPageW, kTextPageH, kTextPageFlag});
    GuestLocals picture(ctx, kNameBuffer), palette(ctx, kNameBuffer);
    uint32_t number = u8(ctx, entry + (def67 ? 66 : 34));
    call_crt(ctx, kWsprintfASlot, here,
             {picture.at, def67 ? kDef67Picture : kDef42Picture,
              call_game(ctx, kDataPath, here, {kPictureDirectory}), number});
    uint32_t palette_format = kDef42Palette;
    if (def67) {
        palette_format = kDef67Palette;
        // The range test must come before the subtraction: number is unsigned, so 5 - 13 would
        // wrap to a huge table index. Picture 15 gives index 2, and the block found there, not the
        // index itself, chooses the palette format.
        if (number >= kFirstPalettePicture && number <= kLastPalettePicture)
            palette_format = kPaletteFormats[static_cast<uint32_t>(
                jump_block(ctx, kGroupPaletteTable, number - kFirstPalettePicture))];
    }
    call_crt(ctx, kWsprintfASlot, here,
             {palette.at, palette_format, call_game(ctx, kDataPath, here, {kPaletteDirectory})});
    // Both names live in guest locals that end with this function, so change_picture copies the
    // picture name into the state instead of keeping its address.
    change_picture(ctx, here, picture.at, palette.at);
}

void draw_unit_panels(CpuContext& ctx, uint32_t here, uint32_t unit, uint32_t font0) {
    point_ui_at_panel(ctx, here);
    uint32_t strength = call_game(ctx, kMaxStrength, here, {unit});
    uint32_t stat54 = call_game(ctx, kStat54, here, {unit});
    uint32_t stat55 = call_game(ctx, kStat55, here, {unit});
    uint32_t field25 = call_game(ctx, kMaxField25, here, {unit});
    uint32_t kind = u8(ctx, unit + 51) != 0 ? 4 : 0;
    call_game(ctx, kUiPanelDraw, here,
              {font0, 70, 118, 0, u8(ctx, unit + 22), strength, stat54, stat55, field25, field25, kind});
    // This is the Def67 entry the unit already has, not the one listed, so the panel stays the
    // same while the player moves through the list. The address d + 1 is the entry's name.
    uint32_t own = u8(ctx, unit + 63);
    uint32_t d = kDef67Table + own * kDef67Size;
    uint32_t value_a = call_game(ctx, kDef67ValueA, here, {unit});
    uint32_t value_b = call_game(ctx, kDef67ValueB, here, {unit});
    call_game(ctx, kTextDrawA, here,
              {font0, 89, 290, own, u8(ctx, d + 55), d + 1, value_a, value_a, u8(ctx, unit + 62), value_b,
               u8(ctx, unit + 64), u8(ctx, d + 60), u8(ctx, d + 49), u8(ctx, d + 59), u8(ctx, d + 65)});
    call_game(ctx, kUiBoxDraw, here,
              {275, 278, u8(ctx, unit + 23), u8(ctx, unit + 24), u8(ctx, unit + 56),
               call_game(ctx, kExperienceRank, here, {unit})});
    call_game(ctx, kUiTextDrawFormatted, here, {font0, 240, 290, call_game(ctx, kMaxPoints, here, {unit})});
}

}  // namespace

// void __cdecl screen2_group_page_draw(void): the panel's draw callback of the group page.
GUEST_FUNCTION(0x458550, screen2_group_page_draw) {
    uint32_t unit = current_unit(ctx);
    uint32_t mode = read32(ctx, S::list_mode);
    uint32_t font0 = font(ctx, here, 0);
    if (mode == kListDef67Mode || mode == kListDef42Mode) draw_entry(ctx, here, mode, unit, font0);
    uint32_t pixels = call_game(ctx, kPanelTextBuffer, here);
    uint32_t pitch = call_game(ctx, kPanelValueA60, here);
    // With the picture hidden, the text page is drawn in the panel instead, and change_picture
    // leaves the loaded picture alone.
    if (read32(ctx, S::picture_hidden) == 1) {
        call_game(ctx, kTextPageShow, here, {pixels, pitch, 1});
        call_game(ctx, kTextPageSelect, here);
    }
    draw_unit_panels(ctx, here, unit, font0);
    call_game(ctx, kTextDrawFormatted, here, {unit, pixels, pitch, 182, 290, 0});
    // Needed before the draw_number calls below, which pass the font but no pixels or pitch.
    call_game(ctx, kBitmapFontSetTarget, here, {font0, pixels, pitch});

    // Any mode other than the Def42 list takes the Def67 side, so the cost and refill numbers are
    // drawn even when no entry is.
    bool def42 = mode == kListDef42Mode;
    uint32_t cost = def42 ? u8(ctx, kDef42Table + read32(ctx, S::list_def42) * kDef42Size + 32)
                          : u8(ctx, kDef67Table + read32(ctx, S::list_def67) * kDef67Size + kDef67Points);
    int32_t points = static_cast<int32_t>(call_game(ctx, kProgressSidePoints, here, {side(ctx)}));
    // The comparison is signed, as in the take test of group_entries.cpp, so a negative points
    // value counts as too little. A cost equal to the points is still affordable and stays white.
    bool too_dear = static_cast<int32_t>(cost) > points;
    draw_number(ctx, here, font0, cost, 521, 290, too_dear ? kRed : kWhite, too_dear ? kRedShadow : kCostShadow);
    // Whole refills in the store, rounded down: a store value of 59 gives 4. A refill of 4 stays
    // white and 5 turns red, which agrees with the take button's test, where 12 * 4 = 48 fits into
    // 59 and 12 * 5 = 60 does not.
    uint32_t store = u8(ctx, unit + 24) / 12;
    draw_number(ctx, here, font0, store, 304, 349, kWhite, kNumberShadow);
    uint32_t refill = def42 ? call_game(ctx, kRefillFromDef42, here, {read32(ctx, S::list_def42), unit, 0})
                            : call_game(ctx, kRefillFromDef67, here, {read32(ctx, S::list_def67), unit, 0});
    bool too_much = static_cast<int32_t>(refill) > static_cast<int32_t>(store);
    draw_number(ctx, here, font0, refill, 521, 305, too_much ? kRed : kWhite, too_much ? kRedShadow : kNumberShadow);
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::unit
