// The approaching effect presentation.
#include <gtest/gtest.h>

#include "presenters2/presenters2_fixture.h"

namespace recomp::test {
namespace {

// Checks the scene in which an effect flies in while the camera watches from a fixed eye and a
// sample grows louder as it nears. A first camera_set moves the eye but keeps the old target;
// after that the camera is aimed at the effect and the volume adjusted once a frame, until the
// signal comes. The fixture scripts the signal and the effect's position, so frame counts and
// volumes are exact.
constexpr uint32_t kApproach = 0x415e90;

class ApproachingEffect : public Presenters2Test {
protected:
    uint32_t approach(int32_t kind) { return call_cdecl(kApproach, {static_cast<uint32_t>(kind)}); }
    // The third argument is the volume; it is unsigned in the log and needs the cast to compare as
    // a negative level.
    int32_t volume(size_t n) const { return static_cast<int32_t>(calls_named("sound_sample_adjust").at(n).args[2]); }
};

TEST_F(ApproachingEffect, TheEyeStandsHighOrLowByKind) {
    struct Case {
        int32_t kind;
        int32_t z;
        size_t reports;
    };
    // Any other kind is reported and takes the high eye.
    for (Case c : {Case{0, 320000, 0}, Case{1, 80000, 0}, Case{7, 320000, 1}, Case{-1, 320000, 1}}) {
        calls().clear();
        EXPECT_EQ(approach(c.kind), 1u);
        // The target 44, 55, 66 is the camera's own from before; the next call looks at the effect
        // at 1000, 2000, 3000.
        EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{-16000, 0, c.z, 44, 55, 66})) << c.kind;
        EXPECT_EQ(six("camera_set", 1), (std::array<int32_t, 6>{-16000, 0, c.z, 1000, 2000, 3000})) << c.kind;
        EXPECT_EQ(count("report"), c.reports) << c.kind;
    }
}

TEST_F(ApproachingEffect, TheEffectFliesInFromFarOutside) {
    effect_position = {-320000, -320000, 320000};
    EXPECT_EQ(approach(0), 1u);
    EXPECT_EQ(six("spawn_event_effect_k52", 0), (std::array<int32_t, 6>{-320000, -320000, 320000, 48000, 48000, 320000}));
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c15e4");
    EXPECT_EQ(calls_named("sample_load").at(0).args[4], 87u);
    EXPECT_EQ(calls_named("sample_play").at(0).args, (std::vector<uint32_t>{0, 1}));
    // (304000 + 320000) / 300
    EXPECT_EQ(calls_named("sound_sample_adjust").at(0).args[0], 0u);
    EXPECT_EQ(calls_named("sound_sample_adjust").at(0).args[1], 0u);
    // The x and y distances from the eye are added, not combined as a straight line: 624000 / 300
    // = 2080, negated.
    EXPECT_EQ(volume(0), -2080);
}

TEST_F(ApproachingEffect, TheVolumeStaysBetweenSilenceAndTheSetting) {
    struct Case {
        int32_t x, y, setting, expected;
    };
    // The level is minus the distance over 300, held between -10000 and the setting. A distance of
    // 299 gives 0 and 300 gives -1; 900 gives -3, which the setting lowers to -500. The height of
    // 0 against an eye at 320000 adds nothing. The pair of two billions sums to 4000016000, beyond
    // a signed 32-bit value, and must still end at -10000.
    for (Case c : {Case{-16000, 0, 0, 0}, Case{-16000 + 299, 0, 0, 0}, Case{-16000 + 300, 0, 0, -1},
                   Case{-16000, -299, 0, 0}, Case{-16000 - 600, 300, -500, -500}, Case{-16000, 3000000, 0, -10000},
                   Case{2000000000, -2000000000, 0, -10000}, Case{-16000, 0, -10000, -10000}}) {
        calls().clear();
        effect_position = {c.x, c.y, 0};
        put32(kVolumeSetting, static_cast<uint32_t>(c.setting));
        EXPECT_EQ(approach(0), 1u);
        EXPECT_EQ(volume(0), c.expected) << c.x << " " << c.y;
    }
}

TEST_F(ApproachingEffect, FramesRunUntilTheSignal) {
    for (size_t quiet : {0u, 1u, 4u}) {
        calls().clear();
        // Each 0 is one frame without the signal. It is tested after the frame, so even an empty
        // script shows one.
        signal_script.assign(quiet, 0);
        EXPECT_EQ(approach(1), 1u);
        EXPECT_EQ(frames(), quiet + 1);
        EXPECT_EQ(count("sound_sample_adjust"), quiet + 1);
    }
}

TEST_F(ApproachingEffect, WithNoEffectAliveTheCameraKeepsTheLastTarget) {
    effect_alive = false;
    signal_script = {0, 0};
    EXPECT_EQ(approach(0), 1u);
    // Index 0 is the opening call and 1 to 3 belong to the three frames, so this is the last
    // frame, still on the opening target.
    EXPECT_EQ(six("camera_set", 3), (std::array<int32_t, 6>{-16000, 0, 320000, 44, 55, 66}));
}

TEST_F(ApproachingEffect, EveryEffectIsFreedAndTheSampleReleased) {
    EXPECT_EQ(approach(0), 1u);
    std::vector<std::string> order = names_without({"data_path_fmt", "camera_get", "effects_first_active_position",
                                                    "camera_set", "sound_sample_adjust", "sample_play"});
    // The sample is released before the effects are freed, so a failure of the freeing can't leave
    // its slot busy.
    EXPECT_EQ(order, (std::vector<std::string>{"sample_load", "spawn_event_effect_k52", "run_frame", "sample_free",
                                               "effects_free_active"}));
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(ApproachingEffect, FailuresOfTheSpawnAndTheFreeingGiveZero) {
    // The effect is removed so that the planned result alone decides the answer.
    plan(0x42a8e0).effect = nullptr;
    plan(0x42a8e0).result = 0;
    EXPECT_EQ(approach(0), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(busy_slots(), 0u);
    // A failed spawn skips the freeing of effects but still gives the sample slot back.
    EXPECT_EQ(count("effects_free_active"), 0u);

    calls().clear();
    plan(0x42a8e0).result = 1;
    plan(0x41e370).result = 0;
    EXPECT_EQ(approach(0), 0u);
    // The freeing comes after the scene, so its failure changes the answer only once the frame has
    // been shown.
    EXPECT_EQ(frames(), 1u);
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(ApproachingEffect, ASilentLoadStillRunsTheScene) {
    // With every slot taken the load yields the handle 0xFFFFFFFF, which is passed on to the
    // volume call as it is; the answer stays 1.
    slot_busy.fill(true);
    EXPECT_EQ(approach(0), 1u);
    EXPECT_EQ(frames(), 1u);
    EXPECT_EQ(calls_named("sound_sample_adjust").at(0).args[1], 0xFFFFFFFFu);
    EXPECT_EQ(count("effects_free_active"), 1u);
}

}  // namespace
}  // namespace recomp::test
