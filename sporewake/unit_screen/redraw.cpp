// One frame of the unit screen: the page's drawing, the settings bar, the developer overlay, the closing page's
// texts, the cursor and the chat lines, the presentation, and in the network game the step that takes over an
// ended turn. Also the panel-and-frame redraw and the panel's plain presentation.
#include "cpu/registration.h"
#include "sporewake/unit_screen/frame_parts.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// The page switch: the exe's table names a block for each page value 1 to 8 (entry page - 1). Pages 1, 2, 6 and
// 8 have drawings of their own; of the pages 3, 4, 5 and 7, which the screen never draws through its own
// drawings, one names the direct text page and the others the default, so the default is the block that
// several of those entries name.
constexpr uint32_t kPageTable = 0x454f5c, kPageEntries = 8;
enum class PageDrawing { panel_copy, mission_text, unit_view, map_view, scene_view, direct_text };

uint32_t page_entry(CpuContext& ctx, uint32_t p) { return read32(ctx, kPageTable + 4 * (p - 1)); }

PageDrawing page_drawing(CpuContext& ctx, uint32_t p) {
    if (p - 1 >= kPageEntries) return PageDrawing::panel_copy;
    uint32_t block = page_entry(ctx, p);
    if (block == page_entry(ctx, kMissionPage)) return PageDrawing::mission_text;
    if (block == page_entry(ctx, kGroupPage)) return PageDrawing::unit_view;
    if (block == page_entry(ctx, kMapPage)) return PageDrawing::map_view;
    if (block == page_entry(ctx, kScenePage)) return PageDrawing::scene_view;
    int named = 0;
    for (uint32_t other : {3u, 4u, 5u, 7u}) named += page_entry(ctx, other) == block ? 1 : 0;
    return named > 1 ? PageDrawing::panel_copy : PageDrawing::direct_text;
}

// The frame rate of the mission page's text page.
constexpr uint32_t kTextPageRateA = 10, kTextPageRateB = 30;
// Where the chat lines go: on the progress page, and on the other pages.
constexpr uint32_t kChatXProgress = 67, kChatYProgress = 360, kChatX = 64, kChatY = 430;
// The developer overlay: its format, the three doubles of the rate measurement, its place and buffer.
constexpr uint32_t kOverlayFormat = 0x4ca814, kTickScale = 0x4b14c0, kNoTime = 0x4b14c8, kRateScale = 0x4b14d0;
constexpr int32_t kOverlayEvery = 18;
constexpr double kRateOfNoTime = 666.0;
constexpr uint32_t kOverlayX = 320, kOverlayY = 70, kOverlayBufferSize = 512;
constexpr uint32_t kGetTickCountSlot = 0x525588;
// The network step: the script variables it sets and the side state of the round's end.
constexpr uint32_t kStepVariableValue = 5, kSides = 4, kSideStateEnded = 5;

void draw_page(CpuContext& ctx, uint32_t here, const Frame& frame, bool& scene_ended) {
    switch (page_drawing(ctx, page(ctx))) {
        case PageDrawing::panel_copy:
            call_game(ctx, kPanelCopyRect, here);
            break;
        case PageDrawing::mission_text:
            call_game(ctx, kLimitFrameRate, here, {kTextPageRateA, kTextPageRateB});
            call_game(ctx, kTextPageShow, here,
                      {call_game(ctx, kPanelTextBuffer, here), call_game(ctx, kPanelValueA60, here), 0});
            call_game(ctx, kPanelCopyRect, here);
            break;
        case PageDrawing::unit_view:
            draw_unit_view(ctx, here, frame);
            break;
        case PageDrawing::map_view:
            draw_map_view(ctx, here, frame);
            break;
        case PageDrawing::scene_view:
            scene_ended = draw_scene_view(ctx, here, frame);
            break;
        case PageDrawing::direct_text:
            call_reported(ctx, kTextPageShow, here, {frame.pixels, frame.pitch, 0});
            break;
    }
}

void developer_overlay(CpuContext& ctx, uint32_t here, const Frame& frame) {
    int32_t frames = read_i32(ctx, S::fps_frames);
    if (frames > kOverlayEvery) {
        double now = static_cast<double>(call_import(ctx, kGetTickCountSlot, here));
        write32(ctx, S::fps_frames, 0);
        double elapsed = (now - read_f64(ctx, S::fps_last_time)) * read_f64(ctx, kTickScale);
        write_f64(ctx, S::fps_value, elapsed == read_f64(ctx, kNoTime) ? kRateOfNoTime : read_f64(ctx, kRateScale) / elapsed);
        write_f64(ctx, S::fps_last_time, now);
    } else {
        write32(ctx, S::fps_frames, static_cast<uint32_t>(frames + 1));
    }
    GuestLocals locals(ctx, kOverlayBufferSize + 7 * 4);
    uint32_t text = locals.at, words = locals.at + kOverlayBufferSize;  // a, b, c, x, y, z
    call_game(ctx, kEngineGuardedCallA, here, {words, words + 4, words + 8});
    call_game(ctx, kCameraGetPosition, here, {words + 12, words + 16, words + 20});
    uint32_t buffer_index = call_game(ctx, kEngineGetBufferIndex, here);
    uint64_t rate = read64(ctx, S::fps_value);
    call_crt(ctx, kSprintfSlot, here,
             {text, kOverlayFormat, static_cast<uint32_t>(rate), static_cast<uint32_t>(rate >> 32), read32(ctx, words),
              read32(ctx, words + 4), read32(ctx, words + 8), read32(ctx, words + 12), read32(ctx, words + 16),
              read32(ctx, words + 20), buffer_index});
    uint32_t font0 = font(ctx, here, 0);
    call_game(ctx, kBitmapFontSetTarget, here, {font0, frame.pixels, frame.pitch});
    call_game(ctx, kBitmapFontDrawText, here, {font0, text, kOverlayX, kOverlayY, 0, 0xffff, 0, 0, 0, 1});
}

void chat_lines(CpuContext& ctx, uint32_t here, const Frame& frame) {
    call_game(ctx, kClipSetLtrb, here, {0, 0, kScreenW - 1, kScreenH - 1});
    call_game(ctx, kBitmapFontSetTarget, here, {font(ctx, here, 0), frame.pixels, frame.pitch});
    uint32_t p = page(ctx);
    if (p == kGroupPage || p == kRefillPage) return;
    if (p == kProgressPage)
        call_game(ctx, kTextinputDrawLines, here, {kChatXProgress, kChatYProgress});
    else
        call_game(ctx, kTextinputDrawLines, here, {kChatX, kChatY});
}

void reopen_progress_page(CpuContext& ctx, uint32_t here) {
    if (page(ctx) == kProgressPage) call_game(ctx, kProgressPageOpen, here);
}

// The end of the other machine's turn: the side byte holds that side while the round's processing runs, then
// the local player's side again.
void take_over_ended_turn(CpuContext& ctx, uint32_t here) {
    call_game(ctx, kTurnSignalSet, here, {0});
    call_game(ctx, kProgressOpC, here, {read32(ctx, S::turn_side)});
    if (call_game(ctx, kProgressUpdateC, here) == 0) {
        call_game(ctx, kMisboxEntryB, here, {call_game(ctx, kProgressCountA, here)});
        call_game(ctx, kProgressAdvanceTurn, here);
        call_game(ctx, kRulesCellsKind4Event, here);
        call_game(ctx, kMapUpdateA, here);
        call_game(ctx, kGameScriptSetVariable, here, {'A', kStepVariableValue});
        call_game(ctx, kGameScriptSetVariable, here, {'B', read8(ctx, kTurnCounter)});
        call_reported(ctx, kGameScriptRun, here, {read32(ctx, kHeaderScript)});
    }
    if (call_game(ctx, kProgressUpdateA, here) == 0)
        for (uint32_t side = 0; side < kSides; ++side) call_game(ctx, kProgressOpL, here, {side, kSideStateEnded});
    write32(ctx, S::turn_side, read8(ctx, kCurrentSide));
    call_game(ctx, kProgressOpC, here, {call_game(ctx, kNetLocalPlayerValue, here)});
    reopen_progress_page(ctx, here);
}

void network_step(CpuContext& ctx, uint32_t here) {
    if (call_game(ctx, kTextinputDrawPanel, here) != 0) {
        write32(ctx, S::scan_value, call_game(ctx, kMapScanC, here, {read8(ctx, kCurrentSide)}));
        reopen_progress_page(ctx, here);
    }
    if (call_game(ctx, kTurnSignalGet, here) != 0) take_over_ended_turn(ctx, here);
}

}  // namespace

// int __cdecl screen2_redraw(void): draws and presents one frame. Always 1.
GUEST_FUNCTION(0x4543a0, screen2_redraw) {
    Frame frame{};
    frame.pixels = call_game(ctx, kDisplayBegin, here);
    call_game(ctx, kPanelSetA4c, here, {frame.pixels});
    frame.pitch = call_game(ctx, kDisplayValue9c, here);
    frame.bytes_per_pixel = call_game(ctx, kDisplayValueByIndex, here, {kBytesPerPixelIndex});
    bool scene_ended = false;

    draw_page(ctx, here, frame, scene_ended);
    if (page(ctx) != kScenePage) {
        call_game(ctx, kOptionsDrawB, here, {frame.pixels, frame.pitch});
        call_game(ctx, kOptionsDrawA, here, {frame.pixels, frame.pitch, font(ctx, here, 0)});
    }
    if (read32(ctx, S::debug_overlay) != 0) developer_overlay(ctx, here, frame);
    if (page(ctx) == kEndPage) call_game(ctx, kEndTextDraw, here, {frame.pixels, frame.pitch});
    if (page(ctx) != kScenePage) {
        call_game(ctx, kCursorSetOffset, here, {frame.pixels, frame.pitch});
        call_game(ctx, kCursorDraw, here);
    }
    bool network = game_kind(ctx) == kNetworkGame;
    if (network) chat_lines(ctx, here, frame);
    call_game(ctx, kDisplayEnd, here);
    call_game(ctx, kDisplayPresent, here, {1, 1});
    if (network) network_step(ctx, here);
    if (scene_ended) call_import(ctx, kSendMessageASlot, here, {read32(ctx, kMainWindow), kLButtonDown, 0, 0});
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_redraw_entry(void): the panel and its page drawn again, then a frame. Always 1.
GUEST_FUNCTION(0x454390, screen2_redraw_entry) {
    call_game(ctx, kPanelRedrawAll, here);
    call_game(ctx, kRedraw, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_panel_present(void): the panel's picture alone on the display. Always 1.
GUEST_FUNCTION(0x454f80, screen2_panel_present) {
    call_game(ctx, kPanelSetA4c, here, {call_game(ctx, kDisplayBegin, here)});
    call_game(ctx, kPanelCopyRect, here);
    call_game(ctx, kDisplayEnd, here);
    call_game(ctx, kDisplayPresent, here, {0, 1});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
