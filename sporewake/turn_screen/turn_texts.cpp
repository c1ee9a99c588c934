// The turn screen's texts of each phase, drawn into the background picture: the notice, the turn announcement
// (which moves the screen on by itself with a click to its own window), the two entry prompts, and the network
// header with the turn counter.
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::turn {

using namespace recomp;

namespace {

// The drawing of each phase 0 to 6, by the guest address the exe's table holds.
constexpr uint32_t kDrawingTable = 0x47d064;
// Guest addresses used only as labels: draw_phase_texts compares them with the word it reads from
// kDrawingTable and then runs the matching function here.
constexpr uint32_t kNotice = 0x47c357, kAnnouncement = 0x47c3ff, kEntryPrompt = 0x47c7e5,
                   kTwoTextPrompt = 0x47c8ae, kNoDrawing = 0x47c985;

// Formats of the exe.
constexpr uint32_t kTextAndNumber = 0x4c12f4, kSideLine = 0x4cd014, kSideWithoutEntities = 0x4cd004,
                   kPromptFormat = 0x4c1bd0, kTwoTextPromptFormat = 0x4ccff0, kTurnNumberFormat = 0x4c11cc;
constexpr uint32_t kLineSize = 512, kStatusSize = 256, kScratchSize = 1024;

// Texts by number.
constexpr uint32_t kNoticeNetwork = 22, kNoticeCampaign = 25, kNoticeCampaignOver = 26, kPressAKey = 125,
                   kEntryText = 127, kTwoTextEntryText = 126, kSideWord = 128, kHandOverText = 132,
                   kWithoutEntities = 2, kNetworkTitle = 197, kFirstTurnTitle = 20, kTurnTitle = 12;

constexpr uint32_t kWhite = 0xFFFF, kGrey = 0x9CD3;
constexpr uint8_t kCampaign = 1, kSkirmish = 3, kHotSeat = 4;

// A text of the current string table.
uint32_t text(CpuContext& ctx, uint32_t return_to, uint32_t n) { return call_game(ctx, kStrtabGet, return_to, {n}); }

// 0x201 is WM_LBUTTONDOWN, sent with no key flags and position 0, 0. SendMessageA returns only
// after the window procedure has handled the message, so the turn state may already have changed
// when this returns.
void click(CpuContext& ctx, uint32_t return_to) {
    call_import(ctx, kSendMessageASlot, return_to, {read32(ctx, kMainWindowHandle), 0x201, 0, 0});
}

// The text number is looked up in the current string table, so each caller sets up a TurnTable
// first.
void press_a_key(CpuContext& ctx, uint32_t return_to) {
    draw_text(ctx, return_to, font(ctx, return_to, 1), text(ctx, return_to, kPressAKey), 320, 220, kGrey, 0x31A6,
              kCentred);
}

void notice(CpuContext& ctx, uint32_t return_to) {
    // The notice text comes from string table 0 and has to be fetched before the TurnTable below,
    // which serves the key prompt.
    call_game(ctx, kStrtabSelect, return_to, {0});
    // Every kind of game except the campaign keeps this text, not just the network game.
    uint32_t n = kNoticeNetwork;
    if (game_kind(ctx) == kCampaign)
        n = call_game(ctx, kProgressOpK, return_to, {0}) == kSideOut ? kNoticeCampaignOver : kNoticeCampaign;
    draw_text(ctx, return_to, font(ctx, return_to, 0), text(ctx, return_to, n), 320, 200, kWhite, 0x6B4D, kCentred);
    TurnTable table(ctx, return_to);
    press_a_key(ctx, return_to);
}

// The turn announcement; false when it sent the click.
bool announcement(CpuContext& ctx, uint32_t return_to) {
    // This exit comes before any drawing, so the background stays as it was. The second call is
    // made only when the count is exactly 1.
    if (call_game(ctx, kProgressCountA, return_to) == 1 && call_game(ctx, kProgressCheckC, return_to) == 0) {
        click(ctx, return_to);
        return false;
    }
    uint8_t kind = game_kind(ctx), turn = turn_counter(ctx);
    {
        // The buffers live in an inner scope that closes before the click at the end of the
        // function.
        GuestLocals title(ctx, kLineSize), line1(ctx, kLineSize), line2(ctx, kLineSize);
        // The title is fetched before any TurnTable exists here, so it comes from the string table
        // that was current on entry. Turn 0 has a title of its own without a number.
        if (turn == 0) format_cut(ctx, return_to, title.at, kLineSize, text(ctx, return_to, kFirstTurnTitle));
        else
            format_cut(ctx, return_to, title.at, kLineSize, kTextAndNumber, {text(ctx, return_to, kTurnTitle), turn});
        format_cut(ctx, return_to, line1.at, kLineSize, kOneTextFormat, {title.at});
        // Stays empty in a campaign, and the test before drawing then skips the second line.
        write8(ctx, line2.at, 0);
        if (kind != kCampaign) {
            TurnTable table(ctx, return_to);
            if (call_game(ctx, kHandOverGet, return_to) != 0) {
                format_cut(ctx, return_to, line2.at, kLineSize, kOneTextFormat, {text(ctx, return_to, kHandOverText)});
            } else {
                uint32_t side = current_side(ctx);
                uint32_t name = call_game(ctx, kProgressOpD, return_to, {side});
                // Sides count from 0 inside and from 1 on the screen: side 0 is shown as 1.
                format_cut(ctx, return_to, line2.at, kLineSize, kSideLine,
                           {name, text(ctx, return_to, kSideWord), side + 1});
            }
        }
        if (read8(ctx, line1.at) != 0)
            draw_text(ctx, return_to, font(ctx, return_to, 0), line1.at, 320, 190, kWhite, kGrey, kCentred);
        if (read8(ctx, line2.at) != 0)
            draw_text(ctx, return_to, font(ctx, return_to, 1), line2.at, 320, 160, kWhite, 0x3186, kCentred);
        TurnTable table(ctx, return_to);
        press_a_key(ctx, return_to);
        bool listed = kind == kHotSeat || kind == kNetworkGame ||
                      (kind == kSkirmish && call_game(ctx, kProgressCountA, return_to) >= 2);
        if (listed) {
            uint32_t y = 260;
            // The count is asked again on each pass, and line1 can be reused because the title has
            // already been drawn.
            for (uint32_t side = 0; side < call_game(ctx, kProgressCountA, return_to); ++side) {
                // Only sides without entities are listed, and none on turn 0. On turn 5 with four
                // sides, of which 1 and 3 have none, the lines show numbers 2 and 4 at y 260 and
                // 280, because y moves on only after a drawn line.
                if (call_game(ctx, kEntityCountOfSide, return_to, {side}) != 0 || turn == 0) continue;
                uint32_t name = call_game(ctx, kProgressOpD, return_to, {side});
                format_cut(ctx, return_to, line1.at, kLineSize, kSideWithoutEntities,
                           {name, text(ctx, return_to, kSideWord), side + 1, text(ctx, return_to, kWithoutEntities)});
                draw_text(ctx, return_to, font(ctx, return_to, 1), line1.at, 320, y, kGrey, 0x31A6, kCentred);
                y += 20;
            }
        }
    }
    // Unlike the early exit, this one sends the click after the texts have been drawn.
    if (kind == kNetworkGame && turn == 0) {
        click(ctx, return_to);
        return false;
    }
    return true;
}

// The chat line being typed, cut to the status buffer (empty outside a network game).
void fill_status(CpuContext& ctx, uint32_t return_to, uint32_t status) {
    write8(ctx, status, 0);
    if (game_kind(ctx) != kNetworkGame) return;
    // The formatter gets an address but no size, so it writes into the larger scratch buffer and
    // the cut copy then fits the text to kStatusSize.
    GuestLocals scratch(ctx, kScratchSize);
    write8(ctx, scratch.at, 0);
    call_game(ctx, kTextinputFormatStatus, return_to, {scratch.at});
    copy_text_cut(ctx, status, scratch.at, kStatusSize);
}

void entry_prompt(CpuContext& ctx, uint32_t return_to, bool two_texts) {
    GuestLocals status(ctx, kStatusSize), prompt(ctx, kLineSize);
    // Filled before the TurnTable is set up; outside a network game the prompt ends with an empty
    // text.
    fill_status(ctx, return_to, status.at);
    TurnTable table(ctx, return_to);
    if (two_texts)
        format_cut(ctx, return_to, prompt.at, kLineSize, kTwoTextPromptFormat,
                   {text(ctx, return_to, kTwoTextEntryText), text(ctx, return_to, kSideWord), status.at});
    else
        format_cut(ctx, return_to, prompt.at, kLineSize, kPromptFormat, {text(ctx, return_to, kEntryText), status.at});
    draw_text(ctx, return_to, font(ctx, return_to, 0), prompt.at, 320, 200, kWhite, 0x632C, kCentred);
    press_a_key(ctx, return_to);
}

}  // namespace

// False only when the announcement sent its click. A nonzero jump is a table entry that matches no
// block here, left to the caller to continue at. current indexes the table unchecked, so it must
// be a phase from 0 to 6.
bool draw_phase_texts(CpuContext& ctx, uint32_t return_to, uint32_t current, uint32_t& jump) {
    jump = 0;
    uint32_t drawing = read32(ctx, kDrawingTable + 4 * current);
    switch (drawing) {
        case kNotice: notice(ctx, return_to); return true;
        case kAnnouncement: return announcement(ctx, return_to);
        case kEntryPrompt: entry_prompt(ctx, return_to, false); return true;
        case kTwoTextPrompt: entry_prompt(ctx, return_to, true); return true;
        case kNoDrawing: return true;
        default: jump = drawing; return true;
    }
}

void draw_network_header(CpuContext& ctx, uint32_t return_to) {
    TurnTable table(ctx, return_to);
    draw_text(ctx, return_to, font(ctx, return_to, 0), text(ctx, return_to, kNetworkTitle), 60, 22, kWhite, 0x6B4D,
              kLeft);
    // With the chat open only the title is drawn, and the turn number's area is left alone.
    if (call_game(ctx, kChatOpenGet, return_to) != 0) return;
    GuestLocals status(ctx, kStatusSize);
    format_cut(ctx, return_to, status.at, kStatusSize, kTurnNumberFormat, {turn_counter(ctx)});
    uint32_t background = read32(ctx, kBackgroundHandle);
    // The word at 0x14 of the block's record is the row length in bytes.
    uint32_t pixels = tracked_block(ctx, background), pitch = read32(ctx, tracked_record(background) + 0x14);
    uint32_t bytes_per_pixel = call_game(ctx, kDisplayValueByIndex, return_to, {kBytesPerPixelIndex});
    uint32_t row = pixels + 6 * pitch;
    // The texts stay in the background picture, so the old number is first covered with a 60 by 16
    // pixel piece taken 80 pixels further left. At 2 bytes per pixel that is from byte 900 to byte
    // 1060 of the row, 120 bytes wide, starting at row 6. The new number is centred on x 560, the
    // middle of 530 to 590.
    call_game(ctx, kCopyRectWords, return_to,
              {row + 450 * bytes_per_pixel, row + 530 * bytes_per_pixel, pitch, pitch, 60 * bytes_per_pixel, 16});
    draw_text(ctx, return_to, font(ctx, return_to, 0), status.at, 560, 22, kWhite, 0x632C, kCentred);
}

}  // namespace sporewake::turn
