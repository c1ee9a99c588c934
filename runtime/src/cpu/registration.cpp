/*
 * Gathers the guest functions that static GuestRegistration objects announce before main and hands
 * them out as lists. Each constructor checks its entry for a clash, then adds it to one
 * process-wide registry that keeps translations and replacements apart. The lists are computed on
 * request, so they are complete only once static construction is over.
 */
#include "cpu/registration.h"

#include <cstdio>
#include <cstdlib>

#include "cpu/format.h"

namespace recomp {
namespace {

// Built on first use, so a registration finds it ready whatever order the source files' static
// objects are constructed in.
RegisteredFunctions& registry() {
    static RegisteredFunctions r;
    return r;
}

}  // namespace

std::optional<std::string> RegisteredFunctions::clash(const GuestFunctionEntry& entry, bool replacement) const {
    const auto& names = replacement ? replacement_names : function_names;
    auto it = names.find(entry.address);
    if (it == names.end()) return std::nullopt;
    return hex8(entry.address) + " has two translated functions, " + it->second + " and " + entry.name +
           ": one guest address is one function";
}

// Expects clash to have been asked first: for a repeated address emplace keeps the older name,
// while the list would still gain a second entry.
void RegisteredFunctions::add(const GuestFunctionEntry& entry, bool replacement) {
    GuestFunctionEntry kept = entry;
    kept.replacement = replacement;
    (replacement ? replacements : functions).push_back(kept);
    (replacement ? replacement_names : function_names).emplace(entry.address, entry.name);
}

// Runs while the program's static objects are made, before main and before the failure hook exists: a clash
// is said on standard error and ends the process at once.
GuestRegistration::GuestRegistration(uint32_t address, GuestFn fn, const char* name, bool replacement) {
    GuestFunctionEntry entry{address, fn, name, replacement};
    if (std::optional<std::string> clash = registry().clash(entry, replacement)) {
        std::fprintf(stderr, "%s\n", clash->c_str());
        // _Exit runs no exit handlers and need not flush streams, so the sentence is flushed
        // first.
        std::fflush(stderr);
        std::_Exit(1);
    }
    registry().add(entry, replacement);
}

std::vector<GuestFunctionEntry> registered_guest_functions() { return registry().table(); }

std::vector<GuestFunctionEntry> replaced_guest_functions() { return registry().replaced(); }

std::vector<GuestFunctionEntry> RegisteredFunctions::table() const {
    std::vector<GuestFunctionEntry> all;
    all.reserve(functions.size() + replacements.size());
    // With translations at 1, 2 and 3 and a replacement at 2, the table holds 1, 3, then the
    // replacement.
    for (const GuestFunctionEntry& f : functions)
        if (!replacement_names.contains(f.address)) all.push_back(f);
    all.insert(all.end(), replacements.begin(), replacements.end());
    return all;
}

std::vector<GuestFunctionEntry> RegisteredFunctions::replaced() const {
    std::vector<GuestFunctionEntry> out;
    for (const GuestFunctionEntry& f : functions)
        if (replacement_names.contains(f.address)) out.push_back(f);
    return out;
}

void install_guest_functions(CpuContext& ctx, const std::vector<GuestFunctionEntry>& entries) {
    for (const GuestFunctionEntry& e : entries) ctx.guest_functions.insert(e.address, e.fn);
}

}  // namespace recomp
