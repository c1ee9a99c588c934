#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/mod/service_registry.h"
#include "host/ddraw/ddraw_state.h"
#include "host/timers/timers.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using namespace std::chrono_literals;

// The largest fill at kData is 256 bytes and ends at 0x10100, well short of kOut.
constexpr uint32_t kData = 0x10000, kOut = 0x10400;

class SmallDlls : public GuestTest {
protected:
    uint32_t call(const char* dll, const char* name, std::initializer_list<uint32_t> args) {
        GuestFn fn = resolve_host_import(dll, name);
        EXPECT_NE(fn, nullptr) << dll << "!" << name;
        return call_stdcall(add_service(std::string(dll) + "!" + name, fn), args);
    }
    // The object goes in as the first argument, at the lowest address, with a return address of 0
    // below it. offset is in bytes, so 0x20 selects the ninth vtable entry.
    uint32_t method(uint32_t object, uint32_t offset, std::initializer_list<uint32_t> args) {
        std::vector<uint32_t> all = {object};
        all.insert(all.end(), args);
        ctx.esp -= 4 * static_cast<uint32_t>(all.size());
        for (size_t k = 0; k < all.size(); ++k) put32(ctx.esp + 4 * static_cast<uint32_t>(k), all[k]);
        push32(ctx, 0);
        // A stdcall callee pops the return address and its arguments. With three arguments plus
        // the object, esp must end 4 + 16 = 20 bytes higher.
        uint32_t esp_after = ctx.esp + 4 + 4 * static_cast<uint32_t>(all.size());
        call_indirect(ctx, read32(ctx, read32(ctx, object) + offset));
        EXPECT_EQ(ctx.esp, esp_after);
        return ctx.eax;
    }
};

int count_services(const std::string& dll) {
    int n = 0;
    for (const auto& [d, name] : registered_host_services()) n += d == dll;
    return n;
}

TEST_F(SmallDlls, TablesHoldTheirNames) {
    EXPECT_EQ(count_services("winmm.dll"), 14);
    EXPECT_EQ(count_services("msvfw32.dll"), 4);
    EXPECT_EQ(count_services("comctl32.dll"), 3);
    EXPECT_EQ(count_services("dplayx.dll"), 3);
    // An ordinal with no service resolves to null instead of failing.
    EXPECT_EQ(resolve_host_import("dplayx.dll", "#3"), nullptr);
}

// Handles from different DLLs come from one sequence in steps of 4: a, a + 4 for b, then b + 4 and
// b + 8. Another handle taken in between would shift the later numbers.
TEST_F(SmallDlls, HandlesContinueTheSharedCounter) {
    uint32_t a = call("comctl32.dll", "ImageList_Create", {16, 16, 0, 1, 1});
    uint32_t b = call("comctl32.dll", "ImageList_Create", {16, 16, 0, 1, 1});
    EXPECT_EQ(b, a + 4);
    EXPECT_EQ(call("msvfw32.dll", "DrawDibOpen", {}), b + 4);
    EXPECT_EQ(call("winmm.dll", "midiStreamOpen", {kOut, 0, 1, 0, 0, 0}), 0u);
    EXPECT_EQ(read32(ctx, kOut), b + 8);
    EXPECT_EQ(call("comctl32.dll", "#17", {}), 0u);
    // Index -1 asks for an append, so the 0 is the new image's index in the empty list, not a
    // failure.
    EXPECT_EQ(call("comctl32.dll", "ImageList_ReplaceIcon", {a, 0xFFFFFFFF, 20}), 0u);
}

TEST_F(SmallDlls, MidiHeadersAndCapabilities) {
    // Offset 16 holds the header's flags. Preparing adds bit 0x2 (0x10 becomes 0x12) and
    // unpreparing removes just that bit.
    put32(kData + 16, 0x10);
    EXPECT_EQ(call("winmm.dll", "midiOutPrepareHeader", {0, kData, 64}), 0u);
    EXPECT_EQ(read32(ctx, kData + 16), 0x12u);
    EXPECT_EQ(call("winmm.dll", "midiOutUnprepareHeader", {0, kData, 64}), 0u);
    EXPECT_EQ(read32(ctx, kData + 16), 0x10u);
    // The 0xEE fill shows where clearing stops: size 20 clears offsets 0 to 19 and leaves offset
    // 20.
    fill_guest(ctx, kData, 0xEE, 256);
    EXPECT_EQ(call("winmm.dll", "midiOutGetDevCapsA", {0, kData, 20}), 0u);
    EXPECT_EQ(read8(ctx, kData + 19), 0);
    EXPECT_EQ(read8(ctx, kData + 20), 0xEE);
    // A size beyond MIDIOUTCAPSA clears the structure and nothing behind it.
    EXPECT_EQ(call("winmm.dll", "midiOutGetDevCapsA", {0, kData, 0xFFFFFFFF}), 0u);
    EXPECT_EQ(read8(ctx, kData + 51), 0);
    EXPECT_EQ(read8(ctx, kData + 52), 0xEE);
    for (const char* name : {"midiOutReset", "midiStreamStop", "midiStreamPause", "midiStreamRestart", "midiStreamClose"})
        EXPECT_EQ(call("winmm.dll", name, {0x104}), 0u) << name;
    EXPECT_EQ(call("winmm.dll", "midiStreamOut", {0x104, kData, 64}), 0u);
    EXPECT_EQ(call("winmm.dll", "midiStreamProperty", {0x104, kData, 0}), 0u);
    EXPECT_EQ(call("winmm.dll", "midiOutSetVolume", {0x104, 0xFFFF}), 0u);
}

TEST_F(SmallDlls, DrawDibDrawKeepsThePictureItAccepts) {
    // An 8-bit DIB of 2 x 1 with a two-entry colour table and the bits behind it.
    put32(kData, 40);
    put32(kData + 4, 2);
    put32(kData + 8, 1);
    write16(ctx, kData + 14, 8);
    // The colour count puts the bits at 40 + 2 * 4 = 48; the draw call passes a null bits pointer,
    // so they have to be found there.
    put32(kData + 32, 2);
    put32(kData + 40, 0x00000000);  // black
    put32(kData + 44, 0x00FF0000);  // red
    // Two one-byte pixels, red then black, padded to the four bytes a DIB row needs.
    put_bytes(kData + 48, {1, 0, 0, 0});
    uint32_t flips = ddraw_state(ctx).flip_count;
    EXPECT_EQ(call("msvfw32.dll", "DrawDibDraw", {1, 32, 0, 0, 640, 480, kData, 0, 0, 0, 2, 1, 0}), 1u);
    EXPECT_EQ(ddraw_state(ctx).flip_count, flips + 1);
    write16(ctx, kData + 14, 16);  // a depth Video for Windows pictures do not come in
    EXPECT_EQ(call("msvfw32.dll", "DrawDibDraw", {1, 32, 0, 0, 640, 480, kData, 0, 0, 0, 2, 1, 0}), 0u);
    EXPECT_EQ(ddraw_state(ctx).flip_count, flips + 1);
    EXPECT_EQ(call("msvfw32.dll", "DrawDibBegin", {1, 32, 640, 480, kData, 640, 480, 0}), 1u);
    EXPECT_EQ(call("msvfw32.dll", "DrawDibClose", {1}), 1u);
}

TEST_F(SmallDlls, DirectPlayIsUnavailableAndTheLobbySaysNotLobbied) {
    // A marker, to show that the failing call leaves its output word alone.
    put32(kOut, 0x5555);
    EXPECT_EQ(call("dplayx.dll", "#1", {kData, kOut, 0}), 0x80004005u);
    EXPECT_EQ(read32(ctx, kOut), 0x5555u);
    EXPECT_EQ(call("dplayx.dll", "#2", {0x401000, 0}), 0x80004005u);
    EXPECT_EQ(call("dplayx.dll", "#4", {0, kOut, 0, 0, 0}), 0u);
    uint32_t first = read32(ctx, kOut);
    EXPECT_EQ(call("dplayx.dll", "#4", {0, kOut + 4, 0, 0, 0}), 0u);
    uint32_t second = read32(ctx, kOut + 4);
    EXPECT_NE(read32(ctx, first), read32(ctx, second));  // a vtable of its own each time
    put32(kData, 0x7777);
    for (uint32_t lobby : {first, second}) {
        EXPECT_EQ(method(lobby, 0x20, {0, kData + 4, kData}), 0x8877042Eu);
        EXPECT_EQ(method(lobby, 0x04, {}), 1u);
        // Release answers 0, yet the first object's vtable is used again below, so it must stay
        // readable.
        EXPECT_EQ(method(lobby, 0x08, {}), 0u);
    }
    EXPECT_EQ(read32(ctx, kData), 0x7777u);
    EXPECT_FAILURE(method(first, 0x00, {0, 0}), "the runtime doesn't have IDirectPlayLobby method 0x0 yet");
}

TEST_F(SmallDlls, TimersAreRecordedButNeverCalled) {
    // Static, so that the lambda can set it without a capture and still convert to a plain
    // function pointer.
    static bool called;
    called = false;
    register_function(0x401000, [](CpuContext& c) {
        called = true;
        return_stdcall(c, 5, 0);
    });
    EXPECT_EQ(call("winmm.dll", "timeSetEvent", {10, 1, 0x401000, 0x99, 0}), 1u);
    EXPECT_EQ(call("winmm.dll", "timeKillEvent", {1}), 0u);
    // A delay of 0 is stored as a period of 1 ms. The id is 2 although timer 1 is gone: ids are
    // not reused.
    EXPECT_EQ(call("winmm.dll", "timeSetEvent", {0, 1, 0x401000, 0x99, 1}), 2u);
    EXPECT_EQ(call("winmm.dll", "timeSetEvent", {10, 1, 0x401000, 0x98, 0}), 3u);
    TimerState& ts = timer_state(ctx);
    ASSERT_EQ(ts.timers.size(), 2u);
    EXPECT_EQ(ts.timers[0].period, 1ms);
    EXPECT_TRUE(ts.timers[0].periodic);
    // Entry 1 is the timer with id 3, since killing the first timer removed its entry.
    EXPECT_EQ(ts.timers[1].user, 0x98u);
    EXPECT_TRUE(ts.watchdog_started);
    EXPECT_NE(timer_earliest_due(), UINT64_MAX);

    // The watchdog thread looks every millisecond and notes the timer due; a busy machine may keep it waiting for
    // its turn far longer, so the test waits for the note, failing only as hung after ten seconds. The timer's
    // callback had its time meanwhile (30 ms at least) and is never called.
    std::this_thread::sleep_for(30ms);
    const auto hung = std::chrono::steady_clock::now() + 10s;
    while (!timer_due_flag() && std::chrono::steady_clock::now() < hung) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(timer_due_flag());
    EXPECT_EQ(ts.timers.size(), 2u);  // the one-shot timer is still listed
    EXPECT_FALSE(called);

    // Killing an unknown id also returns 0 and leaves the list as it was.
    EXPECT_EQ(call("winmm.dll", "timeKillEvent", {42}), 0u);
    EXPECT_EQ(ts.timers.size(), 2u);
    call("winmm.dll", "timeKillEvent", {2});
    call("winmm.dll", "timeKillEvent", {3});
    EXPECT_EQ(timer_earliest_due(), UINT64_MAX);
    // Killing the last timers resets the earliest due time but does not take back a due note
    // already made.
    EXPECT_TRUE(timer_due_flag());
}

}  // namespace
}  // namespace recomp::test
