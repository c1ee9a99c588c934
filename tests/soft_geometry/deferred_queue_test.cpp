// The software build's deferred queues: records copied with their trailer, replayed last queued first with their
// saved state, and the queue's limit.
#include "pyrvane/rasterizer/deferred_queue.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

namespace soft = ::pyrvane::at;

// Queues polygons, flushes them and checks what the replay routines find in registers and memory.
// Recording doubles stand in for those routines, and each call appends a Seen to the shared vector
// `seen`, which the fixture empties before a test. In the queue a record is n corners of 36 bytes
// followed by a 36-byte trailer, so a triangle takes 144 bytes. The flush works back from the end
// pointer, trailer by trailer, so that pointer has to be set before anything is queued or flushed.
struct Seen {
    uint32_t routine, eax, esi, texture, colour, depth_table, first_x;
};
std::vector<Seen> seen;

// The addresses must differ from one another: slots and trailers name a routine by address alone,
// and the tests tell the doubles apart by it.
constexpr uint32_t kReplayDouble = 0x7E200000, kSetupDouble = 0x7E200010, kFillDouble = 0x7E200020,
                   kOtherSetupDouble = 0x7E200030;

// esi points at a list of corner pointers, so two reads reach the first corner, whose first word
// is its screen x. With a count of 0 in eax the list is not followed and first_x stays 0.
void record(CpuContext& ctx, uint32_t routine) {
    seen.push_back({routine, ctx.eax, ctx.esi, read32(ctx, soft::current_texture), read32(ctx, soft::current_colour),
                    read32(ctx, soft::depth_table_current), ctx.eax ? read32(ctx, read32(ctx, ctx.esi)) : 0});
}
void replay_double(CpuContext& ctx) {
    record(ctx, kReplayDouble);
    return_cdecl_void(ctx);
}
// A set-up leaves other registers for its fill.
void setup_double(CpuContext& ctx) {
    record(ctx, kSetupDouble);
    // No test queues 77 corners, so a fill that records 77 can only have got it from this set-up.
    ctx.eax = 77;
    return_cdecl_void(ctx);
}
void other_setup_double(CpuContext& ctx) {
    record(ctx, kOtherSetupDouble);
    return_cdecl_void(ctx);
}
void fill_double(CpuContext& ctx) {
    record(ctx, kFillDouble);
    return_cdecl_void(ctx);
}

class DeferredQueue : public SoftGeometryTest {
protected:
    DeferredQueue() {
        seen.clear();
        register_function(kReplayDouble, replay_double);
        register_function(kSetupDouble, setup_double);
        register_function(kOtherSetupDouble, other_setup_double);
        register_function(kFillDouble, fill_double);
        // A queue is empty when its end pointer equals its start.
        put32(soft::deferred_queue_end, soft::deferred_queue);
        put32(soft::deferred_queue_2_end, soft::deferred_queue_2);
        // Each flush adds one to this group number, so starting at 40 gives 41 after one flush and
        // 42 after two.
        put32(soft::span_draw_group, 40);
    }
    // A polygon of n corners whose first corner has screen x `tag`.
    uint32_t polygon(uint32_t n, float tag) {
        std::vector<uint32_t> corners;
        for (uint32_t k = 0; k < n; ++k) corners.push_back(put_corner({.screen_x = tag + k, .screen_y = 1}));
        return put_list(corners);
    }
    // The record's state words tell the records apart: colour texture + 100, depth table texture + 200.
    bool queue(uint32_t n, float tag, uint32_t texture, uint32_t replay = kReplayDouble, bool translucent = false) {
        // queue_deferred_polygon gets these three words from memory, not as arguments, so they
        // have to be in place before the call.
        put32(soft::current_texture, texture);
        put32(soft::current_colour, texture + 100);
        put32(soft::depth_table_current, texture + 200);
        return pyrvane::queue_deferred_polygon(ctx, n, polygon(n, tag), replay, translucent);
    }
};

TEST_P(DeferredQueue, RecordsReplayLastQueuedFirstWithTheirState) {
    // The queue's memory holds a pattern beforehand: each trailer's last 8 bytes keep it.
    for (uint32_t w = 0; w < 36 * 13; w += 4) put32(soft::deferred_queue + w, 0x5A5A0000 + w);
    ASSERT_TRUE(queue(3, 10, 1));
    ASSERT_TRUE(queue(4, 20, 2));
    ASSERT_TRUE(queue(3, 30, 3));
    EXPECT_EQ(word(soft::deferred_queue_end), soft::deferred_queue + 36 * (4 + 5 + 4));
    // Counted in slots of 36 bytes, the trailers follow their corners at 3, at 4 + 4 = 8 and at 9
    // + 3 = 12.
    for (uint32_t trailer_at : {36u * 3, 36u * 8, 36u * 12}) {
        const uint32_t trailer = soft::deferred_queue + trailer_at;
        EXPECT_EQ(word(trailer + 0x1c), 0x5A5A0000 + trailer_at + 0x1c) << "not written";
        EXPECT_EQ(word(trailer + 0x20), 0x5A5A0000 + trailer_at + 0x20) << "not written";
    }
    // Overwriting the live state first means that textures 3, 2, 1 and their depth tables can only
    // come from the records.
    put32(soft::current_texture, 99);
    put32(soft::depth_table_current, 299);
    EXPECT_EQ(run(soft::flush_deferred_queue, {}).ebp, 0x0BEBEBEBu);
    ASSERT_EQ(seen.size(), 3u);
    float tags[] = {30, 20, 10};
    uint32_t counts[] = {3, 4, 3}, textures[] = {3, 2, 1};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].eax, counts[i]);
        EXPECT_EQ(seen[i].esi, soft::replay_vertex_list);
        EXPECT_EQ(seen[i].texture, textures[i]);
        EXPECT_EQ(seen[i].colour, textures[i] + 100);
        EXPECT_EQ(seen[i].depth_table, textures[i] + 200);
        EXPECT_EQ(seen[i].first_x, bits(tags[i]));
    }
    EXPECT_EQ(word(soft::replay_vertex_list), soft::deferred_queue) << "the first record's corners in the queue";
    EXPECT_EQ(word(soft::current_texture), 1u) << "the state of the record replayed last";
    EXPECT_EQ(word(soft::depth_table_current), 201u);
    EXPECT_EQ(word(soft::span_draw_group), 41u);
    EXPECT_EQ(word(soft::replay_stop), soft::deferred_queue);
    EXPECT_EQ(word(soft::deferred_queue_end), soft::deferred_queue + 36 * 13) << "the end pointer stays";
}

TEST_P(DeferredQueue, EmptyFlushesStillOpenADrawGroup) {
    EXPECT_EQ(run(soft::flush_deferred_queue, {}).ebp, 0x0BEBEBEBu);
    // The second queue has its own flush but shares the draw group and replay_stop with the first,
    // so the last flush decides what replay_stop holds.
    run(soft::flush_deferred_queue_2, {});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(word(soft::span_draw_group), 42u);
    EXPECT_EQ(word(soft::replay_stop), soft::deferred_queue_2);
}

TEST_P(DeferredQueue, TheLimitIsTestedOnceBeforeWriting) {
    put32(soft::deferred_queue_end, soft::deferred_queue_limit);
    EXPECT_FALSE(queue(3, 1, 1));
    EXPECT_EQ(word(soft::deferred_queue_end), soft::deferred_queue_limit);
    // One slot below the limit still passes, though a triangle needs four: limit - 36 + 144 =
    // limit + 108.
    put32(soft::deferred_queue_end, soft::deferred_queue_limit - 36);
    EXPECT_TRUE(queue(3, 1, 1));
    EXPECT_EQ(word(soft::deferred_queue_end), soft::deferred_queue_limit + 36 * 3) << "written whole past the limit";
}

TEST_P(DeferredQueue, MoreCornersThanTheReplayListHoldsAreRefused) {
    // A primitive may draw 24 corners directly, but 23 is the most that can be queued.
    EXPECT_FALSE(queue(24, 1, 1));
    EXPECT_TRUE(queue(23, 1, 1));
    // A trailer whose count reaches before the queue's start ends the flush.
    put32(soft::deferred_queue_end, soft::deferred_queue + 72);
    // Five corners take 180 bytes, and counted back from this trailer at offset 36 they would
    // start 144 bytes before the queue.
    put32(soft::deferred_queue + 36, 5);
    EXPECT_EQ(run(soft::flush_deferred_queue, {}).ebp, 0x0BEBEBEBu);
    EXPECT_TRUE(seen.empty());
}

TEST_P(DeferredQueue, ReplayRoutinesCallTheirSlotPair) {
    // The keyed pair has to be in its slots before queueing, because the record takes it along at
    // that moment.
    put32(soft::keyed_setup, kSetupDouble);
    put32(soft::keyed_fill, kFillDouble);
    ASSERT_TRUE(queue(3, 5, 7, soft::replay_keyed_polygon));
    put32(soft::textured_setup, kOtherSetupDouble);
    put32(soft::additive_fill, kFillDouble);
    ASSERT_TRUE(queue(3, 6, 8, soft::replay_additive_polygon));
    ASSERT_TRUE(queue(3, 7, 9, soft::replay_translucent_polygon, true));
    // These slots are filled after the translucent record was queued, yet its replay calls them:
    // this pair is looked up at flush time.
    put32(soft::flat_setup, kOtherSetupDouble);
    put32(soft::translucent_fill, kFillDouble);
    // Another keyed pair at flush time: the keyed record keeps its own.
    put32(soft::keyed_setup, kOtherSetupDouble);
    EXPECT_EQ(run(soft::flush_deferred_queue, {}).ebp, 0x0BEBEBEBu);
    // Three records make two calls each, a set-up and then a fill: 0 and 1 are translucent, 2 and
    // 3 additive, 4 and 5 keyed.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].routine, kOtherSetupDouble) << "translucent: flat_setup";
    EXPECT_EQ(seen[0].texture, 0xFFFFFFFFu) << "a translucent record carries texture -1";
    EXPECT_EQ(seen[1].routine, kFillDouble);
    EXPECT_EQ(seen[2].routine, kOtherSetupDouble) << "additive: textured_setup";
    EXPECT_EQ(seen[4].routine, kSetupDouble) << "keyed: the pair saved with the record";
    EXPECT_EQ(seen[5].routine, kFillDouble);
    EXPECT_EQ(seen[5].eax, 77u) << "the fill gets the registers the set-up left";
    // Replaying the keyed record puts its saved set-up back into the slot, replacing the one
    // written just before the flush.
    EXPECT_EQ(word(soft::keyed_setup), kSetupDouble);
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, DeferredQueue, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
