#include "support/game_fixture_presenters2.h"

#include <cstdio>
#include <string>

#include "cpu/memory.h"

namespace recomp::test::presenters2_data {

void put_presenters2_data(CpuContext& ctx) {
    for (uint32_t a : {kApproachSample, kRainSample, kShotSample, kLandSample, kBurstSample, kSceneSample,
                       kCellSampleI, kCellSampleJ}) {
        char name[16];
        std::snprintf(name, sizeof name, "w%x", a);
        copy_to_guest(ctx, a, name, static_cast<uint32_t>(std::string(name).size() + 1));
    }
}

}  // namespace recomp::test::presenters2_data
