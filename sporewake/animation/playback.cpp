// The animated node's playback of a clip: binding the clip, the PlaybackControl interface (play, stop, rewind,
// speed, sub-range, loop count, reverse, ping-pong), the advance of the playback position by a time step and
// the clip time of a playback position. x87 arithmetic in double, f32 where the fields are stored; the
// constants are read from the game's data at each use, fmod and _ftol reached through their stubs.
#include <bit>
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"
#include "sporewake/animation/playback.h"

namespace sporewake::animation {

using namespace recomp;

double cycle_length_of(CpuContext& ctx, uint32_t node, uint32_t here) {
    call_thiscall_at(ctx, kCycleLength, node, here);
    return fpu_pop(ctx);
}
double total_length_of(CpuContext& ctx, uint32_t node, uint32_t here) {
    call_thiscall_at(ctx, kTotalLength, node, here);
    return fpu_pop(ctx);
}
int32_t ftol(CpuContext& ctx, double value, uint32_t here) {
    fpu_push(ctx, value);
    call(ctx, kFtolStub, here);
    return static_cast<int32_t>(ctx.eax);
}

namespace {

constexpr uint32_t kFmodStub = 0x4aec50;
constexpr uint32_t kPlaybackQueryName = 0x5242b0, kNodeQueryPart = 0x49a40c, kBindFolder = 0x49b952;
constexpr uint32_t kElementType = 0x4f7648, kLengthSourceType = 0x4f7628;
// Slots: the node's primary vtable, the first child's, the second virtual base's and what its slot 7 answers.
constexpr unsigned kHasChild = 2, kChildAt = 3, kChildLength = 11, kOwnerSlot = 7, kCurrentSlot = 18;
constexpr unsigned kVisit = 1;
// Where the node's own query lies in its Node part, relative to the node.
constexpr uint32_t kNodeQueryThis = 0x30, kQueryThis = 0x88;

// set_clip's frame: the local clip copy at [ebp-0x10], the address of the copy handed to the folder bind at
// [ebp-0x14]; state 0 while only the argument lives, 1 while the bind's copy is built, 2 with the local copy.
constexpr uint32_t kLocalClip = 0x10, kBindCopy = 0x14, kSetClipLocals = 0x08;
constexpr uint32_t kArgumentState = 0, kBindCopyState = 1, kLocalClipState = 2;
constexpr uint32_t kSetClipHandler = 0x4a0c35, kReleaseLocalClip = 0x4a0c1a, kReleaseClipArgument = 0x4a0c2c;
// for_each_marker's frame: the iterator at [ebp-0x18]; state 0 while it is built, 1 while it lives.
constexpr uint32_t kMarkerIterator = 0x18, kMarkerLocals = 0x0c;
constexpr uint32_t kMarkerHandler = 0x4a1205, kMarkerEndWalk = 0x4a11fc;

float field(const CpuContext& ctx, uint32_t node, uint32_t offset) { return read_f32(ctx, node + offset); }
float constant(const CpuContext& ctx, uint32_t address) { return read_f32(ctx, address); }

double crt_fmod(CpuContext& ctx, double x, double y, uint32_t here) {
    ctx.esp -= 16;
    write_f64(ctx, ctx.esp, x);
    write_f64(ctx, ctx.esp + 8, y);
    call(ctx, kFmodStub, here);
    ctx.esp += 16;
    return fpu_pop(ctx);
}

void notify(CpuContext& ctx, uint32_t node, uint32_t here) { call_virtual(ctx, node, kNotifySlot, here, {0}); }

// The interface's entries: this = node + 0x50.
uint32_t node_of(const CpuContext& ctx) { return ctx.ecx - kPlaybackControl; }
void answer_word(CpuContext& ctx, uint32_t offset) { return_stdcall(ctx, 0, read32(ctx, node_of(ctx) + offset)); }
void answer_float(CpuContext& ctx, uint32_t offset) {
    fpu_push(ctx, field(ctx, node_of(ctx), offset));
    return_stdcall_void(ctx, 0);
}
void set_word(CpuContext& ctx, uint32_t offset, uint32_t here) {
    uint32_t node = node_of(ctx);
    write32(ctx, node + offset, arg(ctx, 0));
    notify(ctx, node, here);
    return_stdcall_void(ctx, 1);
}
// A range bound: below the game's zero it is 0.0, past the clip's length it is the length.
void set_bound(CpuContext& ctx, uint32_t offset, uint32_t here) {
    uint32_t node = node_of(ctx);
    float v = arg_f32(ctx, 0);
    if (v < constant(ctx, kZero)) v = 0.0f;
    float length = field(ctx, node, kClipLength);
    if (length < v) v = length;
    write_f32(ctx, node + offset, v);
    notify(ctx, node, here);
    return_stdcall_void(ctx, 1);
}

}  // namespace

// int set_clip (CountedRef clip, value): the clip bound as the node's folder (its elements made); the clip
// kept, its length taken from the first child, playback reset to one forward cycle over the whole clip.
GUEST_FUNCTION(0x4a0a01, animated_node_set_clip) {
    uint32_t node = ctx.ecx, value = arg(ctx, 1);
    open_frame(ctx, kSetClipHandler, kSetClipLocals);
    uint32_t argument = ctx.ebp + 8;
    set_eh_state(ctx, kArgumentState);
    push32(ctx, value);
    push32(ctx, 0);
    uint32_t copy = ctx.esp;
    write32(ctx, ctx.ebp - kBindCopy, copy);
    set_eh_state(ctx, kBindCopyState);
    call_thiscall_at(ctx, kCountedRefCopy, copy, here, {argument});
    set_eh_state(ctx, kArgumentState);
    ctx.ecx = node;
    call(ctx, kBindFolder, here);
    if (ctx.eax == 0) {
        set_eh_state(ctx, kNoState);
        call(ctx, kReleaseClipArgument, here);
        close_frame(ctx);
        return_stdcall(ctx, 2, 0);
        return;
    }
    uint32_t local = ctx.ebp - kLocalClip;
    call_thiscall_at(ctx, kCountedRefCopy, local, here, {argument});
    set_eh_state(ctx, kLocalClipState);
    uint32_t clip = read32(ctx, local);
    if (clip != 0) write32(ctx, clip + 8, read32(ctx, clip + 8) + 1);
    call_thiscall_at(ctx, kCountedRefRelease, node + kClip, here);
    write32(ctx, node + kClip, clip);
    set_eh_state(ctx, kArgumentState);
    call(ctx, kReleaseLocalClip, here);

    write_f32(ctx, node + kClipLength, 0.0f);
    if (call_virtual(ctx, node, kHasChild, here) != 0) {
        uint32_t child = call_virtual(ctx, node, kChildAt, here, {0});
        uint32_t source = dynamic_cast_to(ctx, child, kElementType, kLengthSourceType, here);
        if (source != 0) {
            call_virtual(ctx, source, kChildLength, here);
            write_f32(ctx, node + kClipLength, static_cast<float>(fpu_pop(ctx)));
        }
    }
    write_f32(ctx, node + kTime, 0.0f);
    write_f32(ctx, node + kClipTime, 0.0f);
    write_f32(ctx, node + kSpeed, 1.0f);
    write_f32(ctx, node + kRangeStart, 0.0f);
    write32(ctx, node + kRangeEnd, read32(ctx, node + kClipLength));
    write32(ctx, node + kLoopCount, 1);
    write32(ctx, node + kReverse, 0);
    write32(ctx, node + kPingPong, 0);
    write32(ctx, node + kPlaying, 1);
    write32(ctx, node + kFinished, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, kReleaseClipArgument, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, 1);
}
FRAMEWORK_HANDLER(0x4a0c35, animated_node_set_clip_handler, 0x4bcb18)
FRAMEWORK_UNWIND_LOCAL(0x4a0c1a, animated_node_set_clip_unwind_local, kLocalClip, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x4a0c23, animated_node_set_clip_unwind_bind_copy, kBindCopy, 0, kCountedRefRelease)
GUEST_FUNCTION(0x4a0c2c, animated_node_set_clip_unwind_argument) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// int accept (CountedRef): the reference released; 1.
GUEST_FUNCTION(0x4a0938, animated_node_accept) {
    open_frame(ctx, 0x4a0984, 0);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4a097b, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, 1);
}
FRAMEWORK_HANDLER(0x4a0984, animated_node_accept_handler, 0x4bcaf0)
GUEST_FUNCTION(0x4a097b, animated_node_accept_unwind_argument) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// int is_current (): whether the object that the second virtual base's slot 7 answers names this node (its
// slot 18).
GUEST_FUNCTION(0x4a099f, animated_node_is_current) {
    uint32_t node = ctx.ecx;
    uint32_t owner = call_virtual(ctx, virtual_base(ctx, node + 4, 2), kOwnerSlot, here);
    uint32_t current = call_virtual(ctx, owner, kCurrentSlot, here);
    return_stdcall(ctx, 0, current == node ? 1 : 0);
}

// int advance (float dt): time moved by dt x speed up to the total length (finished there), the clip time
// derived. 0 when the node may not play or playback is off; otherwise 1.
GUEST_FUNCTION(0x4a0c50, animated_node_advance) {
    uint32_t node = ctx.ecx;
    float dt = arg_f32(ctx, 0);
    if (call_virtual(ctx, node, kMayPlaySlot, here) == 0 ||
        call_virtual(ctx, node + kPlaybackControl, kIsPlayingSlot, here) == 0) {
        return_stdcall(ctx, 1, 0);
        return;
    }
    float time = static_cast<float>(double(field(ctx, node, kTime)) + double(dt) * double(field(ctx, node, kSpeed)));
    write_f32(ctx, node + kTime, time);
    double total = total_length_of(ctx, node, here);
    if (double(time) < total) {
        write32(ctx, node + kFinished, 0);
    } else {
        write_f32(ctx, node + kTime, static_cast<float>(total));
        write32(ctx, node + kFinished, 1);
    }
    call_thiscall_at(ctx, kClipTimeOf, node, here, {read32(ctx, node + kTime)});
    write_f32(ctx, node + kClipTime, static_cast<float>(fpu_pop(ctx)));
    return_stdcall(ctx, 1, 1);
}

// float cycle_length (): range_end - range_start, at least the game's smallest cycle.
GUEST_FUNCTION(0x4a1ac2, animated_node_cycle_length) {
    uint32_t node = ctx.ecx;
    double d = double(field(ctx, node, kRangeEnd)) - double(field(ctx, node, kRangeStart));
    double smallest = constant(ctx, kMinCycle);
    fpu_push(ctx, smallest < d ? d : smallest);
    return_stdcall_void(ctx, 0);
}

// float total_length (): loop count x cycle length, by the ping-pong factor when ping-pong is on.
GUEST_FUNCTION(0x4a1b01, animated_node_total_length) {
    uint32_t node = ctx.ecx;
    float t = static_cast<float>(read32(ctx, node + kLoopCount));
    t = static_cast<float>(double(t) * cycle_length_of(ctx, node, here));
    if (read32(ctx, node + kPingPong) != 0) t = static_cast<float>(double(constant(ctx, kPingPongFactor)) * double(t));
    fpu_push(ctx, t);
    return_stdcall_void(ctx, 0);
}

// float clip_time (float t): the position within its cycle, counted from range_start forwards or from
// range_end backwards; without ping-pong the exact end of a cycle shows the end of the range.
GUEST_FUNCTION(0x4a1b57, animated_node_clip_time) {
    uint32_t node = ctx.ecx;
    float t = arg_f32(ctx, 0);
    double len = cycle_length_of(ctx, node, here);
    float local = static_cast<float>(crt_fmod(ctx, t, len, here));
    int32_t reverse = read_i32(ctx, node + kReverse);
    bool forward;
    if (read32(ctx, node + kPingPong) != 0) {
        int32_t n = ftol(ctx, double(t) / len, here);
        forward = n % 2 == 0;
        if (reverse == 1) forward = !forward;
    } else {
        forward = reverse == 0;
        float zero = constant(ctx, kZero);
        if (local == zero && field(ctx, node, kTime) != zero) local = static_cast<float>(len);
    }
    double result = forward ? double(field(ctx, node, kRangeStart)) + double(local)
                            : double(field(ctx, node, kRangeEnd)) - double(local);
    fpu_push(ctx, result);
    return_stdcall_void(ctx, 1);
}

// void* query_part (const ToolString* name), this = node + 0x88: the PlaybackControl for the playback query's
// name, else the Node part's answer.
GUEST_FUNCTION(0x4a0d09, animated_node_query_part) {
    uint32_t node = ctx.ecx - kQueryThis, name = arg(ctx, 0);
    uint32_t result;
    if (names_match(ctx, name, kPlaybackQueryName, here)) {
        result = node != 0 ? node + kPlaybackControl : 0;
    } else {
        result = call_thiscall_at(ctx, kNodeQueryPart, node + kNodeQueryThis, here, {name});
    }
    return_stdcall(ctx, 1, result);
}
// The vtordisp entry: this less its displacement word, then the body.
GUEST_FUNCTION(0x494a00, animated_node_query_part_thunk) {
    ctx.ecx -= read32(ctx, ctx.ecx - 4);
    call_indirect(ctx, 0x4a0d09);
}

// --- PlaybackControl ---------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4a0d86, playback_nop) { return_stdcall_void(ctx, 0); }
GUEST_FUNCTION(0x4a0d9c, playback_is_playing) { answer_word(ctx, kPlaying); }
GUEST_FUNCTION(0x4a0db8, playback_play) {
    uint32_t node = node_of(ctx);
    write32(ctx, node + kPlaying, 1);
    notify(ctx, node, here);
    return_stdcall_void(ctx, 0);
}
GUEST_FUNCTION(0x4a0de9, playback_stop) {
    uint32_t node = node_of(ctx);
    write32(ctx, node + kPlaying, 0);
    notify(ctx, node, here);
    return_stdcall_void(ctx, 0);
}
GUEST_FUNCTION(0x4a0e1a, playback_rewind) {
    uint32_t node = node_of(ctx);
    write_f32(ctx, node + kTime, 0.0f);
    notify(ctx, node, here);
    return_stdcall_void(ctx, 0);
}
GUEST_FUNCTION(0x4a0e4b, playback_clip_time) { answer_float(ctx, kClipTime); }
GUEST_FUNCTION(0x4a0e67, playback_is_finished) { answer_word(ctx, kFinished); }
GUEST_FUNCTION(0x4a0e83, playback_clip_length) { answer_float(ctx, kClipLength); }
GUEST_FUNCTION(0x4a0e9f, playback_speed) { answer_float(ctx, kSpeed); }
GUEST_FUNCTION(0x4a0ebb, playback_set_speed) { set_word(ctx, kSpeed, here); }
GUEST_FUNCTION(0x4a0eed, playback_range_start) { answer_float(ctx, kRangeStart); }
GUEST_FUNCTION(0x4a0f09, playback_set_range_start) { set_bound(ctx, kRangeStart, here); }
GUEST_FUNCTION(0x4a0f75, playback_range_end) { answer_float(ctx, kRangeEnd); }
GUEST_FUNCTION(0x4a0f91, playback_set_range_end) { set_bound(ctx, kRangeEnd, here); }
GUEST_FUNCTION(0x4a0ffd, playback_loop_count) { answer_word(ctx, kLoopCount); }
GUEST_FUNCTION(0x4a1019, playback_set_loop_count) { set_word(ctx, kLoopCount, here); }
GUEST_FUNCTION(0x4a104b, playback_reverse) { answer_word(ctx, kReverse); }
GUEST_FUNCTION(0x4a1067, playback_set_reverse) { set_word(ctx, kReverse, here); }
GUEST_FUNCTION(0x4a1099, playback_ping_pong) { answer_word(ctx, kPingPong); }
GUEST_FUNCTION(0x4a10b5, playback_set_ping_pong) { set_word(ctx, kPingPong, here); }

// int for_each_marker (MarkerVisitor* visitor): the visitor's slot 1 with the node's second virtual base and
// each of the clip's markers in order; 0 as soon as it answers 0, else 1. Without a clip there is nothing to
// walk: 0.
GUEST_FUNCTION(0x4a10e7, animated_node_for_each_marker) {
    uint32_t node = node_of(ctx), visitor = arg(ctx, 0);
    uint32_t clip = read32(ctx, node + kClip);
    if (clip == 0) {
        return_stdcall(ctx, 1, 0);
        return;
    }
    open_frame(ctx, kMarkerHandler, kMarkerLocals);
    uint32_t iterator = ctx.ebp - kMarkerIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {clip + kClipMarkers});
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 1);
    uint32_t base = node != 0 ? virtual_base(ctx, node + 4, 2) : 0;
    uint32_t result = 1;
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t marker = read32(ctx, iterator + kIterCurrent) + kNodePayload;
        if (call_virtual(ctx, visitor, kVisit, here, {base, marker}) == 0) {
            result = 0;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, kMarkerEndWalk, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x4a1205, animated_node_for_each_marker_handler, 0x4bcb50)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a1144, animated_node_for_each_marker_unwind_iterator, kMarkerIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a11fc, animated_node_for_each_marker_end_walk, kMarkerIterator, kMarkerIteratorDestruct)

}  // namespace sporewake::animation
