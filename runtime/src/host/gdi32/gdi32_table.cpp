// gdi32: drawing has no effect; device contexts, objects, brushes, fonts and palettes are constant handles.
#include "cpu/kit.h"
#include "host/mod/constant_services.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

// BITSPIXEL 12 answers 16, PLANES 14 answers 1, every other index 0.
void get_device_caps(CpuContext& ctx) {
    uint32_t index = arg(ctx, 1);
    // The device context in argument 0 is never looked at, so each handle reports the same 16-bit,
    // single-plane display.
    return_stdcall(ctx, 2, index == 12 ? 16 : index == 14 ? 1 : 0);
}

#define GDI32(name, handler) HOST_SERVICE("gdi32.dll", name, handler)

// The first template number is the answer and the second the count of stdcall arguments: TextOutA
// takes 5, BitBlt 9. The count has to match the real function, because the callee removes the
// arguments.
GDI32("GetDeviceCaps", get_device_caps);
GDI32("RealizePalette", (constant_service<0, 1>));
GDI32("SetBkColor", (constant_service<0, 2>));
GDI32("SetTextColor", (constant_service<0, 2>));
GDI32("SetTextAlign", (constant_service<0, 2>));
GDI32("SetDIBColorTable", (constant_service<0, 4>));
GDI32("GetSystemPaletteEntries", (constant_service<0, 4>));
GDI32("DeleteDC", (constant_service<1, 1>));
GDI32("DeleteObject", (constant_service<1, 1>));
GDI32("SetBkMode", (constant_service<1, 2>));
GDI32("TextOutA", (constant_service<1, 5>));
GDI32("BitBlt", (constant_service<1, 9>));
GDI32("StretchBlt", (constant_service<1, 11>));
// These handles are not 0, so a guest that tests for a null handle sees success. SelectObject
// hands back the same 40 as GetStockObject.
GDI32("CreateCompatibleDC", (constant_service<36, 1>));
GDI32("GetStockObject", (constant_service<40, 1>));
GDI32("SelectObject", (constant_service<40, 2>));
GDI32("CreateSolidBrush", (constant_service<44, 1>));
GDI32("CreateFontA", (constant_service<48, 14>));
GDI32("CreatePalette", (constant_service<52, 1>));
GDI32("SelectPalette", (constant_service<52, 3>));

}  // namespace
}  // namespace recomp
