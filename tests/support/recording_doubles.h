// Recording doubles for a screen's neighbours: each call is kept in order with its first twelve arguments and,
// for a double that names one, the text its text argument held. A double answers what its effect gives, else
// its fixed result, else 1. Each fixture keeps its own world and names it in the templates below.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace recomp::test {

struct RecordedCall {
    uint32_t address;
    std::array<uint32_t, 12> args;
    std::string text;  // the text at the argument named by the double's text index, if it has one
};

struct RecordingWorld {
    std::vector<RecordedCall> calls;
    std::map<uint32_t, uint32_t> results;                              // by address; default 1
    std::map<uint32_t, std::function<uint32_t(CpuContext&)>> effects;  // run before answering
    std::map<uint32_t, int> text_arg;                                  // argument kept as a text

    void record(CpuContext& ctx, uint32_t address);
    uint32_t answer(CpuContext& ctx, uint32_t address);
    std::vector<RecordedCall> calls_to(uint32_t address) const;
    // The addresses of the recorded calls to any of the given addresses, in order.
    std::vector<uint32_t> order_of(std::initializer_list<uint32_t> addresses) const;
};

using WorldOf = RecordingWorld& (*)();

// A cdecl double at a game function.
template <WorldOf World, uint32_t A>
void recorder(CpuContext& ctx) {
    World().record(ctx, A);
    uint32_t result = World().answer(ctx, A);
    return_cdecl(ctx, result);
}

// A stdcall double behind an import slot, taking Args arguments.
template <WorldOf World, uint32_t Slot, unsigned Args>
void import_recorder(CpuContext& ctx) {
    World().record(ctx, Slot);
    uint32_t result = World().answer(ctx, Slot);
    return_stdcall(ctx, Args, result);
}

template <WorldOf World, uint32_t... As>
void register_recorders(CpuContext& ctx) {
    (ctx.guest_functions.insert(As, recorder<World, As>), ...);
}

template <WorldOf World, uint32_t... As>
void collect_recorders(std::map<uint32_t, GuestFn>& into) {
    ((into[As] = recorder<World, As>), ...);
}

}  // namespace recomp::test
