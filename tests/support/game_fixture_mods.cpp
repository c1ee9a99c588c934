/*
 * Puts one hand-run clock behind the frame pacing, the kernel clock's monotonic time and its
 * sleeps, so a test's waits finish at once and leave a list of what was asked. The game's own tick
 * import counts separately, by reads. The constructor resets the hand clock before the host's
 * start time is taken from it, and the pacing clock, a global, is put back by the destructor. The
 * file helpers work on handles that the game's own open routine gave out.
 */
#include "support/game_fixture_mods.h"

#include <unistd.h>

#include "host/kernel32/files.h"
#include "host/kernel32/time.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

MonoClock::time_point hand_now() { return hand_clock().now; }
void hand_sleep(Nanos d) {
    hand_clock().sleeps.push_back(d);
    hand_clock().now += d;
}
// Answers seconds: 16000000 ns gives 0.016. It goes through hand_sleep, so kernel and pacing
// sleeps share one list.
double hand_sleep_ns(uint64_t ns, QuitWake) {
    hand_sleep(Nanos(ns));
    return static_cast<double>(ns) / 1e9;
}

void game_tick(CpuContext& ctx) {
    ++ModsTest::game_tick_reads;
    return_stdcall(ctx, 0, ModsTest::game_ticks++);  // a millisecond a read, so the game's busy wait ends
}

void give_up_notice(CpuContext& ctx) {
    ++ModsTest::give_up_notices;
    return_cdecl(ctx, 1);
}

}  // namespace

uint32_t ModsTest::game_tick_reads = 0;
uint32_t ModsTest::game_ticks = 0;
uint32_t ModsTest::give_up_notices = 0;

HandClock& hand_clock() {
    static HandClock clock;
    return clock;
}

ModsTest::ModsTest() : saved_clock_(pacing_clock()) {
    hand_clock() = HandClock{};
    pacing_clock() = PacingClock{hand_now, hand_sleep};
    KernelClock& kernel = ctx.host->group<KernelClock>();
    kernel.monotonic_now = hand_now;
    kernel.sleep_ns = hand_sleep_ns;
    ctx.host->start_time = hand_clock().now - std::chrono::seconds(1);  // the first tick is 1000

    bind_host_import(mods_at::kCreateFileASlot, "kernel32.dll", "CreateFileA");
    game_tick_reads = 0;
    game_ticks = 0;
    bind_import(mods_at::kGetTickCountSlot, game_tick);

    give_up_notices = 0;
    // The loop fills entry 8 too, so the give-up block must be written after it.
    for (uint32_t i = 0; i < 16; ++i) put32(mods_at::kActionTable + 4 * i, mods_at::kCode6Block);
    put32(mods_at::kActionTable + 4 * 8, mods_at::kGiveUpBlock);
    register_function(mods_at::kGiveUpNotice, give_up_notice);
}

ModsTest::~ModsTest() { pacing_clock() = saved_clock_; }

std::pair<uint32_t, uint32_t> ModsTest::open(const std::string& guest_path) {
    uint32_t slot = guest_alloc(ctx, 4);
    uint32_t path = guest_alloc(ctx, static_cast<uint32_t>(guest_path.size() + 1));
    put_cstr(path, guest_path);
    uint32_t eax = call_cdecl(mods_at::kDataFileOpen, {slot, path});
    return {eax, read32(ctx, slot)};
}

// Rewinds both the kept position and the descriptor, and leaves the file read to its end. An
// unknown handle gives the same empty answer as an empty file.
std::vector<uint8_t> ModsTest::contents(uint32_t handle) {
    GuestFile* file = find_guest_file(ctx, handle);
    if (file == nullptr) return {};
    uint64_t size = file_size_of(*file);
    file->position = 0;
    if (!file->in_memory()) ::lseek(file->fd, 0, SEEK_SET);
    uint32_t buffer = guest_alloc(ctx, static_cast<uint32_t>(size + 1));
    uint32_t got = read_guest_file(ctx, handle, buffer, static_cast<uint32_t>(size));
    return get_bytes(buffer, got);
}

bool ModsTest::in_memory(uint32_t handle) {
    GuestFile* file = find_guest_file(ctx, handle);
    return file != nullptr && file->in_memory();
}

// Changes an existing entry in place, so setting a key twice leaves one entry.
void ModsTest::set_setting(const std::string& key, uint64_t choice) {
    for (auto& [name, value] : ctx.host->settings)
        if (name == key) {
            value = choice;
            return;
        }
    ctx.host->settings.emplace_back(key, choice);
}

}  // namespace recomp::test
