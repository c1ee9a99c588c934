// Render modes, the primitive-set switch and the collision blocks of the model streams, both engine builds.
#include "engine_front/stream_fixture.h"

namespace recomp::test {
namespace {

// The software build's span routine slots the render modes write, in the order opaque set-up, opaque fill, keyed
// set-up, keyed fill, flat fill, and the routines they take.
constexpr uint32_t kSlots[5] = {0x1601508c, 0x16015090, 0x16015080, 0x16015084, 0x16015068};
// These and the slots are absolute guest addresses in the software engine's image, so the tests
// compare them only when software() is true; the other build is checked through flat_item_kind.
constexpr uint32_t kSetupPerspective = 0x16007fb5, kSetupAffine = 0x160083aa, kFillFlat = 0x1600888f,
                   kTexPerspective = 0x16008b38, kTexAffine = 0x16009733, kFillFlatUncovered = 0x16009d97,
                   kTexAffineUncovered = 0x16009e72, kTexAffineDirect = 0x1600a4e3, kTexKeyedAffine = 0x1600ac8c,
                   kTexKeyedPerspective = 0x1600b065;
using Slots = std::vector<uint32_t>;
// The three sets follow the slot order of kSlots. From near to middle only the opaque fill
// changes, from perspective to affine; at far both set-ups and the keyed fill turn affine too.
const Slots kNear = {kSetupPerspective, kTexPerspective, kSetupPerspective, kTexKeyedPerspective, kFillFlat};
const Slots kMiddle = {kSetupPerspective, kTexAffine, kSetupPerspective, kTexKeyedPerspective, kFillFlat};
const Slots kFar = {kSetupAffine, kTexAffine, kSetupAffine, kTexKeyedAffine, kFillFlat};

class EngineRenderModes : public StreamTest {
protected:
    // Most tests here run a command handler directly, without a draw that would choose a model, so
    // the current model must be pointed at guest memory by hand. A zero in primitive_switch_off
    // leaves switching on.
    EngineRenderModes() {
        model_address = room(0x40);
        put32(at::current_model[build()], model_address);
        put32(at::primitive_switch_off[build()], 0);
    }
    bool software() const { return build() == EngineBuild::software; }
    Slots slots() {
        Slots s;
        for (uint32_t slot : kSlots) s.push_back(read32(ctx, slot));
        return s;
    }
    // Fills the slots with a marker that is no routine's address, so a slot that a mode fails to
    // write shows up as a mismatch instead of passing on an earlier run's value.
    void clear_slots() {
        for (uint32_t slot : kSlots) put32(slot, 0x5a5a5a5a);
        put32(0x16015064, 0x11111111);  // neighbours that no mode writes
        put32(0x16015088, 0x22222222);
    }
    // The radius is the model's first word and the depth is the second word of the position,
    // between x and z.
    void at_depth(int32_t depth, int32_t radius) {
        put32(model_address, static_cast<uint32_t>(radius));
        put32(at::current_position[build()] + 4, static_cast<uint32_t>(depth));
    }
    uint32_t model_address = 0;
};

TEST_P(EngineRenderModes, TheDistanceInRadiiChoosesTheTexturing) {
    struct Case {
        int32_t depth;
        // With a radius of 100 the limits are 4 and 5 radii, and each limit belongs to the farther
        // set: 399 is near, 400 middle, 499 middle, 500 far. A negative depth counts as near.
        const Slots* slots;
    } cases[] = {{399, &kNear}, {400, &kMiddle}, {499, &kMiddle}, {500, &kFar}, {-50, &kNear}};
    for (const Case& c : cases) {
        clear_slots();
        // Starts from 6 because the expected result is 0 at every depth; a handler that did
        // nothing would otherwise pass.
        if (!software()) put32(at::flat_item_kind[build()], 6);
        at_depth(c.depth, 100);
        run(at::cmd_render_mode_by_distance[build()], {});
        if (software()) {
            EXPECT_EQ(slots(), *c.slots) << c.depth;
            EXPECT_EQ(read32(ctx, 0x16015064), 0x11111111u);
            EXPECT_EQ(read32(ctx, 0x16015088), 0x22222222u);
        } else {
            EXPECT_EQ(read32(ctx, at::flat_item_kind[build()]), 0u) << c.depth;
        }
    }
}

TEST_P(EngineRenderModes, TheOtherModesStoreTheirRoutinesOrTheFlatKind) {
    clear_slots();
    if (!software()) put32(at::flat_item_kind[build()], 0);
    run(at::cmd_render_mode_uncovered[build()], {});
    if (software()) {
        EXPECT_EQ(slots(), (Slots{kSetupPerspective, kTexAffineUncovered, kSetupPerspective, kTexKeyedAffine,
                                  kFillFlatUncovered}));
    } else {
        EXPECT_EQ(read32(ctx, at::flat_item_kind[build()]), 6u);
    }
    // Only the software slots are reset here. The flat kind keeps the 6 stored by the uncovered
    // mode, which the last check expects to find untouched.
    clear_slots();
    run(at::cmd_render_mode_no_span_buffer[build()], {});
    if (software()) {
        EXPECT_EQ(slots(),
                  (Slots{kSetupPerspective, kTexAffineDirect, kSetupPerspective, kTexKeyedAffine, kFillFlat}));
    } else {
        EXPECT_EQ(read32(ctx, at::flat_item_kind[build()]), 6u);  // nothing changes
    }
}

TEST_P(EngineRenderModes, TwoSwitchesMoveThePrimitiveTableTwice) {
    int16_t next = opcode_for(12, at::cmd_next_primitive_table);
    // Both commands sit in one stream, so their moves add up to 0x160 within a single draw.
    model(1, 100, {{next, 0}, {next, 0}});
    draw(1, 0, 100, 0);
    EXPECT_EQ(read32(ctx, at::current_prim_table[build()]), kPrimitiveTables + 0x160);
    // With switching off the same stream moves nothing. The earlier draw left the pointer at
    // +0x160, so finding the plain start also shows that a draw does not inherit the previous
    // one's table.
    put32(at::primitive_switch_off[build()], 1);
    draw(1, 0, 100, 0);
    EXPECT_EQ(read32(ctx, at::current_prim_table[build()]), kPrimitiveTables);
}

class EngineCollisionBlocks : public EngineRenderModes {
protected:
    // Builds a 16-bit vertex count followed directly by 32-bit coordinates, so these start at
    // offset 2. Pass whole triples, since the count is the number of values divided by 3: six
    // values give a count of 2 in 26 bytes.
    uint32_t vertex_block(std::initializer_list<int32_t> xyz) {
        uint32_t data = room(static_cast<uint32_t>(2 + 4 * xyz.size()));
        write16(ctx, data, static_cast<uint16_t>(xyz.size() / 3));
        uint32_t i = 0;
        for (int32_t v : xyz) put32(data + 2 + 4 * i++, static_cast<uint32_t>(v));
        return data;
    }
    uint32_t normal_block(std::initializer_list<int16_t> xyz) {
        uint32_t data = room(static_cast<uint32_t>(2 + 2 * xyz.size()));
        write16(ctx, data, static_cast<uint16_t>(xyz.size() / 3));
        uint32_t i = 0;
        for (int16_t v : xyz) write16(ctx, data + 2 + 2 * i++, static_cast<uint16_t>(v));
        return data;
    }
    // Reads back count vertices of 12 bytes each, starting at index first and not at the base the
    // command used.
    std::vector<int32_t> vertices(uint32_t first, uint32_t count) {
        std::vector<int32_t> v;
        for (uint32_t i = 0; i < 3 * count; ++i) v.push_back(word(at::collision_vertices[build()] + 12 * first, i));
        return v;
    }
    std::vector<int16_t> normals(uint32_t first, uint32_t count) {
        std::vector<int16_t> v;
        for (uint32_t i = 0; i < 3 * count; ++i)
            v.push_back(read_i16(ctx, at::collision_normals[build()] + 6 * first + 2 * i));
        return v;
    }
};

TEST_P(EngineCollisionBlocks, VerticesAreMovedByThePositionWithOrWithoutTheIdentity) {
    // The z of 0x7fffffff makes the addition wrap: 3 gives 0x80000002 and 1 gives 0x80000000.
    put_matrix(at::current_position[build()], {1000, -2000, 0x7fffffff});
    put32(at::vertex_base[build()], 3);
    uint32_t data = vertex_block({1, 2, 3, -4, 5, 1});
    const std::vector<int32_t> expected = {1001, -1998, static_cast<int32_t>(0x80000002u), 996, -1995,
                                           static_cast<int32_t>(0x80000000u)};
    put32(at::current_matrix[build()], 0);
    run(at::cmd_collision_vertices[build()], {.esi = data});
    EXPECT_EQ(vertices(3, 2), expected);

    uint32_t identity = room(36);
    put_matrix(identity, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    put32(at::current_matrix[build()], identity);
    // Clears the x of vertex 3 (3 * 12 = 36), so the identity run cannot pass on what the run
    // without a matrix left there.
    put32(at::collision_vertices[build()] + 36, 0);
    run(at::cmd_collision_vertices[build()], {.esi = data});
    EXPECT_EQ(vertices(3, 2), expected);

    // Each result takes a column of the matrix, with 0x4000 as one: (1, 2, 3) gives x = -2, y = 1
    // and z = 3 * 0x2000 >> 14 = 1, the half being dropped.
    put_matrix(identity, {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x2000});  // a quarter turn, z halved
    put_matrix(at::current_position[build()], {0, 0, 0});
    run(at::cmd_collision_vertices[build()], {.esi = data});
    EXPECT_EQ(vertices(3, 2), (std::vector<int32_t>{-2, 1, 1, -5, -4, 0}));
}

TEST_P(EngineCollisionBlocks, NormalsAreTurnedOrCopied) {
    put32(at::normal_base[build()], 1);
    uint32_t data = normal_block({-1, 0, 0, 0x4000, -0x4000, 7});
    uint32_t m = room(36);
    // The first element is the smallest step above zero, so an x of 0x4000 comes out as 1. The
    // other two axes are left as they are.
    put_matrix(m, {1, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    put32(at::current_matrix[build()], m);
    run(at::cmd_collision_normals[build()], {.esi = data});
    // -1 x 1 >> 14 is -1: the shift goes toward minus infinity.
    EXPECT_EQ(normals(1, 2), (std::vector<int16_t>{-1, 0, 0, 1, -0x4000, 7}));

    // Without a matrix the normals are copied, so the second x stays 0x4000 where the matrix had
    // made it 1.
    put32(at::current_matrix[build()], 0);
    run(at::cmd_collision_normals[build()], {.esi = data});
    EXPECT_EQ(normals(1, 2), (std::vector<int16_t>{-1, 0, 0, 0x4000, -0x4000, 7}));
}

TEST_P(EngineCollisionBlocks, ABlockPastTheArraysRoomIsCut) {
    put32(at::current_matrix[build()], 0);
    put_matrix(at::current_position[build()], {0, 0, 0});
    const uint32_t after_vertices = at::collision_vertices[build()] + 12 * 1000;
    const uint32_t after_normals = at::collision_normals[build()] + 6 * 1000;
    put32(after_vertices, 0x77777777);
    put32(after_normals, 0x77777777);
    // Both arrays hold 1000 entries, so from base 999 only the first of the two triples fits; the
    // second would land on the marker words.
    put32(at::vertex_base[build()], 999);
    put32(at::normal_base[build()], 999);
    run(at::cmd_collision_vertices[build()], {.esi = vertex_block({1, 2, 3, 4, 5, 6})});
    run(at::cmd_collision_normals[build()], {.esi = normal_block({1, 2, 3, 4, 5, 6})});
    EXPECT_EQ(vertices(999, 1), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(normals(999, 1), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(read32(ctx, after_vertices), 0x77777777u);
    EXPECT_EQ(read32(ctx, after_normals), 0x77777777u);

    put32(at::vertex_base[build()], static_cast<uint32_t>(-1));  // a base outside the room writes nothing
    // Index -1 would fall 12 bytes before the array, which is where this marker stands.
    put32(at::collision_vertices[build()] - 12, 0x66666666);
    run(at::cmd_collision_vertices[build()], {.esi = vertex_block({1, 2, 3})});
    EXPECT_EQ(read32(ctx, at::collision_vertices[build()] - 12), 0x66666666u);
}

RECOMP_BOTH_BUILDS(EngineRenderModes);
// A parameterised suite needs its own instantiation; the line for the base fixture does not run
// the tests of the derived one.
RECOMP_BOTH_BUILDS(EngineCollisionBlocks);

}  // namespace
}  // namespace recomp::test
