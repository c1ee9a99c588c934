#include "support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/mod/guest_heap.h"
#include "sys/guest_memory.h"

namespace recomp::fuzz {

namespace fs = std::filesystem;

void check_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

namespace {

fs::path make_scratch() {
    std::string pattern = (fs::temp_directory_path() / "recomp-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

// The folder and its removal at exit: its destructor removes what the folder holds before its path is destroyed,
// which a function registered with atexit while the path was being made would run only after.
struct Scratch {
    fs::path path = make_scratch();
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

const fs::path& scratch_folder() {
    static const Scratch scratch;
    return scratch.path;
}

// The file is cut to its new length after the write rather than emptied when opened: a file emptied and then
// written anew is written out to the disk when it is closed (ext4 does so to keep its data safe), which cost
// more than the rest of a run of the targets that write their input to a file.
void write_file(const fs::path& path, const void* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
    FUZZ_CHECK(fd >= 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        FUZZ_CHECK(n > 0);
        done += static_cast<size_t>(n);
    }
    FUZZ_CHECK(::ftruncate(fd, static_cast<off_t>(size)) == 0);
    FUZZ_CHECK(::close(fd) == 0);
}

CpuContext& guest() {
    static GuestMemory memory;
    static CpuContext ctx;
    ctx.mem = memory.base();
    return ctx;
}

// Faulting a page in costs far more than zeroing it, so the window stays mapped and is zeroed; pages that a run
// wrote elsewhere (the formatters' %n writes anywhere) are dropped, which costs little when there are none.
void clear_guest() {
    uint8_t* mem = guest().mem;
    std::memset(mem + kWindow, 0, kWindowEnd - kWindow);
    madvise(mem, kWindow, MADV_DONTNEED);
    madvise(mem + kWindowEnd, GuestMemory::kSize + GuestMemory::kSlack - kWindowEnd, MADV_DONTNEED);
}

uint32_t begin_input(CpuContext& ctx) { return guest_heap_top(ctx); }

void end_input(CpuContext& ctx, uint32_t top) {
    guest_heap_check(ctx);
    guest_heap_rewind(ctx, top);
}

namespace {
SeedMaker& maker_slot() {
    static SeedMaker maker = nullptr;
    return maker;
}
}  // namespace

bool register_seed_maker(SeedMaker maker) {
    FUZZ_CHECK(maker_slot() == nullptr);
    maker_slot() = maker;
    return true;
}

SeedMaker seed_maker() { return maker_slot(); }

}  // namespace recomp::fuzz
