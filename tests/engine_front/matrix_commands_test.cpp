// The matrix commands of the model streams, both engine builds: pointer choices, matrices computed from the
// object's parameter angles, and the composite forms with their single-angle quick path.
#include "engine_front/front_test.h"

namespace recomp::test {
namespace {

// Runs command handlers one at a time, each with its operand in eax. A handler leaves the address
// of its matrix in current_matrix; those that compute one build it in work_matrix, and the
// composite forms also fill part_matrix.
class EngineMatrixCommands : public FrontTest {
protected:
    EngineMatrixCommands() {
        // In these matrices 0x4000 is 1. The camera is a quarter turn and not the identity, so
        // leaving it out of a product, or multiplying in the wrong order, can change the result.
        put_matrix(at::view_camera_matrix[build()], {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0});
        object = room(0x80);
        // Handlers are given no object; they find it through this word.
        put32(at::current_object[build()], object);
    }

    // Angles A, B, C at +0x20 + offset of the object itself (its word +0x1c is 0).
    void put_angles(uint32_t offset, uint16_t a, uint16_t b, uint16_t c) {
        // Three 16-bit angles in a row. A command given the same offset as its operand reads them,
        // as long as the object's word +0x1c is 0.
        write16(ctx, object + 0x20 + offset, a);
        write16(ctx, object + 0x22 + offset, b);
        write16(ctx, object + 0x24 + offset, c);
    }
    void command(const BuildAddress& handler, uint32_t operand) { run(handler[build()], {.eax = operand}); }

    // What the build's own routines give, computed into scratch areas.
    std::vector<int32_t> rotation(const BuildAddress& builder, uint32_t a, uint32_t b, uint32_t c) {
        uint32_t out = room(36);
        run(builder[build()], {.ebx = a, .ecx = b, .edx = c, .edi = out});
        return matrix(out);
    }
    // Multiplies p, the left factor in esi, by q, the right factor in ebx. The order matters,
    // because the camera is expected on the right.
    std::vector<int32_t> product(uint32_t p, uint32_t q) {
        uint32_t out = room(36);
        run(at::matrix_multiply[build()], {.ebx = q, .esi = p, .edi = out});
        return matrix(out);
    }
    // The camera matrix turned about z by the angle, which is what the quick path should leave in
    // work_matrix.
    std::vector<int32_t> rolled(uint32_t angle) {
        uint32_t out = room(36);
        run(at::rotate_matrix_about_z[build()], {.eax = angle, .ebx = at::view_camera_matrix[build()], .edi = out});
        return matrix(out);
    }
    // A matrix from one angle alone, the quick path's counterpart to the full rotation in
    // part_matrix.
    std::vector<int32_t> yaw(uint32_t angle) {
        uint32_t out = room(36);
        run(at::yaw_matrix[build()], {.eax = angle, .edi = out});
        return matrix(out);
    }
    uint32_t current() { return read32(ctx, at::current_matrix[build()]); }
    std::vector<int32_t> work() { return matrix(at::work_matrix[build()]); }
    std::vector<int32_t> part() { return matrix(at::part_matrix[build()]); }

    uint32_t object = 0;
};

TEST_P(EngineMatrixCommands, PointerCommandsChooseAnExistingMatrix) {
    struct Case {
        const BuildAddress* handler;
        uint32_t expected;
    } cases[] = {{&at::cmd_matrix_none, 0},
                 {&at::cmd_matrix_object, object + 0x1c},
                 {&at::cmd_matrix_facing_a, at::facing_matrix_a[build()]},
                 {&at::cmd_matrix_facing_b, at::facing_matrix_b[build()]},
                 {&at::cmd_matrix_facing_a_alt, at::facing_matrix_a[build()]},
                 {&at::cmd_matrix_facing_b_alt, at::facing_matrix_b[build()]},
                 {&at::cmd_matrix_camera, at::view_camera_matrix[build()]}};
    for (const Case& c : cases) {
        // The marker makes a handler that writes nothing fail, also in the first case, where the
        // expected pointer is 0. These commands ignore the operand 0x40.
        put32(at::current_matrix[build()], 0x5a5a5a5a);
        command(*c.handler, 0x40);
        EXPECT_EQ(current(), c.expected) << std::hex << (*c.handler)[build()];
    }
}

TEST_P(EngineMatrixCommands, ParameterAnglesComeFromTheObjectOrItsBlock) {
    put_angles(6, 0x100, 0x200, 0x300);
    command(at::cmd_matrix_param_angles, 6);
    EXPECT_EQ(current(), at::work_matrix[build()]);
    // Expected matrices come from the engine's own builders, so the test covers where the angles
    // are read and which builder gets them, not the arithmetic inside the builder.
    EXPECT_EQ(work(), rotation(at::rotation_matrix, 0x100, 0x200, 0x300));

    command(at::cmd_matrix_param_angles_reversed, 6);
    EXPECT_EQ(work(), rotation(at::rotation_matrix_reversed, 0x100, 0x200, 0x300));

    command(at::cmd_matrix_param_angle, 6);  // the first angle of the operand is C, alone
    EXPECT_EQ(work(), rotation(at::rotation_matrix_reversed, 0, 0, 0x100));

    uint32_t block = room(16);  // a block of its own: the record's angles are not read
    // A nonzero word +0x1c is taken as the address of the parameter block.
    put32(object + 0x1c, block);
    write16(ctx, block + 2, 0x40);
    write16(ctx, block + 4, 0x50);
    write16(ctx, block + 6, 0x60);
    // The operand now counts from the start of the block, without the 0x20 that applies to the
    // object itself: 2 selects the words at +2, +4 and +6.
    command(at::cmd_matrix_param_angles, 2);
    EXPECT_EQ(work(), rotation(at::rotation_matrix, 0x40, 0x50, 0x60));
}

TEST_P(EngineMatrixCommands, OnlyTheLowTwelveBitsOfAnAngleCount) {
    // 0x1400 keeps 0x400 and 0x1000 keeps 0, so the result must equal a rotation by 0x400 in the
    // first angle alone.
    put_angles(0, 0x1400, 0, 0x1000);
    command(at::cmd_matrix_param_angles, 0);
    EXPECT_EQ(work(), rotation(at::rotation_matrix, 0x400, 0, 0));
}

TEST_P(EngineMatrixCommands, ObjectCameraAndRollTurnTheCameraMatrix) {
    // This command takes the matrix that starts at +0x1c in the object, the place where the
    // parameter commands look for a block address.
    put_matrix(object + 0x1c, {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000});
    command(at::cmd_matrix_object_camera, 0);
    EXPECT_EQ(current(), at::work_matrix[build()]);
    EXPECT_EQ(work(), product(object + 0x1c, at::view_camera_matrix[build()]));

    // The word goes back to its other meaning: it must be 0 for the roll angle to be read from the
    // object and not from a block.
    put32(object + 0x1c, 0);
    put_angles(4, 0x280, 0, 0);
    command(at::cmd_matrix_camera_param_roll, 4);
    EXPECT_EQ(work(), rolled(0x280));
}

TEST_P(EngineMatrixCommands, CompositeCommandsTakeTheQuickPathOnlyWhenAAndBAreZero) {
    // With a single angle both forms must give the same result, so the two handlers share one set
    // of expectations.
    for (const BuildAddress* handler : {&at::cmd_matrix_param_composite, &at::cmd_matrix_param_composite_reversed}) {
        put_angles(0, 0, 0, 0x155);
        command(*handler, 0);
        EXPECT_EQ(current(), at::work_matrix[build()]);
        // On the quick path part_matrix holds the yaw by angle C, and work_matrix is the camera
        // turned about z directly, with no matrix product.
        EXPECT_EQ(part(), yaw(0x155));
        EXPECT_EQ(work(), rolled(0x155));
    }

    put_angles(0, 0x1000, 0, 0x155);  // 4,096 is not 0 here: the general path
    command(at::cmd_matrix_param_composite, 0);
    EXPECT_EQ(part(), rotation(at::rotation_matrix, 0x1000, 0, 0x155));
    // The general path leaves the rotation in part_matrix and its product with the camera in
    // work_matrix.
    EXPECT_EQ(work(), product(at::part_matrix[build()], at::view_camera_matrix[build()]));

    // A and B are both nonzero and differ, so the order in which the builder applies the angles
    // matters; the reversed form has to use the reversed builder here.
    put_angles(0, 0x30, 0x70, 0x155);
    command(at::cmd_matrix_param_composite_reversed, 0);
    EXPECT_EQ(part(), rotation(at::rotation_matrix_reversed, 0x30, 0x70, 0x155));
    EXPECT_EQ(work(), product(at::part_matrix[build()], at::view_camera_matrix[build()]));
}

RECOMP_BOTH_BUILDS(EngineMatrixCommands);

}  // namespace
}  // namespace recomp::test
