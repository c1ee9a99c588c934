// Helpers shared by the video tests: a clock the test drives, environment variables set for one test, and
// an input sink that records what reaches it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/video/frame_pacing.h"

namespace recomp::test {

struct FakeClock {
    static inline MonoClock::time_point now_value = MonoClock::time_point(std::chrono::seconds(1000));
    static inline std::vector<Nanos> sleeps;
    static MonoClock::time_point now() { return now_value; }
    static void sleep_for(Nanos d) {
        sleeps.push_back(d);
        now_value += d;
    }
};

// Replaces the pacing clock for the life of the object.
class DrivenClock {
public:
    explicit DrivenClock(MonoClock::time_point start) : saved_(pacing_clock()) {
        FakeClock::now_value = start;
        FakeClock::sleeps.clear();
        pacing_clock() = PacingClock{FakeClock::now, FakeClock::sleep_for};
    }
    ~DrivenClock() { pacing_clock() = saved_; }
    void advance(Nanos d) { FakeClock::now_value += d; }
    MonoClock::time_point now() const { return FakeClock::now_value; }

private:
    PacingClock saved_;
};

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace recomp::test
