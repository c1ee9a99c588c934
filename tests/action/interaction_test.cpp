// The presentation of an action between two cells: set-up, camera, floating texts, sounds and the shot join.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "support/action_fixture.h"

namespace recomp::test {
namespace {

// Guest address of the routine under test. It is called with the guest's cdecl convention, so its
// arguments are 32-bit words and its effects are read back from guest memory and from the recorded
// calls.
constexpr uint32_t kPresent = 0x40bd70;
// kCaption holds 128 bytes, so 0x4fc020 + 128 = 0x4fc0a0 is the fade counter that the frame stub
// counts down. kTexts is an array of 30-byte slots, and kCount rests at -1 between presentations.
constexpr uint32_t kCaption = 0x4fc020, kCount = 0x4faed8, kTexts = 0x4faedc, kStrtabCurrent = 0x514328,
                   kImpactWord = 0x4fe63c, kGameKind = 0x509ee8;
constexpr uint32_t kActorType = 3, kTargetType = 4, kActorKind = 20;

class Interaction : public ActionTest {
protected:
    // Builds the default scene: entity 1 acts from cell (1, 1) and entity 2 stands at (3, 1), on
    // another side. Tests change single bytes of this scene, so a new default here can shift the
    // frame counts and camera numbers expected further down.
    Interaction() {
        presentation_neighbours();
        put32(kStrtabCurrent, 2);
        set_type(kActorType, 0, 0, 0, 10);
        set_type(kTargetType, 0, 0, 0, 5);
        actor = place_entity(1, 1, 1, kActorType, 0, kActorKind);
        target = place_entity(2, 3, 1, kTargetType, 1);
        // Kind records are 67 bytes long with the sound name at offset 37. The loader turns "zap"
        // into "d8/zap.w".
        write_guest_cstr(ctx, 0x51b2c0 + 67 * kActorKind + 37, "zap");
        action_data::route_kind(ctx, kActorKind, 0x40ceca);  // spawns nothing, no wait
        // The impact arrives with the first frame of the shot join.
        plan(0x40b6f0).effect = [](CpuContext& c) {
            // The final wait runs frames until this counter is no longer positive, so a test that
            // replaces this effect has to keep lowering the counter itself, or the wait does not
            // end.
            write32(c, 0x4fc0a0, read32(c, 0x4fc0a0) - 1);
            write32(c, kImpactWord, 1);
            return 1u;
        };
    }
    // With the defaults this is a mode 0 action with amount 0, which leaves the caption empty. A
    // negative amount travels as its 32-bit pattern, so -1 becomes 0xFFFFFFFF.
    uint32_t present(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t mode = 0, int32_t amount = 0) {
        return call_cdecl(kPresent, {x1, y1, x2, y2, mode, static_cast<uint32_t>(amount)});
    }
    // The sample loads' numbers (fifth argument) in order.
    std::vector<uint32_t> load_numbers() const {
        // The first number belongs to the kind's own sound. A group sound or a text sound, if
        // there is one, follows it.
        std::vector<uint32_t> out;
        for (const ActionCall& c : calls_named("sample_load")) out.push_back(c.args[4]);
        return out;
    }
    // The calls of a spawner, each as its argument list.
    std::vector<std::vector<uint32_t>> args_of(const std::string& name) const {
        std::vector<std::vector<uint32_t>> out;
        for (const ActionCall& c : calls_named(name)) out.push_back(c.args);
        return out;
    }
    // Guest addresses of the two entity records, not their ids. Tests patch fields through them,
    // such as the kind at +63.
    uint32_t actor = 0, target = 0;
};

TEST_F(Interaction, TheSameCellHasNoActorAndKind36Or37ByTheMarker) {
    // Marker 2 alone gives kind 37. The values 0xFF and 1 both have to fall to 36, which shows
    // that the test is for equality with 2 and not for any nonzero marker.
    for (uint8_t marker : {2, 0xFF, 1}) {
        calls().clear();
        write8(ctx, cell(1, 1) + 16, marker);
        // Text left from before makes the later check for an empty caption prove that the routine
        // clears it.
        write_guest_cstr(ctx, kCaption, "old caption");
        EXPECT_EQ(present(1, 1, 1, 1, 0, -1), 1u);
        EXPECT_EQ(load_numbers().front(), marker == 2 ? 37u : 36u);
        EXPECT_EQ(count("table_a_build_object"), 0u);
        EXPECT_EQ(count("camera_move_to"), 0u) << "no actor, no camera";
        EXPECT_EQ(get_cstr(kCaption), "");
    }
}

TEST_F(Interaction, DifferentCellsWithoutAnEntityOnTheFirstAnswerZeroAtOnce) {
    // 0xFFFF in the word at cell + 7 means that no entity stands there; otherwise the word holds
    // the entity's id.
    write16(ctx, cell(1, 1) + 7, 0xFFFF);
    EXPECT_EQ(present(1, 1, 3, 1), 0u);
    // The full trace is compared, so any added lookup fails the test. This early exit selects a
    // string table once and does not select the former one again.
    EXPECT_EQ(names(), (std::vector<std::string>{"strtab_select", "map_cell_at", "table_d_get", "map_cell_at",
                                                 "table_d_get", "entity_by_id"}));
}

TEST_F(Interaction, ACellOutsideTheMapIsReportedAndAnswersZero) {
    EXPECT_EQ(present(1, 1, 30, 1), 0u);
    EXPECT_EQ(names().back(), "report 0");
}

TEST_F(Interaction, TheModelObjectAndItsStartUpWait) {
    struct Case {
        uint32_t mode, x2, slot, variant;
    };
    // Mode 1 builds in slot 6 and mode 0 in slot 3. The variant is 3 when the target is in the
    // adjoining cell (x 2) and 1 when it is two cells away (x 3).
    for (Case c : {Case{1, 3, 6, 1}, Case{0, 2, 3, 3}, Case{0, 3, 3, 1}}) {
        calls().clear();
        write16(ctx, cell(c.x2, 1) + 7, 2);
        place_entity(2, c.x2, 1, kTargetType, 1);
        write8(ctx, actor + 86, 4);
        int value = 10;  // 10 / 3 = 3 frames, unless the value drops
        plan(0x405460).effect = [&](CpuContext&) { return static_cast<uint32_t>(value); };
        EXPECT_EQ(present(1, 1, c.x2, 1, c.mode), 1u);
        EXPECT_EQ(calls_named("table_a_build_object")[0].args, (std::vector<uint32_t>{c.slot, actor, c.variant}));
        std::vector<std::string> n = names();
        // Nine calls follow the build, three rounds of three. The value is fetched anew before
        // each frame, so the length of the wait is not fixed when it starts.
        auto first = std::find(n.begin(), n.end(), "table_a_build_object") + 1;
        EXPECT_EQ(std::vector<std::string>(first, first + 9),
                  (std::vector<std::string>{"entity_get_byte86", "table_f_value", "run_frame", "entity_get_byte86",
                                            "table_f_value", "run_frame", "entity_get_byte86", "table_f_value",
                                            "run_frame"}));
        EXPECT_EQ(calls_named("entity_get_byte86")[0].args[0], actor);
        // Entity 2 changes cells between cases. Emptying its cell here keeps a stale occupant from
        // standing between the parties in the next case.
        write16(ctx, cell(c.x2, 1) + 7, 0xFFFF);
    }
}

TEST_F(Interaction, TheCaptionNamesTheActorAndTheAmount) {
    EXPECT_EQ(present(1, 1, 3, 1, 0, 12), 1u);
    EXPECT_EQ(get_cstr(kCaption), "Ork1 s17 12 s18");
    // String 18 is fetched before string 17 although it comes last in the caption. The order of
    // the calls is checked as well as the finished text.
    EXPECT_EQ(calls_named("strtab_get")[0].args[0], 18u);
    EXPECT_EQ(calls_named("strtab_get")[1].args[0], 17u);
    for (int32_t amount : {0, -1}) {
        write_guest_cstr(ctx, kCaption, "x");
        present(1, 1, 3, 1, 0, amount);
        EXPECT_EQ(get_cstr(kCaption), "");
    }
    // 0xFF in this byte of the actor suppresses the caption even though the amount, 5, is
    // positive.
    write8(ctx, actor + 69, 0xFF);
    present(1, 1, 3, 1, 0, 5);
    EXPECT_EQ(get_cstr(kCaption), "");
}

TEST_F(Interaction, TheCaptionNeverRunsPastItsBuffer) {
    // A 20-character name and two strings of 300 go far beyond the buffer, so the result has to be
    // cut to 127 characters and a terminator.
    write_guest_cstr(ctx, actor, std::string(20, 'N'));
    plan(0x470fe0).effect = [](CpuContext& c) {
        write_guest_cstr(c, 0x26000000, std::string(300, 'T'));
        return 0x26000000u;
    };
    // The word after the caption is the fade counter, which the floating texts set: stop the presentation
    // before them, at the camera flight to a cell without an entity.
    write8(ctx, kCaption + 128, 0x5A);
    // With the target cell empty, the mode 1 flight fails and the routine answers 0 after the
    // caption is written but before any floating text is made.
    write16(ctx, cell(3, 1) + 7, 0xFFFF);
    write8(ctx, kGameKind, 2);
    EXPECT_EQ(call_cdecl(kPresent, {1, 1, 3, 1, 1, 7}), 0u);
    EXPECT_EQ(get_cstr(kCaption).size(), 127u);
    EXPECT_EQ(read8(ctx, kCaption + 128), 0x5Au);
}

TEST_F(Interaction, KindsOutside2To47TakeTheDefaultBranchAndKindsAbove44HaveNoGroupSound) {
    // Only kinds 0 and 1 get a group sound route, numbers 80 and 81. Kinds 48 and 200 therefore
    // load just their own sound, while all four kinds spawn the same default shot.
    action_data::route_group_sound(ctx, 0, 0x40c837);
    action_data::route_group_sound(ctx, 1, 0x40c872);
    for (uint32_t kind : {0u, 1u, 48u, 200u}) {
        calls().clear();
        write8(ctx, actor + 63, static_cast<uint8_t>(kind));
        EXPECT_EQ(present(1, 1, 3, 1), 1u);
        EXPECT_EQ(args_of("spawn_shot_k15_k11"), (std::vector<std::vector<uint32_t>>{{1, 1, 3, 1, 5, 1, 0x4c10d8}}))
            << kind;
        std::vector<uint32_t> numbers = load_numbers();
        EXPECT_EQ(numbers.front(), kind);
        EXPECT_EQ(numbers.size(), kind == 0 ? 2u : kind == 1 ? 2u : 1u) << kind;
        if (kind <= 1) {
            EXPECT_EQ(numbers[1], kind == 0 ? 80u : 81u);
        }
    }
}

TEST_F(Interaction, TheKindSoundAndTheGroupSoundsAreLoadedFromTheirNames) {
    action_data::route_group_sound(ctx, kActorKind, 0x40c8a9);
    present(1, 1, 3, 1);
    std::vector<ActionCall> loads = calls_named("sample_load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].text, "d8/zap.w");
    EXPECT_EQ(loads[0].args[2], 2u);
    EXPECT_EQ(loads[0].args[4], kActorKind);
    EXPECT_EQ(loads[1].text, "d8/" + action_data::sound_name(0x4c1178));
    EXPECT_EQ(loads[1].args[4], 95u);
    // Played at the end and freed, the kind's sound last.
    std::vector<uint32_t> freed;
    for (const ActionCall& c : calls_named("sample_free")) freed.push_back(c.args[0]);
    // The handles follow the order of loading: the kind's sound is 0 and the group sound is 1, so
    // freeing runs in reverse.
    EXPECT_EQ(freed, (std::vector<uint32_t>{1, 0}));
}

TEST_F(Interaction, AFailedSampleLoadIsReportedAndThePresentationGoesOn) {
    action_data::route_group_sound(ctx, kActorKind, 0x40c837);
    // Both loads of this action fail, the kind's and the group's, and both reports have to appear.
    // The answer is still 1, because a missing sound does not stop the action.
    plan(0x4176c0).result = 0;
    plan(0x4176c0).effect = nullptr;
    EXPECT_EQ(present(1, 1, 3, 1), 1u);
    std::vector<std::string> n = names();
    EXPECT_NE(std::find(n.begin(), n.end(), "report 1970"), n.end());
    EXPECT_NE(std::find(n.begin(), n.end(), "report 1993"), n.end());
}

// --- Shot join --------------------------------------------------------------------------------------------------

TEST_F(Interaction, TheShotJoinWaitsAtMostAHundredFramesForTheImpact) {
    action_data::route_kind(ctx, kActorKind, 0x40d160);
    for (bool arrives : {false, true}) {
        calls().clear();
        put32(kImpactWord, 0);
        // This replaces the constructor's frame effect, so it repeats the countdown and raises the
        // impact word only in the second round.
        plan(0x40b6f0).effect = [arrives](CpuContext& c) {
            write32(c, 0x4fc0a0, read32(c, 0x4fc0a0) - 1);
            if (arrives) write32(c, kImpactWord, 1);
            return 1u;
        };
        EXPECT_EQ(present(1, 1, 3, 1), 1u);
        std::vector<std::string> n = names();
        auto play = std::find(n.begin(), n.end(), "sample_play");
        ASSERT_NE(play, n.end());
        EXPECT_EQ(read32(ctx, 0x4fae80), 0u) << "the closing phase leaves view mode 0";
        // After the join the closing phase runs one effect-wait frame and then final frames until the fade
        // counter (15 from the scan, one down per frame) is 0: at least one.
        EXPECT_EQ(count("run_frame"), arrives ? 1u + 1u + 13u : 100u + 1u + 1u);
    }
}

TEST_F(Interaction, BranchesWithoutAShotRunNoJoinFrames) {
    action_data::route_kind(ctx, kActorKind, 0x40ccb4);
    // The impact word stays 0 throughout, so a join entered by mistake would show up as a hundred
    // extra frames.
    put32(kImpactWord, 0);
    plan(0x40b6f0).effect = [](CpuContext& c) {
        write32(c, 0x4fc0a0, read32(c, 0x4fc0a0) - 1);
        return 1u;
    };
    EXPECT_EQ(present(1, 1, 3, 1), 1u);
    EXPECT_EQ(count("run_frame"), 15u) << "the final wait only: the fade counter from 15 to 0";
}

// --- Camera -------------------------------------------------------------------------------------------------------

TEST_F(Interaction, NearIsWithinThreeCellsAnd4800InHeight) {
    struct Case {
        uint32_t x2;
        int32_t height;
        bool occupied, near;
    };
    // The cases sit on both sides of each limit: x 4 is 3 cells from the actor and near, x 5 is 4
    // cells away and far; 4800 up or down is near, 4801 is far. In the last case the near target
    // cell is empty, and the view focuses on the actor's cell instead.
    for (Case c : {Case{4, 4800, true, true}, Case{4, -4800, true, true}, Case{5, 0, true, false},
                   Case{4, 4801, true, false}, Case{2, 0, false, true}}) {
        calls().clear();
        // Clears what earlier cases placed, so that only the current target can occupy a cell in
        // this row.
        for (uint32_t x = 2; x <= 5; ++x) write16(ctx, cell(x, 1) + 7, 0xFFFF);
        if (c.occupied) place_entity(2, c.x2, 1, kTargetType, 1);
        put32(cell(c.x2, 1) + 1, static_cast<uint32_t>(c.height));
        EXPECT_EQ(present(1, 1, c.x2, 1), 1u);
        if (c.near) {
            ASSERT_EQ(count("mission_view_focus_unit"), 1u) << c.x2;
            EXPECT_EQ(count("camera_move_to"), 0u);
            EXPECT_EQ(calls_named("mission_view_focus_unit")[0].args,
                      c.occupied ? (std::vector<uint32_t>{c.x2, 1, 5, 3, 1, 1})
                                 : (std::vector<uint32_t>{1, 1, 9, 5, 1, 1}));
        } else {
            EXPECT_EQ(count("mission_view_focus_unit"), 0u);
            // The target due east: u = 1, v = 0; x = 3200 - 3200, y = 3200, z = 0 + 1600 + 1600.
            EXPECT_EQ(calls_named("camera_move_to")[0].args,
                      (std::vector<uint32_t>{0, 3200, 3200, 3200 * c.x2, 3200, 1600}));
        }
    }
}

TEST_F(Interaction, BothPartiesInViewOutsideTheTacticalModeLeaveTheCameraAlone) {
    // The stub answers the same point, 7 and 50, for both parties, which counts as in view.
    plan(0x403960).effect = [](CpuContext& c) {
        write32(c, arg(c, 1), 7);
        write32(c, arg(c, 1) + 4, 50);
        return 1u;
    };
    for (uint32_t view : {1u, 4u}) {
        calls().clear();
        put32(0x5106d8, view);
        // Cell x 6 is 5 cells from the actor, beyond the near limit, so in view 1 only the check
        // that both parties are visible keeps the camera still. View 4 makes the same two lookups
        // and moves anyway.
        present(1, 1, 6, 1);
        EXPECT_EQ(count("mission_view_look_at_cell"), 2u);
        EXPECT_EQ(count("camera_move_to"), view == 4 ? 1u : 0u) << view;
    }
}

TEST_F(Interaction, AFlightOutsideGameKind2DrawsOneRandomNumber) {
    for (uint32_t kind : {0u, 2u}) {
        calls().clear();
        write8(ctx, kGameKind, static_cast<uint8_t>(kind));
        // A value left on the x87 stack by each flight would fill its eight registers after a few
        // actions, so the top has to be the same before and after.
        uint32_t top = ctx.fpu_top;
        EXPECT_EQ(present(1, 1, 3, 1, 1), 1u);
        EXPECT_EQ(ctx.fpu_top, top) << "the random number is taken off the x87 stack";
        EXPECT_EQ(count("random_int"), kind == 2 ? 0u : 1u);
        EXPECT_EQ(count("net_local_player_value"), kind == 2 ? 1u : 0u);
        if (kind != 2) {
            EXPECT_EQ(calls_named("random_int")[0].args, (std::vector<uint32_t>{0, 10}));
        }
    }
}

TEST_F(Interaction, TheFlightIsSetOffTheActorOrTheTarget) {
    set_type(kActorType, 0, 0, 1, 10);  // large actor: 5600 / 8000
    set_type(kTargetType, 0, 0, 0, 5);  // small target: 2400 / 4800
    struct Case {
        uint32_t side_of_local;
        std::vector<uint32_t> flight;
    };
    // The actor's object at (3200, 3200, 0), the target's at (9600, 3200, 0): from the actor u = 1, from the
    // target u = -1, v = 0 and s = 0 both ways; H = 1600; the height through misaux_entity_value (+800).
    const Case cases[] = {
        {0, {static_cast<uint32_t>(3200 - 5600), 3200, 1600 + 800, 9600, 3200, 1600}},
        {1, {9600 + 2400, 3200, 1600 + 800, 3200, 3200, 1600}},
    };
    // In game kind 2 the flight is chosen by the local player's side and not by a random number,
    // which makes the expected camera fixed.
    write8(ctx, kGameKind, 2);
    for (const Case& c : cases) {
        calls().clear();
        plan(0x436980).result = c.side_of_local;
        EXPECT_EQ(present(1, 1, 3, 1, 1), 1u);
        EXPECT_EQ(calls_named("camera_move_to")[0].args, c.flight);
        // The looked-at party's x is passed on to the height lookup. A mix-up of the two parties
        // shows here, although the stub adds 800 either way.
        EXPECT_EQ(calls_named("misaux_entity_value")[0].args[3], c.flight[3]);
    }
}

// The camera is set off one party on the line between the two, behind it, looking at the other: the flight
// off the actor (viewpoint 1) and off the target (viewpoint 0), and the far adjustment of mode 0, off the actor.
// The direction from the party it is set off toward the other gives u and v (the larger of the two is +1 or -1)
// and the slope s, the height change per unit of horizontal distance. The actor is large (D 5600, V 8000 and the
// far offset 5600), the target small (D 2400, V 4800); H = 1600 from the actor's type. The flight's height goes
// through misaux_entity_value (+800); the far adjustment's is the actor's + H + 1600, s not used.
TEST_F(Interaction, TheCameraStandsBehindThePartyItIsSetOffOnTheLineToTheOther) {
    set_type(kActorType, 0, 0, 1, 10);
    set_type(kTargetType, 0, 0, 0, 5);
    put32(cell(3, 1) + 1, 6400);  // the target cell 6400 higher: mode 0 is far
    // Camera x, y, z followed by the looked-at x, y, z. Signed values keep the negative
    // coordinates readable.
    write8(ctx, kGameKind, 2);
    using Six = std::array<int32_t, 6>;
    struct Case {
        const char* name;
        std::array<int32_t, 3> target;  // the target's object; the actor's stands at (3200, 3200, 0)
        Six off_actor, off_target, far;
    };
    // The camera is at x - u * D, y - v * D, z + H - s * V + 800. In the last case, off the
    // target: -6400 - 0.75 * 2400 = -8200, 16000 + 2400 = 18400, and 8000 + 1600 + 0.5 * 4800 +
    // 800 = 12800. u and v divide by the larger axis distance (9600 / 12800), but s divides by the
    // straight-line distance, 16000.
    const Case cases[] = {
        // Actor to target: u 1, v 0, s 3200 / 6400 = 0.5; target to actor: u -1, v 0, s -0.5.
        {"east and higher", {9600, 3200, 3200},
         {3200 - 5600, 3200, 1600 - 4000 + 800, 9600, 3200, 4800},
         {9600 + 2400, 3200, 3200 + 1600 + 2400 + 800, 3200, 3200, 1600},
         {3200 - 5600, 3200, 1600 + 1600, 9600, 3200, 4800}},
        // Actor to target: u -0.5, v -1, s 0; target to actor: u 0.5, v 1.
        {"north-north-west, level", {0, -3200, 0},
         {3200 + 2800, 3200 + 5600, 1600 + 800, 0, -3200, 1600},
         {0 - 1200, -3200 - 2400, 1600 + 800, 3200, 3200, 1600},
         {3200 + 2800, 3200 + 5600, 1600 + 1600, 0, -3200, 1600}},
        // Actor to target: u -0.75, v 1, s 8000 / 16000 = 0.5; target to actor: u 0.75, v -1, s -0.5.
        {"south-south-west and higher", {-6400, 16000, 8000},
         {3200 + 4200, 3200 - 5600, 1600 - 4000 + 800, -6400, 16000, 9600},
         {-6400 - 1800, 16000 + 2400, 8000 + 1600 + 2400 + 800, 3200, 3200, 1600},
         {3200 + 4200, 3200 - 5600, 1600 + 1600, -6400, 16000, 9600}},
    };
    // Gives six zeros unless exactly one camera move was recorded, so a missing or doubled move
    // fails the comparison too.
    auto flight = [&]() {
        std::vector<ActionCall> moves = calls_named("camera_move_to");
        Six out{};
        if (moves.size() == 1)
            for (size_t i = 0; i < 6; ++i) out[i] = static_cast<int32_t>(moves[0].args[i]);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the object's position moves, three words from +16. The entity stays in cell (3, 1),
        // so the same cell arguments serve each case.
        for (uint32_t k = 0; k < 3; ++k) write32(ctx, object(1 * kMapW + 3) + 16 + 4 * k, static_cast<uint32_t>(c.target[k]));
        calls().clear();
        plan(0x436980).result = 0;  // the actor's side: off the actor
        ASSERT_EQ(present(1, 1, 3, 1, 1), 1u);
        EXPECT_EQ(flight(), c.off_actor) << "the flight off the actor";
        calls().clear();
        plan(0x436980).result = 1;  // another side: off the target
        ASSERT_EQ(present(1, 1, 3, 1, 1), 1u);
        EXPECT_EQ(flight(), c.off_target) << "the flight off the target";
        calls().clear();
        // The side lookup still answers 1 from the step before, yet the camera is expected off the
        // actor: mode 0 does not depend on the local side.
        ASSERT_EQ(present(1, 1, 3, 1, 0), 1u);
        EXPECT_EQ(flight(), c.far) << "the far adjustment";
    }
}

TEST_F(Interaction, AFlightToACellWithoutAnEntityTakesTheFailureExit) {
    write16(ctx, cell(3, 1) + 7, 0xFFFF);
    write8(ctx, kGameKind, 2);
    for (uint32_t local : {0u, 1u}) {
        calls().clear();
        plan(0x436980).result = local;
        EXPECT_EQ(present(1, 1, 3, 1, 1), 0u);
        // The two directions fail at different places, so the report number tells which party the
        // flight was set off.
        EXPECT_EQ(names().back(), local == 0 ? "report 1364" : "report 1435");
        EXPECT_EQ(calls_named("strtab_select").size(), 1u) << "table 3 stays selected";
        EXPECT_EQ(count("sample_free"), 0u);
    }
}

// --- Floating texts and the text sound ------------------------------------------------------------------------

TEST_F(Interaction, ThirtyOneMarkedCellsCountTwentyNineAndSlot29HoldsTheLast) {
    set_type(9, 0, 0, 0);
    for (uint32_t i = 0; i < 31; ++i) {
        // Fills rows of eight from y 2 down, clear of the actor and target in row 1. The last
        // mark, i = 30, lands at (6, 5).
        uint32_t x = i % 8, y = 2 + i / 8;
        place_entity(10 + i, x, y, 9, 1);
        mark(x, y, 0x5C);
        write8(ctx, cell(x, y) + 12, static_cast<uint8_t>(100 + i));
    }
    EXPECT_EQ(present(1, 1, 3, 1), 1u);
    // Slots 0 to 28 hold 100 to 128 and are the 29 counted texts. Marks 29 and 30 both write slot
    // 29, so "129" is replaced by "130", and that slot is not counted or drawn.
    EXPECT_EQ(get_cstr(kTexts + 30 * 28), "128");
    EXPECT_EQ(get_cstr(kTexts + 30 * 29), "130");
    EXPECT_EQ(read8(ctx, 0x4fbe54 + 29), 30u % 8);
    EXPECT_EQ(read8(ctx, 0x4fbe72 + 29), 2u + 30u / 8);
    EXPECT_EQ(count("engine_transform_point"), 2u + 29u) << "the camera's two, then one per counted text";
    EXPECT_EQ(read32(ctx, kCount), 0xFFFFFFFFu);
}

TEST_F(Interaction, TheFloatingTextsOfEachBlock) {
    set_type(9, 0, 0, 0);
    set_type(10, 0, 2, 0);
    place_entity(10, 0, 3, 9, 1);
    mark(0, 3, 0x5A);
    place_entity(11, 1, 3, 9, 1);
    mark(1, 3, 0x5B);
    place_entity(12, 2, 3, 10, 1);
    mark(2, 3, 0x5C);
    // 250 has to print as "250", so the byte is read as unsigned; a signed read would give -6.
    write8(ctx, cell(2, 3) + 12, 250);
    place_entity(13, 3, 3, 10, 1);
    mark(3, 3, 0x5D);
    place_entity(14, 4, 3, 9, 1);
    mark(4, 3, 0x5E);  // not a text mark
    EXPECT_EQ(present(1, 1, 3, 1), 1u);
    EXPECT_EQ(get_cstr(kTexts), "s10");
    EXPECT_EQ(get_cstr(kTexts + 30), "ok");
    EXPECT_EQ(get_cstr(kTexts + 60), "250");
    EXPECT_EQ(get_cstr(kTexts + 90), "");
    // The per-slot arrays have 30 entries and lie back to back: 0x4fbddc + 2 * 30 = 0x4fbe18, and
    // 0x4fbe18 + 2 * 30 = 0x4fbe54. An index of 30 would write into the next array.
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read16(ctx, 0x4fbddc + 2 * i), 0xFFFFu);
        EXPECT_EQ(read16(ctx, 0x4fbe18 + 2 * i), 0x5ACBu);
        EXPECT_EQ(read8(ctx, 0x4fbff8 + i), (std::vector<uint32_t>{0, 1, 4, 5}[i]));
    }
    EXPECT_EQ(count("engine_transform_point"), 2u + 4u);
}

TEST_F(Interaction, BlockBShowsString19ForAStateFiveEntityOfAKind45Actor) {
    set_type(9, 0, 0, 0);
    uint32_t e = place_entity(10, 0, 3, 9, 1);
    // String 19 needs both conditions, state 5 in this byte and an acting kind of 45. Otherwise
    // mark 0x5B shows "ok".
    write8(ctx, e + 65, 5);
    mark(0, 3, 0x5B);
    write8(ctx, actor + 63, 45);
    present(1, 1, 3, 1);
    EXPECT_EQ(get_cstr(kTexts), "s19");
    // In the same-cell case there is no actor: the game's text.
    present(1, 1, 1, 1);
    EXPECT_EQ(get_cstr(kTexts), "ok");
}

TEST_F(Interaction, AFloatingTextNeverRunsPastItsThirtyBytes) {
    set_type(9, 0, 0, 0);
    place_entity(10, 0, 3, 9, 1);
    mark(0, 3, 0x5A);
    plan(0x470fe0).effect = [](CpuContext& c) {
        write_guest_cstr(c, 0x26000000, std::string(100, 'L'));
        return 0x26000000u;
    };
    // This is the first byte of slot 1. Only one cell is marked, so nothing but an overrun of slot
    // 0 could change it.
    write8(ctx, kTexts + 30, 0x77);
    present(1, 1, 3, 1);
    EXPECT_EQ(get_cstr(kTexts), std::string(29, 'L'));
    EXPECT_EQ(read8(ctx, kTexts + 30), 0x77u);
}

TEST_F(Interaction, AMarkedCellWithoutAnEntityTakesTheFailureExit) {
    const uint8_t marks[4] = {0x5A, 0x5B, 0x5C, 0x5D};
    const uint32_t lines[4] = {1782, 1800, 1856, 1902};
    for (uint32_t i = 0; i < 4; ++i) {
        calls().clear();
        // Cell (0, 3) has no entity in any round. Each mark value is handled by its own block, and
        // each block reports its own number before the routine answers 0.
        mark(0, 3, marks[i]);
        EXPECT_EQ(present(1, 1, 3, 1), 0u);
        EXPECT_EQ(names().back(), "report " + std::to_string(lines[i]));
        EXPECT_EQ(calls_named("strtab_select").size(), 1u);
        EXPECT_EQ(read32(ctx, kCount), 0xFFFFFFFFu) << "the count stays -1";
    }
}

TEST_F(Interaction, LevelThreeActionsRotateTheirTextSound) {
    set_type(9, 0, 0, 0);
    place_entity(10, 0, 3, 9, 1);
    mark(0, 3, 0x5D);
    std::vector<std::string> names_loaded;
    std::vector<uint32_t> numbers;
    // Four actions for three sounds show the wrap back to the first. The rotation lives in guest
    // memory and carries over from one call to the next, so nothing is reset inside the loop.
    for (int i = 0; i < 4; ++i) {
        calls().clear();
        present(1, 1, 3, 1);
        std::vector<ActionCall> loads = calls_named("sample_load");
        ASSERT_EQ(loads.size(), 2u);
        names_loaded.push_back(loads[1].text);
        numbers.push_back(loads[1].args[4]);
    }
    std::string a = "d8/" + action_data::sound_name(0x4c1124), b = "d8/" + action_data::sound_name(0x4c1134),
                c = "d8/" + action_data::sound_name(0x4c1144);
    EXPECT_EQ(names_loaded, (std::vector<std::string>{a, b, c, a}));
    EXPECT_EQ(numbers, (std::vector<uint32_t>{50, 51, 52, 50}));
}

TEST_F(Interaction, TheTextSoundTable) {
    struct Case {
        uint8_t mark, kind121, type;
        uint32_t number;  // 0: none loaded
    };
    // For mark 0x5D the number follows the type's third setting, 3 giving 63 and 1 giving 53,
    // while 0x5C gives 56 for both settings tried. Marks 0x5A and 0x5B are silent, and so are
    // types 22, 25 and 26 even with mark 0x5D.
    for (Case c : {Case{0x5D, 3, 9, 63}, Case{0x5D, 1, 9, 53}, Case{0x5C, 1, 9, 56}, Case{0x5C, 0, 9, 56},
                   Case{0x5B, 0, 9, 0}, Case{0x5A, 0, 9, 0}, Case{0x5D, 0, 22, 0}, Case{0x5D, 0, 25, 0},
                   Case{0x5D, 0, 26, 0}}) {
        calls().clear();
        // The rotation outlives a call, so it is set back for each case; otherwise the number
        // would depend on the cases before it.
        put32(0x4fc018, 0);
        put32(0x4fc01c, 0);
        set_type(c.type, 0, c.kind121, 0);
        place_entity(10, 0, 3, c.type, 1);
        mark(0, 3, c.mark);
        present(1, 1, 3, 1);
        std::vector<uint32_t> loaded = load_numbers();
        EXPECT_EQ(loaded.size(), c.number != 0 ? 2u : 1u) << int(c.mark) << " " << int(c.kind121) << " " << int(c.type);
        if (c.number != 0) {
            EXPECT_EQ(loaded[1], c.number);
        }
        if (c.type != 9) {
            EXPECT_EQ(read32(ctx, 0x4fc018), 1u) << "the counter still turns";
        }
    }
}

// --- Closing and exits ----------------------------------------------------------------------------------------

TEST_F(Interaction, TheNormalExitRestoresTheTableAndClearsTheCount) {
    EXPECT_EQ(present(1, 1, 3, 1), 1u);
    std::vector<ActionCall> selects = calls_named("strtab_select");
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].args[0], 3u);
    // 2 is the table the constructor made current. It has to be selected again as the very last
    // call, after everything that still reads from table 3.
    EXPECT_EQ(selects[1].args[0], 2u);
    EXPECT_EQ(names().back(), "strtab_select");
    EXPECT_EQ(read32(ctx, kCount), 0xFFFFFFFFu);
}

TEST_F(Interaction, AtLeastOneFinalFrameRuns) {
    action_data::route_kind(ctx, kActorKind, 0x40ccb4);
    plan(0x40b6f0).effect = [](CpuContext& c) {
        // As a signed number 0xFFFFFF00 is -256, so the wait has to end after the frame that
        // stores it. A test for exactly zero, or an unsigned comparison, would keep running
        // frames.
        write32(c, 0x4fc0a0, 0xFFFFFF00);
        return 1u;
    };
    EXPECT_EQ(present(1, 1, 3, 1), 1u);
    EXPECT_EQ(count("run_frame"), 1u);
}

}  // namespace
}  // namespace recomp::test
