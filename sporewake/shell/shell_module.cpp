/*
 * Copies, joins and formats NUL-terminated texts inside guest memory. Each routine ends in
 * put_text, which carries the bytes through a host string; the routines differ in where the text
 * comes from and how its length is limited.
 */
#include "sporewake/shell/shell_module.h"

#include <string>

#include "host/mod/guest_string.h"

namespace sporewake {

using namespace recomp;

namespace {

// length bytes from src and a NUL at dst (the source is read whole first, so the two may overlap).
void put_text(CpuContext& ctx, uint32_t dst, uint32_t src, uint32_t length) {
    std::string bytes(length, '\0');
    copy_from_guest(ctx, bytes.data(), src, length);
    uint32_t written = copy_to_guest(ctx, dst, bytes.data(), length);
    // The NUL is written only after a full copy, so a short one leaves dst without a new
    // terminator.
    if (written == length) write8(ctx, dst + length, 0);
}

}  // namespace

uint32_t copy_text(CpuContext& ctx, uint32_t dst, uint32_t src) {
    uint32_t length = guest_strlen(ctx, src);
    put_text(ctx, dst, src, length);
    return length;
}

uint32_t copy_text_cut(CpuContext& ctx, uint32_t dst, uint32_t src, uint32_t size) {
    uint32_t length = guest_strlen(ctx, src);
    // With size 50, a 60-character text keeps 49 and its NUL lands at dst + 49, the last byte.
    if (length > size - 1) length = size - 1;
    put_text(ctx, dst, src, length);
    return length;
}

// No limit is checked here: dst needs room for both texts and one NUL.
void append_text(CpuContext& ctx, uint32_t dst, uint32_t src) { copy_text(ctx, dst + guest_strlen(ctx, dst), src); }

uint32_t format_text_cut(CpuContext& ctx, uint32_t return_to, uint32_t dst, uint32_t size, uint32_t format,
                         std::initializer_list<uint32_t> values) {
    constexpr uint32_t kWsprintfRoom = 1024;  // wsprintfA's largest output, its NUL included
    GuestLocals room(ctx, kWsprintfRoom);
    // The values go on the stack before room.at and format, so wsprintfA finds them as its
    // variable arguments.
    push_args(ctx, values);
    call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), return_to, {room.at, format});
    // Removes just the values pushed above, 12 bytes for three.
    ctx.esp += 4 * static_cast<uint32_t>(values.size());
    return copy_text_cut(ctx, dst, room.at, size);
}

}  // namespace sporewake
