// The roster page (page 4): the current group's units in list box 1, nine rows at a time, each drawn with its
// picture, icon row and numbers, and the side's points, the unit limit and the group's count.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using namespace click;

constexpr uint32_t kPanelListA = 0x43d6c0, kPanelListB = 0x43d6f0, kPanelListC = 0x43d770,
                   kEntityStoreUsedCount = 0x478960, kEntityStoreFreeCount = 0x4788c0,
                   kSpriteColumnDrawB = 0x474150, kUiTargetSet = 0x475100, kTextDrawFormatted = 0x475a60;
constexpr uint32_t kPanelHandle = 0x50aa54, kPanelPitch = 0x50aa60, kDisplayPixelFormat = 0x512aa0;
constexpr uint32_t kEntryFormat = 0x4c12b4, kLockedMarker = 0x4caa68, kNumberFormat = 0x4c11cc,
                   kCampaignLimitText = 0x4caa9c, kRowNumberFormat = 0x4c12f4;
constexpr uint32_t kMissionFlag = 0x510c5e;
// Row k of the page owns button 10 + k, so the nine rows use buttons 10 to 18 and the recruit
// button 27 lies outside that range.
constexpr uint32_t kRosterList = 1, kRows = 9, kFirstButton = 10, kRecruitButton = 27;
constexpr uint32_t kPointsString = 84, kLimitString = 88, kCountString = 90, kStoreLabel = 91,
                   kValueLabel = 92, kExperienceLabel = 93;
// A list entry may fill 128 bytes while a text record takes 119 - 20 = 99, which is why the page
// update shortens the entry when it copies it.
constexpr uint32_t kTextSize = 1024, kListTextSize = 128, kRecordTextSize = 119 - 0x14;
// Unit bytes.
constexpr uint32_t kStrength = 22, kExperience = 23, kStore = 24, kOwnDef67 = 63, kNameLock = 77, kValue = 90;
constexpr uint8_t kLockedName = 2;
// The drawing: rows 30 apart from y 96, the groove and the separators.
constexpr int32_t kRowTop = 96, kRowStep = 30;
constexpr uint32_t kRight = 1, kDown = 3;
constexpr uint32_t kNumberColour = 0xb552, kNumberShadow = 0x4228, kValueColour = 0xce59, kValueShadow = 0x528a;

// A strength of 0 marks a free record. The list, the page drawing and anything else here that
// walks the group must skip such records.
bool used(const CpuContext& ctx, uint32_t unit) { return read8(ctx, unit + kStrength) != 0; }
// There is no range check, so the caller has to keep i inside the group.
uint32_t unit_of_row(const CpuContext& ctx, uint32_t i) { return group_address(ctx) + i * kRecordSize; }

// The slot selects the formatter, since the points go through sprintf and the other numbers
// through wsprintfA. A copy that answers 0 is reported and the page update carries on.
void store_number(CpuContext& ctx, uint32_t here, uint32_t slot, uint32_t n, uint32_t value) {
    GuestLocals text(ctx, kTextSize);
    write8(ctx, text.at, 0);
    call_crt(ctx, slot, here, {text.at, kNumberFormat, value});
    call_reported(ctx, kStrtabCopy, here, {n, text.at});
}

void draw_line(CpuContext& ctx, uint32_t here, uint32_t pixels, uint32_t pitch, uint32_t x, uint32_t y,
               uint32_t direction, uint32_t length, uint32_t colour) {
    call_game(ctx, kImageDrawLine, here,
              {pixels, x, y, direction, length, colour, pitch, read32(ctx, kDisplayPixelFormat)});
}

void draw_row_number(CpuContext& ctx, uint32_t here, uint32_t font0, uint32_t pixels, uint32_t pitch,
                     uint32_t label, uint32_t value, uint32_t x, uint32_t y, uint32_t colour, uint32_t shadow) {
    // wsprintfA writes at most 1024 bytes, so a buffer of this size holds whatever the label and
    // the value produce.
    GuestLocals text(ctx, kTextSize);
    write8(ctx, text.at, 0);
    call_crt(ctx, kWsprintfASlot, here, {text.at, kRowNumberFormat, call_game(ctx, kStrtabGet, here, {label}), value});
    call_game(ctx, kBitmapFontSetTarget, here, {font0, pixels, pitch});
    call_game(ctx, kBitmapFontDrawText, here, {font0, text.at, x, y, 0, colour, shadow, 0, 0, 0});
}

}  // namespace

// int __cdecl screen2_roster_list_fill(void): list box 1 gets one entry per used unit of the group; 1.
GUEST_FUNCTION(0x459500, screen2_roster_list_fill) {
    call_game(ctx, kPanelListA, here, {kRosterList});
    // The group's last record is not listed. Unused records add no entry, so list position and
    // record number agree as long as the used units stand without a gap at the group's start; the
    // page update goes by position and the drawing by record number.
    for (uint32_t i = 0; i < kGroupRecords - 1; ++i) {
        uint32_t unit = unit_of_row(ctx, i);
        if (!used(ctx, unit)) continue;
        GuestLocals name(ctx, kUnitNameSize + 3), text(ctx, kTextSize);
        copy_text_cut(ctx, name.at, unit, kUnitNameSize);  // the name's 20 characters, whatever follows them
        call_crt(ctx, kWsprintfASlot, here, {text.at, kEntryFormat, name.at});
        if (read8(ctx, unit + kNameLock) == kLockedName) {
            // The marker is joined on the host side, where the string can grow freely, and the
            // result is then cut to 1023 characters so that it fits the guest buffer with its NUL.
            std::string entry = read_guest_cstr(ctx, text.at) + read_guest_cstr(ctx, kLockedMarker);
            if (entry.size() >= kTextSize) entry.resize(kTextSize - 1);
            write_guest_cstr(ctx, text.at, entry);
        }
        call_game(ctx, kPanelListB, here, {kRosterList, text.at});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_roster_page_update(int first): the page's numbers, recruit button and the nine rows; 1.
GUEST_FUNCTION(0x459a10, screen2_roster_page_update) {
    int32_t first = arg_i32(ctx, 0);
    uint32_t g = side(ctx);
    bool campaign = game_kind(ctx) == kCampaignGame;
    // Kept signed because the test below treats negative points like 0.
    int32_t points = static_cast<int32_t>(call_game(ctx, kProgressSidePoints, here, {g}));
    store_number(ctx, here, kSprintfSlot, kPointsString, static_cast<uint32_t>(points));
    if (campaign) {
        // A campaign shows a fixed text in place of a unit limit, and the map scan is not run for
        // it here.
        call_reported(ctx, kStrtabCopy, here, {kLimitString, kCampaignLimitText});
    } else {
        store_number(ctx, here, kWsprintfASlot, kLimitString, call_game(ctx, kMapScanC, here, {g}));
    }
    store_number(ctx, here, kWsprintfASlot, kCountString, call_game(ctx, kEntityStoreUsedCount, here, {g}));
    // The recruit button is only ever unmarked in this function, by whichever of the following
    // tests applies: no points, no free record, the limit reached, or a campaign mission whose
    // flag is 0. Its marked state has to be set up before the call.
    if (points < 1) call_game(ctx, kTextRecordUnmark, here, {kRecruitButton});
    if (call_game(ctx, kEntityStoreFreeCount, here, {g}) == 0) call_game(ctx, kTextRecordUnmark, here, {kRecruitButton});
    if (!campaign) {
        int32_t count = static_cast<int32_t>(call_game(ctx, kEntityStoreUsedCount, here, {g}));
        // Reaching the limit is enough: with a limit of 8, a count of 8 unmarks the button and a
        // count of 7 leaves it alone.
        if (count >= read_i32(ctx, S::scan_value)) call_game(ctx, kTextRecordUnmark, here, {kRecruitButton});
    } else if (read8(ctx, kMissionFlag) == 0) {
        call_game(ctx, kTextRecordUnmark, here, {kRecruitButton});
    }
    GuestLocals text(ctx, kListTextSize);
    for (uint32_t k = 0; k < kRows; ++k) {
        // With first = 9 the page shows list entries 9 to 17, still in text records 0 to 8 and
        // with buttons 10 to 18.
        uint32_t row = static_cast<uint32_t>(first) + k;
        // The buffer is shared by all nine rows, so it is emptied before each query to keep the
        // previous row's text out.
        write8(ctx, text.at, 0);
        uint32_t record_text = call_game(ctx, kTextRecord, here, {k});
        if (call_game(ctx, kPanelListC, here, {kRosterList, row, text.at}) != 0) {
            copy_text_cut(ctx, record_text, text.at, kRecordTextSize);
            // Row buttons are marked only outside a campaign. In a campaign the row shows its
            // text, but its button is unmarked just like that of an empty row.
            call_game(ctx, campaign ? kTextRecordUnmark : kTextRecordMark, here, {kFirstButton + k});
        } else {
            // Rows past the end of the list must be blanked, or they would keep the text from an
            // earlier scroll position.
            write8(ctx, record_text, 0);
            call_game(ctx, kTextRecordUnmark, here, {kFirstButton + k});
        }
    }
    // The redraws come last so that they see the new texts and button marks.
    call_game(ctx, kPanelRedrawAll, here);
    call_game(ctx, kRedraw, here);
    return_cdecl(ctx, 1);
}

// void __cdecl screen2_roster_page_draw(void): the panel's draw callback of the roster page.
GUEST_FUNCTION(0x4595f0, screen2_roster_page_draw) {
    bool campaign = game_kind(ctx) == kCampaignGame;
    call_reported(ctx, kViewRender, here, {campaign ? 0u : 1u});
    uint32_t pixels = call_game(ctx, kPanelTextBuffer, here);
    uint32_t pitch = call_game(ctx, kPanelValueA60, here);
    // Two touching vertical lines, a lighter one at x 415 and a darker one at 416, make the
    // groove.
    draw_line(ctx, here, pixels, pitch, 415, 62, kDown, 298, 0x632c);
    draw_line(ctx, here, pixels, pitch, 416, 62, kDown, 298, 0x2945);
    int32_t first = read_i32(ctx, S::roster_first);
    uint32_t font0 = font(ctx, here, 0);
    for (int32_t k = 0; k < static_cast<int32_t>(kRows); ++k) {
        // The sum is taken in 64 bits so that a first row near the int32 limit cannot overflow
        // before the range test.
        int64_t i = int64_t{first} + k;
        if (i < 0 || i >= static_cast<int64_t>(kGroupRecords)) continue;  // rows stay inside the group
        uint32_t unit = unit_of_row(ctx, static_cast<uint32_t>(i));
        if (!used(ctx, unit)) continue;
        uint32_t y = static_cast<uint32_t>(kRowTop + kRowStep * k);
        call_game(ctx, kUiTargetSet, here, {tracked_block(ctx, read32(ctx, kPanelHandle)), read32(ctx, kPanelPitch)});
        // The unit holds only a table index in byte 63; the picture number is byte 66 of that
        // table entry.
        uint32_t picture = read8(ctx, kDef67Table + read8(ctx, unit + kOwnDef67) * kDef67Size + 66);
        // Unlike on the refill page, a picture that fails here ends the whole drawing, so this
        // row's numbers and all later rows are left out.
        if (call_game(ctx, kSpriteColumnDrawB, here, {123, y - 16, picture}) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        call_game(ctx, kTextDrawFormatted, here, {unit, pixels, pitch, 300, y - 18, 1});
        // The division drops the remainder: a stored 30 is shown as 2 and a stored 11 as 0.
        draw_row_number(ctx, here, font0, pixels, pitch, kStoreLabel, read8(ctx, unit + kStore) / 12u, 130, y,
                        kNumberColour, kNumberShadow);
        draw_row_number(ctx, here, font0, pixels, pitch, kExperienceLabel, read8(ctx, unit + kExperience), 190, y,
                        kNumberColour, kNumberShadow);
        // The value is left out when the progress count is 1. Otherwise the byte is shown times
        // ten, so 7 appears as 70 and the highest possible number is 2550.
        if (call_game(ctx, kProgressCountA, here) != 1)
            draw_row_number(ctx, here, font0, pixels, pitch, kValueLabel, read8(ctx, unit + kValue) * 10u, 245, y,
                            kValueColour, kValueShadow);
        // The separators of neighbouring rows touch: row 0 has its lower line at 96 + 4 = 100 and
        // row 1 its upper line at 126 - 25 = 101, which together form one two-pixel groove.
        draw_line(ctx, here, pixels, pitch, 130, y - 25, kRight, 240, 0x18e3);
        draw_line(ctx, here, pixels, pitch, 130, y + 4, kRight, 240, 0x2945);
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::unit
