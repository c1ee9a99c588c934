// The 17 factories of the plain persistent classes, each against its own size, constructor and base layout.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

// Runs each row's factory against a constructor and a read routine of the test, registered at the
// addresses the factory reaches, so the block size, the constructed object, the part that is read
// and any deletion can be observed. The calls leave their traces in globals and in
// framework_log(), which must be emptied before a run for its counts to hold. `virtual_base`
// chooses the constructor and where the ObjectBase part lies: at block + 8 or at the block itself.
// A read that answers 0 must make the factory delete that part and answer 0.
struct FactoryRow {
    uint32_t factory, size, constructor;
    bool virtual_base;
};
constexpr FactoryRow kRows[] = {
    {0x487d40, 0x18, 0x48453d, false}, {0x487e30, 0x6c, 0x484033, false}, {0x487f20, 0x68, 0x4a1c92, true},
    {0x488060, 0x40, 0x4a6fd8, true},  {0x4881a0, 0x4c, 0x4a76bf, true},  {0x4882e0, 0x84, 0x4a7e0a, true},
    {0x488420, 0x0c, 0x4a86c7, false}, {0x488510, 0x84, 0x4a8cb6, true},  {0x488650, 0x14, 0x4a9595, false},
    {0x488740, 0x84, 0x4a9bb9, true},  {0x488880, 0x18, 0x4aa4a2, false}, {0x488a70, 0x84, 0x4aab1e, true},
    {0x488cb0, 0x14, 0x4ab40d, false}, {0x488ea0, 0x84, 0x4abaee, true},  {0x4890e0, 0x2c, 0x4ac449, false},
    {0x4892d0, 0x84, 0x4acbb3, true},  {0x489530, 0x38, 0x4ad675, false},
};

constexpr uint32_t kObjectVtable = 0x7E101000, kPartVtable = 0x7E101010;
// Registered guest functions are plain functions without access to the test object, so the answer
// to give and the calls seen are kept in globals.
uint32_t g_read_answer = 1;
std::vector<uint32_t> g_constructed, g_read;

// Constructors of the test: the object's own vtable at +0; with a virtual base, the vbtable at +4 names the
// ObjectBase part at +8 (entry 1 = 4) and the constructor takes its one argument, which must be 1.
void plain_construct(CpuContext& ctx) {
    g_constructed.push_back(ctx.ecx);
    write32(ctx, ctx.ecx, kObjectVtable);
    return_stdcall(ctx, 0, ctx.ecx);
}
void virtual_construct(CpuContext& ctx) {
    uint32_t self = ctx.ecx;
    // A wrong argument is recorded as object 0, which the test's check of the block against 0 then
    // catches.
    g_constructed.push_back(arg(ctx, 0) == 1 ? self : 0);
    uint32_t vbtable = guest_alloc(ctx, 8);
    write32(ctx, vbtable, 0);
    // The offset counts from the vbtable pointer at +4, not from the object's start: 4 + 4 = 8.
    write32(ctx, vbtable + 4, 4);
    // This vtable address gets no slots in the test, so a factory that read or deleted through the
    // object's start instead of its part would not reach the recording routines.
    write32(ctx, self, 0x7E101020);
    write32(ctx, self + 4, vbtable);
    write32(ctx, self + 8, kPartVtable);
    return_stdcall(ctx, 1, self);
}
void object_read(CpuContext& ctx) {
    g_read.push_back(ctx.ecx);
    return_stdcall(ctx, 1, g_read_answer);
}

using Factories = FrameworkTest;

TEST_F(Factories, EachCreatesReadsAndAnswersItsObjectBasePart) {
    register_function(0x7E101100, object_read);
    // Slot 0 records a deletion and slot 2 is the read; both vtables have the same slots, as the
    // part is the object itself without a virtual base.
    put_words(kObjectVtable, {0x7E100030, 0, 0x7E101100});
    put_words(kPartVtable, {0x7E100030, 0, 0x7E101100});
    for (const FactoryRow& row : kRows) {
        register_function(row.constructor, row.virtual_base ? virtual_construct : plain_construct);
        for (uint32_t answer : {1u, 0u}) {
            g_read_answer = answer;
            g_constructed.clear();
            g_read.clear();
            deleted_objects().clear();
            framework_log().allocated.clear();
            // The factory is called with 0 as its object, so it has to work without a descriptor.
            uint32_t r = call_thiscall(row.factory, 0, {stream});
            ASSERT_EQ(framework_log().allocated, (std::vector<uint32_t>{row.size})) << std::hex << row.factory;
            ASSERT_EQ(g_constructed.size(), 1u);
            uint32_t block = g_constructed[0];
            ASSERT_NE(block, 0u) << std::hex << row.factory;
            uint32_t part = row.virtual_base ? block + 8 : block;
            EXPECT_EQ(g_read, (std::vector<uint32_t>{part})) << std::hex << row.factory;
            if (answer) {
                EXPECT_EQ(r, part) << std::hex << row.factory;
                EXPECT_TRUE(deleted_objects().empty());
            } else {
                EXPECT_EQ(r, 0u) << std::hex << row.factory;
                // The deletion is given the part, not the block: with a virtual base that is block
                // + 8.
                EXPECT_EQ(deleted_objects(), (std::vector<uint32_t>{part})) << std::hex << row.factory;
            }
        }
        // Without memory nothing is constructed or read.
        framework_log().refuse_size = row.size;
        // The list still holds the object of the last run; without emptying it the check below
        // would fail for a factory that behaves.
        g_constructed.clear();
        EXPECT_EQ(call_thiscall(row.factory, 0, {stream}), 0u);
        EXPECT_TRUE(g_constructed.empty());
        // Back to a size that no row asks for, so the next row's allocation succeeds.
        framework_log().refuse_size = 0xFFFFFFFFu;
    }
}

}  // namespace
}  // namespace recomp::test
