// The test values of the framework glue's data, laid down by GameTest::put_glue_data()
// (game_fixture_framework2.cpp).
#pragma once

#include <cstdint>

namespace recomp::test::glue_data {

// The static ToolString naming the control an object holds, and its text.
inline constexpr uint32_t kInterfaceNameA = 0x5242b0;
inline constexpr const char* kInterfaceNameAText = "control";

}  // namespace recomp::test::glue_data
