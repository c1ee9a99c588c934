// FloatParameter's create operation.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

// Runs the create operation at 0x48e010 with its base constructor doubled, and checks the
// allocation, the words stored in the new object and the pointer answered. The double notes its
// arguments and two words of the caller's frame, the unwind state and the flags, as they stand at
// the call. The later tests run the create operation's unwind actions one at a time, on frames
// whose words the test fills in.
struct BaseSeen {
    uint32_t self, most_derived, state, flags;
};
// Routine doubles are plain functions that get only the context, so what they see goes into a
// global. It outlives each test, which is why the fixture clears it.
std::vector<BaseSeen> g_seen;
void parameter_base_construct_double(CpuContext& ctx) {
    // No frame is opened here, so ebp is still the create operation's: its state is at ebp - 4 and
    // its flags at ebp - 0x20.
    g_seen.push_back({ctx.ecx, arg(ctx, 0), read32(ctx, ctx.ebp - 4), read32(ctx, ctx.ebp - 0x20)});
    return_stdcall(ctx, 1, ctx.ecx);
}

class FloatParameterCreate : public PartsTest {
protected:
    FloatParameterCreate() {
        g_seen.clear();
        register_function(0x493510, parameter_base_construct_double);
        // Virtual base tables, whose addresses the create operation stores at +4, +0x58 and +0x60.
        // Each distance counts from the place of the table's pointer: 4 + 0x48 = 0x4c, and 0x58 -
        // 0xc = 0x4c.
        put_words(0x4b29d0, {0xFFFFFFFCu, 0x48, 0x50, 0x58});  // from +4: +0x4c, +0x54, +0x5c
        put_words(0x4b29b8, {0xFFFFFFFCu, 0xFFFFFFF4u});       // from +0x58: +0x4c
        put_words(0x4b29a8, {0xFFFFFFFCu, 0xFFFFFFECu, 0xFFFFFFF4u});  // from +0x60: +0x4c, +0x54
    }
};

TEST_F(FloatParameterCreate, WithoutMemoryItAnswersZeroAndBuildsNothing) {
    log().refuse_new = true;
    // The null has to be tested before the conversion to the interface, or the answer would be 0 +
    // 0x54 instead of 0.
    EXPECT_EQ(call_thiscall(0x48e010, 0x7E700000, {}), 0u);
    EXPECT_EQ(calls(), (std::vector<PartCall>{{"new", 0x64, 0xFFFFFFFFu}}));
    EXPECT_TRUE(g_seen.empty());
    expect_frames_unlinked();
}

TEST_F(FloatParameterCreate, ItAnswersTheNodeInterfaceAOfTheBuiltObjectAndLeavesTheValue) {
    uint32_t result = call_thiscall(0x48e010, 0x7E700000, {});
    ASSERT_EQ(log().new_blocks.size(), 1u);
    uint32_t p = log().new_blocks[0];
    EXPECT_EQ(result, p + 0x54);

    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].self, p);
    // Zero tells the base constructor that it isn't building the complete object, so it must leave
    // the virtual bases to the create operation.
    EXPECT_EQ(g_seen[0].most_derived, 0u);
    EXPECT_EQ(g_seen[0].state, 7u);
    // 7 is 1 + 2 + 4: the bits that actions 0x48e4d8, 0x48e4c2 and 0x48e4ac test are set before
    // the base constructor runs, so a throw from it ends those bases.
    EXPECT_EQ(g_seen[0].flags, 7u);

    std::vector<std::pair<uint32_t, uint32_t>> stores = {
        {0, 0x4b2a44},    {4, 0x4b29d0}, {8, 0x4b29c0},    {0x48, 0},        {0x4c, 0x4b2a2c},
        {0x50, 0},        {0x54, 0x4b29fc}, {0x58, 0x4b29b8}, {0x5c, 0x4b29e4}, {0x60, 0x4b29a8}};
    EXPECT_EQ(written(p, 0x64), stores);  // the value at +0x44 as the allocation left it
    expect_frames_unlinked();
}

TEST_F(FloatParameterCreate, EntriesThatNothingCallsStopAsUntranslated) {
    EXPECT_FAILURE(call_thiscall(0x48e00f, 0, {}),
                   "an instruction before float_parameter_create at 0x0048e00f isn't translated yet");
    EXPECT_FAILURE(call_thiscall(0x48e0ff, 0, {}),
                   "an instruction inside float_parameter_create at 0x0048e0ff isn't translated yet");
}

TEST_F(FloatParameterCreate, GuardedActionsEndTheirBaseOnlyWhenItsBitIsSet) {
    // `offset` is where the action stores FrameworkObject's vtable, from the object kept at ebp -
    // 0x38.
    struct Guarded {
        uint32_t action, bit, offset;
    };
    const Guarded cases[] = {
        {0x48e0fc, 0x8, 0x5c},       {0x48e1b1, 0x40, 0x70},      {0x48e21e, 0x20, 0x68 + 8},
        {0x48e234, 0x10, 0x64},      {0x48e303, 0x400, 0x58},     {0x48e3db, 0x200, 0x58 + 8},
        {0x48e3f1, 0x100, 0x50 + 8}, {0x48e407, 0x80, 0x48},      {0x48e4ac, 0x4, 0x5c + 8},
        {0x48e4c2, 0x2, 0x54 + 8},   {0x48e4d8, 0x1, 0x4c},
    };
    for (const Guarded& c : cases) {
        // No bit, the action's own bit, and the low sixteen bits without it. For bit 0x8 the last
        // is 0xFFF7, which catches an action that tests a neighbouring bit or just for nonzero
        // flags.
        for (uint32_t flags : {0u, c.bit, 0xFFFFu & ~c.bit}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.action << " flags " << flags);
            uint32_t object = block(0x80), ebp = frame();
            write32(ctx, ebp - 0x38, object);
            write32(ctx, ebp - 0x20, flags);
            run_action(c.action, ebp);
            std::vector<std::pair<uint32_t, uint32_t>> expected;
            if (flags & c.bit) expected.push_back({c.offset, kFrameworkObjectVtable});
            EXPECT_EQ(written(object, 0x80), expected);
        }
    }
}

TEST_F(FloatParameterCreate, UnguardedActionsEndTheObjectOrFreeTheAllocation) {
    register_function(0x493bf0, record_routine<0x493bf0>);
    register_function(0x492e60, record_routine<0x492e60>);
    for (auto [action, routine] : {std::pair<uint32_t, const char*>{0x48e3d2, "493bf0"}, {0x48e4a3, "492e60"}}) {
        SCOPED_TRACE(testing::Message() << std::hex << action);
        log() = PartsLog{};
        uint32_t object = block(0x64), ebp = frame();
        write32(ctx, ebp - 0x38, object);
        run_action(action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, routine);
        EXPECT_EQ(calls()[0].object, object);
    }
    log() = PartsLog{};
    uint32_t allocation = block(0x64), ebp = frame();
    // The raw allocation has its own slot, ebp - 0x18, apart from the object's at ebp - 0x38. This
    // action only gives the memory back and ends no member.
    write32(ctx, ebp - 0x18, allocation);
    run_action(0x48e537, ebp);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].what, "delete");
    EXPECT_EQ(calls()[0].object, allocation);
}

}  // namespace
}  // namespace recomp::test
