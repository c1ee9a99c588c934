// The conditions, the variable primitives and the commands that hand their arguments on.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "game_script/script_fixture.h"

namespace recomp::test {
namespace {

using script_data::condition_keyword;

// Takes a keyword and an output address. Its result says whether the keyword is a condition; the
// truth value goes to the output word.
constexpr uint32_t kCondition = 0x444820;
constexpr uint32_t kWord = 0x7E001000, kValue = 0x7E001100, kCell = 0x7E002000, kPos = 0x7E001104;
constexpr uint32_t kTurnNumber = 0x509e1d;

// Calls seen by the doubles: the callee and its arguments.
struct Call {
    // The callee's address is kept with the arguments, so one comparison checks both which
    // function was reached and what it was given.
    uint32_t callee;
    std::vector<uint32_t> args;
    bool operator==(const Call&) const = default;
};
// Shared by the whole file because the doubles are plain functions without access to the fixture.
// The fixture's constructor clears both values, so nothing carries over between tests.
std::vector<Call> g_calls;
uint32_t g_answer = 0;

// Address and argument count are template parameters, so every registration gets its own function
// that knows which callee it stands for. Args must equal the number of arguments a test expects,
// as the whole list is compared.
template <uint32_t Callee, unsigned Args>
void recording(CpuContext& ctx) {
    Call c{Callee, {}};
    for (unsigned i = 0; i < Args; ++i) c.args.push_back(arg(ctx, i));
    g_calls.push_back(c);
    // Each recorded callee answers the same value, so a test sets g_answer before the primitive
    // whose stored result it checks.
    return_cdecl(ctx, g_answer);
}

// map_cell_at: the test's cell for (2, 3), 0 elsewhere.
void cell_at(CpuContext& ctx) { return_cdecl(ctx, arg(ctx, 0) == 2 && arg(ctx, 1) == 3 ? kCell : 0); }

class ScriptPrimitives : public ScriptTest {
protected:
    // The constructor replaces the game functions that the primitives hand their arguments to, so
    // a test sees the call itself and not its effects.
    ScriptPrimitives() {
        g_calls.clear();
        g_answer = 0;
        register_function(0x42f730, cell_at);
        register_function(0x477bf0, recording<0x477bf0, 1>);
        register_function(0x478000, recording<0x478000, 5>);
        register_function(0x4780a0, recording<0x4780a0, 5>);
        register_function(0x47a890, recording<0x47a890, 1>);
        register_function(0x478110, recording<0x478110, 3>);
        register_function(0x463870, recording<0x463870, 4>);
        register_function(0x42c040, recording<0x42c040, 1>);
        register_function(0x470e60, recording<0x470e60, 2>);
        register_function(0x43c7d0, recording<0x43c7d0, 11>);
        register_function(0x43cbf0, recording<0x43cbf0, 0>);
        register_function(0x43e980, recording<0x43e980, 9>);
        register_function(0x43e740, recording<0x43e740, 8>);
        register_function(0x43f130, recording<0x43f130, 0>);
        bind_import(0x525820, send_message);
        // The slots lie 100 bytes apart. Emptying them means a command that reads a slot the test
        // did not fill finds an empty text.
        for (uint32_t k = 0; k < 11; ++k) put_cstr(0x50b8c0 + 100 * k, "");
    }
    // The truth value of condition n; -2 when it is no condition.
    int32_t condition(int n) { return condition(condition_keyword(n)); }
    // Keeps an unknown keyword (-2) apart from a false condition (0). The pattern in the output
    // word makes a condition that is recognised but stores no value fail the comparison too.
    int32_t condition(const std::string& keyword) {
        put_cstr(kWord, keyword);
        put32(kValue, 0xEEEEEEEE);
        if (call_cdecl(kCondition, {kWord, kValue}) == 0) return -2;
        return static_cast<int32_t>(read32(ctx, kValue));
    }
    // Primitives take no stack arguments: they read their operands from the number, variable and
    // text banks, which the test must fill first.
    void primitive(uint32_t address) { call_cdecl(address, {}); }

    // Static because the import double has no fixture pointer. The constructor does not clear it,
    // so a test empties it before counting lines.
    static inline std::vector<std::string> sent;
    static void send_message(CpuContext& ctx) {
        EXPECT_EQ(arg(ctx, 1), 0x180u);
        // The text is copied during the call, so later changes to guest memory do not alter what
        // was recorded.
        sent.push_back(read_guest_cstr(ctx, arg(ctx, 3)));
        // A stdcall callee removes its own arguments, so the count of four must match the import
        // or the guest stack would be left unbalanced.
        return_stdcall(ctx, 4, 1);
    }
};

// Conditions 1 to 3 read the game variables, 4, 7 and 8 the script variables. In each group the
// tests are equal, less and greater, with the variable on the left: {7, 3, -6, 1} asks whether D =
// -7 is less than -6.
TEST_F(ScriptPrimitives, CompareConditionsOnBothBanks) {
    put32(0x50bf70 + 4 * 2, 6);  // game variable C
    set_script_var('D', -7);
    const struct {
        int condition;
        int32_t var, number, value;
    } cases[] = {{1, 2, 6, 1}, {1, 2, 5, 0}, {2, 2, 7, 1}, {2, 2, 6, 0}, {3, 2, 5, 1}, {3, 2, 6, 0},
                 {4, 3, -7, 1}, {4, 3, 7, 0}, {7, 3, -6, 1}, {7, 3, -7, 0}, {8, 3, -8, 1}, {8, 3, -7, 0}};
    for (const auto& c : cases) {
        set_vars({c.var});
        set_numbers({c.number});
        EXPECT_EQ(condition(c.condition), c.value) << c.condition << " " << c.number;
    }
    set_vars({3, 3});
    EXPECT_EQ(condition(5), 1) << "a variable equals itself";
    set_script_var('E', 1);
    set_vars({3, 4});
    EXPECT_EQ(condition(5), 0);
    // Keywords must match in case and in full length.
    EXPECT_EQ(condition("C01"), -2);
    EXPECT_EQ(condition("c011"), -2);
}

TEST_F(ScriptPrimitives, AbsentVariableOperandsAreFalseAndTouchNothing) {
    set_vars({-1, -1});
    set_numbers({-1});
    // An unchecked index of -1 would read this word, find it equal to the number -1 and make
    // condition 4 true.
    put32(0x50b850 - 4, 0xFFFFFFFF);  // the word before the bank equals the number
    // Condition 6 is left out because it takes two numbers and no variable.
    for (int n : {1, 2, 3, 4, 5, 7, 8}) EXPECT_EQ(condition(n), 0) << n;
    // 28 is the first index past the bank. Its word would be at 0x50b850 + 112 = 0x50b8c0, which
    // is already text slot 0.
    set_vars({28});
    EXPECT_EQ(condition(4), 0);
}

// Both ends are inclusive. A lower end of -1 lies below every turn, and an upper end of -1 makes
// the condition false; an unsigned comparison would turn -1 into the largest value and reverse
// both.
TEST_F(ScriptPrimitives, TurnBetweenComparesSigned) {
    for (int turn = 0; turn < 8; ++turn) {
        write8(ctx, kTurnNumber, static_cast<uint8_t>(turn));
        set_numbers({-1, 5});
        EXPECT_EQ(condition(6), turn <= 5 ? 1 : 0) << turn;
        set_numbers({3, -1});
        EXPECT_EQ(condition(6), 0) << turn;
    }
    // The turn is one byte and must be widened without its sign: 199 would otherwise read as -57
    // and fall outside the range 199 to 199.
    write8(ctx, kTurnNumber, 199);
    set_numbers({199, 199});
    EXPECT_EQ(condition(6), 1);
}

// There are 12 counters of 4 bytes, so counter 12 would lie at 0x509f18 + 48 = 0x509f48, inside
// the first tally record. It has to read as 0 instead of as that record's data. Tally records are
// 40 bytes apart, with the tested byte at +0x24.
TEST_F(ScriptPrimitives, CounterTallyAndCellConditions) {
    put32(0x509f18 + 4 * 11, 42);
    set_numbers({11, 42});
    EXPECT_EQ(condition(9), 1);
    set_numbers({12, 0});
    EXPECT_EQ(condition(9), 1) << "a counter outside 0 to 11 reads 0";
    write8(ctx, 0x509f48 + 40 * 3 + 0x24, 1);
    set_numbers({3});
    EXPECT_EQ(condition(12), 1);
    set_numbers({2});
    EXPECT_EQ(condition(12), 0);
    for (int32_t side : {4, -1}) {
        set_numbers({side});
        EXPECT_EQ(condition(12), 0) << side << ": no tally outside 0 to 3";
    }
    // Condition 14 has no data of its own: it passes three numbers on unchanged and takes the
    // callee's answer as its truth value.
    g_answer = 1;
    set_numbers({0x107, 2, 3});
    EXPECT_EQ(condition(14), 1);
    EXPECT_EQ(g_calls.back(), (Call{0x478110, {0x107, 2, 3}}));
}

// The first two rows work with a number, the others with a second variable. 2147483647 + 1 has to
// wrap to the lowest value. The lowest value is written as -2147483647 - 1 because 2147483648 does
// not fit an int literal.
TEST_F(ScriptPrimitives, ArithmeticWrapsAndReadsTheSecondOperandFirst) {
    const struct {
        uint32_t primitive;
        int32_t first, second_or_number, result;
        bool same_variable;
    } cases[] = {
        {0x440d60, 2147483647, 1, -2147483647 - 1, false}, {0x440db0, -2147483647 - 1, 1, 2147483647, false},
        {0x440d80, 5, 7, 12, false},                        {0x440dd0, 5, 7, -2, false},
        {0x440dd0, 9, 9, 0, true},                          {0x440d80, 9, 9, 18, true},
    };
    for (const auto& c : cases) {
        set_script_var('B', c.first);
        set_script_var('C', c.second_or_number);
        // Using variable 1 twice shows that both operands are read before the result is stored: 9
        // + 9 gives 18 and 9 - 9 gives 0.
        set_vars({1, c.same_variable ? 1 : 2});
        set_numbers({c.second_or_number});
        primitive(c.primitive);
        EXPECT_EQ(script_var('B'), c.result) << std::hex << c.primitive;
    }
}

TEST_F(ScriptPrimitives, VariableCommandsWithoutAVariableChangeNothing) {
    for (uint32_t i = 0; i < 28; ++i) put32(0x50b850 + 4 * i, 0);
    // Guards the word that a store through index -1 would hit.
    put32(0x50b850 - 4, 0x5A5A5A5A);
    set_vars({-1, -1});
    set_numbers({5, 40});
    for (uint32_t p : {0x440730u, 0x440750u, 0x4407d0u, 0x440d60u, 0x440d80u, 0x440db0u, 0x440dd0u, 0x441a80u,
                       0x4429b0u, 0x442830u, 0x4429d0u})
        primitive(p);
    // Now the destination is valid and only the source index is bad, first 40 and then -1. The
    // copy must not happen, so B stays 0.
    set_vars({1});
    primitive(0x440750);  // var_copy of index 40
    set_numbers({5, -1});
    primitive(0x440750);
    EXPECT_EQ(read32(ctx, 0x50b850 - 4), 0x5A5A5A5Au);
    for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(read32(ctx, 0x50b850 + 4 * i), 0u) << i;
    EXPECT_TRUE(g_calls.empty()) << "no query without a variable to store it";
}

// var_copy takes its destination from the variable list but its source from the number list:
// numbers {0, 2} copy variable 2, C, into B. The random command calls its callee with 0 and the
// number, here 6, as the first two arguments, and stores the answer.
TEST_F(ScriptPrimitives, SetCopyAndRandom) {
    set_vars({1});
    set_numbers({0, 2});
    set_script_var('C', 33);
    primitive(0x440750);
    EXPECT_EQ(script_var('B'), 33) << "var_copy takes number 1 as the index";
    set_numbers({77});
    primitive(0x440730);
    EXPECT_EQ(script_var('B'), 77);
    g_answer = 4;
    set_numbers({6});
    primitive(0x4407d0);
    EXPECT_EQ(script_var('B'), 4);
    EXPECT_EQ(g_calls.back().args[0], 0u);
    EXPECT_EQ(g_calls.back().args[1], 6u);
}

// The group number is cut to its low byte, 258 = 0x102 giving 2. The five-number queries pass
// whole words, so -1 arrives as 0xFFFFFFFF.
TEST_F(ScriptPrimitives, CountQueriesPassTheirNumbers) {
    set_vars({1});
    g_answer = 9;
    set_numbers({258});
    primitive(0x4429b0);
    EXPECT_EQ(g_calls.back(), (Call{0x47a890, {2}})) << "the low byte of the group";
    EXPECT_EQ(script_var('B'), 9);
    set_numbers({-1, 1, 2, 3, 4});
    primitive(0x442930);
    EXPECT_EQ(g_calls.back(), (Call{0x478000, {0xFFFFFFFF, 1, 2, 3, 4}}));
    primitive(0x442970);
    EXPECT_EQ(g_calls.back(), (Call{0x4780a0, {0xFFFFFFFF, 1, 2, 3, 4}}));
    set_numbers({3});
    primitive(0x441a80);
    EXPECT_EQ(g_calls.back(), (Call{0x477bf0, {3}}));
}

// Heights are divided by 160 and rounded toward zero: -319 gives -1 and -1 gives 0. An arithmetic
// shift or a floor division would give -2 and -1.
TEST_F(ScriptPrimitives, CellQueries) {
    set_vars({1});
    const struct {
        int32_t height, result;
    } heights[] = {{-319, -1}, {320, 2}, {-1, 0}, {159, 0}, {160, 1}, {-320, -2}};
    set_numbers({2, 3});
    for (const auto& h : heights) {
        // The height is a 32-bit value at offset 1 of the cell record, so it is not aligned.
        put32(kCell + 1, static_cast<uint32_t>(h.height));
        primitive(0x442850);
        EXPECT_EQ(script_var('B'), h.result) << h.height;
    }
    write8(ctx, kCell + 11, 7);
    write8(ctx, kCell + 13, 4);
    primitive(0x4429f0);
    EXPECT_EQ(script_var('B'), 7);
    primitive(0x442ac0);
    EXPECT_EQ(script_var('B'), 4);
    set_numbers({0x102, 3});  // the low byte of the column is 2
    primitive(0x4429f0);
    EXPECT_EQ(script_var('B'), 7);
    // The map double has no cell at (9, 9) and answers 0, so the queries must test the pointer
    // before they read through it.
    set_numbers({9, 9});
    set_script_var('B', 55);
    for (uint32_t p : {0x442850u, 0x4429f0u, 0x442ac0u}) primitive(p);
    EXPECT_EQ(script_var('B'), 55) << "a cell outside the map leaves the variable";
    write8(ctx, 0x509e1d, 12);
    write8(ctx, 0x509e32, 3);
    primitive(0x442830);
    EXPECT_EQ(script_var('B'), 12);
    primitive(0x4429d0);
    EXPECT_EQ(script_var('B'), 3);
}

// A label's target is the start of the line after it. The first line takes 5 bytes, the second 6
// and the third 8, so the :b on the third line leads to 5 + 6 + 8 = 19.
TEST_F(ScriptPrimitives, GotoSearchesFromTheStartAndTheFirstLabelWins) {
    std::string text = ":a \r\nX1 ;\r\n:x :b \r\n:b ;\r\n:b x\r\nZ\r\n";
    put_script(4, text);
    put_cstr(0x50b8c0, "b");
    // Starting at the end of the text shows that the search does not depend on the current
    // position.
    put32(kPos, static_cast<uint32_t>(text.size()));
    EXPECT_EQ(call_cdecl(0x440e00, {4, kPos}), 1u);
    EXPECT_EQ(read32(ctx, kPos), 19u) << "a label after another label on line 3";
    put_cstr(0x50b8c0, "a");
    EXPECT_EQ(call_cdecl(0x440e00, {4, kPos}), 1u);
    EXPECT_EQ(read32(ctx, kPos), 5u);
    put_cstr(0x50b8c0, "B");
    EXPECT_EQ(call_cdecl(0x440e00, {4, kPos}), 0u) << "case matters";
    put_script(4, ":a \r\n:end ");
    put_cstr(0x50b8c0, "end");
    EXPECT_EQ(call_cdecl(0x440e00, {4, kPos}), 0u) << "a label line without CR LF";
}

TEST_F(ScriptPrimitives, ForwardingCommands) {
    put_cstr(0x50b8c0, "hello");
    set_numbers({400});
    // The text is handed on as the address of slot 0 and not as a copy, so the callee reads the
    // slot itself.
    primitive(0x442c40);
    EXPECT_EQ(g_calls.back(), (Call{0x470e60, {400, 0x50b8c0}}));
    // Numbers 6 and 7 reach the callee as 16-bit values: 0x10107 becomes 0x107 and -1 becomes
    // 0xffff.
    set_numbers({1, 2, 3, 4, 5, 6, 0x10107, -1, 0x2ff, 9, 11});
    primitive(0x442bb0);
    EXPECT_EQ(g_calls.back(), (Call{0x43c7d0, {1, 2, 3, 4, 5, 6, 0x107, 0xffff, 0x2ff, 9, 11}}));
    primitive(0x442c20);
    EXPECT_EQ(g_calls.back().callee, 0x43cbf0u);
    // Slots 1 and 2 are passed as single characters: "Qx" gives 'Q' and the empty text gives 0.
    // The last number is cut to a byte, 0x1ff to 0xff.
    put_cstr(0x50b924, "Qx");
    put_cstr(0x50b988, "");
    set_numbers({1, 2, 3, 4, 0x1ff});
    primitive(0x441070);
    EXPECT_EQ(g_calls.back(), (Call{0x43e740, {0x50b8c0, 1, 2, 3, 4, 'Q', 0, 0xff}}));
    put32(0x50b554, 5);
    primitive(0x441290);
    EXPECT_EQ(read32(ctx, 0x50b554), 0xFFFFFFFFu);
    put_cstr(0x50b8c0, "next");
    call_cdecl(0x441020, {});
    EXPECT_EQ(get_cstr(0x4fced0), "next");
}

// Records are 91 bytes long, with the side in the byte at +69. The first number counts from 0
// among the records of the side given second, so with matches at 4, 9 and 30 a wanted 2 finds
// record 30.
TEST_F(ScriptPrimitives, TextPagesOfTheNthEntityOfASide) {
    uint32_t table = 0x7E010000;
    put32(0x5229c4, table);
    for (uint32_t i = 0; i < 200; ++i) write8(ctx, table + 91 * i + 69, (i == 4 || i == 9 || i == 30) ? 2 : 0xff);
    set_numbers({2, 2, 0, 0, 0, 0, 0});
    primitive(0x441190);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls.back().args[7], table + 91 * 30) << "the third record of side 2";
    // Side 2 has three records, so 3 is one too many. A negative count must not match the first
    // record either.
    for (int32_t wanted : {3, -1}) {
        g_calls.clear();
        set_numbers({wanted, 2});
        primitive(0x441190);
        EXPECT_TRUE(g_calls.empty()) << wanted;
    }
    put32(0x5229c4, 0);
    set_numbers({0, 2});
    primitive(0x441190);
    EXPECT_TRUE(g_calls.empty()) << "no entity table";
}

// The filter is a prefix of the entry in slot 1: "ab" accepts "abc" but neither "a" nor "xb", and
// an empty filter accepts any entry. The line itself is built from slots 0 and 2.
TEST_F(ScriptPrimitives, ListLinesPassTheFilterAndStayWithin500Bytes) {
    put32(0x50bf58, 0x1234);
    const struct {
        const char* filter;
        const char* entry;
        bool added;
    } cases[] = {{"", "x", true}, {"ab", "abc", true}, {"ab", "a", false}, {"ab", "xb", false}};
    for (const auto& c : cases) {
        sent.clear();
        put_cstr(0x50bf84, c.filter);
        put_cstr(0x50b8c0, "name");
        put_cstr(0x50b924, c.entry);
        put_cstr(0x50b988, "file");
        primitive(0x442b10);
        EXPECT_EQ(sent, c.added ? std::vector<std::string>{"name=file"} : std::vector<std::string>{}) << c.entry;
    }
    sent.clear();
    put_cstr(0x50bf84, "");
    put_text(0x4c52fc, "%-600s%s");  // a format that makes a line longer than the buffer
    put_cstr(0x50b8c0, std::string(99, 'n'));
    primitive(0x442b10);
    ASSERT_EQ(sent.size(), 1u);
    // A buffer of 500 bytes leaves 499 characters and the closing NUL, although the format alone
    // pads to 600.
    EXPECT_EQ(sent[0].size(), 499u);
}

}  // namespace
}  // namespace recomp::test
