// The saved-games screen (mode 5): its start over the picture the screen below left on the display, the list
// panel drawn over a copy of that picture every frame, and its leave.
//
// The screen's handle words and sample slots are set to -1 when a start begins, so that a leave after a failed
// start releases only what this visit obtained.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/platform/platform_module.h"
#include "sporewake/saved_games/saved_games.h"

namespace sporewake::saved {

using namespace recomp;

namespace {

// Game data: the string table's file, the sounds, the picture library, the palette picture, the block's tag.
constexpr uint32_t kStringTableName = 0x4c5c78, kClickSound = 0x4c5c24, kHoverSound = 0x4c1730,
                   kPictureLibrary = 0x4c5c14, kPalettePicture = 0x4c5c04, kBackgroundTag = 0x4c5be8;
// The number this screen's string table is loaded under. The frame selects it and the leave
// releases it by the same number, so the three uses must agree.
constexpr uint32_t kScreenTable = 2;
constexpr uint32_t kPictureDirectory = 0, kLibraryDirectory = 4, kSoundDirectory = 8;
constexpr uint32_t kSampleKind = 2, kNoPan = 0xFFFFFFFFu, kBytesPerPixelValue = 2;
constexpr uint32_t kScreenWidth = 640, kScreenHeight = 480;
// The tracked entry's information words: row bytes, rows, pitch.
constexpr uint32_t kRowBytesWord = 12, kRowsWord = 16, kPitchWord = 20;

using platform::tracked_block;
// Reads one word straight from the handle's record in the tracked table. The handle must be one an
// allocation stored: -1 is not filtered here, and release checks for it itself.
uint32_t tracked_word(const CpuContext& ctx, uint32_t handle, uint32_t offset) {
    return read32(ctx, platform::kTrackedTable + platform::kTrackedRecordSize * handle + offset);
}

// Texts and colours of the list.
constexpr uint32_t kExitEntry = 0, kEmptySlotEntry = 19, kNamedSlotEntries = 100;
constexpr uint32_t kTitleRoom = 128;
constexpr uint32_t kWhite = 0xffff, kRowColour = 0x9cd3, kHighlightLine = 0x3941, kTitleShadow = 0x528a,
                   kExitShadowHover = 0x632c, kExitColour = 0xa514, kExitShadow = 0x39c7;
constexpr uint32_t kUseSides = 4, kUseNoExit = 3;
constexpr int32_t kRowWidth = 190, kRowHeight = 15;
// Screen coordinates: unlike the rows and the title, the thumb does not follow the list's origin
// words, so moving the panel means changing these too.
constexpr int32_t kThumbX = 410, kThumbWidth = 10, kThumbLines = 50, kThumbOffset = 95, kTrackTop = 120,
                  kTrackBottom = 280;

bool load_sample(CpuContext& ctx, uint32_t slot, uint32_t name, uint32_t return_to) {
    uint32_t path = game_call(ctx, kDataPathFmt, return_to, {kSoundDirectory, name});
    return game_call(ctx, kSoundSampleLoad, return_to, {slot, path, kSampleKind, read32(ctx, kSoundVolume), kNoPan}) !=
           0;
}

bool start(CpuContext& ctx, uint32_t here) {
    // Must come before the first step that can fail, since release skips a word only when it holds
    // -1. The previous string table's word needs no such mark, because it is written below before
    // any failing exit.
    for (uint32_t word : {kClickSample, kHoverSample, kPictureHandle, kColourTableHandle, kBackgroundHandle})
        write32(ctx, word, kNone);
    game_call(ctx, kCursorSelect, here, {0});
    game_call(ctx, kCursorSetShape, here, {1});
    enter_in_place(ctx, kStrtabCurrent);
    // Saved before this screen's own table is loaded, so that the leave can select the earlier one
    // again.
    write32(ctx, kPreviousStringTable, read32(ctx, kCurrentStringTable));
    if (game_call(ctx, kStrtabLoad, here, {kScreenTable, kStringTableName}) == 0) return false;
    if (game_call(ctx, kReadSlotNames, here) == 0) return false;
    // A missing sound is reported but does not stop the start; a failure of the string table, slot
    // names, picture library, palette or background block does.
    if (!load_sample(ctx, kClickSample, kClickSound, here)) report(ctx, here, {});
    if (!load_sample(ctx, kHoverSample, kHoverSound, here)) report(ctx, here, {});
    uint32_t library = game_call(ctx, kDataPathFmt, here, {kLibraryDirectory, kPictureLibrary});
    if (game_call(ctx, kLoadResourceFile, here, {library, kPictureHandle}) == 0) return false;
    game_call(ctx, kHoverUpdate, here);
    uint32_t palette = game_call(ctx, kDataPathFmt, here, {kPictureDirectory, kPalettePicture});
    // Fills the palette that the next two calls read, so it has to succeed before the display's
    // palette is set and the sprite colour table is built.
    if (game_call(ctx, kBmpLoadPalette, here, {palette, kPalette, 0, 255}) == 0) return false;
    game_call(ctx, kDisplaySetPalette, here, {kPalette});
    game_call(ctx, kColourTableBuild, here, {kPalette, kColourTableHandle, read32(ctx, kPixelFormat)});
    uint32_t bytes = game_call(ctx, kDisplayValue, here, {kBytesPerPixelValue});
    // Room for one full screen without row padding: at 2 bytes per pixel, 2 * 640 * 480 = 614400
    // bytes.
    if (game_call(ctx, kTrackedAlloc, here, {kBackgroundHandle, bytes * kScreenWidth * kScreenHeight, kBackgroundTag}) ==
        0)
        return false;
    uint32_t background = read32(ctx, kBackgroundHandle);
    // Records row bytes, rows and pitch, which the copies here and in frame read back through
    // tracked_word. Pitch equals row bytes in the block (1280 at 2 bytes per pixel), while the
    // display keeps its own pitch.
    game_call(ctx, kTrackedSetInfo, here, {background, bytes * kScreenWidth, kScreenHeight, bytes * kScreenWidth});
    uint32_t pixels = game_call(ctx, kDisplayBegin, here);
    // Source comes first, then destination, with their pitches in the same order; frame makes the
    // same call with the two sides swapped. The copy has to be taken before the first frame, or
    // the list panel would become part of the background.
    game_call(ctx, kCopyRectWords, here,
              {pixels, tracked_block(ctx, background), read32(ctx, kDisplayPitch),
               tracked_word(ctx, background, kPitchWord), tracked_word(ctx, background, kRowBytesWord),
               tracked_word(ctx, background, kRowsWord)});
    game_call(ctx, kDisplayEnd, here);
    return true;
}

void draw_text(CpuContext& ctx, uint32_t font, uint32_t text, int32_t x, int32_t y, uint32_t colour, uint32_t shadow,
               uint32_t alignment, uint32_t return_to) {
    game_call(ctx, kBitmapFontDrawText, return_to,
              {font, text, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, colour, shadow, 0, 0, alignment});
}

void draw_line(CpuContext& ctx, uint32_t pixels, int32_t x, int32_t y, int32_t length, uint32_t colour,
               uint32_t return_to) {
    game_call(ctx, kDrawLine, return_to,
              {pixels, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 1, static_cast<uint32_t>(length), colour,
               read32(ctx, kDisplayPitch), read32(ctx, kPixelFormat)});
}

// The thumb: 50 lines of 10 pixels, brightest in the middle, drawn only inside its track.
void draw_thumb(CpuContext& ctx, uint32_t pixels, uint32_t return_to) {
    int32_t red = 0, green = 0, blue = 0;
    int32_t position = read_i32(ctx, kScrollPos);
    for (int32_t i = 0; i < kThumbLines; ++i) {
        int32_t step = i < kThumbLines / 2 ? 1 : -1;
        green = (green + 5 * step) & 0xff;
        red = (red + 6 * step) & 0xff;
        blue = (blue + 3 * step) & 0xff;
        int32_t y = position + i + kThumbOffset;
        if (y > kTrackTop && y < kTrackBottom) {
            // Packs five bits of red, six of green and five of blue into 16 bits. The peak 150,
            // 125, 75 gives 0x9000 | 0x03e0 | 0x0009 = 0x93e9.
            uint32_t colour = static_cast<uint32_t>(((red & 0xf8) << 8) | ((green & 0xfc) << 3) | (blue >> 3));
            draw_line(ctx, pixels, kThumbX, y, kThumbWidth, colour, return_to);
        }
    }
}

void draw_rows(CpuContext& ctx, uint32_t pixels, int32_t ox, int32_t oy, uint32_t font, uint32_t return_to) {
    uint32_t first = read32(ctx, kFirstSlot), mode = read32(ctx, kMode);
    // Ten rows from the first visible slot. A selected slot scrolled out of this window, or a
    // selection of -1, matches no row and gets no highlight.
    for (uint32_t slot = first; slot < first + kRowsShown; ++slot) {
        int32_t row = static_cast<int32_t>(slot - first);
        uint32_t colour = kRowColour;
        if (slot == read32(ctx, kSelectedSlot)) {
            // For row 3 the band starts at oy + 72, its lower line lies at oy + 87 and the text is
            // placed at oy + 85.
            int32_t top = oy + 27 + kRowHeight * row;
            // Darkens the pixels already on the display, so it must precede the row's text. It
            // does not build up over time, because frame restores the background and redraws the
            // panel first.
            game_call(ctx, kRectHalveBrightness, return_to,
                      {pixels, read32(ctx, kDisplayPitch), static_cast<uint32_t>(ox), static_cast<uint32_t>(top),
                       static_cast<uint32_t>(kRowWidth), static_cast<uint32_t>(kRowHeight)});
            draw_line(ctx, pixels, ox, top, kRowWidth, kHighlightLine, return_to);
            draw_line(ctx, pixels, ox, top + kRowHeight, kRowWidth, kHighlightLine, return_to);
            colour = kWhite;
        }
        uint32_t text = 0, alignment = 1;
        if (mode == kUseSides) {
            // The bound keeps the read inside the 40 slot records. In this use the row shows a
            // fixed text instead of the slot's label: used slot 12 takes entry 112, an unused one
            // entry 19.
            bool used = slot < kSlotCount && read32(ctx, slot_record(slot)) != 0;
            text = game_call(ctx, kStrtabGet, return_to, {used ? kNamedSlotEntries + slot : kEmptySlotEntry});
            alignment = 0;
        } else {
            text = game_call(ctx, kSlotText, return_to, {slot});
        }
        draw_text(ctx, font, text, ox + 100, oy + 40 + kRowHeight * row, colour, 0, alignment, return_to);
    }
}

void draw_title(CpuContext& ctx, int32_t ox, int32_t oy, uint32_t font, uint32_t return_to) {
    uint32_t mode = read32(ctx, kMode);
    if (mode >= kSavedGamesTitleTable.entries) return;  // no title outside the five uses
    static constexpr uint32_t kEntries[] = {10, 11, 12, 13, 18};
    // The block that the jump table gives for the mode, not the mode itself, picks the entry, so
    // kEntries must stay in the order of the table's blocks. The check above keeps the mode inside
    // the table.
    uint32_t entry = kEntries[static_cast<uint32_t>(jump_block(ctx, kSavedGamesTitleTable, mode))];
    GuestLocals title(ctx, kTitleRoom);
    copy_text_cut(ctx, title.at, game_call(ctx, kStrtabGet, return_to, {entry}), kTitleRoom);
    draw_text(ctx, font, title.at, ox + 100, oy - 9, kWhite, kTitleShadow, 1, return_to);
}

void frame(CpuContext& ctx, uint32_t here) {
    // The pixel address obtained here serves all drawing up to kDisplayEnd. It is fetched anew
    // every frame, which is why both fonts and the cursor are given their target again each time.
    uint32_t pixels = game_call(ctx, kDisplayBegin, here);
    uint32_t background = read32(ctx, kBackgroundHandle);
    game_call(ctx, kCopyRectWords, here,
              {tracked_block(ctx, background), pixels, tracked_word(ctx, background, kPitchWord),
               read32(ctx, kDisplayPitch), tracked_word(ctx, background, kRowBytesWord),
               tracked_word(ctx, background, kRowsWord)});
    // This call takes inclusive edges, so 639 and 479; the later kClipSetXywh call describes the
    // same full screen by width and height.
    game_call(ctx, kClipSetLtrb, here, {0, 0, kScreenWidth - 1, kScreenHeight - 1});
    uint32_t font0 = game_call(ctx, kBitmapFontGet, here, {0});
    game_call(ctx, kBitmapFontSetTarget, here, {font0, pixels, read32(ctx, kDisplayPitch)});
    uint32_t font1 = game_call(ctx, kBitmapFontGet, here, {1});
    game_call(ctx, kBitmapFontSetTarget, here, {font1, pixels, read32(ctx, kDisplayPitch)});
    game_call(ctx, kBlitSetColourTable, here, {tracked_block(ctx, read32(ctx, kColourTableHandle))});
    int32_t ox = read_i32(ctx, kListOriginX), oy = read_i32(ctx, kListOriginY);
    game_call(ctx, kSpriteDrawClipped, here,
              {tracked_block(ctx, read32(ctx, kPictureHandle)), 0, pixels, read32(ctx, kDisplayPitch),
               static_cast<uint32_t>(ox - 22), static_cast<uint32_t>(oy - 58)});
    draw_thumb(ctx, pixels, here);
    draw_rows(ctx, pixels, ox, oy, font0, here);
    // Use 3 offers no exit row. screen5_click tests the same mode before it accepts a click on row
    // 10, so the drawing and the click must change together.
    if (read32(ctx, kMode) != kUseNoExit) {
        bool hover = read32(ctx, kHoverRow) == kExitRow;
        draw_text(ctx, game_call(ctx, kBitmapFontGet, here, {1}), game_call(ctx, kStrtabGet, here, {kExitEntry}),
                  ox + 100, oy + 199, hover ? kWhite : kExitColour, hover ? kExitShadowHover : kExitShadow, 1, here);
    }
    draw_title(ctx, ox, oy, game_call(ctx, kBitmapFontGet, here, {0}), here);
    game_call(ctx, kOptionsDrawB, here, {pixels, read32(ctx, kDisplayPitch)});
    game_call(ctx, kOptionsDrawA, here, {pixels, read32(ctx, kDisplayPitch), game_call(ctx, kBitmapFontGet, here, {0})});
    // Text lookups name only an entry, not a table. Selecting this screen's table after the
    // options panels have drawn makes the next frame's lookups use it, whatever those panels
    // selected.
    game_call(ctx, kStrtabSelect, here, {kScreenTable});
    game_call(ctx, kClipSetXywh, here, {0, 0, kScreenWidth, kScreenHeight});
    enter_in_place(ctx, kCursorSetOffset);
    // The cursor is drawn last, over the list and the options panels, and still before the display
    // is ended and presented.
    write32(ctx, kCursorTarget, pixels);
    write32(ctx, kCursorPitch, read32(ctx, kDisplayPitch));
    game_call(ctx, kCursorDraw, here);
    game_call(ctx, kDisplayEnd, here);
    game_call(ctx, kDisplayPresent, here, {1, 1});
}

// A release of a word this visit set; a failure is only reported.
void release(CpuContext& ctx, uint32_t routine, uint32_t word, uint32_t return_to) {
    // The word keeps its old value after a release; the next start sets it back to -1.
    uint32_t value = read32(ctx, word);
    if (value == kNone) return;
    if (game_call(ctx, routine, return_to, {value}) == 0) report(ctx, return_to, {});
}

}  // namespace

// int __cdecl screen5_init(void): 1 started; 0 after a report at the first failing step.
GUEST_FUNCTION(0x447bc0, screen5_init) {
    // A failed start frees nothing here: what it had obtained stays in the words for screen5_leave
    // to release.
    if (!start(ctx, here)) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl screen5_main_entry(void)
GUEST_FUNCTION(0x447f50, screen5_main_entry) {
    // The form of the frame that screen5_input hands by address to the display's fallback update.
    // It calls screen5_main through its address and drops the result.
    game_call(ctx, kScreen5Main, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen5_main(void): one frame, drawn whole over the background copy.
GUEST_FUNCTION(0x447f60, screen5_main) {
    frame(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen5_leave(void): releases the table, the samples and the blocks, each failure only reported.
GUEST_FUNCTION(0x447e40, screen5_leave) {
    if (game_call(ctx, kStrtabRelease, here, {kScreenTable}) == 0) report(ctx, here, {});
    uint32_t previous = read32(ctx, kPreviousStringTable);
    // -1 means that no table was current when the screen started, so there is none to go back to.
    if (previous != kNone) game_call(ctx, kStrtabSelect, here, {previous});
    release(ctx, kSoundSampleFree, kClickSample, here);
    release(ctx, kSoundSampleFree, kHoverSample, here);
    release(ctx, kTrackedFree, kBackgroundHandle, here);
    release(ctx, kTrackedFree, kPictureHandle, here);
    release(ctx, kTrackedFree, kColourTableHandle, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::saved
