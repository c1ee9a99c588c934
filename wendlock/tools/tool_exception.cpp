// ToolException {code, message, location, location_number}, the kind-name table, the full description of an
// exception and the diagnostic line on the stream library's cout.
#include "cpu/registration.h"
#include "wendlock/tools/tool_module.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kCode = 0x00, kMessage = 0x04, kLocation = 0x0c, kLocationNumber = 0x14;
constexpr uint32_t kKindNames = 0x1100d8d0, kKindNamesGuard = 0x1100d8e8;
constexpr uint32_t kExceptionDestruct = 0x11001055, kDescribe = 0x1100147e, kKindEntry = 0x110010dc,
                   kKindNamesConstruct = 0x11003215, kKindNamesDestroy = 0x11003267;

}  // namespace

GUEST_FUNCTION(0x110011bd, tool_exception_construct) {
    uint32_t self = ctx.ecx, message = arg(ctx, 0), code = arg(ctx, 1);
    open_tool_frame(ctx, 0, self, 0, here);
    call_thiscall_at(ctx, kStringCopyConstruct, self + kMessage, here, {message});
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kStringConstructEmpty, self + kLocation, here);
    set_eh_state(ctx, 1);
    write32(ctx, self + kLocationNumber, 0);
    write32(ctx, self + kCode, code);
    close_eh_frame(ctx);
    return_stdcall(ctx, 2, self);
}

GUEST_FUNCTION(0x1100109b, tool_exception_construct_at) {
    uint32_t self = ctx.ecx, message = arg(ctx, 0), location = arg(ctx, 1), number = arg(ctx, 2), code = arg(ctx, 3);
    open_tool_frame(ctx, 0, self, 0, here);
    call_thiscall_at(ctx, kStringCopyConstruct, self + kMessage, here, {message});
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kStringCopyConstruct, self + kLocation, here, {location});
    set_eh_state(ctx, 1);
    write32(ctx, self + kCode, code);
    write32(ctx, self + kLocationNumber, number);
    close_eh_frame(ctx);
    return_stdcall(ctx, 4, self);
}

GUEST_FUNCTION(0x110012bc, tool_exception_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    open_tool_frame(ctx, 0, self, 0, here);
    write32(ctx, self + kCode, read32(ctx, other + kCode));
    call_thiscall_at(ctx, kStringCopyConstruct, self + kMessage, here, {other + kMessage});
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kStringCopyConstruct, self + kLocation, here, {other + kLocation});
    set_eh_state(ctx, 1);
    write32(ctx, self + kLocationNumber, read32(ctx, other + kLocationNumber));
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110013e8, tool_exception_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    write32(ctx, self + kCode, read32(ctx, other + kCode));
    call_thiscall_at(ctx, kStringAssign, self + kMessage, here, {other + kMessage});
    call_thiscall_at(ctx, kStringAssign, self + kLocation, here, {other + kLocation});
    write32(ctx, self + kLocationNumber, read32(ctx, other + kLocationNumber));
    return_stdcall(ctx, 1, self);
}

namespace {
// Destroys location, then message, through the two unwind routines.
void destroy_members(CpuContext& ctx, uint32_t here, uint32_t location_funclet, uint32_t message_funclet) {
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, location_funclet, here);
    call(ctx, message_funclet, here);
}
void exception_delete(CpuContext& ctx, uint32_t here, uint32_t location_funclet, uint32_t message_funclet) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_tool_frame(ctx, 0, self, 0, here);
    destroy_members(ctx, here, location_funclet, message_funclet);
    if (flags & 1) crt_delete(ctx, self, here);
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}
}  // namespace

GUEST_FUNCTION(0x11001055, tool_exception_destruct) {
    open_tool_frame(ctx, 0, ctx.ecx, 0, here);
    destroy_members(ctx, here, 0x11003725, 0x1100373a);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001078, tool_exception_delete) {
    exception_delete(ctx, here, 0x110037a7, 0x110037bc);
}

GUEST_FUNCTION(0x11001000, tool_exception_delete_vector) {
    uint32_t self = ctx.ecx;
    if (arg(ctx, 0) & 2) {
        delete_array(ctx, self, 24, kExceptionDestruct, here);
        return_stdcall(ctx, 1, self);
    } else {
        exception_delete(ctx, here, 0x1100384c, 0x11003861);
    }
}

TOOL_UNWIND_SAVED(0x11003725, tool_exception_destruct_unwind_location, kLocation, kStringDestruct)
TOOL_UNWIND_SAVED(0x1100373a, tool_exception_destruct_unwind_message, kMessage, kStringDestruct)
TOOL_UNWIND_SAVED(0x110037a7, tool_exception_delete_unwind_location, kLocation, kStringDestruct)
TOOL_UNWIND_SAVED(0x110037bc, tool_exception_delete_unwind_message, kMessage, kStringDestruct)
TOOL_UNWIND_SAVED(0x1100384c, tool_exception_delete_vector_unwind_location, kLocation, kStringDestruct)
TOOL_UNWIND_SAVED(0x11003861, tool_exception_delete_vector_unwind_message, kMessage, kStringDestruct)

// --- Description and the diagnostic line --------------------------------------------------------------------

// Locals of tool_handler_describe: r, A1, T, A2, A3.
constexpr uint32_t kR = 0x18, kA1 = 0x20, kT = 0x28, kA2 = 0x30, kA3 = 0x38;

GUEST_FUNCTION(0x1100147e, tool_handler_describe) {
    uint32_t result = arg(ctx, 0), e = arg(ctx, 1);
    open_tool_frame(ctx, 0, 0, kA3 - 0x10, here);
    uint32_t r = ctx.ebp - kR;
    call_thiscall_at(ctx, kStringCopyConstruct, r, here, {e + kMessage});
    set_eh_state(ctx, 1);
    if (call_thiscall_at(ctx, kStringIsEmpty, e + kLocation, here) == 0) {
        uint32_t a1 = ctx.ebp - kA1, t = ctx.ebp - kT, a2 = ctx.ebp - kA2, a3 = ctx.ebp - kA3;
        call_thiscall_at(ctx, kStringConstruct, a1, here, {0x1100d5f8, 1});
        set_eh_state(ctx, 2);
        uint32_t s = call_thiscall_at(ctx, kStringAppend, r, here, {a1, 1});
        call_cdecl_at(ctx, kStringFromInt, here, {t, read32(ctx, e + kLocationNumber)});
        set_eh_state(ctx, 3);
        s = call_thiscall_at(ctx, kStringAppend, s, here, {t, 1});
        set_eh_state(ctx, 2);
        call(ctx, 0x110034bc, here);
        call_thiscall_at(ctx, kStringConstruct, a2, here, {0x1100d5ec, 1});
        set_eh_state(ctx, 4);
        s = call_thiscall_at(ctx, kStringAppend, s, here, {a2, 1});
        call_thiscall_at(ctx, kStringConstruct, a3, here, {0x1100d5e8, 1});
        set_eh_state(ctx, 5);
        s = call_thiscall_at(ctx, kStringAppend, s, here, {e + kLocation, 1});
        call_thiscall_at(ctx, kStringAppend, s, here, {a3, 1});
        set_eh_state(ctx, 4);
        call(ctx, 0x110034d4, here);
        set_eh_state(ctx, 2);
        call(ctx, 0x110034cc, here);
        set_eh_state(ctx, 1);
        call(ctx, 0x110034c4, here);
    }
    call_thiscall_at(ctx, kStringCopyConstruct, result, here, {r});
    mark_built(ctx);
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kStringDestruct, r, here);
    close_eh_frame(ctx);
    return_stdcall(ctx, 2, result);
}

TOOL_UNWIND_LOCAL(0x110034bc, tool_handler_describe_unwind_number, kT, kStringDestruct)
TOOL_UNWIND_LOCAL(0x110034c4, tool_handler_describe_unwind_a1, kA1, kStringDestruct)
TOOL_UNWIND_LOCAL(0x110034cc, tool_handler_describe_unwind_a2, kA2, kStringDestruct)
TOOL_UNWIND_LOCAL(0x110034d4, tool_handler_describe_unwind_a3, kA3, kStringDestruct)

// Unwind routine of the result: destroys it only once it is built.
GUEST_FUNCTION(0x110034dc, tool_handler_describe_unwind_result) {
    if (read32(ctx, ctx.ebp - 0x10) & 1) {
        ctx.ecx = read32(ctx, ctx.ebp + 8);
        call_indirect(ctx, kStringDestruct);
    } else {
        ctx.esp += 4;
    }
}

GUEST_FUNCTION(0x110010c3, tool_log_message) {
    uint32_t self = ctx.ecx, e = arg(ctx, 0);
    open_tool_frame(ctx, 0, self, 8, here);
    uint32_t cout = import_target(ctx, kCout);
    uint32_t write_text = import_target(ctx, kWriteText);
    uint32_t kind = call_thiscall_at(ctx, kKindEntry, self, here, {read32(ctx, e + kCode)});
    call_thiscall_at(ctx, write_text, cout, here, {read32(ctx, kind + 4)});
    call_thiscall_at(ctx, write_text, cout, here, {0x1100d604});
    uint32_t d = ctx.ebp - 0x18;
    call_thiscall_at(ctx, kDescribe, self, here, {d, e});
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, write_text, cout, here, {read32(ctx, d + 4)});
    call_cdecl_at(ctx, import_target(ctx, kEndl), here, {cout});
    set_eh_state(ctx, 0xFFFFFFFFu);
    call_thiscall_at(ctx, kStringDestruct, d, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x110010dc, tool_log_kind_entry) {
    return_stdcall(ctx, 1, kKindNames + 8 * arg(ctx, 0));
}

// --- The kind-name table --------------------------------------------------------------------------------------

GUEST_FUNCTION(0x11003209, tool_kind_names_init) {
    call_cdecl_at(ctx, kKindNamesConstruct, here);
    call_cdecl_at(ctx, kRegisterExit, here, {kKindNamesDestroy});
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x11003215, tool_kind_names_construct) {
    call_thiscall_at(ctx, kStringConstruct, kKindNames, here, {0x1100d58c, 1});
    call_thiscall_at(ctx, kStringConstruct, kKindNames + 8, here, {0x1100d580, 1});
    call_thiscall_at(ctx, kStringConstruct, kKindNames + 16, here, {0x1100d578, 1});
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x11003267, tool_kind_names_destroy) {
    uint8_t guard = read8(ctx, kKindNamesGuard);
    if ((guard & 1) == 0) {
        write8(ctx, kKindNamesGuard, guard | 1);
        call_stdcall_at(ctx, kArrayDestruct, here, {kKindNames, 8, 3, kStringDestruct});
    }
    return_cdecl_void(ctx);
}

}  // namespace wendlock
