// The model commands that choose the current matrix (both builds): a matrix that exists already (none, the
// object's world matrix, the camera's, one of the two camera-facing ones), or one computed into work_matrix from
// the angles of the object's parameter block, alone or turned into camera space.
#include "engine/frontend/model_commands.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kObjectWorldMatrix = 0x1c;

void use_matrix(CpuContext& ctx, EngineBuild build, uint32_t matrix) { write32(ctx, at::current_matrix[build], matrix); }

// The parameter angles at the operand through builder (by address) into work_matrix, which becomes current.
void parameter_matrix(CpuContext& ctx, EngineBuild build, uint32_t builder, Angles angles, uint32_t return_to) {
    build_rotation(ctx, builder, angles, at::work_matrix[build], return_to);
    use_matrix(ctx, build, at::work_matrix[build]);
}

// part_matrix from the angles alone, work_matrix the part turned into camera space. With A and B both 0 the
// single-angle forms do it.
void composite_matrix(CpuContext& ctx, EngineBuild build, uint32_t builder, uint32_t return_to) {
    const Angles angles = read_angles(ctx, parameter_angles(ctx, build, ctx.eax));
    const uint32_t part = at::part_matrix[build], work = at::work_matrix[build], camera = at::view_camera_matrix[build];
    if (angles.a == 0 && angles.b == 0) {
        ctx.eax = angles.c;
        ctx.edi = part;
        call(ctx, at::yaw_matrix[build], return_to);
        turn_about_z(ctx, build, angles.c, camera, work, return_to);
    } else {
        build_rotation(ctx, builder, angles, part, return_to);
        multiply_matrices(ctx, build, part, camera, work, return_to);
    }
    use_matrix(ctx, build, work);
}

}  // namespace

ENGINE_FUNCTION(cmd_matrix_none) {
    use_matrix(ctx, build, 0);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_object) {
    use_matrix(ctx, build, read32(ctx, at::current_object[build]) + kObjectWorldMatrix);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_facing_a) {
    use_matrix(ctx, build, at::facing_matrix_a[build]);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_facing_b) {
    use_matrix(ctx, build, at::facing_matrix_b[build]);
    return_cdecl_void(ctx);
}

// One angle C at the operand: the reversed form of (0, 0, C).
ENGINE_FUNCTION(cmd_matrix_param_angle) {
    const uint32_t c = read16(ctx, parameter_angles(ctx, build, ctx.eax));
    parameter_matrix(ctx, build, at::rotation_matrix_reversed[build], {0, 0, c}, here);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_param_angles_reversed) {
    const Angles angles = read_angles(ctx, parameter_angles(ctx, build, ctx.eax));
    parameter_matrix(ctx, build, at::rotation_matrix_reversed[build], angles, here);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_param_angles) {
    const Angles angles = read_angles(ctx, parameter_angles(ctx, build, ctx.eax));
    parameter_matrix(ctx, build, at::rotation_matrix[build], angles, here);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_camera) {
    use_matrix(ctx, build, at::view_camera_matrix[build]);
    return_cdecl_void(ctx);
}

// The object's world matrix times the camera's.
ENGINE_FUNCTION(cmd_matrix_object_camera) {
    const uint32_t object_matrix = read32(ctx, at::current_object[build]) + kObjectWorldMatrix;
    multiply_matrices(ctx, build, object_matrix, at::view_camera_matrix[build], at::work_matrix[build], here);
    use_matrix(ctx, build, at::work_matrix[build]);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_facing_a_alt) {
    use_matrix(ctx, build, at::facing_matrix_a[build]);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_facing_b_alt) {
    use_matrix(ctx, build, at::facing_matrix_b[build]);
    return_cdecl_void(ctx);
}

// The camera matrix rolled by the angle at the operand.
ENGINE_FUNCTION(cmd_matrix_camera_param_roll) {
    const uint32_t angle = read16(ctx, parameter_angles(ctx, build, ctx.eax));
    turn_about_z(ctx, build, angle, at::view_camera_matrix[build], at::work_matrix[build], here);
    use_matrix(ctx, build, at::work_matrix[build]);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_param_composite_reversed) {
    composite_matrix(ctx, build, at::rotation_matrix_reversed[build], here);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(cmd_matrix_param_composite) {
    composite_matrix(ctx, build, at::rotation_matrix[build], here);
    return_cdecl_void(ctx);
}

}  // namespace engine
