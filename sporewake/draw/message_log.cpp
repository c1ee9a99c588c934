// The message log: five lines of 90 bytes, the newest first, and a status line that is never drawn. Messages are
// formatted the Windows way and cut to the 89 characters a line holds.
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

constexpr uint32_t kLogWord = 0x511f60, kLine0 = 0x511f64, kStatusLine = 0x512126, kLineSize = 90, kLines = 5;
constexpr uint32_t kEmptyText = 0x4fa524;
constexpr uint32_t kLstrcpyASlot = 0x525574, kLstrlenASlot = 0x52558c, kWvsprintfASlot = 0x5257c4;
// The formatting buffer. The game's holds 256 bytes; this one holds what wvsprintfA can write (1024 bytes
// including the NUL) behind the start text, so no message overruns it.
constexpr uint32_t kFormatBufferSize = 2048;

constexpr uint32_t line(uint32_t k) { return kLine0 + kLineSize * k; }

// Steps 1 and 2 of msglog_add and msglog_set_status: the message formatted into `buffer`.
void format_message(CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t format, uint32_t values) {
    call_import(ctx, kLstrcpyASlot, return_to, {buffer, kEmptyText});
    uint32_t start = buffer + call_import(ctx, kLstrlenASlot, return_to, {buffer});
    call_import(ctx, kWvsprintfASlot, return_to, {start, format, values});
}

}  // namespace

// void __cdecl msglog_clear(void)
GUEST_FUNCTION(0x45f3b0, msglog_clear) {
    for (uint32_t k = 0; k < kLines; ++k) copy_text_cut(ctx, line(k), kEmptyText, kLineSize);
    copy_text_cut(ctx, kStatusLine, kEmptyText, kLineSize);
    write32(ctx, kLogWord, 0);
    return_cdecl_void(ctx);
}

// void __cdecl msglog_add(const char* format, ...): the message becomes line 0, the oldest line drops out.
GUEST_FUNCTION(0x45f420, msglog_add) {
    uint32_t format = arg(ctx, 0), values = ctx.esp + 8;
    {
        GuestLocals buffer(ctx, kFormatBufferSize);
        format_message(ctx, here, buffer.at, format, values);
        for (uint32_t k = kLines - 1; k > 0; --k) copy_text_cut(ctx, line(k), line(k - 1), kLineSize);
        copy_text_cut(ctx, line(0), buffer.at, kLineSize);
    }
    return_cdecl_void(ctx);
}

// void __cdecl msglog_set_status(const char* format, ...): only the status line changes.
GUEST_FUNCTION(0x45f4c0, msglog_set_status) {
    uint32_t format = arg(ctx, 0), values = ctx.esp + 8;
    {
        GuestLocals buffer(ctx, kFormatBufferSize);
        format_message(ctx, here, buffer.at, format, values);
        copy_text_cut(ctx, kStatusLine, buffer.at, kLineSize);
    }
    return_cdecl_void(ctx);
}

// void __cdecl msglog_draw_lines(int font, int x, int y, c6, c7, c8, c9, align): the oldest line at y + 10, the
// newest at y + 50, cut by whatever ClipRect holds.
GUEST_FUNCTION(0x45f530, msglog_draw_lines) {
    uint32_t font = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2), c6 = arg(ctx, 3), c7 = arg(ctx, 4),
             c8 = arg(ctx, 5), c9 = arg(ctx, 6), align = arg(ctx, 7);
    for (uint32_t k = kLines; k-- > 0;)
        call_cdecl_at(ctx, kBitmapFontDrawText, here, {font, line(k), x, y + 10 * (5 - k), 0, c6, c7, c8, c9, align});
    return_cdecl_void(ctx);
}

}  // namespace sporewake::draw
