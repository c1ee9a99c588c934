// Polygon clipping, in both engine builds: the depth clip cuts a polygon's ScreenVertex list against the near and
// far planes, the screen-edge clip against the viewport's four edges. Each clip writes a new pointer list and takes
// the corners it makes from a fixed pool of its own, reset at every call; the caller's corners are referenced. Each
// cut is made by the cut routine of the clip's layout, which the clip calls through the guest function table.
//
// A ScreenVertex is nine 32-bit words: screen x and y, camera X, depth and Z, 1/depth, then the layout's
// attributes (shaded: intensity; textured: u, v). Values are f32; every computation runs in double, as on the
// x87, and only the stores round to single precision.
//
// The callers branch on the flags of the count (zero flag for an empty polygon), so the clips set them as their
// closing arithmetic shift does. A polygon that would need more corners than a pool holds, or more list slots
// than the lists hold, is dropped: the clip answers 0 and writes nothing outside its buffers.
#include "cpu/processor.h"
#include "engine/engine_addresses.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kCornerSize = 36;
constexpr uint32_t kPoolCorners = 12;
constexpr uint32_t kDepthListSlots = 72;
constexpr uint32_t kScreenListSlots = 144;

constexpr uint32_t kScreenX = 0x00, kScreenY = 0x04, kCamX = 0x08, kCamDepth = 0x0c, kCamZ = 0x10, kInvDepth = 0x14,
                   kAttributes = 0x18;

double f32(CpuContext& ctx, uint32_t address) { return read_f32(ctx, address); }
void store(CpuContext& ctx, uint32_t address, double value) { write_f32(ctx, address, static_cast<float>(value)); }

// The flags of `sar` on the byte length of a list: zero flag when empty, carry, sign and overflow clear.
void count_flags(CpuContext& ctx, uint32_t count) {
    ctx.zf = count == 0;
    ctx.sf = 0;
    ctx.cf = 0;
    ctx.of = 0;
    ctx.parity_source = static_cast<uint8_t>(count);
}

// The next corner of a pool, or 0 when the pool's next-free pointer does not leave room for one.
uint32_t take_corner(CpuContext& ctx, uint32_t next_at, uint32_t pool) {
    uint32_t next = read32(ctx, next_at);
    if (next < pool || next - pool > (kPoolCorners - 1) * kCornerSize) return 0;
    write32(ctx, next_at, next + kCornerSize);
    return next;
}

// Whether the cursor of a list may take one more pointer, `reserved` slots kept free at the list's end.
bool slot_free(uint32_t cursor, uint32_t list, uint32_t slots, uint32_t reserved) {
    return cursor >= list && (cursor - list) / 4 + reserved < slots && (cursor - list) % 4 == 0;
}

// A cut on the near or far plane (the plane value at `plane_at`) of the edge a -> b: a new corner of the depth pool
// whose pointer goes to the cursor. False (nothing written) when the pool or the list has no room.
template <EngineBuild build, unsigned attributes>
bool cut_depth(CpuContext& ctx, uint32_t plane_at, uint32_t a, uint32_t b, uint32_t& cursor) {
    if (!slot_free(cursor, at::depth_clip_list[build], kDepthListSlots, 1)) return false;
    uint32_t n = take_corner(ctx, at::depth_clip_next[build], at::depth_clip_pool[build]);
    if (n == 0) return false;
    uint32_t plane_bits = read32(ctx, plane_at);
    double plane = f32(ctx, plane_at);
    double a_depth = f32(ctx, a + kCamDepth);
    double t = (plane - a_depth) / (f32(ctx, b + kCamDepth) - a_depth);
    double a_x = f32(ctx, a + kCamX), b_x = f32(ctx, b + kCamX);
    double a_z = f32(ctx, a + kCamZ), b_z = f32(ctx, b + kCamZ);
    double attribute[2] = {};
    for (unsigned i = 0; i < attributes; ++i) {
        double from = f32(ctx, a + kAttributes + 4 * i);
        attribute[i] = (f32(ctx, b + kAttributes + 4 * i) - from) * t + from;
    }

    write32(ctx, cursor, n);
    cursor += 4;
    write32(ctx, n + kCamDepth, plane_bits);
    double x = (b_x - a_x) * t + a_x;
    double minus_z = (a_z - b_z) * t - a_z;
    double centre_x = f32(ctx, at::view_centre_x_f[build]), centre_y = f32(ctx, at::view_centre_y_f[build]);
    if (plane_bits == read32(ctx, at::far_distance_f[build])) {
        write32(ctx, n + kInvDepth, read32(ctx, at::inv_far_distance[build]));
        double k = f32(ctx, at::near_far_ratio[build]);
        store(ctx, n + kScreenX, centre_x + x * k);
        store(ctx, n + kScreenY, centre_y + minus_z * k);
    } else {
        // On the near plane the projection factor is 1.
        write32(ctx, n + kInvDepth, read32(ctx, at::inv_projection_distance[build]));
        store(ctx, n + kScreenX, centre_x + x);
        store(ctx, n + kScreenY, centre_y + minus_z);
    }
    for (unsigned i = 0; i < attributes; ++i) store(ctx, n + kAttributes + 4 * i, attribute[i]);
    return true;
}

// A cut on a screen edge (the edge value at `edge_at`) of the edge a -> b: `along` is the coordinate cut (screen x
// for the vertical edges, screen y for the horizontal ones), `across` the other. Screen y (or x) and 1/depth are
// linear on the screen (parameter t); depth and attributes take the perspective-correct parameter s.
template <EngineBuild build, unsigned attributes>
bool cut_screen(CpuContext& ctx, uint32_t along, uint32_t edge_at, uint32_t a, uint32_t b, uint32_t& cursor) {
    if (!slot_free(cursor, at::screen_clip_lists[build], kScreenListSlots, 0)) return false;
    uint32_t n = take_corner(ctx, at::screen_clip_next[build], at::screen_clip_pool[build]);
    if (n == 0) return false;
    uint32_t across = along ^ 4;
    uint32_t edge_bits = read32(ctx, edge_at);
    double edge = f32(ctx, edge_at);
    double a_along = f32(ctx, a + along), b_along = f32(ctx, b + along);
    double t = (edge - a_along) / (b_along - a_along);
    double a_across = f32(ctx, a + across);
    double new_across = (f32(ctx, b + across) - a_across) * t + a_across;
    double a_inv = f32(ctx, a + kInvDepth);
    double new_inv = (f32(ctx, b + kInvDepth) - a_inv) * t + a_inv;
    double a_depth = f32(ctx, a + kCamDepth), b_depth = f32(ctx, b + kCamDepth);
    double p = (edge - a_along) * a_depth;
    double q = (b_along - edge) * b_depth;
    double s = p / (q + p);
    double new_depth = (b_depth - a_depth) * s + a_depth;
    double attribute[2] = {};
    for (unsigned i = 0; i < attributes; ++i) {
        double from = f32(ctx, a + kAttributes + 4 * i);
        attribute[i] = (f32(ctx, b + kAttributes + 4 * i) - from) * s + from;
    }

    write32(ctx, cursor, n);
    cursor += 4;
    write32(ctx, n + along, edge_bits);
    store(ctx, n + across, new_across);
    store(ctx, n + kInvDepth, new_inv);
    store(ctx, n + kCamDepth, new_depth);
    for (unsigned i = 0; i < attributes; ++i) store(ctx, n + kAttributes + 4 * i, attribute[i]);
    return true;
}

// The cut routines' entries: EAX = plane or edge address, ECX = A, EDX = B, EDI = cursor (advanced
// by 4 over the new corner's pointer).
template <EngineBuild build, unsigned attributes>
void depth_cut_entry(CpuContext& ctx) {
    cut_depth<build, attributes>(ctx, ctx.eax, ctx.ecx, ctx.edx, ctx.edi);
    return_cdecl_void(ctx);
}

template <EngineBuild build, unsigned attributes>
void screen_cut_entry(CpuContext& ctx, uint32_t along) {
    cut_screen<build, attributes>(ctx, along, ctx.eax, ctx.ecx, ctx.edx, ctx.edi);
    return_cdecl_void(ctx);
}

// A cut routine of the clip's layout, through the guest function table: EAX = the plane or edge address, ECX = A,
// EDX = B, EDI = the cursor, which the cut advances over its new corner's pointer. False when it made no corner
// (a buffer had no room).
bool call_cut(CpuContext& ctx, uint32_t cut_routine, uint32_t return_to, uint32_t limit_at, uint32_t a, uint32_t b,
              uint32_t& cursor) {
    ctx.eax = limit_at;
    ctx.ecx = a;
    ctx.edx = b;
    ctx.edi = cursor;
    call(ctx, cut_routine, return_to);
    if (ctx.edi == cursor) return false;
    cursor = ctx.edi;
    return true;
}

// Where a corner lies against a pair of limits: 0 inside, -1 on the low side, +1 on the high side.
enum Side : int { low = -1, inside = 0, high = 1 };

// The depth clip: EAX = n corners, ESI = their list (slot n gets a copy of slot 0) -> EAX = count, ESI =
// depth_clip_list, EDI = past its last pointer; the flags of the count.
template <EngineBuild build>
void clip_depth(CpuContext& ctx, uint32_t cut_routine, uint32_t return_to) {
    uint32_t n = ctx.eax, list = ctx.esi;
    uint32_t out = at::depth_clip_list[build];
    write32(ctx, at::depth_clip_next[build], at::depth_clip_pool[build]);
    write32(ctx, list + 4 * n, read32(ctx, list));
    uint32_t near_at = at::projection_distance_f[build], far_at = at::far_distance_f[build];
    int32_t near_bits = read_i32(ctx, near_at), far_bits = read_i32(ctx, far_at);
    // Both planes are inclusive: the depth patterns compare as signed integers.
    auto side = [&](uint32_t corner) {
        int32_t depth = read_i32(ctx, corner + kCamDepth);
        return depth < near_bits ? low : depth > far_bits ? high : inside;
    };
    uint32_t cursor = out;
    bool room = true;
    for (uint32_t i = 0; i < n && room; ++i) {
        uint32_t a = read32(ctx, list + 4 * i), b = read32(ctx, list + 4 * i + 4);
        Side from = side(a), to = side(b);
        if (from == inside) {
            // One slot stays free for the closing copy that a following screen-edge clip writes.
            room = slot_free(cursor, out, kDepthListSlots, 1);
            if (!room) break;
            write32(ctx, cursor, a);
            cursor += 4;
        }
        if (from == to) continue;
        if (from != inside) room = call_cut(ctx, cut_routine, return_to, from == low ? near_at : far_at, a, b, cursor);
        if (room && to != inside) room = call_cut(ctx, cut_routine, return_to, to == low ? near_at : far_at, a, b, cursor);
    }
    uint32_t count = room ? (cursor - out) / 4 : 0;
    ctx.eax = count;
    ctx.esi = out;
    ctx.edi = out + 4 * count;
    count_flags(ctx, count);
    return_cdecl_void(ctx);
}

// One pass of the screen-edge clip over the n edges of `list` (closed), on the coordinate `along`, against
// screen_edge_min and the high edge at `high_at`. False when a buffer ran out.
template <EngineBuild build>
bool screen_pass(CpuContext& ctx, uint32_t list, uint32_t n, uint32_t along, uint32_t high_at, uint32_t cut_routine,
                 uint32_t return_to, uint32_t& cursor) {
    uint32_t low_at = at::screen_edge_min[build];
    uint32_t high_bits = read32(ctx, high_at);
    // One unsigned comparison tests both edges: +0.0 up to the high edge is inside, every negative value is low.
    auto side = [&](uint32_t corner) {
        uint32_t bits = read32(ctx, corner + along);
        return bits <= high_bits ? inside : (bits & 0x80000000u) != 0 ? low : high;
    };
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t a = read32(ctx, list + 4 * i), b = read32(ctx, list + 4 * i + 4);
        Side from = side(a), to = side(b);
        if (from == inside) {
            if (!slot_free(cursor, at::screen_clip_lists[build], kScreenListSlots, 0)) return false;
            write32(ctx, cursor, a);
            cursor += 4;
        }
        if (from == to) continue;
        if (from != inside && !call_cut(ctx, cut_routine, return_to, from == low ? low_at : high_at, a, b, cursor))
            return false;
        if (to != inside && !call_cut(ctx, cut_routine, return_to, to == low ? low_at : high_at, a, b, cursor))
            return false;
    }
    return true;
}

// The screen-edge clip: EAX = n corners, ESI = their list (slot n gets a copy of slot 0) -> EAX = count, ESI = the
// final list inside screen_clip_lists (its start when nothing is left), EDI = past its last pointer; the flags of
// the count. First the vertical edges, then the horizontal ones over the first pass's list.
template <EngineBuild build>
void clip_screen(CpuContext& ctx, uint32_t x_cut, uint32_t y_cut, uint32_t return_to) {
    uint32_t n = ctx.eax, list = ctx.esi;
    uint32_t lists = at::screen_clip_lists[build];
    write32(ctx, at::screen_clip_next[build], at::screen_clip_pool[build]);
    write32(ctx, list + 4 * n, read32(ctx, list));
    uint32_t cursor = lists;
    uint32_t final_list = lists, count = 0;
    if (screen_pass<build>(ctx, list, n, kScreenX, at::view_width_f[build], x_cut, return_to, cursor) &&
        cursor != lists && slot_free(cursor, lists, kScreenListSlots, 0)) {
        uint32_t first_count = (cursor - lists) / 4;
        write32(ctx, cursor, read32(ctx, lists));
        final_list = cursor + 4;
        cursor = final_list;
        if (screen_pass<build>(ctx, lists, first_count, kScreenY, at::view_height_f[build], y_cut, return_to, cursor))
            count = (cursor - final_list) / 4;
        else
            final_list = lists;
    }
    ctx.eax = count;
    ctx.esi = final_list;
    ctx.edi = final_list + 4 * count;
    count_flags(ctx, count);
    return_cdecl_void(ctx);
}

}  // namespace

ENGINE_FUNCTION(clip_depth_flat) { clip_depth<build>(ctx, at::intersect_depth_flat[build], here); }
ENGINE_FUNCTION(clip_depth_shaded) { clip_depth<build>(ctx, at::intersect_depth_shaded[build], here); }
ENGINE_FUNCTION(clip_depth_textured) { clip_depth<build>(ctx, at::intersect_depth_textured[build], here); }

ENGINE_FUNCTION(clip_screen_flat) {
    clip_screen<build>(ctx, at::intersect_screen_x_flat[build], at::intersect_screen_y_flat[build], here);
}
ENGINE_FUNCTION(clip_screen_shaded) {
    clip_screen<build>(ctx, at::intersect_screen_x_shaded[build], at::intersect_screen_y_shaded[build], here);
}
ENGINE_FUNCTION(clip_screen_textured) {
    clip_screen<build>(ctx, at::intersect_screen_x_textured[build], at::intersect_screen_y_textured[build], here);
}

ENGINE_FUNCTION(intersect_depth_flat) { depth_cut_entry<build, 0>(ctx); }
ENGINE_FUNCTION(intersect_depth_shaded) { depth_cut_entry<build, 1>(ctx); }
ENGINE_FUNCTION(intersect_depth_textured) { depth_cut_entry<build, 2>(ctx); }
ENGINE_FUNCTION(intersect_screen_x_flat) { screen_cut_entry<build, 0>(ctx, kScreenX); }
ENGINE_FUNCTION(intersect_screen_y_flat) { screen_cut_entry<build, 0>(ctx, kScreenY); }
ENGINE_FUNCTION(intersect_screen_x_shaded) { screen_cut_entry<build, 1>(ctx, kScreenX); }
ENGINE_FUNCTION(intersect_screen_y_shaded) { screen_cut_entry<build, 1>(ctx, kScreenY); }
ENGINE_FUNCTION(intersect_screen_x_textured) { screen_cut_entry<build, 2>(ctx, kScreenX); }
ENGINE_FUNCTION(intersect_screen_y_textured) { screen_cut_entry<build, 2>(ctx, kScreenY); }

}  // namespace engine
