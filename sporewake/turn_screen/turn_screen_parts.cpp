// Shared helpers of the turn screen's translations.
#include "sporewake/turn_screen/turn_screen_parts.h"

#include "sporewake/action/action_module.h"

namespace sporewake::turn {

using namespace recomp;

void format_cut(CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t size, uint32_t format,
                std::initializer_list<uint32_t> values) {
    action::format_into(ctx, return_to, buffer, size, format, values);
}

void draw_text(CpuContext& ctx, uint32_t return_to, uint32_t font, uint32_t text, uint32_t x, uint32_t y,
               uint32_t colour, uint32_t shadow, uint32_t align) {
    call_game(ctx, kBitmapFontDrawText, return_to, {font, text, x, y, 0, colour, shadow, 0, 0, align});
}

void evaluate_sides(CpuContext& ctx, uint32_t return_to) {
    // The count is asked again before each side, so a change made by the calls in the body is
    // heeded, and a count of 0 evaluates nothing.
    for (uint32_t side = 0; side < call_game(ctx, kProgressCountA, return_to); ++side) {
        uint32_t standing = call_game(ctx, kMisboxEntryUpdate, return_to, {side});
        // Stored before the next side is evaluated, so side 1 is judged with side 0's new state
        // already in place.
        call_game(ctx, kProgressOpL, return_to, {side, standing});
    }
}

}  // namespace sporewake::turn
