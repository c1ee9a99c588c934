/*
 * Carries out the guest stack and heap work behind the framework's wrappers: reporting an error,
 * making list nodes, and opening and closing frames. All state lives in the CpuContext and guest
 * memory, so push order fixes the offsets that callers and unwind funclets use from ebp. Each
 * opener must be paired with its own closer, as only the registered frames save registers and
 * change fs:[0].
 */
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

void report_message(CpuContext& ctx, uint32_t exception, uint32_t message, uint32_t return_to) {
    slot_call(ctx, kExceptionConstruct, exception, return_to, {message, 0});
    push32(ctx, exception);
    call(ctx, import_target(ctx, kReporterInstance), return_to);
    ctx.ecx = ctx.eax;
    call(ctx, import_target(ctx, kReporterReport), return_to);
    slot_call(ctx, kExceptionDestruct, exception, return_to);
}

uint32_t new_list_node(CpuContext& ctx, uint32_t payload, uint32_t return_to) {
    uint32_t node = game_new(ctx, 12, return_to);
    // A 0 block skips construction and is handed back for the caller to test.
    if (node != 0) {
        slot_call(ctx, kNodeConstruct, node, return_to);
        write32(ctx, node + kNodePayload, payload);
    }
    return node;
}

namespace {
void save_registers(CpuContext& ctx, uint32_t locals) {
    ctx.esp -= locals;
    push32(ctx, ctx.ebx);
    push32(ctx, ctx.esi);
    push32(ctx, ctx.edi);
}
}  // namespace

void open_frame(CpuContext& ctx, uint32_t handler_stub, uint32_t locals) {
    push32(ctx, ctx.ebp);
    ctx.ebp = ctx.esp;
    push32(ctx, 0xFFFFFFFFu);
    push32(ctx, handler_stub);
    push32(ctx, read_fs32(ctx, 0));
    // After three pushes esp is ebp-0xc, the address of the saved link that close_frame reads
    // back.
    write_fs32(ctx, 0, ctx.esp);
    save_registers(ctx, locals);
}

void open_frame_eh_prolog(CpuContext& ctx, uint32_t handler_stub, uint32_t locals, uint32_t return_to) {
    ctx.eax = handler_stub;
    call(ctx, kEhPrologStub, return_to);
    save_registers(ctx, locals);
}

void close_frame(CpuContext& ctx) {
    ctx.edi = pop32(ctx);  // the body leaves esp where the saved registers end
    ctx.esi = pop32(ctx);
    ctx.ebx = pop32(ctx);
    write_fs32(ctx, 0, read32(ctx, ctx.ebp - 0xc));
    ctx.esp = ctx.ebp;
    ctx.ebp = pop32(ctx);
}

void open_plain_frame(CpuContext& ctx, uint32_t locals) {
    push32(ctx, ctx.ebp);
    ctx.ebp = ctx.esp;
    ctx.esp -= locals;
}

// Locals are dropped without being destroyed.
void close_plain_frame(CpuContext& ctx) {
    ctx.esp = ctx.ebp;
    ctx.ebp = pop32(ctx);
}

}  // namespace sporewake
