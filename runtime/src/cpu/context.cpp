/*
 * Creates and destroys CpuContext where HostState is complete, as its unique_ptr requires.
 */
#include "cpu/context.h"

#include "host/mod/host_state.h"

namespace recomp {

CpuContext::CpuContext() : host(std::make_unique<HostState>()) {}
CpuContext::~CpuContext() = default;

}  // namespace recomp
