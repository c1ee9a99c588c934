// The synthetic engine service library and the two engine builds: the engine fixture's test values of both
// builds' data, the service imports bound to the service library's exports, and the 86 numbered entries.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "support/engine_fixture.h"
#include "support/engine_fixture_front.h"
#include "support/game_fixture_soft_geometry.h"
#include "support/game_fixture_span_fill.h"
#include "visn/visn_data.h"
#include "whole_run/synthetic_engine.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

namespace at = ::engine::at;
namespace gr = ::holmrik::at::gr;
using recomp::BuildAddress;
using recomp::EngineBuild;

constexpr uint32_t kServiceBase = 0x14000000, kEngineSize = recomp::test::kEngineImageSize;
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

}  // namespace

// Ramp 0 grey, the others each rising from black to a colour of their own, full from step 128 on (the shaded
// polygons' intensities, 256 to a step, reach at most step 127).
uint16_t shade_ramp_colour(uint32_t ramp, uint32_t step) {
    constexpr uint8_t kColours[kShadeRamps][3] = {
        {255, 255, 255}, {250, 60, 40},  {250, 170, 40}, {60, 220, 70},  {60, 110, 250}, {60, 220, 230},
        {230, 70, 220},  {250, 240, 70}, {180, 120, 70}, {140, 200, 250}, {250, 140, 160}, {160, 250, 120},
        {200, 160, 250}, {120, 120, 130}, {250, 210, 170}, {90, 160, 110}};
    const uint32_t level = step < 128 ? step : 128;
    auto part = [&](uint32_t c, uint32_t bits) { return (kColours[ramp][c] * level / 128) >> (8 - bits); };
    return static_cast<uint16_t>(part(0, 5) << 11 | part(1, 6) << 5 | part(2, 5));
}

namespace {

std::string service_name(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "svc_%08x", address);
    return text;
}

// The engine fixture's values of both builds (the sub-object frames' start among them), laid down in its guest
// memory, with the geometry's constants,
// the software build's span constants and the blend tables' words.
class EngineValues : public recomp::test::EngineTest {
public:
    EngineValues() {
        recomp::test::put_engine_geometry_data(ctx);
        recomp::test::put_engine_front_data(ctx);
        recomp::test::put_soft_geometry_data(ctx);
        recomp::test::put_span_fill_data(ctx);
        for (EngineBuild b : {EngineBuild::software, EngineBuild::glide}) recomp::test::put_dll_data(ctx, b);
    }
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

// A build's model commands by the opcodes of synthetic_engine.h: every slot names a handler of its own.
void put_command_table(ModuleImage& m, EngineBuild build) {
    const std::pair<int16_t, BuildAddress> commands[] = {
        {kOpMatrixComposite, at::cmd_matrix_param_composite},
        {kOpMatrixObjectCamera, at::cmd_matrix_object_camera},
        {kOpVertices, at::cmd_vertices},
        {kOpPlaneNormals, at::cmd_plane_normals},
        {kOpDrawBsp, at::cmd_draw_bsp_model},
        {kOpMatrixNone, at::cmd_matrix_none},
        {kOpMatrixObject, at::cmd_matrix_object},
        {kOpMatrixFacingA, at::cmd_matrix_facing_a},
        {kOpMatrixFacingB, at::cmd_matrix_facing_b},
        {kOpMatrixParamAngle, at::cmd_matrix_param_angle},
        {kOpMatrixParamAnglesReversed, at::cmd_matrix_param_angles_reversed},
        {kOpMatrixParamAngles, at::cmd_matrix_param_angles},
        {kOpMatrixCamera, at::cmd_matrix_camera},
        {kOpMatrixFacingAAlt, at::cmd_matrix_facing_a_alt},
        {kOpMatrixFacingBAlt, at::cmd_matrix_facing_b_alt},
        {kOpMatrixCameraRoll, at::cmd_matrix_camera_param_roll},
        {kOpMatrixCompositeReversed, at::cmd_matrix_param_composite_reversed},
        {kOpPushSubObject, at::cmd_push_sub_object},
        {kOpSubObject, at::cmd_sub_object},
        {kOpPopSubObject, at::cmd_pop_sub_object},
        {kOpSwitchModel, at::cmd_switch_model},
        {kOpLodModel, at::cmd_lod_model_0},
        {kOpLodModel + 4, at::cmd_lod_model_1},
        {kOpLodModel + 8, at::cmd_lod_model_2},
        {kOpLodModel + 12, at::cmd_lod_model_3},
        {kOpLodPrimitives, at::cmd_lod_primitives_0},
        {kOpLodPrimitives + 4, at::cmd_lod_primitives_1},
        {kOpLodPrimitives + 8, at::cmd_lod_primitives_2},
        {kOpLodPrimitives + 12, at::cmd_lod_primitives_3},
        {kOpSaveState, at::save_object_state},
        {kOpNextPrimitives, at::cmd_next_primitive_table},
        {kOpRenderByDistance, at::cmd_render_mode_by_distance},
        {kOpRenderUncovered, at::cmd_render_mode_uncovered},
        {kOpRenderNoSpanBuffer, at::cmd_render_mode_no_span_buffer},
        {kOpCollisionVertices, at::cmd_collision_vertices},
        {kOpCollisionNormals, at::cmd_collision_normals},
        {kOpVertexIntensities, at::cmd_vertex_intensities},
        {kOpEnvmapCoords, at::cmd_envmap_coords},
        {kOpEmptyBlock, at::empty_block_routine},
        {kOpEmptyCommand, at::empty_table_routine},
    };
    static_assert(std::size(commands) == kCommandSlots);
    for (const auto& [opcode, handler] : commands) m.put32(at::command_table[build] + static_cast<uint32_t>(opcode), handler[build]);
}

// The data both builds share: the level-of-detail thresholds (and the table of their addresses), the four
// primitive tables of each clipping need in two sets, each table's kinds naming the build's handler of that family
// (kinds 12 and 44 one of the two empty routines each), and the shade ramps.
struct PrimitiveFamilies {
    uint32_t flat, shaded, textured, envmap, keyed, additive, saturated, textured_or_flat, opaque, translucent;
};
void put_shared_tables(ModuleImage& m, EngineBuild build, const PrimitiveFamilies (&near)[4],
                       const PrimitiveFamilies (&far)[4], uint32_t tables, uint32_t ramps) {
    for (uint32_t t = 0; t < 4; ++t) {
        m.put32(at::lod_threshold_tables[build] + 4 * t, at::lod_thresholds[build] + 16 * t);
        for (uint32_t i = 0; i < 4; ++i)
            m.put32(at::lod_thresholds[build] + 16 * t + 4 * i, static_cast<uint32_t>(kLodThresholds[t][i]));
    }
    const uint32_t none = at::empty_primitive[build], none_second = at::empty_primitive_2[build];
    for (uint32_t clip = 0; clip < 4; ++clip) {
        const uint32_t table = tables + 0x200 * clip;
        for (uint32_t set = 0; set < 2; ++set) {
            const PrimitiveFamilies& f = set == 0 ? near[clip] : far[clip];
            m.put_words(table + kPrimitiveSetStep * set,
                        {f.flat, f.shaded, f.textured, none, f.envmap, f.keyed, f.additive, f.saturated,
                         f.textured_or_flat, f.opaque, f.translucent, none_second});
        }
        m.put32(at::clip_table_sets[build] + 4 * clip, table);
    }
    for (uint32_t r = 0; r < kShadeRamps; ++r)
        for (uint32_t i = 0; i < kShadeRampEntries; ++i)
            m.put16(ramps + 0x200 * r + 2 * i, shade_ramp_colour(r, i));
}

// The Glide functions the 3dfx build calls, by their import slots, with their argument bytes.
struct GlideImport {
    uint32_t slot;
    const char* name;
    uint32_t bytes;
};
constexpr GlideImport kGlideImports[] = {
    {gr::AlphaBlendFunction, "grAlphaBlendFunction", 16},
    {gr::BufferClear, "grBufferClear", 12},
    {gr::BufferSwap, "grBufferSwap", 4},
    {gr::ChromakeyMode, "grChromakeyMode", 4},
    {gr::ChromakeyValue, "grChromakeyValue", 4},
    {gr::ClipWindow, "grClipWindow", 16},
    {gr::ColorCombine, "grColorCombine", 20},
    {gr::ColorMask, "grColorMask", 8},
    {gr::ConstantColorValue, "grConstantColorValue", 4},
    {gr::DepthBufferFunction, "grDepthBufferFunction", 4},
    {gr::DepthBufferMode, "grDepthBufferMode", 4},
    {gr::DepthMask, "grDepthMask", 4},
    {gr::DisableAllEffects, "grDisableAllEffects", 0},
    {gr::DrawPolygonVertexList, "grDrawPolygonVertexList", 8},
    {gr::DrawTriangle, "grDrawTriangle", 12},
    {gr::FogColorValue, "grFogColorValue", 4},
    {gr::FogMode, "grFogMode", 4},
    {gr::FogTable, "grFogTable", 4},
    {gr::GlideInit, "grGlideInit", 0},
    {gr::GlideShutdown, "grGlideShutdown", 0},
    {gr::LfbLock, "grLfbLock", 24},
    {gr::LfbUnlock, "grLfbUnlock", 8},
    {gr::RenderBuffer, "grRenderBuffer", 4},
    {gr::SstControl, "grSstControl", 4},
    {gr::SstIdle, "grSstIdle", 0},
    {gr::SstQueryBoards, "grSstQueryBoards", 4},
    {gr::SstQueryHardware, "grSstQueryHardware", 4},
    {gr::SstSelect, "grSstSelect", 4},
    {gr::SstWinOpen, "grSstWinOpen", 28},
    {gr::TexCombineFunction, "grTexCombineFunction", 8},
    {gr::TexDownloadMipMap, "grTexDownloadMipMap", 16},
    {gr::TexMaxAddress, "grTexMaxAddress", 4},
    {gr::TexMinAddress, "grTexMinAddress", 4},
    {gr::TexSource, "grTexSource", 16},
    {gr::TexTextureMemRequired, "grTexTextureMemRequired", 8},
    {gr::guColorCombineFunction, "guColorCombineFunction", 4},
    {gr::guFogGenerateLinear, "guFogGenerateLinear", 12},
    {gr::guTexAllocateMemory, "guTexAllocateMemory", 60},
    {gr::guTexMemReset, "guTexMemReset", 0},
    {gr::guTexSource, "guTexSource", 4},
};

uint32_t f32_bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}
void put_f64(ModuleImage& m, uint32_t address, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    m.put32(address, static_cast<uint32_t>(u));
    m.put32(address + 4, static_cast<uint32_t>(u >> 32));
}

// The 3dfx build's own data, in the part of its image that no code reads (from +0xa0000) where it is a table:
// the Glide imports, the model commands, the four primitive handler tables (the same kinds as the software
// build's), the corner lists of the polygon buffer, the shade ramps, the colour tables that turn an RGB565 colour
// into Glide's (a 5-bit part v becomes v * 255 / 31 and a 6-bit one v * 255 / 63, as the display shows an RGB565
// pixel), and the constants: 256 x 256 texture slots, the vertex snap of 0.75 M (which the Glide services take
// off again), Glide texture coordinates from 128ths of a texel, the detail depth and the fog ramp; and, a choice
// of the synthetic game's own, the start of the texture selected last.
void put_glide_tables(ModuleImage& m) {
    namespace hw = ::holmrik::at;
    constexpr EngineBuild kGlide = EngineBuild::glide;
    for (const GlideImport& g : kGlideImports)
        m.imports.push_back({g.slot, "glide2x.dll", "_" + std::string(g.name) + "@" + std::to_string(g.bytes)});
    put_command_table(m, kGlide);
    const uint32_t tables = 0x150a0000, lists = 0x150a1000, ramps = 0x150a2000;
    PrimitiveFamilies families[4];
    for (uint32_t clip = 0; clip < 4; ++clip)
        families[clip] = {hw::draw_flat_polygon[clip],       hw::draw_shaded_polygon[clip],
                          hw::draw_textured_polygon[clip],   hw::draw_envmap_polygon[clip],
                          hw::draw_keyed_polygon[clip],      hw::queue_additive_polygon[clip],
                          hw::queue_saturated_polygon[clip], hw::draw_textured_or_flat_polygon[clip],
                          hw::draw_opaque_textured_polygon[clip], hw::queue_translucent_polygon[clip]};
    // The board textures at every distance: the far set is the near one.
    put_shared_tables(m, kGlide, families, families, tables, ramps);
    for (uint32_t n = 0; n <= hw::max_corners; ++n) {
        const uint32_t list = lists + 0x80 * n;
        m.put32(hw::vertex_pointer_lists + 4 * n, list);
        for (uint32_t k = 0; k < n; ++k) m.put32(list + 4 * k, hw::polygon_vertices + 36 * k);
    }
    for (uint32_t r = 0; r < kShadeRamps; ++r) m.put32(hw::shade_table + 4 * r, ramps + 0x200 * r);
    for (uint32_t v = 0; v < 32; ++v) {
        m.put32(hw::constant_red_table + 4 * v, (v * 255 / 31) << 16);
        m.put32(hw::constant_blue_table + 4 * v, v * 255 / 31);
    }
    for (uint32_t v = 0; v < 64; ++v) {
        m.put32(hw::constant_green_table + 4 * v, (v * 255 / 63) << 8);
        m.put32(hw::colour_level_table + 4 * v, f32_bits(static_cast<float>(v * 255 / 63)));
    }
    m.put32(at::texture_slot_size[kGlide], 0x20000);
    // The texture selected last: only the textured polygons write this word, and what it holds before the first
    // of them is not the module's known content but the synthetic game's choice. It starts at 0xFFFFFFFF, a number
    // none of the synthetic game's textures has, so that the first textured polygon of the run makes its texture
    // resident and selects it (with 0 there, a first polygon of texture 0 would draw with no texture selected on
    // the board, until a polygon of another texture came between).
    m.put32(hw::selected_texture, 0xFFFFFFFF);
    m.put32(at::screen_offset[kGlide], f32_bits(786432.0f));
    m.put32(hw::texcoord_scale, f32_bits(1.0f / 128.0f));
    m.put32(hw::detail_depth_limit, f32_bits(kDetailDepth));
    put_f64(m, hw::fog_scale, 1.0);
    put_f64(m, hw::fog_ramp_top, 255.0);
    put_f64(m, hw::fog_ramp_start, 1.0);
}

// The software build's own data tables, in the part of its image that no code reads (from +0xa0000): the model
// commands, the four primitive handler tables (kinds of synthetic_engine.h; the plain, screen-clip, depth-clip
// and both-clip variants) named by clip_table_sets, the vertex address lists of the primitives by corner count,
// and the default span slots (the flat, shaded, perspective and affine set-ups with their fills).
void put_software_tables(ModuleImage& m) {
    namespace soft = ::pyrvane::at;
    constexpr EngineBuild kSoft = EngineBuild::software;
    const uint32_t tables = 0x160a0000, lists = 0x160a1000, ramps = 0x160a2000;
    put_command_table(m, kSoft);
    const PrimitiveFamilies families[4] = {
        {soft::draw_flat_polygon, soft::draw_shaded_polygon, soft::draw_textured_polygon, soft::draw_envmap_polygon,
         soft::draw_keyed_polygon, soft::queue_additive_polygon, soft::queue_saturated_polygon,
         soft::draw_textured_or_flat_polygon, soft::draw_opaque_textured_polygon, soft::queue_translucent_polygon},
        {soft::draw_flat_polygon_clip_screen, soft::draw_shaded_polygon_clip_screen,
         soft::draw_textured_polygon_clip_screen, soft::draw_envmap_polygon_clip_screen,
         soft::draw_keyed_polygon_clip_screen, soft::queue_additive_polygon_clip_screen,
         soft::queue_saturated_polygon_clip_screen, soft::draw_textured_or_flat_polygon_clip_screen,
         soft::draw_opaque_textured_polygon_clip_screen, soft::queue_translucent_polygon_clip_screen},
        {soft::draw_flat_polygon_clip_depth, soft::draw_shaded_polygon_clip_depth,
         soft::draw_textured_polygon_clip_depth, soft::draw_envmap_polygon_clip_depth,
         soft::draw_keyed_polygon_clip_depth, soft::queue_additive_polygon_clip_depth,
         soft::queue_saturated_polygon_clip_depth, soft::draw_textured_or_flat_polygon_clip_depth,
         soft::draw_opaque_textured_polygon_clip_depth, soft::queue_translucent_polygon_clip_depth},
        {soft::draw_flat_polygon_clip_both, soft::draw_shaded_polygon_clip_both,
         soft::draw_textured_polygon_clip_both, soft::draw_envmap_polygon_clip_both,
         soft::draw_keyed_polygon_clip_both, soft::queue_additive_polygon_clip_both,
         soft::queue_saturated_polygon_clip_both, soft::draw_textured_or_flat_polygon_clip_both,
         soft::draw_opaque_textured_polygon_clip_both, soft::queue_translucent_polygon_clip_both},
    };
    // The far set draws the textured kinds textured near the camera and in their colour beyond the detail depth.
    PrimitiveFamilies far[4];
    for (uint32_t clip = 0; clip < 4; ++clip) {
        far[clip] = families[clip];
        far[clip].textured = far[clip].opaque = families[clip].textured_or_flat;
    }
    put_shared_tables(m, kSoft, families, far, tables, ramps);
    for (uint32_t r = 0; r < kShadeRamps; ++r) m.put32(soft::shade_ramp_table + 4 * r, ramps + 0x200 * r);
    m.put32(soft::detail_depth_limit, f32_bits(kDetailDepth));
    for (uint32_t n = 0; n <= 24; ++n) {
        const uint32_t list = lists + 0x80 * n;
        m.put32(soft::vertex_list_table + 4 * n, list);
        for (uint32_t k = 0; k < n; ++k) m.put32(list + 4 * k, soft::polygon_vertices + 36 * k);
    }
    const uint32_t slots[20] = {soft::span_setup_flat,        soft::span_fill_flat,   soft::span_fill_translucent_565,
                                soft::span_setup_shaded,      soft::span_fill_shaded, soft::span_setup_perspective,
                                soft::span_tex_perspective,   soft::span_setup_perspective,
                                soft::span_tex_keyed_perspective, soft::span_tex_affine, soft::span_setup_affine,
                                soft::span_tex_affine,        soft::span_tex_additive_565,
                                soft::span_tex_saturated_565, soft::span_noop, soft::span_noop, soft::span_noop,
                                soft::span_noop,              soft::span_noop, soft::span_noop};
    for (uint32_t w = 0; w < 20; ++w) m.put32(soft::default_span_slots + 4 * w, slots[w]);
    // The slot table starts with the same words, as the image holds them before any start-up copies them.
    for (uint32_t w = 0; w < 20; ++w) m.put32(soft::flat_setup + 4 * w, slots[w]);
}

}  // namespace

void add_engine_library(SyntheticGame& game) {
    ModuleImage m("OSKVAL.DLL", kServiceBase, 0x20000, true);
    for (uint32_t address : kServices) m.exports.push_back({service_name(address), address, 0});
    // The library's own imports: the kernel's file calls, and its two report routines, which come from a library
    // of the system the game was made for that no module of the game exports; the library answers those slots
    // itself when it is placed, whatever they import.
    m.imports = {{0x14008108, "KERNEL32.dll", "CloseHandle"},
                 {0x1400810c, "KERNEL32.dll", "ReadFile"},
                 {0x14008110, "KERNEL32.dll", "GetFileInformationByHandle"},
                 {0x14008114, "KERNEL32.dll", "CreateFileA"},
                 {0x14008168, "KERNEL32.dll", "SetFilePointer"},
                 {0x140081c0, "REPORT.DLL", "first_report"},
                 {0x140081c4, "REPORT.DLL", "second_report"}};
    m.entry = kServiceBase + 0x1FFF0;
    game.modules.push_back(std::move(m));
}

void add_engine_builds(SyntheticGame& game) {
    EngineValues values;
    add_build(game, values, "HOLMRIK.DLL", EngineBuild::glide);
    add_build(game, values, "Pyrvane.dll", EngineBuild::software);
    put_glide_tables(game.module("HOLMRIK.DLL"));
    put_software_tables(game.module("Pyrvane.dll"));
}

}  // namespace whole_run
