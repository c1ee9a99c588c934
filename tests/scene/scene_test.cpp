// Scene: construction, accessors, destruction, and the shared destructors of the scene, the registry's
// interface and the comparators.
#include <gtest/gtest.h>

#include <bit>

#include "support/scene_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kSceneConstruct = 0x4965df, kSceneDestruct = 0x4967ad, kSceneName = 0x496882,
                   kSceneTime = 0x497b86, kSceneResetTime = 0x497cbd, kSceneActive = 0x497cdd,
                   kSceneSetActive = 0x497cf9, kSceneDelete = 0x4a31d0, kSceneRemoveAllMembers = 0x497991;
constexpr uint32_t kAdvanceGuard = 0x4f78c4;

std::vector<uint32_t> g_emptied;
std::vector<std::pair<uint32_t, uint32_t>> g_deleted;  // (object, flags) through a test vtable's slot 0
void record_delete(CpuContext& ctx) {
    g_deleted.emplace_back(ctx.ecx, arg(ctx, 0));
    return_stdcall(ctx, 1, ctx.ecx);
}
void remove_all_members(CpuContext& ctx) {
    g_emptied.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}

class Scenes : public SceneTest {
protected:
    Scenes() {
        g_emptied.clear();
        g_deleted.clear();
        register_function(kSceneRemoveAllMembers, remove_all_members);
    }
    uint32_t scene(const std::string& name) {
        uint32_t s = guest_alloc(ctx, 0x44);
        EXPECT_EQ(call_thiscall(kSceneConstruct, s, {make_string(name)}), s);
        return s;
    }
    float time_of(uint32_t s) {
        call_thiscall(kSceneTime, s, {});
        return static_cast<float>(fpu_pop(ctx));
    }
};

TEST_F(Scenes, ANewSceneHasTime0NoActiveObjectEmptyTypedListsAndClearsTheGuard) {
    put32(kAdvanceGuard, 1);
    uint32_t s = scene("world");
    EXPECT_EQ(read32(ctx, s), 0x4b32a4u);
    EXPECT_EQ(time_of(s), 0.0f);
    EXPECT_EQ(read32(ctx, s + 0xc), 0u);
    EXPECT_EQ(call_thiscall(kSceneActive, s, {}), 0u);
    EXPECT_EQ(read32(ctx, kAdvanceGuard), 0u);
    const std::pair<uint32_t, uint32_t> lists[] = {{0x14, 0x4b3284}, {0x24, 0x4b3274}, {0x34, 0x4b3294}};
    for (auto [offset, vtable] : lists) {
        EXPECT_EQ(read32(ctx, s + offset), vtable);
        EXPECT_TRUE(nodes(s + offset).empty());
    }
}

TEST_F(Scenes, TheNameIsTheScenesOwnCopy) {
    uint32_t name = make_string("world");
    uint32_t s = guest_alloc(ctx, 0x44);
    call_thiscall(kSceneConstruct, s, {name});
    call_thiscall(0x11001087, name, {});  // the caller's string goes
    construct_string(name, "other");
    EXPECT_EQ(call_thiscall(kSceneName, s, {}), s + 4);
    EXPECT_EQ(string_text(s + 4), "world");
}

TEST_F(Scenes, TheActiveObjectIsStoredUncheckedAndTheClockResetsTo0) {
    uint32_t s = scene("world");
    for (uint32_t object : {0x12345678u, 0u, 0xFFFFFFFFu}) {
        call_thiscall(kSceneSetActive, s, {object});
        EXPECT_EQ(call_thiscall(kSceneActive, s, {}), object);
    }
    write_f32(ctx, s + 0xc, 2.5f);
    EXPECT_EQ(time_of(s), 2.5f);
    call_thiscall(kSceneResetTime, s, {});
    EXPECT_EQ(read32(ctx, s + 0xc), 0u);
}

TEST_F(Scenes, DestructionRemovesTheMembersFirstThenEndsListsNameAndBases) {
    uint32_t s = scene("world");
    uint32_t binding_node = make_node(12, s + 0x24);  // a binding of a node that is no member
    put32(binding_node + 8, 0x5555);
    framework_log().freed.clear();
    call_thiscall(kSceneDestruct, s, {});
    EXPECT_EQ(g_emptied, (std::vector<uint32_t>{s}));
    EXPECT_EQ(scene_log().lists_destroyed, (std::vector<uint32_t>{s + 0x34, s + 0x24, s + 0x14}));
    EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{s + 4}));
    EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{binding_node}));  // the list node only
    EXPECT_EQ(read32(ctx, s), 0x4b1d54u);
}

TEST_F(Scenes, TheDeletingDestructorFreesOnlyWithBit0) {
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        uint32_t s = scene("world");
        framework_log().freed.clear();
        EXPECT_EQ(call_thiscall(kSceneDelete, s, {flags}), s);
        EXPECT_EQ(framework_log().freed, (flags & 1) ? std::vector<uint32_t>{s} : std::vector<uint32_t>{});
    }
}

// The small destructors: the vtable each leaves, and the memory freed only with bit 0.
TEST_F(Scenes, SmallDestructorsLeaveTheLastBodysVtable) {
    struct Case {
        uint32_t routine;
        bool deleting;
        uint32_t vtable_after;
    };
    const Case cases[] = {
        {0x4a2f50, false, 0x4b31ec}, {0x4a2f70, true, 0x4b31ec}, {0x4a2fb0, true, 0x4b31ec},
        {0x4a30d0, false, 0x4b1d54}, {0x4a3140, true, 0x4b1d54}, {0x4a3300, false, 0x4b3304},
        {0x4a3320, true, 0x4b3304},  {0x4a3360, false, 0x4b3304}, {0x4a3420, true, 0x4b3304},
        {0x4a34a0, false, 0x4b1d54}, {0x4a3510, true, 0x4b1d54}, {0x489b10, false, 0x4b1d54},
        {0x489b30, true, 0x4b1d54},  {0x48a280, false, 0x4b1edc}, {0x48a2a0, true, 0x4b1edc},
    };
    for (const Case& c : cases) {
        for (uint32_t flags : {0u, 1u, 2u}) {
            if (!c.deleting && flags != 0) continue;
            SCOPED_TRACE(testing::Message() << std::hex << c.routine << " flags " << flags);
            framework_log().freed.clear();
            framework_log().freed_words.clear();
            uint32_t object = guest_alloc(ctx, 8);
            put32(object, 0x4b3314);  // a derived class's vtable
            uint32_t answer = c.deleting ? call_thiscall(c.routine, object, {flags}) : call_thiscall(c.routine, object, {});
            if (c.deleting) {
                EXPECT_EQ(answer, object);
            }
            if (flags & 1) {
                EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{object}));
                EXPECT_EQ(framework_log().freed_words, (std::vector<uint32_t>{c.vtable_after}));
            } else {
                EXPECT_TRUE(framework_log().freed.empty());
                EXPECT_EQ(read32(ctx, object), c.vtable_after);
            }
        }
    }
}

TEST_F(Scenes, AClassInfoCEntryEndsItsNameThenItsBase) {
    uint32_t entry = guest_alloc(ctx, 0x14);
    put32(entry, 0x7E300000);
    construct_string(entry + 0xc, "entry");
    EXPECT_EQ(call_thiscall(0x4a3030, entry, {1}), entry);
    EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{entry + 0xc}));
    EXPECT_EQ(framework_log().freed_words, (std::vector<uint32_t>{0x4b1b8c}));
}

TEST_F(Scenes, NodeListDeletePayloadDeletesThroughTheFrameworkObjectAndSkips0) {
    uint32_t node = guest_alloc(ctx, 0x20), vbtable = guest_alloc(ctx, 8);
    put_words(vbtable, {0, 0x10});  // FrameworkObject at node + 4 + 0x10
    put_words(node, {0, vbtable});
    register_function(0x7E300100, record_delete);
    put_words(0x7E300200, {0x7E300100});
    put32(node + 0x14, 0x7E300200);
    call_thiscall(0x48a9c0, 0x1000, {0});
    EXPECT_TRUE(g_deleted.empty());
    call_thiscall(0x48a9c0, 0x1000, {node});
    EXPECT_EQ(g_deleted, (std::vector<std::pair<uint32_t, uint32_t>>{{node + 0x14, 1}}));
}

}  // namespace
}  // namespace recomp::test
