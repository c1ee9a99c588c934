// The openers of the group, roster and refill pages: their draw callbacks, page numbers and script, their texts
// and text records, and the backups the undo actions copy back.
#include "cpu/registration.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using namespace click;

constexpr uint32_t kGroupPageDraw = 0x458550, kRosterPageDraw = 0x4595f0, kRefillPageDraw = 0x459ca0;
constexpr uint32_t kProgressBackup = 0x43bd20, kEntityStoreSort = 0x478630, kPageTextBoxStyleA = 0x43cff0,
                   kPageTextBoxLiteral = 0x43ced0, kRefillFromDef67 = 0x47a600, kRefillFromDef42 = 0x47a6e0;
constexpr uint32_t kGroupPicture = 0x4cab64, kNumberFormat = 0x4c11cc, kRowFormat = 0x4c12b4,
                   kHeldRowFormat = 0x4caad0;
// The frame limiter's state, reset as frame_limiter_reset does.
constexpr uint32_t kLimiterOn = 0x522ed8, kLimiterWords[] = {0x522ee8, 0x522eec, 0x522ef0};
constexpr uint32_t kMissionClassLow = 0x510c5c, kMissionClassHigh = 0x510c5d, kClassHighOption = kProgress + 0x1ec;
constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42, kDef42Name = 2, kDef42Cost = 32, kDef67Name = 1;
constexpr uint32_t kNameString = 110, kGroupString = 85, kPointsString = 155, kStoreString = 156;
constexpr uint32_t kNameRecord = 3, kApplyRecord = 18, kUndoRecord = 28, kFirstRowRecord = 4, kLastRecord = 29;
constexpr uint32_t kNameBoxStyle[] = {110, 6, 145, 95, 5};
constexpr uint32_t kUnitStore = 24, kUnitDef42 = 33, kUnitDef42First = 34, kUnitOwnDef67 = 63;
constexpr uint32_t kRefillFactor = 12;
constexpr uint32_t kTextSize = 1024;  // wsprintfA stores at most this much
// The refill rows: two columns 250 apart, lines 35 apart, boxes 200 x 30 at x + 60; none past the panel's foot.
constexpr int32_t kRowLeft = 80, kRowTop = 70, kColumnStep = 250, kLastColumnX = 500, kLineStep = 35,
                  kBoxOffset = 60, kBoxW = 200, kBoxH = 30;
struct RowColours {
    uint32_t c1, c2, c3;
};
constexpr RowColours kBright{0xffff, 0xa514, 0x5acb}, kDimDef42{0xc800, 0x6000, 0x2800},
                     kDimDef67{0xf800, 0x6000, 0x2800};

bool run_script(CpuContext& ctx, uint32_t here) {
    if (run_screen_script(ctx, here) != 0) return true;
    report(ctx, here, {});
    return false;
}

void print_string(CpuContext& ctx, uint32_t here, uint32_t slot, uint32_t n, uint32_t value) {
    GuestLocals text(ctx, kTextSize);
    write8(ctx, text.at, 0);
    call_crt(ctx, slot, here, {text.at, kNumberFormat, value});
    call_reported(ctx, kStrtabCopy, here, {n, text.at});
}

void redraw_at_mouse(CpuContext& ctx, uint32_t here) {
    call_game(ctx, kPanelRedraw, here, {read32(ctx, kMouseX), read32(ctx, kMouseY)});
}

void copy_block(CpuContext& ctx, uint32_t to, uint32_t from, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) write8(ctx, to + i, read8(ctx, from + i));
}

// One refill row's text box. Answers false when the box failed.
bool refill_row(CpuContext& ctx, uint32_t here, uint32_t record, uint32_t index, bool def42, int32_t x, int32_t y) {
    uint32_t unit = current_unit(ctx);
    uint32_t g = side(ctx);
    bool held = def42 ? read8(ctx, unit + kUnitDef42 + index) == 1 : read8(ctx, unit + kUnitOwnDef67) == index;
    uint32_t entry = def42 ? kDef42Table + index * kDef42Size : kDef67Table + index * kDef67Size;
    uint32_t cost = read8(ctx, entry + (def42 ? kDef42Cost : kDef67Points));
    bool bright = !held &&
                  static_cast<int32_t>(call_game(ctx, kProgressSidePoints, here, {g})) >= static_cast<int32_t>(cost);
    if (bright) {
        int32_t refill = static_cast<int32_t>(
            call_game(ctx, def42 ? kRefillFromDef42 : kRefillFromDef67, here, {index, unit, 0}));
        bright = static_cast<int32_t>(kRefillFactor) * refill <= static_cast<int32_t>(read8(ctx, unit + kUnitStore));
    }
    if (bright && def42 && index == 0 && read8(ctx, unit + kUnitDef42First) == 1) bright = false;
    RowColours colours = bright ? kBright : def42 ? kDimDef42 : kDimDef67;
    GuestLocals text(ctx, kTextSize);
    call_crt(ctx, kWsprintfASlot, here,
             {text.at, held ? kHeldRowFormat : kRowFormat, entry + (def42 ? kDef42Name : kDef67Name)});
    uint32_t row_font = font(ctx, here, held ? 1 : 0);
    uint32_t ok = call_game(ctx, kPageTextBoxLiteral, here,
                            {record, row_font, text.at, static_cast<uint32_t>(x + kBoxOffset), static_cast<uint32_t>(y),
                             kBoxW, kBoxH, colours.c1, colours.c2, colours.c3});
    if (ok == 0) report(ctx, here, {});
    return ok != 0;
}

// The rows of the list shown. Answers false when a text box failed.
// The game's own walk has no bound: it makes a row for every entry the table walk finds, so a long list would
// give text records past the panel's last one (29) and boxes below the foot of its 480 lines. Here the rows stop
// at whichever comes first, the last text record or the last line whose box fits on the panel; a list that fits
// gets every row, as in the game.
bool refill_rows(CpuContext& ctx, uint32_t here) {
    uint32_t mode = read32(ctx, S::list_mode);
    if (mode != 1 && mode != 2) return true;
    bool def42 = mode == 2;
    uint32_t record = kFirstRowRecord, index = kNone;
    int32_t x = kRowLeft, y = kRowTop;
    GuestLocals found(ctx, 4);
    while (record <= kLastRecord && y + kBoxH <= static_cast<int32_t>(kScreenH)) {
        write32(ctx, found.at, index);
        if (call_game(ctx, def42 ? kDef42NextDefined : kDef67NextDefined, here,
                      {index, read8(ctx, S::class_low), read8(ctx, S::class_high), 0, found.at}) == 0)
            break;
        index = read32(ctx, found.at);
        if (!refill_row(ctx, here, record, index, def42, x, y)) return false;
        ++record;
        x += kColumnStep;
        if (x > kLastColumnX) {
            x = kRowLeft;
            y += kLineStep;
        }
    }
    return true;
}

}  // namespace

// int __cdecl screen2_open_group_page(int full): opens the group page (full) or refreshes it for another unit.
GUEST_FUNCTION(0x45bf20, screen2_open_group_page) {
    uint32_t full = arg(ctx, 0);
    if (game_kind(ctx) == kCampaignGame) {
        write8(ctx, S::class_low, read8(ctx, kMissionClassLow));
        write8(ctx, S::class_high, read8(ctx, kMissionClassHigh));
    } else {
        write8(ctx, S::class_low, 0);
        write8(ctx, S::class_high, read8(ctx, kClassHighOption));
    }
    uint32_t unit = current_unit(ctx);
    call_reported(ctx, kStrtabCopy, here, {kNameString, unit});
    write32(ctx, kLimiterOn, 1);
    for (uint32_t word : kLimiterWords) write32(ctx, word, 0);
    if (full != 0) {
        call_game(ctx, kPanelSetDrawCallback, here, {kGroupPageDraw});
        call_game(ctx, kPanelPictureLoad, here, {kGroupPicture});
        write32(ctx, S::page, kGroupPage);
        write32(ctx, kScriptVariableA, kGroupPage);
        if (!run_script(ctx, here)) return return_cdecl(ctx, 0);
    } else {
        call_game(ctx, kTextRecordUnmark, here, {kNameRecord});
        call_game(ctx, kPageTextBoxStyleA, here,
                  {kNameRecord, font(ctx, here, 0), kNameBoxStyle[0], kNameBoxStyle[1], kNameBoxStyle[2],
                   kNameBoxStyle[3], kNameBoxStyle[4]});
    }
    copy_block(ctx, S::unit_backup, unit, kRecordSize);
    call_game(ctx, kProgressBackup, here);
    call_game(ctx, kTextRecordUnmark, here, {kApplyRecord});
    call_game(ctx, kGroupPageUpdate, here);
    uint32_t mode = read32(ctx, S::list_mode);
    if (mode == 1) call_game(ctx, kDef67EntryUpdate, here);
    if (mode == 2) call_game(ctx, kDef42EntryUpdate, here);
    redraw_at_mouse(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_open_roster_page(void): 1, or 0 when the script failed.
GUEST_FUNCTION(0x45c0c0, screen2_open_roster_page) {
    call_game(ctx, kPanelSetDrawCallback, here, {kRosterPageDraw});
    if (game_kind(ctx) == kCampaignGame) call_game(ctx, kEntityStoreSort, here, {0});
    write32(ctx, S::chosen_entity, kNone);
    call_game(ctx, kRosterListFill, here);
    print_string(ctx, here, kSprintfSlot, kGroupString, side(ctx));
    write32(ctx, S::page, kRosterPage);
    write32(ctx, kScriptVariableA, kRosterPage);
    if (!run_script(ctx, here)) return return_cdecl(ctx, 0);
    copy_block(ctx, S::group_backup, group_address(ctx), kGroupSize);
    call_game(ctx, kTextRecordUnmark, here, {kUndoRecord});
    call_game(ctx, kProgressBackup, here);
    call_game(ctx, kRosterPageUpdate, here, {read32(ctx, S::roster_first)});
    call_game(ctx, kPanelRedrawAll, here);
    call_game(ctx, kRedraw, here);
    redraw_at_mouse(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_open_refill_page(void): 1, or 0 when the script or a row's text box failed.
GUEST_FUNCTION(0x45a170, screen2_open_refill_page) {
    call_game(ctx, kPanelSetDrawCallback, here, {kRefillPageDraw});
    write32(ctx, S::page, kRefillPage);
    write32(ctx, kScriptVariableA, kRefillPage);
    if (!run_script(ctx, here)) return return_cdecl(ctx, 0);
    print_string(ctx, here, kWsprintfASlot, kPointsString, call_game(ctx, kProgressSidePoints, here, {side(ctx)}));
    print_string(ctx, here, kWsprintfASlot, kStoreString, read8(ctx, current_unit(ctx) + kUnitStore) / kRefillFactor);
    if (!refill_rows(ctx, here)) return return_cdecl(ctx, 0);
    call_game(ctx, kPanelRedrawAll, here);
    call_game(ctx, kRedraw, here);
    redraw_at_mouse(ctx, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
