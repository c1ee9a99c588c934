// Draw lists of both engine builds: drawing in slot order and the hybrid sort of list 2.
#include <algorithm>
#include <map>
#include <random>

#include "engine_front/front_test.h"

namespace recomp::test {
namespace {

// What the draw_object_list double saw: the items of its range in slot order, one vector per call.
std::vector<std::vector<uint32_t>>& drawn() {
    // The vector is static and outlives a test, so the fixture's constructor and sorted_list_2
    // clear it before they rely on its contents.
    static std::vector<std::vector<uint32_t>> calls;
    return calls;
}

// Stands in for draw_object_list: eax is the first slot and ebx the slot after the last. The loop
// ends on equality, so ebx must lie a multiple of 4 above eax; equal registers log an empty
// vector, which still counts as a call.
void draw_object_list_double(CpuContext& ctx) {
    std::vector<uint32_t> items;
    for (uint32_t slot = ctx.eax; slot != ctx.ebx; slot += 4) items.push_back(read32(ctx, slot));
    drawn().push_back(items);
    return_cdecl_void(ctx);
}

// Runs a build's own reset, sort and list drawing, with the drawing of items replaced by the
// double, so a test sees in which order items would be drawn and needs no models or objects behind
// them.
class EngineDrawLists : public FrontTest {
protected:
    EngineDrawLists() {
        drawn().clear();
        register_function(at::draw_object_list[build()], draw_object_list_double);
        call_cdecl(at::rend_reset_draw_lists[build()], {});
    }

    // Appends an item with this key to list 1 or 2 as the walk does; answers the item.
    uint32_t add(int list, int64_t key) {
        // A list's globals are two words: the address of the first slot and the address of the end
        // slot. The end slot already holds the address of the next free item, which is why the
        // item is read through it before anything is written.
        uint32_t globals = list == 1 ? at::draw_list_1[build()] : at::draw_list_2[build()];
        uint32_t end = read32(ctx, globals + 4);
        uint32_t item = read32(ctx, end);
        // The 64-bit key is stored high word first. For -5 that is 0xffffffff at +0x14 and
        // 0xfffffffb at +0x18.
        put32(item + 0x14, static_cast<uint32_t>(static_cast<uint64_t>(key) >> 32));
        put32(item + 0x18, static_cast<uint32_t>(key));
        put32(globals + 4, end + 4);
        // Keeps the rule that the end slot names a free item: items are 28 bytes long and lie one
        // after another, so the next one starts at item + 28.
        put32(end + 4, item + 28);
        return item;
    }
    std::vector<uint32_t> add_all(int list, const std::vector<int64_t>& keys) {
        std::vector<uint32_t> items;
        for (int64_t k : keys) items.push_back(add(list, k));
        return items;
    }
    // Sorts and draws list 2 and answers the items in drawn order. The log is cleared first so
    // that one entry must come from this call; an empty list is expected to reach the drawing
    // routine too.
    std::vector<uint32_t> sorted_list_2() {
        drawn().clear();
        call_cdecl(at::rend_sort_and_draw_list[build()], {});
        EXPECT_EQ(drawn().size(), 1u);
        return drawn().empty() ? std::vector<uint32_t>{} : drawn()[0];
    }
};

TEST_P(EngineDrawLists, ListOneIsDrawnInAppendOrderEveryTime) {
    // The keys are out of order on purpose: a sort would give 10, 20, 30. Drawing twice shows that
    // drawing neither empties nor reorders the list.
    std::vector<uint32_t> items = add_all(1, {30, 10, 20});
    call_cdecl(at::rend_draw_list[build()], {});
    call_cdecl(at::rend_draw_list[build()], {});
    EXPECT_EQ(drawn(), (std::vector<std::vector<uint32_t>>{items, items}));
}

TEST_P(EngineDrawLists, ListTwoIsDrawnNearestFirst) {
    // The keys tell the two halves of the comparison apart. INT64_MIN and -5 come first only if
    // the high word is compared as signed, and 0xffffffff falls after 30 only if the low word is
    // compared as unsigned, just below 0x100000000.
    std::vector<uint32_t> items = add_all(2, {30, -5, 20, INT64_MIN, 0x100000000LL, 0xffffffffLL});
    EXPECT_EQ(sorted_list_2(), (std::vector<uint32_t>{items[3], items[1], items[2], items[0], items[5], items[4]}));
    // The sort stays: drawing list 2 again draws the sorted order.
    EXPECT_EQ(sorted_list_2(), (std::vector<uint32_t>{items[3], items[1], items[2], items[0], items[5], items[4]}));
}

TEST_P(EngineDrawLists, TenEqualKeysKeepTheirOrderElevenArePartitioned) {
    std::vector<uint32_t> ten = add_all(2, std::vector<int64_t>(10, 7));
    EXPECT_EQ(sorted_list_2(), ten);

    // Without the reset the eleven items would be appended behind the ten already in the list.
    call_cdecl(at::rend_reset_draw_lists[build()], {});
    std::vector<uint32_t> eleven = add_all(2, std::vector<int64_t>(11, 7));
    // One partition step exchanges the outer pairs up to the middle item, then sorts both halves by insertion.
    std::vector<uint32_t> reversed(eleven.rbegin(), eleven.rend());
    // Items 0 and 10, 1 and 9, down to 4 and 6 change places while item 5 stays. Insertion leaves
    // equal keys where they are, so the whole list comes out backwards.
    EXPECT_EQ(sorted_list_2(), reversed);
}

TEST_P(EngineDrawLists, ShortListsAreNotSorted) {
    for (int n : {0, 1}) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        std::vector<uint32_t> items = add_all(2, std::vector<int64_t>(static_cast<size_t>(n), 5));
        uint32_t start = read32(ctx, at::draw_list_2[build()]);
        put32(start + 4 * static_cast<uint32_t>(n) + 4, 0x5a5a5a5a);  // would be read by a sort of n + 1 slots
        // Enters the sort directly with its slot range in eax and ebx. The marker in esi has to
        // come back unchanged for a range too short to sort.
        Registers r = run(at::sort_draw_list_entry[build()],
                          {.eax = start, .ebx = start + 4 * static_cast<uint32_t>(n), .esi = 0x51});
        EXPECT_EQ(r.esi, 0x51u);
        EXPECT_EQ(sorted_list_2(), items);
    }
}

TEST_P(EngineDrawLists, TheSortOfListTwoIsEnteredThroughTheTable) {
    std::vector<uint32_t> items = add_all(2, {30, 10, 20});
    ctx.trace_calls = true;
    EXPECT_EQ(sorted_list_2(), (std::vector<uint32_t>{items[1], items[2], items[0]}));
    ctx.trace_calls = false;
    // The copy into a std::map lets a routine that was not entered read as 0, so the checks below
    // fail with a count instead of a lookup error.
    std::map<uint32_t, uint64_t> entered(ctx.function_call_counts.begin(), ctx.function_call_counts.end());
    EXPECT_EQ(entered[at::sort_draw_list_entry[build()]], 1u);
    EXPECT_EQ(entered[at::sort_draw_list[build()]], 1u);
    EXPECT_TRUE(ctx.in_place_counts.empty());
}

TEST_P(EngineDrawLists, LargeListsSortToAPermutationInKeyOrder) {
    // A fixed seed gives the same keys on each run. The 1999 items are as many as the object walk
    // can put in list 2.
    std::mt19937 random(35);
    std::vector<int64_t> keys;
    for (int i = 0; i < 1999; ++i) {
        // One key in three keeps a full 32-bit high word; the others are shifted down to -2048
        // through 2047. With just five low words, keys that share a high word or are wholly equal
        // can occur, so the low word has to decide too.
        int64_t high = static_cast<int32_t>(random()) >> (i % 3 == 0 ? 0 : 20);
        keys.push_back(static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | (random() % 5)));
    }
    std::vector<uint32_t> items = add_all(2, keys);
    std::vector<uint32_t> order = sorted_list_2();
    ASSERT_EQ(order.size(), items.size());
    // Items were handed out 28 bytes apart, so an item's distance from the first one, divided by
    // 28, is the index of its key.
    auto key = [&](uint32_t item) { return keys[(item - items[0]) / 28]; };
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); }));
    // Equal keys may change places, so the exact order is not compared. Sorting the drawn
    // addresses must give back the appended ones, which were ascending, so nothing was lost or
    // drawn twice.
    std::vector<uint32_t> a = order, b = items;
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, b);
}

RECOMP_BOTH_BUILDS(EngineDrawLists);

}  // namespace
}  // namespace recomp::test
