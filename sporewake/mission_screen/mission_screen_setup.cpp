// The mission screen's start and end: strings, samples and pictures loaded, the view, head-up display and unit
// panel started, the first turn's automatic saves, the turn timer armed; and all of it released again.
#include <cstring>

#include "cpu/registration.h"
#include "sporewake/mission_screen/mission_screen_state.h"

namespace sporewake::mission_screen {

using namespace recomp;

namespace {

// A handle word that holds nothing of this screen's set-up: the teardown passes it by.
constexpr uint32_t kNoHandle = 0xffffffffu;
constexpr uint32_t kHeldHandles[] = {kColourTable, kPicture, kPanelStrip};

// The automatic saved-game slots of a mission.
constexpr uint32_t kSlotMissionStart = 31, kSlotScreenStart = 33;
constexpr uint32_t kStripRows = 100;
constexpr uint32_t kPixels8Size = 640 * 480;
constexpr uint32_t kPaletteSize = 1028;  // a word, then 256 entries of 4 bytes
constexpr uint32_t kSampleKind = 2, kSampleVolume = 96;

uint32_t tick_count(CpuContext& ctx, uint32_t here) { return call_import(ctx, kGetTickCountSlot, here); }

// The address of a held picture block (its record's pointer) and its shape words.
uint32_t block_pixels(CpuContext& ctx, uint32_t handle) { return read32(ctx, tracked_record(handle) + 4); }
uint32_t block_rows(CpuContext& ctx, uint32_t handle) { return read32(ctx, tracked_record(handle) + 16); }
uint32_t block_pitch(CpuContext& ctx, uint32_t handle) { return read32(ctx, tracked_record(handle) + 20); }

// random_seed_words performed in place: the seed becomes the tick count as a double.
void reseed_from_clock(CpuContext& ctx, uint32_t here) {
    uint32_t now = tick_count(ctx, here);
    double seed = static_cast<double>(static_cast<uint64_t>(now));
    uint64_t bits;
    std::memcpy(&bits, &seed, sizeof bits);
    enter_in_place(ctx, 0x463820);
    write32(ctx, kRandomSeedWords, static_cast<uint32_t>(bits));
    write32(ctx, kRandomSeedWords + 4, static_cast<uint32_t>(bits >> 32));
    write32(ctx, kRandomSeedWords + 8, 0);
    write32(ctx, kRandomSeedWords + 12, 0);
}

uint32_t display_value(CpuContext& ctx, uint32_t here, uint32_t index) {
    return call_cdecl_at(ctx, kDisplayValueByIndex, here, {index});
}

// Steps 10 and 12: the 16-bit picture, its colour table and the strip of its bottom rows. False on a failure,
// already reported.
bool load_pictures(CpuContext& ctx, uint32_t here) {
    uint32_t width = display_value(ctx, here, 4);
    uint32_t height = display_value(ctx, here, 3);
    uint32_t bytes = display_value(ctx, here, 2);
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kPicture, width * height * bytes, kPictureTag}) == 0) return false;
    call_cdecl_at(ctx, kTrackedSetShape, here, {read32(ctx, kPicture), width, height, width * bytes});

    GuestLocals locals(ctx, kPaletteSize + 4);
    uint32_t palette = locals.at, pixels8 = locals.at + kPaletteSize;
    uint32_t palette_file = call_cdecl_at(ctx, kDataPathFmt, here, {0, kPaletteFile});
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {palette_file, palette, 0, 255}) == 0) return false;
    if (call_cdecl_at(ctx, kColourTableBuild, here, {palette, kColourTable, read32(ctx, kDisplayFormatWord)}) == 0)
        return false;
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {pixels8, kPixels8Size, kPixelsTag}) == 0) return false;
    uint32_t pixels_file = call_cdecl_at(ctx, kDataPathFmt, here, {0, kPixelsFile});
    uint32_t pixels8_block = block_pixels(ctx, read32(ctx, pixels8));
    if (call_cdecl_at(ctx, kBmpLoadPixels, here, {pixels_file, pixels8_block}) == 0) return false;
    uint32_t colour_table = block_pixels(ctx, read32(ctx, kColourTable));
    call_cdecl_at(ctx, kConvertRow8to16, here,
                  {pixels8_block, block_pixels(ctx, read32(ctx, kPicture)), colour_table, kPixels8Size});
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, pixels8)}) == 0) report(ctx, here, {});

    write32(ctx, kDragged, 0);
    enter_in_place(ctx, 0x447bb0);  // blit_set_colour_table, performed in place
    write32(ctx, kBlitColourTable, colour_table);
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kPanelStrip, width * bytes * kStripRows, kStripTag}) == 0)
        return false;
    call_cdecl_at(ctx, kTrackedSetShape, here, {read32(ctx, kPanelStrip), width, kStripRows, width * bytes});
    return true;
}

void arm_turn_timer(CpuContext& ctx, uint32_t here) {
    write32(ctx, kTimeUp, 0);
    write32(ctx, kTimerOn, 0);
    if (call_cdecl_al_at(ctx, kProgressCheckA, here) == 0 || turn_counter(ctx) == 0) return;
    write32(ctx, kTimerOn, 1);
    write32(ctx, kTimerStart, tick_count(ctx, here));
    write32(ctx, kTimerNow, tick_count(ctx, here));
    uint32_t units = read32(ctx, kSideUnits);
    write32(ctx, kTimerUnits, units);
    uint32_t seconds = call_cdecl_al_at(ctx, kProgressCheckA, here);
    write32(ctx, kTimerSeconds, seconds);
    uint32_t budget = progress_496_or_500(ctx) != 0 ? seconds * 1000 : units * seconds * 1000;
    write32(ctx, kTimerBudget, budget);
}

}  // namespace

// int __cdecl screen3_init(void): 1 when the screen is ready, 0 when a step failed (what was loaded stays).
GUEST_FUNCTION(0x419d90, screen3_init) {
    auto fail = [&] {
        report(ctx, here, {});
        return_cdecl(ctx, 0);
    };
    // Nothing of this set-up is held yet: a teardown after a failed step frees only what was taken.
    for (uint32_t at : kHeldHandles) write32(ctx, at, kNoHandle);
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, kSamples + 4 * i, kNoHandle);
    write32(ctx, kCursorOff, 0);
    if (call_cdecl_at(ctx, kStrtabLoad, here, {0, kStringTableFile}) == 0) return fail();
    enter_in_place(ctx, 0x47f2c0);  // frame_limiter_reset, performed in place
    write32(ctx, 0x522ed8, 1);
    write32(ctx, 0x522ee8, 0);
    write32(ctx, 0x522eec, 0);
    write32(ctx, 0x522ef0, 0);

    uint32_t kind = game_kind(ctx);
    if (kind == 1 && turn_counter(ctx) == 0 && call_cdecl_at(ctx, kSaveGame, here, {kSlotMissionStart}) == 0)
        report(ctx, here, {});
    if ((kind != 1 || acting_side(ctx) == 0) && call_cdecl_at(ctx, kSaveGame, here, {kSlotScreenStart}) == 0)
        report(ctx, here, {});
    if (turn_counter(ctx) == 0) call_cdecl_at(ctx, kScreen5Helper, here);
    // Kinds 1, 3 and 4 each reseed; the network game keeps the seed all players share.
    if (game_kind(ctx) == 1) reseed_from_clock(ctx, here);
    if (game_kind(ctx) == 3) reseed_from_clock(ctx, here);
    if (game_kind(ctx) == 4) reseed_from_clock(ctx, here);

    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t name = call_cdecl_at(ctx, kDataPathFmt, here, {8, kSampleNameFormats[i]});
        enter_in_place(ctx, 0x460440);  // options_value_e4, performed in place
        uint32_t volume_setting = read32(ctx, kSettingsSampleWord);
        if (call_cdecl_at(ctx, kSoundSampleLoad, here,
                          {kSamples + 4 * i, name, kSampleKind, volume_setting, kSampleVolume}) == 0)
            return fail();
    }

    call_cdecl_at(ctx, kMissionViewReset, here);
    write32(ctx, kSkipNextMouseMove, 0);
    call_cdecl_at(ctx, kMsglogClear, here);
    write32(ctx, kCommandMode, 0);
    write32(ctx, kCommandState, 0);
    write8(ctx, kCommandByte, 0);
    write32(ctx, kHudOff, 0);
    write32(ctx, kRateShown, 0);

    if (call_cdecl_at(ctx, kEntityStoreUsedCount, here, {acting_side(ctx)}) == 0 && turn_counter(ctx) == 0) {
        enter_in_place(ctx, 0x419ac0);  // mission_header_u8_546, performed in place
        if (read8(ctx, kHeaderFirstTurnByte) == 1) {
            enter_in_place(ctx, 0x43b290);  // progress_store_u8_261, performed in place
            write8(ctx, kTurnCounter, 1);
        }
    }
    if (turn_counter(ctx) == 0) {
        write32(ctx, kSideUnits, 0xffffffffu);
        write32(ctx, kShownTurn, 0xffffffffu);
    } else {
        write32(ctx, kSideUnits, call_cdecl_at(ctx, kEntityCountOfSide, here, {acting_side(ctx)}));
        write32(ctx, kShownTurn, turn_counter(ctx));
    }

    if (!load_pictures(ctx, here)) return fail();
    arm_turn_timer(ctx, here);

    uint32_t picture = read32(ctx, kPicture), strip = read32(ctx, kPanelStrip);
    uint32_t picture_pitch = block_pitch(ctx, picture);
    call_cdecl_at(ctx, kCopyRectWords, here,
                  {block_pixels(ctx, picture) + (block_rows(ctx, picture) - kStripRows) * picture_pitch,
                   block_pixels(ctx, strip), picture_pitch, block_pitch(ctx, strip), picture_pitch, kStripRows});

    write32(ctx, kPickX, 0xffffffffu);
    write32(ctx, kPickY, 0xffffffffu);
    write32(ctx, kPickedObject, 0);
    write32(ctx, kPickedCell, 0);
    write16(ctx, kPickMark, 0xffff);
    write16(ctx, kTransitionWord, 0xffff);
    write32(ctx, kViewRect, kViewX);
    write32(ctx, kViewRect + 4, kViewY);
    write32(ctx, kViewRect + 8, kViewW);
    write32(ctx, kViewRect + 12, kViewH);

    enter_in_place(ctx, 0x40b670);  // frame_state_rect_a, performed in place
    write32(ctx, kFrameRectA, kViewX);
    write32(ctx, kFrameRectA + 4, kViewY);
    write32(ctx, kFrameRectA + 8, kViewW);
    write32(ctx, kFrameRectA + 12, kViewH);
    write32(ctx, kFramePosX, kViewX);
    write32(ctx, kFramePosY, kViewY);
    enter_in_place(ctx, 0x40b6b0);  // frame_state_rect_b, performed in place
    write32(ctx, kFrameRectB, 0);
    write32(ctx, kFrameRectB + 4, 0);
    write32(ctx, kFrameRectB + 8, kViewW / 2);
    write32(ctx, kFrameRectB + 12, kViewH / 2);
    write32(ctx, kFramePosX, kViewX);
    write32(ctx, kFramePosY, kViewY);

    uint32_t pixels = block_pixels(ctx, picture), pitch = picture_pitch;
    uint32_t font = call_cdecl_at(ctx, kBitmapFontGet, here, {0});
    uint32_t s1 = read32(ctx, kSamples), s2 = read32(ctx, kSamples + 4), s3 = read32(ctx, kSamples + 8),
             s4 = read32(ctx, kSamples + 12);
    if (call_cdecl_at(ctx, kMisuiInit, here,
                      {kViewX, kViewY, kViewW, kViewH, 1, pixels, pitch, font, strip, s1, s2, s3}) == 0)
        return fail();
    if (call_cdecl_at(ctx, kMisauxInit, here, {kViewX, kViewY, kViewW, kViewH, pixels, pitch, s1, s2, s4}) == 0)
        return fail();
    font = call_cdecl_at(ctx, kBitmapFontGet, here, {0});
    if (call_cdecl_at(ctx, kStoreTwelveWords, here,
                      {kViewX, kViewY, kViewW, kViewH, 1, pixels, pitch, font, strip, s1, s2}) == 0)
        return fail();

    uint32_t draw = turn_counter(ctx) != 0 ? 1 : 0;
    call_cdecl_at(ctx, kScreen3Main, here, {draw});
    call_cdecl_at(ctx, kScreen3Main, here, {draw});
    enter_in_place(ctx, 0x40b4c0);  // sequence_flag_set, performed in place
    write32(ctx, kSequenceFlag, 1);
    if (call_cdecl_at(ctx, kLogicRuleB, here, {acting_side(ctx)}) == 0) return fail();
    call_cdecl_at(ctx, kCameraSet, here, {3200, 3200, 0, 3200, 3200, 3200});

    if (turn_counter(ctx) == 0) {
        enter_in_place(ctx, kMissionViewPresetFocus);  // performed in place
        write32(ctx, kViewModeWord, 2);
        write32(ctx, kViewQuadrantWord, 0);
        call_cdecl_at(ctx, kMissionViewStartCamera, here);
    } else if (call_cdecl_at(ctx, kMisuiSelectNextUnit, here, {1}) != 0) {
        if (turn_counter(ctx) == 1) call_cdecl_at(ctx, kMissionViewSetUnitFocus, here);
        call_cdecl_at(ctx, kMissionViewReapply, here);
    } else {
        call_cdecl_at(ctx, kMissionViewSetTactical, here);
    }
    enter_in_place(ctx, kMisuiSetLockFree);  // performed in place
    write32(ctx, kUnitPanelLockWord, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl screen3_leave(void): every release is tried; a failed one is reported. A sample or block that the
// set-up never took (it failed before) is passed by, and each one freed is marked as gone, so no handle of an
// earlier screen or of another owner is freed. Returns 1.
GUEST_FUNCTION(0x41a780, screen3_leave) {
    auto checked = [&](uint32_t target, std::initializer_list<uint32_t> args) {
        if (call_cdecl_at(ctx, target, here, args) == 0) report(ctx, here, {});
    };
    auto release = [&](uint32_t target, uint32_t handle_word) {
        uint32_t handle = read32(ctx, handle_word);
        if (handle == kNoHandle) return;
        checked(target, {handle});
        write32(ctx, handle_word, kNoHandle);
    };
    enter_in_place(ctx, 0x40b4c0);  // sequence_flag_set, performed in place
    write32(ctx, kSequenceFlag, 0);
    for (uint32_t i = 0; i < 4; ++i) release(kSoundSampleFree, kSamples + 4 * i);
    checked(kTextPageSetsRelease, {});
    release(kTrackedFree, kColourTable);
    checked(kMisauxRelease, {});
    checked(kMisuiRelease, {});
    release(kTrackedFree, kPicture);
    release(kTrackedFree, kPanelStrip);
    checked(kStrtabRelease, {0});
    return_cdecl(ctx, 1);
}

// int __cdecl screen3_main_entry(void): the head-up display's area, one full frame, the cursor reset.
GUEST_FUNCTION(0x41a960, screen3_main_entry) {
    call_cdecl_at(ctx, kMisauxDraw, here);
    call_cdecl_at(ctx, kScreen3Main, here, {1});
    call_cdecl_at(ctx, kCursorReset, here);
    return_cdecl(ctx, 1);
}

// void __cdecl screen3_reset_marker(void)
GUEST_FUNCTION(0x419d80, screen3_reset_marker) {
    write32(ctx, kSideUnits, 0xffffffffu);
    write32(ctx, kShownTurn, 0xffffffffu);
    return_cdecl(ctx, 0xffffffffu);
}

// void __cdecl screen3_set_value_a(int value)
GUEST_FUNCTION(0x41d6a0, screen3_set_value_a) {
    uint32_t value = arg(ctx, 0);
    write32(ctx, kRedraw, value);
    return_cdecl(ctx, value);
}

}  // namespace sporewake::mission_screen
