// Fixture for the tests of the shell's window, WinMain, shutdown, password screen and unit panel: the shell's
// data, recording doubles at the addresses and import slots the code calls, and one list of events in the order
// they happened: each double's call and each report that the call tracing shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/shell_fixture.h"
#include "support/game_fixture_shell2.h"

namespace recomp::test {

// One call of a double.
struct Shell2Call {
    std::string name;
    std::vector<uint32_t> args;
};

// A double's name, argument count, convention and answer; `effect`, when set, runs first and gives the answer.
struct Shell2Plan {
    std::string name;
    unsigned args = 0;
    bool stdcall = false;
    uint32_t result = 1;
    std::function<uint32_t(CpuContext&)> effect;
};

struct Shell2Doubles {
    std::map<uint32_t, Shell2Plan> plans;  // by the address or import slot it stands at
    std::vector<Shell2Call> calls;
    bool print = false;  // while events_of runs: each call also prints a line
};
Shell2Doubles& shell2_doubles();

// Records the call under `Key` and answers as its plan says.
template <uint32_t Key>
void shell2_double(CpuContext& ctx) {
    Shell2Plan& plan = shell2_doubles().plans.at(Key);
    Shell2Call call{plan.name, {}};
    for (unsigned i = 0; i < plan.args; ++i) call.args.push_back(arg(ctx, i));
    shell2_doubles().calls.push_back(call);
    if (shell2_doubles().print) std::printf("call %s\n", plan.name.c_str());
    uint32_t result = plan.effect ? plan.effect(ctx) : plan.result;
    if (plan.stdcall) return_stdcall(ctx, plan.args, result);
    else return_cdecl(ctx, result);
}

class Shell2Test : public ShellTest {
protected:
    Shell2Test();

    // A cdecl double at a game function's address.
    template <uint32_t Address>
    void game_double(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        shell2_doubles().plans[Address] = Shell2Plan{name, args, false, result, nullptr};
        register_function(Address, shell2_double<Address>);
    }
    // A stdcall double behind an import slot.
    template <uint32_t Slot>
    void import_double(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        shell2_doubles().plans[Slot] = Shell2Plan{name, args, true, result, nullptr};
        bind_import(Slot, shell2_double<Slot>);
    }
    Shell2Plan& stand_in(uint32_t key) { return shell2_doubles().plans.at(key); }

    // Runs f with call tracing on; answers the events in order: "name" for a double's call, and
    // "report <return address> <first word> <second word>" for a report (as the trace shows them).
    std::vector<std::string> events_of(const std::function<void()>& f);
    // The calls of the doubles named so, in order.
    std::vector<Shell2Call> calls_named(const std::string& name) const;
    std::vector<std::string> call_names() const;
};

// The event a report makes: "report 44a153 @4c2bf0 0x252".
std::string report_event(uint32_t return_address, uint32_t text, uint32_t line);

}  // namespace recomp::test
