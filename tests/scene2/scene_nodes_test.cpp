// Scene: nodes made from descriptions through the registry's classes, removed singly, as instances and all at
// once, and the messages of the refusals.
#include <gtest/gtest.h>

#include "scene2/scene2_fixture.h"

namespace recomp::test {
namespace {

// Calls the scene's node routines at their guest addresses and checks what they leave behind: the
// answer, the member list at scene + 0x14, the description's reference count, the reports and the
// calls noted in node_events(). A test first registers descriptors, whose NodeClass flags decide
// how the nodes will behave, then instantiates descriptions that name them. Node order is checked
// in two ways, through the member list for what is present and through the dropped handles for
// what was taken away.
constexpr uint32_t kInstantiate = 0x49689e, kInstantiateClass = 0x496fa1, kRemoveNode = 0x4971e6,
                   kCreateInstance = 0x497364, kDestroyInstance = 0x49761d, kRemoveAllMembers = 0x497991,
                   kSetActive = 0x497cf9, kActiveObject = 0x497cdd;

class SceneNodes : public Scene2Test {
protected:
    SceneNodes() {
        // The registry comes before anything else, since make_descriptor registers with the one
        // found in its global.
        make_registry();
        scene = make_scene("world");
    }
    uint32_t scene = 0;

    // Slot 7 with a copy of the description made by the caller.
    uint32_t instantiate(uint32_t description) {
        // The routine releases the reference it is passed, so one is added for it here. The count
        // goes 1, 2 and back to 1, which is why tests expect 1 afterwards, on refusals as well.
        put32(description + 8, read32(ctx, description + 8) + 1);
        return call_thiscall(kInstantiate, scene, {description, 0});
    }
    uint32_t create_instance(uint32_t description) {
        put32(description + 8, read32(ctx, description + 8) + 1);
        return call_thiscall(kCreateInstance, scene, {description});
    }
    std::vector<uint32_t> members() { return payloads(scene + 0x14); }
    std::vector<std::string> member_names() {
        std::vector<std::string> out;
        // The list holds objects while node_name takes a handle, hence the conversion.
        for (uint32_t m : members()) out.push_back(node_name(handle_of(m)));
        return out;
    }
    std::vector<std::string> names_of(const std::vector<uint32_t>& handles) {
        std::vector<std::string> out;
        for (uint32_t h : handles) out.push_back(node_name(h));
        return out;
    }
    // root (Group) with children a (Model, with child a1) and b (Model).
    uint32_t tree() {
        uint32_t root = make_description("Group", "root", 2);
        uint32_t a = make_description("Model", "a", 1), b = make_description("Model", "b", 1);
        // The order of these calls fixes the sibling order, a before b, that the tests expect in
        // members and drops.
        add_description_child(root, a);
        add_description_child(root, b);
        add_description_child(a, make_description("Model", "a1", 1));
        return root;
    }
};

TEST_F(SceneNodes, KindsOutside0To6GiveMessageAAndNoNode) {
    // The type is registered, so the refusal can only come from the kind.
    make_descriptor("Group", 2);
    // 7 is the first value above the range; 0xFFFFFFFF is -1 when read as signed, so a signed
    // check of the upper bound alone would let it through.
    for (uint32_t kind : {7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(kind);
        // Reports pile up over the passes, and the count of 1 below holds only for a cleared log.
        reports().clear();
        uint32_t d = make_description("Group", "lamp", kind);
        EXPECT_EQ(instantiate(d), 0u);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0], (std::pair<uint32_t, std::string>{0, "bad kind: lamp of type Group."}));
        EXPECT_EQ(read32(ctx, d + 8), 1u);
    }
    EXPECT_TRUE(node_events().created.empty());
}

TEST_F(SceneNodes, AnUnknownTypeGivesMessageBWithTheKindsName) {
    make_descriptor("Group", 2);
    // A class is found by name and kind together: kind 2 finds no Lamp although Lamp exists with
    // kind 1, and Group exists with kind 2.
    make_descriptor("Lamp", 1);  // the name, but another kind
    struct Case {
        uint32_t kind;
        const char* message;
    };
    // Kinds 5 and 6 pass the range check but have no name to print, so the message ends in "kind
    // ." with nothing between, where kind 2 prints "kind2".
    const Case cases[] = {{5, "no class for lamp of type Lamp kind ."},
                          {6, "no class for lamp of type Lamp kind ."},
                          {2, "no class for lamp of type Lamp kind kind2."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        reports().clear();
        uint32_t d = make_description("Lamp", "lamp", c.kind);
        EXPECT_EQ(instantiate(d), 0u);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0], (std::pair<uint32_t, std::string>{0, c.message}));
        EXPECT_EQ(read32(ctx, d + 8), 1u);
    }
}

TEST_F(SceneNodes, ADescriptionWithChildrenBuildsTheSubtreeEachMemberListedBeforeItsChildren) {
    uint32_t group = make_descriptor("Group", 2), model = make_descriptor("Model", 1);
    uint32_t root = tree();
    uint32_t h = instantiate(root);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(node_name(h), "root");
    // Members are listed parent first: root, then a with its child a1, then b.
    EXPECT_EQ(member_names(), (std::vector<std::string>{"root", "a", "a1", "b"}));
    EXPECT_EQ(child_names(h), (std::vector<std::string>{"a", "b"}));
    uint32_t a = handle_of(child_objects(h)[0]);
    EXPECT_EQ(child_names(a), (std::vector<std::string>{"a1"}));
    // Context: the class; owner: the scene; parents: the handles.
    EXPECT_EQ(read32(ctx, h - 0x30 + 0x10), group);
    EXPECT_EQ(read32(ctx, a - 0x30 + 0x10), model);
    EXPECT_EQ(read32(ctx, a - 0x30 + 0x0c), scene);
    // Initialisation runs the other way round from the listing: a1 before a, since a node's
    // children are built before its own init is called. The root has no entry, as its init is not
    // called when it is made without a parent.
    EXPECT_EQ(node_events().inits, (std::vector<std::pair<uint32_t, uint32_t>>{{object_of(handle_of(
                                                                                  child_objects(a)[0])), a},
                                                                              {object_of(a), h},
                                                                              {child_objects(h)[1], h}}));
    // Building the subtree keeps no reference to the root's description.
    EXPECT_EQ(read32(ctx, root + 8), 1u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(SceneNodes, ANodeThatIsNoMemberIsAttachedButNotListed) {
    // With member false the cast double answers 0 for the scene member type, so the scene has
    // nothing to list.
    make_descriptor("Param", 3, NodeClass{false});
    uint32_t h = instantiate(make_description("Param", "speed", 3));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(node_name(h), "speed");
    EXPECT_TRUE(members().empty());
}

TEST_F(SceneNodes, ACreateAnswering0GivesNoNodeAndNoMessage) {
    node_events().refuse_create = make_descriptor("Group", 2);
    EXPECT_EQ(instantiate(make_description("Group", "g", 2)), 0u);
    // This differs from an unknown type, which does raise a report.
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(members().empty());
}

TEST_F(SceneNodes, AFailedAttachGivesTheNodeBackWithRelease0) {
    make_descriptor("Group", 2);
    // The last 0 is init_answer: a Model is created normally and then refuses its init.
    make_descriptor("Model", 1, NodeClass{true, false, false, 0});
    uint32_t root = make_description("Group", "root", 2);
    add_description_child(root, make_description("Model", "broken", 1));
    EXPECT_EQ(instantiate(root), 0u);
    // The child: refused by its init, thrown away (release 0); then the root, whose attach answered 0.
    ASSERT_EQ(node_events().created.size(), 2u);
    // Index 1 is the child, created after the root but dropped before it.
    EXPECT_EQ(node_events().dropped, (std::vector<uint32_t>{node_events().created[1], node_events().created[0]}));
    EXPECT_TRUE(members().empty());
    // Two nodes are given back but only the child's failure is reported; the root's follows from
    // it silently.
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].second, "cannot init broken of Model here");
    EXPECT_EQ(read32(ctx, root + 8), 1u);
}

TEST_F(SceneNodes, RemoveWithRelease1TakesTheChildrenFirst) {
    make_descriptor("Group", 2);
    make_descriptor("Model", 1);
    uint32_t h = instantiate(tree());
    call_thiscall(kRemoveNode, scene, {h, 1});
    // Each node is dropped after its children: a1 before a, then b, and root last.
    EXPECT_EQ(names_of(node_events().dropped), (std::vector<std::string>{"a1", "a", "b", "root"}));
    EXPECT_TRUE(members().empty());
}

TEST_F(SceneNodes, RemoveWithRelease0LeavesTheChildren) {
    make_descriptor("Group", 2);
    make_descriptor("Model", 1);
    uint32_t h = instantiate(tree());
    call_thiscall(kRemoveNode, scene, {h, 0});
    EXPECT_EQ(names_of(node_events().dropped), (std::vector<std::string>{"root"}));
    // Only root leaves the list; its former children stay members, in their old order.
    EXPECT_EQ(member_names(), (std::vector<std::string>{"a", "a1", "b"}));
}

TEST_F(SceneNodes, RemovingTheActiveObjectClearsIt) {
    // The third flag is active, which makes the cast to the active object type succeed for g.
    make_descriptor("Group", 2, NodeClass{true, false, true});
    make_descriptor("Model", 1);
    uint32_t g = instantiate(make_description("Group", "g", 2));
    uint32_t m = instantiate(make_description("Model", "m", 1));
    // The active object is set by its object address, whereas removal takes a handle.
    call_thiscall(kSetActive, scene, {object_of(g)});
    call_thiscall(kRemoveNode, scene, {m, 1});  // another node: no change
    // Checked between the two removals, to show that the active object is cleared only when it is
    // the one removed.
    EXPECT_EQ(call_thiscall(kActiveObject, scene, {}), object_of(g));
    call_thiscall(kRemoveNode, scene, {g, 1});
    EXPECT_EQ(call_thiscall(kActiveObject, scene, {}), 0u);
}

TEST_F(SceneNodes, RemoveNodeDropsTheNodesBindings) {
    make_descriptor("Group", 2);
    uint32_t g = instantiate(make_description("Group", "g", 2));
    uint32_t handler_vtable = guest_alloc(ctx, 8), handler = guest_alloc(ctx, 4);
    // Dropping a binding calls its handler through slot 1, so the handler needs a vtable with that
    // slot filled.
    put_words(handler_vtable, {0, 0x7E0F0170});  // slot 1: recorded by the scene world
    put32(handler, handler_vtable);
    // One binding belongs to g; the other carries a word that is no node's handle and must
    // survive.
    for (uint32_t node : {g, 0x1234u}) {
        uint32_t r = guest_alloc(ctx, 12);
        // The record is a tag, the node and the handler; the node word at +4 is the one compared
        // on removal.
        put_words(r, {0, node, handler});
        put32(SceneTest::make_node(12, scene + 0x24) + 8, r);
    }
    call_thiscall(kRemoveNode, scene, {g, 1});
    ASSERT_EQ(payloads(scene + 0x24).size(), 1u);
    EXPECT_EQ(read32(ctx, payloads(scene + 0x24)[0] + 4), 0x1234u);
}

TEST_F(SceneNodes, InstantiateClassBuildsANamedNodeOnAnEmptySource) {
    uint32_t d = make_descriptor("Light", 1);
    // No kind is passed here, only the node's name and the class name, and no description is
    // involved.
    uint32_t h = call_thiscall(kInstantiateClass, scene, {make_string("sun"), make_string("Light"), 0});
    ASSERT_NE(h, 0u);
    EXPECT_EQ(node_name(h), "sun");
    EXPECT_EQ(read32(ctx, h - 0x30 + 0x10), d);
    EXPECT_EQ(members(), (std::vector<uint32_t>{object_of(h)}));
    // An unregistered class answers 0. The single report checked below also shows that the first
    // call raised none.
    EXPECT_EQ(call_thiscall(kInstantiateClass, scene, {make_string("x"), make_string("Shadow"), 0}), 0u);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], (std::pair<uint32_t, std::string>{0, "no class Shadow!"}));
}

TEST_F(SceneNodes, InstancesAreMadeAttachedAndDestroyed) {
    make_descriptor("Unit", 2, NodeClass{true, true});
    make_descriptor("Prop", 2);
    uint32_t unit = make_description("Unit", "u1", 2);
    // The answer is the instance's object, not its handle, so handle_of is needed before reading
    // its name.
    uint32_t i = create_instance(unit);
    ASSERT_NE(i, 0u);
    EXPECT_EQ(node_name(handle_of(i)), "u1");
    // The instance's own attach had the description.
    EXPECT_EQ(node_events().init_sources.back(), unit);
    // Both creating the node and attaching the instance were given the description, yet just the
    // test's reference is left.
    EXPECT_EQ(read32(ctx, unit + 8), 1u);
    // A node that is no instance: 0, no message, and it stays in the scene.
    EXPECT_EQ(create_instance(make_description("Prop", "p", 2)), 0u);
    EXPECT_TRUE(reports().empty());
    // u1 and p: the node that turned out to be no instance is still listed.
    EXPECT_EQ(members().size(), 2u);
    call_thiscall(kDestroyInstance, scene, {i});
    EXPECT_EQ(node_events().dropped, (std::vector<uint32_t>{handle_of(i)}));
    EXPECT_EQ(members().size(), 1u);
}

TEST_F(SceneNodes, ARefusedInstanceAttachGivesItBackAndRaisesMessageD) {
    // Member and instance are set but init_answer is 0, so the node is created and then its attach
    // refuses.
    make_descriptor("Unit", 2, NodeClass{true, true, false, 0});
    uint32_t unit = make_description("Unit", "u1", 2);
    EXPECT_EQ(create_instance(unit), 0u);
    ASSERT_EQ(node_events().dropped.size(), 1u);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], (std::pair<uint32_t, std::string>{0, "instance u1 of Unit refused"}));
    EXPECT_EQ(read32(ctx, unit + 8), 1u);
    // Unlike a node that is no instance, a refused instance is also taken off the list.
    EXPECT_TRUE(members().empty());
}

TEST_F(SceneNodes, RemoveAllMembersEmptiesTheListInCreationOrder) {
    call_thiscall(kRemoveAllMembers, scene, {});  // none: returns at once
    make_descriptor("Group", 2);
    make_descriptor("Model", 1);
    instantiate(tree());
    instantiate(make_description("Model", "solo", 1));
    call_thiscall(kRemoveAllMembers, scene, {});
    EXPECT_TRUE(members().empty());
    // The first member, root, takes its whole subtree along, so four members leave the list in one
    // removal and solo is all that remains to be removed.
    EXPECT_EQ(names_of(node_events().dropped), (std::vector<std::string>{"a1", "a", "b", "root", "solo"}));
}

}  // namespace
}  // namespace recomp::test
