// One frame of the mission screen: background, 3D view, head-up display, status texts, panels, info lines,
// radar, text page, cursor and notice, drawn into the locked display surface and presented.
#include <cmath>
#include <cstring>

#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/map/map_module.h"
#include "sporewake/mission_screen/mission_screen_state.h"

namespace sporewake::mission_screen {

using namespace recomp;

namespace {

// Colours are 16-bit pixel words with red in the top five bits, green in the middle six and blue
// in the low five, so 0xf800 is pure red.
constexpr uint32_t kWhite = 0xffff, kRed = 0xf800, kShadowDark = 0x632c, kShadowDarker = 0x31a6,
                   kLightGrey = 0x9cd3;
constexpr uint32_t kStringTimer = 170, kStringEntryHint = 125, kStringEntryB = 126, kStringEntryA = 127;
constexpr uint32_t kMessageStringTable = 3;
constexpr uint32_t kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2;
// These are the last column and row of a 640 by 480 screen, not its size.
constexpr int32_t kScreenRight = 639, kScreenBottom = 479;
// The counter runs from 0 to 19 and the call that finds 19 does the measuring, so one measurement
// spans 20 calls of draw_frame_rate.
constexpr uint32_t kRateFramesPerMeasure = 19;

uint32_t tick_count(CpuContext& ctx, uint32_t here) { return call_import(ctx, kGetTickCountSlot, here); }

// clip_set_ltrb (0, 0, 639, 479), performed in place.
void clip_whole_screen(CpuContext& ctx) {
    enter_in_place(ctx, 0x447b80);
    write32(ctx, kClipLeft, 0);
    write32(ctx, kClipTop, 0);
    write32(ctx, kClipRight, kScreenRight);
    write32(ctx, kClipBottom, kScreenBottom);
}

uint32_t font_slot(CpuContext& ctx, uint32_t here, uint32_t font) {
    return call_cdecl_at(ctx, kBitmapFontGet, here, {font});
}

// No surface is passed here: the text goes to the target last given to that font through
// kBitmapFontSetTarget. Each font has to be pointed at this frame's surface before its first text.
void draw_text(CpuContext& ctx, uint32_t here, uint32_t font, uint32_t text, int32_t x, int32_t y,
               uint32_t colour, uint32_t shadow, uint32_t align) {
    call_cdecl_at(ctx, kBitmapFontDrawText, here,
                  {font_slot(ctx, here, font), text, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, colour,
                   shadow, 0, 0, align});
}

// strtab_current performed in place; strtab_select back unless there was none.
uint32_t select_message_table(CpuContext& ctx, uint32_t here) {
    // The current table is read before table 3 is selected; the other way round, the caller would
    // get 3 back and restore_table could not undo the switch.
    enter_in_place(ctx, 0x4710d0);
    uint32_t saved = read32(ctx, kStrtabCurrentWord);
    call_cdecl_at(ctx, kStrtabSelect, here, {kMessageStringTable});
    return saved;
}
void restore_table(CpuContext& ctx, uint32_t here, uint32_t saved) {
    // The saved value 0xffffffff means no table was selected before, so there is nothing to go
    // back to and table 3 stays current.
    if (saved != 0xffffffffu) call_cdecl_at(ctx, kStrtabSelect, here, {saved});
}

uint32_t wsprintf(CpuContext& ctx, uint32_t here, std::initializer_list<uint32_t> args) {
    return call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, args);
}

// The width of a row is given in bytes, not pixels, like both pitches; the height is a count of
// rows.
void copy_words(CpuContext& ctx, uint32_t here, uint32_t src, uint32_t dst, uint32_t src_pitch, uint32_t dst_pitch,
                uint32_t row_bytes, uint32_t rows) {
    call_cdecl_at(ctx, kCopyRectWords, here, {src, dst, src_pitch, dst_pitch, row_bytes, rows});
}

// Steps 3: the whole picture, or the four borders around the view.
void draw_background(CpuContext& ctx, uint32_t here, bool scene_in_picture, uint32_t surface, uint32_t pitch) {
    uint32_t picture = read32(ctx, kPicture);
    uint32_t pixels = read32(ctx, tracked_record(picture) + 4);
    uint32_t rows = read32(ctx, tracked_record(picture) + 16);
    uint32_t p = read32(ctx, tracked_record(picture) + 20);
    // The view was rendered into the picture itself, so one copy brings border and view together,
    // including on frames where the scene was not rendered anew.
    if (scene_in_picture) return copy_words(ctx, here, pixels, surface, p, pitch, p, rows);
    // b serves as the bytes per pixel: it turns the x positions below into byte offsets, while y
    // positions are multiplied by a pitch.
    uint32_t b = call_cdecl_at(ctx, kDisplayValueByIndex, here, {2});
    constexpr uint32_t top = kViewY, bottom = kViewY + kViewH, right = kViewX + kViewW;
    // Top and bottom strips take full rows, the side strips just the kViewH rows between them, so
    // the view's rectangle on the surface is not touched. The right strip is given the left one's
    // width, kViewX, which fits only while the view is centred across the screen.
    copy_words(ctx, here, pixels, surface, p, pitch, p, top);
    copy_words(ctx, here, pixels + bottom * p, surface + bottom * pitch, p, pitch, p, 480 - bottom);
    copy_words(ctx, here, pixels + top * p, surface + top * pitch, p, pitch, kViewX * b, kViewH);
    copy_words(ctx, here, pixels + top * p + right * b, surface + top * pitch + right * b, p, pitch, kViewX * b,
               kViewH);
}

void draw_frame_rate(CpuContext& ctx, uint32_t here, uint32_t buffer) {
    uint32_t frames = read32(ctx, kRateFrames);
    // Between measurements only the counter moves, and the text below repeats the rate kept in
    // kFrameRate.
    if (frames >= kRateFramesPerMeasure) {
        uint32_t now = tick_count(ctx, here);
        write32(ctx, kRateFrames, 0);
        double elapsed = (static_cast<double>(now) - read_f64(ctx, kRateTime)) * read_f64(ctx, kRateScale);
        // An elapsed time equal to the kRateSameTick value shows the fixed rate 666 in place of a
        // quotient.
        double rate = elapsed == read_f64(ctx, kRateSameTick) ? 666.0 : read_f64(ctx, kRateNumerator) / elapsed;
        write_f64(ctx, kFrameRate, rate);
        write_f64(ctx, kRateTime, static_cast<double>(now));
    } else {
        write32(ctx, kRateFrames, frames + 1);
    }
    // Three words in guest memory that the engine call fills through their addresses; they are
    // read back as arguments of the text.
    GuestLocals counts(ctx, 12);
    call_cdecl_at(ctx, kEngineGuardedCallA, here, {counts.at, counts.at + 4, counts.at + 8});
    uint32_t v = call_cdecl_at(ctx, kEngineGuardedCallB, here, {read32(ctx, kEngineBufferWord)});
    uint64_t rate_bits;
    double rate = read_f64(ctx, kFrameRate);
    // A cdecl variadic call takes a double as two 32-bit stack words, low word first, so the bits
    // are copied unchanged and split. A rate of 30.0 is 0x403e000000000000 and goes out as 0, then
    // 0x403e0000.
    std::memcpy(&rate_bits, &rate, sizeof rate_bits);
    // sprintf is used here because wsprintfA cannot format floating-point values.
    call_cdecl_at(ctx, import_target(ctx, kSprintfSlot), here,
                  {buffer, kRateFormat, static_cast<uint32_t>(rate_bits), static_cast<uint32_t>(rate_bits >> 32),
                   read32(ctx, counts.at), read32(ctx, counts.at + 4), read32(ctx, counts.at + 8), v / 1000});
    draw_text(ctx, here, 0, buffer, 220, kViewY + 35, kWhite, 0, kAlignLeft);
}

void draw_turn_and_timer(CpuContext& ctx, uint32_t here, uint32_t surface, uint32_t pitch, uint32_t buffer) {
    int32_t shown = read_i32(ctx, kShownTurn);
    clip_whole_screen(ctx);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font_slot(ctx, here, 0), surface, pitch});
    uint32_t colour = kWhite;
    enter_in_place(ctx, 0x43be70);  // progress_message_flag, performed in place
    if (read32(ctx, kTurnMarkFlag) == 0) {
        wsprintf(ctx, here, {buffer, kTurnFormat, static_cast<uint32_t>(shown)});
    } else {
        wsprintf(ctx, here, {buffer, kTurnMarkFormat, static_cast<uint32_t>(shown), kTurnMarkText});
        int32_t mark = read_i32(ctx, kTurnMarkNumber);
        // The line turns red within two turns of the mark on either side: with mark 12, turns 10
        // to 14 are red and 15 is white. The difference is taken in 64 bits so that it cannot
        // overflow. The timer line below reuses this colour.
        if (std::abs(static_cast<int64_t>(mark) - shown) < 3) colour = kRed;
    }
    draw_text(ctx, here, 0, buffer, 560, 22, colour, 0, kAlignRight);
    // With the timer off, kTimeUp is left as it is.
    if (read32(ctx, kTimerOn) == 0) return;

    clip_whole_screen(ctx);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font_slot(ctx, here, 1), surface, pitch});
    uint32_t now = tick_count(ctx, here);
    write32(ctx, kTimerNow, now);
    // The sum and difference wrap modulo 2^32 and are only then read as signed, so the tick
    // counter may roll over during a turn. Start 0xfffffff0, budget 60000 and now 0x10 give 59968
    // ms left, shown as 59 seconds.
    int32_t left = static_cast<int32_t>(read32(ctx, kTimerStart) + read32(ctx, kTimerBudget) - now);
    // The division drops the fraction, so 999 ms left already counts as 0 seconds.
    int32_t seconds = left == 0 ? 0 : left / 1000;
    if (seconds < 0) seconds = 0;
    uint32_t saved = select_message_table(ctx, here);
    uint32_t label = call_cdecl_at(ctx, kStrtabGet, here, {kStringTimer});
    // The two formats take different arguments: the long one also receives kTimerUnits. A change
    // to either format string has to be matched in its argument list.
    if (progress_496_or_500(ctx) != 0)
        wsprintf(ctx, here, {buffer, kTimerFormatShort, label, static_cast<uint32_t>(seconds),
                             read32(ctx, kTimerSeconds)});
    else
        wsprintf(ctx, here, {buffer, kTimerFormatLong, label, static_cast<uint32_t>(seconds),
                             read32(ctx, kTimerUnits), read32(ctx, kTimerSeconds)});
    restore_table(ctx, here, saved);
    draw_text(ctx, here, 1, buffer, 560, 52, colour, 0, kAlignRight);
    // Time is up as soon as the display reads 0, which can be up to 999 ms before the budget ends.
    // The flag is raised here and not lowered, and the test runs only when this line is drawn.
    if (seconds <= 0) write32(ctx, kTimeUp, 1);
}

void draw_text_entry(CpuContext& ctx, uint32_t here, uint32_t surface, uint32_t pitch, uint32_t buffer1,
                     uint32_t buffer2) {
    clip_whole_screen(ctx);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font_slot(ctx, here, 0), surface, pitch});
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font_slot(ctx, here, 1), surface, pitch});
    enter_in_place(ctx, 0x480cb0);  // textinput_draw_lines_default, performed in place
    // The entered lines are drawn whether or not a prompt is open; the flags below decide only
    // about the prompt.
    call_cdecl_at(ctx, kTextinputDrawLines, here, {64, 370});
    uint32_t string;
    // Flag A wins when both are set. With neither set the function leaves before the string table
    // is switched, so nothing needs restoring.
    if (read32(ctx, kTextinputFlagA) != 0) string = kStringEntryA;
    else if (read32(ctx, kTextinputFlagB) != 0) string = kStringEntryB;
    else return;
    uint32_t saved = select_message_table(ctx, here);
    call_cdecl_at(ctx, kTextinputFormatStatus, here, {buffer1});
    uint32_t prompt = call_cdecl_at(ctx, kStrtabGet, here, {string});
    // The status text in buffer1 is an input here, so the result goes to a second buffer;
    // wsprintfA must not write over its own arguments.
    wsprintf(ctx, here, {buffer2, kEntryFormat, prompt, buffer1});
    draw_text(ctx, here, 0, buffer2, 320, 200, kWhite, kShadowDark, kAlignCentre);
    uint32_t hint = call_cdecl_at(ctx, kStrtabGet, here, {kStringEntryHint});
    draw_text(ctx, here, 1, hint, 320, 220, kLightGrey, kShadowDarker, kAlignCentre);
    restore_table(ctx, here, saved);
}


// --- The edit mode's paths ---------------------------------------------------------------------------------
constexpr uint32_t kFillRectWords = 0x44b1f0, kTerrainType = 0x42f690, kMsglogDrawLine = 0x45f530;
constexpr uint32_t kEditCellLineFormat = 0x4c1d24, kMapLineFormat = 0x4c1cf8, kTerrainFormat = 0x4c1ce0,
                   kNoTerrainText = 0x4c1ccc, kToolLineFormat = 0x4c1c84, kEditHelpA = 0x4c1c54,
                   kEditHelpB = 0x4c1c30;
constexpr uint32_t kCommandText = 0x4fe278, kEditX = 0x4fe2cc, kEditY = 0x4fe2d0;
constexpr uint32_t kCameraPosition = 0x4fa430;
// Height comes before width in the header, four bytes apart and at odd offsets, so the fields are
// not laid out on word boundaries from its start.
constexpr uint32_t kMapWidthWord = kMissionHeader + 0x35b, kMapHeightWord = kMissionHeader + 0x357;

bool edit_mode(CpuContext& ctx) { return read32(ctx, kCommandMode) == 1; }

// The picture filled with the words 0x2222, and the frame's draw value chosen by the edit tool.
uint32_t edit_frame_start(CpuContext& ctx, uint32_t here, uint32_t draw) {
    uint32_t picture = read32(ctx, kPicture);
    uint32_t r = tracked_record(picture);
    uint32_t pitch = read32(ctx, r + 20);
    // This overwrites the picture's pixels, so it has to run before draw_background, which then
    // copies the borders from it in this colour.
    call_cdecl_at(ctx, kFillRectWords, here, {read32(ctx, r + 4), 0x2222, pitch, pitch, read32(ctx, r + 16)});
    uint32_t state = read32(ctx, kCommandState);
    // A state past the end of the table keeps the caller's draw value and also keeps the lookup
    // within the table.
    if (state >= kEditDrawValueTable.entries) return draw;
    // The table's entry is used as a plain number, not as a place to jump to: 0 suppresses the 3D
    // view and the head-up display for this frame, anything else draws them.
    return static_cast<uint32_t>(jump_block(ctx, kEditDrawValueTable, state));
}

// The edit mode's status lines over the view.
void draw_edit_lines(CpuContext& ctx, uint32_t here, uint32_t buffer1, uint32_t buffer2) {
    auto line = [&](uint32_t text, int32_t x, int32_t y, uint32_t align) {
        draw_text(ctx, here, 0, text, x, y, kWhite, 0, align);
    };
    // The signed division rounds toward zero, so -20 gives -1, where an arithmetic shift by four
    // would give -2.
    auto sixteenth = [&](uint32_t at) { return static_cast<uint32_t>(read_i32(ctx, at) / 16); };
    uint32_t ex = read32(ctx, kEditX), ey = read32(ctx, kEditY);
    wsprintf(ctx, here, {buffer1, kEditCellLineFormat, ex, ey, ex, ey, sixteenth(kCameraPosition),
                         sixteenth(kCameraPosition + 4), sixteenth(kCameraPosition + 8), read32(ctx, 0x511af8),
                         read32(ctx, 0x511afc)});
    line(buffer1, 10, 445, kAlignLeft);
    enter_in_place(ctx, 0x419a60);  // mission_map_width, performed in place
    uint32_t width = read32(ctx, kMapWidthWord);
    enter_in_place(ctx, 0x419a50);  // mission_map_height, performed in place
    uint32_t height = read32(ctx, kMapHeightWord);
    enter_in_place(ctx, 0x43b150);  // progress_address, performed in place
    wsprintf(ctx, here, {buffer1, kMapLineFormat, width, height, kProgress, turn_counter(ctx)});
    line(buffer1, 10, 460, kAlignLeft);
    // terrain_type answers the terrain's record, whose name follows its class, move cost and third byte: the line
    // shows that name.
    uint32_t terrain = call_cdecl_at(ctx, kTerrainType, here, {read8(ctx, kCommandByte)});
    // The local variable does not hide the namespace of the same name: before :: the compiler
    // looks only for namespaces and types. A null record gets the fixed text instead.
    if (terrain != 0) wsprintf(ctx, here, {buffer1, kTerrainFormat, terrain + terrain::kName});
    else copy_text_cut(ctx, buffer1, kNoTerrainText, kTextBufferSize);
    uint32_t value = call_cdecl_at(ctx, kEngineGuardedCallB, here, {read32(ctx, kEngineBufferWord)});
    // buffer1 still holds the terrain line and is an argument here, hence the second buffer.
    wsprintf(ctx, here, {buffer2, kToolLineFormat, buffer1, kCommandText, value});
    line(buffer2, 10, kViewY + 20, kAlignLeft);
    call_cdecl_at(ctx, kMsglogDrawLine, here,
                  {font_slot(ctx, here, 0), 10, kViewY + 30, kLightGrey, 0, 0, 0, kAlignLeft});
    line(kEditHelpA, 630, 455, kAlignRight);
    line(kEditHelpB, 630, 470, kAlignRight);
}

}  // namespace

// int __cdecl screen3_main(int draw): one frame; with draw 0 the 3D view and the head-up display stay as they
// are. Returns 1.
GUEST_FUNCTION(0x41a980, screen3_main) {
    uint32_t draw = arg(ctx, 0);
    // One guest allocation cut into two halves; the helpers share them, so each has to draw its
    // text before the next one formats into the same half.
    GuestLocals buffers(ctx, 2 * kTextBufferSize);
    uint32_t buffer1 = buffers.at, buffer2 = buffers.at + kTextBufferSize;

    call_cdecl_at(ctx, kLimitFrameRate, here, {10, 30});
    // The surface address and the pitch are fetched anew each frame, and all drawing that uses
    // them lies before kDisplayEnd.
    uint32_t surface = call_cdecl_at(ctx, kDisplayBegin, here);
    enter_in_place(ctx, 0x461e60);  // display_value_9c, performed in place
    uint32_t pitch = read32(ctx, kDisplayPitchWord);
    uint32_t picture = read32(ctx, kPicture);
    uint32_t picture_pixels = read32(ctx, tracked_record(picture) + 4);
    uint32_t picture_pitch = read32(ctx, tracked_record(picture) + 20);
    bool editing = edit_mode(ctx);
    if (editing) draw = edit_frame_start(ctx, here, draw);

    // The edit mode renders the scene onto the display surface.
    bool scene_in_picture = call_cdecl_at(ctx, kOptionsValueF8, here) == 1 && !editing;
    // The picture keeps its last view, so this path renders only on request. With draw 0 the
    // request stays pending until a frame that does draw.
    if (draw != 0 && scene_in_picture && read32(ctx, kRedraw) != 0) {
        call_cdecl_at(ctx, kSceneFrameStep, here,
                      {picture_pixels, picture_pitch, kViewX, kViewY, kViewW, kViewH, 1, 1});
        write32(ctx, kRedraw, 0);
    }
    draw_background(ctx, here, scene_in_picture, surface, pitch);
    // Rendering straight to the surface has no kept copy to fall back on, so it ignores kRedraw
    // and runs on every frame with draw set.
    if (draw != 0 && !scene_in_picture)
        call_cdecl_at(ctx, kSceneFrameStep, here, {surface, pitch, kViewX, kViewY, kViewW, kViewH, 1, 1});
    if (draw != 0 && read32(ctx, kHudOff) == 0)
        call_cdecl_at(ctx, kHudDraw, here,
                      {surface, pitch, 0, kViewX, kViewY, kViewW, kViewH, read32(ctx, kPickX), read32(ctx, kPickY),
                       font_slot(ctx, here, 0), 1});

    clip_whole_screen(ctx);
    // draw_edit_lines and draw_frame_rate rely on this target for font 0 and do not set it
    // themselves.
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font_slot(ctx, here, 0), surface, pitch});
    if (editing) draw_edit_lines(ctx, here, buffer1, buffer2);
    if (read32(ctx, kRateShown) != 0) draw_frame_rate(ctx, here, buffer1);
    // At turn 0 or below the timer is skipped too, so such a frame cannot raise kTimeUp.
    if (read_i32(ctx, kShownTurn) > 0) draw_turn_and_timer(ctx, here, surface, pitch, buffer1);
    if (game_kind(ctx) == 2) draw_text_entry(ctx, here, surface, pitch, buffer1, buffer2);

    call_cdecl_at(ctx, kScreen3StatusPanel, here);
    call_cdecl_at(ctx, kOptionsDrawB, here, {surface, pitch});
    call_cdecl_at(ctx, kOptionsDrawA, here, {surface, pitch, font_slot(ctx, here, 0)});
    call_cdecl_at(ctx, kMisuiDrawInfoText, here, {surface, pitch, font_slot(ctx, here, 0)});
    call_cdecl_at(ctx, kHudDrawInfoText, here, {surface, pitch, font_slot(ctx, here, 0)});
    call_cdecl_at(ctx, kHudRadarDraw, here, {surface, pitch});
    call_cdecl_at(ctx, kTextPageShow, here, {surface, pitch, 1});
    // The cursor comes after the panels so that it lies over them; its target is set each time
    // because the surface address is this frame's own.
    if (read32(ctx, kCursorOff) == 0) {
        enter_in_place(ctx, kCursorSetTargetFn);  // performed in place
        write32(ctx, kCursorTargetPixels, surface);
        write32(ctx, kCursorTargetPitch, pitch);
        call_cdecl_at(ctx, kCursorDraw, here);
    }
    // The notice is drawn after the cursor and covers it where they overlap. It is either a text
    // page or the goals list, which starts at y 100 with 47 rows per side: 100, 147, 194 and 241.
    if (call_cdecl_at(ctx, kMisauxGetD4, here) != 0) {
        if (call_cdecl_at(ctx, kProgressCheckC, here) != 0) {
            enter_in_place(ctx, 0x43b150);  // progress_address, performed in place
            // A failed read is reported but does not end the frame: the page is still shown and
            // the surface still released and presented.
            if (call_cdecl_at(ctx, kTextPagesReadD, here, {kProgress, 100, 100, 387, 199, 1, 65, 48}) == 0)
                report(ctx, here, {});
            call_cdecl_at(ctx, kTextPageShow, here, {surface, pitch, 0});
            call_cdecl_at(ctx, kTextPageSelect, here);
        } else if (call_cdecl_at(ctx, kMissionGoalsDraw, here, {surface, pitch, 100, 100}) == 0) {
            report(ctx, here, {});
        }
    }
    // The surface is released before it is presented, so anything drawn through its address
    // belongs above this line.
    call_cdecl_at(ctx, kDisplayEnd, here);
    call_cdecl_at(ctx, kDisplayPresent, here, {0, 1});
    if (game_kind(ctx) == 2) call_cdecl_at(ctx, kTextinputDrawPanel, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission_screen
