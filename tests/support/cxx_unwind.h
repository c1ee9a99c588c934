// What the game's C runtime does to the frames that a C++ exception leaves, for tests of translated code that
// keeps the game's exception frames. This system raises and dispatches no guest exception (a throw ends the run),
// so a test double that stands for a throwing callee calls unwind_cxx_frames and then throws CxxUnwound on the
// host: the frames' unwind actions run exactly as the game's runtime would run them, and the test sees what
// they destroyed.
//
// The model: from fs:[0] to the record the test names as the catcher's, each registration record { next,
// handler stub, state } (its routine's ebp 12 bytes above it) is unwound. Its handler stub is entered the way the
// system entered it, with the runtime's frame handler behind the executable's import slot replaced for the moment
// by a catcher of eax, the stub's FuncInfo. From the record's state down to -1, the FuncInfo's unwind map gives
// each state's action and the state after it; an action is entered with ebp on its frame. fs:[0] is then the
// catcher's record.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cpu/kit.h"
#include "cpu/memory.h"

namespace recomp::test {

// Thrown on the host by a double once it has unwound the guest frames above its catcher.
struct CxxUnwound : std::runtime_error {
    CxxUnwound() : std::runtime_error("a guest C++ exception passed") {}
};

struct UnwoundFrame {
    uint32_t record = 0, handler = 0, func_info = 0;
    int32_t state = -1;            // the record's state when the exception passed
    std::vector<uint32_t> actions;  // the unwind actions run, in order
};

namespace cxx_unwind_detail {
inline uint32_t& caught_func_info() {
    static uint32_t v = 0;
    return v;
}
// Stands for __CxxFrameHandler: notes the FuncInfo that the handler stub loaded into eax.
inline void catch_func_info(CpuContext& ctx) {
    caught_func_info() = ctx.eax;
    ctx.eax = 1;  // ExceptionContinueSearch
    ctx.esp += 4;
}
inline constexpr uint32_t kCatcherAddress = 0x7E7F0000, kReturnAddress = 0x7E7F0010;
}  // namespace cxx_unwind_detail

inline constexpr uint32_t kFuncInfoMagic = 0x19930520;

// A FuncInfo record at `at` as the compiler lays it down (magic, max state, unwind map, no try blocks), with its
// unwind map at `map`: entry i is {state after it, action}.
inline void put_func_info(CpuContext& ctx, uint32_t at, uint32_t map,
                          const std::vector<std::pair<int32_t, uint32_t>>& entries) {
    write32(ctx, at, kFuncInfoMagic);
    write32(ctx, at + 4, static_cast<uint32_t>(entries.size()));
    write32(ctx, at + 8, map);
    for (uint32_t i = 12; i < 28; i += 4) write32(ctx, at + i, 0);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        write32(ctx, map + 8 * i, static_cast<uint32_t>(entries[i].first));
        write32(ctx, map + 8 * i + 4, entries[i].second);
    }
}

// Unwinds the records from fs:[0] up to (not including) `catcher`; frame_handler_slot is the executable's import
// slot of __CxxFrameHandler, which the handler stubs reach.
inline std::vector<UnwoundFrame> unwind_cxx_frames(CpuContext& ctx, uint32_t catcher, uint32_t frame_handler_slot) {
    using namespace cxx_unwind_detail;
    std::vector<UnwoundFrame> frames;
    uint32_t saved_slot = read32(ctx, frame_handler_slot);
    ctx.guest_functions.insert(kCatcherAddress, catch_func_info);
    write32(ctx, frame_handler_slot, kCatcherAddress);
    uint32_t saved_ebp = ctx.ebp;
    for (uint32_t record = read_fs32(ctx, 0); record != catcher && frames.size() < 64; record = read32(ctx, record)) {
        UnwoundFrame f;
        f.record = record;
        f.handler = read32(ctx, record + 4);
        f.state = static_cast<int32_t>(read32(ctx, record + 8));
        caught_func_info() = 0;
        uint32_t esp = ctx.esp;
        call(ctx, f.handler, kReturnAddress);
        ctx.esp = esp;
        f.func_info = caught_func_info();
        if (f.func_info == 0 || read32(ctx, f.func_info) != kFuncInfoMagic) {
            frames.push_back(f);
            break;
        }
        uint32_t max_state = read32(ctx, f.func_info + 4), map = read32(ctx, f.func_info + 8);
        for (int32_t state = f.state; state >= 0 && static_cast<uint32_t>(state) < max_state;) {
            uint32_t action = read32(ctx, map + 8 * static_cast<uint32_t>(state) + 4);
            int32_t next = static_cast<int32_t>(read32(ctx, map + 8 * static_cast<uint32_t>(state)));
            write32(ctx, record + 8, static_cast<uint32_t>(next));
            if (action != 0) {
                f.actions.push_back(action);
                uint32_t before = ctx.esp;
                ctx.ebp = record + 12;
                call(ctx, action, kReturnAddress);
                ctx.esp = before;
            }
            state = next;
        }
        frames.push_back(f);
    }
    write_fs32(ctx, 0, catcher);
    ctx.ebp = saved_ebp;
    write32(ctx, frame_handler_slot, saved_slot);
    return frames;
}

}  // namespace recomp::test
