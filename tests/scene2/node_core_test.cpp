// Node: construction, attaching to a description, the child list, the name, context and owner, the dispatch to
// children and the default slots.
#include <gtest/gtest.h>

#include "scene2/scene2_fixture.h"

namespace recomp::test {
namespace {

// Drives the guest's Node routines on test nodes and checks the child list, the reference counts
// and the calls made outward. The fixture installs host functions as slots of an owner, a context
// and a child dispatch; those of the owner and the dispatch record in g_owner what the guest asked
// of them. A node is addressed by its part, by the interface at part + 0x30, which is the handle
// used for attach and the child calls, or by the framework object at part + 0x28. Child lists hold
// object addresses, whereas the owner is given handles.
constexpr uint32_t kConstruct = 0x4996be, kAttach = 0x4998ca, kClearChildren = 0x499d78, kName = 0x499e03,
                   kHasName = 0x499e1f, kContextA = 0x499e88, kContextB = 0x499ed5, kContext = 0x499f22,
                   kOwner = 0x499f3e, kAddChild = 0x499f5a, kRemoveChild = 0x49a12d, kForEach = 0x49a40c;
constexpr uint32_t kOwnerVtable = 0x7E520000, kContextVtable = 0x7E520100, kDispatchVtable = 0x7E520200;

// Kept global because the registered host functions get a CpuContext and no fixture; NodeCore
// resets it for each test.
struct OwnerLog {
    std::vector<std::pair<uint32_t, uint32_t>> released;  // (handle, flag)
    std::vector<uint32_t> created_for;                    // the descriptions asked for
    std::vector<uint32_t> dispatched;                      // children whose dispatch ran
    std::map<uint32_t, uint32_t> dispatch_answer;         // child object -> answer
    NodeClass child_class;
    uint32_t string_assign = 0x110013a2;
} g_owner;

// The owner's slot 7 (CountedRef description, parent): a test node named as the description.
void owner_create(CpuContext& ctx) {
    uint32_t description = arg(ctx, 0);
    g_owner.created_for.push_back(description);
    uint32_t object = guest_alloc(ctx, kTestNodeSize);
    // The 1 asks for a complete node, virtual bases included; the test class's own tables go in
    // afterwards so that construction cannot overwrite them.
    call_thiscall_at(ctx, 0x4996be, object + kTestNodePart, 0x7E52FF00, {1});
    write32(ctx, object, kTestNodeVtable);
    write32(ctx, object + 4, kTestNodeVbtable);
    node_events().by_handle[object + kTestNodeHandle] = TestNodeInfo{object, g_owner.child_class, 0};
    call_thiscall_at(ctx, g_owner.string_assign, object + kTestNodePart + 4, 0x7E52FF00, {description + 0x14});
    // The description was passed by value, so the callee releases it, in place at esp + 4 just
    // past the return address. Without this the count checks after an attach would find one
    // reference too many per child.
    call_thiscall_at(ctx, 0x405cd0, ctx.esp + 4, 0x7E52FF00);
    return_stdcall(ctx, 2, object + kTestNodeHandle);
}
// Records the call and frees nothing, so a test can still read the name of a released node.
void owner_release(CpuContext& ctx) {
    g_owner.released.emplace_back(arg(ctx, 0), arg(ctx, 1));
    return_stdcall_void(ctx, 2);
}
// Adding ecx shows in the answer which object the slot was called on as well as which slot ran.
void context_a(CpuContext& ctx) { return_stdcall(ctx, 0, 0xA0 + ctx.ecx); }
void context_b(CpuContext& ctx) { return_stdcall(ctx, 0, 0xB0 + ctx.ecx); }
void dispatch(CpuContext& ctx) {
    // The slot is called on the framework object, so its offset is taken off to get the object
    // address that dispatch_answer is keyed by.
    uint32_t object = ctx.ecx - kTestNodeFramework;
    g_owner.dispatched.push_back(object);
    // A child with no answer set gives 0, the value operator[] inserts.
    return_stdcall(ctx, 1, g_owner.dispatch_answer[object]);
}

class NodeCore : public Scene2Test {
protected:
    NodeCore() {
        g_owner = OwnerLog{};
        register_function(0x7E520010, owner_create);
        register_function(0x7E520020, owner_release);
        register_function(0x7E520030, context_a);
        register_function(0x7E520040, context_b);
        register_function(0x7E520050, dispatch);
        // Slot 7 creates a child and slot 8 releases one; slots 0 to 6 hold 0.
        put_words(kOwnerVtable, {0, 0, 0, 0, 0, 0, 0, 0x7E520010, 0x7E520020});
        put_words(kContextVtable, {0, 0, 0, 0x7E520030, 0x7E520040});
        put_words(kDispatchVtable, {0, 0x7E520050});
        owner = guest_alloc(ctx, 4);
        put32(owner, kOwnerVtable);
    }
    uint32_t owner = 0;

    // A node named `name`, attached to an empty source with the test's owner.
    uint32_t named_node(const std::string& name) {
        // The description is 0, so attach sets the name and owner and builds no children.
        uint32_t h = make_test_node();
        EXPECT_EQ(call_thiscall(kAttach, h, {0, make_string(name), 0, owner}), 1u);
        return h;
    }
    uint32_t attach(uint32_t handle, uint32_t description, const std::string& name) {
        // Attach releases the description it is given, so a count of 1 goes to 2 here and is back
        // at 1 afterwards.
        put32(description + 8, read32(ctx, description + 8) + 1);  // the caller's copy for the argument
        return call_thiscall(kAttach, handle, {description, make_string(name), 0x5150, owner});
    }
};

TEST_F(NodeCore, ConstructingACompleteNodeBuildsItsVirtualBasesAndAnEmptyPart) {
    uint32_t n = guest_alloc(ctx, 0x38);
    put32(n + 0x0c, 0x0DDBA11);
    EXPECT_EQ(call_thiscall(kConstruct, n, {1}), n);
    EXPECT_EQ(read32(ctx, n), kNodeVbtable);
    EXPECT_EQ(read32(ctx, n + 0x34), kNodeInterfaceVbtable);
    EXPECT_EQ(read32(ctx, n + 0x28), kNodeFrameworkObjectVtable);
    EXPECT_EQ(read32(ctx, n + 0x30), kNodeInterfaceVtable);
    // Each word lies 4 bytes before its virtual base, at +0x28 and +0x30, and is 0 while the base
    // is at its place in a complete Node.
    EXPECT_EQ(read32(ctx, n + 0x24), 0u);  // displacement words
    EXPECT_EQ(read32(ctx, n + 0x2c), 0u);
    EXPECT_EQ(string_text(n + 4), "");
    EXPECT_EQ(read32(ctx, n + 0x0c), 0x0DDBA11u);  // the owner is not written
    EXPECT_EQ(read32(ctx, n + 0x10), 0u);
    EXPECT_EQ(read32(ctx, n + 0x14), kNodeChildListVtable);
    EXPECT_TRUE(nodes(n + 0x14).empty());
}

TEST_F(NodeCore, AConstructedPartInAnotherClassTakesItsVbtableAndSetsTheDisplacementWords) {
    // A part whose virtual bases lie 8 bytes further than in a complete Node.
    uint32_t o = guest_alloc(ctx, 0x48), vbtable = guest_alloc(ctx, 12);
    // Offsets from the part to its two virtual bases. A complete Node has them at 0x28 and 0x30,
    // so 0x30 - 0x28 and 0x38 - 0x30 both give the 8 expected in the words before them.
    put_words(vbtable, {0, 0x30, 0x38});
    // With argument 0 the constructor reads the vbtable already in place, so it must be stored
    // before the call.
    put32(o, vbtable);
    EXPECT_EQ(call_thiscall(kConstruct, o, {0}), o);
    EXPECT_EQ(read32(ctx, o), vbtable);
    EXPECT_EQ(read32(ctx, o + 0x30), kNodeFrameworkObjectVtable);
    EXPECT_EQ(read32(ctx, o + 0x38), kNodeInterfaceVtable);
    EXPECT_EQ(read32(ctx, o + 0x2c), 8u);
    EXPECT_EQ(read32(ctx, o + 0x34), 8u);
}

TEST_F(NodeCore, AttachWithAnEmptySourceGives1AndSetsNameContextAndOwner) {
    uint32_t h = make_test_node();
    EXPECT_EQ(call_thiscall(kAttach, h, {0, make_string("tower"), 0xC0DE, owner}), 1u);
    EXPECT_EQ(node_name(h), "tower");
    EXPECT_EQ(call_thiscall(kContext, h, {}), 0xC0DEu);
    EXPECT_EQ(call_thiscall(kOwner, h, {}), owner);
    // The name's address is part + 4, and the handle is part + 0x30: h - 0x30 + 4 = h - 0x2c.
    EXPECT_EQ(call_thiscall(kName, h, {}), h - 0x2c);
    EXPECT_TRUE(child_objects(h).empty());
}

TEST_F(NodeCore, AttachBuildsEachChildThroughTheOwnerAndAddsItAfterTheOnesThere) {
    uint32_t h = named_node("root");
    uint32_t first = named_node("first");
    call_thiscall(kAddChild, h, {object_of(first)});
    uint32_t source = make_description("Group", "root", 2);
    for (const char* name : {"a", "b", "first"}) add_description_child(source, make_description("Model", name, 1));
    EXPECT_EQ(attach(h, source, "root"), 1u);
    // "first" is made and initialised but not added: a child of that name is there.
    EXPECT_EQ(child_names(h), (std::vector<std::string>{"first", "a", "b"}));
    ASSERT_EQ(node_events().inits.size(), 3u);
    for (auto [object, parent] : node_events().inits) EXPECT_EQ(parent, h);
    EXPECT_EQ(g_owner.created_for.size(), 3u);
    EXPECT_EQ(read32(ctx, source + 8), 1u);  // every copy released, and the argument
    EXPECT_TRUE(reports().empty());
}

TEST_F(NodeCore, AChildWhoseInitFailsIsThrownAwayAndEveryChildGoes) {
    uint32_t h = named_node("root");
    uint32_t source = make_description("Group", "root", 2);
    add_description_child(source, make_description("Model", "good", 1));
    add_description_child(source, make_description("Model", "bad", 1));
    add_description_child(source, make_description("Model", "never", 1));
    // The second child's init fails.
    register_function(0x7E520060, [](CpuContext& c) {
        // Read before this call is recorded: the first init sees 0 entries and answers 1, the
        // second sees 1 entry and answers 0.
        uint32_t answer = node_events().inits.size() == 1 ? 0 : 1;
        node_events().inits.emplace_back(c.ecx, arg(c, 1));
        call_thiscall_at(c, 0x405cd0, c.esp + 4, 0x7E52FF00);
        return_stdcall(c, 2, answer);
    });
    // Replaces slot 0 of the test nodes' vtable, through which attach calls init.
    put_words(kTestNodeVtable, {0x7E520060});
    EXPECT_EQ(attach(h, source, "root"), 0u);
    ASSERT_EQ(g_owner.released.size(), 2u);
    EXPECT_EQ(g_owner.released[0].second, 0u);  // the failed one, thrown away
    EXPECT_EQ(node_name(g_owner.released[0].first), "bad");
    EXPECT_EQ(g_owner.released[1].second, 1u);  // the good one, cleared
    EXPECT_EQ(node_name(g_owner.released[1].first), "good");
    EXPECT_TRUE(child_objects(h).empty());
    // The third description is not asked for once the second has failed.
    EXPECT_EQ(g_owner.created_for.size(), 2u);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], (std::pair<uint32_t, std::string>{0, "cannot init bad of Model here"}));
    EXPECT_EQ(read32(ctx, source + 8), 1u);
}

TEST_F(NodeCore, AChildThatIsNoNodeEndsTheAttachWith0WithoutAMessage) {
    uint32_t h = named_node("root");
    uint32_t source = make_description("Group", "root", 2);
    add_description_child(source, make_description("Model", "a", 1));
    add_description_child(source, make_description("Model", "b", 1));
    // Takes the place of owner_create at the address already in slot 7, so the vtable needs no
    // change.
    register_function(0x7E520010, [](CpuContext& c) {
        g_owner.created_for.push_back(arg(c, 0));
        call_thiscall_at(c, 0x405cd0, c.esp + 4, 0x7E52FF00);
        return_stdcall(c, 2, 0);
    });
    EXPECT_EQ(attach(h, source, "root"), 0u);
    EXPECT_EQ(g_owner.created_for.size(), 1u);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(read32(ctx, source + 8), 1u);
}

TEST_F(NodeCore, AddChildRefusesANamePresentAndAppendsOtherwise) {
    uint32_t h = named_node("root");
    uint32_t a = named_node("a"), b = named_node("b"), a2 = named_node("a");
    EXPECT_EQ(call_thiscall(kAddChild, h, {object_of(a)}), 1u);
    EXPECT_EQ(call_thiscall(kAddChild, h, {object_of(b)}), 1u);
    EXPECT_EQ(call_thiscall(kAddChild, h, {object_of(a2)}), 0u);
    EXPECT_EQ(child_objects(h), (std::vector<uint32_t>{object_of(a), object_of(b)}));
}

TEST_F(NodeCore, AddChildWithoutMemoryForItsListNodeAnswers0AndAppendsNothing) {
    uint32_t h = named_node("root");
    uint32_t a = named_node("a");
    // 12 is the size of a child list node; it is refused after both nodes exist, so the failure
    // falls on add_child's own request.
    framework_log().refuse_size = 12;
    EXPECT_EQ(call_thiscall(kAddChild, h, {object_of(a)}), 0u);
    EXPECT_TRUE(nodes(h - 0x30 + 0x14).empty());
}

TEST_F(NodeCore, RemoveChildReleasesTheFirstOfThatNameOnly) {
    uint32_t h = named_node("root");
    uint32_t a = named_node("a"), b = named_node("b");
    call_thiscall(kAddChild, h, {object_of(a)});
    call_thiscall(kAddChild, h, {object_of(b)});
    // A second "a" put in behind add_child's back: only the first goes.
    uint32_t a2 = named_node("a");
    uint32_t node = SceneTest::make_node(12, h - 0x30 + 0x14);
    put32(node + 8, object_of(a2));
    call_thiscall(kRemoveChild, h, {make_string("a")});
    // The owner gets the handle, though the list held the object's address; flag 1 goes with a
    // removed or cleared child, flag 0 with a child whose init failed.
    EXPECT_EQ(g_owner.released, (std::vector<std::pair<uint32_t, uint32_t>>{{a, 1}}));
    EXPECT_EQ(child_objects(h), (std::vector<uint32_t>{object_of(b), object_of(a2)}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(NodeCore, RemoveChildOfAnAbsentNameRaisesCode1AndChangesNothing) {
    uint32_t h = named_node("root");
    uint32_t a = named_node("a");
    call_thiscall(kAddChild, h, {object_of(a)});
    // A grandchild of that name does not count.
    uint32_t g = named_node("deep");
    call_thiscall(kAddChild, a, {object_of(g)});
    call_thiscall(kRemoveChild, h, {make_string("deep")});
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], (std::pair<uint32_t, std::string>{1, "no child deep under root!"}));
    EXPECT_TRUE(g_owner.released.empty());
    EXPECT_EQ(child_objects(h), (std::vector<uint32_t>{object_of(a)}));
}

TEST_F(NodeCore, ClearChildrenHandsEveryChildToTheOwnerInOrder) {
    uint32_t h = named_node("root");
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (const char* name : {"a", "b", "c"}) {
        uint32_t c = named_node(name);
        call_thiscall(kAddChild, h, {object_of(c)});
        expected.emplace_back(c, 1);
    }
    call_thiscall(kClearChildren, h, {});
    EXPECT_EQ(g_owner.released, expected);
    EXPECT_TRUE(child_objects(h).empty());
}

TEST_F(NodeCore, HasNameComparesTheOwnName) {
    uint32_t h = named_node("tower");
    EXPECT_EQ(call_thiscall(kHasName, h, {make_string("tower")}), 1u);
    // A longer name with the same beginning must not match.
    EXPECT_EQ(call_thiscall(kHasName, h, {make_string("towers")}), 0u);
}

TEST_F(NodeCore, TheContextCallsAnswerTheContextsSlots3And4) {
    uint32_t context = guest_alloc(ctx, 4);
    put32(context, kContextVtable);
    uint32_t h = make_test_node();
    call_thiscall(kAttach, h, {0, make_string("n"), context, owner});
    EXPECT_EQ(call_thiscall(kContextA, h, {}), 0xA0 + context);
    EXPECT_EQ(call_thiscall(kContextB, h, {}), 0xB0 + context);
}

TEST_F(NodeCore, ForEachChildStopsAtTheFirstNonZeroAnswer) {
    uint32_t h = named_node("root");
    std::vector<uint32_t> children;
    for (uint32_t answer : {0u, 5u, 7u}) {
        uint32_t c = named_node("c" + std::to_string(answer));
        call_thiscall(kAddChild, h, {object_of(c)});
        // Installs the logging dispatch in this child; without it the child's own table would be
        // called.
        put32(object_of(c) + kTestNodeFramework, kDispatchVtable);
        g_owner.dispatch_answer[object_of(c)] = answer;
        children.push_back(object_of(c));
    }
    // This routine is entered on the framework object, at h - 8. The answers 0, 5, 7 let the first
    // child pass and stop at the second, so 5 comes back and the third child is not called.
    EXPECT_EQ(call_thiscall(kForEach, h - 8, {42}), 5u);
    EXPECT_EQ(g_owner.dispatched, (std::vector<uint32_t>{children[0], children[1]}));
    g_owner.dispatch_answer[children[1]] = 0;
    g_owner.dispatch_answer[children[2]] = 0;
    EXPECT_EQ(call_thiscall(kForEach, h - 8, {42}), 0u);
}

TEST_F(NodeCore, TheDefaultSlotsAnswerTheirConstants) {
    struct Case {
        uint32_t entry;
        std::vector<uint32_t> args;
        uint32_t result;
    };
    const Case cases[] = {{0x49a3f2, {1, 2, 3, 4}, 0}, {0x49ad86, {9}, kNotFoundValue}, {0x49ada3, {1, 2}, 0},
                          {0x49add5, {1}, 0}};
    uint32_t h = named_node("n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        uint32_t esp = ctx.esp;
        for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) push32(ctx, *it);
        ctx.ecx = h;
        // A marker in eax, so that an answer of 0 has to be written by the slot.
        ctx.eax = 0x12345678;
        call(ctx, c.entry, 0x7E0FFFF0);
        // The slots pop their own arguments, so esp must return to its value before the pushes.
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(ctx.eax, c.result);
    }
    for (uint32_t nop : {0x49adbdu, 0x49adefu}) {
        uint32_t esp = ctx.esp;
        push32(ctx, 1);
        ctx.ecx = h;
        call(ctx, nop, 0x7E0FFFF0);
        EXPECT_EQ(ctx.esp, esp);
    }
}

TEST_F(NodeCore, TheConstructorsBaseUndoesTestTheConstructionMask) {
    struct Case {
        uint32_t action, bit, offset, vtable;
    };
    // Writes its vtable at +8 of the address it gets, so a call on object + 0x30 shows at object +
    // 0x38.
    register_function(0x490b40, [](CpuContext& c) {
        write32(c, c.ecx + 8, 0x4b1d54);
        return_stdcall(c, 0, c.ecx);
    });
    const Case cases[] = {{0x49977e, 4, 0x38, 0x4b1d54}, {0x499883, 2, 0x38, 0x4b1d54}, {0x499899, 1, 0x28, 0x4b1d54}};
    for (const Case& c : cases) {
        for (uint32_t mask : {0u, 7u}) {
            SCOPED_TRACE(c.action + mask);
            uint32_t object = guest_alloc(ctx, 0x48);
            put32(object + c.offset, 0x12345678);
            uint32_t frame = guest_alloc(ctx, 0x40) + 0x40;
            put32(frame - 0x14, object);
            // The frame word carries the case's own bit alone: mask 7 with bit 4 gives 4. An
            // action that tested another bit would leave the marker.
            put32(frame - 0x10, mask & c.bit);
            ctx.ebp = frame;
            uint32_t esp = ctx.esp;
            call(ctx, c.action, 0x7E0FFFF0);
            EXPECT_EQ(ctx.esp, esp);
            EXPECT_EQ(read32(ctx, object + c.offset), mask != 0 ? c.vtable : 0x12345678u);
        }
    }
}

}  // namespace
}  // namespace recomp::test
