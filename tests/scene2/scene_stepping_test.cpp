// Scene stepping: members told of a step, timed entries gathered from the bindings, ordered, trimmed, chosen and
// delivered, and a node's bindings dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "scene2/scene2_fixture.h"

namespace recomp::test {
namespace {

// Steps a scene whose nodes, handlers and members are small guest objects with host functions in
// their vtables. kNextStep asks the node of each binding in list B (scene + 0x24) to append timed
// entries to list C (scene + 0x34), puts them in order and answers the length of the next step.
// kDispatch then hands the due entries to their handlers and empties list C, so a test calls the
// two in that order. g_step holds both the answers the doubles give and the calls they saw, and is
// reset for each test.
constexpr uint32_t kBroadcast = 0x497ff1, kNextStep = 0x4980c7, kDispatch = 0x4986a7, kRemoveBindings = 0x4987f7;
constexpr uint32_t kBoundNodeVtable = 0x7E530000, kHandlerVtable = 0x7E530100, kMemberVtable = 0x7E530200;

// Guest calls take floats as raw words. Copying the bytes keeps the exact bits, unordered values
// included, which a numeric conversion would not.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
float as_float(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// The maps are keyed by guest address. A handler missing from wants answers 0, one missing from
// takes answers 1, so by default no entry shortens a step and deliveries are accepted.
struct StepLog {
    std::map<uint32_t, std::vector<float>> queue;  // binding -> the times its node queues
    std::map<uint32_t, uint32_t> wants;            // handler -> slot 2's answer
    std::map<uint32_t, uint32_t> takes;            // handler -> slot 3's answer (default 1)
    std::vector<std::pair<uint32_t, uint32_t>> delivered;  // (handler, node word)
    std::vector<uint32_t> handler_dropped;
    std::vector<std::pair<uint32_t, uint32_t>> stepped;  // (member, step bits)
    std::vector<float> remaining_seen;
} g_step;

// A bound node's slot 10 (remaining, binding, list C): its entries appended in order.
void node_queue(CpuContext& ctx) {
    uint32_t binding = arg(ctx, 1), list = arg(ctx, 2);
    g_step.remaining_seen.push_back(arg_f32(ctx, 0));
    for (float t : g_step.queue[binding]) {
        // An entry is 20 bytes: the list node's own words, then the binding at +8, the time at +12
        // and a zero word at +16.
        uint32_t node = guest_alloc(ctx, 20);
        call_thiscall_at(ctx, kToolNodeConstruct, node, 0x7E53FF00);
        write32(ctx, node + 8, binding);
        write32(ctx, node + 12, bits(t));
        write32(ctx, node + 16, 0);
        call_thiscall_at(ctx, kToolListAppend, list, 0x7E53FF00, {node});
    }
    return_stdcall_void(ctx, 3);
}
void handler_dropped(CpuContext& ctx) {
    g_step.handler_dropped.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void handler_wants(CpuContext& ctx) { return_stdcall(ctx, 0, g_step.wants[ctx.ecx]); }
void handler_takes(CpuContext& ctx) {
    g_step.delivered.emplace_back(ctx.ecx, arg(ctx, 0));
    // Looked up with find, because operator[] would insert 0 and turn the default into a refusal.
    auto it = g_step.takes.find(ctx.ecx);
    return_stdcall(ctx, 2, it == g_step.takes.end() ? 1 : it->second);
}
void member_step(CpuContext& ctx) {
    g_step.stepped.emplace_back(ctx.ecx, arg(ctx, 0));
    return_stdcall_void(ctx, 1);
}

class SceneStepping : public Scene2Test {
protected:
    SceneStepping() {
        g_step = StepLog{};
        register_function(0x7E530010, node_queue);
        register_function(0x7E530020, handler_dropped);
        register_function(0x7E530030, handler_wants);
        register_function(0x7E530040, handler_takes);
        register_function(0x7E530050, member_step);
        // Slot 10 is the eleventh word, so ten zeros come before it.
        put_words(kBoundNodeVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E530010});
        put_words(kHandlerVtable, {0, 0x7E530020, 0x7E530030, 0x7E530040});
        put_words(kMemberVtable, {0, 0, 0x7E530050});
        scene = make_scene("world");
    }
    uint32_t scene = 0;

    uint32_t object(uint32_t vtable) {
        uint32_t o = guest_alloc(ctx, 8);
        put32(o, vtable);
        return o;
    }
    uint32_t handler() { return object(kHandlerVtable); }
    uint32_t node() { return object(kBoundNodeVtable); }
    // A binding record appended to list B, whose node queues entries at the given times.
    uint32_t bind(uint32_t tag, uint32_t node, uint32_t handler, std::vector<float> times = {}) {
        // The list order of the records is the order in which their nodes are asked to queue
        // entries.
        uint32_t r = guest_alloc(ctx, 12);
        put_words(r, {tag, node, handler});
        put32(SceneTest::make_node(12, scene + 0x24) + 8, r);
        // The times are kept by record address, so the same entries are queued again on every
        // kNextStep.
        g_step.queue[r] = std::move(times);
        return r;
    }
    // List C as (binding, time).
    std::vector<std::pair<uint32_t, float>> queued() {
        std::vector<std::pair<uint32_t, float>> out;
        for (uint32_t n : nodes(scene + 0x34)) out.emplace_back(read32(ctx, n + 8), as_float(read32(ctx, n + 12)));
        return out;
    }
    static bool freed(uint32_t block) {
        const std::vector<uint32_t>& f = framework_log().freed;
        return std::find(f.begin(), f.end(), block) != f.end();
    }
    float next_step(float remaining, uint32_t keep) {
        call_thiscall(kNextStep, scene, {bits(remaining), keep});
        // The routine returns its float on the x87 stack; popping it here also keeps that stack
        // level between calls.
        return static_cast<float>(fpu_pop(ctx));
    }
};

TEST_F(SceneStepping, BroadcastTellsEveryMemberInOrder) {
    uint32_t a = object(kMemberVtable), b = object(kMemberVtable);
    put32(SceneTest::make_node(12, scene + 0x14) + 8, a);
    put32(SceneTest::make_node(12, scene + 0x14) + 8, b);
    call_thiscall(kBroadcast, scene, {bits(0.25f)});
    // The step is compared as bits, so it must arrive exactly as it was passed.
    EXPECT_EQ(g_step.stepped, (std::vector<std::pair<uint32_t, uint32_t>>{{a, bits(0.25f)}, {b, bits(0.25f)}}));
}

TEST_F(SceneStepping, EntriesAreOrderedByTimeAndEqualTimesKeepTheirOrder) {
    uint32_t h = handler(), n = node();
    // Gathered as 2, 1, 3, 2, 1, 0.5. After ordering, r2 stays before r4 at 1.0 and r1 before r3
    // at 2.0, as they were gathered.
    uint32_t r1 = bind(0, n, h, {2.0f}), r2 = bind(0, n, h, {1.0f, 3.0f}), r3 = bind(0, n, h, {2.0f}),
             r4 = bind(0, n, h, {1.0f, 0.5f});
    EXPECT_EQ(next_step(9.0f, 1), 9.0f);  // no handler wants an entry
    EXPECT_EQ(queued(), (std::vector<std::pair<uint32_t, float>>{
                            {r4, 0.5f}, {r2, 1.0f}, {r4, 1.0f}, {r1, 2.0f}, {r3, 2.0f}, {r2, 3.0f}}));
    // One call per binding, each given the full remaining time.
    EXPECT_EQ(g_step.remaining_seen, (std::vector<float>{9.0f, 9.0f, 9.0f, 9.0f}));
}

TEST_F(SceneStepping, TheFirstEntryAHandlerWantsGivesTheStep) {
    uint32_t lazy = handler(), eager = handler(), n = node();
    bind(0, n, lazy, {0.5f});
    bind(0, n, eager, {2.5f, 0.75f});
    g_step.wants[eager] = 1;
    // The entry at 0.5 comes first but its handler does not want it, so the next one, 0.75, sets
    // the step.
    EXPECT_EQ(next_step(1.0f, 1), 0.75f);
    // No entry is due at step 0, so this just empties the queue before the next gathering.
    call_thiscall(kDispatch, scene, {bits(0.0f)});
    g_step.wants[eager] = 0;
    EXPECT_EQ(next_step(1.0f, 1), 1.0f);
}

TEST_F(SceneStepping, Keep0DropsTheLeadingEntriesAtTheBoundary) {
    uint32_t h = handler(), n = node();
    g_step.wants[h] = 1;
    uint32_t r = bind(0, n, h, {0.0f, 0.5f, 0.0f});
    // With keep 1 the entry at 0.0 stays and, being wanted, gives a step of 0.
    EXPECT_EQ(next_step(1.0f, 1), 0.0f);
    EXPECT_EQ(queued().size(), 3u);
    call_thiscall(kDispatch, scene, {bits(-1.0f)});
    // Ordered, the times are 0, 0, 0.5. With keep 0 both zeros go, so the step becomes 0.5.
    EXPECT_EQ(next_step(1.0f, 0), 0.5f);
    EXPECT_EQ(queued(), (std::vector<std::pair<uint32_t, float>>{{r, 0.5f}}));
}

// Each ordered comparison with this value is false, and it is not even equal to itself.
constexpr float kUnordered = std::numeric_limits<float>::quiet_NaN();

TEST_F(SceneStepping, Keep0DropsLeadingEntriesThatCompareUnorderedWithTheBoundary) {
    uint32_t h = handler(), n = node();
    g_step.wants[h] = 1;
    uint32_t r = bind(0, n, h, {kUnordered, 0.0f, 0.5f, kUnordered});
    EXPECT_EQ(next_step(1.0f, 0), 0.5f);
    ASSERT_EQ(queued().size(), 2u) << "only the leading entries go";
    EXPECT_EQ(queued()[0], (std::pair<uint32_t, float>{r, 0.5f}));
    // The time is tested with isnan because comparing the pair would fail even for the right
    // value.
    EXPECT_TRUE(std::isnan(queued()[1].second));
    call_thiscall(kDispatch, scene, {bits(-1.0f)});

    // An unordered boundary: every leading entry compares as equal with it.
    write_f32(ctx, kStepBoundary, kUnordered);
    // The first binding still queues its four entries, so six are gathered. All of them are
    // dropped, and with none left the full remaining 1.0 is the answer.
    bind(0, n, h, {0.25f, 0.75f});
    EXPECT_EQ(next_step(1.0f, 0), 1.0f);
    EXPECT_TRUE(queued().empty());
}

TEST_F(SceneStepping, DispatchCountsAnUnorderedTimeAsDue) {
    uint32_t h1 = handler(), h2 = handler(), h3 = handler(), n = node();
    bind(0, n, h1, {0.5f});
    bind(0, n, h2, {kUnordered});
    bind(0, n, h3, {1.5f});
    next_step(2.0f, 1);
    call_thiscall(kDispatch, scene, {bits(1.0f)});
    // At step 1.0 the entry at 0.5 and the unordered one are due, the one at 1.5 is not.
    EXPECT_EQ(g_step.delivered, (std::vector<std::pair<uint32_t, uint32_t>>{{h1, n}, {h2, n}}));
    EXPECT_TRUE(queued().empty());

    // An unordered step: every entry is due.
    g_step.delivered.clear();
    // Dispatch emptied the queue but the bindings remain, so gathering again brings back the same
    // three entries.
    next_step(2.0f, 1);
    call_thiscall(kDispatch, scene, {bits(kUnordered)});
    EXPECT_EQ(g_step.delivered, (std::vector<std::pair<uint32_t, uint32_t>>{{h1, n}, {h2, n}, {h3, n}}));
}

TEST_F(SceneStepping, AnEmptyQueueGivesTheRemainingTime) {
    EXPECT_EQ(next_step(0.125f, 0), 0.125f);
    EXPECT_TRUE(queued().empty());
}

TEST_F(SceneStepping, DispatchDeliversTheDueEntriesInOrderThenClearsTheQueue) {
    uint32_t h1 = handler(), h2 = handler();
    uint32_t n1 = node(), n2 = node();
    bind(0, n1, h1, {0.5f, 1.5f});
    bind(0, n2, h2, {1.0f});
    next_step(2.0f, 1);
    call_thiscall(kDispatch, scene, {bits(1.0f)});
    // An entry exactly at the step counts as due: 0.5 and 1.0 are delivered, 1.5 is not.
    EXPECT_EQ(g_step.delivered, (std::vector<std::pair<uint32_t, uint32_t>>{{h1, n1}, {h2, n2}}));
    // The entry at 1.5 is discarded, not kept for later; its node has to queue it again at the
    // next gathering.
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(scene2_log().removed_bindings.empty());
}

TEST_F(SceneStepping, ARefusedDeliveryDropsItsBindingAndItsLaterEntriesAreNotDelivered) {
    uint32_t refuser = handler(), other = handler(), n = node();
    g_step.takes[refuser] = 0;
    // The refusal at 0.1 frees this record, so the entry at 0.3, which still points to it, must be
    // skipped, while the other handler's entry at 0.2 is delivered.
    uint32_t r = bind(7, n, refuser, {0.1f, 0.3f});
    bind(0, n, other, {0.2f});
    next_step(1.0f, 1);
    call_thiscall(kDispatch, scene, {bits(1.0f)});
    EXPECT_EQ(g_step.delivered, (std::vector<std::pair<uint32_t, uint32_t>>{{refuser, n}, {other, n}}));
    // Tag 7 shows that the refuser's record is the one removed.
    EXPECT_EQ(scene2_log().removed_bindings, (std::vector<std::array<uint32_t, 3>>{{7, n, refuser}}));
    EXPECT_TRUE(freed(r));
    EXPECT_EQ(payloads(scene + 0x24).size(), 1u);
    EXPECT_TRUE(queued().empty());
}

TEST_F(SceneStepping, RemoveBindingsDropsEveryBindingOfTheNode) {
    uint32_t h1 = handler(), h2 = handler(), h3 = handler();
    uint32_t x = node(), y = node();
    // The node's two bindings stand on either side of another node's, so the walk has to go on
    // past a removal and past a record that does not match.
    uint32_t r1 = bind(0, x, h1), r2 = bind(1, y, h2), r3 = bind(2, x, h3);
    call_thiscall(kRemoveBindings, scene, {x});
    EXPECT_EQ(g_step.handler_dropped, (std::vector<uint32_t>{h1, h3}));
    EXPECT_EQ(payloads(scene + 0x24), (std::vector<uint32_t>{r2}));
    EXPECT_TRUE(freed(r1));
    EXPECT_TRUE(freed(r3));
    EXPECT_FALSE(freed(r2));
}

}  // namespace
}  // namespace recomp::test
