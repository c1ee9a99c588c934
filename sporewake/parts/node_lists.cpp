// The node parts' lists (NodeChildList, ModelPartList, NodeKind0List: ToolLists with a vtable of their own) and
// the teardown of a whole Node, whose child list is one of them.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

constexpr uint32_t kNodeChildListVtable = 0x4b2ccc, kModelPartListVtable = 0x4b2e4c,
                   kNodeKind0ListVtable = 0x4b2e5c;

// The copy operation's frame: the new node, and this (which it does not use).
constexpr uint32_t kCopyNode = 0x14, kCopyThis = 0x1c, kCopyLocals = 0x10;

// A Node's name, child list and the FrameworkObject of a stand-alone Node.
constexpr uint32_t kName = 0x04, kChildren = 0x14, kNodeFrameworkObject = 0x28;

// The list's own vtable, then the library empties it (state 0) and its base goes by the unwind action (-1);
// the frame stays open.
void end_list(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind_base, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, handler, 4);
    write32(ctx, ctx.ebp - kKeptThis, self);
    write32(ctx, self, vtable);
    set_eh_state(ctx, 0);
    slot_call(ctx, kListClear, self, here);
    set_eh_state(ctx, kNoState);
    call(ctx, unwind_base, here);
}

void list_destruct(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind_base, uint32_t here) {
    end_list(ctx, vtable, handler, unwind_base, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

void list_destroy(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind_base, uint32_t here) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    end_list(ctx, vtable, handler, unwind_base, here);
    if (flags & 1) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}

// (ToolListNode* src): a new list node with src's payload word, or 0 when there is no memory.
void list_copy_node(CpuContext& ctx, uint32_t handler, uint32_t here) {
    uint32_t self = ctx.ecx, source = arg(ctx, 0);
    open_frame(ctx, handler, kCopyLocals);
    write32(ctx, ctx.ebp - kCopyThis, self);
    uint32_t node = game_new(ctx, 12, here);
    write32(ctx, ctx.ebp - kCopyNode, node);
    set_eh_state(ctx, 0);
    uint32_t result = 0;
    if (node != 0) {
        slot_call(ctx, kNodeConstruct, node, here);
        write32(ctx, node + kNodePayload, read32(ctx, source + kNodePayload));
        result = node;
    }
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}

}  // namespace

// --- NodeChildList ---------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x490d80, node_child_list_destruct) {
    list_destruct(ctx, kNodeChildListVtable, 0x490dda, 0x490dd0, here);
}
FRAMEWORK_UNWIND_SAVED_SLOT(0x490dd0, node_child_list_destruct_unwind_base, kKeptThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x490dda, node_child_list_destruct_handler, 0x4ba9a8)

GUEST_FUNCTION(0x490e00, node_child_list_copy_node) { list_copy_node(ctx, 0x490e8d, here); }
FRAMEWORK_UNWIND_DELETE(0x490e80, node_child_list_copy_node_unwind_node, kCopyNode)
FRAMEWORK_HANDLER(0x490e8d, node_child_list_copy_node_handler, 0x4ba9d0)

GUEST_FUNCTION(0x490eb0, node_child_list_destroy) {
    list_destroy(ctx, kNodeChildListVtable, 0x490f28, 0x490f00, here);
}
FRAMEWORK_UNWIND_SAVED_SLOT(0x490f00, node_child_list_destroy_unwind_base, kKeptThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x490f28, node_child_list_destroy_handler, 0x4ba9f8)

// --- ModelPartList -----------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x491bd0, model_part_list_destruct) {
    list_destruct(ctx, kModelPartListVtable, 0x491c2a, 0x491c20, here);
}
FRAMEWORK_UNWIND_SAVED_SLOT(0x491c20, model_part_list_destruct_unwind_base, kKeptThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x491c2a, model_part_list_destruct_handler, 0x4babe0)

GUEST_FUNCTION(0x491c50, model_part_list_copy_node) { list_copy_node(ctx, 0x491cdd, here); }
FRAMEWORK_UNWIND_DELETE(0x491cd0, model_part_list_copy_node_unwind_node, kCopyNode)
FRAMEWORK_HANDLER(0x491cdd, model_part_list_copy_node_handler, 0x4bac08)

GUEST_FUNCTION(0x491d00, model_part_list_destroy) {
    list_destroy(ctx, kModelPartListVtable, 0x491d78, 0x491d50, here);
}
FRAMEWORK_UNWIND_SAVED_SLOT(0x491d50, model_part_list_destroy_unwind_base, kKeptThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x491d78, model_part_list_destroy_handler, 0x4bac30)

// --- NodeKind0List -----------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x492080, node_kind0_list_destruct) {
    list_destruct(ctx, kNodeKind0ListVtable, 0x4920da, 0x4920d0, here);
}
FRAMEWORK_UNWIND_SAVED_SLOT(0x4920d0, node_kind0_list_destruct_unwind_base, kKeptThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x4920da, node_kind0_list_destruct_handler, 0x4bad18)

GUEST_FUNCTION(0x492100, node_kind0_list_copy_node) { list_copy_node(ctx, 0x49218d, here); }
FRAMEWORK_UNWIND_DELETE(0x492180, node_kind0_list_copy_node_unwind_node, kCopyNode)
FRAMEWORK_HANDLER(0x49218d, node_kind0_list_copy_node_handler, 0x4bad40)

GUEST_FUNCTION(0x4921b0, node_kind0_list_destroy) {
    list_destroy(ctx, kNodeKind0ListVtable, 0x492228, 0x492200, here);
}
FRAMEWORK_UNWIND_SAVED_SLOT(0x492200, node_kind0_list_destroy_unwind_base, kKeptThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x492228, node_kind0_list_destroy_handler, 0x4bad68)

// --- A whole Node ----------------------------------------------------------------------------------------------

// The complete-object teardown of a Node from its start: the child list (state 0), the name (-1), then the
// FrameworkObject of a stand-alone Node.
GUEST_FUNCTION(0x490ce0, node_part_destruct_a) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x490d5d, 4);
    write32(ctx, ctx.ebp - kKeptThis, self);
    set_eh_state(ctx, 0);
    set_eh_state_byte(ctx, 1);
    set_eh_state_byte(ctx, 0);
    call(ctx, 0x490d30, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x490d3c, here);
    write32(ctx, self + kNodeFrameworkObject, kFrameworkObjectVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x490d30, node_part_destruct_a_unwind_children, kKeptThis, kChildren,
                       kNodeChildListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x490d3c, node_part_destruct_a_unwind_name, kKeptThis, kName, kStringDestruct)
FRAMEWORK_HANDLER(0x490d5d, node_part_destruct_a_handler, 0x4ba978)

}  // namespace sporewake::parts
