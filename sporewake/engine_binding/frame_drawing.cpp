// The executable's frame of the 3D view: the viewport of each frame, the drawing of what the scene builders
// queued, the effects' sprites handed to the engine, and the state words around them (frame_flag while a scene
// is being queued, the projection divisor).
#include "cpu/registration.h"
#include "cpu/x87.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "sporewake/engine_binding/engine_guard.h"

namespace sporewake {

using namespace recomp;

namespace {

enum : uint32_t {
    kRendSetViewport = 3,
    kRendBeginFrame = 5,
    kRendEndFrame = 6,
    kRendSortAndDrawList = 10,
    kRendDrawList = 11,
    kRendFlushDeferredQueue = 46,
    kRendFlushDeferredQueue2 = 47,
    kRendSetDepthMappingParams = 62,
    kRendQueueSpriteAdditive = 63,
};

// Neighbours: the display's lock of its surface (path 3 draws through the 3dfx engine) and the effects' sprites.
constexpr uint32_t kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880, kEffectsDraw = 0x41e490;
constexpr uint32_t kDisplayPath = 0x512a78, kDisplayLocked = 0x512aa4, kEngineDisplayPath = 3;

// The executable's f64 constants: the projection factor of a derived distance and the texture-coordinate inset
// of the sprites' far edges.
constexpr uint32_t kProjectionFactor = 0x4b1010, kSpriteInset = 0x4b1018;

// The C runtime's _ftol: pops ST(0) and answers it truncated toward zero.
constexpr uint32_t kFtolSlot = 0x5256d0;

// The guards' scope tables and filter texts.
constexpr uint32_t kDrawFrameScope = 0x4b1050, kDrawFrameGuardText = 0x4bfc84;
constexpr uint32_t kQueueSpriteScope = 0x4b1140, kQueueSpriteGuardText = 0x4bfe3c;

// The one sprite record handed to the engine, and its fields.
constexpr uint32_t kSpriteRecord = 0x4f84f8;
constexpr uint32_t kSpritePosition = 0x00, kSpriteHalfWidth = 0x0c, kSpriteHalfHeight = 0x10, kSpriteS0 = 0x14,
                   kSpriteT0 = 0x18, kSpriteS1 = 0x1c, kSpriteT1 = 0x20, kSpriteTexture = 0x24;
constexpr uint32_t kSpriteSizeUnit = 160, kSpriteTexelsPerCell = 32;

// The defaults of the depth-mapping parameters given as negative.
constexpr int32_t kDepthMappingDefaults[3] = {240, 480, 720};

// The span pool handle's check and the reports of memory_block_pointer.
constexpr int32_t kMaxTrackedHandle = 100;
constexpr uint32_t kTrackedEntries = 0x50de50, kTrackedEntrySize = 74;
constexpr uint32_t kBadHandleLine = 1108, kBadHandleText = 0x4bfcb0, kFreeEntryLine = 1114, kFreeEntryText = 0x4bfcc4;

// The handler block of a guard: the saved stack pointer back, the frame closed, out through the routine's exit
// with eax as it is.
void leave_guard(CpuContext& ctx) {
    resume_after_guard(ctx);
    close_guard_frame(ctx);
    return_cdecl_void(ctx);
}

}  // namespace

// int engine_draw_frame(int unused): draws list 2 sorted, list 1, the effects' sprites and the deferred queues
// between the engine's frame bracket; the 3dfx display's surface is released meanwhile.
GUEST_FUNCTION(0x4032c0, engine_draw_frame) {
    SehGuard guard(ctx, kDrawFrameScope, 4);
    const uint32_t unlocked = guard.local(0);
    write32(ctx, unlocked, 0);
    if (read32(ctx, kDisplayPath) == kEngineDisplayPath && read32(ctx, kDisplayLocked) != 0) {
        call_cdecl_at(ctx, kDisplayEnd, here);
        write32(ctx, unlocked, 1);
    }
    call_entry(ctx, kRendBeginFrame, here);
    guard.enter_try();
    call_entry(ctx, kRendSortAndDrawList, here);
    call_entry(ctx, kRendDrawList, here);
    call_cdecl_at(ctx, kEffectsDraw, here);
    call_entry(ctx, kRendFlushDeferredQueue, here);
    call_entry(ctx, kRendFlushDeferredQueue2, here);
    call_entry(ctx, kRendEndFrame, here);
    write32(ctx, kFrameFlag, 0);
    if (read32(ctx, unlocked) != 0) call_cdecl_at(ctx, kDisplayBegin, here);
    guard.leave_try();
    guard.close();
    return_cdecl(ctx, 1);
}
GUEST_FUNCTION(0x403398, engine_draw_frame_filter) { guard_filter(ctx, kDrawFrameGuardText, here); }
GUEST_FUNCTION(0x4033ab, engine_draw_frame_handler) { leave_guard(ctx); }

// void* memory_block_pointer(void): the block of the span pool's tracked allocation, or 0 with a report.
GUEST_FUNCTION(0x4033d0, memory_block_pointer) {
    const int32_t handle = static_cast<int32_t>(read32(ctx, kSpanPoolHandle));
    if (handle < 0 || handle > kMaxTrackedHandle) {
        debug_report(ctx, here, kBadHandleLine, kBadHandleText);
        return return_cdecl(ctx, 0);
    }
    if (read32(ctx, kTrackedEntries + kTrackedEntrySize * static_cast<uint32_t>(handle)) == 0) {
        debug_report(ctx, here, kFreeEntryLine, kFreeEntryText);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, read32(ctx, tracked_block(static_cast<uint32_t>(handle))));
}

GUEST_FUNCTION(0x403440, engine_flag_on) {
    write32(ctx, kFrameFlag, 1);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x403450, engine_flag_off) {
    write32(ctx, kFrameFlag, 0);
    return_cdecl_void(ctx);
}

// int engine_set_frame_viewport(surface, pitch, x, y, width, height, distance): the distance is width divided by
// the projection divisor when one is set, else the one given, else width times the projection factor.
GUEST_FUNCTION(0x403460, engine_set_frame_viewport) {
    const uint32_t surface = arg(ctx, 0), pitch = arg(ctx, 1), x = arg(ctx, 2), y = arg(ctx, 3), width = arg(ctx, 4),
                   height = arg(ctx, 5);
    uint32_t distance = arg(ctx, 6);
    const uint32_t divisor = read32(ctx, kProjectionDivisor);
    if (divisor != 0) {
        distance = width / divisor;
    } else if (distance == 0) {
        fpu_push(ctx, static_cast<double>(width) * read_f64(ctx, kProjectionFactor));
        call(ctx, import_target(ctx, kFtolSlot), here);
        distance = ctx.eax;
    }
    const uint32_t pool = read32(ctx, tracked_block(read32(ctx, kSpanPoolHandle)));
    call_entry(ctx, kRendSetViewport, here, {x, y, width, height, distance, pitch, surface, pool});
    return_cdecl(ctx, 1);
}

// unsigned engine_set_projection_divisor(unsigned divisor)
GUEST_FUNCTION(0x4034e0, engine_set_projection_divisor) {
    const uint32_t divisor = arg(ctx, 0);
    write32(ctx, kProjectionDivisor, divisor);
    return_cdecl(ctx, divisor);
}

// engine_set_depth_mapping(a, b, c): a negative parameter takes its default.
GUEST_FUNCTION(0x404060, engine_set_depth_mapping) {
    uint32_t params[3];
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t value = arg_i32(ctx, i);
        params[i] = static_cast<uint32_t>(value < 0 ? kDepthMappingDefaults[i] : value);
    }
    return_cdecl(ctx, call_entry(ctx, kRendSetDepthMappingParams, here, {params[0], params[1], params[2]}));
}

// engine_queue_effect_sprite(x, y, z, row, column, spare, size): one additive sprite of the sprite texture, cell
// (column, row), half size size x 160; only the low bytes of row, column and size count.
GUEST_FUNCTION(0x4040a0, engine_queue_effect_sprite) {
    const uint32_t position[3] = {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)};
    const uint32_t row = arg(ctx, 3) & 0xff, column = arg(ctx, 4) & 0xff, size = arg(ctx, 6) & 0xff;
    SehGuard guard(ctx, kQueueSpriteScope, 0);
    guard.enter_try();
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, kSpriteRecord + kSpritePosition + 4 * i, position[i]);
    write32(ctx, kSpriteRecord + kSpriteHalfWidth, size * kSpriteSizeUnit);
    write32(ctx, kSpriteRecord + kSpriteHalfHeight, size * kSpriteSizeUnit);
    const double inset = read_f64(ctx, kSpriteInset);
    const int32_t s = static_cast<int32_t>(column * kSpriteTexelsPerCell), t = static_cast<int32_t>(row * kSpriteTexelsPerCell);
    write_f32(ctx, kSpriteRecord + kSpriteS0, static_cast<float>(s));
    write_f32(ctx, kSpriteRecord + kSpriteT0, static_cast<float>(t));
    write_f32(ctx, kSpriteRecord + kSpriteS1, static_cast<float>(static_cast<double>(s) - inset));
    write_f32(ctx, kSpriteRecord + kSpriteT1, static_cast<float>(static_cast<double>(t) - inset));
    write32(ctx, kSpriteRecord + kSpriteTexture, read32(ctx, kSpriteTextureNumber));
    const uint32_t result = call_entry(ctx, kRendQueueSpriteAdditive, here, {kSpriteRecord});
    guard.leave_try();
    guard.close();
    return_cdecl(ctx, result);
}
GUEST_FUNCTION(0x40416a, engine_queue_effect_sprite_filter) { guard_filter(ctx, kQueueSpriteGuardText, here); }
GUEST_FUNCTION(0x40417d, engine_queue_effect_sprite_handler) { leave_guard(ctx); }

}  // namespace sporewake
