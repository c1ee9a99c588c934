// The shapes the 3dfx build's Glide back end writes most: a Glide call through its import slot, and the registers
// a routine of the engine's register convention hands back as it found them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "cpu/guest_calls.h"
#include "cpu/kit.h"

namespace holmrik {

// A Glide function, reached through its import slot: the arguments pushed right to left, the service removes
// them. Answers eax.
inline uint32_t glide(recomp::CpuContext& ctx, uint32_t slot, uint32_t return_to,
                      std::initializer_list<uint32_t> args = {}) {
    return call_stdcall_at(ctx, import_target(ctx, slot), return_to, args);
}

// A routine of the operation table, entered with its operand in eax (and edx).
inline void call_op(recomp::CpuContext& ctx, uint32_t table, uint32_t offset, uint32_t return_to) {
    call(ctx, read32(ctx, table + offset), return_to);
}

inline uint32_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The registers named at construction come back as they were when the scope ends.
class Kept {
public:
    enum : unsigned { ebx = 1, ecx = 2, edx = 4, esi = 8, edi = 16, ebp = 32, all_but_eax = 63 };
    Kept(recomp::CpuContext& ctx, unsigned which)
        : ctx_(ctx), which_(which), saved_{ctx.ebx, ctx.ecx, ctx.edx, ctx.esi, ctx.edi, ctx.ebp} {}
    ~Kept() {
        uint32_t* regs[] = {&ctx_.ebx, &ctx_.ecx, &ctx_.edx, &ctx_.esi, &ctx_.edi, &ctx_.ebp};
        for (unsigned i = 0; i < 6; ++i)
            if (which_ & (1u << i)) *regs[i] = saved_[i];
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

private:
    recomp::CpuContext& ctx_;
    unsigned which_;
    uint32_t saved_[6];
};

}  // namespace holmrik
