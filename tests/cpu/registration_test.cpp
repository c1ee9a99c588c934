// Registration of translated functions: one guest address is one function, and a function knows its address.
#include <gtest/gtest.h>

#include "cpu/registration.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

void first_fn(CpuContext&) {}
void second_fn(CpuContext&) {}

GUEST_FUNCTION(0x7E002000, answers_its_address) { return_cdecl(ctx, here); }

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

}  // namespace
}  // namespace recomp
