// The mouse state: the pointer position in picture coordinates, the marked position of drags and mouse-look,
// and the three button-held flags of the mission screen.
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

// GetCursorPos into the position words, then the picture origin taken off. Answers the new position_y.
uint32_t read_position(CpuContext& ctx, uint32_t return_to) {
    call_import(ctx, kGetCursorPosSlot, return_to, {kMouseX});
    write32(ctx, kMouseX, read32(ctx, kMouseX) - read32(ctx, kOriginX));
    write32(ctx, kMouseY, read32(ctx, kMouseY) - read32(ctx, kOriginY));
    return read32(ctx, kMouseY);
}

}  // namespace

// int __cdecl mouse_read_position(void)
GUEST_FUNCTION(0x45ef50, mouse_read_position) { return_cdecl(ctx, read_position(ctx, here)); }

// int __cdecl mouse_move_to(int x, int y): x and y are screen coordinates.
GUEST_FUNCTION(0x45ef90, mouse_move_to) {
    call_import(ctx, kSetCursorPosSlot, here, {arg(ctx, 0), arg(ctx, 1)});
    return_cdecl(ctx, read_position(ctx, here));
}

// BOOL __cdecl mouse_read_screen_position(void): the origin is not taken off.
GUEST_FUNCTION(0x45efb0, mouse_read_screen_position) {
    return_cdecl(ctx, call_import(ctx, kGetCursorPosSlot, here, {kMouseX}));
}

// int __cdecl mouse_mark_position(void)
GUEST_FUNCTION(0x45eed0, mouse_mark_position) {
    write32(ctx, kMarkX, read32(ctx, kMouseX));
    write32(ctx, kMarkY, read32(ctx, kMouseY));
    return_cdecl(ctx, read32(ctx, kMouseX));
}

// BOOL __cdecl mouse_set_position(void): back to the mark, which goes to SetCursorPos as it is.
GUEST_FUNCTION(0x45eef0, mouse_set_position) {
    uint32_t x = read32(ctx, kMarkX), y = read32(ctx, kMarkY);
    write32(ctx, kMouseX, x);
    write32(ctx, kMouseY, y);
    return_cdecl(ctx, call_import(ctx, kSetCursorPosSlot, here, {x, y}));
}

GUEST_FUNCTION(0x45ef10, mouse_x) { return_cdecl(ctx, read32(ctx, kMouseX)); }
GUEST_FUNCTION(0x45ef20, mouse_y) { return_cdecl(ctx, read32(ctx, kMouseY)); }
GUEST_FUNCTION(0x45ef30, mouse_dx_from_mark) { return_cdecl(ctx, read32(ctx, kMouseX) - read32(ctx, kMarkX)); }
GUEST_FUNCTION(0x45ef40, mouse_dy_from_mark) { return_cdecl(ctx, read32(ctx, kMouseY) - read32(ctx, kMarkY)); }

GUEST_FUNCTION(0x45efc0, mouse_set_flag_a) {
    write8(ctx, kHeldA, static_cast<uint8_t>(arg(ctx, 0)));
    return_cdecl(ctx, ctx.eax);
}
GUEST_FUNCTION(0x45efd0, mouse_set_flag_b) {
    write8(ctx, kHeldB, static_cast<uint8_t>(arg(ctx, 0)));
    return_cdecl(ctx, ctx.eax);
}
GUEST_FUNCTION(0x45eff0, mouse_set_flag_c) {
    write8(ctx, kHeldC, static_cast<uint8_t>(arg(ctx, 0)));
    return_cdecl(ctx, ctx.eax);
}
GUEST_FUNCTION(0x45efe0, mouse_get_flag_a) { return_cdecl(ctx, read8(ctx, kHeldA)); }
GUEST_FUNCTION(0x45f000, mouse_get_flag_b) { return_cdecl(ctx, read8(ctx, kHeldB)); }

}  // namespace sporewake::draw
