/*
 * Hands out the distinct ids that index HostState's service groups, and defines its constructor
 * and destructor.
 */
#include "host/mod/host_state.h"

#include <atomic>

namespace recomp {

namespace detail {
size_t next_host_group_id() {
    static std::atomic<size_t> next{0};
    return next++;
}
}  // namespace detail

HostState::HostState(std::string folder) : game_folder(std::move(folder)) {}
HostState::~HostState() = default;

}  // namespace recomp
