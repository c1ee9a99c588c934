// Test values of the node core's, the scene's node creation's and the scene's stepping's data
// (game_fixture_scene2.cpp), laid down by put_scene2_data over the scene world.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace recomp::test {

// The Node's tables: the vbtables of the part and of its NodeInterface, the NodeInterface and FrameworkObject
// vtables, the child list's vtable.
inline constexpr uint32_t kNodeVbtable = 0x4b33b8, kNodeInterfaceVbtable = 0x4b33b0,
                          kNodeInterfaceVtable = 0x4b33cc, kNodeFrameworkObjectVtable = 0x4b33fc,
                          kNodeChildListVtable = 0x4b2ccc;
// The not-found index and its test value; the step boundary and its test value.
inline constexpr uint32_t kNotFoundIndex = 0x4b17c8, kNotFoundValue = 0x7ABC0001;
inline constexpr uint32_t kStepBoundary = 0x4b31c8;
inline constexpr float kStepBoundaryValue = 0.0f;
// The scene's vtable with the slots the scene's own routines reach; slot 21 (remove_binding) is a double that
// records its words, frees every equal record and takes it out of the binding list.
inline constexpr uint32_t kSceneVtable = 0x4b32a4;
// The node kinds' names: entries 0 to 4 "kind0" to "kind4", 5 and 6 empty.
inline constexpr uint32_t kNodeKindNames = 0x524048;

// The messages' texts.
struct MessageText {
    uint32_t address;
    const char* text;
};
inline constexpr MessageText kSceneTexts[] = {
    {0x4f791c, "bad kind: "},      {0x4f7954, " of type "},    {0x4f7960, "."},        // A
    {0x4f7988, "no class for "},   {0x4f79c0, " of type "},    {0x4f79e8, " kind "},    // B
    {0x4f79f4, "."},                                                                    // B
    {0x4f79f8, "no class "},       {0x4f7a30, "!"},                                     // C
    {0x4f7a34, "instance "},       {0x4f7a54, " of "},         {0x4f7a60, " refused"}, // D
    {0x4f7c14, "cannot init "},    {0x4f7c44, " of "},         {0x4f7c50, " here"},    // attach
    {0x4f7c6c, "no child "},       {0x4f7c98, " under "},      {0x4f7cb8, "!"},        // remove_child
};

// What the scene2 data's doubles saw (reset by put_scene2_data).
struct Scene2Log {
    std::vector<std::array<uint32_t, 3>> removed_bindings;  // Scene::remove_binding: tag, node, handler
    std::vector<uint32_t> deleted_descriptions;  // NamedObjects whose last reference went
};
Scene2Log& scene2_log();

}  // namespace recomp::test
