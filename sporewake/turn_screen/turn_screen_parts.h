// Shared pieces of the turn screen's turn sequence, frame, texts, network replay and input: the turn state's
// fields, the progress record's fields it reads, the neighbours it calls by address, and a few small helpers.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "sporewake/shell/shell_module.h"

namespace sporewake::turn {

// --- The turn state (1100 bytes) --------------------------------------------------------------------------------
inline constexpr uint32_t kTurnState = 0x5229d0, kTurnStateSize = 1100;
inline constexpr uint32_t kStarted = kTurnState + 0x000, kPhase = kTurnState + 0x004,
                          kViewRect = kTurnState + 0x01c, kBackgroundHandle = kTurnState + 0x02c,
                          kBackgroundColours = kTurnState + 0x030, kSpriteHandle = kTurnState + 0x034,
                          kSpriteColours = kTurnState + 0x43c, kSoundA = kTurnState + 0x440,
                          kSoundB = kTurnState + 0x444, kBarValue = kTurnState + 0x448;
inline constexpr uint32_t kPhases = 7;  // the phase tables' entries; 7 and more have no action
inline constexpr uint32_t kSetPhaseFn = 0x47dbc0, kTurnEndProcess = 0x47d600, kTurnAdvance = 0x47dc60,
                          kLoadFullscreenPicture = 0x47ea90, kReadyBarDraw = 0x47da00, kScreen6Main = 0x47c2c0,
                          kDrawBorder = 0x47d090, kScreen6NetReceive = 0x47de90;

// --- The progress record ---------------------------------------------------------------------------------------
inline constexpr uint32_t kProgress = 0x509d18, kTurnCounter = kProgress + 0x105, kSideSlots = kProgress + 0x118,
                          kCurrentSide = kProgress + 0x11a, kGameKind = kProgress + 0x1d0;
inline constexpr uint8_t kNoSide = 255, kNetworkGame = 2;
inline constexpr uint32_t kProgressCountA = 0x43b700, kProgressCheckC = 0x43b1f0, kProgressUpdateB = 0x43b410,
                          kProgressUpdateA = 0x43b320, kProgressUpdateC = 0x43b490,
                          kProgressAdvanceTurn = 0x43b2a0, kProgressOpB = 0x43b160, kProgressOpD = 0x43b600,
                          kProgressOpE = 0x43b650, kProgressOpG = 0x43b6e0, kProgressOpK = 0x43b930,
                          kProgressOpL = 0x43b960, kProgressOpH = 0x43b770, kProgressSidePoints = 0x43aff0,
                          kProgressSidePointsSet = 0x43b0a0, kProgressShareOption = 0x43b270,
                          kProgressRoundStep = 0x43b1e0, kProgressBarHidden = 0x43b240,
                          kProgressPreviousSide = 0x43b2d0;
inline constexpr uint32_t kSideOut = 5;  // the side state that takes a side out of the turn order

// --- Neighbours ----------------------------------------------------------------------------------------------
// Mission, script and rules.
inline constexpr uint32_t kMissionMapRefresh = 0x419d50, kMissionScriptFn = 0x419a40,
                          kMisboxEntryB = 0x45ff00, kMisboxEntryC = 0x45ff60,
                          kMisboxEntryUpdate = 0x45fdb0, kMisboxDraw = 0x45fa00, kRulesCellsKind4 = 0x470ab0,
                          kMapUpdateA = 0x42ed60, kScriptSetVariable = 0x4402a0, kScriptRun = 0x43f6e0,
                          kRunActionSequence = 0x409940;
// Network.
inline constexpr uint32_t kNetLocalPlayerValue = 0x436980, kNetLocalValueB = 0x4368b0, kNetPlayerValue = 0x4369a0,
                          kNetPlayerName = 0x436780, kNetPlayerNameB = 0x436930, kNetSend = 0x435b30,
                          kNetReceive = 0x435be0, kNetAllPlayers = 0x223ee, kNetMessageSize = 538;
// Entities.
inline constexpr uint32_t kEntityTableBase = 0x477ad0, kEntityDef67Refresh = 0x47a8c0, kEntityRuleB = 0x4798c0,
                          kEntityCountOfSide = 0x477bf0, kEntityCountFullPoints = 0x477fb0,
                          kEntitySaveByte79 = 0x479aa0, kEntityRestoreByte79 = 0x479ac0,
                          kEntityRemoveSide = 0x47bc60;
// Text entry and chat.
inline constexpr uint32_t kTextinputResetFields = 0x480bc0, kTextinputClear = 0x481dc0, kHandOverGet = 0x4822f0,
                          kHandOverSet = 0x4822e0, kChatOpenGet = 0x481a10, kSideOutGet = 0x481a30,
                          kSidesClearedGet = 0x481a40, kSidesClearedSet = 0x481a90, kWord524004Set = 0x481aa0,
                          kTextinputHandleMessage = 0x481530, kTextinputHandleKey = 0x4818f0,
                          kTextinputDrawLinesDefault = 0x480cb0, kTextinputFormatLines = 0x481af0,
                          kTextinputFormatLines2 = 0x481cb0, kTextinputFormatStatus = 0x481ab0,
                          kTextinputFormatStatus2 = 0x481ad0, kEntityAllState79Clear = 0x482210,
                          kEntityAllState79Set3 = 0x482230, kNetSendProgressState = 0x482290;
// Sound, tracked blocks, files and pictures.
inline constexpr uint32_t kSoundSamplePlay = 0x436ef0, kSoundSampleFree = 0x4370d0, kTrackedAlloc = 0x44af30,
                          kTrackedFree = 0x44b070, kTrackedSetPictureSize = 0x44b110, kDataPathFmt = 0x4632b0,
                          kBmpLoadPixels = 0x42b800, kDisplayValueByIndex = 0x461e90,
                          kConvertRect8to16 = 0x463b70, kFileWrite = 0x438bf0, kFileRead = 0x438bd0;
inline constexpr uint32_t kBytesPerPixelIndex = 2;
// Drawing.
inline constexpr uint32_t kClipSetLtrb = 0x447b80, kBitmapFontGet = 0x439e20, kBitmapFontSetTarget = 0x439be0,
                          kBitmapFontDrawText = 0x439610, kSpriteFrameX = 0x4461c0, kBlitSetColourTable = 0x447bb0,
                          kSpriteDrawClipped = 0x4475d0, kCopyRectWords = 0x44b1b0, kDisplayBegin = 0x4617b0,
                          kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0, kDisplayPitch = 0x512a9c;
// String tables.
inline constexpr uint32_t kStrtabSelect = 0x471090, kStrtabCurrent = 0x4710d0, kStrtabGet = 0x470fe0,
                          kStrtabRelease = 0x470da0;
inline constexpr uint32_t kTurnScreenTable = 3;

// The import slots the turn screen calls besides wsprintfA.
inline constexpr uint32_t kSendMessageASlot = 0x525820, kGetLocalTimeSlot = 0x525590, kSleepSlot = 0x5255c4,
                          kSprintfSlot = 0x5256c0;
// The exe's one-text format ("%s"-like): the turn screen hands finished lines through it.
inline constexpr uint32_t kOneTextFormat = 0x4c12b4;

// TrackedAllocTable record of a handle: +4 the block, +0x10 rows, +0x14 bytes per row.
inline constexpr uint32_t tracked_record(uint32_t handle) { return 0x50de50 + 74 * handle; }
inline uint32_t tracked_block(const recomp::CpuContext& ctx, uint32_t handle) {
    return read32(ctx, tracked_record(handle) + 4);
}

// A cdecl call of a game function by address. Answers eax.
inline uint32_t call_game(recomp::CpuContext& ctx, uint32_t target, uint32_t return_to,
                          std::initializer_list<uint32_t> args = {}) {
    return call_cdecl_at(ctx, target, return_to, args);
}
// A call whose result 0 is only reported.
inline void call_reported(recomp::CpuContext& ctx, uint32_t target, uint32_t return_to,
                          std::initializer_list<uint32_t> args = {}) {
    if (call_game(ctx, target, return_to, args) == 0) report(ctx, return_to, {});
}

inline uint8_t game_kind(const recomp::CpuContext& ctx) { return read8(ctx, kGameKind); }
inline uint8_t turn_counter(const recomp::CpuContext& ctx) { return read8(ctx, kTurnCounter); }
inline uint8_t current_side(const recomp::CpuContext& ctx) { return read8(ctx, kCurrentSide); }
inline uint32_t phase(const recomp::CpuContext& ctx) { return read32(ctx, kPhase); }
// turn_state_set_phase performed in place.
inline void set_phase(recomp::CpuContext& ctx, uint32_t value) {
    enter_in_place(ctx, kSetPhaseFn);
    write32(ctx, kPhase, value);
}

// The string table of the turn screen's own texts selected, and the one current before it selected again on
// leaving the scope (unless there was none).
class TurnTable {
public:
    TurnTable(recomp::CpuContext& ctx, uint32_t return_to) : ctx_(ctx), return_to_(return_to) {
        previous_ = call_game(ctx, kStrtabCurrent, return_to);
        call_game(ctx, kStrtabSelect, return_to, {kTurnScreenTable});
    }
    ~TurnTable() {
        if (previous_ != 0xFFFFFFFFu) call_game(ctx_, kStrtabSelect, return_to_, {previous_});
    }
    TurnTable(const TurnTable&) = delete;
    TurnTable& operator=(const TurnTable&) = delete;

private:
    recomp::CpuContext& ctx_;
    uint32_t return_to_;
    uint32_t previous_;
};

// wsprintfA(format, values...) into a buffer of `size` bytes, cut to it.
void format_cut(recomp::CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t size, uint32_t format,
                std::initializer_list<uint32_t> values = {});
// bitmap_font_draw_text(font, text, x, y, 0, colour, shadow, 0, 0, alignment).
enum Align : uint32_t { kLeft = 0, kCentred = 1, kRight = 2 };
void draw_text(recomp::CpuContext& ctx, uint32_t return_to, uint32_t font, uint32_t text, uint32_t x, uint32_t y,
               uint32_t colour, uint32_t shadow, uint32_t align);
// The font slot of font n (0 or 1).
inline uint32_t font(recomp::CpuContext& ctx, uint32_t return_to, uint32_t n) {
    return call_game(ctx, kBitmapFontGet, return_to, {n});
}
// The side evaluation after a turn on one machine: each present side's state becomes its standing.
void evaluate_sides(recomp::CpuContext& ctx, uint32_t return_to);

// --- The phase texts of the frame (drawn into the background picture) ---------------------------------------
// The drawing that the exe's table picks for phase p (below 7). Answers false when it sent the click and the
// frame is to end at once; `jump` receives a table entry that names none of the drawings (0 otherwise).
bool draw_phase_texts(recomp::CpuContext& ctx, uint32_t return_to, uint32_t current, uint32_t& jump);
// The network header with the turn counter.
void draw_network_header(recomp::CpuContext& ctx, uint32_t return_to);

}  // namespace sporewake::turn
