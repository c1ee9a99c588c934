// The model node's channels: a channel found by name, sources put in by priority, cleared and read, and the
// update that turns the sources' values into the node's matrix and visibility.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "support/game_fixture_model_tree.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
namespace recomp::test {
namespace {

// Guest addresses of the code under test. The first five are called with the node's channel part
// as the object, kFindModel with its tree part.
constexpr uint32_t kIndex = 0x4a6598, kSet = 0x4a6653, kClear = 0x4a675a, kGet = 0x4a67c7, kUpdate = 0x4a6807;
constexpr uint32_t kFindModel = 0x4a5e23;
// The test's own tables, spaced so that they do not overlap: the value vtable's 11 words end at
// +0x202c, before the next table at +0x2040. A longer table must still fit its gap.
constexpr uint32_t kValueVtable = kTreeWorld + 0x2000, kValueVbtable = kTreeWorld + 0x2040,
                   kValueChannelVtable = kTreeWorld + 0x2060, kValueDoubles = kTreeWorld + 0x2100;

// Value sources of the test: what each writes into the buffer it is given (the words from the first), and what
// they were asked, in order.
std::map<uint32_t, std::vector<uint32_t>> g_values;
// The doubles are plain functions that get nothing but the CPU context, so they answer from and
// record into globals. The fixture's constructor empties them before each test.
std::vector<std::pair<std::string, uint32_t>> g_asked;  // "update" / "value", the source
std::vector<std::vector<uint32_t>> g_value_args;        // the value call's target and name

// Stands in for a source's value method: the source comes in ecx, followed by the buffer, the
// target and the channel name.
void value_of(CpuContext& ctx) {
    uint32_t source = ctx.ecx, out = arg(ctx, 0);
    g_asked.emplace_back("value", source);
    g_value_args.push_back({arg(ctx, 1), arg(ctx, 2)});
    const std::vector<uint32_t>& words = g_values[source];
    // Just the words given for this source are written. What the buffer held beyond them stays as
    // the caller prepared it, which the orientation test depends on.
    for (uint32_t i = 0; i < words.size(); ++i) write32(ctx, out + 4 * i, words[i]);
    // The callee removes its three arguments; another count would leave the guest stack shifted
    // after the return.
    return_stdcall_void(ctx, 3);
}
// This is called on the ChannelInterface part at +0x10, so 0x10 is taken off ecx to record the
// same address that value_of records. The update's argument goes into the text, as in \"update
// 77\".
void moved(CpuContext& ctx) {
    g_asked.emplace_back("update " + std::to_string(arg(ctx, 0)), ctx.ecx - 0x10);
    return_stdcall_void(ctx, 1);
}

// Floats are compared by their bits, which makes the check exact and tells 0 from -0.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// The tree is root, arm, hand, one for each case of the update: the root, which does nothing, a
// node directly under the root, whose position is scaled and offset, and a deeper one, whose
// position is added to its rest translation.
class ModelNodeChannels : public ModelTreeTest {
protected:
    ModelNodeChannels() {
        put_model_tree_data();
        g_values.clear();
        g_asked.clear();
        g_value_args.clear();
        register_function(kValueDoubles, value_of);
        register_function(kValueDoubles + 0x10, moved);
        // Slot 3 the animated node, 5 the priority, 9 leaving, 10 the value; the ChannelInterface at +0x10.
        put_words(kValueVtable, {0, 0, 0, kTreeDoubles + 0x10 * 34, 0, kTreeDoubles + 0x10 * 32, 0, 0, 0,
                                 kTreeDoubles + 0x10 * 33, kValueDoubles});
        // The table pointer sits at +4 of the source and displacements count from there, so 0x10 -
        // 4 leads to the part at +0x10.
        put_words(kValueVbtable, {0, 0, 0, 0x10 - 4});
        put_words(kValueChannelVtable, {0, 0, 0, 0, kValueDoubles + 0x10});
        part = make_part();
        // Parents are bound before their children, because each bind is given its parent's tree.
        root = model_node("root");
        put32(part + 0x98, root);
        bind(root, 0, 0);
        arm = model_node("arm");
        bind(arm, root, rest_hierarchy());
        hand = model_node("hand");
        bind(hand, arm, rest_hierarchy());
    }
    ModelTreeLog& log() { return model_tree_log(); }
    // A hierarchy node whose matrix has a rotation part and a translation of its own.
    uint32_t rest_hierarchy() {
        uint32_t h = hierarchy_node(0);
        // Element i is 0.25 * (i + 1), from 0.25 to 4.0. No element is zero, so a matrix that was
        // cleared and not copied shows up in the comparison. Bytes 12, 28 and 44 are the last
        // column of the first three rows, which holds the translation.
        for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, h + 0x14 + 4 * i, 0.25f * float(i + 1));
        write_f32(ctx, h + 0x14 + 12, 3.5f);
        write_f32(ctx, h + 0x14 + 28, -1.25f);
        write_f32(ctx, h + 0x14 + 44, 0.75f);
        return h;
    }
    void bind(uint32_t tree, uint32_t parent, uint32_t h) {
        // The fatal check returns from this void function, something a constructor body could not
        // contain. On failure it ends this bind alone.
        ASSERT_EQ(call_thiscall(kFindModel, tree, {counted(), parent, part, h}), 1u);
    }
    // Node handles in these tests point at the tree part. Methods of the channels need the address
    // of the channel part, and field offsets count from the node's start, so handles are converted
    // before use.
    uint32_t channels(uint32_t tree) { return tree - kModelTree + kModelChannel; }
    uint32_t start(uint32_t tree) { return tree - kModelTree; }
    uint32_t value_source(std::vector<uint32_t> words) {
        uint32_t s = guest_alloc(ctx, 0x20);
        put32(s, kValueVtable);
        put32(s + 4, kValueVbtable);
        put32(s + 0x10, kValueChannelVtable);
        // The source's address is the key, since that is what value_of finds in ecx.
        g_values[s] = std::move(words);
        return s;
    }
    // Returns 1 when the channel took the source and 0 when it was refused.
    uint32_t set(uint32_t tree, uint32_t channel, uint32_t source) {
        return call_thiscall(kSet, channels(tree), {channel, source});
    }
    std::vector<uint32_t> words(uint32_t at, uint32_t count = 16) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < count; ++i) out.push_back(read32(ctx, at + 4 * i));
        return out;
    }
    uint32_t part = 0, root = 0, arm = 0, hand = 0;
};

TEST_F(ModelNodeChannels, NamesAreTriedInChannelOrderAndTheRootHasNone) {
    // The method's results come back as unsigned words, so the no-channel value is converted to
    // match.
    const uint32_t no_channel = static_cast<uint32_t>(kNoChannelValue);
    const std::pair<const char*, uint32_t> cases[] = {
        {"position", 0}, {"orientation", 1}, {"shown", 2}, {"other", no_channel}, {"", no_channel}};
    for (auto [text, expected] : cases) {
        uint32_t s = guest_alloc(ctx, 8);
        name(s, text);
        EXPECT_EQ(call_thiscall(kIndex, channels(arm), {s}), expected) << text;
        EXPECT_EQ(call_thiscall(kIndex, channels(root), {s}), no_channel) << text;
    }
    // The first equal name wins.
    name(kChannelNames + 16, "orientation");
    EXPECT_EQ(call_thiscall(kIndex, channels(arm), {kChannelNames + 8}), 1u);
}

TEST_F(ModelNodeChannels, AHigherPriorityDisplacesAndTheOldSourceLeavesFirst) {
    uint32_t first = value_source({}), same = value_source({}), higher = value_source({}), lower = value_source({});
    log().priority = {{first, 5}, {same, 5}, {higher, 9}, {lower, 1}};
    EXPECT_EQ(set(arm, 1, first), 1u);
    // An equal priority is not enough to displace: 5 against 5 is refused, 9 against 5 is taken,
    // and 1 against 9 is refused again. A refused source disturbs nobody, so no leave is recorded
    // for it.
    EXPECT_EQ(set(arm, 1, same), 0u);
    EXPECT_EQ(call_thiscall(kGet, channels(arm), {1}), first);
    EXPECT_TRUE(log().of("leave").empty());
    EXPECT_EQ(set(arm, 1, higher), 1u);
    // The displaced source is told the number of the channel it leaves.
    EXPECT_EQ(log().of("leave"), (std::vector<TreeCall>{{"leave", first, {1}}}));
    EXPECT_EQ(set(arm, 1, lower), 0u);
    EXPECT_EQ(call_thiscall(kGet, channels(arm), {1}), higher);
    call_thiscall(kClear, channels(arm), {1});
    EXPECT_EQ(call_thiscall(kGet, channels(arm), {1}), 0u);
    EXPECT_EQ(log().of("leave").back(), (TreeCall{"leave", higher, {1}}));
    call_thiscall(kClear, channels(arm), {1});  // an empty channel: nobody leaves
    EXPECT_EQ(log().of("leave").size(), 2u);
}

TEST_F(ModelNodeChannels, NoChannelAndNumbersPastTheThreeTouchNothing) {
    uint32_t s = value_source({});
    // The values probe both ends of the range check. As word offsets in 32 bits, 0x80000000 * 4
    // wraps to 0 and would reach channel 0, while 0x7FFFFFFF * 4 becomes -4 and would reach the
    // word before it.
    const uint32_t outside[] = {static_cast<uint32_t>(kNoChannelValue), 3, 4, 0x80000000u, 0x7FFFFFFFu};
    // Eight words from +0xb0 run up to +0xcf. The channels lie at +0xc0 to +0xc8 and `visible`
    // follows at +0xcc, where an unchecked channel 3 would land.
    std::vector<uint32_t> before = words(start(arm) + 0xb0, 8);
    for (uint32_t channel : outside) {
        EXPECT_EQ(set(arm, channel, s), 0u) << channel;
        EXPECT_EQ(call_thiscall(kGet, channels(arm), {channel}), 0u) << channel;
        call_thiscall(kClear, channels(arm), {channel});
    }
    EXPECT_EQ(words(start(arm) + 0xb0, 8), before);  // the children list, the channels and `visible`
    EXPECT_EQ(set(root, 0, s), 0u);                  // the root takes no source
    EXPECT_EQ(read32(ctx, start(root) + 0xc0), 0u);
}

TEST_F(ModelNodeChannels, EmptyChannelsGiveTheRestMatrixAndShowTheNode) {
    for (uint32_t tree : {arm, hand}) {
        // The flag is zeroed beforehand, so a 1 afterwards must come from the update.
        put32(start(tree) + 0xcc, 0);
        call_thiscall(kUpdate, channels(tree), {1});
        // +0x30 holds the rest matrix and +0x70 the current one.
        EXPECT_EQ(words(start(tree) + 0x70), words(start(tree) + 0x30));
        EXPECT_EQ(read32(ctx, start(tree) + 0xcc), 1u);
    }
    // The root's update does nothing.
    put32(start(root) + 0xcc, 0);
    call_thiscall(kUpdate, channels(root), {1});
    EXPECT_EQ(read32(ctx, start(root) + 0xcc), 0u);
}

TEST_F(ModelNodeChannels, AnOrientationSourceWritesIntoAZeroMatrix) {
    // It writes the first three rows' rotation only; the rest stays 0 and the translation is the rest's.
    uint32_t s = value_source({bits(1), bits(2), bits(3), 0, bits(4), bits(5), bits(6), 0, bits(7), bits(8), bits(9)});
    set(hand, 1, s);
    call_thiscall(kUpdate, channels(hand), {1});
    // With no position source the translation column comes from the rest matrix. The last row is 0
    // because the source's buffer starts out zeroed; a buffer filled from the rest matrix would
    // leave 3.25 to 4.0 there.
    std::vector<uint32_t> expected = {bits(1), bits(2), bits(3), bits(3.5f), bits(4), bits(5), bits(6), bits(-1.25f),
                                      bits(7), bits(8), bits(9), bits(0.75f), 0, 0, 0, 0};
    EXPECT_EQ(words(start(hand) + 0x70), expected);
}

TEST_F(ModelNodeChannels, ADeeperNodeAddsItsPositionToTheRestTranslation) {
    uint32_t s = value_source({bits(0.1f), bits(0.2f), bits(0.3f)});
    set(hand, 0, s);
    call_thiscall(kUpdate, channels(hand), {1});
    // For x this is 0.1 + 3.5, about 3.6. The sum is formed in double and rounded to float once
    // before the bits are compared.
    const float rest[3] = {3.5f, -1.25f, 0.75f}, v[3] = {0.1f, 0.2f, 0.3f};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(read32(ctx, start(hand) + 0x70 + 12 + 16 * i), bits(float(double(v[i]) + double(rest[i])))) << i;
    // The rotation part is the rest's.
    EXPECT_EQ(read32(ctx, start(hand) + 0x70), read32(ctx, start(hand) + 0x30));
}

TEST_F(ModelNodeChannels, UnderTheRootThePositionIsScaledByTheOwnerAndMovedByTheOffset) {
    uint32_t s = value_source({bits(1.5f), bits(-2.0f), bits(4.0f)});
    set(arm, 0, s);
    log().offset[0] = 10;
    log().offset[1] = 20;
    log().offset[2] = 30;
    // The owner's scale is set to (2, 3, 0.5). With the offset this gives 1.5 * 2 + 10 = 13, -2 *
    // 3 + 20 = 14 and 4 * 0.5 + 30 = 32. The rest translation takes no part here, unlike for a
    // deeper node.
    call_thiscall(0x49fc9e, part + 8, {bits(2.0f), bits(3.0f), bits(0.5f)});
    put32(part + 0x78, 0);
    call_thiscall(kUpdate, channels(arm), {1});
    EXPECT_EQ(words(start(arm) + 0x70 + 12, 1)[0], bits(13.0f));
    EXPECT_EQ(read32(ctx, start(arm) + 0x70 + 28), bits(14.0f));
    EXPECT_EQ(read32(ctx, start(arm) + 0x70 + 44), bits(32.0f));
    // A scale word zeroes x and y first; z is still scaled.
    put32(part + 0x78, 1);
    call_thiscall(kUpdate, channels(arm), {1});
    // x and y are now 0 * 2 + 10 = 10 and 0 * 3 + 20 = 20.
    EXPECT_EQ(read32(ctx, start(arm) + 0x70 + 12), bits(10.0f));
    EXPECT_EQ(read32(ctx, start(arm) + 0x70 + 28), bits(20.0f));
    EXPECT_EQ(read32(ctx, start(arm) + 0x70 + 44), bits(32.0f));
    // An owner without a ScaleInterface: the value only moved by the offset.
    anim_log().casts.erase({0x4b3784, 0x4c0288});
    call_thiscall(kUpdate, channels(arm), {1});
    EXPECT_EQ(read32(ctx, start(arm) + 0x70 + 12), bits(11.5f));
    EXPECT_EQ(read32(ctx, start(arm) + 0x70 + 28), bits(18.0f));
    EXPECT_EQ(read32(ctx, start(arm) + 0x70 + 44), bits(34.0f));
}

TEST_F(ModelNodeChannels, VisibilityIsShownOnlyAboveTheThreshold) {
    write_f32(ctx, kVisibilityThreshold, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The comparison is strict, so 0.5 against a threshold of 0.5 hides the node. NaN compares
    // false with everything and hides it as well; a test written as \"not below or equal\" would
    // show it.
    const std::pair<float, uint32_t> cases[] = {{0.75f, 1}, {0.5f, 0}, {0.25f, 0}, {nan, 0}, {-1.0f, 0}};
    uint32_t s = value_source({});
    set(arm, 2, s);
    for (auto [f, shown] : cases) {
        g_values[s] = {bits(f)};
        call_thiscall(kUpdate, channels(arm), {1});
        EXPECT_EQ(read32(ctx, start(arm) + 0xcc), shown) << f;
    }
}

TEST_F(ModelNodeChannels, TheValueReachesEachSourceJustBeforeItIsAsked) {
    uint32_t position = value_source({0, 0, 0}), orientation = value_source({}), shown = value_source({bits(1)});
    set(hand, 0, position);
    set(hand, 1, orientation);
    set(hand, 2, shown);
    // 77 is an arbitrary marker that must arrive unchanged at the three sources.
    call_thiscall(kUpdate, channels(hand), {77});
    // Update and value alternate source by source, in channel order. Updating the three first and
    // reading them afterwards would fail here.
    EXPECT_EQ(g_asked, (std::vector<std::pair<std::string, uint32_t>>{{"update 77", position},
                                                                       {"value", position},
                                                                       {"update 77", orientation},
                                                                       {"value", orientation},
                                                                       {"update 77", shown},
                                                                       {"value", shown}}));
    // A source is told which node asks, by its channel part, and for which channel, by the address
    // of the name string; the strings lie 8 bytes apart.
    EXPECT_EQ(g_value_args, (std::vector<std::vector<uint32_t>>{{channels(hand), kChannelNames},
                                                                {channels(hand), kChannelNames + 8},
                                                                {channels(hand), kChannelNames + 16}}));
}

}  // namespace
}  // namespace recomp::test
