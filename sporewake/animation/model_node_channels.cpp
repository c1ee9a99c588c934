// The model node's three value channels (0 position, 1 orientation, 2 visibility): a channel found by name, a
// source put in (displacing one of lower priority), cleared and read, and the update that asks the sources for
// their values and turns them into the node's matrix and visibility. `this` is the node's ChannelInterface
// (ModelNode + 0x158).
//
// A channel number is 0, 1 or 2, or the game's `no_channel`; any other number is taken as no channel, so nothing
// is read or written outside the three channel words.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/animation/tree_frames.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

namespace tf = tree_frames;

constexpr uint32_t kChannelThis = 0x158;
constexpr uint32_t kVbptr = 0x04, kRestMatrix = 0x30, kChannels = 0xc0, kVisible = 0xcc;
constexpr uint32_t kChannelCount = 3;
constexpr uint32_t kChannelNames = 0x5242e0, kChannelNameSize = 8, kScaleProviderName = 0x5242b8;
constexpr uint32_t kNoChannel = 0x4b17c8, kVisibilityThreshold = 0x4b38f0;
constexpr uint32_t kQueryType = 0x4c0208, kScaleInterfaceType = 0x4c0288;
constexpr uint32_t kMat4Translate = 0x4828ff;
// Virtual bases through the vbptr at +4: FrameworkObject, ChannelInterface, SceneTreeInterface.
constexpr uint32_t kObjectBase = 1, kChannelBase = 3, kTreeBase = 4;
// SceneTreeInterface: is_root, parent, owner, set_matrix. ChannelInterface: clear, update. FrameworkObject: the
// query by name.
constexpr unsigned kIsRootSlot = 1, kParentSlot = 2, kOwnerSlot = 3, kSetMatrixSlot = 13, kClearSlot = 2,
                   kUpdateSlot = 4, kQuerySlot = 1;
// A source's primary slots: its animated node, its priority, leaving its channel, its value. The animated node's
// offset; the ScaleInterface's scale word and scale.
constexpr unsigned kSourceNodeSlot = 3, kPrioritySlot = 5, kLeaveSlot = 9, kValueSlot = 10, kOffsetSlot = 9,
                   kScaleWordSlot = 3, kScaleSlot = 5;

uint32_t model_node_of(uint32_t self) { return self - kChannelThis; }
uint32_t own_tree(const CpuContext& ctx, uint32_t node) { return virtual_base(ctx, node + kVbptr, kTreeBase); }
bool is_root(CpuContext& ctx, uint32_t node, uint32_t here) {
    return call_virtual(ctx, own_tree(ctx, node), kIsRootSlot, here) != 0;
}
uint32_t channel_name(uint32_t i) { return kChannelNames + kChannelNameSize * i; }
// The channel word of a channel number, or 0 for no channel (the game's value, or any number past the three).
uint32_t channel_word(const CpuContext& ctx, uint32_t node, uint32_t channel) {
    if (channel == read32(ctx, kNoChannel) || channel >= kChannelCount) return 0;
    return node + kChannels + 4 * channel;
}
// A value the x87 worked out in double, stored back as f32.
void store_f32(CpuContext& ctx, uint32_t at, double value) { write_f32(ctx, at, static_cast<float>(value)); }

// The source's key cursors moved with the update's value, then its value written into `out`.
void evaluate(CpuContext& ctx, uint32_t source, uint32_t value, uint32_t out, uint32_t self, uint32_t channel,
              uint32_t here) {
    call_virtual(ctx, virtual_base(ctx, source + 4, kChannelBase), kUpdateSlot, here, {value});
    call_virtual(ctx, source, kValueSlot, here, {out, self, channel_name(channel)});
}

// V scaled by the owner's ScaleInterface (x and y dropped first when its scale word says so), then moved by the
// offset of the source's animated node. The scale pair lives in the frame while it is used.
void place_under_root(CpuContext& ctx, uint32_t node, uint32_t source, uint32_t v, uint32_t here) {
    uint32_t owner = call_virtual(ctx, own_tree(ctx, node), kOwnerSlot, here);
    uint32_t object = owner != 0 ? virtual_base(ctx, owner + 4, kObjectBase) : 0;
    uint32_t scale = 0;
    if (object != 0) {
        uint32_t answer = call_virtual(ctx, object, kQuerySlot, here, {kScaleProviderName});
        scale = dynamic_cast_to(ctx, answer, kQueryType, kScaleInterfaceType, here);
    }
    uint32_t pair = ctx.ebp - tf::kChannelsPair;
    write32(ctx, pair, object);
    write32(ctx, pair + 4, scale);
    set_eh_state(ctx, tf::kChannelsPairState);
    if (scale != 0) {
        if (call_virtual(ctx, scale, kScaleWordSlot, here) != 0) {
            write32(ctx, v, 0);
            write32(ctx, v + 4, 0);
        }
        uint32_t s = call_virtual(ctx, scale, kScaleSlot, here, {ctx.ebp - tf::kChannelsScale});
        for (uint32_t i = 0; i < 12; i += 4)
            store_f32(ctx, v + i, double(read_f32(ctx, v + i)) * double(read_f32(ctx, s + i)));
    }
    uint32_t animated = call_virtual(ctx, source, kSourceNodeSlot, here);
    uint32_t r = call_virtual(ctx, animated, kOffsetSlot, here, {ctx.ebp - tf::kChannelsOffset});
    for (uint32_t i = 0; i < 12; i += 4)
        store_f32(ctx, v + i, double(read_f32(ctx, v + i)) + double(read_f32(ctx, r + i)));
    set_eh_state(ctx, tf::kNoState);
    call(ctx, 0x4a6f11, here);
}

}  // namespace

// int index_of (const ToolString* name): 0, 1 or 2 for the first channel of that name, else no_channel; a root
// node has no channels.
GUEST_FUNCTION(0x4a6598, model_node_channel_index) {
    uint32_t node = model_node_of(ctx.ecx), name = arg(ctx, 0);
    uint32_t result = read32(ctx, kNoChannel);
    if (!is_root(ctx, node, here)) {
        for (uint32_t i = 0; i < kChannelCount; ++i)
            if (names_match(ctx, channel_name(i), name, here)) {
                result = i;
                break;
            }
    }
    return_stdcall(ctx, 1, result);
}

// int set (int channel, source): the source takes the channel when it is empty or held by a source of lower
// priority (which leaves it first); 1 when it now holds it.
GUEST_FUNCTION(0x4a6653, model_node_set_channel) {
    uint32_t self = ctx.ecx, node = model_node_of(self), channel = arg(ctx, 0), source = arg(ctx, 1);
    uint32_t result = 0;
    uint32_t word = is_root(ctx, node, here) ? 0 : channel_word(ctx, node, channel);
    if (word != 0) {
        uint32_t current = read32(ctx, word);
        bool takes = true;
        if (current != 0) {
            uint32_t held = call_virtual(ctx, current, kPrioritySlot, here);
            uint32_t offered = call_virtual(ctx, source, kPrioritySlot, here);
            takes = held < offered;
            if (takes) call_virtual(ctx, virtual_base(ctx, node + kVbptr, kChannelBase), kClearSlot, here, {channel});
        }
        if (takes) {
            write32(ctx, word, source);
            result = 1;
        }
    }
    return_stdcall(ctx, 2, result);
}

// void clear (int channel): the source there leaves it (its slot 9 with 1) and the channel is empty.
GUEST_FUNCTION(0x4a675a, model_node_clear_channel) {
    uint32_t word = channel_word(ctx, model_node_of(ctx.ecx), arg(ctx, 0));
    if (word != 0) {
        uint32_t source = read32(ctx, word);
        if (source != 0) {
            call_virtual(ctx, source, kLeaveSlot, here, {1});
            write32(ctx, word, 0);
        }
    }
    return_stdcall_void(ctx, 1);
}

// void* get (int channel): the source there, 0 for an empty channel or no channel.
GUEST_FUNCTION(0x4a67c7, model_node_channel) {
    uint32_t word = channel_word(ctx, model_node_of(ctx.ecx), arg(ctx, 0));
    return_stdcall(ctx, 1, word != 0 ? read32(ctx, word) : 0);
}

// void update (value): position from channel 0 (the rest translation without a source; with one, its value plus
// the rest translation, or, under the root, its value scaled by the owner's scale and moved by the source's
// offset), orientation from channel 1 (the rest rotation without a source), the two put together into the
// node's matrix; visibility from channel 2 (shown without a source, else only above the threshold). Each
// source moves its cursors with the value just before it is asked.
GUEST_FUNCTION(0x4a6807, model_node_update_channels) {
    uint32_t self = ctx.ecx, node = model_node_of(self), value = arg(ctx, 0);
    open_frame(ctx, 0x4a6f1d, tf::kChannelsLocals);
    if (!is_root(ctx, node, here)) {
        uint32_t tree = own_tree(ctx, node);
        uint32_t parent = call_virtual(ctx, tree, kParentSlot, here);
        bool parent_is_root = call_virtual(ctx, parent, kIsRootSlot, here) != 0;
        uint32_t rest = node + kRestMatrix;
        uint32_t v = ctx.ebp - tf::kChannelsValue;
        for (uint32_t i = 0; i < 12; i += 4) write32(ctx, v + i, 0);

        uint32_t position = read32(ctx, node + kChannels);
        if (position == 0) {
            for (uint32_t i = 0; i < 3; ++i) write32(ctx, v + 4 * i, read32(ctx, rest + 12 + 16 * i));
        } else {
            evaluate(ctx, position, value, v, self, 0, here);
            if (!parent_is_root) {
                for (uint32_t i = 0; i < 3; ++i)
                    store_f32(ctx, v + 4 * i,
                              double(read_f32(ctx, v + 4 * i)) + double(read_f32(ctx, rest + 12 + 16 * i)));
            } else {
                place_under_root(ctx, node, position, v, here);
            }
        }

        uint32_t l = ctx.ebp - tf::kChannelsOrientation;
        call_thiscall_at(ctx, kMat4Init, l, here, {0});
        uint32_t orientation = read32(ctx, node + kChannels + 4);
        if (orientation != 0) {
            evaluate(ctx, orientation, value, l, self, 1, here);
        } else {
            for (uint32_t i = 0; i < 64; i += 4) write32(ctx, l + i, read32(ctx, rest + i));
            for (uint32_t i = 0; i < 3; ++i) write32(ctx, l + 12 + 16 * i, 0);
        }

        uint32_t m = ctx.ebp - tf::kChannelsMatrix;
        for (uint32_t i = 0; i < 64; i += 4) write32(ctx, m + i, read32(ctx, l + i));
        call_thiscall_at(ctx, kMat4Translate, m, here, {v});
        call_virtual(ctx, tree, kSetMatrixSlot, here, {m});

        uint32_t visibility = read32(ctx, node + kChannels + 8);
        uint32_t visible = 1;
        if (visibility != 0) {
            uint32_t f = ctx.ebp - tf::kChannelsVisibility;
            evaluate(ctx, visibility, value, f, self, 2, here);
            // Equal, smaller and unordered (a NaN) all hide.
            visible = read_f32(ctx, f) > read_f32(ctx, kVisibilityThreshold) ? 1 : 0;
        }
        write32(ctx, node + kVisible, visible);
    }
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x4a6f1d, model_node_update_channels_handler, 0x4bd8f8)
FRAMEWORK_UNWIND_LOCAL(0x4a6f11, model_node_update_channels_unwind_pair, tf::kChannelsPair, 0x42e680)

}  // namespace sporewake::animation
