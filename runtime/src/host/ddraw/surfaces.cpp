// Surfaces: blocks of guest memory with a size and a depth. Lock hands out their address; Flip exchanges the
// front and back buffers' memory.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/kit.h"
#include "host/ddraw/ddraw_methods.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/com.h"
#include "host/mod/guest_heap.h"
#include "host/mod/poll_hooks.h"

namespace recomp {

// The reference points into the surfaces map. An unknown key ends in fail, which must not return
// because the iterator is dereferenced next.
SurfaceRecord& find_surface(CpuContext& ctx, uint32_t key) {
    auto& surfaces = ddraw_state(ctx).surfaces;
    auto it = surfaces.find(key);
    if (it == surfaces.end()) fail("no surface at " + hex0x(key));
    return it->second;
}

namespace ddraw {

constexpr uint32_t kDescSize = 108;
// The 32-byte pixel format fills offsets 72 to 103, which puts the capability bits at 104, where
// create_surface reads them.
constexpr uint32_t kPixelFormatAt = 72;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;

// Fills a 32-byte DDPIXELFORMAT. One byte per pixel is described as palette-indexed RGB with 8
// bits; any other value is described as 16-bit RGB with the 5-6-5 masks that the picture code also
// assumes.
void fill_pixel_format(CpuContext& ctx, uint32_t format, uint32_t bytes_per_pixel) {
    fill_guest(ctx, format, 0, 32);
    write32(ctx, format, 32);
    if (bytes_per_pixel == 1) {
        write32(ctx, format + 4, 0x60);
        write32(ctx, format + 12, 8);
    } else {
        write32(ctx, format + 4, 0x40);
        write32(ctx, format + 12, 16);
        write32(ctx, format + 16, 0xF800);
        write32(ctx, format + 20, 0x07E0);
        write32(ctx, format + 24, 0x001F);
    }
}

// Clears the descriptor first, so fields not written here read as zero. The flags 0x100F announce
// caps, height, width, pitch and pixel format. Rows have no padding, so the pitch of a 640-pixel
// row at two bytes is 1280.
void fill_surface_desc(CpuContext& ctx, uint32_t desc, uint32_t width, uint32_t height, uint32_t bytes_per_pixel,
                       uint32_t pixels) {
    fill_guest(ctx, desc, 0, kDescSize);
    write32(ctx, desc, kDescSize);
    write32(ctx, desc + 4, 0x100F);
    write32(ctx, desc + 8, height);
    write32(ctx, desc + 12, width);
    write32(ctx, desc + 16, width * bytes_per_pixel);
    write32(ctx, desc + 36, pixels);
    fill_pixel_format(ctx, desc + kPixelFormatAt, bytes_per_pixel);
}

namespace {

// Makes a surface object and its zeroed pixel memory, object first. Answers 0 when the pixel memory cannot be
// expressed in 32 bits (the game asked for an impossible size).
uint32_t make_surface(CpuContext& ctx, uint32_t width, uint32_t height, uint32_t bytes_per_pixel) {
    // The product is formed in 64 bits so that an oversized request is noticed: 65536 x 65536 x 1
    // is 4294967296, which would wrap to 0 in 32 bits and pass as an empty surface.
    uint64_t size = uint64_t(width) * height * bytes_per_pixel;
    if (size > 0xFFFFFFFFull) return 0;
    DdrawState& dd = ddraw_state(ctx);
    // The object's value is both what the game receives and the key of its record in surfaces. The
    // other methods find the record again from their first argument.
    uint32_t object = make_com_object(ctx, dd.ddraw_vtables[kVtSurface], 8);
    uint32_t pixels = guest_alloc(ctx, static_cast<uint32_t>(size));
    fill_guest(ctx, pixels, 0, static_cast<uint32_t>(size));
    dd.surfaces[object] = SurfaceRecord{width, height, pixels, 0, bytes_per_pixel, 0};
    return object;
}

}  // namespace

// The primary surface takes its size from the display mode and ignores the descriptor's; other
// surfaces use the descriptor's width and height. Both take their depth from the display mode.
void create_surface(CpuContext& ctx) {
    uint32_t desc = arg(ctx, 1);
    uint32_t out = arg(ctx, 2);
    DdrawState& dd = ddraw_state(ctx);
    HostState& host = ctx.host_state();
    uint32_t bytes = dd.bits_per_pixel / 8;
    uint32_t object;
    if (read32(ctx, desc + 104) & DDSCAPS_PRIMARYSURFACE) {
        object = make_surface(ctx, host.display_width, host.display_height, bytes);
        if (object != 0) {
            dd.primary_surface = object;
            // The flag alone decides: one back buffer is made whatever count the descriptor holds.
            // It is recorded as attached to the primary surface, where get_attached_surface and
            // flip look for it.
            if (read32(ctx, desc + 4) & DDSD_BACKBUFFERCOUNT) {
                uint32_t back = make_surface(ctx, host.display_width, host.display_height, bytes);
                dd.surfaces[object].attached = back;
            }
        }
    } else {
        object = make_surface(ctx, read32(ctx, desc + 12), read32(ctx, desc + 8), bytes);
    }
    if (object == 0) {
        write32(ctx, out, 0);
        return_stdcall(ctx, 4, DDERR_OUTOFMEMORY);
        return;
    }
    write32(ctx, out, object);
    // The number given to return_stdcall counts the method's arguments including the object
    // itself, here four. It has to match the method's signature, or the game's stack would be off
    // after the call.
    return_stdcall(ctx, 4, DD_OK);
}

// Hands out the address of the surface's own memory, with no copy and no record of the lock, so
// what the game writes is in the surface at once.
void lock(CpuContext& ctx) {
    const SurfaceRecord& s = find_surface(ctx, arg(ctx, 0));
    fill_surface_desc(ctx, arg(ctx, 2), s.width, s.height, s.bytes_per_pixel, s.pixels);
    return_stdcall(ctx, 5, DD_OK);
}

void get_surface_desc(CpuContext& ctx) {
    const SurfaceRecord& s = find_surface(ctx, arg(ctx, 0));
    fill_surface_desc(ctx, arg(ctx, 1), s.width, s.height, s.bytes_per_pixel, s.pixels);
    return_stdcall(ctx, 2, DD_OK);
}

void get_pixel_format(CpuContext& ctx) {
    const SurfaceRecord& s = find_surface(ctx, arg(ctx, 0));
    fill_pixel_format(ctx, arg(ctx, 1), s.bytes_per_pixel);
    return_stdcall(ctx, 2, DD_OK);
}

// The output is written in either case, so a surface without an attached one gives 0 together with
// the error.
void get_attached_surface(CpuContext& ctx) {
    const SurfaceRecord& s = find_surface(ctx, arg(ctx, 0));
    write32(ctx, arg(ctx, 2), s.attached);
    return_stdcall(ctx, 3, s.attached ? DD_OK : DDERR_GENERIC);
}

// Exchanges the two records' pixel addresses, not the pixels. If the front object had memory A and
// the back B, the front now has B. The objects keep their keys, so an address from an earlier Lock
// now belongs to the other surface.
void flip(CpuContext& ctx) {
    SurfaceRecord& front = find_surface(ctx, arg(ctx, 0));
    if (front.attached != 0) {
        SurfaceRecord& back = find_surface(ctx, front.attached);
        std::swap(front.pixels, back.pixels);
    }
    DdrawState& dd = ddraw_state(ctx);
    ++dd.flip_count;
    // Dropping the DIB lets the primary surface show again. The swap and this reset come before
    // the pacing and window steps, so that the window update finds the new front buffer.
    dd.dib_picture.reset();
    if (auto pace = ddraw_hooks().pace_flip) pace(ctx);
    run_poll_step(poll_hooks().update_window, ctx);
    return_stdcall(ctx, 3, DD_OK);
}

}  // namespace ddraw
}  // namespace recomp
