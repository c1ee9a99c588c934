// The C runtime's heap: every block comes from the guest heap.
#include "cpu/kit.h"
#include "host/mod/guest_heap.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"

namespace recomp::crt {
namespace {

bool is_heap_block(uint32_t p) { return p >= kHeapBase + 16 && p < kHeapEnd; }

// A block of a size the heap could never hold is refused as the C runtime refuses it, with 0 and ENOMEM, rather
// than stopping the run: a file that announces a picture of gigabytes is the game's to refuse.
bool too_large(uint64_t size) { return size > kHeapEnd - kHeapBase - 16; }

uint32_t heap_alloc(CpuContext& ctx, uint64_t size) {
    if (too_large(size)) {
        set_errno(ctx, kENOMEM);
        return 0;
    }
    return guest_alloc(ctx, static_cast<uint32_t>(size));
}

void crt_malloc(CpuContext& ctx) { return_cdecl(ctx, heap_alloc(ctx, arg(ctx, 0))); }

void crt_free(CpuContext& ctx) {
    uint32_t p = arg(ctx, 0);
    if (is_heap_block(p)) guest_free(ctx, p);
    return_cdecl_void(ctx);
}

void crt_calloc(CpuContext& ctx) {
    uint64_t total = uint64_t(arg(ctx, 0)) * arg(ctx, 1);
    uint32_t p = heap_alloc(ctx, total);
    if (p != 0) fill_guest(ctx, p, 0, static_cast<uint32_t>(total));
    return_cdecl(ctx, p);
}

void crt_realloc(CpuContext& ctx) {
    uint32_t old = arg(ctx, 0), size = arg(ctx, 1);
    if (old == 0) {
        return_cdecl(ctx, heap_alloc(ctx, size));
        return;
    }
    if (size == 0) {
        if (is_heap_block(old)) guest_free(ctx, old);
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t p = heap_alloc(ctx, size);
    if (p == 0) {  // the old block stays as it was
        return_cdecl(ctx, 0);
        return;
    }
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
