// The six key classes: construction, the archive body written and read back bit for bit, refusals, the time
// accessor and the three destructor forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

struct KeyCase {
    const char* name;
    uint32_t construct, vtable, size, values, time, read, write, element_destruct, destroy;
};
constexpr KeyCase kKeys[] = {
    {"ScalarKey", 0x4a86c7, 0x4b39bc, 0x0c, 1, 0x4a8780, 0x4a879c, 0x4a8822, 0x4adb80, 0x4adac0},
    {"PositionKey", 0x4a9595, 0x4b3a3c, 0x14, 3, 0x4a9667, 0x4a9683, 0x4a972d, 0x4add80, 0x4adcc0},
    {"RotationKey", 0x4aa4a2, 0x4b3a9c, 0x18, 4, 0x4aa57e, 0x4aa59a, 0x4aa656, 0x4adea0, 0x4adde0},
    {"SplineScalarKey", 0x4ab40d, 0x4b3afc, 0x14, 3, 0x4ab4da, 0x4ab4f6, 0x4ab5a0, 0x4adfc0, 0x4adf00},
    {"SplinePositionKey", 0x4ac449, 0x4b3b5c, 0x2c, 9, 0x4ac561, 0x4ac57d, 0x4ac693, 0x4ae0e0, 0x4ae020},
    {"SplineRotationKey", 0x4ad675, 0x4b3bbc, 0x38, 4, 0x4ad822, 0x4ad83e, 0x4ad8fa, 0x4ae200, 0x4ae140},
};

class Keys : public AnimTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    uint32_t make_key(const KeyCase& k) {
        uint32_t key = guest_alloc(ctx, k.size);
        for (uint32_t at = 0; at < k.size; at += 4) put32(key + at, 0xCDCDCDCDu);
        EXPECT_EQ(call_thiscall(k.construct, key, {}), key);
        return key;
    }
    // The time and values: a quiet NaN with a payload, -0.0, the smallest subnormal, then plain numbers.
    static std::vector<uint32_t> sample(uint32_t count) {
        std::vector<uint32_t> out = {0x7FC12345u, bits_of(-0.0f), 0x00000001u};
        for (uint32_t i = 3; out.size() < count; ++i) out.push_back(bits_of(0.25f * float(i) - 1.0f));
        out.resize(count);
        return out;
    }
};

TEST_P(Keys, AConstructedKeyHasItsVtableAndZeroTimeAndValues) {
    const KeyCase& k = GetParam();
    uint32_t key = make_key(k);
    EXPECT_EQ(read32(ctx, key), k.vtable);
    for (uint32_t at = 4; at < k.size; at += 4) EXPECT_EQ(read32(ctx, key + at), 0u) << at;
}

TEST_P(Keys, WritingAndReadingBackKeepsEveryBit) {
    const KeyCase& k = GetParam();
    uint32_t key = make_key(k);
    std::vector<uint32_t> words = sample(k.values + 1);
    for (uint32_t i = 0; i < words.size(); ++i) put32(key + 4 + 4 * i, words[i]);
    feed(Bytes{});
    EXPECT_EQ(call_thiscall(k.write, key, {stream}), 1u);
    Archive expected;
    expected.u16(0);
    for (uint32_t w : words) expected.u32(w);
    EXPECT_EQ(written(), expected.bytes);

    uint32_t copy = make_key(k);
    feed(expected);
    EXPECT_EQ(call_thiscall(k.read, copy, {stream}), 1u);
    EXPECT_EQ(consumed(), expected.bytes.size());
    for (uint32_t i = 0; i < words.size(); ++i) EXPECT_EQ(read32(ctx, copy + 4 + 4 * i), words[i]) << i;
}

TEST_P(Keys, AnotherVersionIsRefusedAfterTheVersionAndLeavesTheKey) {
    const KeyCase& k = GetParam();
    uint32_t key = make_key(k);
    write_f32(ctx, key + 4, 2.5f);
    Archive body;
    body.u16(1);
    for (uint32_t i = 0; i <= k.values; ++i) body.f32(9.0f);
    feed(body);
    EXPECT_EQ(call_thiscall(k.read, key, {stream}), 0u);
    EXPECT_EQ(consumed(), 2u);
    EXPECT_EQ(read_f32(ctx, key + 4), 2.5f);
    for (uint32_t at = 8; at < k.size; at += 4) EXPECT_EQ(read32(ctx, key + at), 0u);
}

TEST_P(Keys, AStreamThatRunsDryEndsTheReadWithZero) {
    const KeyCase& k = GetParam();
    uint32_t key = make_key(k);
    feed(Archive().u16(0).f32(3.0f));
    EXPECT_EQ(call_thiscall(k.read, key, {stream}), 0u);
    EXPECT_EQ(read_f32(ctx, key + 4), 3.0f);
    EXPECT_EQ(anim_log().stream.dry_reads, 1u);
}

TEST_P(Keys, TheTimeComesOnTheFloatStack) {
    const KeyCase& k = GetParam();
    uint32_t key = make_key(k);
    write_f32(ctx, key + 4, -7.75f);
    call_thiscall(k.time, key, {});
    EXPECT_EQ(fpu_pop(ctx), -7.75);
}

TEST_P(Keys, SlotZeroDeletesOneKeyOrAWholeArray) {
    const KeyCase& k = GetParam();
    uint32_t key = make_key(k);
    EXPECT_EQ(call_thiscall(k.destroy, key, {1}), key);
    EXPECT_EQ(freed(), (std::vector<uint32_t>{key}));
    EXPECT_EQ(framework_log().freed_words.back(), 0x4b181cu);  // the ObjectBase vtable back

    uint32_t kept = make_key(k);
    EXPECT_EQ(call_thiscall(k.destroy, kept, {0}), kept);
    EXPECT_EQ(freed().size(), 1u);
    EXPECT_EQ(read32(ctx, kept), 0x4b181cu);

    uint32_t block = guest_alloc(ctx, 4 + 3 * k.size);
    put32(block, 3);
    for (uint32_t i = 0; i < 3; ++i) call_thiscall(k.construct, block + 4 + i * k.size, {});
    call_thiscall(k.destroy, block + 4, {3});
    ASSERT_EQ(anim_log().vector_calls.size(), 1u);
    const AnimVectorCall& v = anim_log().vector_calls[0];
    EXPECT_EQ(v.kind, 'd');
    EXPECT_EQ(v.at, block + 4);
    EXPECT_EQ(v.size, k.size);
    EXPECT_EQ(v.count, 3u);
    EXPECT_EQ(v.routine, k.element_destruct);
    EXPECT_EQ(freed().back(), block);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read32(ctx, block + 4 + i * k.size), 0x4b181cu);
}

INSTANTIATE_TEST_SUITE_P(AllFamilies, Keys, ::testing::ValuesIn(kKeys),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AnimTest, TheAnimKeyDeletingDestructorFreesOnlyWithBitZero) {
    uint32_t key = guest_alloc(ctx, 12);
    put32(key, 0x4b39dc);
    EXPECT_EQ(call_thiscall(0x4adc40, key, {0}), key);
    EXPECT_EQ(read32(ctx, key), 0x4b181cu);
    EXPECT_TRUE(freed().empty());
    EXPECT_EQ(call_thiscall(0x4adc40, key, {1}), key);
    EXPECT_EQ(freed(), (std::vector<uint32_t>{key}));
}

}  // namespace
}  // namespace recomp::test
