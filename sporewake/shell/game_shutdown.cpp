// The end of the game: every part released in one fixed order after the main loop. A failed step is reported
// and the next one runs.
#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kSourceFile = 0x4c2b98;
constexpr uint32_t kStrtabRelease = 0x470da0, kFrameStateFree = 0x40b630, kSequenceShutdown = 0x40b430,
                   kBitmapFontsFree = 0x439df0, kHudBitmapsFree = 0x417a50, kOptionsRelease = 0x460250,
                   kFontsFree = 0x473d10, kEngineCloseIfOpen = 0x403060, kSoundRelease = 0x436b30,
                   kPaletteRelease = 0x434770, kCursorUnload = 0x45ee60, kDdrawRelease = 0x433520,
                   kFontWorkSlotsFreeAll = 0x439080, kGdiSlotsFreeAll = 0x4345a0, kWorldTablesFree = 0x404980,
                   kDisplayEngineCall = 0x4620a0, kUnbindEngineLibrary = 0x402bb0, kTrackedFreeAll = 0x44b0c0,
                   kReleaseMutex = 0x47f260, kSettingsSave = 0x4602e0;
// cd_audio_shutdown, performed in place: it goes on into cd_stop while the CD word is 1.
constexpr uint32_t kCdAudioShutdown = 0x42bc00, kCdWord = 0x4fe670, kCdStop = 0x42be50;
constexpr uint32_t kNetShutdown = 0x434fa0;

struct Checked {
    uint32_t callee;
    std::initializer_list<uint32_t> args;
    uint32_t text, line, return_to;
};

// A step whose 0 result is reported.
void checked(CpuContext& ctx, uint32_t here, const Checked& step) {
    if (call_cdecl_at(ctx, step.callee, here, step.args) == 0)
        report(ctx, step.return_to, {step.text, step.line, kSourceFile});
}

}  // namespace

// int __cdecl game_shutdown(void): 0 without a network session, else what net_shutdown answers.
GUEST_FUNCTION(0x42e990, game_shutdown) {
    checked(ctx, here, {kStrtabRelease, {3}, 0x4c1b34, 420, 0x42e9b2});
    checked(ctx, here, {kStrtabRelease, {4}, 0x4c1b34, 421, 0x42e9d7});
    checked(ctx, here, {kFrameStateFree, {}, 0x4c2c60, 427, 0x42e9f7});
    checked(ctx, here, {kSequenceShutdown, {}, 0x4c2c50, 433, 0x42ea17});
    checked(ctx, here, {kBitmapFontsFree, {}, 0x4c2c40, 439, 0x42ea37});
    call_cdecl_at(ctx, kHudBitmapsFree, here);
    call_cdecl_at(ctx, kOptionsRelease, here);
    call_cdecl_at(ctx, kFontsFree, here);
    call_cdecl_at(ctx, kEngineCloseIfOpen, here);
    enter_in_place(ctx, kCdAudioShutdown);
    if (read32(ctx, kCdWord) == 1) call(ctx, kCdStop, here);  // the tail call comes back here
    checked(ctx, here, {kSoundRelease, {}, 0x4c2c2c, 475, 0x42ea70});
    call_cdecl_at(ctx, kPaletteRelease, here);
    checked(ctx, here, {kCursorUnload, {}, 0x4c2c20, 487, 0x42ea95});
    call_cdecl_at(ctx, kDdrawRelease, here);
    call_cdecl_at(ctx, kFontWorkSlotsFreeAll, here);
    call_cdecl_at(ctx, kGdiSlotsFreeAll, here);
    checked(ctx, here, {kWorldTablesFree, {}, 0x4c2c10, 511, 0x42eac4});
    call_cdecl_at(ctx, kDisplayEngineCall, here);
    checked(ctx, here, {kUnbindEngineLibrary, {}, 0x4c2c00, 523, 0x42eae9});
    call_cdecl_at(ctx, kTrackedFreeAll, here);
    checked(ctx, here, {kReleaseMutex, {}, 0x4c2bf0, 535, 0x42eb0e});
    if (call_import(ctx, kReleaseDCSlot, here, {read32(ctx, kMainWindowHandle), read32(ctx, kMainDcHandle)}) == 0)
        report(ctx, 0x42eb3c, {0x4c2be4, 541, kSourceFile});
    checked(ctx, here, {kSettingsSave, {}, 0x4c2bd4, 547, 0x42eb5c});

    enter_in_place(ctx, kNetConnectedFn);
    uint32_t connected = read32(ctx, kNetConnectedWord);
    if (connected == 0) return return_cdecl(ctx, 0);
    call(ctx, kNetShutdown, here);  // the tail call: its result is ours
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
