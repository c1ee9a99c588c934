// ObjectBase, the one-word root of the persistent classes; the framework's two ToolList subclasses, whose
// nodes point at objects they do not own; the typed iterator's release; the pair holders; and the deleting
// destructor of a GlueObjectBase subclass. The destructors destroy their parts by calling their own unwind
// funclets, under the state word of their frames.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Each list destructor writes its own value from here back into the object before clearing it, so
// virtual calls made during the clear resolve to that class and not to one derived from it.
constexpr uint32_t kHierarchyNodeListVtable = 0x4b184c, kPairHolderListVtable = 0x4b17d4,
                   kPairHolderBaseVtable = 0x4b17f4;
constexpr uint32_t kPairHolderListDestruct = 0x485560, kPairHolderBaseDestruct = 0x4851f0;
// Distances below ebp. The exception record and state word take the first 0x0c bytes, so 4 bytes
// of locals reach ebp-0x10 and 8 bytes reach ebp-0x14. The funclets declared further down use the
// same offsets.
constexpr uint32_t kSavedThis = 0x10, kNewNode = 0x14;

// The funclets get no argument and find the object through this frame word, so it must be written
// after open_frame and before a funclet is called.
void save_this(CpuContext& ctx, uint32_t self) { write32(ctx, ctx.ebp - kSavedThis, self); }

// The list subclasses' destruction: own vtable, clear (which reaches the subclass's node disposal), then
// ToolList::~ToolList through the funclet.
void destroy_list(CpuContext& ctx, uint32_t self, uint32_t vtable, uint32_t list_funclet, uint32_t here) {
    write32(ctx, self, vtable);
    // State 0 means the ToolList part is still to be destroyed if the clear is left by an
    // exception.
    set_eh_state(ctx, 0);
    slot_call(ctx, kListClear, self, here);
    // The state drops to -1 before the call, so an unwind out of the base destructor does not run
    // the same funclet a second time.
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, list_funclet, here);
}

void list_destruct(CpuContext& ctx, uint32_t handler, uint32_t vtable, uint32_t funclet, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, handler, 4);
    save_this(ctx, self);
    destroy_list(ctx, self, vtable, funclet, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

void list_delete(CpuContext& ctx, uint32_t handler, uint32_t vtable, uint32_t funclet, uint32_t here) {
    // Both are read on entry, because ecx does not survive the calls below.
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_frame(ctx, handler, 4);
    save_this(ctx, self);
    destroy_list(ctx, self, vtable, funclet, here);
    // Bit 0 asks for the memory too: flags 1 destroys and frees, flags 0 destroys in place. The
    // address is returned either way, and after a free it must not be dereferenced.
    if (flags & 1) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}

// A fresh unlinked node with the source node's payload, or 0.
void list_copy_node(CpuContext& ctx, uint32_t handler, uint32_t here) {
    uint32_t source = arg(ctx, 0);
    open_frame(ctx, handler, 8);
    uint32_t node = game_new(ctx, 12, here);
    // Stored before the state becomes 0, since the state's funclet takes the block to free from
    // this slot.
    write32(ctx, ctx.ebp - kNewNode, node);
    set_eh_state(ctx, 0);
    if (node != 0) {
        slot_call(ctx, kNodeConstruct, node, here);
        // The payload word is copied with no reference count raised, so both nodes then point at
        // the same object.
        write32(ctx, node + kNodePayload, read32(ctx, source + kNodePayload));
    }
    // The node is complete and passes to the caller, so an unwind must no longer free it.
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, node);
}

}  // namespace

// --- ObjectBase ---------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x485370, object_base_destruct) {
    write32(ctx, ctx.ecx, kObjectBaseVtable);
    return_stdcall(ctx, 0, ctx.ecx);
}

// Nothing here needs unwinding, so there is no exception frame, unlike in the list versions.
GUEST_FUNCTION(0x485390, object_base_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, kObjectBaseVtable);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// --- HierarchyNodeList and PairHolderList -------------------------------------------------------------------

GUEST_FUNCTION(0x485690, hierarchy_node_list_destruct) {
    // The handler and funclet addresses must agree with the entries registered below. The delete
    // variant has its own pair, although its funclet does the same work.
    list_destruct(ctx, 0x4856ea, kHierarchyNodeListVtable, 0x4856e0, here);
}
GUEST_FUNCTION(0x485860, hierarchy_node_list_delete) {
    list_delete(ctx, 0x4858d8, kHierarchyNodeListVtable, 0x4858b0, here);
}
GUEST_FUNCTION(0x485710, hierarchy_node_list_copy_node) { list_copy_node(ctx, 0x48579d, here); }

GUEST_FUNCTION(0x485560, pair_holder_list_destruct) {
    list_destruct(ctx, 0x4855ba, kPairHolderListVtable, 0x4855b0, here);
}
GUEST_FUNCTION(0x4857c0, pair_holder_list_delete) {
    list_delete(ctx, 0x485838, kPairHolderListVtable, 0x485810, here);
}
GUEST_FUNCTION(0x4855e0, pair_holder_list_copy_node) { list_copy_node(ctx, 0x48566d, here); }

// The destructor funclets serve both the normal path, called directly, and unwinding. The two
// copy_node funclets free a half-built node and are not called on the normal path.
FRAMEWORK_HANDLER(0x4856ea, hierarchy_node_list_destruct_handler, 0x4b8b30)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4856e0, hierarchy_node_list_destruct_unwind, kSavedThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x4858d8, hierarchy_node_list_delete_handler, 0x4b8ba8)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4858b0, hierarchy_node_list_delete_unwind, kSavedThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x48579d, hierarchy_node_list_copy_node_handler, 0x4b8b58)
FRAMEWORK_UNWIND_DELETE(0x485790, hierarchy_node_list_copy_node_unwind, kNewNode)
FRAMEWORK_HANDLER(0x4855ba, pair_holder_list_destruct_handler, 0x4b8ae0)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4855b0, pair_holder_list_destruct_unwind, kSavedThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x485838, pair_holder_list_delete_handler, 0x4b8b80)
FRAMEWORK_UNWIND_SAVED_SLOT(0x485810, pair_holder_list_delete_unwind, kSavedThis, 0, kListDestruct)
FRAMEWORK_HANDLER(0x48566d, pair_holder_list_copy_node_handler, 0x4b8b08)
FRAMEWORK_UNWIND_DELETE(0x485660, pair_holder_list_copy_node_unwind, kNewNode)

// --- The typed iterator ---------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4854c0, list_iterator_release_a) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x485508, 4);
    save_this(ctx, self);
    // The iterator's release is the one step here, so the state is already -1 when the funclet
    // runs kIterDestruct on the saved object.
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4854fe, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x485508, list_iterator_release_a_handler, 0x4b8ab8)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4854fe, list_iterator_release_a_unwind, kSavedThis, 0, kIterDestruct)

// --- Pair holders ---------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4851f0, pair_holder_base_destruct) {
    write32(ctx, ctx.ecx, kPairHolderBaseVtable);
    return_stdcall(ctx, 0, ctx.ecx);
}

GUEST_FUNCTION(0x485210, pair_holder_base_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, kPairHolderBaseVtable);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// The list at +4 first, then the base.
GUEST_FUNCTION(0x485250, pair_holder_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_frame(ctx, 0x4852ce, 4);
    save_this(ctx, self);
    // State 0 keeps the base due for destruction while the list is being destroyed.
    set_eh_state(ctx, 0);
    // This funclet adds 4 to the saved pointer and runs pair_holder_list_destruct there, which
    // clears the nodes.
    call(ctx, 0x48529b, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    // The base goes last, the reverse of the order in which pair_holder_copy builds the parts. Its
    // destructor also sets the vtable at +0, which this routine does not write itself.
    call(ctx, 0x4852a7, here);
    if (flags & 1) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x4852ce, pair_holder_delete_handler, 0x4b8a18)
FRAMEWORK_UNWIND_SAVED(0x48529b, pair_holder_delete_unwind_list, kSavedThis, 4, kPairHolderListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4852a7, pair_holder_delete_unwind_base, kSavedThis, 0, kPairHolderBaseDestruct)

// --- The GlueObjectBase subclass ------------------------------------------------------------------------------

GUEST_FUNCTION(0x4852f0, glue_base_subclass_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_frame(ctx, 0x485355, 4);
    save_this(ctx, self);
    set_eh_state(ctx, 0xFFFFFFFFu);
    // The subclass adds no destruction of its own: the funclet applies kGlueObjectResetVtable to
    // the saved object, and the memory is freed only after that.
    call(ctx, 0x48532e, here);
    if (flags & 1) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x485355, glue_base_subclass_delete_handler, 0x4b8a48)
FRAMEWORK_UNWIND_SAVED(0x48532e, glue_base_subclass_delete_unwind, kSavedThis, 0, kGlueObjectResetVtable)

}  // namespace sporewake
