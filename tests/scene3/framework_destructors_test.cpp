// The framework's out-of-line destructors: members destroyed in order from the adjusted this, the virtual base's
// vtable reset, and the memory freed only when asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "scene3/scene3_fixture.h"

namespace recomp::test {
namespace {

// Calls destructor routines by guest address and checks which nested destructors they run, in what
// order and with which this. The fixture replaces those nested routines with body_double instances
// that only log to g_calls, so the test objects can be plain blocks with no real members. Expected
// lists are written as offsets from the block, which makes a wrong this adjustment show up as a
// wrong address. Whether memory was released is read from the framework log, and g_calls is
// cleared between calls that are checked separately.
std::vector<std::pair<uint32_t, uint32_t>> g_calls;  // (body, this)

// A registered function receives only the CPU context, so the address it stands for is fixed as a
// template argument and each routine gets its own instance.
template <uint32_t Body>
void body_double(CpuContext& ctx) {
    g_calls.emplace_back(Body, ctx.ecx);
    return_stdcall_void(ctx, 0);
}

constexpr uint32_t kObjectListDestruct = 0x4098b0, kNodePartEmpty = 0x492f30, kFolderDestruct = 0x49caae,
                   kKind0ListDestruct = 0x492080, kInterfaceDDestruct = 0x493da0, kPartDestructF = 0x493d30,
                   kPartDestructE = 0x493cd0, kInterfaceDInit = 0x48a280, kNamePairListDestruct = 0x4a4030,
                   kStringDestructSlot = 0x52571c;

class FrameworkDestructors : public Scene3Test {
protected:
    FrameworkDestructors() {
        g_calls.clear();
        register_function(kObjectListDestruct, body_double<kObjectListDestruct>);
        register_function(kNodePartEmpty, body_double<kNodePartEmpty>);
        register_function(kFolderDestruct, body_double<kFolderDestruct>);
        register_function(kKind0ListDestruct, body_double<kKind0ListDestruct>);
        register_function(kInterfaceDDestruct, body_double<kInterfaceDDestruct>);
        register_function(kPartDestructF, body_double<kPartDestructF>);
        register_function(kPartDestructE, body_double<kPartDestructE>);
        register_function(kInterfaceDInit, body_double<kInterfaceDInit>);
        register_function(kNamePairListDestruct, body_double<kNamePairListDestruct>);
        // String destruction is reached through an import slot, so its log entries carry the
        // slot's address, not that of a routine.
        bind_import(kStringDestructSlot, body_double<kStringDestructSlot>);
    }
    // Compares with the block's start, so releasing an inner address such as k0 + 8 would not
    // count.
    bool freed(uint32_t block) {
        const std::vector<uint32_t>& f = framework_log().freed;
        return std::find(f.begin(), f.end(), block) != f.end();
    }
    using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
};

TEST_F(FrameworkDestructors, NamedObjectAndControllerDestroyTheirMembersInReverseOrder) {
    uint32_t n = guest_alloc(ctx, 0x40);
    put32(n + 0x34, 0x5555);
    // fs:0 heads the chain of exception frames; a destructor that links a frame must leave the old
    // head behind.
    uint32_t before = read_fs32(ctx, 0);
    call_thiscall(0x4a39b0, n + 0x34, {});
    // Offsets fall from 0x20 to 0x0c. The last two calls share n + 0x0c: the string there ends
    // first, then the node part's body gets the same address.
    const Calls named{{kObjectListDestruct, n + 0x20}, {kStringDestructSlot, n + 0x14},
                      {kStringDestructSlot, n + 0x0c}, {kNodePartEmpty, n + 0x0c}};
    EXPECT_EQ(g_calls, named);
    EXPECT_EQ(read32(ctx, n + 0x34), 0x5555u);  // the ObjectBase is left alone
    EXPECT_EQ(read_fs32(ctx, 0), before);

    g_calls.clear();
    uint32_t c = guest_alloc(ctx, 0x5c);
    call_thiscall(0x4a3f80, c + 0x58, {});
    Calls controller{{kNamePairListDestruct, c + 0x44}, {kStringDestructSlot, c + 0x3c},
                     {kStringDestructSlot, c + 0x34}};
    // Moves each expected address from n to c, so n + 0x20 becomes c + 0x20: after its own three
    // members the controller repeats the named object's sequence.
    for (auto [body, at] : named) controller.emplace_back(body, at - n + c);
    EXPECT_EQ(g_calls, controller);
    EXPECT_EQ(read_fs32(ctx, 0), before);
}

TEST_F(FrameworkDestructors, FolderResetsItsObjectBaseAfterItsDestructor) {
    uint32_t f = guest_alloc(ctx, 0x58);
    call_thiscall(0x4a3da0, f, {});
    EXPECT_EQ(g_calls, (Calls{{kFolderDestruct, f + 0x54}}));
    EXPECT_EQ(read32(ctx, f + 0x54), 0x4b181cu);
}

TEST_F(FrameworkDestructors, DeletingDestructorsAnswerTheObjectAndFreeOnlyWhenAsked) {
    for (uint32_t flags : {1u, 0u}) {
        SCOPED_TRACE(flags);
        // Without this, a block released in the flags 1 pass could satisfy or spoil the check in
        // the flags 0 pass.
        framework_log().freed.clear();
        g_calls.clear();
        uint32_t k0 = guest_alloc(ctx, 0xa4);
        // Entered with this 8 bytes into the block, yet both the answer and the freed address are
        // the block's start.
        EXPECT_EQ(call_thiscall(0x4a3ac0, k0 + 8, {flags}), k0);
        EXPECT_EQ(g_calls, (Calls{{kKind0ListDestruct, k0 + 0x88}, {kInterfaceDDestruct, k0 + 8},
                                  {kPartDestructF, k0 + 0x78}, {kNodePartEmpty, k0 + 8}}));
        EXPECT_EQ(read32(ctx, k0 + 0xa0), 0x4b1d54u);
        EXPECT_EQ(freed(k0), flags == 1);

        uint32_t d = guest_alloc(ctx, 0x10);
        EXPECT_EQ(call_thiscall(0x4a3c00, d + 8, {flags}), d);
        EXPECT_EQ(read32(ctx, d + 8), 0x4b1d54u);
        EXPECT_EQ(freed(d), flags == 1);

        g_calls.clear();
        uint32_t i = guest_alloc(ctx, 4);
        // Here this and the block coincide, so no adjustment applies.
        EXPECT_EQ(call_thiscall(0x4a3c60, i, {flags}), i);
        EXPECT_EQ(g_calls, (Calls{{kInterfaceDInit, i}}));
        EXPECT_EQ(freed(i), flags == 1);

        g_calls.clear();
        uint32_t t = guest_alloc(ctx, 0x70);
        EXPECT_EQ(call_thiscall(0x4a53b0, t + 0x6c, {flags}), t);  // a displacement word of 0
        EXPECT_EQ(g_calls, (Calls{{kPartDestructE, t + 0x28}}));
        EXPECT_EQ(read32(ctx, t + 0x6c), 0x4b1d54u);
        EXPECT_EQ(freed(t), flags == 1);
    }
}

// The kind-0 node part's deleting destructor is reached from its FrameworkObject's table through the game's
// entry at 0x4a5620 (this := this - [this - 4] - 0x98), which has no translation and runs from its bytes.
TEST_F(FrameworkDestructors, TheKind0PartIsDeletedThroughTheGamesEntry) {
    constexpr uint32_t kEntry = 0x4a5620, kDelete = 0x4a3ac0;
    // Were a translation registered at this address, the call could run that instead of the bytes
    // written below.
    ASSERT_EQ(ctx.guest_functions.find(kEntry), nullptr);
    // The jump's offset counts from the end of the 14-byte sequence: 0x4a3ac0 - 0x4a562e =
    // -0x1b6e, stored as 0xFFFFE492, lowest byte first.
    const uint32_t rel = kDelete - (kEntry + 14);
    const uint8_t code[] = {0x2b, 0x49, 0xfc, 0x81, 0xe9, 0x98, 0, 0, 0, 0xe9,
                            uint8_t(rel), uint8_t(rel >> 8), uint8_t(rel >> 16), uint8_t(rel >> 24)};
    put_bytes(kEntry, code, sizeof code);
    uint32_t k0 = guest_alloc(ctx, 0xb0);
    // Traced: 0xa4 - 4 - 0x98 = 8, so the deleting destructor receives k0 + 8, the same this as
    // when it is called directly.
    put32(k0 + 0xa0, 4);  // the displacement word of a FrameworkObject moved 4 bytes on, at +0xa4
    EXPECT_EQ(call_thiscall(kEntry, k0 + 0xa4, {1}), k0);
    EXPECT_EQ(g_calls, (Calls{{kKind0ListDestruct, k0 + 0x88}, {kInterfaceDDestruct, k0 + 8},
                              {kPartDestructF, k0 + 0x78}, {kNodePartEmpty, k0 + 8}}));
    EXPECT_TRUE(freed(k0));
}

TEST_F(FrameworkDestructors, TheTransformNodesDisplacementWordCorrectsThis) {
    uint32_t t = guest_alloc(ctx, 0x80);
    // The word just below this is subtracted first: 0x74 - 8 = 0x6c, the offset used when the word
    // is 0, so the same block start t results.
    put32(t + 0x70, 8);
    EXPECT_EQ(call_thiscall(0x4a53b0, t + 0x74, {1}), t);
    EXPECT_EQ(g_calls, (Calls{{kPartDestructE, t + 0x28}}));
    EXPECT_TRUE(freed(t));
}

}  // namespace
}  // namespace recomp::test
