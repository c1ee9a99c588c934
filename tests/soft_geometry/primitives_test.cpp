// The software build's polygon primitives: what each of the forty gathers, which clips it calls, and how it draws
// or queues the polygon; the keyed and textured-or-flat depth choice, the per-corner values and bad counts.
#include <cmath>
#include <string>
#include <utility>

#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

namespace soft = ::pyrvane::at;
// Runs each polygon primitive on a small hand-built record and compares the gathered corners, the
// calls made and the deferred queue with what its family should give. Data goes from the vertex
// arrays through the record's indices into polygon_vertices, then through the clips, and ends
// either in a set-up and fill pair or in a queued record. Doubles in the span slots, and in the
// clips where a test asks for them, log to the shared vector `calls`. The fixture resets that log,
// the clip answers, the queue and the vertex arrays before each test, and tests that draw several
// times clear the log themselves.
constexpr EngineBuild kSoftware = EngineBuild::software;

// The fourteen span slots in slot order, each holding a recording double.
constexpr uint32_t kSlots[14] = {soft::flat_setup,       soft::flat_fill,
                                 soft::translucent_fill, soft::shaded_setup,
                                 soft::shaded_fill,      soft::textured_setup,
                                 soft::textured_fill,    soft::keyed_setup,
                                 soft::keyed_fill,       soft::textured_or_flat_fill,
                                 soft::opaque_textured_setup, soft::opaque_textured_fill,
                                 soft::additive_fill,    soft::saturated_fill};
// The order must match kSlots: the same number picks the slot's address, its double at
// kSlotDoubles + 0x10 * number, and the text "slot N" in the log. The names repeat those in
// soft::, but here they are indices, not addresses.
enum Slot : uint32_t {
    flat_setup, flat_fill, translucent_fill, shaded_setup, shaded_fill, textured_setup, textured_fill, keyed_setup,
    keyed_fill, textured_or_flat_fill, opaque_setup, opaque_fill, additive_fill, saturated_fill
};
constexpr uint32_t kSlotDoubles = 0x7E400000;

// The six clips, replaced by doubles.
enum ClipId : uint32_t { depth_flat, depth_shaded, depth_textured, screen_flat, screen_shaded, screen_textured };
// The order must match ClipId, which indexes this table; the second index picks the engine build.
const BuildAddress kClips[6] = {at::clip_depth_flat,   at::clip_depth_shaded,   at::clip_depth_textured,
                                at::clip_screen_flat,  at::clip_screen_shaded,  at::clip_screen_textured};

// The registers and state words are those at the moment of the call, before a clip double changes
// eax or esi.
struct Call {
    std::string what;
    uint32_t eax, esi, colour, texture;
};
std::vector<Call> calls;
// What a clip double answers: the count it keeps of the list it is given (all when unset).
int32_t clip_keeps = -1;
// A list a clip double answers instead of its input, when not 0.
uint32_t clip_list = 0;

// Colour and texture are read from memory here because a later polygon may overwrite them before
// the test looks.
void record(CpuContext& ctx, std::string what) {
    calls.push_back({std::move(what), ctx.eax, ctx.esi, read32(ctx, soft::current_colour),
                     read32(ctx, soft::current_texture)});
}

// A registered function receives nothing but the context, so the slot number has to be a template
// argument, giving one function per slot.
template <uint32_t slot>
void slot_double(CpuContext& ctx) {
    record(ctx, "slot " + std::to_string(slot));
    return_cdecl_void(ctx);
}
// The input is logged first and the answer written afterwards. Like the real clips, the double
// returns the count in eax and the list in esi; with neither override set, the polygon passes
// through unchanged.
template <uint32_t clip>
void clip_double(CpuContext& ctx) {
    record(ctx, "clip " + std::to_string(clip));
    if (clip_keeps >= 0) ctx.eax = static_cast<uint32_t>(clip_keeps);
    if (clip_list != 0) ctx.esi = clip_list;
    return_cdecl_void(ctx);
}

// These two must build the same text as the doubles do, since the tests compare the strings.
std::string slot(uint32_t s) { return "slot " + std::to_string(s); }
std::string clip(uint32_t c) { return "clip " + std::to_string(c); }

// The corners of vertex slot i: screen (100 + i, 200 + i), camera (1000 + i, depth, 3000 + i), 1/depth, with the
// depth 2000 + i unless set.
constexpr uint32_t kMarker = 0xEEEEEEEE;

// Default state for a primitive: the span slots lead to doubles, the queue is empty and forty
// vertices lie at depths from 2000 to 2039. The clips stay real until double_clips is called.
class Primitives : public SoftGeometryTest {
protected:
    Primitives() {
        calls.clear();
        clip_keeps = -1;
        clip_list = 0;
        for (uint32_t s = 0; s < 14; ++s) put32(kSlots[s], kSlotDoubles + 0x10 * s);
        // The pack expansion registers slot_double<0> to slot_double<13>; a plain loop could not,
        // as a template argument must be known at compile time.
        [this]<uint32_t... s>(std::integer_sequence<uint32_t, s...>) {
            (register_function(kSlotDoubles + 0x10 * s, slot_double<s>), ...);
        }(std::make_integer_sequence<uint32_t, 14>{});
        put32(soft::deferred_queue_end, soft::deferred_queue);
        // With a base of 10, index 0 reads vertex slot 10, so a routine that ignored the base
        // would show screen x 100 instead of 110.
        put32(at::vertex_base[kSoftware], 10);
        // Forty slots cover the highest index used with this base, 23 + 10 = 33.
        for (uint32_t i = 0; i < 40; ++i) put_vertex(i, 2000.0f + static_cast<float>(i));
        // 24 corners of nine words each get the marker, so a field that the gather leaves alone
        // can be told from one it writes.
        for (uint32_t w = 0; w < 24 * 9; ++w) put32(soft::polygon_vertices + 4 * w, kMarker);
    }
    // Called by a test, not by the constructor, because one test needs the real clips to run.
    void double_clips() {
        register_function(kClips[depth_flat][kSoftware], clip_double<depth_flat>);
        register_function(kClips[depth_shaded][kSoftware], clip_double<depth_shaded>);
        register_function(kClips[depth_textured][kSoftware], clip_double<depth_textured>);
        register_function(kClips[screen_flat][kSoftware], clip_double<screen_flat>);
        register_function(kClips[screen_shaded][kSoftware], clip_double<screen_shaded>);
        register_function(kClips[screen_textured][kSoftware], clip_double<screen_textured>);
    }
    // A slot takes 8 bytes in the screen array and 16 in the camera array. Both have to be filled,
    // since the gather takes x and y from one and depth and 1/depth from the other.
    void put_vertex(uint32_t i, float depth) {
        float fi = static_cast<float>(i);
        write_f32(ctx, at::vertex_screen_points[kSoftware] + 8 * i, 100 + fi);
        write_f32(ctx, at::vertex_screen_points[kSoftware] + 8 * i + 4, 200 + fi);
        const float point[4] = {1000 + fi, depth, 3000 + fi, 1.0f / depth};
        for (uint32_t w = 0; w < 4; ++w) write_f32(ctx, at::vertex_camera_points[kSoftware] + 16 * i + 4 * w, point[w]);
    }
    // A PolygonRecord with the colour, vertex indices and tail half-words; answers its vertex_count field.
    uint32_t polygon(uint16_t colour, std::vector<uint16_t> indices, std::vector<uint16_t> tail) {
        // The fixed part is seven half-words: the colour at byte 0x0a, the count at 0x0c, and the
        // indices from 0x0e on. The tail follows the last index directly, so its place depends on
        // the count.
        uint32_t record = room(0x10 + 2 * static_cast<uint32_t>(indices.size() + tail.size()));
        std::vector<uint16_t> halves = {0, 0, 0, 0, 0, colour, static_cast<uint16_t>(indices.size())};
        halves.insert(halves.end(), indices.begin(), indices.end());
        halves.insert(halves.end(), tail.begin(), tail.end());
        for (uint32_t h = 0; h < halves.size(); ++h) write16(ctx, record + 2 * h, halves[h]);
        // The primitives are handed the address of the count, with the colour two bytes before it
        // and the indices two bytes after.
        return record + 0x0c;
    }
    // A textured triangle of vertex slots 10 + 0, 1, 2 with u, v pairs and texture 77.
    uint32_t textured_triangle() { return polygon(0x1234, {0, 1, 2}, {1, 2, 3, 4, 5, 6, 77, 0}); }
    // The record's address goes in edx, the one register the primitives are given here.
    void draw(uint32_t routine, uint32_t record) { run(routine, {.edx = record}); }

    // Corner fields by offset: 0x00 and 0x04 screen x and y, 0x08 camera X, 0x0c depth, 0x10
    // camera Z, 0x14 1/depth, 0x18 and 0x1c the attributes such as u and v.
    uint32_t vertex(uint32_t k, uint32_t field) { return word(soft::polygon_vertices + 36 * k + field); }
    // The table is indexed by the corner count, so triangles share one pointer list.
    uint32_t list_for(uint32_t n) { return word(soft::vertex_list_table + 4 * n); }
    // Answers 0 for an empty queue and 1 for any other, not the number of records.
    uint32_t queued_records() { return word(soft::deferred_queue_end) == soft::deferred_queue ? 0 : 1; }
    // Valid only after something was queued. In the trailer, 0x00 is the count, 0x04 the colour,
    // 0x08 the texture and 0x18 the replay routine.
    uint32_t last_trailer() { return word(soft::deferred_queue_end) - 36; }
};

// The member table: gather layout, clip calls in order, and the slot pair drawn or the replay queued, with every
// corner beyond the detail limit.
TEST_P(Primitives, EachRoutineGathersClipsAndDrawsAsItsFamily) {
    double_clips();
    // The order matters, as a family's value is its index into `endings`.
    enum Family { flat, shaded, textured, envmap, keyed, additive, saturated, textured_or_flat, opaque, translucent };
    struct Member {
        uint32_t routine;
        Family family;
        // Whether the gather also writes camera X and Z. Every variant with a depth clip does, and
        // the envmap, keyed and opaque families do so in all four variants.
        bool full;
        std::vector<uint32_t> clips;
    };
    // Four variants per family: no clip, screen, depth, and both with depth first. Flat and
    // translucent polygons use the flat clips, shaded ones the shaded clips, and the other
    // families the textured clips.
    const Member members[] = {
        {soft::draw_flat_polygon, flat, false, {}},
        {soft::draw_flat_polygon_clip_screen, flat, false, {screen_flat}},
        {soft::draw_flat_polygon_clip_depth, flat, true, {depth_flat}},
        {soft::draw_flat_polygon_clip_both, flat, true, {depth_flat, screen_flat}},
        {soft::draw_shaded_polygon, shaded, false, {}},
        {soft::draw_shaded_polygon_clip_screen, shaded, false, {screen_shaded}},
        {soft::draw_shaded_polygon_clip_depth, shaded, true, {depth_shaded}},
        {soft::draw_shaded_polygon_clip_both, shaded, true, {depth_shaded, screen_shaded}},
        {soft::draw_textured_polygon, textured, false, {}},
        {soft::draw_textured_polygon_clip_screen, textured, false, {screen_textured}},
        {soft::draw_textured_polygon_clip_depth, textured, true, {depth_textured}},
        {soft::draw_textured_polygon_clip_both, textured, true, {depth_textured, screen_textured}},
        {soft::draw_envmap_polygon, envmap, true, {}},
        {soft::draw_envmap_polygon_clip_screen, envmap, true, {screen_textured}},
        {soft::draw_envmap_polygon_clip_depth, envmap, true, {depth_textured}},
        {soft::draw_envmap_polygon_clip_both, envmap, true, {depth_textured, screen_textured}},
        {soft::draw_keyed_polygon, keyed, true, {}},
        {soft::draw_keyed_polygon_clip_screen, keyed, true, {screen_textured}},
        {soft::draw_keyed_polygon_clip_depth, keyed, true, {depth_textured}},
        {soft::draw_keyed_polygon_clip_both, keyed, true, {depth_textured, screen_textured}},
        {soft::queue_additive_polygon, additive, false, {}},
        {soft::queue_additive_polygon_clip_screen, additive, false, {screen_textured}},
        {soft::queue_additive_polygon_clip_depth, additive, true, {depth_textured}},
        {soft::queue_additive_polygon_clip_both, additive, true, {depth_textured, screen_textured}},
        {soft::queue_saturated_polygon, saturated, false, {}},
        {soft::queue_saturated_polygon_clip_screen, saturated, false, {screen_textured}},
        {soft::queue_saturated_polygon_clip_depth, saturated, true, {depth_textured}},
        {soft::queue_saturated_polygon_clip_both, saturated, true, {depth_textured, screen_textured}},
        {soft::draw_textured_or_flat_polygon, textured_or_flat, false, {}},
        {soft::draw_textured_or_flat_polygon_clip_screen, textured_or_flat, false, {screen_textured}},
        {soft::draw_textured_or_flat_polygon_clip_depth, textured_or_flat, true, {depth_textured}},
        {soft::draw_textured_or_flat_polygon_clip_both, textured_or_flat, true, {depth_textured, screen_textured}},
        {soft::draw_opaque_textured_polygon, opaque, true, {}},
        {soft::draw_opaque_textured_polygon_clip_screen, opaque, true, {screen_textured}},
        {soft::draw_opaque_textured_polygon_clip_depth, opaque, true, {depth_textured}},
        {soft::draw_opaque_textured_polygon_clip_both, opaque, true, {depth_textured, screen_textured}},
        {soft::queue_translucent_polygon, translucent, false, {}},
        {soft::queue_translucent_polygon_clip_screen, translucent, false, {screen_flat}},
        {soft::queue_translucent_polygon_clip_depth, translucent, true, {depth_flat}},
        {soft::queue_translucent_polygon_clip_both, translucent, true, {depth_flat, screen_flat}},
    };
    struct Ending {
        std::vector<uint32_t> pair;  // the slots drawn, or none when queued
        uint32_t replay;
    };
    // One entry per Family, in enum order. Keyed and textured_or_flat show their far choice here:
    // the corners lie at depths 2010 to 2012, so keyed is drawn at once and textured_or_flat takes
    // the flat pair.
    const Ending endings[] = {
        {{flat_setup, flat_fill}, 0},
        {{shaded_setup, shaded_fill}, 0},
        {{textured_setup, textured_fill}, 0},
        {{textured_setup, textured_fill}, 0},
        {{textured_setup, textured_fill}, 0},
        {{}, soft::replay_additive_polygon},
        {{}, soft::replay_saturated_polygon},
        {{flat_setup, flat_fill}, 0},
        {{opaque_setup, opaque_fill}, 0},
        {{}, soft::replay_translucent_polygon},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(testing::Message() << "routine 0x" << std::hex << m.routine);
        calls.clear();
        put32(soft::deferred_queue_end, soft::deferred_queue);
        // Without a fresh marker, camera X and Z left by an earlier full-layout member would make
        // a short-layout one fail.
        for (uint32_t w = 0; w < 3 * 9; ++w) put32(soft::polygon_vertices + 4 * w, kMarker);
        put32(soft::current_texture, 5);
        // Every family's record is read only as far as its own tail.
        std::vector<uint16_t> tail = m.family == shaded   ? std::vector<uint16_t>{1, 2, 3, 0}
                                     : m.family == envmap ? std::vector<uint16_t>{77, 0}
                                                          : std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 77, 0};
        draw(m.routine, polygon(0x1234, {0, 1, 2}, tail));

        EXPECT_EQ(vertex(0, 0x00), bits(110.0f)) << "screen x of slot 10";
        EXPECT_EQ(vertex(2, 0x0c), bits(2012.0f)) << "depth of slot 12";
        EXPECT_EQ(vertex(1, 0x14), bits(1.0f / 2011.0f));
        EXPECT_EQ(vertex(1, 0x08), m.full ? bits(1011.0f) : kMarker) << "camera X in the full layout only";
        EXPECT_EQ(vertex(1, 0x10), m.full ? bits(3011.0f) : kMarker) << "camera Z in the full layout only";
        EXPECT_EQ(word(soft::current_colour), 0x1234u);

        const Ending& e = endings[m.family];
        // Clips come first and the slot pair after them, so comparing the whole list checks the
        // order as well as the set of calls.
        std::vector<std::string> expected;
        for (uint32_t c : m.clips) expected.push_back(clip(c));
        for (uint32_t s : e.pair) expected.push_back(slot(s));
        std::vector<std::string> seen;
        for (const Call& c : calls) {
            seen.push_back(c.what);
            // The doubles keep count and list as they are, so each stage must be handed the same
            // three corners.
            EXPECT_EQ(c.eax, 3u) << c.what;
            EXPECT_EQ(c.esi, list_for(3)) << c.what;
        }
        EXPECT_EQ(seen, expected);
        if (e.replay != 0) {
            // Three corners and a trailer make four slots of 36 bytes; the queue was emptied for
            // this member, so nothing else counts.
            ASSERT_EQ(word(soft::deferred_queue_end), soft::deferred_queue + 4 * 36);
            EXPECT_EQ(word(last_trailer() + 0x18), e.replay);
            EXPECT_EQ(word(last_trailer() + 0x08), m.family == translucent ? 0xFFFFFFFFu : 77u);
            EXPECT_EQ(word(soft::deferred_queue), bits(110.0f)) << "the gathered corners are copied";
        } else {
            EXPECT_EQ(queued_records(), 0u);
        }
    }
}

TEST_P(Primitives, AKeyedPolygonAtTheLimitIsDrawnAndOneNearerCornerQueuesIt) {
    // With all three corners exactly at the limit the polygon is still drawn; only a depth below
    // it counts as near.
    for (uint32_t i = 10; i < 13; ++i) put_vertex(i, kSoftDetailDepthLimit);
    draw(soft::draw_keyed_polygon, textured_triangle());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, slot(textured_setup));
    EXPECT_EQ(calls[1].what, slot(textured_fill));
    EXPECT_EQ(calls[1].texture, 77u);
    EXPECT_EQ(queued_records(), 0u);

    calls.clear();
    // The next float below the limit, on one corner out of three, is enough to send the whole
    // polygon to the queue.
    put_vertex(12, std::nextafter(kSoftDetailDepthLimit, 0.0f));
    draw(soft::draw_keyed_polygon, textured_triangle());
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(word(soft::deferred_queue_end), soft::deferred_queue + 4 * 36);
    EXPECT_EQ(word(last_trailer() + 0x18), soft::replay_keyed_polygon);
    EXPECT_EQ(word(last_trailer() + 0x00), 3u);
}

TEST_P(Primitives, AFarTexturedOrFlatPolygonIsDrawnFlatInItsRecordColour) {
    draw(soft::draw_textured_or_flat_polygon, textured_triangle());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, slot(flat_setup));
    EXPECT_EQ(calls[1].what, slot(flat_fill));
    EXPECT_EQ(calls[1].colour, 0x1234u);
    EXPECT_EQ(word(soft::current_texture), 77u) << "the texture is set all the same";

    calls.clear();
    // Slot 11 is the middle corner. One near corner switches the polygon to the textured set-up,
    // paired with a fill of its own rather than textured_fill.
    put_vertex(11, 10.0f);
    draw(soft::draw_textured_or_flat_polygon, textured_triangle());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, slot(textured_setup));
    EXPECT_EQ(calls[1].what, slot(textured_or_flat_fill));
}

TEST_P(Primitives, TheDepthChoiceLooksAtTheClippedPolygon) {
    double_clips();
    // Slot 12 is the third corner of the triangle, and at depth 10 it would get the unclipped
    // polygon queued.
    put_vertex(12, 10.0f);
    // The depth clip leaves the first two corners only: the near corner is gone.
    clip_keeps = 2;
    draw(soft::draw_keyed_polygon_clip_depth, textured_triangle());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].what, slot(textured_setup));
    // The count answered by the clip reaches the set-up, and the depth test looks at those two
    // corners only.
    EXPECT_EQ(calls[1].eax, 2u);
    EXPECT_EQ(queued_records(), 0u);
}

TEST_P(Primitives, APolygonClippedAwayIsNeitherDrawnNorQueued) {
    double_clips();
    clip_keeps = 0;
    for (uint32_t routine : {soft::draw_flat_polygon_clip_both, soft::draw_keyed_polygon_clip_both,
                             soft::queue_additive_polygon_clip_screen, soft::queue_translucent_polygon_clip_depth}) {
        // The log has to be emptied for each routine, or the count of one call below would include
        // the previous routine's.
        calls.clear();
        draw(routine, polygon(1, {0, 1, 2}, {1, 2, 3, 4, 5, 6, 77, 0}));
        ASSERT_EQ(calls.size(), 1u) << "the screen clip of a both variant is not called";
        // rfind with position 0 matches only at the start of the string, so this asks whether the
        // text begins with "clip".
        EXPECT_EQ(calls[0].what.rfind("clip", 0), 0u);
        EXPECT_EQ(queued_records(), 0u);
    }
}

TEST_P(Primitives, TheRealClipsDropAPolygonBeforeTheNearPlane) {
    // The clip doubles are not installed here, so `calls` holds span slots only and stays empty if
    // the polygon is dropped.
    for (uint32_t i = 10; i < 13; ++i) put_vertex(i, 100.0f);
    draw(soft::draw_textured_polygon_clip_both, textured_triangle());
    EXPECT_TRUE(calls.empty());
    // Inside the view the clips hand on the polygon's corners.
    for (uint32_t i = 10; i < 13; ++i) put_vertex(i, 2000.0f);
    draw(soft::draw_textured_polygon_clip_both, textured_triangle());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].eax, 3u);
    // The list's first entry still points at the first gathered corner itself, so a polygon wholly
    // in view is not copied.
    EXPECT_EQ(word(calls[0].esi), soft::polygon_vertices);
}

TEST_P(Primitives, VertexIndicesAreRelativeToTheVertexBaseIn16Bits) {
    // Indices out of order show that corners are stored in record order: corner 0 comes from slot
    // 12, corner 1 from slot 10.
    draw(soft::draw_flat_polygon, polygon(7, {2, 0, 1}, {}));
    EXPECT_EQ(vertex(0, 0x00), bits(112.0f)) << "vertex_base 10 and index 2 read slot 12";
    EXPECT_EQ(vertex(0, 0x04), bits(212.0f));
    EXPECT_EQ(vertex(1, 0x00), bits(110.0f));

    // The low half of the sum replaces the low half of the base: 0x1fffe + 3 reads slot 0x10001.
    put32(at::vertex_base[kSoftware], 0x1FFFE);
    // Worked through: 0xfffe + 3 = 0x10001, whose low half is 0x0001, and the base's upper half
    // 0x0001 stays, giving 0x10001. A full 32-bit sum would read 0x20001, which is never filled
    // here.
    put_vertex(0x10001, 4321.0f);
    put_vertex(0x1FFFE, 1234.0f);
    draw(soft::draw_flat_polygon, polygon(7, {3, 0, 0}, {}));
    EXPECT_EQ(vertex(0, 0x0c), bits(4321.0f));
    EXPECT_EQ(vertex(1, 0x0c), bits(1234.0f));
}

TEST_P(Primitives, PerCornerValuesAndTailsByFamily) {
    // Shaded: intensities as floats, the ramp from the table.
    draw(soft::draw_shaded_polygon, polygon(1, {0, 1, 2}, {0xFF00, 0x100, 3, 5}));
    EXPECT_EQ(vertex(0, 0x18), bits(-256.0f));
    EXPECT_EQ(vertex(1, 0x18), bits(256.0f));
    EXPECT_EQ(vertex(2, 0x18), bits(3.0f));
    EXPECT_EQ(word(soft::current_shade_ramp), kSoftShadeRampStep * 6);

    // Textured: u and v as floats in corner order, then the texture number.
    draw(soft::draw_textured_polygon, polygon(1, {0, 1, 2}, {0xFFFF, 2, 3, 0x8000, 5, 6, 0x4321, 0x0001}));
    EXPECT_EQ(vertex(0, 0x18), bits(-1.0f));
    EXPECT_EQ(vertex(0, 0x1c), bits(2.0f));
    EXPECT_EQ(vertex(1, 0x1c), bits(-32768.0f));
    EXPECT_EQ(vertex(2, 0x18), bits(5.0f));
    EXPECT_EQ(word(soft::current_texture), 0x14321u);
}

TEST_P(Primitives, EnvironmentAnglesAreJoinedAcrossTheSeamThenScaledToTextureUnits) {
    // u of 0x3f00, 0x0100, 0x0200 and v of 0x1000, 0x1100, 0x1200 (angles of 0x4000 to a turn).
    const uint16_t angles[3][2] = {{0x3F00, 0x1000}, {0x0100, 0x1100}, {0x0200, 0x1200}};
    // Environment coordinates are kept per vertex slot, 4 bytes each with u before v, and not in
    // the record, whose tail holds just the texture.
    for (uint32_t k = 0; k < 3; ++k) {
        write16(ctx, at::vertex_env_coords[kSoftware] + 4 * (10 + k), angles[k][0]);
        write16(ctx, at::vertex_env_coords[kSoftware] + 4 * (10 + k) + 2, angles[k][1]);
    }
    draw(soft::draw_envmap_polygon, polygon(1, {0, 1, 2}, {88, 0}));
    // A turn spans the texture's 256 texels: 2 units of 1/128 texel per step.
    EXPECT_EQ(vertex(0, 0x18), bits(2.0f * 0x3F00));
    // 0x0100 lies 0x3E00 below the first corner's 0x3F00, so a turn of 0x4000 is added before
    // doubling. Left as it was, u would run backwards across nearly the whole texture. The v
    // values lie close together and are only doubled.
    EXPECT_EQ(vertex(1, 0x18), bits(2.0f * 0x4100)) << "raised a turn past the seam";
    EXPECT_EQ(vertex(2, 0x18), bits(2.0f * 0x4200));
    EXPECT_EQ(vertex(1, 0x1c), bits(2.0f * 0x1100));
    EXPECT_EQ(word(soft::current_texture), 88u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, slot(textured_setup));
}

TEST_P(Primitives, ATranslucentPolygonIsQueuedWithTextureMinusOne) {
    // A value the routine must leave alone: the -1 goes into the trailer, not into
    // current_texture.
    put32(soft::current_texture, 5);
    draw(soft::queue_translucent_polygon, polygon(0x2222, {0, 1, 2, 3}, {}));
    ASSERT_EQ(word(soft::deferred_queue_end), soft::deferred_queue + 5 * 36);
    EXPECT_EQ(word(last_trailer() + 0x00), 4u);
    EXPECT_EQ(word(last_trailer() + 0x04), 0x2222u);
    EXPECT_EQ(word(last_trailer() + 0x08), 0xFFFFFFFFu);
    EXPECT_EQ(word(soft::current_texture), 5u) << "a translucent record has no texture of its own";
}

TEST_P(Primitives, CountsOutsideOneToTwentyFourDrawNothingAndWriteNoCorner) {
    for (uint16_t n : {uint16_t{0}, uint16_t{25}, uint16_t{0xFFFF}}) {
        // For 0xFFFF only 30 indices are laid out, and the count is written over afterwards. For 0
        // and 25 that write changes nothing.
        std::vector<uint16_t> indices(n == 0xFFFF ? 30 : n, 1);
        uint32_t record = polygon(3, indices, {});
        write16(ctx, record, n);
        draw(soft::draw_flat_polygon, record);
        // The clips are real in this test and leave no entry in `calls`, so the marker and the
        // empty queue are what show that the count was refused.
        draw(soft::queue_translucent_polygon_clip_both, record);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(vertex(0, 0x00), kMarker);
    EXPECT_EQ(queued_records(), 0u);

    // 24 corners is the most a record holds.
    std::vector<uint16_t> indices(24);
    for (uint16_t k = 0; k < 24; ++k) indices[k] = k;
    draw(soft::draw_flat_polygon, polygon(3, indices, {}));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].eax, 24u);
    // Corner 23 has index 23 and reads slot 33, so its screen x is 100 + 33 = 133.
    EXPECT_EQ(vertex(23, 0x00), bits(133.0f));
}

// The TEST_P bodies above run only through this instantiation, here once each for the software
// build.
INSTANTIATE_TEST_SUITE_P(SoftwareBuild, Primitives, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
