// Deleting destructors entered at the FrameworkObject, and the two destructors proper only they call.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

// Enters each deleting destructor at its FrameworkObject and checks the member routines it calls,
// the start it answers, the vtable it leaves and whether it frees. One table describes the
// entries, and a single test runs them all with and without a displacement and with bit zero of
// the flags clear and set. The two destructors proper are recorders in that test, so they run for
// real under a second fixture. The remaining tests cover a null reference and the null case of the
// unwind actions.
constexpr uint32_t kNone = 0xFFFFFFFFu;

class DeletingDestructors : public PartsTest {
protected:
    DeletingDestructors() {
        register_function(0x493d30, record_routine<0x493d30>);  // node_part_destruct_f
        register_function(0x492f30, record_routine<0x492f30>);  // node_part_empty
        register_function(0x494c70, record_routine<0x494c70>);  // node_kind5_part_destruct
        register_function(0x494dd0, record_routine<0x494dd0>);  // parameter_group_a_destruct
        register_function(0x492f50, record_routine<0x492f50>);  // node_members_destruct
        register_function(0x493cd0, record_routine<0x493cd0>);  // node_part_destruct_e
        register_function(0x493e00, record_routine<0x493e00>);  // parameter_base_destruct
    }
};

// One expected call: the recorder's name, its `this` as an offset from the object's start, and the
// unwind state during the call.
struct Expected {
    const char* what;
    uint32_t offset, state;
};
struct Destroyer {
    // `object_at` is where the FrameworkObject lies from the start when nothing displaces it.
    uint32_t entry, object_at;
    std::vector<Expected> steps;
};

std::vector<Destroyer> destroyers() {
    std::vector<Destroyer> out = {
        {0x494660, 0x74, {{"493d30", 0x74, 0}, {"492f30", 0x08, kNone}}},
        {0x494bb0, 0x74, {{"494c70", 0x74, kNone}}},
        {0x4952f0, 0x28, {{"492f50", 0x28, kNone}}},
        {0x4953b0, 0x48, {{"release", 0x34, 1}, {"493cd0", 0x30, 0}, {"492f30", 0x08, kNone}}},
        {0x4957d0, 0x48, {{"493e00", 0x48, kNone}}},
    };
    // These six entries share one layout and one destructor proper, called on +0x48, 8 below the
    // FrameworkObject at +0x50.
    for (uint32_t entry : {0x494d10u, 0x494f30u, 0x494ff0u, 0x4950b0u, 0x495170u, 0x495230u})
        out.push_back({entry, 0x50, {{"494dd0", 0x48, kNone}}});
    return out;
}

TEST_F(DeletingDestructors, EachRunsItsStepsOnTheDisplacedThisAndAnswersTheStart) {
    for (const Destroyer& d : destroyers()) {
        for (uint32_t displacement : {0u, 0x10u}) {
            for (uint32_t flags : {0u, 1u}) {
                SCOPED_TRACE(testing::Message() << std::hex << d.entry << " displacement " << displacement
                                                << " flags " << flags);
                log() = PartsLog{};
                uint32_t start = block(0xa0);
                uint32_t entered = start + d.object_at + displacement;
                // The entry reads this word and takes it off `this`. For 0x4953b0 with 0x10 it is
                // entered at start + 0x58 and must work from start + 0x48; skipping the step would
                // shift each later address by 0x10.
                write32(ctx, entered - 4, displacement);
                EXPECT_EQ(call_thiscall(d.entry, entered, {flags}), start);
                std::vector<PartCall> expected;
                for (const Expected& e : d.steps) expected.push_back({e.what, start + e.offset, e.state});
                if (flags & 1) expected.push_back({"delete", start, kNone});
                EXPECT_EQ(calls(), expected);
                // The store is looked for at the undisplaced place, so one made through the
                // unadjusted `this` would fail here.
                EXPECT_EQ(read32(ctx, start + d.object_at), kFrameworkObjectVtable);
                expect_frames_unlinked();
            }
        }
    }
}

// A fixture of its own, because DeletingDestructors replaces 0x494c70 and 0x494dd0 with recorders
// and here their real bodies must run. Only the routines they call are replaced.
class DestructorsProper : public PartsTest {
protected:
    DestructorsProper() {
        register_function(0x493d30, record_routine<0x493d30>);
        register_function(0x492f30, record_routine<0x492f30>);
        register_function(0x493e00, record_routine<0x493e00>);
    }
};

TEST_F(DestructorsProper, LeaveTheFrameworkObjectAlone) {
    uint32_t start = block(0x80);
    call_thiscall(0x494c70, start + 0x74, {});
    EXPECT_EQ(calls(), (std::vector<PartCall>{{"493d30", start + 0x74, 0}, {"492f30", start + 8, kNone}}));
    log() = PartsLog{};
    call_thiscall(0x494dd0, start + 0x48, {});
    EXPECT_EQ(calls(), (std::vector<PartCall>{{"493e00", start + 0x48, kNone}}));
    // Both calls worked on the same block and resetting the log doesn't touch it, so this one
    // check covers the stores of both.
    EXPECT_TRUE(written(start, 0x80).empty());
}

TEST_F(DeletingDestructors, ParameterBaseDestroySkipsANullReferenceThroughTheRealRelease) {
    // Replaces the fixture's recorder, so no "release" entry appears in the log below even though
    // the destructor still makes the call.
    register_function(0x405cd0, real_counted_ref_release);
    uint32_t start = block(0x60);
    write32(ctx, start + 0x34, 0);
    // The displacement word, just before the FrameworkObject at +0x48. Left as allocated, its
    // content would be taken off `this`.
    write32(ctx, start + 0x44, 0);
    EXPECT_EQ(call_thiscall(0x4953b0, start + 0x48, {0}), start);
    EXPECT_EQ(calls(), (std::vector<PartCall>{{"493cd0", start + 0x30, 0}, {"492f30", start + 8, kNone}}));
}

TEST_F(DeletingDestructors, ConversionsGiveZeroForANullObject) {
    struct Conversion {
        uint32_t action, entered, extra;
        const char* routine;
    };
    const Conversion cases[] = {{0x4946c0, 0x74, 0x6c, "493d30"}, {0x494cbb, 0x74, 0x6c, "493d30"},
                                {0x495429, 0x48, 0x28, "493cd0"}};
    for (const Conversion& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        for (bool null_object : {true, false}) {
            log() = PartsLog{};
            uint32_t start = null_object ? 0 : block(0x80), ebp = frame();
            // For a null object the frame holds 0x74 or 0x48, not zero. The action must get back
            // to the start, find it null and keep a zero base, not 8.
            write32(ctx, ebp - 0x14, start + c.entered);
            run_action(c.action, ebp);
            uint32_t base = null_object ? 0 : start + 8;
            EXPECT_EQ(read32(ctx, ebp - 0x10), base);
            ASSERT_EQ(calls().size(), 1u);
            EXPECT_EQ(calls()[0].what, c.routine);
            // For 0x4946c0 the routine gets 8 + 0x6c = 0x74 from the start of a real object, and
            // 0x6c for a null one.
            EXPECT_EQ(calls()[0].object, base + c.extra);
        }
    }
}

}  // namespace
}  // namespace recomp::test
