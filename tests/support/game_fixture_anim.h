// Test values of the animation classes' data (game_fixture_anim.cpp), laid down by AnimGameTest::put_anim_data
// over the scene world: the key, track, clip, group and F4/F5 vtables with the translations in their slots, the
// classes' names and literals, a memory Stream, a cast double that answers from a table of the test's own, and
// doubles for the C runtime's vector iterators, the class-name slot, a stand-in Hierarchy class and the
// neighbours.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/game_fixture.h"

namespace recomp::test {

// The game fixture with the animation classes' surroundings: put_anim_data lays them down over the scene world.
class AnimGameTest : public GameTest {
protected:
    void put_anim_data();
};

using AnimBytes = std::vector<uint8_t>;

// The memory Stream: slot 2 appends to `written`, slot 3 serves `input` from `position`, all or nothing (a read
// past the end moves nothing and answers 0).
struct AnimStream {
    AnimBytes input;
    size_t position = 0;
    AnimBytes written;
    uint32_t dry_reads = 0;  // reads that moved nothing
};

struct AnimVectorCall {
    char kind;  // 'c' construct, 'd' destruct
    uint32_t at, size, count, routine;
};

struct AnimLog {
    AnimStream stream;
    std::vector<AnimVectorCall> vector_calls;
    std::vector<uint32_t> prepared_tracks;      // spline_rotation_track_prepare_keys: the track
    std::vector<uint32_t> hierarchies_destroyed;  // the stand-in Hierarchy's slot 0: the object
    std::vector<uint32_t> tree_visits;          // node_tree_visit: the node
    std::vector<std::vector<int32_t>> cameras;  // rend_set_camera: position x, y, z, then the nine orientation words
    // cast table: (the first word of the object, target type) -> the offset subtracted
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> casts;
};
AnimLog& anim_log();
// What the node_tree_visit double answers (1 until set).
void anim_set_visit_result(uint32_t result);

// The classes' names in the test world (the class registry's names and the key-name literals).
// The game's literals stand close together, so the test's names are short.
inline constexpr const char* kKeyClassNames[6] = {"KeyS", "KeyP", "KeyR", "KeySS", "KeySP", "KeySR"};
inline constexpr const char* kTrackClassNames[6] = {"TrackS", "TrackP", "TrackR", "TrackSS", "TrackSP", "TrackSR"};

// The stand-in Hierarchy class, registered as "Hier": its body is u32 root flag (0: no root), u32 node count,
// the node names (u32 length + bytes), u32 x 3 of the root's translation (raw f32 bits). Node 0 is the root.
inline constexpr uint32_t kHierVtable = 0x7E200000, kHierNodeVtable = 0x7E200040;
inline constexpr uint32_t kHierSize = 0x18, kHierNodeSize = 0x6c;

// Where the memory Stream object lies.
inline constexpr uint32_t kAnimStream = 0x7E2F0000;

// The F4 and F5 classes' names in the test world; the texts the group's report is built from.
inline constexpr const char *kF4ClassName = "F4", *kF5ClassName = "F5", *kF3ClassName = "F3";
// A class's type literal in the test world: "t:" and its name.
inline std::string type_literal(const std::string& name) { return "t:" + name; }
inline constexpr uint32_t kUnboundBefore = 0x4f7e38, kUnboundAfter = 0x4f7e7c;

}  // namespace recomp::test
