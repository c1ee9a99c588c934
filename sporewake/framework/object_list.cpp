// ObjectList: the ToolList of 12-byte nodes, each holding one counted reference to a NamedObject, in which the
// framework hands its objects to the game; and the copy of a PairHolder.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kReadU32 = 0x4af7ec, kReadObject = 0x4af4ed;
constexpr uint32_t kPairHolderVtable = 0x4b17e4, kPairHolderBaseVtable = 0x4b17f4,
                   kPairHolderListVtable = 0x4b17d4, kPairHolderListDestruct = 0x485560,
                   kPairHolderBaseDestruct = 0x4851f0;
constexpr unsigned kNamedObjectName = 1, kNamedObjectKind = 3;
constexpr uint32_t kRefCount = 0x08;  // a counted object's reference count

void add_reference(CpuContext& ctx, uint32_t object) {
    if (object != 0) write32(ctx, object + kRefCount, read32(ctx, object + kRefCount) + 1);
}

// object_list_read's frame: the new node at [ebp-0x20] and [ebp-0x30], the local reference at ebp-0x1c.
constexpr uint32_t kReadNode = 0x30, kReadNewNode = 0x20, kReadLocalRef = 0x1c, kReadLocals = 0x28;
// The searches' frame: the iterator at ebp-0x18, the result's built flag at ebp-0x2c, out at [ebp+8].
constexpr uint32_t kIterator = 0x18, kBuilt = 0x2c, kSearchLocals = 0x24;

// The two searches: the first element of the kind whose name matches, with one reference more, or 0.
void find_by_kind(CpuContext& ctx, uint32_t kind, uint32_t handler, uint32_t release_funclet, uint32_t here) {
    uint32_t self = ctx.ecx, out = arg(ctx, 0), name = arg(ctx, 1);
    open_frame(ctx, handler, kSearchLocals);
    write32(ctx, ctx.ebp - kBuilt, 0);
    uint32_t iterator = ctx.ebp - kIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {self});
    set_eh_state(ctx, 0);
    uint32_t found = 0;
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t element = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        if (call_virtual(ctx, element, kNamedObjectKind, here) == kind &&
            names_match(ctx, call_virtual(ctx, element, kNamedObjectName, here), name, here)) {
            found = element;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    write32(ctx, out, found);
    add_reference(ctx, found);
    write32(ctx, ctx.ebp - kBuilt, read32(ctx, ctx.ebp - kBuilt) | 1);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, release_funclet, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, out);
}

}  // namespace

// ObjectList::read (Stream*): a u32 count, then objects by class name, each appended while it is a
// NamedObject. The first entry that is not one ends the read without a report; what came before stays.
GUEST_FUNCTION(0x483b39, object_list_read) {
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    open_frame(ctx, 0x483cb0, kReadLocals);
    uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t object = call_cdecl_at(ctx, kReadObject, here, {stream});
        uint32_t named = dynamic_cast_to(ctx, object, kObjectBaseType, kNamedObjectType, here);
        if (named == 0) break;
        uint32_t local_ref = ctx.ebp - kReadLocalRef;
        write32(ctx, local_ref, named);
        add_reference(ctx, named);
        set_eh_state(ctx, 0);
        uint32_t node = game_new(ctx, 12, here);
        write32(ctx, ctx.ebp - kReadNewNode, node);
        if (node != 0) {
            set_eh_state(ctx, 1);
            slot_call(ctx, kNodeConstruct, node, here);
            write32(ctx, node + kNodePayload, named);
            add_reference(ctx, named);
            set_eh_state(ctx, 0);
        }
        write32(ctx, ctx.ebp - kReadNode, node);
        // With the guest heap exhausted the run has already stopped; a 0 node is never appended.
        if (node != 0) slot_call(ctx, kListAppend, self, here, {node});
        set_eh_state(ctx, 0xFFFFFFFFu);
        call(ctx, 0x483ca7, here);
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, ctx.eax);
}
FRAMEWORK_HANDLER(0x483cb0, object_list_read_handler, 0x4b87c8)
FRAMEWORK_UNWIND_SAVED(0x483c50, object_list_read_unwind_node_ref, kReadNode, kNodePayload, kCountedRefRelease)
FRAMEWORK_UNWIND_DELETE(0x483c84, object_list_read_unwind_node, kReadNewNode)
FRAMEWORK_UNWIND_LOCAL(0x483ca7, object_list_read_unwind_local_ref, kReadLocalRef, kCountedRefRelease)

GUEST_FUNCTION(0x4837ae, object_list_is_empty) {
    return_stdcall(ctx, 0, slot_call(ctx, kListIsEmpty, ctx.ecx, here));
}

// CountedRef* ObjectList::find (CountedRef* out, const ToolString* name): kind 2.
GUEST_FUNCTION(0x483970, object_list_find) { find_by_kind(ctx, 2, 0x483af9, 0x483af0, here); }
// The same for kind 0.
GUEST_FUNCTION(0x4837cd, object_list_find_b) { find_by_kind(ctx, 0, 0x483955, 0x48394c, here); }

namespace {
// The result's release when it was built: counted_ref_release on out.
void release_built_result(CpuContext& ctx) {
    if ((read8(ctx, ctx.ebp - kBuilt) & 1) != 0) {
        ctx.ecx = read32(ctx, ctx.ebp + 8);
        call_indirect(ctx, kCountedRefRelease);
    } else {
        return_cdecl_void(ctx);
    }
}
}  // namespace

FRAMEWORK_HANDLER(0x483955, object_list_find_b_handler, 0x4b8758)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x48381d, object_list_find_b_unwind_iterator, kIterator, kIterDestruct)
GUEST_FUNCTION(0x483939, object_list_find_b_unwind_result) { release_built_result(ctx); }
FRAMEWORK_UNWIND_LOCAL(0x48394c, object_list_find_b_release_iterator, kIterator, kClasslibJumpStub)
FRAMEWORK_HANDLER(0x483af9, object_list_find_handler, 0x4b8790)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4839c0, object_list_find_unwind_iterator, kIterator, kIterDestruct)
GUEST_FUNCTION(0x483add, object_list_find_unwind_result) { release_built_result(ctx); }
FRAMEWORK_UNWIND_LOCAL(0x483af0, object_list_find_release_iterator, kIterator, kClasslibJumpStub)

GUEST_FUNCTION(0x483b14, object_list_take_all) {
    return_stdcall(ctx, 1, slot_call(ctx, kListTakeAll, ctx.ecx, here, {arg(ctx, 0)}));
}

GUEST_FUNCTION(0x483cca, object_list_clear) {
    slot_call(ctx, kListClear, ctx.ecx, here);
    return_stdcall_void(ctx, 0);
}

// PairHolder* PairHolder::copy (): a new holder whose list has nodes with this holder's payloads.
GUEST_FUNCTION(0x483561, pair_holder_copy) {
    constexpr uint32_t kNew = 0x14, kHolder = 0x20;
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x483672, 0x14);
    uint32_t p = game_new(ctx, 0x14, here);
    write32(ctx, ctx.ebp - kNew, p);
    if (p != 0) {
        set_eh_state(ctx, 0);
        write32(ctx, p, kPairHolderBaseVtable);
        write32(ctx, ctx.ebp - kHolder, p);
        set_eh_state(ctx, 1);
        slot_call(ctx, kListConstruct, p + 4, here);
        set_eh_state(ctx, 2);
        write32(ctx, p + 4, kPairHolderListVtable);
        write32(ctx, p, kPairHolderVtable);
        set_eh_state(ctx, 0xFFFFFFFFu);
        slot_call(ctx, kListCopyFrom, p + 4, here, {self + 4});
    }
    close_frame(ctx);
    return_stdcall(ctx, 0, p);
}
FRAMEWORK_HANDLER(0x483672, pair_holder_copy_handler, 0x4b86f0)
FRAMEWORK_UNWIND_DELETE(0x483665, pair_holder_copy_unwind_block, 0x14)
FRAMEWORK_UNWIND_SAVED(0x483623, pair_holder_copy_unwind_base, 0x20, 0, kPairHolderBaseDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4835e9, pair_holder_copy_unwind_tool_list, 0x20, 4, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x483617, pair_holder_copy_unwind_list, 0x20, 4, kPairHolderListDestruct)

}  // namespace sporewake
