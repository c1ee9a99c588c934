// The engine's numbered entries in both builds: how each hands the game's arguments to its routine, and the
// entries that do their work themselves.
#include <gtest/gtest.h>

#include "engine/engine_addresses.h"
#include "host/mod/guest_string.h"
#include "support/engine_fixture.h"

namespace recomp::test {
namespace {

namespace at = ::engine::at;

// The order is that of the array recording_routine fills, so an R is the index of its register in
// Seen::regs.
enum R { EAX, EBX, ECX, EDX, ESI, EDI };

// What the last routine double saw. The tests reset it before a call, because its values would
// otherwise stay from an earlier one.
struct Seen {
    bool called = false;
    bool keeps_registers = false;  // a routine the entry jumps to returns to the game itself
    uint32_t regs[6] = {};
    uint32_t return_address = 0;
    uint32_t stack[4] = {};
};

Seen& seen(CpuContext& ctx) { return ctx.host_state().group<Seen>(); }

// A routine double: records its registers and stack, changes the registers an entry must give back, and
// answers 0x600D.
void recording_routine(CpuContext& ctx) {
    Seen& s = seen(ctx);
    s.called = true;
    // Everything is read before the registers are overwritten and before return_cdecl moves the
    // stack. On arrival esp points at the return address, so stack[0] is the word at esp + 4.
    const uint32_t regs[6] = {ctx.eax, ctx.ebx, ctx.ecx, ctx.edx, ctx.esi, ctx.edi};
    for (int i = 0; i < 6; ++i) s.regs[i] = regs[i];
    s.return_address = read32(ctx, ctx.esp);
    for (uint32_t i = 0; i < 4; ++i) s.stack[i] = read32(ctx, ctx.esp + 4 + 4 * i);
    // Under cdecl ebx, esi and edi belong to the caller, so an entry that calls its routine has to
    // undo this. An entry that jumps gets no control back and could not, so they are left alone
    // for it.
    if (!s.keeps_registers) ctx.ebx = ctx.esi = ctx.edi = ctx.ecx = ctx.edx = 0xBADBAD;
    return_cdecl(ctx, 0x600D);
}

// Argument i + 1 of the game goes into regs[i], and the stack_words arguments after those go on
// the stack. Entry 12 with {ESI, EBX} takes its first argument in esi and its second in ebx; entry
// 3 fills six registers and passes arguments 7 and 8 on the stack.
struct EntryCase {
    int number;
    BuildAddress entry, routine;
    std::vector<R> regs;
    unsigned stack_words = 0;
    bool jumps = false;
};

// The number only labels a failure, so the row with 0 is tested like the others. The order of the
// registers matters: {ESI, EAX} and {EAX, ESI} describe different entries.
const EntryCase kEntries[] = {
    {3, at::rend_set_viewport, at::set_viewport, {EAX, EBX, ECX, EDX, ESI, EDI}, 2},
    {4, at::rend_free_resources, at::free_resources, {}},
    {5, at::rend_begin_frame, at::begin_frame, {}},
    {6, at::rend_end_frame, at::end_frame, {}},
    {7, at::rend_set_lod_threshold, at::set_lod_threshold, {EAX, EBX, ECX}},
    {9, at::rend_draw_object_tree, at::draw_object_tree, {ESI}},
    {10, at::rend_sort_and_draw_list, at::sort_and_draw_list, {}},
    {11, at::rend_draw_list, at::draw_list, {}},
    {12, at::rend_set_camera, at::set_camera, {ESI, EBX}},
    {13, at::rend_rotation_matrix_reversed, at::rotation_matrix_reversed, {EBX, ECX, EDX, EDI}},
    {14, at::rend_rotation_matrix, at::rotation_matrix, {EBX, ECX, EDX, EDI}},
    {15, at::rend_transform_vector, at::transform_vector, {ESI, EBX, EDI}},
    {16, at::rend_project_point, at::project_point, {ESI, EBX, ECX, EDX, EDI}},
    {17, at::rend_draw_object_now, at::draw_object_now, {ESI, EDI}},
    {19, at::rend_set_collision_query, at::set_collision_query, {EAX, EBX, ECX, EDX, EDI}},
    {20, at::rend_collide_sorted_objects, at::collide_sorted_objects, {ESI, EAX, EDX, EBX, ECX, EDI}},
    {21, at::rend_collide_object_array, at::collide_object_array, {ESI, EAX, EDX, EBX, EDI}},
    {22, at::rend_collide_object, at::collide_one_object, {ESI, EBX}},
    {23, at::rend_get_collision_planes, at::get_collision_planes, {EDI}},
    {24, at::rend_project_onto_plane, at::project_onto_plane, {ESI, EBX, EDI}},
    {25, at::rend_look_matrix, at::look_matrix, {EAX, EBX, ECX, EDI}},
    {26, at::rend_normalize_two_vectors, at::normalize_two_vectors, {ESI}},
    {27, at::rend_atan2, at::atan2_angle, {EAX, EBX}},
    {28, at::rend_sin, at::sin_lookup, {EAX}},
    {29, at::rend_cos, at::cos_lookup, {EAX}},
    {30, at::rend_sin_fine, at::sin_fine, {EAX}},
    {31, at::rend_cos_fine, at::cos_fine, {EAX}},
    {32, at::rend_isqrt, at::isqrt, {EAX}, 0, true},
    {33, at::rend_reserved_33, at::reserved_routine_33, {ESI, EAX}},
    {34, at::rend_reserved_34, at::reserved_routine_34, {ESI, EAX}},
    {35, at::rend_reserved_35, at::reserved_routine_35, {ESI, EAX}},
    {36, at::rend_reserved_36, at::reserved_routine_36, {ESI, EAX}},
    {37, at::rend_reserved_37, at::reserved_routine_37, {ESI, EAX}},
    {38, at::rend_reserved_38, at::reserved_routine_38, {ESI, EAX}},
    {39, at::rend_reserved_39, at::reserved_routine_39, {ESI, EAX}},
    {40, at::rend_get_frame_counters, at::get_frame_counters, {EAX, EBX, ECX}},
    {43, at::rend_set_cull_box, at::set_cull_box, {EAX, EBX, ECX, EDX, ESI, EDI}},
    {44, at::rend_set_far_distance, at::set_far_distance, {EAX}},
    {45, at::rend_draw_object_array, at::draw_object_array, {ESI, EAX, EBX}},
    {46, at::rend_flush_deferred_queue, at::flush_deferred_queue, {}},
    {47, at::rend_flush_deferred_queue_2, at::flush_deferred_queue_2, {}},
    {48, at::rend_vector_length, at::vector_length, {EAX, EBX, ECX}},
    {50, at::rend_set_collision_segment, at::set_collision_segment, {ESI, EDI, EAX}},
    {51, at::rend_get_pool_used, at::get_pool_used, {EAX, EBX}},
    {52, at::rend_point_visible, at::point_visible, {EAX, EBX, ECX}},
    {53, at::rend_video_init, at::video_init_tables, {EAX}},
    {54, at::rend_decode_video_frame_b, at::decode_video_frame_b, {ESI, EDI, EAX}},
    {55, at::rend_child_list_count, at::child_list_count, {ESI}},
    {56, at::rend_child_list_push, at::child_list_push, {ESI, EAX}},
    {57, at::rend_child_list_replace, at::child_list_replace, {ESI, EAX, EBX}},
    {58, at::rend_child_list_remove, at::child_list_remove, {ESI, EAX}},
    {62, at::rend_set_depth_mapping_params, at::depth_mapping_params, {EAX, EBX, ECX}},
    {63, at::rend_queue_sprite_additive, at::queue_sprite_additive, {ESI}},
    {64, at::rend_queue_sprite_saturated, at::queue_sprite_saturated, {ESI}},
    {65, at::rend_queue_sprite_keyed, at::queue_sprite_keyed, {ESI}},
    {66, at::rend_find_texture, at::find_texture_by_name, {EAX}, 0, true},
    {84, at::rend_convert_565_to_555, at::convert_565_to_555, {ESI, EDI, ECX}},
    {0, at::rend_decode_video_frame, at::decode_video_frame, {ESI, EDI, EAX}},
};

using EngineEntries = EngineTest;

// Puts the double at the routine's address in the build under test, calls the entry as the game
// would and compares what arrived. The routine's 0x600D has to come back in eax, so an entry may
// not change it on the way out.
TEST_P(EngineEntries, EachEntryHandsItsArgumentsToItsRoutine) {
    for (const EntryCase& c : kEntries) {
        SCOPED_TRACE(c.number);
        seen(ctx) = Seen{};
        seen(ctx).keeps_registers = c.jumps;
        register_function(c.routine[build()], recording_routine);
        uint32_t args[8];
        // Eight different words, so swapped arguments show. Eight is also the most a row uses, six
        // registers and two stack words for entry 3; for the others the surplus does no harm,
        // since under cdecl the caller removes it.
        for (uint32_t i = 0; i < 8; ++i) args[i] = 0xA000 + i;
        uint32_t result =
            call_cdecl(c.entry[build()], {args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]});
        const Seen& s = seen(ctx);
        ASSERT_TRUE(s.called);
        EXPECT_EQ(result, 0x600Du);
        for (size_t i = 0; i < c.regs.size(); ++i) EXPECT_EQ(s.regs[c.regs[i]], args[i]) << "argument " << i + 1;
        for (unsigned k = 0; k < c.stack_words; ++k) EXPECT_EQ(s.stack[k], args[c.regs.size() + k]);
        // A jump leaves the game's own return address for the routine; a call pushes one of the entry's.
        if (c.jumps)
            EXPECT_EQ(s.return_address, 0u);
        else
            EXPECT_NE(s.return_address, 0u);
    }
}

// The word at object + 8 holds the model handle with the hidden mark in bit 31. The handle 5 has
// to survive both calls, as it is needed again once the object is shown. The matrix entry answers
// an address, 0x40 into the object.
TEST_P(EngineEntries, HideAndShowChangeOnlyBit31) {
    uint32_t object = room(0x80);
    put32(object + 8, 0x00000005);
    call_cdecl(at::rend_hide_object[build()], {object});
    EXPECT_EQ(read32(ctx, object + 8), 0x80000005u);
    call_cdecl(at::rend_show_object[build()], {object});
    EXPECT_EQ(read32(ctx, object + 8), 0x00000005u);
    EXPECT_EQ(call_cdecl(at::rend_object_matrix[build()], {object}), object + 0x40);
}

TEST_P(EngineEntries, ModelFieldAndRadiusReadTheRegisteredModel) {
    uint32_t model = room(0x40);
    put32(model + 0x22, 0x1234);
    put32(model + 0x26, 0x777);
    // Handle 7 picks the pointer 4 * 7 = 28 bytes into the table.
    put32(at::handle_table[build()] + 4 * 7, model);
    uint32_t object = room(0x80);
    put32(object + 8, 7);
    EXPECT_EQ(call_cdecl(at::rend_object_model_field[build()], {object}), 0x1234u);
    call_cdecl(at::rend_hide_object[build()], {object});
    // The object now holds 0x80000007, so the entry has to drop bit 31 before it indexes the
    // table. The radius entry below takes the handle itself instead of an object.
    EXPECT_EQ(call_cdecl(at::rend_object_model_field[build()], {object}), 0x1234u);
    EXPECT_EQ(call_cdecl(at::rend_model_radius[build()], {7}), 0x777u);
}

TEST_P(EngineEntries, ResetDrawListsEmptiesBothLists) {
    // The second pass resets lists that are already empty and has to leave the same state: both
    // words of a list point at the start of its pointer array, and the first pointer there at the
    // first item.
    for (int pass = 0; pass < 2; ++pass) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        EXPECT_EQ(read32(ctx, at::draw_list_1[build()]), at::draw_list_1_pointers[build()]);
        EXPECT_EQ(read32(ctx, at::draw_list_1[build()] + 4), at::draw_list_1_pointers[build()]);
        EXPECT_EQ(read32(ctx, at::draw_list_1_pointers[build()]), at::draw_list_1_items[build()]);
        EXPECT_EQ(read32(ctx, at::draw_list_2[build()]), at::draw_list_2_pointers[build()]);
        EXPECT_EQ(read32(ctx, at::draw_list_2[build()] + 4), at::draw_list_2_pointers[build()]);
        EXPECT_EQ(read32(ctx, at::draw_list_2_pointers[build()]), at::draw_list_2_items[build()]);
    }
}

TEST_P(EngineEntries, ErrorReportSwitchesStoreSixteenBits) {
    // The upper half is set beforehand so that a 32-bit store would show: it would leave
    // 0x00000001 instead of 0xFFFF0001.
    put32(at::error_reports_shown[build()], 0xFFFF0000u);
    call_cdecl(at::rend_error_reports_on[build()], {});
    EXPECT_EQ(read32(ctx, at::error_reports_shown[build()]), 0xFFFF0001u);
    call_cdecl(at::rend_error_reports_off[build()], {});
    EXPECT_EQ(read32(ctx, at::error_reports_shown[build()]), 0xFFFF0000u);
    call_cdecl(at::rend_post_init[build()], {});
}

std::vector<uint32_t> compared;
// Answers 0 for equal and 1 for different texts, without an order, and notes each name so that a
// test can tell that no comparison took place. The list outlives a test, hence the clear() where
// it is used.
void recording_strcmp(CpuContext& ctx) {
    compared.push_back(arg(ctx, 0));
    return_cdecl(ctx, read_guest_bytes(ctx, arg(ctx, 0)) == read_guest_bytes(ctx, arg(ctx, 1)) ? 0 : 1);
}

TEST_P(EngineEntries, FindResourceGivesTheFirstMatchAndSkipsAnEmptyTable) {
    compared.clear();
    register_function(0x7E000200, recording_strcmp);
    // The engine reaches its string comparison through word 12 of the service slots, so the double
    // goes there as a function address.
    put32(at::service_slots[build()] + 4 * 12, 0x7E000200);
    uint32_t table = room(6 * 4);
    const char* names[] = {"hull", "mast", "hull", "keel"};
    // A record is 6 bytes with the name's address at offset 2, so the second address is at 6 + 2 =
    // 8, off any 4-byte boundary.
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, table + 6 * i + 2, text(names[i]));
    put32(at::resource_table[build()], table);
    put32(at::resource_count[build()], 0);
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("hull")}), 0xFFFFFFFFu);
    EXPECT_TRUE(compared.empty());
    put32(at::resource_count[build()], 4);
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("keel")}), 3u);
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("hull")}), 0u);
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("sail")}), 0xFFFFFFFFu);
    // The count is signed: -2 means no records, where an unsigned reading would find hull at
    // record 0.
    put32(at::resource_count[build()], uint32_t(-2));
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("hull")}), 0xFFFFFFFFu);
}

// Records are 32 bytes with the name at 0x13, so rock is record 1, and that index is what the
// selecting routine gets in eax. An unknown name gives a negative answer without reaching that
// routine, and the current texture stays 9.
TEST_P(EngineEntries, UseTextureSelectsANamedTextureOnly) {
    register_function(at::select_texture[build()], recording_routine);
    put32(at::texture_count[build()], 2);
    put_cstr(at::texture_records[build()] + 0x13, "grass");
    put_cstr(at::texture_records[build()] + 32 + 0x13, "rock");
    put32(at::current_texture[build()], 9);
    seen(ctx) = Seen{};
    EXPECT_LT(static_cast<int32_t>(call_cdecl(at::rend_use_texture[build()], {text("sand")})), 0);
    EXPECT_FALSE(seen(ctx).called);
    EXPECT_EQ(read32(ctx, at::current_texture[build()]), 9u);
    call_cdecl(at::rend_use_texture[build()], {text("rock")});
    EXPECT_TRUE(seen(ctx).called);
    EXPECT_EQ(seen(ctx).regs[EAX], 1u);
    EXPECT_EQ(call_cdecl(at::rend_find_texture[build()], {text("grass")}), 0u);
}

// Runs the TEST_P tests above for both builds; build() picks the address of the build at hand from
// each BuildAddress.
RECOMP_BOTH_BUILDS(EngineEntries);

// The software build's exports that answer the display entries.
using SoftwareExports = EngineTest;
// A plain TEST_F, as these addresses belong to one build. The two calls without an expectation
// only have to return.
TEST_F(SoftwareExports, AnswerTheirConstants) {
    EXPECT_EQ(call_cdecl(0x160024bc, {1, 2}), 0u);
    call_cdecl(0x160024c0, {1});
    call_cdecl(0x160024e8, {});
    EXPECT_EQ(call_cdecl(0x16002510, {}), 100u);
}

}  // namespace
}  // namespace recomp::test
