// Counted references and the nodes of ObjectList.
#include <gtest/gtest.h>

#include "cpu/guest_calls.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kCopy = 0x405cb0, kRelease = 0x405cd0, kNodeCopy = 0x4097f0, kNodeDelete = 0x409870,
                   kNodeRelease = 0x409910;
constexpr uint32_t kObject = 0x20500000, kVbtable = 0x20500100, kBaseVtable = 0x20500200, kRef = 0x20500300,
                   kSource = 0x20500310, kListNodeVtable = 0x20500400;
constexpr uint32_t kDestructorDouble = 0x7E500000;
// The virtual base lies 0x20 bytes past the vbtable word at +4.
constexpr uint32_t kBase = kObject + 4 + 0x20;

// Records what the replaced allocator, free and destructor routines were called with. They receive
// nothing but the CPU context, so they reach this record through ref_log().
struct RefLog {
    std::vector<std::pair<uint32_t, uint32_t>> deleted;  // (this, flags) of the base's slot 0
    std::vector<uint32_t> news, frees;
    bool refuse_new = false;
    // Blocks are handed out 0x20 bytes apart, enough for a 12-byte node. The address moves on even
    // when an allocation is refused.
    uint32_t next_block = 0x20600000;
};
RefLog& ref_log() {
    static RefLog log;
    return log;
}

// Logs the call and leaves memory alone, so a test can still read the object's count after its
// deletion.
void deleting_destructor(CpuContext& ctx) {
    ref_log().deleted.emplace_back(ctx.ecx, arg(ctx, 0));
    return_stdcall(ctx, 1, ctx.ecx);
}
void operator_new(CpuContext& ctx) {
    RefLog& log = ref_log();
    log.news.push_back(arg(ctx, 0));
    uint32_t block = log.refuse_new ? 0 : log.next_block;
    log.next_block += 0x20;
    return_cdecl(ctx, block);
}
// Sets the vtable and clears the word at +4, but leaves +8 untouched: the reference there has to
// come from the node copy routine.
void node_construct(CpuContext& ctx) {
    write32(ctx, ctx.ecx, kListNodeVtable);
    write32(ctx, ctx.ecx + 4, 0);
    return_stdcall(ctx, 0, ctx.ecx);
}
void free_block(CpuContext& ctx) {
    ref_log().frees.push_back(arg(ctx, 0));
    return_cdecl_void(ctx);
}

class CountedRefs : public GameTest {
protected:
    // Builds an object whose word +4 points to the vbtable and whose count at +8 starts at 1.
    // Entry 1 of the vbtable holds 0x20, counted from the vbtable word itself, so the base lies at
    // 0x20500000 + 4 + 0x20 = 0x20500024.
    CountedRefs() {
        ref_log() = {};
        put_words(kObject, {0x11111111, kVbtable, 1});
        put_words(kVbtable, {0, 0x20});
        register_function(kDestructorDouble, deleting_destructor);
        put_object(kBase, kBaseVtable, {kDestructorDouble});
        bind_import(0x525680, operator_new);
        bind_import(0x525704, node_construct);
        bind_import(0x52563c, free_block);
    }
    // Read as signed, because one release test takes the count from 0 to -1.
    int32_t count() const { return read_i32(ctx, kObject + 8); }
};

TEST_F(CountedRefs, ReleaseDeletesThroughTheVirtualBaseWhenNoReferenceIsLeft) {
    // Deletion follows when the lowered count is below 1, so a count that was already 0 deletes as
    // well.
    struct Case {
        int32_t count, after;
        bool deleted;
    } cases[] = {{2, 1, false}, {1, 0, true}, {0, -1, true}, {5, 4, false}};
    for (const Case& c : cases) {
        ref_log().deleted.clear();
        put32(kObject + 8, static_cast<uint32_t>(c.count));
        put32(kRef, kObject);
        call_thiscall(kRelease, kRef, {});
        EXPECT_EQ(count(), c.after);
        EXPECT_EQ(read32(ctx, kRef), kObject) << "the word keeps its address";
        if (c.deleted) {
            // The destructor must receive the address of the virtual base, not that of the object,
            // together with flag 1.
            EXPECT_EQ(ref_log().deleted, (std::vector<std::pair<uint32_t, uint32_t>>{{kBase, 1}}));
        } else {
            EXPECT_TRUE(ref_log().deleted.empty());
        }
    }
    ref_log().deleted.clear();
    put32(kRef, 0);
    call_thiscall(kRelease, kRef, {});
    EXPECT_TRUE(ref_log().deleted.empty());
}

TEST_F(CountedRefs, CopyRaisesTheCountOfWhatItHolds) {
    put32(kSource, kObject);
    put32(kRef, 0x5555);  // overwritten without a release
    EXPECT_EQ(call_thiscall(kCopy, kRef, {kSource}), kRef);
    EXPECT_EQ(read32(ctx, kRef), kObject);
    EXPECT_EQ(count(), 2);
    // Copying a null reference stores the null and touches no count, so the object stays at 2
    // although kRef held it before.
    put32(kSource, 0);
    EXPECT_EQ(call_thiscall(kCopy, kRef, {kSource}), kRef);
    EXPECT_EQ(read32(ctx, kRef), 0u);
    EXPECT_EQ(count(), 2);
}

TEST_F(CountedRefs, NodesCopyReleaseAndDelete) {
    // A node is three words with its reference at +8. The first two words of the source are
    // filler, which shows that the new node takes its vtable from the constructor and not from the
    // source.
    put_words(kSource, {0x1, 0x2, kObject});
    uint32_t node = call_thiscall(kNodeCopy, 0x7777, {kSource});
    ASSERT_EQ(node, 0x20600000u);
    EXPECT_EQ(ref_log().news, (std::vector<uint32_t>{12}));
    EXPECT_EQ(read32(ctx, node), kListNodeVtable);
    EXPECT_EQ(read32(ctx, node + 8), kObject);
    EXPECT_EQ(count(), 2);

    call_thiscall(kNodeDelete, 0x7777, {node});
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(ref_log().frees, (std::vector<uint32_t>{node}));
    // Deleting a null node must not reach the free routine.
    call_thiscall(kNodeDelete, 0x7777, {0});
    EXPECT_EQ(ref_log().frees.size(), 1u);

    // This releases the reference inside the source node itself: the count goes from 1 to 0 and
    // the destructor runs once.
    call_thiscall(kNodeRelease, kSource, {});
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(ref_log().deleted.size(), 1u);

    ref_log().refuse_new = true;
    EXPECT_EQ(call_thiscall(kNodeCopy, 0x7777, {kSource}), 0u);
    EXPECT_EQ(count(), 0) << "no count raised for a node that was not made";

    put_words(kSource, {0x1, 0x2, 0});  // a node holding nothing is freed without a count
    ref_log().refuse_new = false;
    node = call_thiscall(kNodeCopy, 0x7777, {kSource});
    call_thiscall(kNodeDelete, 0x7777, {node});
    EXPECT_EQ(ref_log().deleted.size(), 1u);
    EXPECT_EQ(ref_log().frees.back(), node);
}

}  // namespace
}  // namespace recomp::test
