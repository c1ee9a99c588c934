// The transform node part: its construction (interfaces, Node part, the two vtable steps, the identity matrix),
// its matrix through NodeTransformInterface and the entries that reach it, and the model node part's set.
#include <gtest/gtest.h>

#include "support/game_fixture.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
namespace recomp::test {
namespace {

constexpr uint32_t kConstruct = 0x49dd0f, kGetMatrix = 0x49e4b8, kSetMatrix = 0x49e4e3,
                   kModelPartSetMatrix = 0x49db5c, kKind0PartGet = 0x4a5740, kKind0Get = 0x494b70;
// A complete TransformNode of the test world: the game's vbtables laid with its offsets; NodeRoot at +0x90.
constexpr uint32_t kSize = 0xa0, kNodeRoot = 0x90;
constexpr uint32_t u(int v) { return static_cast<uint32_t>(v); }

class TransformNode : public GameTest {
protected:
    TransformNode() {
        put_scene_world();
        put_words(0x4b3528, {0, 0x6c, 0x74, 0x7c, 0x88});
        put_words(0x4b3520, {0xFFFFFFFCu, kNodeRoot - 0x78});
        put_words(0x4b3510, {0xFFFFFFFCu, u(0x6c - 0x80), u(0x74 - 0x80)});
        put_words(0x4b3500, {0xFFFFFFFCu, u(0x6c - 0x8c), u(0x74 - 0x8c), u(0x7c - 0x8c)});
    }
    uint32_t fresh(uint32_t size = kSize) {
        uint32_t p = guest_alloc(ctx, size);
        for (uint32_t i = 0; i < size; ++i) write8(ctx, p + i, 0xCD);
        return p;
    }
    std::vector<uint32_t> words(uint32_t at, uint32_t count) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < count; ++i) out.push_back(read32(ctx, at + 4 * i));
        return out;
    }
    static std::vector<uint32_t> identity() {
        std::vector<uint32_t> m(16, 0);
        for (uint32_t i = 0; i < 16; i += 5) m[i] = 0x3f800000;
        return m;
    }
};

TEST_F(TransformNode, ACompleteNodeHasItsFinalVtablesAndTheIdentity) {
    uint32_t t = fresh();
    EXPECT_EQ(call_thiscall(kConstruct, t, {1}), t);
    EXPECT_EQ(read32(ctx, t), 0x4b3528u);
    EXPECT_EQ(read32(ctx, t + 0x78), 0x4b3520u);
    EXPECT_EQ(read32(ctx, t + 0x80), 0x4b3510u);
    EXPECT_EQ(read32(ctx, t + 0x8c), 0x4b3500u);
    EXPECT_EQ(read32(ctx, t + 0x6c), 0x4b35acu);
    EXPECT_EQ(read32(ctx, t + 0x74), 0x4b357cu);
    EXPECT_EQ(read32(ctx, t + 0x7c), 0x4b3564u);
    EXPECT_EQ(read32(ctx, t + 0x88), 0x4b3544u);
    EXPECT_EQ(read32(ctx, t + kNodeRoot), 0x4b1d0cu);  // NodeRoot keeps the vtable of its own step
    for (uint32_t d : {0x68u, 0x70u, 0x84u}) EXPECT_EQ(read32(ctx, t + d), 0u) << std::hex << d;
    EXPECT_EQ(read32(ctx, t + 0x24), 1u);
    EXPECT_EQ(words(t + 0x28, 16), identity());
    uint32_t out = guest_alloc(ctx, 64);
    EXPECT_EQ(call_thiscall(kGetMatrix, t + 0x88, {out}), out);
    EXPECT_EQ(words(out, 16), identity());
}

TEST_F(TransformNode, APartInsideAnotherObjectWritesItsBasesOnlyThroughItsVbtable) {
    // The containing object's virtual bases lie from +0xa0 on: +0x68..+0x9f stay as they were.
    uint32_t t = fresh(0x120);
    uint32_t vbtable = guest_alloc(ctx, 20);
    put_words(vbtable, {0, 0xa4, 0xac, 0xb4, 0xc0});
    put32(t, vbtable);
    call_thiscall(kConstruct, t, {0});
    EXPECT_EQ(read32(ctx, t), vbtable);
    for (uint32_t i = 0x68; i < 0xa0; i += 4) EXPECT_EQ(read32(ctx, t + i), 0xCDCDCDCDu) << std::hex << i;
    EXPECT_EQ(read32(ctx, t + 0xa4), 0x4b35acu);
    EXPECT_EQ(read32(ctx, t + 0xac), 0x4b357cu);
    EXPECT_EQ(read32(ctx, t + 0xb4), 0x4b3564u);
    EXPECT_EQ(read32(ctx, t + 0xc0), 0x4b3544u);
    EXPECT_EQ(read32(ctx, t + 0xa0), 0xa4u - 0x6c);  // entry 1 - 0x6c
    EXPECT_EQ(read32(ctx, t + 0xa8), 0xacu - 0x74);
    EXPECT_EQ(read32(ctx, t + 0xbc), 0xc0u - 0x88);
    EXPECT_EQ(read32(ctx, t + 0x24), 1u);
    EXPECT_EQ(words(t + 0x28, 16), identity());
}

TEST_F(TransformNode, SetThenGetGivesTheSameBytes) {
    uint32_t t = fresh();
    call_thiscall(kConstruct, t, {1});
    uint32_t m = guest_alloc(ctx, 64), out = guest_alloc(ctx, 64);
    std::vector<uint32_t> bits;
    for (uint32_t i = 0; i < 16; ++i) bits.push_back(0x7FC00001u + i * 0x01010101u);  // NaNs and odd patterns
    for (uint32_t i = 0; i < 16; ++i) put32(m + 4 * i, bits[i]);
    call_thiscall(kSetMatrix, t + 0x88, {m});
    EXPECT_EQ(words(t + 0x28, 16), bits);
    call_thiscall(kGetMatrix, t + 0x88, {out});
    EXPECT_EQ(words(out, 16), bits);
}

TEST_F(TransformNode, TheNodeKind0EntriesReadTheMatrixOfItsTransformNode) {
    // NodeKind0: TransformNode at +0xc, so its matrix at +0x34; its NodeTransformInterface at +0xc0, and a
    // complete NodeKind0Part's 4 bytes before.
    uint32_t node = fresh(0xd0);
    for (uint32_t i = 0; i < 16; ++i) put32(node + 0x34 + 4 * i, 100 + i);
    uint32_t out = guest_alloc(ctx, 64);
    EXPECT_EQ(call_thiscall(kKind0Get, node + 0xc0, {out}), out);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 16; ++i) expected.push_back(100 + i);
    EXPECT_EQ(words(out, 16), expected);
    uint32_t part = fresh(0xd0);
    for (uint32_t i = 0; i < 16; ++i) put32(part + 0x34 + 4 * i, 200 + i);
    call_thiscall(kKind0PartGet, part + 0xbc, {out});
    EXPECT_EQ(read32(ctx, out), 200u);
    EXPECT_EQ(read32(ctx, out + 60), 215u);
}

TEST_F(TransformNode, TheModelNodePartSetWritesItsMatrix) {
    uint32_t part = fresh(0x100);
    uint32_t m = guest_alloc(ctx, 64);
    for (uint32_t i = 0; i < 16; ++i) put32(m + 4 * i, 0x40000000u + i);
    call_thiscall(kModelPartSetMatrix, part + 0xd8, {m});
    EXPECT_EQ(words(part + 0x6c, 16), words(m, 16));
    EXPECT_EQ(read32(ctx, part + 0x68), 0xCDCDCDCDu);
    EXPECT_EQ(read32(ctx, part + 0xac), 0xCDCDCDCDu);
}

}  // namespace
}  // namespace recomp::test
