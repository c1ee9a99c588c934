/*
 * Calls the host functions that stand in for Windows imports and checks that they leave the
 * guest's stack balanced. The first test resolves each row of a table, builds a guest call frame
 * by hand and compares the stack pointer before and after the call. The rows run in table order on
 * one fixture, so host state left by one call is there for the next. The second test covers the
 * lookup alone: which spellings are found and which names share a function.
 */
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

struct Entry {
    const char* dll;
    const char* name;
    // Counted in 32-bit stack slots: CreateFileA with 7 must remove 28 bytes besides the return
    // address.
    unsigned args;
};

constexpr Entry kServices[] = {
    // paths and drives
    {"kernel32.dll", "DeleteFileA", 1}, {"kernel32.dll", "MoveFileA", 2}, {"kernel32.dll", "CopyFileA", 3},
    {"kernel32.dll", "CreateDirectoryA", 2}, {"kernel32.dll", "RemoveDirectoryA", 1},
    {"kernel32.dll", "GetFileAttributesA", 1}, {"kernel32.dll", "GetFullPathNameA", 4},
    {"kernel32.dll", "GetCurrentDirectoryA", 2}, {"kernel32.dll", "GetLogicalDrives", 0},
    {"kernel32.dll", "GetDriveTypeA", 1}, {"kernel32.dll", "GetVolumeInformationA", 8},
    {"kernel32.dll", "GetDiskFreeSpaceA", 5},
    // open files
    {"kernel32.dll", "CreateFileA", 7}, {"kernel32.dll", "CreateFileW", 7}, {"kernel32.dll", "OpenFile", 3},
    {"kernel32.dll", "ReadFile", 5}, {"kernel32.dll", "_lread", 3}, {"kernel32.dll", "_hread", 3},
    {"kernel32.dll", "WriteFile", 5}, {"kernel32.dll", "SetFilePointer", 4}, {"kernel32.dll", "_llseek", 3},
    {"kernel32.dll", "GetFileSize", 2}, {"kernel32.dll", "GetFileInformationByHandle", 2},
    {"kernel32.dll", "GetFileType", 1}, {"kernel32.dll", "SetEndOfFile", 1}, {"kernel32.dll", "CloseHandle", 1},
    {"kernel32.dll", "_lclose", 1},
    // searches
    {"kernel32.dll", "FindFirstFileA", 2}, {"kernel32.dll", "FindNextFileA", 2}, {"kernel32.dll", "FindClose", 1},
    // memory
    {"kernel32.dll", "HeapAlloc", 3}, {"kernel32.dll", "HeapFree", 3}, {"kernel32.dll", "HeapReAlloc", 4},
    {"kernel32.dll", "HeapSize", 3}, {"kernel32.dll", "GlobalAlloc", 2}, {"kernel32.dll", "GlobalFree", 1},
    {"kernel32.dll", "GlobalReAlloc", 3}, {"kernel32.dll", "VirtualAlloc", 4},
    {"kernel32.dll", "GlobalMemoryStatus", 1},
    // time, locale, code pages, strings
    {"kernel32.dll", "GetTickCount", 0}, {"kernel32.dll", "Sleep", 1}, {"kernel32.dll", "GetLocalTime", 1},
    {"kernel32.dll", "GetSystemTime", 1}, {"kernel32.dll", "FileTimeToSystemTime", 2},
    {"kernel32.dll", "FileTimeToLocalFileTime", 2}, {"kernel32.dll", "GetTimeZoneInformation", 1},
    {"kernel32.dll", "GetCPInfo", 2}, {"kernel32.dll", "MultiByteToWideChar", 6},
    {"kernel32.dll", "WideCharToMultiByte", 8}, {"kernel32.dll", "CompareStringA", 6},
    {"kernel32.dll", "LCMapStringA", 6}, {"kernel32.dll", "LCMapStringW", 6}, {"kernel32.dll", "GetStringTypeA", 5},
    {"kernel32.dll", "GetStringTypeW", 4}, {"kernel32.dll", "GetLocaleInfoA", 4},
    {"kernel32.dll", "GetLocaleInfoW", 4}, {"kernel32.dll", "lstrlenA", 1}, {"kernel32.dll", "lstrcpyA", 2},
    {"kernel32.dll", "lstrcatA", 2},
    // process, modules, environment
    {"kernel32.dll", "GetModuleHandleA", 1}, {"kernel32.dll", "GetModuleFileNameA", 3},
    {"kernel32.dll", "LoadLibraryA", 1}, {"kernel32.dll", "GetProcAddress", 2},
    {"kernel32.dll", "GetCommandLineA", 0}, {"kernel32.dll", "GetCommandLineW", 0},
    {"kernel32.dll", "GetEnvironmentStrings", 0}, {"kernel32.dll", "GetEnvironmentStringsW", 0},
    {"kernel32.dll", "GetStartupInfoA", 1}, {"kernel32.dll", "ExitProcess", 1},
    {"kernel32.dll", "TerminateProcess", 2}, {"kernel32.dll", "OutputDebugStringA", 1},
    // threads and synchronisation
    {"kernel32.dll", "TlsAlloc", 0}, {"kernel32.dll", "TlsGetValue", 1}, {"kernel32.dll", "TlsSetValue", 2},
    {"kernel32.dll", "CreateEventA", 4}, {"kernel32.dll", "CreateMutexA", 3},
    {"kernel32.dll", "InterlockedIncrement", 1}, {"kernel32.dll", "InterlockedDecrement", 1},
    // registry
    {"advapi32.dll", "RegOpenKeyExA", 5}, {"advapi32.dll", "RegCreateKeyExA", 9},
    {"advapi32.dll", "RegQueryValueExA", 6}, {"advapi32.dll", "RegSetValueExA", 6},
    {"advapi32.dll", "RegCloseKey", 1},
};

using ServiceTableTest = KernelTest;

TEST_F(ServiceTableTest, EveryServiceIsBoundAndRemovesItsArguments) {
    // A row added or dropped must change this number too, so a service can't slip out of the test
    // unnoticed.
    EXPECT_EQ(std::size(kServices), 83u);
    constexpr uint32_t kScratch = 0x3000;  // the text "zz", and a small count when read as a number
    testing::internal::CaptureStdout();
    for (const Entry& e : kServices) {
        GuestFn fn = resolve_host_import(e.dll, e.name);
        // An assertion rather than an expectation, because the call below would go through a null
        // pointer.
        ASSERT_NE(fn, nullptr) << e.name;
        std::string name = e.name;
        // Both names have been resolved by now, but their argument counts in the table go
        // unchecked here.
        if (name == "ExitProcess" || name == "TerminateProcess") continue;  // they end the process (see their tests)
        // Written afresh on each pass, since an earlier service may have stored its result here,
        // as GetLocalTime does.
        put_cstr(kScratch, "zz");
        // Taken as milliseconds, 0x3000 would make Sleep wait more than 12 seconds.
        uint32_t arg = name == "Sleep" ? 0 : kScratch;
        std::vector<uint32_t> args(e.args, arg);
        uint32_t esp = ctx.esp;
        // The frame of a stdcall: with 3 arguments esp drops by 12, the first argument lies lowest
        // and the return address goes below them. With no arguments only the return address is
        // pushed.
        ctx.esp -= 4 * e.args;
        for (unsigned i = 0; i < e.args; ++i) write32(ctx, ctx.esp + 4 * i, args[i]);
        push32(ctx, 0x401234);
        fn(ctx);
        EXPECT_EQ(ctx.esp, esp) << e.name << " removed the wrong number of bytes";
        // Put back after a mismatch, so that one wrong count doesn't shift the frames of the
        // services that follow.
        ctx.esp = esp;
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(ServiceTableTest, NamesAreExactAndCaseSensitive) {
    EXPECT_EQ(resolve_host_import("kernel32.dll", "createfilea"), nullptr);
    EXPECT_EQ(resolve_host_import("kernel32.dll", "CreateFileA "), nullptr);
    // A wide name with no service of its own gives null; the lookup doesn't fall back to the A
    // form.
    EXPECT_EQ(resolve_host_import("kernel32.dll", "GetModuleFileNameW"), nullptr);
    EXPECT_EQ(resolve_host_import("advapi32.dll", "RegOpenKeyExW"), nullptr);
    EXPECT_EQ(resolve_host_import("advapi32.dll", "RegDeleteValueA"), nullptr);
    EXPECT_EQ(resolve_host_import("kernel32.dll", "_lread"), resolve_host_import("kernel32.dll", "_hread"));
    // One function serves both names, so the guest's local time is the same as its UTC time.
    EXPECT_EQ(resolve_host_import("kernel32.dll", "GetLocalTime"), resolve_host_import("kernel32.dll", "GetSystemTime"));
    EXPECT_NE(resolve_host_import("kernel32.dll", "CreateFileA"), resolve_host_import("kernel32.dll", "CreateFileW"));
}

}  // namespace
}  // namespace recomp::test
