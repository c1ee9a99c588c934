// The animation classes' stream helpers.
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {
constexpr unsigned kStreamWrite = 2, kStreamRead = 3;
}  // namespace

bool read_word(CpuContext& ctx, uint32_t stream, uint32_t count, uint32_t& value, uint32_t here) {
    // The pushed zero is the buffer the stream fills, so bytes it doesn't deliver come out as 0,
    // not as old stack contents.
    push32(ctx, 0);
    uint32_t local = ctx.esp;
    uint32_t moved = call_virtual(ctx, stream, kStreamRead, here, {local, count});
    value = read32(ctx, local);
    ctx.esp += 4;
    // A count of 2 keeps value & 0xFFFF; a count of 4 skips the mask, because shifting a 32-bit 1
    // by 32 is undefined.
    if (count < 4) value &= (1u << (8 * count)) - 1;
    return moved != 0;
}

void write_word(CpuContext& ctx, uint32_t stream, uint32_t value, uint32_t count, uint32_t here) {
    push32(ctx, value);
    uint32_t local = ctx.esp;
    call_virtual(ctx, stream, kStreamWrite, here, {local, count});
    ctx.esp += 4;
}

}  // namespace sporewake::animation
