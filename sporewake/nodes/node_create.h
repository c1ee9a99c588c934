// The frame every node class's create function shares: the allocation, the construction mask of the virtual
// bases, the result (the new object's NodeInterface), and the unwind actions that read that frame.
#pragma once

#include <cstdint>

#include "sporewake/framework/framework_module.h"

namespace sporewake {

namespace create_frame {
// The words below ebp: the result, its copy, the block of operator new, the object (0 when the allocation
// failed), the construction mask.
inline constexpr uint32_t kResult = 0x10, kCopy = 0x14, kBlock = 0x18, kObject = 0x1c, kMask = 0x20;
// The mask's bits: FrameworkObject, NodeInterface, NodeInterfaceB, the fourth virtual base built.
inline constexpr uint32_t kFrameworkObjectBit = 0x1, kInterfaceBit = 0x2, kInterfaceBBit = 0x4, kFourthBit = 0x8;
}  // namespace create_frame

// The virtual bases' vtables and the bodies that undo them.
inline constexpr uint32_t kFrameworkObjectVtable = 0x4b1d54, kNodeInterfaceVtable = 0x4b1d24,
                          kNodeInterfaceFrameworkVtable = 0x4b1d0c, kNodeInterfaceBVtable = 0x4b2134,
                          kNodeInterfaceBFrameworkVtable = 0x4b211c, kNodeInterfaceBInterfaceVtable = 0x4b20ec;
inline constexpr uint32_t kFrameworkObjectBody = 0x489b10, kNodeInterfaceBody = 0x490b40,
                          kNodeInterfaceBBody = 0x4913d0, kFourthBaseBody = 0x491400;
inline constexpr uint32_t kNodePartConstruct = 0x4996be, kNodeInterfaceDBody = 0x48a280;

// Opens the frame (the descriptor kept at ebp - descriptor_at, `locals` bytes), mask 0, operator new(size)
// kept at ebp-0x18, state 0. Answers the block; when it is 0 the object word is 0 too.
uint32_t node_create_begin(recomp::CpuContext& ctx, uint32_t handler_stub, uint32_t locals, uint32_t descriptor_at,
                           uint32_t size, uint32_t return_to);
inline void node_create_mark(recomp::CpuContext& ctx, uint32_t bit) {
    write32(ctx, ctx.ebp - create_frame::kMask, read32(ctx, ctx.ebp - create_frame::kMask) | bit);
}
// FrameworkObject at `framework`: its vtable, mask bit 0x1, state 1.
void node_create_framework_object(recomp::CpuContext& ctx, uint32_t framework);
// NodeInterface at `iface` (its vbtable pointer already stored): its vtable and its FrameworkObject's, state 1,
// the address kept at ebp - keep_at, mask bit 0x2, state 3.
void node_create_interface(recomp::CpuContext& ctx, uint32_t iface, uint32_t keep_at);
// NodeInterfaceB at `iface_b`: its vtable and its versions of the two bases', state 3, kept at ebp - keep_at,
// mask bit 0x4, state 7.
void node_create_interface_b(recomp::CpuContext& ctx, uint32_t iface_b, uint32_t keep_at);
// A fourth virtual base at `fourth`: its vtable and its versions of bases 1 to 3, state 7, kept at
// ebp - keep_at, mask bit 0x8, then `state_after`.
void node_create_fourth(recomp::CpuContext& ctx, uint32_t fourth, const uint32_t (&vtables)[4], uint32_t keep_at,
                        uint32_t state_after);
// The final versions of the virtual bases' vtables (entries 1 to n, through the object's vbtable at +4) and 0 in
// the displacement words of the given entries.
void node_create_final_bases(recomp::CpuContext& ctx, uint32_t object, std::initializer_list<uint32_t> vtables,
                             std::initializer_list<unsigned> displaced);
// State 0, the object kept, state -1, the result (its NodeInterface, or 0) answered, the frame closed.
void node_create_end(recomp::CpuContext& ctx, uint32_t object);

}  // namespace sporewake

// An unwind action that undoes a virtual base: when `bit` of the mask is set, `body` on the object kept at
// ebp - object_at, plus offset.
#define NODE_UNWIND_IF_BUILT(address, name, object_at, bit, offset, body)                             \
    GUEST_FUNCTION(address, name) {                                                                   \
        if ((::recomp::read32(ctx, ctx.ebp - ::sporewake::create_frame::kMask) & (bit)) != 0) {       \
            ctx.ecx = ::recomp::read32(ctx, ctx.ebp - (object_at)) + (offset);                        \
            ::recomp::call(ctx, body, here);                                                          \
        }                                                                                             \
        ::recomp::return_cdecl_void(ctx);                                                             \
    }
// The free of the block, for the create functions.
#define NODE_UNWIND_BLOCK(address, name) FRAMEWORK_UNWIND_DELETE(address, name, ::sporewake::create_frame::kBlock)
