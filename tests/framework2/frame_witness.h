// What a callee sees of the exception frames above it, for the tests of the framework routines that keep the
// game's frames: each registration record from fs:[0] up to the test's own, with its handler word, its state
// word and the word its routine keeps at [ebp-0x10] (the record is at ebp-0xc).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "cpu/kit.h"

namespace recomp::test {

struct SeenFrame {
    uint32_t record, handler, state, kept;
    bool operator==(const SeenFrame&) const = default;
};
// One call seen: who saw it (a slot, or a test's own tag), ecx and esp at its entry, and the frames above it.
struct Sighting {
    uint32_t slot, ecx, esp;
    std::vector<SeenFrame> frames;
};
struct FrameWitness {
    uint32_t outer = 0;                   // fs:[0] as the test found it
    std::map<uint32_t, uint32_t> origin;  // slot -> what it held before the witness took it
    std::vector<Sighting> seen;
};
inline FrameWitness g_witness;

inline void note_frames(CpuContext& ctx, uint32_t slot) {
    Sighting s{slot, ctx.ecx, ctx.esp, {}};
    for (uint32_t r = read_fs32(ctx, 0); r != g_witness.outer && s.frames.size() < 8; r = read32(ctx, r))
        s.frames.push_back({r, read32(ctx, r + 4), read32(ctx, r + 8), read32(ctx, r + 12 - 0x10)});
    g_witness.seen.push_back(s);
}
// Notes the frames, then goes on to what the slot held (the real routine), as the slot's caller would have.
template <uint32_t Slot>
void witness(CpuContext& ctx) {
    note_frames(ctx, Slot);
    call_indirect(ctx, g_witness.origin.at(Slot));
}

}  // namespace recomp::test
