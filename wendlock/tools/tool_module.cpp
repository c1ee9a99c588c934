#include "wendlock/tools/tool_module.h"

namespace wendlock {

using namespace recomp;

void delete_array(CpuContext& ctx, uint32_t self, uint32_t element_size, uint32_t destructor, uint32_t return_to) {
    uint32_t block = self - 4;
    uint32_t count = read32(ctx, block);
    call_stdcall_at(ctx, kArrayDestruct, return_to, {self, element_size, count, destructor});
    crt_delete(ctx, block, return_to);
    ctx.eax = self;
}

void deleting_destructor(CpuContext& ctx, uint32_t here, uint32_t destructor, bool vector, uint32_t element_size) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    if (vector && (flags & 2)) {
        delete_array(ctx, self, element_size, destructor, here);
    } else {
        call_thiscall_at(ctx, destructor, self, here);
        if (flags & 1) crt_delete(ctx, self, here);
    }
    return_stdcall(ctx, 1, self);
}

}  // namespace wendlock
