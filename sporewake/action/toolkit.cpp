// The presentation toolkit: the camera flight that every presenter shares, and the event sample, one sound of an
// entity type loaded in three copies so that it can sound again while an earlier copy still plays.
#include <array>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/action/action_module.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake::action {

using namespace recomp;

namespace {

using Camera = std::array<int32_t, 6>;

constexpr int32_t kJumpHeight = 32000, kShortMove = 500, kArrived = 30;

Camera read_camera(CpuContext& ctx, uint32_t here) {
    GuestLocals values(ctx, 24);
    call_cdecl_at(ctx, kCameraGet, here,
                  {values.at, values.at + 4, values.at + 8, values.at + 12, values.at + 16, values.at + 20});
    Camera c{};
    for (uint32_t i = 0; i < 6; ++i) c[i] = read_i32(ctx, values.at + 4 * i);
    return c;
}

void set_camera(CpuContext& ctx, uint32_t here, const Camera& c) {
    call_cdecl_at(ctx, kCameraSet, here,
                  {static_cast<uint32_t>(c[0]), static_cast<uint32_t>(c[1]), static_cast<uint32_t>(c[2]),
                   static_cast<uint32_t>(c[3]), static_cast<uint32_t>(c[4]), static_cast<uint32_t>(c[5])});
}

// 32-bit differences and magnitudes as the guest computes them (wrapping; the magnitude of the most negative
// value stays negative).
int32_t sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t abs32(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }
int32_t div32(int32_t a, int32_t k) { return a == INT32_MIN ? static_cast<int32_t>(static_cast<int64_t>(a) / k) : a / k; }

bool any_above(const Camera& c, int32_t limit) {
    for (int32_t v : c)
        if (abs32(v) > limit) return true;
    return false;
}

// The event sample's groups: the index table by entity type, the jump table, and what each block loads.
constexpr uint32_t kGroupIndex = 0x40e938, kGroupTable = 0x40e8f4, kMaxType = 68, kFailureBlock = 0x40e8cc;
struct SampleGroup {
    uint32_t block, name, frames, number;
};
constexpr SampleGroup kGroups[7] = {{0x40e683, 0x4c1244, 4, 62}, {0x40e6ca, 0x4c1234, 2, 45},
                                    {0x40e711, 0x4c1228, 8, 90}, {0x40e758, 0x4c1234, 2, 91},
                                    {0x40e79f, 0x4c1218, 5, 93}, {0x40e7cc, 0x4c120c, 7, 92},
                                    {0x40e810, 0x4c120c, 5, 92}};
constexpr uint32_t kNameBufferSize = 260;
constexpr uint32_t kNoEntityText = 0x4c01c0, kBadTypeText = 0x4c11e0, kLoadText = 0x4c11f0, kPlayText = 0x4c0f6c,
                   kFreeText = 0x4c0d90;
constexpr uint32_t kCopies = 3;

}  // namespace

// int __cdecl camera_move_to(int eye_x, int eye_y, int eye_z, int look_x, int look_y, int look_z): the camera
// flies a third (a sixth for short moves) of the remaining way per frame. Answers 1.
GUEST_FUNCTION(0x40eee0, camera_move_to) {
    Camera target{};
    for (uint32_t i = 0; i < 6; ++i) target[i] = arg_i32(ctx, i);
    set_view_mode(ctx, 4);
    Camera cur = read_camera(ctx, here);
    if (abs32(sub32(cur[2], target[2])) > kJumpHeight) {
        set_camera(ctx, here, target);
        return return_cdecl(ctx, 1);
    }
    Camera test{};
    for (uint32_t i = 0; i < 6; ++i) test[i] = sub32(cur[i], target[i]);
    int32_t k = any_above(test, kShortMove - 1) ? 3 : 6;
    while (any_above(test, kArrived)) {
        Camera step{};
        for (uint32_t i = 0; i < 6; ++i) step[i] = div32(sub32(cur[i], target[i]), k);
        set_camera(ctx, here, cur);
        call_cdecl_at(ctx, kRunFrame, here);
        for (uint32_t i = 0; i < 6; ++i) cur[i] = sub32(cur[i], step[i]);
        test = step;
    }
    return_cdecl(ctx, 1);
}

// int __cdecl event_sample_open(EntityRecord* entity, int* frames_out): the sound of the entity's type in three
// copies, and its frame count.
GUEST_FUNCTION(0x40e640, event_sample_open) {
    uint32_t entity_address = arg(ctx, 0), frames_out = arg(ctx, 1);
    if (entity_address == 0) {
        report_check(ctx, here, kNoEntityText, 3510);
        return return_cdecl(ctx, 0);
    }
    uint32_t type = read8(ctx, entity_address + entity::kType);
    uint32_t block = kFailureBlock;
    if (type <= kMaxType) block = read32(ctx, kGroupTable + 4 * read8(ctx, kGroupIndex + type));
    const SampleGroup* group = nullptr;
    for (const SampleGroup& g : kGroups)
        if (g.block == block) group = &g;
    if (group == nullptr) {
        if (block != kFailureBlock)
            fail("the event sample's group table names a block it doesn't have: " + std::to_string(block));
        report_check(ctx, here, kBadTypeText, 3525);
        return return_cdecl(ctx, 0);
    }
    GuestLocals name(ctx, kNameBufferSize);
    sporewake::copy_text_cut(ctx, name.at, group->name, kNameBufferSize);
    write32(ctx, kSampleFrames, group->frames);
    write32(ctx, frames_out, group->frames);
    for (uint32_t i = 0; i < kCopies; ++i) {
        uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {8, name.at});
        if (call_cdecl_at(ctx, kSampleLoadChecked, here,
                          {kSampleSlots + 4 * i, path, 2, settings_volume(ctx), group->number}) == 0) {
            report_check(ctx, here, kLoadText, 3624);
            return return_cdecl(ctx, 0);
        }
    }
    write32(ctx, kSampleCopy, 0);
    write32(ctx, kSampleCounter, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl event_sample_play(void): the next of the three copies.
GUEST_FUNCTION(0x40e980, event_sample_play) {
    uint32_t copy = read32(ctx, kSampleCopy);
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, kSampleSlots + 4 * copy), 0}) == 0) {
        report_check(ctx, here, kPlayText, 3662);
        return return_cdecl(ctx, 0);
    }
    copy += 1;
    write32(ctx, kSampleCopy, copy >= kCopies ? 0 : copy);
    return_cdecl(ctx, 1);
}

// int __cdecl event_sample_close(void): the three copies freed; the first failure ends the release.
GUEST_FUNCTION(0x40e9e0, event_sample_close) {
    for (uint32_t i = 0; i < kCopies; ++i) {
        if (call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, kSampleSlots + 4 * i)}) == 0) {
            report_check(ctx, here, kFreeText, 3696);
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action
