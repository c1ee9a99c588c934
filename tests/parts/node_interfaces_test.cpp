// NodeInterfaceA's constructor, the interface teardowns and the unwind actions that end interface parts.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

using NodeInterfaces = PartsTest;

// The constructor must find the FrameworkObject through the table already in place: the vbptr at
// +4 plus 0x20 gives +0x24. The table address itself has to survive.
TEST_F(NodeInterfaces, ConstructorWithoutMostDerivedWritesOnlyItsVtablesAndKeepsTheVbtable) {
    // A composite's vbtable puts the FrameworkObject 0x20 past the vbptr at +4.
    uint32_t vbtable = guest_alloc(ctx, 8);
    put_words(vbtable, {0, 0x20});
    uint32_t object = block(0x40);
    write32(ctx, object + 4, vbtable);
    EXPECT_EQ(call_thiscall(0x490a80, object, {0}), object);
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 0x4b1d24}, {4, vbtable}, {0x24, 0x4b1d0c}};
    EXPECT_EQ(written(object, 0x40), expected);
    expect_frames_unlinked();
}

// With the flag set the constructor installs its own vbtable at +4 and the FrameworkObject follows
// directly at +8. The fourth word of the block must stay as it was.
TEST_F(NodeInterfaces, ConstructorWithMostDerivedBuildsTheStandAloneLayout) {
    uint32_t object = block(0x10);
    EXPECT_EQ(call_thiscall(0x490a80, object, {1}), object);
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 0x4b1d24}, {4, 0x4b1d00}, {8, 0x4b1d0c}};
    EXPECT_EQ(written(object, 0x10), expected);
    expect_frames_unlinked();
}

// Three separate routines keep one contract, so they share one check. The block is longer than the
// interface, to show stores beyond it.
TEST_F(NodeInterfaces, EachTeardownWritesOnlyTheWordAtPlusEightAndAnswersThis) {
    for (uint32_t teardown : {0x490b40u, 0x4913d0u, 0x491400u}) {
        SCOPED_TRACE(teardown);
        uint32_t object = block(0x20);
        EXPECT_EQ(call_thiscall(teardown, object, {}), object);
        std::vector<std::pair<uint32_t, uint32_t>> expected = {{8, kFrameworkObjectVtable}};
        EXPECT_EQ(written(object, 0x20), expected);
    }
}

struct GuardedAction {
    uint32_t action, this_at, bit, offset;
};

// Two actions store at the same +0x14 and differ just in the bit they test. For bit 0x4 the last
// flags value is 0x3, which has the neighbour's 0x2 set, and the action at 0x491321 must still
// write nothing.
TEST_F(NodeInterfaces, GuardedActionsEndTheirBaseOnlyWhenItsBitIsSet) {
    const GuardedAction cases[] = {
        {0x490b07, 0x14, 0x1, 0x08},  // the constructor's own FrameworkObject
        {0x491321, 0x18, 0x4, 0x14},  // the orphans: a third base, NodeInterfaceA's FrameworkObject, ...
        {0x491387, 0x18, 0x2, 0x14},  // ... NodeInterfaceA at +0xc ends its FrameworkObject at +0x14
        {0x49139d, 0x18, 0x1, 0x08},
    };
    for (const GuardedAction& c : cases) {
        for (uint32_t flags : {0u, c.bit, 0x7u & ~c.bit}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.action << " flags " << flags);
            uint32_t object = block(0x20), ebp = frame();
            // The action takes its object from the frame, at a distance that differs between the
            // constructor and the orphans.
            write32(ctx, ebp - c.this_at, object);
            write32(ctx, ebp - 0x10, flags);
            run_action(c.action, ebp);
            std::vector<std::pair<uint32_t, uint32_t>> expected;
            if (flags & c.bit) expected.push_back({c.offset, kFrameworkObjectVtable});
            EXPECT_EQ(written(object, 0x20), expected);
        }
    }
}

}  // namespace
}  // namespace recomp::test
