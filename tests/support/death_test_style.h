// The death tests' style for the life of the object: the style before it is given back after, so that the tests
// that come later in the program run their death tests as they would alone.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace recomp::test {

class ScopedDeathTestStyle {
public:
    explicit ScopedDeathTestStyle(const char* style) : saved_(GTEST_FLAG_GET(death_test_style)) {
        GTEST_FLAG_SET(death_test_style, style);
    }
    ~ScopedDeathTestStyle() { GTEST_FLAG_SET(death_test_style, saved_); }
    ScopedDeathTestStyle(const ScopedDeathTestStyle&) = delete;
    ScopedDeathTestStyle& operator=(const ScopedDeathTestStyle&) = delete;

private:
    std::string saved_;
};

}  // namespace recomp::test
