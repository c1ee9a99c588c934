// The model commands of articulated objects and levels of detail (both builds): sub-objects pushed, moved and
// turned by their parameter angles and popped; the stream continued in another model, chosen by handle or by the
// object's distance against a threshold table; the primitive-set switch by distance; and the record of the
// current position and matrix that draw_object_now's streams leave in the caller's buffer.
#include "engine/frontend/model_commands.h"
#include "engine/frontend/model_stream.h"
#include "engine/geometry/fixed_point.h"
#include "engine/startup/engine_image.h"

namespace engine {

using namespace recomp;

namespace {

// SubObjectData.
constexpr uint32_t kDataOffset = 0x00, kDataVertexBase = 0x0c, kDataNormalBase = 0x10, kDataIntensityBase = 0x14;
// SubObjectFrame: the matrix's address, its nine elements, the position.
constexpr uint32_t kFrameMatrix = 0x00, kFrameElements = 0x04, kFramePosition = 0x28,
                   kFrameSize = kSubObjectFrameSize;

// A push beyond the area moves the top without writing a frame; a pop restores only a frame inside the area,
// and a pop with no frame open changes nothing but the bases. An unbalanced or too deep stream thus never writes
// outside the area.
bool frame_in_area(CpuContext& ctx, EngineBuild build, uint32_t frame) {
    const uint32_t area = sub_object_frame_area(ctx, build);
    return area != 0 && frame - area <= (kSubObjectFrames - 1) * kFrameSize && (frame - area) % kFrameSize == 0;
}

// LodList: a count, then the handles. Lists hold 1 to 5 models; a longer count is read as 5 (the tables have four
// thresholds) and a count of 0 chooses nothing.
constexpr uint32_t kLodMaxModels = 5;
constexpr uint32_t kThresholdTableSize = 16, kThresholdTables = 4;

// ObjectStateRecord.
constexpr uint32_t kStatePosition = 0x00, kStateMatrix = 0x0c, kStateSize = 48;

uint32_t model_of_handle(const CpuContext& ctx, EngineBuild build, uint32_t handle) {
    return read32(ctx, at::handle_table[build] + 4 * handle);
}

// The object's depth less its model's radius, compared as signed.
int32_t lod_distance(const CpuContext& ctx, EngineBuild build) {
    const int32_t depth = read_i32(ctx, at::current_position[build] + 4);
    const int32_t radius = read_i32(ctx, read32(ctx, at::current_model[build]) + kModelRadius);
    return fixed::sub32(depth, radius);
}

uint32_t threshold_table(EngineBuild build, uint32_t k) { return at::lod_thresholds[build] + kThresholdTableSize * k; }

// The level-of-detail model commands' body: list = the LodList, table = the thresholds.
void lod_model(CpuContext& ctx, EngineBuild build, uint32_t list, uint32_t table) {
    uint32_t n = read16(ctx, list);
    if (n == 0) return;
    if (n > kLodMaxModels) n = kLodMaxModels;
    const int32_t d = lod_distance(ctx, build);
    uint32_t i = 0;
    while (i < n - 1 && d >= read_i32(ctx, table + 4 * i)) ++i;
    const uint32_t m = model_of_handle(ctx, build, read32(ctx, list + 2 + 4 * i));
    if (m != 0) continue_in_model(ctx, build, m);
}

void lod_primitives(CpuContext& ctx, EngineBuild build, uint32_t table) {
    if (lod_distance(ctx, build) >= read_i32(ctx, table)) next_primitive_table(ctx, build);
}

}  // namespace

// ESI = the SubObjectData: the part's offset and bases; the current matrix and position saved in a frame.
ENGINE_FUNCTION(cmd_push_sub_object) {
    const uint32_t data = ctx.esi;
    for (uint32_t i = 0; i < 3; ++i)
        write32(ctx, at::sub_object_offset[build] + 4 * i, read32(ctx, data + kDataOffset + 4 * i));
    write32(ctx, at::vertex_base[build], read32(ctx, data + kDataVertexBase));
    write32(ctx, at::normal_base[build], read32(ctx, data + kDataNormalBase));
    write32(ctx, at::intensity_base[build], read32(ctx, data + kDataIntensityBase));

    const uint32_t frame = read32(ctx, at::sub_object_stack_top[build]);
    if (frame_in_area(ctx, build, frame)) {
        const uint32_t matrix = read32(ctx, at::current_matrix[build]);
        write32(ctx, frame + kFrameMatrix, matrix);
        for (uint32_t i = 0; i < 9; ++i) write32(ctx, frame + kFrameElements + 4 * i, read32(ctx, matrix + 4 * i));
        for (uint32_t i = 0; i < 3; ++i)
            write32(ctx, frame + kFramePosition + 4 * i, read32(ctx, at::current_position[build] + 4 * i));
    }
    write32(ctx, at::sub_object_stack_top[build], frame + kFrameSize);
    return_cdecl_void(ctx);
}

// EAX = the offset of three angles in the parameter block: the position moves by the part's offset turned into
// the parent's frame, and the matrix turns by the part's angles.
ENGINE_FUNCTION(cmd_sub_object) {
    const Angles angles = read_angles(ctx, parameter_angles(ctx, build, ctx.eax));
    const uint32_t matrix = read32(ctx, at::current_matrix[build]);

    ctx.esi = at::sub_object_offset[build];
    ctx.ebx = matrix;
    call(ctx, at::transform_vector_regs[build], here);
    const uint32_t moved[3] = {ctx.eax, ctx.ebx, ctx.ecx};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t word = at::current_position[build] + 4 * i;
        write32(ctx, word, read32(ctx, word) + moved[i]);
    }

    build_rotation(ctx, at::rotation_matrix_reversed[build], angles, at::part_matrix[build], here);
    for (uint32_t i = 0; i < 9; ++i) write32(ctx, at::matrix_copy[build] + 4 * i, read32(ctx, matrix + 4 * i));
    multiply_matrices(ctx, build, at::part_matrix[build], at::matrix_copy[build], at::work_matrix[build], here);
    write32(ctx, at::current_matrix[build], at::work_matrix[build]);
    return_cdecl_void(ctx);
}

// The bases back to 0, the matrix (its address and elements) and the position back from the top frame.
ENGINE_FUNCTION(cmd_pop_sub_object) {
    write32(ctx, at::vertex_base[build], 0);
    write32(ctx, at::normal_base[build], 0);
    write32(ctx, at::intensity_base[build], 0);

    const uint32_t top = read32(ctx, at::sub_object_stack_top[build]);
    const uint32_t area = sub_object_frame_area(ctx, build);
    if (area != 0 && top >= area + kFrameSize) {  // a frame is open
        const uint32_t frame = top - kFrameSize;
        if (frame_in_area(ctx, build, frame)) {
            const uint32_t matrix = read32(ctx, frame + kFrameMatrix);
            write32(ctx, at::current_matrix[build], matrix);
            for (uint32_t i = 0; i < 9; ++i) write32(ctx, matrix + 4 * i, read32(ctx, frame + kFrameElements + 4 * i));
            for (uint32_t i = 0; i < 3; ++i)
                write32(ctx, at::current_position[build] + 4 * i, read32(ctx, frame + kFramePosition + 4 * i));
        }
        write32(ctx, at::sub_object_stack_top[build], frame);
    }
    return_cdecl_void(ctx);
}

// EAX = a model handle: the stream goes on in that model, unless its entry is empty.
ENGINE_FUNCTION(cmd_switch_model) {
    const uint32_t m = model_of_handle(ctx, build, ctx.eax);
    if (m != 0) continue_in_model(ctx, build, m);
    return_cdecl_void(ctx);
}

// ESI = a LodList: the first model whose threshold the distance is below, the last one past every threshold.
ENGINE_FUNCTION(cmd_lod_model_0) {
    lod_model(ctx, build, ctx.esi, threshold_table(build, 0));
    return_cdecl_void(ctx);
}
ENGINE_FUNCTION(cmd_lod_model_1) {
    lod_model(ctx, build, ctx.esi, threshold_table(build, 1));
    return_cdecl_void(ctx);
}
ENGINE_FUNCTION(cmd_lod_model_2) {
    lod_model(ctx, build, ctx.esi, threshold_table(build, 2));
    return_cdecl_void(ctx);
}
ENGINE_FUNCTION(cmd_lod_model_3) {
    lod_model(ctx, build, ctx.esi, threshold_table(build, 3));
    return_cdecl_void(ctx);
}

// From the table's first threshold on, the object is drawn with the next primitive set.
ENGINE_FUNCTION(cmd_lod_primitives_0) {
    lod_primitives(ctx, build, threshold_table(build, 0));
    return_cdecl_void(ctx);
}
ENGINE_FUNCTION(cmd_lod_primitives_1) {
    lod_primitives(ctx, build, threshold_table(build, 1));
    return_cdecl_void(ctx);
}
ENGINE_FUNCTION(cmd_lod_primitives_2) {
    lod_primitives(ctx, build, threshold_table(build, 2));
    return_cdecl_void(ctx);
}
ENGINE_FUNCTION(cmd_lod_primitives_3) {
    lod_primitives(ctx, build, threshold_table(build, 3));
    return_cdecl_void(ctx);
}

// EAX = table, EBX = index, ECX = value: EAX = 0 after the store through the table's pointer, -1 (nothing
// stored) when the table or the index is not 0 to 3.
ENGINE_FUNCTION(set_lod_threshold) {
    const uint32_t table = ctx.eax, index = ctx.ebx;
    if (table >= kThresholdTables || index >= 4) {
        ctx.eax = 0xffffffffu;
    } else {
        write32(ctx, read32(ctx, at::lod_threshold_tables[build] + 4 * table) + 4 * index, ctx.ecx);
        ctx.eax = 0;
    }
    return_cdecl_void(ctx);
}

// EAX = the record index, EDI = draw_object_now's record buffer: the current position and matrix into record
// index. A negative index (the record would lie before the buffer) writes nothing, and neither does a stream
// drawn from the lists, which has no buffer (EDI = 0).
ENGINE_FUNCTION(save_object_state) {
    const int32_t index = static_cast<int32_t>(ctx.eax);
    if (index >= 0 && ctx.edi != 0) {
        const uint32_t record = ctx.edi + static_cast<uint32_t>(index) * kStateSize;
        const uint32_t matrix = read32(ctx, at::current_matrix[build]);
        for (uint32_t i = 0; i < 3; ++i)
            write32(ctx, record + kStatePosition + 4 * i, read32(ctx, at::current_position[build] + 4 * i));
        for (uint32_t i = 0; i < 9; ++i) write32(ctx, record + kStateMatrix + 4 * i, read32(ctx, matrix + 4 * i));
    }
    return_cdecl_void(ctx);
}

}  // namespace engine
