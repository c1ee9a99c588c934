#include "game_script/script_fixture.h"

#include <algorithm>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"

namespace recomp::test {

// A single object serves all tests, since the guest functions have no other way to reach a test's
// settings.
FileDoubles& file_doubles() {
    static FileDoubles doubles;
    return doubles;
}

namespace {

// Allocates 16 bytes more than asked for. The matching free does nothing, so blocks stay readable
// afterwards.
void malloc_double(CpuContext& ctx) {
    ++file_doubles().allocations;
    return_cdecl(ctx, guest_alloc(ctx, arg(ctx, 0) + 16));
}
void free_double(CpuContext& ctx) { return_cdecl_void(ctx); }

// The game's data-file open: stores the handle, answers 1.
void open_double(CpuContext& ctx) {
    // A failed open leaves the caller's handle slot untouched.
    if (file_doubles().open_fails) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 0), ScriptTest::kFile);
    file_doubles().read_at = 0;
    return_cdecl(ctx, 1);
}
void size_double(CpuContext& ctx) {
    if (file_doubles().size_fails) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 1), static_cast<uint32_t>(file_doubles().contents.size()));
    return_cdecl(ctx, 1);
}
// file_read(file, buffer, count): delivers what is left of the file, at most count bytes.
void read_double(CpuContext& ctx) {
    FileDoubles& f = file_doubles();
    if (f.read_fails) return return_cdecl(ctx, 0);
    uint32_t count = arg(ctx, 2);
    // Adds up the bytes asked for, not the bytes delivered.
    f.read_count += count;
    // Clamping the position first keeps the subtraction below from wrapping. With 10 bytes,
    // position 8 and count 5, n is 2; the next read delivers 0 bytes and still answers 1.
    uint32_t at = std::min<uint32_t>(f.read_at, static_cast<uint32_t>(f.contents.size()));
    uint32_t n = std::min(count, static_cast<uint32_t>(f.contents.size()) - at);
    copy_to_guest(ctx, arg(ctx, 1), f.contents.data() + at, n);
    f.read_at = at + n;
    return_cdecl(ctx, 1);
}
void write_double(CpuContext& ctx) {
    FileDoubles& f = file_doubles();
    if (f.write_fails) return return_cdecl(ctx, 0);
    std::string bytes(arg(ctx, 2), '\0');
    copy_from_guest(ctx, bytes.data(), arg(ctx, 1), arg(ctx, 2));
    // Successive writes are joined, so a test sees the file as a whole.
    f.written += bytes;
    return_cdecl(ctx, 1);
}
void close_double(CpuContext& ctx) {
    ++file_doubles().closes;
    return_cdecl(ctx, 1);
}
// text_decode(buffer, mode 1, mask, size*): a first byte 0xFE is dropped and the rest XORed with the mask.
void decode_double(CpuContext& ctx) {
    uint32_t buffer = arg(ctx, 0), mask = low8(arg(ctx, 2)), size_at = arg(ctx, 3);
    uint32_t size = read32(ctx, size_at);
    if (read8(ctx, buffer) == 0xFE) {
        // Moving upwards reads each byte before it is overwritten. Without the 0xFE mark, text and
        // size stay as they are.
        for (uint32_t i = 0; i + 1 < size; ++i) write8(ctx, buffer + i, read8(ctx, buffer + i + 1) ^ mask);
        write32(ctx, size_at, size - 1);
    }
    return_cdecl(ctx, 1);
}

}  // namespace

ScriptTest::ScriptTest() {
    // Must come first, or failure flags and counts from the previous test would carry over.
    file_doubles() = {};
    put_script_data();
    bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
    bind_import(0x5256c8, malloc_double);
    bind_import(0x52563c, free_double);
    GuestFn wsprintf = resolve_host_import("user32.dll", "wsprintfA");
    // ADD_FAILURE is used because the ASSERT macros return from the function, which a constructor
    // does not allow.
    if (wsprintf == nullptr) ADD_FAILURE() << "no wsprintfA";
    put32(0x52584c, add_service("user32.dll!wsprintfA", wsprintf));
    register_function(0x4389e0, open_double);
    register_function(0x438b90, size_double);
    register_function(0x438bd0, read_double);
    register_function(0x438bf0, write_double);
    register_function(0x4041c0, close_double);
    register_function(0x438e30, decode_double);
}

void ScriptTest::put_script(uint32_t handle, const std::string& text) {
    uint32_t block = guest_alloc(ctx, static_cast<uint32_t>(text.size()) + 16);
    put_cstr(block, text);
    // Slot records are 74 bytes apart; the stored size includes the terminator.
    uint32_t record = 0x50de50 + 74 * handle;
    put32(record, 1);
    put32(record + 4, block);
    put32(record + 8, static_cast<uint32_t>(text.size()) + 1);
}

uint32_t ScriptTest::run(const std::string& text) {
    // Slot 3 is refilled on each run.
    put_script(3, text);
    return call_cdecl(0x43f6e0, {3});
}

void ScriptTest::set_numbers(std::initializer_list<int32_t> values) {
    // Fills from the first word on; words past the list keep their values.
    uint32_t k = 0;
    for (int32_t v : values) put32(0x50bef8 + 4 * k++, static_cast<uint32_t>(v));
}

void ScriptTest::set_vars(std::initializer_list<int32_t> indices) {
    uint32_t k = 0;
    for (int32_t v : indices) put32(0x50bea0 + 4 * k++, static_cast<uint32_t>(v));
}

}  // namespace recomp::test
