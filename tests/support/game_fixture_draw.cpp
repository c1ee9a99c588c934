#include "support/game_fixture.h"
#include "support/game_fixture_draw.h"

namespace recomp::test {

void GameTest::put_draw_data() {
    using namespace draw_data;
    // display_init: six blocks (set-ups A to E, the refusal) and the index bytes by mode.
    for (uint32_t i = 0; i < 6; ++i) put32(0x4616b0 + 4 * i, 0x461400 + 0x20 * i);
    for (uint32_t mode = 0; mode < 12; ++mode) write8(ctx, 0x4616c8 + mode, kSetupByMode[mode]);
    // The locks by path: path 0, paths 1 and 2, path 3.
    const uint32_t lock_rank[4] = {0, 1, 1, 2};
    for (uint32_t path = 0; path < 4; ++path) {
        put32(0x461864 + 4 * path, 0x461800 + 0x10 * lock_rank[path]);
        put32(0x461fc4 + 4 * path, 0x461f80 + 0x10 * lock_rank[path]);
    }
    // display_value_by_index: one block per index.
    for (uint32_t i = 0; i < 6; ++i) put32(0x461ee8 + 4 * i, 0x461ea0 + 0x8 * i);
    // line_draw: left, right, up, down.
    put_words(0x463e90, {0x463d98, 0x463dd8, 0x463e17, 0x463e53});
    // The options panel's buttons and tables.
    put_words(0x4606a4, {0x4605e6, 0x46069d, 0x46069d, 0x460549, 0x46069d, 0x46069d});
    for (uint32_t c = 0; c < 8; ++c) {
        put32(0x4606bc + 4 * c, 0x460560 + 0x10 * c);
        put32(0x4606dc + 4 * c, 0x460600 + 0x10 * c);
        put32(0x460eac + 4 * c, 0x460e00 + 0x10 * c);
    }
}

}  // namespace recomp::test
