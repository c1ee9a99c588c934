// The collision queries of both engine builds: bounds, the collision stream over the real block commands, the
// polygon tests of the sphere and the segment forms, the hit list, the planes and the object arrays.
#include "engine/collision/collision_addresses.h"
#include "tests/engine_maths/routine_call.h"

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

RECOMP_BOTH_BUILDS(EngineCollision);

}  // namespace
}  // namespace recomp::test
