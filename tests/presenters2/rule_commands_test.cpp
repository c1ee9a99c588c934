// The script's rule and effect commands.
#include <gtest/gtest.h>

#include "support/action_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kArgNumbers = 0x50bef8, kArgTexts = 0x50b8c0, kCurrentSide = 0x509e32;

class RuleCommands : public ActionTest {
protected:
    RuleCommands() {
        stand_in<0x4798c0>("entity_rule_b", 1);
        stand_in<0x46fc30>("rules_cells_event_scan", 3);
        stand_in<0x46ff20>("rules_map_objects_step", 2).text_arg = 1;
        stand_in<0x470790>("rules_random_cell_event", 6);
        stand_in<0x46fc90>("logic_rule_random", 3);
        stand_in<0x41df10>("effects_spawn_scripted", 8);
    }
    // Writes the given values to the command's argument words and fills the rest, up to 21 words,
    // with -1. A second call therefore leaves nothing of a longer earlier list behind.
    void numbers(std::initializer_list<int32_t> values) {
        uint32_t k = 0;
        for (int32_t v : values) put32(kArgNumbers + 4 * k++, static_cast<uint32_t>(v));
        for (; k < 21; ++k) put32(kArgNumbers + 4 * k, 0xFFFFFFFFu);
    }
    std::vector<uint32_t> args(const std::string& name) { return calls_named(name).at(0).args; }
};

TEST_F(RuleCommands, TheEntityPassTakesTheCurrentSideForMinusOne) {
    write8(ctx, kCurrentSide, 3);
    struct Case {
        int32_t number;
        uint32_t expected;
    };
    // Only -1 is replaced by the current side, here 3. -2 passes through unchanged, so the test is
    // not for negative numbers, and 0x102 arrives whole, so the number is not cut to a byte.
    for (Case c : {Case{-1, 3}, Case{-2, 0xFFFFFFFEu}, Case{2, 2}, Case{0x102, 0x102}}) {
        calls().clear();
        numbers({c.number});
        call_cdecl(0x441f40, {});
        EXPECT_EQ(args("entity_rule_b"), (std::vector<uint32_t>{c.expected})) << c.number;
    }
}

TEST_F(RuleCommands, EachCommandPassesItsNumbersOn) {
    write_guest_cstr(ctx, kArgTexts, "objekt");
    // Each number has a different non-zero high byte, which shows where a command narrows its
    // argument: 0x103 arrives as 3 where a byte is taken and as 0x103 where the whole word is
    // passed on.
    numbers({0x103, 0x204, 0x305, 0x406, 0x507, 0x608, 0x709, 0x80a});
    struct Case {
        uint32_t command;
        const char* name;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {0x441ff0, "rules_cells_event_scan", {3, 4, 0x305}},
        {0x442010, "rules_map_objects_step", {3, kArgTexts}},
        {0x442270, "rules_random_cell_event", {0x103, 0x204, 0x305, 0x406, 0x507, 0x608}},
        {0x442530, "logic_rule_random", {3, 4, 0}},
        {0x442550, "logic_rule_random", {3, 4, 1}},
        {0x442570, "logic_rule_random", {3, 4, 2}},
        {0x4425f0, "effects_spawn_scripted", {3, 4, 0x305, 0x406, 0x507, 8, 9, 0x80a}},
    };
    for (const Case& c : cases) {
        calls().clear();
        call_cdecl(c.command, {});
        // Comparing the whole list of names also proves that the command made no second call.
        EXPECT_EQ(names(), (std::vector<std::string>{c.name})) << std::hex << c.command;
        EXPECT_EQ(args(c.name), c.expected) << std::hex << c.command;
    }
}

TEST_F(RuleCommands, TheScriptedEffectsTakeBytesWhereTheSpawnerDoes) {
    // The sixth and seventh numbers are cut to bytes, so 256 becomes 0 and 0x1ff becomes 0xff. The
    // third is passed whole and stays 256.
    numbers({1, 2, 256, 4, 5, 256, 0x1ff, 8});
    call_cdecl(0x4425f0, {});
    EXPECT_EQ(args("effects_spawn_scripted"), (std::vector<uint32_t>{1, 2, 256, 4, 5, 0, 0xff, 8}));
}

// The failures go by: the commands call nothing more and the script goes on.
TEST_F(RuleCommands, FailuresOfTheRulesEndNothing) {
    numbers({1, 2, 3, 4, 5, 6, 7, 8});
    for (uint32_t a : {0x46fc30u, 0x46ff20u, 0x470790u, 0x46fc90u, 0x4798c0u, 0x41df10u}) plan(a).result = 0;
    for (uint32_t command : {0x441f40u, 0x441ff0u, 0x442010u, 0x442270u, 0x442530u, 0x442550u, 0x442570u})
        EXPECT_EQ(call_cdecl(command, {}), 0u);
    EXPECT_EQ(call_cdecl(0x4425f0, {}), 0u);
    // Seven commands from the loop and the scripted effects make eight calls, one for each command
    // even though every callee answered 0.
    EXPECT_EQ(calls().size(), 8u);
}

}  // namespace
}  // namespace recomp::test
