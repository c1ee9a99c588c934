// The map overlay's drawing, shared by its cell walk, its labels, its markers and the unit screen's map view:
// the values of one hud_draw call and the placement of sprite frames.
#pragma once

#include <cstdint>

#include "sporewake/mission/mission_module.h"

namespace sporewake::mission {

// Which terrain case, mark action, side dot and order shape a block of the game's switch tables stands for: the
// tables hold the guest addresses of the blocks, and each block's address is fixed here.
namespace blocks {
// The label's terrain switch (0x418e3c, 11 entries, index terrain 0 to 10).
inline constexpr uint32_t kTerrainTable = 0x418e3c, kTerrainEntries = 11;
inline constexpr uint32_t kTerrainBlocks[11] = {0x41802f, 0x418039, 0x418043, 0x418052, 0x418063, 0x418074,
                                                0x418080, 0x418091, 0x4180a2, 0x4180ae, 0x4180bf};
// The mark switch: a byte table (0x418ea8, 100 entries, index mark - 1) into a table of 16 targets (0x418e68).
inline constexpr uint32_t kMarkIndexTable = 0x418ea8, kMarkIndexEntries = 100, kMarkTargets = 0x418e68,
                          kMarkTargetEntries = 16;
inline constexpr uint32_t kMarkBlocks[16] = {0x418254, 0x41825c, 0x418263, 0x41826b, 0x418274, 0x41827e,
                                             0x418288, 0x418292, 0x41829c, 0x4182a6, 0x4182b0, 0x4182b7,
                                             0x4182be, 0x4182c5, 0x4182cc, 0x4182da};
// The far-view side dot (0x418f0c, 4 entries, index side 0 to 3): frames 0 to 3.
inline constexpr uint32_t kSideDotTable = 0x418f0c, kSideDotEntries = 4;
inline constexpr uint32_t kSideDotBlocks[4] = {0x41852a, 0x41852e, 0x418535, 0x41853c};
// The order direction's shape (0x418f1c, 8 entries, index direction 0 to 7): shapes 0 to 4.
inline constexpr uint32_t kShapeTable = 0x418f1c, kShapeEntries = 8;
inline constexpr uint32_t kShapeBlocks[5] = {0x418b58, 0x418b5c, 0x418b63, 0x418b6a, 0x418b71};

// The position of the block that entry `index` of the table jumps to in `blocks`; a target outside them stops
// the run with a message naming the table.
uint32_t block_of(const recomp::CpuContext& ctx, uint32_t table, uint32_t index, const uint32_t* blocks,
                  uint32_t count);
}  // namespace blocks

// The values of one hud_draw call.
struct HudFrame {
    uint32_t pixels = 0, pitch = 0;
    uint8_t label_mode = 0;
    uint32_t left = 0, top = 0, width = 0, height = 0;
    int32_t cursor_column = -1, cursor_row = -1;
    uint32_t font = 0;
    bool show_cell_marks = false;
    bool cursor_on_site = false;
    bool markers_allowed = false;
    int32_t camera_height = 0;
};

inline constexpr int32_t kFarViewHeight = 96000;

// A point projected into the view.
struct Projection {
    int32_t x = 0, y = 0;
    bool visible = false;
};
// engine_transform_point of the world position at `position` (x, y, z).
Projection project(recomp::CpuContext& ctx, uint32_t return_to, uint32_t position);

// The sprite set and colour table of overlay record r.
uint32_t hud_set(const recomp::CpuContext& ctx, uint32_t record);
void use_colours_of(recomp::CpuContext& ctx, uint32_t return_to, uint32_t record);
// Frame f's anchors in a sprite set.
int32_t anchor_x(const recomp::CpuContext& ctx, uint32_t set, uint32_t frame);
int32_t anchor_y(const recomp::CpuContext& ctx, uint32_t set, uint32_t frame);
// sprite_draw_clipped of frame f with its top-left corner at (x, y).
void draw_frame_at(recomp::CpuContext& ctx, uint32_t return_to, uint32_t set, uint32_t frame, uint32_t pixels,
                   uint32_t pitch, uint32_t x, uint32_t y);
// Frame f of overlay record r placed by its anchors at the view corner plus the projected point.
void draw_frame(recomp::CpuContext& ctx, uint32_t return_to, const HudFrame& frame, uint32_t record, uint32_t f,
                const Projection& at);

// The cell's label (label modes other than 0).
void draw_cell_label(recomp::CpuContext& ctx, uint32_t return_to, const HudFrame& frame, uint32_t cell, uint32_t object,
                     const Projection& at);
// The index labels of the world table B records (label mode 3).
void draw_table_b_labels(recomp::CpuContext& ctx, uint32_t return_to, const HudFrame& frame);
// The cell's sprite markers; false when hud_draw must stop with 0.
bool draw_cell_markers(recomp::CpuContext& ctx, uint32_t return_to, const HudFrame& frame, uint32_t cell,
                       const Projection& at);
// The nine order direction markers around the unit being given an order.
void draw_order_markers(recomp::CpuContext& ctx, uint32_t return_to, const HudFrame& frame);

}  // namespace sporewake::mission
