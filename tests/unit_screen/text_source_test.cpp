// The mission-name lookup behind 0x45c200.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/mod/guest_heap.h"
#include "sporewake/unit_screen/text_source.h"
#include "support/game_fixture_unit_screen.h"

namespace recomp::test {
namespace {

using namespace unit_at;

// The lookup has no table entry of its own (the launcher's replacement holds 0x45c200): the tests enter it at
// an address of their own.
constexpr uint32_t kTextSource = 0x7E000000, kForeignBlock = 0x7E000100;

// Returns 5, a result the lookup itself does not give in these tests, so seeing 5 proves that
// control reached this block.
void foreign_block(CpuContext& ctx) { return_cdecl(ctx, 5); }

class TextSource : public UnitScreenTest {
protected:
    TextSource() {
        // The host function is entered through a guest address, so the tests call it with guest
        // stack arguments like any translated function.
        register_function(kTextSource, sporewake::screen2_text_source);
        put_mission_names();
        buffer = guest_alloc(ctx, 512);
    }
    // Looks up a code with the buffer holding "untouched".
    std::string look_up(uint32_t code, uint32_t expected_result = 1) {
        // Filling the buffer first makes a lookup that writes nothing visible: "untouched" is
        // still there afterwards.
        put_cstr(buffer, "untouched");
        EXPECT_EQ(call_cdecl(kTextSource, {code, buffer}), expected_result) << "code " << code;
        return get_cstr(buffer);
    }
    uint32_t buffer = 0;
};

TEST_F(TextSource, EachCaseCopiesItsText) {
    struct Case {
        uint32_t code;
        std::string text;
    };
    // 51, 69 and 88 have texts of their own, and the slots number the codes between them. Slot is
    // code - 52 up to 68, code - 53 from 70 to 87 and code - 54 from 89, so 127 gives slot 73.
    for (const Case& c : {Case{51, "alpha"}, Case{69, "bravo"}, Case{88, "charlie"}, Case{52, slot_text(0)},
                          Case{53, slot_text(1)}, Case{68, slot_text(16)}, Case{70, slot_text(17)},
                          Case{87, slot_text(34)}, Case{89, slot_text(35)}, Case{127, slot_text(73)}})
        EXPECT_EQ(look_up(c.code), c.text) << "code " << c.code;
}

TEST_F(TextSource, TheCasesCoverEveryTextOnce) {
    std::set<std::string> texts;
    for (uint32_t code = 51; code <= 127; ++code) texts.insert(look_up(code));
    // 77 codes against 74 slots and three single texts: a set of 77 means no two codes share a
    // text.
    EXPECT_EQ(texts.size(), 77u);
    EXPECT_TRUE(texts.count("alpha") && texts.count("bravo") && texts.count("charlie"));
    for (uint32_t k = 0; k < 74; ++k) EXPECT_TRUE(texts.count(slot_text(k))) << "slot " << k;
}

TEST_F(TextSource, TheTableEntryChoosesTheCase) {
    // Entries in another order: the case is the block the entry names.
    struct Case {
        uint32_t code, case_number;
        std::string text;
    };
    // Case number is the usual code less 50, so case 60 is the block of code 110, slot 56. Codes
    // 128 and 129 normally write nothing, yet they too read a table entry and follow it once it
    // names a case.
    for (const Case& c : {Case{51, 77, slot_text(73)}, Case{60, 60, slot_text(56)}, Case{61, 61, slot_text(57)},
                          Case{62, 64, slot_text(60)}, Case{63, 65, slot_text(61)}, Case{64, 76, slot_text(72)},
                          Case{129, 19, "bravo"}, Case{128, 1, "alpha"}}) {
        put32(text_cases + 4 * (c.code - 51), text_case_block(c.case_number));
        EXPECT_EQ(look_up(c.code), c.text) << "code " << c.code;
    }
}

TEST_F(TextSource, CodesOutsideTheSwitchAndTheExitWriteNothing) {
    // 0x80000033 has 51 in its low byte, so it would give "alpha" if the code were cut to a byte.
    for (uint32_t code : {0u, 1u, 50u, 128u, 129u, 130u, 216u, 0xFFFFFFFFu, 0x80000033u})
        EXPECT_EQ(look_up(code), "untouched") << "code " << code;
}

TEST_F(TextSource, AFullSlotIsCopiedAsSevenCharacters) {
    put_bytes(name_slot(5), {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});  // no NUL in its 8 bytes
    EXPECT_EQ(look_up(57), "abcdefg");
}

TEST_F(TextSource, AnEntryNamingAnotherBlockEndsTheCallThere) {
    register_function(kForeignBlock, foreign_block);
    // Entry 10 belongs to code 61, as the table starts at code 51.
    put32(text_cases + 4 * 10, kForeignBlock);
    EXPECT_EQ(look_up(61, 5), "untouched");
}

}  // namespace
}  // namespace recomp::test
