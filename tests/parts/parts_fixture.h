// Fixture of the node part tests: the parts' surroundings, frames for unwind actions and zeroed blocks to build
// parts in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"
#include "support/game_fixture_parts.h"

namespace recomp::test {

inline constexpr uint32_t kFrameworkObjectVtable = 0x4b1d54, kNodeInterfaceDVtable = 0x4b1edc;
inline constexpr uint32_t kUntouched = 0xCDCDCDCDu;

class PartsTest : public GameTest {
protected:
    PartsTest() : real_counted_ref_release(ctx.guest_functions.find(0x405cd0)) { put_parts_data(); }

    // The translation of counted_ref_release, which put_parts_data replaces by a recording double.
    GuestFn real_counted_ref_release;

    PartsLog& log() { return parts_log(); }
    std::vector<PartCall>& calls() { return parts_log().calls; }

    // A block of `size` bytes, every word kUntouched.
    uint32_t block(uint32_t size) {
        uint32_t at = guest_alloc(ctx, size);
        for (uint32_t o = 0; o < size; o += 4) write32(ctx, at + o, kUntouched);
        return at;
    }
    // The words of a block that are no longer kUntouched, as (offset, value).
    std::vector<std::pair<uint32_t, uint32_t>> written(uint32_t at, uint32_t size) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t o = 0; o < size; o += 4)
            if (read32(ctx, at + o) != kUntouched) out.push_back({o, read32(ctx, at + o)});
        return out;
    }
    // A fresh frame of 0x100 bytes below its ebp.
    uint32_t frame() { return guest_alloc(ctx, 0x100) + 0x100; }
    // An unwind action entered with ebp on the frame, as its routine or the C runtime enters it.
    void run_action(uint32_t action, uint32_t ebp) {
        uint32_t esp = ctx.esp;
        ctx.ebp = ebp;
        call(ctx, action, 0x7E0FFFF0);
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(ctx.ebp, ebp);
    }
    // fs:[0] as it was before the call: every frame is unlinked again.
    void expect_frames_unlinked() { EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu); }
};

}  // namespace recomp::test

namespace recomp::test {

// A recording double of the routine at Address: notes (its address in hex, this, its caller's state word).
template <uint32_t Address>
void record_routine(CpuContext& ctx) {
    char name[16];
    std::snprintf(name, sizeof name, "%x", Address);
    parts_log().calls.push_back({name, ctx.ecx, read32(ctx, ctx.ebp - 4)});
    return_stdcall_void(ctx, 0);
}

}  // namespace recomp::test
