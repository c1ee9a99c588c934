// user32's window services with behaviour: the one window, messages sent to its procedure, cursor and message box.
#include "host/user32/window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cpu/kit.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/messages.h"
#include "host/mod/service_registry.h"
#include "host/user32/list_box.h"

namespace recomp {

// Both hooks may stay null; the callers below test them first.
WindowHook open_output_window_hook = nullptr;
WindowHook set_cursor_pos_hook = nullptr;

uint32_t call_window_proc(CpuContext& ctx, uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam) {
    uint32_t proc = ctx.host_state().window_proc;
    // Before a class is registered there is no procedure to call, and the message is answered with
    // 0.
    if (proc == 0) return 0;
    KeptRegisters kept(ctx);
    return call_guest_stdcall(ctx, proc, {hwnd, message, wParam, lParam});
}

namespace {

void register_class(CpuContext& ctx) {
    // The window procedure is the second field of WNDCLASSA, behind the 4-byte style. One
    // procedure is kept for the run, so a later registration replaces it.
    ctx.host_state().window_proc = read32(ctx, arg(ctx, 0) + 4);
    return_stdcall(ctx, 1, 1);
}

void create_window(CpuContext& ctx) {
    // List boxes are taken out first, so a hidden one made before the game's window does not
    // become the main window.
    if (is_list_box_class(ctx, arg(ctx, 1))) {
        return_stdcall(ctx, 12, list_box_create(ctx, arg(ctx, 3)));
        return;
    }
    HostState& host = ctx.host_state();
    uint32_t handle = new_handle(host);
    if (host.main_window == 0) {
        // Stored before WM_CREATE is sent, since the procedure may already call services that
        // compare a handle with main_window, such as SendMessageA. Only the first window gets
        // here; later ones receive a handle and no message.
        host.main_window = handle;
        if (open_output_window_hook) open_output_window_hook(ctx);
        // lParam of WM_CREATE points at this record, cleared so that the procedure reads zeros and
        // not leftovers. The procedure's answer is not looked at.
        fill_guest(ctx, kCreateRecordAddress, 0, kCreateRecordSize);
        call_window_proc(ctx, host.main_window, WM_CREATE, 0, kCreateRecordAddress);
    }
    return_stdcall(ctx, 12, handle);
}

void show_window(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    uint32_t hwnd = arg(ctx, 0);
    if (hwnd == host.main_window && !host.window_shown) {
        // Set before the messages go out, so a ShowWindow call from inside the procedure does not
        // send them again.
        host.window_shown = true;
        constexpr uint32_t WM_SHOWWINDOW = 0x18, WA_ACTIVE = 1;
        const uint32_t sends[4][3] = {
            {WM_SHOWWINDOW, 1, 0}, {WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, 0, 0}};
        for (const auto& m : sends) {
            if (host.window_proc == 0) break;
            call_window_proc(ctx, host.main_window, m[0], m[1], m[2]);
        }
    }
    return_stdcall(ctx, 2, 0);
}

void update_window_service(CpuContext& ctx) {
    // Queued, not sent: the paint reaches the procedure only once the game's loop fetches and
    // dispatches it.
    ctx.host_state().messages.push_back({WM_PAINT, 0, 0});
    return_stdcall(ctx, 1, 1);
}

void destroy_window(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    // The handle is tried as a list box first, then as the main window; an unknown one answers 0.
    // For the main window the procedure gets WM_DESTROY before WM_NCDESTROY, both ahead of the
    // return to the game.
    if (list_box_destroy(ctx, arg(ctx, 0))) {
        return_stdcall(ctx, 1, 1);
        return;
    }
    if (arg(ctx, 0) != host.main_window) {
        return_stdcall(ctx, 1, 0);
        return;
    }
    call_window_proc(ctx, host.main_window, WM_DESTROY, 0, 0);
    call_window_proc(ctx, host.main_window, WM_NCDESTROY, 0, 0);
    return_stdcall(ctx, 1, 1);
}

void def_window_proc(CpuContext& ctx) { return_stdcall(ctx, 4, 0); }

void send_message(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    uint32_t hwnd = arg(ctx, 0), msg = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    uint32_t result = 0;
    // The main window's procedure runs at once, inside this call, and its result is the answer.
    // Any other handle is offered to the list boxes, and one that is neither leaves the result at
    // 0.
    if (hwnd == host.main_window) result = call_window_proc(ctx, hwnd, msg, wparam, lparam);
    else if (auto answer = list_box_message(ctx, hwnd, msg, wparam, lparam)) result = *answer;
    return_stdcall(ctx, 4, result);
}

void post_quit_message(CpuContext& ctx) {
    // The exit code travels as wParam. The message goes to the end of the queue, behind those
    // already waiting.
    ctx.host_state().messages.push_back({WM_QUIT, arg(ctx, 0), 0});
    return_stdcall(ctx, 1, 0);
}

void dispatch_message(CpuContext& ctx) {
    uint32_t msg = arg(ctx, 0);
    // In the guest's MSG the message is at offset 4, wParam at 8 and lParam at 12. The window
    // handle at offset 0 is not read: the main window is the target.
    uint32_t result = call_window_proc(ctx, ctx.host_state().main_window, read32(ctx, msg + 4), read32(ctx, msg + 8),
                                       read32(ctx, msg + 12));
    return_stdcall(ctx, 1, result);
}

// Answers 0 until the main window has been created. GetForegroundWindow is served by this too.
void get_active_window(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.host_state().main_window); }
void set_focus(CpuContext& ctx) { return_stdcall(ctx, 1, ctx.host_state().main_window); }

void get_cursor_pos(CpuContext& ctx) {
    uint32_t point = arg(ctx, 0);
    write32(ctx, point, ctx.host_state().cursor_x);
    write32(ctx, point + 4, ctx.host_state().cursor_y);
    return_stdcall(ctx, 1, 1);
}

void set_cursor_pos(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    // The position is held to the 640 by 480 screen: x of 700 is stored as 639. The hook runs
    // after both stores, so it finds the limited values in the host state.
    host.cursor_x = std::min(arg(ctx, 0), 639u);
    host.cursor_y = std::min(arg(ctx, 1), 479u);
    if (set_cursor_pos_hook) set_cursor_pos_hook(ctx);
    return_stdcall(ctx, 2, 1);
}

void get_clip_cursor(CpuContext& ctx) {
    uint32_t rect = arg(ctx, 0);
    // The full screen, whatever was asked before: ClipCursor is a constant service and records no
    // rectangle.
    const uint32_t values[4] = {0, 0, 640, 480};
    for (uint32_t k = 0; k < 4; ++k) write32(ctx, rect + 4 * k, values[k]);
    return_stdcall(ctx, 1, 1);
}

void message_box(CpuContext& ctx) {
    // MessageBoxA takes the text as argument 1 and the caption as argument 2; the line puts the
    // caption first. It is flushed at once, so it is out even if the process ends abruptly
    // afterwards.
    std::string line =
        "message box: " + read_guest_cstr(ctx, arg(ctx, 2)) + ": " + read_guest_cstr(ctx, arg(ctx, 1)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    // No box is shown and the answer is always IDOK, whatever the buttons: the game's yes/no questions test
    // for IDYES or IDNO, and a question nobody saw must take neither path (one of them deletes a file).
    return_stdcall(ctx, 4, 1);
}

HOST_SERVICE("user32.dll", "RegisterClassA", register_class);
HOST_SERVICE("user32.dll", "CreateWindowExA", create_window);
HOST_SERVICE("user32.dll", "ShowWindow", show_window);
HOST_SERVICE("user32.dll", "UpdateWindow", update_window_service);
HOST_SERVICE("user32.dll", "DestroyWindow", destroy_window);
HOST_SERVICE("user32.dll", "DefWindowProcA", def_window_proc);
HOST_SERVICE("user32.dll", "SendMessageA", send_message);
HOST_SERVICE("user32.dll", "PostQuitMessage", post_quit_message);
HOST_SERVICE("user32.dll", "DispatchMessageA", dispatch_message);
HOST_SERVICE("user32.dll", "GetActiveWindow", get_active_window);
HOST_SERVICE("user32.dll", "GetForegroundWindow", get_active_window);
HOST_SERVICE("user32.dll", "SetFocus", set_focus);
HOST_SERVICE("user32.dll", "GetCursorPos", get_cursor_pos);
HOST_SERVICE("user32.dll", "SetCursorPos", set_cursor_pos);
HOST_SERVICE("user32.dll", "GetClipCursor", get_clip_cursor);
HOST_SERVICE("user32.dll", "MessageBoxA", message_box);

}  // namespace
}  // namespace recomp
