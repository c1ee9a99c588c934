// The pieces node composites are torn down with.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

using NodeTeardownPieces = PartsTest;

// The first two fields choose a routine and its entry point. 0 can mean no store because none of
// the pieces puts the FrameworkObject vtable at the start.
struct Piece {
    uint32_t routine, entered_at;  // entered at start + entered_at
    uint32_t object_store;         // where the FrameworkObject vtable goes (0: nowhere)
};

// Whatever the entry point, the child list at start + 0x14 and the name at start + 4 must be
// ended. Entered at +0x6c, for example, 0x493d30 has to go back 0x58 and 0x68. The real list
// destructor runs here, so its vtable stays behind at +0x14.
TEST_F(NodeTeardownPieces, EachPieceEndsTheChildListThenTheNameFromWhereverItIsEntered) {
    const Piece cases[] = {
        {0x492f50, 0x28, 0},     // node_members_destruct from a Node's FrameworkObject position
        {0x493cd0, 0x28, 0},     // node_part_destruct_e from a LinkedNode's
        {0x493d30, 0x6c, 0},     // node_part_destruct_f from a TransformNode's
        {0x493170, 0, 0x28},     // node_part_destruct_b from a Node's start
        {0x493480, 0, 0x6c},     // node_part_destruct_c from a TransformNode's start
    };
    for (const Piece& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine);
        log() = PartsLog{};
        uint32_t start = block(0x90);
        call_thiscall(c.routine, start + c.entered_at, {});
        std::vector<PartCall> expected = {{"list_clear", start + 0x14, 0},
                                          {"list_destruct", start + 0x14, 0xFFFFFFFFu},
                                          {"string_destruct", start + 4, 0xFFFFFFFFu}};
        EXPECT_EQ(calls(), expected);
        EXPECT_EQ(log().cleared_vtables, std::vector<uint32_t>{0x4b2ccc});
        std::vector<std::pair<uint32_t, uint32_t>> stores = {{0x14, 0x4b2ccc}};
        if (c.object_store != 0) stores.push_back({c.object_store, kFrameworkObjectVtable});
        EXPECT_EQ(written(start, 0x90), stores);
        expect_frames_unlinked();
    }
}

void child_list_destruct(CpuContext& ctx) {
    parts_log().calls.push_back({"child_list_destruct", ctx.ecx, read32(ctx, ctx.ebp - 4)});
    return_stdcall_void(ctx, 0);
}

// With the list destructor replaced, the recorded 0 is the state in the frame of 0x492f50 itself.
// In the test above, the state logged with list_clear comes from the list destructor's own frame.
TEST_F(NodeTeardownPieces, MembersDestructorEndsTheChildListInStateZero) {
    register_function(0x490d80, child_list_destruct);
    uint32_t start = block(0x38);
    call_thiscall(0x492f50, start + 0x28, {});
    std::vector<PartCall> expected = {{"child_list_destruct", start + 0x14, 0},
                                      {"string_destruct", start + 4, 0xFFFFFFFFu}};
    EXPECT_EQ(calls(), expected);
}

// No nested routine may be logged: this teardown is a single store.
TEST_F(NodeTeardownPieces, FirstBaseTeardownStoresOnlyTheFrameworkObjectAtPlusEight) {
    uint32_t start = block(0x20);
    call_thiscall(0x493440, start, {});
    std::vector<std::pair<uint32_t, uint32_t>> stores = {{8, kFrameworkObjectVtable}};
    EXPECT_EQ(written(start, 0x20), stores);
    EXPECT_TRUE(calls().empty());
}

// call_thiscall checks that ebx, esi, edi, ebp and esp come back as they went in.
TEST_F(NodeTeardownPieces, EmptyPieceTouchesNothing) {
    uint32_t start = block(0x20);
    call_thiscall(0x492f30, start, {});
    EXPECT_TRUE(written(start, 0x20).empty());
    EXPECT_TRUE(calls().empty());
}

// this_offset is added to the kept this modulo 2^32, so 0u - 0x14 means 0x14 bytes before it.
struct Action {
    uint32_t action, this_offset;
    const char* what;
};

// The doubles stop each action at the first routine it calls, so the log has one entry instead of
// the whole chain of pieces below it.
TEST_F(NodeTeardownPieces, UnwindActionsEndTheirMemberFromTheKeptThis) {
    register_function(0x490d80, child_list_destruct);
    register_function(0x492f50, [](CpuContext& c) {
        parts_log().calls.push_back({"members", c.ecx, 0});
        return_stdcall_void(c, 0);
    });
    register_function(0x493cd0, [](CpuContext& c) {
        parts_log().calls.push_back({"piece_e", c.ecx, 0});
        return_stdcall_void(c, 0);
    });
    // The rows show how the pieces nest. The action of 0x493d30 steps back 0x44, from +0x6c to
    // +0x28, and hands over to 0x493cd0, whose own action passes this on unchanged to 0x492f50.
    const Action cases[] = {
        {0x492f9b, 0u - 0x14, "child_list_destruct"}, {0x492fa7, 0u - 0x24, "string_destruct"},
        {0x493d0e, 0, "members"},                     {0x493d6e, 0u - 0x44, "piece_e"},
        {0x4931b3, 0x28, "members"},                  {0x4934c3, 0x28, "piece_e"},
    };
    for (const Action& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        log() = PartsLog{};
        // The kept this points into the middle of the block, so that offsets on both sides stay
        // inside: -0x44 lands at +4 and 0x28 at +0x70.
        uint32_t object = block(0x90) + 0x48, ebp = frame();
        write32(ctx, ebp - 0x10, object);
        run_action(c.action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, c.what);
        EXPECT_EQ(calls()[0].object, object + c.this_offset);
    }
}

}  // namespace
}  // namespace recomp::test
