// Calls of the engine's register-convention routines from the tests: registers in, a plain call, registers out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"
#include "support/engine_fixture.h"
#include "support/register_call.h"

namespace recomp::test {

namespace at = ::engine::at;

class GeometryTest : public EngineTest {
protected:
    GeometryTest() { put_geometry_data(); }

    // Enters the routine with these registers and a return address; checks that it returned with a plain ret.
    Registers run(uint32_t routine, Registers in) {
        return call_with_registers(ctx, routine, in);
    }

    // Guest words and floats in the test's scratch area.
    uint32_t words(std::initializer_list<int32_t> values) {
        uint32_t at = room(static_cast<uint32_t>(4 * values.size() + 4));
        uint32_t i = 0;
        for (int32_t v : values) put32(at + 4 * i++, static_cast<uint32_t>(v));
        return at;
    }
    int32_t word(uint32_t address, uint32_t index = 0) { return read_i32(ctx, address + 4 * index); }
    float f32(uint32_t address, uint32_t index = 0) { return read_f32(ctx, address + 4 * index); }
    void put_matrix(uint32_t address, std::initializer_list<int32_t> m) {
        uint32_t i = 0;
        for (int32_t v : m) put32(address + 4 * i++, static_cast<uint32_t>(v));
    }
    std::vector<int32_t> matrix(uint32_t address) {
        std::vector<int32_t> m;
        for (uint32_t i = 0; i < 9; ++i) m.push_back(word(address, i));
        return m;
    }
    int32_t sine_entry(uint32_t k) { return read_i16(ctx, at::sine_table[build()] + 2 * k); }
};

inline const std::vector<int32_t> kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

}  // namespace recomp::test
