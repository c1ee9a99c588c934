/*
 * Compares the tail tables in the loaded module's memory with the addresses span_tail_entry
 * computes, from a module-load hook, and fails at the first mismatch.
 */
#include "pyrvane/rasterizer/span_tails.h"

#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/memory.h"
#include "loader/module_hooks.h"

namespace pyrvane {

using namespace recomp;

void check_span_tail_tables(CpuContext& ctx) {
    for (const SpanTailTable& t : kSpanTailTables) {
        for (uint32_t count = 0; count < t.entries; ++count) {
            // Entries are four bytes: for KeyedAffineTailTable, count 2 reads 0x1601530c and
            // expects 0x1600af85 - 54 = 0x1600af4f.
            uint32_t held = read32(ctx, t.table + 4 * count);
            uint32_t expected = span_tail_entry(t.tail, count);
            if (held != expected)
                fail(std::string("the software engine's ") + t.name + " at " + hex8(t.table) + " holds " + hex8(held) +
                     " for " + std::to_string(count) + " pixels, not " + hex8(expected) +
                     ": this copy of the engine is not the one these span fills were made for");
        }
    }
}

namespace {

void on_module_loaded(CpuContext& ctx, const RunningModule& module) {
    // The table addresses are fixed, so they mean something only once this module is loaded.
    if (module.name == "pyrvane.dll") check_span_tail_tables(ctx);
}
const ModuleLoadedHookRegistration tail_check_hook{on_module_loaded};

}  // namespace

}  // namespace pyrvane
