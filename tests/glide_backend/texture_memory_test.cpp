// The 3dfx build's texture-memory cache and its point query over the locked depth buffer.
#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "support/game_fixture_glide_backend.h"

namespace recomp::test {
namespace {

namespace hw = ::holmrik::at;
namespace shared = ::engine::at;
// Checks which slot of texture memory a texture gets, when it is loaded and downloaded, and which
// depths pass against a word of the depth buffer. The cache tests go through use(), which runs the
// selection routine and answers the slot it chose; the slot records, texture records and use
// counter in emulated memory carry the state from call to call. The depth tests plant words in a
// buffer of their own and ask for single points.
constexpr EngineBuild kGlide = EngineBuild::glide;

// Texture numbers the load double was asked for. The double can't capture, so this is a global,
// emptied by the fixture's constructor for each test.
std::vector<uint32_t> loads;
void texture_cache_load_double(CpuContext& ctx) {
    loads.push_back(ctx.ebx);
    // Gives each texture an address of its own, such as 0x03040000 for texture 4, so a test can
    // tell which texels a download was handed.
    write32(ctx, shared::texture_records[kGlide] + 32 * ctx.ebx, 0x03000000 + 0x10000 * ctx.ebx);
    return_cdecl_void(ctx);
}

class GlideTextureMemory : public GlideBackendTest {
protected:
    GlideTextureMemory() {
        loads.clear();
        register_function(shared::texture_cache_load[kGlide], texture_cache_load_double);
        // The slot size has to be in place before hw_init_texture_memory lays out the slots.
        put32(shared::texture_slot_size[kGlide], 0x20000);  // 32 slots
        run(hw::hw_init_texture_memory, {});
        run(hw::hw_set_render_defaults, {});
        clear_calls();
    }
    uint32_t record(uint32_t texture) { return shared::texture_records[kGlide] + 32 * texture; }
    // 0xFFFF means that the texture is in no slot.
    uint16_t slot_of(uint32_t texture) { return read16(ctx, record(texture) + 0x10); }
    int32_t slot_stamp(uint32_t slot) { return read_i32(ctx, hw::tmu_slots + 16 * slot); }
    int32_t slot_texture(uint32_t slot) { return read_i32(ctx, hw::tmu_slots + 16 * slot + 4); }
    uint32_t use(uint32_t texture) {
        Registers out = run(hw::select_texture, {.eax = texture});
        EXPECT_EQ(out.ebp, 0x0BEBEBEBu);
        return read32(ctx, hw::current_tmu_slot);
    }
    void new_frame() {
        // Stamps given up to now count as those of an earlier frame.
        put32(shared::frame_start_use_counter[kGlide], read32(ctx, shared::texture_use_counter[kGlide]));
    }
};

TEST_F(GlideTextureMemory, MissesAfterASetUpTakeTheSlotsFromTheLastDown) {
    EXPECT_EQ(use(4), 31u);
    EXPECT_EQ(read32(ctx, shared::current_texture[kGlide]), 4u);
    EXPECT_EQ(slot_of(4), 31u);
    EXPECT_EQ(slot_texture(31), 4);
    EXPECT_EQ(loads, std::vector<uint32_t>{4});
    // Slot 31 begins at 31 * 0x20000 = 0x3E0000, and the 3 asks Glide for both the even and the
    // odd mipmap levels.
    EXPECT_EQ(calls(), (std::vector<GlideCall>{{"grTexDownloadMipMap", {0, 31 * 0x20000, 3, hw::tmu_texture_info}}}));
    EXPECT_EQ(read32(ctx, hw::tmu_texture_info + 0x10), 0x03040000u);
    EXPECT_EQ(read32(ctx, shared::frame_texture_downloads[kGlide]), 1u);
    EXPECT_EQ(use(9), 30u);
}

TEST_F(GlideTextureMemory, AHitDownloadsNothingAndRenewsTheStamps) {
    use(4);
    use(9);
    clear_calls();
    loads.clear();
    // A hit raises the use counter by one and writes the new value to both the slot and the
    // texture record; replacement by age depends on these stamps.
    const int32_t before = read_i32(ctx, shared::texture_use_counter[kGlide]);
    EXPECT_EQ(use(4), 31u);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(slot_stamp(31), before + 1);
    EXPECT_EQ(read_i32(ctx, record(4) + 0x0c), before + 1);
    EXPECT_EQ(slot_of(9), 30u);
}

TEST_F(GlideTextureMemory, ATextureInSystemMemoryIsDownloadedWithoutALoad) {
    put32(record(6), 0x04400000);
    use(6);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(read32(ctx, hw::tmu_texture_info + 0x10), 0x04400000u);
}

TEST_F(GlideTextureMemory, ATakenSlotForgetsItsPreviousTexture) {
    put32(hw::tmu_slot_count, 2);
    use(1);  // slot 1
    use(2);  // slot 0
    new_frame();
    EXPECT_EQ(use(3), 1u);  // the oldest stamp
    // The link has to be cut on the texture's side too: if texture 1 still named slot 1, its next
    // use would pass for a hit while the slot holds the texels of texture 3.
    EXPECT_EQ(slot_of(1), 0xFFFFu);
    EXPECT_EQ(slot_of(3), 1u);
    clear_calls();
    use(1);
    EXPECT_EQ(count("grTexDownloadMipMap"), 1u);
}

TEST_F(GlideTextureMemory, OnceEverySlotIsUsedInAFrameFurtherMissesReplaceOneSlot) {
    put32(hw::tmu_slot_count, 3);
    new_frame();
    EXPECT_EQ(use(1), 2u);
    EXPECT_EQ(use(2), 1u);
    EXPECT_EQ(use(3), 0u);
    // Every slot now holds a stamp of this frame: the misses keep taking the slot with the smallest.
    EXPECT_EQ(use(4), 2u);
    EXPECT_EQ(use(5), 2u);
    EXPECT_EQ(use(6), 2u);
    EXPECT_EQ(slot_texture(2), 6);
}

TEST_F(GlideTextureMemory, WithoutSlotsNothingIsMadeResident) {
    put32(hw::tmu_slot_count, 0);
    // With a slot count of 0 there is nothing to choose, so this mark must stay in place and the
    // texture must remain without a slot.
    put32(hw::current_tmu_slot, 0x77);
    use(4);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(read32(ctx, hw::current_tmu_slot), 0x77u);
    EXPECT_EQ(slot_of(4), 0xFFFFu);
}

class GlideDepthQuery : public GlideBackendTest {
protected:
    static constexpr uint32_t kBuffer = 0x0A000000, kStride = 1280;
    GlideDepthQuery() {
        put32(shared::view_max_x[kGlide], 639);
        put32(shared::view_max_y[kGlide], 479);
        put32(shared::projection_distance[kGlide], 256);
        put32(shared::aux_buffer[kGlide], kBuffer);
        put32(hw::depth_buffer_stride, kStride);
    }
    void put_depth(uint32_t x, uint32_t y, uint16_t word) { write16(ctx, kBuffer + y * kStride + 2 * x, word); }
    uint32_t visible(int32_t x, int32_t y, int32_t depth) {
        Registers out = run(hw::depth_buffer_point_visible, {.eax = static_cast<uint32_t>(x),
                                                             .ebx = static_cast<uint32_t>(y),
                                                             .ecx = static_cast<uint32_t>(depth),
                                                             .esi = 0x5E5E});
        EXPECT_EQ(out.esi, 0x5E5Eu);
        return out.eax;
    }
};

TEST_F(GlideDepthQuery, TheBufferWordDecodesToTheLimit) {
    // Word 0x0000 stands for 0x1000: limit 0x1000 * 256 >> 14 = 64 (below the projection distance, so nothing
    // passes); word 0x4800 for 0x1800 << 4: limit 0x18000 * 256 >> 14 = 1536.
    put_depth(10, 20, 0x4800);
    // The comparison is strict: a point at the limit itself is hidden.
    EXPECT_EQ(visible(10, 20, 1535), 1u);
    EXPECT_EQ(visible(10, 20, 1536), 0u);
    put_depth(11, 20, 0x0000);
    // 257 is the smallest depth beyond the projection distance, so the limit of 64 hides this
    // point and not the distance check.
    EXPECT_EQ(visible(11, 20, 257), 0u);
    // Word 0xFFFF: 0x1FFF << 15 times 256, the low 32 bits of >> 12, then >> 2 as a signed value.
    put_depth(12, 20, 0xFFFF);
    // 64 bits are needed: the product is 0xFFF800000, which takes 36. Shifted by 12 it is
    // 0xFFF800, and by 2 more 0x3FFE00, a limit of 4193792.
    const int64_t product = static_cast<int64_t>(0x1FFFu << 15) * 256;
    const int32_t limit = static_cast<int32_t>(static_cast<uint32_t>(product >> 12)) >> 2;
    EXPECT_EQ(visible(12, 20, limit - 1), 1u);
    EXPECT_EQ(visible(12, 20, limit), 0u);
}

TEST_F(GlideDepthQuery, PointsOutsideTheViewportOrNotBeyondTheDistanceAreNotVisible) {
    // Steps from 0 straight to 639, so just the two edge pixels are written. 0xF000 decodes to
    // 0x1000 << 15, a limit of 2097152, far beyond the depths asked for; what fails in the table
    // fails for its position or for the distance of 256.
    for (uint32_t x = 0; x < 640; x += 639) put_depth(x, 0, 0xF000);
    const struct {
        int32_t x, y, depth;
        uint32_t expected;
    } cases[] = {{-1, 0, 1000, 0}, {640, 0, 1000, 0}, {0, 480, 1000, 0}, {0, -1, 1000, 0},
                 {0, 0, 256, 0},   {0, 0, 257, 1},    {639, 0, 1000, 1}};
    for (const auto& c : cases) EXPECT_EQ(visible(c.x, c.y, c.depth), c.expected) << c.x << "," << c.y;
}

}  // namespace
}  // namespace recomp::test
