// Runs a fuzz target once over every file of the folders given on the command line (a missing folder holds
// nothing), in name order, so that the kept seeds and crashers are checked in the normal test suite. A failing
// input stops the process; the last name printed is the input that failed. `--write-seeds FOLDER` runs the
// target's seed maker instead, for the targets that have one.
//
// The bounds that libFuzzer sets each input, given as it takes them (a target's <target>.flags), bound each input
// here too: -timeout=S, the seconds an input may run; -rss_limit_mb=M, the most memory the process may hold
// resident (its peak, checked after each input); -malloc_limit_mb=M, the largest block that one allocation may
// ask for (in a build with the address sanitizer, whose allocator stands in the C library's place, the sanitizer's
// own bounds hold instead). An input past one stops the process saying which; 0, as when none is given, bounds
// nothing.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#ifndef RECOMP_ADDRESS_SANITIZER
// The C library's own allocator, which the allocation functions below hand every request to.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
#endif

namespace {

// The bounds of each input.
unsigned timeout_seconds = 0;
uint64_t rss_limit_mb = 0;
size_t malloc_limit_bytes = 0;

void say(const char* text) {
    const ssize_t written = ::write(2, text, std::strlen(text));
    (void)written;
}

// An allocation larger than -malloc_limit_mb stops the process as libFuzzer's does.
[[maybe_unused]] void check_allocation(size_t size) {
    if (malloc_limit_bytes == 0 || size <= malloc_limit_bytes) return;
    say("an input asked for a block larger than -malloc_limit_mb\n");
    std::abort();
}

void timed_out(int) {
    say("an input ran longer than -timeout\n");
    _exit(70);
}

// A flag of libFuzzer's form -name=number, or false when the argument is none.
bool number_flag(const std::string& arg, const std::string& name, uint64_t& value) {
    const std::string prefix = "-" + name + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    char* end = nullptr;
    value = std::strtoull(arg.c_str() + prefix.size(), &end, 10);
    if (end == arg.c_str() + prefix.size() || *end != '\0') {
        std::fprintf(stderr, "not a number: %s\n", arg.c_str());
        std::exit(2);
    }
    return true;
}

}  // namespace

#ifndef RECOMP_ADDRESS_SANITIZER
extern "C" void* malloc(size_t size) noexcept {
    check_allocation(size);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    check_allocation(count * size);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) noexcept {
    check_allocation(size);
    return __libc_realloc(block, size);
}
#endif

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        recomp::fuzz::SeedMaker maker = recomp::fuzz::seed_maker();
        if (maker == nullptr) {
            std::fprintf(stderr, "this target has no seed maker\n");
            return 1;
        }
        fs::create_directories(argv[2]);
        maker(argv[2]);
        return 0;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        uint64_t value = 0;
        if (number_flag(arg, "timeout", value)) {
            timeout_seconds = unsigned(std::min<uint64_t>(value, 1u << 30));
            continue;
        }
        if (number_flag(arg, "rss_limit_mb", value)) {
            rss_limit_mb = value;
            continue;
        }
        if (number_flag(arg, "malloc_limit_mb", value)) {
            malloc_limit_bytes = size_t(std::min<uint64_t>(value, SIZE_MAX >> 20) << 20);
            continue;
        }
        if (arg.starts_with("-")) {
            std::fprintf(stderr, "unknown flag: %s\n", arg.c_str());
            return 2;
        }
        std::error_code ec;
        if (fs::is_regular_file(argv[i], ec)) {
            inputs.emplace_back(argv[i]);
            continue;
        }
        if (!fs::is_directory(argv[i], ec)) continue;
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(argv[i]))
            if (entry.is_regular_file()) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    if (timeout_seconds > 0) {
        struct sigaction action{};
        action.sa_handler = timed_out;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
    }
    for (const fs::path& path : inputs) {
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        alarm(timeout_seconds);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        alarm(0);
        struct rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        if (rss_limit_mb > 0 && uint64_t(usage.ru_maxrss) > rss_limit_mb * 1024) {
            std::fprintf(stderr, "the process held %ld KB resident, more than -rss_limit_mb\n", usage.ru_maxrss);
            return 1;
        }
    }
    std::printf("%zu inputs ran\n", inputs.size());
    return 0;
}
