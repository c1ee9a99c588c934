// HierarchyNode (0x6c bytes): a persistent object with a name, its parent's name, a 4 x 4 matrix, a counted
// reference, the parent once linked, and the list of its children (which it does not own).
#include "cpu/registration.h"
#include "cpu/x87.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Builds, loads, saves and destroys a node in guest memory, addressed by fixed offsets from the
// this pointer in ecx. Construction raises an exception state as parts come to exist, and deletion
// lowers it as they go, so a failure tears down what is left. The unwind routines double as
// ordinary destruction steps in loading and deletion. Loading and saving must keep the same field
// order.
constexpr uint32_t kNodeVtable = 0x4b1834, kHierarchyNodeListVtable = 0x4b184c;
constexpr uint32_t kName = 0x04, kParentName = 0x0c, kMatrix = 0x14, kRef = 0x54, kParent = 0x58,
                   kChildren = 0x5c;
constexpr uint32_t kReadU16 = 0x4af7c8, kReadF32 = 0x4af810, kReadString = 0x4af837, kWriteU16 = 0x4af8d2,
                   kWriteU32 = 0x4af8e3, kWriteString = 0x4af8f4;
constexpr uint32_t kHierarchyNodeListDestruct = 0x485690, kObjectBaseDestruct = 0x485370;

uint32_t element_address(CpuContext& ctx, uint32_t self, uint32_t row, uint32_t column, uint32_t here) {
    return call_thiscall_at(ctx, kMat4Element, self + kMatrix, here, {row, column});
}

}  // namespace

GUEST_FUNCTION(0x484033, hierarchy_node_construct) {
    // With 8 bytes of locals under a record that reaches 0xc below ebp, this is the lowest slot.
    // The constructor's unwind entries find the object through it, so their 0x14 must change
    // together with it.
    constexpr uint32_t kSaved = 0x14;
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x484158, 8);
    write32(ctx, ctx.ebp - kSaved, self);
    write32(ctx, self, kObjectBaseVtable);
    // Each state is raised only after a part is complete, so an exception in a later step tears
    // down just the parts that already exist.
    set_eh_state(ctx, 0);
    slot_call(ctx, kStringConstructEmpty, self + kName, here);
    set_eh_state(ctx, 1);
    slot_call(ctx, kStringConstructEmpty, self + kParentName, here);
    set_eh_state(ctx, 2);
    call_thiscall_at(ctx, kMat4Init, self + kMatrix, here, {0});
    write32(ctx, self + kRef, 0);
    set_eh_state(ctx, 3);
    slot_call(ctx, kListConstruct, self + kChildren, here);
    set_eh_state(ctx, 4);
    write32(ctx, self + kChildren, kHierarchyNodeListVtable);
    set_eh_state(ctx, 5);
    write32(ctx, self, kNodeVtable);
    call_thiscall_at(ctx, kMat4Identity, self + kMatrix, here);
    write32(ctx, self + kParent, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 0, self);
}
FRAMEWORK_HANDLER(0x484158, hierarchy_node_construct_handler, 0x4b8800)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4840da, hierarchy_node_construct_unwind_tool_list, 0x14, kChildren, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x48411d, hierarchy_node_construct_unwind_children, 0x14, kChildren, kHierarchyNodeListDestruct)
FRAMEWORK_UNWIND_SAVED(0x484129, hierarchy_node_construct_unwind_ref, 0x14, kRef, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED_SLOT(0x484135, hierarchy_node_construct_unwind_parent_name, 0x14, kParentName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x484142, hierarchy_node_construct_unwind_name, 0x14, kName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x48414f, hierarchy_node_construct_unwind_base, 0x14, 0, kObjectBaseDestruct)

// read (Stream*): version 0 only; the names, then the matrix row by row.
GUEST_FUNCTION(0x48432c, hierarchy_node_read) {
    constexpr uint32_t kNameTemp = 0x20, kParentTemp = 0x28;
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    open_frame(ctx, 0x484473, 0x20);
    write32(ctx, ctx.ebp - 0x10, self);
    // Stays 0 for any version but 0; in that case only the version has been taken from the stream
    // and the node keeps its old contents.
    uint32_t result = 0;
    if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) == 0) {
        call_cdecl_at(ctx, kReadString, here, {ctx.ebp - kNameTemp, stream});
        set_eh_state(ctx, 0);
        slot_call(ctx, kStringAssign, self + kName, here, {ctx.ebp - kNameTemp});
        // The state is cleared before the unwind routine is called as a plain destructor for the
        // temporary, so an exception from here on does not destroy that string a second time.
        set_eh_state(ctx, 0xFFFFFFFFu);
        call(ctx, 0x484469, here);
        call_cdecl_at(ctx, kReadString, here, {ctx.ebp - kParentTemp, stream});
        set_eh_state(ctx, 1);
        slot_call(ctx, kStringAssign, self + kParentName, here, {ctx.ebp - kParentTemp});
        set_eh_state(ctx, 0xFFFFFFFFu);
        call(ctx, 0x48445f, here);
        for (uint32_t row = 0; row < 4; ++row) {
            for (uint32_t column = 0; column < 4; ++column) {
                uint32_t at = element_address(ctx, self, row, column, here);
                call_cdecl_at(ctx, kReadF32, here, {stream});
                // The reader leaves its value on the x87 stack, and popping it once per element
                // keeps that stack balanced; the cast narrows it to the 32 bits a matrix element
                // holds.
                write_f32(ctx, at, static_cast<float>(fpu_pop(ctx)));
            }
        }
        result = 1;
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x484473, hierarchy_node_read_handler, 0x4b8880)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x48445f, hierarchy_node_read_unwind_parent_name, 0x28, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x484469, hierarchy_node_read_unwind_name, 0x20, kStringDestruct)

// write (Stream*): version 0, the names, and each matrix element's 32-bit pattern.
GUEST_FUNCTION(0x48448e, hierarchy_node_write) {
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    call_cdecl_at(ctx, kWriteU16, here, {stream, 0});
    call_cdecl_at(ctx, kWriteString, here, {stream, self + kName});
    call_cdecl_at(ctx, kWriteString, here, {stream, self + kParentName});
    for (uint32_t row = 0; row < 4; ++row) {
        for (uint32_t column = 0; column < 4; ++column) {
            uint32_t at = element_address(ctx, self, row, column, here);
            // The element moves as raw bits through the integer writer, without the x87 stack;
            // 1.0, for example, goes out as 0x3F800000.
            call_cdecl_at(ctx, kWriteU32, here, {stream, read32(ctx, at)});
        }
    }
    return_stdcall(ctx, 1, 1);
}

// Slot 0: the children list, the reference, the names, the base; the child nodes themselves stay.
GUEST_FUNCTION(0x4853d0, hierarchy_node_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_frame(ctx, 0x48549b, 4);
    // The five destruction calls below take no arguments and find the object through this slot, so
    // it must be filled first.
    write32(ctx, ctx.ebp - 0x10, self);
    // The state drops before each part is destroyed, so that part is no longer owed. While the
    // children list goes at state 3, four parts remain for states 3 to 0: the reference, the
    // parent's name, the name and the base.
    set_eh_state(ctx, 3);
    call(ctx, 0x485442, here);
    set_eh_state(ctx, 2);
    call(ctx, 0x48544e, here);
    set_eh_state(ctx, 1);
    call(ctx, 0x48545a, here);
    set_eh_state(ctx, 0);
    call(ctx, 0x485467, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x485474, here);
    // Bit 0 of the flags asks for the storage to be freed as well; with flags 0 the object is only
    // torn down in place. The address is returned either way and must not be followed once freed.
    if (flags & 1) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x48549b, hierarchy_node_delete_handler, 0x4b8a70)
FRAMEWORK_UNWIND_SAVED(0x485442, hierarchy_node_delete_unwind_children, 0x10, kChildren, kHierarchyNodeListDestruct)
FRAMEWORK_UNWIND_SAVED(0x48544e, hierarchy_node_delete_unwind_ref, 0x10, kRef, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED_SLOT(0x48545a, hierarchy_node_delete_unwind_parent_name, 0x10, kParentName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x485467, hierarchy_node_delete_unwind_name, 0x10, kName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x485474, hierarchy_node_delete_unwind_base, 0x10, 0, kObjectBaseDestruct)

}  // namespace sporewake
