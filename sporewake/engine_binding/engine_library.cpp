// Loading the chosen engine build, binding its 86 entries by export number, and the three blocks the engine
// works in for the whole run; and giving all of it back at shutdown.
#include "cpu/processor.h"
#include "cpu/registration.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "sporewake/engine_binding/engine_guard.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kUnbindScopeTable = 0x4b1020, kUnbindFilterText = 0x4bfbd8;
constexpr uint32_t kSpanPoolTag = 0x4bf09c, kTextureScratchTag = 0x4bf070, kTextureMemoryTag = 0x4bf050;

struct Block {
    uint32_t handle_global, size, tag, report_line;
};
constexpr Block kBlocks[] = {
    {kSpanPoolHandle, kSpanPoolSize, kSpanPoolTag, 463},
    {kTextureScratchHandle, kTextureScratchSize, kTextureScratchTag, 473},
    {kTextureMemoryHandle, kTextureMemorySize, kTextureMemoryTag, 483},
};

uint32_t free_library(CpuContext& ctx, uint32_t library, uint32_t return_to) {
    return call_stdcall_at(ctx, import_target(ctx, kFreeLibrarySlot), return_to, {library});
}

}  // namespace

// int bind_engine_library(const char* name): 1 when all 86 entries are bound and the three blocks taken, else 0.
GUEST_FUNCTION(0x401000, bind_engine_library) {
    uint32_t name = arg(ctx, 0);
    write32(ctx, kFrameFlag, 0);
    write32(ctx, kEngineOpen, 0);
    write32(ctx, kProjectionDivisor, 0);
    uint32_t library = call_stdcall_at(ctx, import_target(ctx, kLoadLibrarySlot), here, {name});
    write32(ctx, kEngineLibrary, library);
    if (library == 0) {
        debug_report(ctx, here, 340);
        return_cdecl(ctx, 0);
        return;
    }
    for (uint32_t n = 1; n <= kEntryCount; ++n) {
        uint32_t number = call_cdecl_at(ctx, import_target(ctx, kAtoiSlot), here, {entry_number_text(n)});
        uint32_t address =
            call_stdcall_at(ctx, import_target(ctx, kGetProcAddressSlot), here, {read32(ctx, kEngineLibrary), number});
        write32(ctx, entry_slot(n), address);
        if (address == 0) {
            if (read32(ctx, kEngineLibrary) != 0) free_library(ctx, read32(ctx, kEngineLibrary), here);
            debug_report(ctx, here, 369 + n);
            return_cdecl(ctx, 0);
            return;
        }
    }
    for (const Block& block : kBlocks) {
        if (call_cdecl_at(ctx, kTrackedAlloc, here, {block.handle_global, block.size, block.tag}) == 0) {
            debug_report(ctx, here, block.report_line);
            return_cdecl(ctx, 0);
            return;
        }
    }
    write32(ctx, kTextureMemoryBlock, read32(ctx, tracked_block(read32(ctx, kTextureMemoryHandle))));
    return_cdecl(ctx, 1);
}

// Two table entries that begin inside an instruction of bind_engine_library; nothing calls them.
GUEST_FUNCTION(0x40200f, bind_engine_library_inner_a) {
    untranslated_instruction(ctx, here, "an instruction inside bind_engine_library");
}
GUEST_FUNCTION(0x402018, bind_engine_library_inner_b) {
    untranslated_instruction(ctx, here, "an instruction inside bind_engine_library");
}

// void unbind_engine_library(void): the library, then the texture memory, the work pool and the scratch block,
// and the engine's resources when a start-up is still in force. The globals keep their stale values.
GUEST_FUNCTION(0x402bb0, unbind_engine_library) {
    uint32_t library = read32(ctx, kEngineLibrary);
    if (library != 0) free_library(ctx, library, here);
    const std::pair<uint32_t, uint32_t> frees[] = {
        {kTextureMemoryHandle, 518}, {kSpanPoolHandle, 524}, {kTextureScratchHandle, 530}};
    for (const auto& [handle, line] : frees)
        if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, handle)}) == 0) debug_report(ctx, here, line);
    SehGuard guard(ctx, kUnbindScopeTable, 0);
    guard.enter_try();
    if (read32(ctx, kEngineOpen) != 0) call_entry(ctx, kRendFreeResources, here);
    guard.leave_try();
    guard.close();
    return_cdecl_void(ctx);
}

// The filter of unbind_engine_library's guard, and its handler, which resumes at the routine's exit.
GUEST_FUNCTION(0x402c7b, unbind_engine_library_filter) { guard_filter(ctx, kUnbindFilterText, here); }
GUEST_FUNCTION(0x402c8e, unbind_engine_library_handler) {
    resume_after_guard(ctx);
    close_guard_frame(ctx);
    return_cdecl_void(ctx);
}

}  // namespace sporewake
