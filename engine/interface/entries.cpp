// The engine's numbered entries of both builds: each moves the game's stack arguments into the registers of
// the routine that answers it, or does its small work itself. rend_init (entry 1), rend_find_resource (2) and
// rend_use_texture (83) stand with their start-up code.
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "engine/interface/entry_forwarding.h"
#include "engine/startup/start_state.h"

namespace engine {

using namespace recomp;

namespace {

constexpr Reg eax = Reg::eax, ebx = Reg::ebx, ecx = Reg::ecx, edx = Reg::edx, esi = Reg::esi, edi = Reg::edi;

constexpr uint32_t kModelHandle = 0x08, kLocalTransform = 0x40, kHiddenBit = 0x80000000;
constexpr uint32_t kModelWord = 0x22, kModelRadius = 0x26;

// The model registered under a handle: the slot address is computed in 32 bits, so the top bits of the handle
// (the hidden bit among them) fall out.
uint32_t model_of(const CpuContext& ctx, EngineBuild build, uint32_t handle) {
    return read32(ctx, at::handle_table[build] + 4 * handle);
}

// An entry of the frame (its bracket, the two lists, the sprites and the deferred queues): an engine whose last
// start-up failed draws nothing, and the entry returns at once.
void frame_entry(CpuContext& ctx, EngineBuild build, uint32_t routine, uint32_t return_to,
                 std::initializer_list<Reg> regs = {}) {
    if (last_start_failed(ctx, build)) return return_cdecl_void(ctx);
    forward_entry(ctx, routine, return_to, regs);
}

}  // namespace

ENGINE_FUNCTION(rend_set_viewport) {
    forward_entry(ctx, at::set_viewport[build], here, {eax, ebx, ecx, edx, esi, edi}, 2);
}
ENGINE_FUNCTION(rend_free_resources) { forward_entry(ctx, at::free_resources[build], here, {}); }
ENGINE_FUNCTION(rend_begin_frame) { frame_entry(ctx, build, at::begin_frame[build], here); }
ENGINE_FUNCTION(rend_end_frame) { frame_entry(ctx, build, at::end_frame[build], here); }
ENGINE_FUNCTION(rend_set_lod_threshold) { forward_entry(ctx, at::set_lod_threshold[build], here, {eax, ebx, ecx}); }

// Empties both draw lists: start and end at the pointer array, whose first slot names the item store.
ENGINE_FUNCTION(rend_reset_draw_lists) {
    const uint32_t lists[2][3] = {
        {at::draw_list_1[build], at::draw_list_1_pointers[build], at::draw_list_1_items[build]},
        {at::draw_list_2[build], at::draw_list_2_pointers[build], at::draw_list_2_items[build]}};
    for (const auto& list : lists) {
        write32(ctx, list[0], list[1]);
        write32(ctx, list[0] + 4, list[1]);
        write32(ctx, list[1], list[2]);
    }
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(rend_draw_object_tree) { forward_entry(ctx, at::draw_object_tree[build], here, {esi}); }
ENGINE_FUNCTION(rend_sort_and_draw_list) { frame_entry(ctx, build, at::sort_and_draw_list[build], here); }
ENGINE_FUNCTION(rend_draw_list) { frame_entry(ctx, build, at::draw_list[build], here); }
ENGINE_FUNCTION(rend_set_camera) { forward_entry(ctx, at::set_camera[build], here, {esi, ebx}); }
ENGINE_FUNCTION(rend_rotation_matrix_reversed) {
    forward_entry(ctx, at::rotation_matrix_reversed[build], here, {ebx, ecx, edx, edi});
}
ENGINE_FUNCTION(rend_rotation_matrix) { forward_entry(ctx, at::rotation_matrix[build], here, {ebx, ecx, edx, edi}); }
ENGINE_FUNCTION(rend_transform_vector) { forward_entry(ctx, at::transform_vector[build], here, {esi, ebx, edi}); }
ENGINE_FUNCTION(rend_project_point) { forward_entry(ctx, at::project_point[build], here, {esi, ebx, ecx, edx, edi}); }
ENGINE_FUNCTION(rend_draw_object_now) { forward_entry(ctx, at::draw_object_now[build], here, {esi, edi}); }

// int rend_object_model_field(ObjectRecord*): the model word of the object's model, hidden or not.
ENGINE_FUNCTION(rend_object_model_field) {
    uint32_t object = arg(ctx, 0);
    uint32_t model = model_of(ctx, build, read32(ctx, object + kModelHandle));
    return_cdecl(ctx, read32(ctx, model + kModelWord));
}

ENGINE_FUNCTION(rend_set_collision_query) {
    forward_entry(ctx, at::set_collision_query[build], here, {eax, ebx, ecx, edx, edi});
}
ENGINE_FUNCTION(rend_collide_sorted_objects) {
    forward_entry(ctx, at::collide_sorted_objects[build], here, {esi, eax, edx, ebx, ecx, edi});
}
ENGINE_FUNCTION(rend_collide_object_array) {
    forward_entry(ctx, at::collide_object_array[build], here, {esi, eax, edx, ebx, edi});
}
ENGINE_FUNCTION(rend_collide_object) { forward_entry(ctx, at::collide_one_object[build], here, {esi, ebx}); }
ENGINE_FUNCTION(rend_get_collision_planes) { forward_entry(ctx, at::get_collision_planes[build], here, {edi}); }
ENGINE_FUNCTION(rend_project_onto_plane) { forward_entry(ctx, at::project_onto_plane[build], here, {esi, ebx, edi}); }
ENGINE_FUNCTION(rend_look_matrix) { forward_entry(ctx, at::look_matrix[build], here, {eax, ebx, ecx, edi}); }
ENGINE_FUNCTION(rend_normalize_two_vectors) { forward_entry(ctx, at::normalize_two_vectors[build], here, {esi}); }
ENGINE_FUNCTION(rend_atan2) { forward_entry(ctx, at::atan2_angle[build], here, {eax, ebx}); }
ENGINE_FUNCTION(rend_sin) { forward_entry(ctx, at::sin_lookup[build], here, {eax}); }
ENGINE_FUNCTION(rend_cos) { forward_entry(ctx, at::cos_lookup[build], here, {eax}); }
ENGINE_FUNCTION(rend_sin_fine) { forward_entry(ctx, at::sin_fine[build], here, {eax}); }
ENGINE_FUNCTION(rend_cos_fine) { forward_entry(ctx, at::cos_fine[build], here, {eax}); }
ENGINE_FUNCTION(rend_isqrt) { jump_entry(ctx, at::isqrt[build]); }

// Entries 33 to 39: two words into ESI and EAX for an empty routine each; no result.
ENGINE_FUNCTION(rend_reserved_33) { forward_entry(ctx, at::reserved_routine_33[build], here, {esi, eax}); }
ENGINE_FUNCTION(rend_reserved_34) { forward_entry(ctx, at::reserved_routine_34[build], here, {esi, eax}); }
ENGINE_FUNCTION(rend_reserved_35) { forward_entry(ctx, at::reserved_routine_35[build], here, {esi, eax}); }
ENGINE_FUNCTION(rend_reserved_36) { forward_entry(ctx, at::reserved_routine_36[build], here, {esi, eax}); }
ENGINE_FUNCTION(rend_reserved_37) { forward_entry(ctx, at::reserved_routine_37[build], here, {esi, eax}); }
ENGINE_FUNCTION(rend_reserved_38) { forward_entry(ctx, at::reserved_routine_38[build], here, {esi, eax}); }
ENGINE_FUNCTION(rend_reserved_39) { forward_entry(ctx, at::reserved_routine_39[build], here, {esi, eax}); }

ENGINE_FUNCTION(rend_get_frame_counters) { forward_entry(ctx, at::get_frame_counters[build], here, {eax, ebx, ecx}); }

ENGINE_FUNCTION(rend_error_reports_on) {
    write16(ctx, at::error_reports_shown[build], 1);
    return_cdecl_void(ctx);
}
ENGINE_FUNCTION(rend_error_reports_off) {
    write16(ctx, at::error_reports_shown[build], 0);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(rend_set_cull_box) {
    forward_entry(ctx, at::set_cull_box[build], here, {eax, ebx, ecx, edx, esi, edi});
}
ENGINE_FUNCTION(rend_set_far_distance) { forward_entry(ctx, at::set_far_distance[build], here, {eax}); }
ENGINE_FUNCTION(rend_draw_object_array) { forward_entry(ctx, at::draw_object_array[build], here, {esi, eax, ebx}); }
ENGINE_FUNCTION(rend_flush_deferred_queue) { frame_entry(ctx, build, at::flush_deferred_queue[build], here); }
ENGINE_FUNCTION(rend_flush_deferred_queue_2) {
    frame_entry(ctx, build, at::flush_deferred_queue_2[build], here);
}
ENGINE_FUNCTION(rend_vector_length) { forward_entry(ctx, at::vector_length[build], here, {eax, ebx, ecx}); }

// Entry 49: the return instruction that ends entry 48.
ENGINE_FUNCTION(rend_post_init) { return_cdecl_void(ctx); }

ENGINE_FUNCTION(rend_set_collision_segment) {
    forward_entry(ctx, at::set_collision_segment[build], here, {esi, edi, eax});
}
ENGINE_FUNCTION(rend_get_pool_used) { forward_entry(ctx, at::get_pool_used[build], here, {eax, ebx}); }
ENGINE_FUNCTION(rend_point_visible) { forward_entry(ctx, at::point_visible[build], here, {eax, ebx, ecx}); }
ENGINE_FUNCTION(rend_video_init) { forward_entry(ctx, at::video_init_tables[build], here, {eax}); }
ENGINE_FUNCTION(rend_decode_video_frame_b) {
    forward_entry(ctx, at::decode_video_frame_b[build], here, {esi, edi, eax});
}
ENGINE_FUNCTION(rend_child_list_count) { forward_entry(ctx, at::child_list_count[build], here, {esi}); }
ENGINE_FUNCTION(rend_child_list_push) { forward_entry(ctx, at::child_list_push[build], here, {esi, eax}); }
ENGINE_FUNCTION(rend_child_list_replace) { forward_entry(ctx, at::child_list_replace[build], here, {esi, eax, ebx}); }
ENGINE_FUNCTION(rend_child_list_remove) { forward_entry(ctx, at::child_list_remove[build], here, {esi, eax}); }

// void* rend_object_matrix(ObjectRecord*): the object's local transform, without reading memory.
ENGINE_FUNCTION(rend_object_matrix) { return_cdecl(ctx, arg(ctx, 0) + kLocalTransform); }

ENGINE_FUNCTION(rend_hide_object) {
    uint32_t word = arg(ctx, 0) + kModelHandle;
    write32(ctx, word, read32(ctx, word) | kHiddenBit);
    return_cdecl_void(ctx);
}
ENGINE_FUNCTION(rend_show_object) {
    uint32_t word = arg(ctx, 0) + kModelHandle;
    write32(ctx, word, read32(ctx, word) & ~kHiddenBit);
    return_cdecl_void(ctx);
}

ENGINE_FUNCTION(rend_set_depth_mapping_params) {
    forward_entry(ctx, at::depth_mapping_params[build], here, {eax, ebx, ecx});
}
ENGINE_FUNCTION(rend_queue_sprite_additive) {
    frame_entry(ctx, build, at::queue_sprite_additive[build], here, {esi});
}
ENGINE_FUNCTION(rend_queue_sprite_saturated) {
    frame_entry(ctx, build, at::queue_sprite_saturated[build], here, {esi});
}
ENGINE_FUNCTION(rend_queue_sprite_keyed) { frame_entry(ctx, build, at::queue_sprite_keyed[build], here, {esi}); }
ENGINE_FUNCTION(rend_find_texture) { jump_entry(ctx, at::find_texture_by_name[build]); }
ENGINE_FUNCTION(rend_convert_565_to_555) { forward_entry(ctx, at::convert_565_to_555[build], here, {esi, edi, ecx}); }

// int rend_model_radius(handle): the radius word of the model registered under the handle.
ENGINE_FUNCTION(rend_model_radius) {
    uint32_t model = model_of(ctx, build, arg(ctx, 0));
    return_cdecl(ctx, read32(ctx, model + kModelRadius));
}

// The export the game does not bind: the other preset of the frame decoder.
ENGINE_FUNCTION(rend_decode_video_frame) { forward_entry(ctx, at::decode_video_frame[build], here, {esi, edi, eax}); }

}  // namespace engine
