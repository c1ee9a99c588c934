// The MatrixParameter descriptor's deleting destructor: it withdraws from the registry while one exists, before
// its name goes.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

// Runs the deleting destructor at 0x4909b0 with the registry word null, then with it pointing at a
// made-up registry. The registry's double and the fixture's doubles append to one log, so
// comparing the whole log checks the order of the calls as well as their arguments.
constexpr uint32_t kRegistryWord = 0x4f68f0;

void unregister_double(CpuContext& ctx) {
    // The double opens no frame of its own, so ebp is still the destructor's and the word at ebp -
    // 4 is its unwind state at the call.
    parts_log().calls.push_back({"unregister", arg(ctx, 0), read32(ctx, ctx.ebp - 4)});
    return_stdcall_void(ctx, 1);
}

class ClassDescriptor : public PartsTest {
protected:
    uint32_t make_registry() {
        uint32_t registry = guest_alloc(ctx, 4), vtable = guest_alloc(ctx, 0x20);
        register_function(0x7E610000, unregister_double);
        // The destructor has to call through offset 0x18, the seventh slot; the other slots get no
        // routine.
        write32(ctx, vtable + 0x18, 0x7E610000);
        write32(ctx, registry, vtable);
        return registry;
    }
};

TEST_F(ClassDescriptor, WithoutARegistryTheDescriptorIsDestroyedWithoutCallingOne) {
    put32(kRegistryWord, 0);
    uint32_t descriptor = block(0x10);
    EXPECT_EQ(call_thiscall(0x4909b0, descriptor, {0}), descriptor);
    std::vector<PartCall> expected = {{"string_destruct", descriptor + 8, 0}};
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(read32(ctx, descriptor), 0x4b196cu);  // NodeClassInfo's vtable, left by its body
    expect_frames_unlinked();
}

TEST_F(ClassDescriptor, TheRegistryIsToldBeforeTheNameGoesAndBitZeroFrees) {
    put32(kRegistryWord, make_registry());
    for (uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        // The log gathers calls until it is replaced, so each round starts with an empty one.
        log() = PartsLog{};
        uint32_t descriptor = block(0x10);
        EXPECT_EQ(call_thiscall(0x4909b0, descriptor, {flags}), descriptor);
        std::vector<PartCall> expected = {{"unregister", descriptor, 1}, {"string_destruct", descriptor + 8, 0}};
        if (flags & 1) expected.push_back({"delete", descriptor, 0xFFFFFFFFu});
        EXPECT_EQ(calls(), expected);
    }
}

}  // namespace
}  // namespace recomp::test
