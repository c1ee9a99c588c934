// The step and toggle routines of the options panel: each plays the panel's click, moves its word to the next
// or previous listed value and applies the change at once. A word holding an unlisted value stays as it is.
// The step argument's low byte: 0 forward, 1 backward, 2 apply without stepping.
#include <array>
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

constexpr uint32_t kSelectVolume = 0, kSelectPan = 1;
constexpr uint32_t kSampleHandles = 20, kSampleGroup = 2;
constexpr uint8_t kForward = 0, kBackward = 1, kApply = 2;
constexpr int32_t kMissionScreen = 3;

void click(CpuContext& ctx, uint32_t return_to) {
    if (call_cdecl_at(ctx, kSoundSamplePlay, return_to, {read32(ctx, kOptionsClickSample), 0}) == 0)
        report(ctx, return_to, {});
}

// Moves the word at `address` one place along the cycle `values` (forward or backward); other steps and
// unlisted values leave it.
template <size_t N>
void step_cycle(CpuContext& ctx, uint32_t address, const std::array<int32_t, N>& values, uint8_t step) {
    if (step != kForward && step != kBackward) return;
    int32_t v = read_i32(ctx, address);
    for (size_t i = 0; i < N; ++i) {
        if (values[i] != v) continue;
        size_t next = step == kForward ? (i + 1) % N : (i + N - 1) % N;
        write32(ctx, address, static_cast<uint32_t>(values[next]));
        return;
    }
}

constexpr std::array<int32_t, 4> kMusicVolumes = {0, 10000, 25000, 50000};
constexpr std::array<int32_t, 4> kEffectVolumes = {-10000, -1024, -512, 0};
constexpr std::array<int32_t, 3> kDetailLevels = {1, 2, 3};
constexpr std::array<int32_t, 3> kRulesLevels = {0, 1, 2};

// The music volume to the mixer's CD line; the mixer is closed only after a volume was set.
void apply_music(CpuContext& ctx, uint32_t return_to) {
    if (call_cdecl_at(ctx, kMixerVolumeInit, return_to) == 0) return;
    if (call_cdecl_at(ctx, kMixerVolumeSet, return_to, {read32(ctx, kMusicVolume)}) == 0) {
        report(ctx, return_to, {});
        return;
    }
    call_cdecl_at(ctx, kMixerVolumeClose, return_to);
}

// The effect volume to every loaded group-2 sample of handles 0 to 19.
void apply_effects(CpuContext& ctx, uint32_t return_to) {
    for (uint32_t h = 0; h < kSampleHandles; ++h) {
        if (call_cdecl_at(ctx, kSoundSampleGroup, return_to, {h}) != kSampleGroup) continue;
        if (call_cdecl_at(ctx, kSoundSampleSet, return_to, {kSelectVolume, h, read32(ctx, kEffectVolume)}) == 0)
            report(ctx, return_to, {});
    }
}

// cursor_use_system performed in place.
void use_system_cursor(CpuContext& ctx, uint32_t flag) {
    enter_in_place(ctx, kCursorUseSystem);
    write32(ctx, kSystemCursor, flag);
}

bool on_engine_display(CpuContext& ctx, uint32_t return_to) {
    return call_cdecl_at(ctx, kDisplayMode, return_to) == kPath3dfx;
}

}  // namespace

// void __cdecl options_toggle_stereo_sign(void): the click comes from the new side.
GUEST_FUNCTION(0x460990, options_toggle_stereo_sign) {
    int32_t sign = read_i32(ctx, kStereoSign) == 1 ? -1 : 1;
    write32(ctx, kStereoSign, static_cast<uint32_t>(sign));
    if (call_cdecl_at(ctx, kSoundSampleSet, here,
                      {kSelectPan, read32(ctx, kOptionsClickSample), static_cast<uint32_t>(sign * 1000)}) == 0)
        report(ctx, here, {});
    click(ctx, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl options_set_dc_clamped(int step): the music volume, applied for every step.
GUEST_FUNCTION(0x460a10, options_set_dc_clamped) {
    uint8_t step = static_cast<uint8_t>(arg(ctx, 0));
    click(ctx, here);
    step_cycle(ctx, kMusicVolume, kMusicVolumes, step);
    apply_music(ctx, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl options_set_e4_clamped(int step): the effect volume, applied for every step.
GUEST_FUNCTION(0x460b10, options_set_e4_clamped) {
    uint8_t step = static_cast<uint8_t>(arg(ctx, 0));
    click(ctx, here);
    step_cycle(ctx, kEffectVolume, kEffectVolumes, step);
    apply_effects(ctx, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl options_set_ec_clamped(int step): the unit volume; the samples get the effect volume.
GUEST_FUNCTION(0x460c30, options_set_ec_clamped) {
    uint8_t step = static_cast<uint8_t>(arg(ctx, 0));
    click(ctx, here);
    step_cycle(ctx, kUnitVolume, kEffectVolumes, step);
    apply_effects(ctx, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl options_step_detail_level(int step): level 3 goes with the system cursor. On the 3D build's
// display the level is held at 2.
GUEST_FUNCTION(0x460820, options_step_detail_level) {
    if (on_engine_display(ctx, here)) {
        write32(ctx, kDetailLevel, 2);
        return return_cdecl(ctx, ctx.eax);
    }
    uint8_t step = static_cast<uint8_t>(arg(ctx, 0));
    if (step == kForward || step == kBackward) click(ctx, here);
    int32_t before = read_i32(ctx, kDetailLevel);
    step_cycle(ctx, kDetailLevel, kDetailLevels, step);
    int32_t after = read_i32(ctx, kDetailLevel);
    bool listed = before >= 1 && before <= 3;
    if (listed && (step == kForward || step == kBackward || step == kApply)) use_system_cursor(ctx, after == 3 ? 1 : 0);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl options_toggle_rules_switch(void)
GUEST_FUNCTION(0x460740, options_toggle_rules_switch) {
    click(ctx, here);
    write32(ctx, kRulesSwitch, read32(ctx, kRulesSwitch) == 1 ? 0 : 1);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl options_step_view_resolution(int step): 1 and 2 swap both ways; held at 2 on the 3D build's
// display.
GUEST_FUNCTION(0x460900, options_step_view_resolution) {
    if (on_engine_display(ctx, here)) {
        write32(ctx, kViewResolution, 2);
        return return_cdecl(ctx, ctx.eax);
    }
    uint8_t step = static_cast<uint8_t>(arg(ctx, 0));
    if (step == kForward || step == kBackward) {
        click(ctx, here);
        int32_t v = read_i32(ctx, kViewResolution);
        if (v == 1) write32(ctx, kViewResolution, 2);
        else if (v == 2) write32(ctx, kViewResolution, 1);
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl options_step_rules_level(int step): refused on the mission screen, without a click.
GUEST_FUNCTION(0x460780, options_step_rules_level) {
    if (current_mode(ctx) == kMissionScreen) return return_cdecl(ctx, ctx.eax);
    uint8_t step = static_cast<uint8_t>(arg(ctx, 0));
    click(ctx, here);
    step_cycle(ctx, kRulesLevel, kRulesLevels, step);
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::draw
