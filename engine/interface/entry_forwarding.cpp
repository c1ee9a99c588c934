/*
 * Moves cdecl arguments into registers, then either calls the routine and restores the caller's
 * registers itself, or jumps and leaves nothing to run afterwards.
 */
#include "engine/interface/entry_forwarding.h"

#include <vector>

namespace engine {

using namespace recomp;

void forward_entry(CpuContext& ctx, uint32_t routine, uint32_t return_to, std::initializer_list<Reg> regs,
                   unsigned stack_words) {
    uint32_t ebx = ctx.ebx, esi = ctx.esi, edi = ctx.edi, ebp = ctx.ebp;
    unsigned n = 0;
    for (Reg reg : regs) {
        uint32_t value = arg(ctx, n++);
        switch (reg) {
            case Reg::eax:
                ctx.eax = value;
                break;
            case Reg::ebx:
                ctx.ebx = value;
                break;
            case Reg::ecx:
                ctx.ecx = value;
                break;
            case Reg::edx:
                ctx.edx = value;
                break;
            case Reg::esi:
                ctx.esi = value;
                break;
            case Reg::edi:
                ctx.edi = value;
                break;
        }
    }
    // All the words are read before any is pushed, because arg counts from esp and each push moves
    // it. With six registers and two words, arguments 6 and 7 are read, then 7 is pushed first.
    std::vector<uint32_t> words;
    for (unsigned i = 0; i < stack_words; ++i) words.push_back(arg(ctx, n + i));
    for (auto it = words.rbegin(); it != words.rend(); ++it) push32(ctx, *it);
    call(ctx, routine, return_to);
    ctx.esp += 4 * stack_words;
    ctx.ebx = ebx;
    ctx.esi = esi;
    ctx.edi = edi;
    ctx.ebp = ebp;
    return_cdecl(ctx, ctx.eax);
}

// No registers are saved here, so the routine itself must keep ebx, esi, edi and ebp for the game.
void jump_entry(CpuContext& ctx, uint32_t routine) {
    ctx.eax = arg(ctx, 0);
    call_indirect(ctx, routine);
}

}  // namespace engine
