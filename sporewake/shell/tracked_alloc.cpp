// The table of tracked memory blocks (101 records of 74 bytes; a block's handle is its record's index), and the
// plain memory and maths routines of the same unit.
//
// Record: +0 used, +4 pointer, +8 size, +12/+16/+20 three words of the block's user, +24 a 50-byte tag.
#include <cmath>

#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTable = 0x50de50, kRecordSize = 74, kLastHandle = 100, kTagSize = 50;
constexpr uint32_t kFullText = 0x4ca194, kMallocFailedText = 0x4ca188, kSourceFile = 0x4ca1ac;
constexpr uint32_t kTrackedFree = 0x44b070;
// The game's scale of a plane's normal.
constexpr uint32_t kNormalScale = 0x4b1480;

constexpr uint32_t record(uint32_t handle) { return kTable + kRecordSize * handle; }
constexpr uint32_t kUsed = 0, kPointer = 4, kSize = 8, kUser1 = 12, kUser2 = 16, kUser3 = 20, kTag = 24;

// The record of a held block, or 0 for a bad handle or a free record.
uint32_t held_record(const CpuContext& ctx, int32_t handle) {
    if (handle < 0 || handle > static_cast<int32_t>(kLastHandle)) return 0;
    uint32_t r = record(static_cast<uint32_t>(handle));
    return read32(ctx, r + kUsed) != 0 ? r : 0;
}

}  // namespace

static_assert(kTrackedHandleCount == kLastHandle + 1);

bool tracked_held(const CpuContext& ctx, uint32_t handle) {
    return handle <= kLastHandle && held_record(ctx, static_cast<int32_t>(handle)) != 0;
}

std::vector<uint8_t> tracked_records(const CpuContext& ctx) {
    std::vector<uint8_t> out(kRecordSize * kTrackedHandleCount);
    copy_from_guest(ctx, out.data(), kTable, static_cast<uint32_t>(out.size()));
    return out;
}

void put_back_free_tracked_records(CpuContext& ctx, const std::vector<uint8_t>& records) {
    if (records.size() != kRecordSize * kTrackedHandleCount) return;
    for (uint32_t handle = 0; handle <= kLastHandle; ++handle) {
        const uint8_t* kept = records.data() + kRecordSize * handle;
        const bool was_free = (kept[kUsed] | kept[kUsed + 1] | kept[kUsed + 2] | kept[kUsed + 3]) == 0;
        if (was_free && !tracked_held(ctx, handle)) copy_to_guest(ctx, record(handle), kept, kRecordSize);
    }
}

std::vector<bool> tracked_handles_held(const CpuContext& ctx) {
    std::vector<bool> held(kLastHandle + 1);
    for (uint32_t handle = 0; handle <= kLastHandle; ++handle) held[handle] = tracked_held(ctx, handle);
    return held;
}

// int __cdecl tracked_alloc(u32* out_handle, u32 size, const char* tag)
GUEST_FUNCTION(0x44af30, tracked_alloc) {
    uint32_t out_handle = arg(ctx, 0), size = arg(ctx, 1), tag = arg(ctx, 2);
    uint32_t handle = 0;
    while (handle <= kLastHandle && read32(ctx, record(handle) + kUsed) != 0) ++handle;
    if (handle > kLastHandle) {
        report(ctx, here, {kReportFormat, kFullText, 84, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    uint32_t block = call_crt(ctx, kMallocSlot, here, {size});
    if (block == 0) {
        report(ctx, here, {kReportFormat, kMallocFailedText, 106, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    uint32_t r = record(handle);
    write32(ctx, out_handle, handle);
    write32(ctx, r + kUsed, 1);
    write32(ctx, r + kSize, size);
    write32(ctx, r + kPointer, block);
    copy_text_cut(ctx, r + kTag, tag, kTagSize);  // a longer tag is cut to fit its field
    write32(ctx, r + kUser1, 0);
    write32(ctx, r + kUser2, 0);
    write32(ctx, r + kUser3, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl tracked_free(int handle)
GUEST_FUNCTION(0x44b070, tracked_free) {
    uint32_t r = held_record(ctx, arg_i32(ctx, 0));
    if (r == 0) return return_cdecl(ctx, 0);
    call_crt(ctx, kFreeSlot, here, {read32(ctx, r + kPointer)});
    write32(ctx, r + kUsed, 0);
    return_cdecl(ctx, 1);
}

// void __cdecl tracked_free_all(void)
GUEST_FUNCTION(0x44b0c0, tracked_free_all) {
    for (uint32_t handle = 0; handle <= kLastHandle; ++handle) call_cdecl_at(ctx, kTrackedFree, here, {handle});
    return_cdecl(ctx, ctx.eax);
}

// void* __cdecl tracked_lookup(int handle)
GUEST_FUNCTION(0x44b0e0, tracked_lookup) {
    uint32_t r = held_record(ctx, arg_i32(ctx, 0));
    return_cdecl(ctx, r != 0 ? read32(ctx, r + kPointer) : 0);
}

// int __cdecl tracked_set_words(int handle, u32 user1, u32 user2, u32 user3): -1 keeps a word.
GUEST_FUNCTION(0x44b110, tracked_set_words) {
    uint32_t r = held_record(ctx, arg_i32(ctx, 0));
    if (r == 0) return return_cdecl(ctx, 0);
    const uint32_t fields[] = {kUser1, kUser2, kUser3};
    for (unsigned i = 0; i < 3; ++i) {
        uint32_t value = arg(ctx, 1 + i);
        if (value != 0xFFFFFFFFu) write32(ctx, r + fields[i], value);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl copy_dwords(const void* src, void* dst, u32 byte_count): the whole dwords only.
GUEST_FUNCTION(0x44b170, copy_dwords) {
    uint32_t src = arg(ctx, 0), dst = arg(ctx, 1), count = arg(ctx, 2) / 4;
    for (uint32_t i = 0; i < count; ++i) write32(ctx, dst + 4 * i, read32(ctx, src + 4 * i));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl copy_bytes(const void* src, void* dst, u32 count). A count of 0 copies nothing.
GUEST_FUNCTION(0x44b190, copy_bytes) {
    uint32_t src = arg(ctx, 0), dst = arg(ctx, 1), count = arg(ctx, 2);
    for (uint32_t i = 0; i < count; ++i) write8(ctx, dst + i, read8(ctx, src + i));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl copy_rect_words(const void* src, void* dst, int src_pitch, int dst_pitch, u32 row_bytes,
// u32 rows). No rows, nothing copied.
GUEST_FUNCTION(0x44b1b0, copy_rect_words) {
    uint32_t src = arg(ctx, 0), dst = arg(ctx, 1), src_pitch = arg(ctx, 2), dst_pitch = arg(ctx, 3);
    uint32_t words = arg(ctx, 4) / 4, rows = arg(ctx, 5);
    for (uint32_t row = 0; row < rows; ++row, src += src_pitch, dst += dst_pitch)
        for (uint32_t i = 0; i < words; ++i) write32(ctx, dst + 4 * i, read32(ctx, src + 4 * i));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl fill_rect_words(void* dst, u32 value, int pitch, u32 row_bytes, u32 rows). No rows, nothing.
GUEST_FUNCTION(0x44b1f0, fill_rect_words) {
    uint32_t dst = arg(ctx, 0), value = arg(ctx, 1), pitch = arg(ctx, 2), words = arg(ctx, 3) / 4;
    uint32_t rows = arg(ctx, 4);
    for (uint32_t row = 0; row < rows; ++row, dst += pitch)
        for (uint32_t i = 0; i < words; ++i) write32(ctx, dst + 4 * i, value);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl int_distance(int x1, int y1, int x2, int y2)
GUEST_FUNCTION(0x44ae10, int_distance) {
    uint32_t dx = arg(ctx, 0) - arg(ctx, 2), dy = arg(ctx, 1) - arg(ctx, 3);
    int32_t squares = static_cast<int32_t>(dx * dx + dy * dy);
    fpu_push(ctx, std::sqrt(static_cast<double>(squares)));
    return_cdecl(ctx, static_cast<uint32_t>(crt_ftol(ctx, here)));
}

// void __cdecl line_plane_intersection(double x0, y0, z0, x1, y1, z1, nx, ny, nz, d, int* out_x, int* out_y,
// int* out_z): where the segment P0-P1 meets the plane N.P + d = 0, N scaled by the game's constant.
GUEST_FUNCTION(0x44ae40, line_plane_intersection) {
    double x0 = arg_f64(ctx, 0), y0 = arg_f64(ctx, 2), z0 = arg_f64(ctx, 4);
    double x1 = arg_f64(ctx, 6), y1 = arg_f64(ctx, 8), z1 = arg_f64(ctx, 10);
    double k = read_f64(ctx, kNormalScale);
    double nx = arg_f64(ctx, 12) * k, ny = arg_f64(ctx, 14) * k, nz = arg_f64(ctx, 16) * k, d = arg_f64(ctx, 18);
    uint32_t out_x = arg(ctx, 20), out_y = arg(ctx, 21), out_z = arg(ctx, 22);
    double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    double den = nz * dz + ny * dy + nx * dx;
    double num = nz * z0 + (nx * x0 + ny * y0) + d;
    double t = -(num / den);  // den 0 gives inf or NaN, which _ftol turns into its integer indefinite
    const struct {
        uint32_t out;
        double delta, origin;
    } axes[] = {{out_x, dx, x0}, {out_y, dy, y0}, {out_z, dz, z0}};
    for (const auto& axis : axes) {
        fpu_push(ctx, axis.delta * t + axis.origin);
        write32(ctx, axis.out, static_cast<uint32_t>(crt_ftol(ctx, here)));
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
