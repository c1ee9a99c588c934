// The synthetic executable's tables of the framework's node classes that the model scenes build: NodeKind0 (the
// scene's instance, holding the model tree and the attached animated nodes), ModelNode (the tree's nodes),
// AnimatedNode (the clip's player), the six parameter classes that play the clip's tracks and the three value
// parameters an instance holds as children: for each its virtual-base tables, the final vtable of every
// sub-object with the translated routines in its slots, and the run-time type records through which the scene,
// the object client and the nodes cast one another; the type names and the static names these casts and
// lookups compare. Beside them the tables the played scene reaches: the node parts' lists, the object client's
// event handlers, the scene's comparator of timed entries and the marker events' groups.
//
// Slots. Where the framework's calls fix a slot, the tables follow them; the orders that no call fixes are this
// table's, our own choice (the game's own order is game data we do not have), and so are the classes each node
// class is cast to: NodeKind0 is the SceneInstance at its start and the scene's member at its transform
// interface (whose slot 2 takes the scene's step and whose slot 3 draws the tree), an AnimatedNode is the object
// its instance attaches and the playback control at +0x50.
//
// The NodeInterface operations of the Node part and the FrameworkObject's dispatch are reached through adjusting
// entries: the game's own lie at addresses nothing we have gives, so the synthetic game lays its own as code
// (synthetic_node_entries.h). Where the game's entry is translated, the tables use it.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cpu/registration.h"

#include "whole_run/synthetic_modules.h"
#include "whole_run/synthetic_node_entries.h"
#include "whole_run/type_records.h"

namespace whole_run {
namespace {

namespace ne = node_entries;

// Where the run-time type records of the node classes lie: past those of the scene's persistent classes, in a
// part of the image that no code reads.
constexpr uint32_t kRecords = 0x530000;

// Type descriptors: the node classes' own (named by the scene's class descriptors) and the interfaces the
// framework casts to.
constexpr uint32_t kNodeKind0Type = 0x4f7550, kModelNodeType = 0x4f74c8, kAnimatedNodeType = 0x4f74a0;
constexpr uint32_t kNodeHandleType = 0x4c27c8, kSceneInstanceType = 0x4f7568, kSceneMemberType = 0x4f75b0,
                   kSceneTreeType = 0x4f74f8, kAttachableType = 0x4c27e8, kPlaybackControlType = 0x4c0228,
                   kQueriedType = 0x4c0208, kViewNodeType = 0x4cd350, kScaleInterfaceType = 0x4c0288,
                   kModelObjectType = 0x4c2808;
// Their names (each within the room its descriptor has before the next one).
constexpr std::pair<uint32_t, const char*> kTypeNames[] = {
    {kNodeHandleType, ".?AVNodeHandle@@"},    {kSceneInstanceType, ".?AVSceneInstance@@"},
    {kSceneMemberType, ".?AVMember@@"},       {kSceneTreeType, ".?AVSceneTreeInterface@@"},
    {kAttachableType, ".?AVAttachable@@"},    {kPlaybackControlType, ".?AVPlaybackControl@@"},
    {kQueriedType, ".?AVQueried@@"},          {0x4f7648, ".?AVSceneNodeMember@@"},
    {0x4f7628, ".?AVTimed@@"},                {0x4f80d0, ".?AVChildNode@@"},
    {kViewNodeType, ".?AVViewNode@@"},        {kScaleInterfaceType, ".?AVScaleInterface@@"},
    {kModelObjectType, ".?AVModelObject@@"},
};

// The texts of the executable that the static initialisers build the nodes' static names from: the playback
// control's query name and the scale provider's, the second query name, the model channels' names and the model
// query name.
constexpr std::pair<uint32_t, const char*> kStaticNameTexts[] = {
    {0x4f78c8, "control"},  {0x4f78dc, "scale"},      {0x4f827c, "drawn"}, {0x4f828c, "position"},
    {0x4f8298, "rotation"}, {0x4f82a8, "visibility"}, {0x4f82b4, "model"},
};
// The F4 objects that a NodeKind0 makes for its tree root describe a model node: their type name.
constexpr uint32_t kF4TypeName = 0x4f8304;

// A routine that reads nothing and answers nothing, for the passes and notices a class ignores.
constexpr uint32_t kNothing = 0x49fc17;

// A NodeInterface table of a class: its attach and Node operations through the class's entries, its own clear
// in slot 1 and its own slot 10 (each class's table has room for slots 0 to 10 before the next table).
void put_node_interface(ModuleImage& m, uint32_t vtable, const ne::ClassEntries& e, uint32_t clear,
                        uint32_t slot10) {
    m.put32(vtable, e.attach());
    m.put32(vtable + 4, clear);
    for (unsigned i = 0; i < 8; ++i) m.put32(vtable + 8 + 4 * i, e.interface_operation(i));
    m.put32(vtable + 40, slot10);
}

// The run-time type records: one class hierarchy per node class, listing the class and each type it is cast to
// at the sub-object where that type lies (attributes 3: multiple and virtual inheritance); one complete-object
// locator per vtable.
class Records {
public:
    explicit Records(ModuleImage& m) : records_(m, kRecords) {}
    struct Base {
        uint32_t type, offset;
    };
    uint32_t hierarchy(std::initializer_list<Base> bases) {
        std::vector<BaseRecord> list;
        for (const Base& b : bases) list.push_back({b.type, 0, static_cast<int32_t>(b.offset), false});
        return records_.hierarchy(list, 3);
    }
    void locator(uint32_t vtable, uint32_t offset, uint32_t type, uint32_t hierarchy) {
        records_.locator(vtable, offset, type, hierarchy);
    }

private:
    TypeRecords records_;
};

// NodeKind0 (0xc8 bytes): primary +0 (SceneInstance, and the owner its tree's model nodes notify), ScaleInterface
// +8 (which its query answers to the scale provider's name: the model nodes under the tree's root scale their
// positions by it), the Node part (in the transform node) +0xc, FrameworkObject +0xa4, NodeInterface +0xac,
// ChannelInterface +0xb4, TransformNodeInterface +0xc0 (the scene's member).
void put_node_kind0(ModuleImage& m, Records& r) {
    m.put_words(0x4b2188, {0, 0xa0, 0xa8, 0xb0, 0xbc});
    m.put_words(0x4b2170, {0, 0x98, 0xa0, 0xa8, 0xb4});
    m.put_words(0x4b2168, {0, 0xFFFFFFF4u});
    m.put_words(0x4b2158, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
    m.put_words(0x4b2148, {0, 0xFFFFFFE0u, 0xFFFFFFE8u, 0xFFFFFFF0u});
    // SceneInstance: build the tree (0), attach (1), detach (2), detach all, count, n-th, find attached, find a
    // tree node by name (7, which the object client asks), the tree's change notice (8), restart.
    m.put_words(0x4b2244, {0x4a7228, 0x49efa6, 0x49f228, 0x49f4da, 0x49f59e, 0x49f5c3, 0x49f6ac, 0x49f7cb,
                           kNothing, 0x49f7fe});
    // ScaleInterface: the model nodes' channels read slots 3 and 5; the world's node switch sets the scale word
    // through slot 4 (1 on, 0 off) and ends its use through slot 2.
    m.put_words(0x4b2224, {kNothing, 0x49fc9e, kNothing, 0x49fc2d, 0x49fc49, 0x49fc6a});
    // FrameworkObject: deleting destructor, query, name, the second query, the store by name (which the world's
    // entity objects give their new instances; the synthetic class keeps no field under a name, so the root
    // version that stores nothing).
    m.put_words(0x4b220c, {0x494a30, 0x494a40, ne::kNodeKind0Entries.object_name(), 0x494a40, 0x48344c});
    // NodeInterface: the release (slot 1) and the attached objects' events summed (slot 10).
    put_node_interface(m, 0x4b21dc, ne::kNodeKind0Entries, 0x494a80, 0x494b10);
    // TransformNodeInterface, the scene's member: matrix (0, 1), the step (2) updating the attached objects and
    // the tree, the first pass drawing the tree (3), two passes with nothing to do.
    m.put_words(0x4b21a4, {0x494b70, 0x494b80, 0x494b90, 0x494ba0, kNothing, kNothing});
    const uint32_t h = r.hierarchy({{kNodeKind0Type, 0},
                                    {kSceneInstanceType, 0},
                                    {kScaleInterfaceType, 8},
                                    {kNodeHandleType, 0xac},
                                    {kSceneMemberType, 0xc0}});
    for (auto [vtable, offset] : {std::pair{0x4b2244u, 0u}, {0x4b2224u, 8u}, {0x4b220cu, 0xa4u}, {0x4b21dcu, 0xacu},
                                  {0x4b21c4u, 0xb4u}, {0x4b21a4u, 0xc0u}})
        r.locator(vtable, offset, kNodeKind0Type, h);
}

// ModelNode (0x168 bytes): primary +0, ModelNodePart (with the Node part) +4, FrameworkObject +0x148,
// NodeInterface +0x150, ChannelInterface +0x158, SceneTreeInterface +0x160.
void put_model_node(ModuleImage& m, Records& r) {
    m.put_words(0x4b1f28, {0, 0x144, 0x14c, 0x154, 0x15c});
    m.put_words(0x4b1f20, {0, 0xFFFFFFF4u});
    m.put_words(0x4b1f10, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
    m.put_words(0x4b1f00, {0, 0xFFFFFFE4u, 0xFFFFFFECu, 0xFFFFFFF4u});
    // Primary: the deleting destructor, then as the model object a world's entity asks its instance's root
    // for: the end of its use (2) and the engine record of the tree (3).
    m.put_words(0x4b1fec, {ne::kModelNodeDestroy, 0, 0x4a6fa4, 0x4a6fba});
    m.put_words(0x4b1fd4, {ne::kModelNodeEntries.destroy(), 0x494880, ne::kModelNodeEntries.object_name()});
    put_node_interface(m, 0x4b1fa4, ne::kModelNodeEntries, 0x4948a0, 0x49a3f2);
    m.put_words(0x4b1f8c, {0x4a6598, 0x4a6653, 0x4a675a, 0x4a67c7, 0x4a6807});
    // SceneTreeInterface, up to the set_matrix (13); then the node's matrix in its instance's frame, its local
    // matrix times its parent's (14), and its parent's (15: the identity at the root), which the effects ask of
    // a named node of a world entity's model to fire from it.
    m.put_words(0x4b1f44, {0x4a5e23, 0x494940, 0x494950, 0x494960, 0x494970, 0x494980, 0x4a6114, 0x4a6180,
                           0x494990, 0x4949a0, 0x4a61ec, 0x4949b0, 0x4949c0, 0x4a625c, 0x4949d0, 0x4949e0});
    const uint32_t h =
        r.hierarchy({{kModelNodeType, 0}, {kModelObjectType, 0}, {kNodeHandleType, 0x150}, {kSceneTreeType, 0x160}});
    for (auto [vtable, offset] : {std::pair{0x4b1fecu, 0u}, {0x4b1fd4u, 0x148u}, {0x4b1fa4u, 0x150u},
                                  {0x4b1f8cu, 0x158u}, {0x4b1f44u, 0x160u}})
        r.locator(vtable, offset, kModelNodeType, h);
}

// AnimatedNode (0x98 bytes): primary +0 (the attached object), the Node part +8, PlaybackControl +0x50,
// FrameworkObject +0x88, NodeInterface +0x90.
void put_animated_node(ModuleImage& m, Records& r) {
    m.put_words(0x4b1d80, {0, 0x84, 0x8c});
    m.put_words(0x4b1d70, {0, 0x80, 0x88});
    m.put_words(0x4b1d68, {0, 0xFFFFFFF4u});
    // Primary: bind the clip (0), the scope in which its parameters look their nodes up (1: the tree it was
    // bound under, whose search finds a model node by name), the member count (2) and the n-th member (3) of the
    // scene node, the offset a channel under the tree's root adds (9: the clip's position), the test whether the
    // node plays (10: the parent it was bound under, which a bound node has), the start (11: every member
    // connected to its channel), the built notice (13: nothing to do), the advance by a step (14), which the
    // setters' notice calls with 0.
    m.put_words(0x4b1e3c, {0x4a0a01, 0x49bd4b, 0x49bd67, 0x49bd89, 0, 0, 0, 0, 0, 0x49c5ac, 0x49bd4b, 0x49c5fc, 0,
                           kNothing, 0x4a0c50});
    // PlaybackControl: deleting destructor, then the control's operations from slot 2 on.
    m.put_words(0x4b1ddc, {ne::kAnimatedNodeDestroy, 0,        0x4a0d86, 0x4a0d9c, 0x4a0db8, 0x4a0de9,
                           0x4a0e1a,                 0x4a0e4b, 0x4a0e67, 0x4a0e83, 0x4a0e9f, 0x4a0ebb,
                           0x4a0eed,                 0x4a0f09, 0x4a0f75, 0x4a0f91, 0x4a0ffd, 0x4a1019,
                           0x4a104b,                 0x4a1067, 0x4a1099, 0x4a10b5, 0x4a10e7});
    m.put_words(0x4b1dc4, {ne::kAnimatedNodeEntries.destroy(), 0x494a00, ne::kAnimatedNodeEntries.object_name()});
    // NodeInterface: the scene node's clear (slot 1), the playback's events (slot 10).
    put_node_interface(m, 0x4b1d94, ne::kAnimatedNodeEntries, 0x4955d0, 0x494a20);
    const uint32_t h = r.hierarchy({{kAnimatedNodeType, 0},
                                    {kAttachableType, 0},
                                    {kPlaybackControlType, 0x50},
                                    {kNodeHandleType, 0x90}});
    for (auto [vtable, offset] :
         {std::pair{0x4b1e3cu, 0u}, {0x4b1ddcu, 0x50u}, {0x4b1dc4u, 0x88u}, {0x4b1d94u, 0x90u}})
        r.locator(vtable, offset, kAnimatedNodeType, h);
}

// The parameter classes of the first group, one for each track family (scalar, position, rotation, scale,
// spline position, spline rotation; 0x68 bytes: the parameter base with the Node part at +8, FrameworkObject
// +0x50, NodeInterface +0x58, NodeInterfaceB +0x60, the scene node's member and its clip's timed part at +0):
// their tables, their deleting destructors, and the family's operations on its track: bind, duration, key
// search (the NodeInterfaceB's slot 4, which the model nodes' channel update calls) and evaluation.
struct ParameterClass {
    uint32_t type, vb4, vb8, vb5c, vb64, primary, framework, iface, iface_b, destroy;
    uint32_t bind, duration, find_keys, evaluate;
};
constexpr ParameterClass kParameters[6] = {
    {0x4f7600, 0x4b24f0, 0x4b24e0, 0x4b24d8, 0x4b24c8, 0x4b2564, 0x4b254c, 0x4b251c, 0x4b2504, 0x494d10, 0x4a7aa2,
     0x4a7a53, 0x4a7b86, 0x4a7d49},
    {0x4f7680, 0x4b25c0, 0x4b25b0, 0x4b25a8, 0x4b2598, 0x4b2634, 0x4b261c, 0x4b25ec, 0x4b25d4, 0x494f30, 0x4a88cb,
     0x4a8873, 0x4a89af, 0x4a8b72},
    {0x4f76a8, 0x4b2690, 0x4b2680, 0x4b2678, 0x4b2668, 0x4b2704, 0x4b26ec, 0x4b26bc, 0x4b26a4, 0x494ff0, 0x4a97f3,
     0x4a97a4, 0x4a98d7, 0x4a9a9a},
    {0x4f76d0, 0x4b2760, 0x4b2750, 0x4b2748, 0x4b2738, 0x4b27d4, 0x4b27bc, 0x4b278c, 0x4b2774, 0x4950b0, 0x4aa738,
     0x4aa6e0, 0x4aa81c, 0x4aa9df},
    {0x4f76f8, 0x4b2830, 0x4b2820, 0x4b2818, 0x4b2808, 0x4b28a4, 0x4b288c, 0x4b285c, 0x4b2844, 0x495170, 0x4ab671,
     0x4ab617, 0x4ab755, 0x4ab918},
    {0x4f7720, 0x4b2900, 0x4b28f0, 0x4b28e8, 0x4b28d8, 0x4b2974, 0x4b295c, 0x4b292c, 0x4b2914, 0x495230, 0x4ac7d3,
     0x4ac77c, 0x4ac8b7, 0x4aca7a},
};
// The parameters' scene-node member type and the type through which the animated node asks its first member for
// the clip's length.
constexpr uint32_t kSceneNodeMemberType = 0x4f7648, kTimedType = 0x4f7628;
// The parameter base's scope (the animated node it was bound for), its resolution, connection test, controller
// word, connection and disconnection.
constexpr uint32_t kParameterScope = 0x49af90, kParameterResolve = 0x49afec, kParameterIsConnected = 0x49af74,
                   kParameterSourceWord = 0x49afc8, kParameterConnect = 0x49b287, kParameterDisconnect = 0x49b308;

void put_parameters(ModuleImage& m, Records& r) {
    for (unsigned f = 0; f < 6; ++f) {
        const ParameterClass& p = kParameters[f];
        const ne::ClassEntries& e = ne::kParameterEntries[f];
        m.put_words(p.vb4, {0, 0x4c, 0x54, 0x5c});
        m.put_words(p.vb8, {0, 0x48, 0x50, 0x58});
        m.put_words(p.vb5c, {0, 0xFFFFFFF4u});
        m.put_words(p.vb64, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
        // Primary: bind to a track (0, the scene node's init of its members), resolve the track's node and
        // channel (1), the connection test (2), the scope (3, the animated node whose clip time the key search
        // reads), the priority on a channel (5: the track's controller word), connect (8, the member's start
        // when its animated node starts), disconnect (9, the clear's and the channel's when the source leaves),
        // evaluate (10), duration (11).
        m.put_words(p.primary, {p.bind, kParameterResolve, kParameterIsConnected, kParameterScope, 0,
                                kParameterSourceWord, 0, 0, kParameterConnect, kParameterDisconnect, p.evaluate,
                                p.duration});
        m.put_words(p.framework, {p.destroy, e.dispatch(), e.object_name()});
        put_node_interface(m, p.iface, e, e.clear(), 0x49a3f2);
        m.put_words(p.iface_b, {0, 0, 0, 0, p.find_keys});
        const uint32_t h = r.hierarchy(
            {{p.type, 0}, {kSceneNodeMemberType, 0}, {kTimedType, 0}, {kNodeHandleType, 0x58}});
        for (auto [vtable, offset] :
             {std::pair{p.primary, 0u}, {p.framework, 0x50u}, {p.iface, 0x58u}, {p.iface_b, 0x60u}})
            r.locator(vtable, offset, p.type, h);
    }
}

// The parameter classes of the second group (float, vector, matrix), which the group's description holds as its
// children: their tables, with the parameter base's binding as the init a child gets from its parent (it takes
// the description as its source and the parent as its scope), and their deleting destructors.
struct ValueParameterClass {
    uint32_t type, vb4, vb8, iface_vb, iface_b_vb, primary, framework, iface, iface_b, destroy, bind;
    const ne::ClassEntries* entries;
};
// The parameter base's binding (the vector parameter's); the float and matrix parameters bind through their own
// classes' binding, which also resets their values.
constexpr uint32_t kBindSourceRef = 0x49ae07;
constexpr ValueParameterClass kValueParameters[3] = {
    {0x4f7748, 0x4b29d0, 0x4b29c0, 0x4b29b8, 0x4b29a8, 0x4b2a44, 0x4b2a2c, 0x4b29fc, 0x4b29e4, 0x494090, 0x495920,
     &ne::kFloatParameterEntries},
    {0x4f7790, 0x4b2b60, 0x4b2b50, 0x4b2b48, 0x4b2b38, 0x4b2bd4, 0x4b2bbc, 0x4b2b8c, 0x4b2b74, 0x4942c0,
     kBindSourceRef, &ne::kVec3ParameterEntries},
    {0x4f77b8, 0x4b2c28, 0x4b2c18, 0x4b2c10, 0x4b2c00, 0x4b2c9c, 0x4b2c84, 0x4b2c54, 0x4b2c3c, 0x494490, 0x495a6f,
     &ne::kMatrixParameterEntries},
};
// The type a node's child is cast to before its init.
constexpr uint32_t kChildNodeType = 0x4f80d0;

void put_value_parameters(ModuleImage& m, Records& r) {
    for (const ValueParameterClass& p : kValueParameters) {
        const ne::ClassEntries& e = *p.entries;
        const uint32_t fo = e.layout.framework_object, ni = e.layout.node_interface, nib = ni + 8;
        m.put_words(p.vb4, {0, fo - 4, ni - 4, nib - 4});
        m.put_words(p.vb8, {0, fo - 8, ni - 8, nib - 8});
        m.put_words(p.iface_vb, {0, fo - (ni + 4)});
        m.put_words(p.iface_b_vb, {0, fo - (nib + 4), ni - (nib + 4)});
        // Primary: the init (0), resolve (1), the connection test (2), disconnect (9, the clear's).
        m.put_words(p.primary, {p.bind, kParameterResolve, kParameterIsConnected, kParameterScope, 0, 0, 0, 0, 0,
                                kParameterDisconnect});
        m.put_words(p.framework, {p.destroy, e.dispatch(), e.object_name()});
        put_node_interface(m, p.iface, e, e.clear(), 0x49a3f2);
        const uint32_t h = r.hierarchy(
            {{p.type, 0}, {kChildNodeType, 0}, {kSceneNodeMemberType, 0}, {kNodeHandleType, ni}});
        for (auto [vtable, offset] :
             {std::pair{p.primary, 0u}, {p.framework, fo}, {p.iface, ni}, {p.iface_b, nib}})
            r.locator(vtable, offset, p.type, h);
    }
}

// NodeKind5 (0x98 bytes): primary +0 (the object client's view node and the scene's active object), the
// transform node with its matrix at +0x30 (its Node part at +8), FrameworkObject +0x74, NodeInterface +0x7c,
// NodeInterfaceB +0x84, NodeTransformInterface +0x90 (through which the client places it).
void put_node_kind5(ModuleImage& m, Records& r) {
    constexpr uint32_t kNodeKind5Type = 0x4f75c8;
    const ne::ClassEntries& e = ne::kNodeKind5Entries;
    m.put_words(0x4b2350, {0, 0x70, 0x78, 0x80, 0x8c});
    m.put_words(0x4b2338, {0, 0x6c, 0x74, 0x7c, 0x88});
    m.put_words(0x4b2330, {0, 0xFFFFFFF4u});
    m.put_words(0x4b2320, {0, 0xFFFFFFECu, 0xFFFFFFF4u});
    m.put_words(0x4b2310, {0, 0xFFFFFFE0u, 0xFFFFFFE8u, 0xFFFFFFF0u});
    // Primary: the value the client hands a new view node (0: a routine that takes one word and does nothing,
    // the reference being empty), whether the node is pushed as the camera (1: always), the scene's update of
    // its active object (2: the node's matrix pushed to the engine as the camera).
    m.put_words(0x4b23ec, {0x49c913, 0x42c490, 0x4a786c});
    m.put_words(0x4b23d4, {0x494bb0, e.dispatch(), e.object_name()});
    put_node_interface(m, 0x4b23a4, e, e.clear(), 0x49a3f2);
    // NodeTransformInterface: the transform node's matrix, read (0) and replaced (1), through the transform
    // node's entries that correct `this` by the displacement word before the interface (0 here, where the
    // interface lies as in the transform node's own layout): of the executable's entries to the two bodies,
    // the only ones that fit this class (the others take a NodeKind0's or its part's fixed distance).
    m.put_words(0x4b236c, {0x4a5470, 0x4a5480});
    const uint32_t h = r.hierarchy({{kNodeKind5Type, 0}, {kViewNodeType, 0}, {kNodeHandleType, 0x7c}});
    for (auto [vtable, offset] : {std::pair{0x4b23ecu, 0u}, {0x4b23d4u, 0x74u}, {0x4b23a4u, 0x7cu},
                                  {0x4b238cu, 0x84u}, {0x4b236cu, 0x90u}})
        r.locator(vtable, offset, kNodeKind5Type, h);
}

// SceneNode (0x64 bytes): primary +0, the Node part +8, its member list +0x34, FrameworkObject +0x54,
// NodeInterface +0x5c. A child of an instance, built from an object group's description: its members are the
// nodes of the group's objects.
void put_scene_node(ModuleImage& m, Records& r) {
    constexpr uint32_t kSceneNodeType = 0x4f7410;
    const ne::ClassEntries& e = ne::kSceneNodeEntries;
    m.put_words(0x4b1bb8, {0, 0x50, 0x58});
    m.put_words(0x4b1ba8, {0, 0x4c, 0x54});
    m.put_words(0x4b1ba0, {0, 0xFFFFFFF4u});
    // Primary: the build from a group (0, a child's init), the scope in which its members look their nodes up
    // (1: the tree it was built under), the member count (2), the n-th member (3), adding and removing a member
    // (4, 5), the member of a name (6), the notices of a change (11, 13: nothing to do), the advance by a step
    // (14: nothing to advance). A scene node is also what an instance attaches for a folder of its own, which
    // files its objects by name.
    m.put_words(0x4b1c14, {0x49b952, 0x49bd4b, 0x49bd67, 0x49bd89, 0x49be70, 0x49bf49, 0x49c1ec, 0, 0, 0, 0,
                           kNothing, 0, kNothing, 0x49adbd});
    m.put_words(0x4b1bfc, {0x4954c0, e.dispatch(), e.object_name()});
    // NodeInterface: the scene node's clear (slot 1).
    put_node_interface(m, 0x4b1bcc, e, 0x494a10, 0x49a3f2);
    const uint32_t h = r.hierarchy(
        {{kSceneNodeType, 0}, {kChildNodeType, 0}, {kAttachableType, 0}, {kNodeHandleType, 0x5c}});
    for (auto [vtable, offset] : {std::pair{0x4b1c14u, 0u}, {0x4b1bfcu, 0x54u}, {0x4b1bccu, 0x5cu}})
        r.locator(vtable, offset, kSceneNodeType, h);
}

// The node parts' lists, each a ToolList with a vtable of its own: its deleting destructor, its copy of a list
// node, and the disposal of a list node, which frees only the node (the lists hold their nodes by plain
// pointers): the Node part's children, a model node's children, a NodeKind0's attached objects, a scene node's
// members.
void put_node_lists(ModuleImage& m) {
    constexpr uint32_t kFreeNode = 0x4af753;
    m.put_words(0x4b2ccc, {0x490eb0, 0x490e00, kFreeNode});
    m.put_words(0x4b2e4c, {0x491d00, 0x491c50, kFreeNode});
    m.put_words(0x4b2e5c, {0x4921b0, 0x492100, kFreeNode});
    m.put_words(0x4b1cf4, {0x48f2d0, 0x489bf0, kFreeNode});
}

// The object client's event handlers, which the scene tells of the played node's events: deleting destructor,
// the notice that their binding goes (nothing to do), whether they take an event (always), the delivery.
void put_client_handlers(ModuleImage& m) {
    constexpr uint32_t kReturnsOne = 0x42c490;
    m.put_words(0x4b16bc, {0x480780, kReturnsOne, kReturnsOne, 0x4807a0});
}

// The comparator through which the scene orders the timed entries the played nodes queue: its base's table and
// its own (deleting destructor; slot 1 answers whether the first entry comes after the second, by time).
void put_timed_entry_comparator(ModuleImage& m) {
    m.put_words(0x4b3304, {0x4a3320, 0});
    m.put_words(0x4b3314, {0x4a3420, 0x483f5e});
}

// The groups of markers that a marker event carries (a pair holder of the framework): its base's table and its
// own (deleting destructor, copy).
void put_marker_groups(ModuleImage& m) {
    m.put_words(0x4b17f4, {0x485210});
    m.put_words(0x4b17e4, {0x485250, 0x483561});
}

// The entries' code: this -= [this - 4] (sub ecx,[ecx-4]), this -= K (sub ecx,K), then a jump to the routine,
// each where no translated routine begins.
void put_adjusting_entries(ModuleImage& m) {
    std::vector<uint32_t> translated;
    for (const recomp::GuestFunctionEntry& e : recomp::registered_guest_functions()) translated.push_back(e.address);
    std::sort(translated.begin(), translated.end());
    for (const ne::Entry& e : ne::kEntries.entries) {
        if (e.target == 0) continue;
        if (std::binary_search(translated.begin(), translated.end(), e.address))
            throw std::runtime_error("a translated routine begins at a synthetic adjusting entry's place");
        if (std::find(std::begin(ne::kGameEntryPlaces), std::end(ne::kGameEntryPlaces), e.address) !=
            std::end(ne::kGameEntryPlaces))
            throw std::runtime_error("a synthetic adjusting entry takes the place of one of the game's own");
        const uint32_t jump_from = e.address + 14;
        const uint32_t rel = e.target - jump_from;
        m.put_bytes(e.address, {0x2b, 0x49, 0xfc, 0x81, 0xe9, uint8_t(e.shift), uint8_t(e.shift >> 8),
                                uint8_t(e.shift >> 16), uint8_t(e.shift >> 24), 0xe9, uint8_t(rel),
                                uint8_t(rel >> 8), uint8_t(rel >> 16), uint8_t(rel >> 24)});
    }
}

// The framework's constants that its nodes and parameters read: the index that stands for no child or channel
// (a channel's index runs from 0, so it lies past every index); the key evaluations' thresholds (two keys closer
// in time than the span threshold are not blended; of those the first is taken up to the nearest-key threshold),
// the elapsed time that needs no division and the visibility a channel must pass, the spline blend's weight and
// one; the factors from the model nodes' matrices to the engine's records (its 2.14 rotations, its world units);
// the quaternion blends' constants (the two factors of a half turn, the threshold of nearly equal or opposite
// rotations, the norm of a unit rotation, slerp's one, squad's one and weight, the control points' factor).
void put_framework_constants(ModuleImage& m) {
    auto put_f32 = [&m](uint32_t at, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        m.put32(at, bits);
    };
    auto put_f64 = [&m](uint32_t at, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        m.put32(at, static_cast<uint32_t>(bits));
        m.put32(at + 4, static_cast<uint32_t>(bits >> 32));
    };
    m.put32(0x4b17c8, 0xFFFFFFFFu);
    put_f32(0x4b38e0, 0.0001f);
    put_f32(0x4b38f4, 0.5f);
    put_f32(0x4b38f0, 0.0f);
    put_f32(0x4b38f8, 3.0f);
    put_f32(0x4b38fc, 1.0f);
    put_f32(0x4b38e8, 16384.0f);
    put_f32(0x4b38ec, 32.0f);
    put_f64(0x4b3c50, std::numbers::pi);
    put_f64(0x4b3c70, 0.5);
    put_f64(0x4b3c58, 1e-6);
    put_f64(0x4b3c60, 1.0);
    put_f64(0x4b3c68, 1.0);
    put_f32(0x4b3c78, 1.0f);
    put_f32(0x4b3c80, 2.0f);
    put_f32(0x4b3c84, -0.25f);
}

}  // namespace

void put_node_classes(ModuleImage& m) {
    put_framework_constants(m);
    put_adjusting_entries(m);
    put_marker_groups(m);
    put_node_lists(m);
    put_client_handlers(m);
    put_timed_entry_comparator(m);
    for (auto [type, name] : kTypeNames) m.put_text(type + 8, name);
    for (auto [text, words] : kStaticNameTexts) m.put_text(text, words);
    m.put_text(kF4TypeName, "ModelNode");
    Records r(m);
    put_node_kind0(m, r);
    put_model_node(m, r);
    put_animated_node(m, r);
    put_parameters(m, r);
    put_value_parameters(m, r);
    put_scene_node(m, r);
    put_node_kind5(m, r);
}

}  // namespace whole_run
