// The page screen's small accessors: draw callback, surface, buffer and pitch, colour table, fonts and sounds.
#include "cpu/registration.h"
#include "sporewake/pages/page_state.h"

namespace sporewake::text {

using namespace recomp;

// u32 __cdecl panel_set_draw_callback(u32 function)
GUEST_FUNCTION(0x43e5d0, panel_set_draw_callback) {
    write32(ctx, kPageDrawCallback, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}

// u32 __cdecl page_set_surface(u32 address)
GUEST_FUNCTION(0x43e670, page_set_surface) {
    write32(ctx, kPageSurface, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}

// int __cdecl page_screen_pitch(void)
GUEST_FUNCTION(0x43c690, page_screen_pitch) { return_cdecl(ctx, page_buffer_pitch(ctx)); }

// void* __cdecl page_screen_buffer(void)
GUEST_FUNCTION(0x43c6a0, page_screen_buffer) { return_cdecl(ctx, page_buffer(ctx)); }

// void __cdecl panel_set_colour(void): the page picture's colour table for the sprites drawn next.
GUEST_FUNCTION(0x43c630, panel_set_colour) {
    write32(ctx, kBlitColourTable, tracked_block(ctx, read32(ctx, kPageColoursHandle)));
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl page_font_get(int i): fonts 0 to 4, -1 otherwise.
GUEST_FUNCTION(0x43e650, page_font_get) {
    uint32_t i = arg(ctx, 0);
    return_cdecl(ctx, i <= 4 ? read32(ctx, kPageFonts + 4 * i) : 0xFFFFFFFFu);
}

// int __cdecl page_sound_play(int which): sample 0 or 1; any other value plays nothing.
GUEST_FUNCTION(0x43e5e0, page_sound_play) {
    uint32_t which = arg(ctx, 0);
    if (which > 1) return return_cdecl(ctx, 1);
    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {read32(ctx, kPageSamples + 4 * which), 0}) == 0) {
        page_report(ctx, here, which == 0 ? 3216 : 3225);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
