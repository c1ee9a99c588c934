// The DirectDraw object, its COM interfaces, and the methods that act on the object itself.
#include <vector>

#include "cpu/kit.h"
#include "host/ddraw/ddraw_methods.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/com.h"
#include "host/mod/constant_services.h"
#include "host/mod/guest_heap.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace ddraw {

// Whatever interface is asked for, the caller gets the same object back; the requested id in
// argument 1 is not read.
void query_interface(CpuContext& ctx) {
    write32(ctx, arg(ctx, 2), arg(ctx, 0));
    return_stdcall(ctx, 3, DD_OK);
}
// No reference count is kept: add_ref answers 1 and release 0 each time, and release frees
// nothing.
void add_ref(CpuContext& ctx) { return_stdcall(ctx, 1, 1); }
void release(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }

// Argument 2 receives the new object. Its vtable must exist by now, which holds because
// direct_draw_create builds all of them before handing out an object.
void create_clipper(CpuContext& ctx) {
    write32(ctx, arg(ctx, 2), make_com_object(ctx, ddraw_state(ctx).ddraw_vtables[kVtClipper], 8));
    return_stdcall(ctx, 4, DD_OK);
}

constexpr uint32_t kDescSize = 108;

// Fills a DDSURFACEDESC for a 640-wide mode or a surface of the given size and depth.
void fill_surface_desc(CpuContext& ctx, uint32_t desc, uint32_t width, uint32_t height, uint32_t bytes_per_pixel,
                       uint32_t pixels);
void fill_pixel_format(CpuContext& ctx, uint32_t format, uint32_t bytes_per_pixel);

void enum_display_modes(CpuContext& ctx) {
    uint32_t context = arg(ctx, 3);
    uint32_t callback = arg(ctx, 4);
    // One guest block serves both calls and is refilled before each, so the callback cannot rely
    // on its contents afterwards.
    uint32_t block = guest_alloc(ctx, kDescSize);
    // Offers 640 x 480 at one byte per pixel, then at two. A callback answer of 0 ends the list
    // early, and the block is still freed.
    for (uint32_t bytes = 1; bytes <= 2; ++bytes) {
        fill_surface_desc(ctx, block, 640, 480, bytes, 0);
        uint32_t answer;
        {
            // The inner scope ends the life of kept straight after the guest call, before the
            // answer is examined.
            KeptRegisters kept(ctx);
            answer = call_guest_stdcall(ctx, callback, {block, context});
        }
        if (answer == 0) break;
    }
    guest_free(ctx, block);
    return_stdcall(ctx, 5, DD_OK);
}

// The largest DDCAPS a game of this age passes; a larger dwSize never clears more than that.
constexpr uint32_t kLargestCaps = 0x17C;

void get_caps(CpuContext& ctx) {
    // Arguments 1 and 2 are the two optional caps blocks; both get the same answer, and a null one
    // is skipped.
    for (unsigned n : {1u, 2u}) {
        uint32_t caps = arg(ctx, n);
        if (caps == 0) continue;
        uint32_t size = read32(ctx, caps);
        // The size word at offset 0 stays as the caller set it. A size of 1000 is capped at 380,
        // so 376 bytes are cleared. The clearing must come before the write below, which lands in
        // the same range.
        if (size > 4) fill_guest(ctx, caps + 4, 0, std::min(size, kLargestCaps) - 4);
        write32(ctx, caps + 4, 0x04000040u);
    }
    return_stdcall(ctx, 3, DD_OK);
}

void set_display_mode(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    host.display_width = arg(ctx, 1);
    host.display_height = arg(ctx, 2);
    // Just two depths exist here: a request for 8 gives 8, and any other, such as 24 or 32, gives
    // 16.
    ddraw_state(ctx).bits_per_pixel = arg(ctx, 3) == 8 ? 8 : 16;
    return_stdcall(ctx, 6, DD_OK);
}

}  // namespace ddraw

namespace {

using namespace ddraw;

// Slots that only answer DD_OK, by argument count.
constexpr GuestFn ok1 = constant_service<DD_OK, 1>;
constexpr GuestFn ok2 = constant_service<DD_OK, 2>;
constexpr GuestFn ok3 = constant_service<DD_OK, 3>;

// Each row holds the byte offset of the slot, its argument count including the object, and the
// handler. The count must match what the handler passes to return_stdcall, because a stdcall
// callee removes its own arguments and a mismatch would shift the guest's stack.
std::vector<ComMethod> direct_draw_methods(unsigned set_display_mode_args) {
    return {
        {0x00, 3, query_interface},    {0x04, 1, add_ref},          {0x08, 1, release},
        {0x10, 4, create_clipper},     {0x14, 5, create_palette},   {0x18, 4, create_surface},
        {0x20, 5, enum_display_modes}, {0x28, 1, ok1},              {0x2C, 3, get_caps},
        {0x4C, 1, ok1},                {0x50, 3, ok3},              {0x54, set_display_mode_args, set_display_mode},
        {0x58, 3, ok3},
    };
}

const ComMethod kSurfaceMethods[] = {
    {0x00, 3, query_interface},      {0x04, 1, add_ref},         {0x08, 1, release},
    {0x14, 6, blt},                  {0x1C, 6, blt_fast},        {0x2C, 3, flip},
    {0x30, 3, get_attached_surface}, {0x34, 2, ok2},             {0x48, 2, ok2},
    {0x54, 2, get_pixel_format},     {0x58, 2, get_surface_desc}, {0x60, 1, ok1},
    {0x64, 5, lock},                 {0x6C, 1, ok1},             {0x70, 2, ok2},
    {0x74, 3, set_color_key},        {0x7C, 2, set_palette},     {0x80, 2, ok2},
};

const ComMethod kClipperMethods[] = {
    {0x00, 3, query_interface}, {0x04, 1, add_ref}, {0x08, 1, release}, {0x20, 3, ok3}};

const ComMethod kPaletteMethods[] = {{0x00, 3, query_interface}, {0x04, 1, add_ref}, {0x08, 1, release},
                                     {0x10, 5, get_entries},     {0x18, 5, set_entries}};

// Can be the guest's first call into DirectDraw, so the vtables are built before one is used. This
// is an exported function, not a method: argument 0 is no object, and argument 1 receives the
// result.
void direct_draw_create(CpuContext& ctx) {
    build_ddraw_interfaces(ctx);
    write32(ctx, arg(ctx, 1), make_com_object(ctx, ddraw_state(ctx).ddraw_vtables[kVtDirectDraw], 8));
    return_stdcall(ctx, 3, DD_OK);
}

void direct_draw_create_clipper(CpuContext& ctx) {
    build_ddraw_interfaces(ctx);
    write32(ctx, arg(ctx, 1), make_com_object(ctx, ddraw_state(ctx).ddraw_vtables[kVtClipper], 8));
    return_stdcall(ctx, 3, DD_OK);
}

HOST_SERVICE("ddraw.dll", "DirectDrawCreate", direct_draw_create);
HOST_SERVICE("ddraw.dll", "DirectDrawCreateClipper", direct_draw_create_clipper);

}  // namespace

void build_ddraw_interfaces(CpuContext& ctx) {
    DdrawState& dd = ddraw_state(ctx);
    // The first vtable doubles as the "already built" mark, so either create function may run
    // first and repeated calls do nothing.
    if (dd.ddraw_vtables[kVtDirectDraw] != 0) return;
    // The number is the slot count of the interface: the highest offset in the table, 0x58, is
    // slot 22, so 23 slots are needed. Adding a method at a higher offset may mean raising it.
    dd.ddraw_vtables[kVtDirectDraw] = make_com_vtable(ctx, "IDirectDraw", 23, direct_draw_methods(6));
    uint32_t dd2 = make_com_vtable(ctx, "IDirectDraw2", 24, direct_draw_methods(6));
    dd.ddraw_vtables[kVtSurface] = make_com_vtable(ctx, "IDirectDrawSurface", 36, kSurfaceMethods);
    dd.ddraw_vtables[kVtClipper] = make_com_vtable(ctx, "IDirectDrawClipper", 9, kClipperMethods);
    dd.ddraw_vtables[kVtPalette] = make_com_vtable(ctx, "IDirectDrawPalette", 7, kPaletteMethods);
    dd.ddraw_vtables[kVtDirectDraw2] = dd2;
}

DdrawHooks& ddraw_hooks() {
    // One set of hooks for the whole process, not per context. It is constructed on first use, so
    // code that runs during static initialisation can already set it.
    static DdrawHooks hooks;
    return hooks;
}

}  // namespace recomp
