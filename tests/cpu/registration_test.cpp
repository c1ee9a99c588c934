// Registration of translated functions: one guest address is one function, and a function knows its address.
#include <gtest/gtest.h>

#include <algorithm>

#include "cpu/registration.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

void first_fn(CpuContext&) {}
void second_fn(CpuContext&) {}

GUEST_FUNCTION(0x7E002000, answers_its_address) { return_cdecl(ctx, here); }

// A replacement that does the work itself for a nonzero argument and falls back to the translation for 0.
GUEST_FUNCTION(0x7E002010, replaced_translation) { return_cdecl(ctx, 1); }
GUEST_REPLACEMENT(0x7E002010, its_replacement) {
    if (arg(ctx, 0) == 0) return replaced_translation(ctx);
    return_cdecl(ctx, 2);
}

TEST(Registration, ASecondFunctionAtOneAddressIsAClash) {
    struct Case {
        bool first_replacement, second_replacement;
        uint32_t second_address;
        const char* clash;  // nullptr: none
    } cases[] = {
        {false, false, 0x00401000, "0x00401000 has two translated functions, first_fn and second_fn: one guest "
                                   "address is one function"},
        {true, true, 0x00401000, "0x00401000 has two translated functions, first_fn and second_fn: one guest "
                                 "address is one function"},
        {false, true, 0x00401000, nullptr},  // a replacement takes a translation's place
        {true, false, 0x00401000, nullptr},  // whichever registers first
        {false, false, 0x00401001, nullptr},
    };
    for (const Case& c : cases) {
        RegisteredFunctions r;
        r.add({0x00401000, first_fn, "first_fn"}, c.first_replacement);
        std::optional<std::string> clash = r.clash({c.second_address, second_fn, "second_fn"}, c.second_replacement);
        if (c.clash) {
            EXPECT_EQ(clash.value_or("(none)"), c.clash);
        } else {
            EXPECT_FALSE(clash) << *clash;
        }
    }
}

TEST(Registration, AReplacementIsTheOneTableEntryOfItsAddress) {
    RegisteredFunctions r;
    r.add({0x00401000, first_fn, "first_fn"}, false);
    r.add({0x00402000, first_fn, "first_fn"}, false);
    r.add({0x00401000, second_fn, "second_fn"}, true);
    std::vector<GuestFunctionEntry> table = r.table();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].address, 0x00402000u);
    EXPECT_EQ(table[1].address, 0x00401000u);
    EXPECT_EQ(table[1].fn, &second_fn);
    EXPECT_FALSE(table[0].replacement);
    EXPECT_TRUE(table[1].replacement);
    std::vector<GuestFunctionEntry> replaced = r.replaced();
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].address, 0x00401000u);
    EXPECT_EQ(replaced[0].fn, &first_fn);
}

// The program's own registrations run while it starts; a clash ends it there, with status 1 and the sentence.
void register_twice() {
    GuestRegistration a{0x7E001000, first_fn, "first_fn"};
    GuestRegistration b{0x7E001000, second_fn, "second_fn"};
}

TEST(RegistrationDeathTest, TwoTranslationsAtOneAddressStopTheProgram) {
    EXPECT_EXIT(register_twice(), ::testing::ExitedWithCode(1),
        "0x7e001000 has two translated functions, first_fn and second_fn: one guest address is one function");
}

using RegisteredFunctionTest = GuestTest;

TEST_F(RegisteredFunctionTest, AFunctionKnowsItsAddressAndMakesItsTraceEntryOnce) {
    install_guest_functions(ctx, registered_guest_functions());
    ctx.trace_calls = true;
    EXPECT_EQ(call_cdecl(0x7E002000, {}), 0x7E002000u);
    EXPECT_EQ(ctx.function_call_counts[0x7E002000], 1u);
    EXPECT_EQ(ctx.function_call_counts.size(), 1u);
}

// The replacement's entries count apart from the translation's: the translation counts only when its own code ran.
TEST_F(RegisteredFunctionTest, AReplacementsEntryIsCountedApartFromTheTranslationItFallsBackTo) {
    install_guest_functions(ctx, registered_guest_functions());
    ctx.trace_calls = true;
    EXPECT_EQ(call_cdecl(0x7E002010, {1}), 2u);
    EXPECT_EQ(ctx.replacement_call_counts[0x7E002010], 1u);
    EXPECT_FALSE(ctx.function_call_counts.contains(0x7E002010)) << "the translation did not run";
    EXPECT_EQ(call_cdecl(0x7E002010, {0}), 1u);
    EXPECT_EQ(ctx.replacement_call_counts[0x7E002010], 2u);
    EXPECT_EQ(ctx.function_call_counts[0x7E002010], 1u) << "the fallback ran the translation";
    const std::vector<GuestFunctionEntry> replaced = replaced_guest_functions();
    EXPECT_TRUE(std::any_of(replaced.begin(), replaced.end(), [](const GuestFunctionEntry& f) {
        return f.address == 0x7E002010u && f.fn == &replaced_translation;
    }));
}

}  // namespace
}  // namespace recomp
