// The game's version identity: the version number and text that network players compare and exchange, the
// one-line version text of the main page, and the host's check that every player carries the same number.
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

constexpr uint32_t kVersionNumber = 0x522ed0, kVersionText = 0x523078, kCurrentVersion = 150;
// Formats and pieces of the texts (game data).
constexpr uint32_t kMarkerPathFormat = 0x4ca524, kOptionFormat = 0x4ca51c, kVersionFormat = 0x4c18a8,
                   kCommonPiece = 0x4ca514, kNumberFormat = 0x4ca504, kLineFormat = 0x4ca4f0;
// The start-up words tested, each with the suffix it gives; the first suffix also when none matches.
struct StartupWord {
    uint32_t word, suffix;
};
constexpr StartupWord kStartupWords[] = {{0x4c605c, 0x4ca500}, {0x4c5e88, 0x4ca4fc}, {0x4c4144, 0x4ca4f8}};
constexpr uint32_t kDefaultSuffix = 0x4ca500;
constexpr uint32_t kMarkerDirectory = 5, kMarkerSize = 5;
constexpr uint32_t kTextSize = 128, kPathSize = 260;
constexpr uint32_t kCloseHandleSlot = 0x5255ec;
constexpr uint32_t kPlayerSlots = 4;

// The five-byte marker file of data directory 5 is read and closed again; nothing uses what it holds. A failed
// open leaves no handle to read or close.
void read_marker_file(CpuContext& ctx, uint32_t here) {
    GuestLocals path(ctx, kPathSize), marker(ctx, 8), handle(ctx, 4);
    write32(ctx, handle.at, 0);
    uint32_t directory = game_call(ctx, kDataPath, here, {kMarkerDirectory});
    call_crt(ctx, kWsprintfASlot, here, {path.at, kMarkerPathFormat, directory});
    if (game_call(ctx, kDataFileOpen, here, {handle.at, path.at}) == 0) return;  // only reported
    game_call(ctx, kFileRead, here, {read32(ctx, handle.at), marker.at, kMarkerSize});
    write8(ctx, marker.at + kMarkerSize - 1, 0);
    enter_in_place(ctx, kCloseFileHandle);
    call_import(ctx, kCloseHandleSlot, here, {read32(ctx, handle.at)});
}

}  // namespace

// int __cdecl startup_options_apply(char* out): sets the version number and text, and writes the display line
// (option text and number text) into out; answers the line's length.
GUEST_FUNCTION(0x450540, startup_options_apply) {
    uint32_t out = arg(ctx, 0);
    read_marker_file(ctx, here);

    uint32_t length;
    {
        GuestLocals option(ctx, kTextSize), number(ctx, kTextSize);
        call_crt(ctx, kWsprintfASlot, here, {option.at, kOptionFormat});
        call_crt(ctx, kWsprintfASlot, here, {kVersionText, kVersionFormat});
        append_text(ctx, option.at, kCommonPiece);
        append_text(ctx, kVersionText, kCommonPiece);
        call_crt(ctx, kWsprintfASlot, here, {number.at, kNumberFormat, 5, 12, 98});
        write32(ctx, kVersionNumber, kCurrentVersion);

        uint32_t startup = game_call(ctx, kStartupText, here);
        bool matched = false;
        for (const StartupWord& w : kStartupWords) {
            if (!same_text(ctx, startup, w.word)) continue;
            append_text(ctx, option.at, w.suffix);
            append_text(ctx, kVersionText, w.suffix);
            matched = true;
        }
        if (!matched) {
            append_text(ctx, option.at, kDefaultSuffix);
            append_text(ctx, kVersionText, kDefaultSuffix);
        }
        length = call_crt(ctx, kWsprintfASlot, here, {out, kLineFormat, option.at, number.at});
    }
    return_cdecl(ctx, length);
}

// void __cdecl main_menu_set_net_return(void): the next menu start is the return into a network session.
GUEST_FUNCTION(0x450530, main_menu_set_net_return) {
    write32(ctx, kNetReturn, 1);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl menu_players_ready(void): on the machine that created the session (and was not started by a
// lobby), 0 while a player's version number differs from ours; else 1.
GUEST_FUNCTION(0x4508e0, menu_players_ready) {
    if (session_role(ctx) != 1) return return_cdecl(ctx, 1);
    if (session_active(ctx)) return return_cdecl(ctx, 1);
    bool agree = true;
    {
        GuestLocals version(ctx, 4), text(ctx, kTextSize);
        for (uint32_t slot = 0; slot < kPlayerSlots && agree; ++slot) {
            if (game_call(ctx, kNetPlayerVersionGet, here, {slot, version.at, text.at}) != 0 &&
                read32(ctx, version.at) != read32(ctx, kVersionNumber))
                agree = false;
        }
    }
    if (!agree) return return_cdecl(ctx, 0);
    enter_in_place(ctx, kTextInputMessageFlagSet);
    write32(ctx, kTextInputMessageWord, 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::menu
