// Time and paths of the C runtime: time, clock, _strdate, _strtime, gmtime/localtime (both UTC, as every date
// service of this system), and _makepath.
#include <chrono>
#include <ctime>
#include <string>

#include "cpu/kit.h"
#include "host/kernel32/time.h"
#include "host/mod/guest_heap.h"
#include "host/mod/host_state.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"
#include "msvcrt/core/crt_state.h"

namespace recomp::crt {
namespace {

// Seconds since 1970-01-01 on the kernel's calendar clock (frame time's in an automation run that has it).
std::time_t seconds_now(CpuContext& ctx) {
    return static_cast<std::time_t>(ctx.host_state().group<KernelClock>().unix_time_100ns() / 10000000);
}

std::tm utc_now(CpuContext& ctx) {
    std::time_t now = seconds_now(ctx);
    std::tm t{};
    gmtime_r(&now, &t);
    return t;
}

void crt_time(CpuContext& ctx) {
    uint32_t now = static_cast<uint32_t>(seconds_now(ctx));
    if (arg(ctx, 0)) write32(ctx, arg(ctx, 0), now);
    return_cdecl(ctx, now);
}

void crt_clock(CpuContext& ctx) {
    return_cdecl(ctx, static_cast<uint32_t>(kernel_run_milliseconds(ctx.host_state())));
}

// _strdate(buffer): "MM/DD/YY"; _strtime(buffer): "HH:MM:SS".
void crt_strdate(CpuContext& ctx) {
    std::tm t = utc_now(ctx);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
    put_guest_text(ctx, arg(ctx, 0), buf);
    return_cdecl(ctx, arg(ctx, 0));
}
void crt_strtime(CpuContext& ctx) {
    std::tm t = utc_now(ctx);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    put_guest_text(ctx, arg(ctx, 0), buf);
    return_cdecl(ctx, arg(ctx, 0));
}

// gmtime / localtime (const time_t*): a struct tm of nine words in one static guest block.
void crt_gmtime(CpuContext& ctx) {
    uint32_t& block = crt_state(ctx).tm_block;
    if (block == 0) block = guest_alloc(ctx, 36);
    std::time_t when = static_cast<int32_t>(read32(ctx, arg(ctx, 0)));
    std::tm t{};
    if (when < 0 || !gmtime_r(&when, &t)) {
        return_cdecl(ctx, 0);
        return;
    }
    int fields[9] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, 0};
    for (uint32_t i = 0; i < 9; ++i) write32(ctx, block + 4 * i, static_cast<uint32_t>(fields[i]));
    return_cdecl(ctx, block);
}

// _makepath(path, drive, dir, fname, ext).
void crt_makepath(CpuContext& ctx) {
    std::string out;
    std::string drive = arg(ctx, 1) ? guest_text(ctx, arg(ctx, 1), 260) : "";
    std::string dir = arg(ctx, 2) ? guest_text(ctx, arg(ctx, 2)) : "";
    std::string name = arg(ctx, 3) ? guest_text(ctx, arg(ctx, 3)) : "";
    std::string ext = arg(ctx, 4) ? guest_text(ctx, arg(ctx, 4)) : "";
    if (!drive.empty()) {
        out += drive[0];
        out += ':';
    }
    if (!dir.empty()) {
        out += dir;
        if (dir.back() != '/' && dir.back() != '\\') out += '\\';
    }
    out += name;
    if (!ext.empty()) {
        if (ext[0] != '.') out += '.';
        out += ext;
    }
    put_guest_text(ctx, arg(ctx, 0), out);
    return_cdecl_void(ctx);
}

CRT_EXPORT("msvcrt.dll", "time", crt_time);
CRT_EXPORT("msvcrt.dll", "clock", crt_clock);
CRT_EXPORT("msvcrt.dll", "_strdate", crt_strdate);
CRT_EXPORT("msvcrt.dll", "_strtime", crt_strtime);
CRT_EXPORT("msvcrt.dll", "gmtime", crt_gmtime);
CRT_EXPORT("msvcrt.dll", "localtime", crt_gmtime);
CRT_EXPORT("msvcrt.dll", "_makepath", crt_makepath);

}  // namespace
}  // namespace recomp::crt
