// The game's report hook (empty in this build), the start-up text, the system report and the loading of a
// whole data file into a tracked block.
#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kStartupText = 0x510780, kStartupTextSize = 104;

// The system record that the probe fills.
constexpr uint32_t kBitsPerPixel = 0x522efc, kScreenWidth = 0x522f00, kScreenHeight = 0x522f04,
                   kTotalPhys = 0x522f08, kAvailPhys = 0x522f0c, kTotalVirtual = 0x522f10,
                   kAvailVirtual = 0x522f14, kRecordWord = 0x522f18, kProcessorType = 0x522f1c,
                   kKeyMissing = 0x522f20, kDiskFree = 0x522f24, kDiskTotal = 0x522f28, kCurrentDir = 0x522f2c;
constexpr uint32_t kProbeSystemInfo = 0x47ed80;
constexpr uint32_t kProbeFailedText = 0x4ca758, kSystemSourceFile = 0x4ca768;
constexpr uint32_t kText386 = 0x4ca740, kText486 = 0x4ca744, kText586 = 0x4ca748, kTextOtherCpu = 0x4ca750,
                   kTextKeyFound = 0x4ca738, kTextKeyMissing = 0x4ca73c;
constexpr uint32_t kMachineFormat = 0x4ca66c, kMachineTitle = 0x4ca678, kDiskFormat = 0x4ca5fc,
                   kDiskTitle = 0x4ca608;
constexpr uint32_t kNameSize = 64;  // room of each of the report's two name buffers

// Loading a resource file.
constexpr uint32_t kOpenDataFile = 0x4389e0, kFileSize = 0x438b90, kFileRead = 0x438bd0, kTrackedAlloc = 0x44af30,
                   kCloseFile = 0x4041c0;
constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74, kTrackedPointer = 4;
constexpr uint32_t kResourceTag = 0x4c5bc0, kResourceSourceFile = 0x4c5a3c;
constexpr uint32_t kOpenFailedText = 0x4c0548, kSizeFailedText = 0x4c0538, kAllocFailedText = 0x4bf090,
                   kReadFailedText = 0x4c0510, kCloseFailedText = 0x4c04d4;

uint32_t processor_text(uint32_t type) {
    switch (type) {
        case 386: return kText386;
        case 486: return kText486;
        case 586: return kText586;
        default: return kTextOtherCpu;
    }
}

}  // namespace

// void __cdecl debug_report(const char* text, ...): does nothing. Call sites usually perform the call
// themselves (report() in shell_module.h).
GUEST_FUNCTION(0x453e00, debug_report) { return_cdecl(ctx, ctx.eax); }

// int __cdecl store_startup_text(const char* text): a longer text is cut to the buffer's 103 characters.
GUEST_FUNCTION(0x453dc0, store_startup_text) {
    copy_text_cut(ctx, kStartupText, arg(ctx, 0), kStartupTextSize);
    return_cdecl(ctx, 1);
}

// char* __cdecl startup_text(void)
GUEST_FUNCTION(0x453df0, startup_text) { return_cdecl(ctx, kStartupText); }

// int __cdecl report_system_info(void): probes the machine and reports what it found.
GUEST_FUNCTION(0x453e10, report_system_info) {
    if (call_cdecl_at(ctx, kProbeSystemInfo, here) == 0) {
        report(ctx, here, {kProbeFailedText, 355, kSystemSourceFile});
        return return_cdecl(ctx, 0);
    }
    {
        GuestLocals names(ctx, 2 * kNameSize);
        uint32_t cpu = names.at, key = names.at + kNameSize;
        copy_text_cut(ctx, cpu, processor_text(read32(ctx, kProcessorType)), kNameSize);
        copy_text_cut(ctx, key, read32(ctx, kKeyMissing) == 0 ? kTextKeyFound : kTextKeyMissing, kNameSize);
        report(ctx, here,
               {kMachineFormat, kMachineTitle, read32(ctx, kBitsPerPixel), read32(ctx, kScreenWidth),
                read32(ctx, kScreenHeight), read32(ctx, kTotalPhys), read32(ctx, kAvailPhys),
                read32(ctx, kTotalVirtual), read32(ctx, kAvailVirtual), cpu, key});
        report(ctx, here,
               {kDiskFormat, kDiskTitle, read32(ctx, kDiskFree) / 1000, read32(ctx, kDiskTotal) / 1000, kCurrentDir,
                read32(ctx, kRecordWord)});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl load_resource_file(const char* path, u32* handle_out): the whole file in a new tracked block,
// one byte longer than the file.
GUEST_FUNCTION(0x4472f0, load_resource_file) {
    uint32_t path = arg(ctx, 0), handle_out = arg(ctx, 1);
    uint32_t file_word = ctx.esp + 4;  // the path argument's slot takes the file handle
    uint32_t result = 0;
    {
        GuestLocals size_word(ctx, 4);
        auto failed = [&](uint32_t text, uint32_t line) { report(ctx, here, {text, line, kResourceSourceFile}); };
        if (call_cdecl_at(ctx, kOpenDataFile, here, {file_word, path}) == 0) {
            failed(kOpenFailedText, 1870);
        } else if (call_cdecl_at(ctx, kFileSize, here, {read32(ctx, file_word), size_word.at}) == 0) {
            failed(kSizeFailedText, 1882);
        } else if (call_cdecl_at(ctx, kTrackedAlloc, here, {handle_out, read32(ctx, size_word.at) + 1, kResourceTag}) ==
                   0) {
            failed(kAllocFailedText, 1892);
        } else {
            uint32_t handle = read32(ctx, handle_out);
            uint32_t block = read32(ctx, kTrackedTable + kTrackedRecordSize * handle + kTrackedPointer);
            if (call_cdecl_at(ctx, kFileRead, here, {read32(ctx, file_word), block, read32(ctx, size_word.at)}) == 0) {
                failed(kReadFailedText, 1902);
            } else if (call_cdecl_at(ctx, kCloseFile, here, {read32(ctx, file_word)}) == 0) {
                failed(kCloseFailedText, 1912);
            } else {
                result = 1;
            }
        }
    }
    return_cdecl(ctx, result);
}

}  // namespace sporewake
