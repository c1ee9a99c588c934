// The turn sequence as the player drives it: a click hands the finished turn over, the turn advance runs the
// end of the turn, and the round's action sequence draws its frames with the turn screen's own frame function,
// nested inside the click.
#include <gtest/gtest.h>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture_turn_screen.h"

namespace recomp::test {
namespace {

using namespace turn_at;

constexpr uint32_t kInput = 0x47d270, kMain = 0x47c2c0;
constexpr uint32_t kHandOverGet = 0x4822f0, kUpdateC = 0x43b490, kUpdateA = 0x43b320, kAdvanceTurn = 0x43b2a0,
                   kActionSequence = 0x409940, kSceneStep = 0x417e10, kPresent = 0x4618d0, kCountA = 0x43b700,
                   kCheckC = 0x43b1f0, kOpK = 0x43b930, kFallback = 0x461d00, kLoadPicture = 0x47ea90;

class Road : public TurnScreenTest {
protected:
    Road() {
        put_turn_data();
        double_translation(kLoadPicture);
        put_words(0x47d5e4, {0x47d520, 0x47d520, 0x47d540, 0x47d520, 0x47d500, 0x47d510, 0x47d530});
        put_words(0x47d9dc, {0x47d800, 0x47d810, 0x47d820, 0x47d820});
        put_words(0x47d9ec, {0x47d930, 0x47d900, 0x47d910, 0x47d920});
        put_words(0x47de78, {0x47ddd2, 0x47dde5, 0x47de3c, 0x47de6c});
        put_progress(3, 4, 1);
        put32(started, 1);
        answer(kFallback, 0);
        answer(0x477ad0, 0x0b000000);  // entity_table_base: 200 unused records
        answer(kCountA, 2);
        answer(kCheckC, 0);
        answer(kOpK, 1);
        effect(kUpdateC, [](CpuContext& c) { return read8(c, side) == 255 ? 0u : 1u; });
        effect(kAdvanceTurn, [](CpuContext& c) {
            write8(c, turn, read8(c, turn) + 1);
            return 1u;
        });
        effect(kUpdateA, [](CpuContext& c) {  // the last side's turn ends with the step of no side
            write8(c, side, read8(c, side) == 255 ? 0 : 255);
            return 1u;
        });
    }
};

TEST_F(Road, AClickHandsOverAndTheRoundPlaysInNestedFrames) {
    put32(phase, 0);
    answer(kHandOverGet, 1);
    std::vector<uint32_t> phases_in_frames;
    effect(kActionSequence, [&](CpuContext& c) {
        EXPECT_EQ(arg(c, 2), kMain);
        for (int i = 0; i < 2; ++i) {
            phases_in_frames.push_back(read32(c, phase));
            EXPECT_EQ(call_guest_cdecl(c, arg(c, 2), {}), 1u);
        }
        return 1u;
    });
    uint32_t next = guest_alloc(ctx, 4);
    put32(next, 0);
    EXPECT_EQ(call_cdecl(kInput, {0x201, next, 0, 0}), 1u);
    EXPECT_EQ(phases_in_frames, (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(count(kSceneStep), 2u);
    EXPECT_EQ(count(kPresent), 2u);
    EXPECT_EQ(read8(ctx, turn), 5u);   // the next round began at once
    EXPECT_EQ(read8(ctx, side), 0u);
    EXPECT_EQ(read32(ctx, phase), 0u);  // result 1 through the table: the announcement
    EXPECT_EQ(read32(ctx, next), 0u);
}

}  // namespace
}  // namespace recomp::test
