// The 3dfx build's display entries (67 to 82 and 86) and the export that sets the texture slot size: opening the
// board and its 640 x 480 window, the swap with its depth clear, fog, depth buffering, direct access to the back
// and depth buffers through Glide's frame-buffer locks, handing the screen to the desktop and back, and closing
// Glide. Every entry keeps EBX, ESI, EDI and EBP.
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "holmrik/glide/glide_calls.h"

namespace holmrik {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::glide;

constexpr uint32_t kSst96 = 1, kBoardType = 0x04;
constexpr uint32_t kResolution640x480 = 7, kRefresh60Hz = 0, kColourFormatArgb = 0, kOriginUpperLeft = 0;
constexpr uint32_t kReadOnly = 0, kWriteOnly = 1, kBackBuffer = 1, kAuxBuffer = 2, kWriteMode565 = 0;
constexpr uint32_t kFogWithTable = 2, kFogDisable = 0, kDepthWBuffer = 2, kDepthDisable = 0;
constexpr uint32_t kControlActivate = 1, kControlDeactivate = 2;
// GrLfbInfo_t: size, lfbPtr, strideInBytes, writeMode, origin.
constexpr uint32_t kLfbInfoSize = 20, kLfbPointer = 0x04, kLfbStride = 0x08;

uint32_t sign_extend16(uint32_t value) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value)));
}

bool fog_enabled(const CpuContext& ctx) { return read16(ctx, at::fog_enabled) == 1; }

struct Lock {
    bool locked;
    uint32_t pointer, stride;
};

// grLfbLock with a GrLfbInfo_t on the stack, left as it was there before the lock.
Lock lock_buffer(CpuContext& ctx, uint32_t here, uint32_t type, uint32_t buffer, uint32_t pipeline) {
    GuestLocals info(ctx, kLfbInfoSize);
    bool locked =
        glide(ctx, at::gr::LfbLock, here, {type, buffer, kWriteMode565, kOriginUpperLeft, pipeline, info.at}) != 0;
    return {locked, read32(ctx, info.at + kLfbPointer), read32(ctx, info.at + kLfbStride)};
}

// A read lock: 0 and nothing written when it fails, else the two words written through the out-pointers.
uint32_t read_lock(CpuContext& ctx, uint32_t here, uint32_t buffer, uint32_t pointer_out, uint32_t stride_out) {
    Lock lock = lock_buffer(ctx, here, kReadOnly, buffer, 0);
    if (!lock.locked) return 0;
    write32(ctx, pointer_out, lock.pointer);
    write32(ctx, stride_out, lock.stride);
    return 1;
}

}  // namespace

// Entry 67, int rend_open_display(HWND window): the board, the window (handed on only for a board of type SST96),
// then the render defaults. 1 opened; 0 when no board answers or the window cannot be opened (Glide is then shut
// down); the render defaults' own result when they fail.
GUEST_FUNCTION(at::rend_open_display, rend_open_display) {
    KeptRegisters kept(ctx);
    const uint32_t window = arg(ctx, 0);
    call(ctx, at::hw_open_board, here);
    if ((ctx.eax & 0xFFFF) == 0) return return_cdecl(ctx, ctx.eax);
    const uint32_t handle = read32(ctx, at::hw_config + kBoardType) == kSst96 ? window : 0;
    if (glide(ctx, at::gr::SstWinOpen, here,
              {handle, kResolution640x480, kRefresh60Hz, kColourFormatArgb, kOriginUpperLeft, 2, 1}) == 0) {
        glide(ctx, at::gr::GlideShutdown, here);
        return return_cdecl(ctx, 0);
    }
    call(ctx, at::hw_set_render_defaults, here);
    return_cdecl(ctx, (ctx.eax & 0xFFFF) == 0 ? ctx.eax : 1);
}

// Entry 68, rend_swap_and_clear_depth(interval, word 2, word 3, clear colour, fog switch).
GUEST_FUNCTION(at::rend_swap_and_clear_depth, rend_swap_and_clear_depth) {
    KeptRegisters kept(ctx);
    ctx.eax = arg(ctx, 0);
    ctx.edx = sign_extend16(arg(ctx, 1));
    ctx.ebx = sign_extend16(arg(ctx, 2));
    ctx.ecx = arg(ctx, 3);
    push32(ctx, sign_extend16(arg(ctx, 4)));
    call(ctx, at::swap_and_clear_depth, here);
    return_cdecl(ctx, ctx.eax);
}

// Entries 69 to 74: the operation table's routines and the fog table.
GUEST_FUNCTION(at::rend_swap_buffers, rend_swap_buffers) {
    ctx.eax = arg(ctx, 0);
    call_indirect(ctx, at::glide_swap);
}
GUEST_FUNCTION(at::rend_fog_on, rend_fog_on) { call_indirect(ctx, at::glide_fog_on); }
GUEST_FUNCTION(at::rend_fog_off, rend_fog_off) { call_indirect(ctx, at::glide_fog_off); }
// rend_set_fog(red, green, blue, near, far)
GUEST_FUNCTION(at::rend_set_fog, rend_set_fog) {
    KeptRegisters kept(ctx);
    ctx.eax = arg(ctx, 0);
    ctx.edx = arg(ctx, 1);
    ctx.ebx = arg(ctx, 2);
    ctx.ecx = arg(ctx, 3);
    push32(ctx, arg(ctx, 4));
    call(ctx, at::hw_build_fog_table, here);
    return_cdecl(ctx, ctx.eax);
}
GUEST_FUNCTION(at::rend_depth_buffer_on, rend_depth_buffer_on) { call_indirect(ctx, at::glide_depth_on); }
GUEST_FUNCTION(at::rend_depth_buffer_off, rend_depth_buffer_off) { call_indirect(ctx, at::glide_depth_off); }

// Entry 75, int rend_begin_direct_draw(void** pointer_out, int* stride_out): depth and fog off and the back buffer
// locked for writing, through the pixel pipeline if Glide allows it, else without. 0 when neither lock succeeds
// (the display stays in the direct-draw state); a second call without entry 76 flashes the screen and gives 0.
GUEST_FUNCTION(at::rend_begin_direct_draw, rend_begin_direct_draw) {
    KeptRegisters kept(ctx);
    const uint32_t pointer_out = arg(ctx, 0), stride_out = arg(ctx, 1);
    if (read16(ctx, at::direct_draw_active) != 0) {
        call(ctx, at::hw_clear_buffers, here);
        return return_cdecl(ctx, 0);
    }
    write16(ctx, at::direct_draw_active, 1);
    glide(ctx, at::gr::DepthBufferMode, here, {kDepthDisable});
    if (fog_enabled(ctx)) glide(ctx, at::gr::FogMode, here, {kFogDisable});
    glide(ctx, at::gr::DepthMask, here, {0});
    Lock lock = lock_buffer(ctx, here, kWriteOnly, kBackBuffer, 1);
    if (!lock.locked) lock = lock_buffer(ctx, here, kWriteOnly, kBackBuffer, 0);
    if (!lock.locked) return return_cdecl(ctx, 0);
    write32(ctx, pointer_out, lock.pointer);
    write32(ctx, stride_out, lock.stride);
    return_cdecl(ctx, 1);
}

// Entry 76, rend_end_direct_draw(): the lock of entry 75 closed, depth and fog back on. Without entry 75 before it,
// the screen flashes and nothing else happens.
GUEST_FUNCTION(at::rend_end_direct_draw, rend_end_direct_draw) {
    KeptRegisters kept(ctx);
    if (read16(ctx, at::direct_draw_active) == 0) {
        call(ctx, at::hw_clear_buffers, here);
        return return_cdecl_void(ctx);
    }
    write16(ctx, at::direct_draw_active, 0);
    glide(ctx, at::gr::LfbUnlock, here, {kWriteOnly, kBackBuffer});
    glide(ctx, at::gr::DepthMask, here, {1});
    glide(ctx, at::gr::DepthBufferMode, here, {kDepthWBuffer});
    if (fog_enabled(ctx)) glide(ctx, at::gr::FogMode, here, {kFogWithTable});
    return_cdecl_void(ctx);
}

// Entries 77 and 78: the back buffer locked for reading, and unlocked.
GUEST_FUNCTION(at::rend_lock_back_buffer, rend_lock_back_buffer) {
    KeptRegisters kept(ctx);
    const uint32_t pointer_out = arg(ctx, 0), stride_out = arg(ctx, 1);
    return_cdecl(ctx, read_lock(ctx, here, kBackBuffer, pointer_out, stride_out));
}
GUEST_FUNCTION(at::rend_unlock_back_buffer, rend_unlock_back_buffer) {
    KeptRegisters kept(ctx);
    return_cdecl(ctx, glide(ctx, at::gr::LfbUnlock, here, {kReadOnly, kBackBuffer}));
}

// Entry 79, int rend_lock_depth_buffer(void** pointer_out, int* stride_out): the depth buffer locked for reading
// and recorded for the point-visibility query; each out-pointer that is not 0 gets its word too.
GUEST_FUNCTION(at::rend_lock_depth_buffer, rend_lock_depth_buffer) {
    KeptRegisters kept(ctx);
    const uint32_t pointer_out = arg(ctx, 0), stride_out = arg(ctx, 1);
    Lock lock = lock_buffer(ctx, here, kReadOnly, kAuxBuffer, 0);
    if (!lock.locked) return return_cdecl(ctx, 0);
    write32(ctx, shared::aux_buffer[kBuild], lock.pointer);
    write32(ctx, at::depth_buffer_stride, lock.stride);
    if (pointer_out != 0) write32(ctx, pointer_out, lock.pointer);
    if (stride_out != 0) write32(ctx, stride_out, lock.stride);
    return_cdecl(ctx, 1);
}
GUEST_FUNCTION(at::rend_unlock_depth_buffer, rend_unlock_depth_buffer) {
    KeptRegisters kept(ctx);
    return_cdecl(ctx, glide(ctx, at::gr::LfbUnlock, here, {kReadOnly, kAuxBuffer}));
}

// Entries 81 and 82: the screen handed to the desktop and taken back.
GUEST_FUNCTION(at::rend_deactivate_display, rend_deactivate_display) {
    KeptRegisters kept(ctx);
    return_cdecl(ctx, glide(ctx, at::gr::SstControl, here, {kControlDeactivate}));
}
GUEST_FUNCTION(at::rend_activate_display, rend_activate_display) {
    KeptRegisters kept(ctx);
    return_cdecl(ctx, glide(ctx, at::gr::SstControl, here, {kControlActivate}));
}

// Entry 86: Glide closed; the next rend_open_display opens the board again.
GUEST_FUNCTION(at::rend_shutdown_display, rend_shutdown_display) {
    KeptRegisters kept(ctx);
    glide(ctx, at::gr::GlideShutdown, here);
    write16(ctx, at::board_open, 0);
    return_cdecl_void(ctx);
}

// rend_set_texture_slot_size(size): a new size lays texture memory out again (ending in hw_init_texture_memory,
// whose EAX the caller gets); the current size changes nothing.
GUEST_FUNCTION(at::rend_set_texture_slot_size, rend_set_texture_slot_size) {
    const uint32_t size = arg(ctx, 0);
    if (size == read32(ctx, shared::texture_slot_size[kBuild])) return return_cdecl_void(ctx);
    write32(ctx, shared::texture_slot_size[kBuild], size);
    call_indirect(ctx, at::hw_init_texture_memory);
}

}  // namespace holmrik
