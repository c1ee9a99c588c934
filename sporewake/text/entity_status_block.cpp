// The status block of one entity in the strip at the bottom of the screen (name and status word, panel, gauge,
// Def67 card, points badge, item icons), the icons of the items it carries, and the restoring of the strip's
// background.
#include "cpu/registration.h"
#include "sporewake/text/ui_drawing.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kUiDef67Card = 0x474220, kUiPipGauge = 0x474850, kUiPanel = 0x474dd0,
                   kUiTextFormatted = 0x474af0, kUiTextLeft = 0x474bd0, kUiStatusWord = 0x474c40,
                   kEntityItemIcons = 0x475a60, kUiSetTarget = 0x475100;
constexpr uint32_t kEntityMaxField25 = 0x475120, kEntityMaxStrength = 0x475240, kEntityDef67ValueA = 0x4752a0,
                   kEntityDef67ValueB = 0x475340, kEntityExperienceRank = 0x475550, kEntityFlag51Test = 0x475590;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kDef67Table = 0x51b2c0, kDef67Size = 67;
constexpr uint32_t kNoCardKind = 1;

uint32_t byte_of(CpuContext& ctx, uint32_t record, uint32_t offset) { return read8(ctx, record + offset); }

// One icon of the item grid: the item's flag, whether it also needs a live refund value, the frame of set 2 and
// its cell in layouts 0 and 1, in drawing order.
struct ItemIcon {
    uint32_t item;
    bool needs_refund;
    uint32_t frame;
    int32_t column0, row0, column1, row1;
};
constexpr ItemIcon kItemIcons[] = {
    {0, false, 0, 0, 0, 0, 0},  {1, false, 1, 0, 0, 0, 0},  {5, false, 2, 1, 0, 1, 0},   {14, false, 4, 2, 0, 2, 0},
    {3, true, 6, 0, 1, 3, 0},   {4, true, 7, 0, 1, 3, 0},   {17, false, 5, 2, 2, 4, 0},  {6, false, 3, 1, 1, 0, 1},
    {15, false, 8, 2, 1, 1, 1}, {16, false, 9, 2, 1, 1, 1}, {7, false, 10, 0, 2, 2, 1},  {9, false, 11, 1, 2, 3, 1},
};
struct GridSteps {
    int32_t across, down;
};
constexpr GridSteps kLayoutSteps[2] = {{18, 18}, {19, 15}};

}  // namespace

// void __cdecl entity_item_icons_draw(EntityRecord* record, buffer, pitch, x, y, layout): a layout other than 1
// draws as layout 0.
GUEST_FUNCTION(0x475a60, entity_item_icons_draw) {
    uint32_t record = arg(ctx, 0), buffer = arg(ctx, 1), pitch = arg(ctx, 2), layout = arg(ctx, 5);
    int32_t x = arg_i32(ctx, 3), y = arg_i32(ctx, 4);
    if (byte_of(ctx, record, 22) == 0) return return_cdecl(ctx, 0);
    write32(ctx, kUiTargetBuffer, buffer);
    write32(ctx, kUiTargetPitch, pitch);
    bind_colour_table(ctx, 2);
    ui_full_clip(ctx, here);
    bool wide = layout == 1;
    const GridSteps& steps = kLayoutSteps[wide ? 1 : 0];
    uint32_t refund = byte_of(ctx, record, 88);
    for (const ItemIcon& icon : kItemIcons) {
        if (byte_of(ctx, record, 33 + icon.item) != 1) continue;
        if (icon.needs_refund && (refund == 0 || refund == 255)) continue;
        int32_t column = wide ? icon.column1 : icon.column0, row = wide ? icon.row1 : icon.row0;
        ui_sprite_at_origin(ctx, 2, icon.frame, x + column * steps.across, y + row * steps.down, here);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl entity_status_block_draw(EntityRecord* record, buffer, pitch, x, y, compact, font, number_font)
GUEST_FUNCTION(0x4756d0, entity_status_block_draw) {
    uint32_t record = arg(ctx, 0), buffer = arg(ctx, 1), pitch = arg(ctx, 2), compact = arg(ctx, 5),
             font = arg(ctx, 6), number_font = arg(ctx, 7);
    int32_t x = arg_i32(ctx, 3), y = arg_i32(ctx, 4);
    if (byte_of(ctx, record, 22) == 0) return return_cdecl(ctx, 0);
    auto stat = [&](uint32_t routine) { return call_cdecl_at(ctx, routine, here, {record}); };
    auto at = [](int32_t v) { return static_cast<uint32_t>(v); };
    call_cdecl_at(ctx, kUiSetTarget, here, {buffer, pitch});

    if (compact == 0) {
        call_cdecl_at(ctx, kUiTextLeft, here, {font, at(x), at(y - 18), record});
        uint32_t left = (stat(kEntityDef67ValueB) - byte_of(ctx, record, 62)) & 0xff;
        call_cdecl_at(ctx, kUiStatusWord, here,
                      {font, at(x), at(y - 18), record, left, byte_of(ctx, record, 25), byte_of(ctx, record, 61)});
    }
    uint32_t type = byte_of(ctx, record, 76);
    uint32_t kind = read8(ctx, kEntityTypes + kEntityTypeSize * type + 121);
    uint32_t row = stat(kEntityFlag51Test), field25 = stat(kEntityMaxField25), maximum = stat(kEntityMaxStrength);
    call_cdecl_at(ctx, kUiPanel, here,
                  {font, at(x), at(y + 10), kind, byte_of(ctx, record, 22), maximum, byte_of(ctx, record, 54),
                   byte_of(ctx, record, 55), byte_of(ctx, record, 25), field25, row});
    if (compact != 0) return return_cdecl(ctx, 0);

    uint32_t rank = stat(kEntityExperienceRank);
    call_cdecl_at(ctx, kUiPipGauge, here,
                  {at(x + 75), at(y - 10), byte_of(ctx, record, 23), byte_of(ctx, record, 24),
                   byte_of(ctx, record, 56), rank});
    if (kind != kNoCardKind) {
        uint32_t entry = byte_of(ctx, record, 63);
        uint32_t def67 = kDef67Table + kDef67Size * entry;
        uint32_t charge_limit = stat(kEntityDef67ValueB), count_limit = stat(kEntityDef67ValueA);
        call_cdecl_at(ctx, kUiDef67Card, here,
                      {font, at(x + 145), at(y), entry, byte_of(ctx, def67, 55), def67 + 1, byte_of(ctx, record, 61),
                       count_limit, byte_of(ctx, record, 62), charge_limit, byte_of(ctx, record, 64),
                       byte_of(ctx, def67, 60), byte_of(ctx, def67, 49), byte_of(ctx, def67, 59),
                       byte_of(ctx, def67, 65)});
    }
    call_cdecl_at(ctx, kUiTextFormatted, here, {number_font, at(x + 235), at(y + 15), byte_of(ctx, record, 21)});
    call_cdecl_at(ctx, kEntityItemIcons, here, {record, buffer, pitch, at(x + 275), at(y - 10), 0});
    return_cdecl(ctx, 0);
}

// void __cdecl bottom_strip_restore(buffer, pitch, picture handle, x, y, narrow): the strip of the background
// picture under a box, into the bottom rows of the target; y is not read.
GUEST_FUNCTION(0x4758f0, bottom_strip_restore) {
    uint32_t buffer = arg(ctx, 0), pitch = arg(ctx, 1), handle = arg(ctx, 2), x = arg(ctx, 3), narrow = arg(ctx, 5);
    uint32_t entry = kTrackedTable + kTrackedEntrySize * handle;
    if (read32(ctx, entry) == 0) return return_cdecl(ctx, 0);
    uint32_t width = narrow == 0 ? 375 : 90;
    uint32_t row_bytes = call_cdecl_at(ctx, kDisplayValueByIndex, here, {2}) * width;
    uint32_t display_rows = call_cdecl_at(ctx, kDisplayValueByIndex, here, {3});
    uint32_t rows = read32(ctx, entry + 16), source_pitch = read32(ctx, entry + 20);
    // A picture taller than the display would start above the buffer: only its bottom rows are copied.
    uint32_t skipped = rows > display_rows ? rows - display_rows : 0;
    rows -= skipped;
    uint32_t source = read32(ctx, entry + 4) + call_cdecl_at(ctx, kDisplayValueByIndex, here, {2}) * x +
                      skipped * source_pitch;
    uint32_t destination =
        buffer + (display_rows - rows) * pitch + call_cdecl_at(ctx, kDisplayValueByIndex, here, {2}) * x;
    call_cdecl_at(ctx, kCopyRectWords, here, {source, destination, source_pitch, pitch, row_bytes, rows});
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::text
