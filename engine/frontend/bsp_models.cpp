// BSP models of both builds: the tree of splitting planes walked so that the camera's half-space comes first, and
// each leaf's polygons that face the camera handed to their primitive handler. The plane values were computed by
// the block's plane-normal command; a value v of normal index n is compared with a plane constant c as v - c,
// negative meaning that the camera sees the front.
#include <utility>

#include "engine/engine_addresses.h"
#include "engine/geometry/fixed_point.h"

namespace engine {

using namespace recomp;

namespace {

// BspNode, after its tag.
constexpr uint32_t kNodeNormal = 0, kNodePlane = 2, kNodeFarChild = 6, kNodeFirstChild = 8;
// PolygonRecord.
constexpr uint32_t kPolygonKind = 0x00, kPolygonNormal = 0x02, kPolygonPlane = 0x04, kPolygonLength = 0x08,
                   kPolygonFields = 0x0c;
constexpr uint32_t kPolygonsConsidered = 0, kPolygonsFrontFacing = 4;

// Model data whose child offsets lead back into the tree would recurse without end: nodes deeper than this are
// not walked, and one walk visits at most this many subtrees (nodes and leaves). Such data, or leaves whose
// records have a length of 0, could still hand a walk the same records billions of times: one walk considers at
// most this many polygon records, far more than a model holds.
constexpr unsigned kMaxBspDepth = 1024;
constexpr unsigned kMaxBspSubtrees = 1u << 16;
constexpr unsigned kMaxBspPolygons = 1u << 16;

// The guards of one walk, shared by the nested calls of walk_bsp_tree, walk_bsp_node and draw_bsp_leaf through the
// table: the first of them entered from outside a walk starts it, and the walk ends when that call returns.
struct Walk {
    unsigned depth = 0;
    unsigned subtrees_left = kMaxBspSubtrees;
    unsigned polygons_left = kMaxBspPolygons;
};

thread_local Walk* active_walk = nullptr;

class WalkScope {
public:
    WalkScope() : walk_(active_walk != nullptr ? active_walk : &own_), started_(active_walk == nullptr) {
        active_walk = walk_;
    }
    ~WalkScope() {
        if (started_) active_walk = nullptr;
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    Walk& walk() { return *walk_; }

private:
    Walk own_;
    Walk* walk_;
    bool started_;
};

// v - c for normal index n (not 0): the block's plane value, negated for a negative index.
int32_t plane_distance(const CpuContext& ctx, EngineBuild build, int16_t normal, int32_t plane) {
    const int32_t magnitude = normal < 0 ? -normal : normal;
    const uint32_t index = read32(ctx, at::normal_base[build]) + static_cast<uint32_t>(magnitude) - 1;
    int32_t v = read_i32(ctx, at::plane_values[build] + 4 * index);
    if (normal < 0) v = fixed::neg32(v);
    return fixed::sub32(v, plane);
}

void add_counter(CpuContext& ctx, EngineBuild build, uint32_t counter, uint32_t amount) {
    const uint32_t address = at::frame_counters[build] + counter;
    write32(ctx, address, read32(ctx, address) + amount);
}

// A leaf of count records from r. A count of 0 or below (not valid model data) draws nothing; the walk's budget of
// records ends the leaf early.
void draw_leaf(CpuContext& ctx, EngineBuild build, uint32_t r, int32_t count, Walk& walk, uint32_t return_to) {
    add_counter(ctx, build, kPolygonsConsidered, static_cast<uint32_t>(count));
    for (; count > 0 && walk.polygons_left > 0; --count, --walk.polygons_left) {
        const int16_t normal = read_i16(ctx, r + kPolygonNormal);
        const uint32_t length = read16(ctx, r + kPolygonLength);
        if (normal == 0 || plane_distance(ctx, build, normal, read_i32(ctx, r + kPolygonPlane)) < 0) {
            add_counter(ctx, build, kPolygonsFrontFacing, 1);
            const uint32_t entry = read32(ctx, at::current_prim_table[build]) + read16(ctx, r + kPolygonKind);
            ctx.edx = r + kPolygonFields;
            ctx.ebx = entry;
            call(ctx, read32(ctx, entry), return_to);
        }
        r += length;
    }
}

}  // namespace

// The BSP command: ESI = the tree's first tag. Counts the command in polygon_number, then walks the tree.
ENGINE_FUNCTION(cmd_draw_bsp_model) {
    write32(ctx, at::polygon_number[build], read32(ctx, at::polygon_number[build]) + 1);
    ctx.edx = ctx.esi;
    call(ctx, at::walk_bsp_tree[build], here);
    return_cdecl_void(ctx);
}

// EDX = a subtree's tag: a node (negative tag) or a leaf of tag polygons, each entered with EDX past the tag and
// EAX = the tag.
ENGINE_FUNCTION(walk_bsp_tree) {
    WalkScope scope;
    Walk& walk = scope.walk();
    const uint32_t tag = ctx.edx;
    if (walk.depth > kMaxBspDepth || walk.subtrees_left == 0) return return_cdecl_void(ctx);
    --walk.subtrees_left;
    const int16_t value = read_i16(ctx, tag);
    ctx.edx = tag + 2;
    ctx.eax = static_cast<uint32_t>(static_cast<int32_t>(value));
    call(ctx, value < 0 ? at::walk_bsp_node[build] : at::draw_bsp_leaf[build], here);
    return_cdecl_void(ctx);
}

// EDX = a node after its tag, EAX = the tag: the child on the camera's side first, then the other.
ENGINE_FUNCTION(walk_bsp_node) {
    WalkScope scope;
    Walk& walk = scope.walk();
    const uint32_t node = ctx.edx;
    const int32_t d = plane_distance(ctx, build, read_i16(ctx, node + kNodeNormal), read_i32(ctx, node + kNodePlane));
    uint32_t first = node + kNodeFirstChild;
    uint32_t second = node + static_cast<uint32_t>(static_cast<int32_t>(read_i16(ctx, node + kNodeFarChild)));
    if (d < 0) std::swap(first, second);
    ++walk.depth;
    ctx.edx = first;
    call(ctx, at::walk_bsp_tree[build], here);
    ctx.edx = second;
    call(ctx, at::walk_bsp_tree[build], here);
    --walk.depth;
    return_cdecl_void(ctx);
}

// EDX = the first PolygonRecord, EAX = the polygon count.
ENGINE_FUNCTION(draw_bsp_leaf) {
    WalkScope scope;
    draw_leaf(ctx, build, ctx.edx, static_cast<int32_t>(ctx.eax), scope.walk(), here);
    return_cdecl_void(ctx);
}

}  // namespace engine
