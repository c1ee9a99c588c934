// The options panel: a strip of eight icons along the bottom of the screen, shown while the pointer is in its
// last 30 rows, with a help text above the icon under the pointer; mouse buttons on an icon step its setting.
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"
#include "sporewake/jump_tables.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

// The button messages' blocks, named by the game's table at 0x4606a4.
constexpr uint32_t kButtonTable = 0x4606a4, kBackwardHandler = 0x460549, kForwardHandler = 0x4605e6,
                   kPlainReturn = 0x46069d;
constexpr uint32_t WM_LBUTTONDOWN = 0x201, kButtonMessages = 6;

constexpr int32_t kStripTop = 450, kHitLeft = 10, kHitRight = 630, kColumnOrigin = 6, kColumnWidth = 35;
constexpr uint32_t kIconLeft = 10, kControls = 8;
constexpr uint8_t kCoverFrame = 26, kUnlistedStereoFrame = 6;
constexpr uint32_t kHelpTable = 3, kHelpTextSize = 128;
constexpr int32_t kHelpTextX = 12, kHelpBandTop = 433, kHelpBandRows = 15, kHelpTextY = 445;
constexpr uint32_t kHelpColour = 0xFFFF, kHelpShadow = 0x632C;
constexpr int32_t kMissionScreen = 3;

enum class Cover { never, no_sound, engine_display, mission_screen };

struct Control {
    uint32_t word;
    uint32_t routine;  // the step or toggle routine
    bool takes_step;
    Cover cover;
    struct Frame {
        int32_t value;
        uint8_t frame;
    } frames[4];
    uint32_t frame_count;
};

// The controls by column.
const Control kControlsByColumn[kControls] = {
    {kStereoSign, 0x460990, false, Cover::never, {{1, 6}, {-1, 7}}, 2},
    {kMusicVolume, 0x460a10, true, Cover::no_sound, {{0, 2}, {10000, 3}, {25000, 4}, {50000, 5}}, 4},
    {kEffectVolume, 0x460b10, true, Cover::no_sound, {{-10000, 8}, {-1024, 9}, {-512, 10}, {0, 11}}, 4},
    {kUnitVolume, 0x460c30, true, Cover::no_sound, {{-10000, 19}, {-1024, 20}, {-512, 21}, {0, 22}}, 4},
    {kDetailLevel, 0x460820, true, Cover::engine_display, {{1, 12}, {2, 13}, {3, 14}}, 3},
    {kRulesSwitch, 0x460740, false, Cover::never, {{1, 15}, {0, 16}}, 2},
    {kViewResolution, 0x460900, true, Cover::engine_display, {{1, 17}, {2, 18}}, 2},
    {kRulesLevel, 0x460780, true, Cover::mission_screen, {{0, 23}, {1, 24}, {2, 25}}, 3},
};
// The order in which the icons are drawn.
constexpr uint32_t kDrawOrder[kControls] = {0, 1, 2, 4, 5, 6, 3, 7};
// The help texts' numbers, by the help table's blocks.
constexpr uint32_t kHelpNumbers[kControls] = {50, 51, 52, 54, 55, 56, 57, 58};

int32_t mouse_y(CpuContext& ctx, uint32_t return_to) {
    return static_cast<int32_t>(call_cdecl_at(ctx, kMouseYFn, return_to));
}

bool covered(CpuContext& ctx, uint32_t return_to, Cover cover) {
    switch (cover) {
        case Cover::never: return false;
        case Cover::no_sound: return call_cdecl_at(ctx, kSoundEnabled, return_to) == 0;
        case Cover::engine_display: return call_cdecl_at(ctx, kDisplayMode, return_to) == kPath3dfx;
        case Cover::mission_screen: return current_mode(ctx) == kMissionScreen;
    }
    return false;
}

}  // namespace

// int __cdecl options_hit_test(void): the column under the pointer, or -1.
GUEST_FUNCTION(0x460700, options_hit_test) {
    int32_t y = mouse_y(ctx, here);
    int32_t x = static_cast<int32_t>(call_cdecl_at(ctx, kMouseXFn, here));
    if (y < kStripTop || x <= kHitLeft || x >= kHitRight) return return_cdecl(ctx, 0xFFFFFFFFu);
    return_cdecl(ctx, static_cast<uint32_t>((x - kColumnOrigin) / kColumnWidth));
}

// int __cdecl options_mouse(unsigned message, unsigned wparam, long lparam, int* out): *out = the code of the
// control a button stepped, else -1. Always 0.
GUEST_FUNCTION(0x460520, options_mouse) {
    uint32_t message = arg(ctx, 0) & 0xFFFF, out = arg(ctx, 3);
    write32(ctx, out, 0xFFFFFFFFu);
    uint32_t index = message - WM_LBUTTONDOWN;
    if (index >= kButtonMessages) return return_cdecl(ctx, 0);
    uint32_t handler = read32(ctx, kButtonTable + 4 * index);
    if (handler == kPlainReturn) return return_cdecl(ctx, 0);
    if (handler != kBackwardHandler && handler != kForwardHandler)
        fail("the options panel's button table at 0x4606a4 names an unknown block");
    bool backward = handler == kBackwardHandler;
    if (mouse_y(ctx, here) < kStripTop) return return_cdecl(ctx, 0);
    uint32_t column = call_cdecl_at(ctx, kOptionsHitTest, here);
    if (column >= kControls) return return_cdecl(ctx, 0);
    OptionsControlBlock block = jump_block(ctx, backward ? kOptionsBackwardTable : kOptionsForwardTable, column);
    uint32_t code = static_cast<uint32_t>(block);
    const Control& control = kControlsByColumn[code];
    if (control.takes_step) call_cdecl_at(ctx, control.routine, here, {backward ? 1u : 0u});
    else call_cdecl_at(ctx, control.routine, here);
    write32(ctx, out, code);
    return_cdecl(ctx, 0);
}

// void __cdecl options_draw_b(void* pixels, int pitch): the icons, with the cover over those that cannot
// change. An unlisted value keeps the frame of the icon drawn before it; column 0, drawn first, then takes
// frame 6.
GUEST_FUNCTION(0x460ed0, options_draw_b) {
    uint32_t pixels = arg(ctx, 0), pitch = arg(ctx, 1);
    if (read32(ctx, kOptionsHidden) != 0) return return_cdecl(ctx, ctx.eax);
    int32_t y = mouse_y(ctx, here);
    call_cdecl_at(ctx, kMouseXFn, here);
    if (y < kStripTop) return return_cdecl(ctx, ctx.eax);
    enter_in_place(ctx, kBlitSetColourTable);
    write32(ctx, kBlitColourTable, tracked_block(ctx, read32(ctx, kOptionsColourTable)));
    enter_in_place(ctx, kClipSetLtrb);
    set_clip(ctx, 0, 0, 640, 480);
    uint32_t set = tracked_block(ctx, read32(ctx, kOptionsSprites));
    uint8_t frame = kUnlistedStereoFrame;
    for (uint32_t column : kDrawOrder) {
        const Control& control = kControlsByColumn[column];
        int32_t value = read_i32(ctx, control.word);
        for (uint32_t i = 0; i < control.frame_count; ++i)
            if (control.frames[i].value == value) frame = control.frames[i].frame;
        uint32_t x = kIconLeft + 35 * column;
        call_cdecl_at(ctx, kSpriteDrawClipped, here, {set, frame, pixels, pitch, x, kStripTop});
        if (covered(ctx, here, control.cover))
            call_cdecl_at(ctx, kSpriteDrawClippedB, here, {set, kCoverFrame, pixels, pitch, x, kStripTop, 0});
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl options_draw_a(void* pixels, int pitch, int font): the help text of the control under the
// pointer on a band darkened twice. A text is cut to the 127 characters of the game's buffer.
GUEST_FUNCTION(0x460d30, options_draw_a) {
    uint32_t pixels = arg(ctx, 0), pitch = arg(ctx, 1), font = arg(ctx, 2);
    int32_t column = static_cast<int32_t>(call_cdecl_at(ctx, kOptionsHitTest, here));
    if (column == -1) return return_cdecl(ctx, ctx.eax);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font, pixels, pitch});
    enter_in_place(ctx, kStrtabCurrentFn);
    int32_t saved = read_i32(ctx, kStrtabCurrent);
    call_cdecl_at(ctx, kStrtabSelect, here, {kHelpTable});
    {
        GuestLocals locals(ctx, kHelpTextSize + 4);
        uint32_t text = locals.at, width_out = locals.at + kHelpTextSize;
        bool has_text = false;
        if (static_cast<uint32_t>(column) < kControls) {
            OptionsHelpBlock block = jump_block(ctx, kOptionsHelpTable, static_cast<uint32_t>(column));
            uint32_t source = call_cdecl_at(ctx, kStrtabGet, here, {kHelpNumbers[static_cast<uint32_t>(block)]});
            if (source != 0) {
                copy_text_cut(ctx, text, source, kHelpTextSize);
                has_text = true;
            }
        }
        write32(ctx, kOptionsHover, static_cast<uint32_t>(column));
        if (has_text) {
            int32_t x = kHelpTextX + 35 * column;
            write32(ctx, width_out, 0);
            call_cdecl_at(ctx, kBitmapFontLayoutText, here, {font, text, width_out});
            int32_t w = read_i32(ctx, width_out);
            if (x + w + 4 > 640) x = 636 - w;
            for (int i = 0; i < 2; ++i)
                call_cdecl_at(ctx, kRectDarken, here,
                              {pixels, pitch, static_cast<uint32_t>(x - 2), static_cast<uint32_t>(kHelpBandTop),
                               static_cast<uint32_t>(w + 4), static_cast<uint32_t>(kHelpBandRows)});
            call_cdecl_at(ctx, kBitmapFontDrawText, here,
                          {font, text, static_cast<uint32_t>(x), static_cast<uint32_t>(kHelpTextY), 0, kHelpColour,
                           kHelpShadow, 0, 0, 0});
        }
    }
    if (saved != -1) call_cdecl_at(ctx, kStrtabSelect, here, {static_cast<uint32_t>(saved)});
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::draw
