// Unwind actions read their routine's frame through ebp: each destroys one part at its place in that frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/scene_fixture.h"

namespace recomp::test {
namespace {

// Runs single cleanup routines of guest functions on a frame made by hand and checks which part
// they end. frame_with puts an object's address at a chosen distance below ebp, run enters the
// action without arguments, and the fixture's logs or the object's own words show the result.
// frame_with must come before run, because the action finds its object through ebp.
class UnwindActions : public SceneTest {
protected:
    // A frame whose word at ebp - offset holds `value`; ebp is left there for the action.
    void frame_with(uint32_t offset, uint32_t value) {
        // ebp is the end of the 0x100-byte block, so offsets up to 0x100 stay inside it: offset
        // 0x74 lands 0x8C bytes from its start.
        uint32_t frame = guest_alloc(ctx, 0x100) + 0x100;
        put32(frame - offset, value);
        ctx.ebp = frame;
    }
    // The action entered by a call with ebp on its frame, as its routine or the C runtime enters it.
    void run(uint32_t action) {
        uint32_t esp = ctx.esp;
        call(ctx, action, 0x7E0FFFF0);
        EXPECT_EQ(ctx.esp, esp);
    }
    static bool has(const std::vector<uint32_t>& v, uint32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }
};

TEST_F(UnwindActions, FreshBlocksAreFreedFromTheirFrameWord) {
    struct Case {
        uint32_t action, offset;
    };
    const Case cases[] = {{0x4a41ae, 0x10}, {0x4a43e8, 0x10}, {0x4a45b0, 0x10}, {0x4a4710, 0x10},
                          {0x4a4840, 0x10}, {0x4a499b, 0x10}, {0x4a4b70, 0x10}, {0x4a4ca0, 0x10},
                          {0x498cc6, 0x50}, {0x499188, 0x74}, {0x4991af, 0x4c}, {0x49aba9, 0x34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        uint32_t block = guest_alloc(ctx, 12);
        frame_with(c.offset, block);
        run(c.action);
        // The log is not cleared between cases, so the newest entry is the one to compare.
        EXPECT_EQ(framework_log().freed.back(), block);
    }
}

TEST_F(UnwindActions, ListsAndStringsAreEndedAtTheirPlaceInTheKeptObject) {
    struct Case {
        uint32_t action, offset, member;
        bool list;  // else a string
    };
    // Reading a row: {0x49668a, 0x20, 0x14, true} takes the object's address from ebp - 0x20 and
    // ends the list at object + 0x14.
    const Case rows[] = {
        {0x4a4080, 0x10, 0, true},     {0x4a4d20, 0x10, 0, true},     {0x4a5210, 0x10, 0, true},
        {0x49668a, 0x20, 0x14, true},  {0x4966cc, 0x20, 0x24, true},  {0x49670e, 0x20, 0x34, true},
        {0x4989a8, 0x1c, 0x04, true},  {0x4989ea, 0x1c, 0x14, true},  {0x49a65f, 0x14, 0x20, true},
        {0x4a414f, 0x10, 16, false},   {0x4a415c, 0x10, 8, false},    {0x4a4396, 0x10, 12, false},
        {0x49677c, 0x20, 4, false},    {0x496854, 0x10, 4, false},    {0x4a3876, 0x10, 0x14, false},
        {0x4a3883, 0x10, 0x0c, false}, {0x49a6d2, 0x14, 0x14, false}, {0x49a6df, 0x14, 0x0c, false},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.action);
        uint32_t object = guest_alloc(ctx, 0x40);
        if (c.list) {
            call_thiscall(kToolListConstruct, object + c.member, {});
        } else {
            construct_string(object + c.member, "part");
        }
        frame_with(c.offset, object);
        run(c.action);
        EXPECT_TRUE(has(c.list ? scene_log().lists_destroyed : scene_log().strings_destroyed, object + c.member));
    }
}

TEST_F(UnwindActions, TheNamedObjectsBaseUndoTestsTheConstructionMask) {
    for (uint32_t mask : {0u, 1u, 2u, 3u}) {
        uint32_t object = guest_alloc(ctx, 0x38);
        put32(object + 0x34, 0x12345678);
        put32(object + 0x0c, 0x12345678);
        frame_with(0x14, object);
        // The mask lies at ebp - 0x10, above the object's address at ebp - 0x14. Both actions run
        // for each mask: with 2, bit 0 is clear and +0x34 keeps its marker, while bit 1 lets +0x0c
        // receive 0x4b181c.
        put32(ctx.ebp - 0x10, mask);
        run(0x49a6f5);
        run(0x49a5e3);
        EXPECT_EQ(read32(ctx, object + 0x34), (mask & 1) ? 0x4b181cu : 0x12345678u);
        EXPECT_EQ(read32(ctx, object + 0x0c), (mask & 2) ? 0x4b181cu : 0x12345678u);
    }
}

}  // namespace
}  // namespace recomp::test
