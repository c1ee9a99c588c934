// Small helpers of the turn screen and the game rules while a turn is shown: the sound muted and unmuted, a map
// cell judged for the local player, a local unit found next to a cell, the camera moved onto a cell and back, all
// entities marked, and the side's player asked for the entity table.
#include "cpu/registration.h"
#include "sporewake/text/chat_state.h"

namespace sporewake::text::chat {

using namespace recomp;

namespace {

constexpr uint32_t kEntitySaveByte79 = 0x479aa0, kEntityRestoreByte79 = 0x479ac0, kEntityRuleB = 0x4798c0,
                   kNetLocalPlayerValue = 0x436980, kMapCellAt = 0x42f730, kEntityById = 0x477ae0,
                   kCameraGet = 0x403780, kCameraSet = 0x403560, kMissionViewFocusUnit = 0x4529d0,
                   kAllState79Clear = 0x482210, kHasLocalUnitNear = 0x482010;
constexpr uint32_t kSoundSwitch = 0x505594, kSoundMuted = 2;
constexpr uint32_t kEntityTableBase = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kNeverAvailableKind = 2;
constexpr uint32_t kSideByte = 0x509e32, kSideSlots = 0x504628;
constexpr uint32_t kNoEntity = 0xffff, kCellEntity = 7, kMark = 79, kFocusHeight = 1600;
constexpr uint32_t kRuleFailedLine = 1461, kNoCellLine = 1474, kNoEntityLine = 1492;

// The saved camera, in the order camera_get fills it: position x, y, z, target x, y, z.
constexpr uint32_t kSavedPosX = kSavedCamera + 4, kSavedPosY = kSavedCamera + 8, kSavedPosZ = kSavedCamera,
                   kSavedTargetX = kSavedCamera + 12, kSavedTargetY = kSavedCamera + 16,
                   kSavedTargetZ = kSavedCamera + 20;

void mark_all(CpuContext& ctx, uint8_t mark) {
    uint32_t table = read32(ctx, kEntityTableBase);
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t record = table + kEntitySize * i;
        if (read8(ctx, record + 22) != 0) write8(ctx, record + kMark, mark);
    }
}

// The first cell of the nine around (x, y), columns outer, whose entity belongs to the local side.
bool find_local_unit(CpuContext& ctx, int32_t x, int32_t y, int32_t& ux, int32_t& uy, uint32_t here) {
    for (int32_t cx = x - 1; cx <= x + 1; ++cx) {
        for (int32_t cy = y - 1; cy <= y + 1; ++cy) {
            uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)});
            if (cell == 0) continue;
            uint32_t id = read16(ctx, cell + kCellEntity);
            if (id == kNoEntity) continue;
            uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
            if (e == 0) continue;
            uint32_t local_side = call_cdecl_at(ctx, kNetLocalPlayerValue, here, {});
            if (read8(ctx, e + 69) == local_side) {
                ux = cx;
                uy = cy;
                return true;
            }
        }
    }
    return false;
}

uint32_t judge_cell(CpuContext& ctx, int32_t x, int32_t y, uint32_t here) {
    if (read32(ctx, kPlayerOut) != 0) {
        call_cdecl_at(ctx, kAllState79Clear, here, {});
    } else if (call_cdecl_at(ctx, kEntityRuleB, here, {call_cdecl_at(ctx, kNetLocalPlayerValue, here, {})}) == 0) {
        report(ctx, here, {0, kRuleFailedLine, 0});
        return 0;
    }
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    if (cell == 0) {
        report(ctx, here, {0, kNoCellLine, 0});
        return 0;
    }
    uint32_t id = read16(ctx, cell + kCellEntity);
    if (id == kNoEntity)
        return call_cdecl_at(ctx, kHasLocalUnitNear, here, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}) != 0 ? 2
                                                                                                                 : 0;
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e == 0) {
        report(ctx, here, {0, kNoEntityLine, 0});
        return 0;
    }
    uint32_t kind = read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, e + 76) + 121);
    return kind != kNeverAvailableKind && read8(ctx, e + kMark) == 0 ? 1 : 0;
}

void save_and_focus(CpuContext& ctx, uint32_t x, uint32_t y, uint32_t here) {
    call_cdecl_at(ctx, kCameraGet, here, {kSavedPosX, kSavedPosY, kSavedPosZ, kSavedTargetX, kSavedTargetY, kSavedTargetZ});
    call_cdecl_at(ctx, kCameraSet, here,
                  {read32(ctx, kSavedPosX), read32(ctx, kSavedPosY), kFocusHeight, read32(ctx, kSavedTargetX),
                   read32(ctx, kSavedTargetY), kFocusHeight});
    call_cdecl_at(ctx, kMissionViewFocusUnit, here, {x, y, 6, 5, 1, 1});
}

}  // namespace

// void __cdecl textinput_sound_suspend(void)
GUEST_FUNCTION(0x481ec0, textinput_sound_suspend) {
    write32(ctx, kSoundSuspended, 1);
    write32(ctx, kSavedSound, read32(ctx, kSoundSwitch));
    write32(ctx, kSoundSwitch, kSoundMuted);
    return_cdecl(ctx, 0);
}

// void __cdecl textinput_sound_resume(void)
GUEST_FUNCTION(0x481ee0, textinput_sound_resume) {
    write32(ctx, kSoundSuspended, 0);
    write32(ctx, kSoundSwitch, read32(ctx, kSavedSound));
    return_cdecl(ctx, 0);
}

// int __cdecl cell_target_kind(int x, int y): 1 for an available entity on the cell, 2 for an empty cell with a
// local unit next to it, else 0; the entities' marks are as before afterwards.
GUEST_FUNCTION(0x481f00, cell_target_kind) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    call_cdecl_at(ctx, kEntitySaveByte79, here, {});
    uint32_t result = judge_cell(ctx, x, y, here);
    call_cdecl_at(ctx, kEntityRestoreByte79, here, {});
    return_cdecl(ctx, result);
}

// int __cdecl cell_has_local_unit_near(int x, int y)
GUEST_FUNCTION(0x482010, cell_has_local_unit_near) {
    int32_t ux = 0, uy = 0;
    return_cdecl(ctx, find_local_unit(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1), ux, uy, here) ? 1 : 0);
}

// void __cdecl cell_find_local_unit_near(int x, int y, int* ux, int* uy): nothing written when there is none.
GUEST_FUNCTION(0x4820a0, cell_find_local_unit_near) {
    uint32_t ux_out = arg(ctx, 2), uy_out = arg(ctx, 3);
    int32_t ux = 0, uy = 0;
    if (find_local_unit(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1), ux, uy, here)) {
        write32(ctx, ux_out, static_cast<uint32_t>(ux));
        write32(ctx, uy_out, static_cast<uint32_t>(uy));
    }
    return_cdecl(ctx, 0);
}

// void __cdecl camera_save_and_focus(int x, int y), and its twin.
GUEST_FUNCTION(0x482130, camera_save_and_focus) {
    save_and_focus(ctx, arg(ctx, 0), arg(ctx, 1), here);
    return_cdecl(ctx, 0);
}
GUEST_FUNCTION(0x4821a0, camera_save_and_focus_b) {
    save_and_focus(ctx, arg(ctx, 0), arg(ctx, 1), here);
    return_cdecl(ctx, 0);
}

// void __cdecl camera_restore_saved(void)
GUEST_FUNCTION(0x482250, camera_restore_saved) {
    call_cdecl_at(ctx, kCameraSet, here,
                  {read32(ctx, kSavedPosX), read32(ctx, kSavedPosY), read32(ctx, kSavedPosZ),
                   read32(ctx, kSavedTargetX), read32(ctx, kSavedTargetY), read32(ctx, kSavedTargetZ)});
    return_cdecl(ctx, 0);
}

// void __cdecl entity_all_state79_clear(void) and entity_all_state79_set3(void)
GUEST_FUNCTION(0x482210, entity_all_state79_clear) {
    mark_all(ctx, 0);
    return_cdecl(ctx, 0);
}
GUEST_FUNCTION(0x482230, entity_all_state79_set3) {
    mark_all(ctx, 3);
    return_cdecl(ctx, 0);
}

// void __cdecl net_send_side_request(void): kind 4, subkind 27, to the player of the side in progress.
GUEST_FUNCTION(0x482290, net_send_side_request) {
    uint32_t slot = read32(ctx, kSideSlots + 4 * read8(ctx, kSideByte));
    {
        GuestLocals message(ctx, kMessageSize + 2);
        for (uint32_t b = 0; b < kMessageSize; ++b) write8(ctx, message.at + b, 0);  // nothing of the stack goes out
        write16(ctx, message.at, 4);
        write16(ctx, message.at + 6, 27);
        call_cdecl_at(ctx, kNetSend, here, {slot, message.at, kMessageSize});
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::text::chat
