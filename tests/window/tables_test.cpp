#include <gtest/gtest.h>

#include <set>
#include <string>

#include "window/window_support.h"

namespace recomp {
uint32_t oem_key_scan(uint32_t ch);
}

namespace recomp::test {
namespace {

using Tables = WindowTest;

int count_services(const std::string& dll) {
    int n = 0;
    for (const auto& [d, name] : registered_host_services()) n += d == dll;
    return n;
}

TEST_F(Tables, EveryListedNameIsServedAndTheDialogFunctionsAreNot) {
    EXPECT_EQ(count_services("user32.dll"), 56);
    EXPECT_EQ(count_services("gdi32.dll"), 20);
    for (const char* name : {"DialogBoxParamA", "EndDialog", "GetDlgItem", "CheckDlgButton", "IsDlgButtonChecked",
                             "DlgDirListA", "DlgDirSelectExA", "wsprintfa"})
        EXPECT_EQ(resolve_host_import("user32.dll", name), nullptr) << name;
    EXPECT_EQ(resolve_host_import("gdi32.dll", "CreateDIBSection"), nullptr);
}

TEST_F(Tables, ConstantServicesAnswerTheirHandlesAndBalanceTheStack) {
    struct Case {
        const char* dll;
        const char* name;
        unsigned args;
        uint32_t result;
    };
    for (Case c : {Case{"user32.dll", "LoadCursorA", 2, 16}, Case{"user32.dll", "LoadIconA", 2, 20},
                   Case{"user32.dll", "GetDC", 1, 32}, Case{"gdi32.dll", "CreateCompatibleDC", 1, 36},
                   Case{"gdi32.dll", "SelectObject", 2, 40}, Case{"gdi32.dll", "CreateSolidBrush", 1, 44},
                   Case{"gdi32.dll", "CreateFontA", 14, 48}, Case{"gdi32.dll", "SelectPalette", 3, 52},
                   Case{"user32.dll", "LoadMenuA", 2, 64}, Case{"user32.dll", "LoadAcceleratorsA", 2, 68},
                   Case{"user32.dll", "RegisterWindowMessageA", 1, 0xC000}, Case{"user32.dll", "SetWindowPos", 7, 1},
                   Case{"gdi32.dll", "StretchBlt", 11, 1}, Case{"user32.dll", "DefWindowProcA", 4, 0},
                   Case{"gdi32.dll", "GetSystemPaletteEntries", 4, 0}}) {
        std::vector<uint32_t> a(c.args, 0x55);
        GuestFn fn = resolve_host_import(c.dll, c.name);
        ASSERT_NE(fn, nullptr) << c.name;
        uint32_t esp = ctx.esp;
        ctx.esp -= 4 * c.args;
        for (unsigned k = 0; k < c.args; ++k) put32(ctx.esp + 4 * k, 0x55);
        push32(ctx, 0);
        fn(ctx);
        EXPECT_EQ(ctx.esp, esp) << c.name;
        EXPECT_EQ(ctx.eax, c.result) << c.name;
    }
}

TEST_F(Tables, ServicesWithBehaviour) {
    EXPECT_EQ(user32("SetRect", {kScratch, 1, 2, 3, 4}), 1u);
    EXPECT_EQ(read32(ctx, kScratch + 12), 4u);
    fill_guest(ctx, kScratch, 0xAA, 80);
    EXPECT_EQ(user32("BeginPaint", {0x104, kScratch}), 32u);
    EXPECT_EQ(get_bytes(kScratch, 64), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(read8(ctx, kScratch + 64), 0xAA);
    EXPECT_EQ(user32("GetWindowRect", {0x999, kScratch}), 1u);
    EXPECT_EQ(read32(ctx, kScratch + 8), 640u);
    EXPECT_EQ(read32(ctx, kScratch + 12), 480u);
    EXPECT_EQ(user32("GetSystemMetrics", {0}), 640u);
    EXPECT_EQ(user32("GetSystemMetrics", {1}), 480u);
    EXPECT_EQ(user32("GetSystemMetrics", {2}), 0u);
    EXPECT_EQ(call("gdi32.dll", "GetDeviceCaps", {32, 12}), 16u);
    EXPECT_EQ(call("gdi32.dll", "GetDeviceCaps", {32, 14}), 1u);
    EXPECT_EQ(call("gdi32.dll", "GetDeviceCaps", {32, 8}), 0u);
}

TEST_F(Tables, OemKeyScan) {
    struct Case {
        uint32_t ch, code;
    };
    for (Case c : {Case{'a', 0x1E}, Case{'A', 0x2001E}, Case{'1', 2}, Case{'=', 13}, Case{'q', 16}, Case{'`', 41},
                   Case{'\\', 43}, Case{'/', 0x35}, Case{' ', 0x39}, Case{'!', 0xFFFFFFFF}, Case{0, 0xFFFFFFFF},
                   Case{0xE4, 0xFFFFFFFF}, Case{0x161, 0x1E}})
        EXPECT_EQ(oem_key_scan(c.ch), c.code) << c.ch;
    EXPECT_EQ(user32("OemKeyScan", {'Z'}), 0x2002Cu);
}

}  // namespace
}  // namespace recomp::test
