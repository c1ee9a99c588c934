// The synthetic game's adjusting entries of the node classes' interface tables.
//
// A node class's tables reach the operations of the Node part (and of the scene node) through small entries that
// correct `this` for the class's layout and then continue in the shared routine: this := this - [this - 4] - K,
// K being the class's fixed distance between where the interface lies in the class and where it lies in the
// layout the routine works on. The game's own entries lie among the node classes' routines where its layout puts
// them, at addresses nothing we have gives (but those translated and the one of kGameEntryPlaces); the program
// runs such an entry from its bytes where a call meets it and no translation stands there. The synthetic game
// lays its own entries as code of that shape in the same stretch of its executable, each class's in a run of
// 16-byte places at which no translated routine begins and which no entry of the game's takes (the generator
// stops when one does), and puts their addresses into its tables (synthetic_node_classes.cpp). Where the game's
// own entry is a translated function, the tables use that one, not ours.
#pragma once

#include <cstdint>
#include <iterator>

namespace whole_run::node_entries {

// The shared routines the entries continue in. The Node part's NodeInterface operations work on the layout of a
// complete Node (the interface at part + 0x30), its FrameworkObject dispatch on part + 0x28.
inline constexpr uint32_t kNodeAttach = 0x4998ca, kNodeName = 0x499e03, kNodeHasName = 0x499e1f,
                          kNodeContextCallA = 0x499e88, kNodeContextCallB = 0x499ed5, kNodeContext = 0x499f22,
                          kNodeOwner = 0x499f3e, kNodeAddChild = 0x499f5a, kNodeRemoveChild = 0x49a12d,
                          kNodeForEachChild = 0x49a40c;
// The deleting destructors whose `this` is not the FrameworkObject.
inline constexpr uint32_t kModelNodeDestroy = 0x491170, kAnimatedNodeDestroy = 0x490f50;

// Where each class's interfaces lie from the start of the object, and where the Node part lies.
struct NodeClassLayout {
    uint32_t framework_object, node_interface, node_part;
};
inline constexpr NodeClassLayout kNodeKind0Layout{0xa4, 0xac, 0x0c};
inline constexpr NodeClassLayout kModelNodeLayout{0x148, 0x150, 0x04};
inline constexpr NodeClassLayout kAnimatedNodeLayout{0x88, 0x90, 0x08};
inline constexpr NodeClassLayout kSceneNodeLayout{0x54, 0x5c, 0x08};

// The distance K of an entry from a NodeInterface to the Node routines, and from a FrameworkObject to them.
constexpr uint32_t interface_shift(const NodeClassLayout& l) { return l.node_interface - (l.node_part + 0x30); }
constexpr uint32_t object_shift(const NodeClassLayout& l) { return l.framework_object - (l.node_part + 0x28); }
// From a FrameworkObject to the NodeInterface layout of the Node routines (the name of the FrameworkObject).
constexpr uint32_t object_to_interface_shift(const NodeClassLayout& l) {
    return l.framework_object - (l.node_part + 0x30);
}

struct Entry {
    uint32_t address;  // the entry's place in the executable
    uint32_t shift;    // K
    uint32_t target;   // the routine it continues in
};

// The NodeInterface operations of the Node part, in the interface's slot order from slot 2 (slot 0 is attach,
// slot 1 the class's own clear): name, has_name, the context's two calls, context, owner, add_child and
// remove_child. The defaults of slots 10 to 15 read nothing of `this` and are used as they are.
inline constexpr uint32_t kNodeInterfaceTargets[] = {kNodeName,    kNodeHasName, kNodeContextCallA,
                                                     kNodeContextCallB, kNodeContext, kNodeOwner,
                                                     kNodeAddChild, kNodeRemoveChild};

// One class's entries: attach, the eight operations above, the FrameworkObject's dispatch and name, and where
// the class has no translated entry of its own for them, its deleting destructor (from the FrameworkObject to
// the start its destructor takes) and its clear of the children (to a translated entry that expects another
// layout). The entries lie 16 bytes apart from the class's first.
struct ClassEntries {
    uint32_t first;
    NodeClassLayout layout;
    uint32_t destroy_target = 0, destroy_shift = 0;  // 0: no entry
    uint32_t clear_target = 0, clear_shift = 0;      // 0: no entry
    uint32_t clear_place = 0;                        // 0: the place after the destructor's
    constexpr uint32_t attach() const { return first; }
    constexpr uint32_t interface_operation(unsigned i) const { return first + 0x10 * (1 + i); }
    constexpr uint32_t dispatch() const { return first + 0x10 * 9; }
    constexpr uint32_t object_name() const { return first + 0x10 * 10; }
    constexpr uint32_t destroy() const { return first + 0x10 * 11; }
    constexpr uint32_t clear() const { return clear_place != 0 ? clear_place : first + 0x10 * 12; }
    static constexpr unsigned kCount = 13;
};

// The parameter classes of the first group (0x68 bytes: the Node part at +8, FrameworkObject +0x50,
// NodeInterface +0x58). Their clear goes on in the parameters' translated clear entry 0x494e50, whose body takes
// `this` as the interface lies in the parameter base's own layout (+0x50) while the entry subtracts only the word
// before it: ours first moves `this` to +0x50, where the word before is the FrameworkObject's displacement word
// (0), so that the translated entry leaves it there.
inline constexpr NodeClassLayout kParameterLayout{0x50, 0x58, 0x08};
inline constexpr uint32_t kParameterClear = 0x494e50;

inline constexpr ClassEntries kNodeKind0Entries{0x4940a0, kNodeKind0Layout};
inline constexpr ClassEntries kModelNodeEntries{0x4946d0, kModelNodeLayout, kModelNodeDestroy,
                                                kModelNodeLayout.framework_object};
inline constexpr ClassEntries kAnimatedNodeEntries{0x4947a0, kAnimatedNodeLayout, kAnimatedNodeDestroy,
                                                   kAnimatedNodeLayout.framework_object - 0x50};
inline constexpr uint32_t kParameterEntryPlaces[6] = {0x4953d0, 0x4954e0, 0x493fb0, 0x4941e0, 0x4943b0, 0x494580};
constexpr ClassEntries parameter_entries(unsigned family) {
    return {kParameterEntryPlaces[family], kParameterLayout, 0, 0, kParameterClear, 0x58 - 0x50};
}
// The six parameter classes of the first group, one for each track family (scalar, position, rotation, scale,
// spline position, spline rotation).
inline constexpr ClassEntries kParameterEntries[6] = {parameter_entries(0), parameter_entries(1),
                                                      parameter_entries(2), parameter_entries(3),
                                                      parameter_entries(4), parameter_entries(5)};
// The three parameter classes of the second group (float, vector, matrix): the Node part at +8, the interfaces
// where each class has them. The parameters' translated clear entries subtract only the word before `this`, and
// in these classes the word before the parameter base's interface position is no displacement word (it is the
// FrameworkObject's table, or the value), so no entry of ours can lead into them: their clear goes on in the Node
// part's clear, without the parameter's disconnect (which these parameters, never connected, do not need).
inline constexpr uint32_t kNodeClearChildren = 0x499d78;
constexpr ClassEntries value_parameter_entries(uint32_t first, NodeClassLayout l) {
    return {first, l, 0, 0, kNodeClearChildren, interface_shift(l)};
}
inline constexpr ClassEntries kFloatParameterEntries = value_parameter_entries(0x4956f0, {0x4c, 0x54, 0x08});
inline constexpr ClassEntries kVec3ParameterEntries = value_parameter_entries(0x4942d0, {0x54, 0x5c, 0x08});
inline constexpr ClassEntries kMatrixParameterEntries = value_parameter_entries(0x4944a0, {0x88, 0x90, 0x08});

// SceneNode: its deleting destructor and its clear have translated entries of their own.
inline constexpr ClassEntries kSceneNodeEntries{0x494e60, kSceneNodeLayout};
// The game's own entries that run from its bytes, whose places no entry of ours may take: the kind-0 node part's
// entry from its FrameworkObject to its deleting destructor (this := this - [this - 4] - 0x98).
inline constexpr uint32_t kGameEntryPlaces[] = {0x4a5620};

// NodeKind5: the transform node (with the Node part) at +8; its deleting destructor has a translated entry, its
// clear is the Node part's. The stretch of the classes' tables has no free run of thirteen places left, so its
// entries lie in the node parts' stretch, whose entries run from their bytes in the same way. The place after its
// run is the game's kind-0 part entry and the next one a translated entry of that part: its clear lies past them.
inline constexpr ClassEntries kNodeKind5Entries{
    0x4a5560, {0x74, 0x7c, 0x08}, 0, 0, kNodeClearChildren, interface_shift({0x74, 0x7c, 0x08}), 0x4a5640};

inline constexpr ClassEntries kClassEntries[] = {
    kNodeKind0Entries,    kModelNodeEntries,      kAnimatedNodeEntries,  kParameterEntries[0],
    kParameterEntries[1], kParameterEntries[2],   kParameterEntries[3],  kParameterEntries[4],
    kParameterEntries[5], kFloatParameterEntries, kVec3ParameterEntries, kMatrixParameterEntries,
    kSceneNodeEntries,    kNodeKind5Entries};

// Entry i of a class (those a class has no use for are not made: their target is 0).
constexpr Entry entry_of(const ClassEntries& c, unsigned i) {
    const uint32_t at = i == 12 ? c.clear() : c.first + 0x10 * i;
    if (i == 0) return {at, interface_shift(c.layout), kNodeAttach};
    if (i <= 8) return {at, interface_shift(c.layout), kNodeInterfaceTargets[i - 1]};
    if (i == 9) return {at, object_shift(c.layout), kNodeForEachChild};
    if (i == 10) return {at, object_to_interface_shift(c.layout), kNodeName};
    if (i == 11) return {at, c.destroy_shift, c.destroy_target};
    return {at, c.clear_shift, c.clear_target};
}

// Every entry of the synthetic executable, in class order.
inline constexpr unsigned kEntryCount = ClassEntries::kCount * std::size(kClassEntries);
struct EntryTable {
    Entry entries[kEntryCount];
};
constexpr EntryTable all_entries() {
    EntryTable t{};
    unsigned n = 0;
    for (const ClassEntries& c : kClassEntries)
        for (unsigned i = 0; i < ClassEntries::kCount; ++i) t.entries[n++] = entry_of(c, i);
    return t;
}
inline constexpr EntryTable kEntries = all_entries();

}  // namespace whole_run::node_entries
