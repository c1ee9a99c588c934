// The group page's entry texts: the listed Def67 or Def42 entry's name and numbers, the page's areas, and the
// take button, active only while the chosen unit can take the entry.
#include "cpu/registration.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using namespace click;

constexpr uint32_t kProgressU8Side = 0x43b2c0, kRefillFromDef67 = 0x47a600, kRefillFromDef42 = 0x47a6e0,
                   kPanelShowArea = 0x43c6e0, kPanelHideArea = 0x43c720, kPanelAreaColours = 0x43c8b0;
constexpr uint32_t kNumberFormat = 0x4c11cc, kPairFormat = 0x4ca964, kOneFormat = 0x4ca95c,
                   kFixedText = 0x4ca958;
constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42;
// Def67 fields: name, paired values, values, cost; Def42 fields: name and cost.
constexpr uint32_t kDef67Name = 1, kDef67PairA = 46, kDef67PairB = 47, kDef67Value126 = 48, kDef67Value128 = 49,
                   kDef67Value130 = 60, kDef42Name = 2, kDef42Cost = 32;
constexpr uint8_t kFixedValue = 254;
// Unit bytes: the store value, the Def42 blocks, the own Def67 entry.
constexpr uint32_t kUnitStore = 24, kUnitDef42Blocks = 33, kUnitOwnDef67 = 63;
constexpr uint32_t kRefillFactor = 12;
// The strings, areas and buttons of the page.
constexpr uint32_t kPointsString = 107, kNameString = 120, kCostString = 122, kPairString = 124,
                   kString126 = 126, kString128 = 128, kString130 = 130;
constexpr uint32_t kColourArea = 8, kTakeButton = 0, kApplyButton = 18;
constexpr uint32_t kTextSize = 64;  // room for the numbers the formats print

void copy_string(CpuContext& ctx, uint32_t here, uint32_t n, uint32_t text) {
    call_reported(ctx, kStrtabCopy, here, {n, text});
}
// String n printed with the format and one or two values.
void print_string(CpuContext& ctx, uint32_t here, uint32_t n, uint32_t format, uint32_t a, uint32_t b = 0) {
    GuestLocals text(ctx, kTextSize);
    write8(ctx, text.at, 0);
    call_crt(ctx, kWsprintfASlot, here, {text.at, format, a, b});
    copy_string(ctx, here, n, text.at);
}

// The cost and refill tests of the take condition, the button and colours, the points and the redraw.
void finish(CpuContext& ctx, uint32_t here, uint32_t side, bool blocked, uint32_t cost, uint32_t refill_fn,
            uint32_t entry) {
    bool take = !blocked;
    if (take) {
        int32_t points = static_cast<int32_t>(call_game(ctx, kProgressSidePoints, here, {side}));
        take = static_cast<int32_t>(cost) <= points;
    }
    if (take) {
        uint32_t unit = current_unit(ctx);
        int32_t refill = static_cast<int32_t>(call_game(ctx, refill_fn, here, {entry, unit, 0}));
        take = static_cast<int32_t>(kRefillFactor) * refill <= static_cast<int32_t>(read8(ctx, unit + kUnitStore));
    }
    if (take) {
        call_game(ctx, kTextRecordMark, here, {kTakeButton});
        call_game(ctx, kTextRecordUnmark, here, {kApplyButton});
        call_game(ctx, kPanelAreaColours, here, {kColourArea, 1, 3, 0, 0});
    } else {
        call_game(ctx, kTextRecordUnmark, here, {kTakeButton});
        call_game(ctx, kPanelAreaColours, here, {kColourArea, 6, 7, 0, 0});
    }
    print_string(ctx, here, kPointsString, kNumberFormat, call_game(ctx, kProgressSidePoints, here, {side}));
    call_game(ctx, kRedrawEntry, here);
}

uint32_t def67_entry(const CpuContext& ctx) { return kDef67Table + read32(ctx, S::list_def67) * kDef67Size; }

void finish_def67(CpuContext& ctx, uint32_t here, uint32_t side, bool blocked) {
    uint32_t k = read32(ctx, S::list_def67);
    finish(ctx, here, side, blocked, read8(ctx, def67_entry(ctx) + kDef67Points), kRefillFromDef67, k);
}

void set_areas(CpuContext& ctx, uint32_t here, uint32_t fn) {
    for (uint32_t area : {8u, 9u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u}) call_game(ctx, fn, here, {area});
}

}  // namespace

// int __cdecl screen2_def67_entry_update(void): the page for the listed Def67 entry; 1.
GUEST_FUNCTION(0x457da0, screen2_def67_entry_update) {
    uint32_t entry = def67_entry(ctx);
    copy_string(ctx, here, kNameString, entry + kDef67Name);
    print_string(ctx, here, kCostString, kNumberFormat, read8(ctx, entry + kDef67Points));
    print_string(ctx, here, kPairString, kPairFormat, read8(ctx, entry + kDef67PairA), read8(ctx, entry + kDef67PairB));
    print_string(ctx, here, kString126, kOneFormat, read8(ctx, entry + kDef67Value126));
    uint8_t value128 = read8(ctx, entry + kDef67Value128);
    if (value128 == kFixedValue) {
        copy_string(ctx, here, kString128, kFixedText);
    } else {
        print_string(ctx, here, kString128, kNumberFormat, value128);
    }
    print_string(ctx, here, kString130, kNumberFormat, read8(ctx, entry + kDef67Value130));
    set_areas(ctx, here, kPanelShowArea);
    bool blocked = read8(ctx, current_unit(ctx) + kUnitOwnDef67) == read32(ctx, S::list_def67);
    uint32_t side = call_game(ctx, kProgressU8Side, here) & 0xff;
    finish_def67(ctx, here, side, blocked);
    return_cdecl(ctx, 1);
}

// The update's return point after it asked for the side (in eax): the rest of the Def67 update, from the cost
// test on.
GUEST_FUNCTION(0x458044, screen2_def67_entry_update_from_side) {
    finish_def67(ctx, here, ctx.eax & 0xff, false);
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_def42_entry_update(void): the page for the listed Def42 entry; 1.
GUEST_FUNCTION(0x457b00, screen2_def42_entry_update) {
    set_areas(ctx, here, kPanelHideArea);
    for (uint32_t area : {8u, 9u, 15u}) call_game(ctx, kPanelShowArea, here, {area});
    uint32_t k = read32(ctx, S::list_def42);
    uint32_t entry = kDef42Table + k * kDef42Size;
    copy_string(ctx, here, kNameString, entry + kDef42Name);
    uint32_t cost = read8(ctx, entry + kDef42Cost);
    print_string(ctx, here, kCostString, kNumberFormat, cost);
    bool blocked = read8(ctx, current_unit(ctx) + kUnitDef42Blocks + k) != 0;
    uint32_t side = call_game(ctx, kProgressU8Side, here) & 0xff;
    finish(ctx, here, side, blocked, cost, kRefillFromDef42, k);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
