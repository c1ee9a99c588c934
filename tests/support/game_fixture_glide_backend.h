// Fixture of the 3dfx build's Glide back end: the Glide import slots bound to a recording fake (or to the
// system's Glide services), and the engine module's data that the back end reads, with test values.
//
// This file and game_fixture_glide_backend.cpp are the one place that knows those test values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/guest_fixture.h"

namespace recomp::test {

// One call that reached the fake: the Glide name without decoration, and its stack arguments.
struct GlideCall {
    std::string name;
    std::vector<uint32_t> args;
    bool operator==(const GlideCall&) const = default;
};

// The test values of the module data.
inline constexpr double kGlideFogScale = 0.5;
inline constexpr double kGlideFogRampTop = 240.0;
inline constexpr double kGlideFogRampStart = 1.0;
inline constexpr uint32_t kGlideTextureSlotSize = 0x10000;
inline constexpr uint32_t kGlideTextureMemory = 0x400000;  // the fake's grTexMaxAddress
// The primitives' and the queue's data: entry n of vertex_pointer_lists lies at kGlideVertexLists + 0x80 n and
// lists corners 0 to n - 1 of polygon_vertices; shade_table entry s is kGlideShadeRampStep (s + 1); the colour
// tables give red 8r << 16, green 4g << 8, blue 8b, and colour level i is 4i.
inline constexpr uint32_t kGlideVertexLists = 0x0F100000;
inline constexpr uint32_t kGlideShadeRamps = 16, kGlideShadeRampStep = 0x1000;
inline constexpr float kGlideDetailDepthLimit = 1000.0f;
inline constexpr float kGlideTexcoordScale = 1.0f / 256.0f;
// The fake's linear frame buffer locks: this pointer and stride.
inline constexpr uint32_t kGlideLfbPointer = 0x0A000000, kGlideLfbStride = 2048;

class GlideBackendTest : public GuestTest {
protected:
    GlideBackendTest();
    ~GlideBackendTest() override;

    // --- the recording fake ---
    const std::vector<GlideCall>& calls() const;
    std::vector<std::string> call_names() const;
    size_t count(const std::string& name) const;
    void clear_calls();
    // What a Glide function answers from now on (the defaults: a board and hardware found, a window opened, locks
    // granted, texture memory 0 to kGlideTextureMemory, each allocation a new identifier).
    void answer(const std::string& name, uint32_t result);
    // Runs after the fake recorded a call of that name, before it answers.
    void on_call(const std::string& name, std::function<void(CpuContext&, const std::vector<uint32_t>&)> hook);

    // Binds every import slot to the system's Glide services instead, over a processor-drawn Glide state.
    void bind_real_glide();

    // --- calls in the engine's register convention ---
    struct Registers {
        uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0x0BEBEBEB;
    };
    Registers run(uint32_t routine, Registers in);
    // The same for a routine that takes stack words after its registers and removes them itself.
    Registers run_popping(uint32_t routine, Registers in, std::initializer_list<uint32_t> words);

    static uint32_t f32(float v);
};

}  // namespace recomp::test
