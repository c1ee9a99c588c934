// What a coming playback step crosses: the end of the whole playback, or the clip's markers whose clip times
// fall inside the part of each cycle the step plays, each answered as a TimedEvent appended to the caller's
// list (a marker event owns a MarkerGroup naming every marker of its time). Nothing of the node changes.
#include <bit>
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/animation/playback.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

constexpr uint32_t kNodeCollectEvents = 0x49a3f2, kNodeCollectThis = 0x38, kCollectThis = 0x90;
constexpr uint32_t kEventConstruct = 0x483d16, kEventCopy = 0x483d99, kEventDestruct = 0x483d4c,
                   kEventSetPayload = 0x483ef7;
constexpr uint32_t kGroupBaseVtable = 0x4b17f4, kGroupListVtable = 0x4b17d4, kGroupVtable = 0x4b17e4,
                   kGroupBaseReset = 0x4851f0, kGroupListDestruct = 0x485560;
constexpr uint32_t kOutNodeSize = 20, kGroupSize = 20, kGroupNodeSize = 12, kGroupList = 4;
constexpr uint32_t kEndOfPlayback = 0, kMarkers = 1;

// The frame: the end event's record, the marker event's record, the marker iterator, and the blocks under
// construction (the output node, the group, the group's node). State values are ours, one per object in the
// order the routine builds them; the game's FuncInfo record maps them to the unwind entries below.
constexpr uint32_t kEndRecord = 0x1c, kMarkerRecord = 0x28, kIterator = 0x34, kOutNode = 0x38, kGroup = 0x3c,
                   kGroupNode = 0x40, kLocals = 0x34;
constexpr uint32_t kEndRecordState = 0, kEndNodeState = 1, kEndNodeRecordState = 2;
constexpr uint32_t kIteratorBuildState = 3, kIteratorState = 4, kGroupBlockState = 5, kGroupBaseState = 6,
                   kGroupToolListState = 7, kGroupListState = 8, kGroupNodeState = 9, kMarkerRecordState = 10,
                   kMarkerNodeState = 11, kMarkerNodeRecordState = 12;
constexpr uint32_t kHandler = 0x4a1aa7, kEndRecordDestruct = 0x4a1a9e, kMarkerRecordDestruct = 0x4a1a7f,
                   kEndWalk = 0x4a1a95;

// A copy of the record in a new 20-byte node appended to out.
void append_event(CpuContext& ctx, uint32_t out, uint32_t record, uint32_t node_state, uint32_t record_state,
                  uint32_t after_state, uint32_t here) {
    uint32_t node = game_new(ctx, kOutNodeSize, here);
    write32(ctx, ctx.ebp - kOutNode, node);
    set_eh_state(ctx, node_state);
    if (node == 0) fail("animated_node_collect_events: no memory for an event's list node");
    slot_call(ctx, kNodeConstruct, node, here);
    set_eh_state(ctx, record_state);
    call_thiscall_at(ctx, kEventCopy, node + kNodePayload, here, {record});
    set_eh_state(ctx, after_state);
    slot_call(ctx, kListAppend, out, here, {node});
}

void make_record(CpuContext& ctx, uint32_t record, uint32_t request, double offset, uint32_t here) {
    call_thiscall_at(ctx, kEventConstruct, record, here,
                     {request, std::bit_cast<uint32_t>(static_cast<float>(offset))});
}

double marker_time(CpuContext& ctx, uint32_t marker, uint32_t here) {
    call_thiscall_at(ctx, kMarkerTime, marker, here);
    return fpu_pop(ctx);
}

// A new MarkerGroup: its base's vtable, the list constructed and given its vtable, then the group's own.
uint32_t new_group(CpuContext& ctx, uint32_t here) {
    uint32_t group = game_new(ctx, kGroupSize, here);
    write32(ctx, ctx.ebp - kGroup, group);
    set_eh_state(ctx, kGroupBlockState);
    if (group == 0) fail("animated_node_collect_events: no memory for a marker group");
    write32(ctx, group, kGroupBaseVtable);
    set_eh_state(ctx, kGroupBaseState);
    slot_call(ctx, kListConstruct, group + kGroupList, here);
    set_eh_state(ctx, kGroupToolListState);
    write32(ctx, group + kGroupList, kGroupListVtable);
    set_eh_state(ctx, kGroupListState);
    write32(ctx, group, kGroupVtable);
    set_eh_state(ctx, kIteratorState);
    return group;
}

void add_to_group(CpuContext& ctx, uint32_t group, uint32_t marker, uint32_t here) {
    uint32_t node = game_new(ctx, kGroupNodeSize, here);
    write32(ctx, ctx.ebp - kGroupNode, node);
    set_eh_state(ctx, kGroupNodeState);
    if (node == 0) fail("animated_node_collect_events: no memory for a marker group's node");
    slot_call(ctx, kNodeConstruct, node, here);
    write32(ctx, node + kNodePayload, marker);
    set_eh_state(ctx, kIteratorState);
    slot_call(ctx, kListAppend, group + kGroupList, here, {node});
}

// The markers of one cycle's window [lo, hi] in clip time, each time's markers one event; answers the events.
uint32_t collect_window(CpuContext& ctx, uint32_t node, uint32_t clip, uint32_t request, uint32_t out, double lo,
                        double hi, double shift, uint32_t here) {
    uint32_t iterator = ctx.ebp - kIterator, count = 0;
    slot_call(ctx, kIterConstruct, iterator, here, {clip + kClipMarkers});
    set_eh_state(ctx, kIteratorBuildState);
    set_eh_state(ctx, kIteratorState);
    auto at_end = [&] { return slot_call(ctx, kIterAtEnd, iterator, here) != 0; };
    auto current = [&] { return read32(ctx, iterator + kIterCurrent) + kNodePayload; };
    while (!at_end()) {
        double tm = marker_time(ctx, current(), here);
        float zero = read_f32(ctx, kZero);
        // While time is the game's zero, markers at the window's start are reported at the start of playback.
        if ((tm <= lo && read_f32(ctx, node + kTime) != zero) || tm > hi) {
            slot_call(ctx, kIterNext, iterator, here);
            continue;
        }
        uint32_t group = new_group(ctx, here);
        while (!at_end() && marker_time(ctx, current(), here) == tm) {
            add_to_group(ctx, group, current(), here);
            slot_call(ctx, kIterNext, iterator, here);
        }
        double offset = ((tm - lo) + shift) / double(read_f32(ctx, node + kSpeed));
        uint32_t record = ctx.ebp - kMarkerRecord;
        make_record(ctx, record, request, offset, here);
        set_eh_state(ctx, kMarkerRecordState);
        append_event(ctx, out, record, kMarkerNodeState, kMarkerNodeRecordState, kMarkerRecordState, here);
        call_thiscall_at(ctx, kEventSetPayload, read32(ctx, out + 4) + kNodePayload, here, {group});
        ++count;
        set_eh_state(ctx, kIteratorState);
        call(ctx, kMarkerRecordDestruct, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, kEndWalk, here);
    return count;
}

// The Node implementation of the operation (it answers 0); esp is put back where the three arguments end,
// whatever number of words the callee takes.
uint32_t node_collect(CpuContext& ctx, uint32_t node, uint32_t dt, uint32_t request, uint32_t out, uint32_t here) {
    uint32_t before = ctx.esp;
    push32(ctx, out);
    push32(ctx, request);
    push32(ctx, dt);
    ctx.ecx = node + kNodeCollectThis;
    call(ctx, kNodeCollectEvents, here);
    ctx.esp = before;
    return ctx.eax;
}

uint32_t end_event(CpuContext& ctx, uint32_t node, float dt, uint32_t request, uint32_t out, uint32_t here) {
    double to_end = total_length_of(ctx, node, here) - double(read_f32(ctx, node + kTime));
    float speed = read_f32(ctx, node + kSpeed);
    if (speed != read_f32(ctx, kZero)) to_end /= double(speed);
    if (double(dt) < to_end) return node_collect(ctx, node, std::bit_cast<uint32_t>(dt), request, out, here);
    uint32_t record = ctx.ebp - kEndRecord;
    make_record(ctx, record, request, to_end, here);
    set_eh_state(ctx, kEndRecordState);
    append_event(ctx, out, record, kEndNodeState, kEndNodeRecordState, kEndRecordState, here);
    set_eh_state(ctx, kNoState);
    call(ctx, kEndRecordDestruct, here);
    return 1;
}

uint32_t marker_events(CpuContext& ctx, uint32_t node, float dt, uint32_t request, uint32_t out, uint32_t here) {
    uint32_t clip = read32(ctx, node + kClip);
    if (clip == 0 || slot_call(ctx, kListIsEmpty, clip + kClipMarkers, here) != 0) return 0;
    uint32_t count = 0;
    double len = cycle_length_of(ctx, node, here);
    double t0 = read_f32(ctx, node + kTime);
    double t1 = t0 + double(dt) * double(read_f32(ctx, node + kSpeed));
    double total = total_length_of(ctx, node, here);
    if (total < t1) t1 = total;
    uint32_t c = static_cast<uint32_t>(ftol(ctx, t0 / len, here));
    while (t1 / len > double(static_cast<float>(c))) {
        double shift = len * double(c);
        double w0 = t0 - shift, w1 = t1 - shift;
        if (w0 < double(read_f32(ctx, kZero))) w0 = 0.0;
        if (len < w1) w1 = len;
        bool forward = !(read32(ctx, node + kPingPong) != 0 && (c & 1) != 0);
        if (read_i32(ctx, node + kReverse) == 1) forward = !forward;
        double lo, hi;
        if (forward) {
            lo = double(read_f32(ctx, node + kRangeStart)) + w0;
            hi = double(read_f32(ctx, node + kRangeStart)) + w1;
        } else {
            lo = double(read_f32(ctx, node + kRangeEnd)) - w1;
            hi = double(read_f32(ctx, node + kRangeEnd)) - w0;
        }
        count += collect_window(ctx, node, clip, request, out, lo, hi, shift, here);
        ++c;
    }
    return count;
}

}  // namespace

// int collect_events (float dt, EventRequest* request, ToolList* out), this = node + 0x90: 0 while playback is
// off or finished; for an end request 1 with the end event when the step reaches the end; for a marker request
// the number of marker events; other requests go to the Node implementation. Without a clip there are no
// markers: 0.
GUEST_FUNCTION(0x4a1220, animated_node_collect_events) {
    uint32_t node = ctx.ecx - kCollectThis;
    float dt = arg_f32(ctx, 0);
    uint32_t request = arg(ctx, 1), out = arg(ctx, 2);
    open_frame(ctx, kHandler, kLocals);
    uint32_t result = 0;
    if (call_virtual(ctx, node, kMayPlaySlot, here) != 0 && read32(ctx, node + kPlaying) != 0 &&
        call_virtual(ctx, node + kPlaybackControl, kIsFinishedSlot, here) == 0) {
        uint32_t kind = read32(ctx, request);
        if (kind == kEndOfPlayback) result = end_event(ctx, node, dt, request, out, here);
        else if (kind == kMarkers) result = marker_events(ctx, node, dt, request, out, here);
        else result = node_collect(ctx, node, std::bit_cast<uint32_t>(dt), request, out, here);
    }
    close_frame(ctx);
    return_stdcall(ctx, 3, result);
}
// The vtordisp entry: this less its displacement word, then the body.
GUEST_FUNCTION(0x494a20, animated_node_collect_events_thunk) {
    ctx.ecx -= read32(ctx, ctx.ecx - 4);
    call_indirect(ctx, 0x4a1220);
}

FRAMEWORK_HANDLER(0x4a1aa7, animated_node_collect_events_handler, 0x4bcb80)
FRAMEWORK_UNWIND_SAVED(0x4a139c, animated_node_collect_events_unwind_end_copy, kOutNode, kNodePayload,
                       kEventDestruct)
FRAMEWORK_UNWIND_DELETE(0x4a13e2, animated_node_collect_events_unwind_end_node, kOutNode)
FRAMEWORK_UNWIND_DELETE(0x4a19dd, animated_node_collect_events_unwind_marker_node, kOutNode)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a1676, animated_node_collect_events_unwind_iterator, kIterator, kIterDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a175a, animated_node_collect_events_unwind_group_tool_list, kGroup, kGroupList,
                            kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a1791, animated_node_collect_events_unwind_group_list, kGroup, kGroupList,
                       kGroupListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a17a0, animated_node_collect_events_unwind_group_base, kGroup, 0, kGroupBaseReset)
FRAMEWORK_UNWIND_DELETE(0x4a18a1, animated_node_collect_events_unwind_group_node, kGroupNode)
FRAMEWORK_UNWIND_SAVED(0x4a1997, animated_node_collect_events_unwind_marker_copy, kOutNode, kNodePayload,
                       kEventDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a1a7f, animated_node_collect_events_unwind_marker_record, kMarkerRecord, kEventDestruct)
FRAMEWORK_UNWIND_DELETE(0x4a1a88, animated_node_collect_events_unwind_group, kGroup)
FRAMEWORK_UNWIND_LOCAL(0x4a1a95, animated_node_collect_events_end_walk, kIterator, kMarkerIteratorDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a1a9e, animated_node_collect_events_unwind_end_record, kEndRecord, kEventDestruct)

}  // namespace sporewake::animation
