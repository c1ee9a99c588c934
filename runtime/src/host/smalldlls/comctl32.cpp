// comctl32: common controls need no set-up, and image lists are empty handles.
#include "cpu/kit.h"
#include "host/mod/constant_services.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

void image_list_create(CpuContext& ctx) { return_stdcall(ctx, 5, new_handle(ctx.host_state())); }

HOST_SERVICE("comctl32.dll", "#17", (constant_service<0, 0>));
HOST_SERVICE("comctl32.dll", "ImageList_Create", image_list_create);
HOST_SERVICE("comctl32.dll", "ImageList_ReplaceIcon", (constant_service<0, 3>));

}  // namespace
}  // namespace recomp
