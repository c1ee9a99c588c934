// DirectInput: the IDirectInput object and the keyboard and mouse devices, reading the host's key state.
#include <algorithm>
#include <array>
#include <cstring>

#include "cpu/kit.h"
#include "host/dinput/keyboard.h"
#include "host/mod/com.h"
#include "host/mod/service_registry.h"
#include "host/video/frame_pacing.h"

namespace recomp {
namespace {

// Only the first four bytes of the device GUID are compared.
constexpr uint32_t kGuidSysMouse = 0x6F1D2B60u, kGuidSysKeyboard = 0x6F1D2B61u;
constexpr uint32_t kClassNotRegistered = 0x80040154u;

void query_interface(CpuContext& ctx) {
    // Hands back the same object whatever interface was asked for.
    write32(ctx, arg(ctx, 2), arg(ctx, 0));
    return_stdcall(ctx, 3, 0);
}
// References are not counted: add_ref reports 1 and release 0, and the object and its entry in
// kb.devices stay as they are.
void add_ref(CpuContext& ctx) { return_stdcall(ctx, 1, 1); }
void release(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }

void create_device(CpuContext& ctx) {
    uint32_t guid = arg(ctx, 1), out = arg(ctx, 2);
    uint32_t first = read32(ctx, guid);
    if (first != kGuidSysMouse && first != kGuidSysKeyboard) {
        // The output pointer is left unwritten here.
        return_stdcall(ctx, 4, kClassNotRegistered);
        return;
    }
    KeyboardState& kb = keyboard_state(ctx);
    uint32_t device = make_com_object(ctx, kb.device_vtable, 8);
    // True marks a keyboard, false a mouse; the later calls tell the devices apart by this entry.
    kb.devices[device] = first == kGuidSysKeyboard;
    write32(ctx, out, device);
    return_stdcall(ctx, 4, 0);
}

bool is_keyboard(CpuContext& ctx, uint32_t device) {
    const KeyboardState& kb = keyboard_state(ctx);
    auto it = kb.devices.find(device);
    return it == kb.devices.end() || it->second;
}

// DIDEVCAPS (44 bytes): dwSize, dwFlags, dwDevType, dwAxes, dwButtons, then fields left 0. The zeroing goes no
// further than the structure's own size, whatever dwSize claims.
constexpr uint32_t kDevCapsSize = 44;

void get_capabilities(CpuContext& ctx) {
    uint32_t device = arg(ctx, 0), caps = arg(ctx, 1);
    uint32_t size = std::min(read32(ctx, caps), kDevCapsSize);
    bool keyboard = is_keyboard(ctx, device);
    // dwSize itself stays as the caller wrote it. A claimed 100 is cut to 44 and clears bytes 4 to
    // 43; the test keeps size - 4 from wrapping below zero.
    if (size > 4) fill_guest(ctx, caps + 4, 0, size - 4);
    write32(ctx, caps + 4, 1);
    write32(ctx, caps + 8, keyboard ? 3 : 2);
    // A keyboard has no axes and 256 buttons, one for each byte of key state that get_device_state
    // can deliver; a mouse has two of each.
    write32(ctx, caps + 12, keyboard ? 0 : 2);
    write32(ctx, caps + 16, keyboard ? 256 : 2);
    return_stdcall(ctx, 2, 0);
}

// DIMOUSESTATE, the layout the mouse delivers: lX, lY, lZ, four button bytes.
constexpr uint32_t kMouseStateSize = 16;

void get_device_state(CpuContext& ctx) {
    uint32_t device = arg(ctx, 0), size = arg(ctx, 1), data = arg(ctx, 2);
    // Must come before the key state is read: the keyboard branch and the mouse buttons both take
    // their bytes from it.
    drain_key_events(ctx, pacing_now());
    KeyboardState& kb = keyboard_state(ctx);
    auto it = kb.devices.find(device);
    if (it != kb.devices.end() && it->second) {
        // At most 256 bytes are copied; the rest of a larger buffer is left alone.
        copy_to_guest(ctx, data, kb.key_state.data(), std::min<uint32_t>(size, 256));
        return_stdcall(ctx, 3, 0);
        return;
    }
    HostState& host = ctx.host_state();
    std::array<uint8_t, 16> state{};
    // The first read has no earlier position and reports no movement. The unsigned difference
    // wraps on purpose: from 100 to 90 gives 0xFFFFFFF6, which reads as -10 when signed.
    uint32_t dx = kb.mouse_seen ? host.cursor_x - kb.mouse_last_x : 0;
    uint32_t dy = kb.mouse_seen ? host.cursor_y - kb.mouse_last_y : 0;
    std::memcpy(&state[0], &dx, 4);
    std::memcpy(&state[4], &dy, 4);
    // Four key-state bytes from kLeftButtonKey on become the four button bytes; lZ, at offset 8,
    // stays 0.
    std::memcpy(&state[12], &kb.key_state[kLeftButtonKey], 4);
    // The caller's whole record is cleared, whatever its size; lX and lY are written whatever the size, the buttons
    // only when the record holds them.
    fill_guest(ctx, data, 0, size);
    copy_to_guest(ctx, data, state.data(), size >= kMouseStateSize ? kMouseStateSize : 8);
    // The next read counts from here, so a movement is delivered once. The position is kept in kb,
    // not per device, so mouse devices share it.
    kb.mouse_seen = true;
    kb.mouse_last_x = host.cursor_x;
    kb.mouse_last_y = host.cursor_y;
    return_stdcall(ctx, 3, 0);
}

// For methods that only report success. ArgCount must match the method's arguments, since a
// stdcall function takes them off the stack itself.
template <unsigned ArgCount>
void ok(CpuContext& ctx) {
    return_stdcall(ctx, ArgCount, 0);
}

void direct_input_create(CpuContext& ctx) {
    KeyboardState& kb = keyboard_state(ctx);
    // Both tables are built on the first call and reused afterwards.
    if (kb.input_vtable == 0) {
        // Each entry gives the method's byte offset in the table, four per slot, and its argument
        // count with the object pointer included; 0x0C is the fourth slot.
        static constexpr ComMethod input_methods[] = {
            {0x00, 3, query_interface}, {0x04, 1, add_ref}, {0x08, 1, release}, {0x0C, 4, create_device}};
        static constexpr ComMethod device_methods[] = {
            {0x00, 3, query_interface}, {0x04, 1, add_ref},  {0x08, 1, release},          {0x0C, 2, get_capabilities},
            {0x18, 3, ok<3>},           {0x1C, 1, ok<1>},    {0x20, 1, ok<1>},            {0x24, 3, get_device_state},
            {0x2C, 2, ok<2>},           {0x34, 3, ok<3>}};
        kb.input_vtable = make_com_vtable(ctx, "IDirectInput", 8, input_methods);
        kb.device_vtable = make_com_vtable(ctx, "IDirectInputDevice", 18, device_methods);
    }
    uint32_t object = make_com_object(ctx, kb.input_vtable, 8);
    write32(ctx, arg(ctx, 2), object);
    return_stdcall(ctx, 4, 0);
}

HOST_SERVICE("dinput.dll", "DirectInputCreateA", direct_input_create);

}  // namespace
}  // namespace recomp
