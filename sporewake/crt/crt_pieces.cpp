// The pieces of the C runtime that the compiler linked into the executable itself: jump stubs through its import
// slots, its operator delete, its atexit and typeid entries, and the vector constructor and destructor
// iterators. Its own code for the stubs, atexit and typeid is not translated: the stubs jump through the slot
// the loader bound, and atexit and typeid run our C runtime layer's routines, which keep the process's exit list
// and read the type descriptors.
#include <string>

#include "cpu/failure.h"
#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "msvcrt/core/crt_exports.h"

namespace sporewake {
namespace {

using namespace recomp;

constexpr uint32_t kSlotMemcpy = 0x525634, kSlotFree = 0x52563c, kSlotOperatorNew = 0x525680,
                   kSlotEhProlog = 0x525690, kSlotFrameHandler = 0x5256cc, kSlotDynamicCast = 0x5256d4,
                   kSlotFtol = 0x5256d0, kSlotAcos = 0x5256ac, kSlotSin = 0x52568c, kSlotCos = 0x525688,
                   kSlotAtan2 = 0x52564c, kSlotFmod = 0x52569c;

// jmp [slot]: the routine behind the slot returns straight to our caller.
void jump_through(CpuContext& ctx, uint32_t slot) { call_indirect(ctx, import_target(ctx, slot)); }

// Runs an export of our C runtime layer in place of the executable's own copy, on the caller's frame.
void run_crt(CpuContext& ctx, const char* name) {
    GuestFn fn = crt::find_crt_function("msvcrt.dll", name);
    if (fn == nullptr) fail(std::string("the C runtime layer has no ") + name);
    fn(ctx);
}

}  // namespace

GUEST_FUNCTION(0x4ae7b6, ftol_stub) { jump_through(ctx, kSlotFtol); }
GUEST_FUNCTION(0x4ae830, cxx_frame_handler_stub) { jump_through(ctx, kSlotFrameHandler); }
GUEST_FUNCTION(0x4ae836, rt_dynamic_cast_stub) { jump_through(ctx, kSlotDynamicCast); }
GUEST_FUNCTION(0x4ae83c, operator_new_stub) { jump_through(ctx, kSlotOperatorNew); }
GUEST_FUNCTION(0x4aea58, eh_prolog_stub) { jump_through(ctx, kSlotEhProlog); }
GUEST_FUNCTION(0x4aea64, memcpy_stub) { jump_through(ctx, kSlotMemcpy); }
GUEST_FUNCTION(0x4af926, acos_stub) { jump_through(ctx, kSlotAcos); }
GUEST_FUNCTION(0x4aea52, sin_stub) { jump_through(ctx, kSlotSin); }
GUEST_FUNCTION(0x4aea4c, cos_stub) { jump_through(ctx, kSlotCos); }
GUEST_FUNCTION(0x4aea5e, atan2_stub) { jump_through(ctx, kSlotAtan2); }
GUEST_FUNCTION(0x4aec50, fmod_stub) { jump_through(ctx, kSlotFmod); }

// void __cdecl operator delete(void* p): free(p).
GUEST_FUNCTION(0x4ae7a0, game_operator_delete) {
    call_cdecl_at(ctx, import_target(ctx, kSlotFree), here, {arg(ctx, 0)});
    return_cdecl_void(ctx);
}

// int __cdecl atexit(void (*routine)(void)): 0 once the routine is on the exit list.
GUEST_FUNCTION(0x4ae7f0, game_atexit) { run_crt(ctx, "atexit"); }

// void __stdcall eh_vector_constructor_iterator(void* array, u32 size, int count, ctor, dtor): runs the thiscall
// constructor on each element, the first first. The destructor is for the elements already built when a
// constructor throws; guest exceptions do not pass through here, so it is not called.
GUEST_FUNCTION(0x4aea70, eh_vector_constructor_iterator) {
    uint32_t array = arg(ctx, 0), size = arg(ctx, 1), constructor = arg(ctx, 3);
    int32_t count = arg_i32(ctx, 2);
    for (int32_t i = 0; i < count; ++i) call_thiscall_at(ctx, constructor, array + size * static_cast<uint32_t>(i), here);
    return_stdcall_void(ctx, 5);
}

// void __stdcall eh_vector_destructor_iterator(void* array, u32 size, int count, dtor): runs the thiscall
// destructor on each element, the last first.
GUEST_FUNCTION(0x4aeb10, eh_vector_destructor_iterator) {
    uint32_t array = arg(ctx, 0), size = arg(ctx, 1), destructor = arg(ctx, 3);
    for (int32_t i = arg_i32(ctx, 2); i-- > 0;) call_thiscall_at(ctx, destructor, array + size * static_cast<uint32_t>(i), here);
    return_stdcall_void(ctx, 4);
}

// type_info& __cdecl __RTtypeid(void* object)
GUEST_FUNCTION(0x4af92c, rt_typeid_stub) { run_crt(ctx, "__RTtypeid"); }

}  // namespace sporewake
