// The screen modes: the mode record {requested, current, previous} at 0x4fea50, its accessors, and the switch
// that enters the screen a request code selects.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kRequested = 0x4fea50, kCurrent = 0x4fea54, kPrevious = 0x4fea58, kModeRecordSize = 12;
constexpr uint32_t kFirstCode = 4;
constexpr uint32_t kModeSetCurrent = 0x42e8c0, kModeRestorePrevious = 0x42e8e0;
constexpr uint32_t kFileWrite = 0x438bf0, kFileRead = 0x438bd0;
constexpr uint32_t kSourceFile = 0x4c2b98, kWriteFailedText = 0x4bfcd8, kReadFailedText = 0x4c0510,
                   kUnservedText = 0x4c2b28, kUnservedReportText = 0x4c2b18;

// Screens' start functions and the entries that switch_mode performs itself.
constexpr uint32_t kReturnsOne = 0x42c490, kPanelRedrawAll = 0x43c650;
constexpr uint32_t kScreen8Entry = 0x462790, kScreen8Main = 0x4627a0, kScreen5Entry = 0x447f50,
                   kScreen5Main = 0x447f60, kScreen2Entry = 0x454390, kScreen2Redraw = 0x4543a0,
                   kScreen4Entry = 0x45d7a0, kScreen4Main = 0x45d7b0, kScreen1Redraw = 0x44b580,
                   kScreen3MainEntry = 0x41a960;

struct ScreenBlock {
    int32_t mode;
    uint32_t setup;
    uint32_t failure_text, failure_line, failure_return;
};
// By block, in the order of ModeRequestBlock.
constexpr ScreenBlock kScreens[] = {
    {8, 0x462440, 0x4c2b88, 70, 0x42e6cc},  {5, 0x447bc0, 0x4c2b78, 95, 0x42e701},
    {6, 0x47bcf0, 0x4c2b64, 131, 0x42e744}, {2, 0x453f80, 0x4c2b64, 159, 0x42e786},
    {4, 0x45d3f0, 0x4c2b64, 185, 0x42e7be}, {1, 0x44b220, 0x4c2b54, 211, 0x42e7f6},
    {3, 0x419d90, 0x4c2b40, 237, 0x42e82e}};

// mode_set_current performed in place.
void set_current(CpuContext& ctx, int32_t mode) {
    enter_in_place(ctx, kModeSetCurrent);
    write32(ctx, kPrevious, read32(ctx, kCurrent));
    write32(ctx, kCurrent, static_cast<uint32_t>(mode));
}

// Starts screen `mode` after its set-up succeeded; the results are not used.
void start_screen(CpuContext& ctx, int32_t mode, uint32_t here) {
    switch (mode) {
        case 8:
            enter_in_place(ctx, kScreen8Entry);
            call_cdecl_at(ctx, kScreen8Main, here);
            break;
        case 5:
            enter_in_place(ctx, kScreen5Entry);
            call_cdecl_at(ctx, kScreen5Main, here);
            break;
        case 6:  // the turn screen becomes both current and previous
            enter_in_place(ctx, kReturnsOne);
            set_current(ctx, 6);
            break;
        case 2:
            enter_in_place(ctx, kScreen2Entry);
            call_cdecl_at(ctx, kPanelRedrawAll, here);
            call_cdecl_at(ctx, kScreen2Redraw, here);
            break;
        case 4:
            enter_in_place(ctx, kScreen4Entry);
            call_cdecl_at(ctx, kPanelRedrawAll, here);
            call_cdecl_at(ctx, kScreen4Main, here);
            break;
        case 1: call_cdecl_at(ctx, kScreen1Redraw, here); break;
        case 3: call_cdecl_at(ctx, kScreen3MainEntry, here); break;
        default: break;
    }
}

}  // namespace

// int __cdecl mode_current(void)
GUEST_FUNCTION(0x42e8a0, mode_current) { return_cdecl(ctx, read32(ctx, kCurrent)); }

// int __cdecl mode_previous(void)
GUEST_FUNCTION(0x42e8b0, mode_previous) { return_cdecl(ctx, read32(ctx, kPrevious)); }

// int __cdecl mode_set_current(int mode): answers the old current mode.
GUEST_FUNCTION(0x42e8c0, mode_set_current) {
    uint32_t mode = arg(ctx, 0), old = read32(ctx, kCurrent);
    write32(ctx, kPrevious, old);
    write32(ctx, kCurrent, mode);
    return_cdecl(ctx, old);
}

// int __cdecl mode_restore_previous(void)
GUEST_FUNCTION(0x42e8e0, mode_restore_previous) {
    uint32_t previous = read32(ctx, kPrevious);
    write32(ctx, kCurrent, previous);
    return_cdecl(ctx, previous);
}

// int __cdecl mode_request(int code)
GUEST_FUNCTION(0x42e8f0, mode_request) {
    uint32_t code = arg(ctx, 0);
    write32(ctx, kRequested, code);
    return_cdecl(ctx, code);
}

// int __cdecl mode_requested(void)
GUEST_FUNCTION(0x42e900, mode_requested) { return_cdecl(ctx, read32(ctx, kRequested)); }

// int __cdecl mode_state_write(HANDLE file): the 12-byte record into a saved game.
GUEST_FUNCTION(0x42e910, mode_state_write) {
    if (call_cdecl_at(ctx, kFileWrite, here, {arg(ctx, 0), kRequested, kModeRecordSize}) == 0) {
        report(ctx, 0x42e93c, {kWriteFailedText, 364, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl mode_state_read(HANDLE file): the whole record from a saved game.
GUEST_FUNCTION(0x42e950, mode_state_read) {
    if (call_cdecl_at(ctx, kFileRead, here, {arg(ctx, 0), kRequested, kModeRecordSize}) == 0) {
        report(ctx, 0x42e97c, {kReadFailedText, 395, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl switch_mode(void): carries out the requested code. 1 when a screen was entered or the previous
// mode restored; 0 when the set-up failed (the new mode stays current) or the code is not served.
GUEST_FUNCTION(0x42e690, switch_mode) {
    uint32_t index = read32(ctx, kRequested) - kFirstCode;
    ModeRequestBlock block = ModeRequestBlock::unserved;
    if (index < kModeRequestTable.entries) block = jump_block(ctx, kModeRequestTable, index);
    switch (block) {
        case ModeRequestBlock::restore:
            enter_in_place(ctx, kModeRestorePrevious);
            write32(ctx, kCurrent, read32(ctx, kPrevious));
            return return_cdecl(ctx, 1);
        case ModeRequestBlock::unserved:
        case ModeRequestBlock::count:
            report(ctx, 0x42e849, {kUnservedText});
            report(ctx, 0x42e860, {kUnservedReportText, 248, kSourceFile});
            return return_cdecl(ctx, 0);
        default: break;
    }
    const ScreenBlock& screen = kScreens[static_cast<uint32_t>(block)];
    set_current(ctx, screen.mode);
    if (call_cdecl_at(ctx, screen.setup, here) == 0) {
        report(ctx, screen.failure_return, {screen.failure_text, screen.failure_line, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    start_screen(ctx, screen.mode, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
