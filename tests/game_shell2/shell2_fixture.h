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
struct Call {
    std::string name;
    std::vector<uint32_t> args;
};

// A double's name, argument count, convention and answer; `effect`, when set, runs first and gives the answer.
struct DoublePlan {
    std::string name;
    unsigned args = 0;
    bool stdcall = false;
    uint32_t result = 1;
    std::function<uint32_t(CpuContext&)> effect;
};

struct Doubles {
    std::map<uint32_t, DoublePlan> plans;  // by the address or import slot it stands at
    std::vector<Call> calls;
    bool print = false;  // while events_of runs: each call also prints a line
};
Doubles& doubles();

// Records the call under `Key` and answers as its plan says.
template <uint32_t Key>
void recording_double(CpuContext& ctx) {
    DoublePlan& plan = doubles().plans.at(Key);
    Call call{plan.name, {}};
    for (unsigned i = 0; i < plan.args; ++i) call.args.push_back(arg(ctx, i));
    doubles().calls.push_back(call);
    if (doubles().print) std::printf("call %s\n", plan.name.c_str());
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
        doubles().plans[Address] = DoublePlan{name, args, false, result, nullptr};
        register_function(Address, recording_double<Address>);
    }
    // A stdcall double behind an import slot.
    template <uint32_t Slot>
    void import_double(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        doubles().plans[Slot] = DoublePlan{name, args, true, result, nullptr};
        bind_import(Slot, recording_double<Slot>);
    }
    DoublePlan& stand_in(uint32_t key) { return doubles().plans.at(key); }

    // Runs f with call tracing on; answers the events in order: "name" for a double's call, and
    // "report <return address> <first word> <second word>" for a report (as the trace shows them).
    std::vector<std::string> events_of(const std::function<void()>& f);
    // The calls of the doubles named so, in order.
    std::vector<Call> calls_named(const std::string& name) const;
    std::vector<std::string> call_names() const;
};

// The event a report makes: "report 44a153 @4c2bf0 0x252".
std::string report_event(uint32_t return_address, uint32_t text, uint32_t line);

}  // namespace recomp::test
