// The map overlay over a 3D view of the mission map: its set-up, the walk over the cells that hold a placed
// object, the debug labels, and the placement of sprite frames that the markers and the map view share.
#include <cstdio>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/mission/hud_draw.h"

namespace sporewake::mission {

using namespace recomp;

namespace {

// Draws one pass of the map overlay: hud_draw collects its arguments into a HudFrame, settles
// which cell counts as the cursor, sets the clip rectangle and font target, and then visits the
// marked cells. Each visited cell is projected through its object's position and gets either a
// text label or sprite markers, depending on the label mode. Order markers come last, on top of
// the cells. The frame counter, raised once per call, drives the blinking, and block_of turns the
// game's jump tables into positions in arrays kept here.
constexpr uint8_t kMarkCursorSiteA = 10, kMarkCursorSiteB = 60, kMarkNoCursorMove = 35, kMarkBlink = 2;

// The label texts and formats (game data) and colours.
constexpr uint32_t kDefaultLabel = 0x4c18b4, kHighTerrainLabel = 0x4c1890, kNumberFormat = 0x4c11cc;
struct TerrainCase {
    uint16_t colour;
    uint32_t text;  // 0: the default text stays
};
// Entries stand in the order of blocks::kTerrainBlocks, since block_of's result is the index.
// Reordering one array without the other would give terrains the wrong colour and text.
constexpr TerrainCase kTerrainCases[blocks::kTerrainEntries] = {
    {0x8c60, 0},        {0xb5b6, 0},        {0xc800, 0x4c18b0}, {0x94a0, 0x4c18ac},
    {0x0320, 0x4c18a8}, {0x001f, 0x4c18a4}, {0x664c, 0x4c18a0}, {0x0640, 0x4bfb18},
    {0x0019, 0x4c189c}, {0xce59, 0x4c1898}, {0xce59, 0x4c1894}};
constexpr uint16_t kLabelColour = 0xce59, kBlinkOn = 0xffff, kBlinkOff = 0x0000, kCursorColour = 0xffe0,
                   kTableBColour = 0x9cd3, kTableBShadow = 0x2965;
constexpr uint32_t kLabelSize = 256, kNumberRoom = 12;
constexpr int32_t kHeightStep = 160;
constexpr uint32_t kCentred = 1, kLeftAligned = 0;
constexpr uint8_t kLabelKind = 1, kLabelHeight = 2, kLabelTableB = 3, kLabelEntity = 4;

// A text formatted without values into the label, when it fits; else the label stays.
void format_text(CpuContext& ctx, uint32_t return_to, uint32_t label, uint32_t text) {
    // The limit is strict so that the terminating zero also fits: a text of 255 characters is
    // formatted, one of 256 is not.
    if (bounded_length(ctx, text, kLabelSize) < kLabelSize) call_crt(ctx, kWsprintfASlot, return_to, {label, text});
}
// A number formatted with the number format into the label, when it fits.
void format_number(CpuContext& ctx, uint32_t return_to, uint32_t slot, uint32_t label, uint32_t value) {
    // The format's length plus 12 characters for the number must stay below 256, so a format of up
    // to 243 characters is accepted.
    if (bounded_length(ctx, kNumberFormat, kLabelSize) + kNumberRoom < kLabelSize)
        call_crt(ctx, slot, return_to, {label, kNumberFormat, value});
}

void draw_text(CpuContext& ctx, uint32_t return_to, const HudFrame& frame, uint32_t text, const Projection& at,
               uint16_t colour, uint16_t shadow, uint32_t alignment) {
    call_cdecl_at(ctx, kFontDrawText, return_to,
                  {frame.font, text, static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y), 0, colour, shadow, 0, 0,
                   alignment});
}

// The cell's bytes are compared with the cursor widened to 32 bits, so a cursor of -1 becomes
// 0xffffffff and matches no cell.
bool is_cursor_cell(const CpuContext& ctx, const HudFrame& frame, uint32_t cell) {
    return read8(ctx, cell + cell::kColumn) == static_cast<uint32_t>(frame.cursor_column) &&
           read8(ctx, cell + cell::kRow) == static_cast<uint32_t>(frame.cursor_row);
}

}  // namespace

namespace blocks {
// Looks up the jump address of an entry and returns its position among the known blocks. Several
// entries may share a block, as the eight order directions do with five shapes. The caller must
// keep index within the table, because it is not compared with count, which is the length of
// blocks.
uint32_t block_of(const CpuContext& ctx, uint32_t table, uint32_t index, const uint32_t* blocks, uint32_t count) {
    uint32_t target = read32(ctx, table + 4 * index);
    for (uint32_t i = 0; i < count; ++i)
        if (blocks[i] == target) return i;
    char message[96];
    std::snprintf(message, sizeof message, "the switch table at 0x%06x jumps to 0x%08x, none of its blocks", table,
                  target);
    fail(message);
}
}  // namespace blocks

// The low 16 bits of the answer decide visibility. Both coordinates are copied out before the
// guest locals end, whether or not the point is visible, so callers that care must test the flag.
Projection project(CpuContext& ctx, uint32_t return_to, uint32_t position) {
    Projection p;
    GuestLocals out(ctx, 8);
    uint32_t answer = call_cdecl_at(ctx, kTransformPoint, return_to, {position, out.at});
    p.x = read_i32(ctx, out.at);
    p.y = read_i32(ctx, out.at + 4);
    p.visible = (answer & 0xffff) != 0;
    return p;
}

uint32_t hud_set(const CpuContext& ctx, uint32_t record) {
    return tracked_block(ctx, read32(ctx, hud_sprite_handle(record)));
}
void use_colours_of(CpuContext& ctx, uint32_t return_to, uint32_t record) {
    call_cdecl_at(ctx, kBlitSetColourTable, return_to, {tracked_block(ctx, read32(ctx, hud_colour_handle(record)))});
}
// The frame table is found through an offset stored in the set, relative to the set's own start.
static uint32_t frame_record(const CpuContext& ctx, uint32_t set, uint32_t frame) {
    return set + read32(ctx, set + kSpriteFrames) + kFrameRecordSize * frame;
}
int32_t anchor_x(const CpuContext& ctx, uint32_t set, uint32_t frame) {
    return read_i32(ctx, frame_record(ctx, set, frame) + kFrameAnchorX);
}
int32_t anchor_y(const CpuContext& ctx, uint32_t set, uint32_t frame) {
    return read_i32(ctx, frame_record(ctx, set, frame) + kFrameAnchorY);
}
void draw_frame_at(CpuContext& ctx, uint32_t return_to, uint32_t set, uint32_t frame, uint32_t pixels,
                   uint32_t pitch, uint32_t x, uint32_t y) {
    call_cdecl_at(ctx, kSpriteDrawClipped, return_to, {set, frame & 0xff, pixels, pitch, x, y});
}
// Subtracting the anchor puts the frame's anchor point, not its corner, on the projected point.
// With left 100, at.x 50 and anchor 8, x is 142. The sums are unsigned and wrap, so a result left
// of zero, such as 0 + (5 - 8), arrives as the 32-bit pattern of -3.
void draw_frame(CpuContext& ctx, uint32_t return_to, const HudFrame& frame, uint32_t record, uint32_t f,
                const Projection& at) {
    uint32_t set = hud_set(ctx, record);
    uint32_t x = frame.left + static_cast<uint32_t>(at.x - anchor_x(ctx, set, f));
    uint32_t y = frame.top + static_cast<uint32_t>(at.y - anchor_y(ctx, set, f));
    draw_frame_at(ctx, return_to, set, f, frame.pixels, frame.pitch, x, y);
}

// The text is built in layers: the default, then the terrain's text, then the value the label mode
// asks for. The colour is settled likewise, with the terrain first, the blink over it and the
// cursor over both.
void draw_cell_label(CpuContext& ctx, uint32_t return_to, const HudFrame& frame, uint32_t cell, uint32_t object,
                     const Projection& at) {
    GuestLocals label(ctx, kLabelSize);
    copy_text_cut(ctx, label.at, kDefaultLabel, kLabelSize);
    uint16_t colour = kLabelColour;
    uint32_t terrain = read8(ctx, cell + cell::kTerrain);
    uint32_t terrain_text = kHighTerrainLabel;
    // Terrain 11 and above has no entry in the jump table; it keeps the high-terrain text and the
    // plain label colour set above.
    if (terrain < blocks::kTerrainEntries) {
        const TerrainCase& c = kTerrainCases[blocks::block_of(ctx, blocks::kTerrainTable, terrain,
                                                              blocks::kTerrainBlocks, blocks::kTerrainEntries)];
        colour = c.colour;
        terrain_text = c.text;
    }
    if (terrain_text != 0) format_text(ctx, return_to, label.at, terrain_text);

    switch (frame.label_mode) {
        case kLabelKind:
            if (uint32_t kind = read8(ctx, cell + cell::kKind); kind != 0)
                format_number(ctx, return_to, kWsprintfASlot, label.at, kind);
            else
                copy_text_cut(ctx, label.at, kDefaultLabel, kLabelSize);
            break;
        case kLabelHeight:
            // Signed division cuts toward zero: a height of 800 shows 5, and -100 shows 0.
            format_number(ctx, return_to, kWsprintfASlot, label.at,
                          static_cast<uint32_t>(read_i32(ctx, object + kObjectZ) / kHeightStep));
            break;
        case kLabelEntity:
            if (uint32_t id = read16(ctx, cell + cell::kEntity); id != kNoId)
                format_number(ctx, return_to, kWsprintfASlot, label.at, id);
            else
                copy_text_cut(ctx, label.at, kDefaultLabel, kLabelSize);
            break;
        // Other modes, kLabelTableB among them, keep the terrain text on the cells.
        default: break;
    }
    if (read8(ctx, cell + cell::kMark) == kMarkBlink)
        colour = (read8(ctx, kHudFrameCounter) & 1) != 0 ? kBlinkOn : kBlinkOff;
    if (is_cursor_cell(ctx, frame, cell)) colour = kCursorColour;
    draw_text(ctx, return_to, frame, label.at, at, colour, 0, kCentred);
}

void draw_table_b_labels(CpuContext& ctx, uint32_t return_to, const HudFrame& frame) {
    uint32_t record = call_cdecl_at(ctx, kTableBGet, return_to, {0});
    int32_t count = read_i32(ctx, kTableBCount);
    GuestLocals label(ctx, kLabelSize);
    // The label is the record's index, not a running count of visible ones: if record 1 is hidden,
    // the labels go from 0 to 2. The record pointer advances in the loop header so that the
    // continue below cannot leave it behind.
    for (int32_t i = 0; i < count; ++i, record += 66) {
        Projection at = project(ctx, return_to, record + kObjectX);
        if (!at.visible) continue;
        // Emptied first, so that a number format that does not fit leaves an empty label and not
        // the previous record's number.
        write8(ctx, label.at, 0);
        format_number(ctx, return_to, kSprintfSlot, label.at, static_cast<uint32_t>(i));
        draw_text(ctx, return_to, frame, label.at, at, kTableBColour, kTableBShadow, kLeftAligned);
    }
}

// int __cdecl hud_draw(pixels, pitch, label_mode, left, top, width, height, cursor column, cursor row, font,
// show_cell_marks): 1 when the overlay was drawn whole, 0 when it stopped at a failed lookup.
GUEST_FUNCTION(0x417e70, hud_draw) {
    HudFrame frame;
    frame.pixels = arg(ctx, 0);
    frame.pitch = arg(ctx, 1);
    frame.label_mode = low8(arg(ctx, 2));
    frame.left = arg(ctx, 3);
    frame.top = arg(ctx, 4);
    frame.width = arg(ctx, 5);
    frame.height = arg(ctx, 6);
    frame.cursor_column = arg_i32(ctx, 7);
    frame.cursor_row = arg_i32(ctx, 8);
    frame.font = arg(ctx, 9);
    frame.show_cell_marks = arg(ctx, 10) != 0;

    // The byte wraps from 255 to 0, which keeps odd and even alternating, and the blinking uses
    // just that lowest bit.
    write8(ctx, kHudFrameCounter, static_cast<uint8_t>(read8(ctx, kHudFrameCounter) + 1));
    frame.camera_height = read_i32(ctx, kCameraZ);
    frame.markers_allowed = frame.camera_height >= 0;

    uint32_t cursor = call_cdecl_at(ctx, kMapCellAt, here,
                                    {static_cast<uint32_t>(frame.cursor_column), static_cast<uint32_t>(frame.cursor_row)});
    if (cursor != 0) {
        uint8_t mark = read8(ctx, cursor + cell::kMark);
        // On these two marks the cursor stays where it is, even if an entity stands there; the
        // flag lets the marker code show its on-site frames.
        if (mark == kMarkCursorSiteA || mark == kMarkCursorSiteB) {
            frame.cursor_on_site = true;
        } else if (uint32_t id = read16(ctx, cursor + cell::kEntity); id != kNoId) {
            // A unit covering several cells is marked on its own cell; a failed lookup leaves the cursor.
            uint32_t entity = call_cdecl_at(ctx, kEntityById, here, {id});
            if (entity != 0 && mark != kMarkNoCursorMove) {
                int32_t column = read8(ctx, entity + unit::kColumn), row = read8(ctx, entity + unit::kRow);
                if (column != frame.cursor_column || row != frame.cursor_row) {
                    frame.cursor_column = column;
                    frame.cursor_row = row;
                }
            }
        }
    }
    // Clip rectangle and font target have to be set before the walk, as the draw calls below do
    // not pass them.
    call_cdecl_at(ctx, kClipSetXywh, here, {frame.left, frame.top, frame.width, frame.height});
    call_cdecl_at(ctx, kFontSetTarget, here, {frame.font, frame.pixels, frame.pitch});

    uint32_t cells = read32(ctx, kMapCells);
    int32_t count = read_i32(ctx, kMapCellCount);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t cell = cells + kCellSize * static_cast<uint32_t>(i);
        if (read8(ctx, cell + cell::kMark) == 0) continue;
        uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell + cell::kObject)});
        // Cells handled earlier in the walk stay drawn, while the later cells, the table B labels
        // and the order markers are left out.
        if (object == 0) {
            mission_report(ctx, here, static_cast<uint32_t>(i));
            return return_cdecl(ctx, 0);
        }
        Projection at = project(ctx, here, object + kObjectX);
        if (frame.label_mode != 0) {
            // Labels and cell markers exclude each other. Markers also give way while order
            // markers are shown, when the camera is below height 0, and for points that are not
            // visible.
            draw_cell_label(ctx, here, frame, cell, object, at);
        } else if (frame.markers_allowed && read32(ctx, kOrderMarkersShown) == 0 && at.visible) {
            if (!draw_cell_markers(ctx, here, frame, cell, at)) return return_cdecl(ctx, 0);
        }
    }
    if (frame.label_mode == kLabelTableB) draw_table_b_labels(ctx, here, frame);
    if (read32(ctx, kOrderMarkersShown) != 0) draw_order_markers(ctx, here, frame);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission
