// The displacement-word entries and deleting destructors, the complete-object destructors and a sample of the
// unwind entries: each corrects `this` by the word before the virtual base and runs its steps on that object.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

using Seen = std::vector<std::pair<uint32_t, uint32_t>>;  // (routine, ecx)
Seen g_seen;

template <uint32_t Routine>
void record_one(CpuContext& ctx) {
    g_seen.emplace_back(Routine, ctx.ecx);
    return_stdcall(ctx, 1, ctx.ecx);
}
template <uint32_t Routine>
void record_none(CpuContext& ctx) {
    g_seen.emplace_back(Routine, ctx.ecx);
    return_stdcall_void(ctx, 0);
}

constexpr uint32_t kStringDestruct = 0x52571c;

class Entries : public AnimTest {
protected:
    Entries() { g_seen.clear(); }
    // A block with the ObjectBase (or other virtual base) at `position`, entered with a displacement word d:
    // answers the `this` to pass (position + d, whose preceding word is d).
    uint32_t displaced(uint32_t object, uint32_t position, uint32_t d) {
        put32(object + position + d - 4, d);
        return object + position + d;
    }
};

TEST_F(Entries, ForwardingEntriesRunTheirTargetOnTheCorrectedThis) {
    const std::pair<uint32_t, uint32_t> entries[] = {
        {0x4a5880, 0x49a9c4}, {0x4a5890, 0x49ac2e}, {0x4a59a0, 0x49b4e7}, {0x4a59b0, 0x49b7f9},
        {0x4a5a30, 0x49cba6}, {0x4a5a40, 0x49ce47}, {0x4a5ac0, 0x4a021f}, {0x4a5ad0, 0x4a0482},
        {0x4a5b50, 0x4a26d5}, {0x4a5b60, 0x4a2f17}, {0x4a5480, 0x49e4e3},
    };
    for (auto [entry, target] : entries) {
        register_function(target, record_one<0>);
        for (uint32_t d : {0u, 0x10u}) {
            g_seen.clear();
            uint32_t object = guest_alloc(ctx, 0x100);
            uint32_t self = displaced(object, 0x60, d);
            EXPECT_EQ(call_thiscall(entry, self, {0x1234}), object + 0x60) << std::hex << entry;
            EXPECT_EQ(g_seen, (Seen{{0, object + 0x60}})) << std::hex << entry;
        }
    }
}

TEST_F(Entries, TheTransformEntryCopiesTheMatrixOut) {
    uint32_t object = guest_alloc(ctx, 0x100), out = guest_alloc(ctx, 64);
    uint32_t self = displaced(object, 0x80, 8);
    for (uint32_t i = 0; i < 16; ++i) put32(object + 0x20 + 4 * i, 100 + i);
    EXPECT_EQ(call_thiscall(0x4a5470, self, {out}), out);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read32(ctx, out + 4 * i), 100 + i);
}

struct DeleteCase {
    const char* name;
    uint32_t entry, position, base_vtable;
    std::vector<std::pair<uint32_t, int32_t>> steps;  // (routine, offset from the corrected this)
};

TEST_F(Entries, DeletingDestructorsDestroyInOrderAndFreeOnlyWithBitZero) {
    const DeleteCase cases[] = {
        {"node", 0x4a5490, 0x28, 0x4b1d54, {{0x490d80, -0x14}, {kStringDestruct, -0x24}}},
        {"named", 0x4a5780, 0x34, 0x4b181c,
         {{0x4098b0, -0x14}, {kStringDestruct, -0x20}, {kStringDestruct, -0x28}, {0x492f30, -0x28}}},
        {"controller", 0x4a58a0, 0x58, 0x4b181c,
         {{0x4a4030, -0x14}, {kStringDestruct, -0x1c}, {kStringDestruct, -0x24}, {0x4a39b0, -0x24}}},
        {"folder", 0x4a59c0, 0x54, 0x4b181c, {{0x49caae, 0}}},
        {"group", 0x4a5a50, 0x48, 0x4b181c, {{0x4a0127, 0}}},
        {"track base", 0x4a5ae0, 0x78, 0x4b181c, {{0x4a25b0, 0}}},
        {"clip", 0x4a5b70, 0x64, 0x4b181c, {{0x4a4280, -0x14}, {0x49caae, -0x10}}},
        {"F4", 0x4ae260, 0x3c, 0x4b181c, {{kStringDestruct, -0x0c}, {0x4a39b0, -0x08}}},
        {"F5", 0x4ae350, 0x48, 0x4b181c, {{0x4a0127, 0}}},
        {"scalar track", 0x4ae420, 0x80, 0x4b181c, {{0x4a8051, 0}}},
        {"spline rotation track", 0x4ae6f0, 0x80, 0x4b181c, {{0x4acdfa, 0}}},
    };
    register_function(0x490d80, record_none<0x490d80>);
    register_function(0x4098b0, record_none<0x4098b0>);
    register_function(0x492f30, record_none<0x492f30>);
    register_function(0x4a4030, record_none<0x4a4030>);
    register_function(0x4a39b0, record_none<0x4a39b0>);
    register_function(0x49caae, record_none<0x49caae>);
    register_function(0x4a0127, record_none<0x4a0127>);
    register_function(0x4a25b0, record_none<0x4a25b0>);
    register_function(0x4a4280, record_none<0x4a4280>);
    register_function(0x4a8051, record_none<0x4a8051>);
    register_function(0x4acdfa, record_none<0x4acdfa>);
    bind_import(kStringDestruct, record_none<kStringDestruct>);
    for (const DeleteCase& c : cases) {
        for (uint32_t flags : {0u, 1u}) {
            g_seen.clear();
            framework_log().freed.clear();
            uint32_t object = guest_alloc(ctx, 0x100);
            uint32_t self = displaced(object, c.position, 0x0c);
            EXPECT_EQ(call_thiscall(c.entry, self, {flags}), object) << c.name;
            Seen expected;
            for (auto [routine, offset] : c.steps) expected.emplace_back(routine, object + c.position + offset);
            EXPECT_EQ(g_seen, expected) << c.name;
            EXPECT_EQ(read32(ctx, object + c.position), c.base_vtable) << c.name;
            EXPECT_EQ(freed(), flags ? std::vector<uint32_t>{object} : std::vector<uint32_t>{}) << c.name;
        }
    }
}

TEST_F(Entries, CompleteObjectDestructorsDestroyTheirPartAndPutTheBaseVtable) {
    register_function(0x4a4030, record_none<0x4a4030>);
    register_function(0x4a39b0, record_none<0x4a39b0>);
    register_function(0x4a0127, record_none<0x4a0127>);
    register_function(0x4a25b0, record_none<0x4a25b0>);
    bind_import(kStringDestruct, record_none<kStringDestruct>);
    struct Case {
        uint32_t routine, base;
        Seen steps;
    };
    uint32_t o = guest_alloc(ctx, 0x100);
    const Case cases[] = {
        {0x4ad9f0, 0x58,
         {{0x4a4030, o + 0x44}, {kStringDestruct, o + 0x3c}, {kStringDestruct, o + 0x34}, {0x4a39b0, o + 0x34}}},
        {0x4ad990, 0x48, {{0x4a0127, o + 0x48}}},
        {0x4ad9c0, 0x78, {{0x4a25b0, o + 0x78}}},
    };
    for (const Case& c : cases) {
        g_seen.clear();
        call_thiscall(c.routine, o, {});
        EXPECT_EQ(g_seen, c.steps) << std::hex << c.routine;
        EXPECT_EQ(read32(ctx, o + c.base), 0x4b181cu);
    }
}

TEST_F(Entries, UnwindEntriesDestroyTheirPartOfTheFrame) {
    struct Case {
        uint32_t entry, kept_at;  // the frame word the entry reads, or 0 for a local at ebp - local
        uint32_t local;
        uint32_t routine;
        int32_t offset;  // from the kept word's value, or from ebp - local
    };
    const Case cases[] = {
        {0x4a2699, 0x18, 0, 0x4a44b0, -0x14},  // the track base's destructor: the old keys
        {0x4a26b1, 0x18, 0, 0x4a3f80, -0x20},  // ... its ControllerBase part
        {0x4a7f7d, 0x10, 0, 0x4ad9f0, 0},      // a scalar track constructor: the ControllerBase part
        {0x4acdbd, 0x10, 0, 0x4ad9c0, 0},      // a spline rotation track constructor: the AnimTrack part
        {0x4a8100, 0x10, 0, 0x4a25b0, -8},     // the scalar track destructor: the AnimTrack part
        {0x49cb82, 0x10, 0, 0x4a39b0, -0x20},  // the folder destructor: the NamedObject part
        {0x4a01ef, 0x10, 0, 0x4098b0, -0x18},  // the group destructor: the members
        {0x4a7783, 0x10, 0, 0x4ad990, 0},      // the F5 constructor: the group part
        {0x4ae3a3, 0x10, 0, 0x4a0127, 0},      // the F5 deleting destructor: the group part
        {0x4a1da4, 0x10, 0, 0x4a3da0, 0},      // the clip constructor: the Folder part
        {0x4a2441, 0, 0x38, 0x4a3ea0, 0},      // the clip read: its comparator
        {0x4a23c1, 0, 0x80, 0x4a3d40, 0},      // ... a sort iterator
    };
    for (const Case& c : cases) register_function(c.routine, record_none<0>);
    for (const Case& c : cases) {
        g_seen.clear();
        uint32_t ebp = guest_alloc(ctx, 0x200) + 0x100;
        uint32_t expected = ebp - c.local + static_cast<uint32_t>(c.offset);
        if (c.kept_at != 0) {
            put32(ebp - c.kept_at, 0x30000000u);
            expected = 0x30000000u + static_cast<uint32_t>(c.offset);
        }
        uint32_t esp = ctx.esp;
        ctx.ebp = ebp;
        call(ctx, c.entry, 0x7E0FFFF0);
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(g_seen, (Seen{{0, expected}})) << std::hex << c.entry;
    }
}

TEST_F(Entries, AVirtualBaseIsUndoneOnlyWhenTheConstructorBuiltIt) {
    register_function(0x485370, record_none<0x485370>);
    const std::pair<uint32_t, uint32_t> cases[] = {{0x4a801d, 0x80}, {0x49ca7d, 0x54}, {0x4a00f6, 0x48},
                                                   {0x4a1dad, 0x64}};
    for (auto [entry, base] : cases) {
        for (uint32_t built : {0u, 1u}) {
            g_seen.clear();
            uint32_t ebp = guest_alloc(ctx, 0x100) + 0x80;
            put32(ebp - 0x10, 0x30000000u);
            put32(ebp - 0x14, built);
            uint32_t esp = ctx.esp;
            ctx.ebp = ebp;
            call(ctx, entry, 0x7E0FFFF0);
            EXPECT_EQ(ctx.esp, esp);
            Seen expected;
            if (built) expected.emplace_back(0x485370, 0x30000000u + base);
            EXPECT_EQ(g_seen, expected) << std::hex << entry;
        }
    }
}

}  // namespace
}  // namespace recomp::test
