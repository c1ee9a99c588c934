// Fixture of the scene member, scene node, model node, parameter and controller tests: the scene world with the
// node core's data, and the texts of the messages these routines raise (the test's own).
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "support/scene_fixture.h"
#include "support/game_fixture_scene2.h"

namespace recomp::test {

inline uint32_t f32_bits(float f) { return std::bit_cast<uint32_t>(f); }
inline float f32_of(uint32_t b) { return std::bit_cast<float>(b); }

// The messages' texts: E (before and after the index), F.
inline constexpr uint32_t kMemberIndexText = 0x4f7a7c, kMemberIndexAfterText = 0x4f7a98, kNoBindingText = 0x4f7aac;

class Scene3Test : public SceneTest {
protected:
    Scene3Test() {
        put_scene2_data();
        put_text(kMemberIndexText, "no member ");
        put_text(kMemberIndexAfterText, " here");
        put_text(kNoBindingText, "no such binding");
    }
    uint32_t make_scene(const std::string& name) {
        uint32_t s = guest_alloc(ctx, 0x44);
        call_thiscall(0x4965df, s, {make_string(name)});
        return s;
    }
    // A list node carrying payload, appended to the list.
    void append_payload(uint32_t list, uint32_t payload) { put32(SceneTest::make_node(12, list) + 8, payload); }
    std::vector<uint32_t> payloads(uint32_t list) {
        std::vector<uint32_t> out;
        for (uint32_t n : nodes(list)) out.push_back(read32(ctx, n + 8));
        return out;
    }
    // The raised messages' texts, each checked to carry code 0.
    std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (const auto& [code, text] : scene_log().reports) out.push_back(code == 0 ? text : "code " + std::to_string(code));
        return out;
    }
};

}  // namespace recomp::test
