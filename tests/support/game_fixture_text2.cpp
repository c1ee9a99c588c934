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
}

}  // namespace recomp::test
