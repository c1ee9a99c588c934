// The typed iterators, the element accessor, the empty counted reference and the named-value comparators.
#include <gtest/gtest.h>

#include "support/scene_fixture.h"

namespace recomp::test {
namespace {

// Separate routines that must all behave alike, so one test body runs over each address.
constexpr uint32_t kIteratorDestructors[] = {0x4a3240, 0x4a32a0, 0x4a33c0, 0x4a35e0, 0x4a3640, 0x4a36c0,
                                             0x4a37a0, 0x4a3950, 0x4a3a60, 0x4a3ce0, 0x4a3d40};
constexpr uint32_t kIteratorCopies[] = {0x4a52d0, 0x4a5340};
constexpr uint32_t kIteratorAssign = 0x4a5260, kCurrentElement = 0x4a36a0, kCountedRefInitNull = 0x4a3210;
constexpr uint32_t kComparatorBaseDestruct = 0x4a3dd0, kComparatorBaseDelete = 0x4a3df0,
                   kComparatorDestruct = 0x4a3ea0, kComparatorDelete = 0x4a3f00;

// Supplies a list with known element words, against which the iterator routines are checked.
class ListIterators : public SceneTest {
protected:
    uint32_t list_of_three() {
        uint32_t list = make_list(kTypedLists[3].vtable);
        // A node here is 12 bytes long, with its element in the last word, at offset 8.
        for (uint32_t w : {1u, 2u, 3u}) put32(make_node(12, list) + 8, w);
        return list;
    }
};

// Ending an iterator must not touch what it walks over: the nodes stay in place and no memory is
// freed, neither the list's nor the iterator's own.
TEST_F(ListIterators, EachDestructorEndsTheIteratorAndLeavesTheListAsItWas) {
    for (uint32_t routine : kIteratorDestructors) {
        SCOPED_TRACE(routine);
        uint32_t list = list_of_three();
        std::vector<uint32_t> before = nodes(list);
        uint32_t it = make_iterator(list);
        // Moves off the start, so the destructor is tried on an iterator that has been used.
        call_thiscall(kToolIterNext, it, {});
        // Drops anything logged earlier, so the single entry expected below must come from the
        // routine under test.
        scene_log().iterators_destroyed.clear();
        call_thiscall(routine, it, {});
        EXPECT_EQ(scene_log().iterators_destroyed, (std::vector<uint32_t>{it}));
        EXPECT_EQ(nodes(list), before);
        EXPECT_TRUE(framework_log().freed.empty());
    }
}

TEST_F(ListIterators, CopiesStandOnTheSamePositionAndAssignAnswersThis) {
    uint32_t list = list_of_three();
    uint32_t it = make_iterator(list);
    call_thiscall(kToolIterNext, it, {});
    // A new iterator stands on the first node, so one step brings it to the second. Its position
    // is the word at offset 4.
    uint32_t second = nodes(list)[1];
    for (uint32_t routine : kIteratorCopies) {
        uint32_t copy = guest_alloc(ctx, 12);
        EXPECT_EQ(call_thiscall(routine, copy, {it}), copy);
        EXPECT_EQ(read32(ctx, copy + 4), second);
        EXPECT_EQ(call_thiscall(kCurrentElement, copy, {}), second + 8);
    }
    // Starts on the first node, so the assignment has to move it to the second for the check to
    // pass.
    uint32_t other = make_iterator(list);
    EXPECT_EQ(call_thiscall(kIteratorAssign, other, {it}), other);
    EXPECT_EQ(read32(ctx, other + 4), second);
}

// The accessor answers the element's address, not its content. A stored 0 must not be taken for a
// missing element.
TEST_F(ListIterators, TheCurrentElementIsNodePlus8EvenForAZeroWord) {
    uint32_t list = make_list(kTypedLists[3].vtable);
    uint32_t node = make_node(12, list);
    put32(node + 8, 0);
    uint32_t it = make_iterator(list);
    EXPECT_EQ(call_thiscall(kCurrentElement, it, {}), node + 8);
}

TEST_F(ListIterators, AnEmptyCountedReferenceIsTheAddressItWasGivenHolding0) {
    uint32_t ref = guest_alloc(ctx, 4);
    // Filled with a non-zero value first, so that the 0 read back must have been written by the
    // routine.
    put32(ref, 0xDEADBEEF);
    EXPECT_EQ(call_thiscall(kCountedRefInitNull, ref, {}), ref);
    EXPECT_EQ(read32(ctx, ref), 0u);
}

// Flags 2 and 3 differ in bit 0 alone: 2 leaves the memory in place and 3 frees it, so the other
// bit has no part in the decision.
TEST_F(ListIterators, ComparatorsEndWithTheBaseVtableAndAreFreedOnlyWithBit0) {
    struct Case {
        uint32_t routine;
        bool deleting;
        uint32_t flags;
    };
    const Case cases[] = {{kComparatorBaseDestruct, false, 0}, {kComparatorDestruct, false, 0},
                          {kComparatorBaseDelete, true, 0},    {kComparatorBaseDelete, true, 1},
                          {kComparatorDelete, true, 2},        {kComparatorDelete, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.routine << " " << c.flags);
        framework_log().freed.clear();
        framework_log().freed_words.clear();
        uint32_t comparator = guest_alloc(ctx, 4);
        // Starts with the derived vtable, so the base vtable found afterwards proves that the
        // destructor wrote it.
        put32(comparator, kNamedValueComparatorVtable);
        uint32_t answer = c.deleting ? call_thiscall(c.routine, comparator, {c.flags})
                                     : call_thiscall(c.routine, comparator, {});
        if (c.deleting) {
            // The deleting form answers the object's address even when it has just freed it.
            EXPECT_EQ(answer, comparator);
        }
        if (c.flags & 1) {
            EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{comparator}));
            // The log keeps the first word as it was when the block was freed, which shows that
            // the base vtable was put in before the release and not after.
            EXPECT_EQ(framework_log().freed_words, (std::vector<uint32_t>{kNamedValueComparatorBaseVtable}));
        } else {
            EXPECT_TRUE(framework_log().freed.empty());
            EXPECT_EQ(read32(ctx, comparator), kNamedValueComparatorBaseVtable);
        }
    }
}

}  // namespace
}  // namespace recomp::test
