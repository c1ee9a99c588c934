// ObjectRegistry: registration and withdrawal of node-class descriptors, the two lookups, scenes made, released
// and deleted by name, and the registry's destruction.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/scene_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kRegistryConstruct = 0x498911, kRegister = 0x498b3b, kUnregister = 0x498d27,
                   kCreateScene = 0x498f66, kReleaseScene = 0x4991fe, kFindOfKind = 0x499432, kFind = 0x49958c,
                   kRegistryDelete = 0x4a35a0, kDeleteAllScenes = 0x4993c5;
constexpr uint32_t kDescriptorVtable = 0x7E200000, kSceneRemoveAllMembers = 0x497991;

// Test descriptors: {vtable, kind, name ToolString, admits}; slot 2 records the drop.
std::vector<uint32_t> g_dropped;
std::vector<uint32_t> g_scenes_emptied;
void descriptor_admits(CpuContext& ctx) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 0x10)); }
void descriptor_dropped(CpuContext& ctx) {
    g_dropped.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void descriptor_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx + 8); }
void descriptor_kind(CpuContext& ctx) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 4)); }
void scene_remove_all_members(CpuContext& ctx) {
    g_scenes_emptied.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}

class Registry : public SceneTest {
protected:
    Registry() {
        g_dropped.clear();
        g_scenes_emptied.clear();
        register_function(0x7E200010, descriptor_admits);
        register_function(0x7E200020, descriptor_dropped);
        register_function(0x7E200030, descriptor_name);
        register_function(0x7E200040, descriptor_kind);
        register_function(kSceneRemoveAllMembers, scene_remove_all_members);
        put_words(kDescriptorVtable, {0, 0x7E200010, 0x7E200020, 0x7E200030, 0x7E200040});
        registry = guest_alloc(ctx, 0x24);
        EXPECT_EQ(call_thiscall(kRegistryConstruct, registry, {}), registry);
    }
    uint32_t registry = 0;

    uint32_t descriptor(uint32_t kind, const std::string& name, uint32_t admits = 1) {
        uint32_t d = guest_alloc(ctx, 0x14);
        put_words(d, {kDescriptorVtable, kind});
        construct_string(d + 8, name);
        put32(d + 0x10, admits);
        return d;
    }
    std::vector<uint32_t> classes() { return payloads(registry + 4); }
    std::vector<uint32_t> scenes() { return payloads(registry + 0x14); }
    std::vector<uint32_t> payloads(uint32_t list) {
        std::vector<uint32_t> out;
        for (uint32_t n : nodes(list)) out.push_back(read32(ctx, n + 8));
        return out;
    }
    uint32_t create_scene(const std::string& name) { return call_thiscall(kCreateScene, registry, {make_string(name)}); }
    using Reports = std::vector<std::pair<uint32_t, std::string>>;
};

TEST_F(Registry, ANewRegistryHasItsVtableAndTwoEmptyTypedLists) {
    EXPECT_EQ(read32(ctx, registry), 0x4b335cu);
    EXPECT_EQ(read32(ctx, registry + 4), 0x4b33a4u);
    EXPECT_EQ(read32(ctx, registry + 0x14), 0x4b3394u);
    EXPECT_TRUE(classes().empty());
    EXPECT_TRUE(scenes().empty());
    EXPECT_EQ(call_thiscall(kFind, registry, {make_string("any")}), 0u);
    EXPECT_EQ(call_thiscall(kFindOfKind, registry, {2, make_string("any")}), 0u);
}

TEST_F(Registry, ASecondDescriptorOfAnEqualNameIsRefusedWithCode1WhateverItsKind) {
    uint32_t first = descriptor(2, "SceneNode");
    EXPECT_EQ(call_thiscall(kRegister, registry, {first}), 1u);
    for (uint32_t kind : {2u, 3u}) {
        scene_log().reports.clear();
        EXPECT_EQ(call_thiscall(kRegister, registry, {descriptor(kind, "SceneNode")}), 0u);
        EXPECT_EQ(scene_log().reports, (Reports{{1, "a class SceneNode is registered already"}}));
    }
    EXPECT_EQ(classes(), (std::vector<uint32_t>{first}));
}

TEST_F(Registry, ADescriptorThatDoesNotAdmitItselfIsLeftOutWithoutAMessage) {
    EXPECT_EQ(call_thiscall(kRegister, registry, {descriptor(1, "ModelNode", 0)}), 0u);
    EXPECT_TRUE(classes().empty());
    EXPECT_TRUE(scene_log().reports.empty());
}

TEST_F(Registry, LookupsTakeTheEarliestMatchAndTheKindOnlyWhereAsked) {
    uint32_t a = descriptor(3, "Param"), b = descriptor(2, "Group"), c = descriptor(1, "Model");
    for (uint32_t d : {a, b, c}) EXPECT_EQ(call_thiscall(kRegister, registry, {d}), 1u);
    struct Case {
        int32_t kind;  // -1: by name only
        const char* name;
        uint32_t expected;
    };
    scene_log().iterators_destroyed.clear();
    const Case cases[] = {{-1, "Group", b}, {-1, "Model", c}, {-1, "None", 0},  {2, "Group", b},
                          {3, "Group", 0},  {1, "Model", c},  {3, "Param", a}, {0, "Param", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        uint32_t found = k.kind < 0 ? call_thiscall(kFind, registry, {make_string(k.name)})
                                    : call_thiscall(kFindOfKind, registry, {uint32_t(k.kind), make_string(k.name)});
        EXPECT_EQ(found, k.expected);
    }
    EXPECT_TRUE(scene_log().reports.empty());
    EXPECT_EQ(scene_log().iterators_destroyed.size(), std::size(cases));  // each walk ends its iterator
}

TEST_F(Registry, UnregisteringRemovesTheFirstEntryOfTheKindAndNameAndTellsIt) {
    uint32_t a = descriptor(2, "Group"), b = descriptor(3, "Param");
    call_thiscall(kRegister, registry, {a});
    call_thiscall(kRegister, registry, {b});
    uint32_t twin = descriptor(3, "Param");  // not itself registered
    call_thiscall(kUnregister, registry, {twin});
    EXPECT_EQ(g_dropped, (std::vector<uint32_t>{b}));
    EXPECT_EQ(classes(), (std::vector<uint32_t>{a}));
    EXPECT_TRUE(scene_log().reports.empty());

    call_thiscall(kUnregister, registry, {descriptor(3, "Group")});  // the name, but another kind
    EXPECT_EQ(scene_log().reports, (Reports{{1, "no class Group to unregister"}}));
    EXPECT_EQ(classes(), (std::vector<uint32_t>{a}));
    EXPECT_EQ(g_dropped.size(), 1u);
}

TEST_F(Registry, ScenesAreMadeByNameAndASecondUseOfANameGives0WithCode0) {
    uint32_t world = create_scene("world");
    ASSERT_NE(world, 0u);
    EXPECT_EQ(read32(ctx, world), 0x4b32a4u);
    EXPECT_EQ(string_text(world + 4), "world");
    uint32_t client = create_scene("client");
    EXPECT_EQ(scenes(), (std::vector<uint32_t>{world, client}));
    EXPECT_EQ(framework_log().allocated, (std::vector<uint32_t>{0x44, 12, 0x44, 12}));

    EXPECT_EQ(create_scene("world"), 0u);
    EXPECT_EQ(scene_log().reports, (Reports{{0, "a scene world exists already"}}));
    EXPECT_EQ(scenes(), (std::vector<uint32_t>{world, client}));
}

TEST_F(Registry, ReleasingDeletesTheSceneAndAnUnknownSceneIsRefusedWithCode0) {
    uint32_t world = create_scene("world"), client = create_scene("client");
    call_thiscall(kReleaseScene, registry, {world});
    EXPECT_EQ(scenes(), (std::vector<uint32_t>{client}));
    EXPECT_EQ(g_scenes_emptied, (std::vector<uint32_t>{world}));
    EXPECT_EQ(framework_log().freed.front(), world);
    EXPECT_TRUE(scene_log().reports.empty());

    // A scene the registry does not hold (it answers its name through slot 5).
    uint32_t stranger = guest_alloc(ctx, 0x44);
    call_thiscall(0x4965df, stranger, {make_string("stray")});
    framework_log().freed.clear();
    g_scenes_emptied.clear();
    call_thiscall(kReleaseScene, registry, {stranger});
    EXPECT_EQ(scene_log().reports, (Reports{{0, "no scene stray to release"}}));
    EXPECT_TRUE(g_scenes_emptied.empty());
    EXPECT_EQ(scenes(), (std::vector<uint32_t>{client}));
    for (uint32_t p : framework_log().freed) EXPECT_NE(p, stranger);
}

TEST_F(Registry, DeletingTheRegistryDeletesScenesInOrderThenTellsEachDescriptorOnce) {
    uint32_t a = descriptor(2, "Group"), b = descriptor(3, "Param");
    call_thiscall(kRegister, registry, {a});
    call_thiscall(kRegister, registry, {b});
    uint32_t s1 = create_scene("one"), s2 = create_scene("two");
    framework_log().freed.clear();
    EXPECT_EQ(call_thiscall(kRegistryDelete, registry, {1}), registry);
    EXPECT_EQ(g_scenes_emptied, (std::vector<uint32_t>{s1, s2}));
    EXPECT_EQ(g_dropped, (std::vector<uint32_t>{a, b}));
    std::vector<uint32_t> freed = framework_log().freed;
    ASSERT_FALSE(freed.empty());
    EXPECT_EQ(freed.back(), registry);
    EXPECT_EQ(std::count(freed.begin(), freed.end(), s1), 1);
    EXPECT_EQ(std::count(freed.begin(), freed.end(), s2), 1);
    EXPECT_EQ(framework_log().freed_words.back(), 0x4b1d54u);  // the FrameworkObject body ran last
}

TEST_F(Registry, DeletingWithFlags0KeepsTheMemory) {
    create_scene("one");
    framework_log().freed.clear();
    EXPECT_EQ(call_thiscall(kRegistryDelete, registry, {0}), registry);
    EXPECT_EQ(read32(ctx, registry), 0x4b1d54u);
    for (uint32_t p : framework_log().freed) EXPECT_NE(p, registry);
}

TEST_F(Registry, DeleteAllScenesSkipsANullEntry) {
    uint32_t s = create_scene("one");
    uint32_t node = make_node(12, registry + 0x14);
    put32(node + 8, 0);
    call_thiscall(kDeleteAllScenes, registry, {});
    EXPECT_TRUE(scenes().empty());
    EXPECT_EQ(g_scenes_emptied, (std::vector<uint32_t>{s}));
}

}  // namespace
}  // namespace recomp::test
