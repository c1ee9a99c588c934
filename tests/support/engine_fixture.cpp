/*
 * Builds a guest process in which the engines' start-up code can run, with the same set of data
 * laid down for each build in kEngineBuilds. Kernel file calls go to host import functions, while
 * error reports and texture loads go to doubles that write to an EngineTestLog kept in the CPU
 * context. Tests then take guest memory through text, room and make_config, which share one
 * scratch pointer that only moves forward. The constructor does not lay down the geometry tables;
 * put_engine_geometry_data is a separate step.
 */
#include "support/engine_fixture.h"

#include <cmath>
#include <cstdio>

#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "engine/startup/engine_image.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"
#include "oskval/service_library/oskval_layout.h"
#include "support/game_fixture_span_fill.h"
#include "support/pe_builder.h"

namespace recomp::test {
namespace {

namespace at = ::engine::at;

// The order matters: entry n goes into service slot n of each build, and the constructor's loop
// counts to 14, the length of this list.
constexpr uint32_t kServices[] = {0x14001180, 0x14001190, 0x14001060, 0x14001050, 0x14001000, 0x14001160, 0x14001070,
                                  0x140010b0, 0x14001030, 0x14001290, 0x140011b0, 0x14001250, 0x140011f0, 0x14001220};

// Every message text of the engines' start-up.
constexpr BuildAddress kMessageTexts[] = {at::handle_taken_text,
                                          at::name_buffer_failed_text,
                                          at::resource_table_failed_text,
                                          at::model_file_failed_text,
                                          at::index_open_failed_text,
                                          at::count_read_length_failed_text,
                                          at::name_length_failed_text,
                                          at::name_length_failed_tail,
                                          at::count_read_name_failed_text,
                                          at::count_read_tail_failed_text,
                                          at::resource_count_failed_text,
                                          at::load_read_length_failed_text,
                                          at::load_read_name_failed_text,
                                          at::load_read_byte_failed_text,
                                          at::load_read_offset_failed_text,
                                          at::name_block_failed_text,
                                          at::sine_failed_text,
                                          at::arctangent_failed_text,
                                          at::slot_count_failed_text,
                                          at::slot_table_failed_text,
                                          at::directory_open_failed_text,
                                          at::directory_magic_failed_text,
                                          at::directory_count_failed_text,
                                          at::directory_read_failed_text};

void first_report(CpuContext& ctx) {
    // Keeps the raw bytes of the message, so a test can compare them with message_text and the
    // suffix.
    ctx.host_state().group<EngineTestLog>().shown.push_back(read_guest_bytes(ctx, arg(ctx, 0)));
    // Removes three arguments as a stdcall function does and answers 0x55, a value a test can
    // recognise.
    return_stdcall(ctx, 3, 0x55);
}
void second_report(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }

void texture_loader(CpuContext& ctx) {
    EngineTestLog& log = ctx.host_state().group<EngineTestLog>();
    // Records the three arguments before answering, so a load is logged even when loader_result is
    // set to stand for a failure.
    log.loads.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)});
    return_cdecl(ctx, log.loader_result);
}

}  // namespace

void put_engine_geometry_data(CpuContext& ctx) {
    const double pi = std::acos(-1.0);
    for (EngineBuild b : kEngineBuilds) {
        // A full turn is 4096 entries and 1.0 is stored as 16384: entry 1024 holds 16384 and entry
        // 3072 holds -16384, written as 0xC000. The 1024 entries past the full turn repeat the
        // first quarter, so a cosine can be read as the sine 1024 entries further on without
        // wrapping.
        for (uint32_t k = 0; k < 5120; ++k)
            write16(ctx, at::sine_table[b] + 2 * k,
                    static_cast<uint16_t>(static_cast<int16_t>(std::lround(16384.0 * std::sin(2 * pi * k / 4096.0)))));
        // The index is a ratio from 0 to 1 in steps of 1/1024, both ends included, which makes
        // 1025 entries. The last one is an eighth of a turn, 512.
        for (uint32_t k = 0; k <= 1024; ++k)
            write16(ctx, at::arctangent_table[b] + 2 * k,
                    static_cast<uint16_t>(std::lround(std::atan(k / 1024.0) * 4096.0 / (2 * pi))));
        write_f32(ctx, at::matrix_float_scale[b], kEngineMatrixFloatScale);
        for (uint32_t i = 0; i < 3; ++i)
            write32(ctx, at::light_direction[b] + 4 * i, static_cast<uint32_t>(static_cast<int32_t>(kEngineLightDirection[i])));
        write32(ctx, at::env_coord_base[b], 0);
    }
}

// The address is part of the text, so each message differs and a report shows which one the engine
// picked. For 0x14005000 the text is "failure 14005000: ".
std::string EngineTest::message_text(uint32_t address) {
    char text[32];
    std::snprintf(text, sizeof text, "failure %08x: ", address);
    return text;
}

void put_engine_image_headers(CpuContext& ctx, EngineBuild build) {
    const std::vector<uint8_t> headers = writable_module_headers(at::image_base[build], kEngineImageSize);
    copy_to_guest(ctx, at::image_base[build], headers.data(), static_cast<uint32_t>(headers.size()));
}

EngineTest::EngineTest() {
    install_guest_functions(ctx, registered_guest_functions());
    fs_block = guest_alloc(ctx, 0x100);
    ctx.fs_base = fs_block;
    // The word at fs:[0] is the head of the Win32 exception handler chain, and 0xFFFFFFFF marks
    // its end, so guest code that links in a handler starts from an empty chain.
    write_fs32(ctx, 0, 0xFFFFFFFFu);

    for (EngineBuild b : kEngineBuilds) {
        for (uint32_t n = 0; n < 14; ++n) put32(at::service_slots[b] + 4 * n, kServices[n]);
        for (const BuildAddress& t : kMessageTexts) put_cstr(t[b], message_text(t[b]));
        put_cstr(at::path_part_text[b], "");
        put_cstr(at::file_failure_suffix[b], kSuffix);
        put_cstr(at::model_file_name[b], kModelFile);
        put_cstr(at::index_file_name[b], kIndexFile);
        put_cstr(at::sine_file_name[b], kSineFile);
        put_cstr(at::arctangent_file_name[b], kArctangentFile);
        put_cstr(at::texture_directory_name[b], kDirectoryFile);
        write16(ctx, at::error_reports_shown[b], 1);
        put32(at::texture_slot_size[b], 0x20000);
        put_engine_image_headers(ctx, b);
        put32(at::sub_object_stack_top[b], kSubObjectFrameArea[b]);
        // This call gets only the context and the build, so the stack top must already be in guest
        // memory when it runs.
        engine::read_sub_object_frame_area(ctx, b);
    }
    const std::pair<uint32_t, const char*> kernel[] = {{oskval::kCloseHandleSlot, "CloseHandle"},
                                                       {oskval::kReadFileSlot, "ReadFile"},
                                                       {oskval::kGetFileInformationSlot, "GetFileInformationByHandle"},
                                                       {oskval::kCreateFileSlot, "CreateFileA"},
                                                       {oskval::kSetFilePointerSlot, "SetFilePointer"}};
    // Each slot receives the guest address of a service that wraps the host's import, so guest
    // calls through these slots work on files and are not just recorded.
    for (const auto& [slot, name] : kernel) put32(slot, add_service(name, resolve_host_import("kernel32.dll", name)));
    register_function(0x7E000000, first_report);
    register_function(0x7E000010, second_report);
    // The slot holds only an address; the registration above is what connects that address to the
    // host function, so both are needed.
    put32(oskval::kFirstReportSlot, 0x7E000000);
    put32(oskval::kSecondReportSlot, 0x7E000010);
    // No import slot leads here. The engine gets this address from the configuration block that
    // make_config fills in.
    register_function(kLoaderDouble, texture_loader);
    put_span_tail_tables(ctx);
}

EngineTestLog& EngineTest::log() { return ctx.host_state().group<EngineTestLog>(); }

uint32_t EngineTest::text(std::string_view bytes) {
    uint32_t at = scratch_;
    put_cstr(at, bytes);
    // Moves on by a multiple of 8 that leaves room for the terminator and at least 8 spare bytes:
    // a text of 5 bytes takes 16.
    scratch_ += static_cast<uint32_t>(bytes.size() + 16) & ~7u;
    return at;
}

// Hands out memory without clearing it, and nothing is given back during a test. A size of 0 still
// moves on by 8, so two calls never return the same address.
uint32_t EngineTest::room(uint32_t size) {
    uint32_t at = scratch_;
    scratch_ += (size + 15) & ~7u;
    return at;
}

uint32_t EngineTest::make_config(const std::string& resource_dir, const std::string& math_dir,
                                 const std::string& texture_dir, int32_t slots, uint32_t texture_memory) {
    uint32_t config = room(0x324);
    // room does not clear its memory, so this makes every field not set below zero.
    fill_guest(ctx, config, 0, 0x324);
    put32(config + 0x000, 16);
    put32(config + 0x004, static_cast<uint32_t>(slots));
    put32(config + 0x008, texture_memory);
    // Each of the three path fields is 0x104 = 260 bytes long. The prefix takes 8 characters and
    // the terminator one, so a folder name of more than 251 characters would run into the next
    // field.
    put_cstr(config + 0x014, "C:\\GAME\\" + resource_dir);
    put_cstr(config + 0x118, "C:\\GAME\\" + math_dir);
    put_cstr(config + 0x21c, "C:\\GAME\\" + texture_dir);
    put32(config + 0x320, kLoaderDouble);
    return config;
}

}  // namespace recomp::test
