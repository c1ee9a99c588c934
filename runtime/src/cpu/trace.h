// Call and import tracing: service calls, the game's error-report calls, watched exports, call counts.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cpu/context.h"

namespace recomp {

// Made at the entry of every translated function while call tracing is on (enter in cpu/kit.h): counts the entry
// in function_call_counts and prints the game's error-report calls.
void trace_call(CpuContext& ctx, uint32_t address);
// Made at the entry of a hand-written replacement (enter_replacement): counts it in replacement_call_counts, apart
// from the entries of the translation at its address, and prints the error-report calls as trace_call does.
void trace_replacement_call(CpuContext& ctx, uint32_t address);
// Made by a caller that performs an inlined callee's effect itself (enter_in_place): counts it in in_place_counts,
// apart from the callee's entries (its code does not run), and prints the error-report calls as trace_call does
// (a caller that performs the empty report hook in place lays out its arguments as the call would).
void trace_in_place(CpuContext& ctx, uint32_t callee);

// The import trace line of one service call, subject to the filter; called by the dispatcher.
void trace_import(CpuContext& ctx, const std::string& name);

// Runs fn around the watched-call trace lines.
void trace_watched_call(CpuContext& ctx, uint32_t target, const std::string& name, GuestFn fn);

// Counted calls of the translated functions in [base, base + 16 MiB), in no particular order.
std::vector<std::pair<uint32_t, uint64_t>> module_call_counts(const CpuContext& ctx, uint32_t base);
// The same over one of the context's count maps (function_call_counts, in_place_counts, replacement_call_counts).
std::vector<std::pair<uint32_t, uint64_t>> module_counts(const std::unordered_map<uint32_t, uint64_t>& counts,
                                                         uint32_t base);

// Sets trace_imports and import_trace_filter from the value of RECOMP_TRACE (none when unset).
void configure_import_trace(CpuContext& ctx, const char* recomp_trace);

}  // namespace recomp
