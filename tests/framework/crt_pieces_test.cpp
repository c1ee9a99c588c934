// The executable's own C runtime pieces: jump stubs, operator delete, atexit, typeid and the vector iterators.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/guest_calls.h"
#include "msvcrt/core/crt_state.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

uint32_t g_seen_return = 0, g_seen_arg = 0;

// A routine behind a slot: records its return address and first argument.
void behind_slot(CpuContext& ctx) {
    g_seen_return = return_address(ctx);
    g_seen_arg = arg(ctx, 0);
    return_cdecl(ctx, 0x5a5a);
}

class CrtPieces : public GameTest {
protected:
    CrtPieces() { g_seen_return = g_seen_arg = 0; }
};

TEST_F(CrtPieces, JumpStubsGoThroughTheirSlotsAndReturnToTheCaller) {
    struct Case {
        uint32_t stub, slot;
    } cases[] = {{0x4ae830, 0x5256cc}, {0x4ae836, 0x5256d4}, {0x4ae83c, 0x525680},
                 {0x4aea58, 0x525690}, {0x4aea64, 0x525634}};
    for (const Case& c : cases) {
        bind_import(c.slot, behind_slot);
        EXPECT_EQ(call_cdecl_at(ctx, c.stub, 0x401234, {77}), 0x5a5au) << std::hex << c.stub;
        EXPECT_EQ(g_seen_return, 0x401234u) << std::hex << c.stub;  // a jump, not a call
        EXPECT_EQ(g_seen_arg, 77u);
    }
}

TEST_F(CrtPieces, OperatorDeleteFreesThroughTheFreeSlot) {
    bind_import(0x52563c, behind_slot);
    call_cdecl(0x4ae7a0, {0x20001000});
    EXPECT_EQ(g_seen_arg, 0x20001000u);
}

TEST_F(CrtPieces, AtexitPutsTheRoutineOnTheProcessExitList) {
    EXPECT_EQ(call_cdecl(0x4ae7f0, {0x4958e9}), 0u);
    EXPECT_EQ(crt::crt_state(ctx).exit_list, std::vector<uint32_t>{0x4958e9});
}

// A thiscall element routine that records the elements in the order it meets them.
std::vector<uint32_t> g_elements;
void record_element(CpuContext& ctx) {
    g_elements.push_back(ctx.ecx);
    return_stdcall(ctx, 0, ctx.ecx);
}

TEST_F(CrtPieces, VectorIteratorsConstructFirstToLastAndDestroyLastToFirst) {
    register_function(0x7E0F0800, record_element);
    g_elements.clear();
    call_stdcall(0x4aea70, {0x20002000, 12, 3, 0x7E0F0800, 0x7E0F0810});
    EXPECT_EQ(g_elements, (std::vector<uint32_t>{0x20002000, 0x2000200c, 0x20002018}));
    g_elements.clear();
    call_stdcall(0x4aeb10, {0x20002000, 12, 3, 0x7E0F0800});
    EXPECT_EQ(g_elements, (std::vector<uint32_t>{0x20002018, 0x2000200c, 0x20002000}));
    g_elements.clear();
    call_stdcall(0x4aea70, {0x20002000, 12, 0, 0x7E0F0800, 0x7E0F0810});
    call_stdcall(0x4aeb10, {0x20002000, 12, 0, 0x7E0F0800});
    EXPECT_TRUE(g_elements.empty());
}

TEST_F(CrtPieces, TypeidRunsTheCRuntimeLayersRoutine) {
    EXPECT_FAILURE(call_cdecl(0x4af92c, {0}), "typeid of a null pointer (bad_typeid) and nothing catches it");
}

}  // namespace
}  // namespace recomp::test
