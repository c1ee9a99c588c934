// The moving views of the unit screen's frame: the group page's unit model, picture and hints, the model scene,
// and the map page's 3D view with its pick and markers.
#include "sporewake/unit_screen/frame_parts.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// The unit model: its turn per frame and the engine's camera and square for it.
constexpr int32_t kModelTurnStep = -20;
// With kModelLookZ, this puts the eye at (0, -6000, 5000) looking at (0, 0, 300), so the model has
// to stand near the origin to be in the picture.
constexpr uint32_t kModelEyeY = static_cast<uint32_t>(-6000), kModelEyeZ = 5000, kModelLookZ = 300;
constexpr uint32_t kModelX = 90, kModelY = 130, kModelSize = 200;
// The unit picture's centre and its blit's last value.
constexpr int32_t kPictureCentreX = 500, kPictureCentreY = 200;
constexpr uint32_t kPictureKey = 255;
// The hints: their first string, the box and text colours and measures.
constexpr uint32_t kFirstHintString = 160, kHintColour = 0xff19, kHintShadow = 0x62ca;
constexpr int32_t kHintRightEdge = 640, kHintMargin = 4, kHintBoxHeight = 15, kHintBoxRise = 17, kHintTextRise = 5;
constexpr uint32_t kHintBufferSize = 1024;  // wsprintfA stores at most this much
// The map view's pick area and the object pick's values.
constexpr int32_t kPickLeft = 64, kPickRight = 583, kPickTop = 56, kPickBottom = 363;
constexpr uint32_t kPickA = 1500, kPickB = 1500, kPickC = 1;
constexpr uint32_t kObjectCellX = 68, kObjectCellY = 69;
constexpr uint32_t kNoCell = 255;
constexpr uint32_t kFullSizeScene = 2;

// The turn comes from a frame counter kept in the screen state, so the model advances by one step
// per drawn frame, not by elapsed time.
void unit_model(CpuContext& ctx, uint32_t here, const Frame& frame) {
    uint32_t object = read32(ctx, S::model_object);
    int32_t turn = read_i32(ctx, S::model_turn);
    call_game(ctx, kLimitFrameRate, here, {10, 25});
    // The angle is the whole product, not an increment: counter 0 gives 0, counter 3 gives -60.
    // The counter must therefore persist between frames.
    call_game(ctx, kTableAApplyD, here, {object, 0, 0, static_cast<uint32_t>(kModelTurnStep * turn)});
    write32(ctx, S::model_turn, static_cast<uint32_t>(turn + 1));
    call_game(ctx, kCameraSet, here, {0, kModelEyeY, kModelEyeZ, 0, 0, kModelLookZ});
    call_game(ctx, kEngineBufferOp, here,
              {frame.pixels, frame.pitch, kModelX, kModelY, kModelSize, kModelSize, kModelSize});
    call_game(ctx, kSceneFromTablesC, here, {object});
    call_game(ctx, kEngineDrawFrame, here, {0});
}

// Draws one frame of the animated picture and advances it. The stored counter runs at twice the
// picture's frame number, so each picture frame is shown for two calls.
void unit_picture(CpuContext& ctx, uint32_t here, const Frame& frame) {
    call_game(ctx, kBlitSetColourTable, here, {tracked_block(ctx, read32(ctx, S::picture_colours))});
    call_game(ctx, kClipSetXywh, here, {0, 0, kScreenW, kScreenH});
    uint32_t set = tracked_block(ctx, read32(ctx, S::picture_handle));
    int32_t counter = read_i32(ctx, S::picture_frame);
    uint32_t shown = static_cast<uint32_t>(counter / 2);
    int32_t width = static_cast<int32_t>(call_game(ctx, kSpriteFrameX, here, {shown, set}));
    int32_t height = static_cast<int32_t>(call_game(ctx, kSpriteFrameY, here, {shown, set}));
    // The blit wants the address of the top left pixel, so half the size is taken off the centre.
    // A 120 x 80 frame starts at column 440, row 160; taking each frame's own size keeps frames of
    // different sizes centred.
    uint32_t at = frame.pixels + frame.pitch * static_cast<uint32_t>(kPictureCentreY - height / 2) +
                  frame.bytes_per_pixel * static_cast<uint32_t>(kPictureCentreX - width / 2);
    call_game(ctx, kSpriteDrawClippedB, here, {set, shown, at, frame.pitch, 0, 0, kPictureKey});
    counter += 1;
    // With 5 frames the counter runs 0 to 9; at 10 the half equals the count and it starts again
    // at 0. The test is for equality, so whoever loads another picture must leave the counter
    // below twice its frame count.
    if (static_cast<uint32_t>(counter / 2) == call_game(ctx, kSpriteSetCount, here, {set})) counter = 0;
    write32(ctx, S::picture_frame, static_cast<uint32_t>(counter));
}

// The hint is drawn straight into the frame and stored nowhere, so it vanishes with the next panel
// copy once the mouse leaves the area.
void hint(CpuContext& ctx, uint32_t here, const Frame& frame) {
    int32_t x = read_i32(ctx, kMouseX), y = read_i32(ctx, kMouseY);
    int32_t n = hint_at(x, y);
    if (n < 0) return;
    uint32_t font0 = font(ctx, here, 0);
    call_game(ctx, kBitmapFontSetTarget, here, {font0, frame.pixels, frame.pitch});
    call_game(ctx, kClipSetXywh, here, {0, 0, kScreenW, kScreenH});
    // One guest allocation serves both needs: the text in the first 1024 bytes, and the word that
    // receives its width in the 4 bytes after them.
    GuestLocals locals(ctx, kHintBufferSize + 4);
    uint32_t text = locals.at, width_word = locals.at + kHintBufferSize;
    uint32_t string = call_game(ctx, kStrtabGet, here, {kFirstHintString + static_cast<uint32_t>(n)});
    call_crt(ctx, kWsprintfASlot, here, {text, kOneTextFormat, string});
    write32(ctx, width_word, 0);
    call_game(ctx, kBitmapFontLayoutText, here, {font0, text, width_word});
    int32_t width = read_i32(ctx, width_word);
    // Only x is moved to keep the hint on the screen: at x 600 with width 100 the sum is 704, so x
    // becomes 536 and the box covers 534 to 637. No check is needed at the top, since no hint area
    // reaches above y 56 and the box rises 17.
    if (x + width + kHintMargin > kHintRightEdge) x = kHintRightEdge - kHintMargin - width;
    call_game(ctx, kImageDarkenRect, here,
              {frame.pixels, frame.pitch, static_cast<uint32_t>(x - 2), static_cast<uint32_t>(y - kHintBoxRise),
               static_cast<uint32_t>(width + kHintMargin), kHintBoxHeight});
    call_game(ctx, kBitmapFontDrawText, here,
              {font0, text, static_cast<uint32_t>(x), static_cast<uint32_t>(y - kHintTextRise), 0, kHintColour,
               kHintShadow, 0, 0, 0});
}

// The viewport of the scene in a picture of the given pitch.
uint32_t viewport_at(CpuContext& ctx, uint32_t pixels, uint32_t pitch, uint32_t bytes_per_pixel) {
    return pixels + bytes_per_pixel * read32(ctx, S::scene_x) + pitch * read32(ctx, S::scene_y);
}
void clear_viewport(CpuContext& ctx, uint32_t here, const Frame& frame) {
    // The width is passed in bytes and the height in rows, which is why only scene_w is multiplied
    // by the pixel size.
    call_game(ctx, kFillRectWords, here,
              {viewport_at(ctx, frame.pixels, frame.pitch, frame.bytes_per_pixel), 0, frame.pitch,
               frame.bytes_per_pixel * read32(ctx, S::scene_w), read32(ctx, S::scene_h)});
}

// Hover and selection both reach the map drawing as cell coordinates, with 255 in both places for
// no cell. The bytes at selected_cell count only while selected is not kNone.
void map_markers(CpuContext& ctx, uint32_t here, const Frame& frame) {
    uint32_t cell = read32(ctx, S::hover_cell);
    uint32_t hover_x = cell == 0 ? kNoCell : read8(ctx, cell + kCellX);
    uint32_t hover_y = cell == 0 ? kNoCell : read8(ctx, cell + kCellY);
    bool none = read32(ctx, S::selected) == kNone;
    uint32_t selected_x = none ? kNoCell : read8(ctx, S::selected_cell);
    uint32_t selected_y = none ? kNoCell : read8(ctx, S::selected_cell + 1);
    call_game(ctx, kMapViewDraw, here,
              {frame.pixels, frame.pitch, hover_x, hover_y, selected_x, selected_y, font(ctx, here, 0), kViewX, kViewY,
               kViewW, kViewH});
}

void pick_under_mouse(CpuContext& ctx, uint32_t here) {
    int32_t x = read_i32(ctx, kMouseX), y = read_i32(ctx, kMouseY);
    // Left and top are exclusive, right and bottom inclusive: x 65 to 583 and y 57 to 363 are
    // picked. Outside them the hover is cleared, so map_markers gets 255 for it.
    if (x <= kPickLeft || x > kPickRight || y <= kPickTop || y > kPickBottom) {
        write32(ctx, S::hover_cell, 0);
        return;
    }
    GuestLocals word(ctx, 4);
    uint32_t object = call_game(ctx, kRecordsTransformB, here,
                                {static_cast<uint32_t>(x) - kViewX, static_cast<uint32_t>(y) - kViewY, kPickA, kPickB,
                                 kPickC, word.at});
    // A pick that hits no object leaves hover_cell as it was; only leaving the pick area clears
    // it.
    if (object != 0)
        write32(ctx, S::hover_cell,
                call_game(ctx, kMapCellAt, here, {read8(ctx, object + kObjectCellX), read8(ctx, object + kObjectCellY)}));
}

}  // namespace

// Answers 0 to 13, which hint adds to its first string number, or -1 where there is no hint.
int32_t hint_at(int32_t x, int32_t y) {
    struct Area {
        int32_t n, left, right, top, bottom;  // left < x <= right, top < y < bottom
    };
    static constexpr Area kAreas[] = {
        {6, 66, 581, 55, 79},     {7, 405, 566, 93, 363},   {8, 63, 130, 90, 151},   {9, 63, 171, 272, 352},
        {10, 172, 231, 272, 348}, {11, 238, 269, 278, 325}, {12, 270, 313, 278, 360}, {13, 70, 329, 150, 277},
    };
    int32_t n = -1;
    // A column of six areas, each 42 high: y 106 to 146 gives 0, y 147 gives 1 and y 342 gives 5.
    if (x >= 336 && x <= 372 && y > 105 && y <= 342) n = (y - 105) / 42;
    // The loop doesn't stop at the first match, so the last matching entry wins and the table's
    // order matters. The point (100, 274) lies in areas 9 and 13 and answers 13.
    for (const Area& a : kAreas)
        if (x > a.left && x <= a.right && y > a.top && y < a.bottom) n = a.n;
    return n;
}

// The panel copy must come first because the rest is drawn over it, and the hint last so that it
// lies above model and picture.
void draw_unit_view(CpuContext& ctx, uint32_t here, const Frame& frame) {
    call_game(ctx, kPanelCopyRect, here);
    if (read32(ctx, S::model_shown) != 0) unit_model(ctx, here, frame);
    if (read32(ctx, S::picture_hidden) == 0 && read32(ctx, S::picture_handle) != kNone)
        unit_picture(ctx, here, frame);
    hint(ctx, here, frame);
}

// Answers true when the running scene has ended; screen2_redraw then sends the main window a left
// button press after presenting the frame. With no scene active it shows the panel and answers
// false.
bool draw_scene_view(CpuContext& ctx, uint32_t here, const Frame& frame) {
    if (call_game(ctx, kModelSceneActive, here) == 0) {
        call_game(ctx, kPanelCopyRect, here);
        return false;
    }
    if (call_game(ctx, kOptionsValueFc, here) == kFullSizeScene) {
        if (read32(ctx, S::scene_keep) == 0) clear_viewport(ctx, here, frame);
        // On the 3dfx path a held display lock is released around the scene's frame. The flag
        // remembers that, so the lock is taken again only if it was given up here, and
        // screen2_redraw's own kDisplayEnd still has a lock to end.
        bool unlocked = call_game(ctx, kDisplayMode, here) == k3dfxPath && call_game(ctx, kDisplayLocked, here) != 0;
        if (unlocked) call_game(ctx, kDisplayEnd, here);
        bool ended = call_game(ctx, kModelSceneFrame, here, {frame.pixels}) == 0;
        if (unlocked) call_game(ctx, kDisplayBegin, here);
        return ended;
    }
    clear_viewport(ctx, here, frame);
    bool ended = call_game(ctx, kModelSceneFrame, here, {frame.pixels}) == 0;
    uint32_t panel = call_game(ctx, kPanelTextBuffer, here);
    uint32_t panel_pitch = call_game(ctx, kPanelValueA60, here);
    // The scene's top left quarter in the frame is doubled into the panel: for a 400 x 300
    // viewport, 200 x 150 pixels fill it. The panel copy must follow, as it brings the enlarged
    // picture back to the frame.
    call_game(ctx, kScaleRect2x, here,
              {viewport_at(ctx, frame.pixels, frame.pitch, frame.bytes_per_pixel),
               viewport_at(ctx, panel, panel_pitch, frame.bytes_per_pixel), frame.pitch, panel_pitch,
               frame.bytes_per_pixel * (read32(ctx, S::scene_w) / 2), read32(ctx, S::scene_h) / 2});
    call_game(ctx, kPanelCopyRect, here);
    return ended;
}

void draw_map_view(CpuContext& ctx, uint32_t here, const Frame& frame) {
    call_game(ctx, kPanelCopyRect, here);
    // Picking before the markers are drawn lets them show the cell under the mouse in this same
    // frame.
    pick_under_mouse(ctx, here);
    StringTableScope table(ctx, here, 1);
    // A value of 1 asks for one drawing moved by view_dx and view_dy, then falls back to 0 so the
    // move isn't applied twice. At 0 the scene is drawn unmoved, or, when the option reads 1, left
    // out with just the markers over the panel. Other values draw nothing more and are reset to 0.
    switch (read32(ctx, S::map_redraw)) {
        case 1:
            call_game(ctx, kSceneDraw, here,
                      {frame.pixels, frame.pitch, read32(ctx, S::view_dx), read32(ctx, S::view_dy)});
            map_markers(ctx, here, frame);
            write32(ctx, S::map_redraw, 0);
            break;
        case 0:
            if (call_game(ctx, kOptionsValueF8, here) != 1) {
                call_game(ctx, kLimitFrameRate, here, {10, 25});
                call_game(ctx, kSceneDraw, here, {frame.pixels, frame.pitch, 0, 0});
            }
            map_markers(ctx, here, frame);
            break;
        default:
            write32(ctx, S::map_redraw, 0);
            break;
    }
}

}  // namespace sporewake::unit
