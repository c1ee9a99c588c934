/*
 * Drives the runtime's DirectInput objects the way guest code does: by a stdcall to the import
 * that creates the input object, then by calls through the vtable word that each object holds in
 * guest memory. The fixture's helpers build on one another, from input object to device to method
 * call, and pass results through fixed scratch addresses in guest memory. Keys, buttons and cursor
 * position are set directly on the host side, then read back through the device's state method.
 */
#include <gtest/gtest.h>

#include "host/dinput/keyboard.h"
#include "host/mod/service_registry.h"
#include "support/guest_fixture.h"
#include "support/video_test_support.h"

namespace recomp::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kOut = 0x10000, kGuid = 0x10100, kData = 0x11000;

class DirectInput : public GuestTest {
protected:
    // A failed expectation doesn't stop the test, so after a failed call this returns whatever
    // kOut held. The next creation overwrites kOut, hence the result is read at once.
    uint32_t create_input() {
        uint32_t svc = add_service("dinput.dll!DirectInputCreateA", resolve_host_import("dinput.dll", "DirectInputCreateA"));
        EXPECT_EQ(call_stdcall(svc, {0x400000, 0x500, kOut, 0}), 0u);
        return read32(ctx, kOut);
    }
    // Calls the method at a byte offset in the object's vtable, with the object itself as first
    // stack argument. The callee must remove everything: three further arguments make four words,
    // so esp has to rise by 16 bytes plus 4 for the return address.
    uint32_t method(uint32_t object, uint32_t offset, std::initializer_list<uint32_t> args) {
        std::vector<uint32_t> all = {object};
        all.insert(all.end(), args);
        uint32_t target = read32(ctx, read32(ctx, object) + offset);
        ctx.esp -= 4 * static_cast<uint32_t>(all.size());
        for (size_t k = 0; k < all.size(); ++k) put32(ctx.esp + 4 * static_cast<uint32_t>(k), all[k]);
        push32(ctx, 0);
        uint32_t esp_after = ctx.esp + 4 + 4 * static_cast<uint32_t>(all.size());
        call_indirect(ctx, target);
        EXPECT_EQ(ctx.esp, esp_after) << "method at " << offset;
        return ctx.eax;
    }
    // Writes only the first word of the GUID. Clearing kOut first makes a success that stores no
    // object come back as 0, just like a failure.
    uint32_t create_device(uint32_t input, uint32_t guid_first) {
        put32(kGuid, guid_first);
        put32(kOut, 0);
        uint32_t r = method(input, 0x0C, {kGuid, kOut, 0});
        return r == 0 ? read32(ctx, kOut) : 0;
    }
};

TEST_F(DirectInput, CreatesKeyboardAndMouseAndRefusesOtherDevices) {
    uint32_t input = create_input();
    uint32_t again = create_input();
    EXPECT_NE(input, again);
    EXPECT_EQ(read32(ctx, input), read32(ctx, again));  // one vtable per run
    uint32_t keyboard = create_device(input, 0x6F1D2B61);
    uint32_t mouse = create_device(input, 0x6F1D2B60);
    EXPECT_NE(keyboard, 0u);
    EXPECT_NE(mouse, 0u);
    // The flag kept under a device's address is true for a keyboard and false for a mouse.
    EXPECT_TRUE(keyboard_state(ctx).devices.at(keyboard));
    EXPECT_FALSE(keyboard_state(ctx).devices.at(mouse));
    put32(kGuid, 0x6F1D2B70);
    // A marker instead of zero shows that a refused creation leaves the output word alone.
    put32(kOut, 0x1234);
    EXPECT_EQ(method(input, 0x0C, {kGuid, kOut, 0}), 0x80040154u);
    EXPECT_EQ(read32(ctx, kOut), 0x1234u);
    EXPECT_EQ(method(input, 0x00, {0, kOut}), 0u);
    EXPECT_EQ(read32(ctx, kOut), input);
    EXPECT_FAILURE(method(input, 0x10, {0, 0, 0, 0}), "the runtime doesn't have IDirectInput method 0x10 yet");
}

// The state is read at the pacing clock's time, which the test drives: a busy machine may hold the test longer
// between the taps and the read than a tap stays down.
TEST_F(DirectInput, KeyboardStateHoldsAQuickTapUntilItsTimeIsUp) {
    uint32_t keyboard = create_device(create_input(), 0x6F1D2B61);
    DrivenClock clock(MonoClock::time_point(std::chrono::seconds(1000)));
    auto now = clock.now();
    record_key(ctx, 0x39, true, now);
    // This release is stamped 5 ms ahead of the driven clock, and the key must still read as down.
    record_key(ctx, 0x39, false, now + 5ms);
    record_key(ctx, 0x1C, true, now - 100ms);
    record_key(ctx, 0x1C, false, now - 95ms);  // its release came due 35 ms ago
    // The 0xEE filler tells bytes the call never touched from bytes it cleared to zero.
    fill_guest(ctx, kData, 0xEE, 0x300);
    EXPECT_EQ(method(keyboard, 0x24, {300, kData}), 0u);
    EXPECT_EQ(read8(ctx, kData + 0x39), 0x80);
    EXPECT_EQ(read8(ctx, kData + 0x1C), 0);
    EXPECT_EQ(read8(ctx, kData + 0xFF), 0);
    EXPECT_EQ(read8(ctx, kData + 256), 0xEE);  // only the 256-byte key array
    // A short buffer gets only its 16 bytes, so the byte right after it keeps the filler.
    EXPECT_EQ(method(keyboard, 0x24, {16, kData + 0x200}), 0u);
    EXPECT_EQ(read8(ctx, kData + 0x210), 0xEE);
}

TEST_F(DirectInput, MouseReportsMotionSinceItsLastReportAndButtons) {
    uint32_t mouse = create_device(create_input(), 0x6F1D2B60);
    fill_guest(ctx, kData, 0xEE, 64);
    // The first report shows no motion. The next gives 10 and -5 for a cursor at 330, 235, so
    // motion counts from 320, 240.
    EXPECT_EQ(method(mouse, 0x24, {16, kData}), 0u);
    EXPECT_EQ(get_bytes(kData, 16), std::vector<uint8_t>(16, 0));
    ctx.host_state().cursor_x = 330;
    ctx.host_state().cursor_y = 235;
    record_key(ctx, kRightButtonKey, true, MonoClock::now());
    method(mouse, 0x24, {16, kData});
    EXPECT_EQ(read_i32(ctx, kData), 10);
    EXPECT_EQ(read_i32(ctx, kData + 4), -5);
    // The buttons are single bytes from offset 12; the right one is byte 13, which puts its 0x80
    // in bits 8 to 15 of this little-endian word.
    EXPECT_EQ(read32(ctx, kData + 12), 0x8000u);
    // A record larger than DIMOUSESTATE is cleared whole (bytes 16-19 of a 20-byte one too); the byte after it
    // stays.
    fill_guest(ctx, kData, 0xEE, 64);
    method(mouse, 0x24, {20, kData});
    std::vector<uint8_t> cleared(20, 0);
    cleared[13] = 0x80;  // the right button, still held
    cleared.push_back(0xEE);
    EXPECT_EQ(get_bytes(kData, 21), cleared);
    method(mouse, 0x24, {8, kData + 32});  // lX and lY only
    EXPECT_EQ(read8(ctx, kData + 40), 0xEE);
}

TEST_F(DirectInput, CapabilitiesAndTrivialMethods) {
    uint32_t input = create_input();
    uint32_t keyboard = create_device(input, 0x6F1D2B61), mouse = create_device(input, 0x6F1D2B60);
    fill_guest(ctx, kData, 0xEE, 128);
    // The caller states the structure's size in its first word before the call; 44 bytes are
    // eleven words, the last at offset 40.
    put32(kData, 44);
    EXPECT_EQ(method(keyboard, 0x0C, {kData}), 0u);
    EXPECT_EQ(read32(ctx, kData), 44u);
    EXPECT_EQ(read32(ctx, kData + 4), 1u);
    EXPECT_EQ(read32(ctx, kData + 8), 3u);
    EXPECT_EQ(read32(ctx, kData + 12), 0u);
    EXPECT_EQ(read32(ctx, kData + 16), 256u);
    EXPECT_EQ(read32(ctx, kData + 40), 0u);
    EXPECT_EQ(read8(ctx, kData + 44), 0xEE);
    put32(kData + 64, 0xFFFFFFF0);  // a wild dwSize is cut to the structure
    method(mouse, 0x0C, {kData + 64});
    EXPECT_EQ(read32(ctx, kData + 64 + 8), 2u);
    EXPECT_EQ(read32(ctx, kData + 64 + 16), 2u);
    EXPECT_EQ(read8(ctx, kData + 64 + 44), 0xEE);
    for (uint32_t offset : {0x1Cu, 0x20u}) EXPECT_EQ(method(keyboard, offset, {}), 0u);
    EXPECT_EQ(method(keyboard, 0x2C, {0}), 0u);
    EXPECT_EQ(method(keyboard, 0x34, {0, 0}), 0u);
    EXPECT_EQ(method(keyboard, 0x18, {0, 0}), 0u);
    EXPECT_EQ(method(keyboard, 0x04, {}), 1u);
    EXPECT_EQ(method(keyboard, 0x08, {}), 0u);
}

}  // namespace
}  // namespace recomp::test
