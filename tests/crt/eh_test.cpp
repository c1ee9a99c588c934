#include "crt/crt_fixture.h"

namespace recomp::test {
namespace {

using CrtEhTest = CrtTest;

uint32_t g_prolog;
uint32_t g_seen_state, g_seen_handler, g_seen_chain, g_seen_link;

// A framed routine as the compiler emits it: eax := handler stub, call _EH_prolog, locals, body, then the
// epilogue that restores fs:[0] from [ebp-0xc] and returns.
void framed_routine(CpuContext& ctx) {
    ctx.eax = 0x401F00;
    call(ctx, g_prolog, 0x401005);
    ctx.esp -= 0x10;  // locals
    g_seen_state = read32(ctx, ctx.ebp - 4);
    g_seen_handler = read32(ctx, ctx.ebp - 8);
    g_seen_link = read32(ctx, ctx.ebp - 12);
    g_seen_chain = read_fs32(ctx, 0);
    write32(ctx, ctx.ebp - 4, 0);  // a member is built
    // epilogue
    write_fs32(ctx, 0, read32(ctx, ctx.ebp - 12));
    ctx.esp = ctx.ebp;
    ctx.ebp = pop32(ctx);
    return_cdecl(ctx, 0x77);
}

TEST_F(CrtEhTest, EhPrologLinksAFrameThatTheEpilogueUnlinks) {
    g_prolog = fn("_EH_prolog");
    register_function(0x401000, framed_routine);
    write_fs32(ctx, 0, 0x6FFFFFF0u);
    uint32_t esp = ctx.esp;
    EXPECT_EQ(call_cdecl(0x401000, {5}), 0x77u);  // the fixture checks esp and ebp
    EXPECT_EQ(g_seen_state, 0xFFFFFFFFu);
    EXPECT_EQ(g_seen_handler, 0x401F00u);
    EXPECT_EQ(g_seen_link, 0x6FFFFFF0u);
    // The frame sits just below the routine's return address: its link word is 12 bytes under the saved ebp.
    EXPECT_EQ(g_seen_chain, esp - 8 - 4 - 12);
    EXPECT_EQ(read_fs32(ctx, 0), 0x6FFFFFF0u);
}

TEST_F(CrtEhTest, ReachingAFrameHandlerOrAThrowEndsTheRunClearly) {
    EXPECT_FAILURE(call_cdecl(fn("__CxxFrameHandler"), {0, 0, 0, 0}),
                   "a guest exception reached the C runtime's frame handler, and this system dispatches none");
    EXPECT_FAILURE(call_stdcall(fn("_CxxThrowException"), {0x1000, 0x4B0000}),
                   "the game threw a C++ exception (object 0x00001000, throw information 0x004b0000) that nothing "
                   "catches");
}

// RTTI records laid down by hand. Single inheritance: Derived : Base. Multiple: Both : Left, Right with Right
// at +8.
class CrtRttiTest : public CrtTest {
protected:
    static constexpr uint32_t kTdBase = 0x500000, kTdDerived = 0x500040, kTdLeft = 0x500080, kTdRight = 0x5000C0,
                              kTdBoth = 0x500100, kTdOther = 0x500140;

    void type(uint32_t td, const char* name) {
        put32(td, 0x4B0000);  // type_info vtable
        put32(td + 4, 0);
        put_cstr(td + 8, name);
    }
    uint32_t bcd(uint32_t at, uint32_t td, uint32_t contained, int32_t mdisp) {
        put32(at, td);
        put32(at + 4, contained);
        put32(at + 8, static_cast<uint32_t>(mdisp));
        put32(at + 12, 0xFFFFFFFFu);
        put32(at + 16, 0);
        put32(at + 20, 0);
        return at;
    }
    void SetUp() override {
        type(kTdBase, ".?AVBase@@");
        type(kTdDerived, ".?AVDerived@@");
        type(kTdLeft, ".?AVLeft@@");
        type(kTdRight, ".?AVRight@Space@@");
        type(kTdBoth, ".?AUBoth@@");
        type(kTdOther, ".?AVOther@@");
        // Derived: hierarchy at 0x510000, bases Derived, Base.
        put32(0x510020, bcd(0x510100, kTdDerived, 1, 0));
        put32(0x510024, bcd(0x510120, kTdBase, 0, 0));
        put32(0x510000, 0);
        put32(0x510004, 0);
        put32(0x510008, 2);
        put32(0x51000C, 0x510020);
        locator(0x520000, 0, kTdDerived, 0x510000);
        put32(0x530000 - 4, 0x520000);  // Derived's vtable at 0x530000
        put32(0x600000, 0x530000);      // a Derived object
        // Both: hierarchy at 0x540000 (multiple inheritance), bases Both, Left, Right(+8).
        put32(0x540020, bcd(0x540100, kTdBoth, 2, 0));
        put32(0x540024, bcd(0x540120, kTdLeft, 0, 0));
        put32(0x540028, bcd(0x540140, kTdRight, 0, 8));
        put32(0x540000, 0);
        put32(0x540004, 1);
        put32(0x540008, 3);
        put32(0x54000C, 0x540020);
        locator(0x550000, 0, kTdBoth, 0x540000);
        locator(0x550020, 8, kTdBoth, 0x540000);
        put32(0x560000 - 4, 0x550000);  // Both's primary vtable
        put32(0x560100 - 4, 0x550020);  // its Right vtable
        put32(0x610000, 0x560000);
        put32(0x610008, 0x560100);
    }
    void locator(uint32_t at, uint32_t offset, uint32_t td, uint32_t hierarchy) {
        put32(at, 0);
        put32(at + 4, offset);
        put32(at + 8, 0);
        put32(at + 12, td);
        put32(at + 16, hierarchy);
    }
    uint32_t cast(uint32_t object, uint32_t from, uint32_t to) {
        return call_cdecl(fn("__RTDynamicCast"), {object, 0, from, to, 0});
    }
};

TEST_F(CrtRttiTest, DynamicCastsFollowTheRecords) {
    EXPECT_EQ(cast(0x600000, kTdBase, kTdDerived), 0x600000u);
    EXPECT_EQ(cast(0x600000, kTdDerived, kTdBase), 0x600000u);
    EXPECT_EQ(cast(0x600000, kTdBase, kTdOther), 0u);
    EXPECT_EQ(cast(0, kTdBase, kTdDerived), 0u);
    // From the Right sub-object at +8 to the complete object, and across to Left.
    EXPECT_EQ(cast(0x610008, kTdRight, kTdBoth), 0x610000u);
    EXPECT_EQ(cast(0x610008, kTdRight, kTdLeft), 0x610000u);
    EXPECT_EQ(cast(0x610000, kTdLeft, kTdRight), 0x610008u);
    EXPECT_EQ(cast(0x610000, kTdLeft, kTdOther), 0u);
    EXPECT_FAILURE(call_cdecl(fn("__RTDynamicCast"), {0x600000, 0, kTdBase, kTdOther, 1}),
                   "a dynamic cast of a reference failed (bad_cast) and nothing catches it");
}

TEST_F(CrtRttiTest, TypeidAndNames) {
    EXPECT_EQ(call_cdecl(fn("__RTtypeid"), {0x610008}), kTdBoth);
    uint32_t name = call_thiscall(fn("?name@type_info@@QBEPBDXZ"), kTdDerived, {});
    EXPECT_EQ(get_cstr(name), "class Derived");
    EXPECT_EQ(call_thiscall(fn("?name@type_info@@QBEPBDXZ"), kTdDerived, {}), name);  // kept
    EXPECT_EQ(get_cstr(call_thiscall(fn("?name@type_info@@QBEPBDXZ"), kTdRight, {})), "class Space::Right");
    EXPECT_EQ(get_cstr(call_thiscall(fn("?name@type_info@@QBEPBDXZ"), kTdBoth, {})), "struct Both");
    EXPECT_EQ(call_thiscall(fn("??8type_info@@QBEHABV0@@Z"), kTdBoth, {kTdBoth}), 1u);
    EXPECT_EQ(call_thiscall(fn("??9type_info@@QBEHABV0@@Z"), kTdBoth, {kTdLeft}), 1u);
    call_thiscall(fn("??1type_info@@UAE@XZ"), kTdDerived, {});
    EXPECT_EQ(read32(ctx, kTdDerived + 4), 0u);
    EXPECT_EQ(call_cdecl(fn("__RTCastToVoid"), {0x610008}), 0x610000u);
}

}  // namespace
}  // namespace recomp::test
