// The 3dfx build's primitive handlers: the entries of its primitive tables. Each turns a polygon record into
// ScreenVertex corners in polygon_vertices, clips them as its variant says (none, screen edges, depth planes,
// both) and hands the polygon on: textured polygons are drawn at once through draw_item_textured, the kinds that
// need another Glide state are appended to the deferred queue. Environment-mapped and textured-or-flat polygons
// are not drawn by this build, nor colour-keyed ones that lie wholly at or beyond the detail depth limit.
//
// EDX = the record's corner count field (its colour lies 2 bytes before it, the vertex indices after it); the
// upper half of EAX rides into polygon_colour. No result; every register may change.
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "holmrik/glide/deferred_items.h"
#include "holmrik/glide/glide_addresses.h"
#include "holmrik/glide/glide_calls.h"

namespace holmrik {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::glide;

constexpr uint32_t kCornerSize = 36;
constexpr uint32_t kScreenX = 0x00, kScreenY = 0x04, kCamX = 0x08, kDepth = 0x0c, kInvDepth = 0x14, kU = 0x18,
                   kV = 0x1c;
// vertex_camera_points: camera X, depth, camera Z, 1/depth.
constexpr uint32_t kPointDepth = 0x04, kPointInvDepth = 0x0c;
constexpr uint32_t kRecordColourBefore = 2, kRecordIndices = 2;

enum class Clip { none, screen, depth, both };
enum class Layout { flat, shaded, textured };
enum class Values { none, intensity, uv, env };
enum class HandOn { queue, keyed, draw, nothing };

struct Group {
    Layout layout;
    Values values;
    bool full_always;  // camera X and Z gathered in every variant, not only where a depth clip follows
    HandOn hand_on;
    uint32_t kind;  // of the queued item; the flat group takes render_mode_word instead
    bool textured_item;
    bool halved;  // the translucent group halves the colour
};

constexpr uint32_t kRenderModeKind = 0xFFFFFFFF;
constexpr Group kFlat{Layout::flat, Values::none, false, HandOn::queue, kRenderModeKind, false, false};
constexpr Group kShaded{Layout::shaded, Values::intensity, false, HandOn::queue, kItemShaded, false, false};
constexpr Group kTextured{Layout::textured, Values::uv, false, HandOn::draw, 0, true, false};
constexpr Group kEnvmap{Layout::textured, Values::env, true, HandOn::nothing, 0, true, false};
constexpr Group kKeyed{Layout::textured, Values::uv, true, HandOn::keyed, kItemKeyed, true, false};
constexpr Group kAdditive{Layout::textured, Values::uv, false, HandOn::queue, kItemAdditive, true, false};
constexpr Group kSaturated{Layout::textured, Values::uv, false, HandOn::queue, kItemSaturated, true, false};
constexpr Group kOpaqueTextured{Layout::textured, Values::uv, true, HandOn::draw, 0, true, false};
constexpr Group kTranslucent{Layout::flat, Values::none, false, HandOn::queue, kItemTranslucent, false, true};

uint32_t depth_clip_of(Layout layout) {
    return layout == Layout::flat     ? shared::clip_depth_flat[kBuild]
           : layout == Layout::shaded ? shared::clip_depth_shaded[kBuild]
                                      : shared::clip_depth_textured[kBuild];
}
uint32_t screen_clip_of(Layout layout) {
    return layout == Layout::flat     ? shared::clip_screen_flat[kBuild]
           : layout == Layout::shaded ? shared::clip_screen_shaded[kBuild]
                                      : shared::clip_screen_textured[kBuild];
}

// The vertex number of an index: a 16-bit sum with the base, the base's upper half kept.
uint32_t vertex_number(uint32_t base, uint16_t index) { return (base & 0xFFFF0000u) | ((base + index) & 0xFFFFu); }

void gather(CpuContext& ctx, uint32_t corner, uint32_t k, bool full) {
    const uint32_t screen = shared::vertex_screen_points[kBuild] + 8 * k;
    const uint32_t point = shared::vertex_camera_points[kBuild] + 16 * k;
    write32(ctx, corner + kScreenX, read32(ctx, screen));
    write32(ctx, corner + kScreenY, read32(ctx, screen + 4));
    if (full) {
        for (uint32_t w = 0; w < 16; w += 4) write32(ctx, corner + kCamX + w, read32(ctx, point + w));
    } else {
        write32(ctx, corner + kDepth, read32(ctx, point + kPointDepth));
        write32(ctx, corner + kInvDepth, read32(ctx, point + kPointInvDepth));
    }
}

// Whether a corner lies nearer than detail_depth_limit: the depth's f32 pattern against the limit's, as signed
// words, so a negative depth always counts as nearer.
bool any_near(CpuContext& ctx, uint32_t n, uint32_t list) {
    const int32_t limit = read_i32(ctx, at::detail_depth_limit);
    for (uint32_t k = 0; k < n; ++k)
        if (read_i32(ctx, read32(ctx, list + 4 * k) + kDepth) < limit) return true;
    return false;
}

// The handler's work; true when it ends in draw_item_textured (EAX and ESI then hold its count and list).
bool handle(CpuContext& ctx, const Group& group, Clip clip, uint32_t return_to) {
    const uint32_t count_at = ctx.edx;
    const uint32_t colour = (ctx.eax & 0xFFFF0000u) | read16(ctx, count_at - kRecordColourBefore);
    write32(ctx, at::polygon_colour, group.halved ? (colour >> 1) & 0x7BEF7BEFu : colour);
    uint32_t n = read16(ctx, count_at);
    // A record of more corners than polygon_vertices and the Glide vertices hold is not model data this engine
    // draws.
    if (n == 0 || n > at::max_corners) return false;

    const bool full = group.full_always || clip == Clip::depth || clip == Clip::both;
    const uint32_t indices = count_at + kRecordIndices, tail = indices + 2 * n;
    const uint32_t base = read32(ctx, shared::vertex_base[kBuild]);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t k = vertex_number(base, read16(ctx, indices + 2 * i));
        gather(ctx, at::polygon_vertices + kCornerSize * i, k, full);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t corner = at::polygon_vertices + kCornerSize * i;
        switch (group.values) {
            case Values::none:
                break;
            case Values::intensity:
                write_f32(ctx, corner + kU, static_cast<float>(read_i16(ctx, tail + 2 * i)));
                break;
            case Values::uv:
                write_f32(ctx, corner + kU, static_cast<float>(read_i16(ctx, tail + 4 * i)));
                write_f32(ctx, corner + kV, static_cast<float>(read_i16(ctx, tail + 4 * i + 2)));
                break;
            case Values::env: {
                const uint32_t k = vertex_number(base, read16(ctx, indices + 2 * i));
                write32(ctx, corner + kU, read32(ctx, shared::vertex_env_coords[kBuild] + 4 * k));
                break;
            }
        }
    }
    switch (group.values) {
        case Values::none:
            break;
        case Values::intensity:
            write32(ctx, at::shade_word, read32(ctx, at::shade_table + 4 * read16(ctx, tail + 2 * n)));
            break;
        case Values::uv:
            write32(ctx, shared::current_texture[kBuild], read32(ctx, tail + 4 * n));
            break;
        case Values::env:
            write32(ctx, shared::current_texture[kBuild], read32(ctx, tail));
            break;
    }
    uint32_t list = read32(ctx, at::vertex_pointer_lists + 4 * n);

    if (group.values == Values::env) {
        // The seam fix works on corner records 36 bytes apart: it is given the corners themselves, not the list.
        ctx.eax = n;
        ctx.ecx = n;
        ctx.esi = at::polygon_vertices;
        call(ctx, shared::fix_texture_seam[kBuild], return_to);
    }

    auto clip_with = [&](uint32_t routine) {
        ctx.eax = n;
        ctx.esi = list;
        call(ctx, routine, return_to);
        n = ctx.eax;
        list = ctx.esi;
        return n != 0;
    };
    if ((clip == Clip::depth || clip == Clip::both) && !clip_with(depth_clip_of(group.layout))) return false;
    if ((clip == Clip::screen || clip == Clip::both) && !clip_with(screen_clip_of(group.layout))) return false;

    const uint32_t texture_word = group.textured_item ? read32(ctx, shared::current_texture[kBuild]) : kNoTexture;
    switch (group.hand_on) {
        case HandOn::nothing:
            return false;
        case HandOn::keyed:
            if (!any_near(ctx, n, list)) return false;
            [[fallthrough]];
        case HandOn::queue: {
            const uint32_t kind =
                group.kind == kRenderModeKind ? read32(ctx, shared::flat_item_kind[kBuild]) : group.kind;
            append_deferred_item(ctx, n, list, kind, texture_word);
            return false;
        }
        case HandOn::draw:
            ctx.eax = n;
            ctx.esi = list;
            return true;
    }
    return false;
}

void run(CpuContext& ctx, const Group& group, Clip clip, uint32_t return_to) {
    if (handle(ctx, group, clip, return_to))
        call_indirect(ctx, at::draw_item_textured);
    else
        return_cdecl_void(ctx);
}

}  // namespace

#define HOLMRIK_HANDLERS(name, group)                                                        \
    GUEST_FUNCTION(at::name[0], name) { run(ctx, group, Clip::none, here); }                 \
    GUEST_FUNCTION(at::name[1], name##_clip_screen) { run(ctx, group, Clip::screen, here); } \
    GUEST_FUNCTION(at::name[2], name##_clip_depth) { run(ctx, group, Clip::depth, here); }   \
    GUEST_FUNCTION(at::name[3], name##_clip_both) { run(ctx, group, Clip::both, here); }

HOLMRIK_HANDLERS(draw_flat_polygon, kFlat)
HOLMRIK_HANDLERS(draw_shaded_polygon, kShaded)
HOLMRIK_HANDLERS(draw_textured_polygon, kTextured)
HOLMRIK_HANDLERS(draw_envmap_polygon, kEnvmap)
HOLMRIK_HANDLERS(draw_keyed_polygon, kKeyed)
HOLMRIK_HANDLERS(queue_additive_polygon, kAdditive)
HOLMRIK_HANDLERS(queue_saturated_polygon, kSaturated)
HOLMRIK_HANDLERS(draw_opaque_textured_polygon, kOpaqueTextured)
HOLMRIK_HANDLERS(queue_translucent_polygon, kTranslucent)

#undef HOLMRIK_HANDLERS

// Textured-or-flat polygons: this build's four handlers only return.
GUEST_FUNCTION(at::draw_textured_or_flat_polygon[0], draw_textured_or_flat_polygon) { return_cdecl_void(ctx); }
GUEST_FUNCTION(at::draw_textured_or_flat_polygon[1], draw_textured_or_flat_polygon_clip_screen) {
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(at::draw_textured_or_flat_polygon[2], draw_textured_or_flat_polygon_clip_depth) {
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(at::draw_textured_or_flat_polygon[3], draw_textured_or_flat_polygon_clip_both) {
    return_cdecl_void(ctx);
}

}  // namespace holmrik
