// GetTickCount with its busy-wait relief, Sleep, and the date services.
#include "host/kernel32/time.h"

#include <chrono>
#include <thread>

#include "cpu/kit.h"
#include "host/mod/quit_request.h"
#include "host/mod/service_registry.h"

namespace recomp {

int64_t KernelClock::host_unix_time_100ns() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(since).count();
}

// A sleep that wakes for a quit signal waits on the signal's wake as well as on the time; every other sleep is
// the system's plain one, the cheapest (the tick count's relief sleeps thousands of times a second in the game's
// frame limiter).
double KernelClock::host_sleep_ns(uint64_t ns, QuitWake wake) {
    if (wake == QuitWake::yes) return sleep_unless_quit_signal(ns);
    const MonoClock::time_point before = MonoClock::now();
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    return std::chrono::duration<double>(MonoClock::now() - before).count();
}

SystemTime system_time_of(int64_t t) {
    if (t < 0) t = 0;
    int64_t days = t / 864000000000LL;
    // Civil date from a day count (proleptic Gregorian; day 0 is 1970-01-01).
    int64_t z = days + 719468;
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    SystemTime st;
    st.year = static_cast<uint16_t>(year);
    st.month = static_cast<uint16_t>(month);
    st.day_of_week = static_cast<uint16_t>((days + 4) % 7);
    st.day = static_cast<uint16_t>(day);
    st.hour = static_cast<uint16_t>((t / 36000000000LL) % 24);
    st.minute = static_cast<uint16_t>((t / 600000000LL) % 60);
    st.second = static_cast<uint16_t>((t / 10000000LL) % 60);
    st.milliseconds = static_cast<uint16_t>((t / 10000LL) % 1000);
    return st;
}

uint32_t mod_tick_count(CpuContext& ctx) {
    HostState& host = *ctx.host;
    KernelClock& clock = host.group<KernelClock>();
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock.monotonic_now() - host.start_time).count();
    uint64_t s = static_cast<uint64_t>(ns / 1000000000), rest = static_cast<uint64_t>(ns % 1000000000);
    uint32_t ms = static_cast<uint32_t>(s * 1000 + rest / 1000000) + clock.first_tick;
    if (ms == host.tick_last) {
        if (++host.tick_repeats >= 8) host.asleep_seconds += clock.sleep_ns(200000, QuitWake::no);
    } else {
        host.tick_last = ms;
        host.tick_repeats = 0;
    }
    return ms;
}

uint64_t kernel_run_milliseconds(HostState& host) {
    auto since = host.group<KernelClock>().monotonic_now() - host.start_time;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

void kernel_sleep_ms(HostState& host, uint32_t ms) {
    host.asleep_seconds += host.group<KernelClock>().sleep_ns(uint64_t(ms) * 1000000, QuitWake::no);
}

double kernel_wait_ns(CpuContext& ctx, uint64_t ns) {
    const QuitWake wake = quit_signal_could_be_taken(ctx) ? QuitWake::yes : QuitWake::no;
    const GameWait waiting;  // as long as the game asked: not stuck
    return ctx.host->group<KernelClock>().sleep_ns(ns, wake);
}

namespace {

void write_system_time(CpuContext& ctx, uint32_t at, const SystemTime& st) {
    const uint16_t words[8] = {st.year, st.month,  st.day_of_week, st.day,
                               st.hour, st.minute, st.second,      st.milliseconds};
    for (unsigned i = 0; i < 8; ++i) write16(ctx, at + 2 * i, words[i]);
}

void get_tick_count(CpuContext& ctx) { return_stdcall(ctx, 0, mod_tick_count(ctx)); }

// A quit from the terminal is taken at the game's wait as at a window update: one that waits already, before the
// sleep, and one that lands after that look or during the sleep, which it wakes, after. While the game holds a
// file open for writing the signal waits, and the sleep lasts as long as the game asked.
void sleep_service(CpuContext& ctx) {
    uint32_t ms = arg(ctx, 0);
    take_quit_request(ctx);
    if (ms != 0) {
        ctx.host->asleep_seconds += kernel_wait_ns(ctx, uint64_t(ms) * 1000000);
        take_quit_request(ctx);
    }
    return_stdcall(ctx, 1, 0);
}

void get_system_time(CpuContext& ctx) {
    write_system_time(ctx, arg(ctx, 0), system_time_of(ctx.host->group<KernelClock>().unix_time_100ns()));
    return_stdcall(ctx, 1, 0);
}

void file_time_to_system_time(CpuContext& ctx) {
    constexpr uint64_t kUnixEpoch = 116444736000000000ULL;
    uint64_t ft = read64(ctx, arg(ctx, 0));
    int64_t t = ft < kUnixEpoch ? 0 : static_cast<int64_t>(ft - kUnixEpoch);
    write_system_time(ctx, arg(ctx, 1), system_time_of(t));
    return_stdcall(ctx, 2, 1);
}

void file_time_to_local_file_time(CpuContext& ctx) {
    write64(ctx, arg(ctx, 1), read64(ctx, arg(ctx, 0)));
    return_stdcall(ctx, 2, 1);
}

void get_time_zone_information(CpuContext& ctx) {
    fill_guest(ctx, arg(ctx, 0), 0, 172);
    return_stdcall(ctx, 1, 0);
}

HOST_SERVICE("kernel32.dll", "GetTickCount", get_tick_count);
HOST_SERVICE("kernel32.dll", "Sleep", sleep_service);
HOST_SERVICE("kernel32.dll", "GetLocalTime", get_system_time);
HOST_SERVICE("kernel32.dll", "GetSystemTime", get_system_time);
HOST_SERVICE("kernel32.dll", "FileTimeToSystemTime", file_time_to_system_time);
HOST_SERVICE("kernel32.dll", "FileTimeToLocalFileTime", file_time_to_local_file_time);
HOST_SERVICE("kernel32.dll", "GetTimeZoneInformation", get_time_zone_information);

}  // namespace
}  // namespace recomp
