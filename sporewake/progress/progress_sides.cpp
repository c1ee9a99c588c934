// The per-side fields of the progress record: presence, names, passwords, points and unit credits.
#include "cpu/registration.h"
#include "sporewake/progress/progress_record.h"

namespace sporewake::progress {

using namespace recomp;

namespace {

constexpr int32_t kPointsCap = 10000;

// A good side whose presence word is not 0.
bool present_side(const CpuContext& ctx, int32_t side) {
    return good_side(side) && read32(ctx, side_present(static_cast<uint32_t>(side))) != 0;
}
// The name and password operations also refuse a side above side_slots.
bool side_within_slots(const CpuContext& ctx, int32_t side) {
    return good_side(side) && side <= static_cast<int32_t>(read8(ctx, kSideSlots));
}

}  // namespace

// int __cdecl progress_side_present(int side)
GUEST_FUNCTION(0x43b6e0, progress_side_present) {
    int32_t side = arg_i32(ctx, 0);
    return_cdecl(ctx, good_side(side) ? read32(ctx, side_present(static_cast<uint32_t>(side))) : 0);
}

// int __cdecl progress_side_present_set(int side, int value)
GUEST_FUNCTION(0x43b6a0, progress_side_present_set) {
    int32_t side = arg_i32(ctx, 0);
    if (!good_side(side)) {
        report(ctx, here, {kReportFormat, 0, static_cast<uint32_t>(side), 0});
        return return_cdecl(ctx, 0);
    }
    write32(ctx, side_present(static_cast<uint32_t>(side)), arg(ctx, 1));
    return_cdecl(ctx, 1);
}

// int __cdecl progress_sides_in_play(void): sides among the first side_slots whose presence is exactly 1.
GUEST_FUNCTION(0x43b700, progress_sides_in_play) {
    uint32_t slots = read8(ctx, kSideSlots), count = 0;
    for (uint32_t side = 0; side < slots && side < kSides; ++side)
        if (read32(ctx, side_present(side)) == 1) ++count;
    return_cdecl(ctx, count);
}

// int __cdecl progress_side_name_set(int side, const char* text): strncpy of 20 bytes; a name of 20 bytes or
// more stays without its terminator.
GUEST_FUNCTION(0x43b5c0, progress_side_name_set) {
    int32_t side = arg_i32(ctx, 0);
    uint32_t text = arg(ctx, 1);
    if (!good_side(side)) return return_cdecl(ctx, 0);
    uint32_t field = side_name(static_cast<uint32_t>(side));
    bool ended = false;
    for (uint32_t i = 0; i < kSideNameSize; ++i) {
        uint8_t c = ended ? 0 : read8(ctx, text + i);
        if (c == 0) ended = true;
        write8(ctx, field + i, c);
    }
    return_cdecl(ctx, 1);
}

// char* __cdecl progress_side_name(int side)
GUEST_FUNCTION(0x43b600, progress_side_name) {
    int32_t side = arg_i32(ctx, 0);
    return_cdecl(ctx, side_within_slots(ctx, side) ? side_name(static_cast<uint32_t>(side)) : 0);
}

// char* __cdecl progress_side_password(int side)
GUEST_FUNCTION(0x43b650, progress_side_password) {
    int32_t side = arg_i32(ctx, 0);
    return_cdecl(ctx, side_within_slots(ctx, side) ? side_password(static_cast<uint32_t>(side)) : 0);
}

// int __cdecl progress_side_points(int side): -1 for a bad side.
GUEST_FUNCTION(0x43aff0, progress_side_points) {
    int32_t side = arg_i32(ctx, 0);
    return_cdecl(ctx, good_side(side) ? read32(ctx, side_points(static_cast<uint32_t>(side))) : 0xFFFFFFFFu);
}

// int __cdecl progress_side_points_set(int side, int value): absent sides are not refused.
GUEST_FUNCTION(0x43b0a0, progress_side_points_set) {
    int32_t side = arg_i32(ctx, 0);
    if (!good_side(side)) return return_cdecl(ctx, 0xFFFFFFFFu);
    write32(ctx, side_points(static_cast<uint32_t>(side)), arg(ctx, 1));
    return_cdecl(ctx, 1);
}

// int __cdecl progress_side_points_add(int side, int amount): capped at 10000 (the sum taken unsigned).
GUEST_FUNCTION(0x43b010, progress_side_points_add) {
    int32_t side = arg_i32(ctx, 0);
    if (!present_side(ctx, side)) return return_cdecl(ctx, 0);
    uint32_t field = side_points(static_cast<uint32_t>(side));
    uint32_t sum = read32(ctx, field) + arg(ctx, 1);
    write32(ctx, field, sum > static_cast<uint32_t>(kPointsCap) ? static_cast<uint32_t>(kPointsCap) : sum);
    return_cdecl(ctx, 1);
}

// int __cdecl progress_side_points_spend(int side, int amount): only when the side has enough.
GUEST_FUNCTION(0x43b060, progress_side_points_spend) {
    int32_t side = arg_i32(ctx, 0), amount = arg_i32(ctx, 1);
    if (!present_side(ctx, side)) return return_cdecl(ctx, 0);
    uint32_t field = side_points(static_cast<uint32_t>(side));
    int32_t points = read_i32(ctx, field);
    if (points < amount) return return_cdecl(ctx, 0);
    write32(ctx, field, static_cast<uint32_t>(points) - static_cast<uint32_t>(amount));
    return_cdecl(ctx, 1);
}

// u8 __cdecl progress_side_credits(int side): AL 0 for a bad or absent side.
GUEST_FUNCTION(0x43b0f0, progress_side_credits) {
    int32_t side = arg_i32(ctx, 0);
    return_cdecl_al(ctx, present_side(ctx, side) ? read8(ctx, side_credits(static_cast<uint32_t>(side))) : 0);
}

// int __cdecl progress_side_credits_take(int side): one credit less, as a byte.
GUEST_FUNCTION(0x43b120, progress_side_credits_take) {
    int32_t side = arg_i32(ctx, 0);
    if (!present_side(ctx, side)) return return_cdecl(ctx, 0);
    uint32_t field = side_credits(static_cast<uint32_t>(side));
    write8(ctx, field, static_cast<uint8_t>(read8(ctx, field) - 1));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::progress
