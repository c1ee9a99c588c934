// The run loop: items, the condition flag, the end word, and the failures that stop a run.
#include <gtest/gtest.h>

#include "game_script/script_fixture.h"

namespace recomp::test {
namespace {

using script_data::command_keyword;

// var_set (position 69), var_add (91), goto_label (19).
const std::string kSet = command_keyword(69), kAdd = command_keyword(91), kGoto = command_keyword(19);
// Condition 4 compares a script variable with a number. As a run resets the variables to -1, these
// two have a known truth value without any setup.
const std::string kTrue = "c04 _A -1 ;", kFalse = "c04 _A 1 ;";  // script variable A is -1 in every run

class ScriptRun : public ScriptTest {
protected:
    // B is -1 at the start of a run, so 5 afterwards shows that this command ran.
    std::string set_b() { return kSet + " _B 5 ;\r\n"; }
};

// The flag starts true. '>' replaces it, '&' and '|' combine it with the new condition, '^'
// inverts it and '*' sets it. '?' leaves it as it was, whatever its condition says. For example,
// '>' with a false condition followed by "^ ^" goes false, true, false, and the command is
// skipped.
TEST_F(ScriptRun, TheFlagGatesCommands) {
    const struct {
        std::string items;
        bool runs;
    } cases[] = {
        {"", true},
        {">" + kFalse, false},
        {">" + kFalse + "\r\n&" + kTrue, false},
        {">" + kFalse + "\r\n|" + kTrue, true},
        {">" + kFalse + "\r\n>" + kTrue, true},
        {">" + kTrue + "\r\n>" + kFalse, false},
        {"&" + kFalse, false},
        {"|" + kFalse, true},
        {">" + kFalse + "\r\n^", true},
        {">" + kTrue + "\r\n^", false},
        {">" + kFalse + "\r\n^ ^", false},
        {">" + kFalse + "\r\n*", true},
        {">" + kFalse + "\r\n?" + kTrue, false},
        {"?" + kFalse, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.items + "\r\n" + set_b() + ".#END\r\n"), 1u) << c.items;
        EXPECT_EQ(script_var('B'), c.runs ? 5 : -1) << c.items;
    }
}

// A skipped command still has its list parsed, which overwrites the operand banks. Code that looks
// at them after a run sees the last list read and not the last command executed.
TEST_F(ScriptRun, ACommandAfterAFalseConditionIsReadButNotRun) {
    EXPECT_EQ(run(">" + kFalse + "\r\n" + kSet + " _C 42 ;\r\n.#END"), 1u);
    EXPECT_EQ(script_var('C'), -1);
    EXPECT_EQ(number(0), 42) << "its arguments replaced the lists";
    EXPECT_EQ(var_operand(0), 2);
}

TEST_F(ScriptRun, EveryRunStartsWithTheVariablesAtMinusOne) {
    set_script_var('D', 9);
    EXPECT_EQ(run(set_b() + ".#END"), 1u);
    EXPECT_EQ(script_var('D'), -1);
    EXPECT_EQ(script_var('B'), 5);
}

TEST_F(ScriptRun, GameVariableConditionOfTheMissionStart) {
    put32(0x50bf70, 6);
    EXPECT_EQ(run(">c01 _A 6 ;\r\n" + set_b() + ".#END"), 1u);
    EXPECT_EQ(script_var('B'), 5);
}

// The first assignment follows '#' on its line and is ignored, so B is still -1 when the addition
// makes it 0. Had either assignment run, B would not end at 0. ".other" does not stop the run.
TEST_F(ScriptRun, CommentsLabelsAndOtherEndWords) {
    EXPECT_EQ(run("# " + set_b() + ":here\r\n.other\r\n" + kAdd + " _B 1 ;\r\n.#END\r\n" + set_b()), 1u);
    EXPECT_EQ(script_var('B'), 0) << "-1 + 1; nothing after the end word runs";
}

// A condition is evaluated even when the flag is already false, so a bad keyword always fails the
// run. A command keyword is looked up only if the flag is true. Keywords must match exactly: wrong
// case, a missing digit or an extra letter makes them unknown.
TEST_F(ScriptRun, UnknownConditionsFailEvenUnderAFalseFlagUnknownCommandsOnlyUnderATrueOne) {
    const struct {
        std::string items;
        uint32_t result;
    } cases[] = {
        {">" + kFalse + "\r\n&c99 ;", 0},
        {">" + kFalse + "\r\n&C04 _A -1 ;", 0},
        {"&c0 _A -1 ;", 0},
        {">" + kFalse + "\r\nZzz 1 ;", 1},
        {"Zzz 1 ;", 0},
        {"p69 _B 5 ;", 0},
        {kSet + "x _B 5 ;", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.items + "\r\n.#END\r\n"), c.result) << c.items;
}

// A goto without a matching label stops the run with 0, while a known command with unusable
// operands counts as done. In the last script the jump passes over the assignment to B, so only C
// changes.
TEST_F(ScriptRun, GotoMissingLabelFailsOtherKeywordsCountEvenWhenRefused) {
    EXPECT_EQ(run(kGoto + " nowhere ;\r\n.#END\r\n"), 0u);
    EXPECT_EQ(run(kSet + " 5 ;\r\n" + set_b() + ".#END\r\n"), 1u) << "var_set without a variable is ignored";
    EXPECT_EQ(script_var('B'), 5);
    EXPECT_EQ(run(kGoto + " skip ;\r\n" + set_b() + ":skip \r\n" + kSet + " _C 7 ;\r\n.#END\r\n"), 1u);
    EXPECT_EQ(script_var('B'), -1);
    EXPECT_EQ(script_var('C'), 7);
}

TEST_F(ScriptRun, AScriptCutBeforeItsEndWordFailsAndReadsNothingPastItsText) {
    EXPECT_EQ(run(set_b()), 0u);
    EXPECT_EQ(script_var('B'), 5) << "what ran stays done";
    // Bytes behind the text's end that would read as an end word.
    std::string text = set_b();
    // Puts a complete end word behind a NUL in the same block. A reader that trusted the block and
    // not the recorded size would find it and report success.
    put_script(3, text + std::string(1, '\0') + ".#END\r\n");
    // Sets the recorded size back to the text and its NUL, in the form the loader stores it.
    put32(0x50de50 + 74 * 3 + 8, static_cast<uint32_t>(text.size()) + 1);
    EXPECT_EQ(call_cdecl(0x43f6e0, {3}), 0u);
    EXPECT_EQ(run(".#EN"), 0u);
    EXPECT_EQ(run(".#END"), 1u) << "the end word may end the text";
}

// A valid record is not enough: handle 100 has one and is still refused, so the last handle that
// runs is 99.
TEST_F(ScriptRun, BadHandlesAreRefused) {
    put_script(100, ".#END");
    EXPECT_EQ(call_cdecl(0x43f6e0, {100}), 0u) << "handle 100 is not run";
    put_script(99, ".#END");
    EXPECT_EQ(call_cdecl(0x43f6e0, {99}), 1u);
    EXPECT_EQ(call_cdecl(0x43f6e0, {0xFFFFFFFF}), 0u);
    EXPECT_EQ(call_cdecl(0x43f6e0, {7}), 0u) << "a free record";
}

}  // namespace
}  // namespace recomp::test
