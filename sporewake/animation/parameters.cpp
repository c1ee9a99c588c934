// The generic operations of the six track parameter nodes: binding a track, its duration, the key search that
// moves the two cursors around the node's time, and the interpolation parameter between them. One
// implementation over the key stride of each family; the position family's evaluation follows.
#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

struct ParameterFamily {
    uint32_t duration, bind, find_keys, param_t, stride;
    uint32_t bind_unwind_copy, bind_unwind_source, bind_handler, bind_info;
};
constexpr ParameterFamily kParameterFamilies[6] = {
    {0x4a7a53, 0x4a7aa2, 0x4a7b86, 0x4a7c94, 0x0c, 0x4a7b59, 0x4a7b62, 0x4a7b6b, 0x4bda00},
    {0x4a8873, 0x4a88cb, 0x4a89af, 0x4a8abd, 0x14, 0x4a8982, 0x4a898b, 0x4a8994, 0x4bdb48},
    {0x4a97a4, 0x4a97f3, 0x4a98d7, 0x4a99e5, 0x18, 0x4a98aa, 0x4a98b3, 0x4a98bc, 0x4bdc90},
    {0x4aa6e0, 0x4aa738, 0x4aa81c, 0x4aa92a, 0x14, 0x4aa7ef, 0x4aa7f8, 0x4aa801, 0x4bddd8},
    {0x4ab617, 0x4ab671, 0x4ab755, 0x4ab863, 0x2c, 0x4ab728, 0x4ab731, 0x4ab73a, 0x4bdf20},
    {0x4ac77c, 0x4ac7d3, 0x4ac8b7, 0x4ac9c5, 0x38, 0x4ac88a, 0x4ac893, 0x4ac89c, 0x4be068},
};

// Parameter node fields.
constexpr uint32_t kSource = 0x34, kCursorA = 0x44, kCursorB = 0x48, kChannelPart = 0x60;
constexpr uint32_t kBindSourceRef = 0x49ae07;
constexpr uint32_t kTimeSourceType = 0x4c27e8, kAnimatedNodeType = 0x4f74a0, kPlaybackControl = 0x50;
constexpr unsigned kTimeSource = 3, kKeysSlot = 5, kKeyTimeSlot = 5, kClipTime = 7;
constexpr uint32_t kZeroElapsed = 0x4b38f0, kSpanThreshold = 0x4b38e0, kNearThreshold = 0x4b38f4;
// The bind's frame: the copy under construction at [ebp-0x14].
constexpr uint32_t kCopyUnderConstruction = 0x14;

double key_time(CpuContext& ctx, uint32_t key, uint32_t here) {
    call_virtual(ctx, key, kKeyTimeSlot, here);
    return fpu_pop(ctx);
}

// The node's time: slot 3 of the node, as the AnimatedNode whose PlaybackControl slot 7 gives the clip time.
// False when the node has no animated node to ask.
bool node_time(CpuContext& ctx, uint32_t node, float& now, uint32_t here) {
    uint32_t source = call_virtual(ctx, node, kTimeSource, here);
    uint32_t animated = dynamic_cast_to(ctx, source, kTimeSourceType, kAnimatedNodeType, here);
    if (animated == 0) return false;
    call_virtual(ctx, animated + kPlaybackControl, kClipTime, here);
    now = static_cast<float>(fpu_pop(ctx));
    return true;
}

// The first and last key of the bound track; false for an unbound node or a track without keys.
bool key_range(const CpuContext& ctx, uint32_t node, uint32_t stride, uint32_t& first, uint32_t& last) {
    uint32_t track = read32(ctx, node + kSource);
    if (track == 0) return false;
    uint32_t count = read32(ctx, track + kTrackKeyCount);
    first = read32(ctx, track + kTrackKeys);
    if (count == 0 || first == 0) return false;
    last = first + (count - 1) * stride;
    return true;
}

void bind(CpuContext& ctx, const ParameterFamily& f, uint32_t here) {
    uint32_t node = ctx.ecx, value = arg(ctx, 1);
    open_frame(ctx, f.bind_handler, 8);
    uint32_t source = ctx.ebp + 8;
    push32(ctx, value);
    push32(ctx, 0);
    uint32_t copy = ctx.esp;
    write32(ctx, ctx.ebp - kCopyUnderConstruction, copy);
    set_eh_state(ctx, 1);
    call_thiscall_at(ctx, kCountedRefCopy, copy, here, {source});
    set_eh_state(ctx, 0);
    ctx.ecx = node;
    call(ctx, kBindSourceRef, here);
    uint32_t track = read32(ctx, node + kSource);
    uint32_t first = track != 0 ? call_virtual(ctx, track, kKeysSlot, here) : 0;
    write32(ctx, node + kCursorB, first);
    write32(ctx, node + kCursorA, first);
    set_eh_state(ctx, kNoState);
    call(ctx, f.bind_unwind_source, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, 1);
}

// The last key's time; 0 for an unbound node or a track without keys.
void duration(CpuContext& ctx, const ParameterFamily& f, uint32_t here) {
    uint32_t first = 0, last = 0;
    if (key_range(ctx, ctx.ecx, f.stride, first, last)) {
        call_virtual(ctx, last, kKeyTimeSlot, here);
    } else {
        fpu_push(ctx, 0.0);
    }
    return_stdcall_void(ctx, 0);
}

// The cursors walked to bracket the node's time, and kept on the track's keys: a time before the first key
// leaves A on the first key, one after the last leaves B on the last.
void find_keys(CpuContext& ctx, const ParameterFamily& f, uint32_t here) {
    uint32_t node = ctx.ecx - kChannelPart;
    uint32_t first = 0, last = 0;
    float now = 0;
    uint32_t a = read32(ctx, node + kCursorA), b = read32(ctx, node + kCursorB);
    if (key_range(ctx, node, f.stride, first, last) && a != 0 && b != 0 && node_time(ctx, node, now, here)) {
        if (key_time(ctx, a, here) > now) {
            while (!(key_time(ctx, a, here) <= now) && a != first) a -= f.stride;
            b = a != last ? a + f.stride : a;
        } else if (key_time(ctx, b, here) < now) {
            while (!(key_time(ctx, b, here) >= now) && b != last) b += f.stride;
            a = b != first ? b - f.stride : b;
        }
        write32(ctx, node + kCursorA, a);
        write32(ctx, node + kCursorB, b);
    }
    return_stdcall_void(ctx, 1);
}

// (now - time(A)) / (time(B) - time(A)) unrounded; the game's zero when the elapsed time equals it, as the x87
// compares them (an unordered comparison counts as equal).
void param_t(CpuContext& ctx, uint32_t here) {
    uint32_t node = ctx.ecx;
    uint32_t a = read32(ctx, node + kCursorA), b = read32(ctx, node + kCursorB);
    float tb = static_cast<float>(key_time(ctx, b, here));
    float span = static_cast<float>(tb - key_time(ctx, a, here));
    float now = 0;
    node_time(ctx, node, now, here);
    float elapsed = static_cast<float>(now - key_time(ctx, a, here));
    float zero = read_f32(ctx, kZeroElapsed);
    bool equal = !(elapsed < zero) && !(elapsed > zero);
    fpu_push(ctx, equal ? double(zero) : double(elapsed) / double(span));
    return_stdcall_void(ctx, 0);
}

}  // namespace

#define PARAMETER_FAMILY(i, prefix)                                                                             \
    GUEST_FUNCTION(kParameterFamilies[i].duration, prefix##_duration) {                                        \
        duration(ctx, kParameterFamilies[i], here);                                                            \
    }                                                                                                          \
    GUEST_FUNCTION(kParameterFamilies[i].bind, prefix##_bind) { bind(ctx, kParameterFamilies[i], here); }      \
    FRAMEWORK_HANDLER(kParameterFamilies[i].bind_handler, prefix##_bind_handler, kParameterFamilies[i].bind_info) \
    FRAMEWORK_UNWIND_SAVED(kParameterFamilies[i].bind_unwind_copy, prefix##_bind_unwind_copy,                  \
                           kCopyUnderConstruction, 0, kCountedRefRelease)                                      \
    GUEST_FUNCTION(kParameterFamilies[i].bind_unwind_source, prefix##_bind_unwind_source) {                    \
        ctx.ecx = ctx.ebp + 8;                                                                                 \
        call_indirect(ctx, kCountedRefRelease);                                                                \
    }                                                                                                          \
    GUEST_FUNCTION(kParameterFamilies[i].find_keys, prefix##_find_keys) {                                      \
        find_keys(ctx, kParameterFamilies[i], here);                                                           \
    }                                                                                                          \
    GUEST_FUNCTION(kParameterFamilies[i].param_t, prefix##_param_t) { param_t(ctx, here); }

PARAMETER_FAMILY(0, scalar_parameter)
PARAMETER_FAMILY(1, position_parameter)
PARAMETER_FAMILY(2, rotation_parameter)
PARAMETER_FAMILY(3, spline_scalar_parameter)
PARAMETER_FAMILY(4, spline_position_parameter)
PARAMETER_FAMILY(5, spline_rotation_parameter)

// void evaluate (float* out, _, _), this = a node bound to a PositionTrack: the cursors' vectors blended by the
// parameter, or the nearer key's vector when the keys are not far enough apart. An unbound node, or one bound to
// a track without keys, leaves the buffer unwritten.
GUEST_FUNCTION(0x4a8b72, position_parameter_evaluate) {
    uint32_t node = ctx.ecx, out = arg(ctx, 0);
    uint32_t a = read32(ctx, node + kCursorA), b = read32(ctx, node + kCursorB);
    if (read32(ctx, node + kSource) != 0 && a != 0 && b != 0) {
        call_thiscall_at(ctx, 0x4a8abd, node, here);
        float u = static_cast<float>(fpu_pop(ctx));
        float tb = static_cast<float>(key_time(ctx, b, here));
        double span = double(tb) - key_time(ctx, a, here);
        if (span > double(read_f32(ctx, kSpanThreshold))) {
            float v[3];
            for (int c = 2; c >= 0; --c) {
                double from = read_f32(ctx, a + 8 + 4 * uint32_t(c)), to = read_f32(ctx, b + 8 + 4 * uint32_t(c));
                v[c] = static_cast<float>((to - from) * double(u) + from);
            }
            for (uint32_t c = 0; c < 3; ++c) write_f32(ctx, out + 4 * c, v[c]);
        } else {
            uint32_t key = !(u > read_f32(ctx, kNearThreshold)) ? a : b;
            for (uint32_t c = 0; c < 3; ++c) write32(ctx, out + 4 * c, read32(ctx, key + 8 + 4 * c));
        }
    }
    return_stdcall_void(ctx, 3);
}

}  // namespace sporewake::animation
