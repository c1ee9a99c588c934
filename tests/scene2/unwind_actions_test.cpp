// The unwind actions of the node core, the node creation and the stepping routines read their routine's frame
// through ebp: each destroys one part at its place in that frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "scene2/scene2_fixture.h"

namespace recomp::test {
namespace {

// Enters each unwind action by itself on a made-up frame and checks that it destroys the part at
// its own place and nothing else of the call state changes. The routines that own these frames
// never run, so a frame holds just what the test puts there. The tables pair an action with the
// distance of its part below ebp, grouped by what the part is: a string, an iterator, an
// exception, a new block or a counted reference. The evidence comes from the fixtures' logs, the
// reference counts and g_exceptions.
std::vector<uint32_t> g_exceptions;
void exception_destruct(CpuContext& ctx) {
    g_exceptions.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}

class Scene2UnwindActions : public Scene2Test {
protected:
    Scene2UnwindActions() {
        // The vector outlives a test, so addresses from an earlier one could satisfy a later
        // check.
        g_exceptions.clear();
        bind_import(0x5256f0, exception_destruct);
    }
    // A fresh frame of 0x200 bytes below its ebp.
    uint32_t frame() { return guest_alloc(ctx, 0x200) + 0x200; }
    // The action entered with ebp on the frame, as its routine or the C runtime enters it.
    void run(uint32_t action, uint32_t ebp) {
        uint32_t esp = ctx.esp;
        // The actions find their part from ebp alone, so it must point to the frame before the
        // call.
        ctx.ebp = ebp;
        call(ctx, action, 0x7E0FFFF0);
        // An action may run in the middle of unwinding, so it has to hand back esp and ebp as it
        // found them.
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(ctx.ebp, ebp);
    }
    static bool has(const std::vector<uint32_t>& v, uint32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }
};

// The offset is subtracted: 0x40 with ebp at 0x2000 means a part at 0x1fc0. It has to stay within
// the 0x200 bytes of a frame; the largest one used is 0x13c.
struct Local {
    uint32_t action, offset;
};

TEST_F(Scene2UnwindActions, StringsAreDestroyedAtTheirPlaceInTheFrame) {
    const Local cases[] = {{0x499d1b, 0x40}, {0x499d25, 0x38}, {0x499d2f, 0x28}, {0x49a3b1, 0x38}, {0x49a3bb, 0x30},
                           {0x49a3c5, 0x14}, {0x496f1a, 0x7c}, {0x496f24, 0x74}, {0x496f2e, 0x6c}, {0x496f38, 0x28},
                           {0x496f55, 0x40}, {0x496f5f, 0x38}, {0x496f69, 0x30}, {0x496f73, 0x18}, {0x4971ae, 0x2c},
                           {0x4971b8, 0x20}, {0x4975c9, 0x34}, {0x4975d3, 0x2c}, {0x4975dd, 0x18}};
    for (const Local& c : cases) {
        SCOPED_TRACE(c.action);
        // The logs are not cleared between cases. Each case takes a new frame, so its address is
        // not one that an earlier case has already logged.
        uint32_t ebp = frame();
        construct_string(ebp - c.offset, "part");
        run(c.action, ebp);
        EXPECT_TRUE(has(scene_log().strings_destroyed, ebp - c.offset));
    }
}

TEST_F(Scene2UnwindActions, IteratorsAndExceptionsAreEndedAtTheirPlaceInTheFrame) {
    const Local iterators[] = {{0x49998b, 0x18}, {0x499fa9, 0x18}, {0x49a182, 0x20}, {0x49a45b, 0x18},
                               {0x4972aa, 0x24}, {0x498040, 0x18}, {0x49811f, 0x18}, {0x4981fd, 0x58},
                               {0x49823c, 0x64}, {0x4982cd, 0x98}, {0x498318, 0xa4}, {0x4985db, 0x28},
                               {0x4986f6, 0x18}, {0x498846, 0x18}};
    uint32_t list = make_list(0x4b3284);
    for (const Local& c : iterators) {
        SCOPED_TRACE(c.action);
        uint32_t ebp = frame();
        // The iterator is made on a real list, since the action runs the real destructor on it.
        call_thiscall(kToolIterConstruct, ebp - c.offset, {list});
        run(c.action, ebp);
        EXPECT_TRUE(has(scene_log().iterators_destroyed, ebp - c.offset));
    }
    const Local exceptions[] = {{0x499d11, 0x58}, {0x49a3a7, 0x50}, {0x496f0d, 0x94},
                                {0x496f4b, 0x58}, {0x4971a4, 0x44}, {0x4975bf, 0x4c}};
    for (const Local& c : exceptions) {
        SCOPED_TRACE(c.action);
        uint32_t ebp = frame();
        // Nothing is constructed for these: the exception double only notes the address it is
        // given.
        run(c.action, ebp);
        EXPECT_TRUE(has(g_exceptions, ebp - c.offset));
    }
}

TEST_F(Scene2UnwindActions, NewListNodesAreFreedFromTheirFrameWord) {
    const Local cases[] = {{0x49a0e1, 0x40}, {0x496c27, 0x13c}, {0x49708b, 0x54}};
    for (const Local& c : cases) {
        SCOPED_TRACE(c.action);
        uint32_t ebp = frame(), block = guest_alloc(ctx, 12);
        // Here the frame holds a pointer, and what must be freed is the block it points to, not
        // the frame word.
        put32(ebp - c.offset, block);
        run(c.action, ebp);
        // The last block freed is compared, which ties the check to this action and not to an
        // earlier case.
        EXPECT_EQ(framework_log().freed.back(), block);
    }
}

TEST_F(Scene2UnwindActions, ArgumentCopiesAndSourcesAreReleased) {
    // Copies: the frame word holds the address of the argument word.
    const Local copies[] = {{0x499d39, 0x30}, {0x499d42, 0x2c}, {0x496f42, 0x60},
                            {0x4971c2, 0x24}, {0x4975e7, 0x24}, {0x4975f0, 0x1c}};
    uint32_t d = make_description("Model", "m", 1);
    for (const Local& c : copies) {
        SCOPED_TRACE(c.action);
        uint32_t ebp = frame(), slot = guest_alloc(ctx, 4);
        put32(slot, d);
        // Starting from 2, the release leaves 1, so the description is never destroyed and can
        // serve every case.
        put32(d + 8, 2);
        // Two steps lead to the description: the frame word gives the slot, and the slot gives the
        // description.
        put32(ebp - c.offset, slot);
        run(c.action, ebp);
        EXPECT_EQ(read32(ctx, d + 8), 1u);
    }
    // Sources: the by-value argument at ebp + 8.
    for (uint32_t action : {0x499d54u, 0x496f7du, 0x4975f9u}) {
        SCOPED_TRACE(action);
        uint32_t ebp = frame();
        put32(ebp + 8, d);
        put32(d + 8, 2);
        run(action, ebp);
        EXPECT_EQ(read32(ctx, d + 8), 1u);
    }
}

TEST_F(Scene2UnwindActions, TypedWalksEndThroughTheirListsIteratorDestructor) {
    struct Case {
        uint32_t action, offset, destructor;
    };
    const Case cases[] = {{0x49a109, 0x18, 0x4a36c0}, {0x49a3cf, 0x20, 0x4a36c0}, {0x49a502, 0x18, 0x4a36c0},
                          {0x49730d, 0x24, 0x4a3240}, {0x4980a4, 0x18, 0x4a3240}, {0x498684, 0x18, 0x4a32a0},
                          {0x498672, 0x28, 0x4a33c0}, {0x4987d4, 0x18, 0x4a33c0}, {0x4988ee, 0x18, 0x4a32a0},
                          {0x497fce, 0x18, 0x4a32a0}, {0x4984e4, 0x80, 0x4a33c0}, {0x4984ed, 0x8c, 0x4a33c0},
                          {0x4984f9, 0xa4, 0x4a33c0}, {0x498505, 0x98, 0x4a33c0}, {0x498528, 0x64, 0x4a33c0},
                          {0x498531, 0x58, 0x4a33c0}};
    // Static, because the lambdas below are registered as plain functions and so cannot capture a
    // local; for the same reason it is cleared by hand.
    static std::vector<std::pair<uint32_t, uint32_t>> seen;
    seen.clear();
    // These replace the iterator destructors for the test. Each notes its own address beside the
    // object's, which shows which list type's destructor an action chose.
    register_function(0x4a36c0, [](CpuContext& c) { seen.emplace_back(0x4a36c0, c.ecx), return_stdcall_void(c, 0); });
    register_function(0x4a3240, [](CpuContext& c) { seen.emplace_back(0x4a3240, c.ecx), return_stdcall_void(c, 0); });
    register_function(0x4a32a0, [](CpuContext& c) { seen.emplace_back(0x4a32a0, c.ecx), return_stdcall_void(c, 0); });
    register_function(0x4a33c0, [](CpuContext& c) { seen.emplace_back(0x4a33c0, c.ecx), return_stdcall_void(c, 0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        uint32_t ebp = frame();
        // No iterator is constructed first, as the doubles never read the object.
        run(c.action, ebp);
        ASSERT_FALSE(seen.empty());
        // Had the action called nothing, the last entry would still be the previous case's, and
        // its frame address would not match.
        EXPECT_EQ(seen.back(), (std::pair<uint32_t, uint32_t>{c.destructor, ebp - c.offset}));
    }
}

}  // namespace
}  // namespace recomp::test
