// The game's key classes for virtual keys and control codes, and the four blink counters stepped every frame.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kFirstTableKey = 16, kTableKeys = 31, kF1 = 112, kF12 = 123, kFirstFunctionClass = 15,
                   kDefaultKeyClass = 7;
constexpr uint32_t kFirstTableCode = 8, kTableCodes = 20;

uint8_t virtual_key_class(VirtualKeyBlock block) {
    switch (block) {
        case VirtualKeyBlock::class3: return 3;
        case VirtualKeyBlock::class4: return 4;
        case VirtualKeyBlock::class6: return 6;
        case VirtualKeyBlock::class7: return 7;
        case VirtualKeyBlock::class8: return 8;
        case VirtualKeyBlock::class9: return 9;
        case VirtualKeyBlock::class10: return 10;
        case VirtualKeyBlock::class11: return 11;
        case VirtualKeyBlock::class12: return 12;
        case VirtualKeyBlock::class13: return 13;
        case VirtualKeyBlock::class30: return 30;
        default: return kDefaultKeyClass;
    }
}

// The blink counters: period in ms, the tick of the last step, the counter byte.
constexpr struct {
    uint32_t period, last_step, counter;
} kBlinkCounters[] = {{5, 0x52304c, 0x523050}, {20, 0x523054, 0x523058}, {100, 0x523064, 0x523068},
                      {300, 0x52306c, 0x523070}};

}  // namespace

// int __cdecl classify_virtual_key(u32 key, u32 unused, u8* out_class)
GUEST_FUNCTION(0x47eea0, classify_virtual_key) {
    uint32_t key = arg(ctx, 0), out_class = arg(ctx, 2);
    write8(ctx, out_class, kDefaultKeyClass);
    if (key - kFirstTableKey < kTableKeys) {
        uint8_t target = read8(ctx, kVirtualKeyIndex + (key - kFirstTableKey));
        write8(ctx, out_class, virtual_key_class(jump_block(ctx, kVirtualKeyTable, target)));
    } else if (key >= kF1 && key <= kF12) {
        write8(ctx, out_class, static_cast<uint8_t>(key - kF1 + kFirstFunctionClass));
    }
    return_cdecl(ctx, 1);
}

// int __cdecl classify_control_key(u32 code, u32 unused, u8* out_class)
GUEST_FUNCTION(0x47efa0, classify_control_key) {
    uint32_t code = arg(ctx, 0), out_class = arg(ctx, 2);
    uint8_t key_class = low8(code);
    if (code - kFirstTableCode < kTableCodes) {
        uint8_t target = read8(ctx, kControlKeyIndex + (code - kFirstTableCode));
        switch (jump_block(ctx, kControlKeyTable, target)) {
            case ControlKeyBlock::class0: key_class = 0; break;
            case ControlKeyBlock::class1: key_class = 1; break;
            case ControlKeyBlock::class2: key_class = 2; break;
            case ControlKeyBlock::class4: key_class = 4; break;
            case ControlKeyBlock::class5: key_class = 5; break;
            default: break;
        }
    }
    write8(ctx, out_class, key_class);
    return_cdecl(ctx, 1);
}

// u32 __cdecl update_blink_timers(void): steps each counter whose period has passed; answers the tick.
GUEST_FUNCTION(0x47f190, update_blink_timers) {
    uint32_t now = call_import(ctx, kGetTickCountSlot, here);
    for (const auto& c : kBlinkCounters) {
        if (now - read32(ctx, c.last_step) > c.period) {
            write32(ctx, c.last_step, now);
            write8(ctx, c.counter, static_cast<uint8_t>(read8(ctx, c.counter) + 1));
        }
    }
    return_cdecl(ctx, now);
}

}  // namespace sporewake
