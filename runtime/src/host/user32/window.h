// The one game window: its window procedure, the services that send it messages, the cursor position and the
// message box line. Messages to the game window go to its window procedure; list boxes (list_box.h) answer
// their own, and every other window answers 0.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

// The fixed guest address of the zeroed creation record handed over with WM_CREATE.
inline constexpr uint32_t kCreateRecordAddress = 0x7FFC0000u;
inline constexpr uint32_t kCreateRecordSize = 64;

// Calls the guest window procedure (stdcall, four arguments) from host code with ebx, ebp, esi and edi kept;
// answers its eax. Does nothing and answers 0 when no procedure is registered.
uint32_t call_window_proc(CpuContext& ctx, uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam);

// Seams the output window fills in; none set means no output window (tests, headless builds of this family).
using WindowHook = void (*)(CpuContext&);
// Opens the real output window at the first CreateWindowExA (title and icon come from the host state).
extern WindowHook open_output_window_hook;
// Runs after SetCursorPos has moved the cursor: the output window switches to relative mouse mode when a
// button is held.
extern WindowHook set_cursor_pos_hook;

}  // namespace recomp
