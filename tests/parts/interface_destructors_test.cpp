// Destructors of the NodeInterfaceD family and deleting destructors of complete interface objects.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

using InterfaceDestructors = PartsTest;

// Checks the vtable each destructor leaves behind, what the deleting ones free and answer, and
// what the unwind actions do with the `this` kept in their frame. This test starts from another
// vtable, because a destructor must put its own class's back whatever a subclass left there. The
// empty log shows that no other recorded routine runs and nothing is freed.
TEST_F(InterfaceDestructors, DestructorsLeaveNodeInterfaceDsVtableWhateverWasThere) {
    for (uint32_t routine : {0x491e50u, 0x491110u, 0x493da0u}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        uint32_t object = block(0x10);
        write32(ctx, object, 0x7E123450);  // a subclass's vtable
        call_thiscall(routine, object, {});
        std::vector<std::pair<uint32_t, uint32_t>> stores = {{0, kNodeInterfaceDVtable}};
        EXPECT_EQ(written(object, 0x10), stores);
        EXPECT_TRUE(calls().empty());
        expect_frames_unlinked();
    }
}

TEST_F(InterfaceDestructors, InterfaceDDeletingDestructorsFreeOnlyWithBitZeroAndAnswerThis) {
    for (uint32_t routine : {0x493090u, 0x493270u}) {
        // 2 is nonzero but has bit zero clear, so it catches a routine that frees on any nonzero
        // flags.
        for (uint32_t flags : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << std::hex << routine << " flags " << flags);
            log() = PartsLog{};
            uint32_t object = block(0x10);
            EXPECT_EQ(call_thiscall(routine, object, {flags}), object);
            EXPECT_EQ(read32(ctx, object), kNodeInterfaceDVtable);
            std::vector<PartCall> expected;
            if (flags & 1) expected.push_back({"delete", object, 0xFFFFFFFFu});
            EXPECT_EQ(calls(), expected);
            expect_frames_unlinked();
        }
    }
}

// These are entered at the FrameworkObject 8 into the block. The vtable goes to `this` itself,
// while the address answered and freed is 8 lower; freeing `this` would hand back a pointer that
// was never allocated.
TEST_F(InterfaceDestructors, InterfaceObjectDeletingDestructorsFreeAndAnswerTheObjectEightBelow) {
    for (uint32_t routine : {0x492ee0u, 0x493110u, 0x4932f0u}) {
        for (uint32_t flags : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << std::hex << routine << " flags " << flags);
            log() = PartsLog{};
            uint32_t object = block(0x20);
            EXPECT_EQ(call_thiscall(routine, object + 8, {flags}), object);
            std::vector<std::pair<uint32_t, uint32_t>> stores = {{8, kFrameworkObjectVtable}};
            EXPECT_EQ(written(object, 0x20), stores);
            std::vector<PartCall> expected;
            // The log's third value is read from ebp - 4, which holds an unwind state only in
            // routines that keep one. Here that word holds `this`, hence object + 8 in place of a
            // state.
            if (flags & 1) expected.push_back({"delete", object, object + 8});  // a frame without state: this kept
            EXPECT_EQ(calls(), expected);
        }
    }
}

TEST_F(InterfaceDestructors, UnwindActionsRunNodeInterfaceDsBodyOnTheKeptThis) {
    for (uint32_t action : {0x491e8eu, 0x49114eu, 0x493ddeu, 0x4930ceu, 0x4932aeu}) {
        SCOPED_TRACE(testing::Message() << std::hex << action);
        uint32_t object = block(0x10), ebp = frame();
        // The frame holds nothing else the test sets, so the action has to find its object through
        // this slot. It must leave the same vtable there as the normal path does.
        write32(ctx, ebp - 0x10, object);
        run_action(action, ebp);
        std::vector<std::pair<uint32_t, uint32_t>> stores = {{0, kNodeInterfaceDVtable}};
        EXPECT_EQ(written(object, 0x10), stores);
    }
}

}  // namespace
}  // namespace recomp::test
