#include "wendlock/tools/tool_module.h"

namespace wendlock {

void delete_array(CpuContext& ctx, uint32_t self, uint32_t element_size, uint32_t destructor, uint32_t return_to) {
    uint32_t block = self - 4;
    uint32_t count = read32(ctx, block);
    call_stdcall_at(ctx, kArrayDestruct, return_to, {self, element_size, count, destructor});
    crt_delete(ctx, block, return_to);
    ctx.eax = self;
}

}  // namespace wendlock
