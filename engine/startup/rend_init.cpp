// The engine's start-up from the game's EngineConfig record, the model handle table, and the shut-down that
// gives back what the start-up allocated.
#include "cpu/registration.h"
#include "engine/startup/engine_layout.h"
#include "engine/startup/engine_services.h"
#include "engine/startup/start_state.h"

namespace engine {

using namespace recomp;

namespace {

// A start-up step answers failure when the low 16 bits of its EAX are 0.
bool step_ok(const CpuContext& ctx) { return low16(ctx.eax) != 0; }

bool run_step(CpuContext& ctx, uint32_t routine, uint32_t config, uint32_t return_to) {
    ctx.eax = config;
    call(ctx, routine, return_to);
    return step_ok(ctx);
}

template <EngineBuild build>
void register_handle(CpuContext& ctx, uint32_t here) {
    KeptGeneralRegisters kept(ctx);
    uint32_t address = ctx.eax, handle = ctx.edx;
    uint32_t slot = at::handle_table[build] + 4 * handle;
    if (read32(ctx, slot) != 0) report_failure(ctx, build, here, at::handle_taken_text[build]);
    write32(ctx, slot, address);
    return_cdecl_void(ctx);
}

}  // namespace

// Entry 1, EngineInitStatus rend_init(EngineConfig* config): the entry and its body, which has no table entry
// of its own. EBX, ECX, EDX, ESI and EDI come back as they were.
ENGINE_FUNCTION(rend_init) {
    uint32_t config = arg(ctx, 0);
    KeptGeneralRegisters kept(ctx);
    uint32_t status = kInitOk;
    if (build == EngineBuild::glide) {
        call(ctx, at::hw_open_board[build], here);
        if (!step_ok(ctx)) status = kInitNoBoard;
    }
    if (status == kInitOk && !run_step(ctx, at::load_math_tables[build], config, here)) status = kInitMathTables;
    if (status == kInitOk && !run_step(ctx, at::load_resource_database[build], config, here)) status = kInitResources;
    if (status == kInitOk) {
        write32(ctx, at::texture_loader_address[build], read32(ctx, config + kConfigTextureLoader));
        write32(ctx, at::texture_memory_base[build], read32(ctx, config + kConfigTextureMemory));
        if (!run_step(ctx, at::init_texture_cache[build], config, here) ||
            !run_step(ctx, at::load_texture_directory[build], config, here))
            status = kInitTextures;
    }
    if (status == kInitOk) {
        write32(ctx, at::engine_bits_per_pixel[build], read32(ctx, config + kConfigBitsPerPixel));
        call(ctx, at::finish_startup[build], here);
    }
    last_start_failed(ctx, build) = status != kInitOk;
    return_cdecl(ctx, status);
}

// The back end's start-up tables, the x87 control words and the far limit; all general registers kept.
ENGINE_FUNCTION(finish_startup) {
    KeptGeneralRegisters kept(ctx);
    uint32_t eax = ctx.eax;
    call(ctx, at::startup_tables_a[build], here);
    call(ctx, at::startup_tables_b[build], here);
    call(ctx, at::init_fpu_control_words[build], here);
    ctx.eax = 0x7fffffff;
    call(ctx, at::set_far_distance[build], here);
    ctx.eax = eax;
    return_cdecl_void(ctx);
}

// The caller's word is the x87 word after re-initialisation (0x037f); the rendering word keeps its exception
// masks and bit 6 and asks for single precision and rounding toward zero (0x0c7f). EAX kept.
ENGINE_FUNCTION(init_fpu_control_words) {
    fpu_init(ctx);
    uint16_t caller = ctx.fpu_control;
    write16(ctx, at::fpu_caller_word[build], caller);
    write16(ctx, at::fpu_render_word[build], static_cast<uint16_t>((caller & 0xf0c0) | 0x0c3f));
    return_cdecl_void(ctx);
}

// register_object_handle (EAX = model address, EDX = handle): a taken handle is reported and overwritten.
ENGINE_FUNCTION(register_object_handle) { register_handle<build>(ctx, here); }
// The decoding that begins in the filler bytes before it and runs into its body.
ENGINE_FUNCTION(register_object_handle_filler) { register_handle<build>(ctx, here); }

// int free_resources(void): the resource names and table, the texture slot array and the model file; 0.
ENGINE_FUNCTION(free_resources) {
    KeptGeneralRegisters kept(ctx);
    uint32_t table = read32(ctx, at::resource_table[build]);
    if (table != 0) {
        for (uint32_t i = 0; i < kResourceSlots; ++i) {
            uint32_t name = table + kResourceEntrySize * i + kResourceName;
            if (read32(ctx, name) == 0) continue;
            service(ctx, build, Service::free, here, {read32(ctx, name)});
            write32(ctx, name, 0);
        }
        service(ctx, build, Service::free, here, {table});
        write32(ctx, at::resource_table[build], 0);
    }
    for (uint32_t global : {at::texture_slot_table[build], at::model_data[build]}) {
        uint32_t block = read32(ctx, global);
        if (block == 0) continue;
        service(ctx, build, Service::free, here, {block});
        write32(ctx, global, 0);
    }
    return_cdecl(ctx, 0);
}

}  // namespace engine
