// COM objects of the emulated DirectX interfaces: objects in guest memory whose first word points at a vtable
// of service numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/context.h"

namespace recomp {

struct ComMethod {
    uint32_t offset;     // slot byte offset: 0, 4, 8, ...
    uint32_t arg_count;  // arguments including this; the handler removes 4 + 4 * arg_count bytes
    GuestFn handler;
};

// Builds the vtable of an interface: one named service "{interface} method {offset}" per slot, with the
// handler of the first method-list entry at that offset, or none.
uint32_t make_com_vtable(CpuContext& ctx, std::string_view interface_name, uint32_t slot_count,
                         std::span<const ComMethod> methods);

// A COM object of object_size bytes (at least 4) whose first word is vtable.
uint32_t make_com_object(CpuContext& ctx, uint32_t vtable, uint32_t object_size = 4);

}  // namespace recomp
