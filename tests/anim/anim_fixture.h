// Fixture of the animation classes' tests: the scene world with the animation data of game_fixture_anim, the
// memory Stream, and builders of archive bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture_anim.h"
#include "support/game_fixture_scene.h"

namespace recomp::test {

inline uint32_t bits_of(float f) { return std::bit_cast<uint32_t>(f); }

// Archive bytes, little-endian.
struct Archive {
    Bytes bytes;
    Archive& u16(uint16_t v) {
        bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
        return *this;
    }
    Archive& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Archive& f32(float f) { return u32(bits_of(f)); }
    Archive& text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Archive& add(const Archive& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    // The NamedObject body: version 0, type name, name, kind, no children.
    Archive& named(const std::string& type, const std::string& name, uint16_t kind = 0) {
        return u16(0).text(type).text(name).u16(kind).u32(0);
    }
    // The ControllerBase body: version 0, a word, two strings, no name pairs, the NamedObject body.
    Archive& controller(const std::string& name) { return u16(0).u32(0).text("").text("").u32(0).named("t", name); }
};

class AnimTest : public AnimGameTest {
protected:
    AnimTest() { put_anim_data(); }

    // The tools library's lists as the framework world binds them: a node of `size` bytes (header constructed)
    // appended to the list when one is given, and the nodes of a list, first to last.
    uint32_t make_node(uint32_t size, uint32_t list = 0) {
        uint32_t node = guest_alloc(ctx, size);
        call_thiscall(0x110011d1, node, {});
        if (list != 0) call_thiscall(0x110011ae, list, {node});
        return node;
    }
    std::vector<uint32_t> nodes(uint32_t list) {
        std::vector<uint32_t> out;
        for (uint32_t n = read32(ctx, list + 8); n != list + 4 && n != 0 && out.size() < 1000; n = read32(ctx, n + 4))
            out.push_back(n);
        return out;
    }

    uint32_t stream = kAnimStream;
    void feed(const Bytes& bytes) {
        anim_log().stream.input = bytes;
        anim_log().stream.position = 0;
        anim_log().stream.written.clear();
    }
    void feed(const Archive& a) { feed(a.bytes); }
    size_t consumed() const { return anim_log().stream.position; }
    const Bytes& written() const { return anim_log().stream.written; }

    const std::vector<uint32_t>& freed() const { return framework_log().freed; }
};

}  // namespace recomp::test
