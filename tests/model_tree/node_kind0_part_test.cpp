// The NodeKind0 part's constructor: a complete part's interfaces, the final vtables through its vbtable, its
// TransformNode with the identity, the scale cleared, the attached list empty and no tree root.
#include <gtest/gtest.h>

#include "support/game_fixture.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
namespace recomp::test {
namespace {

constexpr uint32_t kConstruct = 0x49e50b, kKind0Get = 0x494b70;
constexpr uint32_t u(int v) { return static_cast<uint32_t>(v); }

class NodeKind0Part : public GameTest {
protected:
    NodeKind0Part() {
        put_scene_world();
        // A complete part of the test world: the virtual bases at +0xa0, +0xa8, +0xb0, +0xbc; NodeRoot at +0xc4.
        put_words(0x4b36e8, {0xFFFFFFFCu, 0xa0 - 4, 0xa8 - 4, 0xb0 - 4, 0xbc - 4});
        put_words(0x4b36d0, {0, 0xa0 - 0xc, 0xa8 - 0xc, 0xb0 - 0xc, 0xbc - 0xc});
        put_words(0x4b36c8, {0xFFFFFFFCu, 0xc4 - 0xac});
        put_words(0x4b36b8, {0xFFFFFFFCu, u(0xa0 - 0xb4), u(0xa8 - 0xb4)});
        put_words(0x4b36a8, {0xFFFFFFFCu, u(0xa0 - 0xc0), u(0xa8 - 0xc0), u(0xb0 - 0xc0)});
    }
    uint32_t fresh(uint32_t size) {
        uint32_t p = guest_alloc(ctx, size);
        for (uint32_t i = 0; i < size; ++i) write8(ctx, p + i, 0xCD);
        return p;
    }
};

TEST_F(NodeKind0Part, ACompletePartHasItsFinalVtablesAndAnEmptyState) {
    uint32_t p = fresh(0xd0);
    EXPECT_EQ(call_thiscall(kConstruct, p, {1}), p);
    EXPECT_EQ(read32(ctx, p), 0x4b37a4u);
    EXPECT_EQ(read32(ctx, p + 4), 0x4b36e8u);
    EXPECT_EQ(read32(ctx, p + 8), 0x4b3784u);
    EXPECT_EQ(read32(ctx, p + 0xc), 0x4b36d0u);
    const std::pair<uint32_t, uint32_t> bases[] = {
        {0xa0, 0x4b376c}, {0xa8, 0x4b373c}, {0xb0, 0x4b3724}, {0xbc, 0x4b3704}, {0xc4, 0x4b1d0c}};
    for (auto [at, vtable] : bases) EXPECT_EQ(read32(ctx, p + at), vtable) << std::hex << at;
    for (uint32_t d : {0x9cu, 0xa4u, 0xb8u}) EXPECT_EQ(read32(ctx, p + d), 0u) << std::hex << d;
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_f32(ctx, p + 0x7c + 4 * i), 0.0f);
    EXPECT_EQ(read32(ctx, p + 0x88), 0x4b2e5cu);
    EXPECT_EQ(read32(ctx, p + 0x90), p + 0x8c);  // the attached list is empty
    EXPECT_EQ(read32(ctx, p + 0x98), 0u);
    EXPECT_EQ(read32(ctx, p + 0x74), 0xCDCDCDCDu);  // attachments_changed and scale_word stay unset
    EXPECT_EQ(read32(ctx, p + 0x78), 0xCDCDCDCDu);
    EXPECT_EQ(read32(ctx, p + 0x30), 1u);  // the TransformNode's word
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(read_f32(ctx, p + 0x34 + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST_F(NodeKind0Part, InsideANodeKind0TheBasesAreReachedThroughTheCallersVbtable) {
    // A NodeKind0: its virtual bases 4 bytes further on (+0xa4, +0xac, +0xb4, +0xc0); +0x9c is its own word.
    uint32_t node = fresh(0xd8);
    uint32_t vbtable = guest_alloc(ctx, 20), transform_vbtable = guest_alloc(ctx, 20);
    put_words(vbtable, {0xFFFFFFFCu, 0xa4 - 4, 0xac - 4, 0xb4 - 4, 0xc0 - 4});
    put_words(transform_vbtable, {0, 0xa4 - 0xc, 0xac - 0xc, 0xb4 - 0xc, 0xc0 - 0xc});
    put32(node + 4, vbtable);
    put32(node + 0xc, transform_vbtable);
    call_thiscall(kConstruct, node, {0});
    EXPECT_EQ(read32(ctx, node + 4), vbtable);
    EXPECT_EQ(read32(ctx, node + 0x9c), 0xCDCDCDCDu);
    EXPECT_EQ(read32(ctx, node + 0xa4), 0x4b376cu);
    EXPECT_EQ(read32(ctx, node + 0xac), 0x4b373cu);
    EXPECT_EQ(read32(ctx, node + 0xb4), 0x4b3724u);
    EXPECT_EQ(read32(ctx, node + 0xc0), 0x4b3704u);
    EXPECT_EQ(read32(ctx, node + 0xa0), 4u);  // entry 1 - 0x9c
    EXPECT_EQ(read32(ctx, node + 0xa8), 4u);
    EXPECT_EQ(read32(ctx, node + 0xbc), 4u);
    // The TransformNode reads back the identity through the NodeKind0 entry.
    uint32_t out = guest_alloc(ctx, 64);
    call_thiscall(kKind0Get, node + 0xc0, {out});
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read_f32(ctx, out + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
}

}  // namespace
}  // namespace recomp::test
