// The software build's sprite routines: camera space, the depth test, projection and queueing.
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

namespace soft = ::pyrvane::at;
constexpr EngineBuild kSoftware = EngineBuild::software;

// Each test builds a sprite record, passes its address to a queueing routine in esi, then reads
// back the queue and the record, which the routine may overwrite.
class Sprites : public SoftGeometryTest {
protected:
    // An empty queue has its end pointer at its start.
    Sprites() {
        put32(soft::deferred_queue_end, soft::deferred_queue);
        const int32_t camera[3] = {1000, 2000, 3000};
        for (uint32_t i = 0; i < 3; ++i) put32(at::view_camera_position[kSoftware] + 4 * i, static_cast<uint32_t>(camera[i]));
        // The nine words form a 3x3 matrix with 0x4000 on the diagonal (i = 0, 4, 8), which acts
        // as one: camera space is then only a shift from world space.
        for (uint32_t i = 0; i < 9; ++i) put32(at::view_camera_matrix[kSoftware] + 4 * i, i % 4 == 0 ? 0x4000 : 0);
    }
    // A sprite at world (x, y, z): the camera sees it at (x - 1000, y - 2000, z - 3000).
    uint32_t sprite(int32_t x, int32_t y, int32_t z) {
        // The record is 0x28 bytes: position and two sizes as integers, four floats of texture
        // coordinates from 0x14, and the texture at 0x24.
        uint32_t at = room(0x28);
        const int32_t words[5] = {x, y, z, 10, 10};
        for (uint32_t i = 0; i < 5; ++i) put32(at + 4 * i, static_cast<uint32_t>(words[i]));
        const float tex[4] = {0, 0, 1, 1};
        for (uint32_t i = 0; i < 4; ++i) write_f32(ctx, at + 0x14 + 4 * i, tex[i]);
        put32(at + 0x24, 9);
        return at;
    }
    // Corners and trailer alike take 36 bytes, so one whole sprite counts as 5.
    uint32_t queued() { return (word(soft::deferred_queue_end) - soft::deferred_queue) / 36; }
    void queue_sprite(uint32_t routine, uint32_t record) { run(routine, {.esi = record}); }
};

TEST_P(Sprites, ASpriteIsQueuedAsFourCornersWithItsReplay) {
    struct Case {
        BuildAddress routine;
        uint32_t replay;
    } cases[] = {{at::queue_sprite_additive, soft::replay_additive_polygon},
                 {at::queue_sprite_saturated, soft::replay_saturated_polygon},
                 {at::queue_sprite_keyed, soft::replay_keyed_polygon}};
    for (const Case& c : cases) {
        // Emptied on each pass, so that the count and the offsets below concern this sprite alone.
        put32(soft::deferred_queue_end, soft::deferred_queue);
        // A new record each time, because the routine replaces the world position with the
        // camera-space one.
        uint32_t record = sprite(1000, 2512, 3000);
        Registers out = run(c.routine[kSoftware], {.esi = record});
        EXPECT_EQ(out.ebp, 0x0BEBEBEBu);
        ASSERT_EQ(queued(), 5u) << "four corners and the trailer";
        uint32_t trailer = soft::deferred_queue + 4 * 36;
        EXPECT_EQ(word(trailer), 4u);
        EXPECT_EQ(word(trailer + 8), 9u) << "the sprite's texture";
        EXPECT_EQ(word(trailer + 0x18), c.replay);
        // At depth 512 distances are halved: the size of 10 reaches 20 units to each side, hence
        // 10 pixels left of the centre at 320.
        EXPECT_EQ(read_f32(ctx, soft::deferred_queue), 320.0f - 10.0f) << "corner 0 at the left";
        EXPECT_EQ(read_i32(ctx, record + 4), 512) << "the record holds the camera-space depth";
    }
}

TEST_P(Sprites, ASpriteAtTheProjectionPlaneIsNotQueuedAndKeepsItsRecord) {
    // The depth is exactly the projection distance, the boundary case, which is rejected.
    uint32_t record = sprite(1000, 2000 + kSoftProjectionDistance, 3000);
    queue_sprite(at::queue_sprite_additive[kSoftware], record);
    EXPECT_EQ(queued(), 0u);
    // Still the world y: the depth test comes before the record is written.
    EXPECT_EQ(read_i32(ctx, record + 4), 2000 + kSoftProjectionDistance);
}

TEST_P(Sprites, ASpriteBesideTheViewportIsNotQueuedButTransformed) {
    // A value other than the sprite's 9, so that the last check proves the routine set it.
    put32(soft::current_texture, 1);
    // The centre projects to 320 + 5000 / 2 = 2820, far to the right.
    uint32_t record = sprite(1000 + 5000, 2512, 3000);
    queue_sprite(at::queue_sprite_keyed[kSoftware], record);
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(read_i32(ctx, record), 5000);
    EXPECT_EQ(word(soft::current_texture), 9u);
}

TEST_P(Sprites, ASpritePartlyLeftOfTheViewportHasItsLeftSideMoved) {
    queue_sprite(at::queue_sprite_additive[kSoftware], sprite(1000 - 640, 2512, 3000));
    ASSERT_EQ(queued(), 5u);
    // Left at 320 + (-660) / 2 = -10, right at 10: the left corners at 0 with u halfway (64 in 1/128 texel).
    EXPECT_EQ(read_f32(ctx, soft::deferred_queue), 0.0f);
    EXPECT_EQ(read_f32(ctx, soft::deferred_queue + 0x18), 64.0f);
    // Corner 3 is the other left corner and is moved as well.
    EXPECT_EQ(read_f32(ctx, soft::deferred_queue + 3 * 36), 0.0f);
}

TEST_P(Sprites, AFullQueueDropsTheSprite) {
    put32(soft::deferred_queue_end, soft::deferred_queue_limit);
    uint32_t record = sprite(1000, 2512, 3000);
    queue_sprite(at::queue_sprite_saturated[kSoftware], record);
    EXPECT_EQ(word(soft::deferred_queue_end), soft::deferred_queue_limit);
    EXPECT_EQ(read_i32(ctx, record + 4), 512) << "transformed all the same";
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, Sprites, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
