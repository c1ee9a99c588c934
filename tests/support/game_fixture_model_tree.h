// Test values of the model tree's surroundings (game_fixture_model_tree.cpp), laid down by
// ModelTreeTest::put_model_tree_data over the animation data: the NodeKind0 part's final vtables with recording
// doubles in the slots its operations call, a container that hands out queued objects, attached objects and
// SceneTreeInterface doubles that record what is asked of them, real model nodes wired to their translations,
// the engine's entry points, hierarchies and groups, and parameter nodes that serve as channel sources.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "support/game_fixture_anim.h"

namespace recomp::test {

// One call seen by a double: what, on which object, with which words.
struct TreeCall {
    std::string what;
    uint32_t self;
    std::vector<uint32_t> args;
    bool operator==(const TreeCall&) const = default;
};

struct ModelTreeLog {
    std::vector<TreeCall> calls;
    std::deque<uint32_t> made;                 // what the container's make answers, front first (0 when empty)
    std::map<uint32_t, uint32_t> bind_result;  // an object's bind answer (1 when not listed)
    std::map<uint32_t, uint32_t> wants_restart, sum, accepts;  // slot answers by object; accepts: the key
    uint32_t container = 0;
    uint32_t second_query = 0;      // the part's FrameworkObject slot 3
    uint32_t visibility_answer = 0x51;  // a tree double's apply_visibility
    uint32_t find_answer = 0;       // a tree double's find
    std::map<std::string, uint32_t> resources;  // the engine's resource table
    float now = 0;                   // the animated node's clip time
    float offset[3] = {0, 0, 0};     // the animated node's offset (its slot 9)
    std::map<uint32_t, uint32_t> priority;  // a channel source's priority (slot 5), 1 when not listed
    // The calls of one kind, in order.
    std::vector<TreeCall> of(const std::string& what) const;
};
ModelTreeLog& model_tree_log();

// The test world's own addresses.
inline constexpr uint32_t kTreeWorld = 0x7E470000;
inline constexpr uint32_t kAttachedVtable = kTreeWorld + 0x000, kAttachedVbtable = kTreeWorld + 0x040,
                          kAttachedInterfaceVtable = kTreeWorld + 0x060, kContainerVtable = kTreeWorld + 0x0a0,
                          kTreeDoubleVtable = kTreeWorld + 0x0e0, kTreeDoubleVbtable = kTreeWorld + 0x120,
                          kTreeDoubleInterfaceVtable = kTreeWorld + 0x140, kCountedVbtable = kTreeWorld + 0x180,
                          kCountedObjectBaseVtable = kTreeWorld + 0x190, kModelVbtable = kTreeWorld + 0x1a0,
                          kModelTreeVbtable = kTreeWorld + 0x1c0, kModelObjectVtable = kTreeWorld + 0x1e0,
                          kModelInterfaceVtable = kTreeWorld + 0x200, kModelChannelVtable = kTreeWorld + 0x240,
                          kModelTreeVtable = kTreeWorld + 0x280, kSourceVtable = kTreeWorld + 0x300,
                          kSourceVbtable = kTreeWorld + 0x340,
                          kSourceChannelVtables = kTreeWorld + 0x600,  // one per family, 0x20 apart
                          kAnimatedVtable = kTreeWorld + 0x380, kPlaybackVtable = kTreeWorld + 0x3c0,
                          kParamVtables = kTreeWorld + 0x400;  // one per parameter family, 0x40 apart
inline constexpr uint32_t kTreeDoubles = kTreeWorld + 0x1000;

// The part's interfaces in a complete part and in a NodeKind0 (4 bytes further on).
inline constexpr uint32_t kPartObject = 0xa0, kPartInterface = 0xa8, kPartTransform = 0xbc;
inline constexpr uint32_t kKind0Object = 0xa4, kKind0Interface = 0xac, kKind0Transform = 0xc0;
// A model node's interfaces.
inline constexpr uint32_t kModelObject = 0x148, kModelInterface = 0x150, kModelChannel = 0x158,
                          kModelTree = 0x160, kModelRecord = 0xd0;
// The game statics these tests give values: the names and the scales.
inline constexpr uint32_t kRootNodeName = 0x524080, kScaleProviderName = 0x5242b8, kSecondQueryName = 0x5242d0,
                          kChannelNames = 0x5242e0, kNoChannel = 0x4b17c8, kVisibilityThreshold = 0x4b38f0;
inline constexpr int32_t kNoChannelValue = -1;
inline constexpr float kMatrixScale = 4096.0f, kPositionScale = 16.0f;

// Parameter families used as channel sources.
enum class SourceFamily { position_spline, scalar_spline, rotation, rotation_spline };
// A source key: its time and its values (one per component; a spline key's tangents are zero).
struct SourceKey {
    float time;
    std::vector<float> values;
};

class ModelTreeTest : public AnimGameTest {
protected:
    void put_model_tree_data();

    // A ToolString holding text, at `string`.
    void name(uint32_t string, const std::string& text);
    // A complete NodeKind0Part, built by its constructor; answers its start.
    uint32_t make_part();
    // A NodeKind0 as node_kind0_create leaves it (the virtual bases 4 bytes further on, displacement words 0).
    uint32_t make_kind0();
    // A counted object naming a model (its ToolString at +0x30; its count at +8, never falling to 0 in a test).
    uint32_t counted(const std::string& model = "", uint32_t count = 100);
    // An object the container makes for an attach: answers it (queue it in `made` to have it made).
    uint32_t attached_object(const std::string& object_name = "obj");
    // A SceneTreeInterface double: answers its interface pointer.
    uint32_t tree_double();
    // A model node with its translations in its vtables and an empty children list: answers its tree interface.
    uint32_t model_node(const std::string& node_name);
    // A hierarchy node bound to `bound` (0: unbound) with the given children; answers it.
    uint32_t hierarchy_node(uint32_t bound, std::initializer_list<uint32_t> children = {});
    // A counted group whose hierarchy has `root` (no hierarchy when `with_hierarchy` is false).
    uint32_t group(uint32_t root, bool with_hierarchy = true);
    // A parameter node of the family bound to a new track of the keys; ready as a channel source.
    uint32_t source(SourceFamily family, const std::vector<SourceKey>& keys);
    // The animated node every source asks for its clip time.
    uint32_t animated = 0;
};

}  // namespace recomp::test
