// The framework objects of the synthetic game's archives as the framework's write methods lay them down: object
// groups of models with their hierarchies, animation clips with their tracks, keys and markers.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "whole_run/archive_bytes.h"

namespace whole_run {

// The parameter node class that plays a track of each class: one of the first parameter group per track family
// (synthetic_node_classes.cpp).
inline std::string_view parameter_of(std::string_view track_class) {
    constexpr std::pair<std::string_view, std::string_view> kFamilies[] = {
        {"ScalarTr", "ParameterA"}, {"PosTrack", "ParameterB"}, {"RotTrack", "ParameterC"},
        {"ScaleTr", "ParameterD"},  {"SplPosTr", "ParameterE"}, {"SplRotTr", "ParameterF"},
    };
    for (auto [track, parameter] : kFamilies)
        if (track == track_class) return parameter;
    return "";
}

// The scenes' objects as the framework's write methods lay them down: each object its class name and its body,
// every body its version first. The descriptions' kinds and type names select the node classes the scene builds
// for them: the group a NodeKind0 (the scene's instance), its models ModelNodes, the clip an AnimatedNode and
// each track a parameter node of its family.
class SceneWriter {
public:
    std::vector<uint8_t> bytes;

    void word16(uint16_t v) { archive_bytes::u16(bytes, v); }
    void word(uint32_t v) { archive_bytes::u32(bytes, v); }
    void name(std::string_view t) { archive_bytes::text(bytes, t); }
    void real(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        archive_bytes::u32(bytes, bits);
    }
    // The NamedObject part: version 0, type name, name, kind, the number of children (the children follow).
    void named(std::string_view type, std::string_view object_name, uint16_t kind, uint32_t children = 0) {
        word16(0);
        name(type);
        name(object_name);
        word16(kind);
        word(children);
    }
    // A child's description (registered class F4, no engine model): the node class it asks for by its type name.
    void description(std::string_view type, std::string_view object_name, uint16_t kind) {
        name("ClassF4");
        word16(0);
        name("");
        named(type, object_name, kind);
    }
    // A model's description (registered class F4): the engine model's name, then the NamedObject part.
    void model(std::string_view object_name, std::string_view engine_model) {
        name("ClassF4");
        word16(0);
        name(engine_model);
        named("ModelNode", object_name, 1);
    }
    // A hierarchy of version 0: each node with its class name, its name, its parent's name (the root's is the
    // root marker) and its matrix by rows, here a translation.
    struct HierarchyNode {
        std::string_view node, parent;
        float x, y, z;
    };
    void hierarchy(std::initializer_list<HierarchyNode> nodes) {
        name("Hierarchy");
        word16(0);
        word(static_cast<uint32_t>(nodes.size()));
        for (const HierarchyNode& n : nodes) {
            name("HierarchyNode");
            word16(0);
            name(n.node);
            name(n.parent);
            const float translation[3] = {n.x, n.y, n.z};
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    real(column == 3 && row < 3 ? translation[row] : row == column ? 1.0f : 0.0f);
        }
    }
    // An object group (registered class F5) of models, each a part's name and its engine model, with the
    // hierarchy that places them; the group's scene node is the scene's instance (NodeKind0, the kind 0 that the
    // entities' 3D objects look for).
    struct Part {
        std::string_view name, engine_model;
    };
    void model_group(std::string_view group_name, std::initializer_list<Part> parts,
                     std::initializer_list<HierarchyNode> nodes) {
        word(1);
        name("ClassF5");
        word16(0);
        word16(0);
        word(static_cast<uint32_t>(parts.size()));
        for (const Part& p : parts) model(p.name, p.engine_model);
        word16(1);
        hierarchy(nodes);
        named("NodeKind0", group_name, 0);
    }
    // A path's step: the key the node it starts from looks its child up by, and the name that child must have.
    struct Step {
        std::string_view key, child;
    };
    // A track's controller: version 0, its word, the node and the channel it drives, the steps of its path (each
    // the child's name, then the key), the NamedObject part of a parameter's description (kind 3).
    void controller(std::string_view track, std::string_view node, std::string_view channel,
                    std::string_view parameter, uint32_t controller_word = 0, std::initializer_list<Step> path = {}) {
        word16(0);
        word(controller_word);
        name(node);
        name(channel);
        word(static_cast<uint32_t>(path.size()));
        for (const Step& step : path) {
            name(step.child);
            name(step.key);
        }
        named(parameter, track, 3);
    }
    // Keys of one class: each its version, its time and its values.
    struct Key {
        float time;
        std::vector<float> values;
    };
    void keys(const std::vector<Key>& list) {
        for (const Key& k : list) {
            word16(0);
            real(k.time);
            for (float v : k.values) real(v);
        }
    }
    // A track as its class writes it: version 1, the key count, the key class's name and the keys, then the
    // track base of version 3 (the controller alone).
    // The controller's word is the track's priority on its channel.
    void track(std::string_view track_class, std::string_view key_class, std::string_view track_name,
               std::string_view node, std::string_view channel, const std::vector<Key>& list,
               uint32_t priority = 0, std::initializer_list<Step> path = {}) {
        name(track_class);
        word16(1);
        word(static_cast<uint32_t>(list.size()));
        name(key_class);
        keys(list);
        word16(3);
        controller(track_name, node, channel, parameter_of(track_class), priority, path);
    }
    // A track of the older layout: version 0, the track base of version 1 (keys of one class and markers), the
    // controller; the track builds its keys from the key objects read.
    void old_track(std::string_view track_class, std::string_view key_class, std::string_view track_name,
                   std::string_view node, std::string_view channel, const std::vector<Key>& list,
                   std::initializer_list<std::pair<float, std::string_view>> markers) {
        name(track_class);
        word16(0);
        word16(1);
        word(static_cast<uint32_t>(list.size()));
        name(key_class);
        keys(list);
        word(static_cast<uint32_t>(markers.size()));
        for (auto [time, marker] : markers) {
            real(time);
            name(marker);
        }
        controller(track_name, node, channel, parameter_of(track_class));
    }
};

}  // namespace whole_run
