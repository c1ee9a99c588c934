// The unwind actions of the scene's member, binding, node and parameter routines read their routine's frame
// through ebp: each destroys one part at its place in that frame, through the right body.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scene3_fixture.h"

namespace recomp::test {
namespace {

std::vector<std::pair<uint32_t, uint32_t>> g_seen;  // (body, ecx)

template <uint32_t Body>
void body_double(CpuContext& ctx) {
    g_seen.emplace_back(Body, ctx.ecx);
    return_stdcall_void(ctx, 0);
}

// The bodies the actions reach: import slots (bound to recording doubles) and translated routines (replaced by
// recording doubles).
constexpr uint32_t kIterDestructSlot = 0x525798, kStringDestructSlot = 0x52571c, kExceptionDestructSlot = 0x5256f0;
constexpr uint32_t kListAIterDestruct = 0x4a3240;

class Scene3UnwindActions : public Scene3Test {
protected:
    Scene3UnwindActions() {
        g_seen.clear();
        bind_import(kIterDestructSlot, body_double<kIterDestructSlot>);
        bind_import(kStringDestructSlot, body_double<kStringDestructSlot>);
        bind_import(kExceptionDestructSlot, body_double<kExceptionDestructSlot>);
        register_function(kListAIterDestruct, body_double<kListAIterDestruct>);
    }
    uint32_t frame() { return guest_alloc(ctx, 0x400) + 0x200; }
    void run(uint32_t action, uint32_t ebp) {
        uint32_t esp = ctx.esp;
        ctx.ebp = ebp;
        call(ctx, action, 0x7E0FFFF0);
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(ctx.ebp, ebp);
    }
};

// An action that destroys the part at ebp - offset through `body`.
struct LocalCase {
    uint32_t action, offset, body;
};

TEST_F(Scene3UnwindActions, PartsOfTheFrameAreDestroyedThroughTheirBodies) {
    const LocalCase cases[] = {
        // scene_member_count, scene_member_at, scene_update_members, scene_remove_binding
        {0x4976c4, 0x18, kIterDestructSlot},      {0x49774a, 0x18, kListAIterDestruct},
        {0x4977c1, 0x24, kIterDestructSlot},      {0x4978c2, 0x64, kStringDestructSlot},
        {0x49794f, 0x4c, kExceptionDestructSlot}, {0x497959, 0x34, kStringDestructSlot},
        {0x497963, 0x18, kStringDestructSlot},    {0x49796d, 0x24, kListAIterDestruct},
        {0x497a59, 0x18, kIterDestructSlot},      {0x497b65, 0x18, kListAIterDestruct},
        {0x497e8f, 0x18, kIterDestructSlot},      {0x497fba, 0x38, kExceptionDestructSlot},
        {0x497fc4, 0x40, kStringDestructSlot},
    };
    for (const LocalCase& c : cases) {
        SCOPED_TRACE(c.action);
        g_seen.clear();
        uint32_t ebp = frame();
        run(c.action, ebp);
        EXPECT_EQ(g_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{c.body, ebp - c.offset}}));
    }
}

TEST_F(Scene3UnwindActions, FreshBlocksAreFreedFromTheirFrameWord) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0x497e00, 0x1c}, {0x497e12, 0x14}};
    for (const auto& [action, offset] : cases) {
        SCOPED_TRACE(action);
        uint32_t ebp = frame(), block = guest_alloc(ctx, 12);
        put32(ebp - offset, block);
        run(action, ebp);
        EXPECT_EQ(framework_log().freed.back(), block);
    }
}

}  // namespace
}  // namespace recomp::test
