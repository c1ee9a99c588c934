// Shared pieces of the main menu (the screen of mode 1): its words in the executable's data, the neighbours it
// calls by address, and the small steps that several of its routines perform in place.
#pragma once

#include <cstdint>

#include "sporewake/shell/shell_module.h"

namespace sporewake::menu {

// --- The menu's words ---------------------------------------------------------------------------------------
inline constexpr uint32_t kResourceHandle = 0x50fb88, kSetupWord1f0 = 0x50fb8c, kMissionStem = 0x50fb90,
                          kSetupPointsFixed = 0x50fd90, kSetupByte1fc = 0x50fd94, kSetupWord1f4 = 0x50fd98,
                          kSetupPoints = 0x50fdc0, kSetupByte1ec = 0x50fdc4, kProviderRows = 0x50fdd0,
                          kPage = 0x50fdf8, kShowSplash = 0x50fdfc, kEntryFlag = 0x50fe00, kNetReturn = 0x50fe04,
                          kPending = 0x50fe08, kCreditsY = 0x50fe1c, kCreditsDelay = 0x50fe20,
                          kMissionTop = 0x50fe28, kSessionTop = 0x50fe2c, kProviderTop = 0x50fe30,
                          kSetupWord1f8 = 0x50fe34, kSetupWord1e8 = 0x50fe38, kRosterFlag = 0x4ca1c8;
inline constexpr uint32_t kProviderRowCount = 10, kNoProvider = 999;

// --- The menu's own routines ----------------------------------------------------------------------------------
inline constexpr uint32_t kScreen1Init = 0x44b220, kScreen1Leave = 0x44b4e0, kScreen1Redraw = 0x44b580,
                          kScreen1Main = 0x44b5e0, kScreen1Click = 0x44dcd0;
inline constexpr uint32_t kPageMain = 0x44c170, kPageProviders = 0x44c580, kPageNetChoice = 0x44c820,
                          kPageRoster = 0x44c8b0, kPageSessions = 0x44c740, kPage12 = 0x44c330,
                          kPageSplash = 0x44bca0, kPageCredits = 0x44c050, kSplashDrawCallback = 0x44bc70;
inline constexpr uint32_t kProvidersFill = 0x44c410, kProviderRowsShow = 0x44c4e0, kSessionsFill = 0x44c620,
                          kSessionRowsShow = 0x44c6a0;
inline constexpr uint32_t kCreditsDraw = 0x44bd90, kStartupOptionsApply = 0x450540;
// Routines of the menu's later parts and of the saved-games screen, reached by address.
inline constexpr uint32_t kScreen1Page = 0x44dbb0, kScreen1List = 0x44c9e0, kRosterReceive = 0x44fdf0,
                          kAssignNetworkSides = 0x450300, kCampaignStart = 0x450950,
                          kMissionRowsShow = 0x44d690, kSavedGamesSetMode = 0x448770;
inline constexpr uint32_t kPageHost = 0x44d210, kPageJoin = 0x44d2e0, kPageSearch = 0x44d3b0,
                          kSetupDrawCallback = 0x44dba0, kMissionsFill = 0x44d440, kSetupShow = 0x44d740,
                          kMissionChosen = 0x44fce0, kPageFrameDraw = 0x450370, kSendSetup = 0x450440,
                          kPlayersReady = 0x4508e0;

// --- Neighbours ---------------------------------------------------------------------------------------------
// String tables.
inline constexpr uint32_t kStrtabLoad = 0x470b50, kStrtabGet = 0x470fe0, kStrtabSelect = 0x471090,
                          kStrtabCopy = 0x470e60, kStrtabRelease = 0x470da0;
// Panel, text records and the menu script.
inline constexpr uint32_t kPanelInit = 0x43bf30, kPanelRelease = 0x43c280, kPanelPictureLoad = 0x43caf0,
                          kPanelSetDrawCallback = 0x43e5d0, kPanelRedrawAll = 0x43c650, kPanelSetTarget = 0x43e670,
                          kPanelCopyRect = 0x43ccc0, kPanelRedraw = 0x43c500, kPanelScriptTextA = 0x43d550,
                          kPanelScriptTextB = 0x43d5c0, kPanelShowArea = 0x43c6e0, kPanelHideArea = 0x43c720,
                          kPanelPlaySample = 0x43e5e0, kPanelFont = 0x43e650, kPanelListEmpty = 0x43d6c0,
                          kPanelListAdd = 0x43d6f0, kPanelListRow = 0x43d770, kPanelListCount = 0x43d7d0,
                          kGameScriptFileRun = 0x43c450;
inline constexpr uint32_t kDrawCallbackWord = 0x50b294, kPanelTargetWord = 0x50aa4c, kPanelPictureHandle = 0x50aa54,
                          kPanelPicturePitch = 0x50aa60;
inline constexpr uint32_t kTextRecordsLoad = 0x43a720, kTextRecordsFree = 0x43a7c0, kTextRecordsReset = 0x43aad0,
                          kTextRecordMark = 0x43ab30, kTextRecordSelect = 0x43aaf0, kFocusNext = 0x43abb0,
                          kFocusPrevious = 0x43ac10, kTextRecordMove = 0x43ac80, kTextRecordPosition = 0x43acd0;
inline constexpr uint32_t kPanelLabel = 0x43c760, kPanelColours = 0x43c8b0, kPageListEntry = 0x43e6f0,
                          kTextPagesReadD = 0x43eab0;
inline constexpr uint32_t kTextRecords = 0x508bc0, kTextRecordSize = 119, kTextRecordText = 0x14,
                          kHoveredRecord = 0x509a30, kCurrentRecord = 0x509a34;
inline constexpr uint32_t kTextPageShow = 0x43ecf0, kTextPageSelect = 0x43f130, kTextFormat = 0x4392e0;
inline constexpr uint32_t kTextEditActive = 0x5057f0, kTextEditByte = 0x5057f4, kTextEditMaxWidth = 0x505800,
                          kTextEditMaxLength = 0x505804, kTextEditFont = 0x505808, kTextEditBuffer = 0x50580c,
                          kTextEditSaved = 0x5058ae, kTextEditDigitsOnly = 0x505950, kCaretText = 0x4c4104;
// Script variable A.
inline constexpr uint32_t kScriptVariableA = 0x50bf70;
// Display, mouse and cursor.
inline constexpr uint32_t kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0,
                          kDisplayPresentAlt = 0x4620e0, kDisplayFallbackUpdate = 0x461d00,
                          kDisplayReadClientSize = 0x461e20, kClipSetXywh = 0x447b20, kDisplayMode = 0x461e80;
inline constexpr uint32_t kDisplayPath = 0x512a78, kDisplayPitch = 0x512a9c, kPixelFormat = 0x512aa0,
                          kDisplayRecordWord = 0x4fed04, kDirectDraw = 0x4fec84;
inline constexpr uint32_t kRendActivateDisplay = 0x4f9f1c, kRendDeactivateDisplay = 0x4f84dc;
inline constexpr uint32_t kMouseReadPosition = 0x45ef50, kMouseMoveTo = 0x45ef90, kMouseMarkPosition = 0x45eed0,
                          kCursorReset = 0x45f0c0, kCursorSetOffset = 0x45f010, kCursorDraw = 0x45f0f0,
                          kCursorSelect = 0x45f030, kCursorSetShape = 0x45f270, kCursorShow = 0x45f200;
inline constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc, kMarkX = 0x511b00, kMarkY = 0x511b04,
                          kLeftButton = 0x511b08, kRightButton = 0x511b09, kCursorTarget = 0x511f34,
                          kCursorPitch = 0x511f38;
inline constexpr uint32_t kMsglogInit = 0x45f290, kOptionsDrawA = 0x460d30, kOptionsDrawB = 0x460ed0,
                          kOptionsMouse = 0x460520, kRectHalveBrightness = 0x463f00, kDrawLine = 0x463d80;
inline constexpr uint32_t kBitmapFontGet = 0x439e20, kBitmapFontSetTarget = 0x439be0,
                          kBitmapFontLayoutText = 0x439c60, kBitmapFontDrawText = 0x439610;
// Shell.
inline constexpr uint32_t kLoadResourceFile = 0x4472f0, kDataPathFmt = 0x4632b0, kDataPath = 0x463150,
                          kTrackedFree = 0x44b070, kTrackedBlocks = 0x50de54, kTrackedEntrySize = 74,
                          kRandomSeedWords = 0x463820, kRandomLow = 0x514078, kRandomHigh = 0x51407c,
                          kRandomSecondLow = 0x514080, kRandomSecondHigh = 0x514084,
                          kClassifyVirtualKey = 0x47eea0, kClassifyControlKey = 0x47efa0, kStartupText = 0x453df0,
                          kLimitFrameRate = 0x47f2e0;
// CD music and files.
inline constexpr uint32_t kCdStop = 0x42be50, kCdOpen = 0x42bd80, kCdTrackOp = 0x42c040, kCdPlayTrack = 0x42bc10,
                          kCdDeviceState = 0x42bd70, kCdDeviceWord = 0x4fe670, kMusicPlayIfEnabled = 0x42c130;
inline constexpr uint32_t kDataFileOpen = 0x4389e0, kFileRead = 0x438bd0, kCloseFileHandle = 0x4041c0;
// Network.
inline constexpr uint32_t kNetShutdown = 0x434fa0, kNetResetTables = 0x434bf0, kNetProvidersEnumerate = 0x4365c0,
                          kNetQueryOrShutdown = 0x436600, kNetProviderName = 0x4367f0,
                          kNetEnumSessions = 0x4366a0, kNetSessionEntryName = 0x4366c0,
                          kNetLocalNameGet = 0x436710, kNetLocalNameSet = 0x4368f0, kNetPlayerOp = 0x436780,
                          kNetEnumPlayers = 0x435140, kNetSend = 0x435b30, kNetPlayerVersionGet = 0x436a30,
                          kNetSessionRoleGet = 0x4368a0;
inline constexpr uint32_t kNetSessionRole = 0x504614, kNetLocalSlot = 0x5043ec, kNetProviderCount = 0x5043e0;
inline constexpr uint32_t kNetAllPlayers = 0x223ee, kNetMessageSize = 538;
// Progress record, mission and entity store.
inline constexpr uint32_t kProgressRecord = 0x509d18, kGameKind = kProgressRecord + 0x1d0, kAddOnFlag = 0x509a40;
inline constexpr uint32_t kMissionUnload = 0x417d30, kProgressOpF = 0x43b6a0, kProgressUpdateB = 0x43b410,
                          kProgressSlot = 0x43aff0, kProgressCheckA = 0x43afc0, kProgressInit = 0x43ad20,
                          kEntityStoreClear = 0x478600, kUnitScreenWordSet = 0x45d3e0, kUnitScreenWord = 0x510d48,
                          kProgressSetGameKind = 0x43b730;
inline constexpr uint32_t kProgressCountA = 0x43b700, kProgressSidePointsSet = 0x43b0a0, kProgressCheckC = 0x43b1f0,
                          kProgressOpC = 0x43b2e0, kProgressOpD = 0x43b600, kProgressNameSet = 0x43bf00,
                          kProgressSideNameSet = 0x43b5c0, kProgressFileCheck = 0x43be80,
                          kEntityStoreSetupDefaults = 0x478710;
inline constexpr uint32_t kSideCount = kProgressRecord + 0x118, kOwnSide = kProgressRecord + 0x11a,
                          kEdition = kProgressRecord + 0x1d1, kProgress1e8 = kProgressRecord + 0x1e8,
                          kProgress1ec = kProgressRecord + 0x1ec, kProgress1f0 = kProgressRecord + 0x1f0,
                          kProgress1f4 = kProgressRecord + 0x1f4, kProgress1f8 = kProgressRecord + 0x1f8,
                          kProgress1fc = kProgressRecord + 0x1fc, kProgressStemSize = 261;
// Mission files: the header the peeks fill, its fields, and the texts that name a mission file.
inline constexpr uint32_t kMissionHeaderPeek = 0x419520, kMissionTitleText = 0x419ba0,
                          kMissionTextHelperA = 0x419ce0, kMissionTextHelperB = 0x419cf0,
                          kMissionFileLoad = 0x417bd0, kDataFileExists = 0x438980, kCdPath = 0x438eb0;
inline constexpr uint32_t kMissionHeader = 0x4fced0, kHeaderStartPoints = kMissionHeader + 0x20a,
                          kHeader21a = kMissionHeader + 0x21a, kHeader21e = kMissionHeader + 0x21e,
                          kHeaderKind = kMissionHeader + 0x222;
inline constexpr uint32_t kMissionPathFormat = 0x4c1808, kMissionDataDirectory = 9;
inline constexpr uint32_t kSettingsPlayerName = 0x461300, kSettingsSave = 0x4602e0;
inline constexpr uint32_t kRandomInt = 0x4638e0, kMisboxWord = 0x5125ac, kMisboxSetFlag = 0x460010;
// Text entry and the game's shared empty text.
inline constexpr uint32_t kTextInputMessageWord = 0x524004, kTextInputWord = 0x523fec,
                          kTextInputMessageFlagSet = 0x481aa0, kEmptyString = 0x4fa524;
// Import slots.
inline constexpr uint32_t kSleepSlot = 0x5255c4;

// --- Steps performed in place -------------------------------------------------------------------------------
// A cdecl call of a game routine by address, answering eax.
inline uint32_t game_call(recomp::CpuContext& ctx, uint32_t target, uint32_t return_to,
                          std::initializer_list<uint32_t> args = {}) {
    return call_cdecl_at(ctx, target, return_to, args);
}

// Room for a record's text: the record's bytes from its text on.
inline constexpr uint32_t kRecordTextRoom = kTextRecordSize - kTextRecordText;

// The address of text record i's text.
inline uint32_t record_text(uint32_t record) { return kTextRecords + kTextRecordSize * record + kTextRecordText; }

// panel_set_draw_callback performed in place.
inline void set_draw_callback(recomp::CpuContext& ctx, uint32_t callback) {
    enter_in_place(ctx, kPanelSetDrawCallback);
    write32(ctx, kDrawCallbackWord, callback);
}
// The menu script's page value into script variable A.
inline void set_script_a(recomp::CpuContext& ctx, uint32_t value) { write32(ctx, kScriptVariableA, value); }
// text_record_mark performed in place: record i active.
inline void mark_record(recomp::CpuContext& ctx, uint32_t record) {
    enter_in_place(ctx, kTextRecordMark);
    write32(ctx, kTextRecords + kTextRecordSize * record, 1);
}
// text_records_reset performed in place: no current record, the hover "none yet".
inline void reset_records(recomp::CpuContext& ctx) {
    enter_in_place(ctx, kTextRecordsReset);
    write32(ctx, kCurrentRecord, 0xFFFFFFFFu);
    write32(ctx, kHoveredRecord, 0xFFFFFFFEu);
}
// panel_redraw at the mouse position; answers the record under it.
inline uint32_t redraw_hover(recomp::CpuContext& ctx, uint32_t return_to) {
    return game_call(ctx, kPanelRedraw, return_to, {read32(ctx, kMouseX), read32(ctx, kMouseY)});
}
// cursor_set_offset performed in place.
inline void set_cursor_target(recomp::CpuContext& ctx, uint32_t surface, uint32_t pitch) {
    enter_in_place(ctx, kCursorSetOffset);
    write32(ctx, kCursorTarget, surface);
    write32(ctx, kCursorPitch, pitch);
}
// The session role (net_session_role_get performed in place).
inline uint32_t session_role(recomp::CpuContext& ctx) {
    enter_in_place(ctx, kNetSessionRoleGet);
    return read32(ctx, kNetSessionRole);
}
// Whether a network session is active (net_connected performed in place).
inline bool session_active(recomp::CpuContext& ctx) {
    enter_in_place(ctx, kNetConnectedFn);
    return read32(ctx, kNetConnectedWord) != 0;
}

// The menu music: stops an open CD device, then opens it and plays the track list of the game text at `tracks`
// (copied into a local buffer of `size` bytes first). A failing open skips the play list.
void restart_menu_music(recomp::CpuContext& ctx, uint32_t tracks, uint32_t size, uint32_t return_to);

// Runs the menu script of data directory 5 for the page named in script variable A; answers its result (0 when
// it failed).
uint32_t run_menu_script(recomp::CpuContext& ctx, uint32_t return_to);

// The game set-up words loaded from the progress record: the own side's points (also as the fixed points), the
// set-up fields, the byte of progress_check_a, and +0x1f4 only while +0x1f0 is off.
void setup_words_from_progress(recomp::CpuContext& ctx, uint32_t return_to);

// A mission file's path: the game's format applied to data directory 9's path and the stem, into a buffer of
// kMissionPathSize bytes (wsprintfA's most).
inline constexpr uint32_t kMissionPathSize = 1024;
void mission_path(recomp::CpuContext& ctx, uint32_t stem, uint32_t buffer, uint32_t return_to);

// The text of string entry `entry` into a text record's text (cut to its room; empty for an entry that the
// table does not give).
void write_entry(recomp::CpuContext& ctx, uint32_t record_text_at, uint32_t entry, uint32_t return_to);

// A chosen mission's start values from the mission header into the progress record: the start points of every
// side below the side count, and the two set-up values.
void take_mission_defaults(recomp::CpuContext& ctx, uint32_t return_to);

// Opens the saved-games screen over the menu in mode m; the menu is not left. Answers 0.
uint32_t open_saved_games(recomp::CpuContext& ctx, uint32_t mode, uint32_t return_to);

// The click actions that prepare a new game (the campaign choice, the sides page and the set-up page), by the
// block address of screen1_click they stand for: false when the block is none of them, else the action is
// taken and its result left in `result`.
bool setup_click(recomp::CpuContext& ctx, uint32_t block, int32_t item, uint32_t request, uint32_t return_to,
                 uint32_t& result);

// The click actions on the road of a network game (pages 1 to 7), by block address, as setup_click.
bool network_click(recomp::CpuContext& ctx, uint32_t block, int32_t item, uint32_t request, uint32_t return_to,
                   uint32_t& result);

// Texts of the menu's data that its routines compare: 1 when the two guest texts are equal.
bool same_text(recomp::CpuContext& ctx, uint32_t a, uint32_t b);

// Around a network search or session creation, whose system windows need the screen: before, the 3dfx display
// is handed back (or DirectDraw flips to the GDI surface); after, the 3dfx display is taken again.
void network_display_before(recomp::CpuContext& ctx, uint32_t return_to);
void network_display_after(recomp::CpuContext& ctx, uint32_t return_to);

}  // namespace sporewake::menu
