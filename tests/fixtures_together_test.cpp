// The area fixtures together: the layers of their test values of the executable's data write one value at each
// address, and the layer check itself.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/executable_layers.h"
#include "support/fixture_layers.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

// Those of the synthetic game's executable and those that only their areas' tests lay. (The scene world, the node
// core's data and the part classes' surroundings build on the framework world and bind its import slots again,
// which lays no value of the executable's data: they stay out; so do the fixtures of one test class.)
TEST(FixturesTogether, TheAreaFixturesLayOneValueAtEachAddressOfTheExecutablesData) {
    ExecutableLayers fixture;
    FixtureLayers layers(kExecutableDataBegin, kExecutableDataEnd);
    fixture.add_area_layers(layers);
    fixture.add_test_only_layers(layers);
    EXPECT_NO_THROW(layers.refuse_clashes()) << [&] {
        std::string all;
        for (const std::string& c : layers.clashes()) all += c + "\n";
        return all;
    }();
}

class FixtureLayersTest : public GuestTest {};

constexpr uint32_t kSpanBegin = 0x401000, kSpanEnd = 0x402000;

TEST_F(FixtureLayersTest, TwoLayersThatWriteDifferentTextsAtOneAddressAreRefusedNamingTheAddressesAndBothLayers) {
    FixtureLayers layers(kSpanBegin, kSpanEnd);
    layers.add("effects", ctx, [&] { put_cstr(0x401100, "ab"); });
    layers.add("map", ctx, [&] { put_cstr(0x401100, "cd"); });
    EXPECT_EQ(layers.clashes(), std::vector<std::string>{"0x401100..0x401101: effects writes 61 62, map 63 64"});
    try {
        layers.refuse_clashes();
        ADD_FAILURE() << "the clash was not refused";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "fixtures that lay different values at one address:\n"
                  "  0x401100..0x401101: effects writes 61 62, map 63 64");
    }
}

TEST_F(FixtureLayersTest, AZeroOrAnAllOnesByteIsAValueTheLayerWrites) {
    // A text's end byte over another text's first letter, and a word of 0xffffffff over a word of 0.
    FixtureLayers layers(kSpanBegin, kSpanEnd);
    layers.add("texts", ctx, [&] { put_cstr(0x401200, "x"); });
    layers.add("later text", ctx, [&] { put_cstr(0x401201, "y"); });
    layers.add("zero word", ctx, [&] { put32(0x401300, 0); });
    layers.add("ones word", ctx, [&] { put32(0x401300, 0xffffffffu); });
    EXPECT_EQ(layers.clashes(), (std::vector<std::string>{"0x401201: texts writes 00, later text 79",
                                                          "0x401300..0x401303: zero word writes 00 00 00 00, "
                                                          "ones word ff ff ff ff"}));
}

TEST_F(FixtureLayersTest, LayersThatWriteTheSameValuesOrApartMakeTheirSpanTogether) {
    FixtureLayers layers(kSpanBegin, kSpanEnd);
    layers.add("first", ctx, [&] { put32(0x401000, 0x11223344); });
    layers.add("second", ctx, [&] {
        put32(0x401000, 0x11223344);
        write8(ctx, 0x401fff, 7);
    });
    EXPECT_EQ(layers.clashes(), std::vector<std::string>{});
    EXPECT_NO_THROW(layers.refuse_clashes());
    std::vector<uint8_t> expected(kSpanEnd - kSpanBegin, 0);
    expected[0] = 0x44, expected[1] = 0x33, expected[2] = 0x22, expected[3] = 0x11, expected.back() = 7;
    EXPECT_EQ(layers.bytes(), expected);
    EXPECT_EQ(layers.owner(0x401002), "first");
    EXPECT_EQ(layers.owner(0x401fff), "second");
    EXPECT_FALSE(layers.written(0x401004));
}

TEST_F(FixtureLayersTest, AValueThatALayerMakesAnewEachTimeClashesWithAnyOtherLayersByte) {
    // Such as the made-up address of an import that a fixture binds: two layers binding one slot clash even where
    // the addresses they made agree.
    uint32_t next = 0x7f800000;
    FixtureLayers layers(kSpanBegin, kSpanEnd);
    layers.add("binds", ctx, [&] { put32(0x401400, next += 0x10); });
    layers.add("binds too", ctx, [&] { put32(0x401400, 0x7f800010); });
    EXPECT_EQ(layers.clashes(), std::vector<std::string>{"0x401400: binds writes ??, binds too 10"});
}

}  // namespace
}  // namespace recomp::test
