// The engine's VISN decoder in either build over one frame: the decode entry at full size (as the texture loader
// runs it) or at half size, into a destination of the pitch the input chooses. The frame lies in a guarded guest
// block of the size the game keeps a stored frame in, the destination is a guarded block just large enough for
// a frame of 256 x 256 pixels at that pitch (the decoder's largest), and the decoder's data holds the tests'
// values. Whatever the frame holds, nothing is written outside the destination, the decoder's registers come
// back, and the process's state serves the next frame. The seeds are frames of the tests' encoder.
//
// Input: a byte of choices (bit 0 the build, bit 1 half size, bits 2 and 3 the pitch), then the frame.
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/dispatch.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "host/mod/guest_heap.h"
#include "host/mod/host_state.h"
#include "visn/visn_data.h"
#include "support.h"
#include "sys/guest_memory.h"
#include "visn_frames.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;

constexpr uint32_t kFrameBlock = 0x20000, kLargestSide = 256;
constexpr uint32_t kPitches[4] = {256, 320, 640, 200};
constexpr uint32_t kFormat565 = 0x565;

struct Guest {
    CpuContext& ctx;
    uint32_t frame;
};

// A routine of the engine's register convention: a plain call; every register comes back.
void call_keeping_registers(CpuContext& ctx, uint32_t routine, uint32_t eax, uint32_t esi, uint32_t edi) {
    ctx.eax = eax;
    ctx.ebx = 0x1111;
    ctx.ecx = 0x2222;
    ctx.edx = 0x3333;
    ctx.esi = esi;
    ctx.edi = edi;
    ctx.ebp = 0x4444;
    uint32_t esp = ctx.esp;
    push32(ctx, 0x7F8FFFF0u);
    call_indirect(ctx, routine);
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(ctx.eax == eax && ctx.ebx == 0x1111 && ctx.ecx == 0x2222 && ctx.edx == 0x3333 && ctx.esi == esi &&
               ctx.edi == edi && ctx.ebp == 0x4444);
}

Guest& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static Guest* guest = nullptr;
    if (guest != nullptr) return *guest;
    ctx.mem = memory.base();
    install_guest_functions(ctx, registered_guest_functions());
    ctx.host = std::make_unique<HostState>();
    guest_heap_guard(ctx);
    ctx.esp = 0x0ff000;
    for (EngineBuild b : kEngineBuilds) {
        test::put_dll_data(ctx, b);
        call_keeping_registers(ctx, at::video_init_tables[b], kFormat565, 0, 0);
    }
    guest = new Guest{ctx, guest_alloc(ctx, kFrameBlock)};
    return *guest;
}

void make_seeds(const std::filesystem::path& folder) {
    struct Seed {
        const char* name;
        uint8_t choice;
        std::vector<uint8_t> frame;
    };
    const Seed seeds[] = {
        {"full_256x256_software", 0x00, fuzz::visn_frame(256, 256, 60, 2, 3072)},
        {"half_256x256_glide", 0x03, fuzz::visn_frame(256, 256, 60, 2, 3072, {1, -2, 40, -300})},
        {"full_type0_48x32_pitch320", 0x05, fuzz::visn_frame(48, 32, 90, 0, 2048, {5, 600, -7})},
        {"half_type1_16x16_pitch640", 0x0a, fuzz::visn_frame(16, 16, 10, 1, 1024, {-1})},
        {"full_odd_24x16_pitch200", 0x0d, fuzz::visn_frame(24, 16, 50, 2, 3000, {2})},
        {"cut_short", 0x00, [] {
             std::vector<uint8_t> f = fuzz::visn_frame(64, 64, 60, 2, 3072, {9});
             f.resize(f.size() / 3);
             return f;
         }()},
    };
    for (const Seed& s : seeds) {
        std::vector<uint8_t> input = {s.choice};
        input.insert(input.end(), s.frame.begin(), s.frame.end());
        fuzz::write_file(folder / s.name, input.data(), input.size());
    }
}
FUZZ_SEEDS(make_seeds);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Guest& guest = game();
    CpuContext& ctx = guest.ctx;
    const uint32_t top = fuzz::begin_input(ctx);
    const EngineBuild build = (data[0] & 1) != 0 ? EngineBuild::glide : EngineBuild::software;
    const bool half = (data[0] & 2) != 0;
    const uint32_t pitch = kPitches[(data[0] >> 2) & 3];
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(size - 1, kFrameBlock));
    copy_to_guest(ctx, guest.frame, data + 1, length);
    fill_guest(ctx, guest.frame + length, 0, kFrameBlock - length);
    const size_t held = guest_heap_held_blocks(ctx);
    // Room for the largest frame at this pitch: its last row ends 256 pixels after the start of row 255.
    const uint32_t dest = guest_alloc(ctx, 2 * (pitch * (kLargestSide - 1) + kLargestSide));
    const uint32_t entry = half ? at::decode_video_frame[build] : at::decode_video_frame_b[build];
    call_keeping_registers(ctx, entry, pitch, guest.frame, dest);
    guest_free(ctx, dest);
    FUZZ_CHECK(guest_heap_held_blocks(ctx) == held);
    fuzz::end_input(ctx, top);
    return 0;
}
