// The synthetic game's adjusting entries of the node classes' interface tables (synthetic_node_entries.h says
// why they exist): each corrects `this` by the displacement word before it and the class's fixed distance, then
// continues in the shared routine, which returns to the entry's caller. Linked only into the runner.
#include <cstddef>
#include <utility>

#include "cpu/dispatch.h"
#include "cpu/kit.h"
#include "cpu/registration.h"
#include "whole_run/synthetic_node_entries.h"

namespace {

using namespace recomp;
using whole_run::node_entries::kEntries;

template <size_t I>
void adjusting_entry(CpuContext& ctx) {
    constexpr whole_run::node_entries::Entry e = kEntries.entries[I];
    enter(ctx, e.address);
    ctx.ecx = ctx.ecx - read32(ctx, ctx.ecx - 4) - e.shift;
    call_indirect(ctx, e.target);
}

// The entries with a routine to continue in (a class without a use for one of its entries has none there).
template <size_t... I>
void register_entries(std::index_sequence<I...>) {
    ((kEntries.entries[I].target != 0
          ? (void)GuestRegistration(kEntries.entries[I].address, &adjusting_entry<I>, "synthetic node entry")
          : (void)0),
     ...);
}

[[maybe_unused]] const bool registered = [] {
    register_entries(std::make_index_sequence<whole_run::node_entries::kEntryCount>());
    return true;
}();

}  // namespace
