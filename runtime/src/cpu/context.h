// The emulated x86 state that every translated function and every host service works on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cpu/function_map.h"

namespace recomp {

struct CpuContext;
struct HostState;

// Every translated guest function and every host service has this shape.
using GuestFn = void (*)(CpuContext&);

// One entry of the host-service table; service i is reached from guest code as 0xF0000000 + i.
struct HostImport {
    std::string name;
    GuestFn handler = nullptr;  // none: calling it stops the run
};

inline constexpr uint32_t kServiceBase = 0xF0000000u;
inline constexpr uint32_t kInitialEsp = 0x6FFFFF00u;
inline constexpr uint32_t kThreadBlock = 0x7FFD0000u;
inline constexpr uint32_t kStackTop = 0x70000000u;
inline constexpr uint32_t kStackLimit = 0x6FC00000u;

struct CpuContext {
    CpuContext();
    ~CpuContext();
    CpuContext(const CpuContext&) = delete;
    CpuContext& operator=(const CpuContext&) = delete;

    std::vector<HostImport> host_imports;
    std::optional<std::string> import_trace_filter;
    std::optional<uint32_t> error_function;
    GuestFunctionMap guest_functions;
    std::unique_ptr<HostState> host;
    std::unordered_map<uint32_t, std::string> watched;
    std::unordered_map<uint32_t, uint32_t> watch_counts;
    // Entries counted while trace_calls is on (cpu/kit.h): of the translated functions, of the callees whose effect
    // a caller performs in place, and of the hand-written replacements, each by guest address.
    std::unordered_map<uint32_t, uint64_t> function_call_counts;
    std::unordered_map<uint32_t, uint64_t> in_place_counts;
    std::unordered_map<uint32_t, uint64_t> replacement_call_counts;

    std::array<double, 8> fpu_regs{};
    uint32_t fpu_top = 0;
    uint8_t* mem = nullptr;

    uint32_t eax = 0, ecx = 0, edx = 0, ebx = 0, esp = kInitialEsp, ebp = 0, esi = 0, edi = 0;
    uint32_t fs_base = kThreadBlock;
    uint16_t fpu_control = 0x27F;
    uint8_t cf = 0, zf = 0, sf = 0, of = 0, df = 0;
    uint8_t fpu_c0 = 0, fpu_c1 = 0, fpu_c2 = 0, fpu_c3 = 0;
    bool trace_imports = false;
    bool trace_calls = false;
    uint8_t parity_source = 1;

    // The host state of the run; every host service reaches its group through it.
    HostState& host_state() { return *host; }
};

// PF as x86 defines it, derived from the low byte of the last flag-setting result.
inline uint8_t parity_flag(const CpuContext& ctx) {
    return (__builtin_popcount(ctx.parity_source) & 1) == 0 ? 1 : 0;
}

// 8- and 16-bit views of the general registers; writes keep the other bits.
inline uint16_t low16(uint32_t reg) { return static_cast<uint16_t>(reg); }
inline uint8_t low8(uint32_t reg) { return static_cast<uint8_t>(reg); }
inline uint8_t high8(uint32_t reg) { return static_cast<uint8_t>(reg >> 8); }
inline void set_low16(uint32_t& reg, uint16_t v) { reg = (reg & 0xFFFF0000u) | v; }
inline void set_low8(uint32_t& reg, uint8_t v) { reg = (reg & 0xFFFFFF00u) | v; }
inline void set_high8(uint32_t& reg, uint8_t v) { reg = (reg & 0xFFFF00FFu) | (uint32_t(v) << 8); }

// x87 stack: ST(i) is fpu_regs[(fpu_top + i) mod 8].
inline double& st(CpuContext& ctx, unsigned i) { return ctx.fpu_regs[(ctx.fpu_top + i) & 7]; }
inline void fpu_push(CpuContext& ctx, double v) {
    ctx.fpu_top = (ctx.fpu_top - 1) & 7;
    ctx.fpu_regs[ctx.fpu_top] = v;
}
inline double fpu_pop(CpuContext& ctx) {
    double v = ctx.fpu_regs[ctx.fpu_top & 7];
    ctx.fpu_top = (ctx.fpu_top + 1) & 7;
    return v;
}
// The x87 status word as the game stores it (fnstsw).
inline uint16_t fpu_status_word(const CpuContext& ctx) {
    return static_cast<uint16_t>(ctx.fpu_c0 << 8 | ctx.fpu_c1 << 9 | ctx.fpu_c2 << 10 | (ctx.fpu_top & 7) << 11 |
                                 ctx.fpu_c3 << 14);
}
inline void fpu_init(CpuContext& ctx) {
    ctx.fpu_top = 0;
    ctx.fpu_control = 0x37F;
}

}  // namespace recomp
