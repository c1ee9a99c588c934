// Hierarchy and HierarchyNode: bodies read and written, and the linking of the nodes into a tree by name.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kObjfwInit = 0x485900, kHierarchyConstruct = 0x48453d, kHierarchyRead = 0x48471d,
                   kHierarchyWrite = 0x4849c0, kHierarchyDelete = 0x485520, kHierarchyFactory = 0x487d40,
                   kNodeConstruct = 0x484033, kNodeRead = 0x48432c, kNodeWrite = 0x48448e, kNodeDelete = 0x4853d0;
const std::string kRoot = "<root>";  // the fixture's root marker

struct NodeEntry {
    std::string name, parent;
    // Element i is first + i, so the 16 values of a matrix differ and a misplaced one shows: with
    // 0.5, element 6 is 6.5.
    float first = 0;  // matrix element (0,0); the others follow from it
};

class Hierarchies : public FrameworkTest {
protected:
    Hierarchies() {
        // The start comes first, because it sets up the class list that the test class joins and
        // the descriptor that the name HierarchyNode refers to.
        call_cdecl(kObjfwInit, {});
        register_test_class("Plain", false);
    }
    // A node body is a version word, two length-prefixed texts and 16 floats. For "arm" below
    // "body" that makes 2 + 7 + 8 + 64 = 81 bytes.
    static void node_body(Bytes& b, const NodeEntry& n) {
        put_u16(b, 0);
        put_text_bytes(b, n.name);
        put_text_bytes(b, n.parent);
        for (int i = 0; i < 16; ++i) put_f32(b, n.first + float(i));
    }
    static Bytes version1(const std::vector<NodeEntry>& nodes) {
        Bytes b;
        put_u16(b, 1);
        put_u32(b, static_cast<uint32_t>(nodes.size()));
        // Version 1 names the class once ahead of the bodies, and not at all when there are none:
        // an empty hierarchy is just 6 bytes.
        if (!nodes.empty()) put_text_bytes(b, "HierarchyNode");
        for (const NodeEntry& n : nodes) node_body(b, n);
        return b;
    }
    uint32_t new_hierarchy() {
        uint32_t h = guest_alloc(ctx, 0x18);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // be used in a function that returns one.
        EXPECT_EQ(call_thiscall(kHierarchyConstruct, h, {}), h);
        return h;
    }
    uint32_t read_hierarchy(const Bytes& body, uint32_t expected_result = 1) {
        feed(body);
        uint32_t h = new_hierarchy();
        EXPECT_EQ(call_thiscall(kHierarchyRead, h, {stream}), expected_result);
        return h;
    }
    std::vector<std::string> names(uint32_t list) {
        std::vector<std::string> out;
        for (uint32_t node : payloads(list)) out.push_back(string_text(node + 4));
        return out;
    }
    uint32_t node_named(uint32_t h, const std::string& name) {
        for (uint32_t node : payloads(h + 8))
            if (string_text(node + 4) == name) return node;
        return 0;
    }
    // Blocks of 0x6c bytes given back: deleted nodes.
    size_t nodes_deleted() {
        // Looks at the first word a block had when it was freed. A destroyed node ends with the
        // ObjectBase vtable there, but so does a destroyed hierarchy, which therefore counts as
        // well when it is freed.
        const std::vector<uint32_t>& words = framework_log().freed_words;
        return static_cast<size_t>(std::count(words.begin(), words.end(), 0x4b181cu));
    }
};

TEST_F(Hierarchies, ANewNodeHasEmptyNamesTheIdentityAndNoLinks) {
    uint32_t node = guest_alloc(ctx, 0x6c);
    EXPECT_EQ(call_thiscall(kNodeConstruct, node, {}), node);
    EXPECT_EQ(read32(ctx, node), 0x4b1834u);
    EXPECT_EQ(string_text(node + 4), "");
    EXPECT_EQ(string_text(node + 0xc), "");
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix.
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read_f32(ctx, node + 0x14 + 4 * i), i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(read32(ctx, node + 0x54), 0u);
    EXPECT_EQ(read32(ctx, node + 0x58), 0u);
    // The child list is a member at offset 0x5c, recognised by its vtable; its 16 bytes run to the
    // node's end at 0x6c.
    EXPECT_EQ(read32(ctx, node + 0x5c), 0x4b184cu);
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

TEST_F(Hierarchies, ANodeRefusesAnyVersionButZeroAndStaysAsBuilt) {
    uint32_t node = guest_alloc(ctx, 0x6c);
    call_thiscall(kNodeConstruct, node, {});
    Bytes b;
    put_u16(b, 1);
    put_text_bytes(b, "x");
    feed(b);
    EXPECT_EQ(call_thiscall(kNodeRead, node, {stream}), 0u);
    // Just the version word was consumed: the refusal comes before the name is read, so the
    // members keep their constructed values.
    EXPECT_EQ(test_stream().position, 2u);
    EXPECT_EQ(string_text(node + 4), "");
    EXPECT_EQ(read_f32(ctx, node + 0x14), 1.0f);
}

TEST_F(Hierarchies, ANodeWrittenReadsBackTheSame) {
    Bytes b;
    node_body(b, {"arm", "body", 0.5f});
    feed(b);
    uint32_t node = guest_alloc(ctx, 0x6c);
    call_thiscall(kNodeConstruct, node, {});
    ASSERT_EQ(call_thiscall(kNodeRead, node, {stream}), 1u);
    EXPECT_EQ(string_text(node + 4), "arm");
    EXPECT_EQ(string_text(node + 0xc), "body");
    EXPECT_EQ(read_f32(ctx, node + 0x14 + 4 * 6), 6.5f);
    EXPECT_EQ(call_thiscall(kNodeWrite, node, {stream}), 1u);
    // The comparison is byte for byte, so it also fixes the version word and the length prefixes
    // that the writer must produce.
    EXPECT_EQ(written(), b);
}

// Counts ToolList::take_all: linking takes the read nodes once, then once per pass.
int g_take_all = 0;
void counting_take_all(CpuContext& ctx) {
    ++g_take_all;
    // Passes the call on to the library's routine, so the linking behaves as usual while it is
    // counted.
    call_indirect(ctx, 0x110013ca);
}

TEST_F(Hierarchies, NodesAreLinkedBelowTheirParentsWhateverTheFileOrder) {
    struct Case {
        std::vector<NodeEntry> file;
        int passes;
    };
    const Case cases[] = {
        {{{"C", "B"}, {"B", "A"}, {"A", kRoot}}, 3},
        {{{"A", kRoot}, {"B", "A"}, {"C", "B"}}, 1},  // a node placed earlier in a pass is seen by later ones
    };
    bind_import(0x525794, counting_take_all);
    for (const Case& c : cases) {
        g_take_all = 0;
        uint32_t h = read_hierarchy(version1(c.file));
        EXPECT_EQ(names(h + 8), (std::vector<std::string>{"A", "B", "C"}));
        // The first take collects the nodes that were read and is no pass, hence the subtraction.
        EXPECT_EQ(g_take_all - 1, c.passes);
    }
}

TEST_F(Hierarchies, ALinkedNodeKnowsItsParentAndItsChildren) {
    uint32_t h = read_hierarchy(version1({{"C", "B"}, {"B", "A"}, {"A", kRoot}}));
    uint32_t a = node_named(h, "A"), b = node_named(h, "B"), c = node_named(h, "C");
    // The word at h + 4 is the root and the list at h + 8 holds the placed nodes, while offset
    // 0x58 of a node is its parent, null for the root.
    EXPECT_EQ(read32(ctx, h + 4), a);
    EXPECT_EQ(payloads(a + 0x5c), (std::vector<uint32_t>{b}));
    EXPECT_EQ(payloads(b + 0x5c), (std::vector<uint32_t>{c}));
    EXPECT_EQ(payloads(c + 0x5c), (std::vector<uint32_t>{}));
    EXPECT_EQ(read32(ctx, a + 0x58), 0u);
    EXPECT_EQ(read32(ctx, b + 0x58), a);
    EXPECT_EQ(read32(ctx, c + 0x58), b);
    // Linking moves the nodes that were read into the tree; it neither copies nor drops one here.
    EXPECT_EQ(nodes_deleted(), 0u);
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

TEST_F(Hierarchies, ANodeGoesBelowTheFirstPlacedNodeOfItsParentsName) {
    uint32_t h = read_hierarchy(version1({{"R", kRoot}, {"B", "R", 1}, {"B", "R", 2}, {"C", "B"}}));
    EXPECT_EQ(names(h + 8), (std::vector<std::string>{"R", "B", "B", "C"}));
    std::vector<uint32_t> nodes = payloads(h + 8);
    // Both nodes named B are placed below R before C is looked at. C goes to the first match in
    // placement order, and the second B stays without children.
    EXPECT_EQ(payloads(nodes[1] + 0x5c), (std::vector<uint32_t>{nodes[3]}));
    EXPECT_EQ(payloads(nodes[2] + 0x5c), (std::vector<uint32_t>{}));
}

TEST_F(Hierarchies, ASecondRootIsReportedOnceAndDeletedWithWhatHangsBelowIt) {
    // A becomes the root, so X is refused as a second one. Y names X, which is never placed, and
    // is deleted too, without a report of its own: two deletions, one report.
    uint32_t h = read_hierarchy(version1({{"A", kRoot}, {"X", kRoot}, {"Y", "X"}, {"B", "A"}}));
    EXPECT_EQ(names(h + 8), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(framework_log().report_texts, (std::vector<std::string>{"a second root"}));
    EXPECT_EQ(nodes_deleted(), 2u);
}

TEST_F(Hierarchies, NodesWithoutAPlacedParentAreDeletedSilently) {
    struct Case {
        std::vector<NodeEntry> nodes;
        std::vector<std::string> kept;
        size_t deleted;
    };
    const Case cases[] = {
        {{{"A", "B"}, {"B", "A"}, {"R", kRoot}}, {"R"}, 2},         // a cycle beside the root
        {{{"A", "B"}, {"C", "A"}}, {}, 2},                          // no root at all
        {{{"R", kRoot}, {"A", "missing"}, {"B", "R"}}, {"R", "B"}, 1},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        // The log runs on from case to case, so the deletions of the previous case have to be
        // cleared before they are counted again. The reports are deliberately not cleared: none
        // may appear in any case.
        framework_log().freed.clear();
        framework_log().freed_words.clear();
        uint32_t h = read_hierarchy(version1(c.nodes));
        EXPECT_EQ(names(h + 8), c.kept);
        EXPECT_EQ(nodes_deleted(), c.deleted);
        EXPECT_TRUE(framework_log().report_texts.empty());
        if (c.kept.empty()) {
            EXPECT_EQ(read32(ctx, h + 4), 0u);
        }
    }
}

TEST_F(Hierarchies, WriteThenReadGivesTheSameNodesAndMatrices) {
    uint32_t h = read_hierarchy(version1({{"B", "A", 10}, {"A", kRoot, 20}, {"C", "A", 30}}));
    EXPECT_EQ(call_thiscall(kHierarchyWrite, h, {stream}), 1u);
    // Version 1, the count, the class name once, and the bodies in placement order: B waited a pass for A.
    Bytes expected = version1({{"A", kRoot, 20}, {"C", "A", 30}, {"B", "A", 10}});
    EXPECT_EQ(written(), expected);

    feed(written());
    // The factory is a thiscall on the Hierarchy descriptor. It allocates the object, reads the
    // body into it and returns it, or null when the read fails.
    uint32_t copy = call_thiscall(kHierarchyFactory, 0x524210, {stream});
    ASSERT_NE(copy, 0u);
    // The file now lists A before its children, so one pass places all three and the order stays
    // as written.
    EXPECT_EQ(names(copy + 8), (std::vector<std::string>{"A", "C", "B"}));
    std::vector<uint32_t> before = payloads(h + 8), after = payloads(copy + 8);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(string_text(after[i] + 0xc), string_text(before[i] + 0xc));
        // Compares the 64 bytes of the matrix rather than floats, so a change in any bit would
        // show.
        EXPECT_EQ(get_bytes(after[i] + 0x14, 64), get_bytes(before[i] + 0x14, 64));
    }
}

TEST_F(Hierarchies, Version0ReadsEachNodeWithItsClassName) {
    Bytes b;
    put_u16(b, 0);
    put_u32(b, 2);
    // Here the class name stands before each body, not once for all, so the two versions differ in
    // more than the version word.
    for (const NodeEntry& n : {NodeEntry{"B", "A"}, NodeEntry{"A", kRoot}}) {
        put_text_bytes(b, "HierarchyNode");
        node_body(b, n);
    }
    uint32_t h = read_hierarchy(b);
    EXPECT_EQ(names(h + 8), (std::vector<std::string>{"A", "B"}));
}

TEST_F(Hierarchies, AnObjectThatIsNoNodeStopsTheReadBeforeLinking) {
    Bytes b;
    put_u16(b, 0);
    put_u32(b, 3);
    for (const NodeEntry& n : {NodeEntry{"B", "A"}, NodeEntry{"A", kRoot}}) {
        put_text_bytes(b, "HierarchyNode");
        node_body(b, n);
    }
    // The third entry has a registered class that is not a node. Its 4-byte body is there for the
    // class's own create routine to read.
    put_text_bytes(b, "Plain");
    put_u32(b, 0);
    uint32_t h = read_hierarchy(b, 0);
    // The two nodes read before the failure stay in the list and still belong to the hierarchy,
    // which has to delete them.
    EXPECT_EQ(names(h + 8), (std::vector<std::string>{"B", "A"}));  // in file order: not linked
    EXPECT_EQ(read32(ctx, h + 4), 0u);
    // The factory deletes such a hierarchy, and with it the nodes it holds.
    feed(b);
    framework_log().freed.clear();
        framework_log().freed_words.clear();
    EXPECT_EQ(call_thiscall(kHierarchyFactory, 0x524210, {stream}), 0u);
    EXPECT_EQ(nodes_deleted(), 3u);  // the two nodes and the hierarchy, each ending as an ObjectBase
}

TEST_F(Hierarchies, UnknownVersionsAndHugeCountsAreRefused) {
    struct Case {
        Bytes body;
        size_t read;
    };
    // The class name follows the count so that a reader which went on past a bad count would move
    // the position beyond 6.
    auto huge = [](uint16_t version, uint32_t count) {
        Bytes b;
        put_u16(b, version);
        put_u32(b, count);
        put_text_bytes(b, "HierarchyNode");
        return b;
    };
    // Version 2 is refused after its 2 bytes, a bad count after 2 + 4 = 6. The count 1025 is the
    // first above the limit, and 0xFFFFFFFF guards against a signed or overflowing comparison.
    const Case cases[] = {{{2, 0, 9, 9}, 2},   {huge(1, 0xFFFFFFFFu), 6}, {huge(1, 1025), 6},
                          {huge(0, 0xFFFFFFFFu), 6}, {huge(0, 1025), 6}};
    for (const Case& c : cases) {
        uint32_t h = read_hierarchy(c.body, 0);
        EXPECT_EQ(test_stream().position, c.read);
        EXPECT_TRUE(payloads(h + 8).empty());
    }
}

TEST_F(Hierarchies, TheMostNodesABodyMayAnnounceAreStillRead) {
    Bytes b;
    put_u16(b, 1);
    put_u32(b, 1024);
    put_text_bytes(b, "HierarchyNode");  // and no bodies: each node reads as version 0 with empty names
    // Drops the allocations made so far, so that the count of 0x6c-byte blocks below covers this
    // read alone.
    framework_log().allocated.clear();
    uint32_t h = read_hierarchy(b, 1);
    EXPECT_EQ(std::count(framework_log().allocated.begin(), framework_log().allocated.end(), 0x6cu), 1024);
    EXPECT_TRUE(payloads(h + 8).empty());  // no root: every node deleted
    EXPECT_EQ(nodes_deleted(), 1024u);
}

TEST_F(Hierarchies, ANodesDeleteFreesItsChildListButNotItsChildren) {
    uint32_t h = read_hierarchy(version1({{"A", kRoot}, {"B", "A"}}));
    uint32_t a = node_named(h, "A"), b = node_named(h, "B");
    // The first link node of A's child list, a 12-byte list entry and not the child itself.
    uint32_t child_node = read32(ctx, a + 0x5c + 8);
    framework_log().freed.clear();
        framework_log().freed_words.clear();
    EXPECT_EQ(call_thiscall(kNodeDelete, a, {0}), a);
    // With flags 0 the node's own memory is kept, so the one block given back is the link node.
    EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{child_node}));
    EXPECT_EQ(read32(ctx, a), 0x4b181cu);
    EXPECT_EQ(read32(ctx, b), 0x4b1834u);
}

TEST_F(Hierarchies, DeletingAHierarchyDeletesEveryNodeRootFirst) {
    uint32_t h = read_hierarchy(version1({{"B", "A"}, {"A", kRoot}}));
    std::vector<uint32_t> nodes = payloads(h + 8);
    framework_log().freed.clear();
        framework_log().freed_words.clear();
    EXPECT_EQ(call_thiscall(kHierarchyDelete, h, {1}), h);
    std::vector<uint32_t> deleted;
    // Texts and link nodes are freed in between, so the log is filtered down to the two tree
    // nodes. A was placed first and must go first.
    for (uint32_t p : framework_log().freed)
        if (p == nodes[0] || p == nodes[1]) deleted.push_back(p);
    EXPECT_EQ(deleted, nodes);
    // The hierarchy's own block comes last, since its members are still needed while the nodes are
    // being deleted.
    EXPECT_EQ(framework_log().freed.back(), h);
}

}  // namespace
}  // namespace recomp::test
