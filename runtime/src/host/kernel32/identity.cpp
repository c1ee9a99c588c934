// The kernel32 services that tell the game which Windows it runs on, the last-error value, and the services
// that only answer a constant.
#include "cpu/kit.h"
#include "host/mod/constant_services.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

// The number given to return_stdcall is how many arguments the call takes off the guest's stack,
// and the value after it is the answer.
void get_last_error(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.host_state().last_error); }

void set_last_error(CpuContext& ctx) {
    // The value lives in the host state, where other services also leave their error codes, so a
    // failure noted after this call replaces it.
    ctx.host_state().last_error = arg(ctx, 0);
    return_stdcall(ctx, 1, 0);
}

// OSVERSIONINFOA: Windows 98, 4.10 build 1998, the Windows 9x platform, no service pack text.
void get_version_ex_a(CpuContext& ctx) {
    // The size the game wrote at offset 0 is neither checked nor changed. A zero at offset 20, the
    // first byte of the text, is enough to make the service pack text empty.
    uint32_t info = arg(ctx, 0);
    write32(ctx, info + 4, 4);
    write32(ctx, info + 8, 10);
    write32(ctx, info + 12, 1998);
    write32(ctx, info + 16, 1);
    write8(ctx, info + 20, 0);
    return_stdcall(ctx, 1, 1);
}

// SYSTEM_INFO: one Pentium with 4 KiB pages.
void get_system_info(CpuContext& ctx) {
    uint32_t info = arg(ctx, 0);
    // All 36 bytes are cleared first, so the fields not written below read as zero instead of
    // whatever the game's memory held; a zero architecture means x86.
    fill_guest(ctx, info, 0, 36);
    write32(ctx, info + 4, 4096);
    write32(ctx, info + 8, 0x10000);
    write32(ctx, info + 12, 0x7FFF0000);
    write32(ctx, info + 16, 1);
    write32(ctx, info + 20, 1);
    write32(ctx, info + 24, 586);
    // The allocation granularity, 64 KiB, agrees with the rounding of VirtualAlloc in memory.cpp;
    // change the two together.
    write32(ctx, info + 28, 0x10000);
    return_stdcall(ctx, 1, 0);
}

}  // namespace

HOST_SERVICE("kernel32.dll", "GetLastError", get_last_error);
HOST_SERVICE("kernel32.dll", "SetLastError", set_last_error);
HOST_SERVICE("kernel32.dll", "GetVersionExA", get_version_ex_a);
HOST_SERVICE("kernel32.dll", "GetSystemInfo", get_system_info);
// The low byte is the major version, 4, and the next one the minor, 0x0A or 10; the set top bit
// marks a system that is not NT. This must agree with GetVersionExA above.
HOST_SERVICE("kernel32.dll", "GetVersion", (constant_service<0xC0000A04u, 0>));

// args must be the real function's argument count, since a stdcall function removes its own
// arguments and a wrong count would leave the guest's stack pointer off. The parentheses keep the
// comma of the template arguments from splitting the macro's.
#define KERNEL_CONSTANT(name, result, args) HOST_SERVICE("kernel32.dll", name, (constant_service<result, args>))
KERNEL_CONSTANT("DeleteCriticalSection", 0, 1);
KERNEL_CONSTANT("EnterCriticalSection", 0, 1);
KERNEL_CONSTANT("InitializeCriticalSection", 0, 1);
KERNEL_CONSTANT("IsBadCodePtr", 0, 1);
KERNEL_CONSTANT("LeaveCriticalSection", 0, 1);
KERNEL_CONSTANT("SetErrorMode", 0, 1);
KERNEL_CONSTANT("SetUnhandledExceptionFilter", 0, 1);
KERNEL_CONSTANT("HeapCompact", 0, 2);
KERNEL_CONSTANT("IsBadReadPtr", 0, 2);
KERNEL_CONSTANT("IsBadWritePtr", 0, 2);
// Zero is WAIT_OBJECT_0, so a wait ends at once as if the object were signalled.
KERNEL_CONSTANT("WaitForSingleObject", 0, 2);
KERNEL_CONSTANT("GetCurrentProcessId", 1, 0);
KERNEL_CONSTANT("GetCurrentThreadId", 1, 0);
KERNEL_CONSTANT("DisableThreadLibraryCalls", 1, 1);
KERNEL_CONSTANT("FreeEnvironmentStringsA", 1, 1);
KERNEL_CONSTANT("FreeEnvironmentStringsW", 1, 1);
KERNEL_CONSTANT("FreeLibrary", 1, 1);
KERNEL_CONSTANT("GlobalUnlock", 1, 1);
KERNEL_CONSTANT("HeapDestroy", 1, 1);
KERNEL_CONSTANT("IsValidCodePage", 1, 1);
KERNEL_CONSTANT("ReleaseMutex", 1, 1);
KERNEL_CONSTANT("SetCurrentDirectoryA", 1, 1);
KERNEL_CONSTANT("SetEvent", 1, 1);
KERNEL_CONSTANT("TlsFree", 1, 1);
KERNEL_CONSTANT("Beep", 1, 2);
KERNEL_CONSTANT("IsValidLocale", 1, 2);
KERNEL_CONSTANT("SetConsoleCtrlHandler", 1, 2);
KERNEL_CONSTANT("SetEnvironmentVariableA", 1, 2);
KERNEL_CONSTANT("SetFileAttributesA", 1, 2);
KERNEL_CONSTANT("SetPriorityClass", 1, 2);
KERNEL_CONSTANT("SetStdHandle", 1, 2);
KERNEL_CONSTANT("SetThreadPriority", 1, 2);
KERNEL_CONSTANT("HeapCreate", 1, 3);
KERNEL_CONSTANT("HeapValidate", 1, 3);
KERNEL_CONSTANT("VirtualFree", 1, 3);
KERNEL_CONSTANT("GetSystemDefaultLangID", 1033, 0);
KERNEL_CONSTANT("GetUserDefaultLCID", 1033, 0);
KERNEL_CONSTANT("GetACP", 1252, 0);
KERNEL_CONSTANT("GetOEMCP", 437, 0);
// These are the pseudo handles Windows itself uses, -1 for the process and -2 for the thread.
KERNEL_CONSTANT("GetCurrentProcess", 0xFFFFFFFFu, 0);
KERNEL_CONSTANT("GetCurrentThread", 0xFFFFFFFEu, 0);
#undef KERNEL_CONSTANT
HOST_SERVICE("kernel32.dll", "GetStdHandle", first_argument_service<1>);
HOST_SERVICE("kernel32.dll", "GlobalHandle", first_argument_service<1>);
// GlobalAlloc answers the block's address as its handle, so turning one into the other needs no
// lookup.
HOST_SERVICE("kernel32.dll", "GlobalLock", first_argument_service<1>);
HOST_SERVICE("kernel32.dll", "SetHandleCount", first_argument_service<1>);

}  // namespace recomp
