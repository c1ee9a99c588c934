// The object-tree walk of both engine builds: for every object of a tree whose model can be seen, its camera-space
// position, clip flags and distance key as a DrawItem appended to draw list 1 or 2; and for every child walked,
// its world position and orientation from its parent's. Nothing is drawn here.
#include <cstdlib>

#include "engine/frontend/draw_lists.h"
#include "engine/geometry/fixed_point.h"

namespace engine {

using namespace recomp;

using fixed::add32;
using fixed::dot14;
using fixed::sub32;

namespace {

// ObjectRecord.
constexpr uint32_t kNext = 0x00, kModelHandle = 0x08, kWorldPosition = 0x10, kWorldMatrix = 0x1c,
                   kLocalPosition = 0x40, kLocalMatrix = 0x4c, kFirstChild = 0x70;
constexpr uint32_t kHiddenBit = 0x80000000u;
// ModelHeader.
constexpr uint32_t kRadius = 0x00, kSortBias = 0x1c, kFlags = 0x20;
constexpr uint16_t kFlagListOne = 1, kFlagWalkChildren = 2;
constexpr uint8_t kClipEdges = 1, kClipDepth = 2;

// Bounds of one walk (a call from outside), so that a child list with a cycle ends: at most this many levels
// below the root and this many records in all. Records past either bound are not walked: no transform, no item.
constexpr unsigned kMaxWalkDepth = 256;
constexpr unsigned kMaxWalkedRecords = 65536;

struct WalkBudget {
    unsigned records = kMaxWalkedRecords;
};

int32_t i32_at(const CpuContext& ctx, uint32_t address, uint32_t index = 0) {
    return read_i32(ctx, address + 4 * index);
}

int32_t abs32(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }

// (a x b) >> 16 of a 64-bit product, kept to 32 bits.
int32_t mul16(int32_t a, int32_t b) { return static_cast<int32_t>(fixed::product(a, b) >> 16); }

// The side test of one axis: false when the sphere lies wholly outside; sets the edge bit when it crosses a side.
bool inside_side(int32_t coordinate, int32_t depth, int32_t radius, int32_t tangent, int32_t secant, uint8_t& flags) {
    const int32_t t = mul16(depth, tangent), a = mul16(radius, secant);
    const int32_t distance = abs32(coordinate);
    if (sub32(distance, a) >= t) return false;
    if (add32(distance, a) >= t) flags |= kClipEdges;
    return true;
}

// Tests one object and appends its item when it can be seen. Answers the model's flags (0 when it has none).
template <EngineBuild build>
uint16_t queue_object(CpuContext& ctx, uint32_t object, uint32_t handle) {
    const uint32_t model = read32(ctx, at::handle_table[build] + 4 * handle);
    write32(ctx, at::current_model[build], model);
    const int32_t r = i32_at(ctx, model, kRadius / 4);
    const uint16_t model_flags = read16(ctx, model + kFlags);

    int32_t rel[3];
    for (uint32_t i = 0; i < 3; ++i) {
        rel[i] = sub32(i32_at(ctx, object + kWorldPosition, i), i32_at(ctx, at::view_camera_position[build], i));
        write32(ctx, at::walk_relative_position[build] + 4 * i, static_cast<uint32_t>(rel[i]));
    }
    for (uint32_t i = 0; i < 3; ++i)
        if (add32(rel[i], r) < i32_at(ctx, at::cull_min[build], i)) return model_flags;
    for (uint32_t i = 0; i < 3; ++i)
        if (sub32(rel[i], r) > i32_at(ctx, at::cull_max[build], i)) return model_flags;

    const DrawList list = (model_flags & kFlagListOne) != 0 ? draw_list_1(build) : draw_list_2(build);
    const uint32_t item = free_item(ctx, list);
    const uint32_t camera = at::view_camera_matrix[build];
    auto column = [&](uint32_t k) {
        return dot14(rel[0], i32_at(ctx, camera, k), rel[1], i32_at(ctx, camera, 3 + k), rel[2],
                     i32_at(ctx, camera, 6 + k));
    };
    const int32_t depth = column(1);
    write32(ctx, item + kItemDepth, static_cast<uint32_t>(depth));
    const int32_t far = read_i32(ctx, at::far_distance[build]);
    const int32_t near = read_i32(ctx, at::projection_distance[build]);
    if (sub32(depth, r) > far || add32(depth, r) < near) return model_flags;

    uint8_t clip = 0;
    write8(ctx, item + kItemClipFlags, clip);
    const int32_t x = column(0);
    write32(ctx, item + kItemX, static_cast<uint32_t>(x));
    if (!inside_side(x, depth, r, read_i32(ctx, at::edge_tan_x[build]), read_i32(ctx, at::edge_sec_x[build]), clip))
        return model_flags;
    const int32_t z = column(2);
    write32(ctx, item + kItemZ, static_cast<uint32_t>(z));
    if ((clip & kClipEdges) == 0 &&
        !inside_side(z, depth, r, read_i32(ctx, at::edge_tan_y[build]), read_i32(ctx, at::edge_sec_y[build]), clip))
        return model_flags;
    if (add32(depth, r) > far || sub32(depth, r) < near) clip |= kClipDepth;
    write8(ctx, item + kItemClipFlags, clip);

    const int32_t d = add32(depth, i32_at(ctx, model, kSortBias / 4));
    const uint64_t key = static_cast<uint64_t>(fixed::product(d, d)) + static_cast<uint64_t>(fixed::product(x, x)) +
                         static_cast<uint64_t>(fixed::product(z, z));
    write32(ctx, item + kItemKeyHigh, static_cast<uint32_t>(key >> 32));
    write32(ctx, item + kItemKeyLow, static_cast<uint32_t>(key));
    write32(ctx, item + kItemObject, object);
    append_item(ctx, list);
    return model_flags;
}

template <EngineBuild build>
void walk(CpuContext& ctx, uint32_t object, unsigned depth, WalkBudget& budget) {
    const uint32_t handle = read32(ctx, object + kModelHandle);
    const bool hidden = (handle & kHiddenBit) != 0;
    const uint16_t model_flags = hidden ? 0 : queue_object<build>(ctx, object, handle);
    if (!hidden && (model_flags & kFlagWalkChildren) == 0) return;
    if (depth >= kMaxWalkDepth) return;

    for (uint32_t child = read32(ctx, object + kFirstChild); child != 0; child = read32(ctx, child + kNext)) {
        if (budget.records == 0) return;
        --budget.records;
        ctx.esi = child + kLocalPosition;
        ctx.ebx = object + kWorldMatrix;
        call(ctx, at::transform_vector_regs[build], at::draw_object_tree[build]);
        const uint32_t offset[3] = {ctx.eax, ctx.ebx, ctx.ecx};
        for (uint32_t i = 0; i < 3; ++i)
            write32(ctx, child + kWorldPosition + 4 * i, read32(ctx, object + kWorldPosition + 4 * i) + offset[i]);
        ctx.esi = child + kLocalMatrix;
        ctx.ebx = object + kWorldMatrix;
        ctx.edi = child + kWorldMatrix;
        call(ctx, at::matrix_multiply[build], at::draw_object_tree[build]);
        enter_in_place(ctx, at::draw_object_tree[build]);
        walk<build>(ctx, child, depth + 1, budget);
    }
}

}  // namespace

// ESI = the tree's root ObjectRecord -> EAX = 1. ESI and EBP kept.
ENGINE_FUNCTION(draw_object_tree) {
    const uint32_t esi = ctx.esi, ebp = ctx.ebp;
    WalkBudget budget;
    walk<build>(ctx, esi, 0, budget);
    ctx.esi = esi;
    ctx.ebp = ebp;
    return_cdecl(ctx, 1);
}

// EAX = record count, EBX = stride, ESI = first record: each record walked as a tree of its own. The stride and
// the end are kept in globals across the walks; ESI ends at the end.
ENGINE_FUNCTION(draw_object_array) {
    const int32_t count = static_cast<int32_t>(ctx.eax);
    if (count <= 0) {
        return_cdecl_void(ctx);
        return;
    }
    write32(ctx, at::draw_object_array_stride[build], ctx.ebx);
    write32(ctx, at::draw_object_array_end[build], ctx.esi + static_cast<uint32_t>(count) * ctx.ebx);
    do {
        call(ctx, at::draw_object_tree[build], here);
        ctx.esi += read32(ctx, at::draw_object_array_stride[build]);
    } while (ctx.esi != read32(ctx, at::draw_object_array_end[build]));
    return_cdecl_void(ctx);
}

}  // namespace engine
