// Exception frames of the C runtime. Frames are built and unlinked by the game's own code; the one routine it
// calls on its normal paths is _EH_prolog. No guest exception is raised or dispatched on this system, so the
// frame handlers are reached only if something throws: that ends the run with a clear message.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/kit.h"
#include "msvcrt/core/crt_exports.h"

namespace recomp::crt {
namespace {

// _EH_prolog, entered by call with eax = the routine's handler stub. Builds the C++ frame of the routine that
// called it: [ebp] = the caller's ebp, [ebp-4] = -1 (state), [ebp-8] = handler, [ebp-0xc] = previous fs:[0];
// fs:[0] := ebp - 0xc; returns with esp = ebp - 0xc and eax = its return address. The routine's epilogue
// restores fs:[0] from [ebp-0xc].
void crt_eh_prolog(CpuContext& ctx) {
    uint32_t s = ctx.esp;  // the return address
    uint32_t ret = read32(ctx, s);
    write32(ctx, s - 4, 0xFFFFFFFFu);
    write32(ctx, s - 8, ctx.eax);
    write32(ctx, s - 12, read_fs32(ctx, 0));
    write_fs32(ctx, 0, s - 12);
    write32(ctx, s, ctx.ebp);
    ctx.ebp = s;
    ctx.esp = s - 12;
    ctx.eax = ret;
}

void crt_frame_handler(CpuContext& ctx) {
    fail("a guest exception reached the C runtime's frame handler, and this system dispatches none");
}
void crt_seh_handler(CpuContext& ctx) {
    fail("a guest exception reached the C runtime's structured-exception handler, and this system dispatches none");
}

void crt_exception_filter(CpuContext& ctx) {
    fail("a guest exception reached the C runtime's start-up filter, and this system dispatches none");
}

// _CxxThrowException(object, throw info): nothing in the game catches on this system.
void crt_throw(CpuContext& ctx) {
    fail("the game threw a C++ exception (object " + hex8(arg(ctx, 0)) + ", throw information " +
         hex8(arg(ctx, 1)) + ") that nothing catches");
}

CRT_EXPORT("msvcrt.dll", "_EH_prolog", crt_eh_prolog);
CRT_EXPORT("msvcrt.dll", "__CxxFrameHandler", crt_frame_handler);
CRT_EXPORT("msvcrt.dll", "_except_handler3", crt_seh_handler);
CRT_EXPORT("msvcrt.dll", "_CxxThrowException", crt_throw);
CRT_EXPORT("msvcrt.dll", "_XcptFilter", crt_exception_filter);

}  // namespace
}  // namespace recomp::crt
