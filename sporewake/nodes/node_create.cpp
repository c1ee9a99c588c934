/*
 * Carries out the steps common to creating a node: allocate, build the virtual bases one by one,
 * finish their vtables and answer an interface pointer. The functions share no variables of their
 * own; they communicate through words below ebp in the guest frame that node_create_begin opens
 * and node_create_end closes. The caller must store the vbtable pointers before building the
 * interfaces, and skip all building when the block is 0.
 */
#include "sporewake/nodes/node_create.h"

namespace sporewake {

using namespace recomp;

using namespace create_frame;

uint32_t node_create_begin(CpuContext& ctx, uint32_t handler_stub, uint32_t locals, uint32_t descriptor_at,
                           uint32_t size, uint32_t return_to) {
    uint32_t descriptor = ctx.ecx;
    open_frame(ctx, handler_stub, locals);
    write32(ctx, ctx.ebp - descriptor_at, descriptor);
    // The mask is cleared before anything can throw, because the conditional unwind actions test
    // it and a fresh stack word holds leftovers.
    write32(ctx, ctx.ebp - kMask, 0);
    uint32_t block = game_new(ctx, size, return_to);
    // The block is kept before state 0 is set, since the action that frees it reads this word.
    write32(ctx, ctx.ebp - kBlock, block);
    set_eh_state(ctx, 0);
    if (block == 0) write32(ctx, ctx.ebp - kObject, 0);
    return block;
}

void node_create_framework_object(CpuContext& ctx, uint32_t framework) {
    write32(ctx, framework, kFrameworkObjectVtable);
    node_create_mark(ctx, kFrameworkObjectBit);
    set_eh_state(ctx, 1);
}

void node_create_interface(CpuContext& ctx, uint32_t iface, uint32_t keep_at) {
    write32(ctx, iface, kNodeInterfaceVtable);
    write32(ctx, virtual_base(ctx, iface + 4, 1), kNodeInterfaceFrameworkVtable);
    set_eh_state(ctx, 1);
    write32(ctx, ctx.ebp - keep_at, iface);
    node_create_mark(ctx, kInterfaceBit);
    set_eh_state(ctx, 3);
}

void node_create_interface_b(CpuContext& ctx, uint32_t iface_b, uint32_t keep_at) {
    write32(ctx, iface_b, kNodeInterfaceBVtable);
    write32(ctx, virtual_base(ctx, iface_b + 4, 1), kNodeInterfaceBFrameworkVtable);
    write32(ctx, virtual_base(ctx, iface_b + 4, 2), kNodeInterfaceBInterfaceVtable);
    set_eh_state(ctx, 3);
    write32(ctx, ctx.ebp - keep_at, iface_b);
    node_create_mark(ctx, kInterfaceBBit);
    set_eh_state(ctx, 7);
}

void node_create_fourth(CpuContext& ctx, uint32_t fourth, const uint32_t (&vtables)[4], uint32_t keep_at,
                        uint32_t state_after) {
    write32(ctx, fourth, vtables[0]);
    for (unsigned k = 1; k <= 3; ++k) write32(ctx, virtual_base(ctx, fourth + 4, k), vtables[k]);
    set_eh_state(ctx, 7);
    write32(ctx, ctx.ebp - keep_at, fourth);
    node_create_mark(ctx, kFourthBit);
    set_eh_state(ctx, state_after);
}

void node_create_final_bases(CpuContext& ctx, uint32_t object, std::initializer_list<uint32_t> vtables,
                             std::initializer_list<unsigned> displaced) {
    // Counting starts at 1 because entry 0 of a vbtable does not describe a virtual base.
    unsigned k = 1;
    for (uint32_t v : vtables) write32(ctx, virtual_base(ctx, object + 4, k++), v);
    for (unsigned e : displaced) write32(ctx, virtual_base(ctx, object + 4, e) - 4, 0);
}

void node_create_end(CpuContext& ctx, uint32_t object) {
    if (object != 0) {
        set_eh_state(ctx, 0);
        write32(ctx, ctx.ebp - kObject, object);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    uint32_t kept = read32(ctx, ctx.ebp - kObject);
    write32(ctx, ctx.ebp - kCopy, kept);
    // The test for 0 comes first because the lookup reads memory at kept + 4. Entry 2 is the
    // NodeInterface, at +0x150 in a ModelNode.
    uint32_t result = kept == 0 ? 0 : virtual_base(ctx, kept + 4, 2);
    write32(ctx, ctx.ebp - kResult, result);
    close_frame(ctx);
    return_stdcall(ctx, 0, result);
}

}  // namespace sporewake
