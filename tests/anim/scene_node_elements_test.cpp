// The scene node's operations over all its elements: find, the two percentages, start and stop, the resolve
// loop, and the small getters.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

// Builds a scene node and its elements in guest memory, with element vtables that lead to host
// functions, and runs the node's operations over its element list. Those doubles find their
// element in g_world by the this pointer, answer from its settings and log what was asked, so a
// test can check both the results and the exact order of calls. The fixture must set up the
// vtables and the list before add() links elements in.
constexpr uint32_t kFind = 0x49c1ec, kResolvedPercent = 0x49c30e, kStatePercent = 0x49c45d,
                   kGetPosition = 0x49c5ac, kIsStarted = 0x49c5e0, kStart = 0x49c5fc, kStop = 0x49c6e6,
                   kResolve = 0x49c7c7, kIgnore = 0x49c913;
constexpr uint32_t kNodeVtable = 0x7E440000, kElementVtable = 0x7E440040, kSecondVtable = 0x7E440080,
                   kElementVbtable = 0x7E4400C0, kDoubles = 0x7E440100;
constexpr uint32_t kSecondBase = 0x0c;  // p + 4 + the vbtable's third word

// Tests fill this by position, as in {0, 0, 7} for a match of 7, so the order of the fields
// matters.
struct Element {
    uint32_t resolved = 0, in_state = 0, match = 0;
    uint32_t needs = 0;  // another element that must be resolved before this one resolves
    bool resolvable = true;
};
struct ElementWorld {
    std::map<uint32_t, Element> elements;
    std::vector<std::tuple<char, uint32_t, uint32_t>> calls;  // what, element, argument
} g_world;

void is_resolved(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.elements[ctx.ecx].resolved); }
void state_test(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.elements[ctx.ecx].in_state); }
// Success is recorded in resolved, which is_resolved reports afterwards, so a later pass skips the
// element and one that needs it can succeed.
void try_resolve(CpuContext& ctx) {
    Element& e = g_world.elements[ctx.ecx];
    g_world.calls.emplace_back('r', ctx.ecx, 0);
    bool ready = e.resolvable && (e.needs == 0 || g_world.elements[e.needs].resolved != 0);
    if (ready) e.resolved = 1;
    return_stdcall(ctx, 0, ready ? 1 : 0);
}
void start(CpuContext& ctx) {
    g_world.calls.emplace_back('s', ctx.ecx, 0);
    return_stdcall(ctx, 0, 0);
}
// Takes one argument word, so the return pops one; the doubles without arguments pop none. A wrong
// count would leave the guest stack shifted for the caller.
void stop(CpuContext& ctx) {
    g_world.calls.emplace_back('t', ctx.ecx, arg(ctx, 0));
    return_stdcall(ctx, 1, 0);
}
void matches(CpuContext& ctx) {
    // This call arrives on the element's second base, so the offset is taken off to get back to
    // the address used as the key in g_world.
    uint32_t element = ctx.ecx - kSecondBase;
    g_world.calls.emplace_back('m', element, arg(ctx, 0));
    return_stdcall(ctx, 1, g_world.elements[element].match == arg(ctx, 0) ? 1 : 0);
}

class SceneNodeElements : public AnimTest {
protected:
    SceneNodeElements() {
        // The world is a global and outlives a test, so elements and calls left by the previous
        // one are dropped here.
        g_world = ElementWorld{};
        GuestFn doubles[] = {is_resolved, state_test, try_resolve, start, stop, matches};
        for (uint32_t i = 0; i < std::size(doubles); ++i) register_function(kDoubles + 0x10 * i, doubles[i]);
        auto d = [](uint32_t i) { return kDoubles + 0x10 * i; };
        put_words(kNodeVtable, {0, 0, 0x49bd67});  // slot 2: the element count
        // The position in this list is the vtable slot: is_resolved in 1, state_test in 2,
        // try_resolve in 6, start in 8, stop in 9.
        put_words(kElementVtable, {0, d(0), d(1), 0, 0, 0, d(2), 0, d(3), d(4)});
        put_words(kSecondVtable, {0, 0, 0, d(5)});
        put_words(kElementVbtable, {0, 0, 8});
        node = guest_alloc(ctx, 0x50);
        put32(node, kNodeVtable);
        // Filled with a pattern that is neither 0 nor 1, so the start flag read later must have
        // been written by the routine.
        put32(node + 0x2c, 0xCDCDCDCD);
        call_thiscall(0x110014d3, node + 0x34, {});
    }
    // Links the element at the end of the current node's list, with its pointer at offset 8 of the
    // list node. The order of the add() calls is therefore the order in which the operations
    // visit.
    uint32_t add(Element e = {}) {
        uint32_t p = guest_alloc(ctx, 0x10);
        put32(p, kElementVtable);
        put32(p + 4, kElementVbtable);
        put32(p + kSecondBase, kSecondVtable);
        g_world.elements[p] = e;
        uint32_t n = make_node(12, node + 0x34);
        put32(n + 8, p);
        return p;
    }
    // Tests compare this count before and after a call, which shows how many list walks ended and
    // that their iterators were destroyed.
    size_t iterators_ended() const { return scene_log().iterators_destroyed.size(); }
    uint32_t node = 0;
};

TEST_F(SceneNodeElements, PercentagesCountTheElementsInTheirState) {
    struct Case {
        std::vector<uint32_t> flags;
        uint32_t percent;
    };
    // The percentage is cut, not rounded: 2 of 3 gives 66. An empty node counts as 100, so the
    // division by a zero count must be avoided.
    const Case cases[] = {{{1, 0, 0}, 33}, {{1, 1, 0}, 66}, {{1, 1, 1}, 100}, {{0, 0, 0}, 0}, {{}, 100}};
    for (uint32_t which : {kResolvedPercent, kStatePercent}) {
        for (const Case& c : cases) {
            // Each case gets a node of its own, since add() appends to the member node and earlier
            // elements would change the count.
            node = guest_alloc(ctx, 0x50);
            put32(node, kNodeVtable);
            call_thiscall(0x110014d3, node + 0x34, {});
            for (uint32_t f : c.flags) {
                // Just the flag under test is set, so a routine asking the wrong virtual function
                // would see zeros and miss the expected percentage.
                Element e;
                (which == kResolvedPercent ? e.resolved : e.in_state) = f;
                add(e);
            }
            size_t ended = iterators_ended();
            EXPECT_EQ(call_thiscall(which, node, {}), c.percent) << std::hex << which << std::dec << " " << c.flags.size();
            EXPECT_EQ(iterators_ended(), ended + 1);
        }
    }
}

TEST_F(SceneNodeElements, FindGivesTheFirstMatchInListOrder) {
    uint32_t a = add({0, 0, 5}), b = add({0, 0, 7});
    add({0, 0, 7});
    EXPECT_EQ(call_thiscall(kFind, node, {7}), b);
    // Two queries for three elements: the search stops at the first match, so the second element
    // with 7 is never asked.
    EXPECT_EQ(g_world.calls, (std::vector<std::tuple<char, uint32_t, uint32_t>>{{'m', a, 7}, {'m', b, 7}}));
    EXPECT_EQ(call_thiscall(kFind, node, {5}), a);
    EXPECT_EQ(call_thiscall(kFind, node, {9}), 0u);
    uint32_t empty = guest_alloc(ctx, 0x50);
    call_thiscall(0x110014d3, empty + 0x34, {});
    EXPECT_EQ(call_thiscall(kFind, empty, {5}), 0u);
}

TEST_F(SceneNodeElements, StartAndStopReachEveryElementAndSetTheFlag) {
    uint32_t a = add(), b = add();
    EXPECT_EQ(call_thiscall(kStart, node, {}), 1u);
    EXPECT_EQ(read32(ctx, node + 0x2c), 1u);
    EXPECT_EQ(call_thiscall(kIsStarted, node, {}), 1u);
    call_thiscall(kStop, node, {});
    EXPECT_EQ(read32(ctx, node + 0x2c), 0u);
    EXPECT_EQ(call_thiscall(kIsStarted, node, {}), 0u);
    // Both operations go through the list in the same order, and stop passes 0 to the elements.
    EXPECT_EQ(g_world.calls, (std::vector<std::tuple<char, uint32_t, uint32_t>>{
                                 {'s', a, 0}, {'s', b, 0}, {'t', a, 0}, {'t', b, 0}}));
}

TEST_F(SceneNodeElements, StartAndStopOfAnEmptyNodeStillSetTheFlag) {
    EXPECT_EQ(call_thiscall(kStart, node, {}), 1u);
    EXPECT_EQ(read32(ctx, node + 0x2c), 1u);
    call_thiscall(kStop, node, {});
    EXPECT_EQ(read32(ctx, node + 0x2c), 0u);
    EXPECT_TRUE(g_world.calls.empty());
}

TEST_F(SceneNodeElements, ResolveRetriesWhileAPassMakesProgress) {
    // A needs B, which follows it: pass 1 fails A and resolves B, pass 2 resolves A and fails nothing.
    uint32_t a = add();
    uint32_t b = add();
    g_world.elements[a].needs = b;
    add({1});  // resolved already: never tried
    size_t ended = iterators_ended();
    call_thiscall(kResolve, node, {});
    EXPECT_EQ(g_world.calls, (std::vector<std::tuple<char, uint32_t, uint32_t>>{
                                 {'r', a, 0}, {'r', b, 0}, {'r', a, 0}}));
    EXPECT_EQ(g_world.elements[a].resolved, 1u);
    EXPECT_EQ(iterators_ended(), ended + 2);  // one iterator per pass
}

TEST_F(SceneNodeElements, ResolveStopsAfterAPassWithoutProgress) {
    uint32_t a = add({0, 0, 0, 0, false}), b = add({0, 0, 0, 0, false});
    call_thiscall(kResolve, node, {});
    // Each element is tried once. Neither resolved, so another pass could change nothing and the
    // loop ends; without that stop it would run forever.
    EXPECT_EQ(g_world.calls, (std::vector<std::tuple<char, uint32_t, uint32_t>>{{'r', a, 0}, {'r', b, 0}}));
}

TEST_F(SceneNodeElements, ResolveOfNothingLeftRunsOnePass) {
    add({1});
    size_t ended = iterators_ended();
    call_thiscall(kResolve, node, {});
    EXPECT_TRUE(g_world.calls.empty());
    // Even with nothing to try, one pass is made and its iterator ended. The empty list below adds
    // exactly one more.
    EXPECT_EQ(iterators_ended(), ended + 1);
    uint32_t empty = guest_alloc(ctx, 0x50);
    call_thiscall(0x110014d3, empty + 0x34, {});
    call_thiscall(kResolve, empty, {});
    EXPECT_EQ(iterators_ended(), ended + 2);
}

TEST_F(SceneNodeElements, PositionIsCopiedWordForWord) {
    // The second word is a NaN and the third is -0.0. They are checked as words because a NaN
    // never compares equal to itself as a float.
    put_words(node + 0x44, {0x3f800000, 0xFFC00001, 0x80000000});
    uint32_t out = guest_alloc(ctx, 12);
    EXPECT_EQ(call_thiscall(kGetPosition, node, {out}), out);
    EXPECT_EQ(read32(ctx, out), 0x3f800000u);
    EXPECT_EQ(read32(ctx, out + 4), 0xFFC00001u);
    EXPECT_EQ(read32(ctx, out + 8), 0x80000000u);
    call_thiscall(kIgnore, node, {123});
    EXPECT_EQ(read32(ctx, node + 0x44), 0x3f800000u);
}

}  // namespace
}  // namespace recomp::test
