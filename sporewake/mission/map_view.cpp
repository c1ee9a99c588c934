// The unit screen's map view: a marker on every placed map object, frames on up to two chosen cells, and the
// object kind's name beside those cells.
#include "cpu/registration.h"
#include "sporewake/mission/hud_draw.h"

namespace sporewake::mission {

using namespace recomp;

namespace {

constexpr uint8_t kPlacedMark = 3;
constexpr uint32_t kViewSet = 2, kMarkerFrame = 7, kNoFrame = 0xFFFFFFFFu;
constexpr uint32_t kLabelFormat = 0x4c12b4, kLabelSize = 512;
constexpr uint32_t kLabelDx = 15, kLabelDy = 4, kLabelColour = 0xffbd, kLabelShadow = 0x632c;

// The frames of the first and second chosen cell by object kind.
struct KindFrames {
    uint32_t first, second;
};
// The ranges include both ends, and the kinds between them (0, 9, 25 to 49, 130 to 209, 218 and
// up) get no frame. Kind 60 gives 9 as the first chosen cell and 8 as the second; kind 30 falls
// through to kNoFrame.
KindFrames frames_of(uint8_t kind) {
    if (kind >= 1 && kind <= 8) return {15, 14};
    if (kind >= 10 && kind <= 24) return {12, 11};
    if (kind >= 50 && kind <= 129) return {9, 8};
    if (kind >= 210 && kind <= 217) return {15, 14};
    return {kNoFrame, kNoFrame};
}

// The cell stores its position in bytes while column and row are full 32-bit values, so a
// coordinate above 255, such as 0xFFFFFFFF, matches no cell.
bool is_cell(const CpuContext& ctx, uint32_t cell, uint32_t column, uint32_t row) {
    return read8(ctx, cell + cell::kColumn) == column && read8(ctx, cell + cell::kRow) == row;
}

}  // namespace

// int __cdecl map_view_draw(pixels, pitch, x1, y1, x2, y2, unused, left, top, width, height)
GUEST_FUNCTION(0x418f40, map_view_draw) {
    // Three passes over the same cells keep the layers in order: markers first, then the frames of
    // the chosen cells, then the names on top. A failure in any pass returns 0 and leaves in the
    // pixels what was drawn before it.
    HudFrame frame;
    frame.pixels = arg(ctx, 0);
    frame.pitch = arg(ctx, 1);
    uint32_t x1 = arg(ctx, 2), y1 = arg(ctx, 3), x2 = arg(ctx, 4), y2 = arg(ctx, 5);
    frame.left = arg(ctx, 7);
    frame.top = arg(ctx, 8);
    frame.width = arg(ctx, 9);
    frame.height = arg(ctx, 10);
    call_cdecl_at(ctx, kClipSetXywh, here, {frame.left, frame.top, frame.width, frame.height});

    uint32_t cells = read32(ctx, kMapCells);
    // Signed, so a zero or negative count skips all three passes and the function still answers 1.
    int32_t count = read_i32(ctx, kMapCellCount);
    auto object_of = [&](uint32_t cell) { return call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell + cell::kObject)}); };
    // Answers the cell's address, or 0 when its mark byte is not kPlacedMark; each pass takes 0 as
    // "skip this cell".
    auto placed = [&](int32_t i) {
        uint32_t cell = cells + kCellSize * static_cast<uint32_t>(i);
        return read8(ctx, cell + cell::kMark) == kPlacedMark ? cell : 0;
    };

    for (int32_t i = 0; i < count; ++i) {
        uint32_t cell = placed(i);
        if (cell == 0) continue;
        uint32_t object = object_of(cell);
        if (object == 0) {
            mission_report(ctx, here, static_cast<uint32_t>(i));
            return return_cdecl(ctx, 0);
        }
        Projection at = project(ctx, here, object + kObjectX);
        use_colours_of(ctx, here, kViewSet);
        draw_frame(ctx, here, frame, kViewSet, kMarkerFrame, at);
    }

    for (int32_t i = 0; i < count; ++i) {
        uint32_t cell = placed(i);
        if (cell == 0) continue;
        KindFrames kf = frames_of(read8(ctx, cell + cell::kKind));
        // Both choices are tested separately: when they name the same cell, it gets both frames,
        // the second drawn after the first.
        for (int chosen = 0; chosen < 2; ++chosen) {
            if (!(chosen == 0 ? is_cell(ctx, cell, x1, y1) : is_cell(ctx, cell, x2, y2))) continue;
            uint32_t f = chosen == 0 ? kf.first : kf.second;
            use_colours_of(ctx, here, kViewSet);
            if (f == kNoFrame) continue;
            uint32_t object = object_of(cell);
            if (object == 0) {
                mission_report(ctx, here, static_cast<uint32_t>(i));
                return return_cdecl(ctx, 0);
            }
            draw_frame(ctx, here, frame, kViewSet, f, project(ctx, here, object + kObjectX));
        }
    }

    for (int32_t i = 0; i < count; ++i) {
        uint32_t cell = placed(i);
        if (cell == 0) continue;
        uint32_t object = object_of(cell);
        if (object == 0) {
            mission_report(ctx, here, static_cast<uint32_t>(i));
            return return_cdecl(ctx, 0);
        }
        Projection at = project(ctx, here, object + kObjectX);
        if (!is_cell(ctx, cell, x1, y1) && !is_cell(ctx, cell, x2, y2)) continue;
        uint32_t font = call_cdecl_at(ctx, kFontGet, here, {0});
        call_cdecl_at(ctx, kFontSetTarget, here, {font, frame.pixels, read32(ctx, kDisplayPitch)});
        uint32_t name = call_cdecl_at(ctx, kStrtabGet, here, {read8(ctx, cell + cell::kKind)});
        GuestLocals label(ctx, kLabelSize);
        // The label is formatted only when it surely fits its buffer.
        uint32_t room = bounded_length(ctx, kLabelFormat, kLabelSize) + (name != 0 ? bounded_length(ctx, name, kLabelSize) : 8);
        // An empty text stands ready, so a label too long to format is drawn as nothing rather
        // than as leftover bytes.
        write8(ctx, label.at, 0);
        // The strict comparison leaves a byte for the NUL: lengths adding up to 511 are formatted,
        // 512 are not. A name without a NUL in its first 512 bytes counts as 512 and is refused.
        if (room < kLabelSize) call_crt(ctx, kSprintfSlot, here, {label.at, kLabelFormat, name});
        font = call_cdecl_at(ctx, kFontGet, here, {0});
        // The projected point is relative to the frame. With left 100 and at.x 20 the text starts
        // at 135; a negative at.x wraps in the unsigned sum and still comes out right, -5 giving
        // 110.
        call_cdecl_at(ctx, kFontDrawText, here,
                      {font, label.at, frame.left + static_cast<uint32_t>(at.x) + kLabelDx,
                       frame.top + static_cast<uint32_t>(at.y) + kLabelDy, 0, kLabelColour, kLabelShadow, 0, 0, 0});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission
