// Scene members, bindings and time: counting and fetching members, the three update passes, advancing the clock
// in steps, and adding and removing bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "scene3/scene3_fixture.h"

namespace recomp::test {
namespace {

// Runs the scene's member, clock and binding routines on a guest scene whose members, handlers and
// bound nodes are fakes. Members hang in the list at scene + 0x14, bindings at + 0x24 and queued
// entries at + 0x34, while the clock is the float at + 0x0c. An advance takes entries from the
// bound nodes, steps the members and moves the clock. The fakes share g_log, through which a test
// sets their answers beforehand and reads their calls afterwards. The fixture resets g_log and
// fills the vtables before it makes the scene.
constexpr uint32_t kMemberCount = 0x49766e, kMemberAt = 0x49776c, kUpdateMembers = 0x497a0a, kAdvance = 0x497ba2,
                   kAddBinding = 0x497d1a, kRemoveBinding = 0x497e39;
// One guest word shared by all scenes: an advance does nothing while it is nonzero, and it must be
// 0 again when an advance ends.
constexpr uint32_t kGuard = 0x4f78c4;
constexpr uint32_t kMemberVtable = 0x7E540000, kInterfaceVtable = 0x7E540100, kMemberVbtable = 0x7E540200,
                   kActiveVtable = 0x7E540300, kHandlerVtable = 0x7E540400, kBoundNodeVtable = 0x7E540500;

// Holds both directions: calls, steps and dropped are written by the fakes, while not_counted,
// instances, queue_times and nested are set by a test to steer them.
struct MemberLog {
    std::vector<std::pair<unsigned, uint32_t>> calls;  // (slot, object); slot 2 of the active object as 102
    std::vector<std::pair<uint32_t, float>> steps;     // (member, step)
    std::set<uint32_t> not_counted;                    // members whose interface answers 1
    std::set<uint32_t> instances;                      // members the cast to SceneInstance accepts
    std::vector<uint32_t> dropped;                     // handlers whose slot 1 ran
    std::vector<float> queue_times;                    // what a bound node queues on every call
    int nested = 0;                                    // members that advance the scene again from a step
    uint32_t scene = 0;
} g_log;

// Each vtable slot gets its own instance, so the log can tell the three passes apart by slot
// number.
template <unsigned Slot>
void member_pass(CpuContext& ctx) {
    g_log.calls.emplace_back(Slot, ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void member_step(CpuContext& ctx) {
    g_log.steps.emplace_back(ctx.ecx, arg_f32(ctx, 0));
    // The counter drops before the nested call, so the recursion would end even if the guard let
    // the call through.
    if (g_log.nested > 0) {
        --g_log.nested;
        call_thiscall_at(ctx, kAdvance, g_log.scene, 0x7E54FF00, {f32_bits(5.0f), 1});
    }
    return_stdcall_void(ctx, 1);
}
// The call arrives at the NodeInterface, 8 bytes into the member, and not_counted holds member
// addresses.
void interface_kind(CpuContext& ctx) { return_stdcall(ctx, 0, g_log.not_counted.count(ctx.ecx - 8) ? 1 : 0); }
void active_update(CpuContext& ctx) {
    g_log.calls.emplace_back(102, ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void dynamic_cast_double(CpuContext& ctx) {
    uint32_t object = arg(ctx, 0);
    // Only this pair of type words is accepted, so a cast asked for with other types fails. The
    // added 0x100 makes a cast result differ from the member's own address, which shows that the
    // routine returns the cast pointer.
    bool ok = arg(ctx, 2) == 0x4f75b0 && arg(ctx, 3) == 0x4f7568 && g_log.instances.count(object);
    return_cdecl(ctx, ok ? object + 0x100 : 0);
}
void handler_dropped(CpuContext& ctx) {
    g_log.dropped.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void handler_wants(CpuContext& ctx) { return_stdcall(ctx, 0, 1); }
void handler_takes(CpuContext& ctx) { return_stdcall(ctx, 2, 1); }
// A bound node's slot 10 (remaining, binding, entries): queues its entries at the configured times.
void node_queue(CpuContext& ctx) {
    uint32_t binding = arg(ctx, 1), list = arg(ctx, 2);
    // The times are not used up: every call queues the same set again, so a caller that repeats
    // its steps always finds something to do.
    for (float t : g_log.queue_times) {
        uint32_t node = guest_alloc(ctx, 20);
        // The node must be constructed before it is filled and appended. Its 20 bytes hold the
        // binding at +8, the time at +12 and a zero word at +16.
        call_thiscall_at(ctx, kToolNodeConstruct, node, 0x7E54FF00);
        write32(ctx, node + 8, binding);
        write32(ctx, node + 12, f32_bits(t));
        write32(ctx, node + 16, 0);
        call_thiscall_at(ctx, kToolListAppend, list, 0x7E54FF00, {node});
    }
    return_stdcall_void(ctx, 3);
}

class SceneMembers : public Scene3Test {
protected:
    SceneMembers() {
        g_log = MemberLog{};
        register_function(0x7E540010, member_step);
        register_function(0x7E540020, member_pass<3>);
        register_function(0x7E540030, member_pass<4>);
        register_function(0x7E540040, member_pass<5>);
        register_function(0x7E540050, interface_kind);
        register_function(0x7E540060, active_update);
        register_function(0x7E540070, handler_dropped);
        register_function(0x7E540080, handler_wants);
        register_function(0x7E540090, handler_takes);
        register_function(0x7E5400a0, node_queue);
        bind_import(0x5256d4, dynamic_cast_double);
        put_words(kMemberVtable, {0, 0, 0x7E540010, 0x7E540020, 0x7E540030, 0x7E540040});
        put_words(kInterfaceVtable, {0, 0, 0, 0, 0, 0x7E540050});
        // The vbtable pointer is at member + 4 and the displacement is 4, which gives the
        // NodeInterface at + 8.
        put_words(kMemberVbtable, {0, 0, 4});
        put_words(kActiveVtable, {0, 0, 0x7E540060});
        put_words(kHandlerVtable, {0, 0x7E540070, 0x7E540080, 0x7E540090});
        put_words(kBoundNodeVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E5400a0});
        scene = make_scene("world");
        g_log.scene = scene;
    }
    uint32_t scene = 0;

    // A member in the member list: +0 its vtable, +4 its vbtable pointer, +8 its NodeInterface.
    uint32_t add_member(bool counts = true) {
        uint32_t m = guest_alloc(ctx, 16);
        put_words(m, {kMemberVtable, kMemberVbtable, kInterfaceVtable});
        if (!counts) g_log.not_counted.insert(m);
        append_payload(scene + 0x14, m);
        return m;
    }
    uint32_t object(uint32_t vtable) {
        uint32_t o = guest_alloc(ctx, 8);
        put32(o, vtable);
        return o;
    }
    void advance(float dt, uint32_t flag) { call_thiscall(kAdvance, scene, {f32_bits(dt), flag}); }
    float time() { return f32_of(read32(ctx, scene + 0x0c)); }
    // Reads each record as tag, node and handler, in list order, so one comparison covers both the
    // content and the order.
    std::vector<std::array<uint32_t, 3>> bindings() {
        std::vector<std::array<uint32_t, 3>> out;
        for (uint32_t r : payloads(scene + 0x24)) out.push_back({read32(ctx, r), read32(ctx, r + 4), read32(ctx, r + 8)});
        return out;
    }
};

TEST_F(SceneMembers, ANewSceneHasNoMemberAndMemberAtRefuses) {
    uint32_t before = read_fs32(ctx, 0);
    EXPECT_EQ(call_thiscall(kMemberCount, scene, {}), 0u);
    EXPECT_EQ(call_thiscall(kMemberAt, scene, {0}), 0u);
    EXPECT_EQ(reports(), (std::vector<std::string>{"no member 0 here"}));
    EXPECT_EQ(read_fs32(ctx, 0), before);
}

TEST_F(SceneMembers, OnlyMembersWhoseInterfaceAnswers0CountAndAreSelectable) {
    // The second member answers 1 and is passed over, so a, c and d take indexes 0, 1 and 2 and
    // the count is 3. Index 2 is in range but its cast fails, which gives 0 silently; index 3 is
    // past the end and raises the message.
    uint32_t a = add_member(), b = add_member(false), c = add_member(), d = add_member();
    g_log.instances = {a, b, c};
    EXPECT_EQ(call_thiscall(kMemberCount, scene, {}), 3u);
    struct Case {
        uint32_t index, result;
    } cases[] = {{0, a + 0x100}, {1, c + 0x100}, {2, 0}};
    for (const Case& k : cases) EXPECT_EQ(call_thiscall(kMemberAt, scene, {k.index}), k.result) << k.index;
    EXPECT_TRUE(reports().empty());  // d is no instance: 0 without a message
    EXPECT_EQ(call_thiscall(kMemberAt, scene, {3}), 0u);
    EXPECT_EQ(reports(), (std::vector<std::string>{"no member 3 here"}));
    (void)b;
    (void)d;
}

TEST_F(SceneMembers, UpdateRunsThreePassesWithTheActiveObjectBetweenTheFirstAndSecond) {
    uint32_t a = add_member(), b = add_member(false);
    std::vector<std::pair<unsigned, uint32_t>> passes{{3, a}, {3, b}, {4, a}, {4, b}, {5, a}, {5, b}};
    call_thiscall(kUpdateMembers, scene, {});
    EXPECT_EQ(g_log.calls, passes);

    g_log.calls.clear();
    uint32_t active = object(kActiveVtable);
    put32(scene + 0x10, active);
    call_thiscall(kUpdateMembers, scene, {});
    // Two members make two calls in the first pass, so the active object's call belongs at
    // position 2.
    passes.insert(passes.begin() + 2, {102, active});
    EXPECT_EQ(g_log.calls, passes);
}

TEST_F(SceneMembers, AdvanceWithOneMemberAndNoBindingTakesOneStepOfDt) {
    uint32_t m = add_member();
    advance(0.75f, 0);
    EXPECT_EQ(g_log.steps, (std::vector<std::pair<uint32_t, float>>{{m, 0.75f}}));
    EXPECT_EQ(time(), 0.75f);
    advance(0.5f, 0);
    // 0.75, 0.5 and their sum are exact in binary floating point, so comparing for equality holds.
    EXPECT_EQ(time(), 1.25f);
    EXPECT_EQ(read32(ctx, kGuard), 0u);
}

TEST_F(SceneMembers, AdvanceNotAboveTheThresholdTellsAStepOf0AndKeepsTheTime) {
    uint32_t m = add_member();
    uint32_t n = object(kBoundNodeVtable), h = object(kHandlerVtable);
    call_thiscall(kAddBinding, scene, {0, n, h});
    g_log.queue_times = {0.0f};
    // The member hears of a step of 0 with either flag; the entry queued at 0 must not cause a
    // second one.
    for (uint32_t flag : {0u, 1u}) {
        g_log.steps.clear();
        advance(0.0f, flag);
        EXPECT_EQ(g_log.steps, (std::vector<std::pair<uint32_t, float>>{{m, 0.0f}})) << flag;
        EXPECT_EQ(time(), 0.0f);
    }
    EXPECT_TRUE(nodes(scene + 0x34).empty());  // flag 1 gathered an entry at 0 and delivered it
}

TEST_F(SceneMembers, ANestedAdvanceDoesNothing) {
    uint32_t m = add_member();
    g_log.nested = 1;
    advance(1.0f, 0);
    // The step inside the advance asks for 5.0 more. Had that taken effect, there would be a
    // second step and the clock would pass 1.0.
    EXPECT_EQ(g_log.steps, (std::vector<std::pair<uint32_t, float>>{{m, 1.0f}}));
    EXPECT_EQ(time(), 1.0f);

    put32(kGuard, 1);  // another scene is advancing
    advance(1.0f, 0);
    // Still the one step from before: with the guard set, the members are not even told a step of
    // 0.
    EXPECT_EQ(g_log.steps.size(), 1u);
    EXPECT_EQ(time(), 1.0f);
}

TEST_F(SceneMembers, StepsThatDoNotReduceTheRemainingTimeEndTheAdvance) {
    uint32_t m = add_member();
    uint32_t n = object(kBoundNodeVtable), h = object(kHandlerVtable);
    call_thiscall(kAddBinding, scene, {0, n, h});
    g_log.queue_times = {-0.5f};  // every step wanted at -0.5: the remaining time would only grow
    advance(1.0f, 0);
    // A step of -0.5 turns the remaining 1.0 into 1.5, which is no progress, so the advance ends
    // after one step. That step still counts, which puts the clock at -0.5, and the guard is
    // released on this way out too.
    EXPECT_EQ(g_log.steps, (std::vector<std::pair<uint32_t, float>>{{m, -0.5f}}));
    EXPECT_EQ(time(), -0.5f);
    EXPECT_EQ(read32(ctx, kGuard), 0u);
}

TEST_F(SceneMembers, BindingsAreAddedInOrderAndRemovedWhenAllThreeWordsMatch) {
    uint32_t h1 = object(kHandlerVtable), h2 = object(kHandlerVtable), n = object(kBoundNodeVtable);
    call_thiscall(kAddBinding, scene, {1, n, h1});
    call_thiscall(kAddBinding, scene, {0, n, h2});
    call_thiscall(kAddBinding, scene, {1, n, h1});
    EXPECT_EQ(bindings(), (std::vector<std::array<uint32_t, 3>>{{1, n, h1}, {0, n, h2}, {1, n, h1}}));
    // The addresses are taken before the removal, because afterwards the records can no longer be
    // reached through the list.
    std::vector<uint32_t> records = payloads(scene + 0x24);

    // One call removes both equal records, the first and the third, and leaves the one between
    // them. The shared handler is dropped once for each record, so h1 appears twice.
    call_thiscall(kRemoveBinding, scene, {1, n, h1});
    EXPECT_EQ(bindings(), (std::vector<std::array<uint32_t, 3>>{{0, n, h2}}));
    EXPECT_EQ(g_log.dropped, (std::vector<uint32_t>{h1, h1}));
    const std::vector<uint32_t>& freed = framework_log().freed;
    EXPECT_NE(std::find(freed.begin(), freed.end(), records[0]), freed.end());
    EXPECT_NE(std::find(freed.begin(), freed.end(), records[2]), freed.end());
    EXPECT_TRUE(reports().empty());
}

TEST_F(SceneMembers, RemovingABindingWithAnotherTagRefuses) {
    uint32_t h = object(kHandlerVtable), n = object(kBoundNodeVtable);
    call_thiscall(kAddBinding, scene, {0, n, h});
    uint32_t before = read_fs32(ctx, 0);
    // Node and handler match and only the tag differs, so a comparison that skipped the tag would
    // remove the binding. The refusal raises the message and leaves the record and its handler
    // alone.
    call_thiscall(kRemoveBinding, scene, {1, n, h});
    EXPECT_EQ(reports(), (std::vector<std::string>{"no such binding"}));
    EXPECT_EQ(bindings(), (std::vector<std::array<uint32_t, 3>>{{0, n, h}}));
    EXPECT_TRUE(g_log.dropped.empty());
    EXPECT_EQ(read_fs32(ctx, 0), before);
}

TEST_F(SceneMembers, AFailedAllocationInAddBindingAddsNothing) {
    uint32_t h = object(kHandlerVtable), n = object(kBoundNodeVtable);
    uint32_t before = read_fs32(ctx, 0);
    framework_log().refuse_size = 12;  // the record and the list node are both 12 bytes
    call_thiscall(kAddBinding, scene, {0, n, h});
    EXPECT_TRUE(bindings().empty());
    // The exception chain must be as it was before the call, also when an allocation fails part of
    // the way through.
    EXPECT_EQ(read_fs32(ctx, 0), before);
}

}  // namespace
}  // namespace recomp::test
