// The unit screen's entry and leave: string tables, music, resource file, view rectangles, starting values of
// the state block, camera preset, panel, text records and the first page; and what leave gives back.
#include "cpu/registration.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// The exe's file names and the CD play-list text.
constexpr uint32_t kStringTable0Name = 0x4ca7f8, kStringTable1Name = 0x4ca7a0, kResourceName = 0x4ca794,
                   kPanelName = 0x4ca784, kTextRecordsName = 0x4ca1ec, kCdListText = 0x4ca7b0;
constexpr uint32_t kCdListSize = 8, kResourceDirectory = 4;
constexpr uint32_t kCdPlaying = 1, kCdPaused = 2;

// The starting camera, before the preset replaces the eye.
constexpr int32_t kStartLookAt = 56800, kStartEyeX = -19088, kStartEyeY = 98112, kStartEyeZ = 9088;
// The preset code is the mission byte plus this.
constexpr uint32_t kPresetCodeBase = 50;

void hand_turn_to_local_player(CpuContext& ctx, uint32_t here) {
    write32(ctx, S::turn_side, read8(ctx, kCurrentSide));
    call_game(ctx, kProgressOpC, here, {call_game(ctx, kNetLocalPlayerValue, here)});
    call_game(ctx, kMissionMapRefresh, here, {read8(ctx, kCurrentSide)});
}

void start_music(CpuContext& ctx, uint32_t here) {
    uint32_t state = call_game(ctx, kCdDeviceState, here);
    if (state == kCdPlaying || state == kCdPaused) call_game(ctx, kCdStop, here);
    if (call_game(ctx, kCdOpen, here) == 0) return;
    GuestLocals list(ctx, kCdListSize);
    write64(ctx, list.at, read64(ctx, kCdListText));
    call_game(ctx, kCdTrackOp, here, {list.at});
    call_game(ctx, kCdPlayTrack, here);
}

void set_starting_values(CpuContext& ctx, uint32_t here) {
    write8(ctx, S::code_buffer, 0);
    write32(ctx, S::code_entry, 0);
    write32(ctx, S::chosen_entity, kNone);
    write32(ctx, S::list_def67, 0);
    write32(ctx, S::list_def42, 0);
    write32(ctx, S::roster_first, 0);
    write32(ctx, S::list_mode, 1);
    write32(ctx, S::model_turn, 0);
    write32(ctx, S::picture_hidden, 0);
    write32(ctx, S::picture_handle, kNone);
    write32(ctx, S::page9_category, 1);
    write32(ctx, S::camera_a, kStartLookAt);
    write32(ctx, S::camera_b, kStartLookAt);
    write32(ctx, S::camera_c, 0);
    write32(ctx, S::camera_x, static_cast<uint32_t>(kStartEyeX));
    write32(ctx, S::camera_y, kStartEyeY);
    write32(ctx, S::camera_z, kStartEyeZ);
    call_game(ctx, kCameraPreset, here,
              {read8(ctx, kHeaderMissionByte) + kPresetCodeBase, S::camera_x, S::camera_y, S::camera_z});
    write32(ctx, S::hover_cell, 0);
    write32(ctx, S::selected, kNone);
    write32(ctx, S::map_redraw, 1);
    write32(ctx, S::view_turn, 0);
    write32(ctx, S::view_turn_step, 0);
    write32(ctx, S::scan_value, call_game(ctx, kMapScanC, here, {read8(ctx, kCurrentSide)}));
    write32(ctx, S::mission_byte, read8(ctx, kHeaderMissionByte));
    write32(ctx, S::page_digit, 0);
}

}  // namespace

// int __cdecl screen2_init(void): 1 when the screen is set up with its first page open, 0 when a string table,
// the resource file or the panel could not be had (what was taken stays taken).
GUEST_FUNCTION(0x453f80, screen2_init) {
    if (call_reported(ctx, kStrtabLoad, here, {0, kStringTable0Name}) == 0) return return_cdecl(ctx, 0);
    if (game_kind(ctx) == kNetworkGame && read8(ctx, kTurnCounter) == 0) hand_turn_to_local_player(ctx, here);
    call_reported(ctx, kMsglogInit, here, {call_game(ctx, kStrtabGet, here, {0})});
    if (game_kind(ctx) != kCampaignGame) start_music(ctx, here);
    if (call_reported(ctx, kStrtabLoad, here, {1, kStringTable1Name}) == 0) return return_cdecl(ctx, 0);
    call_game(ctx, kCursorReset, here);
    uint32_t resource_path = call_game(ctx, kDataPathFmt, here, {kResourceDirectory, kResourceName});
    if (call_reported(ctx, kLoadResourceFile, here, {resource_path, S::resource_handle}) == 0)
        return return_cdecl(ctx, 0);
    call_game(ctx, kFrameStateRectA, here, {kViewX, kViewY, kViewW, kViewH});
    call_game(ctx, kFrameStateRectB, here, {kViewX, kViewY, kViewW / 2, kViewH / 2});
    set_starting_values(ctx, here);
    call_game(ctx, kClipSetXywh, here, {0, 0, kScreenW, kScreenH});
    if (call_reported(ctx, kPanelInit, here, {kPanelName}) == 0) return return_cdecl(ctx, 0);
    call_game(ctx, kStrtabSelect, here, {0});
    call_game(ctx, kTextRecordsLoad, here,
              {call_game(ctx, kDataPathFmt, here, {kResourceDirectory, kTextRecordsName})});
    call_game(ctx, kTextPageSelect, here);
    if (game_kind(ctx) == kCampaignGame)
        call_game(ctx, kSceneOpen, here, {kNone});
    else
        call_game(ctx, kProgressPageOpen, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_leave(void): gives back the panel, both string tables, the text records and the resource
// file; every release runs, a failed one is reported. Always 1.
GUEST_FUNCTION(0x4542d0, screen2_leave) {
    call_game(ctx, kTextPageSelect, here);
    call_reported(ctx, kPanelRelease, here);
    call_reported(ctx, kStrtabRelease, here, {0});
    call_reported(ctx, kStrtabRelease, here, {1});
    call_reported(ctx, kTextRecordsFree, here);
    call_reported(ctx, kTrackedFree, here, {read32(ctx, S::resource_handle)});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
