// The model stream's geometry blocks of both engine builds: the vertex block (camera space, reciprocal depth and
// screen point per vertex, in floating point), the plane-normal, vertex-intensity and environment-map blocks (in
// 2.14 integers). Each handler gets ESI = its block (a u16 count, then the entries) and may change every register.
//
// Entry k of a block goes to slot base + k of a 1,000-entry array; a slot outside the array is not written, and a
// block of count 0 writes no slot.
#include "engine/geometry/fixed_point.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kSlots = 1000;
constexpr uint32_t kObjectWorldPosition = 0x10;

bool slot_in_array(uint32_t slot) { return slot < kSlots; }

}  // namespace

// The vertex block: n vertices of i32 x, y, z. With the camera matrix in force the vertices are offsets in world
// orientation from the object's world position; otherwise the current matrix turns them and the object's
// camera-space position is added. A vertex is projected when its stored depth, read as an i32 bit pattern, is at
// least the projection distance (every positive normal depth; never zero or a negative one).
ENGINE_FUNCTION(cmd_vertices) {
    uint32_t block = ctx.esi;
    uint32_t n = read16(ctx, block);
    write32(ctx, at::vertex_count[build], n);
    uint32_t matrix = read32(ctx, at::current_matrix[build]);
    bool camera_path = matrix == at::view_camera_matrix[build];

    double m[9], t[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    if (camera_path) {
        for (unsigned i = 0; i < 9; ++i) m[i] = read_f32(ctx, at::view_camera_matrix_f[build] + 4 * i);
        uint32_t object = read32(ctx, at::current_object[build]);
        for (unsigned i = 0; i < 3; ++i) {
            uint32_t difference = read32(ctx, object + kObjectWorldPosition + 4 * i) -
                                  read32(ctx, at::view_camera_position[build] + 4 * i);
            float offset = static_cast<float>(static_cast<int32_t>(difference));
            write_f32(ctx, at::camera_float_offset[build] + 4 * i, offset);
            d[i] = offset;
        }
    } else {
        enter_in_place(ctx, at::matrix_to_float[build]);
        double scale = read_f32(ctx, at::matrix_float_scale[build]);
        for (unsigned i = 0; i < 9; ++i) {
            float element = static_cast<float>(static_cast<double>(read_i32(ctx, matrix + 4 * i)) * scale);
            write_f32(ctx, at::vertex_float_matrix[build] + 4 * i, element);
            m[i] = element;
        }
        for (unsigned i = 0; i < 3; ++i) {
            float position = static_cast<float>(read_i32(ctx, at::current_position[build] + 4 * i));
            write_f32(ctx, at::vertex_float_offset[build] + 4 * i, position);
            t[i] = position;
        }
    }
    int32_t distance = read_i32(ctx, at::projection_distance[build]);
    double distance_f = read_f32(ctx, at::projection_distance_f[build]);
    double centre_x = read_f32(ctx, at::view_centre_x_f[build]);
    double centre_y = read_f32(ctx, at::view_centre_y_f[build]);
    uint32_t base = read32(ctx, at::vertex_base[build]);

    uint32_t vertex = block + 2;
    for (uint32_t k = 0; k < n; ++k, vertex += 12) {
        uint32_t slot = base + k;
        if (!slot_in_array(slot)) continue;
        double x = read_i32(ctx, vertex), y = read_i32(ctx, vertex + 4), z = read_i32(ctx, vertex + 8);
        double cx, cy, cz;
        if (camera_path) {
            x += d[0];
            y += d[1];
            z += d[2];
            cx = x * m[0] + y * m[3] + z * m[6];
            cy = x * m[1] + y * m[4] + z * m[7];
            cz = x * m[2] + y * m[5] + z * m[8];
        } else {
            cx = x * m[0] + y * m[3] + z * m[6] + t[0];
            cy = x * m[1] + y * m[4] + z * m[7] + t[1];
            cz = x * m[2] + y * m[5] + z * m[8] + t[2];
        }
        uint32_t camera_point = at::vertex_camera_points[build] + 16 * slot;
        float stored_depth = static_cast<float>(cy);
        write_f32(ctx, camera_point, static_cast<float>(cx));
        write_f32(ctx, camera_point + 4, stored_depth);
        write_f32(ctx, camera_point + 8, static_cast<float>(cz));
        if (read_i32(ctx, camera_point + 4) < distance) continue;
        double reciprocal = 1.0 / cy;
        write_f32(ctx, camera_point + 12, static_cast<float>(reciprocal));
        double f = reciprocal * distance_f;
        uint32_t screen_point = at::vertex_screen_points[build] + 8 * slot;
        write_f32(ctx, screen_point, static_cast<float>(centre_x + cx * f));
        write_f32(ctx, screen_point + 4, static_cast<float>(centre_y - cz * f));
    }
    return_cdecl_void(ctx);
}

// The plane-normal block: n unit normals (i16 x, y, z), each turned by the current matrix and dotted with the
// object's camera-space position, one number per plane.
ENGINE_FUNCTION(cmd_plane_normals) {
    uint32_t block = ctx.esi;
    uint32_t n = read16(ctx, block);
    write32(ctx, at::normal_count[build], n);
    if (n == 0) return return_cdecl_void(ctx);
    uint32_t base = read32(ctx, at::normal_base[build]);
    write32(ctx, at::block_end[build], at::plane_values[build] + 4 * (base + n));
    uint32_t matrix = read32(ctx, at::current_matrix[build]);
    int32_t m[9];
    for (unsigned i = 0; i < 9; ++i) m[i] = read_i32(ctx, matrix + 4 * i);
    int32_t px = read_i32(ctx, at::current_position[build]), py = read_i32(ctx, at::current_position[build] + 4),
            pz = read_i32(ctx, at::current_position[build] + 8);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t normal = block + 2 + 6 * k;
        int32_t x = read_i16(ctx, normal), y = read_i16(ctx, normal + 2), z = read_i16(ctx, normal + 4);
        int32_t a = fixed::dot14(x, m[0], y, m[3], z, m[6]);
        int32_t b = fixed::dot14(x, m[1], y, m[4], z, m[7]);
        int32_t c = fixed::dot14(x, m[2], y, m[5], z, m[8]);
        uint32_t slot = base + k;
        if (slot_in_array(slot))
            write32(ctx, at::plane_values[build] + 4 * slot, static_cast<uint32_t>(fixed::dot14(a, px, b, py, c, pz)));
    }
    return_cdecl_void(ctx);
}

// The worker of the intensity block: ESI = the first normal (i16 x, y, z), ECX = the count (at least 1). Each
// normal is turned by the low halves of the current matrix's elements and lit by the light direction, in 16-bit
// operands with 32-bit sums: an intensity from 0x300 (turned away) to the ceiling 0x3FFF.
ENGINE_FUNCTION(vertex_intensities_batch) {
    uint32_t normals = ctx.esi, n = ctx.ecx;
    uint32_t matrix = read32(ctx, at::current_matrix[build]);
    int32_t m[9], light[3];
    for (unsigned i = 0; i < 9; ++i) m[i] = read_i16(ctx, matrix + 4 * i);
    for (unsigned i = 0; i < 3; ++i) light[i] = read_i16(ctx, at::light_direction[build] + 4 * i);
    // Bits 14 to 29 of a 32-bit sum of 16 x 16-bit products.
    auto bits_14_to_29 = [](int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
        uint32_t sum = static_cast<uint32_t>(a0 * b0) + static_cast<uint32_t>(a1 * b1) + static_cast<uint32_t>(a2 * b2);
        return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(sum >> 14)));
    };
    uint32_t base = read32(ctx, at::intensity_base[build]);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t normal = normals + 6 * k;
        int32_t x = read_i16(ctx, normal), y = read_i16(ctx, normal + 2), z = read_i16(ctx, normal + 4);
        int32_t r0 = bits_14_to_29(x, m[0], y, m[3], z, m[6]);
        int32_t r1 = bits_14_to_29(x, m[1], y, m[4], z, m[7]);
        int32_t r2 = bits_14_to_29(x, m[2], y, m[5], z, m[8]);
        int32_t intensity = bits_14_to_29(r0, light[0], r1, light[1], r2, light[2]);
        if (intensity < 0) intensity = 0;
        intensity += 0x300;
        if (intensity > 0x3fff) intensity = 0x3fff;
        uint32_t slot = base + k;
        if (slot_in_array(slot)) write16(ctx, at::vertex_intensities[build] + 2 * slot, static_cast<uint16_t>(intensity));
    }
    return_cdecl_void(ctx);
}

// The intensity block: n unit vertex normals (i16 x, y, z), lit by the worker.
ENGINE_FUNCTION(cmd_vertex_intensities) {
    uint32_t block = ctx.esi;
    uint32_t n = read16(ctx, block);
    write32(ctx, at::intensity_count[build], n);
    if (n != 0) {
        ctx.esi = block + 2;
        ctx.ecx = n;
        call(ctx, at::vertex_intensities_batch[build], here);
    }
    return_cdecl_void(ctx);
}

// The environment-map block: n directions (i32 x, y, z), turned by the part's own rotation and converted into two
// angles of 0x4000 steps to a turn, u then v.
ENGINE_FUNCTION(cmd_envmap_coords) {
    uint32_t block = ctx.esi;
    uint32_t n = read16(ctx, block);
    write32(ctx, at::envmap_count[build], n);
    uint32_t base = read32(ctx, at::env_coord_base[build]);
    write32(ctx, at::block_end[build], at::vertex_env_coords[build] + 4 * (base + n));
    uint32_t part = at::part_matrix[build];
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t slot = base + k;
        if (!slot_in_array(slot)) continue;
        fixed::Vec3 w = fixed::transform(ctx, block + 2 + 12 * k, part);
        write32(ctx, at::envmap_vector[build], static_cast<uint32_t>(w.x));
        write32(ctx, at::envmap_vector[build] + 4, static_cast<uint32_t>(w.y));
        write32(ctx, at::envmap_vector[build] + 8, static_cast<uint32_t>(w.z));
        enter_in_place(ctx, at::atan2_angle[build]);
        uint32_t u = 4 * fixed::atan2_angle(ctx, build, w.x, fixed::neg32(w.y));
        enter_in_place(ctx, at::atan2_angle[build]);
        uint32_t v = 4 * fixed::atan2_angle(ctx, build, w.z, fixed::neg32(w.y));
        write16(ctx, at::vertex_env_coords[build] + 4 * slot, static_cast<uint16_t>(u));
        write16(ctx, at::vertex_env_coords[build] + 4 * slot + 2, static_cast<uint16_t>(v));
    }
    return_cdecl_void(ctx);
}

// A block the engine's data tables may name that does nothing.
ENGINE_FUNCTION(empty_block_routine) { return_cdecl_void(ctx); }

}  // namespace engine
