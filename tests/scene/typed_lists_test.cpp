// The typed lists: copies node by node through clone_node, emptying through destroy_node, the deleting
// destructors, and the NamePair and NamedValue element routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "support/scene_fixture.h"

namespace recomp::test {
namespace {

// Runs the list routines named in kTypedLists on lists laid out by hand in guest memory, then
// checks nodes, returned addresses and the fixture's logs. source_of builds two elements in a
// row's layout, and the tests pass that list or one of its nodes to the row's clone, destroy,
// destruct and deleting entries, or to the shared append routine. The logs collect entries across
// calls, so a test clears a log before a call it measures on its own. Copies are compared by
// content and by address, so a shared node or text shows up.
constexpr uint32_t kAppendCopies = 0x1100148d;
constexpr uint32_t kNamePairDestruct = 0x4a38d0, kNamedValueCopy = 0x4a4e10, kNamedValueAssign = 0x4a5290,
                   kNamedValueDestruct = 0x4a3e30;
// Row indexes into kTypedLists, used to pick a node layout; a row without a layout of its own here
// holds one plain word per element, as kKeyListB does.
constexpr uint32_t kNamePairList = 0, kKeyListA = 1, kKeyListB = 2, kSceneListC = 5;

class TypedLists : public SceneTest {
protected:
    // A source list of the typed list's class holding one node per element, as its owner builds them.
    uint32_t word_node(uint32_t list, uint32_t word) {
        // An element starts 8 bytes into its node, so a one-word element makes a node of 8 + 4 =
        // 12 bytes.
        uint32_t n = make_node(12, list);
        put32(n + 8, word);
        return n;
    }
    // Takes the value as raw bits so that a NaN or minus zero reaches guest memory unchanged. The
    // node size is 8 + 4 for the value + 8 for the string = 20.
    uint32_t named_value_node(uint32_t list, uint32_t bits, const std::string& name) {
        uint32_t n = make_node(20, list);
        put32(n + 8, bits);
        construct_string(n + 12, name);
        return n;
    }
    // Two strings of 8 bytes each, at +8 and +16, give 24 bytes.
    uint32_t name_pair_node(uint32_t list, const std::string& a, const std::string& b) {
        uint32_t n = make_node(24, list);
        construct_string(n + 8, a);
        construct_string(n + 16, b);
        return n;
    }
    uint32_t timed_node(uint32_t list, uint32_t binding, float time) {
        uint32_t n = make_node(20, list);
        put_words(n + 8, {binding, std::bit_cast<uint32_t>(time), 0});
        return n;
    }
    // A source of two elements for the list of the given row.
    uint32_t source_of(size_t row) {
        uint32_t list = make_list(kTypedLists[row].vtable);
        // The layout chosen here must agree with node_size, which the allocation and refusal
        // checks rely on.
        switch (row) {
            case kNamePairList:
                name_pair_node(list, "node", "x");
                name_pair_node(list, "arm", "y");
                break;
            case kKeyListA:
                named_value_node(list, 0x3f800000, "one");
                named_value_node(list, 0xc0000000, "minus two");
                break;
            case kSceneListC:
                timed_node(list, 0x1111, 0.5f);
                timed_node(list, 0x2222, 0.25f);
                break;
            default:
                word_node(list, 0xAAAA0001);
                word_node(list, 0xAAAA0002);
        }
        return list;
    }
    uint32_t node_size(size_t row) {
        return row == kNamePairList ? 24 : (row == kKeyListA || row == kSceneListC) ? 20 : 12;
    }
};

TEST_F(TypedLists, ACopyClonesEveryNodeInOrderAndTheDestructorFreesThemAll) {
    for (size_t row = 0; row < std::size(kTypedLists); ++row) {
        SCOPED_TRACE(row);
        const TypedListData& l = kTypedLists[row];
        uint32_t source = source_of(row);
        uint32_t copy = make_list(l.vtable);
        // Cleared after both lists exist, so the log then holds just what the append asks for.
        framework_log().allocated.clear();
        call_thiscall(kAppendCopies, copy, {source});
        EXPECT_EQ(framework_log().allocated, (std::vector<uint32_t>{node_size(row), node_size(row)}));
        std::vector<uint32_t> a = nodes(source), b = nodes(copy);
        ASSERT_EQ(b.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NE(a[i], b[i]);
            switch (row) {
                case kNamePairList:
                    EXPECT_EQ(string_text(b[i] + 8), string_text(a[i] + 8));
                    EXPECT_EQ(string_text(b[i] + 16), string_text(a[i] + 16));
                    EXPECT_NE(read32(ctx, b[i] + 12), read32(ctx, a[i] + 12));  // its own text
                    break;
                case kKeyListA:
                    EXPECT_EQ(read32(ctx, b[i] + 8), read32(ctx, a[i] + 8));
                    EXPECT_EQ(string_text(b[i] + 12), string_text(a[i] + 12));
                    // The string at +12 keeps its text word 4 bytes in, at +16; differing words
                    // mean the copy has its own text.
                    EXPECT_NE(read32(ctx, b[i] + 16), read32(ctx, a[i] + 16));
                    break;
                case kSceneListC:
                    EXPECT_EQ(read32(ctx, b[i] + 8), read32(ctx, a[i] + 8));
                    EXPECT_EQ(read32(ctx, b[i] + 12), read32(ctx, a[i] + 12));
                    break;
                default:
                    EXPECT_EQ(read32(ctx, b[i] + 8), read32(ctx, a[i] + 8));
            }
        }
        if (row == kSceneListC) {
            EXPECT_EQ(scene_log().entries_copied, (std::vector<uint32_t>{b[0] + 8, b[1] + 8}));
        }

        framework_log().freed.clear();
        put32(copy, 0x01020304);  // the destructor stores the list's own vtable again
        call_thiscall(l.destruct, copy, {});
        EXPECT_TRUE(nodes(copy).empty());
        // Both sides are sorted because the order in which nodes are freed is not part of the
        // check.
        std::vector<uint32_t> freed = framework_log().freed;
        std::sort(freed.begin(), freed.end());
        std::vector<uint32_t> expected = b;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(freed, expected);
        if (row == kSceneListC) {
            EXPECT_EQ(scene_log().entries_destroyed.size(), 2u);
        }
        EXPECT_EQ(nodes(source).size(), 2u);  // the source is untouched
    }
}

TEST_F(TypedLists, TheDeletingDestructorsFreeTheListOnlyWithBit0) {
    for (size_t row = 0; row < std::size(kTypedLists); ++row) {
        for (uint32_t flags : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " flags " << flags);
            const TypedListData& l = kTypedLists[row];
            uint32_t list = source_of(row);
            std::vector<uint32_t> before = nodes(list);
            framework_log().freed.clear();
            // The list's address comes back whatever the flags are, even after the list itself was
            // freed.
            EXPECT_EQ(call_thiscall(l.deleting, list, {flags}), list);
            std::vector<uint32_t> freed = framework_log().freed;
            // The list must be the last block freed, since its nodes are reached through it. With
            // flags 3 the log is two nodes and the list, 3 entries; with flags 2 it is the two
            // nodes, as bit 1 changes nothing here.
            bool list_freed = !freed.empty() && freed.back() == list;
            EXPECT_EQ(list_freed, (flags & 1) != 0);
            EXPECT_EQ(freed.size(), before.size() + (list_freed ? 1 : 0));
            EXPECT_EQ(scene_log().lists_destroyed.back(), list);
            if (!list_freed) {
                EXPECT_TRUE(nodes(list).empty());
            }
        }
    }
}

TEST_F(TypedLists, DestroyingAnEmptyListFreesNothing) {
    for (const TypedListData& l : kTypedLists) {
        uint32_t list = make_list(l.vtable);
        framework_log().freed.clear();
        call_thiscall(l.destruct, list, {});
        EXPECT_TRUE(framework_log().freed.empty());
    }
}

TEST_F(TypedLists, CloneNodeAnswers0WhenOperatorNewDoes) {
    for (size_t row = 0; row < std::size(kTypedLists); ++row) {
        SCOPED_TRACE(row);
        uint32_t source = source_of(row);
        uint32_t list = make_list(kTypedLists[row].vtable);
        // Set after the source is built, so the refusal hits the clone's own request.
        framework_log().refuse_size = node_size(row);
        scene_log().entries_copied.clear();
        EXPECT_EQ(call_thiscall(kTypedLists[row].clone, list, {nodes(source)[0]}), 0u);
        // The element copy must not run when there is no node to copy into.
        EXPECT_TRUE(scene_log().entries_copied.empty());
        // Turns the refusal off before the next row builds its lists.
        framework_log().refuse_size = 0xFFFFFFFFu;
    }
}

TEST_F(TypedLists, DestroyNodeOfANullNodeDoesNothingExceptKeyListBsWhichHandsItToOperatorDelete) {
    struct Case {
        size_t row;
        // Addresses expected in the free log; {0} is one call with a null address, which differs
        // from no call at all.
        std::vector<uint32_t> freed;
    };
    const Case cases[] = {{kNamePairList, {}}, {kKeyListA, {}}, {kSceneListC, {}}, {kKeyListB, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        framework_log().freed.clear();
        uint32_t list = make_list(kTypedLists[c.row].vtable);
        call_thiscall(kTypedLists[c.row].destroy, list, {0});
        EXPECT_EQ(framework_log().freed, c.freed);
        EXPECT_TRUE(scene_log().entries_destroyed.empty());
    }
}

TEST_F(TypedLists, AClonedNamedValueKeepsItsValueBitForBit) {
    // Patterns that a float load and store could alter: two NaNs, minus zero, the smallest
    // denormal and infinity. 0xffbadbad is a signalling NaN, which an x87 load and store would
    // turn into 0xfffadbad by setting the quiet bit.
    const uint32_t values[] = {0x7fc00001u, 0xffbadbadu, 0x80000000u, 0x00000001u, 0x7f800000u};
    for (uint32_t bits : values) {
        uint32_t source = make_list(kTypedLists[kKeyListA].vtable);
        uint32_t node = named_value_node(source, bits, "value");
        uint32_t list = make_list(kTypedLists[kKeyListA].vtable);
        uint32_t copy = call_thiscall(kTypedLists[kKeyListA].clone, list, {node});
        ASSERT_NE(copy, 0u);
        EXPECT_EQ(read32(ctx, copy + 8), bits);
        // A bare element has no 8-byte node header: the value is at +0 and the string at +4, so
        // node + 8 serves as the source.
        uint32_t element = guest_alloc(ctx, 12);
        EXPECT_EQ(call_thiscall(kNamedValueCopy, element, {node + 8}), element);
        EXPECT_EQ(read32(ctx, element), bits);
        uint32_t assigned = guest_alloc(ctx, 12);
        // Assignment needs a live target, unlike the copy above, which fills raw memory; the old
        // text must be replaced.
        put32(assigned, 0);
        construct_string(assigned + 4, "old");
        EXPECT_EQ(call_thiscall(kNamedValueAssign, assigned, {node + 8}), assigned);
        EXPECT_EQ(read32(ctx, assigned), bits);
        EXPECT_EQ(string_text(assigned + 4), "value");
    }
}

TEST_F(TypedLists, AClonedNamePairOutlivesItsSource) {
    uint32_t source = make_list(kTypedLists[kNamePairList].vtable);
    uint32_t node = name_pair_node(source, "hip", "rotation");
    uint32_t list = make_list(kTypedLists[kNamePairList].vtable);
    uint32_t copy = call_thiscall(kTypedLists[kNamePairList].clone, list, {node});
    // Ends the source's strings before the copy is read, so a copy that shared their text could be
    // caught.
    call_thiscall(kTypedLists[kNamePairList].destroy, source, {node});
    EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{node}));
    EXPECT_EQ(string_text(copy + 8), "hip");
    EXPECT_EQ(string_text(copy + 16), "rotation");
}

TEST_F(TypedLists, ElementDestructorsAndDestroyNodeEndTheirStringsSecondFirst) {
    uint32_t pair = guest_alloc(ctx, 16);
    construct_string(pair, "a");
    construct_string(pair + 8, "b");
    call_thiscall(kNamePairDestruct, pair, {});
    EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{pair + 8, pair}));

    scene_log().strings_destroyed.clear();
    uint32_t value = guest_alloc(ctx, 12);
    construct_string(value + 4, "c");
    call_thiscall(kNamedValueDestruct, value, {});
    EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{value + 4}));

    scene_log().strings_destroyed.clear();
    uint32_t list = make_list(kTypedLists[kKeyListA].vtable);
    uint32_t node = named_value_node(0, 0, "d");
    call_thiscall(kTypedLists[kKeyListA].destroy, list, {node});
    EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{node + 12}));
    EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{node}));
}

TEST_F(TypedLists, TheListDestructorsEndTheLibrarysListOnce) {
    for (const TypedListData& l : kTypedLists) {
        uint32_t list = make_list(l.vtable);
        scene_log().lists_destroyed.clear();
        call_thiscall(l.destruct, list, {});
        // An exact match, so a second run of the base list's destructor would fail it.
        EXPECT_EQ(scene_log().lists_destroyed, (std::vector<uint32_t>{list}));
    }
}

}  // namespace
}  // namespace recomp::test
