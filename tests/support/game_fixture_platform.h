// The test values of the platform layer's data, laid down by GameTest::put_platform_data()
// (game_fixture_platform.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace recomp::test::platform_data {

// Every message, source-file text and result text of the platform layer reads "@" and its own address in
// lower-case hexadecimal ("@4c2f50"), so a trace line or a copied text names where it came from; the text of
// DD_OK (0x4c3068, four bytes before the next text) is "ok". Lay the shell's data first: the DirectDraw
// creation's message is its "DirectDrawCreate".
std::string text_at(uint32_t address);

// The formats: the CD path "%sgame\" from the CD root; the root template "A:\"; the CD element "%c:"; the alias
// "cd%lu" of the tick count; the device type "cdaudio"; the playlist's delimiters " ,"; an unknown DirectDraw
// result "DD error %08lx".
inline constexpr const char* kCdPathFormat = "%sgame\\";
inline constexpr const char* kUnknownDirectDrawFormat = "DD error %08lx";
// The display-mode table: mode 1 to 8 take the eight mode blocks in address order. The four switched DirectDraw
// result texts: their blocks lie in the order of the results.

}  // namespace recomp::test::platform_data
