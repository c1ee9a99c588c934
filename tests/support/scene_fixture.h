// Fixture for the scene, registry and named-object tests: the scene world of the game fixture and helpers for
// the tools library's strings, lists and iterators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"
#include "support/game_fixture_scene.h"

namespace recomp::test {

// The tools library's entries behind the executable's slots, as the framework world binds them.
inline constexpr uint32_t kToolStringConstruct = 0x11001118, kToolListConstruct = 0x110014d3,
                          kToolListAppend = 0x110011ae, kToolNodeConstruct = 0x110011d1,
                          kToolIterConstruct = 0x110011a9, kToolIterNext = 0x110011f4;

class SceneTest : public GameTest {
protected:
    SceneTest() { put_scene_world(); }

    uint32_t make_string(const std::string& text) {
        uint32_t s = guest_alloc(ctx, 8);
        construct_string(s, text);
        return s;
    }
    void construct_string(uint32_t at, const std::string& text) {
        uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
        put_cstr(raw, text);
        call_thiscall(kToolStringConstruct, at, {raw, 1});
    }
    std::string string_text(uint32_t string) { return get_cstr(read32(ctx, string + 4)); }

    // A ToolList with the given vtable stored over the library's.
    uint32_t make_list(uint32_t vtable) {
        uint32_t list = guest_alloc(ctx, 16);
        call_thiscall(kToolListConstruct, list, {});
        put32(list, vtable);
        return list;
    }
    // A node of `size` bytes (header constructed), appended to the list when one is given.
    uint32_t make_node(uint32_t size, uint32_t list = 0) {
        uint32_t node = guest_alloc(ctx, size);
        call_thiscall(kToolNodeConstruct, node, {});
        if (list != 0) call_thiscall(kToolListAppend, list, {node});
        return node;
    }
    std::vector<uint32_t> nodes(uint32_t list) {
        std::vector<uint32_t> out;
        for (uint32_t n = read32(ctx, list + 8); n != list + 4 && n != 0 && out.size() < 1000; n = read32(ctx, n + 4))
            out.push_back(n);
        return out;
    }
    uint32_t make_iterator(uint32_t list) {
        uint32_t it = guest_alloc(ctx, 12);
        call_thiscall(kToolIterConstruct, it, {list});
        return it;
    }
};

}  // namespace recomp::test
