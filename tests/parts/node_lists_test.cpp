// The node parts' lists and the teardown of a whole Node.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

using NodeLists = PartsTest;

// One list class's vtable and the addresses of its three routines. The classes have separate
// routines with the same behaviour, so the tests run the same checks on each row.
struct ListClass {
    uint32_t vtable, destruct, copy_node, destroy;
};
constexpr ListClass kLists[] = {
    {0x4b2ccc, 0x490d80, 0x490e00, 0x490eb0},  // NodeChildList
    {0x4b2e4c, 0x491bd0, 0x491c50, 0x491d00},  // ModelPartList
    {0x4b2e5c, 0x492080, 0x492100, 0x4921b0},  // NodeKind0List
};

// list_clear runs in state 0, with the base still to be ended, and list_destruct runs after the
// state has dropped to -1. cleared_vtables holds the vtable found in the list when list_clear ran,
// which proves that the store came before the clearing.
TEST_F(NodeLists, DestructorStoresItsVtableThenClearsInStateZeroThenEndsTheBase) {
    for (const ListClass& c : kLists) {
        SCOPED_TRACE(testing::Message() << std::hex << c.destruct);
        log() = PartsLog{};
        uint32_t list = block(0x10);
        call_thiscall(c.destruct, list, {});
        std::vector<PartCall> expected = {{"list_clear", list, 0}, {"list_destruct", list, 0xFFFFFFFFu}};
        EXPECT_EQ(calls(), expected);
        EXPECT_EQ(log().cleared_vtables, std::vector<uint32_t>{c.vtable});
        expect_frames_unlinked();
    }
}

TEST_F(NodeLists, DeletingDestructorFreesOnlyWithBitZeroAndAnswersTheList) {
    for (const ListClass& c : kLists) {
        // Values 2 and 3 show that bit 0 alone decides: 2 must not free the list, 3 must.
        for (uint32_t flags : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.destroy << " flags " << flags);
            log() = PartsLog{};
            uint32_t list = block(0x10);
            EXPECT_EQ(call_thiscall(c.destroy, list, {flags}), list);
            std::vector<PartCall> expected = {{"list_clear", list, 0}, {"list_destruct", list, 0xFFFFFFFFu}};
            if (flags & 1) expected.push_back({"delete", list, 0xFFFFFFFFu});
            EXPECT_EQ(calls(), expected);
            EXPECT_EQ(log().cleared_vtables, std::vector<uint32_t>{c.vtable});
            expect_frames_unlinked();
        }
    }
}

TEST_F(NodeLists, CopyNodeCopiesThePayloadBitForBitOrAnswersZeroWithoutMemory) {
    for (const ListClass& c : kLists) {
        // Values that are no usable addresses show that the payload is copied as a plain word and
        // not followed.
        for (uint32_t payload : {0u, 0xDEADBEEFu, 0x80000001u}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.copy_node << " payload " << payload);
            log() = PartsLog{};
            uint32_t source = block(12);
            write32(ctx, source + 8, payload);
            uint32_t node = call_thiscall(c.copy_node, block(0x10), {source});
            ASSERT_EQ(log().new_blocks.size(), 1u);
            EXPECT_EQ(node, log().new_blocks[0]);
            EXPECT_EQ(read32(ctx, node + 8), payload);
            EXPECT_EQ(read32(ctx, source + 8), payload);
            EXPECT_EQ(read32(ctx, source), kUntouched);
            // The 12 bytes are asked for in state -1. The node is then constructed in state 0, in
            // which the new block has an owner should the construction unwind.
            std::vector<PartCall> expected = {{"new", 12, 0xFFFFFFFFu}, {"list_node", node, 0}};
            EXPECT_EQ(calls(), expected);
            expect_frames_unlinked();
        }
        log() = PartsLog{};
        // Set after the log is replaced, since a fresh PartsLog would undo it. Without memory the
        // routine must answer 0 and never reach list_node.
        log().refuse_new = true;
        EXPECT_EQ(call_thiscall(c.copy_node, block(0x10), {block(12)}), 0u);
        EXPECT_EQ(calls(), (std::vector<PartCall>{{"new", 12, 0xFFFFFFFFu}}));
    }
}

// Replaces the whole NodeChildList destructor, so the log shows one call and the state of the Node
// teardown's own frame, read through the caller's ebp.
void child_list_destruct(CpuContext& ctx) {
    parts_log().calls.push_back({"child_list_destruct", ctx.ecx, read32(ctx, ctx.ebp - 4)});
    return_stdcall_void(ctx, 0);
}

// The list at +0x14 goes before the name at +4. The name is ended in state -1, when nothing is
// left to unwind.
TEST_F(NodeLists, NodeTeardownEndsTheChildListThenTheNameThenLeavesTheFrameworkObjectVtable) {
    register_function(0x490d80, child_list_destruct);
    uint32_t node = block(0x38);
    call_thiscall(0x490ce0, node, {});
    std::vector<PartCall> expected = {{"child_list_destruct", node + 0x14, 0},
                                      {"string_destruct", node + 4, 0xFFFFFFFFu}};
    EXPECT_EQ(calls(), expected);
    std::vector<std::pair<uint32_t, uint32_t>> stores = {{0x28, kFrameworkObjectVtable}};
    EXPECT_EQ(written(node, 0x38), stores);
    expect_frames_unlinked();
}

struct Action {
    uint32_t action, this_offset;
    const char* what;
};

// Each action finds this at ebp - 0x10 and adds the member's offset: 0 for a list ending its own
// base, 4 for the name, 0x14 for the child list.
TEST_F(NodeLists, UnwindActionsEndTheirPartFromTheKeptThis) {
    const Action cases[] = {
        {0x490dd0, 0, "list_destruct"},    {0x490f00, 0, "list_destruct"},    {0x491c20, 0, "list_destruct"},
        {0x491d50, 0, "list_destruct"},    {0x4920d0, 0, "list_destruct"},    {0x492200, 0, "list_destruct"},
        {0x490d3c, 4, "string_destruct"},  {0x490d30, 0x14, "child_list_destruct"},
    };
    register_function(0x490d80, child_list_destruct);
    for (const Action& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        log() = PartsLog{};
        uint32_t object = block(0x40), ebp = frame();
        write32(ctx, ebp - 0x10, object);
        run_action(c.action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, c.what);
        EXPECT_EQ(calls()[0].object, object + c.this_offset);
    }
    // These belong to the copy_node routines. Their frame keeps the new block at ebp - 0x14, and
    // the action gives it back so that it is not lost when the node's construction unwinds.
    for (uint32_t action : {0x490e80u, 0x491cd0u, 0x492180u}) {
        SCOPED_TRACE(testing::Message() << std::hex << action);
        log() = PartsLog{};
        uint32_t ebp = frame(), node = block(12);
        write32(ctx, ebp - 0x14, node);
        run_action(action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, "delete");
        EXPECT_EQ(calls()[0].object, node);
    }
}

}  // namespace
}  // namespace recomp::test
