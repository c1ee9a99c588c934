// Fixture of the node core, node creation and stepping tests: a registry, test node classes whose descriptors
// create complete test nodes, descriptions (NamedObjects) with children, and a __RTDynamicCast double that knows
// the test nodes' classes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/scene_fixture.h"
#include "support/game_fixture_scene2.h"

namespace recomp::test {

// A test node: +0 its primary vtable (slot 0: init, or an instance's attach), +4 its vbtable pointer, +8 the
// Node part, then FrameworkObject at +0x30 and NodeInterface (the handle) at +0x38, as in a complete Node.
inline constexpr uint32_t kTestNodeSize = 0x40, kTestNodePart = 0x08, kTestNodeFramework = 0x30,
                          kTestNodeHandle = 0x38;
inline constexpr uint32_t kTestNodeVbtable = 0x7E510200;  // from +4: FrameworkObject +0x2c, NodeInterface +0x34
inline constexpr uint32_t kTestNodeVtable = 0x7E510000, kTestInstanceVtable = 0x7E510100;
inline constexpr uint32_t kChildNodeType = 0x4f80d0, kSceneMemberType = 0x4f75b0, kSceneInstanceType = 0x4f7568,
                          kActiveObjectType = 0x4cd350, kNodeHandleType = 0x4c27c8;

struct NodeClass {
    bool member = true, instance = false, active = false;
    uint32_t init_answer = 1;  // what init (or an instance's attach) answers
};

struct TestNodeInfo {
    uint32_t object;
    NodeClass cls;
    uint32_t descriptor;
};

// What the test classes' doubles saw.
struct NodeEvents {
    std::map<uint32_t, TestNodeInfo> by_handle;                 // handle -> node
    std::map<uint32_t, NodeClass> classes;                       // descriptor -> its class
    std::vector<uint32_t> created;                               // handles, in creation order
    std::vector<uint32_t> dropped;                               // handles given to a descriptor's slot 6
    std::vector<std::pair<uint32_t, uint32_t>> inits;            // (object, parent handle)
    std::vector<uint32_t> init_sources;                          // the description each init was given
    uint32_t refuse_create = 0;                                  // a descriptor whose create answers 0
};
NodeEvents& node_events();

class Scene2Test : public SceneTest {
protected:
    Scene2Test();

    // The registry at 0x4f68f0, built by its own constructor.
    uint32_t make_registry();
    // A descriptor of the given kind and class name with a test node class, registered when asked.
    uint32_t make_descriptor(const std::string& name, uint32_t kind, NodeClass cls = {}, bool register_it = true);
    // A scene made by its own constructor.
    uint32_t make_scene(const std::string& name);
    // A complete test node built by node_construct, of the given class; answers its handle.
    uint32_t make_test_node(NodeClass cls = {}, uint32_t descriptor = 0);
    // A NamedObject description with one reference held by the test.
    uint32_t make_description(const std::string& type, const std::string& name, uint32_t kind);
    void add_description_child(uint32_t parent, uint32_t child);

    // The node's children (node objects) and their names.
    std::vector<uint32_t> child_objects(uint32_t handle);
    std::vector<std::string> child_names(uint32_t handle);
    std::string node_name(uint32_t handle) { return string_text(handle - 0x30 + 4); }
    static uint32_t object_of(uint32_t handle) { return handle - kTestNodeHandle; }
    static uint32_t handle_of(uint32_t object) { return object + kTestNodeHandle; }
    // The payloads of a list (its elements' first words).
    std::vector<uint32_t> payloads(uint32_t list);

    // The reports raised so far: (code, text).
    std::vector<std::pair<uint32_t, std::string>>& reports() { return scene_log().reports; }
};

}  // namespace recomp::test
