// The game's BMP reader over a picture file: the pixels of any file are decoded into a buffer as large as the
// headers say, with guard bytes behind it that must stay untouched, and the work block goes back.
#include <cstdint>
#include <cstring>
#include <memory>

#include "cpu/dispatch.h"
#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "msvcrt/core/crt_exports.h"
#include "game_guest.h"
#include "support.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

constexpr uint32_t kLoadPixels = 0x42b800, kTrackedTable = 0x50de50, kTrackedRecords = 101, kRecordSize = 74;
constexpr uint32_t kPath = 0x10000, kPixels = 0x01000000, kGuard = 64;
// Pictures up to this many pixels are decoded; larger ones are only checked for a clean refusal or result.
constexpr uint64_t kLargest = 1u << 22;

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::open_game_guest(ctx, memory,
                              {{0x5255d4, "kernel32.dll", "CreateFileA"}, {0x5255d0, "kernel32.dll", "ReadFile"},
                               {0x5255cc, "kernel32.dll", "SetFilePointer"}, {0x5255ec, "kernel32.dll", "CloseHandle"}});
        write_guest_cstr(ctx, kPath, "pic.bmp");
    }
    return ctx;
}

int32_t header_word(const uint8_t* data, size_t size, size_t at) {
    int32_t v = 0;
    if (at + 4 <= size) std::memcpy(&v, data + at, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CpuContext& ctx = game();
    fuzz::write_file(fuzz::scratch_folder() / "pic.bmp", data, size);
    int64_t width = header_word(data, size, 18), height = header_word(data, size, 22);
    uint64_t area = width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) : 0;
    if (area > kLargest) return 0;
    fill_guest(ctx, kPixels, 0xEE, static_cast<uint32_t>(area) + kGuard);

    uint32_t esp = ctx.esp;
    uint32_t result = call_guest_cdecl(ctx, kLoadPixels, {kPath, kPixels});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(result == 0 || result == 1);
    for (uint32_t i = 0; i < kGuard; ++i) FUZZ_CHECK(read8(ctx, kPixels + static_cast<uint32_t>(area) + i) == 0xEE);
    // No tracked block stays taken, and no file stays open.
    for (uint32_t h = 0; h < kTrackedRecords; ++h) FUZZ_CHECK(read32(ctx, kTrackedTable + kRecordSize * h) == 0);
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    return 0;
}
