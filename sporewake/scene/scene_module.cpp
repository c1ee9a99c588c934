/*
 * Wraps a name in two texts, reports the result as an exception and, if the report returns,
 * destroys everything in reverse while stepping the frame's state down.
 */
#include "sporewake/scene/scene_module.h"

namespace sporewake {

using namespace recomp;

void raise_refusal(CpuContext& ctx, const RefusalFrame& at, uint32_t before, uint32_t name, uint32_t after,
                   uint32_t code, uint32_t state, uint32_t return_to) {
    // The addresses in `at` are absolute, not distances below ebp as in raise_message.
    make_text(ctx, at.message, before, return_to);
    set_eh_state(ctx, state);
    slot_call(ctx, kStringAppend, at.message, return_to, {name, 1});
    make_text(ctx, at.closing, after, return_to);
    set_eh_state(ctx, state + 1);
    slot_call(ctx, kStringAppend, at.message, return_to, {at.closing, 1});
    slot_call(ctx, kExceptionConstruct, at.exception, return_to, {at.message, code});
    set_eh_state(ctx, state + 2);
    push32(ctx, at.exception);
    call(ctx, import_target(ctx, kReporterInstance), return_to);
    ctx.ecx = ctx.eax;
    call(ctx, import_target(ctx, kReporterReport), return_to);
    set_eh_state(ctx, state + 1);
    slot_call(ctx, kExceptionDestruct, at.exception, return_to);
    set_eh_state(ctx, state);
    destroy_string(ctx, at.closing, return_to);
    // The caller's enclosing state must be state - 1: entered with 2, the states run 2, 3, 4, 3,
    // 2, 1.
    set_eh_state(ctx, state - 1);
    destroy_string(ctx, at.message, return_to);
}

}  // namespace sporewake
