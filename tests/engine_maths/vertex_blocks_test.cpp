// The model stream's vertex, plane-normal, intensity and environment-map blocks and the texture seam fix, in both
// engine builds.
#include "support/routine_call.h"

namespace recomp::test {
namespace {

// The tests build a block in guest memory, set the engine globals it depends on, run the command
// with esi at the block, and then inspect the arrays it fills. A base global gives the first slot
// to write and a count global records how many entries the block had. Vertices pass through the
// current matrix and position into camera points and from there to screen points; normals become
// plane values or light intensities. The seam fix stands apart and edits texture coordinates
// inside 36-byte records.
class EngineVertexBlocks : public GeometryTest {
protected:
    // The identity member gets its guest address before this body runs, although it is declared at
    // the end of the class. current_matrix holds a pointer, so the address is stored and not the
    // nine words.
    EngineVertexBlocks() {
        put_identity(identity);
        put32(at::current_matrix[build()], identity);
    }
    void put_identity(uint32_t address) {
        for (uint32_t i = 0; i < 9; ++i) put32(address + 4 * i, static_cast<uint32_t>(kIdentity[i]));
    }

    // A block: u16 count, then the entries' words (i32 or i16 as given).
    uint32_t block32(uint16_t count, std::initializer_list<int32_t> values) {
        uint32_t at = room(static_cast<uint32_t>(2 + 4 * values.size() + 8));
        write16(ctx, at, count);
        uint32_t i = 0;
        for (int32_t v : values) put32(at + 2 + 4 * i++, static_cast<uint32_t>(v));
        return at;
    }
    uint32_t block16(uint16_t count, std::initializer_list<int16_t> values) {
        uint32_t at = room(static_cast<uint32_t>(2 + 2 * values.size() + 8));
        write16(ctx, at, count);
        uint32_t i = 0;
        for (int16_t v : values) write16(ctx, at + 2 + 2 * i++, static_cast<uint16_t>(v));
        return at;
    }
    // The distance is kept both as an integer and as a float, and the two have to agree.
    void set_view(int32_t distance, float cx, float cy) {
        put32(at::projection_distance[build()], static_cast<uint32_t>(distance));
        write_f32(ctx, at::projection_distance_f[build()], static_cast<float>(distance));
        write_f32(ctx, at::view_centre_x_f[build()], cx);
        write_f32(ctx, at::view_centre_y_f[build()], cy);
    }
    // A camera slot is four floats, x, depth, z and the reciprocal depth; a screen slot is two.
    uint32_t camera_point(uint32_t slot) { return at::vertex_camera_points[build()] + 16 * slot; }
    uint32_t screen_point(uint32_t slot) { return at::vertex_screen_points[build()] + 8 * slot; }

    uint32_t identity = room(40);
};

TEST_P(EngineVertexBlocks, VerticesUsualPath) {
    set_view(250, 160, 100);
    put_matrix(at::current_position[build()], {0, 1000, 0});
    put32(at::vertex_base[build()], 10);
    // Marker values in slot 11 reveal whether the vertex with depth 0 writes its reciprocal or its
    // screen point.
    write_f32(ctx, camera_point(11) + 12, 42.0f);
    write_f32(ctx, screen_point(11), 43.0f);
    // The first vertex moves to (100, 1000, 50) and lands at 160 + 100 x 250 / 1000 = 185 and 100
    // - 50 x 250 / 1000 = 87.5. The second has depth -1000 + 1000 = 0.
    run(at::cmd_vertices[build()], {.esi = block32(2, {100, 0, 50, 0, -1000, 0})});
    EXPECT_EQ(f32(camera_point(10), 0), 100.0f);
    EXPECT_EQ(f32(camera_point(10), 1), 1000.0f);
    EXPECT_EQ(f32(camera_point(10), 2), 50.0f);
    EXPECT_EQ(f32(camera_point(10), 3), 0.001f);
    EXPECT_EQ(f32(screen_point(10), 0), 185.0f);
    EXPECT_EQ(f32(screen_point(10), 1), 87.5f);
    // Depth 0: camera point written, no reciprocal depth and no screen point.
    EXPECT_EQ(f32(camera_point(11), 1), 0.0f);
    EXPECT_EQ(f32(camera_point(11), 3), 42.0f);
    EXPECT_EQ(f32(screen_point(11), 0), 43.0f);
    EXPECT_EQ(word(at::vertex_count[build()]), 2);
    EXPECT_EQ(f32(at::vertex_float_offset[build()], 1), 1000.0f);
    EXPECT_EQ(f32(at::vertex_float_matrix[build()], 4), 1.0f);
}

TEST_P(EngineVertexBlocks, VerticesCameraPathUsesTheWorldPositions) {
    set_view(250, 160, 100);
    // The path is chosen by pointer: current_matrix has to hold the address of the camera matrix
    // itself, not of an equal copy. The rotation is then taken from the float copy filled in
    // below.
    put32(at::current_matrix[build()], at::view_camera_matrix[build()]);
    float identity_f[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 9; ++i) write_f32(ctx, at::view_camera_matrix_f[build()] + 4 * i, identity_f[i]);
    put_matrix(at::current_position[build()], {5555, 5555, 5555});  // not used on this path
    put_matrix(at::view_camera_position[build()], {-100, -500, 0});
    uint32_t object = room(0x40);
    // The object's position lies at offset 0x10. The vertex becomes vertex + object - camera: 100
    // + 100 = 200 and 0 + 500 + 500 = 1000.
    put_matrix(object + 0x10, {0, 500, 0});
    put32(at::current_object[build()], object);
    run(at::cmd_vertices[build()], {.esi = block32(1, {100, 0, 50})});
    EXPECT_EQ(f32(camera_point(0), 0), 200.0f);
    EXPECT_EQ(f32(camera_point(0), 1), 1000.0f);
    EXPECT_EQ(f32(camera_point(0), 2), 50.0f);
    EXPECT_EQ(f32(screen_point(0), 0), 210.0f);
    EXPECT_EQ(f32(at::camera_float_offset[build()], 1), 1000.0f);
}

TEST_P(EngineVertexBlocks, VertexDepthTestIsTheStoredBitPattern) {
    set_view(250, 160, 100);
    // Depths just below 0, 0.5 (projected, though below the projection distance as a number) and 0.
    put_matrix(at::current_position[build()], {0, 0, 0});
    uint32_t m = room(40);
    put_matrix(m, {0, 0, 0, 0, 1, 0, 0, 0, 0});  // depth = y / 16384
    put32(at::current_matrix[build()], m);
    for (uint32_t i = 0; i < 3; ++i) write_f32(ctx, camera_point(i) + 12, -1.0f);
    // The depths are -5 / 16384, 0.5 and 0. As stored bits, 0.5 is 0x3f000000, a large positive
    // integer, the first has its sign bit set, and the last is 0; just the middle one gets a
    // reciprocal, 1 / 0.5 = 2.
    run(at::cmd_vertices[build()], {.esi = block32(3, {0, -5, 0, 0, 8192, 0, 0, 0, 0})});
    EXPECT_EQ(f32(camera_point(0), 3), -1.0f);
    EXPECT_EQ(f32(camera_point(1), 3), 2.0f);
    EXPECT_EQ(f32(camera_point(2), 3), -1.0f);
}

TEST_P(EngineVertexBlocks, BlocksStayInsideTheirArrays) {
    set_view(250, 160, 100);
    put_matrix(at::current_position[build()], {0, 1000, 0});
    // Both arrays have 1000 slots, 16 and 8 bytes each, so these words directly follow their ends.
    uint32_t after_camera = at::vertex_camera_points[build()] + 16000;
    uint32_t after_screen = at::vertex_screen_points[build()] + 8000;
    put32(after_camera, 0x5a5a5a5a);
    put32(after_screen, 0x5a5a5a5a);
    // Starting at slot 999 leaves room for one of the two vertices; the second would be slot 1000
    // and must be dropped.
    put32(at::vertex_base[build()], 999);
    run(at::cmd_vertices[build()], {.esi = block32(2, {1, 2, 3, 4, 5, 6})});
    EXPECT_EQ(f32(camera_point(999), 0), 1.0f);
    EXPECT_EQ(read32(ctx, after_camera), 0x5a5a5a5au);
    EXPECT_EQ(read32(ctx, after_screen), 0x5a5a5a5au);
    // A count of 0 writes no slot.
    put32(at::vertex_base[build()], 0);
    run(at::cmd_vertices[build()], {.esi = block32(0, {7, 8, 9})});
    EXPECT_EQ(f32(camera_point(0), 0), 0.0f);
    // A base of 1000 is already one past the last slot, so not even the first entry may be stored.
    put32(at::normal_base[build()], 1000);
    uint32_t after_planes = at::plane_values[build()] + 4000;
    put32(after_planes, 0x5a5a5a5a);
    run(at::cmd_plane_normals[build()], {.esi = block16(1, {0, -16384, 0})});
    EXPECT_EQ(read32(ctx, after_planes), 0x5a5a5a5au);
    put32(at::env_coord_base[build()], 1000);
    put32(at::vertex_env_coords[build()] + 4000, 0x5a5a5a5a);
    run(at::cmd_envmap_coords[build()], {.esi = block32(1, {16384, 0, 0})});
    EXPECT_EQ(read32(ctx, at::vertex_env_coords[build()] + 4000), 0x5a5a5a5au);
}

TEST_P(EngineVertexBlocks, PlaneValues) {
    put_matrix(at::current_position[build()], {0, 1000, 0});
    put32(at::normal_base[build()], 3);
    // Each value is the normal's dot product with the position, scaled back by 16384: -16384 x
    // 1000 >> 14 = -1000 in slot 3, and 0 for the normal along x.
    run(at::cmd_plane_normals[build()], {.esi = block16(2, {0, -16384, 0, 16384, 0, 0})});
    EXPECT_EQ(word(at::plane_values[build()], 3), -1000);
    EXPECT_EQ(word(at::plane_values[build()], 4), 0);
    EXPECT_EQ(word(at::normal_count[build()]), 2);
    // block_end is left just past the last slot written: base 3 plus 2 entries gives slot 5.
    EXPECT_EQ(read32(ctx, at::block_end[build()]), at::plane_values[build()] + 4 * 5);
    put32(at::plane_values[build()], 77);
    put32(at::normal_base[build()], 0);
    // An empty block leaves slot 0 at 77 but still resets the count to 0.
    run(at::cmd_plane_normals[build()], {.esi = block16(0, {0, -16384, 0})});
    EXPECT_EQ(word(at::plane_values[build()], 0), 77);
    EXPECT_EQ(word(at::normal_count[build()]), 0);
}

TEST_P(EngineVertexBlocks, Intensities) {
    put32(at::intensity_base[build()], 2);
    // The light is (0, 0x4000, 0): away, towards, halfway (0x2000 + 0x300), sideways.
    run(at::cmd_vertex_intensities[build()], {.esi = block16(4, {0, -16384, 0, 0, 16384, 0, 0, 8192, 0, 16384, 0, 0})});
    uint32_t out = at::vertex_intensities[build()];
    EXPECT_EQ(read16(ctx, out + 4), 0x300u);
    EXPECT_EQ(read16(ctx, out + 6), 0x3fffu);
    EXPECT_EQ(read16(ctx, out + 8), 0x2300u);
    EXPECT_EQ(read16(ctx, out + 10), 0x300u);
    EXPECT_EQ(word(at::intensity_count[build()]), 4);
}

TEST_P(EngineVertexBlocks, EnvironmentCoordinates) {
    put_identity(at::part_matrix[build()]);
    // Each normal gives two 16-bit coordinates, a quarter of its x and of its z, so 16384 becomes
    // 4096; the y part does not show in the result. The vector global keeps the last normal
    // transformed.
    run(at::cmd_envmap_coords[build()], {.esi = block32(3, {16384, 0, 0, 0, -16384, 0, 0, 0, 16384})});
    uint32_t out = at::vertex_env_coords[build()];
    EXPECT_EQ(read16(ctx, out), 4096u);
    EXPECT_EQ(read16(ctx, out + 2), 0u);
    EXPECT_EQ(read32(ctx, out + 4), 0u);
    EXPECT_EQ(read16(ctx, out + 8), 0u);
    EXPECT_EQ(read16(ctx, out + 10), 4096u);
    EXPECT_EQ(word(at::envmap_count[build()]), 3);
    EXPECT_EQ(word(at::envmap_vector[build()], 2), 16384);
}

TEST_P(EngineVertexBlocks, EmptyBlockRoutineReturns) {
    Registers r = run(at::empty_block_routine[build()], {.eax = 1, .esi = 2});
    EXPECT_EQ(r.eax + r.esi, 3u);
}

TEST_P(EngineVertexBlocks, TextureSeam) {
    // A turn is 0x4000, and a step of more than half a turn is undone by a whole one: 0x0100 -
    // 0x3f00 = -0x3e00, so 0x0100 becomes 0x4100. In the second case 0x0200 rises as well, so it
    // is not compared with the raw 0x0100 before it.
    struct Case {
        std::vector<int32_t> u_in, v_in, u_out, v_out;
    } cases[] = {
        {{0x3f00, 0x0100}, {0, 0}, {0x3f00, 0x4100}, {0, 0}},
        {{0x3f00, 0x0100, 0x0200}, {5, 5, 5}, {0x3f00, 0x4100, 0x4200}, {5, 5, 5}},
        {{0x2000, 0}, {0, 0}, {0x2000, 0}, {0, 0}},  // exactly half a turn: unchanged
        {{0, 0x2000}, {0x3f00, 0x0100}, {0, 0x2000}, {0x3f00, 0x4100}},  // v only
        {{0x0100, 0x3f00}, {0, 0}, {0x0100, -0x100}, {0, 0}},           // a jump up comes down one turn
        {{0x100, 0x200, 0x3f00}, {0, 0, 0}, {0x100, 0x200, -0x100}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint32_t n = static_cast<uint32_t>(c.u_in.size());
        uint32_t records = room(36 * n + 8);
        // Every word gets its own value first, so the final loop can detect a stray write anywhere
        // in a record except words 6 and 7, the u and v at 0x18 and 0x1c.
        for (uint32_t i = 0; i < 36 * n / 4; ++i) put32(records + 4 * i, 0xa0000000u + i);
        for (uint32_t i = 0; i < n; ++i) {
            put32(records + 36 * i + 0x18, static_cast<uint32_t>(c.u_in[i]));
            put32(records + 36 * i + 0x1c, static_cast<uint32_t>(c.v_in[i]));
        }
        Registers r = run(at::fix_texture_seam[build()], {.eax = 11, .ecx = n, .esi = records});
        EXPECT_EQ(r.eax, 11u);
        EXPECT_EQ(r.ecx, n);
        EXPECT_EQ(r.esi, records);
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(word(records + 36 * i + 0x18), c.u_out[i]) << i;
            EXPECT_EQ(word(records + 36 * i + 0x1c), c.v_out[i]) << i;
            for (uint32_t w = 0; w < 9; ++w) {
                if (w == 6 || w == 7) continue;
                EXPECT_EQ(read32(ctx, records + 36 * i + 4 * w), 0xa0000000u + 9 * i + w);
            }
        }
    }
}

RECOMP_BOTH_BUILDS(EngineVertexBlocks);

}  // namespace
}  // namespace recomp::test
