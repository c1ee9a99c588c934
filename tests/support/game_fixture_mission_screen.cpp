#include "support/game_fixture_mission_screen.h"

#include <algorithm>

#include "sporewake/mission_screen/mission_screen_state.h"

namespace recomp::test {

namespace ms = sporewake::mission_screen;

MissionScreenWorld& mission_screen_world() {
    static MissionScreenWorld w;
    return w;
}

namespace {

MissionScreenWorld& w() { return mission_screen_world(); }

void record(CpuContext& ctx, uint32_t address) {
    ScreenCall c{address, {}};
    for (unsigned i = 0; i < c.args.size(); ++i) c.args[i] = arg(ctx, i);
    w().calls.push_back(c);
}
uint32_t result_of(uint32_t address, uint32_t fallback = 1) {
    auto it = w().results.find(address);
    return it == w().results.end() ? fallback : it->second;
}

template <uint32_t A>
void recorder(CpuContext& ctx) {
    record(ctx, A);
    return_cdecl(ctx, result_of(A));
}

void tracked_alloc_double(CpuContext& ctx) {
    record(ctx, ms::kTrackedAlloc);
    if (result_of(ms::kTrackedAlloc) == 0) return return_cdecl(ctx, 0);
    uint32_t handle = w().next_handle++;
    write32(ctx, arg(ctx, 0), handle);
    write32(ctx, ms::tracked_record(handle), 1);
    write32(ctx, ms::tracked_record(handle) + 4, 0x04000000 + 0x100000 * handle);
    return_cdecl(ctx, 1);
}
void tracked_set_shape_double(CpuContext& ctx) {
    record(ctx, ms::kTrackedSetShape);
    uint32_t r = ms::tracked_record(arg(ctx, 0));
    write32(ctx, r + 12, arg(ctx, 1));
    write32(ctx, r + 16, arg(ctx, 2));
    write32(ctx, r + 20, arg(ctx, 3));
    return_cdecl(ctx, 1);
}
void colour_table_double(CpuContext& ctx) {
    record(ctx, ms::kColourTableBuild);
    if (result_of(ms::kColourTableBuild) == 0) return return_cdecl(ctx, 0);
    uint32_t handle = w().next_handle++;
    write32(ctx, arg(ctx, 1), handle);
    write32(ctx, ms::tracked_record(handle), 1);
    write32(ctx, ms::tracked_record(handle) + 4, 0x04000000 + 0x100000 * handle);
    return_cdecl(ctx, 1);
}
void display_value_double(CpuContext& ctx) {
    record(ctx, ms::kDisplayValueByIndex);
    uint32_t index = arg(ctx, 0);
    return_cdecl(ctx, index == 4 ? 640 : index == 3 ? 480 : index == 2 ? 2 : 0);
}
void data_path_double(CpuContext& ctx) {
    record(ctx, ms::kDataPathFmt);
    return_cdecl(ctx, 0x0e200000 + (arg(ctx, 1) & 0xffff));  // a path that names its format
}
void sample_load_double(CpuContext& ctx) {
    record(ctx, ms::kSoundSampleLoad);
    bool fails = w().failing_sample_format != 0 && arg(ctx, 1) == 0x0e200000 + (w().failing_sample_format & 0xffff);
    if (!fails) write32(ctx, arg(ctx, 0), 0x60 + (arg(ctx, 0) - ms::kSamples) / 4);
    return_cdecl(ctx, fails ? 0 : 1);
}
void font_get_double(CpuContext& ctx) {
    record(ctx, ms::kBitmapFontGet);
    return_cdecl(ctx, kScreenFontBase + arg(ctx, 0));
}
void strtab_get_double(CpuContext& ctx) {
    record(ctx, ms::kStrtabGet);
    return_cdecl(ctx, kScreenTimerLabel + arg(ctx, 0));
}
void display_begin_double(CpuContext& ctx) {
    record(ctx, ms::kDisplayBegin);
    return_cdecl(ctx, kScreenSurface);
}
void tick_double(CpuContext& ctx) { return_stdcall(ctx, 0, w().tick); }
constexpr uint32_t kWsprintfRecord = 0x7e5a0000, kSprintfRecord = 0x7e5a0010;
void wsprintf_double(CpuContext& ctx) {
    record(ctx, kWsprintfRecord);
    return_cdecl(ctx, 1);
}
void sprintf_double(CpuContext& ctx) {
    record(ctx, kSprintfRecord);
    return_cdecl(ctx, 1);
}

}  // namespace

MissionScreenTest::MissionScreenTest() {
    w() = MissionScreenWorld{};
    for (auto [address, fn] : std::initializer_list<std::pair<uint32_t, GuestFn>>{
             {ms::kStrtabLoad, recorder<ms::kStrtabLoad>},
             {ms::kStrtabRelease, recorder<ms::kStrtabRelease>},
             {ms::kStrtabGet, strtab_get_double},
             {ms::kStrtabSelect, recorder<ms::kStrtabSelect>},
             {ms::kSaveGame, recorder<ms::kSaveGame>},
             {ms::kScreen5Helper, recorder<ms::kScreen5Helper>},
             {ms::kSoundSampleLoad, sample_load_double},
             {ms::kSoundSampleFree, recorder<ms::kSoundSampleFree>},
             {ms::kDataPathFmt, data_path_double},
             {ms::kMsglogClear, recorder<ms::kMsglogClear>},
             {ms::kEntityStoreUsedCount, recorder<ms::kEntityStoreUsedCount>},
             {ms::kEntityCountOfSide, recorder<ms::kEntityCountOfSide>},
             {ms::kDisplayValueByIndex, display_value_double},
             {ms::kDisplayBegin, display_begin_double},
             {ms::kDisplayEnd, recorder<ms::kDisplayEnd>},
             {ms::kDisplayPresent, recorder<ms::kDisplayPresent>},
             {ms::kTrackedAlloc, tracked_alloc_double},
             {ms::kTrackedFree, recorder<ms::kTrackedFree>},
             {ms::kTrackedSetShape, tracked_set_shape_double},
             {ms::kCopyRectWords, recorder<ms::kCopyRectWords>},
             {ms::kBmpLoadPalette, recorder<ms::kBmpLoadPalette>},
             {ms::kBmpLoadPixels, recorder<ms::kBmpLoadPixels>},
             {ms::kColourTableBuild, colour_table_double},
             {ms::kConvertRow8to16, recorder<ms::kConvertRow8to16>},
             {ms::kProgressCheckA, recorder<ms::kProgressCheckA>},
             {ms::kProgressCheckC, recorder<ms::kProgressCheckC>},
             {ms::kStoreTwelveWords, recorder<ms::kStoreTwelveWords>},
             {ms::kLogicRuleB, recorder<ms::kLogicRuleB>},
             {ms::kCameraSet, recorder<ms::kCameraSet>},
             {ms::kTextPageSetsRelease, recorder<ms::kTextPageSetsRelease>},
             {ms::kTextPageShow, recorder<ms::kTextPageShow>},
             {ms::kTextPagesReadD, recorder<ms::kTextPagesReadD>},
             {ms::kTextPageSelect, recorder<ms::kTextPageSelect>},
             {ms::kBitmapFontGet, font_get_double},
             {ms::kBitmapFontSetTarget, recorder<ms::kBitmapFontSetTarget>},
             {ms::kBitmapFontDrawText, recorder<ms::kBitmapFontDrawText>},
             {ms::kCursorReset, recorder<ms::kCursorReset>},
             {ms::kCursorDraw, recorder<ms::kCursorDraw>},
             {ms::kOptionsValueF8, recorder<ms::kOptionsValueF8>},
             {ms::kOptionsDrawA, recorder<ms::kOptionsDrawA>},
             {ms::kOptionsDrawB, recorder<ms::kOptionsDrawB>},
             {ms::kSceneFrameStep, recorder<ms::kSceneFrameStep>},
             {ms::kHudDraw, recorder<ms::kHudDraw>},
             {ms::kEngineGuardedCallA, recorder<ms::kEngineGuardedCallA>},
             {ms::kEngineGuardedCallB, recorder<ms::kEngineGuardedCallB>},
             {ms::kTextinputDrawLines, recorder<ms::kTextinputDrawLines>},
             {ms::kTextinputFormatStatus, recorder<ms::kTextinputFormatStatus>},
             {ms::kTextinputDrawPanel, recorder<ms::kTextinputDrawPanel>},
             {ms::kLimitFrameRate, recorder<ms::kLimitFrameRate>},
             {ms::kMissionViewReset, recorder<ms::kMissionViewReset>},
             {ms::kMissionViewSetTactical, recorder<ms::kMissionViewSetTactical>},
             {ms::kMissionViewSetUnitFocus, recorder<ms::kMissionViewSetUnitFocus>},
             {ms::kMissionViewReapply, recorder<ms::kMissionViewReapply>},
             {ms::kMissionViewStartCamera, recorder<ms::kMissionViewStartCamera>},
             {ms::kMisauxGetD4, recorder<ms::kMisauxGetD4>},
             {ms::kMisauxInit, recorder<ms::kMisauxInit>},
             {ms::kMisauxRelease, recorder<ms::kMisauxRelease>},
             {ms::kMisauxDraw, recorder<ms::kMisauxDraw>},
             {ms::kHudDrawInfoText, recorder<ms::kHudDrawInfoText>},
             {ms::kHudRadarDraw, recorder<ms::kHudRadarDraw>},
             {ms::kMisuiInit, recorder<ms::kMisuiInit>},
             {ms::kMisuiRelease, recorder<ms::kMisuiRelease>},
             {ms::kMisuiSelectNextUnit, recorder<ms::kMisuiSelectNextUnit>},
             {ms::kMisuiDrawInfoText, recorder<ms::kMisuiDrawInfoText>},
             {ms::kScreen3StatusPanel, recorder<ms::kScreen3StatusPanel>},
             {ms::kMissionGoalsDraw, recorder<ms::kMissionGoalsDraw>},
         })
        register_function(address, fn);
    bind_import(sporewake::kGetTickCountSlot, tick_double);
    bind_import(sporewake::kWsprintfASlot, wsprintf_double);
    bind_import(ms::kSprintfSlot, sprintf_double);
    answer(ms::kOptionsValueF8, 0);
    answer(ms::kMisauxGetD4, 0);
    answer(ms::kProgressCheckA, 0);
    write_f64(ctx, ms::kRateScale, kScreenRateScale);
    write_f64(ctx, ms::kRateSameTick, kScreenRateSameTick);
    write_f64(ctx, ms::kRateNumerator, kScreenRateNumerator);
    put32(ms::kDisplayPitchWord, kScreenDisplayPitch);
    put32(ms::kStrtabCurrentWord, 0xffffffffu);
}

void MissionScreenTest::record_frames() { register_function(ms::kScreen3Main, recorder<ms::kScreen3Main>); }

std::vector<ScreenCall> MissionScreenTest::calls_to(uint32_t address) const {
    std::vector<ScreenCall> out;
    for (const ScreenCall& c : mission_screen_world().calls)
        if (c.address == address) out.push_back(c);
    return out;
}

std::vector<uint32_t> MissionScreenTest::order_of(std::initializer_list<uint32_t> addresses) const {
    std::vector<uint32_t> out;
    for (const ScreenCall& c : mission_screen_world().calls)
        if (std::find(addresses.begin(), addresses.end(), c.address) != addresses.end()) out.push_back(c.address);
    return out;
}

void MissionScreenTest::put_progress(uint8_t kind, uint8_t turn, uint8_t side) {
    write8(ctx, ms::kGameKind, kind);
    write8(ctx, ms::kTurnCounter, turn);
    write8(ctx, ms::kActingSide, side);
}

void MissionScreenTest::put_picture_block(uint32_t handle, uint32_t pixels, uint32_t width, uint32_t rows,
                                          uint32_t pitch) {
    uint32_t r = ms::tracked_record(handle);
    put_words(r, {1, pixels, rows * pitch, width, rows, pitch});
}

}  // namespace recomp::test
