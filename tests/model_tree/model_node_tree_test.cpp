// The model node part's tree operations: the bind under a parent, attaching and detaching children with the
// owner told, the release of every child to the container, and the visibility pass over the children.
#include <gtest/gtest.h>

#include <utility>

#include "support/game_fixture.h"
#include "support/game_fixture_scene.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
namespace recomp::test {
namespace {

// Runs the guest's tree routines on model nodes laid out by hand in guest memory, with host
// doubles behind their vtables. The ModelNodeTree constructor clears g_world, registers the
// doubles and writes the tables they are reached through. A test then builds nodes with model_node
// and passes them around by their tree interface address; the parent is bound before any attach,
// because bind stores the owner that attach and detach notify. Outcomes are read from the node's
// own words, from the calls kept in g_world and from the reports in scene_log().
constexpr uint32_t kBind = 0x49cfb4, kRelease = 0x49d1e2, kReleaseEntry = 0x4956e0, kAttach = 0x49d426,
                   kDetach = 0x49d4f3, kFlagChildren = 0x49da33;
constexpr uint32_t kRootName = 0x524080;
// Each table has its own gap in this guest range: the longest, the tree vtable, takes 14 words or
// 0x38 bytes of its 0x40. A table that grows past its gap would overwrite the next one.
constexpr uint32_t kVbtable = 0x7E450000, kTreeVbtable = 0x7E450020, kObjectVtable = 0x7E450040,
                   kInterfaceVtable = 0x7E450080, kTreeVtable = 0x7E4500C0, kContainerVtable = 0x7E450100,
                   kOwnerVtable = 0x7E450140, kSourceVbtable = 0x7E450180, kSourceVtable = 0x7E4501A0,
                   kDoubles = 0x7E450200;
// ModelNode: the tree interface at +0x160, the NodeInterface at +0x150, the FrameworkObject at +0x148.
constexpr uint32_t kTree = 0x160, kInterface = 0x150, kObject = 0x148;

// What the doubles saw, as guest addresses. They are plain functions with no access to the
// fixture, so the record sits at namespace scope and the constructor resets it for each test.
struct TreeWorld {
    uint32_t container = 0, owner = 0;
    std::vector<std::pair<uint32_t, uint32_t>> given_up;  // container slot 8: NodeInterface, flag
    uint32_t owner_told = 0;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> set_matrix;  // this, the 16 words
    std::vector<uint32_t> visibility;  // apply_visibility: this
    std::vector<uint32_t> node_releases;
    std::vector<uint32_t> sources_destroyed;
} g_world;

// The call arrives with ecx at the NodeInterface, so 0x150 is taken off to reach the node's start,
// and the name string lies 8 bytes in. object_name does the same from 0x148.
void interface_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx - kInterface + 8); }
void interface_container(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.container); }
void object_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx - kObject + 8); }
// The arguments are read before the return, which drops both words from the guest stack.
void give_up(CpuContext& ctx) {
    g_world.given_up.emplace_back(arg(ctx, 0), arg(ctx, 1));
    return_stdcall_void(ctx, 2);
}
void owner_changed(CpuContext& ctx) {
    ++g_world.owner_told;
    return_stdcall_void(ctx, 0);
}
// The 16 words are copied during the call, so a later comparison does not depend on the caller's
// buffer still holding the matrix.
void tree_set_matrix(CpuContext& ctx) {
    std::vector<uint32_t> m;
    for (uint32_t i = 0; i < 16; ++i) m.push_back(read32(ctx, arg(ctx, 0) + 4 * i));
    g_world.set_matrix.emplace_back(ctx.ecx, m);
    return_stdcall_void(ctx, 1);
}
void tree_visibility(CpuContext& ctx) {
    g_world.visibility.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void node_release(CpuContext& ctx) {
    g_world.node_releases.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void source_destroy(CpuContext& ctx) {
    g_world.sources_destroyed.push_back(ctx.ecx);
    return_stdcall(ctx, 1, ctx.ecx);
}

class ModelNodeTree : public GameTest {
protected:
    ModelNodeTree() {
        put_scene_world();
        g_world = TreeWorld{};
        GuestFn doubles[] = {interface_name, interface_container, object_name, give_up, owner_changed,
                             tree_set_matrix, tree_visibility, node_release, source_destroy};
        // Double i answers at kDoubles + 0x10 * i, so the order of the array decides what d(i)
        // means in the tables below. Inserting a double in the middle shifts every later index.
        for (uint32_t i = 0; i < std::size(doubles); ++i) register_function(kDoubles + 0x10 * i, doubles[i]);
        auto d = [](uint32_t i) { return kDoubles + 0x10 * i; };
        register_function(0x499d78, node_release);
        // Displacements count from the vbtable pointer, which sits at +4 in the node. The first
        // entry, -4, leads back to the start; the second, 0x144, gives 4 + 0x144 = 0x148, the
        // FrameworkObject.
        put_words(kVbtable, {0xFFFFFFFCu, kObject - 4, kInterface - 4, 0x158 - 4, kTree - 4});
        // This pointer sits at +0x164, behind the bases it finds, so the displacements are
        // negative and wrap as unsigned words: 0x148 - 0x160 - 4 is -0x1c, and 0x164 - 0x1c is
        // 0x148 again.
        put_words(kTreeVbtable, {0xFFFFFFFCu, kObject - kTree - 4, kInterface - kTree - 4});
        put_words(kObjectVtable, {0, 0, d(2)});
        put_words(kInterfaceVtable, {0, 0, d(0), 0, 0, 0, 0, d(1)});
        // The position in the list is the slot number: the visibility pass is slot 10 and the
        // matrix setter slot 13. Unused slots stay 0.
        put_words(kTreeVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, d(6), 0, 0, d(5)});
        put_words(kContainerVtable, {0, 0, 0, 0, 0, 0, 0, 0, d(3)});
        put_words(kOwnerVtable, {0, 0, 0, 0, 0, 0, 0, 0, d(4)});
        // From the pointer at +4 of a source, 0x10 leads to +0x14, where source() puts the vtable
        // whose slot 0 records the destruction.
        put_words(kSourceVbtable, {0, 0x10});
        put_words(kSourceVtable, {d(8)});
        g_world.container = guest_alloc(ctx, 4);
        put32(g_world.container, kContainerVtable);
        g_world.owner = guest_alloc(ctx, 4);
        put32(g_world.owner, kOwnerVtable);
        name(kRootName, "root");
        put_text(0x4f7d30, "root with a parent");
        put_text(0x4f7d74, "no parent");
        put_words(0x4b2e4c, {0, 0, 0x7E0F0100});  // its slot 2 frees a node
        put_text(0x4f7db8, "not a child: ");
        put_text(0x4f7ddc, " of ");
        put_text(0x4f7df0, "!");
    }
    // The guest call takes a guest address, so the text is first copied there; the extra byte
    // leaves room for the terminating zero.
    void name(uint32_t string, const std::string& text) {
        uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
        put_text(raw, text);
        call_thiscall(0x11001118, string, {raw, 1});
    }
    // A model node of the given name with an empty children list; answers its tree interface.
    uint32_t model_node(const std::string& node_name) {
        // 0x168 bytes end just after the tree interface's two words, its vtable at +0x160 and its
        // vbtable pointer at +0x164.
        uint32_t mn = guest_alloc(ctx, 0x168);
        // The fill makes an untouched field recognisable: the refused binds below are checked by
        // finding 0xCDCDCDCD still at +0x30.
        for (uint32_t i = 0; i < 0x168; i += 4) put32(mn + i, 0xCDCDCDCD);
        put32(mn + 4, kVbtable);
        name(mn + 8, node_name);
        call_thiscall(0x110014d3, mn + 0xb0, {});
        // Written after the list's set-up call, so that this table stands whatever the call stored
        // there.
        put32(mn + 0xb0, 0x4b2e4c);  // the children list's vtable
        put32(mn + kObject, kObjectVtable);
        put32(mn + kInterface, kInterfaceVtable);
        put32(mn + kTree, kTreeVtable);
        put32(mn + kTree + 4, kTreeVbtable);
        return mn + kTree;
    }
    uint32_t start(uint32_t tree) { return tree - kTree; }
    // The tree routines take their this at +0xdc, not at the tree interface. A tree at 0x1160
    // belongs to a node at 0x1000 and is worked on through 0x10dc.
    uint32_t this_of(uint32_t tree) { return start(tree) + 0xdc; }
    uint32_t source() {
        uint32_t s = guest_alloc(ctx, 0x18);
        put32(s + 4, kSourceVbtable);
        put32(s + 8, 1);  // the caller's by-value reference
        put32(s + 0x14, kSourceVtable);
        return s;
    }
    // Bind uses up the one reference that source() sets, so every call needs a fresh source.
    uint32_t bind(uint32_t tree, uint32_t src, uint32_t parent, uint32_t hierarchy_node = 0) {
        return call_thiscall(kBind, this_of(tree), {src, parent, g_world.owner, hierarchy_node});
    }
    std::vector<uint32_t> children(uint32_t tree) {
        std::vector<uint32_t> out;
        uint32_t list = start(tree) + 0xb0;
        // The list is a ring whose sentinel is at list + 4. A link has its next at +4 and its
        // element at +8, so list + 8 is the sentinel's next, and an empty ring ends at once. The
        // limit of 100 stops the walk if the ring does not close.
        for (uint32_t n = read32(ctx, list + 8); n != list + 4 && out.size() < 100; n = read32(ctx, n + 4))
            out.push_back(read32(ctx, n + 8));
        return out;
    }
    // The reported messages (all with code 0).
    std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (const auto& [code, text] : scene_log().reports) {
            EXPECT_EQ(code, 0u);
            out.push_back(text);
        }
        return out;
    }
    std::vector<uint32_t> words(uint32_t at) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < 16; ++i) out.push_back(read32(ctx, at + 4 * i));
        return out;
    }
};

TEST_F(ModelNodeTree, TheRootNameBindsOnlyWithoutAParentAndOtherNamesOnlyWithOne) {
    struct Case {
        const char* name;
        bool with_parent;
        uint32_t result;
        const char* report;
    };
    const Case cases[] = {{"root", false, 1, nullptr},
                          {"root", true, 0, "root with a parent"},
                          {"arm", true, 1, nullptr},
                          {"arm", false, 0, "no parent"}};
    uint32_t parent = model_node("root");
    for (const Case& c : cases) {
        scene_log().reports.clear();
        g_world.set_matrix.clear();
        g_world.sources_destroyed.clear();
        uint32_t tree = model_node(c.name);
        uint32_t src = source();
        EXPECT_EQ(bind(tree, src, c.with_parent ? parent : 0), c.result) << c.name << c.with_parent;
        // Parent and owner are stored even when the bind is refused, so these two checks hold for
        // all four cases.
        EXPECT_EQ(read32(ctx, start(tree) + 0x28), c.with_parent ? parent : 0u);
        EXPECT_EQ(read32(ctx, start(tree) + 0x2c), g_world.owner);
        EXPECT_EQ(g_world.sources_destroyed.size(), 1u);  // the source reference is released on every path
        if (c.report != nullptr) {
            EXPECT_EQ(reports(), std::vector<std::string>{c.report});
            EXPECT_TRUE(g_world.set_matrix.empty());
            // A refused bind stops before the rest matrix: the fill is still there and the tree
            // got no matrix.
            EXPECT_EQ(read32(ctx, start(tree) + 0x30), 0xCDCDCDCDu);
        } else {
            EXPECT_TRUE(reports().empty());
            ASSERT_EQ(g_world.set_matrix.size(), 1u);
            EXPECT_EQ(g_world.set_matrix[0].first, tree);
        }
    }
}

TEST_F(ModelNodeTree, BindTakesTheRestMatrixFromTheHierarchyNodeOrTheIdentity) {
    uint32_t tree = model_node("root");
    EXPECT_EQ(bind(tree, source(), 0), 1u);
    std::vector<uint32_t> identity(16, 0);
    // Steps of 5 hit words 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix; 0x3f800000 is 1.0f.
    for (uint32_t i = 0; i < 16; i += 5) identity[i] = 0x3f800000;
    EXPECT_EQ(words(start(tree) + 0x30), identity);
    EXPECT_EQ(g_world.set_matrix.at(0).second, identity);

    uint32_t hierarchy_node = guest_alloc(ctx, 0x70);
    std::vector<uint32_t> m;
    // Each word differs from the others, so a swapped, transposed or shifted copy cannot pass.
    for (uint32_t i = 0; i < 16; ++i) m.push_back(0x3f000000u + i);
    for (uint32_t i = 0; i < 16; ++i) put32(hierarchy_node + 0x14 + 4 * i, m[i]);
    uint32_t other = model_node("arm");
    EXPECT_EQ(bind(other, source(), tree, hierarchy_node), 1u);
    EXPECT_EQ(words(start(other) + 0x30), m);
    EXPECT_EQ(g_world.set_matrix.at(1).second, m);
}

TEST_F(ModelNodeTree, AttachListsTwiceAndDetachRemovesTheFirstOnly) {
    uint32_t parent = model_node("root"), child = model_node("arm"), other = model_node("leg");
    // Only the parent is bound. The children serve as list elements and need no owner of their
    // own.
    bind(parent, source(), 0);
    call_thiscall(kAttach, this_of(parent), {child});
    call_thiscall(kAttach, this_of(parent), {other});
    call_thiscall(kAttach, this_of(parent), {child});
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{child, other, child}));
    EXPECT_EQ(g_world.owner_told, 3u);
    call_thiscall(kDetach, this_of(parent), {child});
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{other, child}));
    EXPECT_EQ(g_world.owner_told, 4u);
    // The child is given up with flag 1 although its second entry is still listed: detach does not
    // look for further entries.
    EXPECT_EQ(g_world.given_up, (std::vector<std::pair<uint32_t, uint32_t>>{{start(child) + kInterface, 1}}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(ModelNodeTree, DetachingAStrangerReportsAndTellsNobody) {
    uint32_t parent = model_node("root"), child = model_node("arm"), stranger = model_node("tail");
    bind(parent, source(), 0);
    call_thiscall(kAttach, this_of(parent), {child});
    size_t strings_before = scene_log().strings_destroyed.size();
    call_thiscall(kDetach, this_of(parent), {stranger});
    EXPECT_EQ(reports(), std::vector<std::string>{"not a child: tail of root!"});
    EXPECT_EQ(children(parent), std::vector<uint32_t>{child});
    // The one notice comes from the attach; the failed detach adds none.
    EXPECT_EQ(g_world.owner_told, 1u);
    EXPECT_TRUE(g_world.given_up.empty());
    EXPECT_EQ(scene_log().strings_destroyed.size(), strings_before + 3);  // the message and its two texts
}

TEST_F(ModelNodeTree, TheReleaseGivesEveryChildUpOnceThenTheNodePart) {
    uint32_t parent = model_node("root"), a = model_node("a"), b = model_node("b");
    bind(parent, source(), 0);
    call_thiscall(kAttach, this_of(parent), {a});
    call_thiscall(kAttach, this_of(parent), {b});
    uint32_t interface = start(parent) + 0xcc;
    // The word at +0xc8 adjusts this on the way in through the entry. Zero leaves it unchanged,
    // while the fill from model_node would send it far outside the node.
    put32(interface - 4, 0);  // the displacement word before the entry's sub-object
    call_thiscall(kReleaseEntry, interface, {});
    EXPECT_TRUE(children(parent).empty());
    EXPECT_EQ(g_world.given_up, (std::vector<std::pair<uint32_t, uint32_t>>{{start(a) + kInterface, 1},
                                                                           {start(b) + kInterface, 1}}));
    EXPECT_EQ(g_world.node_releases, std::vector<uint32_t>{start(parent) + 0x34});
    // Nothing left: only the Node part's release.
    call_thiscall(kRelease, interface, {});
    // The counts run on from the first release, so 2 here means that no child was given up again,
    // while the node part was released a second time.
    EXPECT_EQ(g_world.given_up.size(), 2u);
    EXPECT_EQ(g_world.node_releases.size(), 2u);
}

TEST_F(ModelNodeTree, TheVisibilityPassReachesEveryChildInAttachOrder) {
    uint32_t parent = model_node("root"), a = model_node("a"), b = model_node("b");
    // On an empty list the pass makes no call, and it works before any bind.
    call_thiscall(kFlagChildren, this_of(parent), {});
    EXPECT_TRUE(g_world.visibility.empty());
    bind(parent, source(), 0);
    call_thiscall(kAttach, this_of(parent), {b});
    // Attached in the reverse of their creation, so that list order and creation order give
    // different results.
    call_thiscall(kAttach, this_of(parent), {a});
    call_thiscall(kFlagChildren, this_of(parent), {});
    EXPECT_EQ(g_world.visibility, (std::vector<uint32_t>{b, a}));
}

}  // namespace
}  // namespace recomp::test
