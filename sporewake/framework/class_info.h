// Class descriptors: ClassInfo {vptr} with TypedClassInfo {vptr, name}, NodeClassInfo {vptr} with
// TypedNodeClassInfo {vptr, kind, name}, and ClassInfoC. A descriptor's name is its class's run-time type name
// from the seventh character on.
#pragma once

#include <cstdint>

#include "sporewake/framework/framework_module.h"

namespace sporewake {

inline constexpr uint32_t kClassInfoVtable = 0x4b191c, kNodeClassInfoVtable = 0x4b196c,
                          kClassInfoCVtable = 0x4b1b8c;
inline constexpr uint32_t kClassInfoDestruct = 0x487c20, kNodeClassInfoDestruct = 0x487c80,
                          kClassInfoCBaseDestruct = 0x487ce0;
inline constexpr uint32_t kClassListAdd = 0x4af36d, kClassListRemove = 0x4af3fb;
inline constexpr unsigned kRegisterNodeClass = 5, kUnregisterNodeClass = 6;

// The steps that name a descriptor: type_info::name of `type`, a first local string of that text (copy flag 1,
// state 2), ToolString::mid from index 6 into a second local (state 3), assigned to the name at `name`
// (state 2). The second local is then destroyed by `destroy_second` (a funclet's address, or 0 for a direct
// destructor call); the first local stays for the caller.
void name_descriptor(recomp::CpuContext& ctx, uint32_t name, uint32_t type, uint32_t first, uint32_t second,
                     uint32_t destroy_second, uint32_t here);

}  // namespace sporewake
