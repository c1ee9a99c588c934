// The tools library's entry: its C start-up code (initialisers on attach, the exit list on detach), its DllMain,
// the exit registration routine, and the small exported routines of no class.
#include <vector>

#include "cpu/registration.h"
#include "host/mod/host_state.h"
#include "wendlock/tools/tool_module.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kDllMain = 0x11006190, kRawDllMain = 0x1100d92c, kInitializersBegin = 0x1100d000,
                   kInitializersEnd = 0x1100d208;

// The library's exit list: routines registered with its exit registration, run last first on detach.
struct ToolExitList {
    std::vector<uint32_t> routines;
};

ToolExitList& exit_list(CpuContext& ctx) { return ctx.host_state().group<ToolExitList>(); }

}  // namespace

// BOOL __stdcall entry(HINSTANCE instance, DWORD reason, LPVOID reserved): the library's C start-up code.
GUEST_FUNCTION(0x110060a0, wendlock_entry) {
    uint32_t instance = arg(ctx, 0), reason = arg(ctx, 1), reserved = arg(ctx, 2);
    uint32_t raw = read32(ctx, kRawDllMain);
    if (reason == 1) {
        exit_list(ctx).routines.clear();
        call_cdecl_at(ctx, import_target(ctx, kInitTerm), here, {kInitializersBegin, kInitializersEnd});
        if (raw != 0) call_stdcall_at(ctx, raw, here, {instance, reason, reserved});
    }
    uint32_t result = call_stdcall_at(ctx, kDllMain, here, {instance, reason, reserved});
    if (reason == 0) {
        if (raw != 0) call_stdcall_at(ctx, raw, here, {instance, reason, reserved});
        std::vector<uint32_t>& routines = exit_list(ctx).routines;
        while (!routines.empty()) {
            uint32_t routine = routines.back();
            routines.pop_back();
            call_cdecl_at(ctx, routine, here);
        }
    }
    return_stdcall(ctx, 3, result);
}

// int __cdecl register_exit(void (*routine)()): appends the routine to the library's exit list; 0 = done.
GUEST_FUNCTION(0x11005f00, tool_register_exit) {
    exit_list(ctx).routines.push_back(arg(ctx, 0));
    return_cdecl(ctx, 0);
}

// void __stdcall destroy_array(void* array, u32 element_size, u32 count, destructor): runs the thiscall
// destructor on each element, the last first.
GUEST_FUNCTION(0x11005cc0, tool_array_destruct) {
    uint32_t array = arg(ctx, 0), size = arg(ctx, 1), count = arg(ctx, 2), destructor = arg(ctx, 3);
    for (uint32_t i = count; i-- > 0;) call_thiscall_at(ctx, destructor, array + i * size, here);
    return_stdcall_void(ctx, 4);
}

GUEST_FUNCTION(0x11006190, wendlock_dll_main) {
    uint32_t instance = arg(ctx, 0), reason = arg(ctx, 1);
    if (reason == 1 && read32(ctx, kRawDllMain) == 0)
        call_stdcall_at(ctx, import_target(ctx, kDisableThreadLibraryCalls), here, {instance});
    return_stdcall(ctx, 3, 1);
}

GUEST_FUNCTION(0x11005c90, tool_type_info_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, import_target(ctx, kTypeInfoDtor), self, here);
    if (flags & 1) crt_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// --- Exported routines of no class ---------------------------------------------------------------------------

namespace {
void answer_this(CpuContext& ctx, uint32_t here) {
    return_stdcall(ctx, 1, ctx.ecx);
}
void same_word0(CpuContext& ctx, uint32_t here) {
    return_stdcall(ctx, 1, read32(ctx, ctx.ecx) == read32(ctx, arg(ctx, 0)) ? 1 : 0);
}
}  // namespace

GUEST_FUNCTION(0x11001005, tool_nop_a) { answer_this(ctx, here); }
GUEST_FUNCTION(0x1100127b, tool_nop_b) { answer_this(ctx, here); }
GUEST_FUNCTION(0x110012ee, tool_nop_c) { answer_this(ctx, here); }
GUEST_FUNCTION(0x110013c5, tool_nop_d) { answer_this(ctx, here); }
GUEST_FUNCTION(0x110014ab, tool_nop_e) { answer_this(ctx, here); }

GUEST_FUNCTION(0x110011e0, tool_copy_word1) {
    write32(ctx, ctx.ecx + 4, read32(ctx, arg(ctx, 0) + 4));
    return_stdcall(ctx, 1, ctx.ecx);
}
GUEST_FUNCTION(0x11001212, tool_same_word0) { same_word0(ctx, here); }
GUEST_FUNCTION(0x1100136b, tool_same_word0_b) { same_word0(ctx, here); }
GUEST_FUNCTION(0x110013bb, tool_word0_is) {
    return_stdcall(ctx, 1, read32(ctx, ctx.ecx) == arg(ctx, 0) ? 1 : 0);
}
GUEST_FUNCTION(0x110014a1, tool_word0) {
    return_stdcall(ctx, 0, read32(ctx, ctx.ecx));
}

}  // namespace wendlock
