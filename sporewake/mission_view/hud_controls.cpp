// The head-up display's two columns of nine buttons: its start and release, the button layout and hit test, the
// translation between buttons, actions and keys, the pictures with their availability, the hover highlight, and
// the quarter turns of the view.
#include <iterator>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_view/mission_view_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

constexpr uint32_t kLoadResourceFile = 0x4472f0, kDataPathFmt = 0x4632b0, kBmpLoadPalette = 0x42b5f0,
                   kColourTableBuild = 0x463a60, kTrackedFree = 0x44b070, kSpriteDrawClipped = 0x4475d0,
                   kClipSetXywh = 0x447b20, kRecord64TableCount = 0x406c10, kProgressCountA = 0x43b700,
                   kProgressCheckC = 0x43b1f0, kOptionsSetF0 = 0x460450, kEntityFirstOfSide = 0x477c20;
constexpr uint32_t kHudControlLookup = 0x451240, kHudActionAt = 0x451490, kHudActionPosition = 0x451570,
                   kHudControlFrame = 0x451a70, kHudHoverUpdate = 0x4518e0, kHudMouseMove = 0x450f10;
constexpr uint32_t kButtonFile = 0x4ca580, kButtonPictureFile = 0x4ca544, kRadarFile = 0x4ca53c,
                   kRadarPictureFile = 0x4ca534;
constexpr uint32_t kResourceDirectory = 4, kPictureDirectory = 0;
constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74, kSavedSlots = 0x50c778, kSavedSlotSize = 132;

// A handle word that holds no block of this start: release passes it by.
constexpr uint32_t kNoHandle = 0xffffffffu;
constexpr uint32_t kHandles[] = {kButtonSprites, kButtonColours, kRadarSprites, kRadarColours};

constexpr int32_t kColumnX[2] = {11, 594}, kFirstRowY = 66, kRowHeight = 31, kButtonWidth = 39,
                  kLastButtonY = 345, kRows = 9;
constexpr int32_t kNoButton = -1, kUnavailableFrame = 31;
constexpr uint8_t kPointerKey = '*';
constexpr uint32_t kLastKey = 0x54;
constexpr int32_t kCompass[4][2] = {{546, 397}, {546, 447}, {521, 422}, {571, 422}};

// Position to action: a table of nine blocks per column, indexed by the row.
constexpr uint32_t kLeftColumnTable = 0x451548, kRightColumnTable = 0x451524, kNoActionBlock = 0x451520;
struct BlockValue {
    uint32_t block, value;
};
constexpr BlockValue kLeftColumnActions[] = {{0x4514f0, 8},  {0x4514f6, 7},  {0x4514fc, 6},  {0x451502, 5},
                                             {0x451508, 11}, {0x45150e, 15}, {0x451514, 16}, {0x45151a, 9}};
constexpr BlockValue kRightColumnActions[] = {{0x4514b0, 1},  {0x4514b6, 3},  {0x4514bc, 4},  {0x4514c2, 2},
                                              {0x4514c8, 12}, {0x4514ce, 14}, {0x4514d4, 13}, {0x4514da, 10}};

// Action to position: 16 blocks indexed by action - 1; each column's eight blocks, 0x1a apart, give the rows
// 0..6 and 8.
constexpr uint32_t kPositionTable = 0x451728, kLeftPositionBlock = 0x451585, kRightPositionBlock = 0x451655,
                   kPositionBlockStep = 0x1a;
constexpr uint32_t kPositionRows[8] = {0, 1, 2, 3, 4, 5, 6, 8};

// Key to action: a byte per key code 0..0x54 picks one of 19 blocks.
constexpr uint32_t kKeyIndex = 0x451430, kKeyBlocks = 0x4513e4, kKeyBlockCount = 19;
constexpr uint32_t kTurnLeftBlock = 0x451312, kTurnRightBlock = 0x451328, kKeyNoActionBlock = 0x4513ab;
constexpr BlockValue kKeyActions[] = {{0x45133b, 8},  {0x451342, 7},  {0x451349, 16}, {0x451350, 10},
                                      {0x451357, 12}, {0x45135e, 9},  {0x451365, 13}, {0x45136c, 14},
                                      {0x451373, 15}, {0x45137a, 1},  {0x451381, 2},  {0x451388, 3},
                                      {0x45138f, 4},  {0x451396, 5},  {0x45139d, 6},  {0x4513a4, 11}};

// Action to picture frame and availability: 16 blocks indexed by action - 1.
constexpr uint32_t kFrameTable = 0x451d0c;
enum class Rule { turn_and_timer, single_side, single_side_turn_kind, slot32, single_side_turn, always,
                  turn_or_units, turn, turn_and_shared, slot33, slot31 };
struct FrameRule {
    uint32_t block;
    int32_t frame;
    Rule rule;
};
constexpr FrameRule kFrameRules[] = {
    {0x451a97, 10, Rule::turn_and_timer}, {0x451aba, 4, Rule::single_side},
    {0x451ade, 2, Rule::single_side_turn_kind}, {0x451b27, 8, Rule::slot32},
    {0x451b75, 6, Rule::single_side_turn}, {0x451bb4, 16, Rule::always},
    {0x451bbd, 12, Rule::turn_or_units}, {0x451bed, 26, Rule::turn},
    {0x451c03, 24, Rule::always}, {0x451c0c, 28, Rule::turn},
    {0x451c22, 20, Rule::always}, {0x451c2b, 14, Rule::always},
    {0x451c34, 18, Rule::turn_and_shared}, {0x451c61, 22, Rule::turn},
    {0x451c77, 33, Rule::slot33}, {0x451cc2, 35, Rule::slot31},
};

[[noreturn]] void unknown_block(uint32_t table, uint32_t block) {
    fail("the head-up display's table at " + hex8(table) + " jumps to an unknown block " + hex8(block));
}

uint32_t value_of(const BlockValue* values, size_t n, uint32_t table, uint32_t block) {
    for (size_t i = 0; i < n; ++i)
        if (values[i].block == block) return values[i].value;
    unknown_block(table, block);
}

uint32_t block_address(CpuContext& ctx, uint32_t handle) { return read32(ctx, kTrackedTable + kTrackedRecordSize * handle + 4); }

// blit_set_colour_table performed in place: the buttons' colour table.
void use_button_colours(CpuContext& ctx) {
    enter_in_place(ctx, 0x447bb0);
    write32(ctx, kBlitColourTable, block_address(ctx, read32(ctx, kButtonColours)));
}

void draw_button(CpuContext& ctx, uint32_t here, int32_t column, int32_t row, uint32_t frame) {
    uint32_t x = u32(kColumnX[column == 0 ? 0 : 1]), y = u32(kFirstRowY + kRowHeight * row);
    call_cdecl_at(ctx, kSpriteDrawClipped, here,
                  {block_address(ctx, read32(ctx, kButtonSprites)), frame & 0xff, read32(ctx, kHudTarget),
                   read32(ctx, kHudPitch), x, y});
}

bool turn_running(CpuContext& ctx) {
    enter_in_place(ctx, 0x43b280);  // progress_u8_261, performed in place
    return read8(ctx, kTurnCounter) != 0;
}
bool slot_used(CpuContext& ctx, uint32_t slot) { return read32(ctx, kSavedSlots + kSavedSlotSize * slot) != 0; }
uint32_t kind(CpuContext& ctx) {
    enter_in_place(ctx, 0x43b740);  // progress_u8_464, performed in place
    return read8(ctx, kGameKind);
}

bool available(CpuContext& ctx, uint32_t here, Rule rule) {
    auto count_a = [&] { return call_cdecl_at(ctx, kProgressCountA, here); };
    auto check_c = [&] { return call_cdecl_at(ctx, kProgressCheckC, here); };
    auto single_side = [&] { return count_a() == 1 && check_c() == 0; };
    auto kind_1_or_3 = [&] {
        uint32_t k = kind(ctx);
        return k == 1 || k == 3;
    };
    switch (rule) {
        case Rule::turn_and_timer:
            return turn_running(ctx) && (read32(ctx, kProgressWordA) != 0 || read32(ctx, kProgressWordB) == 0);
        case Rule::single_side: return single_side();
        case Rule::single_side_turn_kind: return single_side() && turn_running(ctx) && kind_1_or_3();
        case Rule::slot32:
            return call_cdecl_at(ctx, kOptionsSetF0, here) != 2 && slot_used(ctx, 32) && turn_running(ctx) &&
                   kind_1_or_3();
        case Rule::single_side_turn:
            return call_cdecl_at(ctx, kOptionsSetF0, here) != 2 && turn_running(ctx) && single_side();
        case Rule::always: return true;
        case Rule::turn_or_units:
            return turn_running(ctx) ||
                   call_cdecl_at(ctx, kEntityFirstOfSide, here, {read8(ctx, kActingSide)}) != 0xffff;
        case Rule::turn: return turn_running(ctx);
        case Rule::turn_and_shared: return turn_running(ctx) && (count_a() == 1 || check_c() != 0);
        case Rule::slot33:
        case Rule::slot31: {
            uint32_t f0 = call_cdecl_at(ctx, kOptionsSetF0, here);
            return f0 != 2 && f0 != 1 && turn_running(ctx) && slot_used(ctx, rule == Rule::slot33 ? 33 : 31) &&
                   single_side();
        }
    }
    return false;
}

}  // namespace

// int __cdecl misaux_init(RECT view, void* target, int pitch, int hover, int click, int view_sound): loads the
// button and radar pictures and starts the display's state. 1, or 0 at the first failed load.
// A 0 from colour_table_build alone ends nothing, as in the game: a display format that builds no entries (the
// 8-bit one) leaves the table taken but unfilled, and the 8-bit drawing reads no colour table. A table whose block
// could not be taken ends the start, unlike the game: its handle word holds no block, and the drawing and the
// highlight would hand the blitters colours read through it.
GUEST_FUNCTION(0x450a80, misaux_init) {
    for (uint32_t h : kHandles) write32(ctx, h, kNoHandle);  // nothing of this start is held yet
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, kInitRecord + 4 * i, arg(ctx, i));
    auto fail_check = [&] {
        report(ctx, here, {});
        return_cdecl(ctx, 0);
    };
    uint32_t format = read32(ctx, kDisplayFormatWord);
    struct Set {
        uint32_t sprites_file, sprites, picture_file, palette, colours;
    };
    for (Set s : {Set{kButtonFile, kButtonSprites, kButtonPictureFile, kButtonPalette, kButtonColours},
                  Set{kRadarFile, kRadarSprites, kRadarPictureFile, kRadarPalette, kRadarColours}}) {
        uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kResourceDirectory, s.sprites_file});
        if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, s.sprites}) == 0) return fail_check();
        path = call_cdecl_at(ctx, kDataPathFmt, here, {kPictureDirectory, s.picture_file});
        if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, s.palette, 0, 255}) == 0) return fail_check();
        if (call_cdecl_at(ctx, kColourTableBuild, here, {s.palette, s.colours, format}) == 0 &&
            read32(ctx, s.colours) == kNoHandle)
            return fail_check();
    }
    write32(ctx, kHoverSample, arg(ctx, 6));
    write32(ctx, kClickSample, arg(ctx, 7));
    write32(ctx, kViewSample, arg(ctx, 8));
    write32(ctx, kHudTarget, arg(ctx, 4));
    write32(ctx, kHudPitch, arg(ctx, 5));
    for (uint32_t at : {kLookedColumn, kLookedRow, kLookedFrame, kLitColumn, kLitRow, kLitFrame})
        write32(ctx, at, u32(kNoButton));
    for (uint32_t i = 0; i < 4; ++i) {
        write32(ctx, kCompassPoints + 8 * i, u32(kCompass[i][0]));
        write32(ctx, kCompassPoints + 8 * i + 4, u32(kCompass[i][1]));
    }
    write32(ctx, kNextUnitCycle, 0xffff);
    write32(ctx, kHudWord60, 0);
    write32(ctx, kCursorMode, 0);
    write32(ctx, kNoticeFlag, 0);
    write32(ctx, kDragFlag, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl misaux_release(void): frees the pictures and colour tables this start loaded; a handle it never
// took (a start that failed before it) is passed by, so no block of another owner is freed. Returns 1.
GUEST_FUNCTION(0x450ca0, misaux_release) {
    for (uint32_t h : kHandles) {
        uint32_t handle = read32(ctx, h);
        if (handle == kNoHandle) continue;
        if (call_cdecl_at(ctx, kTrackedFree, here, {handle}) == 0) report(ctx, here, {});
        write32(ctx, h, kNoHandle);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl hud_action_at(int column, int row): the action of a button position, 0 for none.
GUEST_FUNCTION(0x451490, hud_action_at) {
    uint32_t column = arg(ctx, 0), row = arg(ctx, 1);
    if (column > 1 || row >= static_cast<uint32_t>(kRows)) return return_cdecl(ctx, 0);
    uint32_t table = column == 0 ? kLeftColumnTable : kRightColumnTable;
    uint32_t block = read32(ctx, table + 4 * row);
    if (block == kNoActionBlock) return return_cdecl(ctx, 0);
    if (column == 0) return return_cdecl(ctx, value_of(kLeftColumnActions, 8, table, block));
    return_cdecl(ctx, value_of(kRightColumnActions, 8, table, block));
}

// int __cdecl hud_action_position(int action, int* column, int* row): 1 with the action's button position, 0 for
// an action outside 1..16 (nothing written).
GUEST_FUNCTION(0x451570, hud_action_position) {
    uint32_t index = arg(ctx, 0) - 1;
    if (index > 15) return return_cdecl(ctx, 0);
    uint32_t block = read32(ctx, kPositionTable + 4 * index);
    for (uint32_t column = 0; column < 2; ++column) {
        uint32_t first = column == 0 ? kLeftPositionBlock : kRightPositionBlock;
        for (uint32_t i = 0; i < 8; ++i)
            if (block == first + kPositionBlockStep * i) {
                write32(ctx, arg(ctx, 1), column);
                write32(ctx, arg(ctx, 2), kPositionRows[i]);
                return return_cdecl(ctx, 1);
            }
    }
    unknown_block(kPositionTable, block);
}

// int __cdecl hud_control_frame(int column, int row): the button's normal picture, -1 when it is not available.
GUEST_FUNCTION(0x451a70, hud_control_frame) {
    uint32_t index = call_cdecl_at(ctx, kHudActionAt, here, {arg(ctx, 0), arg(ctx, 1)}) - 1;
    if (index > 15) return return_cdecl(ctx, u32(kNoButton));
    uint32_t block = read32(ctx, kFrameTable + 4 * index);
    for (const FrameRule& r : kFrameRules)
        if (r.block == block) return return_cdecl(ctx, u32(available(ctx, here, r.rule) ? r.frame : kNoButton));
    unknown_block(kFrameTable, block);
}

// int __cdecl hud_control_lookup(int x, int y, char key): the action of the button under the pointer (key '*') or
// of a key, 0 for none or an unavailable button; the button looked up is kept.
GUEST_FUNCTION(0x451240, hud_control_lookup) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    int32_t key = static_cast<int8_t>(arg(ctx, 2));
    auto frame_of = [&](uint32_t column, uint32_t row) {
        uint32_t frame = call_cdecl_at(ctx, kHudControlFrame, here, {column, row});
        write32(ctx, kLookedFrame, frame);
        return frame;
    };
    if (key == kPointerKey) {
        bool left = y >= kFirstRowY && y <= kLastButtonY && x >= kColumnX[0] && x <= kColumnX[0] + kButtonWidth - 1;
        bool right = x >= kColumnX[1] && x <= kColumnX[1] + kButtonWidth - 1;
        if (!left && !right) {
            for (uint32_t at : {kLookedColumn, kLookedRow, kLookedFrame}) write32(ctx, at, u32(kNoButton));
            return return_cdecl(ctx, 0);
        }
        uint32_t column = x < kColumnX[1] ? 0 : 1;
        uint32_t row = static_cast<uint32_t>(y - kFirstRowY) / kRowHeight;
        write32(ctx, kLookedColumn, column);
        write32(ctx, kLookedRow, row);
        if (frame_of(column, row) == u32(kNoButton)) return return_cdecl(ctx, 0);
        return return_cdecl(ctx, call_cdecl_at(ctx, kHudActionAt, here, {column, row}));
    }
    uint32_t action = 0;
    if (key >= 0 && static_cast<uint32_t>(key) <= kLastKey) {
        uint32_t index = read8(ctx, kKeyIndex + static_cast<uint32_t>(key));
        if (index >= kKeyBlockCount) unknown_block(kKeyIndex, index);
        uint32_t block = read32(ctx, kKeyBlocks + 4 * index);
        if (block == kTurnLeftBlock || block == kTurnRightBlock) {
            call_cdecl_at(ctx, kMissionViewTurn, here, {block == kTurnLeftBlock ? 0xffffffffu : 1u});
            call_cdecl_at(ctx, kMissionViewReapply, here);
        } else if (block != kKeyNoActionBlock) {
            action = value_of(kKeyActions, std::size(kKeyActions), kKeyBlocks, block);
        }
    }
    call_cdecl_at(ctx, kHudActionPosition, here, {action, kLookedColumn, kLookedRow});
    uint32_t frame = frame_of(read32(ctx, kLookedColumn), read32(ctx, kLookedRow));
    return_cdecl(ctx, frame != u32(kNoButton) ? action : 0);
}

// void __cdecl misaux_draw(void): all 18 buttons, each in its normal or its unavailable picture, then the
// highlight under the pointer.
GUEST_FUNCTION(0x451d50, misaux_draw) {
    call_cdecl_at(ctx, kClipSetXywh, here, {0, 0, 640, 480});
    use_button_colours(ctx);
    for (int32_t column = 0; column < 2; ++column)
        for (int32_t row = 0; row < kRows; ++row) {
            int32_t frame = static_cast<int32_t>(call_cdecl_at(ctx, kHudControlFrame, here, {u32(column), u32(row)}));
            draw_button(ctx, here, column, row, u32(frame == kNoButton ? kUnavailableFrame : frame));
        }
    call_cdecl_at(ctx, kHudMouseMove, here);
    return_cdecl(ctx, 1);
}

// int __cdecl hud_mouse_move(void): the highlight follows the pointer unless the right button is held or the
// option records are up. Returns 1.
GUEST_FUNCTION(0x450f10, hud_mouse_move) {
    if (read8(ctx, kRightButton) == 1 || call_cdecl_at(ctx, kRecord64TableCount, here) == 1)
        return return_cdecl(ctx, 1);
    call_cdecl_at(ctx, kHudControlLookup, here, {read32(ctx, kMouseX), read32(ctx, kMouseY), kPointerKey});
    if (read32(ctx, kLookedFrame) != read32(ctx, kLitFrame)) call_cdecl_at(ctx, kHudHoverUpdate, here);
    return_cdecl(ctx, 1);
}

// void __cdecl hud_hover_update(void): the old highlight drawn back, the looked-up button highlighted with the
// hover sound.
GUEST_FUNCTION(0x4518e0, hud_hover_update) {
    use_button_colours(ctx);
    if (read_i32(ctx, kLitFrame) != kNoButton)
        draw_button(ctx, here, read_i32(ctx, kLitColumn), read_i32(ctx, kLitRow), read32(ctx, kLitFrame));
    write32(ctx, kLitColumn, read32(ctx, kLookedColumn));
    write32(ctx, kLitRow, read32(ctx, kLookedRow));
    write32(ctx, kLitFrame, read32(ctx, kLookedFrame));
    if (read_i32(ctx, kLitFrame) == kNoButton) return return_cdecl(ctx, 0);
    draw_button(ctx, here, read_i32(ctx, kLitColumn), read_i32(ctx, kLitRow), (read32(ctx, kLitFrame) & 0xff) + 1);
    uint32_t slot = read32(ctx, kHoverSample);
    enter_in_place(ctx, 0x460490);  // options_value_d8, performed in place
    uint32_t pan = (320 - read32(ctx, kMouseX)) * read32(ctx, kSettingsPanMultiplier) * 10;
    if (call_cdecl_at(ctx, kSoundSamplePan, here, {1, slot, pan}) == 0) report(ctx, here, {});
    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {slot, 0}) == 0) report(ctx, here, {});
    return_cdecl(ctx, 1);
}

// void __cdecl mission_view_turn(int step): the view quadrant turned: -1 forward, 1 back, 2 back twice.
GUEST_FUNCTION(0x452960, mission_view_turn) {
    int32_t step = arg_i32(ctx, 0);
    int32_t q = read_i32(ctx, kViewQuadrant);
    auto back = [&] {
        if (--q < 0) q = 3;
    };
    if (step == -1) {
        if (++q > 3) q = 0;
    } else if (step == 1) {
        back();
    } else if (step == 2) {
        back();
        back();
    }
    write32(ctx, kViewQuadrant, u32(q));
    return_cdecl(ctx, u32(q));
}

}  // namespace sporewake::mission_view
