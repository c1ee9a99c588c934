// The two transform node kinds, 0 and 5: their create functions (the constructors expanded inside them) and their
// unwind actions. Each builds its four virtual bases, lets its part's constructor build the rest, and stores the
// final vtables.
#include "cpu/registration.h"
#include "sporewake/nodes/node_create.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace create_frame;

// Both kinds pass these to node_create_fourth as an intermediate level, which the final vtables at
// the end of each create replace.
constexpr uint32_t kTransformNodeInterfaceVtables[4] = {0x4b22f4, 0x4b22dc, 0x4b22ac, 0x4b2294};
// Constructor and destructor of each kind's part at offset 0. The creates call the constructors;
// the destructors are reached through the unwind_part actions.
constexpr uint32_t kKind0PartConstruct = 0x49e50b, kKind0PartDestruct = 0x491f60, kKind5PartConstruct = 0x492250,
                   kKind5PartDestruct = 0x492d20;
// NodeKind0's frame: the descriptor, the object, its transform interface, NodeInterfaceB, NodeInterface.
constexpr uint32_t kKind0Descriptor = 0x3c, kKind0Object = 0x38, kKind0Transform = 0x34, kKind0InterfaceB = 0x2c,
                   kKind0Interface = 0x24;
// NodeKind5's.
constexpr uint32_t kKind5Descriptor = 0x38, kKind5Object = 0x34, kKind5Transform = 0x30, kKind5InterfaceB = 0x2c,
                   kKind5Interface = 0x24;

}  // namespace

// A new NodeKind0; answers its NodeInterface, or 0.
GUEST_FUNCTION(0x48ab40, node_kind0_create) {
    // The size is the fourth base at 0xc0 plus its 8 bytes. The 0x30 bytes of locals under the
    // 12-byte exception record put the descriptor at ebp - 0x3c.
    uint32_t object = node_create_begin(ctx, 0x48b140, 0x30, kKind0Descriptor, 0xc8, here);
    if (object != 0) {
        // The unwind actions start from this slot, so it is filled before the first base is built.
        write32(ctx, ctx.ebp - kKind0Object, object);
        // Two vbtables for the object's own parts, then one a word into each interface: 0xac + 4 =
        // 0xb0, 0xb4 + 4 = 0xb8 and 0xc0 + 4 = 0xc4. The FrameworkObject at 0xa4 gets none.
        write32(ctx, object + 0x04, 0x4b2188);
        write32(ctx, object + 0x0c, 0x4b2170);
        write32(ctx, object + 0xb0, 0x4b2168);
        write32(ctx, object + 0xb8, 0x4b2158);
        write32(ctx, object + 0xc4, 0x4b2148);
        // The order of these four matters: each base has its own mask bit, 1, 2, 4 and 8, and the
        // unwind actions at the end of the list below take them back in reverse.
        node_create_framework_object(ctx, object + 0xa4);
        node_create_interface(ctx, object + 0xac, kKind0Interface);
        node_create_interface_b(ctx, object + 0xb4, kKind0InterfaceB);
        // The fourth base needs more from its caller than the others: its vtables, its frame slot
        // and a state. That state, 0xc, is one below the state set after the part's constructor.
        node_create_fourth(ctx, object + 0xc0, kTransformNodeInterfaceVtables, kKind0Transform, 0xc);
        // The 0 keeps the part's constructor from building the four virtual bases again.
        call_thiscall_at(ctx, kKind0PartConstruct, object, here, {0});
        set_eh_state(ctx, 0xd);
        write32(ctx, object, 0x4b2244);
        // Kind 0 has a second vtable at 0x08, which is why its second vbtable lies at 0x0c, where
        // kind 5 has it at 0x08.
        write32(ctx, object + 0x08, 0x4b2224);
        // The final vtables go in after the part's constructor, so that they are the last ones
        // stored in the bases.
        node_create_final_bases(ctx, object, {0x4b220c, 0x4b21dc, 0x4b21c4, 0x4b21a4}, {1, 2, 4});
    }
    node_create_end(ctx, object);
}
// The stub address is the one node_create_begin was given. If either changed alone, a raise during
// construction would not reach the actions below.
FRAMEWORK_HANDLER(0x48b140, node_kind0_create_handler, 0x4b9a78)
NODE_UNWIND_IF_BUILT(0x48ac56, node_kind0_create_unwind_bit10, kKind0Object, 0x10, 0xb4, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48ad2b, node_kind0_create_unwind_bit80, kKind0Object, 0x80, 0xc8, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48adac, node_kind0_create_unwind_bit40, kKind0Object, 0x40, 0xc0, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48adc5, node_kind0_create_unwind_bit20, kKind0Object, 0x20, 0xbc, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48aeaa, node_kind0_create_unwind_bit800, kKind0Object, 0x800, 0xd4, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48af66, node_kind0_create_unwind_bit400, kKind0Object, 0x400, 0xd4, kNodeInterfaceBBody)
NODE_UNWIND_IF_BUILT(0x48af7f, node_kind0_create_unwind_bit200, kKind0Object, 0x200, 0xcc, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48af98, node_kind0_create_unwind_bit100, kKind0Object, 0x100, 0xc8, kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED(0x48b07d, node_kind0_create_unwind_part, kKind0Object, 0, kKind0PartDestruct)
NODE_UNWIND_IF_BUILT(0x48b086, node_kind0_create_unwind_transform, kKind0Object, 0x08, 0xc0, kFourthBaseBody)
NODE_UNWIND_IF_BUILT(0x48b09f, node_kind0_create_unwind_interface_b, kKind0Object, 0x04, 0xb4, kNodeInterfaceBBody)
NODE_UNWIND_IF_BUILT(0x48b0b8, node_kind0_create_unwind_interface, kKind0Object, 0x02, 0xac, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48b0d1, node_kind0_create_unwind_framework, kKind0Object, 0x01, 0xa4, kFrameworkObjectBody)
NODE_UNWIND_BLOCK(0x48b133, node_kind0_create_unwind_block)

// A new NodeKind5; answers its NodeInterface, or 0.
GUEST_FUNCTION(0x48b280, node_kind5_create) {
    // Size is 0x90 + 8. With 0x2c bytes of locals, the descriptor, object and transform slots sit
    // 4 bytes nearer to ebp than kind 0's, while the two interface slots are the same.
    uint32_t object = node_create_begin(ctx, 0x48b7ea, 0x2c, kKind5Descriptor, 0x98, here);
    if (object != 0) {
        write32(ctx, ctx.ebp - kKind5Object, object);
        // The bases are spaced as in kind 0 but lie 0x30 lower: 0xa4 becomes 0x74, 0xac 0x7c, 0xb4
        // 0x84 and 0xc0 0x90. The vbtable offsets inside them move along.
        write32(ctx, object + 0x04, 0x4b2350);
        write32(ctx, object + 0x08, 0x4b2338);
        write32(ctx, object + 0x80, 0x4b2330);
        write32(ctx, object + 0x88, 0x4b2320);
        write32(ctx, object + 0x94, 0x4b2310);
        node_create_framework_object(ctx, object + 0x74);
        node_create_interface(ctx, object + 0x7c, kKind5Interface);
        node_create_interface_b(ctx, object + 0x84, kKind5InterfaceB);
        // The state here and the one set after the part's constructor are each one lower than in
        // kind 0. States belong to a create's own function info, so they cannot be carried over
        // from one kind to the other.
        node_create_fourth(ctx, object + 0x90, kTransformNodeInterfaceVtables, kKind5Transform, 0xb);
        call_thiscall_at(ctx, kKind5PartConstruct, object, here, {0});
        set_eh_state(ctx, 0xc);
        write32(ctx, object, 0x4b23ec);
        node_create_final_bases(ctx, object, {0x4b23d4, 0x4b23a4, 0x4b238c, 0x4b236c}, {1, 2, 4});
    }
    // Reached with 0 as well when there was no object, so the frame is finished on both paths.
    node_create_end(ctx, object);
}
FRAMEWORK_HANDLER(0x48b7ea, node_kind5_create_handler, 0x4b9b48)
NODE_UNWIND_IF_BUILT(0x48b38e, node_kind5_create_unwind_bit10, kKind5Object, 0x10, 0x84, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48b463, node_kind5_create_unwind_bit80, kKind5Object, 0x80, 0x98, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48b4e4, node_kind5_create_unwind_bit40, kKind5Object, 0x40, 0x90, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48b4fd, node_kind5_create_unwind_bit20, kKind5Object, 0x20, 0x8c, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x48b620, node_kind5_create_unwind_bit400, kKind5Object, 0x400, 0xa4, kNodeInterfaceBBody)
NODE_UNWIND_IF_BUILT(0x48b639, node_kind5_create_unwind_bit200, kKind5Object, 0x200, 0x9c, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48b652, node_kind5_create_unwind_bit100, kKind5Object, 0x100, 0x98, kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED(0x48b72d, node_kind5_create_unwind_part, kKind5Object, 0, kKind5PartDestruct)
NODE_UNWIND_IF_BUILT(0x48b736, node_kind5_create_unwind_transform, kKind5Object, 0x08, 0x90, kFourthBaseBody)
NODE_UNWIND_IF_BUILT(0x48b74f, node_kind5_create_unwind_interface_b, kKind5Object, 0x04, 0x84, kNodeInterfaceBBody)
NODE_UNWIND_IF_BUILT(0x48b768, node_kind5_create_unwind_interface, kKind5Object, 0x02, 0x7c, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48b77e, node_kind5_create_unwind_framework, kKind5Object, 0x01, 0x74, kFrameworkObjectBody)
NODE_UNWIND_BLOCK(0x48b7dd, node_kind5_create_unwind_block)

}  // namespace sporewake
