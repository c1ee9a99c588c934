// The page's buttons: templates in the page's fixed looks handed to button_define, the page's redraw of its
// buttons, the keyboard highlight and the pointer hover with its panned sound.
#include <array>

#include "cpu/registration.h"
#include "sporewake/pages/button_table.h"
#include "sporewake/pages/page_state.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kButtonDefine = 0x439e40, kButtonReset = 0x43a860, kButtonsSetHighlight = 0x43a970,
                   kButtonsTrackPointer = 0x43a8b0, kSoundSamplePan = 0x436fd0;
constexpr uint32_t kMouseX = 0x511af8, kPanSetting = 0x5129d8;
constexpr uint32_t kPageButtons = 30;  // the page draws buttons 0 to 29
constexpr uint32_t kTemplateSize = 120;

// One template's looks; the fields every style-3 and style-6 template sets.
struct Look {
    uint8_t style;
    uint16_t text_colour, colour_2, colour_3, hot_text_colour;
    uint8_t text_align;
    int32_t text_dx, text_dy;
};
constexpr Look kDefineLook{3, 0xad34, 0x4227, 0, 0xffde, 1, -1, 20};
constexpr Look kStyleALook{3, 0x0780, 0x02c0, 0, 0xa7f4, 1, -1, 22};
constexpr Look kStyleCLook{3, 0x0780, 0x02c0, 0, 0xa7f4, 0, 5, 16};
constexpr Look kStyleDLook{6, 0x0780, 0x02c0, 0, 0xffff, 0, 0, 0};
constexpr Look kStyleELook{6, 0xce59, 0x632c, 0x3186, 0xffff, 0, 0, 0};

uint32_t page_font(CpuContext& ctx, uint32_t index) {
    return index <= 4 ? read32(ctx, kPageFonts + 4 * index) : 0xFFFFFFFFu;
}

// A template at t: zeroed, placed on the page, with its look, font and label (a text of at most 63 characters;
// none when text is 0).
void fill_template(CpuContext& ctx, uint32_t t, const Look& look, uint32_t font, uint32_t text, uint32_t x,
                   uint32_t y) {
    for (uint32_t k = 0; k < kTemplateSize; k += 4) write32(ctx, t + k, 0);
    write32(ctx, t + kButtonX, read32(ctx, kPageOriginX) + x);
    write32(ctx, t + kButtonY, read32(ctx, kPageOriginY) + y);
    write8(ctx, t + kButtonStyle, look.style);
    write16(ctx, t + kButtonTextColour, look.text_colour);
    write16(ctx, t + kButtonColour2, look.colour_2);
    write16(ctx, t + kButtonColour3, look.colour_3);
    write16(ctx, t + kButtonHotTextColour, look.hot_text_colour);
    write8(ctx, t + kButtonTextAlign, look.text_align);
    write32(ctx, t + kButtonTextDx, static_cast<uint32_t>(look.text_dx));
    write32(ctx, t + kButtonTextDy, static_cast<uint32_t>(look.text_dy));
    write32(ctx, t + kButtonFontSlot, font);
    if (text != 0) copy_text_cut(ctx, t + kButtonLabel, text, kButtonLabelRoom);
}

uint32_t string_text(CpuContext& ctx, uint32_t here, uint32_t text_id) {
    return call_cdecl_at(ctx, kStrtabGet, here, {text_id});
}

// The sprite faces of style 3: frame, pieces and pressed look from the arguments.
void set_face(CpuContext& ctx, uint32_t t, uint32_t first_frame, uint32_t pieces, uint32_t pressed_look) {
    write32(ctx, t + kButtonFirstFrame, first_frame);
    write8(ctx, t + kButtonPieces, static_cast<uint8_t>(pieces));
    write32(ctx, t + kButtonPressedLook, pressed_look);
}
// The label-only faces of style 6: no frame, the size from the arguments.
void set_label_only(CpuContext& ctx, uint32_t t, uint32_t width, uint32_t height) {
    write32(ctx, t + kButtonFirstFrame, 0xFFFFFFFFu);
    write32(ctx, t + kButtonWidth, width);
    write32(ctx, t + kButtonHeight, height);
}

uint32_t define(CpuContext& ctx, uint32_t here, uint32_t i, uint32_t t, uint32_t line) {
    if (call_cdecl_at(ctx, kButtonDefine, here, {i, t}) != 0) return 1;
    page_report(ctx, here, line);
    return 0;
}

}  // namespace

// int __cdecl page_button_define(int i, int font, int text_id, int first_frame, int x, int y, int pieces,
//                                int pressed_look): a label wider than the face less 40 pixels takes page font 3.
GUEST_FUNCTION(0x43cd10, page_button_define) {
    uint32_t i = arg(ctx, 0), font = page_font(ctx, arg(ctx, 1)), text_id = arg(ctx, 2), first_frame = arg(ctx, 3),
             x = arg(ctx, 4), y = arg(ctx, 5), pieces = arg(ctx, 6), pressed_look = arg(ctx, 7);
    uint32_t result = 0;
    {
        GuestLocals locals(ctx, kTemplateSize + 4);
        uint32_t t = locals.at, width_word = locals.at + kTemplateSize;
        fill_template(ctx, t, kDefineLook, font, string_text(ctx, here, text_id), x, y);
        set_face(ctx, t, first_frame, pieces, pressed_look);
        if (define(ctx, here, i, t, 1165) != 0) {
            write32(ctx, width_word, 0);
            call_cdecl_at(ctx, kBitmapFontMeasureText, here, {font, t + kButtonLabel, width_word});
            uint32_t face = call_cdecl_at(ctx, kButtonFaceWidth, here, {i});
            result = 1;
            if (read32(ctx, width_word) > face - 40) {
                write32(ctx, t + kButtonFontSlot, page_font(ctx, 3));
                if (call_cdecl_at(ctx, kButtonReset, here, {i}) == 0) {
                    page_report(ctx, here, 1185);
                    result = 0;
                } else {
                    result = define(ctx, here, i, t, 1191);
                }
            }
        }
    }
    return_cdecl(ctx, result);
}

namespace {
// The routine's arguments, read before its template takes room on the stack.
template <unsigned N>
std::array<uint32_t, N> args_of(CpuContext& ctx) {
    std::array<uint32_t, N> a{};
    for (unsigned k = 0; k < N; ++k) a[k] = arg(ctx, k);
    return a;
}
// Styles a and c (i, font, text_id, first_frame, x, y, pieces): a three-part face without the pressed look.
uint32_t define_three_part(CpuContext& ctx, uint32_t here, const Look& look, uint32_t line) {
    auto a = args_of<7>(ctx);
    uint32_t result;
    {
        GuestLocals t(ctx, kTemplateSize);
        fill_template(ctx, t.at, look, page_font(ctx, a[1]), string_text(ctx, here, a[2]), a[4], a[5]);
        set_face(ctx, t.at, a[3], a[6], 0);
        result = define(ctx, here, a[0], t.at, line);
    }
    return result;
}
// Styles d and e (i, font, text_id, x, y, width, height): a string-table label only.
uint32_t define_label_only(CpuContext& ctx, uint32_t here, const Look& look, uint32_t line) {
    auto a = args_of<7>(ctx);
    uint32_t result;
    {
        GuestLocals t(ctx, kTemplateSize);
        fill_template(ctx, t.at, look, page_font(ctx, a[1]), string_text(ctx, here, a[2]), a[3], a[4]);
        set_label_only(ctx, t.at, a[5], a[6]);
        result = define(ctx, here, a[0], t.at, line);
    }
    return result;
}
}  // namespace

// int __cdecl page_button_style_a(int i, int font, int text_id, int first_frame, int x, int y, int pieces)
GUEST_FUNCTION(0x43cff0, page_button_style_a) { return_cdecl(ctx, define_three_part(ctx, here, kStyleALook, 1413)); }

// int __cdecl page_button_style_c(int i, int font, int text_id, int first_frame, int x, int y, int pieces)
GUEST_FUNCTION(0x43d190, page_button_style_c) { return_cdecl(ctx, define_three_part(ctx, here, kStyleCLook, 1523)); }

// int __cdecl page_button_style_d(int i, int font, int text_id, int x, int y, int width, int height)
GUEST_FUNCTION(0x43d2b0, page_button_style_d) { return_cdecl(ctx, define_label_only(ctx, here, kStyleDLook, 1588)); }

// int __cdecl page_button_style_e(int i, int font, int text_id, int x, int y, int width, int height)
GUEST_FUNCTION(0x43d3d0, page_button_style_e) { return_cdecl(ctx, define_label_only(ctx, here, kStyleELook, 1653)); }

// int __cdecl page_button_style_b(int i, int first_frame, int x, int y): a single picture; its other fields are
// zero and its label empty.
GUEST_FUNCTION(0x43d110, page_button_style_b) {
    auto a = args_of<4>(ctx);
    uint32_t result;
    {
        GuestLocals t(ctx, kTemplateSize);
        Look look{4, 0, 0, 0, 0, 0, 0, 0};
        fill_template(ctx, t.at, look, 0, 0, a[2], a[3]);
        write32(ctx, t.at + kButtonFirstFrame, a[1]);
        write8(ctx, t.at + kButtonSinglePiece, 1);
        result = define(ctx, here, a[0], t.at, 1460);
    }
    return_cdecl(ctx, result);
}

// int __cdecl page_button_literal(int i, int font, const char* text, int x, int y, int width, int height,
//                                 u16 hot_text_colour, u16 text_colour, u16 colour_2)
GUEST_FUNCTION(0x43ced0, page_button_literal) {
    auto a = args_of<10>(ctx);
    uint32_t result;
    {
        GuestLocals t(ctx, kTemplateSize);
        Look look{6, static_cast<uint16_t>(a[8]), static_cast<uint16_t>(a[9]), 0, static_cast<uint16_t>(a[7]), 0, 0, 0};
        fill_template(ctx, t.at, look, page_font(ctx, a[1]), a[2], a[3], a[4]);
        set_label_only(ctx, t.at, a[5], a[6]);
        result = define(ctx, here, a[0], t.at, 1350);
    }
    return_cdecl(ctx, result);
}

// int __cdecl page_buttons_draw_all(void): buttons 0 to 29; the first refused draw stops.
GUEST_FUNCTION(0x43d4f0, page_buttons_draw_all) {
    for (uint32_t i = 0; i < kPageButtons; ++i) {
        if (call_cdecl_at(ctx, kButtonDraw, here, {i, page_buffer(ctx), page_buffer_pitch(ctx)}) == 0) {
            page_report(ctx, here, 1680);
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl page_button_redraw(int i)
GUEST_FUNCTION(0x43d550, page_button_redraw) {
    select_panel_colours(ctx);
    if (call_cdecl_at(ctx, kButtonDraw, here, {arg(ctx, 0), page_buffer(ctx), page_buffer_pitch(ctx)}) == 0) {
        page_report(ctx, here, 1713);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl page_button_highlight(int i)
GUEST_FUNCTION(0x43d5c0, page_button_highlight) {
    select_panel_colours(ctx);
    call_cdecl_at(ctx, kButtonsSetHighlight, here, {arg(ctx, 0), page_buffer(ctx), page_buffer_pitch(ctx)});
    return_cdecl(ctx, 1);
}

// int __cdecl page_hover_update(int x, int y): the button under the point, or -1; entering a button plays the
// hover sound panned by the pointer's x, unless it is an empty label-only button.
GUEST_FUNCTION(0x43c500, page_hover_update) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    select_panel_colours(ctx);
    uint32_t hot;
    {
        GuestLocals entered(ctx, 4);
        write32(ctx, entered.at, 0);
        hot = call_cdecl_at(ctx, kButtonsTrackPointer, here,
                            {x, y, page_buffer(ctx), page_buffer_pitch(ctx), entered.at});
        if (read32(ctx, entered.at) != 0 && hot < kButtonCount) {
            uint32_t b = button_at(hot);
            bool silent = read8(ctx, b + kButtonStyle) == 6 && texts_equal(ctx, b + kButtonLabel, kEmptyString);
            if (!silent) {
                uint32_t pan = (320u - read32(ctx, kMouseX)) * read32(ctx, kPanSetting) * 10u;
                uint32_t sample = read32(ctx, kPageSamples);
                if (call_cdecl_at(ctx, kSoundSamplePan, here, {1, sample, pan}) == 0) page_report(ctx, here, 455);
                if (call_cdecl_at(ctx, kSoundSamplePlay, here, {sample, 0}) == 0) page_report(ctx, here, 456);
            }
        }
    }
    return_cdecl(ctx, hot);
}

}  // namespace sporewake::text
