// The fixture of the span renderer's tests: the engine fixture with the span renderer's data laid down and calls
// of its register-convention routines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "support/engine_fixture.h"
#include "support/game_fixture_span_fill.h"
#include "support/register_call.h"

namespace recomp::test {

namespace soft = ::pyrvane::at;
namespace at = ::engine::at;

struct SpanRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0x0BEBEBEB;
    bool operator==(const SpanRegisters&) const = default;
};

class SpanFillTest : public EngineTest {
protected:
    SpanFillTest() { put_span_fill_data(ctx); }

    SpanRegisters run(uint32_t routine, SpanRegisters in) { return call_with_registers(ctx, routine, in); }
    uint32_t word(uint32_t address) { return read32(ctx, address); }
};

inline constexpr SpanRegisters kMarkedRegisters{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

}  // namespace recomp::test
