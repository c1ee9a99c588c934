// What a NodeKind0 part does for its model tree: placement, the update pass, visibility and the draw, the
// search, the sum over the attached objects, the scale offered through the query, and the release.
#include <gtest/gtest.h>

#include <bit>

#include "support/game_fixture_model_tree.h"
#include "support/game_fixture_scene.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
namespace recomp::test {
namespace {

// Calls the operations of a NodeKind0 part, and of the bare NodeKind0 from make_kind0, through the
// addresses that expect a sub-object pointer, so each call adds the matching transform, interface
// or object offset. The tree root at +0x98 is mostly a double, and the calls it receives are
// compared in order with those of the attached objects and the container. The word at +0x74 links
// detach and update: a detach sets it, and the next update spends it on one more pass over the
// tree. Most tests clear the log after their set-up, so that only the operation's own calls are
// compared.
constexpr uint32_t kSetMatrixEntry = 0x4a5750, kKind0SetMatrix = 0x494b80, kUpdateEntry = 0x4a5760,
                   kKind0Update = 0x494b90, kVisibility = 0x49fa68, kVisibilityEntry = 0x4a5770,
                   kKind0Draw = 0x494ba0, kSumEntry = 0x4a56e0, kKind0Sum = 0x494b10, kQueryEntry = 0x4a5630,
                   kKind0Query = 0x494a40, kReleaseEntry = 0x4a5650, kKind0Release = 0x494a80,
                   kFindNode = 0x49f7cb, kGetMatrix = 0x4a5740, kKind0GetMatrix = 0x494b70;
constexpr uint32_t kAttach = 0x49efa6, kDetach = 0x49f228;
constexpr uint32_t kScaleNop = 0x49fc17, kScaleWord = 0x49fc2d, kSetScaleWord = 0x49fc49, kGetScale = 0x49fc6a,
                   kSetScale = 0x49fc9e;

class NodeKind0Operations : public ModelTreeTest {
protected:
    NodeKind0Operations() {
        put_model_tree_data();
        part = make_part();
        root = tree_double();
        // Placement, update, visibility, search and draw all reach the tree through this word;
        // tests put 0 here to take the tree away.
        put32(part + 0x98, root);
        // Starts with no change pending, since a nonzero word would make the first update run the
        // tree even with nothing attached.
        put32(part + 0x74, 0);
        source = counted();
    }
    ModelTreeLog& log() { return model_tree_log(); }
    // Parent 0 binds the object to the root of the part given. The count is raised for the
    // reference that the callee releases.
    uint32_t attach(uint32_t on, uint32_t object) {
        log().made.push_back(object);
        put32(source + 8, read32(ctx, source + 8) + 1);
        return call_thiscall(kAttach, on, {source, 0, 0});
    }
    // Sixteen rising values, 1.5 to 16.5 for a first of 1.5, so that a misplaced element shows up
    // in the comparison.
    uint32_t matrix(float first) {
        uint32_t m = guest_alloc(ctx, 64);
        for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, m + 4 * i, first + float(i));
        return m;
    }
    std::vector<uint32_t> words(uint32_t at) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < 16; ++i) out.push_back(read32(ctx, at + 4 * i));
        return out;
    }
    // The scale interface starts 8 bytes into the part. The getter writes three floats to the
    // buffer it is given and answers that buffer's address.
    std::vector<float> scale_of(uint32_t p) {
        uint32_t out = guest_alloc(ctx, 12);
        EXPECT_EQ(call_thiscall(kGetScale, p + 8, {out}), out);
        return {read_f32(ctx, out), read_f32(ctx, out + 4), read_f32(ctx, out + 8)};
    }
    uint32_t part = 0, root = 0, source = 0;
};

TEST_F(NodeKind0Operations, SetMatrixPlacesTheRootThenKeepsTheMatrix) {
    uint32_t kind0 = make_kind0(), kind0_root = tree_double();
    put32(kind0 + 0x98, kind0_root);
    struct Case {
        uint32_t entry, self, object, get_entry, tree;
    };
    // The same behaviour through two sets of entry points, each with its own transform offset; the
    // matrix is kept at +0x34 in both.
    const Case cases[] = {{kSetMatrixEntry, part + kPartTransform, part, kGetMatrix, root},
                          {kKind0SetMatrix, kind0 + kKind0Transform, kind0, kKind0GetMatrix, kind0_root}};
    float first = 1.5f;
    for (const Case& c : cases) {
        uint32_t m = matrix(first);
        log().calls.clear();
        call_thiscall(c.entry, c.self, {m});
        EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"tree_set_matrix", c.tree, words(m)}}));
        uint32_t out = guest_alloc(ctx, 64);
        // Read back through the getter as well as from memory, so setter and getter must agree on
        // the place.
        call_thiscall(c.get_entry, c.self, {out});
        EXPECT_EQ(words(out), words(m));
        EXPECT_EQ(words(c.object + 0x34), words(m));
        // Moves the second matrix to 101.5 and up, away from the values of the first.
        first += 100;
    }
}

TEST_F(NodeKind0Operations, AnUpdateWithNothingAttachedAndNothingDetachedCallsNothing) {
    // Both conditions for an update fail here, an empty list and a zero change word, so not even
    // the root is called.
    call_thiscall(kUpdateEntry, part + kPartTransform, {7});
    EXPECT_TRUE(log().calls.empty());
}

TEST_F(NodeKind0Operations, TheAttachedObjectsAdvanceBeforeTheTree) {
    uint32_t a = attached_object(), b = attached_object();
    attach(part, a);
    attach(part, b);
    log().calls.clear();
    call_thiscall(kUpdateEntry, part + kPartTransform, {0x1234});
    // The update argument reaches every receiver unchanged. The objects come first, in attach
    // order, so the tree is updated after they have advanced.
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{
                               {"advance", a, {0x1234}}, {"advance", b, {0x1234}}, {"tree_update", root, {0x1234}}}));
}

TEST_F(NodeKind0Operations, AfterTheLastDetachOneTreeUpdateThenNone) {
    uint32_t kind0 = make_kind0(), kind0_root = tree_double();
    put32(kind0 + 0x98, kind0_root);
    put32(kind0 + 0x74, 0);
    uint32_t a = attached_object();
    attach(kind0, a);
    call_thiscall(kDetach, kind0, {a});
    // The list is empty again, so this word alone lets the next update through.
    EXPECT_EQ(read32(ctx, kind0 + 0x74), 1u);
    log().calls.clear();
    call_thiscall(kKind0Update, kind0 + kKind0Transform, {3});
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"tree_update", kind0_root, {3}}}));
    // The update clears the word, which is why the same call a second time does nothing.
    EXPECT_EQ(read32(ctx, kind0 + 0x74), 0u);
    log().calls.clear();
    call_thiscall(kKind0Update, kind0 + kKind0Transform, {3});
    EXPECT_TRUE(log().calls.empty());
}

TEST_F(NodeKind0Operations, WithoutATreeRootTheTreeIsLeftAlone) {
    put32(part + 0x98, 0);
    uint32_t a = attached_object();
    attach(part, a);
    uint32_t m = matrix(2.0f);
    log().calls.clear();
    call_thiscall(kSetMatrixEntry, part + kPartTransform, {m});
    EXPECT_EQ(words(part + 0x34), words(m));  // the part still keeps its placement
    call_thiscall(kUpdateEntry, part + kPartTransform, {5});
    // Without a root, visibility and search answer 0 and do not follow the null pointer.
    EXPECT_EQ(call_thiscall(kVisibility, part + kPartTransform, {}), 0u);
    EXPECT_EQ(call_thiscall(kFindNode, part, {9}), 0u);
    uint32_t kind0 = make_kind0();
    put32(kind0 + 0x98, 0);
    call_thiscall(kKind0Draw, kind0 + kKind0Transform, {});
    // Only the attached object advanced, and the draw asked its question; nothing reached a tree or the engine.
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"advance", a, {5}},
                                                   {"second_query", kind0 + kKind0Object, {kSecondQueryName}}}));
    EXPECT_EQ(read32(ctx, part + 0x74), 0u);
}

TEST_F(NodeKind0Operations, VisibilityAndFindReachTheTree) {
    // Arbitrary answers set on the double, to show that the tree's result comes back unaltered.
    log().visibility_answer = 0x77;
    EXPECT_EQ(call_thiscall(kVisibilityEntry, part + kPartTransform, {}), 0x77u);
    log().find_answer = 0x4444;
    EXPECT_EQ(call_thiscall(kFindNode, part, {9}), 0x4444u);
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"tree_visibility", root, {}}, {"tree_find", root, {9}}}));
}

TEST_F(NodeKind0Operations, TheDrawHandsTheRootModelNodesRecordToTheEngineUnlessTheNodeAnswers) {
    uint32_t kind0 = make_kind0();
    // A real model node is needed here, because the draw passes on the record inside it, which a
    // tree double does not have.
    uint32_t model_root = model_node("root");
    put32(kind0 + 0x98, model_root);
    put32(model_root - kModelTree + 0xd8, 0x8fffffff);  // no model: the visibility pass leaves the engine alone
    // Closes the children ring on itself: the sentinel at +0xb4 gets itself as next at +0xb8, so
    // the visibility pass finds no child.
    put32(model_root - kModelTree + 0xb8, model_root - kModelTree + 0xb4);
    call_thiscall(kKind0Draw, kind0 + kKind0Transform, {});
    EXPECT_EQ(log().of("draw"), (std::vector<TreeCall>{{"draw", 0, {model_root - kModelTree + kModelRecord}}}));
    log().calls.clear();
    // A nonzero answer to the second query suppresses the engine's draw.
    log().second_query = 1;
    call_thiscall(kKind0Draw, kind0 + kKind0Transform, {});
    EXPECT_TRUE(log().of("draw").empty());
    // A root that is no model node is not drawn.
    log().second_query = 0;
    put32(kind0 + 0x98, root);
    log().calls.clear();
    call_thiscall(kKind0Draw, kind0 + kKind0Transform, {});
    // The visibility pass still runs and the query is still asked; just the draw is left out.
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"tree_visibility", root, {}},
                                                   {"second_query", kind0 + kKind0Object, {kSecondQueryName}}}));
}

TEST_F(NodeKind0Operations, TheSumAddsEveryAttachedObjectsAnswerModulo32Bits) {
    // With nothing attached the sum is 0.
    EXPECT_EQ(call_thiscall(kSumEntry, part + kPartInterface, {1, 2, 3}), 0u);
    uint32_t a = attached_object(), b = attached_object();
    attach(part, a);
    attach(part, b);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, and keeping the low 32 bits leaves 0x10.
    log().sum = {{a, 0xFFFFFFF0u}, {b, 0x20}};
    log().calls.clear();
    EXPECT_EQ(call_thiscall(kSumEntry, part + kPartInterface, {1, 2, 3}), 0x10u);
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"sum", a, {1, 2, 3}}, {"sum", b, {1, 2, 3}}}));
    uint32_t kind0 = make_kind0();
    EXPECT_EQ(call_thiscall(kKind0Sum, kind0 + kKind0Interface, {1, 2, 3}), 0u);
}

TEST_F(NodeKind0Operations, TheQueryOffersTheScaleUnderTheProvidersNameOnly) {
    // The answer is the address 8 bytes into the part, the same one that scale_of and the scale
    // routines take as this.
    EXPECT_EQ(call_thiscall(kQueryEntry, part + kPartObject, {kScaleProviderName}), part + 8);
    uint32_t kind0 = make_kind0();
    EXPECT_EQ(call_thiscall(kKind0Query, kind0 + kKind0Object, {kScaleProviderName}), kind0 + 8);
    uint32_t other = guest_alloc(ctx, 8);
    name(other, "other");
    EXPECT_EQ(call_thiscall(kQueryEntry, part + kPartObject, {other}), 0u);
    // Any other name goes on to the node part at +0x34, whose answer is returned. The single entry
    // shows that the matching name was settled before that.
    EXPECT_EQ(log().of("node_query"), (std::vector<TreeCall>{{"node_query", part + 0x34, {other}}}));
}

TEST_F(NodeKind0Operations, TheScaleIsZeroFreshAndKeepsWhatIsSet) {
    EXPECT_EQ(scale_of(part), (std::vector<float>{0, 0, 0}));
    // The three floats travel as raw 32-bit words, hence the bit casts; a numeric conversion would
    // pass 2 and not the bits of 2.0f.
    call_thiscall(kSetScale, part + 8, {std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(3.0f),
                                        std::bit_cast<uint32_t>(4.0f)});
    EXPECT_EQ(scale_of(part), (std::vector<float>{2, 3, 4}));
    // The word at +0x78 is separate from the three floats and is put to a known value before it is
    // read.
    put32(part + 0x78, 0);
    EXPECT_EQ(call_thiscall(kScaleWord, part + 8, {}), 0u);
    call_thiscall(kSetScaleWord, part + 8, {6});
    EXPECT_EQ(call_thiscall(kScaleWord, part + 8, {}), 6u);
    EXPECT_EQ(read32(ctx, part + 0x78), 6u);
    call_thiscall(kScaleNop, part + 8, {});
}

TEST_F(NodeKind0Operations, TheReleaseGivesBackTheObjectsThenTheRootThenTheNamedChildren) {
    uint32_t a = attached_object(), b = attached_object();
    attach(part, a);
    attach(part, b);
    // Cleared so that the check after the release can tell whether the word was touched.
    put32(part + 0x74, 0);
    log().calls.clear();
    call_thiscall(kReleaseEntry, part + kPartInterface, {});
    // All give-backs share one log, so the order is checked too: objects in attach order, then the
    // root, then the node part's release.
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"give_back", log().container, {a + 0x10, 1}},
                                                   {"give_back", log().container, {b + 0x10, 1}},
                                                   {"give_back", log().container, {root + 0x10, 1}},
                                                   {"node_release", part + 0x3c, {}}}));
    EXPECT_EQ(call_thiscall(0x49f59e, part, {}), 0u);
    // Unlike detaching all, the release empties the list without noting a change.
    EXPECT_EQ(read32(ctx, part + 0x74), 0u);
    EXPECT_EQ(read32(ctx, part + 0x98), 0u);  // the part no longer reaches the root it gave back
    // A NodeKind0 without a root gives back 0 for it.
    uint32_t kind0 = make_kind0();
    put32(kind0 + 0x98, 0);
    log().calls.clear();
    call_thiscall(kKind0Release, kind0 + kKind0Interface, {});
    // The container is called for the missing root too, with a plain 0 and not 0 + 0x10, so the
    // interface offset is skipped for a null root.
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"give_back", log().container, {0, 1}},
                                                   {"node_release", kind0 + 0x3c, {}}}));
}

}  // namespace
}  // namespace recomp::test
