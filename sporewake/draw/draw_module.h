// Shared pieces of the drawing and input layer: the records it keeps in guest globals (the display state, the
// clip rectangle, the mouse state and the settings block), the neighbours it calls by address, and the engine
// entry pointers of the 3D build that the display reaches.
#pragma once

#include <cstdint>

#include "sporewake/platform/platform_module.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake::draw {

// --- DisplayState (0x512a48 to 0x512aa7) -----------------------------------------------------------------------
inline constexpr uint32_t kUnscaled = 0x512a48, kOriginY = 0x512a4c, kOriginX = 0x512a50, kWidth = 0x512a54,
                          kHeight = 0x512a58, kFullscreen = 0x512a5c, kBytesPerPixel = 0x512a60,
                          kSwapCount = 0x512a64, kFogRed = 0x512a68, kFogGreen = 0x512a69, kFogBlue = 0x512a6a,
                          kFogNear = 0x512a6c, kFogFar = 0x512a70, kPath = 0x512a78, kModeClass = 0x512a7c,
                          kBufferSlot = 0x512a80, kUsesBuffer = 0x512a84, kSourceLeft = 0x512a88,
                          kSourceTop = 0x512a8c, kSourceRight = 0x512a90, kSourceBottom = 0x512a94,
                          kPixels = 0x512a98, kPitch = 0x512a9c, kPixelFormat = 0x512aa0, kLocked = 0x512aa4;
// The display paths.
inline constexpr uint32_t kPathGdi = 0, kPathDirectDraw8 = 1, kPathDirectDraw16 = 2, kPath3dfx = 3;

// --- ClipRect and the blitters' colour table --------------------------------------------------------------------
inline constexpr uint32_t kClipLeft = 0x50c220, kClipTop = 0x50c224, kClipRight = 0x50c228,
                          kClipBottom = 0x50c22c, kBlitColourTable = 0x50c230;
inline void set_clip(recomp::CpuContext& ctx, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    write32(ctx, kClipLeft, static_cast<uint32_t>(left));
    write32(ctx, kClipTop, static_cast<uint32_t>(top));
    write32(ctx, kClipRight, static_cast<uint32_t>(right));
    write32(ctx, kClipBottom, static_cast<uint32_t>(bottom));
}

// --- MouseState (0x511af8 to 0x511f5f) ---------------------------------------------------------------------------
inline constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc, kMarkX = 0x511b00, kMarkY = 0x511b04,
                          kHeldA = 0x511b08, kHeldB = 0x511b09, kHeldC = 0x511b0a, kCursorSprites = 0x511b0c,
                          kCursorFrame = 0x511b10, kCursorPalette = 0x511b12, kCursorColours = 0x511f18,
                          kSystemCursor = 0x511f1c, kCursorVisible = 0x511f20, kCursorTarget = 0x511f34,
                          kCursorPitch = 0x511f38, kBoxLeft = 0x511f3c, kBoxRight = 0x511f40, kBoxTop = 0x511f44,
                          kBoxBottom = 0x511f48, kSavedClip = 0x511f50;
inline constexpr uint8_t kNoCursorFrame = 255;

// --- SettingsBlock (0x5129d8, 108 bytes) and the options panel's globals --------------------------------------
inline constexpr uint32_t kSettings = 0x5129d8, kSettingsSize = 108;
inline constexpr uint32_t kStereoSign = 0x5129d8, kMusicVolume = 0x5129dc, kSpare1 = 0x5129e0,
                          kEffectVolume = 0x5129e4, kSpare2 = 0x5129e8, kUnitVolume = 0x5129ec,
                          kRulesLevel = 0x5129f0, kRulesSwitch = 0x5129f4, kDetailLevel = 0x5129f8,
                          kViewResolution = 0x5129fc, kEffectLevel = 0x512a00, kPlayerName = 0x512a04,
                          kPlayerNameSize = 64;
inline constexpr uint32_t kOptionsPanelSpare = 0x5125b0, kOptionsPalette = 0x5125b4,
                          kOptionsColourTable = 0x5129b8, kOptionsSprites = 0x5129bc,
                          kOptionsClickSample = 0x5129c0, kOptionsHidden = 0x5129cc, kOptionsHover = 0x5129d0;

// --- The layer's own routines that others here call by address ----------------------------------------------------
inline constexpr uint32_t kDisplayCreateBuffer = 0x4616e0, kDisplayValueByIndex = 0x461e90,
                          kDisplayMode = 0x461e80, kDisplayPixelFormat = 0x461e70;
inline constexpr uint32_t kClipSetLtrb = 0x447b80, kBlitSetColourTable = 0x447bb0, kSpriteDrawClipped = 0x4475d0,
                          kSpriteDrawClippedB = 0x447760;
inline constexpr uint32_t kColourTableBuild = 0x463a60, kPutPixel = 0x463c40, kRectDarken = 0x463f00;
inline constexpr uint32_t kCursorSelect = 0x45f030, kCursorShow = 0x45f200, kCursorUseSystem = 0x45f260,
                          kMouseReadPosition = 0x45ef50, kMouseXFn = 0x45ef10, kMouseYFn = 0x45ef20;
inline constexpr uint32_t kOptionsHitTest = 0x460700, kSettingsSave = 0x4602e0, kSettingsLoad = 0x460390,
                          kOptionsStepDetailLevel = 0x460820, kOptionsSetDcClamped = 0x460a10,
                          kOptionsSetE4Clamped = 0x460b10;

// --- Neighbours ---------------------------------------------------------------------------------------------------
// Game shell.
inline constexpr uint32_t kProbeSystemInfo = 0x47ed80, kDataPathFmt = 0x4632b0, kLoadResourceFile = 0x4472f0,
                          kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070;
// Platform: DirectDraw, GDI, BMP, sound, CD audio and the mixer, files.
inline constexpr uint32_t kDdrawCreate = 0x432cd0, kDdrawReleaseAll = 0x432c40, kDdrawFlip = 0x433340,
                          kDdrawCreateOffscreen = 0x4333a0, kDdrawSlotLock = 0x433550, kDdrawBackLock = 0x4335d0,
                          kDdrawSlotUnlock = 0x433640, kDdrawRestoreSurfaces = 0x433900,
                          kDdrawPaletteCreate = 0x4332d0;
inline constexpr uint32_t kGdiSlotCreate = 0x434340, kPaletteCreate = 0x4345f0, kPaletteSetEntries = 0x4347a0,
                          kPaletteSelect = 0x4347d0;
inline constexpr uint32_t kBmpLoadPalette = 0x42b5f0;
inline constexpr uint32_t kSoundSampleLoad = 0x436b60, kSoundSamplePlay = 0x436ef0, kSoundSampleSet = 0x436fd0,
                          kSoundSampleGroup = 0x4370a0, kSoundSampleFree = 0x4370d0, kSoundEnabled = 0x437540,
                          kSoundSwitch = 0x505594;
inline constexpr uint32_t kMixerVolumeInit = 0x42c160, kMixerVolumeSet = 0x42c330, kMixerVolumeClose = 0x42c370;
inline constexpr uint32_t kFileOpenWrite = 0x4389b0, kFileExistsPlain = 0x438aa0, kFileOpenReadPlain = 0x438b60,
                          kFileRead = 0x438bd0, kFileWrite = 0x438bf0, kCloseFileHandle = 0x4041c0;
// Text and fonts, text pages, the progress record.
inline constexpr uint32_t kStrtabGet = 0x470fe0, kStrtabSelect = 0x471090, kStrtabCurrentFn = 0x4710d0,
                          kStrtabCurrent = 0x514328;
inline constexpr uint32_t kBitmapFontDrawText = 0x439610, kBitmapFontLayoutText = 0x439c60,
                          kBitmapFontSetTarget = 0x439be0;
inline constexpr uint32_t kProgressCountA = 0x43b700, kProgressCheckC = 0x43b1f0;
// The sprite-set accessors that the cursor routines carry inline.
inline constexpr uint32_t kSpriteSetCount = 0x4461a0, kSpriteFrameHotX = 0x446200, kSpriteFrameHotY = 0x446220;

// Engine entry pointers of the 3D build (each a cdecl routine; the caller removes the arguments).
inline constexpr uint32_t kRendOpenDisplay = 0x4fa514, kRendSwapAndClearDepth = 0x4fa4f8, kRendSetFog = 0x4fa478,
                          kRendBeginDirectDraw = 0x4fa420, kRendEndDirectDraw = 0x4fa08c,
                          kRendLockBackBuffer = 0x4fa4d8, kRendUnlockBackBuffer = 0x4f84e4,
                          kRendShutdownDisplay = 0x4fa41c;
inline uint32_t call_engine(recomp::CpuContext& ctx, uint32_t pointer, uint32_t return_to,
                            std::initializer_list<uint32_t> args = {}) {
    return call_cdecl_at(ctx, read32(ctx, pointer), return_to, args);
}

// Import slots of the window services used here.
inline constexpr uint32_t kGetSystemMetricsSlot = 0x52582c, kClientToScreenSlot = 0x525804, kBitBltSlot = 0x525518,
                          kStretchBltSlot = 0x525550, kRealizePaletteSlot = 0x525520, kGetCursorPosSlot = 0x5257e0,
                          kSetCursorPosSlot = 0x5257c0, kClipCursorSlot = 0x525840, kLoadCursorASlot = 0x5257c8,
                          kSetCursorSlot = 0x5257bc;

// The block of tracked handle `handle`, as the game reads it from the table.
inline uint32_t tracked_block(const recomp::CpuContext& ctx, uint32_t handle) {
    return platform::tracked_block(ctx, handle);
}

// The display's bytes per pixel as display_value_by_index(2) answers it.
inline uint32_t display_bytes_per_pixel(recomp::CpuContext& ctx, uint32_t return_to) {
    return call_cdecl_at(ctx, kDisplayValueByIndex, return_to, {2});
}

}  // namespace sporewake::draw
