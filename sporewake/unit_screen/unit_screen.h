// Shared pieces of the unit screen (screen mode 2): its state block, the records of other code it reads, the
// neighbours it calls by address, the exe's data it reads, and a few small helpers.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "sporewake/shell/shell_module.h"

namespace sporewake::unit {

// --- The state block, 0x510a14 to 0x510dff, and the screen's globals around it --------------------------------
struct UnitScreenState {
    // The type is never filled as an object: its constants are guest addresses, to be used with
    // the read and write helpers and a CpuContext. The end is exclusive, so 0x510dff is the last
    // byte of the block.
    static constexpr uint32_t base = 0x510a14, end = 0x510e00;
    // The constants carry no widths, so the access must match the field. Several fields are single
    // bytes side by side, such as class_low at 0x510a34 and class_high at 0x510a35, or the four
    // from mission_class_low to markup_value; a 32-bit write to one of them would overwrite its
    // neighbours. The distance to the next address also bounds a buffer: picture_name has 0x104 =
    // 260 bytes before picture_frame.
    static constexpr uint32_t page9_codes = 0x510a14, scan_value = 0x510a30, class_low = 0x510a34,
                              class_high = 0x510a35, page = 0x510a38, list_def67 = 0x510a3c, list_def42 = 0x510a40,
                              list_mode = 0x510a44, chosen_entity = 0x510a48, model_object = 0x510a4c,
                              model_turn = 0x510a50, picture_hidden = 0x510a54, model_name = 0x510a58,
                              model_shown = 0x510a94, picture_handle = 0x510a98, picture_name = 0x510a9c,
                              picture_frame = 0x510ba0, picture_colours = 0x510ba4, page9_category = 0x510ba8,
                              mission_part = 0x510bac, roster_first = 0x510bb0, resource_handle = 0x510bb4,
                              camera_x = 0x510bb8, camera_y = 0x510bbc, camera_z = 0x510bc0, camera_a = 0x510bc4,
                              camera_b = 0x510bc8, camera_c = 0x510bcc, hover_cell = 0x510bd4, selected = 0x510c3c,
                              selected_cell = 0x510c40, view_dx = 0x510c44, view_dy = 0x510c48,
                              map_redraw = 0x510c4c, view_turn = 0x510c50, mission_byte = 0x510c58,
                              mission_class_low = 0x510c5c, mission_class_high = 0x510c5d, mission_flag = 0x510c5e,
                              markup_value = 0x510c5f, view_turn_step = 0x510d28, backdrop_camera = 0x510d2c,
                              page_digit = 0x510d44, opening_scene = 0x510d48, unit_copy = 0x510d4c,
                              end_sound_slot = 0x510da8, turn_side = 0x510dac, scene_x = 0x510db0,
                              scene_y = 0x510db4, scene_w = 0x510db8, scene_h = 0x510dbc, scene_keep = 0x510dc0,
                              fps_last_time = 0x510dc8, fps_frames = 0x510dd0, fps_value = 0x510dd8,
                              debug_overlay = 0x510de0, code_entry = 0x510df0, code_buffer = 0x510df4;
    // With a closing NUL this leaves room for 11 typed characters.
    static constexpr uint32_t code_buffer_size = 12;
    // Right after the block.
    static constexpr uint32_t unit_backup = 0x510e00, group_backup = 0x510e5b;
};
// The unit backup starts at the very next byte, so a longer code buffer would run into it. The
// check fails the build if the buffer's address or size is changed alone.
static_assert(UnitScreenState::code_buffer + UnitScreenState::code_buffer_size == UnitScreenState::end,
              "the typed code fills the block to its end");
// 0x510e00 - 0x510a14 = 0x3ec = 1004 bytes. The addresses belong to the guest program, so a field
// can be given a name here but cannot be moved, and the block cannot grow.
static_assert(UnitScreenState::end - UnitScreenState::base == 1004);
using S = UnitScreenState;
// The closing page's reveal height and the mission page's sample slot, globals of the screen before the block.
inline constexpr uint32_t kEndTextHeight = 0x5107e8, kMissionSampleSlot = 0x5107ec;

// The page numbers.
enum Page : uint32_t {
    // These numbers are stored in S::page and handed to the screen's script through script
    // variable A, so they cannot be renumbered on this side alone. The gaps at 3, 7, 9 and 10 are
    // page numbers without a name in this list. The enum is unscoped, so a page converts to a
    // guest word without a cast.
    kProgressPage = 0, kMissionPage = 1, kGroupPage = 2, kRosterPage = 4, kRefillPage = 5, kMapPage = 6,
    kScenePage = 8, kEndPage = 11
};
// The view rectangle of every 3D view of the screen.
inline constexpr uint32_t kViewX = 65, kViewY = 57, kViewW = 518, kViewH = 306;
// The panel drawings are laid out against this size. The constants are unsigned, so a comparison
// with a signed coordinate needs a cast first, as in the refill page's loop; otherwise a negative
// coordinate would count as a huge one.
inline constexpr uint32_t kScreenW = 640, kScreenH = 480;
// All bits set, the same word as a guest int of -1. It serves as "no index yet", "no previous
// string table" and the scene opener's "choose by mission", which leaves 0 free as an ordinary
// index, table or mode.
inline constexpr uint32_t kNone = 0xFFFFFFFFu;

// --- Records of other code --------------------------------------------------------------------------------------
inline constexpr uint32_t kProgress = 0x509d18, kTurnCounter = kProgress + 0x105, kCurrentSide = kProgress + 0x11a,
                          kGameKind = kProgress + 0x1d0, kMissionChoice = kProgress + 0x1d1;
// 0x105 = 261 bytes, or 260 characters and the NUL. One byte more would overwrite the turn
// counter.
inline constexpr uint32_t kProgressTextSize = 0x105;  // the text at +0 ends where the turn counter begins
// Values of the single byte at kGameKind, hence the 8-bit type. The pages shown test for the
// campaign and treat every other kind alike.
inline constexpr uint8_t kNetworkGame = 2, kCampaignGame = 1;
inline constexpr uint32_t kMissionHeader = 0x4fced0, kHeaderMissionByte = kMissionHeader + 0x223,
                          kHeaderScript = kMissionHeader + 0x353;
inline constexpr uint32_t kScriptVariableA = 0x50bf70;
// The coordinates are spaced four bytes apart, but the two button states are adjacent bytes, so
// reading the left one as a wider value would take in the right one too.
inline constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc, kMouseMarkX = 0x511b00, kMouseMarkY = 0x511b04,
                          kMouseLeft = 0x511b08, kMouseRight = 0x511b09;
inline constexpr uint32_t kFocusedRecord = 0x509a30, kTextEditing = 0x5057f0, kRunFlag = 0x523040,
                          kPointerWarp = 0x523044, kMainWindow = 0x523038;
inline constexpr uint32_t kDisplayPath = 0x512a78, kDisplayPitch = 0x512a9c;
inline constexpr uint32_t k3dfxPath = 3;
// TrackedAllocTable record of a handle: +4 its block.
inline constexpr uint32_t tracked_record(uint32_t handle) { return 0x50de50 + 74 * handle; }
// MapCell: +9 x, +10 y, +11 object byte.
inline constexpr uint32_t kCellX = 9, kCellY = 10, kCellObject = 11;

// --- Neighbours ---------------------------------------------------------------------------------------------------
// The screen's own functions.
inline constexpr uint32_t kScreen2Init = 0x453f80, kScreen2Leave = 0x4542d0, kRedrawEntry = 0x454390,
                          kRedraw = 0x4543a0, kPanelPresent = 0x454f80, kInput = 0x454fb0, kSceneDraw = 0x4558f0,
                          kViewRender = 0x455a40, kSceneNoticeDraw = 0x456f30, kSceneOpen = 0x456fc0,
                          kSceneClose = 0x457180, kEndTextDraw = 0x4571f0, kEndPageOpen = 0x457430,
                          kMapPageDraw = 0x457570, kMapPageOpen = 0x457590, kProgressPageOpen = 0x4578c0,
                          kMissionPageOpen = 0x456cf0, kClick = 0x45a770, kOpenRosterPage = 0x45c0c0,
                          kTextSource = 0x45c200, kReadLetteredPage = 0x45c680, kMapSelectionShow = 0x45c6d0,
                          kSelectPage = 0x45c750, kMissionStep = 0x45c7d0, kStepDefinedIndices = 0x45d070,
                          kEnterMission = 0x45d0f0, kCameraPreset = 0x45d130, kSetSceneFlag = 0x45d3e0;
// Shell, platform, mouse and cursor.
inline constexpr uint32_t kScreen1Redraw = 0x44b580, kMainMenuSetEntryFlag = 0x44bc60, kTrackedFree = 0x44b070,
                          kLoadResourceFile = 0x4472f0, kDataPath = 0x463150, kDataPathFmt = 0x4632b0,
                          kCopyRectWords = 0x44b1b0, kFillRectWords = 0x44b1f0, kFrameLimiterReset = 0x47f2c0,
                          kLimitFrameRate = 0x47f2e0;
inline constexpr uint32_t kCdDeviceState = 0x42bd70, kCdStop = 0x42be50, kCdOpen = 0x42bd80, kCdTrackOp = 0x42c040,
                          kCdPlayTrack = 0x42bc10, kMusicPlayIfEnabled = 0x42c130, kSoundSampleLoad = 0x436b60,
                          kSoundSamplePlay = 0x436ef0, kDisplayRecordValue = 0x433950,
                          kNetLocalPlayerValue = 0x436980;
inline constexpr uint32_t kMouseXFn = 0x45ef10, kMouseYFn = 0x45ef20, kMouseReadPosition = 0x45ef50,
                          kMouseMarkPosition = 0x45eed0, kMouseSetPosition = 0x45eef0, kCursorReset = 0x45f0c0,
                          kCursorSelect = 0x45f030, kCursorShow = 0x45f200, kCursorSetShape = 0x45f270,
                          kCursorSetOffset = 0x45f010, kCursorDraw = 0x45f0f0;
// Display and drawing.
inline constexpr uint32_t kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0,
                          kDisplayBeginAlt = 0x461f10, kDisplayEndAlt = 0x461fe0, kDisplayValue9c = 0x461e60,
                          kDisplayValueA0 = 0x461e70, kDisplayMode = 0x461e80, kDisplayValueByIndex = 0x461e90,
                          kDisplayLocked = 0x461f00, kDisplayReadClientOrigin = 0x461e20,
                          kDisplayFallbackUpdate = 0x461d00, kDisplaySetFog = 0x462030;
// kImageDrawLine takes pixels, x, y, direction, length, colour, pitch and pixel format, in that
// order. The page drawings pass direction 1 for a line to the right and 3 for one going down.
inline constexpr uint32_t kClipSetXywh = 0x447b20, kClipSetLtrb = 0x447b80, kBlitSetColourTable = 0x447bb0,
                          kSpriteDrawClippedB = 0x447760, kScaleRect2x = 0x463ea0, kImageDarkenRect = 0x463f00,
                          kImageDrawLine = 0x463d80, kSpriteSetCount = 0x4461a0, kSpriteFrameX = 0x4461c0,
                          kSpriteFrameY = 0x4461e0;
inline constexpr uint32_t kMsglogInit = 0x45f290, kOptionsValueE4 = 0x460440, kOptionsValueF8 = 0x4604d0,
                          kOptionsValueFc = 0x4604f0, kOptionsDrawB = 0x460ed0, kOptionsDrawA = 0x460d30,
                          kOptionsMouse = 0x460520;
inline constexpr uint32_t kBytesPerPixelIndex = 2;
// Texts, fonts, text entry.
inline constexpr uint32_t kStrtabLoad = 0x470b50, kStrtabRelease = 0x470da0, kStrtabSelect = 0x471090,
                          kStrtabCurrent = 0x4710d0, kStrtabGet = 0x470fe0;
// A drawing sets the font's target with font, pixels and pitch before it draws text, because the
// draw call itself names only the font, the text, the position and the colours and so has no other
// way to learn the destination.
inline constexpr uint32_t kBitmapFontGet = 0x439e20, kBitmapFontSetTarget = 0x439be0,
                          kBitmapFontLayoutText = 0x439c60, kBitmapFontDrawText = 0x439610;
inline constexpr uint32_t kTextinputClear = 0x481dc0, kTextinputHandleMessage = 0x481530,
                          kTextinputHandleKey = 0x4818f0, kTextinputDrawLines = 0x480d70,
                          kTextinputDrawPanel = 0x4810c0, kTextinputEndA = 0x4819f0, kTextinputEndB = 0x481a00,
                          kTurnSignalGet = 0x481a60, kTurnSignalSet = 0x481a70;
// Panel, text records, text pages, script.
inline constexpr uint32_t kPanelInit = 0x43bf30, kPanelRelease = 0x43c280, kPanelSetDrawCallback = 0x43e5d0,
                          kPanelRedrawAll = 0x43c650, kPanelRedraw = 0x43c500, kPanelCopyRect = 0x43ccc0,
                          kPanelSetA4c = 0x43e670, kPanelTextBuffer = 0x43c6a0, kPanelValueA60 = 0x43c690,
                          kPanelPictureLoad = 0x43caf0, kPanelOpE = 0x43e5e0, kPanelScriptTextB = 0x43d5c0;
// kTextRecord answers the address of a record's text, which the caller then writes directly,
// whereas mark and unmark take a button number. On the roster page these differ for the same row:
// record 0 goes with button 10.
inline constexpr uint32_t kTextRecordsLoad = 0x43a720, kTextRecordsFree = 0x43a7c0, kTextRecord = 0x43ab70,
                          kTextRecordMark = 0x43ab30, kTextRecordUnmark = 0x43aaf0, kTextRecordNext = 0x43abb0,
                          kTextRecordPrevious = 0x43ac10, kTextEditChar = 0x4392e0;
inline constexpr uint32_t kTextPageSelect = 0x43f130, kTextPageShow = 0x43ecf0, kTextPagesReadC = 0x43e980,
                          kGameScriptFileRun = 0x43c450, kGameScriptSetVariable = 0x4402a0,
                          kGameScriptRun = 0x43f6e0;
inline constexpr uint32_t kClassifyVirtualKey = 0x47eea0, kClassifyControlKey = 0x47efa0;
// World tables, engine binding, model scene.
inline constexpr uint32_t kTableAApplyD = 0x4051e0, kSceneFromTables = 0x406fc0, kSceneFromTablesB = 0x4072e0,
                          kSceneFromTablesC = 0x407370, kRecordsTransformB = 0x406d70;
inline constexpr uint32_t kCameraSet = 0x403560, kCameraGet = 0x403780, kCameraGetPosition = 0x403750,
                          kEngineBufferOp = 0x403460, kEngineDrawFrame = 0x4032c0, kEngineGuardedCallA = 0x403b30,
                          kEngineGetBufferIndex = 0x4041a0, kEngineMapPoint3s = 0x4039a0,
                          kEngineModeSet = 0x4034e0;
// The scene opener keeps a fixed order: reset, then open with the rectangle and the mode, then
// request the end. The close call comes later, when the page is left, and the map page opens only
// if it succeeds.
inline constexpr uint32_t kModelSceneReset = 0x4653c0, kModelSceneOpen = 0x4653e0, kModelSceneActive = 0x4658a0,
                          kModelSceneFrame = 0x4658b0, kModelSceneRequestEnd = 0x465b70,
                          kModelSceneClose = 0x465c00;
// Frame state, map, mission, progress, entities, rules, mission box, presentations.
inline constexpr uint32_t kFrameStateRectA = 0x40b670, kFrameStateRectB = 0x40b6b0;
inline constexpr uint32_t kMapCellAt = 0x42f730, kMapScanC = 0x42fe30, kMapUpdateA = 0x42ed60,
                          kMapMarkFirstByte11 = 0x4313e0, kMapPathScan = 0x431420;
inline constexpr uint32_t kMissionFileLoad = 0x417bd0, kMissionUnload = 0x417d30, kMissionMapRefresh = 0x419d50,
                          kMissionHeaderSetU8547 = 0x419b20, kMissionHeader548 = 0x419b90,
                          kMapViewDraw = 0x418f40, kPresentEventTailL = 0x417510;
inline constexpr uint32_t kProgressAddress = 0x43b150, kProgressOpC = 0x43b2e0, kProgressOpH = 0x43b770,
                          kProgressOpL = 0x43b960, kProgressUpdateA = 0x43b320, kProgressUpdateC = 0x43b490,
                          kProgressCountA = 0x43b700, kProgressAdvanceTurn = 0x43b2a0,
                          kProgressSidePointsSet = 0x43b0a0;
// The two walks take the index found last, the low and high class bytes, a 0 and the address of a
// guest word for the next index. They answer 0 when no entry is left, and the caller must then
// ignore that word.
inline constexpr uint32_t kEntityStoreMarkGroup = 0x4786e0, kDef42NextDefined = 0x47a000,
                          kDef67NextDefined = 0x47a120;
inline constexpr uint32_t kRulesCellsKind4Event = 0x470ab0, kMisboxEntryB = 0x45ff00;

// Import slots.
inline constexpr uint32_t kSendMessageASlot = 0x525820, kSleepSlot = 0x5255c4, kSprintfSlot = 0x5256c0;
// The Windows message number WM_LBUTTONDOWN.
inline constexpr uint32_t kLButtonDown = 0x201;

// --- The exe's data -----------------------------------------------------------------------------------------------
// The screen's script file (data directory 5) and the one-text format.
inline constexpr uint32_t kScriptFileName = 0x4ca894, kOneTextFormat = 0x4c12b4;
// The directory number goes to kDataPathFmt together with the file name to build the script's
// path.
inline constexpr uint32_t kScriptDirectory = 5;

// --- Helpers ------------------------------------------------------------------------------------------------------
// A cdecl call of a game function by address. Answers eax.
inline uint32_t call_game(recomp::CpuContext& ctx, uint32_t target, uint32_t return_to,
                          std::initializer_list<uint32_t> args = {}) {
    // Arguments are listed in the order of the C prototype, each as one 32-bit word, so signed
    // values need a cast inside the braces. A braced list is evaluated from left to right, so
    // calls nested in it run in that order and are finished before this one starts.
    return call_cdecl_at(ctx, target, return_to, args);
}
// A call whose result 0 is only reported. Answers the result.
inline uint32_t call_reported(recomp::CpuContext& ctx, uint32_t target, uint32_t return_to,
                              std::initializer_list<uint32_t> args = {}) {
    uint32_t result = call_game(ctx, target, return_to, args);
    // Only 0 counts as failure; a result such as 0xFFFFFFFF passes without a report. The caller
    // still gets the 0 and decides whether to go on, as the page drawings do after the view, or to
    // give up, as the scene opener does.
    if (result == 0) report(ctx, return_to, {});
    return result;
}

inline uint8_t game_kind(const recomp::CpuContext& ctx) { return read8(ctx, kGameKind); }
inline uint32_t page(const recomp::CpuContext& ctx) { return read32(ctx, S::page); }
// The font slot of font n (0 or 1).
inline uint32_t font(recomp::CpuContext& ctx, uint32_t return_to, uint32_t n) {
    // This is a guest call each time, so a drawing fetches the font once and passes the answer to
    // all its text calls.
    return call_game(ctx, kBitmapFontGet, return_to, {n});
}
// The memory of a tracked block.
inline uint32_t tracked_block(const recomp::CpuContext& ctx, uint32_t handle) {
    // Handle 2 has its record at 0x50de50 + 148 = 0x50dee4, and its block address is read from
    // 0x50dee8. The handle is not checked against the table's size. The page drawings look the
    // block up again for each entry instead of keeping the address.
    return read32(ctx, tracked_record(handle) + 4);
}

// A page opener's start: its draw callback and number, and the page number in script variable A.
inline void set_page(recomp::CpuContext& ctx, uint32_t return_to, uint32_t draw_callback, uint32_t number) {
    call_game(ctx, kPanelSetDrawCallback, return_to, {draw_callback});
    // The number is kept twice, here for the screen's code and below for the script, and the two
    // must agree. An opener calls set_page before run_screen_script so that the script already
    // finds the new page number.
    write32(ctx, S::page, number);
    write32(ctx, kScriptVariableA, number);
}
// Runs the screen's script file. Answers its result.
inline uint32_t run_screen_script(recomp::CpuContext& ctx, uint32_t return_to) {
    uint32_t path = call_game(ctx, kDataPathFmt, return_to, {kScriptDirectory, kScriptFileName});
    // The path is used at once, as the guest address the formatter answered. The scene opener
    // treats a result of 0 as failure, reports it and stops there.
    return call_game(ctx, kGameScriptFileRun, return_to, {path});
}
// camera_set with the screen's six camera words.
inline void set_screen_camera(recomp::CpuContext& ctx, uint32_t return_to) {
    // The six words are passed on as raw bits without conversion, in the order x, y, z, a, b, c.
    call_game(ctx, kCameraSet, return_to,
              {read32(ctx, S::camera_x), read32(ctx, S::camera_y), read32(ctx, S::camera_z), read32(ctx, S::camera_a),
               read32(ctx, S::camera_b), read32(ctx, S::camera_c)});
}

// The string table selected for a scope, and the one current before it selected again on leaving it (unless
// there was none).
class StringTableScope {
public:
    StringTableScope(recomp::CpuContext& ctx, uint32_t return_to, uint32_t table) : ctx_(ctx), return_to_(return_to) {
        // The current table must be asked for before the new one is selected, or the scope would
        // restore its own table.
        previous_ = call_game(ctx, kStrtabCurrent, return_to);
        call_game(ctx, kStrtabSelect, return_to, {table});
    }
    // The destructor restores the table on every way out of the scope, early returns included.
    // Nested scopes unwind in reverse: if table 3 is current and a scope selects 7, leaving it
    // selects 3 again.
    ~StringTableScope() {
        // With no earlier table there is nothing to go back to, so the scope's own table stays
        // selected.
        if (previous_ != kNone) call_game(ctx_, kStrtabSelect, return_to_, {previous_});
    }
    // A copy would run the destructor a second time and could select the old table while another
    // scope is still relying on its own.
    StringTableScope(const StringTableScope&) = delete;
    StringTableScope& operator=(const StringTableScope&) = delete;

private:
    // Held by reference and not owned, so the context must outlive the scope; the destructor still
    // makes a guest call through it.
    recomp::CpuContext& ctx_;
    // Kept because the destructor's call needs a guest return address as well and takes no
    // arguments of its own.
    uint32_t return_to_;
    uint32_t previous_;
};

}  // namespace sporewake::unit
