// The second parameter group's deleting destructors, entered at the FrameworkObject, and the member list's.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scene3/scene3_fixture.h"

namespace recomp::test {
namespace {

// Enters deleting destructors at a sub-object inside a block and checks that each finds the start
// of the block, destroys the base member and frees the block only when the flag is 1. The base
// member's destructor is replaced by a recorder, and frees are read from the framework log, so
// both records are cleared before each round. The member list's destructor is tested the same way,
// with its nodes counted too.
std::vector<uint32_t> g_base_destructed;  // parameter_base_member_destruct's this
void base_member_destruct(CpuContext& ctx) {
    g_base_destructed.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}

class ParameterDeletes : public Scene3Test {
protected:
    ParameterDeletes() {
        g_base_destructed.clear();
        register_function(0x493e00, base_member_destruct);
    }
    bool freed(uint32_t block) {
        const std::vector<uint32_t>& f = framework_log().freed;
        return std::find(f.begin(), f.end(), block) != f.end();
    }
};

TEST_F(ParameterDeletes, EachClassIsDestroyedFromItsFrameworkObjectAndFreedWhenAsked) {
    struct Case {
        uint32_t entry, size, framework;
    };
    // In each class the FrameworkObject begins 0x18 bytes before the end of the block, for example
    // 0x64 - 0x4c.
    const Case cases[] = {{0x494090, 0x64, 0x4c}, {0x4942c0, 0x6c, 0x54}, {0x494490, 0xa0, 0x88}};
    for (const Case& c : cases) {
        for (uint32_t flags : {1u, 0u}) {
            SCOPED_TRACE(c.entry + flags);
            g_base_destructed.clear();
            framework_log().freed.clear();
            uint32_t a = guest_alloc(ctx, c.size);
            // A planted value, so the later check proves that the destructor wrote its vtable
            // here.
            put32(a + c.framework, 0x12345678);
            // On 32-bit Windows fs:[0] heads the exception handler chain; a routine that adds a
            // frame must take it off again.
            uint32_t before = read_fs32(ctx, 0);
            EXPECT_EQ(call_thiscall(c.entry, a + c.framework, {flags}), a);
            EXPECT_EQ(g_base_destructed, (std::vector<uint32_t>{a + 0x48}));
            EXPECT_EQ(read32(ctx, a + c.framework), 0x4b1d54u);
            EXPECT_EQ(freed(a), flags == 1);
            EXPECT_EQ(read_fs32(ctx, 0), before);
        }
    }
}

TEST_F(ParameterDeletes, TheDisplacementWordCorrectsThisFirst) {
    uint32_t a = guest_alloc(ctx, 0x64);
    // Entry is at a + 0x54 and the word before it holds 8, so the corrected object is a + 0x4c,
    // the same place as in the plain case.
    put32(a + 0x50, 8);  // the displacement word just before the entered sub-object
    EXPECT_EQ(call_thiscall(0x494090, a + 0x54, {1}), a);
    EXPECT_EQ(g_base_destructed, (std::vector<uint32_t>{a + 0x48}));
    EXPECT_EQ(read32(ctx, a + 0x4c), 0x4b1d54u);
    EXPECT_TRUE(freed(a));
}

TEST_F(ParameterDeletes, TheMemberListIsClearedUnderItsOwnVtableThenFreed) {
    put_words(0x4b1cf4, {0x7E0F1000, 0x489bf0, 0x7E0F0100});
    for (uint32_t flags : {1u, 0u}) {
        uint32_t list = make_list(0);
        append_payload(list, 1);
        std::vector<uint32_t> held = nodes(list);
        framework_log().freed.clear();
        EXPECT_EQ(call_thiscall(0x48f2d0, list, {flags}), list);
        // Order matters in this comparison: the nodes go first and the list last, and with flag 0
        // the nodes are still freed.
        std::vector<uint32_t> expected = held;
        if (flags == 1) expected.push_back(list);
        EXPECT_EQ(framework_log().freed, expected);
    }
}

}  // namespace
}  // namespace recomp::test
