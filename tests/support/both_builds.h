// Tests of code that lives in both engine builds run once per build:
//   class MyTest : public GuestTest, public ::testing::WithParamInterface<EngineBuild> {};
//   TEST_P(MyTest, ...) { EngineBuild build = GetParam(); ... at::routine[build] ... }
//   RECOMP_BOTH_BUILDS(MyTest);
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cpu/engine_builds.h"

namespace recomp::test {

inline std::string engine_build_test_name(const ::testing::TestParamInfo<EngineBuild>& param) {
    return param.param == EngineBuild::software ? "Software" : "Glide";
}

}  // namespace recomp::test

#define RECOMP_BOTH_BUILDS(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(BothBuilds, suite, ::testing::ValuesIn(::recomp::kEngineBuilds), \
                             ::recomp::test::engine_build_test_name)
