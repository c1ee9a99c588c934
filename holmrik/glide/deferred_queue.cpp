// The 3dfx build's deferred item queue: the append rule, the flush that draws the queue kind by kind with one
// Glide state per kind, the item routines that turn corners into Glide vertices, and the sprites.
#include "cpu/registration.h"
#include "cpu/x87.h"
#include "engine/engine_addresses.h"
#include "engine/startup/engine_layout.h"
#include "holmrik/glide/deferred_items.h"
#include "holmrik/glide/glide_addresses.h"
#include "holmrik/glide/glide_calls.h"

namespace holmrik {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::glide;

// ScreenVertex
constexpr uint32_t kCornerSize = 36, kScreenX = 0x00, kScreenY = 0x04, kInvDepth = 0x14, kU = 0x18, kV = 0x1c;
// GrVertex
constexpr uint32_t kVertexSize = 60, kGrX = 0x00, kGrY = 0x04, kGrR = 0x0c, kGrG = 0x10, kGrB = 0x14, kGrOow = 0x20,
                   kGrSow = 0x24, kGrTow = 0x28;
// The trailer after an item's corners.
constexpr uint32_t kTrailerCount = 0x00, kTrailerColour = 0x04, kTrailerTexture = 0x08, kTrailerShade = 0x0c,
                   kTrailerKind = 0x10;
constexpr uint32_t kSpriteTexture = 0x24;

// Glide vertex i from a corner: x and y moved to window pixels, oow scaled; each sum and product is formed at
// double precision and stored as f32. Answers the unrounded oow.
double place_vertex(CpuContext& ctx, uint32_t corner, uint32_t vertex) {
    const double x = static_cast<double>(read_f32(ctx, corner + kScreenX)) + read_f32(ctx, shared::screen_x_f[kBuild]);
    const double y = static_cast<double>(read_f32(ctx, corner + kScreenY)) + read_f32(ctx, shared::screen_y_f[kBuild]);
    const double w =
        static_cast<double>(read_f32(ctx, corner + kInvDepth)) * read_f32(ctx, shared::projection_scale_f[kBuild]);
    write_f32(ctx, vertex + kGrX, static_cast<float>(x));
    write_f32(ctx, vertex + kGrY, static_cast<float>(y));
    write_f32(ctx, vertex + kGrOow, static_cast<float>(w));
    return w;
}

uint32_t vertex_at(uint32_t i) { return at::glide_vertices + kVertexSize * i; }

// grDrawPolygonVertexList(n, glide_vertices) through the operation table.
void draw_vertices(CpuContext& ctx, uint32_t n, uint32_t return_to) {
    push32(ctx, at::glide_vertices);
    push32(ctx, n);
    call_op(ctx, at::glide_op_table, at::op_draw_polygon_vertex_list, return_to);
}

void op(CpuContext& ctx, uint32_t offset, uint32_t return_to) { call_op(ctx, at::glide_op_table, offset, return_to); }

void draw_kind(CpuContext& ctx, uint32_t kind, uint32_t return_to) {
    write32(ctx, at::deferred_item_kind, kind);
    call(ctx, at::draw_items_of_kind, return_to);
}

// ESI = SpriteRecord (world position): moved into camera space and, beyond the projection distance and on screen,
// queued as four corners of the kind. After the depth test the record holds the camera-space position.
void queue_sprite(CpuContext& ctx, uint32_t kind, uint32_t return_to) {
    Kept kept(ctx, Kept::ebp);
    const uint32_t sprite = ctx.esi, offset = shared::current_position[kBuild];
    for (uint32_t i = 0; i < 3; ++i)
        write32(ctx, offset + 4 * i,
                read32(ctx, sprite + 4 * i) - read32(ctx, shared::view_camera_position[kBuild] + 4 * i));
    ctx.esi = offset;
    ctx.ebx = shared::view_camera_matrix[kBuild];
    call(ctx, shared::transform_vector_regs[kBuild], return_to);
    const uint32_t x = ctx.eax, depth = ctx.ebx, z = ctx.ecx;
    if (static_cast<int32_t>(depth) <= read_i32(ctx, shared::projection_distance[kBuild])) return;
    write32(ctx, sprite, x);
    write32(ctx, sprite + 4, depth);
    write32(ctx, sprite + 8, z);
    write32(ctx, shared::current_texture[kBuild], read32(ctx, sprite + kSpriteTexture));
    ctx.esi = sprite;
    call(ctx, shared::project_sprite_quad[kBuild], return_to);
    if (static_cast<int32_t>(ctx.eax) <= 0) return;
    append_deferred_item(ctx, ctx.eax, ctx.esi, kind, read32(ctx, shared::current_texture[kBuild]));
}

}  // namespace

void append_deferred_item(CpuContext& ctx, uint32_t n, uint32_t list, uint32_t kind, uint32_t texture_word) {
    const uint32_t top_at = shared::deferred_queue_end[kBuild];
    uint32_t top = read32(ctx, top_at);
    if (static_cast<int32_t>(top) >= static_cast<int32_t>(at::deferred_queue_limit)) return;
    // The room past the limit holds one item of 24 corners: no more are copied.
    if (n > at::max_corners) return;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t corner = read32(ctx, list + 4 * k);
        for (uint32_t w = 0; w < kCornerSize; w += 4) write32(ctx, top + kCornerSize * k + w, read32(ctx, corner + w));
    }
    const uint32_t trailer = top + kCornerSize * n;
    write32(ctx, trailer + kTrailerCount, n);
    write32(ctx, trailer + kTrailerColour, read32(ctx, at::polygon_colour));
    write32(ctx, trailer + kTrailerTexture, texture_word);
    write32(ctx, trailer + kTrailerShade, read32(ctx, at::shade_word));
    write32(ctx, trailer + kTrailerKind, kind);
    write32(ctx, top_at, trailer + kCornerSize);
}

// The queue drawn kind by kind, each kind between the Glide state changes that set it up and take it down; fog
// is off from the uncovered flat polygons on and switched on again at the end. The queue is not emptied. EBP kept.
GUEST_FUNCTION(shared::flush_deferred_queue.glide, flush_deferred_queue) {
    Kept kept(ctx, Kept::ebp);
    write32(ctx, at::deferred_item_routine, at::draw_item_flat);
    op(ctx, at::op_combine_preset_1, here);
    draw_kind(ctx, kItemFlat, here);
    op(ctx, at::op_combine_preset_2, here);
    write32(ctx, at::deferred_item_routine, at::draw_item_shaded);
    op(ctx, at::op_combine_preset_3, here);
    draw_kind(ctx, kItemShaded, here);
    op(ctx, at::op_combine_preset_4, here);
    write32(ctx, at::deferred_item_routine, at::draw_item_textured);
    op(ctx, at::op_chroma_key_on, here);
    draw_kind(ctx, kItemKeyed, here);
    op(ctx, at::op_chroma_key_off, here);
    op(ctx, at::op_fog_off, here);
    write32(ctx, at::deferred_item_routine, at::draw_item_flat);
    op(ctx, at::op_combine_preset_1, here);
    draw_kind(ctx, kItemFlatUncovered, here);
    op(ctx, at::op_combine_preset_2, here);
    op(ctx, at::op_blend_preset_1, here);
    draw_kind(ctx, kItemTranslucent, here);
    op(ctx, at::op_blend_preset_2, here);
    write32(ctx, at::deferred_item_routine, at::draw_item_textured);
    op(ctx, at::op_blend_preset_3, here);
    draw_kind(ctx, kItemAdditive, here);
    op(ctx, at::op_blend_preset_4, here);
    op(ctx, at::op_blend_preset_5, here);
    draw_kind(ctx, kItemSaturated, here);
    op(ctx, at::op_blend_preset_6, here);
    op(ctx, at::op_fog_on, here);
    return_cdecl_void(ctx);
}

// The build keeps one queue: its second flush has nothing to do.
GUEST_FUNCTION(shared::flush_deferred_queue_2.glide, flush_deferred_queue_2) { return_cdecl_void(ctx); }

// The items of deferred_item_kind, from the last queued to the first, each handed to deferred_item_routine with
// EAX = its corner count and ESI = deferred_item_list, after polygon_colour, current_texture and shade_word have
// been set from its trailer. A trailer whose count no handler could have written ends the walk.
GUEST_FUNCTION(at::draw_items_of_kind, draw_items_of_kind) {
    const int32_t kind = read_i32(ctx, at::deferred_item_kind);
    const uint32_t routine = read32(ctx, at::deferred_item_routine);
    uint32_t p = read32(ctx, shared::deferred_queue_end[kBuild]);
    while (static_cast<int32_t>(p) > static_cast<int32_t>(at::deferred_queue_start)) {
        const uint32_t trailer = p - kCornerSize;
        const uint32_t n = read32(ctx, trailer + kTrailerCount);
        if (n == 0 || n > at::max_corners) break;
        const uint32_t start = trailer - kCornerSize * n;
        if (read_i32(ctx, trailer + kTrailerKind) == kind) {
            for (uint32_t k = 0; k < n; ++k) write32(ctx, at::deferred_item_list + 4 * k, start + kCornerSize * k);
            write32(ctx, at::polygon_colour, read32(ctx, trailer + kTrailerColour));
            write32(ctx, shared::current_texture[kBuild], read32(ctx, trailer + kTrailerTexture));
            write32(ctx, at::shade_word, read32(ctx, trailer + kTrailerShade));
            ctx.eax = n;
            ctx.esi = at::deferred_item_list;
            call(ctx, routine, here);
        }
        p = start;
    }
    return_cdecl_void(ctx);
}

// EAX = n, ESI = corner list: the corners as Glide vertices with texture coordinates, the texture made resident
// and selected when it differs from the one selected last, and the polygon drawn. Entered by the textured
// handlers and by the flush. More corners than Glide vertices are not drawn.
//
// A texture number past the 300 records (or negative) draws nothing, as in the software build, whose fills find
// no texels for it. This departs from the routine's own code, which makes no texture resident for such a number
// and draws with the texture selected last. The game's data never gives one, but the lookup of a name that a
// texture set does not hold answers -1, and the effects' sprites of such a set would each be drawn with whatever
// texture came before them.
GUEST_FUNCTION(at::draw_item_textured, draw_item_textured) {
    const uint32_t n = ctx.eax, list = ctx.esi;
    if (n > at::max_corners) return return_cdecl_void(ctx);
    if (read32(ctx, shared::current_texture[kBuild]) >= ::engine::kTextureRecords) return return_cdecl_void(ctx);
    const double texcoord_scale = read_f32(ctx, at::texcoord_scale);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t corner = read32(ctx, list + 4 * i), vertex = vertex_at(i);
        const double s = place_vertex(ctx, corner, vertex) * texcoord_scale;
        write_f32(ctx, vertex + kGrSow, static_cast<float>(read_f32(ctx, corner + kU) * s));
        write_f32(ctx, vertex + kGrTow, static_cast<float>(read_f32(ctx, corner + kV) * s));
    }
    const uint32_t texture = read32(ctx, shared::current_texture[kBuild]);
    if (texture != read32(ctx, at::selected_texture)) {
        write32(ctx, at::selected_texture, texture);
        ctx.eax = texture;
        call(ctx, at::hw_texture_cache_use, here);
        ctx.eax = read32(ctx, at::current_tmu_slot);
        op(ctx, at::op_select_texture, here);
    }
    draw_vertices(ctx, n, here);
    return_cdecl_void(ctx);
}

// EAX = n, ESI = corner list: the polygon in the constant colour of polygon_colour's RGB565 word.
GUEST_FUNCTION(at::draw_item_flat, draw_item_flat) {
    const uint32_t n = ctx.eax, list = ctx.esi;
    if (n > at::max_corners) return return_cdecl_void(ctx);
    for (uint32_t i = 0; i < n; ++i) place_vertex(ctx, read32(ctx, list + 4 * i), vertex_at(i));
    const uint32_t c = read32(ctx, at::polygon_colour) & 0xFFFF;
    ctx.eax = read32(ctx, at::constant_red_table + 4 * (c >> 11)) |
              read32(ctx, at::constant_green_table + 4 * ((c >> 5) & 0x3F)) |
              read32(ctx, at::constant_blue_table + 4 * (c & 0x1F));
    op(ctx, at::op_constant_colour, here);
    draw_vertices(ctx, n, here);
    return_cdecl_void(ctx);
}

// EAX = n, ESI = corner list: each corner coloured from the shade ramp at shade_word, by its intensity's high bits.
GUEST_FUNCTION(at::draw_item_shaded, draw_item_shaded) {
    const uint32_t n = ctx.eax, list = ctx.esi;
    if (n > at::max_corners) return return_cdecl_void(ctx);
    const uint32_t ramp = read32(ctx, at::shade_word);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t corner = read32(ctx, list + 4 * i), vertex = vertex_at(i);
        place_vertex(ctx, corner, vertex);
        const int32_t intensity = fpu_to_i32(ctx, read_f32(ctx, corner + kU));
        write32(ctx, at::corner_intensity, static_cast<uint32_t>(intensity));
        const uint32_t w = read16(ctx, ramp + 2 * static_cast<uint32_t>(intensity >> 8));
        write32(ctx, vertex + kGrR, read32(ctx, at::colour_level_table + 4 * (2 * (w >> 11))));
        write32(ctx, vertex + kGrG, read32(ctx, at::colour_level_table + 4 * ((w >> 5) & 0x3F)));
        write32(ctx, vertex + kGrB, read32(ctx, at::colour_level_table + 4 * (2 * (w & 0x1F))));
    }
    draw_vertices(ctx, n, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(shared::queue_sprite_additive.glide, queue_sprite_additive) {
    queue_sprite(ctx, kItemAdditive, here);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(shared::queue_sprite_saturated.glide, queue_sprite_saturated) {
    queue_sprite(ctx, kItemSaturated, here);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(shared::queue_sprite_keyed.glide, queue_sprite_keyed) {
    queue_sprite(ctx, kItemKeyed, here);
    return_cdecl_void(ctx);
}

}  // namespace holmrik
