// The entity template: its address, the application of a type and the reset.
#include <gtest/gtest.h>

#include "support/game_fixture_dialogs.h"

namespace recomp::test {
namespace {

constexpr uint32_t kTemplate = 0x5142c8, kTypes = 0x51c020;
constexpr uint32_t kAddress = 0x469c00, kSetType = 0x469700, kReset = 0x4697b0;

// The doubles compute their answers from the template record at the moment of the call, so the
// final bytes show which fields were already written by then. With side 2, strength becomes 2 + 10
// = 12 and points 12 + 1 = 13; computing points first would give another number.
class EntityTemplate : public DialogsTest {
protected:
    EntityTemplate() {
        // The statistics answer from the record as the steps before them left it: strength is side + 10.
        double_at(0x475240, "entity_max_strength", 1);
        fake_dialog().effects[0x475240] = [](CpuContext& c) { return read8(c, kTemplate + 69) + 10u; };
        double_at(0x475160, "entity_max_points", 1);
        fake_dialog().effects[0x475160] = [](CpuContext& c) { return read8(c, kTemplate + 22) + 1u; };
        double_at(0x475120, "entity_max_byte25", 1);
        fake_dialog().effects[0x475120] = [](CpuContext&) { return 0x125u; };  // only AL counts
        double_at(0x475490, "entity_stat54", 1);
        fake_dialog().effects[0x475490] = [](CpuContext&) { return 54u; };
        double_at(0x4754f0, "entity_stat55", 1);
        fake_dialog().effects[0x4754f0] = [](CpuContext&) { return 55u; };
        put_type(0, 2, 7, "Walker");
        put_type(5, 255, 9, "A name far longer than twenty");
    }
    // Types lie 126 bytes apart, with the side at 0, the byte for offset 63 of the template at 6
    // and the name at 8. Type 5 therefore starts at 0x51c020 + 630 = 0x51c296.
    void put_type(uint32_t t, uint8_t side, uint8_t def67, const char* name) {
        write8(ctx, kTypes + 126 * t, side);
        write8(ctx, kTypes + 126 * t + 6, def67);
        put_text(kTypes + 126 * t + 8, name);
    }
    uint8_t at(uint32_t offset) { return read8(ctx, kTemplate + offset); }
};

TEST_F(EntityTemplate, AddressIsTheFixedRecord) { EXPECT_EQ(call_cdecl(kAddress, {}), kTemplate); }

TEST_F(EntityTemplate, ATypeGivesSideDef67NameAndComputedValuesInOrder) {
    put_text(kTemplate, "typed before");
    // Differs from the applied type number 0, so a write of that number to byte 76 would show.
    write8(ctx, kTemplate + 76, 33);
    EXPECT_EQ(call_cdecl(kSetType, {0}), 1u);
    EXPECT_EQ(text_at(kTemplate), "Walker");
    EXPECT_EQ(at(69), 2);
    EXPECT_EQ(at(63), 7);
    EXPECT_EQ(at(22), 12);  // side + 10
    EXPECT_EQ(at(21), 13);  // strength + 1: written before points is computed
    EXPECT_EQ(at(25), 0x25);
    EXPECT_EQ(at(54), 54);
    EXPECT_EQ(at(55), 55);
    EXPECT_EQ(at(76), 33);  // the type byte is the caller's
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"entity_max_strength 5142c8", "entity_max_points 5142c8",
                                                      "entity_max_byte25 5142c8", "entity_stat54 5142c8",
                                                      "entity_stat55 5142c8"}));
}

TEST_F(EntityTemplate, ALongTypeNameStaysInsideTheNameField) {
    write8(ctx, kTemplate + 21, 0xAB);
    call_cdecl(kSetType, {5});
    // Twenty characters and the terminator fill bytes 0 to 20; byte 21 already belongs to the
    // points.
    EXPECT_EQ(text_at(kTemplate), "A name far longer th");
    EXPECT_EQ(at(69), 255);
    // The strength 255 + 10 = 265 is stored as 9, and the points double adds 1 to that stored
    // byte.
    EXPECT_EQ(at(21), 10);  // (255 + 10) + 1 in a byte, computed after strength
}

TEST_F(EntityTemplate, ResetClearsTheEditedFieldsAndTakesTypeZero) {
    // A fill that is neither zero nor a type value separates cleared bytes from untouched ones.
    for (uint32_t i = 0; i < 91; ++i) write8(ctx, kTemplate + i, 0x5A);
    call_cdecl(kReset, {});
    EXPECT_EQ(text_at(kTemplate), "Walker");
    EXPECT_EQ(at(69), 2);
    EXPECT_EQ(at(63), 7);
    // Bytes 21, 22, 25, 54 and 55 are missing from this list because applying type 0 computes them
    // again.
    for (uint32_t offset : {23u, 24u, 26u, 27u, 28u, 29u, 30u, 31u, 56u, 61u, 62u, 66u, 67u, 68u, 70u, 76u, 77u})
        EXPECT_EQ(at(offset), 0) << offset;
    for (uint32_t flag = 33; flag <= 53; ++flag) EXPECT_EQ(at(flag), 0) << flag;
    for (uint32_t kept : {32u, 57u, 71u, 72u, 73u, 74u, 75u, 78u, 85u, 90u}) EXPECT_EQ(at(kept), 0x5A) << kept;
}

}  // namespace
}  // namespace recomp::test
