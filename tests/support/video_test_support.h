// Helpers shared by the video tests: a clock the test drives, environment variables set for one test, and
// an input sink that records what reaches it.
#pragma once

#include "support/scoped_env.h"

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


}  // namespace recomp::test
