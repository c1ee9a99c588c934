// The library's single ToolReporter {level, suppressed, handler} at a fixed address, and the handler classes
// whose construction makes them the reporter's current handler.
#include "cpu/registration.h"
#include "wendlock/tools/tool_module.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kReporter = 0x1100d8f0, kReporterGuard = 0x1100d8ec;
constexpr uint32_t kLevel = 0, kSuppressed = 4, kHandler = 8;
constexpr uint32_t kBaseVtable = 0x11007084, kHandlerVtable = 0x11007094, kPlainVtable = 0x110070a4;
constexpr uint32_t kInstance = 0x11001244, kReporterConstruct = 0x11001348, kReporterDestruct = 0x11001433,
                   kReporterExit = 0x11003190, kBaseDestruct = 0x11001113, kHandlerConstruct = 0x11001046,
                   kHandlerDestruct = 0x1100131b, kPlainDestruct = 0x11001032;

void store_vtable(CpuContext& ctx, uint32_t here, uint32_t vtable) {
    write32(ctx, ctx.ecx, vtable);
}


}  // namespace

// --- ToolReporter -------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x11001244, tool_reporter_instance) {
    uint8_t guard = read8(ctx, kReporterGuard);
    if ((guard & 1) == 0) {
        write8(ctx, kReporterGuard, guard | 1);
        call_thiscall_at(ctx, kReporterConstruct, kReporter, here);
        call_cdecl_at(ctx, kRegisterExit, here, {kReporterExit});
    }
    return_cdecl(ctx, kReporter);
}

GUEST_FUNCTION(0x110012df, tool_reporter_report) {
    uint32_t self = ctx.ecx, e = arg(ctx, 0);
    uint32_t handler = read32(ctx, self + kHandler);
    if (handler != 0 && read32(ctx, self + kSuppressed) == 0 &&
        read_i32(ctx, self + kLevel) >= read_i32(ctx, e))
        call_virtual(ctx, handler, 1, here, {e});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x1100140b, tool_reporter_set_level) {
    int32_t n = arg_i32(ctx, 0);
    write32(ctx, ctx.ecx + kLevel, static_cast<uint32_t>(n >= 3 ? 3 : n));
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x11001348, tool_reporter_construct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self + kLevel, 2);
    write32(ctx, self + kSuppressed, 0);
    write32(ctx, self + kHandler, 0);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x11001433, tool_reporter_destruct) {
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001127, tool_reporter_handler) {
    return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kHandler));
}

GUEST_FUNCTION(0x1100114f, tool_reporter_set_handler) {
    write32(ctx, ctx.ecx + kHandler, arg(ctx, 0));
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x1100107d, tool_reporter_suppress) {
    write32(ctx, ctx.ecx + kSuppressed, 1);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x1100113b, tool_reporter_resume) {
    write32(ctx, ctx.ecx + kSuppressed, 0);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001492, tool_reporter_delete) { deleting_destructor(ctx, here, kReporterDestruct, false, 12); }
GUEST_FUNCTION(0x110012c6, tool_reporter_delete_vector) { deleting_destructor(ctx, here, kReporterDestruct, true, 12); }

GUEST_FUNCTION(0x11003190, tool_reporter_exit) {
    ctx.ecx = kReporter;
    call_indirect(ctx, kReporterDestruct);  // a jump: the destructor returns to our caller
}

// --- ToolHandlerBase ----------------------------------------------------------------------------------------

GUEST_FUNCTION(0x110013ac, tool_handler_base_construct) {
    store_vtable(ctx, here, kBaseVtable);
    return_stdcall(ctx, 0, ctx.ecx);
}
GUEST_FUNCTION(0x11001163, tool_handler_base_copy_construct) {
    store_vtable(ctx, here, kBaseVtable);
    return_stdcall(ctx, 1, ctx.ecx);
}
GUEST_FUNCTION(0x11001113, tool_handler_base_destruct) {
    store_vtable(ctx, here, kBaseVtable);
    return_stdcall_void(ctx, 0);
}
GUEST_FUNCTION(0x11001375, tool_handler_base_delete) { deleting_destructor(ctx, here, kBaseDestruct, false, 4); }
GUEST_FUNCTION(0x110013f7, tool_handler_base_delete_vector) { deleting_destructor(ctx, here, kBaseDestruct, true, 4); }

// --- ToolHandler --------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x11001046, tool_handler_construct) {
    uint32_t self = ctx.ecx;
    open_tool_frame(ctx, 0, self, 0, here);
    write32(ctx, self, kBaseVtable);
    set_eh_state(ctx, 0);
    write32(ctx, self, kHandlerVtable);
    uint32_t reporter = call_cdecl_at(ctx, kInstance, here);
    write32(ctx, reporter + kHandler, self);
    close_eh_frame(ctx);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x1100117c, tool_handler_copy_construct) {
    uint32_t self = ctx.ecx;
    open_tool_frame(ctx, 0, self, 0, here);
    write32(ctx, self, kBaseVtable);
    set_eh_state(ctx, 0);
    write32(ctx, self, kHandlerVtable);
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100131b, tool_handler_destruct) {
    uint32_t self = ctx.ecx;
    open_tool_frame(ctx, 0, self, 0, here);
    write32(ctx, self, kHandlerVtable);
    set_eh_state(ctx, 0);
    uint32_t reporter = call_cdecl_at(ctx, kInstance, here);
    if (read32(ctx, reporter + kHandler) == self) {
        reporter = call_cdecl_at(ctx, kInstance, here);
        write32(ctx, reporter + kHandler, 0);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x11003366, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 0);
}
TOOL_UNWIND_SAVED(0x11003366, tool_handler_destruct_unwind, 0, kBaseDestruct)

GUEST_FUNCTION(0x110014c4, tool_handler_delete) { deleting_destructor(ctx, here, kHandlerDestruct, false, 4); }
GUEST_FUNCTION(0x1100128f, tool_handler_delete_vector) { deleting_destructor(ctx, here, kHandlerDestruct, true, 4); }

// --- ToolPlainHandler ---------------------------------------------------------------------------------------

GUEST_FUNCTION(0x11001028, tool_plain_handler_construct) {
    uint32_t self = ctx.ecx;
    open_tool_frame(ctx, 0, self, 0, here);
    call_thiscall_at(ctx, kHandlerConstruct, self, here);
    set_eh_state(ctx, 0);
    write32(ctx, self, kPlainVtable);
    close_eh_frame(ctx);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x11001082, tool_plain_handler_copy_construct) {
    uint32_t self = ctx.ecx;
    open_tool_frame(ctx, 0, self, 0, here);
    write32(ctx, self, kBaseVtable);
    write32(ctx, self, kHandlerVtable);
    set_eh_state(ctx, 0);
    write32(ctx, self, kPlainVtable);
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

namespace {
void plain_through(CpuContext& ctx, uint32_t here, uint32_t funclet, bool deleting_form) {
    uint32_t self = ctx.ecx, flags = deleting_form ? arg(ctx, 0) : 0;
    open_tool_frame(ctx, 0, self, 0, here);
    call(ctx, funclet, here);
    if (flags & 1) crt_delete(ctx, self, here);
    close_eh_frame(ctx);
    if (deleting_form)
        return_stdcall(ctx, 1, self);
    else
        return_stdcall_void(ctx, 0);
}
}  // namespace

GUEST_FUNCTION(0x11001032, tool_plain_handler_destruct) { plain_through(ctx, here, 0x11003b8f, false); }
GUEST_FUNCTION(0x1100112c, tool_plain_handler_delete) { plain_through(ctx, here, 0x11003bef, true); }
GUEST_FUNCTION(0x1100135c, tool_plain_handler_delete_vector) {
    if (arg(ctx, 0) & 2)
        deleting_destructor(ctx, here, kPlainDestruct, true, 4);
    else
        plain_through(ctx, here, 0x11003c72, true);
}
TOOL_UNWIND_SAVED(0x11003b8f, tool_plain_handler_destruct_unwind, 0, kHandlerDestruct)
TOOL_UNWIND_SAVED(0x11003bef, tool_plain_handler_delete_unwind, 0, kHandlerDestruct)
TOOL_UNWIND_SAVED(0x11003c72, tool_plain_handler_delete_vector_unwind, 0, kHandlerDestruct)

}  // namespace wendlock
