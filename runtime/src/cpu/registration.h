// Registration of translated functions: each source file enters its functions into the guest function table
// next to their definitions, so no central list exists.
//
//   GUEST_FUNCTION(0x11001230, tool_string_length) {
//       uint32_t text = read32(ctx, ctx.ecx + 4);
//       ...
//   }
//
// defines `void tool_string_length(CpuContext& ctx)` and enters it at 0x11001230. The address is written once:
// the function makes its trace entry itself, and its body sees its own address as the constant `here` (for
// return addresses and the helpers it hands it to). A hand-written replacement of a game function is entered
// with GUEST_REPLACEMENT; it takes the table entry, and the translation it replaces stays callable directly by
// its C++ name. A replacement's trace entry is of its own kind (enter_replacement), so the call counts tell the
// replacement's runs from those of the translation it falls back to.
//
// One guest address is one translated function: two translations at one address stop the program (and every
// test program) while it starts, with a sentence naming the address and both functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cpu/context.h"
#include "cpu/kit.h"

namespace recomp {

struct GuestFunctionEntry {
    uint32_t address;
    GuestFn fn;
    const char* name;
    bool replacement = false;  // a hand-written replacement (GUEST_REPLACEMENT)
};

// The guest function table: one entry per address. The translated functions linked into the program, in
// registration order, less those a replacement takes the place of; then the replacements.
std::vector<GuestFunctionEntry> registered_guest_functions();
// The translated functions that a replacement takes the place of, in registration order: no table entry of their
// own, callable by their C++ names.
std::vector<GuestFunctionEntry> replaced_guest_functions();

struct GuestRegistration {
    GuestRegistration(uint32_t address, GuestFn fn, const char* name, bool replacement = false);
};

// The sentence for a translation about to be entered at an address that already has one, or nothing. Two
// replacements at one address are a clash as well; a replacement over a translation is what replacements do.
struct RegisteredFunctions {
    std::vector<GuestFunctionEntry> functions;
    std::vector<GuestFunctionEntry> replacements;
    std::unordered_map<uint32_t, const char*> function_names, replacement_names;
    std::optional<std::string> clash(const GuestFunctionEntry& entry, bool replacement) const;
    void add(const GuestFunctionEntry& entry, bool replacement);
    // The table these make: a translation whose address has a replacement is left out (still callable by name).
    std::vector<GuestFunctionEntry> table() const;
    // The translations left out of the table.
    std::vector<GuestFunctionEntry> replaced() const;
};

// Enters the pairs into ctx.guest_functions in order (a later pair at the same address replaces an earlier one).
void install_guest_functions(CpuContext& ctx, const std::vector<GuestFunctionEntry>& entries);

}  // namespace recomp

#define RECOMP_CONCAT_INNER(a, b) a##b
#define RECOMP_CONCAT(a, b) RECOMP_CONCAT_INNER(a, b)

// The body is a template over its own address, so `here` is a constant expression inside it.
#define RECOMP_GUEST_ENTRY(address, name, replacement)                                                         \
    template <uint32_t here>                                                                                   \
    static void RECOMP_CONCAT(name, _body)(::recomp::CpuContext & ctx);                                        \
    void name(::recomp::CpuContext& ctx);                                                                      \
    void name(::recomp::CpuContext& ctx) {                                                                     \
        if constexpr (replacement)                                                                             \
            ::recomp::enter_replacement(ctx, (address));                                                       \
        else                                                                                                   \
            ::recomp::enter(ctx, (address));                                                                   \
        RECOMP_CONCAT(name, _body)<(address)>(ctx);                                                            \
    }                                                                                                          \
    static const ::recomp::GuestRegistration RECOMP_CONCAT(name, _registration){(address), name, #name,        \
                                                                                 replacement};                 \
    template <uint32_t here>                                                                                   \
    static void RECOMP_CONCAT(name, _body)(::recomp::CpuContext & ctx)

#define GUEST_FUNCTION(address, name) RECOMP_GUEST_ENTRY(address, name, false)
#define GUEST_REPLACEMENT(address, name) RECOMP_GUEST_ENTRY(address, name, true)
