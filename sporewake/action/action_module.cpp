// Shared helpers of action control.
#include "sporewake/action/action_module.h"

#include "sporewake/shell/shell_module.h"

namespace sporewake::action {

uint32_t format_into(CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t size, uint32_t format,
                     std::initializer_list<uint32_t> values) {
    GuestLocals room(ctx, kWsprintfLimit);
    push_args(ctx, values);
    call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), return_to, {room.at, format});
    ctx.esp += 4 * static_cast<uint32_t>(values.size());
    return sporewake::copy_text_cut(ctx, buffer, room.at, size);
}

}  // namespace sporewake::action
