// ToolListIterator and ToolListCursor: 12-byte positions {list, current, next_iterator} registered in their
// list's iterator chain. A detached iterator (list 0) ignores navigation and editing.
#include "cpu/registration.h"
#include "wendlock/tools/tool_list_layout.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kRegister = 0x110011ef, kUnregister = 0x11001064, kIsEmpty = 0x1100110e,
                   kLinkAfter = 0x11001262, kRemove = 0x1100128a, kIterConstruct = 0x11001271,
                   kIterCopyConstruct = 0x1100139d, kIterDestruct = 0x11001221, kIterAssign = 0x110013a7,
                   kIterEqual = 0x1100105f, kCursorDestruct = 0x11001276;

uint32_t list_of(const CpuContext& ctx, uint32_t it) { return read32(ctx, it + kIterList); }
uint32_t current_of(const CpuContext& ctx, uint32_t it) { return read32(ctx, it + kCurrent); }

}  // namespace

GUEST_FUNCTION(0x11001177, tool_dlist_iter_construct_empty) {
    uint32_t self = ctx.ecx;
    write32(ctx, self + kIterList, 0);
    write32(ctx, self + kCurrent, 0);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x11001271, tool_dlist_iter_construct) {
    uint32_t self = ctx.ecx, list = arg(ctx, 0);
    write32(ctx, self + kIterList, list);
    write32(ctx, self + kCurrent, read32(ctx, list + kFirst));
    call_thiscall_at(ctx, kRegister, list, here, {self});
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100139d, tool_dlist_iter_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    uint32_t list = list_of(ctx, other);
    write32(ctx, self + kIterList, list);
    if (list != 0) call_thiscall_at(ctx, kRegister, list, here, {self});
    write32(ctx, self + kCurrent, current_of(ctx, other));
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001221, tool_dlist_iter_destruct) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    if (list != 0) call_thiscall_at(ctx, kUnregister, list, here, {self});
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x110012a3, tool_dlist_iter_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kIterDestruct, self, here);
    if (flags & 1) crt_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001190, tool_dlist_iter_delete_vector) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    if (flags & 2) {
        delete_array(ctx, self, 12, kIterDestruct, here);
    } else {
        call_thiscall_at(ctx, kIterDestruct, self, here);
        if (flags & 1) crt_delete(ctx, self, here);
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110013a7, tool_dlist_iter_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    if (other != self) {
        uint32_t mine = list_of(ctx, self), theirs = list_of(ctx, other);
        if (mine != theirs) {
            if (mine != 0) call_thiscall_at(ctx, kUnregister, mine, here, {self});
            write32(ctx, self + kIterList, theirs);
            if (theirs != 0) call_thiscall_at(ctx, kRegister, theirs, here, {self});
        }
        write32(ctx, self + kCurrent, current_of(ctx, other));
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100105f, tool_dlist_iter_equal) {
    uint32_t a = arg(ctx, 0), b = arg(ctx, 1);
    bool equal = list_of(ctx, a) == list_of(ctx, b) && current_of(ctx, a) == current_of(ctx, b);
    return_cdecl(ctx, equal ? 1 : 0);
}

GUEST_FUNCTION(0x11001131, tool_dlist_iter_not_equal) {
    uint32_t equal = call_cdecl_at(ctx, kIterEqual, here, {arg(ctx, 0), arg(ctx, 1)});
    return_cdecl(ctx, equal == 0 ? 1 : 0);
}

GUEST_FUNCTION(0x1100126c, tool_dlist_iter_attach) {
    uint32_t self = ctx.ecx, list = arg(ctx, 0);
    if (list_of(ctx, self) != 0) call_thiscall_at(ctx, kUnregister, list_of(ctx, self), here, {self});
    write32(ctx, self + kIterList, list);
    write32(ctx, self + kCurrent, read32(ctx, list + kFirst));
    call_thiscall_at(ctx, kRegister, list, here, {self});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x1100125d, tool_dlist_iter_is_on) {
    return_stdcall(ctx, 1, list_of(ctx, ctx.ecx) == arg(ctx, 0) ? 1 : 0);
}

GUEST_FUNCTION(0x110010b9, tool_dlist_iter_to_first) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    if (list != 0) write32(ctx, self + kCurrent, read32(ctx, list + kFirst));
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x1100144c, tool_dlist_iter_to_last) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    if (list != 0) write32(ctx, self + kCurrent, read32(ctx, list + kLast));
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x1100145b, tool_dlist_iter_to_end) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    if (list != 0) write32(ctx, self + kCurrent, sentinel(list));
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x110011f4, tool_dlist_iter_next) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    if (list != 0) {
        uint32_t current = current_of(ctx, self);
        if (current != sentinel(list)) write32(ctx, self + kCurrent, read32(ctx, current + kNext));
    }
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001406, tool_dlist_iter_previous) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    if (list != 0) {
        uint32_t current = current_of(ctx, self);
        if (current != read32(ctx, list + kFirst)) write32(ctx, self + kCurrent, read32(ctx, current + kPrev));
    }
    return_stdcall_void(ctx, 0);
}

namespace {
// at_first / at_last: attached, the list not empty, and current on the list's first / last node.
void at_list_end(CpuContext& ctx, uint32_t here, uint32_t field) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self), result = 0;
    if (list != 0 && call_thiscall_at(ctx, kIsEmpty, list, here) == 0)
        result = current_of(ctx, self) == read32(ctx, list + field) ? 1 : 0;
    return_stdcall(ctx, 0, result);
}
}  // namespace

GUEST_FUNCTION(0x11001320, tool_dlist_iter_at_first) { at_list_end(ctx, here, kFirst); }
GUEST_FUNCTION(0x11001037, tool_dlist_iter_at_last) { at_list_end(ctx, here, kLast); }

GUEST_FUNCTION(0x110014b5, tool_dlist_iter_at_end) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    return_stdcall(ctx, 0, list != 0 && current_of(ctx, self) == sentinel(list) ? 1 : 0);
}

// --- ToolListCursor -----------------------------------------------------------------------------------------

namespace {
// The cursor's frames: _EH_prolog with its handler stub, this saved at [ebp-0x10].
void open_cursor_frame(CpuContext& ctx, uint32_t handler_stub, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_eh_frame(ctx, kEhProlog, handler_stub, here);
    push32(ctx, self);
}
}  // namespace

GUEST_FUNCTION(0x110014dd, tool_dlist_cursor_construct_empty) {
    uint32_t self = ctx.ecx;
    open_cursor_frame(ctx, 0x11004fd2, here);
    write32(ctx, self + kIterList, 0);
    write32(ctx, self + kCurrent, 0);
    close_eh_frame(ctx);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x110011a9, tool_dlist_cursor_construct) {
    uint32_t self = ctx.ecx, list = arg(ctx, 0);
    open_cursor_frame(ctx, 0x11005028, here);
    call_thiscall_at(ctx, kIterConstruct, self, here, {list});
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100129e, tool_dlist_cursor_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    open_cursor_frame(ctx, 0x11005080, here);
    call_thiscall_at(ctx, kIterCopyConstruct, self, here, {other});
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001276, tool_dlist_cursor_destruct) {
    open_cursor_frame(ctx, 0, here);
    call(ctx, 0x1100464d, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001438, tool_dlist_cursor_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_cursor_frame(ctx, 0, here);
    call(ctx, 0x110046ad, here);
    if (flags & 1) crt_delete(ctx, self, here);
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110013ed, tool_dlist_cursor_delete_vector) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    if (flags & 2) {
        delete_array(ctx, self, 12, kCursorDestruct, here);
    } else {
        open_cursor_frame(ctx, 0x11004726, here);
        call(ctx, 0x11004730, here);
        if (flags & 1) crt_delete(ctx, self, here);
        close_eh_frame(ctx);
    }
    return_stdcall(ctx, 1, self);
}

namespace {
// The cursor's unwind routines: mov ecx,[ebp-0x10]; jmp tool_dlist_iter_destruct.
void destroy_saved_cursor(CpuContext& ctx, uint32_t here) {
    ctx.ecx = read32(ctx, ctx.ebp - 0x10);
    call_indirect(ctx, kIterDestruct);
}
}  // namespace
GUEST_FUNCTION(0x11004fdc, tool_dlist_cursor_construct_empty_unwind) { destroy_saved_cursor(ctx, here); }
GUEST_FUNCTION(0x11005032, tool_dlist_cursor_construct_unwind) { destroy_saved_cursor(ctx, here); }
GUEST_FUNCTION(0x1100508a, tool_dlist_cursor_copy_construct_unwind) { destroy_saved_cursor(ctx, here); }
GUEST_FUNCTION(0x1100464d, tool_dlist_cursor_destruct_unwind) { destroy_saved_cursor(ctx, here); }
GUEST_FUNCTION(0x110046ad, tool_dlist_cursor_delete_unwind) { destroy_saved_cursor(ctx, here); }
GUEST_FUNCTION(0x11004730, tool_dlist_cursor_delete_vector_unwind) { destroy_saved_cursor(ctx, here); }

GUEST_FUNCTION(0x110010e6, tool_dlist_cursor_assign) {
    uint32_t r = call_thiscall_at(ctx, kIterAssign, ctx.ecx, here, {arg(ctx, 0)});
    return_stdcall(ctx, 1, r);
}

GUEST_FUNCTION(0x11001465, tool_dlist_cursor_insert_before) {
    uint32_t self = ctx.ecx, node = arg(ctx, 0);
    if (list_of(ctx, self) != 0)
        call_stdcall_at(ctx, kLinkAfter, here, {node, read32(ctx, current_of(ctx, self) + kPrev)});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x11001041, tool_dlist_cursor_insert_after) {
    uint32_t self = ctx.ecx, node = arg(ctx, 0);
    if (list_of(ctx, self) != 0) call_stdcall_at(ctx, kLinkAfter, here, {node, current_of(ctx, self)});
    return_stdcall_void(ctx, 1);
}

namespace {
// Removes the node at current + offset (prev, itself, next) through the list's own remove.
void cursor_remove_at(CpuContext& ctx, uint32_t here, int which) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    if (list != 0) {
        uint32_t current = current_of(ctx, self);
        uint32_t node = which < 0 ? read32(ctx, current + kPrev) : which > 0 ? read32(ctx, current + kNext) : current;
        call_thiscall_at(ctx, kRemove, list, here, {node});
    }
    return_stdcall_void(ctx, 0);
}
}  // namespace

GUEST_FUNCTION(0x1100137a, tool_dlist_cursor_remove_before) { cursor_remove_at(ctx, here, -1); }
GUEST_FUNCTION(0x110013d9, tool_dlist_cursor_remove_after) { cursor_remove_at(ctx, here, 1); }
GUEST_FUNCTION(0x11001483, tool_dlist_cursor_remove) { cursor_remove_at(ctx, here, 0); }

}  // namespace wendlock
