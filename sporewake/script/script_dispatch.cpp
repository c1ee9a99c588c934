// The command dispatch: a command word to its keyword's primitive, through the game's letter entry table.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

// The letter entry table: for each first byte 'A' to 'V', the compare position at which words of that letter
// start, as the guest address of that position's compare.
constexpr uint32_t kLetterEntries = 0x4447bc, kLetterCount = 22;
constexpr uint32_t kGotoLabel = 0x440e00;
constexpr uint32_t kKeywordLimit = 100;

struct Command {
    uint32_t keyword, compare_at, primitive;
};
// The 94 keywords in compare order: keyword text, the address of its compare, its primitive.
constexpr Command kCommands[] = {
    {0x4c57f8, 0x442df9, 0x442c40},  // 1 script_cmd_string_set
    {0x4c57e8, 0x442e3f, 0x441070},  // 2 script_cmd_text_pages_a
    {0x4c57d0, 0x442e85, 0x441110},  // 3 script_cmd_text_page_set
    {0x4c57c8, 0x442ecb, 0x441f00},  // 4 script_cmd_present_m
    {0x4c57c0, 0x442f11, 0x4423d0},  // 5 script_cmd_present_x
    {0x4c57b0, 0x442f57, 0x441f40},  // 6 script_cmd_entity_rule_b
    {0x4c57a4, 0x442f9d, 0x4425f0},  // 7 script_cmd_effects_spawn
    {0x4c5798, 0x442fe3, 0x440d10},  // 8 script_cmd_present_tail_a
    {0x4c5788, 0x443029, 0x4408a0},  // 9 script_cmd_cd_track
    {0x4c5774, 0x44306f, 0x440ff0},  // 10 script_cmd_camera_path_define
    {0x4c576c, 0x4430b5, 0x441190},  // 11 script_cmd_text_pages_entity
    {0x4c5760, 0x4430fb, 0x442590},  // 12 script_cmd_present_t
    {0x4c5754, 0x443141, 0x441290},  // 13 script_cmd_text_page_show
    {0x4c5740, 0x443187, 0x441020},  // 14 script_cmd_next_mission
    {0x4c5734, 0x4431cd, 0x4426d0},  // 15 script_cmd_present_ad
    {0x4c5728, 0x443213, 0x442650},  // 16 script_cmd_present_ac
    {0x4c571c, 0x443259, 0x4424f0},  // 17 script_cmd_present_v
    {0x4c5710, 0x44329f, 0x442370},  // 18 script_cmd_present_z
    {0x4c5708, 0x4432e5, 0x440e00},  // 19 script_cmd_goto_label
    {0x4c56fc, 0x443333, 0x441a80},  // 20 script_cmd_var_count_side
    {0x4c56ec, 0x443379, 0x442930},  // 21 script_cmd_var_count_rect
    {0x4c56dc, 0x4433bf, 0x4429b0},  // 22 script_cmd_var_count_group
    {0x4c56d4, 0x443405, 0x442830},  // 23 script_cmd_var_turn_number
    {0x4c56c8, 0x44344b, 0x4429d0},  // 24 script_cmd_var_current_side
    {0x4c56bc, 0x443491, 0x4429f0},  // 25 script_cmd_var_cell_kind
    {0x4c56ac, 0x4434d7, 0x442ac0},  // 26 script_cmd_var_cell_terrain
    {0x4c56a0, 0x44351d, 0x442850},  // 27 script_cmd_var_cell_height
    {0x4c5694, 0x443563, 0x442150},  // 28 script_cmd_spawn_s
    {0x4c5684, 0x4435a9, 0x442970},  // 29 script_cmd_var_count_group_rect
    {0x4c5678, 0x4435ef, 0x442010},  // 30 script_cmd_map_objects_step
    {0x4c5668, 0x443635, 0x442b80},  // 31 script_cmd_page_origin
    {0x4c565c, 0x44367b, 0x442bb0},  // 32 script_cmd_page_area
    {0x4c5648, 0x4436c1, 0x442c10},  // 33 script_cmd_picture_load
    {0x4c5634, 0x443707, 0x442c20},  // 34 script_cmd_picture_draw
    {0x4c5628, 0x44374d, 0x442c30},  // 35 script_cmd_panel_copy
    {0x4c5618, 0x443793, 0x442c60},  // 36 script_cmd_text_box
    {0x4c5604, 0x4437d9, 0x442ca0},  // 37 script_cmd_text_box_a
    {0x4c55f8, 0x44381f, 0x442ce0},  // 38 script_cmd_text_box_b
    {0x4c55e8, 0x443865, 0x442d10},  // 39 script_cmd_text_box_c
    {0x4c55d8, 0x4438ab, 0x442dd0},  // 40 script_cmd_page_end
    {0x4c55c8, 0x4438f1, 0x442d50},  // 41 script_cmd_text_box_d
    {0x4c55b4, 0x443937, 0x442d90},  // 42 script_cmd_text_box_e
    {0x4c55a8, 0x44397d, 0x4418c0},  // 43 script_cmd_entities_create
    {0x4c5598, 0x4439c3, 0x440790},  // 44 script_cmd_counter_add
    {0x4c5584, 0x443a09, 0x4419d0},  // 45 script_cmd_entity_create
    {0x4c5578, 0x443a4f, 0x441c00},  // 46 script_cmd_camera_restore
    {0x4c5564, 0x443a95, 0x440cc0},  // 47 script_cmd_group_set_85
    {0x4c3ff8, 0x443adb, 0x440880},  // 48 script_cmd_text_report
    {0x4c5558, 0x443b21, 0x441aa0},  // 49 script_cmd_camera_between
    {0x4c554c, 0x443b67, 0x441c40},  // 50 script_cmd_camera_look_at
    {0x4c553c, 0x443bad, 0x441d00},  // 51 script_cmd_camera_above
    {0x4c5530, 0x443bf3, 0x441e50},  // 52 script_cmd_present_d
    {0x4c5524, 0x443c39, 0x442530},  // 53 script_cmd_rule_random_0
    {0x4c5514, 0x443c7f, 0x442550},  // 54 script_cmd_rule_random_1
    {0x4c5508, 0x443cc5, 0x442570},  // 55 script_cmd_rule_random_2
    {0x4c54fc, 0x443d0b, 0x4410e0},  // 56 script_cmd_group_set_fields
    {0x4c54f0, 0x443d51, 0x441dd0},  // 57 script_cmd_present_n
    {0x4c54e0, 0x443d97, 0x441e10},  // 58 script_cmd_present_o
    {0x4c54d4, 0x443ddd, 0x4420c0},  // 59 script_cmd_present_l
    {0x4c54d0, 0x443e23, 0x442b10},  // 60 script_cmd_list_add
    {0x4c54c0, 0x443e69, 0x441ec0},  // 61 script_cmd_present_p
    {0x4c54b0, 0x443eaf, 0x440800},  // 62 script_cmd_vars_report
    {0x4c54a4, 0x443ef5, 0x4422b0},  // 63 script_cmd_present_u
    {0x4c5498, 0x443f3b, 0x442270},  // 64 script_cmd_random_cell_event
    {0x4c5488, 0x443f81, 0x441f60},  // 65 script_cmd_present_aa_area
    {0x4c547c, 0x443fc7, 0x442030},  // 66 script_cmd_spawn_r
    {0x4c546c, 0x44400d, 0x440fc0},  // 67 script_cmd_present_h
    {0x4c545c, 0x444053, 0x440770},  // 68 script_cmd_counter_set
    {0x4c5450, 0x444099, 0x440730},  // 69 script_cmd_var_set
    {0x4c5444, 0x4440df, 0x440750},  // 70 script_cmd_var_copy
    {0x4c5438, 0x444125, 0x442a40},  // 71 script_cmd_cell_kind_set
    {0x4c5428, 0x44416b, 0x4407d0},  // 72 script_cmd_var_random
    {0x4c5418, 0x4441b1, 0x440f30},  // 73 script_cmd_terrain_define
    {0x4c5408, 0x4441f7, 0x4412a0},  // 74 script_cmd_def67_define
    {0x4c53f8, 0x44423d, 0x4413f0},  // 75 script_cmd_def67_texts
    {0x4c53e8, 0x444283, 0x441480},  // 76 script_cmd_def42_define
    {0x4c53dc, 0x4442c9, 0x441590},  // 77 script_cmd_entity_type_define
    {0x4c53d0, 0x44430f, 0x441b90},  // 78 script_cmd_camera_save
    {0x4c53c0, 0x444355, 0x441270},  // 79 script_cmd_view_restore
    {0x4c53b0, 0x44439b, 0x442730},  // 80 script_cmd_cells_random_update
    {0x4c53a0, 0x4443e1, 0x442a80},  // 81 script_cmd_cell_terrain_set
    {0x4c5390, 0x444427, 0x441050},  // 82 script_cmd_sound_table_set
    {0x4c5380, 0x44446d, 0x441780},  // 83 script_cmd_text_record_set
    {0x4c5370, 0x4444b3, 0x4418b0},  // 84 script_cmd_progress_message
    {0x4c536c, 0x4444f9, 0x440d50},  // 85 script_cmd_selector_set
    {0x4c5360, 0x44453f, 0x4428b0},  // 86 script_cmd_cell_height_set
    {0x4c5358, 0x444585, 0x442310},  // 87 script_cmd_present_y
    {0x4c5350, 0x4445cb, 0x4424b0},  // 88 script_cmd_present_w
    {0x4c5348, 0x444611, 0x441ff0},  // 89 script_cmd_cells_event_scan
    {0x4c5338, 0x444657, 0x441710},  // 90 script_cmd_cell_entity_clear61
    {0x4c532c, 0x44469d, 0x440d60},  // 91 script_cmd_var_add
    {0x4c5320, 0x4446e3, 0x440d80},  // 92 script_cmd_var_add_var
    {0x4c5314, 0x444729, 0x440db0},  // 93 script_cmd_var_sub
    {0x4c5308, 0x44476f, 0x440dd0},  // 94 script_cmd_var_sub_var
};
constexpr uint32_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

// The position (index into kCommands) at which the compare of a word starts.
uint32_t first_position(const CpuContext& ctx, uint32_t word) {
    uint32_t letter = static_cast<uint32_t>(static_cast<int8_t>(read8(ctx, word))) - 'A';
    if (letter >= kLetterCount) return 0;
    uint32_t compare_at = read32(ctx, kLetterEntries + 4 * letter);
    for (uint32_t k = 0; k < kCommandCount; ++k)
        if (kCommands[k].compare_at == compare_at) return k;
    return 0;  // an entry that names no compare: every keyword is compared
}

}  // namespace

// int __cdecl game_script_command(const char* word, int handle, int* position)
GUEST_FUNCTION(0x442de0, game_script_command) {
    uint32_t word = arg(ctx, 0), handle = arg(ctx, 1), position = arg(ctx, 2);
    for (uint32_t k = first_position(ctx, word); k < kCommandCount; ++k) {
        if (!texts_equal(ctx, word, kCommands[k].keyword, kKeywordLimit)) continue;
        if (kCommands[k].primitive == kGotoLabel)
            return return_cdecl(ctx, call_cdecl_at(ctx, kGotoLabel, here, {handle, position}));
        call_cdecl_at(ctx, kCommands[k].primitive, here, {});
        return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::script
