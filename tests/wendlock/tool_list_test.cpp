// ToolList, its iterators and cursors, and ToolPointerList through the guest convention, including the game's
// walk pattern.
#include <gtest/gtest.h>

#include "wendlock/tool_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kConstruct = 0x110014d3, kDestruct = 0x1100132a, kIsEmpty = 0x1100110e, kCount = 0x110011b3,
                   kPushFront = 0x11001154, kPushBack = 0x110011ae, kRemove = 0x1100128a,
                   kRemoveFirst = 0x11001424, kRemoveLast = 0x11001050, kClear = 0x11001172,
                   kAppendCopies = 0x1100148d, kAssign = 0x110010f0, kTakeAll = 0x110013ca,
                   kMoveRange = 0x1100141a, kUnregister = 0x11001064, kIterConstruct = 0x11001271,
                   kIterCopy = 0x1100139d, kIterDestruct = 0x11001221, kIterAssign = 0x110013a7,
                   kIterEqual = 0x1100105f, kIterNotEqual = 0x11001131, kIterAttach = 0x1100126c,
                   kToFirst = 0x110010b9, kToLast = 0x1100144c, kToEnd = 0x1100145b, kNext = 0x110011f4,
                   kPrevious = 0x11001406, kAtFirst = 0x11001320, kAtLast = 0x11001037, kAtEnd = 0x110014b5,
                   kCursorDestruct = 0x11001276, kInsertBefore = 0x11001465, kInsertAfter = 0x11001041,
                   kRemoveBefore = 0x1100137a, kRemoveAfter = 0x110013d9, kCursorRemove = 0x11001483,
                   kPtrConstruct = 0x110014ce, kPtrCopy = 0x11001352, kPtrDelete = 0x110010d7;

class Lists : public ToolTest {
protected:
    // A list holding payloads 1..n; nodes[i] carries i + 1.
    uint32_t filled(uint32_t n, std::vector<uint32_t>* nodes = nullptr) {
        uint32_t list = make_list();
        for (uint32_t i = 1; i <= n; ++i) {
            uint32_t node = make_node(i);
            if (nodes) nodes->push_back(node);
            call_thiscall(kPushBack, list, {node});
        }
        return list;
    }
    uint32_t current_payload(uint32_t it) { return read32(ctx, read32(ctx, it + 4) + 8); }
    uint32_t current(uint32_t it) { return read32(ctx, it + 4); }
};

TEST_F(Lists, ANewListIsEmpty) {
    uint32_t list = guest_alloc(ctx, 16);
    EXPECT_EQ(call_thiscall(kConstruct, list, {}), list);
    EXPECT_EQ(read32(ctx, list), 0x110070e4u);
    EXPECT_EQ(read32(ctx, list + 4), list + 4);
    EXPECT_EQ(read32(ctx, list + 8), list + 4);
    EXPECT_EQ(read32(ctx, list + 12), 0u);
    EXPECT_EQ(call_thiscall(kCount, list, {}), 0u);
    EXPECT_EQ(call_thiscall(kIsEmpty, list, {}), 1u);
}

TEST_F(Lists, InsertionKeepsBothDirections) {
    uint32_t list = filled(3);
    call_thiscall(kPushFront, list, {make_node(0)});
    EXPECT_EQ(payloads(list), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(payloads_backwards(list), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(call_thiscall(kCount, list, {}), 4u);
    EXPECT_EQ(call_thiscall(kIsEmpty, list, {}), 0u);
}

TEST_F(Lists, RemovalHandsTheNodeToSlot2AfterMovingIterators) {
    std::vector<uint32_t> nodes;
    uint32_t list = filled(4, &nodes);
    EXPECT_EQ(call_thiscall(kRemove, list, {nodes[1]}), 0xD15u);  // slot 2's eax
    call_thiscall(kRemoveFirst, list, {});
    call_thiscall(kRemoveLast, list, {});
    EXPECT_EQ(disposed_nodes(), (std::vector<uint32_t>{nodes[1], nodes[0], nodes[3]}));
    EXPECT_EQ(payloads(list), (std::vector<uint32_t>{3}));
    call_thiscall(kClear, list, {});
    EXPECT_EQ(call_thiscall(kIsEmpty, list, {}), 1u);
    EXPECT_EQ(disposed_nodes().size(), 4u);
}

TEST_F(Lists, IteratorsStayValidAcrossRemovals) {
    std::vector<uint32_t> nodes;
    uint32_t list = filled(3, &nodes);
    uint32_t on_second = make_iterator(list), also_second = make_iterator(list), on_last = make_iterator(list);
    call_thiscall(kNext, on_second, {});
    call_thiscall(kNext, also_second, {});
    call_thiscall(kToLast, on_last, {});
    call_thiscall(kRemove, list, {nodes[1]});
    EXPECT_EQ(current_payload(on_second), 3u);  // to the next node
    EXPECT_EQ(current_payload(also_second), 3u);
    call_thiscall(kRemove, list, {nodes[2]});
    EXPECT_EQ(current_payload(on_last), 1u);  // the last node went: back to the new last node
    EXPECT_EQ(current_payload(on_second), 1u);
    call_thiscall(kRemove, list, {nodes[0]});
    for (uint32_t it : {on_second, also_second, on_last}) EXPECT_EQ(call_thiscall(kAtEnd, it, {}), 1u);
}

TEST_F(Lists, TheGamesWalkPattern) {
    for (uint32_t n : {0u, 3u}) {
        uint32_t list = filled(n);
        uint32_t cursor = make_iterator(list);
        std::vector<uint32_t> seen;
        while (call_thiscall(kAtEnd, cursor, {}) == 0) {
            seen.push_back(current_payload(cursor));
            call_thiscall(kNext, cursor, {});
        }
        call_thiscall(kCursorDestruct, cursor, {});
        EXPECT_EQ(seen.size(), n);
        if (n == 3) {
            EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
        }
        EXPECT_EQ(read32(ctx, list + 12), 0u);  // the cursor left the chain
        EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
    }
}

TEST_F(Lists, CursorRemoveInsideAWalk) {
    uint32_t list = filled(3);
    uint32_t cursor = make_iterator(list);
    call_thiscall(kCursorRemove, cursor, {});
    EXPECT_EQ(current_payload(cursor), 2u);
    call_thiscall(kNext, cursor, {});
    call_thiscall(kCursorRemove, cursor, {});  // the last node
    EXPECT_EQ(current_payload(cursor), 2u);
    EXPECT_EQ(payloads(list), (std::vector<uint32_t>{2}));
}

TEST_F(Lists, CursorEditing) {
    uint32_t list = filled(3);
    uint32_t cursor = make_iterator(list);
    call_thiscall(kToEnd, cursor, {});
    call_thiscall(kInsertAfter, cursor, {make_node(0)});
    call_thiscall(kInsertBefore, cursor, {make_node(4)});
    EXPECT_EQ(payloads(list), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    call_thiscall(kToFirst, cursor, {});
    call_thiscall(kNext, cursor, {});
    call_thiscall(kNext, cursor, {});  // on 2
    call_thiscall(kRemoveBefore, cursor, {});
    call_thiscall(kRemoveAfter, cursor, {});
    EXPECT_EQ(payloads(list), (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(current_payload(cursor), 2u);
}

TEST_F(Lists, NavigationAtTheEdges) {
    uint32_t empty = make_list();
    uint32_t it = make_iterator(empty);
    EXPECT_EQ(call_thiscall(kAtEnd, it, {}), 1u);
    EXPECT_EQ(call_thiscall(kAtFirst, it, {}), 0u);
    EXPECT_EQ(call_thiscall(kAtLast, it, {}), 0u);
    call_thiscall(kNext, it, {});
    call_thiscall(kPrevious, it, {});
    EXPECT_EQ(call_thiscall(kAtEnd, it, {}), 1u);

    uint32_t list = filled(2);
    uint32_t c = make_iterator(list);
    EXPECT_EQ(call_thiscall(kAtFirst, c, {}), 1u);
    call_thiscall(kPrevious, c, {});
    EXPECT_EQ(current_payload(c), 1u);  // stays on the first node
    call_thiscall(kToEnd, c, {});
    call_thiscall(kPrevious, c, {});
    EXPECT_EQ(current_payload(c), 2u);
    EXPECT_EQ(call_thiscall(kAtLast, c, {}), 1u);
    call_thiscall(kNext, c, {});
    call_thiscall(kNext, c, {});
    EXPECT_EQ(call_thiscall(kAtEnd, c, {}), 1u);
}

TEST_F(Lists, CopiesAssignmentAndEquality) {
    uint32_t a = filled(2), b = filled(2);
    uint32_t it = make_iterator(a);
    uint32_t copy = guest_alloc(ctx, 12);
    call_thiscall(kIterCopy, copy, {it});
    EXPECT_EQ(call_cdecl(kIterEqual, {it, copy}), 1u);
    EXPECT_EQ(call_cdecl(kIterNotEqual, {it, copy}), 0u);
    EXPECT_EQ(read32(ctx, a + 12), copy);  // newest first
    uint32_t on_b = make_iterator(b);
    EXPECT_EQ(call_cdecl(kIterEqual, {it, on_b}), 0u);
    EXPECT_EQ(call_cdecl(kIterNotEqual, {it, on_b}), 1u);

    EXPECT_EQ(call_thiscall(kIterAssign, copy, {on_b}), copy);
    EXPECT_EQ(read32(ctx, copy), b);
    EXPECT_EQ(read32(ctx, a + 12), it);
    EXPECT_EQ(read32(ctx, b + 12), copy);

    uint32_t detached = guest_alloc(ctx, 12);
    put32(detached, 0);
    put32(detached + 4, 0);
    uint32_t detached_copy = guest_alloc(ctx, 12);
    call_thiscall(kIterCopy, detached_copy, {detached});
    EXPECT_EQ(read32(ctx, detached_copy), 0u);

    call_thiscall(kIterAttach, it, {b});
    EXPECT_EQ(read32(ctx, a + 12), 0u);
    EXPECT_EQ(read32(ctx, b + 12), it);
    EXPECT_EQ(current_payload(it), 1u);
}

TEST_F(Lists, DestroyingAListDetachesItsIterators) {
    uint32_t list = filled(2);
    uint32_t a = make_iterator(list), b = make_iterator(list);
    call_thiscall(kDestruct, list, {});
    for (uint32_t it : {a, b}) {
        EXPECT_EQ(read32(ctx, it), 0u);
        EXPECT_EQ(read32(ctx, it + 8), 0u);
        EXPECT_EQ(call_thiscall(kAtEnd, it, {}), 0u);
    }
    EXPECT_EQ(read32(ctx, list + 12), 0u);
    put32(list + 12, 0xDEAD);  // a later iterator destructor must not touch the list
    call_thiscall(kIterDestruct, a, {});
    EXPECT_EQ(read32(ctx, list + 12), 0xDEADu);
}

TEST_F(Lists, UnregisteringAStrangerChangesNothing) {
    uint32_t list = filled(1);
    uint32_t it = make_iterator(list);
    uint32_t stranger = guest_alloc(ctx, 12);
    put32(stranger + 8, 0x1234);
    call_thiscall(kUnregister, list, {stranger});
    EXPECT_EQ(read32(ctx, list + 12), it);
    EXPECT_EQ(read32(ctx, stranger + 8), 0x1234u);
}

TEST_F(Lists, TakeAllMovesEveryNodeAndEndsTheOthersIterators) {
    uint32_t target = filled(2), source = make_list();
    for (uint32_t p : {7u, 8u}) call_thiscall(kPushBack, source, {make_node(p)});
    uint32_t on_target = make_iterator(target), on_source = make_iterator(source);
    call_thiscall(kTakeAll, target, {source});
    EXPECT_EQ(payloads(target), (std::vector<uint32_t>{1, 2, 7, 8}));
    EXPECT_EQ(payloads_backwards(target), (std::vector<uint32_t>{1, 2, 7, 8}));
    EXPECT_EQ(call_thiscall(kIsEmpty, source, {}), 1u);
    EXPECT_EQ(current(on_source), source + 4);
    EXPECT_EQ(current_payload(on_target), 1u);
    EXPECT_EQ(read32(ctx, target + 12), on_target);  // the local iterator is gone again
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);

    call_thiscall(kTakeAll, target, {source});  // an empty other changes nothing
    EXPECT_EQ(current(on_source), source + 4);
    EXPECT_EQ(payloads(target).size(), 4u);
}

TEST_F(Lists, MoveRangeCutsAndAppends) {
    uint32_t list = filled(5), target = filled(1);
    uint32_t from = make_iterator(list), to = make_iterator(list);
    call_thiscall(kNext, from, {});  // on 2
    call_thiscall(kToLast, to, {});  // on 5
    call_thiscall(kMoveRange, list, {from, to, target});
    EXPECT_EQ(payloads(list), (std::vector<uint32_t>{1, 5}));
    EXPECT_EQ(payloads(target), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(payloads_backwards(target), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(current_payload(from), 5u);
}

TEST_F(Lists, AssignAndAppendCopiesUseSlot1) {
    uint32_t source = filled(3), target = filled(1);
    call_thiscall(kAppendCopies, target, {source});
    EXPECT_EQ(payloads(target), (std::vector<uint32_t>{1, 1, 2, 3}));
    EXPECT_EQ(call_thiscall(kAssign, target, {target}), target);
    EXPECT_EQ(payloads(target).size(), 4u);
    EXPECT_EQ(call_thiscall(kAssign, target, {source}), target);
    EXPECT_EQ(payloads(target), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(disposed_nodes().size(), 4u);
}

TEST_F(Lists, PointerListClonesFreesAndCarriesACursor) {
    uint32_t list = guest_alloc(ctx, 28);
    EXPECT_EQ(call_thiscall(kPtrConstruct, list, {}), list);
    EXPECT_EQ(read32(ctx, list), 0x110070b4u);
    EXPECT_EQ(read32(ctx, list + 0x10), list);
    EXPECT_EQ(read32(ctx, list + 0x14), list + 4);  // the cursor at the end position
    EXPECT_EQ(read32(ctx, list + 12), list + 0x10);
    for (uint32_t p : {0xA1u, 0xB2u}) call_thiscall(kPushBack, list, {make_node(p)});

    uint32_t copy = guest_alloc(ctx, 28);
    EXPECT_EQ(call_thiscall(kPtrCopy, copy, {list}), copy);
    EXPECT_EQ(payloads(copy), (std::vector<uint32_t>{0xA1, 0xB2}));
    EXPECT_NE(read32(ctx, copy + 8), read32(ctx, list + 8));
    EXPECT_EQ(read32(ctx, read32(ctx, copy + 0x14) + 8), 0xA1u);  // the cursor on the first node

    std::vector<uint32_t> nodes = {read32(ctx, copy + 8), read32(ctx, read32(ctx, copy + 8) + 4)};
    heap_log() = {};
    EXPECT_EQ(call_thiscall(kPtrDelete, copy, {1}), copy);
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{nodes[0], nodes[1], copy}));
    EXPECT_EQ(read32(ctx, copy + 0x10), 0u);  // the cursor was detached
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace recomp::test
