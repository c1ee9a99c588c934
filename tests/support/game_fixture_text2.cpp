// The interface drawing's switch tables, with the test values of game_fixture_text2.h.
#include "support/game_fixture.h"
#include "support/game_fixture_text2.h"

namespace recomp::test {

void GameTest::put_text2_data() {
    using namespace text2_data;
    put_words(0x474830, {kModeIconBlocks[0], kModeIconBlocks[1], kModeIconBlocks[2], kModeIconBlocks[0],
                         kModeIconBlocks[1]});
    put_words(0x474068, {kStatRowBlocks[5], kStatRowBlocks[4], kStatRowBlocks[3], kStatRowBlocks[2],
                         kStatRowBlocks[1], kStatRowBlocks[0]});
    for (uint32_t kind = 0; kind <= 44; ++kind) write8(ctx, 0x4776a8 + kind, kind < 23 ? kind : kOfferCommonEntry);
    for (uint32_t n = 0; n < 23; ++n) write32(ctx, 0x477648 + 4 * n, kOfferBodies[n]);
    write32(ctx, 0x477648 + 4 * kOfferCommonEntry, kOfferCommonEnd);
}

}  // namespace recomp::test
