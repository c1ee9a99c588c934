// The rasterizer's start-up and table builders save every general register on entry and restore them on the
// way out (pushad ... popad): this scope does the same for their translations.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace pyrvane {

class AllRegistersKept {
public:
    explicit AllRegistersKept(recomp::CpuContext& ctx)
        : ctx_(ctx), saved_{ctx.eax, ctx.ebx, ctx.ecx, ctx.edx, ctx.esi, ctx.edi, ctx.ebp} {}
    ~AllRegistersKept() {
        ctx_.eax = saved_[0];
        ctx_.ebx = saved_[1];
        ctx_.ecx = saved_[2];
        ctx_.edx = saved_[3];
        ctx_.esi = saved_[4];
        ctx_.edi = saved_[5];
        ctx_.ebp = saved_[6];
    }
    AllRegistersKept(const AllRegistersKept&) = delete;
    AllRegistersKept& operator=(const AllRegistersKept&) = delete;

private:
    recomp::CpuContext& ctx_;
    uint32_t saved_[7];
};

}  // namespace pyrvane
