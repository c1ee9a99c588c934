// The entity transfer and removal presentations.
#include <gtest/gtest.h>

#include "presenters2/presenters2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kTransfer = 0x4164f0, kRemoval = 0x416840;

class TransferRemoval : public Presenters2Test {
protected:
    // The arguments are the column and row of the source, those of the destination, and the guest
    // address of the entity.
    uint32_t transfer(uint32_t sc, uint32_t sr, uint32_t dc, uint32_t dr, uint32_t entity_address) {
        return call_cdecl(kTransfer, {sc, sr, dc, dr, entity_address});
    }
    uint32_t removal(uint32_t c, uint32_t r) { return call_cdecl(kRemoval, {c, r}); }
    // Gives each of the first n frames one live effect. The frame after them finds none and ends
    // the loop, so a presentation that waits for its effects runs n + 1 frames.
    void alive_for(size_t frames_alive) { effect_script.assign(frames_alive, 1); }
    // Turns the recorded calls into a short trace, where the number after "@" is how many frames
    // had run before the call. The number after "active" is the second argument, the state being
    // set: 5 for the fade and 1 when shown again.
    std::vector<std::string> steps() {
        std::vector<std::string> out;
        for (const ActionCall& c : calls()) {
            if (c.name == "table_a_set_active")
                out.push_back("active " + std::to_string(c.args[1]) + " @" + std::to_string(frames_before(c)));
            else if (c.name == "table_a_apply_position" || c.name == "spawn_effect_g" || c.name == "spawn_effect_b")
                out.push_back(c.name + " @" + std::to_string(frames_before(c)));
            else if (c.name == "sample_play")
                out.push_back("play " + std::to_string(c.args[0]) + " @" + std::to_string(frames_before(c)));
        }
        return out;
    }
    // The frames run before the given call.
    size_t frames_before(const ActionCall& call) {
        size_t n = 0;
        for (const ActionCall& c : calls()) {
            // The call is found by its address, so it has to be a reference into calls(). A copy
            // would match nothing, and all the frames would be counted.
            if (&c == &call) break;
            n += c.name == "run_frame" ? 1 : 0;
        }
        return n;
    }
};

TEST_F(TransferRemoval, TheTransferCountsDownFromSeventy) {
    uint32_t e = place_entity(4, 1, 1, 0, 1);  // its 3D object is 5
    // 80 live frames outlast the countdown of 70. The presentation then goes on until the effects
    // are gone, which gives the 81 frames below.
    alive_for(80);
    EXPECT_EQ(transfer(1, 1, 3, 2, e), 1u);
    // Step 30 (n = 40): fading; step 60 (n = 10): sample B, the move onto the destination object, shown again.
    EXPECT_EQ(steps(), (std::vector<std::string>{"play 0 @0", "active 5 @29", "play 1 @59",
                                                 "table_a_apply_position @59", "active 1 @59"}));
    EXPECT_EQ(calls_named("table_a_apply_position").at(0).args, (std::vector<uint32_t>{5, 9600, 6400, 0}));
    EXPECT_EQ(calls_named("spawn_shot_k65").at(0).args, (std::vector<uint32_t>{1, 1, 3, 2}));
    // The camera stays and turns to the effect for n = 39 down to 11.
    EXPECT_EQ(count("camera_set"), 29u);
    // The eye is the saved camera position, and the target is the fixture's `effect_position`.
    EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{11, 22, 33, 1000, 2000, 3000}));
    EXPECT_EQ(frames(), 81u);
    EXPECT_EQ(read32(ctx, kViewMode), 4u);
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c1630");
    EXPECT_EQ(calls_named("sample_load").at(0).args[4], 97u);
    EXPECT_EQ(calls_named("sample_load").at(1).text, "d8/w4c1620");
    EXPECT_EQ(calls_named("sample_load").at(1).args[4], 98u);
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(TransferRemoval, EffectsThatDieEarlyCutTheTransferShort) {
    uint32_t e = place_entity(4, 1, 1, 0, 1);
    struct Case {
        size_t alive;
        std::vector<std::string> steps;
    };
    // The cases sit at the edges of the steps. 28 live frames give 29 frames and end before step
    // 30, while 29 just reach it and set state 5. 58 give 59 frames and end before step 60, so the
    // entity is not moved.
    for (const Case& c : {Case{28, {"play 0 @0"}}, Case{29, {"play 0 @0", "active 5 @29"}},
                          Case{58, {"play 0 @0", "active 5 @29"}}}) {
        calls().clear();
        alive_for(c.alive);
        EXPECT_EQ(transfer(1, 1, 3, 2, e), 1u);
        EXPECT_EQ(steps(), c.steps) << c.alive;
        EXPECT_EQ(frames(), c.alive + 1);
    }
}

TEST_F(TransferRemoval, TheTransferNeedsBothCellsAndTheDestinationObject) {
    uint32_t e = place_entity(4, 1, 1, 0, 1);
    // Column 9 and row 9 lie off the map. Both cells are checked before any sample is loaded.
    EXPECT_EQ(transfer(9, 1, 3, 2, e), 0u);
    EXPECT_EQ(transfer(1, 1, 3, 9, e), 0u);
    EXPECT_EQ(count("sample_load"), 0u);
    // A source cell without an object is accepted; a destination cell without one is not.
    write16(ctx, cell(1, 1) + 5, 0xFFFF);
    EXPECT_EQ(transfer(1, 1, 3, 2, e), 1u);
    calls().clear();
    write16(ctx, cell(3, 2) + 5, 0xFFFF);
    EXPECT_EQ(transfer(1, 1, 3, 2, e), 0u);
    // The destination's object is looked at only after both samples are loaded. They have to be
    // released on this way out, hence the check of the slots.
    EXPECT_EQ(count("sample_load"), 2u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(TransferRemoval, AFailedMoveEndsTheTransfer) {
    uint32_t e = place_entity(4, 1, 1, 0, 1);
    alive_for(80);
    // The move onto the destination answers 0. The transfer stops there, after 59 frames, without
    // showing the entity again, and both samples are still released.
    plan(0x4050a0).result = 0;
    EXPECT_EQ(transfer(1, 1, 3, 2, e), 0u);
    EXPECT_EQ(frames(), 59u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(steps().back(), "table_a_apply_position @59");
}

TEST_F(TransferRemoval, AFailedLoadLeavesNoSlotTaken) {
    uint32_t e = place_entity(4, 1, 1, 0, 1);
    slot_busy.fill(true);
    slot_busy[19] = false;  // sample A loads, sample B does not
    EXPECT_EQ(transfer(1, 1, 3, 2, e), 0u);  // the release of B fails
    EXPECT_FALSE(slot_busy[19]);
}

TEST_F(TransferRemoval, TheRemovalSpawnsByDetail) {
    place_entity(4, 2, 2, 0, 1);
    struct Case {
        uint32_t detail;
        std::string spawner;
    };
    // Detail 1 and 2 choose one spawner and 3 the other, while 0 and 4 spawn nothing extra. The
    // samples, the fade and the number of frames are the same in all five cases.
    for (const Case& c : {Case{1, "spawn_effect_g"}, Case{2, "spawn_effect_g"}, Case{3, "spawn_effect_b"}, Case{0, ""},
                          Case{4, ""}}) {
        calls().clear();
        put32(kDetail, c.detail);
        alive_for(20);
        EXPECT_EQ(removal(2, 2), 1u);
        // The second sample, the fade and the extra effect all belong to the tenth step, after
        // nine frames.
        std::vector<std::string> expected{"play 0 @0", "play 1 @9", "active 5 @9"};
        if (!c.spawner.empty()) expected.push_back(c.spawner + " @9");
        EXPECT_EQ(steps(), expected) << c.detail;
        if (!c.spawner.empty()) {
            EXPECT_EQ(calls_named(c.spawner).at(0).args, (std::vector<uint32_t>{2, 2}));
        }
        EXPECT_EQ(frames(), 21u);
        EXPECT_EQ(busy_slots(), 0u);
    }
    // Only the calls of the last case, detail 4, are left here, so this effect and the samples do
    // not depend on the detail setting.
    EXPECT_EQ(calls_named("spawn_event_effect_k66").at(0).args, (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(calls_named("sample_load").at(1).text, "d8/w4c1124");
    EXPECT_EQ(calls_named("sample_load").at(1).args[4], 50u);
}

TEST_F(TransferRemoval, EffectsThatDieInNineFramesLeaveTheEntityAlone) {
    place_entity(4, 2, 2, 0, 1);
    put32(kDetail, 3);
    // 8 live frames give 9 frames, one too few for the tenth step, so the entity keeps its state.
    // The call still gives 1.
    alive_for(8);
    EXPECT_EQ(removal(2, 2), 1u);
    EXPECT_EQ(steps(), (std::vector<std::string>{"play 0 @0"}));
    EXPECT_EQ(frames(), 9u);
    EXPECT_EQ(count("spawn_effect_b"), 0u);
}

TEST_F(TransferRemoval, TheRemovalNeedsTheCellAndItsEntity) {
    EXPECT_EQ(removal(9, 2), 0u);
    // The cell exists but holds no entity. Both refusals come before any effect or sample, and
    // each is reported once.
    EXPECT_EQ(removal(2, 2), 0u);  // no entity
    EXPECT_EQ(count("spawn_event_effect_k66"), 0u);
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(count("report"), 2u);
}

TEST_F(TransferRemoval, AFailedSpawnOfTheExtraEffectIsOnlyReported) {
    place_entity(4, 2, 2, 0, 1);
    put32(kDetail, 3);
    // Two of the doubles fail, which makes one report each. The presentation goes on to its full
    // 12 + 1 frames and gives 1.
    plan(0x4216d0).result = 0;
    plan(0x405320).result = 0;
    alive_for(12);
    EXPECT_EQ(removal(2, 2), 1u);
    EXPECT_EQ(count("report"), 2u);
    EXPECT_EQ(frames(), 13u);
}

}  // namespace
}  // namespace recomp::test
