// msvfw32 (Video for Windows picture drawing): DrawDibDraw hands the picture to the DirectDraw state.
#include "cpu/kit.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/constant_services.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"

namespace recomp {

namespace {

void draw_dib_open(CpuContext& ctx) { return_stdcall(ctx, 0, new_handle(ctx.host_state())); }

void draw_dib_draw(CpuContext& ctx) {
    bool drawn = draw_dib(ctx, arg(ctx, 6), arg(ctx, 7));
    return_stdcall(ctx, 13, drawn ? 1 : 0);
}

HOST_SERVICE("msvfw32.dll", "DrawDibOpen", draw_dib_open);
HOST_SERVICE("msvfw32.dll", "DrawDibBegin", (constant_service<1, 8>));
HOST_SERVICE("msvfw32.dll", "DrawDibDraw", draw_dib_draw);
HOST_SERVICE("msvfw32.dll", "DrawDibClose", (constant_service<1, 1>));

}  // namespace
}  // namespace recomp
