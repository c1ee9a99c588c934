#include "host/mod/poll_hooks.h"

namespace recomp {

// Built on the first call, so static registrations may run in any order.
PollHooks& poll_hooks() {
    static PollHooks hooks;
    return hooks;
}

}  // namespace recomp
