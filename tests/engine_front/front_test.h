// The front end's tests: the geometry fixture with the front end's engine data, and recording doubles for the
// back-end routines that the front end reaches by address.
#pragma once

#include <vector>

#include "support/engine_fixture_front.h"
#include "support/routine_call.h"

namespace recomp::test {

// What the doubles saw, in call order (the address each double stands at).
struct FrontLog {
    std::vector<uint32_t> calls;
};
FrontLog& front_log();

// A double that records its own address (the return address tells nothing; the double is registered per address).
template <uint32_t address>
void front_double(CpuContext& ctx) {
    front_log().calls.push_back(address);
    return_cdecl_void(ctx);
}

class FrontTest : public GeometryTest {
protected:
    FrontTest() {
        put_engine_front_data(ctx);
        front_log() = {};
    }

    // An engine routine whose last arguments are on the stack (the caller removes them).
    Registers run_with_stack(uint32_t routine, Registers in, std::initializer_list<uint32_t> stack) {
        std::vector<uint32_t> words(stack);
        for (auto it = words.rbegin(); it != words.rend(); ++it) push32(ctx, *it);
        Registers out = run(routine, in);
        ctx.esp += 4 * static_cast<uint32_t>(words.size());
        return out;
    }
};

}  // namespace recomp::test
