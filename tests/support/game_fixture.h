// Fixture for tests of the game executable's translations: every translated function installed, a host state,
// a thread block for exception frames, and helpers to lay down the executable's data the way its image holds it.
//
// This file and game_fixture.cpp are the one place that knows the test values of the executable's data: a test
// lays down only what the code under test reads, at the guest addresses the translation reads it from, with
// values of the test's own. Test doubles stand at the addresses of the functions it calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "support/guest_fixture.h"

namespace recomp::test {

class GameTest : public GuestTest {
protected:
    GameTest();

    // Consecutive 32-bit words from address: a table, a jump table's entries, a record.
    void put_words(uint32_t address, std::initializer_list<uint32_t> words);
    // A text of the game (its code page) from UTF-8, with the 0 byte.
    void put_text(uint32_t address, std::string_view utf8);
    // A vtable whose slots are the given function addresses, and an object at `object` whose first word points
    // at it. Answers the object.
    uint32_t put_object(uint32_t object, uint32_t vtable, std::initializer_list<uint32_t> slots);

    // Binds an import slot as the loader would: fn is entered at a made-up address, which the slot then holds.
    // Answers that address.
    uint32_t bind_import(uint32_t slot, GuestFn fn);
    // The same for an export of our C runtime layer ("msvcrt.dll", "strlen").
    uint32_t bind_crt_import(uint32_t slot, std::string_view dll, std::string_view name);

    // The game shell's texts, constants and switch tables, with the test values of game_fixture_shell.h.
    void put_shell_data();
    // The platform layer's texts, formats and switch tables, with the test values of game_fixture_platform.h.
    void put_platform_data();

    uint32_t fs_block = 0;

private:
    uint32_t next_double_ = 0x7F800000;  // made-up addresses of bound imports; no module lies there
};

}  // namespace recomp::test
