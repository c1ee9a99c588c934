// The software build's polygon primitives: the handlers of the primitive tables. Each turns a polygon record into
// the ScreenVertex list polygon_vertices, clips it as its object needs (the plain, screen, depth and both
// variants) and draws it at once through a set-up and fill pair of the span slots, or queues it for drawing after
// the opaque geometry.
//
// EDX = the record's vertex_count field (the record's colour lies 2 bytes before it, the vertex indices after it);
// no result, every register may change.
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/deferred_queue.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
// Picks the software build's address out of each shared table entry; the at:: addresses belong to
// this build alone and take no index.
constexpr EngineBuild kBuild = EngineBuild::software;

// Byte stride of polygon_vertices: corner k starts at 36 * k, so corner 2 is at byte 72. The
// gather and the seam pass in primitive both step by it.
constexpr uint32_t kCornerSize = 36;
// Offsets 0x08 to 0x14 follow the order of a camera point (X, depth, Z, 1/depth), which lets
// gather copy the full layout as one 16-byte run; Z at 0x10 has no constant because nothing here
// reads it singly. kU also holds the intensity of a shaded corner.
constexpr uint32_t kScreenX = 0x00, kScreenY = 0x04, kCamX = 0x08, kDepth = 0x0c, kInvDepth = 0x14, kU = 0x18,
                   kV = 0x1c;
// vertex_camera_points: camera X, depth, camera Z, 1/depth.
constexpr uint32_t kPointDepth = 0x04, kPointInvDepth = 0x0c;

// The record around the vertex_count field the handler is given.
constexpr uint32_t kRecordColourBefore = 2, kRecordIndices = 2;

// A record names 1 to 24 corners: polygon_vertices and vertex_list_table hold no more. Other counts are not model
// data this engine draws.
constexpr uint32_t kMaxCorners = 24;

// Environment-map coordinates are angles of 0x4000 steps to a turn; a turn spans the texture's 256 texels once,
// which in the corners' units of 1/128 texel is 2 units a step.
constexpr float kEnvUnitsPerStep = 2.0f;

// Fixed by the handler that was called, not worked out from the polygon. Besides choosing the clip
// routines, depth and both force the full corner layout.
enum class Clip { none, screen, depth, both };
// Names what the clip routines are chosen by, not how the polygon is finally drawn: a
// textured_or_flat polygon is clipped as textured even when it ends up in the flat fill.
enum class Layout { flat, shaded, textured };
// Decides how the bytes after the indices are parsed. With n corners, intensity is n signed words
// and then a ramp number, uv is n pairs of signed words and then a 32-bit texture value, and env
// is the texture value alone, its coordinates coming from vertex_env_coords. With none, nothing
// after the indices is read.
enum class Values { none, intensity, uv, env };
// What happens to a polygon that survives clipping. Two endings, keyed and textured_or_flat, first
// test its depth through any_near, and they act in opposite ways on a near polygon.
enum class Ending { draw, keyed, additive, saturated, textured_or_flat, translucent };

// Everything that sets one group of four handlers apart; the clip variant is passed beside it.
// primitive has no other knowledge of the polygon kind, so a new kind is a new constant plus, if
// needed, a new enum case.
struct Family {
    Layout layout;         // which clip routines
    Values values;         // the record's tail
    bool full_always;      // gathers the full layout in every variant
    // Addresses of slots, not of routines: draw reads the routine out of the slot for each
    // polygon, so a fill swapped by rasterizer_init takes effect without a change here.
    uint32_t setup, fill;  // the slot pair that draws the polygon
    Ending ending;
};

// Reads nothing past the indices; the record's colour in current_colour is its sole surface value.
constexpr Family kFlat{Layout::flat, Values::none, false, at::flat_setup, at::flat_fill, Ending::draw};
constexpr Family kShaded{Layout::shaded, Values::intensity, false, at::shaded_setup, at::shaded_fill, Ending::draw};
constexpr Family kTextured{Layout::textured, Values::uv, false, at::textured_setup, at::textured_fill, Ending::draw};
constexpr Family kEnvmap{Layout::textured, Values::env, true, at::textured_setup, at::textured_fill, Ending::draw};
// Names the plain textured pair because that is what a polygon with no near corner is drawn with.
// Near ones go to the deferred queue and never use this pair.
constexpr Family kKeyed{Layout::textured, Values::uv, true, at::textured_setup, at::textured_fill, Ending::keyed};
// The zero slots are never read, since this ending goes straight to the queue. Changing the ending
// to draw without filling them in would fetch routine addresses from guest address 0.
constexpr Family kAdditive{Layout::textured, Values::uv, false, 0, 0, Ending::additive};
constexpr Family kSaturated{Layout::textured, Values::uv, false, 0, 0, Ending::saturated};
// The pair given here is for near polygons; the flat pair for the others is named in the ending
// itself.
constexpr Family kTexturedOrFlat{Layout::textured, Values::uv, false, at::textured_setup,
                                 at::textured_or_flat_fill, Ending::textured_or_flat};
constexpr Family kOpaqueTextured{Layout::textured, Values::uv, true, at::opaque_textured_setup,
                                 at::opaque_textured_fill, Ending::draw};
// Like the flat family up to the ending: no tail and the flat clip routines. The zero slots are
// unused, as the ending queues the polygon.
constexpr Family kTranslucent{Layout::flat, Values::none, false, 0, 0, Ending::translucent};

// The textured routine is the fallback of the chain, so a Layout value added later would get it
// silently. The same holds for screen_clip_of.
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

// Slot i of the current vertex block: the low 16 bits of vertex_base + index replace those of vertex_base.
uint32_t vertex_slot(uint32_t base, uint16_t index) {
    // The sum wraps within the low 16 bits and never carries into the high half. Base 0x0001FFFE
    // with index 5 gives 0x00010003, not 0x00020003.
    return (base & 0xFFFF0000u) | ((base + index) & 0xFFFFu);
}

// Corner k of polygon_vertices from vertex slot i: screen x and y, and depth and 1/depth (short layout) or camera
// X, depth, Z and 1/depth (full layout).
void gather(CpuContext& ctx, uint32_t corner, uint32_t i, bool full) {
    // One slot number serves both arrays, at 8 bytes a screen point and 16 bytes a camera point.
    uint32_t screen = shared::vertex_screen_points[kBuild] + 8 * i;
    uint32_t point = shared::vertex_camera_points[kBuild] + 16 * i;
    write32(ctx, corner + kScreenX, read32(ctx, screen));
    write32(ctx, corner + kScreenY, read32(ctx, screen + 4));
    if (full) {
        // Words are moved as raw bits, with no float conversion. Byte 4 of the point, its depth,
        // lands at 0x08 + 4 = kDepth, and byte 12 at kInvDepth.
        for (uint32_t w = 0; w < 16; w += 4) write32(ctx, corner + kCamX + w, read32(ctx, point + w));
    } else {
        // The short layout leaves camera X and Z as an earlier polygon wrote them, so whatever
        // runs after a short gather must not rely on those two fields.
        write32(ctx, corner + kDepth, read32(ctx, point + kPointDepth));
        write32(ctx, corner + kInvDepth, read32(ctx, point + kPointInvDepth));
    }
}

// Whether a corner of the list lies nearer than detail_depth_limit (the f32 patterns compared as signed words).
bool any_near(CpuContext& ctx, uint32_t n, uint32_t list) {
    // For non-negative floats the bit patterns order as the values do: 1.0 is 0x3F800000, below
    // 2.0 at 0x40000000. A negative depth has its top bit set and so counts as near against any
    // positive limit.
    int32_t limit = read_i32(ctx, at::detail_depth_limit);
    // The list holds corner addresses, hence the double read. The test is strict, so a corner
    // exactly at the limit is not near. It runs on the clipped list, which means corners cut away
    // have no say and corners made by the clip do.
    for (uint32_t k = 0; k < n; ++k)
        if (read_i32(ctx, read32(ctx, list + 4 * k) + kDepth) < limit) return true;
    return false;
}

// Registers are loaded once, before the set-up; the fill starts with whatever the set-up leaves in
// them. The fill slot is read after the set-up has returned, and the two must stay in this order.
void draw(CpuContext& ctx, uint32_t n, uint32_t list, uint32_t setup_slot, uint32_t fill_slot, uint32_t return_to) {
    ctx.eax = n;
    ctx.esi = list;
    call(ctx, read32(ctx, setup_slot), return_to);
    call(ctx, read32(ctx, fill_slot), return_to);
}

// Works in a fixed order: gather the corners, set the globals, convert environment angles, clip,
// then draw or queue. n and list describe the polygon throughout, and each clip replaces both.
void primitive(CpuContext& ctx, const Family& family, Clip clip, uint32_t return_to) {
    // Copied at once because the guest calls below may overwrite EDX.
    uint32_t count_at = ctx.edx;
    // Widened from 16 to 32 bits and stored before the count is checked, so even a record that is
    // then rejected, or clipped away later, changes the current colour.
    write32(ctx, at::current_colour, read16(ctx, count_at - kRecordColourBefore));
    uint32_t n = read16(ctx, count_at);
    // Must come before the gather and the vertex_list_table lookup, both of which rely on the
    // count being in range.
    if (n == 0 || n > kMaxCorners) return;

    // Gather and the per-corner values.
    bool full = family.full_always || clip == Clip::depth || clip == Clip::both;
    uint32_t indices = count_at + kRecordIndices;
    // For n = 4 the indices take bytes 2 to 9 after the count field and the tail starts at byte
    // 10. A uv record then has its texture value at byte 26, a shaded one its ramp number at byte
    // 18, and an env one its texture value at byte 10.
    uint32_t tail = indices + 2 * n;
    uint32_t base = read32(ctx, shared::vertex_base[kBuild]);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t corner = at::polygon_vertices + kCornerSize * k;
        uint32_t i = vertex_slot(base, read16(ctx, indices + 2 * k));
        gather(ctx, corner, i, full);
        switch (family.values) {
            case Values::none: break;
            // The intensity goes into the u field as a float; v is not written for this family.
            case Values::intensity: write_f32(ctx, corner + kU, static_cast<float>(read_i16(ctx, tail + 2 * k))); break;
            case Values::uv:
                write_f32(ctx, corner + kU, static_cast<float>(read_i16(ctx, tail + 4 * k)));
                write_f32(ctx, corner + kV, static_cast<float>(read_i16(ctx, tail + 4 * k + 2)));
                break;
            case Values::env: {
                // The two angles as whole numbers for the seam fix; they become texture units after it.
                uint32_t angles = shared::vertex_env_coords[kBuild] + 4 * i;
                // Stored as an unsigned 16-bit value widened to a 32-bit integer, not a float, so
                // until the loop after the seam fix these fields must not be read as floats.
                write32(ctx, corner + kU, read16(ctx, angles));
                write32(ctx, corner + kV, read16(ctx, angles + 2));
                break;
            }
        }
    }
    switch (family.values) {
        case Values::none: break;
        case Values::intensity:
            // The tail gives a ramp number, not an address; the table turns it into the value that
            // current_shade_ramp keeps.
            write32(ctx, at::current_shade_ramp, read32(ctx, at::shade_ramp_table + 4 * read16(ctx, tail + 2 * n)));
            break;
        case Values::uv: write32(ctx, at::current_texture, read32(ctx, tail + 4 * n)); break;
        case Values::env: write32(ctx, at::current_texture, read32(ctx, tail)); break;
    }
    // Indexed by the corner count as gathered, before any clip changes n. The clips and endings
    // reach the corners through this list rather than through polygon_vertices.
    uint32_t list = read32(ctx, at::vertex_list_table + 4 * n);

    if (family.values == Values::env) {
        // The seam fix takes its count in ECX and the corner array itself in ESI, unlike the clip
        // and draw calls, which take EAX and the pointer list.
        ctx.ecx = n;
        ctx.esi = at::polygon_vertices;
        call(ctx, shared::fix_texture_seam[kBuild], return_to);
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t corner = at::polygon_vertices + kCornerSize * k;
            // Read back as signed after the fix and turned into texture units: 0x1000 is 4096
            // steps, which gives 8192.0, or texel 64 at 128 units a texel. This has to finish
            // before clipping, as these corners go through the same textured routines as ordinary
            // uv ones.
            for (uint32_t field : {kU, kV})
                write_f32(ctx, corner + field, static_cast<float>(read_i32(ctx, corner + field)) * kEnvUnitsPerStep);
        }
    }

    // Clip: a clip that leaves nothing ends the primitive.
    auto clip_with = [&](uint32_t routine) {
        // Count and list go in through EAX and ESI and come back the same way. Both must be taken
        // over, because the result may be a different list with a different number of corners.
        ctx.eax = n;
        ctx.esi = list;
        call(ctx, routine, return_to);
        n = ctx.eax;
        list = ctx.esi;
        return n != 0;
    };
    // In the both variant the depth clip comes first and the screen clip works on its output. The
    // && keeps a routine from being called at all when the variant does not ask for it.
    if ((clip == Clip::depth || clip == Clip::both) && !clip_with(depth_clip_of(family.layout))) return;
    if ((clip == Clip::screen || clip == Clip::both) && !clip_with(screen_clip_of(family.layout))) return;

    switch (family.ending) {
        case Ending::draw: draw(ctx, n, list, family.setup, family.fill, return_to); break;
        case Ending::keyed:
            // One near corner is enough to defer the whole polygon; otherwise it is drawn at once
            // as plain textured.
            if (any_near(ctx, n, list))
                queue_deferred_polygon(ctx, n, list, at::replay_keyed_polygon);
            else
                draw(ctx, n, list, family.setup, family.fill, return_to);
            break;
        // Queued whatever its depth. The corners gathered into polygon_vertices last only until
        // the next primitive overwrites them.
        case Ending::additive: queue_deferred_polygon(ctx, n, list, at::replay_additive_polygon); break;
        case Ending::saturated: queue_deferred_polygon(ctx, n, list, at::replay_saturated_polygon); break;
        case Ending::textured_or_flat:
            // The reverse of the keyed case: near means textured, and a polygon wholly at or
            // beyond the limit gets the flat pair, although current_texture has been set either
            // way.
            if (any_near(ctx, n, list))
                draw(ctx, n, list, family.setup, family.fill, return_to);
            else
                draw(ctx, n, list, at::flat_setup, at::flat_fill, return_to);
            break;
        case Ending::translucent:
            // The one queue call that passes a fifth argument; the other three leave it at its
            // default.
            queue_deferred_polygon(ctx, n, list, at::replay_translucent_polygon, true);
            break;
    }
}

// Keeps the guest return outside primitive, so that its early exits, for a bad count or a polygon
// clipped away, still return to the guest caller properly.
void run(CpuContext& ctx, const Family& family, Clip clip, uint32_t return_to) {
    primitive(ctx, family, clip, return_to);
    return_cdecl_void(ctx);
}

}  // namespace

// The address given to GUEST_FUNCTION ties a handler to its guest entry point; the family and clip
// passed to run are all that differ between the forty handlers.
GUEST_FUNCTION(at::draw_flat_polygon, draw_flat_polygon) { run(ctx, kFlat, Clip::none, here); }
GUEST_FUNCTION(at::draw_flat_polygon_clip_screen, draw_flat_polygon_clip_screen) {
    run(ctx, kFlat, Clip::screen, here);
}
GUEST_FUNCTION(at::draw_flat_polygon_clip_depth, draw_flat_polygon_clip_depth) { run(ctx, kFlat, Clip::depth, here); }
GUEST_FUNCTION(at::draw_flat_polygon_clip_both, draw_flat_polygon_clip_both) { run(ctx, kFlat, Clip::both, here); }

GUEST_FUNCTION(at::draw_shaded_polygon, draw_shaded_polygon) { run(ctx, kShaded, Clip::none, here); }
GUEST_FUNCTION(at::draw_shaded_polygon_clip_screen, draw_shaded_polygon_clip_screen) {
    run(ctx, kShaded, Clip::screen, here);
}
GUEST_FUNCTION(at::draw_shaded_polygon_clip_depth, draw_shaded_polygon_clip_depth) {
    run(ctx, kShaded, Clip::depth, here);
}
GUEST_FUNCTION(at::draw_shaded_polygon_clip_both, draw_shaded_polygon_clip_both) {
    run(ctx, kShaded, Clip::both, here);
}

GUEST_FUNCTION(at::draw_textured_polygon, draw_textured_polygon) { run(ctx, kTextured, Clip::none, here); }
GUEST_FUNCTION(at::draw_textured_polygon_clip_screen, draw_textured_polygon_clip_screen) {
    run(ctx, kTextured, Clip::screen, here);
}
GUEST_FUNCTION(at::draw_textured_polygon_clip_depth, draw_textured_polygon_clip_depth) {
    run(ctx, kTextured, Clip::depth, here);
}
GUEST_FUNCTION(at::draw_textured_polygon_clip_both, draw_textured_polygon_clip_both) {
    run(ctx, kTextured, Clip::both, here);
}

// Unlike the textured handlers, the plain and screen variants here also gather the full layout,
// because the family asks for it in every variant.
GUEST_FUNCTION(at::draw_envmap_polygon, draw_envmap_polygon) { run(ctx, kEnvmap, Clip::none, here); }
GUEST_FUNCTION(at::draw_envmap_polygon_clip_screen, draw_envmap_polygon_clip_screen) {
    run(ctx, kEnvmap, Clip::screen, here);
}
GUEST_FUNCTION(at::draw_envmap_polygon_clip_depth, draw_envmap_polygon_clip_depth) {
    run(ctx, kEnvmap, Clip::depth, here);
}
GUEST_FUNCTION(at::draw_envmap_polygon_clip_both, draw_envmap_polygon_clip_both) {
    run(ctx, kEnvmap, Clip::both, here);
}

// Despite the name, these may queue instead of draw, depending on the nearest corner left after
// clipping.
GUEST_FUNCTION(at::draw_keyed_polygon, draw_keyed_polygon) { run(ctx, kKeyed, Clip::none, here); }
GUEST_FUNCTION(at::draw_keyed_polygon_clip_screen, draw_keyed_polygon_clip_screen) {
    run(ctx, kKeyed, Clip::screen, here);
}
GUEST_FUNCTION(at::draw_keyed_polygon_clip_depth, draw_keyed_polygon_clip_depth) {
    run(ctx, kKeyed, Clip::depth, here);
}
GUEST_FUNCTION(at::draw_keyed_polygon_clip_both, draw_keyed_polygon_clip_both) { run(ctx, kKeyed, Clip::both, here); }

// Clipping still happens here, before queuing, so a polygon clipped away entirely takes no room in
// the queue.
GUEST_FUNCTION(at::queue_additive_polygon, queue_additive_polygon) { run(ctx, kAdditive, Clip::none, here); }
GUEST_FUNCTION(at::queue_additive_polygon_clip_screen, queue_additive_polygon_clip_screen) {
    run(ctx, kAdditive, Clip::screen, here);
}
GUEST_FUNCTION(at::queue_additive_polygon_clip_depth, queue_additive_polygon_clip_depth) {
    run(ctx, kAdditive, Clip::depth, here);
}
GUEST_FUNCTION(at::queue_additive_polygon_clip_both, queue_additive_polygon_clip_both) {
    run(ctx, kAdditive, Clip::both, here);
}

// Same record and clipping as the additive handlers; the replay routine handed to the queue is the
// sole difference.
GUEST_FUNCTION(at::queue_saturated_polygon, queue_saturated_polygon) { run(ctx, kSaturated, Clip::none, here); }
GUEST_FUNCTION(at::queue_saturated_polygon_clip_screen, queue_saturated_polygon_clip_screen) {
    run(ctx, kSaturated, Clip::screen, here);
}
GUEST_FUNCTION(at::queue_saturated_polygon_clip_depth, queue_saturated_polygon_clip_depth) {
    run(ctx, kSaturated, Clip::depth, here);
}
GUEST_FUNCTION(at::queue_saturated_polygon_clip_both, queue_saturated_polygon_clip_both) {
    run(ctx, kSaturated, Clip::both, here);
}

// All four variants choose between the two fills per polygon, so neighbouring polygons of one
// object can be drawn differently.
GUEST_FUNCTION(at::draw_textured_or_flat_polygon, draw_textured_or_flat_polygon) {
    run(ctx, kTexturedOrFlat, Clip::none, here);
}
GUEST_FUNCTION(at::draw_textured_or_flat_polygon_clip_screen, draw_textured_or_flat_polygon_clip_screen) {
    run(ctx, kTexturedOrFlat, Clip::screen, here);
}
GUEST_FUNCTION(at::draw_textured_or_flat_polygon_clip_depth, draw_textured_or_flat_polygon_clip_depth) {
    run(ctx, kTexturedOrFlat, Clip::depth, here);
}
GUEST_FUNCTION(at::draw_textured_or_flat_polygon_clip_both, draw_textured_or_flat_polygon_clip_both) {
    run(ctx, kTexturedOrFlat, Clip::both, here);
}

// Reads the same record as the textured handlers but has its own slot pair and gathers the full
// layout even without a depth clip.
GUEST_FUNCTION(at::draw_opaque_textured_polygon, draw_opaque_textured_polygon) {
    run(ctx, kOpaqueTextured, Clip::none, here);
}
GUEST_FUNCTION(at::draw_opaque_textured_polygon_clip_screen, draw_opaque_textured_polygon_clip_screen) {
    run(ctx, kOpaqueTextured, Clip::screen, here);
}
GUEST_FUNCTION(at::draw_opaque_textured_polygon_clip_depth, draw_opaque_textured_polygon_clip_depth) {
    run(ctx, kOpaqueTextured, Clip::depth, here);
}
GUEST_FUNCTION(at::draw_opaque_textured_polygon_clip_both, draw_opaque_textured_polygon_clip_both) {
    run(ctx, kOpaqueTextured, Clip::both, here);
}

// Clips with the flat routines and sets no texture; the record's colour is stored as for a flat
// polygon.
GUEST_FUNCTION(at::queue_translucent_polygon, queue_translucent_polygon) { run(ctx, kTranslucent, Clip::none, here); }
GUEST_FUNCTION(at::queue_translucent_polygon_clip_screen, queue_translucent_polygon_clip_screen) {
    run(ctx, kTranslucent, Clip::screen, here);
}
GUEST_FUNCTION(at::queue_translucent_polygon_clip_depth, queue_translucent_polygon_clip_depth) {
    run(ctx, kTranslucent, Clip::depth, here);
}
GUEST_FUNCTION(at::queue_translucent_polygon_clip_both, queue_translucent_polygon_clip_both) {
    run(ctx, kTranslucent, Clip::both, here);
}

}  // namespace pyrvane
