// The library's heap, memory and string services. Its heap is the guest heap, as for the game's C runtime: the
// blocks of svc_alloc come from it and svc_free gives them back.
#include <string>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "oskval/service_library/oskval_layout.h"

namespace oskval {

using namespace recomp;

namespace {

bool is_heap_block(uint32_t p) { return p >= kHeapBase + 16 && p < kHeapEnd; }

// The parts as _makepath writes them.
std::string text_at(const CpuContext& ctx, uint32_t address) {
    return address == 0 ? std::string() : read_guest_bytes(ctx, address);
}

}  // namespace

std::string compose_path(const CpuContext& ctx, uint32_t drive, uint32_t directory, uint32_t name, uint32_t extension) {
    std::string out;
    std::string d = text_at(ctx, drive), dir = text_at(ctx, directory), ext = text_at(ctx, extension);
    if (!d.empty()) {
        out += d[0];
        out += ':';
    }
    if (!dir.empty()) {
        out += dir;
        if (dir.back() != '\\' && dir.back() != '/') out += '\\';
    }
    out += text_at(ctx, name);
    if (!ext.empty()) {
        if (ext[0] != '.') out += '.';
        out += ext;
    }
    return out;
}

// void* svc_alloc(u32 size): a block of the guest heap; 0 for a size the heap could never hold.
GUEST_FUNCTION(0x14001180, svc_alloc) {
    uint32_t size = arg(ctx, 0);
    return_cdecl(ctx, size > kHeapEnd - kHeapBase - 16 ? 0 : guest_alloc(ctx, size));
}

// void svc_free(void* block): gives a block of the heap back; 0 and other addresses are ignored.
GUEST_FUNCTION(0x14001190, svc_free) {
    uint32_t block = arg(ctx, 0);
    if (is_heap_block(block)) guest_free(ctx, block);
    return_cdecl_void(ctx);
}

// i32 svc_multiply(i32 a, i32 b): the low 32 bits of the product.
GUEST_FUNCTION(0x140011a0, svc_multiply) { return_cdecl(ctx, arg(ctx, 0) * arg(ctx, 1)); }

// void* svc_memset(void* address, int value, u32 count): count copies of the value's low byte.
GUEST_FUNCTION(0x140011b0, svc_memset) {
    uint32_t address = arg(ctx, 0), value = arg(ctx, 1), count = arg(ctx, 2);
    fill_guest(ctx, address, static_cast<uint8_t>(value), count);
    return_cdecl(ctx, address);
}

// int svc_strcmp(const char* a, const char* b): 0 when equal, else -1 or 1 by the first differing byte,
// compared unsigned.
GUEST_FUNCTION(0x140011f0, svc_strcmp) {
    uint32_t a = arg(ctx, 0), b = arg(ctx, 1);
    int32_t result = 0;
    for (uint32_t i = 0;; ++i) {
        uint8_t x = read8(ctx, a + i), y = read8(ctx, b + i);
        if (x != y) {
            result = x < y ? -1 : 1;
            break;
        }
        if (x == 0) break;
    }
    return_cdecl(ctx, static_cast<uint32_t>(result));
}

// char* svc_strcpy(char* dest, const char* src): src and its terminating zero.
GUEST_FUNCTION(0x14001220, svc_strcpy) {
    uint32_t dest = arg(ctx, 0), src = arg(ctx, 1);
    std::string text = read_guest_bytes(ctx, src);
    copy_to_guest(ctx, dest, text.c_str(), static_cast<uint32_t>(text.size()) + 1);
    return_cdecl(ctx, dest);
}

// char* svc_strcat(char* dest, const char* src): src and its zero at dest's terminating zero.
GUEST_FUNCTION(0x14001250, svc_strcat) {
    uint32_t dest = arg(ctx, 0), src = arg(ctx, 1);
    std::string text = read_guest_bytes(ctx, src);
    copy_to_guest(ctx, dest + guest_strlen(ctx, dest), text.c_str(), static_cast<uint32_t>(text.size()) + 1);
    return_cdecl(ctx, dest);
}

// void svc_makepath(char* out, const char* drive, const char* directory, const char* name, const char* ext)
GUEST_FUNCTION(0x14001290, svc_makepath) {
    uint32_t out = arg(ctx, 0);
    std::string path = compose_path(ctx, arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4));
    copy_to_guest(ctx, out, path.c_str(), static_cast<uint32_t>(path.size()) + 1);
    return_cdecl_void(ctx);
}

}  // namespace oskval
