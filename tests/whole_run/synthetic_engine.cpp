// The synthetic engine service library and the two engine builds: the engine fixture's test values of both
// builds' data, the service imports bound to the service library's exports, and the 86 numbered entries.
#include <cstdio>

#include "engine/engine_addresses.h"
#include "support/engine_fixture.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

namespace at = ::engine::at;
using recomp::EngineBuild;

constexpr uint32_t kServiceBase = 0x14000000, kEngineSize = 0xB0000;
// The service library's fourteen services in the order of the engines' import slots.
constexpr uint32_t kServices[] = {0x14001180, 0x14001190, 0x14001060, 0x14001050, 0x14001000, 0x14001160, 0x14001070,
                                  0x140010b0, 0x14001030, 0x14001290, 0x140011b0, 0x14001250, 0x140011f0, 0x14001220};

// The engine interface's entries in the order of their export numbers.
constexpr const char* kEntryNames[86] = {
    "rend_init", "rend_find_resource", "rend_set_viewport", "rend_free_resources", "rend_begin_frame",
    "rend_end_frame", "rend_set_lod_threshold", "rend_reset_draw_lists", "rend_draw_object_tree",
    "rend_sort_and_draw_list", "rend_draw_list", "rend_set_camera", "rend_rotation_matrix_reversed",
    "rend_rotation_matrix", "rend_transform_vector", "rend_project_point", "rend_draw_object_now",
    "rend_object_model_field", "rend_set_collision_query", "rend_collide_sorted_objects",
    "rend_collide_object_array", "rend_collide_object", "rend_get_collision_planes", "rend_project_onto_plane",
    "rend_look_matrix", "rend_normalize_two_vectors", "rend_atan2", "rend_sin", "rend_cos", "rend_sin_fine",
    "rend_cos_fine", "rend_isqrt", "rend_reserved_33", "rend_reserved_34", "rend_reserved_35", "rend_reserved_36",
    "rend_reserved_37", "rend_reserved_38", "rend_reserved_39", "rend_get_frame_counters", "rend_error_reports_on",
    "rend_error_reports_off", "rend_set_cull_box", "rend_set_far_distance", "rend_draw_object_array",
    "rend_flush_deferred_queue", "rend_flush_deferred_queue_2", "rend_vector_length", "rend_post_init",
    "rend_set_collision_segment", "rend_get_pool_used", "rend_point_visible", "rend_video_init",
    "rend_decode_video_frame_b", "rend_child_list_count", "rend_child_list_push", "rend_child_list_replace",
    "rend_child_list_remove", "rend_object_matrix", "rend_hide_object", "rend_show_object",
    "rend_set_depth_mapping_params", "rend_queue_sprite_additive", "rend_queue_sprite_saturated",
    "rend_queue_sprite_keyed", "rend_find_texture", "rend_open_display", "rend_swap_and_clear_depth",
    "rend_swap_buffers", "rend_fog_on", "rend_fog_off", "rend_set_fog", "rend_depth_buffer_on",
    "rend_depth_buffer_off", "rend_begin_direct_draw", "rend_end_direct_draw", "rend_lock_back_buffer",
    "rend_unlock_back_buffer", "rend_lock_depth_buffer", "rend_unlock_depth_buffer", "rend_deactivate_display",
    "rend_activate_display", "rend_use_texture", "rend_convert_565_to_555", "rend_model_radius",
    "rend_shutdown_display"};

std::string service_name(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "svc_%08x", address);
    return text;
}

// The engine fixture's values of both builds, laid down in its guest memory.
class EngineValues : public recomp::test::EngineTest {
public:
    void TestBody() override {}
    std::vector<uint8_t> bytes(uint32_t begin, uint32_t end) const { return get_bytes(begin, end - begin); }
};

void add_build(SyntheticGame& game, EngineValues& values, const char* file, EngineBuild build) {
    const uint32_t base = build == EngineBuild::software ? 0x16000000 : 0x15000000;
    ModuleImage m(file, base, kEngineSize, true);
    m.put_bytes(base + 0x1000, values.bytes(base + 0x1000, base + 0xA0000));
    for (uint32_t n = 0; n < 14; ++n)
        m.imports.push_back({at::service_slots[build] + 4 * n, "OSKVAL.DLL", service_name(kServices[n])});
    // An entry that neither build translates is exported at an address of its own without code, so that a call
    // of it stops the run with its address.
    for (uint32_t n = 1; n <= 86; ++n) {
        uint32_t address = translated_address(kEntryNames[n - 1], base, base + 0x1000000);
        if (address == 0) address = base + 0xAF000 + 8 * n;
        m.exports.push_back({"", address, n});
    }
    m.entry = base + 0xAFFF0;
    game.modules.push_back(std::move(m));
}

}  // namespace

void add_engine_library(SyntheticGame& game) {
    ModuleImage m("OSKVAL.DLL", kServiceBase, 0x20000, true);
    for (uint32_t address : kServices) m.exports.push_back({service_name(address), address, 0});
    // The library's own imports of the kernel's file calls.
    m.imports = {{0x14008108, "KERNEL32.dll", "CloseHandle"},
                 {0x1400810c, "KERNEL32.dll", "ReadFile"},
                 {0x14008110, "KERNEL32.dll", "GetFileInformationByHandle"},
                 {0x14008114, "KERNEL32.dll", "CreateFileA"},
                 {0x14008168, "KERNEL32.dll", "SetFilePointer"}};
    m.entry = kServiceBase + 0x1FFF0;
    game.modules.push_back(std::move(m));
}

void add_engine_builds(SyntheticGame& game) {
    EngineValues values;
    add_build(game, values, "HOLMRIK.DLL", EngineBuild::glide);
    add_build(game, values, "Pyrvane.dll", EngineBuild::software);
}

}  // namespace whole_run
