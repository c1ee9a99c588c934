// Binding of Glide imports by their stdcall decorated names (_grBufferSwap@4).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cpu/context.h"

namespace recomp {

// The service for a decorated Glide import name that has no service of its own (those are registered by name
// and found first): the generic stub for the argument bytes behind the last "@" (a multiple of 4 up to 64),
// else none.
GuestFn glide_import_handler(std::string_view name);

// The number behind the last "@" of a decorated name: digits only, one leading "+" allowed, 32 bits.
std::optional<uint32_t> glide_argument_bytes(std::string_view name);

// The stub that answers 0 and removes 4 + bytes bytes; none unless bytes is a multiple of 4 up to 64.
GuestFn glide_stub_for(uint32_t bytes);

}  // namespace recomp
