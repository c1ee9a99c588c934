// The framework's start: the registry, the 31 descriptors under their guard bits, their terminators at exit,
// and the shutdown; with the descriptor bases.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

// kClassList is the address of a list object, while kRegistry is the address of a pointer that
// stays null until the start has allocated the registry.
constexpr uint32_t kObjfwInit = 0x485900, kObjfwShutdown = 0x487b13, kClassList = 0x524310,
                   kRegistry = 0x4f68f0;
constexpr uint32_t kPlainDescriptors[] = {0x524210, 0x524258, 0x5240f8, 0x524220, 0x524118, 0x524190,
                                          0x524148, 0x524180, 0x5241d0, 0x5241c0, 0x5240e8, 0x5241e0,
                                          0x524230, 0x5241f0, 0x524088, 0x5241b0, 0x524200};
constexpr uint32_t kNodeDescriptors[] = {0x524158, 0x5241a0, 0x5240c0, 0x524278, 0x524268, 0x524170, 0x524298,
                                         0x524138, 0x524098, 0x5240d0, 0x524240, 0x524128, 0x524288, 0x524108};
// Parallel to kNodeDescriptors: entry i is the word at offset 4 of descriptor i, so 0x524158 holds
// 2 and 0x524278 holds 0. Reordering one table means reordering the other.
constexpr uint32_t kNodeKinds[] = {2, 2, 1, 0, 5, 3, 3, 3, 3, 3, 3, 3, 3, 3};
// In the order in which the start registers them, one for each of the 17 plain and 14 node
// descriptors.
constexpr uint32_t kTerminators[] = {0x487a82, 0x4879f1, 0x487960, 0x4878cf, 0x48783e, 0x4877ad, 0x48771c,
                                     0x48768b, 0x4875fa, 0x487569, 0x4874d8, 0x487447, 0x4873b6, 0x487325,
                                     0x487294, 0x487203, 0x487172, 0x4870cc, 0x487026, 0x486f80, 0x486eda,
                                     0x486e34, 0x486d8e, 0x486ce8, 0x486c42, 0x486b9c, 0x486af6, 0x486a50,
                                     0x4869aa, 0x486904, 0x48685e};

class FrameworkStart : public FrameworkTest {
protected:
    // Keeps the logged order. The kinds used here are 'r' for a registration, 'u' for its removal
    // and 'd' for the registry's deletion.
    std::vector<std::pair<char, uint32_t>> calls_of(char kind) {
        std::vector<std::pair<char, uint32_t>> out;
        for (auto c : framework_log().registry_calls)
            if (c.first == kind) out.push_back(c);
        return out;
    }
    // The C runtime's exit processing: the registered routines, last first.
    void run_exit_list() {
        // Works on a copy, so the walk does not depend on the log staying unchanged while the
        // guest routines run.
        std::vector<uint32_t> routines = framework_log().exit_routines;
        for (auto it = routines.rbegin(); it != routines.rend(); ++it) call_cdecl(*it, {});
    }
};

TEST_F(FrameworkStart, BuildsEveryDescriptorInOrderUnderItsGuardBit) {
    EXPECT_EQ(call_cdecl(kObjfwInit, {}), 1u);
    EXPECT_NE(read32(ctx, kRegistry), 0u);
    EXPECT_EQ(payloads(kClassList), std::vector<uint32_t>(std::begin(kPlainDescriptors), std::end(kPlainDescriptors)));
    // One guard bit per descriptor: three full bytes make 24 bits, and 0x7F adds the last 7 of the
    // 31, leaving the top bit clear.
    EXPECT_EQ(get_bytes(0x524124, 1)[0], 0xFF);
    EXPECT_EQ(get_bytes(0x524168, 1)[0], 0xFF);
    EXPECT_EQ(get_bytes(0x52419c, 1)[0], 0xFF);
    EXPECT_EQ(get_bytes(0x524250, 1)[0], 0x7F);
    std::vector<std::pair<char, uint32_t>> registered;
    for (uint32_t d : kNodeDescriptors) registered.push_back({'r', d});
    EXPECT_EQ(calls_of('r'), registered);
    for (size_t i = 0; i < std::size(kNodeDescriptors); ++i)
        EXPECT_EQ(read32(ctx, kNodeDescriptors[i] + 4), kNodeKinds[i]) << i;
    EXPECT_EQ(framework_log().exit_routines, std::vector<uint32_t>(std::begin(kTerminators), std::end(kTerminators)));
    // The exception chain is back at its end marker, so each frame the start pushed has been
    // popped again.
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

TEST_F(FrameworkStart, DescriptorsAreNamedByTheirRunTimeTypes) {
    call_cdecl(kObjfwInit, {});
    struct Case {
        uint32_t descriptor, vtable;
        std::string name;
    };
    const Case cases[] = {
        {0x524210, 0x4b18ac, "Hierarchy"}, {0x524258, 0x4b188c, "HierarchyNode"},
        {0x5240e8, 0x4b189c, "RotKey"},    {0x5241e0, 0x4b1b7c, "ScaleTr"},
        {0x524200, 0x4b1b2c, "SplRotKey"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read32(ctx, c.descriptor), c.vtable) << c.name;
        EXPECT_EQ(string_text(c.descriptor + 4), c.name);
        // The lookup by name must give the very descriptor whose name was read, which shows that
        // it is in the class list under that name.
        EXPECT_EQ(call_cdecl(0x4af63a, {make_string(c.name)}), c.descriptor) << c.name;
    }
    EXPECT_EQ(read32(ctx, 0x524158), 0x4b1b0cu);
    // A node descriptor keeps its kind at offset 4, which moves the name string to offset 8; in
    // the plain ones it is at offset 4.
    EXPECT_EQ(string_text(0x524158 + 8), "SceneNode");
}

TEST_F(FrameworkStart, ASecondStartBuildsNothingAgain) {
    call_cdecl(kObjfwInit, {});
    size_t exits = framework_log().exit_routines.size(), calls = framework_log().registry_calls.size();
    // The name string is at descriptor + 4 and its text pointer 4 bytes further on. An unchanged
    // pointer after the second start shows that the name was not constructed anew.
    uint32_t name_text = read32(ctx, 0x524210 + 8);
    EXPECT_EQ(call_cdecl(kObjfwInit, {}), 1u);
    EXPECT_EQ(framework_log().exit_routines.size(), exits);
    EXPECT_EQ(framework_log().registry_calls.size(), calls);
    EXPECT_EQ(read32(ctx, 0x524210 + 8), name_text);
    EXPECT_EQ(payloads(kClassList).size(), 17u);
}

TEST_F(FrameworkStart, ExitProcessingDestroysRows31To1AndEmptiesTheClassList) {
    call_cdecl(kObjfwInit, {});
    framework_log().registry_calls.clear();
    run_exit_list();
    EXPECT_TRUE(payloads(kClassList).empty());
    std::vector<std::pair<char, uint32_t>> unregistered;
    for (auto it = std::rbegin(kNodeDescriptors); it != std::rend(kNodeDescriptors); ++it)
        unregistered.push_back({'u', *it});
    EXPECT_EQ(calls_of('u'), unregistered);
    // A destructor chain ends by storing the base's vtable, so these words show that the
    // destruction ran down to the descriptor base.
    for (uint32_t d : kPlainDescriptors) EXPECT_EQ(read32(ctx, d), 0x4b191cu) << std::hex << d;
    for (uint32_t d : kNodeDescriptors) EXPECT_EQ(read32(ctx, d), 0x4b196cu) << std::hex << d;
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

TEST_F(FrameworkStart, ShutdownDeletesTheRegistryOnceAndTheTerminatorsThenLeaveItAlone) {
    call_cdecl(kObjfwInit, {});
    uint32_t registry = read32(ctx, kRegistry);
    framework_log().registry_calls.clear();
    call_cdecl(kObjfwShutdown, {});
    EXPECT_EQ(read32(ctx, kRegistry), 0u);
    call_cdecl(kObjfwShutdown, {});
    // Two shutdowns leave a single 'd' entry, because the first one clears the registry pointer
    // and the second finds it null.
    EXPECT_EQ(framework_log().registry_calls, (std::vector<std::pair<char, uint32_t>>{{'d', registry}}));
    run_exit_list();
    // The node terminators add no 'u' entry once the pointer is null. The class list does not hang
    // on the registry and is still emptied.
    EXPECT_EQ(framework_log().registry_calls.size(), 1u);
    EXPECT_TRUE(payloads(kClassList).empty());
}

TEST_F(FrameworkStart, WithoutRoomForTheRegistryTheNodeDescriptorsGoUnregistered) {
    // Makes the allocation of the registry's 0x24 bytes fail while other sizes still succeed.
    framework_log().refuse_size = 0x24;
    EXPECT_EQ(call_cdecl(kObjfwInit, {}), 1u);
    EXPECT_EQ(read32(ctx, kRegistry), 0u);
    EXPECT_TRUE(framework_log().registry_calls.empty());
    // The descriptors are still constructed with kind and name; what is left out is their
    // registration.
    EXPECT_EQ(read32(ctx, 0x524158 + 4), 2u);
    EXPECT_EQ(string_text(0x524158 + 8), "SceneNode");
    EXPECT_EQ(payloads(kClassList).size(), 17u);
}

TEST_F(FrameworkStart, TheTwoStaticFuncletsDestroyTheClassInfoCStatic) {
    uint32_t text = guest_alloc(ctx, 4);
    put_cstr(text, "c");
    // The static's name member needs a real string before the funclets run, since they are called
    // directly here and not by an unwind.
    call_thiscall(0x11001118, 0x5240b4, {text, 1});
    put32(0x5240a8, 0x12345678);
    call_cdecl(0x487be7, {});
    call_cdecl(0x487bf4, {});
    EXPECT_EQ(read32(ctx, 0x5240a8), 0x4b1b8cu);
}

TEST_F(FrameworkStart, TheDescriptorBasesStoreTheirVtablesAndFreeOnlyWhenAsked) {
    struct Case {
        uint32_t destruct, del, vtable;
    };
    const Case cases[] = {{0x487c20, 0x487c40, 0x4b191c}, {0x487c80, 0x487ca0, 0x4b196c}, {0x487ce0, 0x487d00, 0x4b1b8c}};
    for (const Case& c : cases) {
        uint32_t d = guest_alloc(ctx, 16);
        EXPECT_EQ(call_thiscall(c.destruct, d, {}), d);
        EXPECT_EQ(read32(ctx, d), c.vtable);
        // Wipes the vtable left by the plain destructor, so the next check proves that the
        // deleting one stores it too.
        put32(d, 0);
        framework_log().freed.clear();
        EXPECT_EQ(call_thiscall(c.del, d, {0}), d);
        EXPECT_EQ(read32(ctx, d), c.vtable);
        EXPECT_TRUE(framework_log().freed.empty());
        EXPECT_EQ(call_thiscall(c.del, d, {1}), d);
        EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{d}));
    }
    uint32_t d = guest_alloc(ctx, 12);
    // The accessor returns the address of the name member, not its text. The fixture puts this
    // same routine in slot 1 of its own descriptor vtables.
    EXPECT_EQ(call_thiscall(0x489510, d, {}), d + 4);
}

}  // namespace
}  // namespace recomp::test
