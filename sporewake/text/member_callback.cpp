// A callback object binding an object and one of its member functions, called with two 32-bit arguments.
#include "cpu/registration.h"
#include "sporewake/text/text_module.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kCallbackBaseVtable = 0x4b13a4, kOperatorDelete = 0x4ae7a0;
constexpr uint32_t kBoundObject = 4, kBoundMember = 8;

}  // namespace

// MemberCallback* __thiscall member_callback_destroy(u32 flags): back to the base, freed when bit 0 is set.
GUEST_FUNCTION(0x480780, member_callback_destroy) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, kCallbackBaseVtable);
    if ((flags & 1) != 0) call_cdecl_at(ctx, kOperatorDelete, here, {self});
    return_stdcall(ctx, 1, self);
}

// int __thiscall member_callback_invoke(u32 a, u32 b): the bound member on the bound object; always 1.
GUEST_FUNCTION(0x4807a0, member_callback_invoke) {
    uint32_t self = ctx.ecx, a = arg(ctx, 0), b = arg(ctx, 1);
    call_thiscall_at(ctx, read32(ctx, self + kBoundMember), read32(ctx, self + kBoundObject), here, {a, b});
    return_stdcall(ctx, 2, 1);
}

}  // namespace sporewake::text
