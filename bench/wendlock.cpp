// Cost of the tools library's translations on the game's hot paths, through the guest convention: a string
// concatenation (append) and a walk of a 1,000-node list with the game's pattern (at_end, payload, next).
#include <benchmark/benchmark.h>

#include <cstring>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "msvcrt/core/crt_exports.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        ctx.fs_base = guest_alloc(ctx, 0x100);
        // fs:[0] heads the thread's chain of exception handlers, and all ones marks its end.
        // _EH_prolog links a new record in front of it, so the field must exist and hold a valid
        // end.
        write_fs32(ctx, 0, 0xFFFFFFFFu);
        uint32_t fake = 0x7f000000;
        struct {
            uint32_t slot;
            const char* name;
        } bindings[] = {{0x1100e278, "strlen"}, {0x1100e268, "memcpy"}, {0x1100e27c, "??2@YAPAXI@Z"},
                        {0x1100e274, "??3@YAXPAX@Z"}, {0x1100e20c, "_EH_prolog"}};
        for (auto& b : bindings) {
            // Each runtime function gets a made-up guest address, 0x10 apart, and its import slot
            // is pointed there, so a guest call through the slot arrives at the host's version.
            // The two mangled names are operator new and operator delete.
            ctx.guest_functions.insert(fake, crt::find_crt_function("msvcrt.dll", b.name));
            write32(ctx, b.slot, fake);
            fake += 0x10;
        }
    }
    uint32_t string(const char* text) {
        // The text with its terminator must fit in 64 bytes.
        uint32_t t = guest_alloc(ctx, 64);
        copy_to_guest(ctx, t, text, static_cast<uint32_t>(std::strlen(text) + 1));
        uint32_t s = guest_alloc(ctx, 8);
        call_guest_thiscall(ctx, 0x11001118, s, {t, 1});
        return s;
    }
};

void BM_StringAppend(benchmark::State& state) {
    Setup s;
    uint32_t head = s.string("ObjectName"), tail = s.string("_suffix");
    uint32_t work = s.string("");
    for (auto _ : state) {
        // Puts the work string back to 10 characters, so each append makes 17; without this it
        // would grow by 7 with every pass.
        call_guest_thiscall(s.ctx, 0x110013a2, work, {head});      // assign
        call_guest_thiscall(s.ctx, 0x11001145, work, {tail, 1});   // append
    }
    benchmark::DoNotOptimize(s.ctx.eax);
}
BENCHMARK(BM_StringAppend);

void BM_ListWalk1000(benchmark::State& state) {
    Setup s;
    CpuContext& ctx = s.ctx;
    uint32_t list = guest_alloc(ctx, 16);
    call_guest_thiscall(ctx, 0x110014d3, list, {});
    for (uint32_t i = 0; i < 1000; ++i) {
        uint32_t node = guest_alloc(ctx, 12);
        // The payload sits at +8, where the walk below reads it.
        write32(ctx, node + 8, i);
        call_guest_thiscall(ctx, 0x110011ae, list, {node});
    }
    uint32_t cursor = guest_alloc(ctx, 12);
    for (auto _ : state) {
        // Every pass sets the cursor on the list anew, so that cost is part of the figure.
        call_guest_thiscall(ctx, 0x110011a9, cursor, {list});
        uint32_t sum = 0;
        while (call_guest_thiscall(ctx, 0x110014b5, cursor, {}) == 0) {
            // Two reads: the cursor's current node at +4, then its payload. A full walk sums to
            // 499,500.
            sum += read32(ctx, read32(ctx, cursor + 4) + 8);
            call_guest_thiscall(ctx, 0x110011f4, cursor, {});
        }
        call_guest_thiscall(ctx, 0x11001221, cursor, {});
        benchmark::DoNotOptimize(sum);
    }
    // Must match the number of nodes added above.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ListWalk1000);

}  // namespace
