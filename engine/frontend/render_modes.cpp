// The model commands that choose how an object's polygons are drawn and the collision blocks (both builds). The
// render-mode commands are the one place where the builds' code differs: the software build stores span routines
// into five slots of its span routine table, the 3dfx build sets the kind of its queued flat polygons.
#include <cstring>

#include "engine/frontend/model_commands.h"
#include "engine/frontend/model_stream.h"
#include "engine/geometry/fixed_point.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace engine {

using namespace recomp;

namespace {

// The software build's span routines that the render modes choose, and the slots they go to.
namespace span {
using namespace pyrvane::at;
constexpr uint32_t fill_flat = 0x1600888f, tex_perspective = 0x16008b38, tex_affine = 0x16009733,
                   fill_flat_uncovered = 0x16009d97, tex_affine_uncovered = 0x16009e72,
                   tex_affine_direct = 0x1600a4e3, tex_keyed_affine = 0x1600ac8c, tex_keyed_perspective = 0x1600b065;

struct Mode {
    uint32_t opaque_setup, opaque_fill, keyed_setup, keyed_fill, flat_fill;
};
constexpr Mode kNear{span_setup_perspective, tex_perspective, span_setup_perspective, tex_keyed_perspective, fill_flat};
constexpr Mode kMiddle{span_setup_perspective, tex_affine, span_setup_perspective, tex_keyed_perspective, fill_flat};
constexpr Mode kFar{span_setup_affine, tex_affine, span_setup_affine, tex_keyed_affine, fill_flat};
constexpr Mode kUncovered{span_setup_perspective, tex_affine_uncovered, span_setup_perspective, tex_keyed_affine,
                          fill_flat_uncovered};
constexpr Mode kNoSpanBuffer{span_setup_perspective, tex_affine_direct, span_setup_perspective, tex_keyed_affine,
                             fill_flat};

void store(CpuContext& ctx, const Mode& mode) {
    write32(ctx, opaque_textured_setup, mode.opaque_setup);
    write32(ctx, opaque_textured_fill, mode.opaque_fill);
    write32(ctx, keyed_setup, mode.keyed_setup);
    write32(ctx, keyed_fill, mode.keyed_fill);
    write32(ctx, flat_fill, mode.flat_fill);
}
}  // namespace span

// The 3dfx build's kinds of queued flat polygon.
constexpr uint32_t kFlatItemOrdinary = 0, kFlatItemUncovered = 6;

// The collision arrays' room, in entries. A block is written only from a base within the room, and only as many
// of its entries as fit (the model data must keep base + count within it).
constexpr uint32_t kCollisionEntries = 1000;
constexpr uint32_t kVertexSize = 12, kNormalSize = 6;

// How many of a block's n entries fit from slot base on.
uint32_t entries_that_fit(uint32_t base, uint32_t n) {
    if (base >= kCollisionEntries) return 0;
    return n < kCollisionEntries - base ? n : kCollisionEntries - base;
}

// True when the guest ranges [a, a + a_size) and [b, b + b_size) neither overlap nor wrap past the top.
bool apart(uint32_t a, uint32_t a_size, uint32_t b, uint32_t b_size) {
    const uint64_t a_end = uint64_t{a} + a_size, b_end = uint64_t{b} + b_size;
    return a_end <= (uint64_t{1} << 32) && b_end <= (uint64_t{1} << 32) && (a_end <= b || b_end <= a);
}
int32_t load_i32(const uint8_t* m, uint32_t address) {
    int32_t v;
    std::memcpy(&v, m + address, 4);
    return v;
}
void store_i32(uint8_t* m, uint32_t address, int32_t v) { std::memcpy(m + address, &v, 4); }

int32_t matrix_element(const CpuContext& ctx, uint32_t matrix, uint32_t i) { return read_i32(ctx, matrix + 4 * i); }

// Component j of (x, y, z) turned by the matrix, one shift.
int32_t turned(const CpuContext& ctx, uint32_t matrix, int32_t x, int32_t y, int32_t z, uint32_t j) {
    return fixed::dot14(x, matrix_element(ctx, matrix, j), y, matrix_element(ctx, matrix, 3 + j), z,
                        matrix_element(ctx, matrix, 6 + j));
}

}  // namespace

// The next set of primitive handlers for the rest of the object.
ENGINE_FUNCTION(cmd_next_primitive_table) {
    next_primitive_table(ctx, build);
    return_cdecl_void(ctx);
}

// By the object's depth d against its radius r: perspective-correct texturing nearer than 4r, keyed nearer than
// 5r (software); the ordinary kind of flat polygon whatever the distance (3dfx).
ENGINE_FUNCTION(cmd_render_mode_by_distance) {
    const int32_t depth = read_i32(ctx, at::current_position[build] + 4);
    const uint32_t radius = read32(ctx, read32(ctx, at::current_model[build]) + kModelRadius);
    const bool near = depth < static_cast<int32_t>(radius << 2);
    const bool middle = depth < static_cast<int32_t>(radius * 5);
    if constexpr (build == EngineBuild::software) {
        span::store(ctx, near ? span::kNear : middle ? span::kMiddle : span::kFar);
    } else {
        write32(ctx, at::flat_item_kind[build], kFlatItemOrdinary);
    }
    return_cdecl_void(ctx);
}

// Drawing only where nothing is drawn yet.
ENGINE_FUNCTION(cmd_render_mode_uncovered) {
    if constexpr (build == EngineBuild::software) {
        span::store(ctx, span::kUncovered);
    } else {
        write32(ctx, at::flat_item_kind[build], kFlatItemUncovered);
    }
    return_cdecl_void(ctx);
}

// Drawing every pixel, without the span buffer (software); nothing to choose on the 3dfx board.
ENGINE_FUNCTION(cmd_render_mode_no_span_buffer) {
    if constexpr (build == EngineBuild::software) span::store(ctx, span::kNoSpanBuffer);
    return_cdecl_void(ctx);
}

// ESI = a count and the vertices (i32 x, y, z): each turned by the current matrix, if any, and moved by the
// current position, into collision_vertices from vertex_base on.
ENGINE_FUNCTION(cmd_collision_vertices) {
    const uint32_t data = ctx.esi;
    const uint32_t base = read32(ctx, at::vertex_base[build]);
    const uint32_t n = entries_that_fit(base, read16(ctx, data));
    const uint32_t matrix = read32(ctx, at::current_matrix[build]);
    int32_t position[3];
    for (uint32_t j = 0; j < 3; ++j) position[j] = read_i32(ctx, at::current_position[build] + 4 * j);
    // When no store can change what a later vertex reads (the block and the matrix lie apart from the entries
    // written), the matrix is read once and the guest memory through one pointer.
    const uint32_t first_out = at::collision_vertices[build] + kVertexSize * base, out_size = kVertexSize * n;
    if (apart(data + 2, kVertexSize * n, first_out, out_size) && (matrix == 0 || apart(matrix, 36, first_out, out_size))) {
        uint8_t* const m = ctx.mem;
        int32_t e[9] = {};
        for (uint32_t k = 0; matrix != 0 && k < 9; ++k) e[k] = load_i32(m, matrix + 4 * k);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t in = data + 2 + kVertexSize * i, out = first_out + kVertexSize * i;
            int32_t x = load_i32(m, in), y = load_i32(m, in + 4), z = load_i32(m, in + 8);
            if (matrix != 0) {
                const int32_t tx = fixed::dot14(x, e[0], y, e[3], z, e[6]), ty = fixed::dot14(x, e[1], y, e[4], z, e[7]),
                              tz = fixed::dot14(x, e[2], y, e[5], z, e[8]);
                x = tx, y = ty, z = tz;
            }
            store_i32(m, out, fixed::add32(x, position[0]));
            store_i32(m, out + 4, fixed::add32(y, position[1]));
            store_i32(m, out + 8, fixed::add32(z, position[2]));
        }
        return return_cdecl_void(ctx);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t in = data + 2 + kVertexSize * i;
        const uint32_t out = at::collision_vertices[build] + kVertexSize * (base + i);
        const int32_t x = read_i32(ctx, in), y = read_i32(ctx, in + 4), z = read_i32(ctx, in + 8);
        const int32_t v[3] = {x, y, z};
        for (uint32_t j = 0; j < 3; ++j) {
            const int32_t value = matrix == 0 ? v[j] : turned(ctx, matrix, x, y, z, j);
            write32(ctx, out + 4 * j, static_cast<uint32_t>(fixed::add32(value, position[j])));
        }
    }
    return_cdecl_void(ctx);
}

// ESI = a count and the normals (i16 x, y, z, 2.14): each turned by the current matrix, or copied as they are
// without one, into collision_normals from normal_base on.
ENGINE_FUNCTION(cmd_collision_normals) {
    const uint32_t data = ctx.esi;
    const uint32_t base = read32(ctx, at::normal_base[build]);
    const uint32_t n = entries_that_fit(base, read16(ctx, data));
    const uint32_t matrix = read32(ctx, at::current_matrix[build]);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t in = data + 2 + kNormalSize * i;
        const uint32_t out = at::collision_normals[build] + kNormalSize * (base + i);
        const int32_t x = read_i16(ctx, in), y = read_i16(ctx, in + 2), z = read_i16(ctx, in + 4);
        const int32_t v[3] = {x, y, z};
        for (uint32_t j = 0; j < 3; ++j) {
            const int32_t value = matrix == 0 ? v[j] : turned(ctx, matrix, x, y, z, j);
            write16(ctx, out + 2 * j, static_cast<uint16_t>(value));
        }
    }
    return_cdecl_void(ctx);
}

}  // namespace engine
