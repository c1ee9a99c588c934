// user32's small services: rectangles, paint, metrics, key scan codes, and the services that only answer a
// constant handle or result.
#include <string_view>

#include "cpu/kit.h"
#include "host/mod/constant_services.h"
#include "host/mod/service_registry.h"

namespace recomp {

// The scan code of a character on the US keyboard, with 0x20000 for an upper-case letter; 0xFFFFFFFF when the
// character is on no key.
uint32_t oem_key_scan(uint32_t ch) {
    // Only the low byte counts. An upper-case letter is looked up as its lower-case key and marked
    // with the shift bit: 'A' becomes 'a', the first key of the row at 30, and gives 0x2001E.
    char c = static_cast<char>(ch & 0xFF);
    uint32_t shift = 0;
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
        shift = 0x20000;
    }
    if (c == ' ') return 0x39;
    struct Row {
        std::string_view keys;
        uint32_t base;
    };
    // Scan codes run on without a gap along each row of keys, so a row needs only its first code.
    // 'e' is at index 2 of the row at 16 and gives 18.
    static constexpr Row kRows[4] = {
        {"1234567890-=", 2}, {"qwertyuiop[]", 16}, {"asdfghjkl;'`", 30}, {"\\zxcvbnm,./", 43}};
    for (const Row& row : kRows) {
        size_t at = row.keys.find(c);
        if (c != 0 && at != std::string_view::npos) return (row.base + static_cast<uint32_t>(at)) | shift;
    }
    // Characters typed with shift, other than letters, are in no row: '!' ends here.
    return 0xFFFFFFFFu;
}

namespace {

void oem_key_scan_service(CpuContext& ctx) { return_stdcall(ctx, 1, oem_key_scan(arg(ctx, 0))); }

void set_rect(CpuContext& ctx) {
    uint32_t rect = arg(ctx, 0);
    // The four values follow the pointer in the order of the RECT's fields, left, top, right,
    // bottom, so argument 1 + k goes to byte offset 4 * k.
    for (uint32_t k = 0; k < 4; ++k) write32(ctx, rect + 4 * k, arg(ctx, 1 + k));
    return_stdcall(ctx, 5, 1);
}

void begin_paint(CpuContext& ctx) {
    // 64 bytes is the whole of a 32-bit PAINTSTRUCT. The answer, 32, is the same device context
    // handle that GetDC and GetWindowDC give.
    fill_guest(ctx, arg(ctx, 1), 0, 64);
    return_stdcall(ctx, 2, 32);
}

void get_window_rect(CpuContext& ctx) {
    uint32_t rect = arg(ctx, 1);
    // The window is taken to fill a 640 by 480 screen; the handle is not looked at.
    const uint32_t values[4] = {0, 0, 640, 480};
    for (uint32_t k = 0; k < 4; ++k) write32(ctx, rect + 4 * k, values[k]);
    return_stdcall(ctx, 2, 1);
}

void get_system_metrics(CpuContext& ctx) {
    uint32_t index = arg(ctx, 0);
    // Index 0 is the screen's width and 1 its height, in step with GetWindowRect. Other metrics
    // answer 0.
    return_stdcall(ctx, 1, index == 0 ? 640 : index == 1 ? 480 : 0);
}

#define USER32(name, handler) HOST_SERVICE("user32.dll", name, handler)

USER32("OemKeyScan", oem_key_scan_service);
USER32("SetRect", set_rect);
USER32("BeginPaint", begin_paint);
USER32("GetWindowRect", get_window_rect);
USER32("GetSystemMetrics", get_system_metrics);

// In this table the first constant is the answer and the second the argument count. A wrong count
// would leave the guest's stack pointer off after the call, so it must match the Windows
// prototype.
USER32("IsIconic", (constant_service<0, 1>));
USER32("SetCursor", (constant_service<0, 1>));
USER32("ShowCursor", (constant_service<0, 1>));
USER32("TranslateMessage", (constant_service<0, 1>));
USER32("EnableWindow", (constant_service<0, 2>));
// 0 says that no such window exists, so a game that looks for a running copy of itself finds none.
USER32("FindWindowA", (constant_service<0, 2>));
USER32("GetWindowLongA", (constant_service<0, 2>));
USER32("EnableMenuItem", (constant_service<0, 3>));
USER32("SetClassLongA", (constant_service<0, 3>));
USER32("TranslateAcceleratorA", (constant_service<0, 3>));
USER32("ClipCursor", (constant_service<1, 1>));
USER32("DestroyMenu", (constant_service<1, 1>));
USER32("ClientToScreen", (constant_service<1, 2>));
USER32("EndPaint", (constant_service<1, 2>));
USER32("ReleaseDC", (constant_service<1, 2>));
USER32("SetMenu", (constant_service<1, 2>));
USER32("SetWindowTextA", (constant_service<1, 2>));
USER32("FillRect", (constant_service<1, 3>));
USER32("InvalidateRect", (constant_service<1, 3>));
USER32("SetMenuItemInfoA", (constant_service<1, 4>));
USER32("CheckMenuRadioItem", (constant_service<1, 5>));
USER32("SetWindowPos", (constant_service<1, 7>));
// The handles from here on are fixed numbers with no object behind them. They are not 0, since
// callers take 0 for failure, and GetMenu and LoadMenuA agree on 64.
USER32("LoadCursorA", (constant_service<16, 2>));
USER32("LoadIconA", (constant_service<20, 2>));
USER32("GetDC", (constant_service<32, 1>));
USER32("GetWindowDC", (constant_service<32, 1>));
USER32("GetMenu", (constant_service<64, 1>));
USER32("LoadMenuA", (constant_service<64, 2>));
USER32("LoadAcceleratorsA", (constant_service<68, 2>));
// 0xC000 is the start of the range Windows keeps for registered messages.
USER32("RegisterWindowMessageA", (constant_service<0xC000, 1>));

}  // namespace
}  // namespace recomp
