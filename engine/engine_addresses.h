// Where the engine's shared routines and globals sit in each build: one entry each, software build (Pyrvane.dll)
// first, then the 3dfx build (HOLMRIK.DLL). A routine written with ENGINE_FUNCTION(name) is entered at at::name;
// its body reads globals as at::global[build]. A jump table read by rank is an entry like any other, used as
// JumpTable<Block>{at::table[build], entries}. Keep the entries grouped by subsystem, in address order.
#pragma once

#include "cpu/engine_builds.h"

namespace engine::at {

using recomp::BuildAddress;

// The images.
inline constexpr BuildAddress image_base{0x16000000, 0x15000000};

// --- Interface: the 86 numbered entries ------------------------------------------------------------------------
inline constexpr BuildAddress rend_init{0x16001fe0, 0x15002a20};
// From rend_init to rend_find_texture the 3dfx entry lies 0xa40 further into its image than the
// software one, here 0x1fec + 0xa40 = 0x2a2c. The rule ends at rend_use_texture, so take both
// numbers of a new entry from their own image instead of deriving one from the other.
inline constexpr BuildAddress rend_find_resource{0x16001fec, 0x15002a2c};
// An interface entry and the routine it reaches are two addresses: this entry is 0x16001ff8 in the
// software build, while set_viewport below is 0x16004730. Code placed at the entry's address sees
// only the calls that come through the entry; code placed at the routine's address also sees calls
// made to the routine directly.
inline constexpr BuildAddress rend_set_viewport{0x16001ff8, 0x15002a38};
inline constexpr BuildAddress rend_free_resources{0x1600202c, 0x15002a6c};
inline constexpr BuildAddress rend_begin_frame{0x16002038, 0x15002a78};
inline constexpr BuildAddress rend_end_frame{0x16002044, 0x15002a84};
inline constexpr BuildAddress rend_set_lod_threshold{0x16002050, 0x15002a90};
inline constexpr BuildAddress rend_reset_draw_lists{0x16002068, 0x15002aa8};
inline constexpr BuildAddress rend_draw_object_tree{0x16002070, 0x15002ab0};
inline constexpr BuildAddress rend_sort_and_draw_list{0x16002080, 0x15002ac0};
inline constexpr BuildAddress rend_draw_list{0x1600208c, 0x15002acc};
inline constexpr BuildAddress rend_set_camera{0x16002098, 0x15002ad8};
inline constexpr BuildAddress rend_rotation_matrix_reversed{0x160020ac, 0x15002aec};
inline constexpr BuildAddress rend_rotation_matrix{0x160020c8, 0x15002b08};
inline constexpr BuildAddress rend_transform_vector{0x160020e4, 0x15002b24};
inline constexpr BuildAddress rend_project_point{0x160020fc, 0x15002b3c};
inline constexpr BuildAddress rend_draw_object_now{0x1600211c, 0x15002b5c};
inline constexpr BuildAddress rend_object_model_field{0x16002130, 0x15002b70};
inline constexpr BuildAddress rend_set_collision_query{0x1600213c, 0x15002b7c};
inline constexpr BuildAddress rend_collide_sorted_objects{0x1600215c, 0x15002b9c};
inline constexpr BuildAddress rend_collide_object_array{0x16002180, 0x15002bc0};
inline constexpr BuildAddress rend_collide_object{0x160021a0, 0x15002be0};
inline constexpr BuildAddress rend_get_collision_planes{0x160021b4, 0x15002bf4};
inline constexpr BuildAddress rend_project_onto_plane{0x160021c4, 0x15002c04};
inline constexpr BuildAddress rend_look_matrix{0x160021dc, 0x15002c1c};
inline constexpr BuildAddress rend_normalize_two_vectors{0x160021f8, 0x15002c38};
inline constexpr BuildAddress rend_atan2{0x16002208, 0x15002c48};
inline constexpr BuildAddress rend_sin{0x1600221c, 0x15002c5c};
inline constexpr BuildAddress rend_cos{0x1600222c, 0x15002c6c};
inline constexpr BuildAddress rend_sin_fine{0x1600223c, 0x15002c7c};
inline constexpr BuildAddress rend_cos_fine{0x1600224c, 0x15002c8c};
inline constexpr BuildAddress rend_isqrt{0x1600225c, 0x15002c9c};
// The number in the name is the entry's place in this list, counting rend_init as 1, so this is
// the 33rd constant. Adding or moving a constant above it breaks that correspondence.
inline constexpr BuildAddress rend_reserved_33{0x16002268, 0x15002ca8};
inline constexpr BuildAddress rend_reserved_34{0x1600227c, 0x15002cbc};
inline constexpr BuildAddress rend_reserved_35{0x16002290, 0x15002cd0};
inline constexpr BuildAddress rend_reserved_36{0x160022a4, 0x15002ce4};
inline constexpr BuildAddress rend_reserved_37{0x160022b8, 0x15002cf8};
inline constexpr BuildAddress rend_reserved_38{0x160022cc, 0x15002d0c};
inline constexpr BuildAddress rend_reserved_39{0x160022e0, 0x15002d20};
inline constexpr BuildAddress rend_get_frame_counters{0x160022f4, 0x15002d34};
// This entry and the next one are eight bytes long at most, in both builds. A five-byte near jump
// written over either still fits; anything longer than eight bytes runs into the following entry.
inline constexpr BuildAddress rend_error_reports_on{0x16002308, 0x15002d48};
inline constexpr BuildAddress rend_error_reports_off{0x16002310, 0x15002d50};
inline constexpr BuildAddress rend_set_cull_box{0x16002318, 0x15002d58};
inline constexpr BuildAddress rend_set_far_distance{0x1600233c, 0x15002d7c};
inline constexpr BuildAddress rend_draw_object_array{0x1600234c, 0x15002d8c};
inline constexpr BuildAddress rend_flush_deferred_queue{0x16002364, 0x15002da4};
inline constexpr BuildAddress rend_flush_deferred_queue_2{0x16002370, 0x15002db0};
inline constexpr BuildAddress rend_vector_length{0x1600237c, 0x15002dbc};
// Four bytes separate this entry from rend_set_collision_segment in both builds. A five-byte near
// jump written here would overwrite the first byte of that entry.
inline constexpr BuildAddress rend_post_init{0x16002394, 0x15002dd4};
inline constexpr BuildAddress rend_set_collision_segment{0x16002398, 0x15002dd8};
inline constexpr BuildAddress rend_get_pool_used{0x160023b0, 0x15002df0};
inline constexpr BuildAddress rend_point_visible{0x160023c0, 0x15002e00};
inline constexpr BuildAddress rend_video_init{0x160023d8, 0x15002e18};
inline constexpr BuildAddress rend_decode_video_frame_b{0x160023e8, 0x15002e28};
inline constexpr BuildAddress rend_child_list_count{0x16002400, 0x15002e40};
inline constexpr BuildAddress rend_child_list_push{0x1600240c, 0x15002e4c};
inline constexpr BuildAddress rend_child_list_replace{0x16002420, 0x15002e60};
inline constexpr BuildAddress rend_child_list_remove{0x16002438, 0x15002e78};
inline constexpr BuildAddress rend_object_matrix{0x16002448, 0x15002e88};
inline constexpr BuildAddress rend_hide_object{0x16002454, 0x15002e94};
inline constexpr BuildAddress rend_show_object{0x16002460, 0x15002ea0};
inline constexpr BuildAddress rend_set_depth_mapping_params{0x1600246c, 0x15002eac};
inline constexpr BuildAddress rend_queue_sprite_additive{0x16002480, 0x15002ec0};
inline constexpr BuildAddress rend_queue_sprite_saturated{0x16002490, 0x15002ed0};
inline constexpr BuildAddress rend_queue_sprite_keyed{0x160024a0, 0x15002ee0};
inline constexpr BuildAddress rend_find_texture{0x160024b0, 0x15002ef0};
// The distance between the builds changes here from 0xa40 to 0xb10, because rend_find_texture
// takes 0x14 bytes in the software build (0x24b0 to 0x24c4) and 0xe4 in the 3dfx build (0x2ef0 to
// 0x2fd4).
inline constexpr BuildAddress rend_use_texture{0x160024c4, 0x15002fd4};
inline constexpr BuildAddress rend_convert_565_to_555{0x160024d0, 0x15002fe0};
// The distance shifts again, to 0xb0c here and to 0xb20 at rend_decode_video_frame, so even
// neighbouring entries can't be converted with one constant.
inline constexpr BuildAddress rend_model_radius{0x160024ec, 0x15002ff8};
inline constexpr BuildAddress rend_decode_video_frame{0x160024f8, 0x15003018};

// The routines the entries reach (the empty routines of entries 33 to 39 in entry order).
inline constexpr BuildAddress set_viewport{0x16004730, 0x150073c0};
inline constexpr BuildAddress begin_frame{0x16004a70, 0x15007700};
inline constexpr BuildAddress end_frame{0x16004b3a, 0x150077ca};
inline constexpr BuildAddress set_lod_threshold{0x1600626a, 0x15008efa};
inline constexpr BuildAddress draw_object_tree{0x16004bd0, 0x15007860};
// This part of the list follows the entries, not the addresses. In memory the order is draw_list,
// sort_and_draw_list, draw_object_array, draw_object_tree (0x4b71, 0x4b84, 0x4ba7, 0x4bd0 in the
// software image), so the next constant in the list says nothing about where a routine ends.
inline constexpr BuildAddress sort_and_draw_list{0x16004b84, 0x15007814};
inline constexpr BuildAddress draw_list{0x16004b71, 0x15007801};
inline constexpr BuildAddress set_camera{0x16010e90, 0x1500ccf0};
inline constexpr BuildAddress rotation_matrix_reversed{0x16011bf6, 0x1500da56};
inline constexpr BuildAddress rotation_matrix{0x16011a93, 0x1500d8f3};
inline constexpr BuildAddress transform_vector{0x1601123c, 0x1500d09c};
inline constexpr BuildAddress project_point{0x160112a9, 0x1500d109};
inline constexpr BuildAddress draw_object_now{0x16006370, 0x15009000};
inline constexpr BuildAddress set_collision_query{0x16006410, 0x150090a0};
inline constexpr BuildAddress collide_sorted_objects{0x160064aa, 0x1500913a};
inline constexpr BuildAddress collide_object_array{0x160065be, 0x1500924e};
// The name collide_object is taken: collision_addresses.h declares it in this same namespace and
// includes this header, so a second constant of that name would not compile. The two routines are
// distinct, and collide_object starts 0x17 bytes after this one in both builds.
inline constexpr BuildAddress collide_one_object{0x16006635, 0x150092c5};
inline constexpr BuildAddress get_collision_planes{0x16006d68, 0x150099f8};
inline constexpr BuildAddress project_onto_plane{0x16006db9, 0x15009a49};
inline constexpr BuildAddress look_matrix{0x16012124, 0x1500df84};
inline constexpr BuildAddress normalize_two_vectors{0x16012292, 0x1500e0f2};
inline constexpr BuildAddress atan2_angle{0x1601223f, 0x1500e09f};
inline constexpr BuildAddress sin_lookup{0x1601249a, 0x1500e2fa};
inline constexpr BuildAddress cos_lookup{0x160124e5, 0x1500e345};
inline constexpr BuildAddress sin_fine{0x160124a8, 0x1500e308};
inline constexpr BuildAddress cos_fine{0x160124f3, 0x1500e353};
inline constexpr BuildAddress isqrt{0x1601221c, 0x1500e07c};
inline constexpr BuildAddress reserved_routine_33{0x16010e72, 0x1500ccd7};
inline constexpr BuildAddress reserved_routine_34{0x16010e74, 0x1500ccd9};
// Routine 35 lies one byte before routine 34 in both builds, the reverse of the entry order. These
// routines start one or two bytes apart, so code written over one of them spills into its
// neighbours.
inline constexpr BuildAddress reserved_routine_35{0x16010e73, 0x1500ccd8};
inline constexpr BuildAddress reserved_routine_36{0x16010e76, 0x1500ccdb};
inline constexpr BuildAddress reserved_routine_37{0x16010e78, 0x1500ccdd};
inline constexpr BuildAddress reserved_routine_38{0x16010e79, 0x1500ccde};
inline constexpr BuildAddress reserved_routine_39{0x16010e7a, 0x1500ccdf};
inline constexpr BuildAddress get_frame_counters{0x160049ba, 0x1500764a};
inline constexpr BuildAddress set_cull_box{0x16004966, 0x150075f6};
inline constexpr BuildAddress set_far_distance{0x16004934, 0x150075c4};
inline constexpr BuildAddress draw_object_array{0x16004ba7, 0x15007837};
// software: replays deferred queue 1 / 3dfx: the deferred-item flush
inline constexpr BuildAddress flush_deferred_queue{0x16010bac, 0x1500c648};
// software: replays deferred queue 2 / 3dfx: an empty routine
inline constexpr BuildAddress flush_deferred_queue_2{0x16010bb9, 0x1500c746};
inline constexpr BuildAddress vector_length{0x160121e5, 0x1500e045};
// In memory this routine follows set_collision_query directly in the list of known addresses, 0x28
// bytes later in both builds; it stands here because its entry comes much later in the interface.
inline constexpr BuildAddress set_collision_segment{0x16006438, 0x150090c8};
inline constexpr BuildAddress get_pool_used{0x160049d5, 0x15007665};
// software: span buffer / 3dfx: the locked depth buffer
inline constexpr BuildAddress point_visible{0x1600edc7, 0x1500cc79};
inline constexpr BuildAddress video_init_tables{0x16013bb6, 0x1500fa11};
inline constexpr BuildAddress decode_video_frame_b{0x1601263c, 0x1500e49c};
// This routine starts 12 bytes before decode_video_frame_b in both builds, although its entry is
// the last one of the interface.
inline constexpr BuildAddress decode_video_frame{0x16012630, 0x1500e490};
inline constexpr BuildAddress child_list_count{0x16013c60, 0x1500fab0};
inline constexpr BuildAddress child_list_push{0x16013c6f, 0x1500fabf};
inline constexpr BuildAddress child_list_replace{0x16013c77, 0x1500fac7};
inline constexpr BuildAddress child_list_remove{0x16013c89, 0x1500fad9};
// software: stores the parameters and rebuilds the depth tables / 3dfx: an empty routine
inline constexpr BuildAddress depth_mapping_params{0x1600ef65, 0x1500a9a9};
// The three sprite routines are evenly spaced within a build, but by different steps: 0xbe bytes
// in the software build and 0xab in the 3dfx build. An offset into one carries over to its
// siblings at best within the same build.
inline constexpr BuildAddress queue_sprite_additive{0x16010c38, 0x1500c940};
inline constexpr BuildAddress queue_sprite_saturated{0x16010cf6, 0x1500c9eb};
inline constexpr BuildAddress queue_sprite_keyed{0x16010db4, 0x1500ca96};
inline constexpr BuildAddress convert_565_to_555{0x160049e0, 0x15007670};
// select_texture: current_texture := eax, then the build's texture use
inline constexpr BuildAddress select_texture{0x1600ed83, 0x1500cb41};

// --- Front end: viewport and frame, object walk and draw lists ----------------------------------------------------
inline constexpr BuildAddress sort_draw_list_entry{0x16004fc0, 0x15007c50};
// This address is nine bytes after sort_draw_list_entry in both builds. They are two separate
// entry points, and a caller must use the one whose starting state it has set up.
inline constexpr BuildAddress sort_draw_list{0x16004fc9, 0x15007c59};
inline constexpr BuildAddress draw_object_list{0x1600508c, 0x15007d1c};
inline constexpr BuildAddress empty_table_routine{0x160052ee, 0x15007f7e};
inline constexpr BuildAddress cmd_draw_bsp_model{0x16005199, 0x15007e29};
inline constexpr BuildAddress walk_bsp_tree{0x160051a1, 0x15007e31};
inline constexpr BuildAddress walk_bsp_node{0x160051b8, 0x15007e48};
inline constexpr BuildAddress draw_bsp_leaf{0x160051fc, 0x15007e8c};
// begin_frame's back-end step while span_buffer_off is 0: software span_buffer_reset / 3dfx an empty routine.
inline constexpr BuildAddress span_buffer_reset{0x1600da20, 0x1500a9a8};

inline constexpr BuildAddress view_x{0x16014fa0, 0x15010fa0};
// The viewport values are packed as 32-bit words, so each address is also the end of the value
// before it. A wider store to one of them would change its neighbour.
inline constexpr BuildAddress view_y{0x16014fa4, 0x15010fa4};
inline constexpr BuildAddress view_surface{0x16014fa8, 0x15010fa8};
inline constexpr BuildAddress view_origin{0x16014fac, 0x15010fac};
inline constexpr BuildAddress aux_buffer{0x16014fb4, 0x15010fb4};
inline constexpr BuildAddress view_pitch{0x16014fbc, 0x15010fbc};
inline constexpr BuildAddress view_max_x{0x16014fc0, 0x15010fc0};
inline constexpr BuildAddress view_max_y{0x16014fc4, 0x15010fc4};
// The 16 bytes between view_max_y and this word are not free: view_centre_x, view_centre_y and
// their two _f forms fill 0x16014fc8 to 0x16014fd4 and are listed with the geometry globals.
// Likewise projection_distance and projection_distance_f lie between view_height_f and
// inv_projection_distance.
inline constexpr BuildAddress view_width{0x16014fd8, 0x15010fd8};
inline constexpr BuildAddress view_height{0x16014fdc, 0x15010fdc};
inline constexpr BuildAddress view_width_f{0x16014fe0, 0x15010fe0};
inline constexpr BuildAddress view_height_f{0x16014fe4, 0x15010fe4};
inline constexpr BuildAddress inv_projection_distance{0x16014ff0, 0x15010ff0};
inline constexpr BuildAddress near_far_ratio{0x16014ff4, 0x15010ff4};
inline constexpr BuildAddress far_distance{0x16014ff8, 0x15010ff8};
// The _f constants name separate words, not other views of the integer ones. Whoever changes
// far_distance without going through the engine's own routine has to keep this word in step, since
// readers of one don't see the other.
inline constexpr BuildAddress far_distance_f{0x16014ffc, 0x15010ffc};
inline constexpr BuildAddress inv_far_distance{0x16015000, 0x15011000};
inline constexpr BuildAddress projection_scale_f{0x16015004, 0x15011004};
inline constexpr BuildAddress cull_max{0x16015008, 0x15011008};  // x, y, z
// The maxima come first in memory. Three 32-bit words from 0x16015008 end at 0x16015014, where the
// minima start, and these end at 0x16015020, the address of edge_sec_x; an index of 3 into
// cull_max therefore reads the minimum x.
inline constexpr BuildAddress cull_min{0x16015014, 0x15011014};  // x, y, z
inline constexpr BuildAddress edge_sec_x{0x16015020, 0x15011020};
inline constexpr BuildAddress edge_sec_y{0x16015024, 0x15011024};
inline constexpr BuildAddress edge_tan_x{0x16015028, 0x15011028};
inline constexpr BuildAddress edge_tan_y{0x1601502c, 0x1501102c};
inline constexpr BuildAddress screen_x_f{0x1601503c, 0x1501103c};
inline constexpr BuildAddress screen_y_f{0x16015040, 0x15011040};
// Engine data: the f64 scale of the edge factors (65536.0), the f64 projection scale, the f32 screen offset.
inline constexpr BuildAddress edge_factor_scale{0x16014004, 0x15010004};
// The two f64 values are adjacent: 0x16014004 + 8 = 0x1601400c, and 8 more gives 0x16014014, which
// is fpu_caller_word. Both addresses are 4 modulo 8, so code must not assume natural alignment for
// a double.
inline constexpr BuildAddress projection_scale{0x1601400c, 0x1501000c};
inline constexpr BuildAddress screen_offset{0x16015038, 0x15011038};

// The model stream runner's engine data: the handler of each opcode (40 entries, indexed by byte offset) and the
// four primitive handler tables by clip flags.
inline constexpr BuildAddress command_table{0x1601408c, 0x1501008c};
// The command table ends exactly here: 40 entries of 4 bytes are 0xa0 bytes, and 0x1601408c + 0xa0
// = 0x1601412c. An opcode offset of 0xa0 or more would fetch a word of these table sets and use it
// as a handler.
inline constexpr BuildAddress clip_table_sets{0x1601412c, 0x1501012c};
inline constexpr BuildAddress current_prim_table{0x1601402c, 0x1501002c};
inline constexpr BuildAddress current_clip_flags{0x16014070, 0x15010070};  // byte
// The depth-mapping table in use and the three tables by model radius. The 3dfx build has no tables: all four are
// one word there, shared_backend_word, which the runner sets to its own address.
inline constexpr BuildAddress current_depth_table{0x1605a3cc, 0x15041c64};
// In the 3dfx build a store through any of the names current_depth_table, depth_table_near,
// depth_table_middle, depth_table_far, polygon_number and pool_pointer changes what the other five
// read, as all six hold 0x15041c64. Code common to both builds must not expect a value kept under
// one name to survive a write to another.
inline constexpr BuildAddress depth_table_near{0x1605a3d0, 0x15041c64};
// In the software build each table is followed by the next at a distance of 0x4004 bytes:
// 0x1605a3d0 + 0x4004 = 0x1605e3d4, and the same step again reaches depth_table_far. That step has
// no meaning in the 3dfx build, where the addresses are equal.
inline constexpr BuildAddress depth_table_middle{0x1605e3d4, 0x15041c64};
inline constexpr BuildAddress depth_table_far{0x160623d8, 0x15041c64};
inline constexpr BuildAddress span_buffer_off{0x16014b20, 0x15010b20};
inline constexpr BuildAddress current_model{0x16014080, 0x15010080};
inline constexpr BuildAddress frame_start_use_counter{0x16015b44, 0x15011980};
// The frame's two counters stand between texture_use_counter at 0x16015b40 and texture_records at
// 0x16015b4c, one 32-bit word each, so running past this word changes the first texture record.
inline constexpr BuildAddress frame_texture_downloads{0x16015b48, 0x15011984};
inline constexpr BuildAddress facing_matrix_a{0x1601a8ac, 0x150166e8};
// The two facing matrices are 0x48 bytes apart, twice the 0x24 that a matrix of nine 32-bit
// elements takes. Stepping from one to the other by the size of a matrix lands between them.
inline constexpr BuildAddress facing_matrix_b{0x1601a8f4, 0x15016730};
inline constexpr BuildAddress draw_object_array_stride{0x1601b8d4, 0x15017d44};
inline constexpr BuildAddress draw_object_array_end{0x1601b8d8, 0x15017d48};
// Three 32-bit words that follow draw_object_array_end directly in both builds. Being one global,
// it holds a single position at a time, so a nested use must save it first.
inline constexpr BuildAddress walk_relative_position{0x1601b8dc, 0x15017d4c};  // i32[3]
// polygons_considered, polygons_front_facing, polygons_rasterized
inline constexpr BuildAddress frame_counters{0x16045078, 0x150414e8};
// Counts the BSP commands (3dfx: shared_backend_word, the same word as current_depth_table).
inline constexpr BuildAddress polygon_number{0x1604fbbc, 0x15041c64};
// get_pool_used's pointer: software span_pool_pointer / 3dfx shared_backend_word.
inline constexpr BuildAddress pool_pointer{0x1604fbb8, 0x15041c64};
// The deferred work begin_frame empties: software deferred_queue_end (its start follows it) and
// deferred_queue_2_end (the same) / 3dfx the DeferredItem queue's end pointer (its first item follows it) and
// no second queue.
inline constexpr BuildAddress deferred_queue_end{0x160683e8, 0x15042214};
// The 3dfx address 0 means that the build has no such global. It is not a place to read or write:
// code that uses this entry has to check the build first, or it dereferences a null address.
inline constexpr BuildAddress deferred_queue_2_end{0x1607ea3c, 0};

// --- Front end: model commands ---------------------------------------------------------------------------------
inline constexpr BuildAddress cmd_matrix_none{0x16005eb0, 0x15008b40};
// Through this whole group the 3dfx address lies 0x2c90 further into its image than the software
// one: 0x5ebb + 0x2c90 = 0x8b4b. The same distance holds for the collision and clipping routines
// and gives a quick check on a mistyped digit.
inline constexpr BuildAddress cmd_matrix_object{0x16005ebb, 0x15008b4b};
inline constexpr BuildAddress cmd_matrix_facing_a{0x16005ed6, 0x15008b66};
inline constexpr BuildAddress cmd_matrix_facing_b{0x16005ee1, 0x15008b71};
inline constexpr BuildAddress cmd_matrix_param_angle{0x16005eec, 0x15008b7c};
inline constexpr BuildAddress cmd_matrix_param_angles_reversed{0x16005f1a, 0x15008baa};
inline constexpr BuildAddress cmd_matrix_param_angles{0x16005f4c, 0x15008bdc};
inline constexpr BuildAddress cmd_matrix_camera{0x16005f7e, 0x15008c0e};
inline constexpr BuildAddress cmd_matrix_object_camera{0x16005f89, 0x15008c19};
inline constexpr BuildAddress cmd_matrix_facing_a_alt{0x16005fb7, 0x15008c47};
inline constexpr BuildAddress cmd_matrix_facing_b_alt{0x16005fc2, 0x15008c52};
inline constexpr BuildAddress cmd_matrix_camera_param_roll{0x16005fcd, 0x15008c5d};
inline constexpr BuildAddress cmd_matrix_param_composite_reversed{0x16005ffc, 0x15008c8c};
inline constexpr BuildAddress cmd_matrix_param_composite{0x16006071, 0x15008d01};
inline constexpr BuildAddress cmd_collision_normals{0x160060e6, 0x15008d76};
// This handler and the one before it are five bytes apart from the next, exactly the length of one
// near jump. A longer replacement written in place would destroy the following handler.
inline constexpr BuildAddress cmd_collision_vertices{0x160060eb, 0x15008d7b};
inline constexpr BuildAddress cmd_sub_object{0x160060f0, 0x15008d80};
inline constexpr BuildAddress cmd_next_primitive_table{0x1600616e, 0x15008dfe};
inline constexpr BuildAddress cmd_switch_model{0x16006173, 0x15008e03};
inline constexpr BuildAddress cmd_render_mode_by_distance{0x1600619f, 0x15008e2f};
inline constexpr BuildAddress cmd_render_mode_uncovered{0x160061d2, 0x15008e62};
inline constexpr BuildAddress cmd_render_mode_no_span_buffer{0x160061d7, 0x15008e67};
inline constexpr BuildAddress cmd_lod_model_0{0x1600621b, 0x15008eab};
// The four level handlers start seven bytes apart (0x621b, 0x6222, 0x6229, 0x6230), and so do the
// four cmd_lod_primitives handlers below. Each level has its own entry point, so the command table
// must name the right one; there is no single handler to patch for all four.
inline constexpr BuildAddress cmd_lod_model_1{0x16006222, 0x15008eb2};
inline constexpr BuildAddress cmd_lod_model_2{0x16006229, 0x15008eb9};
inline constexpr BuildAddress cmd_lod_model_3{0x16006230, 0x15008ec0};
inline constexpr BuildAddress cmd_lod_primitives_0{0x1600624e, 0x15008ede};
inline constexpr BuildAddress cmd_lod_primitives_1{0x16006255, 0x15008ee5};
inline constexpr BuildAddress cmd_lod_primitives_2{0x1600625c, 0x15008eec};
inline constexpr BuildAddress cmd_lod_primitives_3{0x16006263, 0x15008ef3};
inline constexpr BuildAddress save_object_state{0x16006287, 0x15008f17};
inline constexpr BuildAddress cmd_push_sub_object{0x160062ad, 0x15008f3d};
inline constexpr BuildAddress cmd_pop_sub_object{0x16006313, 0x15008fa3};

// Their globals. work_matrix is written by every command that computes a matrix; matrix_copy is the sub-object
// command's copy of the matrix it turns.
inline constexpr BuildAddress primitive_switch_off{0x16014088, 0x15010088};  // engine data, written by nobody
inline constexpr BuildAddress lod_threshold_tables{0x160142a0, 0x150102a0};  // four pointers, engine data
// The four pointers of lod_threshold_tables take 16 bytes and end here; the four tables of four
// i32 take 64 and end at 0x160142f0, where sub_object_offset begins. A threshold index of 4 in one
// table reads the first value of the next, and in the last table it reads the offset.
inline constexpr BuildAddress lod_thresholds{0x160142b0, 0x150102b0};  // four tables of four i32, engine data
inline constexpr BuildAddress sub_object_offset{0x160142f0, 0x150102f0};     // i32[3]
// The three i32 of sub_object_offset end at this word: 0x160142f0 + 12 = 0x160142fc. Writing a
// fourth component there would corrupt the position of the sub-object stack.
inline constexpr BuildAddress sub_object_stack_top{0x160142fc, 0x150102fc};
// The 3dfx build's kind of queued flat polygon (0 ordinary, 6 uncovered), where the software build keeps its
// first span routine slot.
inline constexpr BuildAddress flat_item_kind{0, 0x15011064};
// A matrix takes 0x24 bytes, and this one is closely packed between two others: part_matrix ends
// here and facing_matrix_a begins at 0x1601a8ac. Because it is scratch that the matrix commands
// share, a matrix that must outlive the next such command has to be copied out.
inline constexpr BuildAddress work_matrix{0x1601a888, 0x150166c4};
// The copy ends exactly where the collision query block starts: 0x1603ad48 + 0x24 = 0x1603ad6c in
// the software build, and 0x150371b8 + 0x24 = 0x150371dc in the 3dfx build. Writing more than nine
// 32-bit elements here alters the query.
inline constexpr BuildAddress matrix_copy{0x1603ad48, 0x150371b8};
// The collision blocks' output: 1,000 vertices of i32[3] (the memory of vertex_camera_points) and 1,000 normals
// of i16[3].
inline constexpr BuildAddress collision_vertices{0x160869ac, 0x1508410c};
// The normals have an array of their own, while the vertices share theirs, so a later ordinary
// vertex block overwrites collision vertices that have not been used yet. Here 1,000 normals of 6
// bytes end at 0x1608cf44, four bytes before vertex_intensities.
inline constexpr BuildAddress collision_normals{0x1608b7d4, 0x15088f34};

// --- Start-up and shut-down ------------------------------------------------------------------------------------
inline constexpr BuildAddress register_object_handle_filler{0x16001003, 0x15001003};
// The address is 13 bytes after register_object_handle_filler, and the two are the same in both
// images. The builds stay in step up to load_texture_directory; at free_resources the 3dfx build
// is already 0x1c bytes ahead.
inline constexpr BuildAddress register_object_handle{0x16001010, 0x15001010};
inline constexpr BuildAddress load_resource_database{0x16001054, 0x15001054};
inline constexpr BuildAddress load_math_tables{0x16001748, 0x15001748};
inline constexpr BuildAddress find_texture_by_name{0x16001948, 0x15001948};
inline constexpr BuildAddress init_texture_cache{0x160019e8, 0x150019e8};
inline constexpr BuildAddress load_texture_directory{0x16001ae0, 0x15001ae0};
inline constexpr BuildAddress free_resources{0x16001f28, 0x15001f44};
inline constexpr BuildAddress finish_startup{0x16004906, 0x15007596};
inline constexpr BuildAddress init_fpu_control_words{0x1600498a, 0x1500761a};
inline constexpr BuildAddress texture_cache_load{0x16012530, 0x1500e390};
// The two calls that start finish_startup: software rasterizer_init and build_depth_mapping_tables / 3dfx two
// empty routines. rend_init's first step, hw_open_board, is the 3dfx build's alone (its software entry is 0).
inline constexpr BuildAddress startup_tables_a{0x1600eea3, 0x1500a9a7};
// In the 3dfx image the empty routines behind startup_tables_a, span_buffer_reset,
// depth_mapping_params and this entry occupy four consecutive bytes, 0x1500a9a7 to 0x1500a9aa.
// Each has room for one byte only, so overwriting one with a jump destroys the others after it.
inline constexpr BuildAddress startup_tables_b{0x1600ef7e, 0x1500a9aa};
// The zero marks a routine that the software build doesn't have. Calling through it there would
// jump to address 0, so the caller must make this step depend on the build.
inline constexpr BuildAddress hw_open_board{0, 0x150021d8};

// The engine service library's fourteen services, import slot n at service_slots + 4n.
inline constexpr BuildAddress service_slots{0x160991a4, 0x15096660};

// --- Globals ---------------------------------------------------------------------------------------------------
inline constexpr BuildAddress fpu_caller_word{0x16014014, 0x15010014};
// The x87 control word is 16 bits wide, and the two saved words are two bytes apart. Access them
// with 16-bit loads and stores: a 32-bit store to fpu_caller_word would overwrite this one as
// well.
inline constexpr BuildAddress fpu_render_word{0x16014016, 0x15010016};
inline constexpr BuildAddress error_reports_shown{0x16014018, 0x15010018};
inline constexpr BuildAddress resource_count{0x1601401c, 0x1501001c};
inline constexpr BuildAddress resource_table{0x16014024, 0x15010024};
inline constexpr BuildAddress math_tables_loaded{0x16014028, 0x15010028};
inline constexpr BuildAddress draw_list_1{0x16014030, 0x15010030};  // start, then end
// Each list has a start and an end word, 8 bytes in all, so list 1's pair runs up to this address
// and list 2's pair runs up to vertex_base at 0x16014040.
inline constexpr BuildAddress draw_list_2{0x16014038, 0x15010038};
inline constexpr BuildAddress texture_slot_size{0x16014b24, 0x15010b24};
inline constexpr BuildAddress engine_bits_per_pixel{0x16014fb0, 0x15010fb0};
inline constexpr BuildAddress texture_slot_table{0x16015b30, 0x1501196c};
inline constexpr BuildAddress model_data{0x16015b38, 0x15011974};
inline constexpr BuildAddress texture_loader_address{0x16015b3c, 0x15011978};
inline constexpr BuildAddress texture_use_counter{0x16015b40, 0x1501197c};
inline constexpr BuildAddress texture_records{0x16015b4c, 0x15011988};
inline constexpr BuildAddress handle_table{0x160180cc, 0x15013f08};
// The buffer of the start-up messages: its room is taken as the distance to the next global, draw list 1's
// pointer array (0x15c bytes in both builds).
inline constexpr BuildAddress message_buffer{0x1601b7b0, 0x15017c20};
inline constexpr BuildAddress draw_list_1_pointers{0x1601b90c, 0x15017d7c};
// The pointer array before the items spans 0x1f40 bytes, room for 2,000 pointers of 4 bytes.
// Pointer number 2,000, counting from 0, would already be written over the first item.
inline constexpr BuildAddress draw_list_1_items{0x1601d84c, 0x15019cbc};
// List 1's items span 0xdac0 bytes, from 0x1601d84c to here, which is 28 bytes for each of the
// 2,000 pointers. Items written beyond that overwrite list 2's pointers.
inline constexpr BuildAddress draw_list_2_pointers{0x1602b30c, 0x1502777c};
// List 2 has the same layout as list 1: 0x1f40 bytes of pointers, then the items. The two lists
// can share code as long as pointers and items are taken from the same list.
inline constexpr BuildAddress draw_list_2_items{0x1602d24c, 0x150296bc};
inline constexpr BuildAddress current_texture{0x16083f20, 0x15080d9c};
inline constexpr BuildAddress texture_load_address{0x16084a54, 0x150821b4};
inline constexpr BuildAddress texture_count{0x16084a5c, 0x150821bc};
inline constexpr BuildAddress texture_slot_count{0x16084a60, 0x150821c0};
// This word comes right before vertex_screen_points, and texture_count and texture_slot_count come
// right before it, so an index of -1 into the screen points reaches the texture memory's base.
inline constexpr BuildAddress texture_memory_base{0x16084a64, 0x150821c4};
inline constexpr BuildAddress sine_table{0x1608e6c0, 0x1508be20};
// The sine table has 0x2800 bytes before this table begins, in both builds. An angle index that
// isn't wrapped or limited reads arctangents as sines without any failure.
inline constexpr BuildAddress arctangent_table{0x16090ec0, 0x1508e620};

// --- Geometry: fixed-point maths, matrices, camera and the model vertex blocks ------------------------------------
// (sin_lookup, isqrt, rotation_matrix, set_camera, transform_vector, project_point and the other routines that an
// entry reaches stand with the interface above.)
// Two empty routines that only the primitive tables name.
inline constexpr BuildAddress empty_primitive{0x16010b12, 0x1500c5c6};
// The two empty routines and fix_texture_seam begin at consecutive bytes in both builds, so
// neither empty routine can be replaced in place by a jump without damaging fix_texture_seam. Give
// the primitive tables another address instead.
inline constexpr BuildAddress empty_primitive_2{0x16010b13, 0x1500c5c7};
inline constexpr BuildAddress fix_texture_seam{0x16010b14, 0x1500c5c8};
inline constexpr BuildAddress cmd_plane_normals{0x16010ea7, 0x1500cd07};
inline constexpr BuildAddress cmd_vertex_intensities{0x16010f7b, 0x1500cddb};
inline constexpr BuildAddress cmd_envmap_coords{0x16010ffa, 0x1500ce5a};
inline constexpr BuildAddress empty_block_routine{0x160110ea, 0x1500cf4a};
inline constexpr BuildAddress transform_vector_regs{0x1601116a, 0x1500cfca};
inline constexpr BuildAddress cmd_vertices{0x1601139e, 0x1500d1fe};
inline constexpr BuildAddress vertex_intensities_batch{0x160115db, 0x1500d43b};
inline constexpr BuildAddress yaw_matrix{0x16011a59, 0x1500d8b9};
inline constexpr BuildAddress matrix_multiply{0x16011d5f, 0x1500dbbf};
inline constexpr BuildAddress rotate_matrix_about_y{0x16011f74, 0x1500ddd4};
inline constexpr BuildAddress rotate_matrix_about_z{0x1601204f, 0x1500deaf};
inline constexpr BuildAddress normalize_vector{0x1601217d, 0x1500dfdd};
inline constexpr BuildAddress matrix_to_float{0x1601244b, 0x1500e2ab};

// Their globals. The per-vertex arrays have room for 1,000 entries each.
inline constexpr BuildAddress vertex_base{0x16014040, 0x15010040};
// The base pointers hold the arrays currently in use and are separate from the arrays themselves.
// Code that follows a base must load the word stored here and not treat this address as the first
// normal.
inline constexpr BuildAddress normal_base{0x16014044, 0x15010044};
inline constexpr BuildAddress intensity_base{0x16014048, 0x15010048};
inline constexpr BuildAddress env_coord_base{0x1601404c, 0x1501004c};  // engine data, written by nobody
// The counts are not in the order of the bases. The bases run vertex, normal, intensity,
// environment; the counts run intensity, vertex, normal, environment. One index can't serve both
// groups: index 0 gives the vertex base but the intensity count.
inline constexpr BuildAddress intensity_count{0x16014050, 0x15010050};
inline constexpr BuildAddress vertex_count{0x16014054, 0x15010054};
inline constexpr BuildAddress normal_count{0x16014058, 0x15010058};
inline constexpr BuildAddress envmap_count{0x1601405c, 0x1501005c};
inline constexpr BuildAddress current_matrix{0x16014060, 0x15010060};
inline constexpr BuildAddress current_position{0x16014064, 0x15010064};
inline constexpr BuildAddress current_object{0x16014084, 0x15010084};
inline constexpr BuildAddress view_centre_x{0x16014fc8, 0x15010fc8};
inline constexpr BuildAddress view_centre_y{0x16014fcc, 0x15010fcc};
inline constexpr BuildAddress view_centre_x_f{0x16014fd0, 0x15010fd0};
inline constexpr BuildAddress view_centre_y_f{0x16014fd4, 0x15010fd4};
inline constexpr BuildAddress projection_distance{0x16014fe8, 0x15010fe8};
inline constexpr BuildAddress projection_distance_f{0x16014fec, 0x15010fec};
inline constexpr BuildAddress envmap_vector{0x16015b18, 0x15011954};
inline constexpr BuildAddress matrix_float_scale{0x16015b2c, 0x15011968};  // engine data: f32
inline constexpr BuildAddress view_camera_position{0x1601a7e0, 0x1501661c};
inline constexpr BuildAddress view_camera_matrix{0x1601a7f8, 0x15016634};
// This float matrix starts 0x24 bytes after view_camera_matrix, which is the size of nine 32-bit
// elements. They are two copies in different formats, so a change to the camera has to reach both.
inline constexpr BuildAddress view_camera_matrix_f{0x1601a81c, 0x15016658};
inline constexpr BuildAddress part_matrix{0x1601a864, 0x150166a0};
// Engine data: three words whose low halves are the light direction's i16 x, y, z.
inline constexpr BuildAddress light_direction{0x1601a960, 0x1501679c};
inline constexpr BuildAddress projection_delta{0x160849b0, 0x15082110};
// From projection_delta on, the values are packed: 12 bytes for the delta, 12 for this offset, 4
// for last_projected_depth, 12 for vertex_float_offset and 0x24 for vertex_float_matrix, which
// ends at camera_float_offset.
inline constexpr BuildAddress projection_offset{0x160849bc, 0x1508211c};
inline constexpr BuildAddress last_projected_depth{0x160849c8, 0x15082128};
inline constexpr BuildAddress vertex_float_offset{0x160849cc, 0x1508212c};
inline constexpr BuildAddress vertex_float_matrix{0x160849d8, 0x15082138};
inline constexpr BuildAddress camera_float_offset{0x160849fc, 0x1508215c};
inline constexpr BuildAddress rotation_sines{0x16084a14, 0x15082174};
// Three 32-bit sines end here and three cosines end at block_end, 0x16084a2c. They are one shared
// set, so computing another rotation replaces the values of the last one.
inline constexpr BuildAddress rotation_cosines{0x16084a20, 0x15082180};
inline constexpr BuildAddress block_end{0x16084a2c, 0x1508218c};
// There are 0x24 bytes from here to texture_load_address, enough for three vectors of three 32-bit
// components and no more.
inline constexpr BuildAddress basis_vectors{0x16084a30, 0x15082190};
// The distance to the next array is 0x1f44 bytes, or 8 for each of 1,000 vertices and 4 to spare.
// The arrays below also leave 4 spare bytes each, and none of that slack holds a further full
// screen point.
inline constexpr BuildAddress vertex_screen_points{0x16084a68, 0x150821c8};
// Each of the 1,000 entries has 16 bytes here (0x3e84 to the next array, less 4). As
// collision_vertices the same memory is stepped by 12, so entry 1 is at +16 in one use and at +12
// in the other, and the strides must not be mixed.
inline constexpr BuildAddress vertex_camera_points{0x160869ac, 0x1508410c};
// 0xfa4 bytes lead up to collision_normals: 1,000 values of 4 bytes plus 4. More than 1,000 planes
// in a block would run into the collision normals.
inline constexpr BuildAddress plane_values{0x1608a830, 0x15087f90};
// There are 2 bytes of room for each of the 1,000 entries (0x7d4 bytes, less 4), half as much as
// for a plane value. Writing intensities as 32-bit words would spill into vertex_env_coords after
// the first half.
inline constexpr BuildAddress vertex_intensities{0x1608cf48, 0x1508a6a8};
// With 4 bytes for each of 1,000 entries, this last array ends 4 bytes before sine_table. An
// overrun here spoils the sines, which shows up later and far from its cause.
inline constexpr BuildAddress vertex_env_coords{0x1608d71c, 0x1508ae7c};

// --- Geometry: polygon clipping and sprite quads ----------------------------------------------------------------
inline constexpr BuildAddress clip_depth_flat{0x16006e90, 0x15009b20};
inline constexpr BuildAddress intersect_depth_flat{0x16006f50, 0x15009be0};
// The clipping routines come in three kinds, flat, shaded and textured, and each has its own
// intersection routine. A corner must stay with one kind throughout, because the intersection has
// to interpolate the fields that this kind carries.
inline constexpr BuildAddress clip_depth_shaded{0x16006fed, 0x15009c7d};
inline constexpr BuildAddress intersect_depth_shaded{0x160070ad, 0x15009d3d};
inline constexpr BuildAddress clip_depth_textured{0x16007158, 0x15009de8};
inline constexpr BuildAddress intersect_depth_textured{0x16007218, 0x15009ea8};
inline constexpr BuildAddress clip_screen_flat{0x160072d1, 0x15009f61};
inline constexpr BuildAddress intersect_screen_x_flat{0x16007467, 0x1500a0f7};
// Screen clipping has separate x and y intersections for each kind, where depth clipping needs
// one, since a screen edge is either vertical or horizontal.
inline constexpr BuildAddress intersect_screen_y_flat{0x160074ca, 0x1500a15a};
inline constexpr BuildAddress clip_screen_shaded{0x1600752f, 0x1500a1bf};
inline constexpr BuildAddress intersect_screen_x_shaded{0x160076c5, 0x1500a355};
inline constexpr BuildAddress intersect_screen_y_shaded{0x16007736, 0x1500a3c6};
inline constexpr BuildAddress clip_screen_textured{0x160077a9, 0x1500a439};
inline constexpr BuildAddress intersect_screen_x_textured{0x1600793f, 0x1500a5cf};
inline constexpr BuildAddress intersect_screen_y_textured{0x160079be, 0x1500a64e};
inline constexpr BuildAddress project_sprite_quad{0x16007a3f, 0x1500a6cf};

// Their globals (f32 unless said). view_centre_x_f, view_centre_y_f and projection_distance_f (the near plane) stand
// with the geometry's globals above; the view's size and the near and far depths with the viewport's.
inline constexpr BuildAddress screen_edge_min{0x16015044, 0x15011044};    // engine data: the left and top edge
inline constexpr BuildAddress sprite_size_scale{0x16015048, 0x15011048};  // engine data
inline constexpr BuildAddress sprite_depth_bias{0x1601504c, 0x1501104c};  // engine data
inline constexpr BuildAddress sprite_quad_list{0x16015050, 0x15011050};   // engine data: four corner pointers
inline constexpr BuildAddress depth_clip_next{0x1604509c, 0x1504150c};    // u32 pointer into depth_clip_pool
inline constexpr BuildAddress depth_clip_pool{0x160450a0, 0x15041510};    // 12 corners of 36 bytes
// The pool ends where this list starts: 12 corners of 36 bytes are 0x1b0, and 0x160450a0 + 0x1b0 =
// 0x16045250. A thirteenth corner would overwrite the first list pointers, so depth_clip_next must
// go back to the pool's start before the pool runs out.
inline constexpr BuildAddress depth_clip_list{0x16045250, 0x150416c0};    // 72 pointers
inline constexpr BuildAddress screen_clip_next{0x16045370, 0x150417e0};   // u32 pointer into screen_clip_pool
// Screen clipping has its own pool and its own next pointer, so corners made by depth clipping
// remain valid while it runs. The 72 pointers of depth_clip_list end at screen_clip_next,
// 0x16045250 + 0x120 = 0x16045370.
inline constexpr BuildAddress screen_clip_pool{0x16045374, 0x150417e4};   // 12 corners of 36 bytes
inline constexpr BuildAddress screen_clip_lists{0x16045524, 0x15041994};  // 144 pointers
// The 144 pointers before it take 0x240 bytes and end here. Four corners of 36 bytes take 0x90,
// and in the 3dfx build 0x15041bd4 + 0x90 = 0x15041c64 is the shared word, so a fifth corner would
// overwrite it.
inline constexpr BuildAddress sprite_quad{0x16045764, 0x15041bd4};        // 4 textured corners

// --- Texts of the engine's data --------------------------------------------------------------------------------
inline constexpr BuildAddress handle_taken_text{0x1601ae84, 0x15016f9c};
// For all these texts the software address is 0x3ee8 further into its image than the 3dfx one:
// 0x1aec8 - 0x16fe0 = 0x3ee8. The globals around them have other distances, so use this one for
// texts only.
inline constexpr BuildAddress name_buffer_failed_text{0x1601aec8, 0x15016fe0};
inline constexpr BuildAddress resource_table_failed_text{0x1601af48, 0x15017060};
inline constexpr BuildAddress path_part_text{0x1601af8c, 0x150170a4};  // drive and extension of every path
// The name has 16 bytes before the next text. A replacement written in place must fit there with
// its terminator, which leaves 15 characters.
inline constexpr BuildAddress model_file_name{0x1601af90, 0x150170a8};
inline constexpr BuildAddress model_file_failed_text{0x1601afa0, 0x150170b8};
// Only four bytes separate this suffix from index_file_name, so a longer suffix written here would
// change the name of the file to open.
inline constexpr BuildAddress file_failure_suffix{0x1601afc8, 0x150170e0};
inline constexpr BuildAddress index_file_name{0x1601afcc, 0x150170e4};
inline constexpr BuildAddress index_open_failed_text{0x1601afdc, 0x150170f4};
inline constexpr BuildAddress count_read_length_failed_text{0x1601affc, 0x15017114};
inline constexpr BuildAddress name_length_failed_text{0x1601b020, 0x15017138};
inline constexpr BuildAddress name_length_failed_tail{0x1601b044, 0x1501715c};
inline constexpr BuildAddress count_read_name_failed_text{0x1601b064, 0x1501717c};
inline constexpr BuildAddress count_read_tail_failed_text{0x1601b088, 0x150171a0};
inline constexpr BuildAddress resource_count_failed_text{0x1601b0ac, 0x150171c4};
inline constexpr BuildAddress load_read_length_failed_text{0x1601b0dc, 0x150171f4};
inline constexpr BuildAddress load_read_name_failed_text{0x1601b100, 0x15017218};
inline constexpr BuildAddress load_read_byte_failed_text{0x1601b124, 0x1501723c};
inline constexpr BuildAddress load_read_offset_failed_text{0x1601b148, 0x15017260};
inline constexpr BuildAddress name_block_failed_text{0x1601b16c, 0x15017284};
inline constexpr BuildAddress sine_file_name{0x1601b1b0, 0x150172c8};
inline constexpr BuildAddress sine_failed_text{0x1601b1bc, 0x150172d4};
// The room is eight bytes, terminator included, while sine_file_name has twelve. The two names
// can't be exchanged in place if the longer one needs more than seven characters.
inline constexpr BuildAddress arctangent_file_name{0x1601b1dc, 0x150172f4};
inline constexpr BuildAddress arctangent_failed_text{0x1601b1e4, 0x150172fc};
inline constexpr BuildAddress slot_count_failed_text{0x1601b204, 0x1501731c};
inline constexpr BuildAddress slot_table_failed_text{0x1601b23c, 0x15017354};
inline constexpr BuildAddress texture_directory_name{0x1601b284, 0x1501739c};
inline constexpr BuildAddress directory_open_failed_text{0x1601b290, 0x150173a8};
inline constexpr BuildAddress directory_magic_failed_text{0x1601b2c0, 0x150173d8};
inline constexpr BuildAddress directory_count_failed_text{0x1601b2ec, 0x15017404};
inline constexpr BuildAddress directory_read_failed_text{0x1601b328, 0x15017440};

}  // namespace engine::at
