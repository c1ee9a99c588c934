// The unit panel: its start and release, the selection and its accessors, the six order buttons (codes, hit test
// by pointer and by key, availability, pictures, hover highlight), the button press, the info line and the
// selected unit's text.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_view/unit_panel_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

constexpr uint32_t kSpritesFile = 0x4cca40, kPaletteFile = 0x4cca04;
constexpr uint32_t kResourceDirectory = 4, kPictureDirectory = 0;

// Code to grid cell: 8 blocks indexed by code - 1.
constexpr uint32_t kCellTable = 0x4738c4, kCellNoButton = 0x4738c1;
struct CellBlock {
    uint32_t block;
    int32_t column, row;
};
constexpr CellBlock kCellBlocks[] = {{0x473825, 0, 0}, {0x47383f, 0, 1}, {0x473859, 1, 0},
                                     {0x473873, 1, 1}, {0x47388d, 2, 0}, {0x4738a7, 2, 1}};

// Code to availability rule: 8 blocks indexed by code - 1.
constexpr uint32_t kRuleTable = 0x47275c, kRuleNone = 0x472755;
enum class Rule { can_act, reserve, ahead, not_acted, def67_limit, cell_ahead };
struct RuleBlock {
    uint32_t block;
    int32_t frame;
    Rule rule;
};
constexpr RuleBlock kRuleBlocks[] = {{0x4725d9, 2, Rule::can_act},   {0x4725f4, 8, Rule::reserve},
                                     {0x47261c, 4, Rule::ahead},     {0x472641, 10, Rule::not_acted},
                                     {0x472670, 6, Rule::def67_limit}, {0x47268b, 12, Rule::cell_ahead}};

// Key to code: a byte per key 'D'..'W' picks one of 7 blocks.
constexpr uint32_t kKeyIndex = 0x4737f0, kKeyBlocks = 0x4737d4, kKeyBlockCount = 7;
constexpr uint8_t kFirstKey = 'D', kLastKey = 'W';
struct CodeBlock {
    uint32_t block, code;
};
constexpr CodeBlock kKeyCodes[] = {{0x47375a, 1}, {0x473761, 2}, {0x473768, 5}, {0x47376f, 7},
                                   {0x473776, 8}, {0x47377d, 3}, {0x473784, 0}};

// Code to info text: 8 blocks indexed by code - 1; a block not listed draws nothing.
constexpr uint32_t kInfoTable = 0x4720f8;
constexpr CodeBlock kInfoStrings[] = {{0x472065, 40}, {0x472069, 41}, {0x47206d, 42},
                                      {0x472071, 43}, {0x472075, 44}, {0x472079, 45}};
constexpr uint32_t kInfoBufferSize = 128;

constexpr uint32_t kFirstCode = 1, kCodeCount = 8;
constexpr int32_t kUnavailable = -1;

[[noreturn]] void unknown_block(uint32_t table, uint32_t block) {
    fail("the unit panel's table at " + hex8(table) + " jumps to an unknown block " + hex8(block));
}

uint32_t table_block(CpuContext& ctx, uint32_t table, uint32_t code) {
    return read32(ctx, table + 4 * (code - kFirstCode));
}
bool valid_code(uint32_t code) { return code - kFirstCode < kCodeCount; }

int32_t hit_col(const CpuContext& ctx) { return read_i32(ctx, kHitCol); }
int32_t hit_row(const CpuContext& ctx) { return read_i32(ctx, kHitRow); }
void set_hit(CpuContext& ctx, int32_t column, int32_t row, int32_t frame) {
    write32(ctx, kHitCol, u32(column));
    write32(ctx, kHitRow, u32(row));
    write32(ctx, kHitFrame, u32(frame));
}

void draw_button(CpuContext& ctx, uint32_t here, int32_t column, int32_t row, uint32_t frame) {
    call_cdecl_at(ctx, kSpriteDrawClipped, here,
                  {tracked_block(ctx, kPanelSprites), frame & 0xff, read32(ctx, kPanelTarget),
                   read32(ctx, kPanelPitch), u32(kGridX + kGridColumnWidth * column),
                   u32(kGridY + kGridRowHeight * row)});
}

// The press and hover sounds: pan by the pointer, then play; a failure of either is reported.
void play_panned(CpuContext& ctx, uint32_t here, uint32_t sample_word) {
    uint32_t sample = read32(ctx, sample_word);
    if (call_cdecl_at(ctx, kSoundSamplePan, here, {1, sample, sound_pan(ctx)}) == 0) report(ctx, here, {});
    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {sample, 0}) == 0) report(ctx, here, {});
}

// The frame-12 rule's look at the cell ahead of the unit.
bool cell_ahead_qualifies(CpuContext& ctx, uint32_t here, uint32_t unit) {
    GuestLocals cell(ctx, 8);
    uint32_t cx = cell.at, cy = cell.at + 4;
    bool available = call_cdecl_at(ctx, kEntityCellEnterCheck, here, {selected_id(ctx), cx, cy}) != kNone;
    uint32_t direction = read8(ctx, unit + entity::kDirection);
    if (call_cdecl_at(ctx, kMapStepInDirection, here,
                      {direction, read8(ctx, unit + entity::kX), read8(ctx, unit + entity::kY), cx, cy, 1}) == 0)
        return available;
    uint32_t x = read32(ctx, cx), y = read32(ctx, cy);
    if (call_cdecl_at(ctx, kEntityRuleG, here, {x, y, direction}) != 0) available = true;
    if (call_cdecl_at(ctx, kEntityCellUsable, here, {unit, x, y}) != 0) available = true;
    if (call_cdecl_at(ctx, kMapCellKind16Is2, here, {unit, x, y}) != 0) available = true;
    return available;
}

bool rule_holds(CpuContext& ctx, uint32_t here, Rule rule, uint32_t unit) {
    uint32_t points = read8(ctx, unit + entity::kPoints);
    auto type_byte = [&] {
        return read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, unit + entity::kType) + kEntityTypeByte79);
    };
    switch (rule) {
        case Rule::can_act: return call_cdecl_at(ctx, kEntityCanActDef67, here, {unit}) != 0;
        case Rule::reserve: {
            uint32_t reserve = read8(ctx, unit + entity::kReserve);
            return reserve >= 1 && reserve <= 254 && points != 0;
        }
        case Rule::ahead: return call_cdecl_at(ctx, kEntityCellAheadCheck, here, {unit}) != 0 && points != 0;
        case Rule::not_acted: return read8(ctx, unit + entity::kActionState) == 0 && type_byte() != 3;
        case Rule::def67_limit: return call_cdecl_at(ctx, kEntityDef67LimitCheck, here, {unit}) != 0;
        case Rule::cell_ahead: return type_byte() != 3 && points != 0 && cell_ahead_qualifies(ctx, here, unit);
    }
    return false;
}

}  // namespace

// int __cdecl misui_init(view x, y, width, height, panel enable, target pixels, pitch, font, strip handle,
// hover, press, menu samples): 1, or 0 when the button pictures or their palette cannot be loaded.
GUEST_FUNCTION(0x4710e0, misui_init) {
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kResourceDirectory, kSpritesFile});
    if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, kPanelSprites}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    path = call_cdecl_at(ctx, kDataPathFmt, here, {kPictureDirectory, kPaletteFile});
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, kPanelPalette, 0, 255}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kColourTableBuild, here, {kPanelPalette, kPanelColours, read32(ctx, kDisplayFormatWord)});
    constexpr uint32_t kStores[] = {kPanelViewX, kPanelViewY,  kPanelViewW,  kPanelViewH,   kPanelEnabled,
                                    kPanelTarget, kPanelPitch, kPanelFont,   kStripHandle,  kSampleHover,
                                    kSamplePress, kSampleMenu};
    for (uint32_t i = 0; i < std::size(kStores); ++i) write32(ctx, kStores[i], arg(ctx, i));
    set_hit(ctx, -1, -1, -1);
    for (uint32_t word : {kPanelLitCol, kPanelLitRow, kPanelLitFrame}) write32(ctx, word, kNone);
    write32(ctx, kInfoCode, 0);
    write8(ctx, kMenuNear, 0);
    call_cdecl_at(ctx, kMisuiClearSelection, here);
    write16(ctx, kNextId, kNoEntity);
    return_cdecl(ctx, 1);
}

// void __cdecl misui_panel_disable(void)
GUEST_FUNCTION(0x471230, misui_panel_disable) {
    write32(ctx, kPanelEnabled, 0);
    return_cdecl(ctx, 0);
}

// int __cdecl misui_release(void): both blocks are freed; a refused free is reported.
GUEST_FUNCTION(0x471240, misui_release) {
    for (uint32_t handle : {kPanelSprites, kPanelColours})
        if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, handle)}) == 0) report(ctx, here, {});
    return_cdecl(ctx, 1);
}

// int __cdecl misui_clear_selection(void): no unit, no clicked cell, no menu.
GUEST_FUNCTION(0x4712a0, misui_clear_selection) {
    write16(ctx, kSelectedUnit, kNoEntity);
    for (uint32_t word : {kClickX, kClickY, kSelectedX, kSelectedY}) write32(ctx, word, kNone);
    write32(ctx, kMenuMode, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl misui_key(char key): the button the key names, pressed.
GUEST_FUNCTION(0x4712d0, misui_key) {
    uint32_t key = arg(ctx, 0) & 0xff;
    write32(ctx, kAdvancePending, 0);
    if (turn_counter(ctx) == 0) return return_cdecl(ctx, 1);
    uint32_t code = call_cdecl_at(ctx, kMisuiButtonAt, here, {kNone, kNone, key});
    if (code == 0) return return_cdecl(ctx, 0);
    return_cdecl(ctx, call_cdecl_at(ctx, kMisuiButtonPress, here, {code}));
}

// int __cdecl misui_button_press(int code): the order of the button, the press sound, the panel redrawn, and the
// next unit when the selected one has no points left.
GUEST_FUNCTION(0x471310, misui_button_press) {
    uint32_t code = arg(ctx, 0);
    uint32_t done = call_cdecl_at(ctx, kUnitOrderButton, here, {read32(ctx, kSelectedX), read32(ctx, kSelectedY), code});
    bool next = false;
    if (done != 0) {
        if (lock_value(ctx) != 0) {
            uint32_t x = read32(ctx, kSelectedX), y = read32(ctx, kSelectedY);
            if (call_cdecl_at(ctx, kMapCellAt, here, {x & 0xff, y & 0xff}) == 0) {
                report(ctx, here, {});
                return return_cdecl(ctx, 1);
            }
            write32(ctx, kLockFree, 0);
            write32(ctx, kLockX, x);
            write32(ctx, kLockY, y);
        }
        play_panned(ctx, here, kSamplePress);
        next = !has_selection(ctx);
    }
    if (!next) {
        uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {selected_id(ctx)});
        if (unit == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        call_cdecl_at(ctx, kMisuiButtonAt, here, {mouse_x(ctx), mouse_y(ctx), kPointerKey});
        write32(ctx, kPanelLitFrame, kNone);
        call_cdecl_at(ctx, kMisuiPanelDraw, here);
        if (read8(ctx, unit + entity::kPoints) != 0) return return_cdecl(ctx, 1);
    }
    if (lock_value(ctx) != 0) {
        write32(ctx, kAdvancePending, 1);
        return return_cdecl(ctx, 1);
    }
    call_cdecl_at(ctx, kMisuiSelectNextUnit, here, {0});
    call_cdecl_at(ctx, kMissionViewReapply, here);
    return_cdecl(ctx, 1);
}

// int __cdecl misui_panel_mouse(void): the menu option or the button under the pointer followed.
GUEST_FUNCTION(0x471d10, misui_panel_mouse) {
    if (turn_counter(ctx) == 0 || read8(ctx, kRightButton) == 1) return return_cdecl(ctx, 1);
    uint32_t mode = read32(ctx, kMenuMode);
    if (mode >= 1 && mode <= 3) {
        GuestLocals found(ctx, 8);
        call_cdecl_at(ctx, kRecordsTransformA, here,
                      {mouse_x(ctx) - read32(ctx, kPanelViewX), mouse_y(ctx) - read32(ctx, kPanelViewY), 640, 480,
                       found.at, found.at + 4});
        uint32_t option = read32(ctx, found.at);
        if (option != read32(ctx, kMenuOption)) {
            if (call_cdecl_at(ctx, kSoundSamplePlay, here, {read32(ctx, kSampleHover), 0}) == 0) report(ctx, here, {});
            write32(ctx, kMenuOption, option);
        }
        return return_cdecl(ctx, 1);
    }
    call_cdecl_at(ctx, kMisuiButtonAt, here, {mouse_x(ctx), mouse_y(ctx), kPointerKey});
    if (read32(ctx, kPanelLitFrame) != read32(ctx, kHitFrame)) call_cdecl_at(ctx, kMisuiPanelHoverDraw, here);
    return_cdecl(ctx, 1);
}

// void __cdecl misui_get_selection(u16* id, int* x, int* y)
GUEST_FUNCTION(0x471f70, misui_get_selection) {
    write16(ctx, arg(ctx, 0), selected_id(ctx));
    write32(ctx, arg(ctx, 1), read32(ctx, kSelectedX));
    write32(ctx, arg(ctx, 2), read32(ctx, kSelectedY));
    return_cdecl(ctx, 0);
}

// void __cdecl misui_set_selection(u16 id, int x, int y)
GUEST_FUNCTION(0x471fa0, misui_set_selection) {
    write16(ctx, kSelectedUnit, static_cast<uint16_t>(arg(ctx, 0)));
    write32(ctx, kSelectedX, arg(ctx, 1));
    write32(ctx, kSelectedY, arg(ctx, 2));
    return_cdecl(ctx, 0);
}

// void __cdecl misui_draw_info_text(void* target, int pitch, int font): the name of the button under the pointer
// on the top line.
GUEST_FUNCTION(0x471fc0, misui_draw_info_text) {
    uint32_t target = arg(ctx, 0), pitch = arg(ctx, 1), font = arg(ctx, 2);
    int32_t x = read_i32(ctx, kMouseX), y = read_i32(ctx, kMouseY);
    if (x < 407 || x > 494 || y < 381 || y > 462) return return_cdecl(ctx, 0);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font, target, pitch});
    enter_in_place(ctx, 0x4710d0);  // strtab_current, performed in place
    uint32_t kept = read32(ctx, kStringTableWord);
    call_cdecl_at(ctx, kStrtabSelect, here, {3});
    uint32_t code = call_cdecl_at(ctx, kMisuiButtonCode, here, {u32(hit_col(ctx)), u32(hit_row(ctx))});
    if (valid_code(code)) {
        uint32_t block = table_block(ctx, kInfoTable, code);
        for (const CodeBlock& b : kInfoStrings) {
            if (b.block != block) continue;
            GuestLocals text(ctx, kInfoBufferSize);
            uint32_t source = call_cdecl_at(ctx, kStrtabGet, here, {b.code});
            write8(ctx, text.at, 0);
            if (source != 0) copy_text_cut(ctx, text.at, source, kInfoBufferSize);  // a missing string: empty line
            write32(ctx, kInfoCode, code);
            call_cdecl_at(ctx, kBitmapFontDrawText, here, {font, text.at, 60, 22, 0, 0xffff, 0x632c, 0, 0, 0});
            break;
        }
    }
    if (kept != kNone) call_cdecl_at(ctx, kStrtabSelect, here, {kept});
    return_cdecl(ctx, 0);
}

// int __cdecl misui_button_code(int column, int row): the code of the button in that grid cell, 0 for none.
GUEST_FUNCTION(0x472120, misui_button_code) {
    int32_t column = arg_i32(ctx, 0), row = arg_i32(ctx, 1);
    static constexpr uint32_t kCodes[2][3] = {{1, 2, 5}, {3, 7, 8}};
    uint32_t code = column >= 0 && column <= 2 && row >= 0 && row <= 1 ? kCodes[row][column] : 0;
    return_cdecl(ctx, code);
}

// void __cdecl misui_get_clicked_cell(int* x, int* y)
GUEST_FUNCTION(0x472180, misui_get_clicked_cell) {
    write32(ctx, arg(ctx, 0), read32(ctx, kClickX));
    write32(ctx, arg(ctx, 1), read32(ctx, kClickY));
    return_cdecl(ctx, 0);
}

// void __cdecl misui_panel_draw(void): the six buttons in their frames, then the highlight under the pointer.
GUEST_FUNCTION(0x472330, misui_panel_draw) {
    call_cdecl_at(ctx, kClipSetXywh, here, {0, 0, 640, 480});
    use_panel_colours(ctx);
    for (int32_t column = 0; column < 3; ++column)
        for (int32_t row = 0; row < 2; ++row) {
            int32_t frame = static_cast<int32_t>(call_cdecl_at(ctx, kMisuiButtonState, here, {u32(column), u32(row)}));
            draw_button(ctx, here, column, row, frame == kUnavailable ? 0 : u32(frame));
        }
    call_cdecl_at(ctx, kMisuiPanelMouse, here);
    return_cdecl(ctx, 0);
}

// void __cdecl misui_panel_hover_draw(void): the old highlight back in its normal frame, the new one lit with its
// sound.
GUEST_FUNCTION(0x4723e0, misui_panel_hover_draw) {
    if (read32(ctx, kPanelLitFrame) != kNone) {
        use_panel_colours(ctx);
        draw_button(ctx, here, read_i32(ctx, kPanelLitCol), read_i32(ctx, kPanelLitRow), read32(ctx, kPanelLitFrame));
    }
    write32(ctx, kPanelLitCol, read32(ctx, kHitCol));
    write32(ctx, kPanelLitRow, read32(ctx, kHitRow));
    write32(ctx, kPanelLitFrame, read32(ctx, kHitFrame));
    if (read32(ctx, kPanelLitFrame) != kNone) {
        draw_button(ctx, here, read_i32(ctx, kPanelLitCol), read_i32(ctx, kPanelLitRow), read32(ctx, kPanelLitFrame) + 1);
        play_panned(ctx, here, kSampleHover);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl misui_button_state(int column, int row): the button's frame (2..12), -1 when it is not available,
// 0 when the selected unit has no record.
GUEST_FUNCTION(0x472570, misui_button_state) {
    uint32_t column = arg(ctx, 0), row = arg(ctx, 1);
    if (!has_selection(ctx)) return return_cdecl(ctx, kNone);
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {selected_id(ctx)});
    if (unit == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t code = call_cdecl_at(ctx, kMisuiButtonCode, here, {column, row});
    if (!valid_code(code)) return return_cdecl(ctx, kNone);
    uint32_t block = table_block(ctx, kRuleTable, code);
    if (block == kRuleNone) return return_cdecl(ctx, kNone);
    for (const RuleBlock& r : kRuleBlocks)
        if (r.block == block) return return_cdecl(ctx, rule_holds(ctx, here, r.rule, unit) ? u32(r.frame) : kNone);
    unknown_block(kRuleTable, block);
}

// void __cdecl misui_panel_draw_empty(void): the six buttons as empty frames.
GUEST_FUNCTION(0x472c50, misui_panel_draw_empty) {
    use_panel_colours(ctx);
    for (int32_t column = 0; column < 3; ++column)
        for (int32_t row = 0; row < 2; ++row) draw_button(ctx, here, column, row, 0);
    return_cdecl(ctx, 0);
}

// int __cdecl misui_drop_selection(void): the selected unit is gone: empty panel, no selection, marks reset.
GUEST_FUNCTION(0x472cc0, misui_drop_selection) {
    if (read32(ctx, kPanelEnabled) != 0) {
        restore_unit_text_area(ctx, here);
        call_cdecl_at(ctx, kMisuiPanelDrawEmpty, here);
    }
    write16(ctx, kNextId, kNoEntity);
    write32(ctx, kNextX, kNone);
    write32(ctx, kNextY, kNone);
    write16(ctx, kSelectedUnit, kNoEntity);
    write32(ctx, kSelectedX, kNone);
    write32(ctx, kSelectedY, kNone);
    call_cdecl_at(ctx, kMapMarksReset, here);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl misui_button_at(int x, int y, char key): the code of the available button under the pointer (key
// '*') or named by the key, 0 for none; the hit cell and its frame are kept.
GUEST_FUNCTION(0x473680, misui_button_at) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    uint8_t key = static_cast<uint8_t>(arg(ctx, 2));
    if (!has_selection(ctx)) {
        set_hit(ctx, -1, -1, -1);
        return return_cdecl(ctx, 0);
    }
    if (key == kPointerKey) {
        if (x < 404 || x > 494 || y < 382 || y > 478) {
            set_hit(ctx, -1, -1, -1);
            return return_cdecl(ctx, 0);
        }
        int32_t column = (x - kGridX) / kGridColumnWidth, row = (y - kGridY) / kGridRowHeight;
        write32(ctx, kHitCol, u32(column));
        write32(ctx, kHitRow, u32(row));
        uint32_t frame = call_cdecl_at(ctx, kMisuiButtonState, here, {u32(column), u32(row)});
        write32(ctx, kHitFrame, frame);
        if (frame == kNone) return return_cdecl(ctx, 0);
        return return_cdecl(ctx, call_cdecl_at(ctx, kMisuiButtonCode, here, {u32(column), u32(row)}));
    }
    uint32_t code = 0;
    if (key >= kFirstKey && key <= kLastKey) {
        uint32_t index = read8(ctx, kKeyIndex + (key - kFirstKey));
        if (index >= kKeyBlockCount) fail("the unit panel's key index at " + hex8(kKeyIndex) + " is out of range");
        uint32_t block = read32(ctx, kKeyBlocks + 4 * index);
        bool known = false;
        for (const CodeBlock& b : kKeyCodes)
            if (b.block == block) {
                code = b.code;
                known = true;
            }
        if (!known) unknown_block(kKeyBlocks, block);
    }
    call_cdecl_at(ctx, kMisuiButtonCell, here, {code, kHitCol, kHitRow});
    uint32_t frame = call_cdecl_at(ctx, kMisuiButtonState, here, {read32(ctx, kHitCol), read32(ctx, kHitRow)});
    write32(ctx, kHitFrame, frame);
    return_cdecl(ctx, frame == kNone ? 0 : code);
}

// int __cdecl misui_button_cell(int code, int* column, int* row): 1 and the button's grid cell, 0 (nothing
// written) for a code without a button.
GUEST_FUNCTION(0x473810, misui_button_cell) {
    uint32_t code = arg(ctx, 0);
    if (!valid_code(code)) return return_cdecl(ctx, 0);
    uint32_t block = table_block(ctx, kCellTable, code);
    if (block == kCellNoButton) return return_cdecl(ctx, 0);
    for (const CellBlock& b : kCellBlocks)
        if (b.block == block) {
            write32(ctx, arg(ctx, 1), u32(b.column));
            write32(ctx, arg(ctx, 2), u32(b.row));
            return return_cdecl(ctx, 1);
        }
    unknown_block(kCellTable, block);
}

// int __cdecl misui_get_advance_pending(void)
GUEST_FUNCTION(0x473950, misui_get_advance_pending) { return_cdecl(ctx, read32(ctx, kAdvancePending)); }

// void __cdecl misui_draw_unit_text(void): the selected unit's description in the text box at (60, 415).
GUEST_FUNCTION(0x473960, misui_draw_unit_text) {
    if (read32(ctx, kPanelEnabled) == 0 || !has_selection(ctx)) return return_cdecl(ctx, 0);
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {selected_id(ctx)});
    if (unit == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    restore_unit_text_area(ctx, here);
    uint32_t font = read32(ctx, kPanelFont);
    call_cdecl_at(ctx, kTextDrawBlock, here,
                  {unit, read32(ctx, kPanelTarget), read32(ctx, kPanelPitch), 60, 415, 0, font, font});
    return_cdecl(ctx, 0);
}

// void __cdecl misui_set_lock_free(int value)
GUEST_FUNCTION(0x473a00, misui_set_lock_free) {
    write32(ctx, kLockFree, arg(ctx, 0));
    return_cdecl(ctx, 0);
}

// int __cdecl misui_menu_open(void): 1 while a cell menu is open.
GUEST_FUNCTION(0x473a10, misui_menu_open) { return_cdecl(ctx, read32(ctx, kMenuMode) != 0 ? 1 : 0); }

}  // namespace sporewake::mission_view
