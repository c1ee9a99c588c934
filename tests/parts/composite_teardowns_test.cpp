// Teardowns of ModelNodeBase, the kind-0 part, NodeKind0 and SceneNode: each member by its own routine, in
// reverse order of construction, each in the state the FuncInfo maps to it.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

// Checks which member routines each teardown calls, on which addresses and in which unwind state,
// with recorders registered in place of those routines. Comparing the written words as well shows
// that a teardown stores FrameworkObject's vtable where it should and nothing else. The last two
// tests run the unwind actions alone, on a frame whose kept `this` the test writes, and expect
// them to reach the members the normal path reaches.
class CompositeTeardowns : public PartsTest {
protected:
    CompositeTeardowns() {
        register_function(0x491bd0, record_routine<0x491bd0>);  // model_part_list_destruct
        register_function(0x493cd0, record_routine<0x493cd0>);  // node_part_destruct_e
        register_function(0x492080, record_routine<0x492080>);  // node_kind0_list_destruct
        register_function(0x493da0, record_routine<0x493da0>);  // node_interface_d_destruct
        register_function(0x493d30, record_routine<0x493d30>);  // node_part_destruct_f
        register_function(0x492f30, record_routine<0x492f30>);  // node_part_empty
        register_function(0x489b70, record_routine<0x489b70>);  // SceneNodeList's destructor
        register_function(0x492f50, record_routine<0x492f50>);  // node_members_destruct
    }
};

// The state when nothing is left to unwind; the last step of a teardown runs in it.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Two routines end the same members. The one entered at the start also ends the FrameworkObject at
// +0xc0, while the one entered at +0xc0 must leave that object's word alone.
TEST_F(CompositeTeardowns, ModelNodeBaseEndsItsListThenItsLinkedNode) {
    uint32_t start = block(0xc8);
    call_thiscall(0x491da0, start, {});
    std::vector<PartCall> expected = {{"491bd0", start + 0xac, 0}, {"493cd0", start + 0x28, kNone}};
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(written(start, 0xc8), (std::vector<std::pair<uint32_t, uint32_t>>{{0xc0, kFrameworkObjectVtable}}));

    // Here `this` is 0xc0 above the start, so the members lie below it: the list at 0xc0 - 0xac =
    // 0x14 below, the linked node at 0xc0 - 0x28 = 0x98 below.
    log() = PartsLog{};
    uint32_t other = block(0xc8);
    call_thiscall(0x4931f0, other + 0xc0, {});
    expected = {{"491bd0", other + 0xac, 0}, {"493cd0", other + 0x28, kNone}};
    EXPECT_EQ(calls(), expected);
    EXPECT_TRUE(written(other, 0xc8).empty());
    expect_frames_unlinked();
}

TEST_F(CompositeTeardowns, Kind0PartTeardownAndDestructorEndTheSameMembersInTheSameOrder) {
    for (uint32_t entered_at : {0u, 8u}) {
        SCOPED_TRACE(entered_at);
        log() = PartsLog{};
        uint32_t start = block(0xa8);
        call_thiscall(entered_at == 0 ? 0x491f60 : 0x493350, start + entered_at, {});
        // The state goes down before each call: 2, 1, 0, then none. If a member's routine throws,
        // unwinding then ends only the members that still stand and doesn't run that routine a
        // second time.
        std::vector<PartCall> expected = {{"492080", start + 0x88, 2},
                                          {"493da0", start + 8, 1},
                                          {"493d30", start + 0xc + 0x6c, 0},
                                          {"492f30", start + 8, kNone}};
        EXPECT_EQ(calls(), expected);
        std::vector<std::pair<uint32_t, uint32_t>> stores;
        // Only the routine entered at the start ends the FrameworkObject at +0xa0. The one entered
        // at +8 leaves it, so no store at all is expected there.
        if (entered_at == 0) stores.push_back({0xa0, kFrameworkObjectVtable});
        EXPECT_EQ(written(start, 0xa8), stores);
        expect_frames_unlinked();
    }
}

TEST_F(CompositeTeardowns, NodeKind0DeletingDestructorAnswersTheStartAndFreesOnlyWithBitZero) {
    // The destructor proper becomes a recorder that stores nothing, so the vtable store expected
    // at +0xa4 must come from the deleting destructor itself.
    register_function(0x493350, record_routine<0x493350>);
    for (uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        log() = PartsLog{};
        uint32_t start = block(0xc8);
        EXPECT_EQ(call_thiscall(0x491eb0, start + 8, {flags}), start);
        std::vector<PartCall> expected = {{"493350", start + 8, kNone}};
        // What is freed is the start of the block, 8 below the `this` the routine was given.
        if (flags & 1) expected.push_back({"delete", start, kNone});
        EXPECT_EQ(calls(), expected);
        EXPECT_EQ(written(start, 0xc8), (std::vector<std::pair<uint32_t, uint32_t>>{{0xa4, kFrameworkObjectVtable}}));
        expect_frames_unlinked();
    }
}

// The thunk subtracts the word just before the object from `this` before it goes on. With 0x10 it
// is entered at start + 0xb4, comes back to start + 0xa4, and from there ends the same object as
// with 0.
TEST_F(CompositeTeardowns, FrameworkObjectThunkMovesThisByTheDisplacementWord) {
    register_function(0x493350, record_routine<0x493350>);
    for (uint32_t displacement : {0u, 0x10u}) {
        SCOPED_TRACE(displacement);
        log() = PartsLog{};
        uint32_t start = block(0xd8);
        uint32_t object = start + 0xa4 + displacement;
        write32(ctx, object - 4, displacement);
        EXPECT_EQ(call_thiscall(0x494a30, object, {0}), start);
        EXPECT_EQ(calls(), (std::vector<PartCall>{{"493350", start + 8, kNone}}));
        // The vtable goes to the object's undisplaced place, even when the call entered 0x10 above
        // it.
        EXPECT_EQ(read32(ctx, start + 0xa4), kFrameworkObjectVtable);
    }
}

// Entered at +0x54, the destructor ends the list at +0x34, then the members at 0x28 inside the
// base at +8, then that base itself. The empty list of stores shows that the word at +0x54 stays
// as it was.
TEST_F(CompositeTeardowns, SceneNodeDestructorEndsItsListThenItsNodeAndLeavesItsOwnWord) {
    uint32_t start = block(0x64);
    call_thiscall(0x492fd0, start + 0x54, {});
    std::vector<PartCall> expected = {{"489b70", start + 0x34, 1}, {"492f50", start + 8 + 0x28, 0},
                                      {"492f30", start + 8, kNone}};
    EXPECT_EQ(calls(), expected);
    EXPECT_TRUE(written(start, 0x64).empty());
    expect_frames_unlinked();
}

// `this_at` and `keep_at` are distances below ebp: where the action finds the kept `this` and
// where it leaves the converted base. `entered_at` and `base` are offsets from the object's start,
// and `extra` is what is added to the base for the routine's `this`.
struct Conversion {
    uint32_t action, this_at, entered_at, keep_at, base, extra;
    const char* routine;
};

TEST_F(CompositeTeardowns, ConversionActionsGiveZeroForANullObjectElseTheBase) {
    const Conversion cases[] = {
        {0x491fd9, 0x18, 0, 0x10, 0x08, 0, "493da0"},    {0x492001, 0x18, 0, 0x14, 0x0c, 0x6c, "493d30"},
        {0x4933c4, 0x18, 8, 0x10, 0x08, 0, "493da0"},    {0x4933eb, 0x18, 8, 0x14, 0x0c, 0x6c, "493d30"},
        {0x493034, 0x14, 0x54, 0x10, 0x08, 0x28, "492f50"},
    };
    for (const Conversion& c : cases) {
        for (bool null_object : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.action << (null_object ? " null" : ""));
            log() = PartsLog{};
            uint32_t start = null_object ? 0 : block(0xa8), ebp = frame();
            // For a null object the kept `this` is `entered_at` alone, so it may not be zero:
            // 0x493034 finds 0x54 here. The action has to test the start it works out, not the
            // kept word.
            write32(ctx, ebp - c.this_at, start + c.entered_at);
            run_action(c.action, ebp);
            uint32_t base = null_object ? 0 : start + c.base;
            EXPECT_EQ(read32(ctx, ebp - c.keep_at), base);
            ASSERT_EQ(calls().size(), 1u);
            EXPECT_EQ(calls()[0].what, c.routine);
            // The member's offset is added after the conversion, even to a zero base: 0x493034
            // calls its routine on 0x28 for a null object and on start + 0x30 otherwise.
            EXPECT_EQ(calls()[0].object, base + c.extra);
        }
    }
}

// These actions have no null case: the member is at a fixed distance from the kept `this`, and
// `offset` gives its place from the object's start.
struct Plain {
    uint32_t action, this_at, entered_at, offset;
    const char* routine;
};

TEST_F(CompositeTeardowns, PlainActionsEndTheirMemberFromTheKeptThis) {
    const Plain cases[] = {
        {0x491df0, 0x10, 0, 0xac, "491bd0"},     {0x491dff, 0x10, 0, 0x28, "493cd0"},
        {0x49323b, 0x10, 0xc0, 0xac, "491bd0"},  {0x493247, 0x10, 0xc0, 0x28, "493cd0"},
        {0x491fca, 0x18, 0, 0x88, "492080"},     {0x49202c, 0x18, 0, 0x08, "492f30"},
        {0x4933b5, 0x18, 8, 0x88, "492080"},     {0x493418, 0x18, 8, 0x08, "492f30"},
        {0x491ef3, 0x10, 8, 0x08, "493350"},     {0x493028, 0x14, 0x54, 0x34, "489b70"},
        {0x493061, 0x14, 0x54, 0x08, "492f30"},
    };
    // Action 0x491ef3 calls this destructor; the real one would log its members' routines instead
    // of the single call expected below.
    register_function(0x493350, record_routine<0x493350>);
    for (const Plain& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        log() = PartsLog{};
        uint32_t start = block(0xc8), ebp = frame();
        // For 0x49323b the frame keeps start + 0xc0 and the list is expected at start + 0xac, so
        // the action must go 0x14 down.
        write32(ctx, ebp - c.this_at, start + c.entered_at);
        run_action(c.action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, c.routine);
        EXPECT_EQ(calls()[0].object, start + c.offset);
    }
}

}  // namespace
}  // namespace recomp::test
