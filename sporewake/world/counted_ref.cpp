// Counted references: the one-word smart pointer to a framework object that carries its own reference count
// (+8), deleted through slot 0 of its virtual base when the last reference goes; and the nodes of ObjectList,
// each holding one such reference, as the list base copies, releases and deletes them.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kCount = 8;
constexpr uint32_t kObjectListNodeRelease = 0x409910;

void add_reference(CpuContext& ctx, uint32_t object) {
    if (object != 0) write32(ctx, object + kCount, read32(ctx, object + kCount) + 1);
}

// The release of the reference held in the word at `ref`: the count down, and at 0 or below the object's
// deleting destructor. The word keeps its address.
void release_reference(CpuContext& ctx, uint32_t ref, uint32_t return_to) {
    uint32_t object = read32(ctx, ref);
    if (object == 0) return;
    write32(ctx, object + kCount, read32(ctx, object + kCount) - 1);
    object = read32(ctx, ref);
    if (read_i32(ctx, object + kCount) > 0) return;
    object = read32(ctx, ref);
    if (object != 0) call_virtual(ctx, virtual_object_base(ctx, object), 0, return_to, {1});
}

}  // namespace

// CountedRef& __thiscall CountedRef::CountedRef(const CountedRef& source)
GUEST_FUNCTION(0x405cb0, counted_ref_copy) {
    uint32_t self = ctx.ecx, object = read32(ctx, arg(ctx, 0));
    write32(ctx, self, object);
    add_reference(ctx, object);
    return_stdcall(ctx, 1, self);
}

// void __thiscall CountedRef::~CountedRef(void)
GUEST_FUNCTION(0x405cd0, counted_ref_release) {
    release_reference(ctx, ctx.ecx, here);
    return_stdcall(ctx, 0, ctx.eax);
}

// ObjectListNode* __thiscall ObjectList::copy_node(const ObjectListNode* source)
GUEST_FUNCTION(0x4097f0, object_list_node_copy) {
    uint32_t object = read32(ctx, arg(ctx, 0) + kNodePayload);
    uint32_t node = new_list_node(ctx, object, here);
    if (node != 0) add_reference(ctx, object);
    return_stdcall(ctx, 1, node);
}

// void __thiscall ObjectList::delete_node(ObjectListNode* node)
GUEST_FUNCTION(0x409870, object_list_node_delete) {
    uint32_t node = arg(ctx, 0);
    if (node != 0) {
        call_thiscall_at(ctx, kObjectListNodeRelease, node, here, {});
        call_cdecl_at(ctx, kOperatorDelete, here, {node});
    }
    return_stdcall(ctx, 1, ctx.eax);
}

// void __thiscall ObjectListNode::~ObjectListNode(void)
GUEST_FUNCTION(0x409910, object_list_node_release) {
    release_reference(ctx, ctx.ecx + kNodePayload, here);
    return_stdcall(ctx, 0, ctx.eax);
}

}  // namespace sporewake
