// ToolList: a circular doubly linked list {vptr, last, first, iterators} whose sentinel link is at this+4, and
// ToolPointerList, its one derived list, whose 12-byte nodes carry a pointer and which has a cursor built in.
#include "cpu/registration.h"
#include "wendlock/tools/tool_list_layout.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kLinkConstruct = 0x110011d1, kIsEmpty = 0x1100110e, kLinkAfter = 0x11001262,
                   kPushBack = 0x110011ae, kRemove = 0x1100128a, kRemoveFirst = 0x11001424,
                   kClear = 0x11001172, kAppendCopies = 0x1100148d, kSplice = 0x1100116d,
                   kFixIterators = 0x110010a0, kEndIterators = 0x11001217, kRegister = 0x110011ef,
                   kUnregister = 0x11001064, kDestruct = 0x1100132a, kConstruct = 0x110014d3,
                   kIterConstruct = 0x11001271, kIterToEnd = 0x1100145b, kIterIsOn = 0x1100125d,
                   kCursorConstruct = 0x110011a9;

// Detaches every iterator of the chain: list and next_iterator 0, current left.
void detach_iterators(CpuContext& ctx, uint32_t self) {
    for (uint32_t it = read32(ctx, self + kIterators); it != 0;) {
        uint32_t next = read32(ctx, it + kNextIterator);
        write32(ctx, it + kIterList, 0);
        write32(ctx, it + kNextIterator, 0);
        it = next;
    }
    write32(ctx, self + kIterators, 0);
}

}  // namespace

GUEST_FUNCTION(0x110014d3, tool_dlist_construct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self + kLast, 0);
    write32(ctx, self + kFirst, 0);
    write32(ctx, self, kListVtable);
    write32(ctx, self + kLast, sentinel(self));
    write32(ctx, self + kFirst, sentinel(self));
    write32(ctx, self + kIterators, 0);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x11001334, tool_dlist_copy_construct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self + kLast, 0);
    write32(ctx, self + kFirst, 0);
    write32(ctx, self, kListVtable);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100132a, tool_dlist_destruct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self, kListVtable);
    detach_iterators(ctx, self);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x110013de, tool_dlist_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kDestruct, self, here);
    if (flags & 1) crt_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001168, tool_dlist_delete_vector) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    if (flags & 2) {
        delete_array(ctx, self, 16, kDestruct, here);
    } else {
        call_thiscall_at(ctx, kDestruct, self, here);
        if (flags & 1) crt_delete(ctx, self, here);
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110011d1, tool_dlist_link_construct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self + kPrev, 0);
    write32(ctx, self + kNext, 0);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x1100110e, tool_dlist_is_empty) {
    uint32_t self = ctx.ecx;
    return_stdcall(ctx, 0, read32(ctx, self + kFirst) == sentinel(self) ? 1 : 0);
}

GUEST_FUNCTION(0x110011b3, tool_dlist_count) {
    uint32_t self = ctx.ecx, n = 0;
    for (uint32_t link = read32(ctx, self + kFirst); link != sentinel(self); link = read32(ctx, link + kNext)) ++n;
    return_stdcall(ctx, 0, n);
}

// stdcall (node, position): node goes after position.
GUEST_FUNCTION(0x11001262, tool_dlist_link_after) {
    uint32_t node = arg(ctx, 0), position = arg(ctx, 1);
    uint32_t after = read32(ctx, position + kNext);
    write32(ctx, node + kNext, after);
    write32(ctx, after + kPrev, node);
    write32(ctx, position + kNext, node);
    write32(ctx, node + kPrev, position);
    return_stdcall(ctx, 2, after);
}

GUEST_FUNCTION(0x11001154, tool_dlist_push_front) {
    uint32_t self = ctx.ecx, node = arg(ctx, 0);
    call_stdcall_at(ctx, kLinkAfter, here, {node, sentinel(self)});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x110011ae, tool_dlist_push_back) {
    uint32_t self = ctx.ecx, node = arg(ctx, 0);
    call_stdcall_at(ctx, kLinkAfter, here, {node, read32(ctx, self + kLast)});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x1100128a, tool_dlist_remove) {
    uint32_t self = ctx.ecx, node = arg(ctx, 0);
    uint32_t prev = read32(ctx, node + kPrev), next = read32(ctx, node + kNext);
    write32(ctx, next + kPrev, prev);
    write32(ctx, prev + kNext, next);
    call_thiscall_at(ctx, kFixIterators, self, here, {node});
    uint32_t r = call_virtual(ctx, self, 2, here, {node});
    return_stdcall(ctx, 1, r);
}

GUEST_FUNCTION(0x11001424, tool_dlist_remove_first) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kRemove, self, here, {read32(ctx, self + kFirst)});
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001050, tool_dlist_remove_last) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kRemove, self, here, {read32(ctx, self + kLast)});
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001172, tool_dlist_clear) {
    uint32_t self = ctx.ecx;
    while (call_thiscall_at(ctx, kIsEmpty, self, here) == 0) call_thiscall_at(ctx, kRemoveFirst, self, here);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x1100148d, tool_dlist_append_copies) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    uint32_t clone = virtual_slot(ctx, self, 1);
    for (uint32_t node = read32(ctx, other + kFirst); node != sentinel(other);) {
        uint32_t copy = call_thiscall_at(ctx, clone, self, here, {node});
        call_thiscall_at(ctx, kPushBack, self, here, {copy});
        node = read32(ctx, node + kNext);
    }
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x110010f0, tool_dlist_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    if (other != self) {
        call_thiscall_at(ctx, kClear, self, here);
        call_thiscall_at(ctx, kAppendCopies, self, here, {other});
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100116d, tool_dlist_splice) {
    uint32_t position = arg(ctx, 0), other = arg(ctx, 1);
    if (read32(ctx, other + kFirst) != sentinel(other)) {
        uint32_t x = read32(ctx, position + kCurrent), y = read32(ctx, x + kPrev);
        uint32_t first = read32(ctx, other + kFirst), last = read32(ctx, other + kLast);
        write32(ctx, y + kNext, first);
        write32(ctx, first + kPrev, y);
        write32(ctx, last + kNext, x);
        write32(ctx, x + kPrev, last);
        write32(ctx, other + kLast, sentinel(other));
        write32(ctx, other + kFirst, sentinel(other));
        call_thiscall_at(ctx, kEndIterators, other, here);
    }
    return_stdcall_void(ctx, 2);
}

GUEST_FUNCTION(0x110013ca, tool_dlist_take_all) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    open_eh_frame(ctx, kEhProlog, 0, here);
    push32(ctx, self);  // [ebp-0x10]
    ctx.esp -= 8;
    uint32_t iterator = ctx.ebp - 0x18;
    call_thiscall_at(ctx, kIterConstruct, iterator, here, {self});
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kIterToEnd, iterator, here);
    call_thiscall_at(ctx, kSplice, self, here, {iterator, other});
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x11004b74, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 1);
}

// Unwind routine of tool_dlist_take_all: destroys its local iterator.
GUEST_FUNCTION(0x11004b74, tool_dlist_take_all_unwind) {
    ctx.ecx = ctx.ebp - 0x18;
    call_indirect(ctx, 0x11001221);
}

GUEST_FUNCTION(0x1100141a, tool_dlist_move_range) {
    uint32_t self = ctx.ecx, from = arg(ctx, 0), to = arg(ctx, 1), target = arg(ctx, 2);
    if (call_thiscall_at(ctx, kIterIsOn, from, here, {self}) != 0 &&
        call_thiscall_at(ctx, kIterIsOn, to, here, {self}) != 0) {
        uint32_t a = read32(ctx, from + kCurrent), b = read32(ctx, to + kCurrent);
        uint32_t p = read32(ctx, a + kPrev), q = read32(ctx, b + kPrev);
        write32(ctx, p + kNext, b);
        write32(ctx, b + kPrev, p);
        write32(ctx, from + kCurrent, b);
        uint32_t tail = read32(ctx, target + kLast);
        write32(ctx, tail + kNext, a);
        write32(ctx, a + kPrev, tail);
        write32(ctx, q + kNext, sentinel(target));
        write32(ctx, target + kLast, q);
    }
    return_stdcall_void(ctx, 3);
}

GUEST_FUNCTION(0x110010a0, tool_dlist_fix_iterators) {
    uint32_t self = ctx.ecx, removed = arg(ctx, 0);
    bool empty = call_thiscall_at(ctx, kIsEmpty, self, here) != 0;
    for (uint32_t it = read32(ctx, self + kIterators); it != 0; it = read32(ctx, it + kNextIterator)) {
        if (empty) {
            write32(ctx, it + kCurrent, sentinel(self));
        } else if (read32(ctx, it + kCurrent) == removed) {
            uint32_t next = read32(ctx, removed + kNext);
            write32(ctx, it + kCurrent, next == sentinel(self) ? read32(ctx, removed + kPrev) : next);
        }
    }
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x11001217, tool_dlist_end_iterators) {
    uint32_t self = ctx.ecx;
    for (uint32_t it = read32(ctx, self + kIterators); it != 0; it = read32(ctx, it + kNextIterator))
        write32(ctx, it + kCurrent, sentinel(self));
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x110011ef, tool_dlist_register_iterator) {
    uint32_t self = ctx.ecx, it = arg(ctx, 0);
    write32(ctx, it + kNextIterator, read32(ctx, self + kIterators));
    write32(ctx, self + kIterators, it);
    return_stdcall(ctx, 1, it);
}

GUEST_FUNCTION(0x11001064, tool_dlist_unregister_iterator) {
    uint32_t self = ctx.ecx, it = arg(ctx, 0);
    uint32_t previous = 0;
    for (uint32_t cur = read32(ctx, self + kIterators); cur != 0; previous = cur, cur = read32(ctx, cur + kNextIterator)) {
        if (cur != it) continue;
        uint32_t next = read32(ctx, it + kNextIterator);
        if (previous == 0)
            write32(ctx, self + kIterators, next);
        else
            write32(ctx, previous + kNextIterator, next);
        write32(ctx, it + kNextIterator, 0);
        break;
    }
    return_stdcall_void(ctx, 1);
}

// --- ToolPointerList ----------------------------------------------------------------------------------------

GUEST_FUNCTION(0x110014ce, tool_ptr_list_construct) {
    uint32_t self = ctx.ecx;
    open_eh_frame(ctx, kEhProlog, 0, here);
    push32(ctx, self);
    call_thiscall_at(ctx, kConstruct, self, here);
    set_eh_state(ctx, 0);
    write32(ctx, self, kPointerListVtable);
    call_thiscall_at(ctx, kCursorConstruct, self + 0x10, here, {self});
    close_eh_frame(ctx);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x11001352, tool_ptr_list_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    open_eh_frame(ctx, kEhProlog, 0, here);
    push32(ctx, self);
    call_thiscall_at(ctx, kConstruct, self, here);
    set_eh_state(ctx, 0);
    write32(ctx, self, kPointerListVtable);
    call_thiscall_at(ctx, kAppendCopies, self, here, {other});
    call_thiscall_at(ctx, kCursorConstruct, self + 0x10, here, {self});
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110010d7, tool_ptr_list_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_eh_frame(ctx, kEhProlog, 0x11004969, here);
    push32(ctx, self);
    write32(ctx, self, kPointerListVtable);
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kClear, self, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x11004973, here);
    if (flags & 1) crt_delete(ctx, self, here);
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

namespace {
// The pointer list's unwind routines: mov ecx,[ebp-0x10]; jmp tool_dlist_destruct.
void destroy_saved_list(CpuContext& ctx, uint32_t here) {
    ctx.ecx = read32(ctx, ctx.ebp - 0x10);
    call_indirect(ctx, kDestruct);
}
}  // namespace
GUEST_FUNCTION(0x11004973, tool_ptr_list_delete_unwind) { destroy_saved_list(ctx, here); }
GUEST_FUNCTION(0x11004862, tool_ptr_list_destruct_unwind) { destroy_saved_list(ctx, here); }

GUEST_FUNCTION(0x1100133e, tool_ptr_list_clone_node) {
    uint32_t node = arg(ctx, 0);
    open_eh_frame(ctx, kEhProlog, 0x110048d4, here);
    push32(ctx, ctx.ecx);
    uint32_t n = crt_new(ctx, 12, here);
    if (n != 0) {
        set_eh_state(ctx, 0);
        call_thiscall_at(ctx, kLinkConstruct, n, here);
        set_eh_state(ctx, 0xFFFFFFFFu);
        write32(ctx, n + kPayload, read32(ctx, node + kPayload));
    }
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, n);
}

GUEST_FUNCTION(0x11001497, tool_ptr_list_free_node) {
    crt_delete(ctx, arg(ctx, 0), here);
    return_stdcall_void(ctx, 1);
}

}  // namespace wendlock
