// Jump tables whose blocks a translation picks by the rank of the entry's target.
#include <gtest/gtest.h>

#include "cpu/jump_table.h"
#include "host/mod/host_state.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

enum class Four { a, b, c, d, count };
constexpr uint32_t kTable = 0x7E010000;

class JumpTableTest : public GuestTest {
protected:
    void lay_table(uint32_t at, std::initializer_list<uint32_t> targets) {
        uint32_t i = 0;
        for (uint32_t t : targets) put32(at + 4 * i++, t);
    }
    // Every entry's block, by index.
    std::vector<Four> blocks(const JumpTable<Four>& table) {
        std::vector<Four> out;
        for (uint32_t i = 0; i < table.entries; ++i) out.push_back(jump_block(ctx, table, i));
        return out;
    }
};

TEST_F(JumpTableTest, TheBlockIsTheRankOfTheTargetAmongTheDistinctTargets) {
    // Entries out of order and repeated; the lowest address is block a, the highest d.
    lay_table(kTable, {0x00401300, 0x00401100, 0x00401300, 0x00401200, 0x00401400, 0x00401100});
    const std::vector<Four> expected{Four::c, Four::a, Four::c, Four::b, Four::d, Four::a};
    JumpTable<Four> table{kTable, 6};
    EXPECT_EQ(blocks(table), expected);  // without host state: read at every use
    ctx.host = std::make_unique<HostState>();
    EXPECT_EQ(blocks(table), expected);  // with it: read once, then from the cache
    EXPECT_EQ(blocks(table), expected);
}

TEST_F(JumpTableTest, AMismatchWithTheTranslationStopsTheRun) {
    ctx.host = std::make_unique<HostState>();
    lay_table(kTable, {0x00401100, 0x00401200, 0x00401100});
    EXPECT_FAILURE(jump_block(ctx, JumpTable<Four>{kTable, 3}, 0),
                   "the jump table at 0x7e010000 jumps to 2 places, but its translation has 4 blocks");
    lay_table(kTable + 0x100, {0x00401100, 0x00401200, 0x00401300, 0x00401400});
    EXPECT_FAILURE(jump_block(ctx, JumpTable<Four>{kTable + 0x100, 4}, 4),
                   "the jump table at 0x7e010100 has 4 entries, not an entry 4");
    EXPECT_EQ(jump_block(ctx, JumpTable<Four>{kTable + 0x100, 4}, 3), Four::d);
    EXPECT_FAILURE(jump_block(ctx, JumpTable<Four>{kTable + 0x100, 3}, 0),
                   "the jump table at 0x7e010100 is read as two different tables");
}

}  // namespace
}  // namespace recomp::test
