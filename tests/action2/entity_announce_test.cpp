// The orbiting entity announcements.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kEventI = 0x410190, kEventJ = 0x4104a0;
constexpr uint32_t kLine = 0x4fcb54;

class EntityAnnounce : public PresenterTest {
protected:
    EntityAnnounce() {
        presenter_neighbours();
        put32(0x514328, 7);
        set_type(3, 0, 0, 0, 0);
        e = place_entity(4, 2, 5, 3, 1);
        // The copy must fill all three output words, because the presenter goes on with them as
        // the turned vector.
        plan(0x4039a0).effect = [this](CpuContext& c) {
            angles.push_back(static_cast<int16_t>(read16(c, arg(c, 1) + 4)));
            for (uint32_t i = 0; i < 3; ++i) write32(c, arg(c, 2) + 4 * i, read32(c, arg(c, 0) + 4 * i));
            return 1u;
        };
    }
    std::vector<int16_t> angles;
    uint32_t e = 0;
};

// With the byte at 0x509ee8 at 0 the event returns 1 and calls nothing. The third argument counts
// as a byte, so 0x205 prints as 5. The first flight looks at the object of cell (2, 5), at 3200
// units a cell, and the second returns to the saved view.
TEST_F(EntityAnnounce, EventIAnnouncesInAScenarioGameOnly) {
    EXPECT_EQ(call_cdecl(kEventI, {2, 5, 0x205}), 1u);
    EXPECT_TRUE(calls().empty());
    write8(ctx, 0x509ee8, 1);
    ASSERT_EQ(call_cdecl(kEventI, {2, 5, 0x205}), 1u);
    EXPECT_EQ(read_guest_bytes(ctx, kLine), "s3 5");
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{6400, 19200, 3200, 6400, 16000, 0}))
        << "a type of height 0 looks at the object itself";
    EXPECT_EQ(six("camera_move_to", 1), camera);
    EXPECT_EQ(angles, std::vector<int16_t>(40, 100));
    EXPECT_EQ(calls_named("sample_load")[0].args[4], 73u);
    EXPECT_EQ(read16(ctx, 0x4fcbd6), 0x632C);
}

// Byte 61 is tested only for zero, so 1 and 200 give the same text.
TEST_F(EntityAnnounce, EventJShowsString7ForByte61ZeroElse6) {
    for (auto [byte61, text] : {std::pair{0, "s7"}, {1, "s6"}, {200, "s6"}}) {
        write8(ctx, e + 61, static_cast<uint8_t>(byte61));
        ASSERT_EQ(call_cdecl(kEventJ, {e}), 1u);
        EXPECT_EQ(read_guest_bytes(ctx, kLine), text);
    }
    EXPECT_EQ(calls_named("spawn_effect_d")[0].args, (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(calls_named("sample_load")[0].args[4], 64u);
    EXPECT_EQ(count("entity_by_id"), 0u);
}

}  // namespace
}  // namespace recomp::test
