// The chunk walk of a sound sample's WAV file, as a load runs it: the file is read into its block and the
// format and data parts found there must lie inside the block, whatever lengths the file claims, and a failed
// load gives back its file and block. The sound service is set up once; the sound buffers an input creates are
// taken away after it (their release keeps them), so that each input finds what the set-up left.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>

#include "cpu/dispatch.h"
#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/audio/audio_state.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "msvcrt/core/crt_exports.h"
#include "game_guest.h"
#include "support.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

constexpr uint32_t kInit = 0x436a90, kLoad = 0x436b60, kFree = 0x4370d0;
constexpr uint32_t kSample = 0x50491c, kTrackedTable = 0x50de50, kRecordSize = 74;
constexpr uint32_t kPath = 0x10000, kHandle = 0x10100;

// The sound buffers that the set-up made.
std::set<uint32_t>& set_up_buffers() {
    static std::set<uint32_t> ids;
    return ids;
}

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static bool ready = false;
    if (!ready) {
        ready = true;
        ::setenv("RECOMP_HEADLESS", "1", 1);
        fuzz::open_game_guest(ctx, memory,
                              {{0x5255d4, "kernel32.dll", "CreateFileA"}, {0x5255d0, "kernel32.dll", "ReadFile"},
                               {0x5255bc, "kernel32.dll", "GetFileSize"}, {0x5255ec, "kernel32.dll", "CloseHandle"},
                        {0x5254f8, "dsound.dll", "DirectSoundCreate"}});
        write_guest_cstr(ctx, kPath, "sample.wav");
        FUZZ_CHECK(call_guest_cdecl(ctx, kInit, {}) == 1);
        for (const auto& [id, buffer] : audio_state(ctx).sound_buffers) set_up_buffers().insert(id);
    }
    return ctx;
}

// The buffers the input created go, with their guest memory.
void drop_new_buffers(CpuContext& ctx) {
    auto& buffers = audio_state(ctx).sound_buffers;
    for (auto it = buffers.begin(); it != buffers.end();) {
        if (set_up_buffers().count(it->first) != 0) {
            ++it;
            continue;
        }
        guest_free(ctx, it->second.data);
        guest_free(ctx, it->first);
        it = buffers.erase(it);
    }
}

void load_and_free(CpuContext& ctx, const uint8_t* data, size_t size) {
    fuzz::write_file(fuzz::scratch_folder() / "sample.wav", data, size);
    uint32_t esp = ctx.esp;
    uint32_t loaded = call_guest_cdecl(ctx, kLoad, {kHandle, kPath, 0, 0, 0xFFFFFFFFu});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    if (loaded == 0) {
        FUZZ_CHECK(read32(ctx, kHandle) == 0xFFFFFFFFu);
        FUZZ_CHECK(read32(ctx, kSample) == 0);
        for (uint32_t h = 0; h <= 100; ++h) FUZZ_CHECK(read32(ctx, kTrackedTable + kRecordSize * h) == 0);
        return;
    }
    FUZZ_CHECK(read32(ctx, kHandle) == 0);
    uint32_t block_handle = read32(ctx, kSample + 0x80);
    uint32_t block = read32(ctx, kTrackedTable + kRecordSize * block_handle + 4);
    uint32_t block_size = read32(ctx, kTrackedTable + kRecordSize * block_handle + 8);
    uint64_t end = uint64_t(block) + block_size;
    uint32_t format = read32(ctx, kSample + 0x7C), samples = read32(ctx, kSample + 0x84);
    uint32_t bytes = read32(ctx, kSample + 0x74);
    // A file without a format chunk loads with the service's default format (format 0).
    FUZZ_CHECK(format == 0 || (format >= block && uint64_t(format) + 14 <= end));
    FUZZ_CHECK(samples >= block && uint64_t(samples) + bytes <= end);
    FUZZ_CHECK(call_guest_cdecl(ctx, kFree, {0}) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CpuContext& ctx = game();
    load_and_free(ctx, data, size);
    drop_new_buffers(ctx);
    return 0;
}
