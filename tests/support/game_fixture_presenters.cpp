/*
 * Writes sample names and the object slide's jump table into guest memory, at the addresses the
 * presenters read.
 */
#include "support/game_fixture_presenters.h"

#include <cstdio>

#include "cpu/memory.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test::presenters_data {

void put_presenters_data(CpuContext& ctx) {
    for (uint32_t a : {kSlideSample, kFallSample, kRemovalSample, kSinkSample, kBlastSample, kLoopSample, kSinkingObjectSample}) {
        const std::string name = shared_texts::sample_name(a);
        copy_to_guest(ctx, a, name.c_str(), static_cast<uint32_t>(name.size() + 1));
    }
    // Direction code n picks entry n, so code 2 (column back) goes to 0x4144d6.
    const uint32_t blocks[4] = {0x4144ca, 0x4144d1, 0x4144d6, 0x4144db};
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, kSlideDirections + 4 * i, blocks[i]);
}

}  // namespace recomp::test::presenters_data
