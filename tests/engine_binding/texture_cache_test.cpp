// The texture cache of both builds: which slot a texture takes, what the TextureLoader is asked, and what a
// failed or impossible load answers.
#include <gtest/gtest.h>

#include "engine/engine_addresses.h"
#include "host/mod/guest_heap.h"
#include "support/engine_fixture.h"

namespace recomp::test {
namespace {

namespace at = ::engine::at;

constexpr uint32_t kPool = 0x30000000;

class TextureCache : public EngineTest {
protected:
    void slots(int32_t count) {
        put32(at::texture_slot_count[build()], static_cast<uint32_t>(count));
        uint32_t table = guest_alloc(ctx, 4 * 300);
        fill_guest(ctx, table, 0, 4 * 300);
        put32(at::texture_slot_table[build()], table);
        put32(at::texture_memory_base[build()], kPool);
        put32(at::texture_loader_address[build()], kLoaderDouble);
        for (uint32_t t = 0; t < 300; ++t) {
            put32(record(t) + 4, 0x1000 + t);
            put32(record(t) + 8, 0x20000);
        }
    }
    void put_words_of(uint32_t at, std::initializer_list<uint32_t> words) {
        for (uint32_t w : words) {
            put32(at, w);
            at += 4;
        }
    }
    uint32_t record(uint32_t t) const { return at::texture_records[build()] + 32 * t; }
    uint32_t slot_owner(uint32_t s) const { return read32(ctx, read32(ctx, at::texture_slot_table[build()]) + 4 * s); }

    // What the build's texture use does: a stamp from the counter, then the load when the texture has no texels.
    uint32_t use(uint32_t t) {
        uint32_t counter = read32(ctx, at::texture_use_counter[build()]) + 1;
        put32(at::texture_use_counter[build()], counter);
        put32(record(t) + 0x0c, counter);
        if (read32(ctx, record(t)) != 0) return read32(ctx, record(t));
        return load(t);
    }
    // texture_cache_load: EBX in and out, every other register and the x87 state kept.
    uint32_t load(uint32_t t) {
        ctx.eax = 0xAAAA0001;
        ctx.ecx = 0xCCCC0002;
        ctx.edx = 0xDDDD0003;
        ctx.esi = kEsiMark;
        ctx.edi = kEdiMark;
        ctx.ebp = kEbpMark;
        ctx.ebx = t;
        fpu_push(ctx, 2.5);
        uint32_t esp = ctx.esp;
        push32(ctx, 0);
        call_indirect(ctx, at::texture_cache_load[build()]);
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(ctx.eax, 0xAAAA0001u);
        EXPECT_EQ(ctx.ecx, 0xCCCC0002u);
        EXPECT_EQ(ctx.edx, 0xDDDD0003u);
        EXPECT_EQ(ctx.esi, kEsiMark);
        EXPECT_EQ(ctx.edi, kEdiMark);
        EXPECT_EQ(ctx.ebp, kEbpMark);
        EXPECT_EQ(fpu_pop(ctx), 2.5);
        return ctx.ebx;
    }
};

TEST_P(TextureCache, TheTwentySixthTextureEvictsTheLeastRecentlyUsed) {
    slots(25);
    for (uint32_t t = 0; t < 25; ++t) EXPECT_EQ(use(t), kPool + 0x20000 * t);
    EXPECT_EQ(log().loads.size(), 25u);
    EXPECT_EQ(log().loads[3].load_a, 0x1003u);
    EXPECT_EQ(log().loads[3].load_b, 0x20000u);
    EXPECT_EQ(log().loads[3].slot, kPool + 0x60000);
    EXPECT_EQ(use(25), kPool);
    EXPECT_EQ(read32(ctx, record(0)), 0u);
    EXPECT_EQ(slot_owner(0), record(25));
    EXPECT_EQ(read32(ctx, at::texture_load_address[build()]), kPool);
    use(3);  // resident: no load
    EXPECT_EQ(log().loads.size(), 26u);
}

TEST_P(TextureCache, EqualStampsGiveTheLaterSlotAndLockedOwnersStay) {
    slots(3);
    for (uint32_t t = 0; t < 3; ++t) use(t);
    put32(record(0) + 0x0c, 5);
    put32(record(1) + 0x0c, 5);
    put32(record(2) + 0x0c, 9);
    EXPECT_EQ(use(10), kPool + 0x20000);
    EXPECT_EQ(read32(ctx, record(1)), 0u);
    EXPECT_NE(read32(ctx, record(0)), 0u);
    // record 0 holds the smallest stamp but is locked
    put32(record(0) + 0x0c, 1);
    put32(record(10) + 0x0c, 20);
    write8(ctx, record(0) + 0x12, 1);
    EXPECT_EQ(use(11), kPool + 0x40000);
    EXPECT_EQ(slot_owner(0), record(0));
}

TEST_P(TextureCache, AFreeSlotAfterCandidatesIsTaken) {
    slots(3);
    use(0);
    use(1);
    use(2);
    put32(read32(ctx, at::texture_slot_table[build()]) + 8, 0);
    EXPECT_EQ(use(7), kPool + 0x40000);
    EXPECT_NE(read32(ctx, record(0)), 0u);
}

TEST_P(TextureCache, TheLoadersLowByteDecides) {
    slots(4);
    log().loader_result = 0x100;
    EXPECT_EQ(use(0), 0u);
    EXPECT_EQ(read32(ctx, record(0)), kPool);  // the record keeps the slot
    EXPECT_EQ(use(0), kPool);                  // and is not loaded again
    EXPECT_EQ(log().loads.size(), 1u);
    log().loader_result = 1;
    EXPECT_EQ(use(1), kPool + 0x20000);
}

TEST_P(TextureCache, ImpossibleLoadsWriteNothing) {
    slots(2);
    use(0);
    use(1);
    write8(ctx, record(0) + 0x12, 1);
    write8(ctx, record(1) + 0x12, 1);
    EXPECT_EQ(use(2), 0u);  // every slot locked
    EXPECT_EQ(slot_owner(0), record(0));
    EXPECT_EQ(slot_owner(1), record(1));
    EXPECT_EQ(read32(ctx, record(2)), 0u);
    EXPECT_EQ(load(300), 0u);  // no record of that number
    put32(at::texture_slot_count[build()], 0);
    EXPECT_EQ(load(3), 0u);  // no slots
    EXPECT_EQ(log().loads.size(), 2u);
    // a count beyond the slot array (a failed start-up's) never reaches past it
    uint32_t small = guest_alloc(ctx, 8);
    put_words_of(small, {record(0), record(1)});
    uint32_t after = guest_alloc(ctx, 8);
    put32(after, 0);
    put32(at::texture_slot_table[build()], small);
    put32(at::texture_slot_count[build()], 301);
    EXPECT_EQ(load(4), 0u);
    EXPECT_EQ(read32(ctx, after), 0u);
}

RECOMP_BOTH_BUILDS(TextureCache);

}  // namespace
}  // namespace recomp::test
