// The lists of the network pages: the connection types (page 1) and the network games (page 5), kept in list
// box 1 and shown five rows at a time in text records 0 to 4.
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

constexpr uint32_t kNetList = 1, kRowsShown = 5, kRowsRedrawn = 6;
constexpr uint32_t kNameBufferSize = 512;

// Rows top .. top + 4 of list box 1 into records 0 to 4 (each cut to the record's room), then records 0 to 5
// redrawn.
void show_rows(CpuContext& ctx, int32_t top, uint32_t here) {
    {
        GuestLocals row(ctx, kNameBufferSize);
        for (uint32_t k = 0; k < kRowsShown; ++k) {
            write8(ctx, row.at, 0);  // a missing row, or one the list does not write, shows empty
            game_call(ctx, kPanelListRow, here, {kNetList, static_cast<uint32_t>(top) + k, row.at});
            copy_text_cut(ctx, record_text(k), row.at, kRecordTextRoom);
        }
    }
    for (uint32_t k = 0; k < kRowsRedrawn; ++k) game_call(ctx, kPanelScriptTextA, here, {k});
}

}  // namespace

// int __cdecl menu_providers_fill(void): the usable connection types into list box 1, and which type each list
// row stands for into menu_provider_rows. 0 when the enumeration failed or the list refused a row.
GUEST_FUNCTION(0x44c410, menu_providers_fill) {
    game_call(ctx, kNetProvidersEnumerate, here);
    int32_t count = read_i32(ctx, kNetProviderCount);
    if (count == -1) return return_cdecl(ctx, 0);
    game_call(ctx, kPanelListEmpty, here, {kNetList});
    for (uint32_t row = 0; row < kProviderRowCount; ++row) write32(ctx, kProviderRows + 4 * row, kNoProvider);
    bool refused = false;
    {
        GuestLocals name(ctx, kNameBufferSize);
        uint32_t row = 0;
        // The row table has ten entries (the word after it is menu_page): usable types after the tenth take no
        // row.
        for (int32_t i = 0; i < count && row < kProviderRowCount && !refused; ++i) {
            uint32_t type = static_cast<uint32_t>(i);
            if (game_call(ctx, kNetQueryOrShutdown, here, {type}) == 0) continue;
            write32(ctx, kProviderRows + 4 * row++, type);
            game_call(ctx, kNetProviderName, here, {type, name.at});
            refused = game_call(ctx, kPanelListAdd, here, {kNetList, name.at}) == 0;
        }
    }
    if (refused) return return_cdecl(ctx, 0);
    redraw_hover(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl menu_provider_rows_show(int top)
GUEST_FUNCTION(0x44c4e0, menu_provider_rows_show) {
    show_rows(ctx, arg_i32(ctx, 0), here);
    return_cdecl(ctx, 1);
}

// int __cdecl menu_sessions_fill(void): searches the network games again and lists their names in list box 1.
GUEST_FUNCTION(0x44c620, menu_sessions_fill) {
    int32_t count = static_cast<int32_t>(game_call(ctx, kNetEnumSessions, here, {1}));
    game_call(ctx, kPanelListEmpty, here, {kNetList});
    {
        GuestLocals name(ctx, kNameBufferSize);
        for (int32_t i = 0; i < count; ++i) {
            if (game_call(ctx, kNetSessionEntryName, here, {static_cast<uint32_t>(i), name.at}) != 0)
                game_call(ctx, kPanelListAdd, here, {kNetList, name.at});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl menu_session_rows_show(int top)
GUEST_FUNCTION(0x44c6a0, menu_session_rows_show) {
    show_rows(ctx, arg_i32(ctx, 0), here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::menu
