// The script's event-presentation commands.
#include <gtest/gtest.h>

#include "support/action_fixture.h"

namespace recomp::test {
namespace {

// Calls the script commands, which take no arguments of their own and read numbers from the guest
// array at kArgNumbers and text from kArgTexts. Each command passes these on to a presenter,
// whole, cut to a byte or scaled, and some first check a cell, the turn or an area. The presenters
// are replaced by recorders, so a test sets the numbers, calls the command by address and looks at
// which calls arrived, in what order and with what arguments.
constexpr uint32_t kArgNumbers = 0x50bef8, kArgTexts = 0x50b8c0, kActiveEffects = 0x4fe640, kTurn = 0x509e1d;

class PresentCommands : public ActionTest {
protected:
    PresentCommands() {
        presentation_neighbours();
        // Each frame writes the next scripted effect count, and 0 once the script has run out, so
        // a command that waits for the effects will finish. The running call is already counted,
        // hence the minus one.
        stand_in<0x40b6f0>("run_frame", 0).effect = [this](CpuContext& c) {
            size_t f = count("run_frame") - 1;
            write32(c, kActiveEffects, f < effect_script.size() ? effect_script[f] : 0);
            return 1u;
        };
        enterable_cells();
        // Answers its first argument, which makes a random draw predictable.
        stand_in<0x463870>("random_int_b", 4).effect = [](CpuContext& c) { return arg(c, 0); };
        put32(kActiveEffects, 0);
    }
    void numbers(std::initializer_list<int32_t> values) {
        uint32_t k = 0;
        for (int32_t v : values) put32(kArgNumbers + 4 * k++, static_cast<uint32_t>(v));
        // Sets the remaining numbers, up to 21, to -1 so that nothing from an earlier command in
        // the same test is left behind.
        for (; k < 21; ++k) put32(kArgNumbers + 4 * k, 0xFFFFFFFFu);
    }
    std::vector<uint32_t> args(const std::string& name, size_t n = 0) { return calls_named(name).at(n).args; }
    std::vector<uint32_t> effect_script;
};

// The plain wrappers: which number goes on whole, as its low byte, or scaled.
TEST_F(PresentCommands, WrappersPassTheirNumbersOn) {
    struct Case {
        uint32_t command, target;
        const char* name;
        unsigned count;
        std::vector<uint32_t> expected;
    };
    // The inputs 0x103 and 0x204 tell the two treatments apart: passed whole they stay as they
    // are, cut to a byte they become 3 and 4. The third number of "h" is scaled, 5 * 160 = 800.
    const Case cases[] = {
        {0x440d10, 0x415c70, "tail_a", 2, {0x103, 0x204}},
        {0x440fc0, 0x40ff30, "h", 3, {0x103, 0x204, 5 * 160}},
        {0x440ff0, 0x416ed0, "camera_path_define", 5, {0x103, 0x204, 5, 5, 7}},
        {0x441dd0, 0x410f10, "n", 2, {3, 4}},
        {0x441e10, 0x411150, "o", 2, {3, 4}},
        {0x441ec0, 0x4112e0, "p", 2, {3, 4}},
        {0x441f00, 0x410da0, "m", 2, {3, 4}},
        {0x4422b0, 0x412a00, "u", 4, {3, 4, 5, 5}},
        {0x442310, 0x413a40, "y", 2, {3, 4}},
        {0x442370, 0x414000, "z", 3, {3, 4, 5}},
        {0x4424b0, 0x413500, "w", 2, {3, 4}},
        {0x4424f0, 0x4131c0, "v", 2, {3, 4}},
        {0x442590, 0x4125d0, "t", 4, {3, 4, 5, 5}},
    };
    stand_in<0x415c70>("tail_a", 2);
    stand_in<0x40ff30>("h", 3);
    stand_in<0x416ed0>("camera_path_define", 5);
    stand_in<0x410f10>("n", 2);
    stand_in<0x411150>("o", 2);
    stand_in<0x4112e0>("p", 2);
    stand_in<0x410da0>("m", 2);
    stand_in<0x412a00>("u", 4);
    stand_in<0x413a40>("y", 2);
    stand_in<0x414000>("z", 3);
    stand_in<0x413500>("w", 2);
    stand_in<0x4131c0>("v", 2);
    stand_in<0x4125d0>("t", 4);
    numbers({0x103, 0x204, 5, 5, 7, 9, 5, 5, 1, 2});
    for (const Case& c : cases) {
        calls().clear();
        // The argument count declared for the replacement has to agree with the table, or the
        // comparison of arguments below would mean little.
        EXPECT_EQ(plan(c.target).args, c.count);
        call_cdecl(c.command, {});
        ASSERT_EQ(count(c.name), 1u) << c.name;
        EXPECT_EQ(args(c.name), c.expected) << c.name;
    }
}

TEST_F(PresentCommands, PresentDScalesAllButNumberSix) {
    stand_in<0x40f230>("present_event_d", 10);
    // Counting from zero, number six goes through as 5 while its neighbour becomes 5 * 16 = 80.
    // The last one, 0x1000000A * 16, is 0x1000000A0, which keeps 0xA0 = 160 in 32 bits.
    numbers({1, 2, 3, 4, 5, 6, 5, 5, -1, 0x1000000A});  // the last wraps
    call_cdecl(0x441e50, {});
    EXPECT_EQ(args("present_event_d"),
              (std::vector<uint32_t>{16, 32, 48, 64, 80, 96, 5, 80, static_cast<uint32_t>(-16), 160}));
}

TEST_F(PresentCommands, TheAreaCommandWaitsForTheEffectsEvenWithoutPresentations) {
    stand_in<0x414550>("present_event_aa", 5);
    // Number four, here 0, is how many presentations to show. None is shown, yet one frame runs,
    // because the wait checks the effects after a frame.
    numbers({2, 3, 1, 1, 0, 7, 4});
    call_cdecl(0x441f60, {});
    EXPECT_EQ(count("present_event_aa"), 0u);
    EXPECT_EQ(count("run_frame"), 1u);
    calls().clear();
    effect_script = {2, 1, 0};
    numbers({2, 3, 1, 1, 3, 0x107, 4});
    write_guest_cstr(ctx, kArgTexts, "tower");
    call_cdecl(0x441f60, {});
    ASSERT_EQ(count("present_event_aa"), 3u);
    // The kind 0x107 is cut to 7, and the height 4 is scaled by 16 to 64.
    EXPECT_EQ(args("present_event_aa"), (std::vector<uint32_t>{2, 3, 7, kArgTexts, 64}));
    EXPECT_EQ(args("random_int_b", 0)[0], 3u);  // the row is drawn first
    EXPECT_EQ(count("run_frame"), 3u);
}

TEST_F(PresentCommands, PresentAcNeedsMoreHeldCellsThanTheThreshold) {
    // The area check answers 4 held cells. A threshold of 4 is not exceeded and shows nothing; a
    // threshold of 3 is.
    stand_in<0x46fba0>("rules_area_cells_check", 2, 4);
    stand_in<0x414a70>("present_event_ac", 4);
    numbers({3, 3, 12, 4});
    call_cdecl(0x442650, {});
    EXPECT_EQ(count("present_event_ac"), 0u);
    numbers({3, 3, 12, 3});
    call_cdecl(0x442650, {});
    EXPECT_EQ(args("present_event_ac"), (std::vector<uint32_t>{3, 3, 12, 0}));
}

TEST_F(PresentCommands, PresentAdRunsInTheNamedTurn) {
    stand_in<0x415110>("present_event_ad", 2);
    // The current turn must equal number two: 6 does nothing and 7 presents, with 0x109 cut to 9.
    write8(ctx, kTurn, 7);
    numbers({0x109, 20, 6});
    call_cdecl(0x4426d0, {});
    EXPECT_EQ(count("present_event_ad"), 0u);
    numbers({0x109, 20, 7});
    call_cdecl(0x4426d0, {});
    EXPECT_EQ(args("present_event_ad"), (std::vector<uint32_t>{9, 20}));
}

TEST_F(PresentCommands, SpawnSWithAnOccupiedSourceChangesNothing) {
    stand_in<0x411fb0>("present_event_s", 4);
    place_entity(1, 2, 2, 0, 1);
    numbers({2, 2, 4, 4, 9});
    call_cdecl(0x442150, {});
    // The cell rule is the one call made: an occupied source stops the command before it creates
    // or presents anything.
    EXPECT_EQ(names(), (std::vector<std::string>{"entity_rule_d"}));
    EXPECT_EQ(read8(ctx, cell(2, 2) + 13), 0u);
    numbers({3, 2, 4, 4, 9});
    call_cdecl(0x442150, {});
    EXPECT_EQ(args("present_event_s"), (std::vector<uint32_t>{3, 2, 4, 4}));
    std::vector<uint32_t> create = args("entity_rule_c");
    EXPECT_EQ(create[1], 9u);
    // The entity is created on the destination (4, 4), while it is the source cell (3, 2) whose
    // byte 13 changes.
    EXPECT_EQ(create[5], 4u);
    EXPECT_EQ(create[6], 4u);
    EXPECT_EQ(read8(ctx, cell(3, 2) + 13), 4u);
}

TEST_F(PresentCommands, SpawnRCreatesTheEntityBeforeThePresentation) {
    stand_in<0x411b00>("present_event_r", 3);
    numbers({5, 6, 2, 11});
    call_cdecl(0x442030, {});
    // The order matters here: the rule is asked, then the entity is created, and the presentation
    // comes last. The number 2 reaches it as 3200.
    EXPECT_EQ(names(), (std::vector<std::string>{"entity_rule_d", "entity_rule_c", "present_event_r"}));
    EXPECT_EQ(args("present_event_r"), (std::vector<uint32_t>{5, 6, 3200}));
    EXPECT_EQ(args("entity_rule_c")[2], 0x4fa524u);
}

TEST_F(PresentCommands, PresentLOnlyOnAnEmptyCell) {
    stand_in<0x410a20>("present_event_l", 4);
    place_entity(1, 2, 2, 0, 1);
    numbers({2, 2});
    call_cdecl(0x4420c0, {});
    EXPECT_EQ(count("present_event_l"), 0u);
    numbers({2, 3});
    call_cdecl(0x4420c0, {});
    EXPECT_EQ(args("present_event_l"), (std::vector<uint32_t>{2, 3, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

TEST_F(PresentCommands, PresentXFillsAnEmptyObjectKind) {
    stand_in<0x413560>("present_event_x", 5);
    // Cell (1, 1) has kind 0 and takes the low byte of 0x10C, 0x0C. Cell (2, 1) already has kind 3
    // and must keep it.
    write8(ctx, cell(1, 1) + 11, 0);
    write8(ctx, cell(2, 1) + 11, 3);
    numbers({1, 1, 7, 8, 0x109, 0x10C});
    call_cdecl(0x4423d0, {});
    EXPECT_EQ(read8(ctx, cell(1, 1) + 11), 0x0Cu);
    EXPECT_EQ(args("present_event_x"), (std::vector<uint32_t>{1, 1, 7, 8, 9}));
    numbers({2, 1, 7, 8, 9, 12});
    call_cdecl(0x4423d0, {});
    EXPECT_EQ(read8(ctx, cell(2, 1) + 11), 3u);
}

}  // namespace
}  // namespace recomp::test
