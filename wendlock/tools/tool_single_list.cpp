// ToolSingleList {vptr, anchor, last_link, iterator_ring}: a circular singly linked list whose anchor link is at
// this+4, with a ring of attached iterators {list, previous_link, ring_next}.
#include "cpu/registration.h"
#include "wendlock/tools/tool_module.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kSingleListVtable = 0x1100705c;
constexpr uint32_t kAnchor = 0x04, kLastLink = 0x08, kRing = 0x0c;  // list
constexpr uint32_t kList = 0x00, kPreviousLink = 0x04, kRingNext = 0x08;  // iterator
constexpr uint32_t kLinkConstruct = 0x1100103c, kDestruct = 0x1100119f, kIsEmpty = 0x110010af,
                   kInsertAfter = 0x11001091, kRemoveAfter = 0x11001442, kRemoveFirst = 0x110010d2,
                   kClear = 0x110010b4, kCopyLinks = 0x11001226, kFixIterators = 0x11001249,
                   kRegister = 0x1100137f, kUnregister = 0x1100102d, kIterDestruct = 0x11001325,
                   kIterEqual = 0x11001294;

uint32_t anchor_of(uint32_t list) { return list + 4; }
uint32_t list_of(const CpuContext& ctx, uint32_t it) { return read32(ctx, it + kList); }
uint32_t previous_of(const CpuContext& ctx, uint32_t it) { return read32(ctx, it + kPreviousLink); }


}  // namespace

GUEST_FUNCTION(0x1100103c, tool_slist_link_construct) {
    write32(ctx, ctx.ecx, 0);
    return_stdcall(ctx, 0, ctx.ecx);
}

GUEST_FUNCTION(0x11001384, tool_slist_construct) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kLinkConstruct, anchor_of(self), here);
    write32(ctx, self, kSingleListVtable);
    write32(ctx, self + kAnchor, anchor_of(self));
    write32(ctx, self + kLastLink, anchor_of(self));
    write32(ctx, self + kRing, 0);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x11001122, tool_slist_copy_construct) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kLinkConstruct, anchor_of(self), here);
    write32(ctx, self, kSingleListVtable);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100119f, tool_slist_destruct) {
    write32(ctx, ctx.ecx, kSingleListVtable);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x110012c1, tool_slist_delete) { deleting_destructor(ctx, here, kDestruct, false, 16); }
GUEST_FUNCTION(0x1100100f, tool_slist_delete_vector) { deleting_destructor(ctx, here, kDestruct, true, 16); }

GUEST_FUNCTION(0x110010af, tool_slist_is_empty) {
    uint32_t self = ctx.ecx;
    return_stdcall(ctx, 0, read32(ctx, self + kAnchor) == anchor_of(self) ? 1 : 0);
}

GUEST_FUNCTION(0x110011cc, tool_slist_count) {
    uint32_t self = ctx.ecx, n = 0;
    for (uint32_t link = read32(ctx, self + kAnchor); link != anchor_of(self); link = read32(ctx, link)) ++n;
    return_stdcall(ctx, 0, n);
}

GUEST_FUNCTION(0x11001091, tool_slist_insert_after) {
    uint32_t self = ctx.ecx, link = arg(ctx, 0), position = arg(ctx, 1);
    uint32_t next = read32(ctx, position);
    write32(ctx, link, next);
    write32(ctx, position, link);
    if (next == anchor_of(self)) write32(ctx, self + kLastLink, link);
    return_stdcall(ctx, 2, next - self);
}

GUEST_FUNCTION(0x110012da, tool_slist_push_front) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kInsertAfter, self, here, {arg(ctx, 0), anchor_of(self)});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x11001474, tool_slist_push_back) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kInsertAfter, self, here, {arg(ctx, 0), read32(ctx, self + kLastLink)});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x11001442, tool_slist_remove_after) {
    uint32_t self = ctx.ecx, previous = arg(ctx, 0);
    uint32_t removed = read32(ctx, previous), next = read32(ctx, removed);
    write32(ctx, previous, next);
    if (next == anchor_of(self)) write32(ctx, self + kLastLink, previous);
    call_thiscall_at(ctx, kFixIterators, self, here, {removed});
    uint32_t r = call_virtual(ctx, self, 2, here, {removed});
    return_stdcall(ctx, 1, r);
}

GUEST_FUNCTION(0x110010d2, tool_slist_remove_first) {
    uint32_t self = ctx.ecx;
    return_stdcall(ctx, 0, call_thiscall_at(ctx, kRemoveAfter, self, here, {anchor_of(self)}));
}

GUEST_FUNCTION(0x110010b4, tool_slist_clear) {
    uint32_t self = ctx.ecx;
    while (call_thiscall_at(ctx, kIsEmpty, self, here) == 0) call_thiscall_at(ctx, kRemoveFirst, self, here);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001226, tool_slist_copy_links) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    uint32_t tail = anchor_of(self);
    for (uint32_t s = read32(ctx, other + kAnchor); s != anchor_of(other); s = read32(ctx, s)) {
        uint32_t c = call_virtual(ctx, self, 1, here, {s});
        write32(ctx, tail, c);
        tail = c;
    }
    write32(ctx, tail, anchor_of(self));
    write32(ctx, self + kLastLink, tail);
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x110012e9, tool_slist_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    if (other != self) {
        call_thiscall_at(ctx, kClear, self, here);
        call_thiscall_at(ctx, kCopyLinks, self, here, {other});
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001249, tool_slist_fix_iterators) {
    uint32_t self = ctx.ecx, removed = arg(ctx, 0);
    uint32_t entry = read32(ctx, self + kRing);
    if (entry != 0) {
        bool empty = call_thiscall_at(ctx, kIsEmpty, self, here) != 0;
        uint32_t it = entry;
        do {
            if (empty)
                write32(ctx, it + kPreviousLink, anchor_of(self));
            else if (previous_of(ctx, it) == removed)
                write32(ctx, it + kPreviousLink, read32(ctx, removed));
            it = read32(ctx, it + kRingNext);
        } while (it != entry);
    }
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x1100137f, tool_slist_register_iterator) {
    uint32_t self = ctx.ecx, it = arg(ctx, 0);
    uint32_t entry = read32(ctx, self + kRing);
    if (entry == 0) {
        write32(ctx, self + kRing, it);
        write32(ctx, it + kRingNext, it);
    } else {
        write32(ctx, it + kRingNext, read32(ctx, entry + kRingNext));
        write32(ctx, entry + kRingNext, it);
    }
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x1100102d, tool_slist_unregister_iterator) {
    uint32_t self = ctx.ecx, it = arg(ctx, 0);
    uint32_t entry = read32(ctx, self + kRing);
    if (read32(ctx, entry + kRingNext) == entry) {
        write32(ctx, self + kRing, 0);
    } else {
        for (uint32_t p = entry;;) {
            uint32_t n = read32(ctx, p + kRingNext);
            if (n == it) {
                write32(ctx, p + kRingNext, read32(ctx, it + kRingNext));
                if (entry == it) write32(ctx, self + kRing, p);
                break;
            }
            if (n == entry) break;
            p = n;
        }
    }
    return_stdcall_void(ctx, 1);
}

// --- ToolSingleListIterator ---------------------------------------------------------------------------------

GUEST_FUNCTION(0x11001415, tool_slist_iter_construct) {
    uint32_t self = ctx.ecx, list = arg(ctx, 0);
    write32(ctx, self + kList, list);
    write32(ctx, self + kPreviousLink, anchor_of(list));
    call_thiscall_at(ctx, kRegister, list, here, {self});
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001299, tool_slist_iter_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    uint32_t list = list_of(ctx, other);
    write32(ctx, self + kList, list);
    call_thiscall_at(ctx, kRegister, list, here, {self});
    write32(ctx, self + kPreviousLink, previous_of(ctx, other));
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001325, tool_slist_iter_destruct) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kUnregister, list_of(ctx, self), here, {self});
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001316, tool_slist_iter_delete) { deleting_destructor(ctx, here, kIterDestruct, false, 12); }
GUEST_FUNCTION(0x11001339, tool_slist_iter_delete_vector) { deleting_destructor(ctx, here, kIterDestruct, true, 12); }

GUEST_FUNCTION(0x11001488, tool_slist_iter_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    if (other != self) {
        uint32_t theirs = list_of(ctx, other);
        if (list_of(ctx, self) != theirs) {
            call_thiscall_at(ctx, kUnregister, list_of(ctx, self), here, {self});
            write32(ctx, self + kList, theirs);
            call_thiscall_at(ctx, kRegister, theirs, here, {self});
        }
        write32(ctx, self + kPreviousLink, previous_of(ctx, other));
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001294, tool_slist_iter_equal) {
    uint32_t a = arg(ctx, 0), b = arg(ctx, 1);
    return_cdecl(ctx, list_of(ctx, a) == list_of(ctx, b) && previous_of(ctx, a) == previous_of(ctx, b) ? 1 : 0);
}

GUEST_FUNCTION(0x110013c0, tool_slist_iter_not_equal) {
    return_cdecl(ctx, call_cdecl_at(ctx, kIterEqual, here, {arg(ctx, 0), arg(ctx, 1)}) == 0 ? 1 : 0);
}

GUEST_FUNCTION(0x110012f8, tool_slist_iter_to_first) {
    uint32_t first = anchor_of(list_of(ctx, ctx.ecx));
    write32(ctx, ctx.ecx + kPreviousLink, first);
    return_stdcall(ctx, 0, first);
}

GUEST_FUNCTION(0x1100122b, tool_slist_iter_to_end) {
    write32(ctx, ctx.ecx + kPreviousLink, read32(ctx, list_of(ctx, ctx.ecx) + kLastLink));
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x1100146f, tool_slist_iter_next) {
    uint32_t self = ctx.ecx, previous = previous_of(ctx, self);
    if (previous != read32(ctx, list_of(ctx, self) + kLastLink)) {
        previous = read32(ctx, previous);
        write32(ctx, self + kPreviousLink, previous);
    }
    return_stdcall(ctx, 0, previous);
}

GUEST_FUNCTION(0x11001302, tool_slist_iter_at_first) {
    uint32_t self = ctx.ecx, list = list_of(ctx, self);
    uint32_t result = call_thiscall_at(ctx, kIsEmpty, list, here) == 0 && previous_of(ctx, self) == anchor_of(list);
    return_stdcall(ctx, 0, result);
}

GUEST_FUNCTION(0x110013e3, tool_slist_iter_at_end) {
    uint32_t self = ctx.ecx;
    return_stdcall(ctx, 0, previous_of(ctx, self) == read32(ctx, list_of(ctx, self) + kLastLink) ? 1 : 0);
}

GUEST_FUNCTION(0x110013d4, tool_slist_iter_insert) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kInsertAfter, list_of(ctx, self), here, {arg(ctx, 0), previous_of(ctx, self)});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x11001357, tool_slist_iter_insert_after) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kInsertAfter, list_of(ctx, self), here,
                     {arg(ctx, 0), read32(ctx, previous_of(ctx, self))});
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x11001479, tool_slist_iter_remove) {
    uint32_t self = ctx.ecx;
    return_stdcall(ctx, 0, call_thiscall_at(ctx, kRemoveAfter, list_of(ctx, self), here, {previous_of(ctx, self)}));
}

GUEST_FUNCTION(0x11001389, tool_slist_iter_remove_next) {
    uint32_t self = ctx.ecx;
    uint32_t r = call_thiscall_at(ctx, kRemoveAfter, list_of(ctx, self), here, {read32(ctx, previous_of(ctx, self))});
    return_stdcall(ctx, 0, r);
}

}  // namespace wendlock
