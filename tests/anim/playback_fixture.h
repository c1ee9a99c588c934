// An animated node of the test's own for the playback and event tests: its vtables with recording doubles, the
// PlaybackControl translations in the slots the framework calls, a clip with markers, and the playback
// constants at their addresses.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "anim/anim_fixture.h"
#include "support/game_fixture_scene.h"

namespace recomp::test {

inline constexpr uint32_t kSetClip = 0x4a0a01, kAdvance = 0x4a0c50, kCycleLength = 0x4a1ac2,
                          kTotalLength = 0x4a1b01, kClipTimeOf = 0x4a1b57, kQueryThunk = 0x494a00,
                          kAccept = 0x4a0938, kIsCurrent = 0x4a099f, kCollectThunk = 0x494a20;
inline constexpr uint32_t kIsPlaying = 0x4a0d9c, kPlay = 0x4a0db8, kStop = 0x4a0de9, kRewind = 0x4a0e1a,
                          kPlaybackClipTime = 0x4a0e4b, kIsFinished = 0x4a0e67, kClipLengthOf = 0x4a0e83,
                          kSetSpeed = 0x4a0ebb, kSetRangeStart = 0x4a0f09, kRangeStartOf = 0x4a0eed,
                          kSetRangeEnd = 0x4a0f91, kSetLoopCount = 0x4a1019, kSetReverse = 0x4a1067,
                          kSetPingPong = 0x4a10b5, kForEachMarker = 0x4a10e7;
// Node fields.
inline constexpr uint32_t kPc = 0x50, kClipField = 0x54, kTimeField = 0x58, kClipTimeField = 0x5c,
                          kLengthField = 0x60, kSpeedField = 0x64, kStartField = 0x68, kEndField = 0x6c,
                          kLoopsField = 0x70, kReverseField = 0x74, kPingPongField = 0x78, kPlayingField = 0x7c,
                          kFinishedField = 0x80;
// The game's constants in the test world.
inline constexpr float kTestZero = 0.0f, kTestMinCycle = 0.001f, kTestPingPong = 2.0f;

struct PlaybackWorld {
    uint32_t may_play = 1, has_child = 1, child = 0, bind_result = 1, owner = 0, current = 0;
    float length = 2.0f;
    std::vector<uint32_t> notified;                        // slot 14's argument
    std::vector<std::pair<uint32_t, uint32_t>> binds;      // the folder bind: reference, value
    std::vector<uint32_t> child_asked;                     // slot 3's argument
    std::vector<std::pair<uint32_t, uint32_t>> queries;    // the Node query: this, name
    std::vector<std::pair<uint32_t, uint32_t>> visits;     // the visitor: base, marker
    int visits_before_stop = -1;                           // the visitor answers 0 at this visit
    std::vector<uint32_t> clips_destroyed;
};
PlaybackWorld& playback_world();

class PlaybackTest : public AnimTest {
protected:
    PlaybackTest();

    // A node with everything unset but its vtables (its playback fields hold 0xCD bytes).
    uint32_t make_animated_node();
    // A clip with one reference held by the test and markers at the given times (list order as given).
    uint32_t make_clip(const std::vector<float>& marker_times = {});
    // The marker records of a clip, in list order.
    std::vector<uint32_t> markers(uint32_t clip) {
        std::vector<uint32_t> out;
        for (uint32_t n : nodes(clip + 0x50)) out.push_back(n + 8);
        return out;
    }
    // set_clip with a by-value reference of its own (count + 1 first, as a caller copies).
    uint32_t set_clip(uint32_t node, uint32_t clip, uint32_t value = 9) {
        if (clip != 0) put32(clip + 8, read32(ctx, clip + 8) + 1);
        return call_thiscall(kSetClip, node, {clip, value});
    }
    double call_float(uint32_t target, uint32_t self, std::initializer_list<uint32_t> args = {}) {
        call_thiscall(target, self, args);
        return fpu_pop(ctx);
    }
    float f32(uint32_t address) { return read_f32(ctx, address); }
    void set_f32(uint32_t address, float v) { write_f32(ctx, address, v); }
    uint32_t refs(uint32_t object) { return read32(ctx, object + 8); }
};

}  // namespace recomp::test
