// Every handler entry of the part routines hands its FuncInfo record to the C runtime's frame handler.
#include "parts_fixture.h"

namespace recomp::test {
namespace {

// Calls each handler entry in the table with the frame handler's import bound to a double, and
// checks that eax holds the FuncInfo address paired with that entry. The double keeps eax in a
// global, which the test reads after each call.
uint32_t g_func_info = 0;
void frame_handler(CpuContext& ctx) {
    // The C++ frame handler takes its FuncInfo in eax, not on the stack.
    g_func_info = ctx.eax;
    return_cdecl(ctx, 1);
}

struct Handler {
    uint32_t entry, func_info;
};
constexpr Handler kHandlers[] = {
    {0x490b1d, 0x4ba918},
    {0x490d5d, 0x4ba978}, {0x490dda, 0x4ba9a8}, {0x490e8d, 0x4ba9d0}, {0x490f28, 0x4ba9f8},
    {0x491c2a, 0x4babe0}, {0x491cdd, 0x4bac08}, {0x491d78, 0x4bac30},
    {0x4920da, 0x4bad18}, {0x49218d, 0x4bad40}, {0x492228, 0x4bad68},
    {0x491e97, 0x4bac88}, {0x493de7, 0x4bb1e8}, {0x4930f5, 0x4baf90}, {0x4932d5, 0x4bb010},
    {0x491e2c, 0x4bac58}, {0x493256, 0x4bafe0}, {0x492059, 0x4bacd8}, {0x493421, 0x4bb038},
    {0x491f41, 0x4bacb0}, {0x49306d, 0x4baf58},
    {0x490cc3, 0x4ba940}, {0x4910f4, 0x4baa58}, {0x4955a9, 0x4bb510}, {0x491024, 0x4baa20}, {0x491157, 0x4baa90},
    {0x491bb1, 0x4bab20}, {0x491236, 0x4baab8}, {0x4956a0, 0x4bb548},
    {0x493bcb, 0x4bb0a0}, {0x493ca9, 0x4bb160}, {0x493e9d, 0x4bb210}, {0x493f58, 0x4bb248}, {0x492e48, 0x4baed8},
    {0x492ec8, 0x4baf00},
    {0x490989, 0x4ba8b8}, {0x490a59, 0x4ba8e8},
    {0x492fb4, 0x4baf28}, {0x493d17, 0x4bb198}, {0x493d7a, 0x4bb1c0}, {0x4931d8, 0x4bafb8}, {0x4934ed, 0x4bb078},
};

TEST_F(PartsTest, EachHandlerEntryPassesItsFuncInfoToTheFrameHandler) {
    bind_import(0x5256cc, frame_handler);
    for (const Handler& h : kHandlers) {
        SCOPED_TRACE(testing::Message() << std::hex << h.entry);
        // Cleared so that an entry that never reaches the double can't pass on the value of the
        // entry before it.
        g_func_info = 0;
        uint32_t esp = ctx.esp;
        call(ctx, h.entry, 0x7E0FFFF0);
        // The entry must pass the stack on untouched: the test pushes no arguments, and a cdecl
        // return pops none.
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(g_func_info, h.func_info);
    }
}

}  // namespace
}  // namespace recomp::test
