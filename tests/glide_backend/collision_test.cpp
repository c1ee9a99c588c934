// The collision queries of both engine builds: bounds, the collision stream over the real block commands, the
// polygon tests of the sphere and the segment forms, the hit list, the planes and the object arrays.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

#include "cpu/x87.h"
#include "engine/collision/collision_addresses.h"
#include "support/routine_call.h"

namespace recomp::test {
namespace {

// The CollisionQuery fields the tests read.
constexpr uint32_t kRadius = 0x018, kHalfMove = 0x020, kHitCount = 0x02c, kHits = 0x05c, kStatus = 0x1a4;

class EngineCollision : public GeometryTest {
protected:
    EngineCollision() {
        // Opcodes 0, 4, 8: no matrix, the vertex block, the normal block.
        put32(at::command_table[build()] + 0, at::cmd_matrix_none[build()]);
        put32(at::command_table[build()] + 4, at::cmd_collision_vertices[build()]);
        put32(at::command_table[build()] + 8, at::cmd_collision_normals[build()]);
        put32(at::vertex_base[build()], 0);
        put32(at::normal_base[build()], 0);
        model = make_model(square());
        put32(at::handle_table[build()] + 4 * 7, model);
    }

    uint32_t query(uint32_t field) { return at::collision_query[build()] + field; }
    int32_t query_word(uint32_t field, uint32_t i = 0) { return word(query(field), i); }

    // A polygon: its normal number, plane offset and corners (vertex numbers).
    struct Polygon {
        int16_t normal;
        int32_t plane;
        std::vector<uint16_t> corners;
    };
    // The 200 x 200 square at the object's height, facing up: normal 1, corners 0 to 3 clockwise seen from above.
    static std::vector<Polygon> square() { return {{1, 0, {0, 1, 2, 3}}}; }

    // A model whose collision stream places four vertices and one normal and ends with a leaf of these polygons.
    uint32_t make_model(const std::vector<Polygon>& polygons, uint16_t flags = 0) {
        uint32_t m = room(0x400);
        for (uint32_t i = 0; i < 6; ++i) put32(m + 4 + 4 * i, static_cast<uint32_t>(i % 2 == 0 ? -100 : 100));
        write16(ctx, m + 0x20, flags);
        uint32_t stream = m + 0x40;
        put32(m + 0x2a, stream - (m + 0x2a));
        uint32_t vertices = m + 0x100, normals = m + 0x140, tree = m + 0x180;
        const int32_t corners[4][3] = {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}};
        write16(ctx, vertices, 4);
        for (uint32_t v = 0; v < 4; ++v)
            for (uint32_t a = 0; a < 3; ++a) put32(vertices + 2 + 12 * v + 4 * a, static_cast<uint32_t>(corners[v][a]));
        write16(ctx, normals, 1);
        write16(ctx, normals + 2, 0);
        write16(ctx, normals + 4, 0x4000);
        write16(ctx, normals + 6, 0);
        command(stream, 0, 0);
        command(stream + 6, 4, vertices - (stream + 8));
        command(stream + 12, 8, normals - (stream + 14));
        command(stream + 18, -1, tree - (stream + 20));
        write16(ctx, tree, static_cast<uint16_t>(polygons.size()));
        uint32_t p = tree + 2;
        for (const Polygon& polygon : polygons) {
            const uint32_t length = 0x0e + 2 * static_cast<uint32_t>(polygon.corners.size());
            write16(ctx, p + 2, static_cast<uint16_t>(polygon.normal));
            put32(p + 4, static_cast<uint32_t>(polygon.plane));
            write16(ctx, p + 8, static_cast<uint16_t>(length));
            write16(ctx, p + 0x0c, static_cast<uint16_t>(polygon.corners.size()));
            for (uint32_t i = 0; i < polygon.corners.size(); ++i) write16(ctx, p + 0x0e + 2 * i, polygon.corners[i]);
            p += length;
        }
        return m;
    }
    void command(uint32_t at_address, int16_t opcode, uint32_t operand) {
        write16(ctx, at_address, static_cast<uint16_t>(opcode));
        put32(at_address + 2, operand);
    }
    // An object of handle 7 at this position with this bounding radius.
    uint32_t object(int32_t x, int32_t y, int32_t z, int32_t radius = 150, uint32_t handle = 7) {
        uint32_t o = room(0x80);
        put32(o + 8, handle);
        put32(o + 0x0c, static_cast<uint32_t>(radius));
        put32(o + 0x10, static_cast<uint32_t>(x));
        put32(o + 0x14, static_cast<uint32_t>(y));
        put32(o + 0x18, static_cast<uint32_t>(z));
        return o;
    }
    void sphere(int32_t x, int32_t y, int32_t z, int32_t radius, int32_t min_distance) {
        run(at::set_collision_query[build()], {.eax = static_cast<uint32_t>(x), .ebx = static_cast<uint32_t>(y),
                                               .ecx = static_cast<uint32_t>(z), .edx = static_cast<uint32_t>(radius),
                                               .edi = static_cast<uint32_t>(min_distance)});
    }
    void segment(std::initializer_list<int32_t> start, std::initializer_list<int32_t> movement, int32_t diameter) {
        run(at::set_collision_segment[build()],
            {.eax = static_cast<uint32_t>(diameter), .esi = words(start), .edi = words(movement)});
    }
    uint32_t collide(uint32_t o, int32_t mode) {
        return run(at::collide_one_object[build()], {.ebx = static_cast<uint32_t>(mode), .esi = o}).eax;
    }

    uint32_t model = 0;
};

TEST_P(EngineCollision, ASphereOverThePolygonHitsIt) {
    uint32_t o = object(1000, 2000, 3000);
    sphere(1000, 2050, 3000, 60, -60);
    EXPECT_EQ(collide(o, 1), 2u);
    EXPECT_EQ(query_word(kHitCount), 1);
    // The hit: the object's position, the normal, the plane offset.
    std::vector<int32_t> hit;
    for (uint32_t i = 0; i < 7; ++i) hit.push_back(query_word(kHits, i));
    EXPECT_EQ(hit, (std::vector<int32_t>{1000, 2000, 3000, 0, 0x4000, 0, 0}));

    struct Case {
        int32_t y, x;
        uint32_t result;
    } cases[] = {{2060, 1000, 2}, {2061, 1000, 0}, {1940, 1000, 2}, {1939, 1000, 0}, {2050, 1101, 0}, {2050, 1099, 2}};
    for (const Case& c : cases) {
        sphere(c.x, c.y, 3000, 60, -60);
        EXPECT_EQ(collide(o, 1), c.result) << c.y << " " << c.x;
    }
}

TEST_P(EngineCollision, BoundsAreInclusive) {
    // The cube of radius 150 + 60 about the object.
    uint32_t o = object(0, 0, 0);
    struct Case {
        int32_t x;
        uint32_t result;
    } cases[] = {{210, 1}, {211, 0}, {-210, 1}, {-211, 0}};
    for (const Case& c : cases) {
        sphere(c.x, 0, 0, 60, -60);
        EXPECT_EQ(collide(o, 0), c.result) << c.x;
        EXPECT_EQ(query_word(kHitCount), 0);  // mode 0 stores nothing
    }
    // The box of the extents (-100 to 100 on each axis).
    put_matrix(model + 0x20, {4});
    for (const Case& c : {Case{160, 1}, Case{161, 0}, Case{-160, 1}, Case{-161, 0}}) {
        sphere(c.x, 0, 0, 60, -60);
        EXPECT_EQ(collide(o, 0), c.result) << "box " << c.x;
    }
}

TEST_P(EngineCollision, ModeZeroNeedsNoStreamAndAnEmptyHandleIsMissed) {
    put32(model + 0x2a, 0);
    uint32_t o = object(0, 0, 0);
    sphere(0, 0, 0, 10, -10);
    EXPECT_EQ(collide(o, 0), 1u);
    EXPECT_EQ(query_word(kStatus), 1);
    EXPECT_EQ(collide(o, 1), 0u);  // no stream: no hit
    EXPECT_EQ(collide(object(0, 0, 0, 150, 0x80000007), 0), 1u);  // hidden objects are tested
    EXPECT_EQ(collide(object(0, 0, 0, 150, 8), 0), 0u);
}

TEST_P(EngineCollision, TheEleventhHitIsNotStored) {
    uint32_t o = object(0, 0, 0);
    sphere(0, 10, 0, 60, -60);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(collide(o, 1), 2u);
    EXPECT_EQ(query_word(kHitCount), 10);
    uint32_t planes = room(16 * 11);
    EXPECT_EQ(run(at::get_collision_planes[build()], {.edi = planes}).eax, 10u);
    EXPECT_EQ(word(planes + 16 * 9, 3), 0);
}

TEST_P(EngineCollision, PlanesAreInWorldCoordinatesAndVectorsProjectOntoThem) {
    uint32_t o = object(1000, 2000, 3000);
    sphere(1000, 2050, 3000, 60, -60);
    collide(o, 1);
    uint32_t planes = room(16);
    EXPECT_EQ(run(at::get_collision_planes[build()], {.edi = planes}).eax, 1u);
    EXPECT_EQ((std::vector<int32_t>{word(planes, 0), word(planes, 1), word(planes, 2), word(planes, 3)}),
              (std::vector<int32_t>{0, 0x4000, 0, -2000}));
    uint32_t v = words({5, 2500, 7});
    run(at::project_onto_plane[build()], {.ebx = planes, .esi = v, .edi = v});
    EXPECT_EQ((std::vector<int32_t>{word(v, 0), word(v, 1), word(v, 2)}), (std::vector<int32_t>{5, 2000, 7}));
}

TEST_P(EngineCollision, TheSegmentSetUpHalvesTheDiameterAndTheMovement) {
    segment({10, 20, 30}, {6, 8, -3}, 5);
    EXPECT_EQ(query_word(kRadius), 2);
    EXPECT_EQ((std::vector<int32_t>{query_word(kHalfMove, 0), query_word(kHalfMove, 1), query_word(kHalfMove, 2)}),
              (std::vector<int32_t>{3, 4, -2}));
    for (int32_t diameter : {0, 1, -4}) {
        segment({0, 0, 0}, {6, 8, 0}, diameter);
        EXPECT_EQ(query_word(kRadius), 5) << diameter;
    }
}

TEST_P(EngineCollision, ASegmentEndingOnThePlaneCrossesItAParallelOneNever) {
    uint32_t o = object(1000, 2000, 3000);
    segment({1000, 2100, 3000}, {0, -100, 0}, 4);  // ends exactly on the plane: |t| = 1
    EXPECT_EQ(collide(o, 2), 2u);
    segment({1000, 2101, 3000}, {0, -100, 0}, 4);  // one short of it (the half movement is exact)
    EXPECT_EQ(collide(o, 2), 0u);
    segment({900, 2000, 3000}, {100, 0, 0}, 4);  // in the plane, parallel to it
    EXPECT_EQ(collide(o, 2), 0u);
    segment({900, 2010, 3000}, {100, 0, 0}, 4);
    EXPECT_EQ(collide(o, 2), 0u);
}

TEST_P(EngineCollision, TheCrossingLeavesTheZeroFlagForItsCaller) {
    uint32_t o = object(0, 0, 0);
    segment({0, 100, 0}, {0, -200, 0}, 4);
    collide(o, 2);  // places the normal and the object
    const uint32_t polygon = model + 0x182;
    put_matrix(query(0x034), {0, 0, 0});  // test_point: the centre
    Registers r = run(at::segment_plane_crossing[build()], {.esi = polygon});
    EXPECT_EQ(ctx.zf, 0);
    EXPECT_EQ(r.edx, 0xffffffffu);
    EXPECT_EQ((std::vector<uint32_t>{r.eax, r.ebx, r.ecx}), (std::vector<uint32_t>{0, 0, 0}));
    segment({0, 100, 0}, {50, 0, 0}, 4);
    put_matrix(query(0x034), {25, 100, 0});
    r = run(at::segment_plane_crossing[build()], {.esi = polygon});
    EXPECT_EQ(ctx.zf, 1);
    EXPECT_EQ(r.edx, 0u);
}

// An object's test enters each of its steps through the function table, as the routines call one another: the
// object, the tree's entry and its walk, and for a polygon that may be hit its test, the plane test of the
// query's form, the point's test and the corners and edges it takes. A polygon that surely misses is tested in
// place.
TEST_P(EngineCollision, TheStepsOfAnObjectsTestAreEnteredThroughTheTable) {
    put32(at::handle_table[build()] + 4 * 7, make_model({{1, 0, {0, 1, 2, 3}}, {1, 5000, {0, 1, 2, 3}}}));
    uint32_t o = object(0, 0, 0);
    ctx.trace_calls = true;
    segment({0, 100, 0}, {0, -200, 0}, 4);
    EXPECT_EQ(collide(o, 2), 2u);
    sphere(0, 10, 0, 60, -60);
    EXPECT_EQ(collide(o, 1), 2u);
    ctx.trace_calls = false;
    std::map<uint32_t, uint64_t> entered(ctx.function_call_counts.begin(), ctx.function_call_counts.end());
    std::map<uint32_t, uint64_t> in_place(ctx.in_place_counts.begin(), ctx.in_place_counts.end());
    const EngineBuild b = build();
    const std::pair<uint32_t, uint64_t> expected[] = {
        {at::collide_one_object[b], 2}, {at::collide_object[b], 2},      {at::search_polygon_tree_entry[b], 2},
        {at::search_polygon_tree[b], 2}, {at::collide_polygon[b], 2},    {at::segment_plane_crossing[b], 1},
        {at::sphere_plane_distance[b], 1}, {at::point_in_polygon[b], 2}, {at::gather_polygon_corners[b], 2},
        {at::edge_sign_test[b], 2}};
    for (const auto& [address, count] : expected) EXPECT_EQ(entered[address], count) << std::hex << address;
    EXPECT_EQ(in_place[at::collide_polygon[b]], 2u) << "the far polygon";
    EXPECT_EQ(in_place.size(), 1u);
}

TEST_P(EngineCollision, ArraysReportTheLastHitElement) {
    uint32_t array = room(0x80 * 3);
    for (uint32_t i = 0; i < 3; ++i) {
        put32(array + 0x80 * i + 8, 7);
        put32(array + 0x80 * i + 0x0c, 150);
        put32(array + 0x80 * i + 0x10, i == 1 ? 5000u : 0u);
    }
    sphere(0, 10, 0, 60, -60);
    uint32_t index = words({-1});
    EXPECT_EQ(run(at::collide_object_array[build()], {.eax = 3, .ebx = 1, .edx = 0x80, .esi = array, .edi = index}).eax,
              2u);
    EXPECT_EQ(word(index), 2);
    EXPECT_EQ(query_word(kHitCount), 2);
    put32(index, 99);
    EXPECT_EQ(run(at::collide_object_array[build()], {.eax = 0, .ebx = 1, .edx = 0x80, .esi = array, .edi = index}).eax,
              0u);
    EXPECT_EQ(word(index), 99);
}

// A double of collide_object at its own registration: it records the element and the mode it was given, and
// an element whose first word is kHitMark is hit (status 2, as a polygon hit leaves it).
constexpr uint32_t kHitMark = 0x48495421;
struct ObjectTests {
    EngineBuild build = EngineBuild::software;
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // (element, mode)
};
ObjectTests& object_tests() {
    static ObjectTests t;
    return t;
}
void collide_object_double(CpuContext& ctx) {
    object_tests().seen.push_back({ctx.esi, ctx.ebx});
    const bool hit = read32(ctx, ctx.esi) == kHitMark;
    if (hit) write32(ctx, at::collision_query[object_tests().build] + kStatus, 2);
    ctx.eax = hit ? 2 : 0;
    return_cdecl_void(ctx);
}

// The array form tests each element from the first while its address lies below the end, first + count x stride
// in 32-bit arithmetic, and goes on after a hit: a stride of 0 or an end that wraps to the first element or
// below it tests none, leaving status 0 and the index as it was. The end, stride, mode and start are left in the
// query block; the index of a hit is (hit - start) / stride.
TEST_P(EngineCollision, TheArrayFormTestsTheElementsBelowItsEnd) {
    object_tests() = ObjectTests{build(), {}};
    register_function(at::collide_object[build()], collide_object_double);
    const uint32_t array = room(0x80 * 3);
    put32(array + 0x80 * 2, kHitMark);
    constexpr uint32_t kTop = 0xFFFFFF00u;  // three elements of 0x80 from here would pass the top of memory
    put32(kTop + 0x80, kHitMark);
    struct Case {
        const char* what;
        uint32_t first, count, stride, end;
        std::vector<uint32_t> tested;
        uint32_t status;
        int32_t index;  // 99: untouched
    } cases[] = {
        {"a stride of 0", array + 0x100, 3, 0, array + 0x100, {}, 0, 99},
        {"an end past the top of memory", kTop, 3, 0x80, 0x80, {}, 0, 99},
        {"a stride that steps back", array + 0x100, 2, 0xFFFFFF80u, array, {}, 0, 99},
        {"an end that wraps to the first element", array, 2, 0x80000000u, array, {}, 0, 99},
        {"a hit at the last element", array, 3, 0x80, array + 0x180, {array, array + 0x80, array + 0x100}, 2, 2},
        {"a hit before the end", array, 2, 0x100, array + 0x200, {array, array + 0x100}, 2, 1},
    };
    for (const Case& c : cases) {
        object_tests().seen.clear();
        put32(query(kStatus), 7);
        uint32_t index = words({99});
        Registers r = run(at::collide_object_array[build()],
                          {.eax = c.count, .ebx = 1, .edx = c.stride, .esi = c.first, .edi = index});
        EXPECT_EQ(r.eax, c.status) << c.what;
        EXPECT_EQ(word(index), c.index) << c.what;
        std::vector<uint32_t> tested;
        for (auto [element, mode] : object_tests().seen) {
            tested.push_back(element);
            EXPECT_EQ(mode, 1u) << c.what;
        }
        EXPECT_EQ(tested, c.tested) << c.what;
        EXPECT_EQ(read32(ctx, query(0x190)), c.end) << c.what << ": array_end";
        EXPECT_EQ(read32(ctx, query(0x194)), c.stride) << c.what << ": array_stride";
        EXPECT_EQ(read32(ctx, query(0x198)), 1u) << c.what << ": array_mode";
        EXPECT_EQ(read32(ctx, query(0x19c)), c.first) << c.what << ": array_start";
        if (c.status != 0) {
            EXPECT_EQ(read32(ctx, query(0x1a0)), array + 0x100) << c.what << ": array_hit";
        }
    }
}

TEST_P(EngineCollision, TheSortedFormTestsTheWindowAroundTheQuery) {
    // Five objects at y = 0, 100, 200, 300, 400 (x apart, so that only bounds count: mode 0).
    uint32_t array = room(0x80 * 5);
    for (uint32_t i = 0; i < 5; ++i) {
        put32(array + 0x80 * i + 8, 7);
        put32(array + 0x80 * i + 0x0c, 1000);
        put32(array + 0x80 * i + 0x14, 100 * i);
    }
    uint32_t index = words({-1});
    struct Case {
        int32_t y, window;
        uint32_t status;
        int32_t index;
    } cases[] = {{210, 100, 1, 3}, {210, 5, 0, -1}, {-1000, 50, 0, -1}, {0, 0, 1, 0}, {450, 60, 1, 4}};
    for (const Case& c : cases) {
        put32(index, static_cast<uint32_t>(-1));
        sphere(0, c.y, 0, 10, -10);
        Registers r = run(at::collide_sorted_objects[build()],
                          {.eax = 5, .ebx = 0, .ecx = static_cast<uint32_t>(c.window), .edx = 0x80, .esi = array,
                           .edi = index});
        EXPECT_EQ(r.eax, c.status) << c.y;
        EXPECT_EQ(word(index), c.index) << c.y;
    }
}

TEST_P(EngineCollision, BadPolygonsAndTreesAreMissedAndEnd) {
    std::vector<uint16_t> many(33, 0);
    model = make_model({{1, 0, many}});
    put32(at::handle_table[build()] + 4 * 7, model);
    uint32_t o = object(0, 0, 0);
    uint32_t after_list = query(0x1e4) + 4 + 12 * 33;
    put32(after_list, 0x5a5a5a5a);
    sphere(0, 10, 0, 60, -60);
    EXPECT_EQ(collide(o, 1), 0u);
    EXPECT_EQ(read32(ctx, after_list), 0x5a5a5a5au);

    const uint32_t tree = model + 0x180;
    write16(ctx, tree, 0);  // a leaf without polygons
    EXPECT_EQ(collide(o, 1), 0u);
    write16(ctx, tree, 0xffff);  // a node whose children lead back to it
    write16(ctx, tree + 8, static_cast<uint16_t>(-2));
    write16(ctx, tree + 10, 0xffff);
    write16(ctx, tree + 18, static_cast<uint16_t>(-12));
    write16(ctx, tree + 20, 0);
    EXPECT_EQ(collide(o, 1), 0u);
}

// A vertex block whose entries overwrite the matrix that turns them: each vertex is turned by the matrix as the
// earlier vertices left it.
TEST_P(EngineCollision, AVertexBlockTurnsByTheMatrixAsItsEarlierVerticesLeftIt) {
    const uint32_t table = at::collision_vertices[build()];
    put32(at::vertex_base[build()], 0);
    put_matrix(at::current_position[build()], {0, 0, 0});
    put_matrix(table + 12, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});  // in the entries of vertices 1 to 3
    put32(at::current_matrix[build()], table + 12);
    const uint32_t block = room(2 + 36);
    write16(ctx, block, 3);
    const int32_t in[9] = {100, 200, 300, 1, 2, 3, 0x4000, 0x4000, 0x4000};
    for (uint32_t i = 0; i < 9; ++i) put32(block + 2 + 4 * i, static_cast<uint32_t>(in[i]));
    run(at::cmd_collision_vertices[build()], {.esi = block});
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < 9; ++i) out.push_back(word(table, i));
    // Vertex 1 replaces the matrix's first row, vertex 2 its second: (1, 2, 3) and then (1, 2 + 0x4000, 3 + 0x4000).
    EXPECT_EQ(out, (std::vector<int32_t>{100, 200, 300, 1, 2, 3, 1, 0x4002, 0x4003}));
}

// The plain polygon test, step by step on guest memory, for the comparison below.
class PlainPolygonTest {
public:
    PlainPolygonTest(CpuContext& c, EngineBuild b) : ctx(c), build(b), q(at::collision_query[b]) {}

    // Both children of an inner node, a leaf's polygons in order.
    void tree(uint32_t tag) {
        if (read_i16(ctx, tag) < 0) {
            tree(tag + 10);
            tree(tag + 2 + static_cast<uint32_t>(static_cast<int32_t>(read_i16(ctx, tag + 8))));
            return;
        }
        leaf(tag);
    }

    void leaf(uint32_t tag) {
        const int32_t count = read_i16(ctx, tag);
        write32(ctx, q + 0x1a8, static_cast<uint32_t>(count));
        uint32_t polygon = tag + 2;
        for (int32_t left = count; left > 0; --left) {
            if (polygon_hit(polygon) != 0) write32(ctx, q + 0x1ac, 2);
            polygon += read16(ctx, polygon + 8);
            write32(ctx, q + 0x1a8, static_cast<uint32_t>(left - 1));
        }
    }

private:
    int32_t get(uint32_t field, uint32_t i = 0) { return read_i32(ctx, q + field + 4 * i); }
    void set(uint32_t field, uint32_t i, int32_t v) { write32(ctx, q + field + 4 * i, static_cast<uint32_t>(v)); }
    static int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
    static int32_t dot14(const int32_t a[3], const int32_t b[3]) {
        uint64_t sum = 0;
        for (int i = 0; i < 3; ++i) sum += static_cast<uint64_t>(static_cast<int64_t>(a[i]) * b[i]);
        return static_cast<int32_t>(static_cast<int64_t>(sum) >> 14);
    }

    uint32_t polygon_hit(uint32_t polygon) {
        for (uint32_t a = 0; a < 3; ++a) set(0x34, a, get(0x0c, a));
        const int16_t k = read_i16(ctx, polygon + 2);
        const uint32_t entry = at::collision_normals[build] + 6 * (static_cast<uint32_t>(std::abs(k)) - 1);
        int32_t n[3], r[3];
        for (uint32_t a = 0; a < 3; ++a) {
            n[a] = read_i16(ctx, entry + 2 * a);
            if (k < 0) n[a] = wrap(-static_cast<int64_t>(n[a]));
            set(0x4c, a, n[a]);
        }
        for (uint32_t a = 0; a < 3; ++a) r[a] = wrap(static_cast<int64_t>(get(0x34, a)) - get(0x40, a));
        const int32_t dist = wrap(static_cast<int64_t>(dot14(r, n)) + read_i32(ctx, polygon + 4));
        if (get(0) != 2) {
            if (dist > get(0x18) || dist < get(0x1c)) return 0;
        } else {
            int32_t half[3] = {get(0x20, 0), get(0x20, 1), get(0x20, 2)};
            const double t = (1.0 / static_cast<double>(dot14(half, n))) * -static_cast<double>(dist);
            write_f32(ctx, q + 0x1bc, static_cast<float>(t));
            if ((read32(ctx, q + 0x1bc) & 0x7fffffffu) > 0x3f800000u) return 0;
            int32_t point[3];
            for (uint32_t a = 0; a < 3; ++a) {
                const int32_t offset = fpu_to_i32(ctx, static_cast<double>(half[a]) * t);
                set(0x1b0, a, offset);
                point[a] = wrap(static_cast<int64_t>(get(0x34, a)) + offset);
            }
            for (uint32_t a = 0; a < 3; ++a) set(0x34, a, point[a]);
        }
        const uint32_t corners = read16(ctx, polygon + 0x0c);
        if (corners == 0 || corners > 32) return 0;
        write32(ctx, q + 0x1e4, corners);
        int32_t low[3] = {0x7fffffff, 0x7fffffff, 0x7fffffff}, high[3] = {-0x7fffffff, -0x7fffffff, -0x7fffffff};
        for (uint32_t i = 0; i <= corners; ++i) {
            const uint32_t vertex = at::collision_vertices[build] + 12 * read16(ctx, polygon + 0x0e + 2 * (i % corners));
            for (uint32_t a = 0; a < 3; ++a) {
                const int32_t v = read_i32(ctx, vertex + 4 * a);
                set(0x1e8 + 12 * i, a, v);
                low[a] = std::min(low[a], v);
                high[a] = std::max(high[a], v);
            }
        }
        for (uint32_t a = 0; a < 3; ++a) set(0x1cc, a, low[a]), set(0x1d8, a, high[a]);
        const int32_t radius = get(0x18);
        for (uint32_t a = 0; a < 3; ++a) {
            const int32_t p = get(0x34, a);
            if (wrap(static_cast<int64_t>(p) + radius) < get(0x1cc, a) || wrap(static_cast<int64_t>(p) - radius) > get(0x1d8, a))
                return 0;
        }
        // The edges, in the plane the normal faces most.
        int32_t m[3];
        for (uint32_t a = 0; a < 3; ++a) m[a] = n[a] < 0 ? wrap(-static_cast<int64_t>(n[a])) : n[a];
        uint32_t u = 1, w = 2;
        bool flip = n[0] < 0;
        if (m[2] >= m[0] && m[2] >= m[1]) u = 0, w = 1, flip = n[2] < 0;
        else if (m[1] >= m[0]) u = 0, w = 2, flip = n[1] >= 0;
        for (uint32_t i = 0; i < corners; ++i) {
            const auto rel = [&](uint32_t v, uint32_t axis) {
                return wrap(static_cast<int64_t>(get(0x1e8 + 12 * v, axis)) - get(0x34, axis));
            };
            const int64_t cross = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(rel(i, u)) * rel(i + 1, w)) +
                                                       static_cast<uint64_t>(static_cast<int64_t>(wrap(-static_cast<int64_t>(rel(i + 1, u)))) * rel(i, w)));
            if ((cross < 0) == flip) return 0;
        }
        const uint32_t hits = read32(ctx, q + 0x2c);
        if (hits < 10) {
            set(0x40 + 0x18, 0, read_i32(ctx, polygon + 4));
            for (uint32_t i = 0; i < 7; ++i) write32(ctx, q + 0x5c + 28 * hits + 4 * i, read32(ctx, q + 0x40 + 4 * i));
            write32(ctx, q + 0x2c, hits + 1);
        }
        write32(ctx, q + 0x1a4, 2);
        return 2;
    }

    CpuContext& ctx;
    EngineBuild build;
    uint32_t q;
};

TEST_P(EngineCollision, LeavesOfRandomPolygonsLeaveWhatThePlainTestLeaves) {
    std::mt19937 random(38);
    const auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    const uint32_t block = query(0), block_size = 0x1e8 + 12 * 34;
    const uint32_t leaf = room(2 + 64 * 40);
    int hits = 0;
    for (int round = 0; round < 400; ++round) {
        // Vertices and normals, as a collision stream would have placed them.
        for (uint32_t v = 0; v < 48; ++v)
            for (uint32_t a = 0; a < 3; ++a) put32(at::collision_vertices[build()] + 12 * v + 4 * a, static_cast<uint32_t>(pick(-150, 150)));
        for (uint32_t e = 0; e < 6; ++e)
            for (uint32_t a = 0; a < 3; ++a)
                write16(ctx, at::collision_normals[build()] + 6 * e + 2 * a,
                        static_cast<uint16_t>(e < 3 ? (a == e ? 0x4000 : 0) : pick(-0x4000, 0x4000)));
        const uint32_t polygons = static_cast<uint32_t>(pick(1, 40));
        write16(ctx, leaf, static_cast<uint16_t>(polygons));
        uint32_t p = leaf + 2;
        for (uint32_t i = 0; i < polygons; ++i) {
            const int roll = pick(0, 19);
            const uint32_t corners = roll == 0 ? 0u : roll == 1 ? 33u : static_cast<uint32_t>(pick(3, 8));
            const uint32_t length = 0x0e + 2 * std::max(corners, 1u);
            write16(ctx, p + 2, static_cast<uint16_t>(pick(1, 6) * (pick(0, 1) ? 1 : -1)));
            put32(p + 4, static_cast<uint32_t>(pick(-60, 60)));
            write16(ctx, p + 8, static_cast<uint16_t>(length));
            write16(ctx, p + 0x0c, static_cast<uint16_t>(corners));
            for (uint32_t c = 0; c < std::max(corners, 1u) && c < 33; ++c) write16(ctx, p + 0x0e + 2 * c, static_cast<uint16_t>(pick(0, 47)));
            p += length;
        }
        // The query: a sphere or a segment, any stored hits, any rounding.
        for (uint32_t i = 0; i < block_size / 4; ++i) put32(block + 4 * i, static_cast<uint32_t>(pick(-400, 400)));
        put32(query(0), pick(0, 1) ? 2u : 1u);
        for (uint32_t a = 0; a < 3; ++a) {
            put32(query(0x0c + 4 * a), static_cast<uint32_t>(pick(-60, 60)));  // centre
            put32(query(0x20 + 4 * a), static_cast<uint32_t>(pick(-150, 150)));  // half movement
            put32(query(0x40 + 4 * a), static_cast<uint32_t>(pick(-20, 20)));  // object position
        }
        put32(query(0x18), static_cast<uint32_t>(pick(0, 120)));
        put32(query(0x1c), static_cast<uint32_t>(pick(-120, 0)));
        put32(query(kHitCount), static_cast<uint32_t>(pick(0, 11)));
        ctx.fpu_control = static_cast<uint16_t>(0x027f | (pick(0, 7) == 0 ? pick(1, 3) << 10 : 0));
        std::vector<uint8_t> before(block_size), plain(block_size), fast(block_size);
        copy_from_guest(ctx, before.data(), block, block_size);
        PlainPolygonTest(ctx, build()).leaf(leaf);
        copy_from_guest(ctx, plain.data(), block, block_size);
        copy_to_guest(ctx, block, before.data(), block_size);
        const uint32_t result = run(at::search_polygon_tree[build()], {.esi = leaf}).eax;
        copy_from_guest(ctx, fast.data(), block, block_size);
        ASSERT_EQ(fast, plain) << "round " << round;
        ASSERT_EQ(result, read32(ctx, query(0x1ac))) << "round " << round;
        hits += read32(ctx, query(kStatus)) == 2 && read32(ctx, query(0x1ac)) == 2;
    }
    EXPECT_GT(hits, 20);  // the rounds do reach the stored hits
}

// Whole trees under batches of segment and sphere queries, through the walk's entry. Most polygons come in
// clusters of vertices placed per query near the segment's ends, near its middle or far away, so that many lie
// out of its reach and some at the edge of it; others are squares facing up whose plane the segment crosses at
// an end, near one or anywhere, from a few units to a few hundred wide about the crossing, which the query hits
// or just misses. A few queries lie where sums could wrap. Each result and every byte around the block are as the plain walk leaves them.
TEST_P(EngineCollision, TreeWalksOfQueryBatchesLeaveWhatThePlainWalkLeaves) {
    std::mt19937 random(3838);
    const auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    constexpr uint32_t kClusters = 16, kSquares = 4, kClusterSize = 8;
    const auto vertex = [&](uint32_t cluster, uint32_t v, int32_t x, int32_t y, int32_t z) {
        const uint32_t at = at::collision_vertices[build()] + 12 * (cluster * kClusterSize + v);
        put32(at, static_cast<uint32_t>(x));
        put32(at + 4, static_cast<uint32_t>(y));
        put32(at + 8, static_cast<uint32_t>(z));
    };
    // Sums near the ends of the int range wrap as the game's 32-bit sums do.
    const auto wrap = [](int64_t v) { return static_cast<int32_t>(v); };
    const uint32_t block = query(0), block_size = 0x1e8 + 12 * 34, margin = 0x100;
    const uint32_t tree = room(0x8000);
    int hits = 0, in_range = 0;
    for (int round = 0; round < 40; ++round) {
        // The tree: inner nodes down to three levels, leaves of 1 to 24 polygons.
        std::vector<uint32_t> squares[kSquares];
        uint32_t end = tree;
        const std::function<void(int)> node = [&](int depth) {
            const uint32_t tag = end;
            if (depth < 3 && pick(0, 2) != 0) {
                write16(ctx, tag, 0xffff);
                end = tag + 10;
                node(depth + 1);
                write16(ctx, tag + 8, static_cast<uint16_t>(end - (tag + 2)));
                node(depth + 1);
                return;
            }
            const uint32_t polygons = static_cast<uint32_t>(pick(1, 24));
            write16(ctx, tag, static_cast<uint16_t>(polygons));
            uint32_t p = tag + 2;
            for (uint32_t i = 0; i < polygons; ++i) {
                const int roll = pick(0, 19);
                const uint32_t corners = roll == 0 ? 0u : roll == 1 ? 33u : roll < 8 ? 4u : static_cast<uint32_t>(pick(3, 8));
                const uint32_t length = 0x0e + 2 * std::max(corners, 1u);
                write16(ctx, p + 8, static_cast<uint16_t>(length));
                write16(ctx, p + 0x0c, static_cast<uint16_t>(corners));
                if (roll >= 2 && roll < 8) {  // a square, corners clockwise seen from above
                    const uint32_t square = static_cast<uint32_t>(pick(0, kSquares - 1));
                    write16(ctx, p + 2, 2);
                    squares[square].push_back(p);
                    for (uint32_t c = 0; c < 4; ++c) write16(ctx, p + 0x0e + 2 * c, static_cast<uint16_t>(square * kClusterSize + c));
                } else {
                    write16(ctx, p + 2, static_cast<uint16_t>(pick(1, 6) * (pick(0, 1) ? 1 : -1)));
                    put32(p + 4, static_cast<uint32_t>(pick(-150, 150)));
                    const uint32_t cluster = static_cast<uint32_t>(pick(kSquares, kClusters - 1));
                    for (uint32_t c = 0; c < std::max(corners, 1u) && c < 33; ++c)
                        write16(ctx, p + 0x0e + 2 * c, static_cast<uint16_t>(cluster * kClusterSize + pick(0, kClusterSize - 1)));
                }
                p += length;
            }
            end = p;
        };
        node(0);
        ASSERT_LT(end, tree + 0x8000);
        int32_t origin[3];
        for (int32_t& o : origin) o = pick(-3000, 3000);
        for (int k = 0; k < 16; ++k) {
            const bool segment = pick(0, 3) != 0;
            int32_t centre[3], half[3], position[3];
            const int32_t radius = pick(0, 3) == 0 ? 0 : segment ? pick(0, 60) : pick(0, 200);
            for (uint32_t a = 0; a < 3; ++a) {
                centre[a] = origin[a] + pick(-100, 100);
                half[a] = segment ? pick(-200, 200) : 0;
                position[a] = origin[a] + pick(-20, 20);
            }
            if (pick(0, 19) == 0) centre[pick(0, 2)] = pick(0, 1) ? 0x7fffff00 - pick(0, 300) : -0x7fffff00 + pick(0, 300);
            for (uint32_t i = 0; i < block_size / 4; ++i) put32(block + 4 * i, static_cast<uint32_t>(pick(-400, 400)));
            put32(query(0), segment ? 2u : 1u);
            for (uint32_t a = 0; a < 3; ++a) {
                put32(query(0x0c + 4 * a), static_cast<uint32_t>(centre[a]));
                put32(query(0x20 + 4 * a), static_cast<uint32_t>(half[a]));
                put32(query(0x40 + 4 * a), static_cast<uint32_t>(position[a]));
            }
            put32(query(0x18), static_cast<uint32_t>(radius));
            put32(query(0x1c), static_cast<uint32_t>(pick(-200, 0)));
            put32(query(kHitCount), static_cast<uint32_t>(pick(0, 11)));
            put32(query(0x004), tree);
            ctx.fpu_control = static_cast<uint16_t>(0x027f | (pick(0, 3) == 0 ? pick(1, 3) << 10 : 0));
            // The squares about the crossing with their plane (y = position y - d); the clusters about an end of
            // the segment, about its middle, or anywhere within 3,000.
            for (uint32_t c = 0; c < kSquares; ++c) {
                const int kind = pick(0, 2), side = pick(0, 1) ? 1 : -1;
                const double t = kind == 0 ? side : kind == 1 ? side * pick(900, 999) / 1000.0 : pick(-1000, 1000) / 1000.0;
                int32_t crossing[3];
                for (uint32_t a = 0; a < 3; ++a) crossing[a] = wrap(int64_t{centre[a]} + std::lround(half[a] * t));
                if (!segment) crossing[1] = wrap(int64_t{crossing[1]} + pick(-radius, radius));
                for (uint32_t p : squares[c]) put32(p + 4, static_cast<uint32_t>(wrap(int64_t{position[1]} - crossing[1])));
                const int32_t size = pick(0, 1) ? pick(1, 6) : pick(6, 300);
                const int32_t low_x = wrap(int64_t{crossing[0]} - pick(0, size));
                const int32_t high_x = wrap(int64_t{crossing[0]} + pick(0, size));
                const int32_t low_z = wrap(int64_t{crossing[2]} - pick(0, size));
                const int32_t high_z = wrap(int64_t{crossing[2]} + pick(0, size));
                vertex(c, 0, low_x, crossing[1], low_z);
                vertex(c, 1, high_x, crossing[1], low_z);
                vertex(c, 2, high_x, crossing[1], high_z);
                vertex(c, 3, low_x, crossing[1], high_z);
            }
            for (uint32_t c = kSquares; c < kClusters; ++c) {
                const int kind = pick(0, 3);
                const int32_t side = pick(0, 1) ? 1 : -1, reach = radius + pick(-10, 40);
                int32_t at_cluster[3];
                for (uint32_t a = 0; a < 3; ++a) {
                    if (kind == 0) at_cluster[a] = wrap(int64_t{centre[a]} + side * half[a] + (pick(0, 1) ? reach : -reach));
                    else if (kind == 1) at_cluster[a] = wrap(int64_t{centre[a]} + pick(-radius - 20, radius + 20));
                    else at_cluster[a] = origin[a] + pick(-3000, 3000);
                }
                for (uint32_t v = 0; v < kClusterSize; ++v)
                    vertex(c, v, wrap(int64_t{at_cluster[0]} + pick(-40, 40)), wrap(int64_t{at_cluster[1]} + pick(-40, 40)),
                           wrap(int64_t{at_cluster[2]} + pick(-40, 40)));
            }
            for (uint32_t e = 0; e < 6; ++e)
                for (uint32_t a = 0; a < 3; ++a)
                    write16(ctx, at::collision_normals[build()] + 6 * e + 2 * a,
                            static_cast<uint16_t>(e < 3 ? (a == e ? 0x4000 : 0) : pick(-0x4000, 0x4000)));

            const uint32_t from = block - margin, size = block_size + 2 * margin;
            std::vector<uint8_t> before(size), plain(size), fast(size);
            copy_from_guest(ctx, before.data(), from, size);
            put32(query(0x1ac), 0);
            PlainPolygonTest(ctx, build()).tree(tree);
            const uint32_t plain_result = read32(ctx, query(0x1ac));
            copy_from_guest(ctx, plain.data(), from, size);
            copy_to_guest(ctx, from, before.data(), size);
            const uint32_t result = run(at::search_polygon_tree_entry[build()], {}).eax;
            copy_from_guest(ctx, fast.data(), from, size);
            ASSERT_EQ(fast, plain) << "round " << round << " query " << k;
            ASSERT_EQ(result, plain_result) << "round " << round << " query " << k;
            hits += plain_result == 2;
            in_range += std::abs(centre[0]) < 0x10000 && std::abs(centre[1]) < 0x10000 && std::abs(centre[2]) < 0x10000;
        }
    }
    EXPECT_GT(hits, 150);  // the batches do reach hits
    EXPECT_GT(in_range, 500);  // most lie where the corners alone can refuse a polygon
}

RECOMP_BOTH_BUILDS(EngineCollision);

}  // namespace
}  // namespace recomp::test
