// The framework's value encoding on a Stream: raw little-endian u16, u32 and f32, and texts as a u32 byte
// count followed by the bytes. Every byte goes through the stream's slot 2 (write) or slot 3 (read).
#include <cstring>

#include "cpu/registration.h"
#include "cpu/x87.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr unsigned kWriteSlot = 2, kReadSlot = 3;
constexpr uint32_t kReadU32 = 0x4af7ec, kWriteU32 = 0x4af8e3;
constexpr uint32_t kFailedFloat = 0x4b3c98;  // the value a failed f32 read yields (game data)

// The longest text a stream may announce. The guest allocates count + 1 bytes unchecked; a count from damaged
// archive bytes must neither wrap nor exhaust the guest heap, and no text of the framework comes near this.
constexpr uint32_t kLongestText = 0x01000000;

// Reads count bytes into a local on the guest stack; answers the stream's result and the local's value.
uint32_t read_into_local(CpuContext& ctx, uint32_t stream, uint32_t count, uint32_t& value, uint32_t here) {
    push32(ctx, 0);
    uint32_t local = ctx.esp;
    uint32_t r = call_virtual(ctx, stream, kReadSlot, here, {local, count});
    value = read32(ctx, local);
    ctx.esp += 4;
    return r;
}

}  // namespace

// u16 __cdecl stream_read_u16(Stream*): the low half of eax is the value or 0; the high half is the read's.
GUEST_FUNCTION(0x4af7c8, stream_read_u16) {
    uint32_t value = 0;
    uint32_t r = read_into_local(ctx, arg(ctx, 0), 2, value, here);
    return_cdecl(ctx, (r & 0xFFFF0000u) | (r != 0 ? value & 0xFFFF : 0));
}

GUEST_FUNCTION(0x4af7ec, stream_read_u32) {
    uint32_t value = 0;
    uint32_t r = read_into_local(ctx, arg(ctx, 0), 4, value, here);
    return_cdecl(ctx, r != 0 ? value : 0);
}

// float __cdecl stream_read_f32(Stream*): the value on the x87 stack.
GUEST_FUNCTION(0x4af810, stream_read_f32) {
    uint32_t value = 0;
    uint32_t r = read_into_local(ctx, arg(ctx, 0), 4, value, here);
    float f;
    if (r != 0) {
        std::memcpy(&f, &value, 4);
    } else {
        f = read_f32(ctx, kFailedFloat);
    }
    return_cdecl_float(ctx, f);
}

// ToolString* __cdecl stream_read_string(ToolString* result, Stream*)
GUEST_FUNCTION(0x4af837, stream_read_string) {
    uint32_t result = arg(ctx, 0), stream = arg(ctx, 1);
    uint32_t n = call_cdecl_at(ctx, kReadU32, here, {stream});
    uint32_t buffer = n < kLongestText ? game_new(ctx, n + 1, here) : 0;
    bool read = false;
    if (buffer != 0) {
        write8(ctx, buffer + n, read8(ctx, import_target(ctx, kStringEos)));
        read = call_virtual(ctx, stream, kReadSlot, here, {buffer, n}) != 0;
    }
    if (read) {
        slot_call(ctx, kStringConstruct, result, here, {buffer, 0});  // the string takes the buffer over
    } else {
        if (buffer != 0) game_delete(ctx, buffer, here);
        slot_call(ctx, kStringConstructEmpty, result, here);
    }
    return_cdecl(ctx, result);
}

// The writers hand the stream the address of their own value argument.
GUEST_FUNCTION(0x4af8d2, stream_write_u16) {
    uint32_t stream = arg(ctx, 0), value_at = ctx.esp + 8;
    return_cdecl(ctx, call_virtual(ctx, stream, kWriteSlot, here, {value_at, 2}));
}

GUEST_FUNCTION(0x4af8e3, stream_write_u32) {
    uint32_t stream = arg(ctx, 0), value_at = ctx.esp + 8;
    return_cdecl(ctx, call_virtual(ctx, stream, kWriteSlot, here, {value_at, 4}));
}

GUEST_FUNCTION(0x4af8f4, stream_write_string) {
    uint32_t stream = arg(ctx, 0), text = arg(ctx, 1);
    uint32_t n = slot_call(ctx, kStringLength, text, here);
    call_cdecl_at(ctx, kWriteU32, here, {stream, n});
    uint32_t bytes = slot_call(ctx, kStringCStr, text, here);
    return_cdecl(ctx, call_virtual(ctx, stream, kWriteSlot, here, {bytes, n}));
}

}  // namespace sporewake
