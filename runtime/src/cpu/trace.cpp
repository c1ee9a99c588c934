/*
 * Counts guest calls in maps of the context and prints trace lines about them on standard output.
 * The tracing calls read their arguments straight from the guest stack, so they have to run at the
 * callee's entry, while esp still points at the return address. The three counting calls differ
 * only in the map they raise, and share the error-report line. A watched call is different in that
 * it runs the function itself, between its lines.
 */
#include "cpu/trace.h"

#include <cmath>
#include <cstdio>

#include "cpu/format.h"
#include "cpu/memory.h"
#include "host/mod/guest_string.h"

namespace recomp {
namespace {

// A plain range test, both ends included; it does not look at whether the guest has anything at
// the address.
constexpr uint32_t kPointerLow = 0x400000;
constexpr uint32_t kPointerHigh = 0x6FFFFFFF;

bool looks_like_pointer(uint32_t w) { return w >= kPointerLow && w <= kPointerHigh; }

// At a function's entry word 0 is the return address and word 1 the first stack argument.
uint32_t stack_word(const CpuContext& ctx, unsigned k) { return read32(ctx, ctx.esp + 4 * k); }

std::string float_text(double v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // Large enough for any finite double: the longest has 309 digits before the point, plus a sign
    // and the few decimals asked for.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Output lines are written whole, so they never interleave with other output of the process.
void put_line(const std::string& line) {
    std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void report_error_call(CpuContext& ctx, uint32_t address) {
    if (!ctx.error_function || *ctx.error_function != address) return;
    std::string line = "game error from " + hex0x(stack_word(ctx, 0)) + ": ";
    for (unsigned k = 1; k <= 5; ++k) {
        if (k > 1) line += " | ";
        uint32_t w = stack_word(ctx, k);
        if (looks_like_pointer(w)) {
            line += utf8_prefix(read_guest_cstr(ctx, w), 80);
        } else {
            line += hex0x(w);
        }
    }
    put_line(line);
}

}  // namespace

void trace_call(CpuContext& ctx, uint32_t address) {
    ++ctx.function_call_counts[address];
    report_error_call(ctx, address);
}

void trace_replacement_call(CpuContext& ctx, uint32_t address) {
    ++ctx.replacement_call_counts[address];
    report_error_call(ctx, address);
}

void trace_in_place(CpuContext& ctx, uint32_t callee) {
    ++ctx.in_place_counts[callee];
    report_error_call(ctx, callee);
}

void trace_import(CpuContext& ctx, const std::string& name) {
    if (ctx.import_trace_filter && !ctx.import_trace_filter->empty() &&
        name.find(*ctx.import_trace_filter) == std::string::npos)
        return;
    put_line(name + " [" + hex(stack_word(ctx, 1)) + ", " + hex(stack_word(ctx, 2)) + ", " + hex(stack_word(ctx, 3)) +
             "] from " + hex0x(stack_word(ctx, 0)));
}

void trace_watched_call(CpuContext& ctx, uint32_t target, const std::string& name, GuestFn fn) {
    uint32_t count = ++ctx.watch_counts[target];
    // Only the first three calls of each target are printed; later ones just run. The count rises
    // before fn runs, so calls nested inside it count too.
    if (count >= 4) {
        fn(ctx);
        return;
    }
    std::string words, floats;
    std::vector<uint32_t> pointers;
    for (unsigned k = 1; k <= 7; ++k) {
        uint32_t w = stack_word(ctx, k);
        float f;
        std::memcpy(&f, &w, 4);
        if (k > 1) {
            words += ", ";
            floats += ", ";
        }
        words += hex(w);
        floats += float_text(f, 3);
        // Pointers are noted before the call, since fn may change the stack, but the memory behind
        // them is read after it and shows what the call left there.
        if (k <= 5 && looks_like_pointer(w)) pointers.push_back(w);
    }
    put_line(name + "(" + words + ") floats (" + floats + ")");
    fn(ctx);
    put_line("  = eax " + hex(ctx.eax) + " st0 " + float_text(st(ctx, 0), 4) + " top " +
             std::to_string(ctx.fpu_top & 7));
    for (uint32_t p : pointers) {
        std::string line = "    [" + hex(p) + "]:";
        for (unsigned i = 0; i < 9; ++i) line += " " + hex(read32(ctx, p + 4 * i));
        put_line(line);
    }
}

std::vector<std::pair<uint32_t, uint64_t>> module_counts(const std::unordered_map<uint32_t, uint64_t>& counts,
                                                         uint32_t base) {
    std::vector<std::pair<uint32_t, uint64_t>> out;
    // For base 0x11000000 the end is 0x12000000, so 0x11001230 is kept and 0x12000000 is not.
    uint32_t end = base + 0x1000000u;  // wraps: a base at the very top gives an empty range
    for (const auto& [address, count] : counts) {
        if (address >= base && address < end) out.emplace_back(address, count);
    }
    return out;
}

std::vector<std::pair<uint32_t, uint64_t>> module_call_counts(const CpuContext& ctx, uint32_t base) {
    return module_counts(ctx.function_call_counts, base);
}

void configure_import_trace(CpuContext& ctx, const char* recomp_trace) {
    ctx.trace_imports = recomp_trace != nullptr;
    // Cleared first, so that a filter from an earlier configuration cannot outlive it. A value of
    // 1, or one that is not valid UTF-8, then leaves tracing on for every import.
    ctx.import_trace_filter.reset();
    if (!recomp_trace) return;
    std::string value = recomp_trace;
    if (value == "1" || !is_valid_utf8(value)) return;
    ctx.import_trace_filter = value;
}

}  // namespace recomp
