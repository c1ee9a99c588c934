// The engine's model command streams in either build, over a model file: draw_object_list draws an object of
// handle 1 whose model is the file's first bytes, the file's further 256-byte pieces being the models of handles
// 2 to 16 that its streams may switch to. The command table holds every command handler of the front end and the
// geometry (its order is this target's); the primitives the streams reach are a stand-in that draws nothing, as
// the back ends are not this target's. The model file is a guarded guest block, so a handler that writes into
// the file's bytes past their end stops the run.
//
// Two things of the game's own design are bounded here, not in the engine: a stream that switches back into
// itself loops for ever (the target ends it after a number of commands), and an opcode that is no multiple of 4
// or lies past the table jumps wherever the engine's data leads (the target ends the stream before such a
// command: each handler's wrapper looks at the command its stream goes on with).
//
// Input: a byte of choices (bit 0 the build, bits 1 and 2 the clip flags, bit 3 the camera matrix in force), then
// the model file.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/dispatch.h"
#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "engine/startup/engine_image.h"
#include "host/mod/guest_heap.h"
#include "host/mod/host_state.h"
#include "support.h"
#include "support/pe_builder.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;

// Every handler of the command table, in this target's order: opcode 4k runs handler k.
const BuildAddress* const kHandlers[] = {
    &at::cmd_matrix_none,         &at::cmd_matrix_object,
    &at::cmd_matrix_facing_a,     &at::cmd_matrix_facing_b,
    &at::cmd_matrix_param_angle,  &at::cmd_matrix_param_angles_reversed,
    &at::cmd_matrix_param_angles, &at::cmd_matrix_camera,
    &at::cmd_matrix_object_camera, &at::cmd_matrix_facing_a_alt,
    &at::cmd_matrix_facing_b_alt, &at::cmd_matrix_camera_param_roll,
    &at::cmd_matrix_param_composite_reversed, &at::cmd_matrix_param_composite,
    &at::cmd_collision_normals,   &at::cmd_collision_vertices,
    &at::cmd_sub_object,          &at::cmd_next_primitive_table,
    &at::cmd_switch_model,        &at::cmd_render_mode_by_distance,
    &at::cmd_render_mode_uncovered, &at::cmd_render_mode_no_span_buffer,
    &at::cmd_lod_model_0,         &at::cmd_lod_model_1,
    &at::cmd_lod_model_2,         &at::cmd_lod_model_3,
    &at::cmd_lod_primitives_0,    &at::cmd_lod_primitives_1,
    &at::cmd_lod_primitives_2,    &at::cmd_lod_primitives_3,
    &at::cmd_push_sub_object,     &at::cmd_pop_sub_object,
    &at::cmd_plane_normals,       &at::cmd_vertex_intensities,
    &at::cmd_envmap_coords,       &at::cmd_vertices,
    &at::cmd_draw_bsp_model,
};
constexpr uint32_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];
constexpr uint32_t kTableEntries = 40;  // the command table's room, up to the clip table sets

// The command table's entries lead to counting wrappers, each of which runs its handler in place (the handler
// finds the stream's resume word where it expects it).
constexpr uint32_t kWrappers = 0x7D000000;
// The primitive table sets: a region of one byte repeated, so that every entry read in it, at any offset, is the
// primitive stand-in's address.
constexpr uint32_t kPrimitiveRegion = 0x7C000000, kPrimitiveRegionSize = 0x120000;
constexpr uint32_t kPrimitiveStandIn = 0x7C7C7C7C;
// The objects drawn: the item, its slot and the object record; the end of a stream for a runaway one.
constexpr uint32_t kItem = 0x10000, kSlot = 0x10040, kObject = 0x10100, kEndedStream = 0x10200, kMatrix = 0x10300;
constexpr uint32_t kModelPiece = 256, kModelHandles = 16;
constexpr uint32_t kCommandBudget = 2000;
constexpr uint32_t kGuestStackTop = 0x0ff000;
constexpr uint32_t kEngineImageSize = 0xB0000, kFrameAreaOffset = 0xa8000;

EngineBuild g_build = EngineBuild::software;
uint32_t g_commands = 0;
GuestFn g_handlers[kTableEntries][2];

// An opcode of the table: a multiple of 4 below its room, or a negative one (the end).
bool opcode_in_table(int16_t opcode) { return opcode < 0 || (opcode % 4 == 0 && opcode < 4 * int16_t{kTableEntries}); }

template <uint32_t k>
void counted_handler(CpuContext& ctx) {
    // Past the budget the stream resumes at a command that ends it.
    if (++g_commands > kCommandBudget) {
        write32(ctx, ctx.esp + 4, kEndedStream - 4);
        return return_cdecl_void(ctx);
    }
    g_handlers[k][static_cast<int>(g_build)](ctx);
    // The handler has returned: the resume word is on top of the stack, and the next command 4 bytes on from it.
    if (!opcode_in_table(read_i16(ctx, read32(ctx, ctx.esp) + 4))) write32(ctx, ctx.esp, kEndedStream - 4);
}

template <uint32_t... k>
void register_wrappers(CpuContext& ctx, std::integer_sequence<uint32_t, k...>) {
    ((ctx.guest_functions.insert(kWrappers + 0x10 * k, counted_handler<k>)), ...);
}

void primitive_stand_in(CpuContext& ctx) { return_cdecl_void(ctx); }

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static bool ready = false;
    if (ready) return ctx;
    ready = true;
    ctx.mem = memory.base();
    install_guest_functions(ctx, registered_guest_functions());
    ctx.host = std::make_unique<HostState>();
    guest_heap_guard(ctx);
    register_wrappers(ctx, std::make_integer_sequence<uint32_t, kTableEntries>());
    ctx.guest_functions.insert(kPrimitiveStandIn, primitive_stand_in);
    fill_guest(ctx, kPrimitiveRegion, 0x7C, kPrimitiveRegionSize);
    write16(ctx, kEndedStream, 0xFFFF);
    const double pi = std::acos(-1.0);
    for (EngineBuild b : kEngineBuilds) {
        for (uint32_t k = 0; k < kTableEntries; ++k) {
            const BuildAddress& handler = k < kHandlerCount ? *kHandlers[k] : at::empty_table_routine;
            g_handlers[k][static_cast<int>(b)] = ctx.guest_functions.find(handler[b]);
            FUZZ_CHECK(g_handlers[k][static_cast<int>(b)] != nullptr);
            write32(ctx, at::command_table[b] + 4 * k, kWrappers + 0x10 * k);
        }
        for (uint32_t i = 0; i < 4; ++i) write32(ctx, at::clip_table_sets[b] + 4 * i, kPrimitiveRegion + 0x100 * i);
        // The geometry's data with the tests' values: true sine and arctangent tables, the float scale, the light.
        for (uint32_t k = 0; k < 5120; ++k)
            write16(ctx, at::sine_table[b] + 2 * k,
                    static_cast<uint16_t>(static_cast<int16_t>(std::lround(16384.0 * std::sin(2 * pi * k / 4096.0)))));
        for (uint32_t k = 0; k <= 1024; ++k)
            write16(ctx, at::arctangent_table[b] + 2 * k,
                    static_cast<uint16_t>(std::lround(std::atan(k / 1024.0) * 4096.0 / (2 * pi))));
        write_f32(ctx, at::matrix_float_scale[b], 1.0f / 16384.0f);
        write32(ctx, at::light_direction[b] + 4, 0x4000);
        write_f64(ctx, at::edge_factor_scale[b], 65536.0);
        write_f64(ctx, at::projection_scale[b], 1000.0);
        write_f32(ctx, at::screen_offset[b], 0.5f);
        write32(ctx, at::projection_distance[b], 0x3f800000);  // 1.0 as an i32 bit pattern
        for (uint32_t t = 0; t < 4; ++t)
            for (uint32_t i = 0; i < 4; ++i)
                write32(ctx, at::lod_thresholds[b] + 16 * t + 4 * i, 1000u * (i + 1) * (t + 1));
        // The image's headers as the loader places them, and the sub-object frames' start in its data, read as
        // the placing of the image reads it.
        const std::vector<uint8_t> headers = recomp::test::writable_module_headers(at::image_base[b], kEngineImageSize);
        copy_to_guest(ctx, at::image_base[b], headers.data(), static_cast<uint32_t>(headers.size()));
        write32(ctx, at::sub_object_stack_top[b], at::image_base[b] + kFrameAreaOffset);
        engine::read_sub_object_frame_area(ctx, b);
    }
    return ctx;
}

// A model of our own making: radius, the alternate and main streams' commands, and out-of-line data.
struct Command {
    int16_t opcode;
    uint32_t operand;
};
std::vector<uint8_t> model(int32_t radius, const std::vector<Command>& stream, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> m(0x32, 0);
    std::memcpy(m.data(), &radius, 4);
    for (const Command& c : stream) {
        m.push_back(static_cast<uint8_t>(c.opcode));
        m.push_back(static_cast<uint8_t>(c.opcode >> 8));
        for (int i = 0; i < 4; ++i) m.push_back(static_cast<uint8_t>(c.operand >> (8 * i)));
    }
    m.push_back(0xFF);
    m.push_back(0xFF);
    m.insert(m.end(), data.begin(), data.end());
    m.resize((m.size() + kModelPiece - 1) / kModelPiece * kModelPiece, 0);
    return m;
}

int16_t op(const BuildAddress& handler) {
    for (uint32_t k = 0; k < kHandlerCount; ++k)
        if (kHandlers[k] == &handler) return static_cast<int16_t>(4 * k);
    return -1;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void make_seeds(const std::filesystem::path& folder) {
    // A block command's operand is relative to its own address: data at offset `at` of the model, for command i.
    auto rel = [](uint32_t i, uint32_t at) { return at - (0x34 + 6 * i); };
    // Vertices, normals, intensities and a BSP tree of one leaf behind a stream of five commands and the end.
    std::vector<uint8_t> data;
    const uint32_t data_at = 0x32 + 6 * 6 + 2;
    const uint32_t vertices_at = data_at;
    put16(data, 3);
    for (int32_t v : {100, 2000, 30, -100, 2500, 40, 0, 3000, -50}) put32(data, static_cast<uint32_t>(v));
    const uint32_t normals_at = data_at + static_cast<uint32_t>(data.size());
    put16(data, 1);
    for (int16_t v : {0, 0x4000, 0}) put16(data, static_cast<uint16_t>(v));
    const uint32_t intensities_at = data_at + static_cast<uint32_t>(data.size());
    put16(data, 1);
    for (int16_t v : {0, 0x4000, 0}) put16(data, static_cast<uint16_t>(v));
    const uint32_t bsp_at = data_at + static_cast<uint32_t>(data.size());
    put16(data, 1);               // a leaf of one polygon
    put16(data, 4);               // its kind: the primitive entry at +4
    put16(data, 0);               // no normal: always drawn
    put32(data, 0);
    put16(data, 16);              // its length
    put16(data, 0);
    put32(data, 0);
    std::vector<uint8_t> first = model(500, {{op(at::cmd_matrix_object), 0},
                                             {op(at::cmd_vertices), rel(1, vertices_at)},
                                             {op(at::cmd_plane_normals), rel(2, normals_at)},
                                             {op(at::cmd_vertex_intensities), rel(3, intensities_at)},
                                             {op(at::cmd_draw_bsp_model), rel(4, bsp_at)},
                                             {op(at::cmd_next_primitive_table), 0}},
                                       data);
    // Sub-objects and a switch to the second piece's model (handle 2), which ends.
    std::vector<uint8_t> sub_data;
    const uint32_t sub_at = 0x32 + 6 * 4 + 2;
    for (uint32_t v : {10u, 20u, 30u, 0u, 0u, 0u}) put32(sub_data, v);
    std::vector<uint8_t> second = model(100000, {{op(at::cmd_push_sub_object), rel(0, sub_at)},
                                                 {op(at::cmd_sub_object), 0},
                                                 {op(at::cmd_pop_sub_object), 0},
                                                 {op(at::cmd_switch_model), 2}},
                                       sub_data);
    std::vector<uint8_t> ending = model(10, {{op(at::cmd_matrix_camera), 0}}, {});
    std::vector<uint8_t> lod = model(30000, {{op(at::cmd_lod_primitives_1), 0}, {op(at::cmd_lod_model_0), 6}},
                                     {2, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    struct Seed {
        const char* name;
        uint8_t choice;
        std::vector<std::vector<uint8_t>> models;
    };
    for (const Seed& s : {Seed{"blocks_software", 0x00, {first}}, Seed{"blocks_glide_camera", 0x09, {first}},
                          Seed{"sub_objects_switch", 0x02, {second, ending}},
                          Seed{"lod_glide", 0x05, {lod, ending, ending}},
                          Seed{"switch_to_itself", 0x00, {model(1, {{op(at::cmd_switch_model), 1}}, {})}}}) {
        std::vector<uint8_t> input = {s.choice};
        for (const auto& m : s.models) input.insert(input.end(), m.begin(), m.end());
        fuzz::write_file(folder / s.name, input.data(), input.size());
    }
}
FUZZ_SEEDS(make_seeds);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000) return 0;
    CpuContext& ctx = game();
    const uint32_t top = fuzz::begin_input(ctx);
    const EngineBuild build = (data[0] & 1) != 0 ? EngineBuild::glide : EngineBuild::software;
    const uint8_t clip = (data[0] >> 1) & 3;
    const bool camera = (data[0] & 8) != 0;
    const uint32_t length = static_cast<uint32_t>(size - 1);
    const size_t held = guest_heap_held_blocks(ctx);
    const uint32_t file = guest_alloc(ctx, length);
    copy_to_guest(ctx, file, data + 1, length);

    // The models by handle, the object and its item, and the draw's state as a frame starts it.
    fill_guest(ctx, at::handle_table[build], 0, 4 * (kModelHandles + 1));
    for (uint32_t h = 1; h <= kModelHandles && kModelPiece * (h - 1) < length; ++h)
        write32(ctx, at::handle_table[build] + 4 * h, file + kModelPiece * (h - 1));
    fill_guest(ctx, kObject, 0, 0x80);
    write32(ctx, kObject + 8, 1);
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, kItem + 4 * i, 1000 * (i + 1));
    write32(ctx, kItem + 0x0c, kObject);
    write8(ctx, kItem + 0x10, clip);
    write32(ctx, kSlot, kItem);
    write32(ctx, at::sub_object_stack_top[build], engine::sub_object_frame_area(ctx, build));
    for (const BuildAddress* base : {&at::vertex_base, &at::normal_base, &at::intensity_base})
        write32(ctx, (*base)[build], 0);
    // The matrix in force: the camera's, or one of the target's, turned a little about each axis.
    const int32_t turned[9] = {0x3f00, 0x0400, -0x0200, -0x0400, 0x3f00, 0x0300, 0x0200, -0x0300, 0x3f00};
    for (uint32_t i = 0; i < 9; ++i) {
        write32(ctx, kMatrix + 4 * i, static_cast<uint32_t>(turned[i]));
        write32(ctx, at::view_camera_matrix[build] + 4 * i, static_cast<uint32_t>(turned[8 - i]));
    }
    write32(ctx, at::current_matrix[build], camera ? at::view_camera_matrix[build] : kMatrix);
    g_build = build;
    g_commands = 0;

    // A main stream that begins with an opcode past the table draws nothing here.
    if (length >= 0x34 && opcode_in_table(read_i16(ctx, file + 0x32))) {
        ctx.esp = kGuestStackTop;
        ctx.eax = kSlot;
        ctx.ebx = kSlot + 4;
        push32(ctx, 0x7F8FFFF0u);
        call_indirect(ctx, at::draw_object_list[build]);
        FUZZ_CHECK(ctx.esp == kGuestStackTop);
    }
    guest_free(ctx, file);
    FUZZ_CHECK(guest_heap_held_blocks(ctx) == held);
    fuzz::end_input(ctx, top);
    return 0;
}
