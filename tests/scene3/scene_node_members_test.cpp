// The scene node's member list: built from a group description through the owner, cleared members first, and
// the accessors.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cpu/failure.h"
#include "scene3/scene3_fixture.h"

namespace recomp::test {
namespace {

// Runs the scene node's build, clear, add, remove and lookup routines against a guest-memory node
// whose virtual calls land in host doubles. The fixture writes the vtables and vbtables first, so
// a virtual call made by a routine reaches a double, which appends a word to g_build.events. Tests
// then compare that log, the node's list payloads and its raw words with what they expect. All
// doubles share g_build and g_names, so both are reset for each test before the owner and the node
// are made.
constexpr uint32_t kBuild = 0x49b952, kClearThunk = 0x494a10, kAnimatedClearThunk = 0x4955d0,
                   kParent = 0x49bd4b, kMemberCount = 0x49bd67;
constexpr uint32_t kNodeClearChildren = 0x499d78;
constexpr uint32_t kSceneVtable = 0x7E550000, kSceneVbtable = 0x7E550100, kSceneInterfaceVtable = 0x7E550200,
                   kOwnerVtable = 0x7E550300, kMemberVtable = 0x7E550400, kMemberVbtable = 0x7E550500;

// Recorded calls and scripted answers sit together here, because the doubles are plain functions
// with nowhere else to keep state. One test rebuilds it by positional initialisation, so adding or
// reordering a field means changing that initialiser as well.
struct BuildLog {
    std::vector<std::string> events;
    std::map<uint32_t, uint32_t> handle_to_member;  // what the cast answers for a created handle
    std::map<uint32_t, uint32_t> element_to_answer; // a description element -> its member's init answer
    std::map<uint32_t, uint32_t> member_element;    // member -> its element
    std::vector<uint32_t> members;                  // members in creation order
    uint32_t owner = 0, refuse_create_of = 0;       // an element whose create answers 0
    std::vector<std::pair<uint32_t, uint32_t>> released;  // (interface, flag) given to the owner's slot 8
    std::vector<uint32_t> parents;                  // the parent each init was given
} g_build;

// The callee owns a CountedRef passed by value, so a double that takes one must drop it itself.
// The argument lies in the first stack slot, above the return address, and the address of that
// slot (esp + 4) is the this of the release at 0x405cd0.
void release_by_value(CpuContext& ctx) { call_thiscall_at(ctx, 0x405cd0, ctx.esp + 4, 0x7E55FF00); }

// The owner's slot 7 (CountedRef element, interface): a member node object (+0 vtable, +4 vbtable, +8 its
// NodeInterface), whose handle is its interface.
void owner_create(CpuContext& ctx) {
    // Read before the release, so the element's identity does not depend on what the release
    // leaves in the slot.
    uint32_t element = read32(ctx, ctx.esp + 4);
    release_by_value(ctx);
    // A refused create has still consumed its reference; only the answer differs, 0 instead of an
    // interface.
    if (element == g_build.refuse_create_of) {
        g_build.events.push_back("create refused");
        return_stdcall(ctx, 2, 0);
        return;
    }
    // The handle is not the start of the member. A member at 0x1000 is answered as 0x1008, and
    // handle_to_member lets the cast double get back from 0x1008 to 0x1000.
    uint32_t member = guest_alloc(ctx, 16);
    write32(ctx, member, kMemberVtable);
    write32(ctx, member + 4, kMemberVbtable);
    g_build.handle_to_member[member + 8] = member;
    g_build.member_element[member] = element;
    g_build.members.push_back(member);
    g_build.events.push_back("create");
    return_stdcall(ctx, 2, member + 8);
}
void owner_release(CpuContext& ctx) {
    g_build.released.emplace_back(arg(ctx, 0), arg(ctx, 1));
    g_build.events.push_back("release " + std::to_string(arg(ctx, 1)));
    return_stdcall_void(ctx, 2);
}
void member_init(CpuContext& ctx) {
    // Taken first, because release_by_value makes a thiscall of its own, which passes the argument
    // slot as this in ecx.
    uint32_t member = ctx.ecx;
    g_build.parents.push_back(arg(ctx, 1));
    release_by_value(ctx);
    g_build.events.push_back("init");
    // An element without a scripted answer initialises successfully with 1; a test maps an element
    // to 0 to make its member fail.
    auto it = g_build.element_to_answer.find(g_build.member_element[member]);
    return_stdcall(ctx, 2, it == g_build.element_to_answer.end() ? 1 : it->second);
}
void dynamic_cast_double(CpuContext& ctx) {
    auto it = g_build.handle_to_member.find(arg(ctx, 0));
    // The cast succeeds only from type 0x4c27c8 to type 0x4f7648 and only for a handle
    // owner_create gave out. Anything else answers 0, as a failed pointer dynamic_cast does, so a
    // routine passing the wrong type pair loses its member and the test shows it.
    bool ok = arg(ctx, 2) == 0x4c27c8 && arg(ctx, 3) == 0x4f7648 && it != g_build.handle_to_member.end();
    return_cdecl(ctx, ok ? it->second : 0);
}
void scene_changed(CpuContext& ctx) {
    g_build.events.push_back("changed");
    return_stdcall_void(ctx, 0);
}
void interface_clear(CpuContext& ctx) {
    g_build.events.push_back("clear");
    return_stdcall_void(ctx, 0);
}
void interface_owner(CpuContext& ctx) { return_stdcall(ctx, 0, g_build.owner); }
void scene_added(CpuContext& ctx) {
    g_build.events.push_back("added");
    return_stdcall_void(ctx, 0);
}
// NodeInterface::name (slot 2) of the members' and the scene node's interfaces: a ToolString the test made.
std::map<uint32_t, uint32_t> g_names;  // interface -> its name string
// An interface with no entry answers 0, since the map's index operator inserts a zero. A test that
// expects a name in a message must therefore fill g_names first.
void interface_name(CpuContext& ctx) { return_stdcall(ctx, 0, g_names[ctx.ecx]); }
void node_clear_children(CpuContext& ctx) {
    g_build.events.push_back("children " + std::to_string(ctx.ecx));
    return_stdcall_void(ctx, 0);
}

class SceneNodeMembers : public Scene3Test {
protected:
    SceneNodeMembers() {
        // Must come before the owner is stored below, since it also wipes g_build.owner.
        g_build = BuildLog{};
        register_function(0x7E550010, owner_create);
        register_function(0x7E550020, owner_release);
        register_function(0x7E550030, member_init);
        register_function(0x7E550040, scene_changed);
        register_function(0x7E550050, interface_clear);
        register_function(0x7E550060, interface_owner);
        register_function(kNodeClearChildren, node_clear_children);
        register_function(0x7E550070, scene_added);
        register_function(0x7E550080, interface_name);
        g_names.clear();
        bind_import(0x5256d4, dynamic_cast_double);
        // Position is what counts: index 11 is the "added" call and index 13 the "changed" call.
        // The unused slots stay 0.
        put_words(kSceneVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E550070, 0, 0x7E550040});
        // Vbtable entries are distances from the vbtable pointer at +4, not from the object's
        // start: 4 + 0x58 = 0x5c, where make_scene_node puts the interface. The member table works
        // the same way, 4 + 4 = 8.
        put_words(kSceneVbtable, {0, 0x50, 0x58});
        put_words(kSceneInterfaceVtable, {0, 0x7E550050, 0x7E550080, 0, 0, 0, 0, 0x7E550060});
        // These three pieces surround the two names in the refusal text, giving for example "no
        // member stranger in group!".
        put_text(0x4f7cdc, "no member ");
        put_text(0x4f7d08, " in ");
        put_text(0x4f7d1c, "!");
        put_words(kOwnerVtable, {0, 0, 0, 0, 0, 0, 0, 0x7E550010, 0x7E550020});
        put_words(kMemberVtable, {0x7E550030});
        put_words(kMemberVbtable, {0, 0, 4});
        put_words(0x4b1cf4, {0x7E0F1000, 0x489bf0, 0x7E0F0100});  // SceneNodeList: slot 2 frees the node only
        g_build.owner = guest_alloc(ctx, 8);
        put32(g_build.owner, kOwnerVtable);
        node = make_scene_node();
    }
    uint32_t node = 0;

    // A scene node of 0x64 bytes: its interface at +0x5c, an empty member list at +0x34.
    uint32_t make_scene_node(uint32_t size = 0x64, uint32_t iface = 0x5c) {
        uint32_t s = guest_alloc(ctx, size);
        put32(s, kSceneVtable);
        put32(s + 4, kSceneVbtable);
        call_thiscall(kToolListConstruct, s + 0x34, {});
        // Replaces the list's first word after the constructor has run, so that the node's list
        // uses the SceneNodeList table the fixture wrote.
        put32(s + 0x34, 0x4b1cf4);
        put32(s + iface, kSceneInterfaceVtable);
        return s;
    }
    // A group description: its element list at +0x30 (elements: objects with a count at +8) and three words.
    uint32_t make_description(unsigned elements) {
        uint32_t d = guest_alloc(ctx, 0x50);
        // A count of 5 lies well away from 0, so one release too many or too few shows as 4 or 6
        // instead of destroying the description.
        put32(d + 8, 5);
        call_thiscall(kToolListConstruct, d + 0x30, {});
        put_words(d + 0x44, {11, 22, 33});
        for (unsigned i = 0; i < elements; ++i) {
            uint32_t e = guest_alloc(ctx, 12);
            put32(e + 8, 1);
            append_payload(d + 0x30, e);
        }
        return d;
    }
    uint32_t element(uint32_t description, unsigned i) { return payloads(description + 0x30)[i]; }
    uint32_t build(uint32_t description, uint32_t parent) {
        // The count goes from 5 to 6 here and the build must bring it back to 5, on success and on
        // failure alike.
        put32(description + 8, read32(ctx, description + 8) + 1);  // the caller's copy for the by-value argument
        return call_thiscall(kBuild, node, {description, parent});
    }
};

TEST_F(SceneNodeMembers, BuildFromAnEmptyListTakesTheWordsAndAnswers1) {
    uint32_t d = make_description(0);
    // A nonzero value is planted so that the later check for 0 proves the build wrote the word.
    put32(node + 0x2c, 0xdead);
    // fs:[0] is the head of the thread's exception handler chain. The routine links its own
    // handler there and has to unlink it on return, so the value must match afterwards.
    uint32_t before = read_fs32(ctx, 0);
    EXPECT_EQ(build(d, 0x4444), 1u);
    EXPECT_EQ(read32(ctx, node + 0x30), 0x4444u);
    EXPECT_EQ(read32(ctx, node + 0x2c), 0u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read32(ctx, node + 0x44 + 4 * i), 11 * (i + 1));
    EXPECT_EQ(g_build.events, (std::vector<std::string>{"changed"}));
    EXPECT_EQ(read32(ctx, d + 8), 5u);  // the argument's reference went
    EXPECT_EQ(read_fs32(ctx, 0), before);
    EXPECT_EQ(call_thiscall(kParent, node, {}), 0x4444u);
}

TEST_F(SceneNodeMembers, BuildListsEveryMemberAfterTheExistingOnes) {
    append_payload(node + 0x34, 0x99);
    uint32_t d = make_description(2);
    EXPECT_EQ(build(d, 7), 1u);
    std::vector<uint32_t> expected{0x99};
    expected.insert(expected.end(), g_build.members.begin(), g_build.members.end());
    EXPECT_EQ(payloads(node + 0x34), expected);
    // Each init receives the node under construction as parent, not the 7 that was handed to the
    // build itself.
    EXPECT_EQ(g_build.parents, (std::vector<uint32_t>{node, node}));
    EXPECT_EQ(g_build.events, (std::vector<std::string>{"create", "init", "create", "init", "changed"}));
    EXPECT_EQ(call_thiscall(kMemberCount, node, {}), 3u);
    for (unsigned i = 0; i < 2; ++i) EXPECT_EQ(read32(ctx, element(d, i) + 8), 1u);  // copies all released
}

TEST_F(SceneNodeMembers, AMemberThatFailsEndsTheBuildAndClearsTheNode) {
    uint32_t d = make_description(3);
    // The second of three elements fails: the log holds two creates and no third, the failed
    // member goes back to the owner with flag 0, and only then is the node cleared through its
    // interface.
    g_build.element_to_answer[element(d, 1)] = 0;
    EXPECT_EQ(build(d, 7), 0u);
    ASSERT_EQ(g_build.members.size(), 2u);
    EXPECT_EQ(g_build.events,
              (std::vector<std::string>{"create", "init", "create", "init", "release 0", "clear"}));
    EXPECT_EQ(g_build.released.back(), (std::pair<uint32_t, uint32_t>{g_build.members[1] + 8, 0}));

    // The owner has to survive the reset, because the node's interface goes on answering it. The
    // fields follow their declared order, with 0 for refuse_create_of.
    g_build = BuildLog{g_build.events, {}, {}, {}, {}, g_build.owner, 0, {}, {}};
    g_build.events.clear();
    uint32_t d2 = make_description(1);
    g_build.refuse_create_of = element(d2, 0);
    EXPECT_EQ(build(d2, 7), 0u);
    // No member exists after a refused create, so there is neither an init nor a release, just the
    // clear.
    EXPECT_EQ(g_build.events, (std::vector<std::string>{"create refused", "clear"}));
    EXPECT_EQ(read32(ctx, d2 + 8), 5u);
}

TEST_F(SceneNodeMembers, BuildFromAnEmptyReferenceStops) {
    // Calls the routine directly, because build() would first bump a count at address 8 for a null
    // description.
    EXPECT_THROW(call_thiscall(kBuild, node, {0, 7}), RuntimeFailure);
}

TEST_F(SceneNodeMembers, ClearReleasesTheMembersBeforeTheChildren) {
    struct Case {
        uint32_t thunk, size, iface, displacement;
    };
    // The scene node's interface at +0x5c; the animated node's at +0x90, reached 0x34 further on.
    const Case cases[] = {{kClearThunk, 0x64, 0x5c, 0}, {kAnimatedClearThunk, 0x98, 0x90, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thunk);
        g_build.events.clear();
        g_build.released.clear();
        uint32_t s = make_scene_node(c.size, c.iface);
        put32(s + 4, kSceneVbtable);
        // Both layouts share one table that is rewritten per case. For the animated node the last
        // entry is 0x90 - 4 = 0x8c, and 4 + 0x8c leads back to 0x90.
        put_words(kSceneVbtable, {0, c.iface - 0xc, c.iface - 4});
        uint32_t a = guest_alloc(ctx, 16), b = guest_alloc(ctx, 16);
        put_words(a, {kMemberVtable, kMemberVbtable});
        put_words(b, {kMemberVtable, kMemberVbtable});
        append_payload(s + 0x34, a);
        append_payload(s + 0x34, b);
        put32(s + c.iface - 4, c.displacement);
        call_thiscall(c.thunk, s + c.iface, {});
        // Members go back in list order, through their interfaces at +8 and with flag 1, unlike
        // the flag 0 of a member whose init failed. The children routine then gets node + 0x38 in
        // both layouts, wherever the interface lies.
        EXPECT_EQ(g_build.released, (std::vector<std::pair<uint32_t, uint32_t>>{{a + 8, 1}, {b + 8, 1}}));
        EXPECT_EQ(g_build.events, (std::vector<std::string>{"release 1", "release 1",
                                                            "children " + std::to_string(s + 0x38)}));
        EXPECT_TRUE(nodes(s + 0x34).empty());
    }
}

class SceneNodeMemberList : public SceneNodeMembers {
protected:
    // Unlike the members owner_create makes, these have an interface table at +8, so their name
    // can be asked for. The name is keyed by the interface address, which is what interface_name
    // receives in ecx.
    uint32_t member(const std::string& name) {
        uint32_t m = guest_alloc(ctx, 16);
        put_words(m, {kMemberVtable, kMemberVbtable, kSceneInterfaceVtable});
        g_names[m + 8] = make_string(name);
        return m;
    }
    void add(uint32_t m) { call_thiscall(0x49be70, node, {m}); }
    void remove(uint32_t m) { call_thiscall(0x49bf49, node, {m}); }
    uint32_t at(uint32_t i) { return call_thiscall(0x49bd89, node, {i}); }
};

TEST_F(SceneNodeMemberList, MembersAreFetchedByIndexAndAnIndexPastTheEndStops) {
    uint32_t a = member("a"), b = member("b"), c = member("c");
    for (uint32_t m : {a, b, c}) add(m);
    EXPECT_EQ(at(0), a);
    EXPECT_EQ(at(1), b);
    EXPECT_EQ(at(2), c);
    EXPECT_THROW(at(3), RuntimeFailure);
}

TEST_F(SceneNodeMemberList, AddingNotifiesThenTheConditionalSlotAndKeepsDuplicates) {
    uint32_t a = member("a");
    add(a);
    EXPECT_EQ(g_build.events, (std::vector<std::string>{"changed"}));
    // The word at +0x2c decides whether an add also calls slot 11. With it set, the second add
    // logs "changed" and then "added"; the removal below logs no "added" although the word is
    // still 1.
    put32(node + 0x2c, 1);
    add(a);
    EXPECT_EQ(g_build.events, (std::vector<std::string>{"changed", "changed", "added"}));
    EXPECT_EQ(payloads(node + 0x34), (std::vector<uint32_t>{a, a}));

    g_build.events.clear();
    // Removing takes out one occurrence: {a, a} becomes {a}, with a single release.
    remove(a);
    EXPECT_EQ(payloads(node + 0x34), (std::vector<uint32_t>{a}));
    EXPECT_EQ(g_build.events, (std::vector<std::string>{"release 1", "changed"}));
    EXPECT_EQ(g_build.released, (std::vector<std::pair<uint32_t, uint32_t>>{{a + 8, 1}}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(SceneNodeMemberList, RemovingANonMemberRefusesNamingItAndTheNode) {
    g_names[node + 0x5c] = make_string("group");
    uint32_t a = member("a"), stranger = member("stranger");
    uint32_t before = read_fs32(ctx, 0);
    remove(stranger);  // an empty list: straight to the refusal
    add(a);
    remove(stranger);
    // Both refusals read the same, whether the list was empty or merely lacked the member. A
    // refusal changes nothing: the list keeps a and the owner gets no release.
    EXPECT_EQ(reports(), (std::vector<std::string>{"no member stranger in group!", "no member stranger in group!"}));
    EXPECT_EQ(payloads(node + 0x34), (std::vector<uint32_t>{a}));
    EXPECT_TRUE(g_build.released.empty());
    EXPECT_EQ(read_fs32(ctx, 0), before);
}

TEST_F(SceneNodeMemberList, RemovingANullNonMemberStops) {
    EXPECT_THROW(remove(0), RuntimeFailure);
}

TEST_F(SceneNodeMemberList, EntriesInsideInstructionsStop) {
    // Both addresses lie past the start of the remove routine at 0x49bf49. Calling them has to
    // throw rather than begin execution in the middle of it.
    for (uint32_t entry : {0x49c00fu, 0x49c031u}) EXPECT_THROW(call(ctx, entry, 0x7E0FFFF0), RuntimeFailure);
}

}  // namespace
}  // namespace recomp::test
