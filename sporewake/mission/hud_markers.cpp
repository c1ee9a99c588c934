// The map overlay's sprite markers: the frames of a cell and the unit on it, and the nine order direction markers
// around the unit being given an order.
#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/mission/hud_draw.h"

namespace sporewake::mission {

using namespace recomp;

namespace {

// Chooses and draws the sprites for one cell, and the ring of direction markers for an order.
// draw_cell_markers fills four slots from the cell's mark, the cursor and the unit, with later
// steps overriding earlier ones; the primary slot is drawn before the unit is looked up, the
// others at the end. In the far view the unit becomes a dot, drawn at once and not through the
// slots. draw_order_markers places nine markers, picks a plain, highlighted or blocked frame for
// them, and blinks the blocked ones.
constexpr int32_t kNone = -1;
constexpr uint32_t kPrimarySet = 1, kUnitSet = 0, kDotSet = 2, kOrderSet = 3;
constexpr uint8_t kMarkSiteA = 10, kMarkBlinkFirst = 30, kMarkBlinkLast = 73, kMarkFarBlinkFirst = 80,
                  kMarkFarBlinkLast = 94, kLastSwitchedMark = 100;
constexpr int32_t kCursorFrame = 48, kSecondaryBlink = 51, kSecondaryBlinkOff = 52, kStateFrame = 49,
                  kCountdownFrame = 50, kSelectedFrame = 54, kPrimaryBlocked = 20, kStrengthCap = 15,
                  kStrengthCapFrom = 16;
constexpr int32_t kFarKindFirst = 80, kFarKindLast = 89, kFarKindFrameBase = 63;
constexpr uint32_t kNoSideDot = 4, kBlinkFrame = 5, kOtherUnitFrame = 6;
constexpr uint8_t kNoSide = 0xff, kUnitState1 = 1, kUnitSelected = 5;

// The effect of each block of the mark switch, in block order.
enum class MarkAction { primary17_on_site, primary17, marker_on_site, marker, secondary, primary, nothing };
// For the two marker actions the frame here is unused, because the cell supplies its own frame
// number.
struct MarkCase {
    MarkAction action;
    int32_t frame;
};
// The order must match blocks::kMarkBlocks, as the position found there selects the case.
constexpr MarkCase kMarkCases[blocks::kMarkTargetEntries] = {
    {MarkAction::primary17_on_site, 17}, {MarkAction::primary17, 17}, {MarkAction::marker_on_site, 0},
    {MarkAction::marker, 0},             {MarkAction::secondary, 51}, {MarkAction::secondary, 43},
    {MarkAction::secondary, 44},         {MarkAction::secondary, 45}, {MarkAction::secondary, 46},
    {MarkAction::secondary, 47},         {MarkAction::primary, 20},   {MarkAction::primary, 21},
    {MarkAction::primary, 19},           {MarkAction::primary, 18},   {MarkAction::secondary, 17},
    {MarkAction::nothing, 0}};

// Two separate blink sources: this one reads a counter that is not changed here, the next one
// follows the number of hud_draw calls.
bool blink_100ms(const CpuContext& ctx) { return (read8(ctx, kBlinkCounter) & 1) != 0; }
bool blink_frame(const CpuContext& ctx) { return (read8(ctx, kHudFrameCounter) & 1) != 0; }

// Primary belongs to the primary sprite set, the other three to the unit set. kNone leaves a slot
// undrawn; 0 is a real frame number.
struct Slots {
    int32_t primary = kNone, secondary = kNone, cursor = kNone, extra = kNone;
};

// Two steps lead from mark to case: the byte at mark - 1 gives a target entry, and that entry's
// address gives the case. The mark must be 1 to 100, because 0 would read before the byte table;
// the caller checks this.
void apply_mark(const CpuContext& ctx, const HudFrame& frame, uint32_t cell, uint8_t mark, Slots& s) {
    uint32_t index = read8(ctx, blocks::kMarkIndexTable + (mark - 1u));
    if (index >= blocks::kMarkTargetEntries) fail("the mark switch's byte table at 0x418ea8 leads past its 16 targets");
    const MarkCase& c = kMarkCases[blocks::block_of(ctx, blocks::kMarkTargets, index, blocks::kMarkBlocks,
                                                    blocks::kMarkTargetEntries)];
    int32_t marker = read8(ctx, cell + cell::kMarkerFrame);
    switch (c.action) {
        case MarkAction::primary17_on_site: if (frame.cursor_on_site) s.primary = c.frame; break;
        case MarkAction::primary17: s.primary = c.frame; break;
        case MarkAction::marker_on_site: if (frame.cursor_on_site) s.primary = marker; break;
        case MarkAction::marker: s.primary = marker; break;
        case MarkAction::secondary: s.secondary = c.frame; break;
        case MarkAction::primary: s.primary = c.frame; break;
        case MarkAction::nothing: break;
    }
}

// Frames stop at 15: strength 9 gives frame 9, and 16 or 200 gives 15.
int32_t strength_frame(uint8_t strength) { return strength >= kStrengthCapFrom ? kStrengthCap : strength; }

}  // namespace

bool draw_cell_markers(CpuContext& ctx, uint32_t return_to, const HudFrame& frame, uint32_t cell,
                       const Projection& at) {
    // The order of the steps below matters. The mark fills slots first, the cursor may then hide
    // the primary, and the unit's state may replace the secondary and cursor frames.
    Slots s;
    uint8_t mark = read8(ctx, cell + cell::kMark);
    uint32_t id = read16(ctx, cell + cell::kEntity);
    if (frame.show_cell_marks && mark >= 1 && mark <= kLastSwitchedMark) apply_mark(ctx, frame, cell, mark, s);

    bool on_cursor = read8(ctx, cell + cell::kColumn) == static_cast<uint32_t>(frame.cursor_column) &&
                     read8(ctx, cell + cell::kRow) == static_cast<uint32_t>(frame.cursor_row);
    if (on_cursor) {
        if (mark == kMarkSiteA || (mark >= kMarkBlinkFirst && mark <= kMarkBlinkLast)) {
            s.cursor = kCursorFrame;
            // On odd ticks the primary frame is dropped while the cursor frame stays, so the mark
            // under the cursor flashes.
            if (blink_100ms(ctx)) s.primary = kNone;
        } else if (id != kNoId) {
            // A unit that cannot be found gets no cursor frame here.
            uint32_t entity = call_cdecl_at(ctx, kEntityById, return_to, {id});
            if (entity != 0 && read8(ctx, entity + unit::kByte79) == 0) s.cursor = kCursorFrame;
        }
    }
    bool far_view = frame.camera_height >= kFarViewHeight;
    int32_t kind = read8(ctx, cell + cell::kKind);
    // Kinds 80 to 89 map to frames 17 to 26 of the unit set: kind 85 gives 85 - 63 = 22.
    if (far_view && kind >= kFarKindFirst && kind <= kFarKindLast) s.extra = kind - kFarKindFrameBase;

    if (s.primary != kNone) {
        use_colours_of(ctx, return_to, kPrimarySet);
        draw_frame(ctx, return_to, frame, kPrimarySet, static_cast<uint32_t>(s.primary), at);
    }
    if (id != kNoId) {
        uint32_t entity = call_cdecl_at(ctx, kEntityById, return_to, {id});
        // A cell that names a missing entity, or one with strength 0, ends the whole overlay:
        // false makes hud_draw return 0. The primary frame has been drawn by then.
        if (entity == 0 || read8(ctx, entity + unit::kStrength) == 0) {
            mission_report(ctx, return_to, id);
            return false;
        }
        uint8_t strength = read8(ctx, entity + unit::kStrength);
        if (far_view) {
            uint8_t kind79 = read8(ctx, entity + unit::kByte79);
            uint8_t side = read8(ctx, entity + unit::kSide);
            if (kind79 == 0) {
                int32_t dot = kNone;
                // Side 0xff gets dot 4 and sides 0 to 3 go through the jump table. Sides 4 to 254
                // get no dot, which also keeps them from reading past the table's four entries.
                if (side == kNoSide)
                    dot = kNoSideDot;
                else if (side < blocks::kSideDotEntries)
                    dot = static_cast<int32_t>(blocks::block_of(ctx, blocks::kSideDotTable, side, blocks::kSideDotBlocks,
                                                                blocks::kSideDotEntries));
                if (dot != kNone) {
                    use_colours_of(ctx, return_to, kDotSet);
                    draw_frame(ctx, return_to, frame, kDotSet, static_cast<uint32_t>(dot), at);
                }
            } else if (kind79 == 1) {
                use_colours_of(ctx, return_to, kDotSet);
                uint32_t set = hud_set(ctx, kDotSet);
                // Frame 6 is placed with the anchors of dot 4, so draw_frame, which would use
                // frame 6's own anchors, cannot be used here.
                uint32_t x = frame.left + static_cast<uint32_t>(at.x - anchor_x(ctx, set, kNoSideDot));
                uint32_t y = frame.top + static_cast<uint32_t>(at.y - anchor_y(ctx, set, kNoSideDot));
                draw_frame_at(ctx, return_to, set, kOtherUnitFrame, frame.pixels, frame.pitch, x, y);
            }
            // Comes after the dot, so the blink frame lies on top of it on odd overlay frames.
            if (mark >= kMarkFarBlinkFirst && mark <= kMarkFarBlinkLast && blink_frame(ctx)) {
                use_colours_of(ctx, return_to, kDotSet);
                draw_frame(ctx, return_to, frame, kDotSet, kBlinkFrame, at);
            }
        } else {
            // A unit can cover several cells; this keeps its strength and state frames to the one
            // cell stored in the unit.
            bool own_cell = read8(ctx, entity + unit::kColumn) == read8(ctx, cell + cell::kColumn) &&
                            read8(ctx, entity + unit::kRow) == read8(ctx, cell + cell::kRow);
            if (read8(ctx, entity + unit::kSide) == read8(ctx, kCurrentSide) && s.primary != kPrimaryBlocked &&
                own_cell) {
                if (read8(ctx, entity + unit::kPoints) != 0) {
                    // Frame 51 from the mark alternates with 52. On odd ticks 51 stays and the
                    // strength moves to the extra slot, drawn over it; on even ticks 52 shows
                    // without the strength.
                    if (s.secondary == kSecondaryBlink) {
                        if (!blink_100ms(ctx))
                            s.secondary = kSecondaryBlinkOff;
                        else
                            s.extra = strength_frame(strength);
                    } else {
                        // Replaces a secondary frame set by the mark, such as 43 to 47, so a unit
                        // with points left shows its strength instead.
                        s.secondary = strength_frame(strength);
                    }
                }
                // These two override both the strength and the mark's secondary frame, and byte 65
                // wins over byte 64. A strength already put in the extra slot remains.
                if (read8(ctx, entity + unit::kByte65) == kUnitState1)
                    s.secondary = kStateFrame;
                else if (read8(ctx, entity + unit::kByte64) != 0)
                    s.secondary = kCountdownFrame;
            }
            // Stands outside the side and own-cell test, and replaces the cursor frame 48 if that
            // was set.
            if (read8(ctx, entity + unit::kByte65) == kUnitSelected) s.cursor = kSelectedFrame;
        }
    }
    // Returning here leaves the current colour table as it is when there is nothing to draw from
    // the unit set.
    if (s.secondary == kNone && s.cursor == kNone && s.extra == kNone) return true;
    use_colours_of(ctx, return_to, kUnitSet);
    // The list order is the stacking order: secondary lowest, then cursor, then extra on top.
    for (int32_t f : {s.secondary, s.cursor, s.extra})
        if (f != kNone) draw_frame(ctx, return_to, frame, kUnitSet, static_cast<uint32_t>(f), at);
    return true;
}

namespace {

// Markers 0 to 7 are the directions and 8 is the centre. Frames come in groups by shape: the shape
// itself is plain, plus 6 is highlighted, plus 12 is blocked. Shape 3 thus uses frames 3, 9 and
// 15.
constexpr uint32_t kDirections = 8, kCentre = 8, kCentreShape = 5, kHighlighted = 6, kBlocked = 12;
constexpr uint32_t kReach = 600, kLimitInset = 9, kLimitOutset = 4, kNearDistance = 21;
constexpr uint8_t kBlockingKindFirst = 10, kBlockingKindLast = 70, kBlockingByte16 = 2;

// Whether the neighbour of (column, row) in direction d holds something that blocks an order there.
bool direction_blocked(CpuContext& ctx, uint32_t return_to, uint32_t d, uint32_t column, uint32_t row) {
    GuestLocals to(ctx, 8);
    // A step that the map function refuses counts as not blocked, so that direction keeps its
    // normal marker.
    if (call_cdecl_at(ctx, kMapStepInDirection, return_to, {d, column, row, to.at, to.at + 4, 1}) == 0) return false;
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, return_to, {read32(ctx, to.at), read32(ctx, to.at + 4)});
    if (cell == 0) {
        mission_report(ctx, return_to, d);  // drawn as not blocked
        return false;
    }
    uint8_t kind = read8(ctx, cell + cell::kKind);
    // One of three conditions is enough: a kind from 10 to 70, an entity of whatever side on the
    // cell, or a value of 2 in byte 16.
    return (kind >= kBlockingKindFirst && kind <= kBlockingKindLast) || read16(ctx, cell + cell::kEntity) != kNoId ||
           read8(ctx, cell + cell::kByte16) == kBlockingByte16;
}

}  // namespace

void draw_order_markers(CpuContext& ctx, uint32_t return_to, const HudFrame& frame) {
    uint32_t column = read32(ctx, kOrderUnitColumn), row = read32(ctx, kOrderUnitRow);
    // One colour table serves the whole function, as the draws below all use the order set.
    use_colours_of(ctx, return_to, kOrderSet);
    uint32_t set = hud_set(ctx, kOrderSet);

    uint32_t nearest = 0, distance = 0;
    {
        GuestLocals out(ctx, 8);
        // The mouse position is made relative to the view corner first. The call fills in the
        // nearest marker's index and its distance, which are copied out before the block ends the
        // guest locals.
        call_cdecl_at(ctx, kOrderMarkerNearest, return_to,
                      {read32(ctx, kMouseX) - frame.left, read32(ctx, kMouseY) - frame.top, kReach, kReach, out.at,
                       out.at + 4});
        nearest = read32(ctx, out.at);
        distance = read32(ctx, out.at + 4);
    }
    auto marker = [](uint32_t d) { return kOrderMarkers + kOrderMarkerSize * d + kObjectX; };
    Projection centre = project(ctx, return_to, marker(kCentre));
    draw_frame(ctx, return_to, frame, kOrderSet, kCentreShape, centre);

    const uint32_t right_limit = frame.left + frame.width - kLimitInset;
    const uint32_t bottom_limit = frame.top + frame.height - kLimitInset;
    const uint32_t left_limit = frame.left - kLimitOutset, top_limit = frame.top - kLimitOutset;
    // Read once, so the nine markers share the same blink phase within a frame.
    const bool blink = blink_100ms(ctx);
    for (uint32_t d = 0; d <= kDirections; ++d) {
        // The jump table covers just the eight directions, so the centre gets its shape directly
        // and is not tested for being blocked.
        uint32_t shape = d < kDirections ? blocks::block_of(ctx, blocks::kShapeTable, d, blocks::kShapeBlocks, 5)
                                         : kCentreShape;
        bool blocked = shape != kCentreShape && direction_blocked(ctx, return_to, d, column, row);
        Projection at = project(ctx, return_to, marker(d));
        // The highlighted frame's anchors serve for the plain and blocked frames too, so a marker
        // does not shift when its frame changes.
        uint32_t x = frame.left + static_cast<uint32_t>(at.x - anchor_x(ctx, set, shape + kHighlighted));
        uint32_t y = frame.top + static_cast<uint32_t>(at.y - anchor_y(ctx, set, shape + kHighlighted));
        if (x > right_limit)
            x = right_limit;
        else if (x < left_limit)
            x = left_limit;
        if (y > bottom_limit)
            y = bottom_limit;
        else if (static_cast<int32_t>(y) < static_cast<int32_t>(top_limit))
            y = top_limit;

        int32_t f = kNone;
        // The nearest marker is highlighted, and blinks just when it is blocked and the distance
        // is below 21. At distance 10 a blocked one shows on odd ticks and vanishes on even ones;
        // at 30 it stays lit.
        if (d == nearest)
            f = (distance >= kNearDistance || !blocked || blink) ? static_cast<int32_t>(shape + kHighlighted) : kNone;
        else if (!blocked)
            f = static_cast<int32_t>(shape);
        else if (blink)
            f = static_cast<int32_t>(shape + kBlocked);
        if (f != kNone) draw_frame_at(ctx, return_to, set, static_cast<uint32_t>(f), frame.pixels, frame.pitch, x, y);
    }
}

}  // namespace sporewake::mission
