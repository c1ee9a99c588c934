// Call and import tracing: service calls, the game's error-report calls, watched exports, call counts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cpu/context.h"

namespace recomp {

// Made at the entry of every translated function (and for every inlined callee) while call tracing is on.
void trace_call(CpuContext& ctx, uint32_t address);

// The import trace line of one service call, subject to the filter; called by the dispatcher.
void trace_import(CpuContext& ctx, const std::string& name);

// Runs fn around the watched-call trace lines.
void trace_watched_call(CpuContext& ctx, uint32_t target, const std::string& name, GuestFn fn);

// Counted calls of the translated functions in [base, base + 16 MiB), in no particular order.
std::vector<std::pair<uint32_t, uint64_t>> module_call_counts(const CpuContext& ctx, uint32_t base);

// Sets trace_imports and import_trace_filter from the value of RECOMP_TRACE (none when unset).
void configure_import_trace(CpuContext& ctx, const char* recomp_trace);

}  // namespace recomp
