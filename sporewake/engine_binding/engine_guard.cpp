/*
 * Builds exception frames on the guest stack and links them at fs:[0]; frames must close in
 * reverse order of opening, because each close puts back the chain head its own frame saved.
 */
#include "sporewake/engine_binding/engine_guard.h"

#include "sporewake/engine_binding/engine_binding_layout.h"

namespace sporewake {

using namespace recomp;

SehGuard::SehGuard(CpuContext& ctx, uint32_t scope_table, uint32_t locals) : ctx_(ctx) {
    push32(ctx, ctx.ebp);
    ctx.ebp = ctx.esp;
    push32(ctx, 0xFFFFFFFFu);
    push32(ctx, scope_table);
    push32(ctx, kSehFrameHandler);
    push32(ctx, read_fs32(ctx, 0));
    write_fs32(ctx, 0, ctx.esp);
    // Eight bytes hold the exception pointers and saved esp; locals round up to whole words, so 5
    // becomes 8.
    ctx.esp -= 8 + ((locals + 3) & ~3u);
    locals_ = ctx.esp;
    push32(ctx, ctx.ebx);
    push32(ctx, ctx.esi);
    push32(ctx, ctx.edi);
    // Stored after the pushes, so it points at the saved edi, where close_guard_frame starts
    // popping.
    write32(ctx, ctx.ebp - 0x18, ctx.esp);
}

void SehGuard::close() { close_guard_frame(ctx_); }

void close_guard_frame(CpuContext& ctx) {
    write_fs32(ctx, 0, read32(ctx, ctx.ebp - 0x10));
    ctx.esp = read32(ctx, ctx.ebp - 0x18);
    ctx.edi = pop32(ctx);
    ctx.esi = pop32(ctx);
    ctx.ebx = pop32(ctx);
    ctx.esp = ctx.ebp;
    ctx.ebp = pop32(ctx);
}

void resume_after_guard(CpuContext& ctx) {
    // Needs ebp to be the guarded routine's already.
    ctx.esp = read32(ctx, ctx.ebp - 0x18);
    write32(ctx, ctx.ebp - 4, 0xFFFFFFFFu);
}

void guard_filter(CpuContext& ctx, uint32_t text, uint32_t return_to) {
    call_cdecl_at(ctx, kDebugReport, return_to, {text});
    return_cdecl(ctx, 1);
}

CxxFrame::CxxFrame(CpuContext& ctx, uint32_t handler_stub) : ctx_(ctx) {
    push32(ctx, 0xFFFFFFFFu);
    push32(ctx, handler_stub);
    push32(ctx, read_fs32(ctx, 0));
    record_ = ctx.esp;
    write_fs32(ctx, 0, record_);
}

void CxxFrame::close() {
    write_fs32(ctx_, 0, read32(ctx_, record_));
    // Drops the constructor's three words, 4 bytes each.
    ctx_.esp = record_ + 12;
}

}  // namespace sporewake
