// ToolBlockArray: resizing calls construct and destroy on the right ranges; element lookup walks the cursor.
#include <gtest/gtest.h>

#include "wendlock/tool_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kConstruct = 0x1100141f, kResize = 0x1100143d, kElement = 0x1100100a,
                   kBlockSize = 0x1100114a, kDestruct = 0x11001456, kCopy = 0x110014a6;

struct RangeCall {
    char op;  // 'c' construct, 'd' destroy
    uint32_t data, first, last;
    bool operator==(const RangeCall&) const = default;
};
std::vector<RangeCall> g_calls;
void construct_range(CpuContext& ctx) {
    g_calls.push_back({'c', arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)});
    return_stdcall_void(ctx, 3);
}
void destroy_range(CpuContext& ctx) {
    g_calls.push_back({'d', arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)});
    return_stdcall_void(ctx, 3);
}

class BlockArray : public ToolTest {
protected:
    BlockArray() {
        g_calls.clear();
        register_function(0x7f500000, construct_range);
        register_function(0x7f500010, destroy_range);
        put32(0x110070cc + 4, 0x7f500000);
        put32(0x110070cc + 8, 0x7f500010);
    }
    uint32_t make(uint32_t n, uint32_t per_block = 4, uint32_t element_size = 8) {
        uint32_t a = guest_alloc(ctx, 24);
        EXPECT_EQ(call_thiscall(kConstruct, a, {n, per_block, element_size}), a);
        return a;
    }
    // The data block of block number k, from the list.
    uint32_t data(uint32_t array, uint32_t k) {
        uint32_t list = read32(ctx, array + 0x14);
        uint32_t node = read32(ctx, list + 8);
        for (uint32_t i = 0; i < k; ++i) node = read32(ctx, node + 4);
        return read32(ctx, read32(ctx, node + 8) + 8);
    }
    uint32_t cursor_block(uint32_t array) {
        uint32_t list = read32(ctx, array + 0x14);
        uint32_t current = read32(ctx, list + 0x14);
        return current == list + 4 ? 0xFFFFFFFFu : read32(ctx, read32(ctx, current + 8) + 4);
    }
};

TEST_F(BlockArray, GrowingFillsTheOldLastBlockAndPreparesTheNewOnes) {
    uint32_t a = make(5);
    EXPECT_EQ(read32(ctx, a), 0x110070ccu);
    EXPECT_EQ(read32(ctx, a + 4), 5u);
    EXPECT_EQ(read32(ctx, a + 8), 2u);
    EXPECT_EQ(g_calls, (std::vector<RangeCall>{{'c', data(a, 0), 0, 3}, {'c', data(a, 1), 0, 0}}));
    g_calls.clear();
    call_thiscall(kResize, a, {10});
    EXPECT_EQ(g_calls, (std::vector<RangeCall>{{'c', data(a, 1), 1, 3}, {'c', data(a, 2), 0, 1}}));
    EXPECT_EQ(cursor_block(a), 2u);
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);

    g_calls.clear();
    call_thiscall(kResize, a, {10});
    EXPECT_TRUE(g_calls.empty());
    call_thiscall(kResize, a, {11});
    EXPECT_EQ(g_calls, (std::vector<RangeCall>{{'c', data(a, 2), 2, 2}}));
}

TEST_F(BlockArray, ShrinkingDisposesOfTheUsedElements) {
    struct Case {
        uint32_t to;
        std::vector<char> ops;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        std::vector<uint32_t> blocks;  // which block each call acts on
    } cases[] = {{8, {'d'}, {{0, 1}}, {2}},
                 {5, {'d', 'd'}, {{0, 1}, {1, 3}}, {2, 1}},
                 {0, {'d', 'd', 'd'}, {{0, 1}, {0, 3}, {0, 3}}, {2, 1, 0}},
                 {9, {'d'}, {{1, 1}}, {2}}};
    for (const Case& c : cases) {
        uint32_t a = make(10);
        std::vector<uint32_t> datas = {data(a, 0), data(a, 1), data(a, 2)};
        g_calls.clear();
        call_thiscall(kResize, a, {c.to});
        ASSERT_EQ(g_calls.size(), c.ops.size()) << c.to;
        for (size_t i = 0; i < g_calls.size(); ++i)
            EXPECT_EQ(g_calls[i], (RangeCall{c.ops[i], datas[c.blocks[i]], c.ranges[i].first, c.ranges[i].second}))
                << c.to << " call " << i;
        EXPECT_EQ(read32(ctx, a + 4), c.to);
        EXPECT_EQ(read32(ctx, a + 8), (c.to + 3) / 4);
        if (c.to == 0) {
            EXPECT_EQ(cursor_block(a), 0xFFFFFFFFu);  // the end position
        }
    }
}

TEST_F(BlockArray, ElementLookupAndBlockSizes) {
    uint32_t a = make(0, 4, 8);
    uint32_t fifth = call_thiscall(kElement, a, {5});  // resized to 6 first
    EXPECT_EQ(fifth, data(a, 1) + 8);
    EXPECT_EQ(read32(ctx, a + 4), 6u);
    EXPECT_EQ(call_thiscall(kElement, a, {2}), data(a, 0) + 16);
    EXPECT_EQ(cursor_block(a), 0u);
    EXPECT_EQ(call_thiscall(kElement, a, {4}), data(a, 1));
    EXPECT_EQ(cursor_block(a), 1u);
    struct Case {
        uint32_t block, expected;
    } cases[] = {{0, 4}, {1, 2}, {2, 0}, {7, 0}};
    for (const Case& c : cases) EXPECT_EQ(call_thiscall(kBlockSize, a, {c.block}), c.expected);
    call_thiscall(kResize, a, {8});
    EXPECT_EQ(call_thiscall(kBlockSize, a, {1}), 4u);
}

TEST_F(BlockArray, CopySharesBlocksAndDestructorFreesOnlyTheList) {
    uint32_t a = make(6);
    uint32_t b = guest_alloc(ctx, 24);
    g_calls.clear();
    call_thiscall(kCopy, b, {a});
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(data(b, 1), data(a, 1));
    EXPECT_NE(read32(ctx, b + 0x14), read32(ctx, a + 0x14));
    uint32_t list = read32(ctx, a + 0x14);
    uint32_t node0 = read32(ctx, list + 8), node1 = read32(ctx, node0 + 4);
    heap_log() = {};
    call_thiscall(kDestruct, a, {});
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{node0, node1, list}));
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace recomp::test
