// The group page's state for the chosen unit: its numbers and buttons, the unit's 3D model (a copy of its record
// with a table-A object), and the release of the listed entry's picture.
#include "cpu/registration.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using namespace click;

constexpr uint32_t kProgressSideCount = 0x43b0f0, kEntityStoreUsedCount = 0x478960,
                   kEntityExperienceRank = 0x475550, kGlueMeshBuild = 0x42d070, kTableAEngineSync = 0x406500;
constexpr uint32_t kNumberFormat = 0x4c11cc;
constexpr uint32_t kPointsString = 107, kCountString = 109;
constexpr uint32_t kNameButton = 3, kRaiseButton = 5, kPreviousButton = 20, kNextButton = 21;
// Unit bytes: the store value, the raises, the locked name, and the copy's table-A index.
constexpr uint32_t kUnitStore = 24, kUnitRaises = 56, kUnitNameLock = 77, kUnitTableA = 75;
constexpr uint8_t kStoreFull = 120, kLockedName = 2;
constexpr uint32_t kTextSize = 64;
constexpr uint32_t kPictureNameSize = 260;

void print_string(CpuContext& ctx, uint32_t here, uint32_t n, uint32_t value) {
    GuestLocals text(ctx, kTextSize);
    write8(ctx, text.at, 0);
    call_crt(ctx, kSprintfSlot, here, {text.at, kNumberFormat, value});
    call_reported(ctx, kStrtabCopy, here, {n, text.at});
}
void set_record(CpuContext& ctx, uint32_t here, uint32_t record, bool active) {
    call_game(ctx, active ? kTextRecordMark : kTextRecordUnmark, here, {record});
}

bool raise_allowed(CpuContext& ctx, uint32_t here, uint32_t side, uint32_t unit) {
    if (call_cdecl_al_at(ctx, kProgressSideCount, here, {side}) == 0) return false;
    int32_t rank = static_cast<int32_t>(call_game(ctx, kEntityExperienceRank, here, {unit}));
    if (static_cast<int32_t>(read8(ctx, unit + kUnitRaises)) >= rank) return false;
    return read8(ctx, unit + kUnitStore) < kStoreFull;
}

}  // namespace

// void __cdecl screen2_group_page_update(void): the page's numbers, buttons and model for the chosen unit.
GUEST_FUNCTION(0x458270, screen2_group_page_update) {
    uint32_t g = side(ctx);
    uint32_t unit = current_unit(ctx);
    uint32_t chosen = read32(ctx, S::chosen_entity);
    print_string(ctx, here, kPointsString, call_game(ctx, kProgressSidePoints, here, {g}));
    print_string(ctx, here, kCountString, call_cdecl_al_at(ctx, kProgressSideCount, here, {g}));
    set_record(ctx, here, kPreviousButton, chosen != 0);
    set_record(ctx, here, kNextButton, chosen != call_game(ctx, kEntityStoreUsedCount, here, {g}) - 1);
    call_game(ctx, kTextRecordMark, here, {kRaiseButton});
    if (!raise_allowed(ctx, here, g, unit)) call_game(ctx, kTextRecordUnmark, here, {kRaiseButton});
    if (read8(ctx, unit + kUnitNameLock) == kLockedName) call_game(ctx, kTextRecordUnmark, here, {kNameButton});
    call_reported(ctx, kUnitModelCreate, here, {unit});
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_unit_model_create(EntityRecord* unit): 1, or 0 while a model is shown.
GUEST_FUNCTION(0x458170, screen2_unit_model_create) {
    uint32_t unit = arg(ctx, 0);
    if (read32(ctx, S::model_shown) != 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    if (call_game(ctx, kGlueMeshBuild, here, {unit, S::model_name}) == 0) {
        write32(ctx, S::model_shown, 0);
        return return_cdecl(ctx, 1);
    }
    write32(ctx, S::model_shown, 1);
    for (uint32_t i = 0; i < kRecordSize; ++i) write8(ctx, S::unit_copy + i, read8(ctx, unit + i));
    uint32_t object = call_game(ctx, kTableAEngineSync, here, {S::unit_copy, 0, 0, 0, 0, 0, 0, 1});
    write32(ctx, S::model_object, object);
    write8(ctx, S::unit_copy + kUnitTableA, static_cast<uint8_t>(object));
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_unit_model_remove(void): 1, or 0 when no model is shown.
GUEST_FUNCTION(0x458210, screen2_unit_model_remove) {
    if (read32(ctx, S::model_shown) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_reported(ctx, kTableALookupRef, here, {S::unit_copy});
    write32(ctx, S::model_shown, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_unit_picture_release(void): frees the listed entry's picture and colour table; 0.
GUEST_FUNCTION(0x4584b0, screen2_unit_picture_release) {
    uint32_t handle = read32(ctx, S::picture_handle);
    if (handle != kNone) {
        if (call_reported(ctx, kTrackedFree, here, {handle}) == 0) return return_cdecl(ctx, 0);
        if (call_reported(ctx, kTrackedFree, here, {read32(ctx, S::picture_colours)}) == 0)
            return return_cdecl(ctx, 0);
        write32(ctx, S::picture_handle, kNone);
    }
    write8(ctx, S::picture_name, 0);
    return_cdecl(ctx, 0);
}

static_assert(S::picture_frame - S::picture_name == kPictureNameSize);

}  // namespace sporewake::unit
