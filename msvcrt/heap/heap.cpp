// The C runtime's heap: every block comes from the guest heap.
#include "cpu/kit.h"
#include "host/mod/guest_heap.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"

namespace recomp::crt {
namespace {

bool is_heap_block(uint32_t p) { return p >= kHeapBase + 16 && p < kHeapEnd; }

void crt_malloc(CpuContext& ctx) { return_cdecl(ctx, guest_alloc(ctx, arg(ctx, 0))); }

void crt_free(CpuContext& ctx) {
    uint32_t p = arg(ctx, 0);
    if (is_heap_block(p)) guest_free(ctx, p);
    return_cdecl_void(ctx);
}

void crt_calloc(CpuContext& ctx) {
    uint64_t total = uint64_t(arg(ctx, 0)) * arg(ctx, 1);
    if (total > 0xFFFFFFE0u) {
        set_errno(ctx, kENOMEM);
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t p = guest_alloc(ctx, static_cast<uint32_t>(total));
    fill_guest(ctx, p, 0, static_cast<uint32_t>(total));
    return_cdecl(ctx, p);
}

void crt_realloc(CpuContext& ctx) {
    uint32_t old = arg(ctx, 0), size = arg(ctx, 1);
    if (old == 0) {
        return_cdecl(ctx, guest_alloc(ctx, size));
        return;
    }
    if (size == 0) {
        if (is_heap_block(old)) guest_free(ctx, old);
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t p = guest_alloc(ctx, size);
    if (is_heap_block(old)) {
        uint32_t keep = guest_block_length(ctx, old);
        guest_move(ctx, p, old, keep < size ? keep : size);
        guest_free(ctx, old);
    }
    return_cdecl(ctx, p);
}

void crt_msize(CpuContext& ctx) {
    uint32_t p = arg(ctx, 0);
    return_cdecl(ctx, is_heap_block(p) ? guest_block_length(ctx, p) : 0xFFFFFFFFu);
}

CRT_EXPORT("msvcrt.dll", "malloc", crt_malloc);
CRT_EXPORT("msvcrt.dll", "free", crt_free);
CRT_EXPORT("msvcrt.dll", "calloc", crt_calloc);
CRT_EXPORT("msvcrt.dll", "realloc", crt_realloc);
CRT_EXPORT("msvcrt.dll", "_msize", crt_msize);
CRT_EXPORT("msvcrt.dll", "??2@YAPAXI@Z", crt_malloc);  // operator new(size)
CRT_EXPORT("msvcrt.dll", "??3@YAXPAX@Z", crt_free);    // operator delete(p)
CRT_EXPORT("msvcrt.dll", "??_U@YAPAXI@Z", crt_malloc);  // operator new[](size)
CRT_EXPORT("msvcrt.dll", "??_V@YAXPAX@Z", crt_free);    // operator delete[](p)

}  // namespace
}  // namespace recomp::crt
