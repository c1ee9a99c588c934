// ToolSingleList and its iterator ring through the guest convention.
#include <gtest/gtest.h>

#include "wendlock/tool_fixture.h"

namespace recomp::test {
namespace {

// Checks a circular singly linked list whose head link at list + 4 doubles as the end mark,
// together with the iterators registered on it. Elements hold their next link at +0 and the tested
// value at +8. An iterator remembers the link before its position, so removals have to adjust
// every iterator that the list reaches through its word at +12. The fixture supplies the vtable
// slots for copying and disposing of elements, which lets the tests see both.
constexpr uint32_t kConstruct = 0x11001384, kIsEmpty = 0x110010af, kCount = 0x110011cc, kPushFront = 0x110012da,
                   kPushBack = 0x11001474, kRemoveFirst = 0x110010d2, kClear = 0x110010b4, kAssign = 0x110012e9,
                   kIterConstruct = 0x11001415, kIterDestruct = 0x11001325, kIterNext = 0x1100146f,
                   kIterAtFirst = 0x11001302, kIterAtEnd = 0x110013e3, kIterRemove = 0x11001479,
                   kIterInsert = 0x110013d4, kIterInsertAfter = 0x11001357, kIterEqual = 0x11001294;

class SingleList : public ToolTest {
protected:
    SingleList() {
        vtable = guest_alloc(ctx, 12);
        put32(vtable + 4, 0x7f100020);  // the fixture's copying slot (copies the word at +8)
        put32(vtable + 8, 0x7f100030);  // the fixture's recording slot 2
    }
    uint32_t make() {
        uint32_t list = guest_alloc(ctx, 16);
        EXPECT_EQ(call_thiscall(kConstruct, list, {}), list);
        // Set after the constructor has run, so that the fixture's slots are the ones in force
        // when the list copies or disposes of elements.
        put32(list, vtable);
        return list;
    }
    uint32_t element(uint32_t value) {
        uint32_t e = guest_alloc(ctx, 12);
        put32(e, 0);
        put32(e + 8, value);
        return e;
    }
    std::vector<uint32_t> values(uint32_t list) {
        std::vector<uint32_t> out;
        // The walk ends when a link leads back to the head at list + 4. The bound of 100 ends it
        // too if a broken link never gets there.
        for (uint32_t l = read32(ctx, list + 4); l != list + 4 && out.size() < 100; l = read32(ctx, l))
            out.push_back(read32(ctx, l + 8));
        return out;
    }
    uint32_t vtable = 0;
};

TEST_F(SingleList, NewListAndInsertion) {
    uint32_t list = make();
    EXPECT_EQ(call_thiscall(kIsEmpty, list, {}), 1u);
    EXPECT_EQ(call_thiscall(kCount, list, {}), 0u);
    // In an empty list the last-link word points to the head itself, which lets the first push at
    // the back link in without a special case.
    EXPECT_EQ(read32(ctx, list + 8), list + 4);
    uint32_t first = element(1);
    call_thiscall(kPushBack, list, {first});
    EXPECT_EQ(read32(ctx, list + 4), first);
    EXPECT_EQ(read32(ctx, list + 8), first);
    call_thiscall(kPushFront, list, {element(0)});
    EXPECT_EQ(read32(ctx, list + 8), first);
    call_thiscall(kPushBack, list, {element(2)});
    EXPECT_EQ(values(list), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(call_thiscall(kCount, list, {}), 3u);
}

TEST_F(SingleList, WalkingAndTheEnd) {
    uint32_t list = make();
    uint32_t it = guest_alloc(ctx, 12);
    call_thiscall(kIterConstruct, it, {list});
    EXPECT_EQ(call_thiscall(kIterAtEnd, it, {}), 1u);
    EXPECT_EQ(call_thiscall(kIterAtFirst, it, {}), 0u);
    // Next answers the iterator's previous link after the step. At the end it doesn't move, so an
    // empty list gives the head.
    EXPECT_EQ(call_thiscall(kIterNext, it, {}), list + 4);
    std::vector<uint32_t> links;
    for (uint32_t v : {1u, 2u, 3u}) {
        links.push_back(element(v));
        call_thiscall(kPushBack, list, {links.back()});
    }
    // The iterator was made while the list was empty, yet it now stands on the first element,
    // because its previous link is the head.
    EXPECT_EQ(call_thiscall(kIterAtFirst, it, {}), 1u);
    for (uint32_t link : links) EXPECT_EQ(call_thiscall(kIterNext, it, {}), link);
    EXPECT_EQ(call_thiscall(kIterAtEnd, it, {}), 1u);
    // A step at the end changes nothing and answers the last link once more.
    EXPECT_EQ(call_thiscall(kIterNext, it, {}), links.back());
}

TEST_F(SingleList, RemovalMovesEveryIteratorOfTheRing) {
    uint32_t list = make();
    std::vector<uint32_t> links;
    for (uint32_t v : {1u, 2u, 3u}) {
        links.push_back(element(v));
        call_thiscall(kPushBack, list, {links.back()});
    }
    uint32_t its[3];
    for (uint32_t& it : its) {
        it = guest_alloc(ctx, 12);
        call_thiscall(kIterConstruct, it, {list});
    }
    call_thiscall(kIterNext, its[1], {});  // stands on 2 (previous_link = link 1)
    call_thiscall(kIterNext, its[2], {});
    call_thiscall(kIterNext, its[2], {});  // stands on 3 (previous_link = link 2)
    call_thiscall(kIterRemove, its[1], {});  // removes 2
    EXPECT_EQ(disposed_nodes(), (std::vector<uint32_t>{links[1]}));
    // The iterator that removes keeps its previous link, link 1, whose next is now link 3. It
    // therefore stands on the following element without being moved.
    EXPECT_EQ(read32(ctx, read32(ctx, its[1] + 4)), links[2]);  // now on 3
    EXPECT_EQ(read32(ctx, its[2] + 4), links[2]);             // its previous link went: moved to its next
    EXPECT_EQ(values(list), (std::vector<uint32_t>{1, 3}));
    call_thiscall(kClear, list, {});
    // Clearing sends all three iterators back to the head, so none keeps a link that is gone.
    for (uint32_t it : its) EXPECT_EQ(read32(ctx, it + 4), list + 4);
    call_thiscall(kIterDestruct, its[0], {});  // the ring's entry goes first
    EXPECT_NE(read32(ctx, list + 12), 0u);
    EXPECT_NE(read32(ctx, list + 12), its[0]);
    call_thiscall(kIterDestruct, its[2], {});
    call_thiscall(kIterDestruct, its[1], {});
    // The word at +12 becomes 0 only when the last iterator has left the ring, whatever the order
    // of destruction.
    EXPECT_EQ(read32(ctx, list + 12), 0u);
}

TEST_F(SingleList, IteratorInsertionAssignAndEquality) {
    uint32_t list = make();
    uint32_t it = guest_alloc(ctx, 12);
    call_thiscall(kIterConstruct, it, {list});
    // Insertion puts the element before the position and leaves the iterator standing on it: 2,
    // then 1 gives 1, 2. Inserting 9 after the position then gives 1, 9, 2.
    call_thiscall(kIterInsert, it, {element(2)});
    call_thiscall(kIterInsert, it, {element(1)});
    call_thiscall(kIterInsertAfter, it, {element(9)});
    EXPECT_EQ(values(list), (std::vector<uint32_t>{1, 9, 2}));
    uint32_t other = guest_alloc(ctx, 12);
    call_thiscall(kIterConstruct, other, {list});
    // The two are separate objects but equal, since both still stand on the first element.
    EXPECT_EQ(call_cdecl(kIterEqual, {it, other}), 1u);

    // Assigning a list to itself must not clear it first, or the source would be lost; all three
    // elements remain.
    EXPECT_EQ(call_thiscall(kAssign, list, {list}), list);
    EXPECT_EQ(values(list).size(), 3u);
    uint32_t copy = make();
    call_thiscall(kAssign, copy, {list});
    EXPECT_EQ(values(copy), (std::vector<uint32_t>{1, 9, 2}));
    // The copy has links of its own, so removing its first element leaves the source alone.
    EXPECT_NE(read32(ctx, copy + 4), read32(ctx, list + 4));
    call_thiscall(kRemoveFirst, copy, {});
    EXPECT_EQ(values(copy), (std::vector<uint32_t>{9, 2}));
}

}  // namespace
}  // namespace recomp::test
