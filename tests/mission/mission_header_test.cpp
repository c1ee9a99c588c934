// The mission header's accessors, the mission texts and the map refresh.
#include <gtest/gtest.h>

#include <string>

#include "mission/mission_fixture.h"

namespace recomp::test {
namespace {

// Guest addresses of the functions under test. They run through call_cdecl, which passes the
// braced list as arguments and gives back eax, so the tests can compare a function's answer, the
// guest memory it wrote and the calls that reached the doubles.
constexpr uint32_t kTitleText = 0x419ba0, kTextBody = 0x419ce0, kTextKey = 0x419cf0, kMapRefresh = 0x419d50;
// The two buffers lie 0x1000 bytes apart, so even the 406-character name used below ends well
// before kOut.
constexpr uint32_t kName = 0x0e100000, kOut = 0x0e101000;  // below the guest heap
constexpr uint32_t kCurrentTable = 0x514328;

using MissionHeader = MissionTest;

TEST_F(MissionHeader, AddressGettersAnswerTheirFields) {
    struct Case {
        uint32_t function, answer;
    };
    // The answers are the fields' addresses, not their contents: 0x419b10 gives kHeader itself.
    for (Case c : {Case{0x419b10, 0x4fced0}, Case{0x419a30, 0x4fcfd5}, Case{0x419ae0, 0x4fd114},
                   Case{0x419ad0, 0x4fd219}})
        EXPECT_EQ(call_cdecl(c.function, {}), c.answer) << std::hex << c.function;
}

TEST_F(MissionHeader, WordAccessorsReadAndStoreTheirFields) {
    struct Case {
        uint32_t getter, setter, field;
    };
    // The setter must also answer the value it stored. 0x80001234 has its top bit set, so a
    // narrower store would show. The 77 is then put straight into memory, which tests the getter
    // apart from its setter.
    for (Case c : {Case{0x419b50, 0x419b40, 0x4fd0ea}, Case{0x419b70, 0x419b60, 0x4fd0ee},
                   Case{0x419b90, 0x419b80, 0x4fd0f4}}) {
        EXPECT_EQ(call_cdecl(c.setter, {0x80001234}), 0x80001234u);
        EXPECT_EQ(read32(ctx, c.field), 0x80001234u);
        put32(c.field, 77);
        EXPECT_EQ(call_cdecl(c.getter, {}), 77u);
    }
    put32(0x4fd223, 0xffffffff);
    EXPECT_EQ(call_cdecl(0x419a40, {}), 0xffffffffu);
    // One setter stores both map sizes, height first and width second, and answers the height.
    EXPECT_EQ(call_cdecl(0x419a70, {30, 41}), 30u);
    EXPECT_EQ(read32(ctx, kMapHeight), 30u);
    EXPECT_EQ(read32(ctx, kMapWidth), 41u);
    EXPECT_EQ(call_cdecl(0x419a50, {}), 30u);
    EXPECT_EQ(call_cdecl(0x419a60, {}), 41u);
    // All four sides are stored before one is read back, so a wrong stride would overwrite a
    // neighbour. Side 3 sits at 0x4fd0da + 12 = 0x4fd0e6, directly before the field at 0x4fd0ea.
    for (uint32_t side = 0; side < 4; ++side) EXPECT_EQ(call_cdecl(0x419af0, {side, 100 + side}), 100 + side);
    for (uint32_t side = 0; side < 4; ++side) {
        EXPECT_EQ(read32(ctx, 0x4fd0da + 4 * side), 100 + side);
        EXPECT_EQ(call_cdecl(0x419b00, {side}), 100 + side);
    }
}

TEST_F(MissionHeader, ByteAccessorsZeroExtendOrKeepTheUpperBitsAsTheGameDoes) {
    struct Case {
        uint32_t getter, setter, field;
        bool getter_al_only;
    };
    for (Case c : {Case{0x419ac0, 0x419ab0, 0x4fd0f2, false}, Case{0x419b30, 0x419b20, 0x4fd0f3, false},
                   Case{0x419aa0, 0x419a90, kMusicTrack, true}}) {
        // eax is filled beforehand because the setter replaces just its low byte: 0x1234 stores
        // 0x34 and leaves 0xabcdef34.
        ctx.eax = 0xabcdef00;
        call_cdecl(c.setter, {0x1234});
        EXPECT_EQ(read8(ctx, c.field), 0x34);
        EXPECT_EQ(ctx.eax, 0xabcdef34u);
        ctx.eax = 0x11223344;
        // 0x97 has its top bit set, so a sign-extending getter would answer 0xffffff97. The music
        // track's getter loads al alone and keeps 0x112233 above it.
        write8(ctx, c.field, 0x97);
        EXPECT_EQ(call_cdecl(c.getter, {}), c.getter_al_only ? 0x11223397u : 0x97u) << std::hex << c.getter;
    }
}

TEST_F(MissionHeader, TitleTextOfAPlainNameIsItsCopy) {
    put32(kCurrentTable, 2);
    put_cstr(kName, "abc");
    EXPECT_EQ(call_cdecl(kTitleText, {kName, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), "abc");
    EXPECT_EQ(count(mission_at::kStrtabSelect), 0u);
    // A null name is refused with 0.
    EXPECT_EQ(call_cdecl(kTitleText, {0, kOut}), 0u);
}

TEST_F(MissionHeader, TitleTextOfANumberedNameTakesItsTitleFromTableFour) {
    put32(kCurrentTable, 2);
    put_cstr(kName, "_C_105");
    // The number 105 is looked up in table 4, and the text found goes behind prefix and name.
    // Table 2 has to be selected again afterwards, or later lookups would read the wrong table.
    EXPECT_EQ(call_cdecl(kTitleText, {kName, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), std::string(mission_data::kTitlePrefixText) + "_C_105kind105");
    ASSERT_EQ(count(mission_at::kStrtabSelect), 2u);
    EXPECT_EQ(calls_to(mission_at::kStrtabSelect)[0].args[0], 4u);
    EXPECT_EQ(calls_to(mission_at::kStrtabSelect)[1].args[0], 2u);  // the remembered table again
    EXPECT_EQ(calls_to(mission_at::kStrtabCheck)[0].args[0], 105u);
    // The name in out itself.
    put_cstr(kOut, "_C_007");
    // With one buffer for both, the name must be used before the title overwrites it. The leading
    // zeros of 007 still give 7.
    EXPECT_EQ(call_cdecl(kTitleText, {kOut, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), std::string(mission_data::kTitlePrefixText) + "_C_007kind7");
}

TEST_F(MissionHeader, TitleNumbersComeFromTheThreeCharactersOnly) {
    struct Case {
        const char* name;
        uint32_t number;
    };
    for (Case c : {Case{"_C_105999", 105}, Case{"_C_abc", 0}, Case{"_C_1", 1}, Case{"_C", 0}, Case{"_", 0}}) {
        world().calls.clear();
        // Bytes behind the name's end do not count.
        put_cstr(kName, std::string(c.name));
        // For "_C" this puts "999" exactly at offset 3, where the digits would start. Code that
        // skipped the name's end would find 999 instead of 0.
        put_cstr(kName + std::string(c.name).size() + 1, "999");
        EXPECT_EQ(call_cdecl(kTitleText, {kName, kOut}), 1u) << c.name;
        EXPECT_EQ(calls_to(mission_at::kStrtabCheck).at(0).args[0], c.number) << c.name;
    }
}

TEST_F(MissionHeader, TitleWithoutAStringOrTableKeepsThePlainCopy) {
    put32(kCurrentTable, 3);
    put_cstr(kName, "_C_105");
    // A number without a string is no failure: the answer stays 1, out keeps the name, and table 3
    // is selected again.
    world().results[mission_at::kStrtabCheck] = 0;
    EXPECT_EQ(call_cdecl(kTitleText, {kName, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), "_C_105");
    EXPECT_EQ(calls_to(mission_at::kStrtabSelect).back().args[0], 3u);
    world().calls.clear();
    // If table 4 cannot be selected the answer is 0, yet out already holds the name. Nothing was
    // switched, so there is no second select.
    world().results[mission_at::kStrtabSelect] = 0;
    EXPECT_EQ(call_cdecl(kTitleText, {kName, kOut}), 0u);
    EXPECT_EQ(get_cstr(kOut), "_C_105");
    EXPECT_EQ(count(mission_at::kStrtabSelect), 1u);
}

TEST_F(MissionHeader, TextsAreCutToANameFieldWithItsEnd) {
    std::string long_name = "_C_105" + std::string(400, 'x');
    put_cstr(kName, long_name);
    // The 0xee fill shows where writing stops: 260 characters, the end at offset 260, and offset
    // 261 untouched.
    for (uint32_t i = 0; i < 600; ++i) write8(ctx, kOut + i, 0xee);
    EXPECT_EQ(call_cdecl(kTitleText, {kName, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut).size(), 260u);
    EXPECT_EQ(read8(ctx, kOut + 261), 0xee);
    EXPECT_EQ(call_cdecl(kTextKey, {kName, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), long_name.substr(0, 260));
}

TEST_F(MissionHeader, TextKeyAndBody) {
    // A leading # marks a key of six characters, offsets 1 to 6, so the body starts at offset 7
    // with "xyz". Without the #, the whole text is the key and the body is the text's own address.
    put_cstr(kName, "#_C_105xyz");
    EXPECT_EQ(call_cdecl(kTextKey, {kName, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), "_C_105");
    EXPECT_EQ(call_cdecl(kTextBody, {kName}), kName + 7);
    put_cstr(kName, "plain");
    EXPECT_EQ(call_cdecl(kTextKey, {kName, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), "plain");
    EXPECT_EQ(call_cdecl(kTextBody, {kName}), kName);
    // Source and target overlap here, shifted by one byte, so the copy has to run from the front.
    put_cstr(kOut, "#_C_105xyz");  // in place
    EXPECT_EQ(call_cdecl(kTextKey, {kOut, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), "_C_105");
    // A key shorter than six characters ends with its text.
    put_cstr(kName, "#ab");
    EXPECT_EQ(call_cdecl(kTextKey, {kName, kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), "ab");
}

TEST_F(MissionHeader, MapRefreshUsesTheCurrentSide) {
    write8(ctx, 0x509e32, 3);
    EXPECT_EQ(call_cdecl(kMapRefresh, {}), 1u);
    EXPECT_EQ(order_of({mission_at::kScanUpdate, mission_at::kRefreshIfOption}),
              (std::vector<uint32_t>{mission_at::kScanUpdate, mission_at::kRefreshIfOption}));
    // Both calls receive the side byte at 0x509e32, and the scan runs before the refresh.
    EXPECT_EQ(calls_to(mission_at::kScanUpdate)[0].args[0], 3u);
    EXPECT_EQ(calls_to(mission_at::kRefreshIfOption)[0].args[0], 3u);
}

}  // namespace
}  // namespace recomp::test
