// Narrow jobs through Windows: the 11 GDI font slots, the probe of the machine, centring a window, bringing a
// running copy of the game to the front, starting a program, and the single-instance mutex.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Font slots: 11 records of 16 bytes, +0 state, +4 font handle, +12 height.
constexpr uint32_t kFontSlots = 0x522e20, kFontSlotSize = 16, kLastFontSlot = 10;
constexpr uint32_t kSlotState = 0, kSlotFont = 4, kSlotHeight = 12;
// The slots are contiguous, so slot 10, the last, is at 0x522e20 + 160 = 0x522ec0.
constexpr uint32_t font_slot(uint32_t n) { return kFontSlots + kFontSlotSize * n; }

// The held font slot's record, or 0 for a bad slot number.
uint32_t font_slot_record(int32_t slot) {
    // The number is tested while still signed, so -1 is refused here and cannot become a huge
    // index. No record lies at address 0, which leaves 0 free to mean a bad slot.
    if (slot < 0 || slot > static_cast<int32_t>(kLastFontSlot)) return 0;
    return font_slot(static_cast<uint32_t>(slot));
}

// The system record.
constexpr uint32_t kBitsPerPixel = 0x522efc, kScreenWidth = 0x522f00, kScreenHeight = 0x522f04,
                   kTotalPhys = 0x522f08, kAvailPhys = 0x522f0c, kTotalVirtual = 0x522f10,
                   kAvailVirtual = 0x522f14, kProcessorType = 0x522f1c, kKeyMissing = 0x522f20,
                   kDiskFree = 0x522f24, kDiskTotal = 0x522f28, kCurrentDir = 0x522f2c, kCurrentDirSize = 261;
// Indexes for GetDeviceCaps: width in pixels, height in pixels, and colour bits per pixel.
constexpr uint32_t kHorzRes = 8, kVertRes = 10, kBitsPixel = 12;
// HKEY_LOCAL_MACHINE and KEY_READ as the registry functions take them.
constexpr uint32_t kLocalMachine = 0x80000002, kKeyRead = 0x20019, kProbeKeyText = 0x4cd2d8;
// MEMORYSTATUS and SYSTEM_INFO fields read.
constexpr uint32_t kMemoryStatusSize = 32, kMsTotalPhys = 8, kMsAvailPhys = 12, kMsTotalVirtual = 24,
                   kMsAvailVirtual = 28;
constexpr uint32_t kSystemInfoSize = 36, kSiProcessorType = 24;

// Windows and processes.
constexpr uint32_t kWindowClassText = 0x4cd2e4, kEmptyText = 0x4fa524;
// SWP_NOSIZE (0x01) with SWP_SHOWWINDOW (0x40): the window keeps its size and is shown if it was
// hidden.
constexpr uint32_t kSwpNoSizeShowWindow = 0x41;
// Byte offsets in the 32-bit STARTUPINFOA. The show-window and reserved-size fields are 16-bit
// words, hence 48 and 50.
constexpr uint32_t kStartupInfoSize = 68, kSiFlags = 44, kSiShowWindow = 48, kSiReserved2Size = 50,
                   kSiReserved2 = 52, kProcessInfoSize = 16;
constexpr uint32_t kUseShowWindow = 1, kShowMaximized = 3, kCreateNewConsole = 0x10;

// The mutex.
constexpr uint32_t kMutexHandle = 0x523048, kAlreadyExists = 183;
constexpr uint32_t kReleaseFailedText = 0x4cd2f4, kCloseFailedText = 0x4cb37c, kSourceFile = 0x4cd304;

}  // namespace

// int __cdecl font_slot_create(u32* out_slot, int height, int width, int weight, u32 italic, u32 underline,
// u32 strike_out, const char* face)
GUEST_FUNCTION(0x47ec00, font_slot_create) {
    // Takes the lowest slot whose state is 0. State 0 means free and 1 means the slot holds a live
    // font; drawing and deleting both rely on that word.
    uint32_t out_slot = arg(ctx, 0), height = arg(ctx, 1), width = arg(ctx, 2), weight = arg(ctx, 3);
    uint32_t italic = arg(ctx, 4), underline = arg(ctx, 5), strike_out = arg(ctx, 6), face = arg(ctx, 7);
    uint32_t slot = 0;
    while (slot <= kLastFontSlot && read32(ctx, font_slot(slot) + kSlotState) != 0) ++slot;
    // With all 11 slots taken the call answers 0 and leaves out_slot unwritten.
    if (slot > kLastFontSlot) return return_cdecl(ctx, 0);
    uint32_t r = font_slot(slot);
    // The slot number goes out before the font exists, so out_slot is also changed when
    // CreateFontA fails; callers have to go by the return value.
    write32(ctx, out_slot, slot);
    write32(ctx, r + kSlotState, 0);
    // Only the low 16 bits of the height are recorded, while CreateFontA gets the full value: a
    // height of -16 is stored as 65520.
    write32(ctx, r + kSlotHeight, height & 0xFFFF);
    uint32_t font = call_import(ctx, kCreateFontASlot, here,
                                {height, width, 0, 0, weight, italic, underline, strike_out, 0, 0, 0, 0, 0, face});
    write32(ctx, r + kSlotFont, font);
    if (font == 0) return return_cdecl(ctx, 0);
    // The slot is claimed only once the font exists. After a failure the state is still 0, so the
    // next create can take the same slot.
    write32(ctx, r + kSlotState, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl font_slot_text_out(int slot, HDC dc, const char* text, int x, int y)
GUEST_FUNCTION(0x47ecd0, font_slot_text_out) {
    uint32_t r = font_slot_record(arg_i32(ctx, 0));
    uint32_t dc = arg(ctx, 1), text = arg(ctx, 2), x = arg(ctx, 3), y = arg(ctx, 4);
    if (r == 0 || read32(ctx, r + kSlotState) != 1) return return_cdecl(ctx, 0);
    // The DC's former font is kept and selected again after drawing. GDI must not be asked to
    // delete a font that is still selected into a DC, so leaving ours there would get in the way
    // of font_slot_delete.
    uint32_t old = call_import(ctx, kSelectObjectSlot, here, {dc, read32(ctx, r + kSlotFont)});
    call_import(ctx, kTextOutASlot, here, {dc, x, y, text, guest_strlen(ctx, text)});
    call_import(ctx, kSelectObjectSlot, here, {dc, old});
    return_cdecl(ctx, 1);
}

// int __cdecl font_slot_delete(int slot)
GUEST_FUNCTION(0x47ed40, font_slot_delete) {
    uint32_t r = font_slot_record(arg_i32(ctx, 0));
    if (r == 0 || read32(ctx, r + kSlotState) == 0) return return_cdecl(ctx, 0);
    // The slot is freed whatever DeleteObject answers; that answer becomes the result. The old
    // handle stays in the record, but state 0 keeps it from being used.
    write32(ctx, r + kSlotState, 0);
    return_cdecl(ctx, call_import(ctx, kDeleteObjectSlot, here, {read32(ctx, r + kSlotFont)}));
}

// int __cdecl probe_system_info(void): the display, memory, processor, registry key, disk and current
// directory into the system record.
GUEST_FUNCTION(0x47ed80, probe_system_info) {
    {
        // One block of 88 bytes: 32 for MEMORYSTATUS, 36 for SYSTEM_INFO, then five words for the
        // key handle and the four disk figures.
        GuestLocals locals(ctx, kMemoryStatusSize + kSystemInfoSize + 5 * 4);
        uint32_t memory_status = locals.at, system_info = memory_status + kMemoryStatusSize;
        uint32_t key = system_info + kSystemInfoSize, sectors_per_cluster = key + 4,
                 bytes_per_sector = key + 8, free_clusters = key + 12, total_clusters = key + 16;

        // A null window gives the DC of the whole screen, so these are display figures and need no
        // window of the game.
        uint32_t dc = call_import(ctx, kGetDCSlot, here, {0});
        write16(ctx, kBitsPerPixel,
                static_cast<uint16_t>(call_import(ctx, kGetDeviceCapsSlot, here, {dc, kBitsPixel})));
        write32(ctx, kScreenWidth, call_import(ctx, kGetDeviceCapsSlot, here, {dc, kHorzRes}));
        write32(ctx, kScreenHeight, call_import(ctx, kGetDeviceCapsSlot, here, {dc, kVertRes}));
        call_import(ctx, kReleaseDCSlot, here, {0, dc});

        call_import(ctx, kGlobalMemoryStatusSlot, here, {memory_status});
        write32(ctx, kTotalPhys, read32(ctx, memory_status + kMsTotalPhys));
        write32(ctx, kAvailPhys, read32(ctx, memory_status + kMsAvailPhys));
        write32(ctx, kTotalVirtual, read32(ctx, memory_status + kMsTotalVirtual));
        write32(ctx, kAvailVirtual, read32(ctx, memory_status + kMsAvailVirtual));

        call_import(ctx, kGetSystemInfoSlot, here, {system_info});
        write32(ctx, kProcessorType, read32(ctx, system_info + kSiProcessorType));

        // The key is opened only to learn whether it can be; no value is read. Any failure, not
        // just an absent key, sets the word to 1.
        if (call_import(ctx, kRegOpenKeyExASlot, here, {kLocalMachine, kProbeKeyText, 0, kKeyRead, key}) == 0) {
            write32(ctx, kKeyMissing, 0);
            call_import(ctx, kRegCloseKeySlot, here, {read32(ctx, key)});
        } else {
            write32(ctx, kKeyMissing, 1);
        }

        // A null root path means the disk of the current directory.
        call_import(ctx, kGetDiskFreeSpaceASlot, here,
                    {0, sectors_per_cluster, bytes_per_sector, free_clusters, total_clusters});
        // With 512 bytes per sector and 8 sectors per cluster a cluster is 4096 bytes, so 1000
        // free clusters give 4096000. The products are 32-bit.
        uint32_t cluster_bytes = read32(ctx, bytes_per_sector) * read32(ctx, sectors_per_cluster);
        write32(ctx, kDiskFree, read32(ctx, free_clusters) * cluster_bytes);
        write32(ctx, kDiskTotal, read32(ctx, total_clusters) * cluster_bytes);

        call_import(ctx, kGetCurrentDirectoryASlot, here, {kCurrentDirSize, kCurrentDir});
    }
    return_cdecl(ctx, 1);
}

// BOOL __cdecl center_window_on_screen(HWND window)
GUEST_FUNCTION(0x47f040, center_window_on_screen) {
    uint32_t window = arg(ctx, 0);
    uint32_t x = 0, y = 0;
    {
        GuestLocals rect(ctx, 16);
        uint32_t dc = call_import(ctx, kGetDCSlot, here, {0});
        uint32_t width = call_import(ctx, kGetDeviceCapsSlot, here, {dc, kHorzRes});
        uint32_t height = call_import(ctx, kGetDeviceCapsSlot, here, {dc, kVertRes});
        call_import(ctx, kReleaseDCSlot, here, {0, dc});
        uint32_t window_dc = call_import(ctx, kGetWindowDCSlot, here, {window});
        call_import(ctx, kGetWindowRectSlot, here, {window, rect.at});
        call_import(ctx, kReleaseDCSlot, here, {window, window_dc});
        // Size along one axis from two RECT offsets: 0 and 8 are left and right, 4 and 12 top and
        // bottom.
        auto extent = [&](uint32_t low, uint32_t high) {
            int32_t d = read_i32(ctx, rect.at + high) - read_i32(ctx, rect.at + low);
            return static_cast<uint32_t>(d < 0 ? -d : d);
        };
        // Half the screen less half the window: 640 and 200 give 320 - 100 = 220. For a window
        // wider than the screen the subtraction wraps, and SetWindowPos reads the same bits as a
        // negative coordinate.
        x = (width >> 1) - (extent(0, 8) >> 1);
        y = (height >> 1) - (extent(4, 12) >> 1);
    }
    return_cdecl(ctx, call_import(ctx, kSetWindowPosSlot, here, {window, 0, x, y, 0, 0, kSwpNoSizeShowWindow}));
}

// BOOL __cdecl activate_running_instance(int show_command)
GUEST_FUNCTION(0x47f0f0, activate_running_instance) {
    uint32_t show_command = arg(ctx, 0);
    uint32_t window = call_import(ctx, kFindWindowASlot, here, {kWindowClassText, kEmptyText});
    // ShowWindow answers whether the window was visible before, so 0 is not in itself a failure.
    return_cdecl(ctx, call_import(ctx, kShowWindowSlot, here, {window, show_command}));
}

// BOOL __cdecl start_process(const char* directory, char* command_line): shown maximised, in a new console.
GUEST_FUNCTION(0x47f110, start_process) {
    uint32_t directory = arg(ctx, 0), command_line = arg(ctx, 1);
    uint32_t result = 0;
    {
        GuestLocals locals(ctx, kStartupInfoSize + kProcessInfoSize);
        uint32_t startup_info = locals.at, process_info = locals.at + kStartupInfoSize;
        write32(ctx, startup_info, kStartupInfoSize);
        // Clears bytes 4 to 43. The standard handles at the end of the structure are not written;
        // CreateProcessA reads them only under a flag that is not set here.
        fill_guest(ctx, startup_info + 4, 0, kSiFlags - 4);  // up to and including dwFillAttribute
        // Without this flag CreateProcessA ignores the show-window word set next.
        write32(ctx, startup_info + kSiFlags, kUseShowWindow);
        write16(ctx, startup_info + kSiShowWindow, kShowMaximized);
        write16(ctx, startup_info + kSiReserved2Size, 0);
        write32(ctx, startup_info + kSiReserved2, 0);
        // No program name is passed, so it is taken from the first part of command_line. The
        // directory becomes the new process's current one.
        result = call_import(ctx, kCreateProcessASlot, here,
                             {0, command_line, 0, 0, 0, kCreateNewConsole, 0, directory, startup_info, process_info});
    }
    return_cdecl(ctx, result);
}

// int __cdecl acquire_single_instance_mutex(const char* name): 1 when no other copy holds the mutex.
GUEST_FUNCTION(0x47f230, acquire_single_instance_mutex) {
    uint32_t name = arg(ctx, 0);
    // Asks for ownership at creation. If the name already exists, CreateMutexA still returns a
    // valid handle, so the handle alone cannot tell a first copy from a second.
    uint32_t handle = call_import(ctx, kCreateMutexASlot, here, {0, 1, name});
    write32(ctx, kMutexHandle, handle);
    if (handle == 0) return return_cdecl(ctx, 0);
    // The last error must be read before another Windows call can replace it.
    return_cdecl(ctx, call_import(ctx, kGetLastErrorSlot, here) != kAlreadyExists ? 1 : 0);
}

// int __cdecl release_single_instance_mutex(void)
GUEST_FUNCTION(0x47f260, release_single_instance_mutex) {
    uint32_t handle = read32(ctx, kMutexHandle);
    // ReleaseMutex needs an open handle and a calling thread that owns the mutex, so it comes
    // before the close, which is tried only when the release succeeded.
    if (call_import(ctx, kReleaseMutexSlot, here, {handle}) == 0) {
        report(ctx, here, {kReleaseFailedText, 773, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    if (call_import(ctx, kCloseHandleSlot, here, {handle}) == 0) {
        report(ctx, here, {kCloseFailedText, 779, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
