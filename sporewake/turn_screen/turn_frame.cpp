// One frame of the turn screen: the phase's texts into the background picture, the network step, the picture
// copied to the display with the mission scene of phases 2 and 3, the chat lines, the border with the ready bar,
// and the present. The frame may run nested in itself (through the click it sends and the round's action
// sequence), so it keeps nothing between calls.
#include "cpu/registration.h"
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::turn {

using namespace recomp;

namespace {

constexpr uint32_t kScreenRight = 639, kScreenBottom = 479;
constexpr uint32_t kSceneFrameStep = 0x417e10, kHudDraw = 0x417e70, kOverviewCamera = 0x4532a0,
                   kMissionTitleText = 0x419ba0, kMissionTextHelperA = 0x419ce0, kTextPagesReadD = 0x43eab0,
                   kTextPageShow = 0x43ecf0, kTextPageSelect = 0x43f130;
// The caption of phase 3 and the line under it.
constexpr uint32_t kCaptionFormat = 0x4ccfe0, kOneTextLine = 0x4ccfd4;
constexpr uint32_t kCaptionText = 129, kSideWord = 128, kSideOutText = 196, kSidesClearedText = 193;
constexpr uint32_t kLineSize = 512, kTitleSize = 256, kScratchSize = 1024;
// The caption's colour setting of sides 0 to 3 (the exe's table), keyed by the guest address of each setting.
constexpr uint32_t kSideColourTable = 0x47d080, kColouredSides = 4;
constexpr uint32_t kColourRed = 0x47cd0b, kColourBlue = 0x47cd19, kColourYellow = 0x47cd25, kColourWhite = 0x47cd33;

constexpr uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

struct View {
    uint32_t x, y, width, height;
};
View view_rect(const CpuContext& ctx) {
    return {read32(ctx, kViewRect), read32(ctx, kViewRect + 4), read32(ctx, kViewRect + 8),
            read32(ctx, kViewRect + 12)};
}

void fonts_draw_into(CpuContext& ctx, uint32_t here, uint32_t pixels, uint32_t pitch) {
    for (uint32_t n = 0; n < 2; ++n) call_game(ctx, kBitmapFontSetTarget, here, {font(ctx, here, n), pixels, pitch});
}

void scene_step(CpuContext& ctx, uint32_t here, uint32_t screen, uint32_t pitch) {
    View v = view_rect(ctx);
    call_game(ctx, kSceneFrameStep, here, {screen, pitch, v.x, v.y, v.width, v.height, 1, 1});
}

// The local player's entities picked for the view: all cleared when its side is out.
void local_side_view(CpuContext& ctx, uint32_t here) {
    if (call_game(ctx, kSideOutGet, here) != 0) call_game(ctx, kEntityAllState79Clear, here);
    else call_reported(ctx, kEntityRuleB, here, {call_game(ctx, kNetLocalPlayerValue, here)});
}

void scene_of_no_side(CpuContext& ctx, uint32_t here, uint32_t screen, uint32_t pitch) {
    call_game(ctx, kEntitySaveByte79, here);
    if (call_game(ctx, kProgressCheckC, here) != 0) {
        if (game_kind(ctx) == kNetworkGame) local_side_view(ctx, here);
        else call_game(ctx, kEntityAllState79Set3, here);
    } else {
        call_reported(ctx, kEntityRuleB, here, {call_game(ctx, kProgressPreviousSide, here) & 0xFF});
    }
    scene_step(ctx, here, screen, pitch);
    call_game(ctx, kEntityRestoreByte79, here);
}

// The caption's colour; false with `jump` set when the table names none of the settings.
bool caption_colour(CpuContext& ctx, uint32_t side, uint16_t& colour, uint32_t& jump) {
    uint32_t setting = side < kColouredSides ? read32(ctx, kSideColourTable + 4 * side) : kColourWhite;
    switch (setting) {
        case kColourRed: colour = rgb565(255, 48, 48); return true;
        case kColourBlue: colour = rgb565(128, 144, 255); return true;
        case kColourYellow: colour = rgb565(255, 255, 48); return true;
        case kColourWhite: colour = rgb565(255, 255, 255); return true;
        default: jump = setting; return false;
    }
}

// The scene of phase 3; false with `jump` set when the frame is to go on at another address.
bool scene_of_turn(CpuContext& ctx, uint32_t here, uint32_t screen, uint32_t pitch, uint32_t& jump) {
    call_game(ctx, kEntitySaveByte79, here);
    local_side_view(ctx, here);
    call_game(ctx, kOverviewCamera, here);
    scene_step(ctx, here, screen, pitch);
    View v = view_rect(ctx);
    uint32_t font0 = font(ctx, here, 0);
    call_game(ctx, kHudDraw, here,
              {screen, pitch, 0, v.x, v.y, v.width, v.height, 0xFFFFFFFFu, 0xFFFFFFFFu, font0, 0});
    {
        GuestLocals line(ctx, kLineSize);
        TurnTable table(ctx, here);
        uint32_t side = current_side(ctx);
        uint32_t caption = call_game(ctx, kStrtabGet, here, {kCaptionText});
        uint32_t name = call_game(ctx, kProgressOpD, here, {side});
        uint32_t word = call_game(ctx, kStrtabGet, here, {kSideWord});
        format_cut(ctx, here, line.at, kLineSize, kCaptionFormat, {caption, name, word, side + 1});
        uint16_t colour = 0;
        if (!caption_colour(ctx, side, colour, jump)) return false;
        draw_text(ctx, here, font(ctx, here, 0), line.at, 320, 54, colour, 0, kCentred);
        uint32_t text = 0;
        if (call_game(ctx, kSideOutGet, here) != 0) text = kSideOutText;
        else if (call_game(ctx, kSidesClearedGet, here) != 0) text = kSidesClearedText;
        if (text != 0) {
            format_cut(ctx, here, line.at, kLineSize, kOneTextLine, {call_game(ctx, kStrtabGet, here, {text})});
            draw_text(ctx, here, font(ctx, here, 0), line.at, 320, 75, 0xFFFF, 0x632C, kCentred);
        }
    }
    {
        GuestLocals title(ctx, kTitleSize), scratch(ctx, kScratchSize);
        write8(ctx, scratch.at, 0);
        call_reported(ctx, kMissionTitleText, here, {kProgress, scratch.at});
        copy_text_cut(ctx, title.at, scratch.at, kTitleSize);
        uint32_t shown = call_game(ctx, kMissionTextHelperA, here, {title.at});
        draw_text(ctx, here, font(ctx, here, 0), shown, 580, 370, 0xFFFF, 0x632C, kRight);
    }
    call_game(ctx, kEntityRestoreByte79, here);
    if (game_kind(ctx) == kNetworkGame && turn_counter(ctx) == 0) {
        if (call_game(ctx, kProgressRoundStep, here) != 0) {
            call_reported(ctx, kTextPagesReadD, here, {kProgress, 100, 100, 387, 199, 1, 65, 48});
            call_game(ctx, kTextPageShow, here, {screen, pitch, 0});
            call_game(ctx, kTextPageSelect, here);
        } else {
            call_reported(ctx, kMisboxDraw, here, {screen, pitch, 100, 100});
        }
    }
    return true;
}

// The network step: one message taken; a failed replay clears every side once.
void network_step(CpuContext& ctx, uint32_t here) {
    if (phase(ctx) == 2) return;
    if (call_game(ctx, kScreen6NetReceive, here) == 0) {
        call_game(ctx, kSidesClearedSet, here, {1});
        for (uint32_t side = 0; side < call_game(ctx, kProgressCountA, here); ++side)
            call_game(ctx, kEntityRemoveSide, here, {side});
        call_game(ctx, kNetSendProgressState, here);
    }
    uint32_t now = phase(ctx);
    if (now == 3 || now == 2) draw_network_header(ctx, here);
}

// The frame; false with `jump` set when it is to go on at another address, or with jump 0 when it ends early.
bool frame(CpuContext& ctx, uint32_t here, uint32_t& jump) {
    call_game(ctx, kClipSetLtrb, here, {0, 0, kScreenRight, kScreenBottom});
    uint32_t background = read32(ctx, kBackgroundHandle);
    fonts_draw_into(ctx, here, tracked_block(ctx, background), read32(ctx, tracked_record(background) + 0x14));
    uint32_t p = phase(ctx);
    if (p < kPhases) {
        if (!draw_phase_texts(ctx, here, p, jump)) return false;
        if (jump != 0) return false;
    }
    if (game_kind(ctx) == kNetworkGame) network_step(ctx, here);
    uint32_t screen = call_game(ctx, kDisplayBegin, here);
    uint32_t pitch = read32(ctx, kDisplayPitch);
    fonts_draw_into(ctx, here, screen, pitch);
    background = read32(ctx, kBackgroundHandle);
    uint32_t pixels = tracked_block(ctx, background);
    uint32_t row = read32(ctx, tracked_record(background) + 0x14), rows = read32(ctx, tracked_record(background) + 0x10);
    call_game(ctx, kCopyRectWords, here, {pixels, screen, row, pitch, row, rows});
    p = phase(ctx);
    if (p == 2) scene_of_no_side(ctx, here, screen, pitch);
    else if (p == 3 && !scene_of_turn(ctx, here, screen, pitch, jump)) return false;
    if (game_kind(ctx) == kNetworkGame) call_game(ctx, kTextinputDrawLinesDefault, here);
    call_game(ctx, kDrawBorder, here, {screen});
    call_game(ctx, kDisplayEnd, here);
    call_game(ctx, kDisplayPresent, here, {1, 1});
    screen = call_game(ctx, kDisplayBegin, here);
    call_game(ctx, kDrawBorder, here, {screen});
    call_game(ctx, kDisplayEnd, here);
    return true;
}

}  // namespace

// int __cdecl screen6_main(void): always 1.
GUEST_FUNCTION(0x47c2c0, screen6_main) {
    uint32_t jump = 0;
    if (!frame(ctx, here, jump) && jump != 0) return call_indirect(ctx, jump);  // a block of another routine
    return_cdecl(ctx, 1);
}

// int __cdecl turn_screen_draw_border(void* screen): the background picture around the view, then the ready
// bar; always 1.
GUEST_FUNCTION(0x47d090, turn_screen_draw_border) {
    uint32_t screen = arg(ctx, 0);
    uint32_t bytes_per_pixel = call_game(ctx, kDisplayValueByIndex, here, {kBytesPerPixelIndex});
    uint32_t background = read32(ctx, kBackgroundHandle);
    uint32_t pixels = tracked_block(ctx, background), row = read32(ctx, tracked_record(background) + 0x14);
    uint32_t pitch = read32(ctx, kDisplayPitch);
    struct Band {
        uint32_t x, y, bytes, rows;
    };
    const Band bands[] = {{0, 0, row, 34}, {0, 374, row, 106}, {0, 34, 60 * bytes_per_pixel, 340},
                          {580, 34, 60 * bytes_per_pixel, 340}};
    for (const Band& b : bands)
        call_game(ctx, kCopyRectWords, here,
                  {pixels + b.y * row + b.x * bytes_per_pixel, screen + b.y * pitch + b.x * bytes_per_pixel, row,
                   pitch, b.bytes, b.rows});
    call_game(ctx, kReadyBarDraw, here, {current_side(ctx), screen, pitch});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::turn
