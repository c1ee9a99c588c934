// Where the 3dfx build's Glide back end keeps its routines, globals and tables, and the import slots of the Glide
// functions it calls (HOLMRIK.DLL only; the routines and globals that both builds share stand in
// engine/engine_addresses.h).
#pragma once

#include <cstdint>

namespace holmrik::at {

// --- Device layer ----------------------------------------------------------------------------------------------
inline constexpr uint32_t hw_clear_buffers = 0x15002000;
inline constexpr uint32_t hw_set_render_defaults = 0x1500204c;
inline constexpr uint32_t hw_open_board = 0x150021d8;
inline constexpr uint32_t hw_init_texture_memory = 0x150025c0;
inline constexpr uint32_t swap_and_clear_depth = 0x1500263c;
inline constexpr uint32_t hw_build_fog_table = 0x15002760;

// The routines of the operation table, by their offset in it.
inline constexpr uint32_t glide_idle = 0x15002608;
inline constexpr uint32_t glide_clear_depth = 0x15002614;
inline constexpr uint32_t glide_swap = 0x150026e0;
inline constexpr uint32_t glide_fog_on = 0x15002718;
inline constexpr uint32_t glide_fog_off = 0x15002730;
inline constexpr uint32_t glide_depth_on = 0x15002748;
inline constexpr uint32_t glide_depth_off = 0x15002754;
inline constexpr uint32_t glide_download_texture = 0x15002878;
inline constexpr uint32_t glide_tex_combine = 0x15002898;
inline constexpr uint32_t glide_combine_preset_1 = 0x150028a8;
inline constexpr uint32_t glide_combine_preset_2 = 0x150028bc;
inline constexpr uint32_t glide_combine_preset_3 = 0x150028c8;
inline constexpr uint32_t glide_combine_preset_4 = 0x150028dc;
inline constexpr uint32_t glide_blend_preset_1 = 0x150028e8;
inline constexpr uint32_t glide_blend_preset_2 = 0x15002910;
inline constexpr uint32_t glide_blend_preset_3 = 0x15002938;
inline constexpr uint32_t glide_blend_preset_4 = 0x15002954;
inline constexpr uint32_t glide_blend_preset_5 = 0x15002970;
inline constexpr uint32_t glide_blend_preset_6 = 0x15002998;
inline constexpr uint32_t glide_chroma_key_on = 0x150029c0;
inline constexpr uint32_t glide_chroma_key_off = 0x150029d4;
inline constexpr uint32_t glide_constant_colour = 0x150029e0;
inline constexpr uint32_t glide_select_texture = 0x150029ec;
// The import thunks of the two drawing functions, entries +0x50 and +0x54 of the table.
inline constexpr uint32_t draw_triangle_thunk = 0x1500ff48;
inline constexpr uint32_t draw_polygon_vertex_list_thunk = 0x1500ff42;

// GlideOpTable: 25 routine addresses; the offsets the engine calls through.
inline constexpr uint32_t glide_op_table = 0x15010f3c;
inline constexpr uint32_t op_fog_on = 0x0c, op_fog_off = 0x10, op_combine_preset_1 = 0x20, op_combine_preset_2 = 0x24,
                          op_combine_preset_3 = 0x28, op_combine_preset_4 = 0x2c, op_blend_preset_1 = 0x30,
                          op_blend_preset_2 = 0x34, op_blend_preset_3 = 0x38, op_blend_preset_4 = 0x3c,
                          op_blend_preset_5 = 0x40, op_blend_preset_6 = 0x44, op_chroma_key_on = 0x48,
                          op_chroma_key_off = 0x4c, op_draw_polygon_vertex_list = 0x54, op_constant_colour = 0x58,
                          op_select_texture = 0x5c, op_download_texture = 0x60;

// Globals of the device layer.
inline constexpr uint32_t board_open = 0x1501194c;          // u16
inline constexpr uint32_t fog_enabled = 0x1501194e;         // u16
inline constexpr uint32_t direct_draw_active = 0x15011950;  // u16
inline constexpr uint32_t hw_config = 0x15082064;           // GrHwConfiguration; +4 the first board's type
inline constexpr uint32_t tmu_slot_count = 0x15010b28;
inline constexpr uint32_t tmu_slots = 0x15010b2c;         // 64 TmuSlot of 16 bytes
inline constexpr uint32_t tmu_slot_address = 0x15081ed0;  // 64 x u32
inline constexpr uint32_t tmu_slot_mipmap = 0x15081830;   // 64 x u32
inline constexpr uint32_t tmu_min_address = 0x150820f8;
inline constexpr uint32_t tmu_max_address = 0x15082060;
inline constexpr uint32_t tmu_texture_info = 0x150820fc;  // GrTexInfo: smallLod, largeLod, aspectRatio, format, data
inline constexpr uint32_t fog_table = 0x15081fd0;         // 64 bytes
inline constexpr uint32_t depth_buffer_stride = 0x15010fb8;
inline constexpr uint32_t max_tmu_slots = 64;
// Engine data (f64): the factor from engine distance to Glide fog distance, and the two constants of the re-ramp.
inline constexpr uint32_t fog_scale = 0x15017498;
inline constexpr uint32_t fog_ramp_top = 0x150174a0;
inline constexpr uint32_t fog_ramp_start = 0x150174a8;

// --- Display entries 67 to 82 and 86, and the export the game does not bind --------------------------------------
inline constexpr uint32_t rend_open_display = 0x15002efc;
inline constexpr uint32_t rend_swap_and_clear_depth = 0x15002f08;
inline constexpr uint32_t rend_swap_buffers = 0x15002f30;
inline constexpr uint32_t rend_fog_on = 0x15002f3c;
inline constexpr uint32_t rend_fog_off = 0x15002f44;
inline constexpr uint32_t rend_set_fog = 0x15002f4c;
inline constexpr uint32_t rend_depth_buffer_on = 0x15002f6c;
inline constexpr uint32_t rend_depth_buffer_off = 0x15002f74;
inline constexpr uint32_t rend_begin_direct_draw = 0x15002f7c;
inline constexpr uint32_t rend_end_direct_draw = 0x15002f8c;
inline constexpr uint32_t rend_lock_back_buffer = 0x15002f94;
inline constexpr uint32_t rend_unlock_back_buffer = 0x15002fa4;
inline constexpr uint32_t rend_lock_depth_buffer = 0x15002fac;
inline constexpr uint32_t rend_unlock_depth_buffer = 0x15002fbc;
inline constexpr uint32_t rend_deactivate_display = 0x15002fc4;
inline constexpr uint32_t rend_activate_display = 0x15002fcc;
inline constexpr uint32_t rend_shutdown_display = 0x15003004;
inline constexpr uint32_t rend_set_texture_slot_size = 0x1500300c;

// --- Texture memory cache and depth-buffer visibility ------------------------------------------------------------
inline constexpr uint32_t select_texture = 0x1500cb41;
inline constexpr uint32_t hw_texture_cache_use = 0x1500cb4e;
inline constexpr uint32_t depth_buffer_point_visible = 0x1500cc79;
inline constexpr uint32_t current_tmu_slot = 0x1501106c;

// --- The stages of the software build's span renderer that this build only returns from ---------------------------
inline constexpr uint32_t rasterizer_init = 0x1500a9a7;
inline constexpr uint32_t span_buffer_reset = 0x1500a9a8;
inline constexpr uint32_t set_depth_mapping_params = 0x1500a9a9;
inline constexpr uint32_t build_depth_mapping_tables = 0x1500a9aa;

// --- Primitive handlers, deferred items and their queue ------------------------------------------------------------
// The ten groups of four handlers: plain, clip_screen, clip_depth, clip_both.
inline constexpr uint32_t draw_flat_polygon[4] = {0x1500a9ac, 0x1500aa4b, 0x1500aaf1, 0x1500ab8e};
inline constexpr uint32_t draw_shaded_polygon[4] = {0x1500ac32, 0x1500acf6, 0x1500adc1, 0x1500ae83};
inline constexpr uint32_t draw_textured_polygon[4] = {0x1500af4c, 0x1500afce, 0x1500b057, 0x1500b0d7};
inline constexpr uint32_t draw_envmap_polygon[4] = {0x1500b15e, 0x1500b1de, 0x1500b265, 0x1500b2ec};
inline constexpr uint32_t draw_keyed_polygon[4] = {0x1500b37a, 0x1500b457, 0x1500b53b, 0x1500b61f};
inline constexpr uint32_t queue_additive_polygon[4] = {0x1500b70a, 0x1500b7d4, 0x1500b8a5, 0x1500b96d};
inline constexpr uint32_t queue_saturated_polygon[4] = {0x1500ba3c, 0x1500bb06, 0x1500bbd7, 0x1500bc9f};
inline constexpr uint32_t draw_textured_or_flat_polygon[4] = {0x1500bd6e, 0x1500be5a, 0x1500bf4d, 0x1500c037};
inline constexpr uint32_t draw_opaque_textured_polygon[4] = {0x1500c128, 0x1500c1a1, 0x1500c221, 0x1500c2a1};
inline constexpr uint32_t queue_translucent_polygon[4] = {0x1500c328, 0x1500c3cd, 0x1500c479, 0x1500c51c};

inline constexpr uint32_t draw_items_of_kind = 0x1500c747;
inline constexpr uint32_t draw_item_textured = 0x1500c7ab;
inline constexpr uint32_t draw_item_flat = 0x1500c82e;
inline constexpr uint32_t draw_item_shaded = 0x1500c8b0;

inline constexpr uint32_t polygon_vertices = 0x15080da0;  // 36-byte ScreenVertex corners
inline constexpr uint32_t polygon_colour = 0x150414f8;
inline constexpr uint32_t shade_word = 0x15041504;
inline constexpr uint32_t selected_texture = 0x15011068;
inline constexpr uint32_t glide_vertices = 0x15041c70;  // 24 GrVertex of 60 bytes
inline constexpr uint32_t max_corners = 24;
inline constexpr uint32_t deferred_queue_start = 0x15042218;
inline constexpr uint32_t deferred_queue_limit = 0x15080a18;
inline constexpr uint32_t deferred_item_kind = 0x15041c68;
inline constexpr uint32_t deferred_item_routine = 0x15041c6c;
inline constexpr uint32_t deferred_item_list = 0x150118ec;  // 24 corner pointers
inline constexpr uint32_t corner_intensity = 0x15011070;
// Engine data: entry n of vertex_pointer_lists lists corners 0 to n - 1 of polygon_vertices; shade_table holds
// the address of each shade ramp; detail_depth_limit is the pattern of a positive f32 depth; texcoord_scale (f32)
// takes texel coordinates to Glide's; the constant colour tables give the ARGB parts of 5-bit red, 6-bit green
// and 5-bit blue; colour_level_table (64 f32) the Glide value of a component level.
inline constexpr uint32_t vertex_pointer_lists = 0x15011888;
inline constexpr uint32_t shade_table = 0x150374f8;
inline constexpr uint32_t detail_depth_limit = 0x15011034;
inline constexpr uint32_t texcoord_scale = 0x15010f2c;
inline constexpr uint32_t constant_red_table = 0x15011174;
inline constexpr uint32_t constant_green_table = 0x150111f4;
inline constexpr uint32_t constant_blue_table = 0x150112f4;
inline constexpr uint32_t colour_level_table = 0x15011074;

// --- Glide import slots ----------------------------------------------------------------------------------------
namespace gr {
inline constexpr uint32_t AlphaBlendFunction = 0x150963f8;
inline constexpr uint32_t BufferClear = 0x1509640c;
inline constexpr uint32_t BufferSwap = 0x15096414;
inline constexpr uint32_t ChromakeyMode = 0x1509641c;
inline constexpr uint32_t ChromakeyValue = 0x15096420;
inline constexpr uint32_t ClipWindow = 0x15096424;
inline constexpr uint32_t ColorCombine = 0x15096428;
inline constexpr uint32_t ColorMask = 0x1509642c;
inline constexpr uint32_t ConstantColorValue = 0x15096434;
inline constexpr uint32_t DepthBufferFunction = 0x15096440;
inline constexpr uint32_t DepthBufferMode = 0x15096444;
inline constexpr uint32_t DepthMask = 0x15096448;
inline constexpr uint32_t DisableAllEffects = 0x1509644c;
inline constexpr uint32_t DrawPolygonVertexList = 0x15096468;
inline constexpr uint32_t DrawTriangle = 0x1509646c;
inline constexpr uint32_t FogColorValue = 0x15096474;
inline constexpr uint32_t FogMode = 0x15096478;
inline constexpr uint32_t FogTable = 0x1509647c;
inline constexpr uint32_t GlideInit = 0x1509648c;
inline constexpr uint32_t GlideShutdown = 0x15096498;
inline constexpr uint32_t LfbLock = 0x150964a8;
inline constexpr uint32_t LfbUnlock = 0x150964b0;
inline constexpr uint32_t RenderBuffer = 0x150964c0;
inline constexpr uint32_t SstControl = 0x150964d0;
inline constexpr uint32_t SstIdle = 0x150964d4;
inline constexpr uint32_t SstQueryBoards = 0x150964e4;
inline constexpr uint32_t SstQueryHardware = 0x150964e8;
inline constexpr uint32_t SstSelect = 0x150964f8;
inline constexpr uint32_t SstWinOpen = 0x15096510;
inline constexpr uint32_t TexCombineFunction = 0x15096520;
inline constexpr uint32_t TexDownloadMipMap = 0x15096528;
inline constexpr uint32_t TexMaxAddress = 0x15096544;
inline constexpr uint32_t TexMinAddress = 0x15096548;
inline constexpr uint32_t TexSource = 0x1509655c;
inline constexpr uint32_t TexTextureMemRequired = 0x15096560;
inline constexpr uint32_t guColorCombineFunction = 0x15096578;
inline constexpr uint32_t guFogGenerateLinear = 0x15096598;
inline constexpr uint32_t guTexAllocateMemory = 0x150965bc;
inline constexpr uint32_t guTexMemReset = 0x150965e0;
inline constexpr uint32_t guTexSource = 0x150965e4;
}  // namespace gr

}  // namespace holmrik::at
