// Registration of translated functions: each source file enters its functions into the guest function table
// next to their definitions, so no central list exists.
//
//   GUEST_FUNCTION(0x11001230, tool_string_length) {
//       enter(ctx, 0x11001230);
//       ...
//   }
//
// defines `void tool_string_length(CpuContext& ctx)` and enters it at 0x11001230. A hand-written replacement of a
// game function is entered with GUEST_REPLACEMENT; it takes the table entry, and the translation it replaces
// stays callable directly by its C++ name.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu/context.h"

namespace recomp {

struct GuestFunctionEntry {
    uint32_t address;
    GuestFn fn;
    const char* name;
};

// All translated functions linked into the program, in registration order, then the replacements.
std::vector<GuestFunctionEntry> registered_guest_functions();

struct GuestRegistration {
    GuestRegistration(uint32_t address, GuestFn fn, const char* name, bool replacement = false);
};

// Enters the pairs into ctx.guest_functions in order (a later pair at the same address replaces an earlier one).
void install_guest_functions(CpuContext& ctx, const std::vector<GuestFunctionEntry>& entries);

}  // namespace recomp

#define RECOMP_CONCAT_INNER(a, b) a##b
#define RECOMP_CONCAT(a, b) RECOMP_CONCAT_INNER(a, b)

#define GUEST_FUNCTION(address, name)                                                                    \
    void name(::recomp::CpuContext& ctx);                                                                \
    static const ::recomp::GuestRegistration RECOMP_CONCAT(name, _registration){address, name, #name}; \
    void name(::recomp::CpuContext& ctx)

#define GUEST_REPLACEMENT(address, name)                                                                       \
    void name(::recomp::CpuContext& ctx);                                                                      \
    static const ::recomp::GuestRegistration RECOMP_CONCAT(name, _registration){address, name, #name, true}; \
    void name(::recomp::CpuContext& ctx)
