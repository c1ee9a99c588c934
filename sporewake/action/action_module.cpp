// Shared helpers of action control.
#include "sporewake/action/action_module.h"

#include "sporewake/shell/shell_module.h"

namespace sporewake::action {

using namespace recomp;

// Forwards its arguments unchanged and in order, so what happens to text longer than size is
// decided wholly by sporewake::format_text_cut.
uint32_t format_into(CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t size, uint32_t format,
                     std::initializer_list<uint32_t> values) {
    return sporewake::format_text_cut(ctx, return_to, buffer, size, format, values);
}

}  // namespace sporewake::action
