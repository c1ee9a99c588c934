// The create functions of the node classes: the object laid out with its virtual bases, the final vtables, the
// displacement words, the parts built in order, and the answer (the NodeInterface, or 0).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scene3/scene3_fixture.h"

namespace recomp::test {
namespace {

// Calls the create function of each node and parameter class and compares the finished object word
// by word. Part constructors are replaced by part_double, which logs its address and this but
// builds nothing, so the words checked come from the create function itself. A create function
// answers an interface inside the object; tests step back by that interface's offset before they
// look at the layout. The vbtables it relies on are written as guest data beforehand. The
// framework log gives the allocated size and, through refuse_size, makes an allocation fail.
std::vector<std::pair<uint32_t, uint32_t>> g_parts;  // (constructor, this) in order

// Answers its own this, as MSVC constructors do, and takes one stack argument off. The template
// argument identifies the constructor in the log.
template <uint32_t Body>
void part_double(CpuContext& ctx) {
    g_parts.emplace_back(Body, ctx.ecx);
    return_stdcall(ctx, 1, ctx.ecx);
}

constexpr uint32_t kNodePartConstruct = 0x4996be, kSceneNodeBaseConstruct = 0x490b70,
                   kModelNodePartConstruct = 0x491440, kKind0PartConstruct = 0x49e50b,
                   kKind5PartConstruct = 0x492250, kParameterBaseConstruct = 0x493510;

class NodeCreates : public Scene3Test {
protected:
    NodeCreates() {
        g_parts.clear();
        register_function(kNodePartConstruct, part_double<kNodePartConstruct>);
        register_function(kSceneNodeBaseConstruct, part_double<kSceneNodeBaseConstruct>);
        register_function(kModelNodePartConstruct, part_double<kModelNodePartConstruct>);
        register_function(kKind0PartConstruct, part_double<kKind0PartConstruct>);
        register_function(kKind5PartConstruct, part_double<kKind5PartConstruct>);
        register_function(kParameterBaseConstruct, part_double<kParameterBaseConstruct>);
        // The objects' vbtables (from +4) and their NodeInterfaces' (from the interface's +4).
        put_words(0x4b1bb8, {0, 0x50, 0x58});
        // Displacements here are signed: 0xFFFFFFF4 is -12. Counted from the scene node
        // interface's +4, that is 0x5c + 4 - 12 = 0x54, the same place the object's own table
        // gives as 4 + 0x50.
        put_words(0x4b1ba0, {0, 0xFFFFFFF4u});
        put_words(0x4b1d80, {0, 0x84, 0x8c});
        put_words(0x4b1d68, {0, 0xFFFFFFF4u});
        put_words(0x4b1f28, {0, 0x144, 0x14c, 0x154, 0x15c});
        put_words(0x4b1f20, {0, 0xFFFFFFF4u});
        // From 0x15c, -20 leads to 0x148 and -12 to 0x150, matching the model node's table above
        // (4 + 0x144 and 4 + 0x14c). Changing one table without the others would make the bases
        // disagree on where they lie.
        put_words(0x4b1f10, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
        put_words(0x4b1f00, {0, 0xFFFFFFE4u, 0xFFFFFFECu, 0xFFFFFFF4u});
        // The last step is 12 bytes instead of 8, since a displacement word at +0xbc comes before
        // the base at 4 + 0xbc = 0xc0.
        put_words(0x4b2188, {0, 0xa0, 0xa8, 0xb0, 0xbc});
        put_words(0x4b2168, {0, 0xFFFFFFF4u});
        put_words(0x4b2158, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
        put_words(0x4b2148, {0, 0xFFFFFFE0u, 0xFFFFFFE8u, 0xFFFFFFF0u});
        put_words(0x4b2350, {0, 0x70, 0x78, 0x80, 0x8c});
        put_words(0x4b2330, {0, 0xFFFFFFF4u});
        put_words(0x4b2320, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
        put_words(0x4b2310, {0, 0xFFFFFFE0u, 0xFFFFFFE8u, 0xFFFFFFF0u});
        descriptor = guest_alloc(ctx, 16);
    }
    uint32_t descriptor = 0;

    // The descriptor is this and there are no stack arguments; the answer is an interface pointer
    // or 0, not the start of the object.
    uint32_t create(uint32_t function) { return call_thiscall(function, descriptor, {}); }
};

// An offset from the start of the object and the word that must stand there after creation.
struct Expect {
    uint32_t offset, value;
};

TEST_F(NodeCreates, SceneNodeAndAnimatedNodeAreLaidOutWithTheirFinalVtables) {
    struct Case {
        const char* name;
        // iface is the distance from the object's start to the answered interface. size is the
        // whole allocation, for the scene node 0x60 + 4 = 0x64, just past its last word.
        uint32_t function, size, iface;
        std::vector<Expect> words;
        std::vector<std::pair<uint32_t, uint32_t>> parts;  // (constructor, offset)
    };
    const Case cases[] = {
        {"scene node", 0x489740, 0x64, 0x5c,
         {{0x00, 0x4b1c14}, {0x04, 0x4b1bb8}, {0x08, 0x4b1ba8}, {0x34, 0x4b1cf4}, {0x44, 0}, {0x48, 0}, {0x4c, 0},
          {0x50, 0}, {0x54, 0x4b1bfc}, {0x58, 0}, {0x5c, 0x4b1bcc}, {0x60, 0x4b1ba0}},
         {{kNodePartConstruct, 8}}},
        {"animated node", 0x489dc0, 0x98, 0x90,
         {{0x00, 0x4b1e3c}, {0x04, 0x4b1d80}, {0x08, 0x4b1d70}, {0x34, 0x4b1cf4}, {0x44, 0}, {0x48, 0}, {0x4c, 0},
          {0x50, 0x4b1ddc}, {0x54, 0}, {0x84, 0}, {0x88, 0x4b1dc4}, {0x8c, 0}, {0x90, 0x4b1d94}, {0x94, 0x4b1d68}},
         {{kSceneNodeBaseConstruct, 0}, {kNodePartConstruct, 8}}},
        {"model node", 0x48a400, 0x168, 0x150,
         {{0x000, 0x4b1fec}, {0x004, 0x4b1f28}, {0x144, 0}, {0x148, 0x4b1fd4}, {0x14c, 0}, {0x150, 0x4b1fa4},
          {0x154, 0x4b1f20}, {0x158, 0x4b1f8c}, {0x15c, 0x4b1f10}, {0x160, 0x4b1f44}, {0x164, 0x4b1f00}},
         {{kModelNodePartConstruct, 4}}},
        {"kind 0", 0x48ab40, 0xc8, 0xac,
         {{0x00, 0x4b2244}, {0x04, 0x4b2188}, {0x08, 0x4b2224}, {0x0c, 0x4b2170}, {0xa0, 0}, {0xa4, 0x4b220c},
          {0xa8, 0}, {0xac, 0x4b21dc}, {0xb0, 0x4b2168}, {0xb4, 0x4b21c4}, {0xb8, 0x4b2158}, {0xbc, 0},
          {0xc0, 0x4b21a4}, {0xc4, 0x4b2148}},
         {{kKind0PartConstruct, 0}}},
        {"kind 5", 0x48b280, 0x98, 0x7c,
         {{0x00, 0x4b23ec}, {0x04, 0x4b2350}, {0x08, 0x4b2338}, {0x70, 0}, {0x74, 0x4b23d4}, {0x78, 0},
          {0x7c, 0x4b23a4}, {0x80, 0x4b2330}, {0x84, 0x4b238c}, {0x88, 0x4b2320}, {0x8c, 0}, {0x90, 0x4b236c},
          {0x94, 0x4b2310}},
         {{kKind5PartConstruct, 0}}},
    };
    // All cases share one fixture, so the part log is cleared on each pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_parts.clear();
        uint32_t before = read_fs32(ctx, 0);
        uint32_t result = create(c.function);
        ASSERT_NE(result, 0u);
        // For the scene node an answer of X means the object starts at X - 0x5c.
        uint32_t object = result - c.iface;
        // Looks at the newest allocation, so the create function must allocate nothing after the
        // object.
        EXPECT_EQ(framework_log().allocated.back(), c.size);
        for (const Expect& e : c.words) EXPECT_EQ(read32(ctx, object + e.offset), e.value) << std::hex << e.offset;
        std::vector<std::pair<uint32_t, uint32_t>> parts;
        // The object's address is known only after the call, so the expected offsets become
        // addresses here. For the animated node the base must come first at +0, then the node part
        // at +8.
        for (auto [body, offset] : c.parts) parts.emplace_back(body, object + offset);
        EXPECT_EQ(g_parts, parts);
        EXPECT_TRUE(nodes(object + 0x34).empty());
        EXPECT_EQ(read_fs32(ctx, 0), before);
    }
}

// The first parameter group: (create entry, vbtables at +4, +8, +0x5c, +0x64, final vtables).
struct Group1 {
    uint32_t entry, vb4, vb8, vb5c, vb64, primary, framework, iface, iface_b;
};
constexpr Group1 kGroup1[] = {
    {0x48b930, 0x4b24f0, 0x4b24e0, 0x4b24d8, 0x4b24c8, 0x4b2564, 0x4b254c, 0x4b251c, 0x4b2504},
    {0x48bfa0, 0x4b25c0, 0x4b25b0, 0x4b25a8, 0x4b2598, 0x4b2634, 0x4b261c, 0x4b25ec, 0x4b25d4},
    {0x48c610, 0x4b2690, 0x4b2680, 0x4b2678, 0x4b2668, 0x4b2704, 0x4b26ec, 0x4b26bc, 0x4b26a4},
    {0x48cca0, 0x4b2760, 0x4b2750, 0x4b2748, 0x4b2738, 0x4b27d4, 0x4b27bc, 0x4b278c, 0x4b2774},
    {0x48d310, 0x4b2830, 0x4b2820, 0x4b2818, 0x4b2808, 0x4b28a4, 0x4b288c, 0x4b285c, 0x4b2844},
    {0x48d980, 0x4b2900, 0x4b28f0, 0x4b28e8, 0x4b28d8, 0x4b2974, 0x4b295c, 0x4b292c, 0x4b2914},
};

TEST_F(NodeCreates, TheSixFirstGroupParametersShareTheirLayout) {
    for (const Group1& c : kGroup1) {
        SCOPED_TRACE(c.entry);
        // All six share these displacements: 4 + 0x4c = 0x50, 4 + 0x54 = 0x58 and 4 + 0x5c = 0x60,
        // the places of the framework, interface and second interface vtables.
        put_words(c.vb4, {0, 0x4c, 0x54, 0x5c});
        put_words(c.vb5c, {0, 0xFFFFFFF4u});
        // Read from +0x64: -20 gives 0x50 and -12 gives 0x58, the same bases the primary table
        // names.
        put_words(c.vb64, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
        g_parts.clear();
        uint32_t before = read_fs32(ctx, 0);
        uint32_t result = create(c.entry);
        ASSERT_NE(result, 0u);
        uint32_t object = result - 0x58;
        EXPECT_EQ(framework_log().allocated.back(), 0x68u);
        // The zeros at +0x4c and +0x54 are displacement words, each directly below the vtable of
        // the base it belongs to; zero means this needs no extra correction.
        const Expect words[] = {{0x00, c.primary}, {0x04, c.vb4},  {0x08, c.vb8},     {0x4c, 0},
                                {0x50, c.framework}, {0x54, 0},    {0x58, c.iface},   {0x5c, c.vb5c},
                                {0x60, c.iface_b},   {0x64, c.vb64}};
        for (const Expect& e : words) EXPECT_EQ(read32(ctx, object + e.offset), e.value) << std::hex << e.offset;
        EXPECT_EQ(g_parts, (std::vector<std::pair<uint32_t, uint32_t>>{{kParameterBaseConstruct, object}}));
        EXPECT_EQ(read_fs32(ctx, 0), before);

        // Makes a request of exactly 0x68 bytes fail. The create function must then answer 0 and
        // still unlink its exception frame.
        framework_log().refuse_size = 0x68;
        EXPECT_EQ(create(c.entry), 0u);
        EXPECT_EQ(read_fs32(ctx, 0), before);
        // No class here asks for this size, so allocations succeed again for the next pass.
        framework_log().refuse_size = 0xFFFFFFFFu;
    }
}

TEST_F(NodeCreates, TheDescriptorsKindIsTheirSecondWordAndTheirNameFollows) {
    // The kind 3 is read from descriptor + 4. The name is answered as an address inside the
    // descriptor, at +8, not as a copy.
    put_words(descriptor, {0x4b1a6c, 3});
    EXPECT_EQ(call_thiscall(0x48cc80, descriptor, {}), 3u);
    EXPECT_EQ(call_thiscall(0x48dff0, descriptor, {}), descriptor + 8);
}

TEST_F(NodeCreates, VectorAndMatrixParametersStartAtZero) {
    struct Case {
        const char* name;
        uint32_t entry, size, framework, vb4, vb8, vb_iface, vb_iface_b;
        uint32_t vtables[4];
        // Words of value data from +0x44. They end where the displacement word at framework - 4
        // starts: 0x44 + 3 * 4 = 0x50 for vec3 and 0x44 + 16 * 4 = 0x84 for the matrix.
        uint32_t value_words;
    };
    const Case cases[] = {
        {"vec3", 0x48e680, 0x6c, 0x54, 0x4b2b60, 0x4b2b50, 0x4b2b48, 0x4b2b38,
         {0x4b2bd4, 0x4b2bbc, 0x4b2b8c, 0x4b2b74}, 3},
        {"matrix", 0x48ed10, 0xa0, 0x88, 0x4b2c28, 0x4b2c18, 0x4b2c10, 0x4b2c00,
         {0x4b2c9c, 0x4b2c84, 0x4b2c54, 0x4b2c3c}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t fw = c.framework;
        // Counted from object + 4, so fw - 4 lands on fw itself and the other two on fw + 8 and fw
        // + 16. For vec3 that is 0x54, 0x5c and 0x64.
        put_words(c.vb4, {0, fw - 4, fw + 4, fw + 12});
        put_words(c.vb_iface, {0, 0xFFFFFFF4u});
        put_words(c.vb_iface_b, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
        g_parts.clear();
        uint32_t before = read_fs32(ctx, 0);
        uint32_t result = create(c.entry);
        ASSERT_NE(result, 0u);
        // The answered interface lies 8 bytes past the framework base, so vec3 steps back 0x5c and
        // the matrix 0x90.
        uint32_t object = result - fw - 8;
        EXPECT_EQ(framework_log().allocated.back(), c.size);
        const Expect words[] = {{0x00, c.vtables[0]}, {0x04, c.vb4},       {0x08, c.vb8},
                                {fw - 4, 0},          {fw, c.vtables[1]},  {fw + 4, 0},
                                {fw + 8, c.vtables[2]}, {fw + 12, c.vb_iface}, {fw + 16, c.vtables[3]},
                                {fw + 20, c.vb_iface_b}};
        for (const Expect& e : words) EXPECT_EQ(read32(ctx, object + e.offset), e.value) << std::hex << e.offset;
        for (uint32_t i = 0; i < c.value_words; ++i) EXPECT_EQ(read32(ctx, object + 0x44 + 4 * i), 0u) << i;
        EXPECT_EQ(g_parts, (std::vector<std::pair<uint32_t, uint32_t>>{{kParameterBaseConstruct, object}}));
        EXPECT_EQ(read_fs32(ctx, 0), before);

        framework_log().refuse_size = c.size;
        EXPECT_EQ(create(c.entry), 0u);
        EXPECT_EQ(read_fs32(ctx, 0), before);
        framework_log().refuse_size = 0xFFFFFFFFu;
    }
}

TEST_F(NodeCreates, AFailedAllocationAnswers0AndLeavesTheFrameChainAlone) {
    // Each size has to equal what the create function requests, because only that exact size is
    // refused.
    const std::pair<uint32_t, uint32_t> cases[] = {{0x489740, 0x64}, {0x489dc0, 0x98}, {0x48a400, 0x168},
                                                   {0x48ab40, 0xc8}, {0x48b280, 0x98}};
    for (auto [function, size] : cases) {
        SCOPED_TRACE(function);
        g_parts.clear();
        framework_log().refuse_size = size;
        uint32_t before = read_fs32(ctx, 0);
        EXPECT_EQ(create(function), 0u);
        EXPECT_EQ(read_fs32(ctx, 0), before);
        // No part constructor may run when there is no memory to construct in.
        EXPECT_TRUE(g_parts.empty());
    }
}

TEST_F(NodeCreates, TheMemberListCopiesItsNodesElementAndIsDestroyedCleared) {
    put_words(0x4b1cf4, {0x7E0F1000, 0x489bf0, 0x7E0F0100});  // SceneNodeList: slot 2 frees the node only
    uint32_t list = make_list(0x4b1cf4);
    // An element of 0 is valid too: the copy must still be a new node, not an answer of 0.
    for (uint32_t element : {0x1234u, 0u}) {
        // 12 bytes: the element sits at +8, after the node's first 8.
        uint32_t from = SceneTest::make_node(12);
        put32(from + 8, element);
        uint32_t copy = call_thiscall(0x489bf0, list, {from});
        ASSERT_NE(copy, 0u);
        EXPECT_NE(copy, from);
        EXPECT_EQ(read32(ctx, copy + 8), element);
    }
    framework_log().refuse_size = 12;
    EXPECT_EQ(call_thiscall(0x489bf0, list, {SceneTest::make_node(12)}), 0u);
    framework_log().refuse_size = 0xFFFFFFFFu;

    append_payload(list, 7);
    append_payload(list, 8);
    // Taken before the destructor runs, as the emptied list no longer leads to its nodes.
    std::vector<uint32_t> held = nodes(list);
    put32(list, 0);  // the destructor stores its own vtable before it clears through it
    framework_log().freed.clear();
    call_thiscall(0x489b70, list, {});
    // Exact equality: the nodes are freed once each in list order, and the list object itself is
    // not freed.
    EXPECT_EQ(framework_log().freed, held);
    EXPECT_TRUE(nodes(list).empty());
}

}  // namespace
}  // namespace recomp::test
