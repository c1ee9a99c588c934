// The command dispatch: every keyword reaches its primitive, through the letter entry table.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "game_script/script_fixture.h"

namespace recomp::test {
namespace {

using script_data::command_keyword;

constexpr uint32_t kCommand = 0x442de0;
// Guest addresses of the word to dispatch and of the position argument, which the dispatch hands
// on without this test looking inside it.
constexpr uint32_t kWord = 0x7E001000, kPos = 0x7E001100;
constexpr uint32_t kGotoLabel = 0x440e00;

// The primitive of each compare position, 1 to 94.
constexpr std::array<uint32_t, 94> kPrimitives = {
    0x442c40, 0x441070, 0x441110, 0x441f00, 0x4423d0, 0x441f40, 0x4425f0, 0x440d10, 0x4408a0, 0x440ff0, 0x441190,
    0x442590, 0x441290, 0x441020, 0x4426d0, 0x442650, 0x4424f0, 0x442370, 0x440e00, 0x441a80, 0x442930, 0x4429b0,
    0x442830, 0x4429d0, 0x4429f0, 0x442ac0, 0x442850, 0x442150, 0x442970, 0x442010, 0x442b80, 0x442bb0, 0x442c10,
    0x442c20, 0x442c30, 0x442c60, 0x442ca0, 0x442ce0, 0x442d10, 0x442dd0, 0x442d50, 0x442d90, 0x4418c0, 0x440790,
    0x4419d0, 0x441c00, 0x440cc0, 0x440880, 0x441aa0, 0x441c40, 0x441d00, 0x441e50, 0x442530, 0x442550, 0x442570,
    0x4410e0, 0x441dd0, 0x441e10, 0x4420c0, 0x442b10, 0x441ec0, 0x440800, 0x4422b0, 0x442270, 0x441f60, 0x442030,
    0x440fc0, 0x440770, 0x440730, 0x440750, 0x442a40, 0x4407d0, 0x440f30, 0x4412a0, 0x4413f0, 0x441480, 0x441590,
    0x441b90, 0x441270, 0x442730, 0x442a80, 0x441050, 0x441780, 0x4418b0, 0x440d50, 0x4428b0, 0x442310, 0x4424b0,
    0x441ff0, 0x441710, 0x440d60, 0x440d80, 0x440db0, 0x440dd0};

// The primitives called since the last dispatch, in order, so a keyword that reached two of them
// would be noticed.
std::vector<uint32_t> g_called;
uint32_t g_goto_result = 1;
uint32_t g_goto_args[2];

// A registered function is not told its own address, so each table position gets its own
// instantiation with the index built in.
template <size_t I>
void record_primitive(CpuContext& ctx) {
    g_called.push_back(kPrimitives[I]);
    if (kPrimitives[I] == kGotoLabel) {
        g_goto_args[0] = arg(ctx, 0);
        g_goto_args[1] = arg(ctx, 1);
        return return_cdecl(ctx, g_goto_result);
    }
    return_cdecl(ctx, 0);  // a primitive's result does not count
}

// Replaces all 94 primitives with recorders, so the tests exercise the keyword compares and the
// argument hand-over without running any command.
class ScriptDispatch : public ScriptTest {
protected:
    ScriptDispatch() {
        g_called.clear();
        g_goto_result = 1;
        install(std::make_index_sequence<94>());
    }
    template <size_t... I>
    void install(std::index_sequence<I...>) {
        (register_function(kPrimitives[I], record_primitive<I>), ...);
    }
    // Clears the record before the call, so g_called holds what this one word reached. The 4 is an
    // arbitrary handle that the goto test expects to see again.
    uint32_t dispatch(const std::string& word) {
        put_cstr(kWord, word);
        g_called.clear();
        return call_cdecl(kCommand, {kWord, 4, kPos});
    }
};

TEST_F(ScriptDispatch, EveryKeywordReachesItsOwnPrimitive) {
    for (int k = 1; k <= 94; ++k) {
        // Positions count from 1 while the table counts from 0. The dispatch answers 1 although
        // the doubles return 0.
        EXPECT_EQ(dispatch(command_keyword(k)), 1u) << k;
        EXPECT_EQ(g_called, (std::vector<uint32_t>{kPrimitives[k - 1]})) << k;
    }
    // Position 19 alone writes these, so they still hold its arguments after the loop has gone on
    // to 94.
    EXPECT_EQ(g_goto_args[0], 4u);
    EXPECT_EQ(g_goto_args[1], kPos);
}

TEST_F(ScriptDispatch, ExactCaseSensitiveComparesOnly) {
    const std::string set = command_keyword(69);
    // A longer word, a prefix and an empty word must all miss. 0xC1 and '9' lie above and below
    // the letters, where the entry table has no place. The literal is split because the hex escape
    // would otherwise swallow the 69.
    for (const std::string& word : {set + "x", set.substr(0, 2), std::string("p69"), std::string(""),
                                    std::string("W69"), std::string("\xC1" "69"), std::string("969")}) {
        EXPECT_EQ(dispatch(word), 0u) << word;
        EXPECT_TRUE(g_called.empty()) << word;
    }
}

TEST_F(ScriptDispatch, GotoHandsOnItsResult) {
    // Unlike the other primitives, goto decides the dispatch's own result, so a failed jump reads
    // like an unknown word.
    g_goto_result = 0;
    EXPECT_EQ(dispatch(command_keyword(19)), 0u);
    g_goto_result = 1;
    EXPECT_EQ(dispatch(command_keyword(19)), 1u);
}

TEST_F(ScriptDispatch, ALetterEntryPastTheKeywordMissesIt) {
    // The letter table decides where the compares start: an entry behind a keyword of that letter skips it.
    const std::string first_a = command_keyword(1);
    put32(0x4447bc, 0x44476f);  // 'A' starts at position 94
    EXPECT_EQ(dispatch(first_a), 0u);
    put32(0x4447bc, 0x12345678);  // an entry that names no compare: all keywords are compared
    EXPECT_EQ(dispatch(first_a), 1u);
}

}  // namespace
}  // namespace recomp::test
