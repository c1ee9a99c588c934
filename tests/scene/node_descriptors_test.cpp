// The node classes' descriptors: names from their types, kinds, registration while a registry exists, and the
// two families of descriptor deleting destructors.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/scene_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kRegistryPointer = 0x4f68f0, kRegistryConstruct = 0x498911;

class NodeDescriptors : public SceneTest {
protected:
    uint32_t make_registry() {
        uint32_t r = guest_alloc(ctx, 0x24);
        call_thiscall(kRegistryConstruct, r, {});
        put32(kRegistryPointer, r);
        return r;
    }
    std::vector<uint32_t> registered(uint32_t registry) {
        std::vector<uint32_t> out;
        for (uint32_t n : nodes(registry + 4)) out.push_back(read32(ctx, n + 8));
        return out;
    }
    uint32_t build(const NodeDescriptorData& d) {
        uint32_t self = guest_alloc(ctx, 0x10);
        EXPECT_EQ(call_thiscall(d.construct, self, {d.kind}), self);
        return self;
    }
};

TEST_F(NodeDescriptors, EachIsNamedFromItsTypeAndKeepsItsKindAndVtable) {
    uint32_t registry = make_registry();
    std::vector<uint32_t> built;
    for (const NodeDescriptorData& d : kNodeDescriptors) {
        SCOPED_TRACE(d.name);
        uint32_t self = build(d);
        built.push_back(self);
        EXPECT_EQ(read32(ctx, self), d.vtable);
        EXPECT_EQ(read32(ctx, self + 4), d.kind);
        EXPECT_EQ(string_text(self + 8), d.name);
    }
    EXPECT_EQ(registered(registry), built);
    EXPECT_TRUE(scene_log().reports.empty());
    // The two locals of each constructor went: the full type name and the short one.
    EXPECT_EQ(scene_log().strings_destroyed.size(), 2 * std::size(kNodeDescriptors));
}

TEST_F(NodeDescriptors, WithoutARegistryTheyAreBuiltButNotRegistered) {
    put32(kRegistryPointer, 0);
    for (const NodeDescriptorData& d : kNodeDescriptors) {
        uint32_t self = build(d);
        EXPECT_EQ(string_text(self + 8), d.name);
        EXPECT_EQ(read32(ctx, self + 4), d.kind);
    }
    EXPECT_TRUE(scene_log().reports.empty());
}

TEST_F(NodeDescriptors, TheNodeFamilyWithdrawsFromTheRegistryAndFreesOnlyWithBit0) {
    for (uint32_t flags : {0u, 1u, 2u, 3u, 0xffu}) {
        for (bool with_registry : {true, false}) {
            uint32_t registry = with_registry ? make_registry() : 0;
            put32(kRegistryPointer, registry);
            for (const NodeDescriptorData& d : kNodeDescriptors) {
                if (d.deleting == 0x4909b0) continue;
                SCOPED_TRACE(testing::Message() << d.name << " flags " << flags << " registry " << with_registry);
                uint32_t self = build(d);
                framework_log().freed.clear();
                framework_log().freed_words.clear();
                scene_log().dropped.clear();
                scene_log().strings_destroyed.clear();
                EXPECT_EQ(call_thiscall(d.deleting, self, {flags}), self);
                if (with_registry) {
                    EXPECT_EQ(scene_log().dropped, (std::vector<uint32_t>{self}));
                    EXPECT_TRUE(registered(registry).empty());
                } else {
                    EXPECT_TRUE(scene_log().dropped.empty());
                }
                EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{self + 8}));
                // Besides the registry's list node, the descriptor itself only with bit 0.
                if (flags & 1) {
                    EXPECT_EQ(framework_log().freed.back(), self);
                    EXPECT_EQ(framework_log().freed_words.back(), 0x4b196cu);
                } else {
                    EXPECT_EQ(std::count(framework_log().freed.begin(), framework_log().freed.end(), self), 0);
                    EXPECT_EQ(read32(ctx, self), 0x4b196cu);
                }
                EXPECT_EQ(framework_log().freed.size(), (with_registry ? 1u : 0u) + (flags & 1));
            }
        }
    }
    EXPECT_TRUE(scene_log().reports.empty());
}

TEST_F(NodeDescriptors, TheClassListFamilyLeavesTheClassListAndFreesOnlyWithBit0) {
    struct Row {
        uint32_t deleting, vtable;
    };
    const Row rows[] = {{0x48f370, 0x4b18ac}, {0x48f420, 0x4b188c}, {0x48f4d0, 0x4b193c}, {0x48f580, 0x4b192c},
                        {0x48f630, 0x4b190c}, {0x48f6e0, 0x4b18fc}, {0x48f790, 0x4b18ec}, {0x48f840, 0x4b18dc},
                        {0x48f8f0, 0x4b18cc}, {0x48f9a0, 0x4b18bc}, {0x48fa50, 0x4b189c}, {0x48fb00, 0x4b1b7c},
                        {0x48fbb0, 0x4b1b6c}, {0x48fc60, 0x4b1b5c}, {0x48fd10, 0x4b1b4c}, {0x48fdc0, 0x4b1b3c},
                        {0x48fe70, 0x4b1b2c}};
    constexpr uint32_t kClassList = 0x524310, kClassListAdd = 0x4af36d;
    auto listed = [&]() {
        std::vector<uint32_t> out;
        for (uint32_t n : nodes(kClassList)) out.push_back(read32(ctx, n + 8));
        return out;
    };
    for (uint32_t flags : {0u, 3u}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << std::hex << r.deleting << " flags " << flags);
            uint32_t self = guest_alloc(ctx, 12);
            put32(self, r.vtable);
            construct_string(self + 4, "Listed" + std::to_string(r.deleting));
            call_cdecl(kClassListAdd, {self});
            ASSERT_EQ(listed().back(), self);
            framework_log().freed.clear();
            framework_log().freed_words.clear();
            scene_log().strings_destroyed.clear();
            EXPECT_EQ(call_thiscall(r.deleting, self, {flags}), self);
            for (uint32_t e : listed()) EXPECT_NE(e, self);
            EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{self + 4}));
            // Besides the ClassList's node, the descriptor itself only with bit 0.
            if (flags & 1) {
                EXPECT_EQ(framework_log().freed.back(), self);
                EXPECT_EQ(framework_log().freed_words.back(), 0x4b191cu);
            } else {
                EXPECT_EQ(std::count(framework_log().freed.begin(), framework_log().freed.end(), self), 0);
                EXPECT_EQ(read32(ctx, self), 0x4b191cu);
            }
        }
    }
    // One that is not listed completes all the same.
    uint32_t stray = guest_alloc(ctx, 12);
    put32(stray, 0x4b18ac);
    construct_string(stray + 4, "Stray");
    EXPECT_EQ(call_thiscall(0x48f370, stray, {0}), stray);
    EXPECT_EQ(read32(ctx, stray), 0x4b191cu);
}

}  // namespace
}  // namespace recomp::test
