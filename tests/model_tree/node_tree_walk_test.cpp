// The node tree walk: a model tree built in the shape of the group's hierarchy, pre-order, each node bound and
// attached before its children; the first failure ends the walk; a cyclic or too deep hierarchy ends with 0.
#include <gtest/gtest.h>

#include "support/game_fixture_model_tree.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
namespace recomp::test {
namespace {

// Runs the walk against logged doubles: a test builds a hierarchy, queues the tree nodes the
// container will hand out, makes the call, then compares the logged make, bind, attach, failed and
// give_back entries. Queued nodes are used in the order the walk asks for them, so the queue has
// to follow the visiting order. kVisit takes a group and starts below the part's own tree root,
// while kWalk takes the parent and one hierarchy node directly.
constexpr uint32_t kVisit = 0x49ed2c, kWalk = 0x49fccf, kGetScale = 0x49fc6a;
constexpr uint32_t kMaxDepth = 256;

class NodeTreeWalk : public ModelTreeTest {
protected:
    NodeTreeWalk() {
        put_model_tree_data();
        part = make_part();
        root = tree_double();
        // The topmost node built is bound and attached under the tree node held here, so it has to
        // be set before visit runs.
        put32(part + 0x98, root);
    }
    ModelTreeLog& log() { return model_tree_log(); }
    // The group handed by value: the caller's count, which the callee releases.
    uint32_t visit(uint32_t g) {
        put32(g + 8, read32(ctx, g + 8) + 1);
        return call_thiscall(kVisit, part, {g});
    }
    // A tree double queued to be made next.
    uint32_t next_node() {
        uint32_t t = tree_double();
        log().made.push_back(t);
        return t;
    }
    std::vector<TreeCall> attaches() { return log().of("tree_attach"); }
    uint32_t part = 0, root = 0;
};

TEST_F(NodeTreeWalk, NothingToBuildStillResetsTheScaleAndTheMarks) {
    for (bool hierarchy : {false, true}) {  // no hierarchy; a hierarchy without a root
        // Nonzero values in both words beforehand, so that the zeros read below can only come from
        // the call.
        put32(part + 0x74, 5);
        put32(part + 0x78, 6);
        uint32_t g = group(0, hierarchy);
        EXPECT_EQ(visit(g), 1u);
        EXPECT_EQ(read32(ctx, part + 0x74), 0u);
        EXPECT_EQ(read32(ctx, part + 0x78), 0u);
        uint32_t out = guest_alloc(ctx, 12);
        call_thiscall(kGetScale, part + 8, {out});
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_f32(ctx, out + 4 * i), 1.0f);
        // The count is back at 100: the one that visit added was released, even though nothing was
        // built.
        EXPECT_EQ(read32(ctx, g + 8), 100u);
        EXPECT_TRUE(log().calls.empty());
    }
}

TEST_F(NodeTreeWalk, TheTreeIsBuiltPreOrderEachNodeBoundAndAttachedBeforeItsChildren) {
    uint32_t sa = counted(), sb = counted(), sc = counted(), sd = counted();
    // Children are passed in when their parent is made, so the hierarchy is put together from the
    // leaves up: d before b, and a last.
    uint32_t d = hierarchy_node(sd), b = hierarchy_node(sb, {d}), c = hierarchy_node(sc),
             a = hierarchy_node(sa, {b, c});
    // Queued in visiting order a, b, d, c: d is b's child and so comes before b's sibling c.
    uint32_t na = next_node(), nb = next_node(), nd = next_node(), nc = next_node();
    EXPECT_EQ(visit(group(a)), 1u);
    // The bind arguments are the node's counted object, the tree node above it, the part and the
    // hierarchy node. For d the parent is nb, and for c it is na again.
    EXPECT_EQ(log().of("tree_bind"), (std::vector<TreeCall>{{"tree_bind", na, {sa, root, part, a}},
                                                             {"tree_bind", nb, {sb, na, part, b}},
                                                             {"tree_bind", nd, {sd, nb, part, d}},
                                                             {"tree_bind", nc, {sc, na, part, c}}}));
    EXPECT_EQ(attaches(), (std::vector<TreeCall>{{"tree_attach", root, {na}},
                                                  {"tree_attach", na, {nb}},
                                                  {"tree_attach", nb, {nd}},
                                                  {"tree_attach", na, {nc}}}));
    EXPECT_EQ(log().of("make").front(), (TreeCall{"make", log().container, {sa, part + kPartInterface}}));
    EXPECT_TRUE(log().of("failed").empty());
    for (uint32_t s : {sa, sb, sc, sd}) EXPECT_EQ(read32(ctx, s + 8), 100u);  // every copy came back
}

TEST_F(NodeTreeWalk, AnUnboundNodeEndsTheWalkAfterWhatWasBuilt) {
    // A (children B, C), C unbound and with a child of its own, and a later sibling D.
    uint32_t e = hierarchy_node(counted()), c = hierarchy_node(0, {e}), b = hierarchy_node(counted()),
             d = hierarchy_node(counted()), a = hierarchy_node(counted(), {b, c, d});
    // Only A and B get a node. The third one queued stays unused, so C's failure is not for want
    // of a node.
    uint32_t na = next_node(), nb = next_node();
    next_node();
    EXPECT_EQ(visit(group(a)), 0u);
    EXPECT_EQ(attaches(), (std::vector<TreeCall>{{"tree_attach", root, {na}}, {"tree_attach", na, {nb}}}));
    // Two makes, for A and B: the container is not even asked for C, and neither E below it nor D
    // after it is reached.
    EXPECT_EQ(log().of("make").size(), 2u);
    EXPECT_EQ(log().of("failed"), (std::vector<TreeCall>{{"failed", part + kPartInterface, {}}}));
    // Nodes already attached stay in the tree after the failure; none is handed back.
    EXPECT_TRUE(log().of("give_back").empty());
}

TEST_F(NodeTreeWalk, ARefusedBindGivesThatNodeBackWithZero) {
    uint32_t b = hierarchy_node(counted()), a = hierarchy_node(counted(), {b});
    uint32_t na = next_node(), nb = next_node();
    // b's node is made but its bind answers 0. Binding comes before attaching, so nb never enters
    // the tree and goes back to the container instead.
    log().bind_result[nb] = 0;
    EXPECT_EQ(visit(group(a)), 0u);
    EXPECT_EQ(attaches(), (std::vector<TreeCall>{{"tree_attach", root, {na}}}));
    // The container gets the address 0x10 into the node, not its start, with 0 as the second
    // argument.
    EXPECT_EQ(log().of("give_back"), (std::vector<TreeCall>{{"give_back", log().container, {nb + 0x10, 0}}}));
    EXPECT_EQ(log().of("failed").size(), 1u);
}

TEST_F(NodeTreeWalk, NothingMadeOrNoTreeNodeMadeFails) {
    uint32_t a = hierarchy_node(counted());
    EXPECT_EQ(visit(group(a)), 0u);  // the container makes nothing
    log().made.push_back(attached_object());  // something that is no tree node
    EXPECT_EQ(visit(group(a)), 0u);
    // Both cases fail before any bind, and each visit reports its failure once, which gives two.
    EXPECT_TRUE(log().of("tree_bind").empty());
    EXPECT_EQ(log().of("failed").size(), 2u);
}

TEST_F(NodeTreeWalk, TheWalkAloneAnswersForOneSubtree) {
    uint32_t s = counted();
    uint32_t h = hierarchy_node(s);
    uint32_t parent = tree_double(), n = next_node();
    EXPECT_EQ(call_thiscall(kWalk, part, {parent, h}), 1u);
    // The new node hangs from the parent passed in, not from the root stored in the part.
    EXPECT_EQ(attaches(), (std::vector<TreeCall>{{"tree_attach", parent, {n}}}));
    EXPECT_EQ(call_thiscall(kWalk, part, {parent, hierarchy_node(0)}), 0u);
    EXPECT_EQ(read32(ctx, s + 8), 100u);
}

TEST_F(NodeTreeWalk, AHierarchyDeeperThanTheBoundEndsWithZero) {
    // The last depth allowed and the first one refused: 256 nested nodes give 1, 257 give 0.
    for (uint32_t depth : {kMaxDepth, kMaxDepth + 1}) {
        log().calls.clear();
        uint32_t h = hierarchy_node(counted());
        // Each round wraps the chain in a new parent, so h ends as the topmost of depth nodes.
        for (uint32_t level = 1; level < depth; ++level) h = hierarchy_node(counted(), {h});
        for (uint32_t i = 0; i < depth; ++i) next_node();
        EXPECT_EQ(visit(group(h)), depth <= kMaxDepth ? 1u : 0u) << depth;
        // At 257 the first 256 levels are attached before the walk stops; they are not taken back.
        EXPECT_EQ(attaches().size(), std::min(depth, kMaxDepth)) << depth;
        log().made.clear();
    }
}

TEST_F(NodeTreeWalk, ACyclicHierarchyEndsWithZero) {
    uint32_t a = hierarchy_node(counted());
    // b has to exist with a as its child before a can be given b, so the link that closes the
    // cycle is added by hand below.
    uint32_t b = hierarchy_node(counted(), {a});
    // a's children list gets b: a -> b -> a -> ...
    uint32_t node = guest_alloc(ctx, 12);
    call_thiscall(0x110011d1, node, {});
    // The list node carries its hierarchy node at +8; the next call puts it into the children list
    // at a + 0x5c.
    put32(node + 8, b);
    call_thiscall(0x110011ae, a + 0x5c, {node});
    // More nodes than the bound allows, so that the depth ends the walk and not an empty queue.
    for (uint32_t i = 0; i < kMaxDepth + 8; ++i) next_node();
    EXPECT_EQ(visit(group(a)), 0u);
    EXPECT_EQ(attaches().size(), kMaxDepth);
    // One report, although the failure passes back up through 256 levels.
    EXPECT_EQ(log().of("failed").size(), 1u);
}

}  // namespace
}  // namespace recomp::test
