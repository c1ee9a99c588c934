// The model node: its create function (the constructor expanded inside it) and its unwind actions.
#include "cpu/registration.h"
#include "sporewake/nodes/node_create.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace create_frame;

// The last base starts at +0x160 and holds a vtable pointer and a vbtable pointer, 4 bytes each,
// which ends the object at 0x168.
constexpr uint32_t kModelNodeSize = 0x168;
constexpr uint32_t kModelNodePartConstruct = 0x491440, kModelNodeBaseDestruct = 0x491e50,
                   kModelNodePartDestruct = 0x491da0;
// The vbtables of the object (at its ModelNodePart, +4) and of its three interface bases.
constexpr uint32_t kModelVbtable = 0x4b1f28, kModelInterfaceVbtable = 0x4b1f20, kModelInterfaceBVbtable = 0x4b1f10,
                   kModelTransformVbtable = 0x4b1f00;
constexpr uint32_t kTransformInterfaceVtables[4] = {0x4b208c, 0x4b2074, 0x4b2044, 0x4b202c};
constexpr uint32_t kNodeInterfaceDVtable = 0x4b1edc, kModelNodeBaseVtable = 0x4b1eec;
constexpr uint32_t kModelNodeVtable = 0x4b1fec, kModelFrameworkVtable = 0x4b1fd4, kModelInterfaceVtable = 0x4b1fa4,
                   kModelInterfaceBVtable = 0x4b1f8c, kModelTransformVtable = 0x4b1f44;
// The frame: the descriptor, the object, the transform interface, NodeInterfaceB, NodeInterface, the base.
constexpr uint32_t kDescriptor = 0x3c, kModelObject = 0x38, kTransform = 0x34, kInterfaceB = 0x30, kInterface = 0x28,
                   kBase = 0x24;

}  // namespace

// A new ModelNode; answers its NodeInterface, or 0.
GUEST_FUNCTION(0x48a400, model_node_create) {
    // With the 0xc bytes of exception record and state, 0x30 bytes of locals reach down to
    // ebp-0x3c, exactly the descriptor's word. A lower slot would need more locals.
    uint32_t object = node_create_begin(ctx, 0x48a9a6, 0x30, kDescriptor, kModelNodeSize, here);
    if (object != 0) {
        // The unwind actions find the object through this word, so it is stored before any part is
        // built.
        write32(ctx, ctx.ebp - kModelObject, object);
        // The vbtable pointers come first because the builders below locate virtual bases through
        // them. Each interface keeps its own 4 bytes in: the one at +0x150 has it at +0x154.
        write32(ctx, object + 0x004, kModelVbtable);
        write32(ctx, object + 0x154, kModelInterfaceVbtable);
        write32(ctx, object + 0x15c, kModelInterfaceBVbtable);
        write32(ctx, object + 0x164, kModelTransformVbtable);
        // The bases are built in dependency order, since each later one overwrites the vtables of
        // those before it. The mask grows 0x1, 0x3, 0x7, 0xf.
        node_create_framework_object(ctx, object + 0x148);
        node_create_interface(ctx, object + 0x150, kInterface);
        node_create_interface_b(ctx, object + 0x158, kInterfaceB);
        node_create_fourth(ctx, object + 0x160, kTransformInterfaceVtables, kTransform, 0xb);
        // The 0 is the hidden flag of Microsoft C++ constructors: the virtual bases already exist,
        // so the part must not build them again.
        call_thiscall_at(ctx, kModelNodePartConstruct, object + 4, here, {0});
        set_eh_state(ctx, 0xc);
        // The word at +0 is written three times, from the innermost base's vtable to ModelNode's,
        // as nested constructors do. The state changes between the writes tell the handler how
        // much to undo, so they must keep their places.
        write32(ctx, object, kNodeInterfaceDVtable);
        set_eh_state(ctx, 0xd);
        write32(ctx, object, kModelNodeBaseVtable);
        set_eh_state(ctx, 0xc);
        write32(ctx, ctx.ebp - kBase, object);
        set_eh_state(ctx, 0xe);
        write32(ctx, object, kModelNodeVtable);
        // Entries 1 to 4 now get ModelNode's versions. The displacement words cleared are those
        // just before bases 1 and 2, at object + 0x144 and object + 0x14c.
        node_create_final_bases(
            ctx, object,
            {kModelFrameworkVtable, kModelInterfaceVtable, kModelInterfaceBVtable, kModelTransformVtable}, {1, 2});
    }
    node_create_end(ctx, object);
}
// This address must equal the stub passed to node_create_begin. Among the last four conditional
// actions, a mask of 0x3 undoes the bases at +0x150 and +0x148 and skips those at +0x160 and
// +0x158.
FRAMEWORK_HANDLER(0x48a9a6, model_node_create_handler, 0x4b99a0)
NODE_UNWIND_IF_BUILT(0x48a50c, model_node_create_unwind_bit10, kModelObject, 0x10, 0x158, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48a5e1, model_node_create_unwind_bit80, kModelObject, 0x80, 0x16c, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48a662, model_node_create_unwind_bit40, kModelObject, 0x40, 0x164, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48a67b, model_node_create_unwind_bit20, kModelObject, 0x20, 0x160, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48a79e, model_node_create_unwind_bit400, kModelObject, 0x400, 0x174, kNodeInterfaceBBody)
NODE_UNWIND_IF_BUILT(0x48a7b7, model_node_create_unwind_bit200, kModelObject, 0x200, 0x16c, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48a7d0, model_node_create_unwind_bit100, kModelObject, 0x100, 0x168, kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED(0x48a837, model_node_create_unwind_interface_d, kModelObject, 0, kNodeInterfaceDBody)
FRAMEWORK_UNWIND_SAVED(0x48a8d7, model_node_create_unwind_base, kModelObject, 0, kModelNodeBaseDestruct)
FRAMEWORK_UNWIND_SAVED(0x48a8e0, model_node_create_unwind_part, kModelObject, 4, kModelNodePartDestruct)
NODE_UNWIND_IF_BUILT(0x48a8ec, model_node_create_unwind_transform, kModelObject, 0x08, 0x160, kFourthBaseBody)
NODE_UNWIND_IF_BUILT(0x48a905, model_node_create_unwind_interface_b, kModelObject, 0x04, 0x158, kNodeInterfaceBBody)
NODE_UNWIND_IF_BUILT(0x48a91e, model_node_create_unwind_interface, kModelObject, 0x02, 0x150, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48a937, model_node_create_unwind_framework, kModelObject, 0x01, 0x148, kFrameworkObjectBody)
NODE_UNWIND_BLOCK(0x48a999, model_node_create_unwind_block)

}  // namespace sporewake
