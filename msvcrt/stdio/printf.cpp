// The printf family. The bounded forms behave as the C runtime's: when the text does not fit, _vsnprintf and
// _snprintf write count bytes, no terminating 0, and answer -1; when it fits exactly, they write no 0 and
// answer count.
#include "cpu/kit.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"
#include "msvcrt/stdio/files.h"
#include "msvcrt/stdio/format.h"

namespace recomp::crt {
namespace {

// The address of stack argument n.
uint32_t arg_address(const CpuContext& ctx, unsigned n) { return ctx.esp + 4 + 4 * n; }

uint32_t write_unbounded(CpuContext& ctx, uint32_t buffer, const std::string& text) {
    put_guest_text(ctx, buffer, text);
    return static_cast<uint32_t>(text.size());
}

uint32_t write_bounded(CpuContext& ctx, uint32_t buffer, uint32_t count, const std::string& text) {
    if (text.size() < count) return write_unbounded(ctx, buffer, text);
    copy_to_guest(ctx, buffer, text.data(), count);
    return text.size() == count ? count : 0xFFFFFFFFu;
}

void crt_sprintf(CpuContext& ctx) {
    return_cdecl(ctx, write_unbounded(ctx, arg(ctx, 0), format_guest(ctx, arg(ctx, 1), arg_address(ctx, 2))));
}
void crt_vsprintf(CpuContext& ctx) {
    return_cdecl(ctx, write_unbounded(ctx, arg(ctx, 0), format_guest(ctx, arg(ctx, 1), arg(ctx, 2))));
}
void crt_snprintf(CpuContext& ctx) {
    return_cdecl(ctx,
                 write_bounded(ctx, arg(ctx, 0), arg(ctx, 1), format_guest(ctx, arg(ctx, 2), arg_address(ctx, 3))));
}
void crt_vsnprintf(CpuContext& ctx) {
    return_cdecl(ctx, write_bounded(ctx, arg(ctx, 0), arg(ctx, 1), format_guest(ctx, arg(ctx, 2), arg(ctx, 3))));
}

uint32_t print_to(CpuContext& ctx, int fd, const std::string& text) {
    int32_t r = write_descriptor(ctx, fd, text);
    return r < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(text.size());
}

void crt_printf(CpuContext& ctx) {
    return_cdecl(ctx, print_to(ctx, 1, format_guest(ctx, arg(ctx, 0), arg_address(ctx, 1))));
}
void crt_vprintf(CpuContext& ctx) { return_cdecl(ctx, print_to(ctx, 1, format_guest(ctx, arg(ctx, 0), arg(ctx, 1)))); }
void crt_fprintf(CpuContext& ctx) {
    return_cdecl(ctx, print_to(ctx, file_descriptor(ctx, arg(ctx, 0)),
                               format_guest(ctx, arg(ctx, 1), arg_address(ctx, 2))));
}
void crt_vfprintf(CpuContext& ctx) {
    return_cdecl(ctx,
                 print_to(ctx, file_descriptor(ctx, arg(ctx, 0)), format_guest(ctx, arg(ctx, 1), arg(ctx, 2))));
}

CRT_EXPORT("msvcrt.dll", "sprintf", crt_sprintf);
CRT_EXPORT("msvcrt.dll", "vsprintf", crt_vsprintf);
CRT_EXPORT("msvcrt.dll", "_snprintf", crt_snprintf);
CRT_EXPORT("msvcrt.dll", "_vsnprintf", crt_vsnprintf);
CRT_EXPORT("msvcrt.dll", "printf", crt_printf);
CRT_EXPORT("msvcrt.dll", "vprintf", crt_vprintf);
CRT_EXPORT("msvcrt.dll", "fprintf", crt_fprintf);
CRT_EXPORT("msvcrt.dll", "vfprintf", crt_vfprintf);

}  // namespace
}  // namespace recomp::crt
