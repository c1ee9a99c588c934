// Run-time type information of the compiler's records in guest memory: type descriptors (vftable, cached name,
// decorated name at +8), complete-object locators (signature, offset, constructor-displacement offset, type
// descriptor, class hierarchy), class hierarchies (signature, attributes, base count, base array) and base
// class descriptors (type descriptor, contained bases, mdisp, pdisp, vdisp, attributes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cpu/context.h"

namespace recomp::crt {

// The text type_info::name gives for a decorated type name (".?AVNode@@" -> "class Node").
std::string undecorate_type_name(std::string_view decorated);

// __RTDynamicCast without the reference case: the target sub-object or 0.
uint32_t dynamic_cast_pointer(const CpuContext& ctx, uint32_t object, int32_t vf_delta, uint32_t source_type,
                              uint32_t target_type);

}  // namespace recomp::crt
