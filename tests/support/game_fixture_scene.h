// Test values of the scene, registry and named-object code's data (game_fixture_scene.cpp): the typed lists'
// vtables and doubles for the neighbours that code calls.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace recomp::test {

// The typed lists' vtables: {deleting destructor, clone_node, destroy_node}.
struct TypedListData {
    uint32_t vtable, destruct, deleting, clone, destroy;
};
inline constexpr TypedListData kTypedLists[] = {
    {0x4b3484, 0x4a4030, 0x4a4cd0, 0x4a40b0, 0x4a41e0},  // NamePairList
    {0x4b3824, 0x4a4280, 0x4a4d70, 0x4a4300, 0x4a4410},  // KeyListA
    {0x4b38c4, 0x4a44b0, 0x4a4ea0, 0x4a4530, 0x4a45e0},  // KeyListB
    {0x4b3284, 0x4a4610, 0x4a4f40, 0x4a4690, 0x7E0F0100},  // SceneListA (the node freed by the test double)
    {0x4b3274, 0x4a4740, 0x4a4fe0, 0x4a47c0, 0x7E0F0100},  // SceneListB
    {0x4b3294, 0x4a4870, 0x4a5080, 0x4a48f0, 0x4a49d0},  // SceneListC
    {0x4b33a4, 0x4a4a70, 0x4a5120, 0x4a4af0, 0x7E0F0100},  // RegistryListA
    {0x4b3394, 0x4a4ba0, 0x4a51c0, 0x4a4c20, 0x7E0F0100},  // RegistryListB
};
inline constexpr uint32_t kNamedValueComparatorBaseVtable = 0x4b386c, kNamedValueComparatorVtable = 0x4b387c;

// The node classes' descriptors: constructor, vtable, type descriptor (whose decorated name the scene world
// lays down as ".?AV<name>@@"), class name, kind, deleting destructor.
struct NodeDescriptorData {
    uint32_t construct, vtable, type;
    const char* name;
    uint32_t kind, deleting;
};
inline constexpr NodeDescriptorData kNodeDescriptors[] = {
    {0x489620, 0x4b1b0c, 0x4f7410, "SceneNode", 2, 0x48ff20},
    {0x489ca0, 0x4b1aec, 0x4f74a0, "AnimatedNode", 2, 0x48fff0},
    {0x48a2e0, 0x4b1acc, 0x4f74c8, "ModelNode", 1, 0x4900c0},
    {0x48aa20, 0x4b1aac, 0x4f7550, "NodeKind0", 0, 0x490190},
    {0x48b160, 0x4b1a8c, 0x4f75c8, "NodeKind5", 5, 0x490260},
    {0x48b810, 0x4b1a6c, 0x4f7600, "ParameterA", 3, 0x490330},
    {0x48be80, 0x4b1a4c, 0x4f7680, "ParameterB", 3, 0x490400},
    {0x48c4f0, 0x4b1a2c, 0x4f76a8, "ParameterC", 3, 0x4904d0},
    {0x48cb60, 0x4b1a0c, 0x4f76d0, "ParameterD", 3, 0x4905a0},
    {0x48d1f0, 0x4b19ec, 0x4f76f8, "ParameterE", 3, 0x490670},
    {0x48d860, 0x4b19cc, 0x4f7720, "ParameterF", 3, 0x490740},
    {0x48ded0, 0x4b19ac, 0x4f7748, "FloatParameter", 3, 0x490810},
    {0x48e560, 0x4b198c, 0x4f7790, "Vec3Parameter", 3, 0x4908e0},
    {0x48ebf0, 0x4b194c, 0x4f77b8, "MatrixParameter", 3, 0x4909b0},  // its deleting destructor is not ours
};
// The node descriptors' vtables as the scene world lays them down: slot 0 the deleting destructor, slots 1 and 2
// the admission test (answering 1) and the drop (recorded in SceneLog::dropped), 3 the name, 4 the kind.

// The refusals' texts as the scene world lays them down: before and after the name.
inline constexpr uint32_t kTakenClassBefore = 0x4f7ae4, kTakenClassAfter = 0x4f7b24,
                          kUnknownClassBefore = 0x4f7b44, kUnknownClassAfter = 0x4f7b80,
                          kTakenSceneBefore = 0x4f7b90, kTakenSceneAfter = 0x4f7bbc,
                          kUnknownSceneBefore = 0x4f7bd0, kUnknownSceneAfter = 0x4f7bfc;

// What the scene world's doubles saw (reset by put_scene_world).
struct SceneLog {
    std::vector<uint32_t> entries_copied;     // TimedEntry copies: the destination
    std::vector<uint32_t> entries_destroyed;  // TimedEntry destructions
    // Calls of the tools library through the executable's slots, recorded on their way to the library: the
    // object each was called on.
    std::vector<uint32_t> strings_destroyed;    // ToolString::~ToolString
    std::vector<uint32_t> lists_destroyed;      // ToolList::~ToolList
    std::vector<uint32_t> iterators_destroyed;  // ToolListIterator::~ToolListIterator
    std::vector<uint32_t> dropped;  // node descriptors told by the registry that they are dropped
    std::vector<std::pair<uint32_t, std::string>> reports;  // raised exceptions: code and message
};
SceneLog& scene_log();

}  // namespace recomp::test
