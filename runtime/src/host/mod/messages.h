// The host's queue of window messages for the one game window. Writers append at the back; only the message
// poll takes from the front.
#pragma once

#include <cstdint>

namespace recomp {

struct QueuedMessage {
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
};

inline constexpr uint32_t WM_CREATE = 0x01, WM_DESTROY = 0x02, WM_ACTIVATE = 0x06, WM_SETFOCUS = 0x07,
                          WM_PAINT = 0x0F, WM_QUIT = 0x12, WM_ACTIVATEAPP = 0x1C, WM_NCDESTROY = 0x82,
                          WM_KEYDOWN = 0x100, WM_KEYUP = 0x101, WM_CHAR = 0x102, WM_MOUSEMOVE = 0x200,
                          WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202, WM_RBUTTONDOWN = 0x204,
                          WM_RBUTTONUP = 0x205, MM_MCINOTIFY = 0x3B9;

}  // namespace recomp
