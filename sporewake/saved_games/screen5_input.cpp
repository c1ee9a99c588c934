// The saved-games screen's message handler: the name entry of a save, keys, mouse moves and buttons.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "host/video/player_note.h"
#include "sporewake/jump_tables.h"
#include "sporewake/saved_games/saved_games.h"

namespace sporewake::saved {

using namespace recomp;

namespace {

constexpr uint32_t kWmSetCursor = 32, kWmWindowPosChanged = 71, kWmKeyDown = 256, kWmChar = 258,
                   kWmMouseMove = 512, kWmLButtonDown = 513;
constexpr uint32_t kCancelMark = 0x4c40fc;
constexpr uint32_t kUseNoExit = 3, kNextAfterSave = 4, kNextExit = 10;
constexpr uint8_t kActionKey = 2;
constexpr uint32_t kUnhandled = 0, kHandled = 1;

bool texts_equal(const CpuContext& ctx, uint32_t a, uint32_t b, uint32_t limit) {
    for (uint32_t i = 0; i < limit; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
    return true;
}

bool entry_active(const CpuContext& ctx) { return read32(ctx, kTextEditActive) != 0; }

// The line editor's step on the selected slot's label. The editor writes the text being typed and its cursor
// mark into a room of its own; the label keeps what fits. -1 when the editor did not take the message, else
// the handler's result.
int32_t name_entry(CpuContext& ctx, uint32_t msg, uint32_t next, uint32_t wparam, uint32_t lparam,
                   uint32_t return_to) {
    uint32_t selected = read32(ctx, kSelectedSlot);
    uint32_t label = game_call(ctx, kSlotText, return_to, {selected});
    uint32_t font = game_call(ctx, kBitmapFontGet, return_to, {0});
    {
        GuestLocals shown(ctx, kFormatRoom);
        write8(ctx, shown.at, 0);
        if (game_call(ctx, kTextFormat, return_to, {msg, wparam, lparam, shown.at, font}) == 0) return -1;
        if (label != 0) copy_text_cut(ctx, label, shown.at, kLabelSize);
    }
    if (entry_active(ctx)) return kHandled;
    uint32_t mode = read32(ctx, kMode);
    bool cancelled = texts_equal(ctx, kTextEditSaved, kCancelMark, kTextEditSize);
    bool empty = label == 0 || texts_equal(ctx, label, kEmptyString, kLabelSize);
    if (!cancelled && !empty) {
        if (game_call(ctx, kSaveGame, return_to, {selected}) == 0) {
            report(ctx, return_to, {});
            // The slot shows what its file holds, and the player is told that the game was not saved.
            if (!read_slot_label(ctx, selected, return_to)) copy_text_cut(ctx, label, kTextEditSaved, kLabelSize);
            player_note(*ctx.host, kNotSavedNote);
        }
        if (mode == kUseNoExit) write32(ctx, next, kNextAfterSave);
    }
    if (mode != kUseNoExit) write32(ctx, next, kNextExit);
    return kHandled;
}

void mark_position(CpuContext& ctx) {
    enter_in_place(ctx, kMouseMarkPosition);
    write32(ctx, kMarkX, read32(ctx, kMouseX));
    write32(ctx, kMarkY, read32(ctx, kMouseY));
}

uint32_t key(CpuContext& ctx, uint32_t msg, uint32_t next, uint32_t wparam_slot, uint32_t wparam, uint32_t lparam,
             uint32_t return_to) {
    game_call(ctx, msg == kWmKeyDown ? kClassifyVirtualKey : kClassifyControlKey, return_to,
              {wparam, lparam, wparam_slot});
    if (read8(ctx, wparam_slot) == kActionKey && !entry_active(ctx)) game_call(ctx, kScreen5Click, return_to, {next});
    return kHandled;
}

uint32_t button(CpuContext& ctx, uint32_t msg, uint32_t next, uint32_t return_to) {
    switch (jump_block(ctx, kSavedGamesButtonTable, msg - kWmLButtonDown)) {
        case SavedGamesButtonBlock::primary_press:
            game_call(ctx, kMouseSetFlagA, return_to, {1});
            mark_position(ctx);
            if (entry_active(ctx)) return kHandled;
            if (game_call(ctx, kScrollDrag, return_to) == 0) game_call(ctx, kScreen5Click, return_to, {next});
            return kHandled;
        case SavedGamesButtonBlock::primary_release: game_call(ctx, kMouseSetFlagA, return_to, {0}); return kHandled;
        case SavedGamesButtonBlock::secondary_press:
            game_call(ctx, kMouseSetFlagB, return_to, {1});
            mark_position(ctx);
            return kHandled;
        case SavedGamesButtonBlock::secondary_release:
            game_call(ctx, kMouseSetFlagB, return_to, {0});
            return kHandled;
        case SavedGamesButtonBlock::other:
        case SavedGamesButtonBlock::count: break;
    }
    return kUnhandled;
}

uint32_t message(CpuContext& ctx, uint32_t msg, uint32_t next, uint32_t wparam_slot, uint32_t wparam,
                 uint32_t lparam, uint32_t return_to) {
    switch (msg) {
        case kWmSetCursor: game_call(ctx, kCursorShow, return_to, {0}); return kHandled;
        case kWmWindowPosChanged:
            if (read32(ctx, kDisplayRecordWord) == 0) {
                game_call(ctx, kDisplayReadClientSize, return_to);
                game_call(ctx, kScreen5Main, return_to);
            }
            return kUnhandled;
        case kWmKeyDown:
        case kWmChar: return key(ctx, msg, next, wparam_slot, wparam, lparam, return_to);
        case kWmMouseMove:
            mark_position(ctx);
            game_call(ctx, kMouseReadPosition, return_to);
            if (!entry_active(ctx)) {
                if (read8(ctx, kPrimaryButton) == 1) game_call(ctx, kScrollDrag, return_to);
                game_call(ctx, kHoverUpdate, return_to);
            }
            return kHandled;
        default:
            if (msg - kWmLButtonDown < kSavedGamesButtonTable.entries) return button(ctx, msg, next, return_to);
            return kUnhandled;
    }
}

}  // namespace

// int __cdecl screen5_input(UINT msg, int* next, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x448430, screen5_input) {
    uint32_t received = arg(ctx, 0), next = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    uint32_t msg = received & 0xffff;
    // The arguments' own stack slots: the settings panel writes its code (-1 for none) into msg's, the key class
    // lands in wparam's. The handler goes on with the message it received, not with that code: the name entry
    // would otherwise never see a typed character.
    uint32_t msg_slot = ctx.esp + 4, wparam_slot = ctx.esp + 12;
    if (game_call(ctx, kDisplayFallbackUpdate, here, {received, wparam, kScreen5MainEntry}) != 0)
        return return_cdecl(ctx, kHandled);
    game_call(ctx, kOptionsMouse, here, {received, wparam, lparam, msg_slot});
    int32_t entry = name_entry(ctx, received, next, wparam, lparam, here);
    if (entry >= 0) return return_cdecl(ctx, static_cast<uint32_t>(entry));
    game_call(ctx, kMusicPlayIfEnabled, here, {received, wparam, lparam});
    return_cdecl(ctx, message(ctx, msg, next, wparam_slot, wparam, lparam, here));
}

}  // namespace sporewake::saved
