// The fixture of the software geometry's tests: the engine fixture with the geometry's data laid down, calls of the
// register-convention routines, and ScreenVertex corners and lists in a scratch area.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"
#include "support/engine_fixture.h"
#include "support/game_fixture_soft_geometry.h"
#include "support/register_call.h"

namespace recomp::test {

namespace at = ::engine::at;

// The nine words of a ScreenVertex, as floats (the ninth never read).
struct Corner {
    float screen_x = 0, screen_y = 0, cam_x = 0, cam_depth = 0, cam_z = 0, inv_depth = 0, a = 0, b = 0, ninth = 0;
};

class SoftGeometryTest : public EngineTest {
protected:
    SoftGeometryTest() { put_soft_geometry_data(ctx); }

    // Enters the routine with these registers; checks that it returned with a plain ret.
    Registers run(uint32_t routine, Registers in) {
        return call_with_registers(ctx, routine, in);
    }

    uint32_t put_corner(const Corner& c) {
        uint32_t at = room(36);
        write_corner(at, c);
        return at;
    }
    void write_corner(uint32_t at, const Corner& c) {
        const float words[9] = {c.screen_x, c.screen_y, c.cam_x, c.cam_depth, c.cam_z, c.inv_depth, c.a, c.b, c.ninth};
        for (uint32_t i = 0; i < 9; ++i) write_f32(ctx, at + 4 * i, words[i]);
    }
    Corner corner(uint32_t at) {
        Corner c;
        float* words[9] = {&c.screen_x, &c.screen_y, &c.cam_x, &c.cam_depth, &c.cam_z, &c.inv_depth, &c.a, &c.b, &c.ninth};
        for (uint32_t i = 0; i < 9; ++i) *words[i] = read_f32(ctx, at + 4 * i);
        return c;
    }
    // A list of the corners with its closing slot (and one more, marked, to show nothing is written past it).
    uint32_t put_list(const std::vector<uint32_t>& corners) {
        uint32_t at = room(static_cast<uint32_t>(4 * corners.size() + 8));
        for (uint32_t i = 0; i < corners.size(); ++i) put32(at + 4 * i, corners[i]);
        put32(at + 4 * static_cast<uint32_t>(corners.size()), 0);
        put32(at + 4 * static_cast<uint32_t>(corners.size()) + 4, 0xA5A5A5A5);
        return at;
    }
    std::vector<uint32_t> list(uint32_t at, uint32_t count) {
        std::vector<uint32_t> pointers;
        for (uint32_t i = 0; i < count; ++i) pointers.push_back(read32(ctx, at + 4 * i));
        return pointers;
    }
    uint32_t bits(float value) {
        uint32_t b;
        std::memcpy(&b, &value, 4);
        return b;
    }
    uint32_t word(uint32_t address) { return read32(ctx, address); }
};

}  // namespace recomp::test
