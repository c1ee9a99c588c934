// Shared helpers of the event presenters.
#include "sporewake/presenters/presenter_kit.h"

#include "sporewake/shell/shell_module.h"

namespace sporewake::presenters {

using namespace recomp;
using action::kDataPathFmt, action::kLineSize, action::kMessageLine, action::kNoSample, action::kRunFrame,
      action::kSampleFreeChecked, action::kSampleLoadChecked, action::kSamplePlayChecked, action::kStrtabGet,
      action::report_check, action::settings_volume;

// Writes kNoSample into the slot before anything else, so a word the checked load leaves untouched
// still reads as none to a later test such as the one in release_loaded_with. The volume setting
// is read at each load.
bool sample_load(CpuContext& ctx, uint32_t return_to, uint32_t slot, uint32_t name, uint32_t number) {
    write32(ctx, slot, kNoSample);
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, return_to, {8, name});
    if (call_cdecl_at(ctx, kSampleLoadChecked, return_to, {slot, path, 2, settings_volume(ctx), number}) == 0) {
        report_failure(ctx, return_to);
        return false;
    }
    return true;
}

// Passes the handle held in the slot, not the slot's address. It does not test for kNoSample
// first, so after a failed load the play call still goes out with whatever the slot holds.
bool sample_play(CpuContext& ctx, uint32_t return_to, uint32_t slot, uint32_t loop) {
    if (call_cdecl_at(ctx, kSamplePlayChecked, return_to, {read32(ctx, slot), loop}) == 0) {
        report_failure(ctx, return_to);
        return false;
    }
    return true;
}

// The slot keeps its old handle after the release, so a comparison with kNoSample cannot tell that
// the sample has already been freed.
bool sample_free(CpuContext& ctx, uint32_t return_to, uint32_t slot) {
    if (call_cdecl_at(ctx, kSampleFreeChecked, return_to, {read32(ctx, slot)}) == 0) {
        report_failure(ctx, return_to);
        return false;
    }
    return true;
}

// Each frame turns the offset from the look-at point to the eye and adds the result back to the
// look-at point. With the eye at x 1000 and the target at 400 the offset is 600; a turned value of
// 580 puts the eye at 980. The next frame starts from that new eye, and zero frames leave the
// camera as it was.
void orbit(CpuContext& ctx, uint32_t return_to, Camera& camera, int32_t dz, int32_t angle, uint32_t frames) {
    GuestLocals room(ctx, 32);  // vector, angles, result
    uint32_t vector = room.at, angles = room.at + 12, result = room.at + 20;
    write16(ctx, angles, 0);
    write16(ctx, angles + 2, 0);
    // Only the third angle is set. The cast keeps the low 16 bits, so -5 is stored as 65531.
    write16(ctx, angles + 4, static_cast<uint16_t>(angle));
    for (uint32_t i = 0; i < frames; ++i) {
        write32(ctx, vector, static_cast<uint32_t>(camera[0] - camera[3]));
        write32(ctx, vector + 4, static_cast<uint32_t>(camera[1] - camera[4]));
        write32(ctx, vector + 8, static_cast<uint32_t>(dz));
        call_cdecl_at(ctx, kEngineMapPoint3s, return_to, {vector, angles, result});
        // The third result word is not read: dz only feeds the turn, and camera[2] stays
        // unchanged.
        camera[0] = camera[3] + read_i32(ctx, result);
        camera[1] = camera[4] + read_i32(ctx, result + 4);
        camera_put(ctx, return_to, camera);
        call_cdecl_at(ctx, kRunFrame, return_to);
    }
}

// The string comes from the table that is current, so a caller wanting table 3 must run
// select_table3 first.
void message_from_string(CpuContext& ctx, uint32_t return_to, uint32_t n) {
    uint32_t text = call_cdecl_at(ctx, kStrtabGet, return_to, {n});
    sporewake::copy_text_cut(ctx, kMessageLine, text, kLineSize);
}

// Works as sample_load does, except that its report carries the caller's expression text and line.
bool sample_load_reported(CpuContext& ctx, uint32_t return_to, uint32_t slot, uint32_t name, uint32_t number,
                          uint32_t expression, uint32_t line) {
    write32(ctx, slot, kNoSample);
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, return_to, {8, name});
    if (call_cdecl_at(ctx, kSampleLoadChecked, return_to, {slot, path, 2, settings_volume(ctx), number}) == 0) {
        report_check(ctx, return_to, expression, line);
        return false;
    }
    return true;
}

}  // namespace sporewake::presenters
