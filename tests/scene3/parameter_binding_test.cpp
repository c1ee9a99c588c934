// A parameter bound to a controller: the controller's hold, resolving along the path, connecting and leaving the
// channel, unbinding, and the parameter's clear_children.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cpu/failure.h"
#include "host/mod/guest_string.h"
#include "scene3/scene3_fixture.h"

namespace recomp::test {
namespace {

// Drives a parameter's binding routines in guest memory against a fake scene tree made of
// registered host functions. A test describes its nodes as host-side data, binds a controller that
// names a node, a channel and an optional path, and then resolves, connects, disconnects or
// unbinds. The guest routines reach the fakes through hand-built vtables, and the fakes look up
// their answers in the global g_bind and log calls there. The fixture's constructor resets g_bind,
// so nodes are added only after it has run. Results are checked in the parameter's own words and
// in the order of the logged calls.
constexpr uint32_t kBind = 0x49ae07, kResolve = 0x49afec, kConnect = 0x49b287, kDisconnect = 0x49b308,
                   kUnbind = 0x49b220, kSourceWord = 0x49afc8, kIsResolved = 0x49af58, kTarget = 0x49afac;
constexpr uint32_t kParameterVtable = 0x7E580000, kScopeVtable = 0x7E580100, kFinderVtable = 0x7E580200,
                   kInterfaceBVtable = 0x7E580300, kInterfaceVtable = 0x7E580400, kNodeVbtable = 0x7E580500,
                   kInterfaceBVbtable = 0x7E580600;
constexpr uint32_t kNotFound = 0x7ABC0001;  // the scene2 data's not-found index

struct TreeNode {
    std::string name;
    std::map<std::string, uint32_t> channels;  // channel name -> index
    std::map<std::string, uint32_t> keys;      // step key -> child index
    std::map<uint32_t, uint32_t> children;     // child index -> node object
};
// Shared by the fakes and the tests, since a registered function gets nothing but the CPU context.
// The nodes map is keyed by interface address because that is what index_of and child_at receive
// in ecx.
struct BindingLog {
    std::map<uint32_t, TreeNode> nodes;        // interface B -> its node
    std::map<std::string, uint32_t> by_name;   // what the finder knows
    std::vector<std::string> calls;
    uint32_t finder = 0;
    // Returned by register_channel; setting it to 0 makes the target refuse a connection.
    uint32_t register_answer = 1;
    std::vector<uint32_t> deleted;             // controllers deleted through their ObjectBase
} g_bind;

std::string text_at(CpuContext& ctx, uint32_t string) { return read_guest_cstr(ctx, read32(ctx, string + 4)); }

// The log entry marks the start of a walk, so counting "finder" entries tells whether a resolve
// searched again or used its stored target.
void scope_finder(CpuContext& ctx) {
    g_bind.calls.push_back("finder");
    return_stdcall(ctx, 0, g_bind.finder);
}
void finder_find(CpuContext& ctx) {
    auto it = g_bind.by_name.find(text_at(ctx, arg(ctx, 0)));
    return_stdcall(ctx, 1, it == g_bind.by_name.end() ? 0 : it->second);
}
// One lookup serves both channel names and step keys. If a node had the same text in both maps the
// key would win, as it is looked up last. On the "arm" node of the path test, "k1" gives 7 and an
// unknown text gives kNotFound.
void index_of(CpuContext& ctx) {
    const TreeNode& n = g_bind.nodes[ctx.ecx];
    std::string key = text_at(ctx, arg(ctx, 0));
    uint32_t r = kNotFound;
    if (auto c = n.channels.find(key); c != n.channels.end()) r = c->second;
    if (auto k = n.keys.find(key); k != n.keys.end()) r = k->second;
    return_stdcall(ctx, 1, r);
}
void register_channel(CpuContext& ctx) {
    g_bind.calls.push_back("register " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 2, g_bind.register_answer);
}
void unregister_channel(CpuContext& ctx) {
    g_bind.calls.push_back("unregister " + std::to_string(arg(ctx, 0)));
    return_stdcall_void(ctx, 1);
}
// Answers with the child's object address, not its interface, and with 0 when no child has that
// index.
void child_at(CpuContext& ctx) {
    const TreeNode& n = g_bind.nodes[ctx.ecx];
    auto it = n.children.find(arg(ctx, 0));
    return_stdcall(ctx, 1, it == n.children.end() ? 0 : it->second);
}
void has_name(CpuContext& ctx) {
    // This slot is entered with the NodeInterface at object + 0x18, while nodes is keyed by object
    // + 0x0c, hence the step back of 0xc.
    uint32_t iface_b = ctx.ecx - 0xc;
    return_stdcall(ctx, 1, g_bind.nodes[iface_b].name == text_at(ctx, arg(ctx, 0)) ? 1 : 0);
}
void controller_deleted(CpuContext& ctx) {
    // The call arrives at the sub-object 0x58 bytes into the controller; subtracting it logs the
    // address that controller() returned, which tests can compare directly.
    g_bind.deleted.push_back(ctx.ecx - 0x58);
    return_stdcall(ctx, 1, ctx.ecx - 0x58);
}
void node_clear_children(CpuContext& ctx) {
    g_bind.calls.push_back("children " + std::to_string(ctx.ecx));
    return_stdcall_void(ctx, 0);
}

class ParameterBinding : public Scene3Test {
protected:
    ParameterBinding() {
        g_bind = BindingLog{};
        register_function(0x7E580010, scope_finder);
        register_function(0x7E580020, finder_find);
        register_function(0x7E580030, index_of);
        register_function(0x7E580040, register_channel);
        register_function(0x7E580050, unregister_channel);
        register_function(0x7E580060, child_at);
        register_function(0x7E580070, has_name);
        register_function(0x7E580080, controller_deleted);
        register_function(0x499d78, node_clear_children);
        // Resolve and disconnect are the real guest routines here, so a virtual call through slot
        // 1 or slot 9 runs the same code that the tests enter by address.
        put_words(kParameterVtable, {0, kResolve, 0x49af74, 0, 0, 0, 0, 0, 0, kDisconnect});
        put_words(kScopeVtable, {0, 0x7E580010});
        put_words(kFinderVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0x7E580020});
        put_words(kInterfaceBVtable, {0x7E580030, 0x7E580040, 0x7E580050, 0x7E580060});
        put_words(kInterfaceVtable, {0, 0, 0, 0x7E580070});
        // The displacement counts from the vbtable pointer, which node() puts at +4: 4 + 8 = 0x0c.
        put_words(kNodeVbtable, {0, 0, 0, 8});      // NodeInterfaceB at object + 0x0c
        // Its pointer is the second word of NodeInterfaceB, at object + 0x10, so 0x10 + 8 = 0x18.
        put_words(kInterfaceBVbtable, {0, 0, 8});   // its NodeInterface at object + 0x18
        put_words(0x4b3490, {0, 0x54});
        put_words(0x4b349c, {0x7E580080});
        put_words(0x4b3484, {0x7E0F1000, 0, 0x7E0F0100});
        g_bind.finder = guest_alloc(ctx, 4);
        put32(g_bind.finder, kFinderVtable);
        scope = guest_alloc(ctx, 4);
        put32(scope, kScopeVtable);
        parameter = guest_alloc(ctx, 0x68);
        put32(parameter, kParameterVtable);
        // The parameter starts with no channel, the same value that unbinding leaves in this word.
        put32(parameter + 0x40, kNotFound);
    }
    uint32_t scope = 0, parameter = 0;

    // A node object: +4 its vbtable, +0x0c its NodeInterfaceB, +0x18 its NodeInterface.
    uint32_t node(TreeNode info) {
        uint32_t o = guest_alloc(ctx, 0x20);
        put32(o + 4, kNodeVbtable);
        put_words(o + 0x0c, {kInterfaceBVtable, kInterfaceBVbtable});
        put32(o + 0x18, kInterfaceVtable);
        g_bind.nodes[o + 0x0c] = std::move(info);
        return o;
    }
    static uint32_t iface_b(uint32_t o) { return o + 0x0c; }
    uint32_t controller(const std::string& node_name, const std::string& channel,
                        std::vector<std::pair<std::string, std::string>> path = {}) {
        // Both names are assigned after the guest constructor has run. The path entries are
        // appended in the given order, which is the order in which they are followed.
        uint32_t c = guest_alloc(ctx, 0x5c);
        call_thiscall(0x49b35e, c, {1});
        call_thiscall(0x110013a2, c + 0x34, {make_string(node_name)});
        call_thiscall(0x110013a2, c + 0x3c, {make_string(channel)});
        for (auto& [first, second] : path) {
            // The 24 bytes are 8 for the list node's head and two 8-byte strings, at +8 and +0x10.
            // The node is filled first and appended afterwards.
            uint32_t n = SceneTest::make_node(24, 0);
            construct_string(n + 8, first);
            construct_string(n + 0x10, second);
            call_thiscall(kToolListAppend, c + 0x44, {n});
        }
        put32(c + 8, 1);  // the test's own reference
        return c;
    }
    void bind(uint32_t c) {
        // The bind consumes this extra reference. A first bind goes from 1 to 2 here, and ends at
        // 2 because the parameter then holds its own. Without the increment the count would end
        // one too low.
        put32(c + 8, read32(ctx, c + 8) + 1);  // the caller's copy for the by-value argument
        EXPECT_EQ(call_thiscall(kBind, parameter, {c, scope}), 1u);
    }
    uint32_t resolve() { return call_thiscall(kResolve, parameter, {}); }
};

TEST_F(ParameterBinding, AnEmptyPathResolvesToAChannelOfTheNamedNodeAndOnlyOnce) {
    uint32_t arm = node({"arm", {{"angle", 4}}, {}, {}});
    g_bind.by_name["arm"] = arm;
    bind(controller("arm", "angle"));
    EXPECT_EQ(resolve(), 1u);
    EXPECT_EQ(call_thiscall(kTarget, parameter, {}), iface_b(arm));
    EXPECT_EQ(read32(ctx, parameter + 0x40), 4u);
    EXPECT_EQ(call_thiscall(kIsResolved, parameter, {}), 1u);
    EXPECT_EQ(resolve(), 1u);
    EXPECT_EQ(g_bind.calls, (std::vector<std::string>{"finder"}));  // the second resolve does no walk
}

TEST_F(ParameterBinding, ThePathIsFollowedByKeyAndName) {
    // Nodes are built from the leaf up, because a parent's children map needs the child's address.
    uint32_t hand = node({"hand", {{"grip", 2}}, {{"k3", 9}}, {}});
    // The step from elbow to hand uses index 0 to show that 0 is a valid child index; only
    // kNotFound means that a key is unknown.
    uint32_t elbow = node({"elbow", {}, {{"k2", 0}}, {{0, hand}}});
    uint32_t arm = node({"arm", {}, {{"k1", 7}}, {{7, elbow}}});
    g_bind.by_name["arm"] = arm;
    struct Case {
        std::vector<std::pair<std::string, std::string>> path;
        uint32_t result, target;
    };
    // In the first case "k1" gives index 7 on arm, whose child is named elbow; "k2" gives 0 on
    // elbow, whose child is hand; "grip" on hand is channel 2. In the last case "k3" gives 9, but
    // hand has no child 9.
    const Case cases[] = {
        {{{"k1", "elbow"}, {"k2", "hand"}}, 1, iface_b(hand)},
        {{{"k1", "elbow"}, {"unknown", "x"}, {"k2", "hand"}}, 1, iface_b(hand)},  // an unknown key is skipped
        {{{"k1", "wrist"}, {"k2", "hand"}}, 0, 0},                                 // a child of another name
        {{{"k1", "elbow"}, {"k2", "hand"}, {"k3", "x"}}, 0, 0},                    // no child at that index
    };
    for (const Case& c : cases) {
        // A target left from the case before would let resolve answer without a walk, so the words
        // are cleared by hand.
        put32(parameter + 0x2c, 0);
        put32(parameter + 0x3c, 0);
        bind(controller("arm", "grip", c.path));
        EXPECT_EQ(resolve(), c.result);
        EXPECT_EQ(read32(ctx, parameter + 0x3c), c.target);
        // The channel word is not cleared by hand: it is 2 after the second case, so the third
        // passes only if the guest code itself puts kNotFound back.
        EXPECT_EQ(read32(ctx, parameter + 0x40), c.result ? 2u : kNotFound);
    }
    // No node of the name, and a channel the node does not know.
    bind(controller("leg", "grip"));
    EXPECT_EQ(resolve(), 0u);
    bind(controller("arm", "nothing"));
    EXPECT_EQ(resolve(), 0u);
}

TEST_F(ParameterBinding, RebindingTheSameControllerKeepsItsCountBalanced) {
    uint32_t c = controller("arm", "angle");
    bind(c);
    EXPECT_EQ(read32(ctx, c + 8), 2u);  // the test's and the parameter's
    // The count goes from 2 to 3 for the argument and must return to 2, so the parameter neither
    // gains a second hold nor loses its own.
    bind(c);
    EXPECT_EQ(read32(ctx, c + 8), 2u);
    EXPECT_TRUE(g_bind.deleted.empty());

    uint32_t other = controller("arm", "angle");
    put32(c + 8, 1);  // the test lets its own go: the parameter's hold is the last
    bind(other);
    EXPECT_EQ(g_bind.deleted, (std::vector<uint32_t>{c}));
    EXPECT_EQ(read32(ctx, parameter + 0x34), other);
}

TEST_F(ParameterBinding, ConnectingRegistersOnceAndDisconnectingWithKeepDoesNotTellTheTarget) {
    uint32_t arm = node({"arm", {{"angle", 4}}, {}, {}});
    g_bind.by_name["arm"] = arm;
    uint32_t c = controller("arm", "angle");
    // This is the controller's word at +0x30, which kSourceWord reads; the parameter's word at the
    // same offset is its connected mark.
    put32(c + 0x30, 0x5150);
    bind(c);
    EXPECT_EQ(call_thiscall(kSourceWord, parameter, {}), 0x5150u);
    EXPECT_EQ(call_thiscall(kConnect, parameter, {}), 1u);
    EXPECT_EQ(call_thiscall(kConnect, parameter, {}), 1u);
    // With argument 1 the connected mark is cleared but the target gets no unregister call. The
    // next connect therefore registers a second time, and the unbind after it accounts for the
    // single "unregister 4".
    call_thiscall(kDisconnect, parameter, {1});
    EXPECT_EQ(read32(ctx, parameter + 0x30), 0u);
    EXPECT_EQ(call_thiscall(kConnect, parameter, {}), 1u);
    call_thiscall(kUnbind, parameter, {});
    EXPECT_EQ(read32(ctx, parameter + 0x2c), 0u);
    EXPECT_EQ(read32(ctx, parameter + 0x3c), 0u);
    EXPECT_EQ(read32(ctx, parameter + 0x40), kNotFound);
    EXPECT_EQ(g_bind.calls, (std::vector<std::string>{"finder", "register 4", "register 4", "unregister 4"}));

    g_bind.register_answer = 0;
    EXPECT_EQ(call_thiscall(kConnect, parameter, {}), 0u);
    // After a refusal the mark must stay 0, or leaving the channel later would unregister
    // something that was never registered.
    EXPECT_EQ(read32(ctx, parameter + 0x30), 0u);
}

TEST_F(ParameterBinding, ResolvingWithNoControllerBoundStops) {
    EXPECT_THROW(resolve(), RuntimeFailure);
    EXPECT_THROW(call_thiscall(kSourceWord, parameter, {}), RuntimeFailure);
}

TEST_F(ParameterBinding, ClearingChildrenLeavesTheChannelFirst) {
    uint32_t arm = node({"arm", {{"angle", 4}}, {}, {}});
    g_bind.by_name["arm"] = arm;
    bind(controller("arm", "angle"));
    call_thiscall(kConnect, parameter, {});
    g_bind.calls.clear();
    // Each thunk is entered at parameter + 0x50, and the node routine must receive parameter +
    // 0x38, which is 0x18 lower.
    for (uint32_t thunk : {0x493fa0u, 0x4941d0u, 0x4943a0u, 0x494570u, 0x494e50u}) {
        SCOPED_TRACE(thunk);
        // Marks the parameter connected without a new connect, since the previous pass left it
        // disconnected. The stored target and channel 4 still stand, so each pass can unregister.
        put32(parameter + 0x30, 1);
        g_bind.calls.clear();
        call_thiscall(thunk, parameter + 0x50, {});
        EXPECT_EQ(g_bind.calls,
                  (std::vector<std::string>{"unregister 4", "children " + std::to_string(parameter + 0x38)}));
        EXPECT_EQ(read32(ctx, parameter + 0x30), 0u);
    }
}

}  // namespace
}  // namespace recomp::test
