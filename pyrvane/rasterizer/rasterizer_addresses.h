// Where the software build's span renderer keeps its routines, globals and tables (Pyrvane.dll only; the routines
// and globals that both builds share stand in engine/engine_addresses.h).
#pragma once

#include <cstdint>

namespace pyrvane::at {

// --- Span tables and depth mapping -----------------------------------------------------------------------------
inline constexpr uint32_t set_depth_mapping_params = 0x1600ef65;
inline constexpr uint32_t build_depth_mapping_tables = 0x1600ef7e;
inline constexpr uint32_t build_depth_mapping_table = 0x1600efb8;
inline constexpr uint32_t build_reciprocal_tables = 0x1600f009;

inline constexpr uint32_t depth_mapping_params = 0x16015528;  // 3 x i32: P1, P2, P3; initial values are engine data
inline constexpr uint32_t depth_table_scratch = 0x1605a3c0;   // 4P as f32, the bucket value, the mapped value
inline constexpr uint32_t depth_table_current = 0x1605a3cc;   // guest address of the table in use
inline constexpr uint32_t depth_mapping_tables[3] = {0x1605a3d0, 0x1605e3d4, 0x160623d8};  // 4,097 x i32 each
inline constexpr uint32_t depth_mapping_entries = 4097;
inline constexpr uint32_t recip_counter = 0x160663dc;
inline constexpr uint32_t int_float_table = 0x160663e4;  // 1,024 x f32: entry n = n
inline constexpr uint32_t reciprocal_table = 0x160673e4;  // 1,024 x f32: entry n = 1/n; entry 0 is engine data
inline constexpr uint32_t span_table_entries = 1024;

// --- Polygon edge set-up ---------------------------------------------------------------------------------------
inline constexpr uint32_t span_setup_flat = 0x16007e00;
inline constexpr uint32_t span_setup_perspective = 0x16007fb5;
inline constexpr uint32_t span_setup_affine = 0x160083aa;
inline constexpr uint32_t span_setup_shaded = 0x16008655;

// The EdgeTable: 13 columns of 768 lines, a line addressed by its left_x entry; the right set lies 0x5400 bytes
// after the left one.
inline constexpr uint32_t edge_first_line = 0x1603b470;
inline constexpr uint32_t edge_end_line = 0x1603b474;
inline constexpr uint32_t edge_table = 0x1603b478;
inline constexpr uint32_t edge_table_lines = 768;
inline constexpr uint32_t edge_left_x = 0x0000, edge_left_u = 0x0c00, edge_left_v = 0x1800, edge_left_shade = 0x2400,
                          edge_left_depth = 0x3c00, edge_span_cursor = 0x4800, edge_right_set = 0x5400;

// Engine data (f32): the line sampling offset, the perspective fraction's zero and one, the wide-depth factor.
inline constexpr uint32_t span_line_offset = 0x16015104;
inline constexpr uint32_t span_float_zero = 0x16015108;
inline constexpr uint32_t span_float_one = 0x1601510c;
inline constexpr uint32_t perspective_range_limit = 0x16015110;
inline constexpr uint32_t perspective_exact = 0x16015114;  // 8-bit
inline constexpr uint32_t polygon_min_inv_depth = 0x16045848;
inline constexpr uint32_t polygon_max_inv_depth = 0x1604584c;

// --- Span buffer ------------------------------------------------------------------------------------------------
inline constexpr uint32_t span_buffer_reset = 0x1600da20;
inline constexpr uint32_t span_buffer_insert = 0x1600daf0;
inline constexpr uint32_t span_buffer_clip = 0x1600e363;
inline constexpr uint32_t span_buffer_uncovered = 0x1600e872;
inline constexpr uint32_t init_span_buffer = 0x1600ef02;

inline constexpr uint32_t span_pool_base = 0x16014fb4;  // the game's node block (set_viewport)
inline constexpr uint32_t view_last_y = 0x16014fc4;     // i32: viewport height - 1 (set_viewport)
inline constexpr uint32_t run_list = 0x1604f898;        // 200 x i32: -n draw, +n skip, 0 end
inline constexpr uint32_t run_list_entries = 200;
inline constexpr uint32_t span_pool_next = 0x1604fbb8;
inline constexpr uint32_t span_draw_group = 0x1604fbbc;
inline constexpr uint32_t span_head_sentinels = 0x1604fbc0;  // 768 SpanNodes
inline constexpr uint32_t span_tail_sentinels = 0x16054fc0;  // 768 SpanNodes
inline constexpr uint32_t span_node_size = 28;
// The game hands set_viewport a block of 600,000 bytes: room for this many nodes a frame.
inline constexpr uint32_t span_pool_nodes = 21428;

// --- Span routine slots and the polygon globals the primitives leave ----------------------------------------------
inline constexpr uint32_t flat_setup = 0x16015064, flat_fill = 0x16015068, translucent_fill = 0x1601506c,
                          shaded_setup = 0x16015070, shaded_fill = 0x16015074, textured_setup = 0x16015078,
                          textured_fill = 0x1601507c, keyed_setup = 0x16015080, keyed_fill = 0x16015084,
                          textured_or_flat_fill = 0x16015088, opaque_textured_setup = 0x1601508c,
                          opaque_textured_fill = 0x16015090, additive_fill = 0x16015094, saturated_fill = 0x16015098;
inline constexpr uint32_t current_colour = 0x16045088;
inline constexpr uint32_t current_texture = 0x16083f20;

// --- Polygon primitives -----------------------------------------------------------------------------------------
inline constexpr uint32_t draw_flat_polygon = 0x1600f050, draw_flat_polygon_clip_screen = 0x1600f0af,
                          draw_flat_polygon_clip_depth = 0x1600f115, draw_flat_polygon_clip_both = 0x1600f172;
inline constexpr uint32_t draw_shaded_polygon = 0x1600f1d6, draw_shaded_polygon_clip_screen = 0x1600f25b,
                          draw_shaded_polygon_clip_depth = 0x1600f2e7, draw_shaded_polygon_clip_both = 0x1600f36a;
inline constexpr uint32_t draw_textured_polygon = 0x1600f3f4, draw_textured_polygon_clip_screen = 0x1600f47d,
                          draw_textured_polygon_clip_depth = 0x1600f50d,
                          draw_textured_polygon_clip_both = 0x1600f594;
inline constexpr uint32_t draw_envmap_polygon = 0x1600f622, draw_envmap_polygon_clip_screen = 0x1600f6ae,
                          draw_envmap_polygon_clip_depth = 0x1600f741, draw_envmap_polygon_clip_both = 0x1600f7d4;
inline constexpr uint32_t draw_keyed_polygon = 0x1600f86e, draw_keyed_polygon_clip_screen = 0x1600f95e,
                          draw_keyed_polygon_clip_depth = 0x1600fa59, draw_keyed_polygon_clip_both = 0x1600fb54;
inline constexpr uint32_t queue_additive_polygon = 0x1600fc67, queue_additive_polygon_clip_screen = 0x1600fd44,
                          queue_additive_polygon_clip_depth = 0x1600fe28,
                          queue_additive_polygon_clip_both = 0x1600ff03;
inline constexpr uint32_t queue_saturated_polygon = 0x1600fff2, queue_saturated_polygon_clip_screen = 0x160100cf,
                          queue_saturated_polygon_clip_depth = 0x160101b3,
                          queue_saturated_polygon_clip_both = 0x1601028e;
inline constexpr uint32_t draw_textured_or_flat_polygon = 0x1601037d,
                          draw_textured_or_flat_polygon_clip_screen = 0x16010422,
                          draw_textured_or_flat_polygon_clip_depth = 0x160104ce,
                          draw_textured_or_flat_polygon_clip_both = 0x16010571;
inline constexpr uint32_t draw_opaque_textured_polygon = 0x1601061b,
                          draw_opaque_textured_polygon_clip_screen = 0x1601069b,
                          draw_opaque_textured_polygon_clip_depth = 0x16010722,
                          draw_opaque_textured_polygon_clip_both = 0x160107a9;
inline constexpr uint32_t queue_translucent_polygon = 0x16010837, queue_translucent_polygon_clip_screen = 0x160108e8,
                          queue_translucent_polygon_clip_depth = 0x160109a0,
                          queue_translucent_polygon_clip_both = 0x16010a4f;

inline constexpr uint32_t polygon_vertices = 0x16083f24;    // 24 ScreenVertexes
inline constexpr uint32_t vertex_list_table = 0x16015a54;   // engine data: 25 list addresses, by corner count
inline constexpr uint32_t current_shade_ramp = 0x16045094;
inline constexpr uint32_t shade_ramp_table = 0x1603b088;    // engine data: u32 by ramp number
inline constexpr uint32_t detail_depth_limit = 0x16015034;  // engine data: f32

// --- Deferred polygons ------------------------------------------------------------------------------------------
inline constexpr uint32_t flush_deferred_queue = 0x16010bac;
inline constexpr uint32_t flush_deferred_queue_2 = 0x16010bb9;
inline constexpr uint32_t replay_keyed_polygon = 0x1600fc5a;
inline constexpr uint32_t replay_additive_polygon = 0x1600ffe5;
inline constexpr uint32_t replay_saturated_polygon = 0x16010370;
inline constexpr uint32_t replay_translucent_polygon = 0x16010b05;

inline constexpr uint32_t replay_stop = 0x160683e4;
inline constexpr uint32_t deferred_queue_end = 0x160683e8;
inline constexpr uint32_t deferred_queue = 0x160683ec;
inline constexpr uint32_t deferred_queue_limit = 0x1607e37c;  // a record is started only below it
inline constexpr uint32_t deferred_queue_2_end = 0x1607ea3c;   // also the end of the first queue's room
inline constexpr uint32_t deferred_queue_2 = 0x1607ea40;
inline constexpr uint32_t replay_vertex_list = 0x16015ab8;  // 24 pointers: at most 23 corners and the closing copy
inline constexpr uint32_t replay_vertex_slots = 24;

// --- Rasterizer start-up, texture use and point visibility ------------------------------------------------------
inline constexpr uint32_t rasterizer_init = 0x1600eea3;
inline constexpr uint32_t span_noop = 0x16007d00;
inline constexpr uint32_t select_texture = 0x1600ed83;
inline constexpr uint32_t texture_cache_use = 0x1600ed90;
inline constexpr uint32_t span_buffer_point_visible = 0x1600edc7;
inline constexpr uint32_t build_add_tables_565 = 0x1600c7a2;
inline constexpr uint32_t build_add_tables_555 = 0x1600c85b;
// The RGB555 fills that replace the defaults at 15 bits per pixel.
inline constexpr uint32_t span_fill_translucent_555 = 0x1600c94e;
inline constexpr uint32_t span_tex_additive_555 = 0x1600cb26;
inline constexpr uint32_t span_tex_saturated_555 = 0x1600d31a;

// --- Flat span fills ----------------------------------------------------------------------------------------------
inline constexpr uint32_t span_fill_flat = 0x1600888f;
inline constexpr uint32_t span_fill_flat_uncovered = 0x16009d97;
inline constexpr uint32_t span_fill_translucent_565 = 0x16008960;
inline constexpr uint32_t span_fill_shaded = 0x1600aa07;
inline constexpr uint32_t span_lines_left = 0x1603b120;  // i32: lines the running fill has still to draw
inline constexpr uint32_t span_run_end = 0x1603b114;     // frame address just after the run being drawn
// The code addresses that finish the last 0 to 7 pixels of a run, by count (8 x u32 each, module data).
inline constexpr uint32_t translucent_tail_table_565 = 0x16015118;
inline constexpr uint32_t translucent_tail_table_555 = 0x16015480;
inline constexpr uint32_t shaded_tail_table = 0x160152c4;
inline constexpr uint32_t shaded_skip_tail_table = 0x160152e4;

inline constexpr uint32_t default_span_slots = 0x160150b4;  // engine data: 20 words over the slots and 6 after
inline constexpr uint32_t default_span_slot_words = 20;
inline constexpr uint32_t span_texture_base = 0x16045098;
inline constexpr uint32_t point_scratch = 0x160663e0;

// The blend tables and the engine-data words they are built from.
inline constexpr uint32_t additive_mask_table = 0x16045850;  // 8,192 x u32
inline constexpr uint32_t additive_mask_entries = 8192;
inline constexpr uint32_t saturated_mask_table = 0x1604d850;  // 4,096 x u16
inline constexpr uint32_t saturated_mask_entries = 4096;
inline constexpr uint32_t add_index_words_565 = 0x16015414;     // 6 words
inline constexpr uint32_t add_mask_words_565 = 0x1601542c;      // 6 words
inline constexpr uint32_t add_index_words_555 = 0x16015444;     // 6 words
inline constexpr uint32_t saturated_index_words_555 = 0x1601545c;  // 3 words
inline constexpr uint32_t add_mask_words_555 = 0x16015468;      // 6 words

// --- Textured span fills ------------------------------------------------------------------------------------------
inline constexpr uint32_t span_tex_affine = 0x16009733;
inline constexpr uint32_t span_tex_affine_uncovered = 0x16009e72;
inline constexpr uint32_t span_tex_affine_direct = 0x1600a4e3;
inline constexpr uint32_t span_tex_keyed_affine = 0x1600ac8c;
inline constexpr uint32_t span_tex_perspective = 0x16008b38;
inline constexpr uint32_t span_tex_keyed_perspective = 0x1600b065;

inline constexpr uint32_t span_u_step = 0x1603b144;          // the u step as the line set-up leaves it
inline constexpr uint32_t span_v_step = 0x1603b14c;          // the same for v
inline constexpr uint32_t affine_v_step = 0x1603b128;        // the affine fills' v step word
inline constexpr uint32_t direct_span_length = 0x16015280;   // pixels of the direct fill's current line
inline constexpr uint32_t float_to_int_bias = 0x16015534;    // engine data: f32 12582912.0
inline constexpr uint32_t float_to_int_bias_bits = 0x4B400000;
inline constexpr uint32_t perspective_run_cursor = 0x16015138;
inline constexpr uint32_t keyed_perspective_run_cursor = 0x16015344;

inline constexpr uint32_t span_tex_additive_565 = 0x1600b8dd;
inline constexpr uint32_t span_tex_saturated_565 = 0x1600c0b3;
inline constexpr uint32_t blend_u_step = 0x1603b12c;  // the blending fills' rotated step words
inline constexpr uint32_t blend_v_step = 0x1603b130;
inline constexpr uint32_t additive_565_run_cursor = 0x1601538c;
inline constexpr uint32_t saturated_565_run_cursor = 0x160153d0;
inline constexpr uint32_t additive_555_run_cursor = 0x160154a0;
inline constexpr uint32_t saturated_555_run_cursor = 0x160154e4;

}  // namespace pyrvane::at
