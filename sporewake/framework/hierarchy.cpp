// Hierarchy (0x18 bytes): owns its HierarchyNodes in a HierarchyNodeList and, after reading them, links them
// into a tree by parent name: the root carries the root marker as its parent name, every other node goes below
// the first placed node of its parent's name, and nodes whose parent never turns up are deleted.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kHierarchyVtable = 0x4b185c, kHierarchyNodeListVtable = 0x4b184c;
constexpr uint32_t kHierarchyNodeType = 0x4f6a78;
constexpr uint32_t kRootMarker = 0x524080, kSecondRootText = 0x4f6930;
constexpr uint32_t kRoot = 0x04, kNodes = 0x08;
constexpr uint32_t kNodeName = 0x04, kNodeParentName = 0x0c, kNodeParent = 0x58, kNodeChildren = 0x5c;
constexpr uint32_t kReadU16 = 0x4af7c8, kReadU32 = 0x4af7ec, kReadString = 0x4af837, kWriteU16 = 0x4af8d2,
                   kWriteU32 = 0x4af8e3, kReadObject = 0x4af4ed, kCreateObjectOfClass = 0x4af552;
constexpr uint32_t kHierarchyNodeListDestruct = 0x485690, kObjectBaseDestruct = 0x485370,
                   kListIteratorRelease = 0x4854c0, kHierarchyDestruct = 0x48460a, kHierarchyLink = 0x484b08;
constexpr unsigned kDestroy = 0, kWrite = 3, kWriteObject = 4;

// The most nodes one hierarchy body may announce; a body announcing more is refused after its count. The
// guest takes any count: but a node body read from an exhausted stream still reads (as version 0 with empty
// names), and linking a chain stored child first costs the cube of its length, so a damaged count must neither
// run the read on nor make linking endless. No hierarchy of the game comes near this; at this bound the worst
// order links in a few seconds.
constexpr uint32_t kMostNodes = 1024;

uint32_t payload_at(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
}
// The payload of the node ToolList::remove_first removes next.
uint32_t first_payload(const CpuContext& ctx, uint32_t list) {
    return read32(ctx, read32(ctx, list + kListFirst) + kNodePayload);
}
void append_new_node(CpuContext& ctx, uint32_t list, uint32_t payload, uint32_t frame_slot, uint32_t here) {
    uint32_t node = new_list_node(ctx, payload, here);
    write32(ctx, ctx.ebp - frame_slot, node);
    // With the guest heap exhausted the run has already stopped; a 0 node is never appended.
    if (node != 0) slot_call(ctx, kListAppend, list, here, {node});
}
// Deletes every object of a list through its slot 0 and empties the list.
void delete_all(CpuContext& ctx, uint32_t list, uint32_t here) {
    while (slot_call(ctx, kListIsEmpty, list, here) == 0) {
        uint32_t object = first_payload(ctx, list);
        if (object != 0) call_virtual(ctx, object, kDestroy, here, {1});
        slot_call(ctx, kListRemoveFirst, list, here);
    }
}
void construct_node_list(CpuContext& ctx, uint32_t list, uint32_t here) {
    slot_call(ctx, kListConstruct, list, here);
    write32(ctx, list, kHierarchyNodeListVtable);
}

}  // namespace

GUEST_FUNCTION(0x48453d, hierarchy_construct) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x4845f1, 8);
    write32(ctx, ctx.ebp - 0x14, self);
    write32(ctx, self, kObjectBaseVtable);
    set_eh_state(ctx, 0);
    slot_call(ctx, kListConstruct, self + kNodes, here);
    set_eh_state(ctx, 1);
    write32(ctx, self + kNodes, kHierarchyNodeListVtable);
    set_eh_state(ctx, 2);
    write32(ctx, self, kHierarchyVtable);
    write32(ctx, self + kRoot, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 0, self);
}
FRAMEWORK_HANDLER(0x4845f1, hierarchy_construct_handler, 0x4b88b0)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4845a4, hierarchy_construct_unwind_tool_list, 0x14, kNodes, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4845dc, hierarchy_construct_unwind_nodes, 0x14, kNodes, kHierarchyNodeListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4845e8, hierarchy_construct_unwind_base, 0x14, 0, kObjectBaseDestruct)

// The destructor deletes every node it owns, root first.
GUEST_FUNCTION(0x48460a, hierarchy_destruct) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x4846ca, 0xc);
    write32(ctx, ctx.ebp - 0x18, self);
    write32(ctx, self, kHierarchyVtable);
    set_eh_state(ctx, 1);
    delete_all(ctx, self + kNodes, here);
    set_eh_state(ctx, 0);
    call(ctx, 0x4846b5, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4846c1, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4846ca, hierarchy_destruct_handler, 0x4b88e8)
FRAMEWORK_UNWIND_SAVED(0x4846b5, hierarchy_destruct_unwind_nodes, 0x18, kNodes, kHierarchyNodeListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4846c1, hierarchy_destruct_unwind_base, 0x18, 0, kObjectBaseDestruct)

GUEST_FUNCTION(0x485520, hierarchy_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kHierarchyDestruct, self, here);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// read (Stream*): version 0 (each node with its class name) or 1 (one class name for all), then linking.
GUEST_FUNCTION(0x48471d, hierarchy_read) {
    constexpr uint32_t kNewNodeA = 0x38, kNewNodeB = 0x44, kClassName = 0x28;
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    open_frame(ctx, 0x4849a5, 0x3c);
    write32(ctx, ctx.ebp - 0x10, self);
    uint32_t version = call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF;
    uint32_t result = 0;
    if (version == 0) {
        uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
        bool all = count <= kMostNodes;
        for (uint32_t i = 0; i < count && all; ++i) {
            uint32_t object = call_cdecl_at(ctx, kReadObject, here, {stream});
            uint32_t node = dynamic_cast_to(ctx, object, kObjectBaseType, kHierarchyNodeType, here);
            if (node == 0) all = false;
            else append_new_node(ctx, self + kNodes, node, kNewNodeA, here);
        }
        result = all ? 1 : 0;
    } else if (version == 1) {
        uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
        result = count <= kMostNodes ? 1 : 0;
        if (count != 0 && result != 0) {
            uint32_t class_name = ctx.ebp - kClassName;
            call_cdecl_at(ctx, kReadString, here, {class_name, stream});
            set_eh_state(ctx, 0);
            for (uint32_t i = 0; i < count && result != 0; ++i) {
                uint32_t object = call_cdecl_at(ctx, kCreateObjectOfClass, here, {stream, class_name});
                uint32_t node = dynamic_cast_to(ctx, object, kObjectBaseType, kHierarchyNodeType, here);
                if (node == 0) result = 0;
                else append_new_node(ctx, self + kNodes, node, kNewNodeB, here);
            }
            set_eh_state(ctx, 0xFFFFFFFFu);
            call(ctx, 0x48499b, here);
        }
    }
    if (result != 0) call_thiscall_at(ctx, kHierarchyLink, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x4849a5, hierarchy_read_handler, 0x4b8918)
FRAMEWORK_UNWIND_DELETE(0x484828, hierarchy_read_unwind_node_a, 0x38)
FRAMEWORK_UNWIND_DELETE(0x48493c, hierarchy_read_unwind_node_b, 0x44)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x48499b, hierarchy_read_unwind_class_name, 0x28, kStringDestruct)

// write (Stream*): a version-1 body; the first node with its class name, the others as bodies.
GUEST_FUNCTION(0x4849c0, hierarchy_write) {
    constexpr uint32_t kIterator = 0x1c;
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    open_frame(ctx, 0x484aed, 0x10);
    call_cdecl_at(ctx, kWriteU16, here, {stream, 1});
    call_cdecl_at(ctx, kWriteU32, here, {stream, slot_call(ctx, kListCount, self + kNodes, here)});
    uint32_t iterator = ctx.ebp - kIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {self + kNodes});
    set_eh_state(ctx, 0);
    bool first = true;
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        call_virtual(ctx, payload_at(ctx, iterator), first ? kWriteObject : kWrite, here, {stream});
        first = false;
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x484ae4, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, 1);
}
FRAMEWORK_HANDLER(0x484aed, hierarchy_write_handler, 0x4b8950)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x484a3d, hierarchy_write_unwind_iterator, 0x1c, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x484ae4, hierarchy_write_release_iterator, 0x1c, kListIteratorRelease)

// --- Linking ----------------------------------------------------------------------------------------------------

namespace {
// hierarchy_link's frame.
constexpr uint32_t kPending = 0x1c, kRetry = 0x30, kPendingIterator = 0x3c, kParentName = 0x44,
                   kInnerIterator = 0x50, kException = 0x68, kMessage = 0x70, kNodeRoot = 0xa4,
                   kNodeChild = 0xb4, kNodePlaced = 0xc8, kNodeRetry = 0xd8, kLinkLocals = 0xd0;

// A second root: reported, then deleted.
void second_root(CpuContext& ctx, uint32_t node, uint32_t here) {
    uint32_t message = ctx.ebp - kMessage, exception = ctx.ebp - kException;
    make_text(ctx, message, kSecondRootText, here);
    set_eh_state(ctx, 5);
    slot_call(ctx, kExceptionConstruct, exception, here, {message, 0});
    set_eh_state(ctx, 6);
    push32(ctx, exception);
    call(ctx, import_target(ctx, kReporterInstance), here);
    ctx.ecx = ctx.eax;
    call(ctx, import_target(ctx, kReporterReport), here);
    set_eh_state(ctx, 5);
    call(ctx, 0x485191, here);
    set_eh_state(ctx, 4);
    call(ctx, 0x48519b, here);
    if (node != 0) call_virtual(ctx, node, kDestroy, here, {1});
}

// Looks for the first placed node named parent_name; on a hit, n goes below it and into the placed nodes.
bool place_below_parent(CpuContext& ctx, uint32_t self, uint32_t n, uint32_t parent_name, uint32_t here) {
    uint32_t inner = ctx.ebp - kInnerIterator;
    slot_call(ctx, kIterConstruct, inner, here, {self + kNodes});
    set_eh_state(ctx, 7);
    bool placed = false;
    while (slot_call(ctx, kIterAtEnd, inner, here) == 0) {
        uint32_t parent = payload_at(ctx, inner);
        if (names_match(ctx, parent + kNodeName, parent_name, here)) {
            append_new_node(ctx, parent + kNodeChildren, n, kNodeChild, here);
            write32(ctx, n + kNodeParent, parent);
            append_new_node(ctx, self + kNodes, n, kNodePlaced, here);
            placed = true;
            break;
        }
        slot_call(ctx, kIterNext, inner, here);
    }
    set_eh_state(ctx, 4);
    call(ctx, 0x485188, here);
    return placed;
}
}  // namespace

GUEST_FUNCTION(0x484b08, hierarchy_link) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x4851ca, kLinkLocals);
    uint32_t pending = ctx.ebp - kPending, retry = ctx.ebp - kRetry, it = ctx.ebp - kPendingIterator,
             parent_name = ctx.ebp - kParentName;
    construct_node_list(ctx, pending, here);
    set_eh_state(ctx, 0);
    construct_node_list(ctx, retry, here);
    set_eh_state(ctx, 1);
    slot_call(ctx, kListTakeAll, retry, here, {self + kNodes});
    bool progress = true;
    while (progress && slot_call(ctx, kListIsEmpty, retry, here) == 0) {
        progress = false;
        slot_call(ctx, kListTakeAll, pending, here, {retry});
        slot_call(ctx, kIterConstruct, it, here, {pending});
        set_eh_state(ctx, 2);
        while (slot_call(ctx, kIterAtEnd, it, here) == 0) {
            uint32_t n = payload_at(ctx, it);
            slot_call(ctx, kStringCopyConstruct, parent_name, here, {n + kNodeParentName});
            set_eh_state(ctx, 4);
            if (names_match(ctx, parent_name, kRootMarker, here)) {
                if (read32(ctx, self + kRoot) == 0) {
                    write32(ctx, self + kRoot, n);
                    append_new_node(ctx, self + kNodes, n, kNodeRoot, here);
                    progress = true;
                } else {
                    second_root(ctx, n, here);
                }
            } else if (place_below_parent(ctx, self, n, parent_name, here)) {
                progress = true;
            } else {
                append_new_node(ctx, retry, n, kNodeRetry, here);
            }
            slot_call(ctx, kRemoveCurrent, it, here);
            set_eh_state(ctx, 2);
            call(ctx, 0x4851a5, here);
        }
        set_eh_state(ctx, 1);
        call(ctx, 0x4851af, here);
    }
    // What is left has no placed parent (missing, a cycle, below a second root): deleted without a report.
    delete_all(ctx, retry, here);
    set_eh_state(ctx, 0);
    call(ctx, 0x4851b8, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4851c1, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4851ca, hierarchy_link_handler, 0x4b8980)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x484b60, hierarchy_link_unwind_pending_tool_list, kPending, kListDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x484b9c, hierarchy_link_unwind_retry_tool_list, kRetry, kListDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x484c1b, hierarchy_link_unwind_pending_iterator, kPendingIterator, kIterDestruct)
FRAMEWORK_UNWIND_DELETE(0x484dc1, hierarchy_link_unwind_root_node, kNodeRoot)
FRAMEWORK_UNWIND_DELETE(0x484f28, hierarchy_link_unwind_child_node, kNodeChild)
FRAMEWORK_UNWIND_DELETE(0x484ff9, hierarchy_link_unwind_placed_node, kNodePlaced)
FRAMEWORK_UNWIND_DELETE(0x4850d1, hierarchy_link_unwind_retry_node, kNodeRetry)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x484e14, hierarchy_link_unwind_inner_iterator, kInnerIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x485188, hierarchy_link_release_inner_iterator, kInnerIterator, kListIteratorRelease)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x485191, hierarchy_link_unwind_exception, kException, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x48519b, hierarchy_link_unwind_message, kMessage, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4851a5, hierarchy_link_unwind_parent_name, kParentName, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4851af, hierarchy_link_release_pending_iterator, kPendingIterator, kListIteratorRelease)
FRAMEWORK_UNWIND_LOCAL(0x4851b8, hierarchy_link_unwind_retry, kRetry, kHierarchyNodeListDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4851c1, hierarchy_link_unwind_pending, kPending, kHierarchyNodeListDestruct)

}  // namespace sporewake
