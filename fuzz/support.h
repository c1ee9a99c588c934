// Helpers the fuzz targets share: checks that stop the run, a scratch folder per process, one guest address space
// per process that a target lays its input into and clears after each run, the guarded guest heap's check at the
// end of an input, and the seed makers of the targets whose seeds the game's own writers make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "cpu/context.h"

// Defined where the address sanitizer is built in (gcc says so by __SANITIZE_ADDRESS__, clang by __has_feature):
// its allocator then stands in for the C library's.
#if defined(__SANITIZE_ADDRESS__)
#define RECOMP_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECOMP_ADDRESS_SANITIZER 1
#endif
#endif

// Stops the process (a crash to libFuzzer, a failed test to the corpus runner) when cond is false.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) ::recomp::fuzz::check_failed(#cond, __FILE__, __LINE__);             \
    } while (0)

namespace recomp::fuzz {

[[noreturn]] void check_failed(const char* what, const char* file, int line);

// A folder of this process under the system's temporary folder, made at the first call and removed at exit.
const std::filesystem::path& scratch_folder();

// Creates or overwrites the file with the bytes (the file ends after them); stops the process when that fails.
void write_file(const std::filesystem::path& path, const void* data, size_t size);
inline void write_file(const std::filesystem::path& path, std::string_view text) {
    write_file(path, text.data(), text.size());
}

// The guest of a formatting target: a context over the process's one guest address space. Input goes into the
// window [kWindow, kWindowEnd); clear_guest() zeroes the window and drops every page written outside it.
inline constexpr uint32_t kWindow = 0x10000, kWindowEnd = 0x70000;
CpuContext& guest();
void clear_guest();

// An input on a guest whose heap is guarded (open_game_guest guards it): begin_input answers the heap's top, and
// end_input checks that every held guest block still has its guard bytes (else the run stops naming the block)
// and takes the heap back to that top, which stops the run when a block made during the input is still held.
uint32_t begin_input(CpuContext& ctx);
void end_input(CpuContext& ctx, uint32_t top);

// A target's seed maker writes its seeds into the folder; the normal build's driver runs it with
// `fuzz_TARGET --write-seeds FOLDER`. Registered once per target with FUZZ_SEEDS(function).
using SeedMaker = void (*)(const std::filesystem::path& folder);
bool register_seed_maker(SeedMaker maker);
SeedMaker seed_maker();

}  // namespace recomp::fuzz

#define FUZZ_SEEDS(maker) \
    [[maybe_unused]] static const bool fuzz_seed_maker_registered = ::recomp::fuzz::register_seed_maker(maker)
