// Fixture for the script interpreter's and the progress record's translations: their data laid down with its
// test values, atoi and wsprintfA bound, malloc and free as doubles over the guest heap, and doubles of the
// file calls over one in-memory file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "support/game_fixture.h"
#include "support/game_fixture_script.h"

namespace recomp::test {

// The one file the file doubles serve, and what they saw.
struct FileDoubles {
    std::string contents;        // what a read delivers (from the start of the file)
    uint32_t read_at = 0;        // where the next read starts: 0 in a new test and after each open
    std::string written;         // everything written
    uint32_t read_count = 0;     // bytes asked for by reads
    bool open_fails = false;     // the data-file open answers 0
    bool size_fails = false;     // the size query answers 0
    bool read_fails = false;     // reads answer 0
    bool write_fails = false;    // writes answer 0
    uint32_t closes = 0;         // close calls
    uint32_t allocations = 0;    // malloc calls
};
FileDoubles& file_doubles();

class ScriptTest : public GameTest {
public:
    static constexpr uint32_t kFile = 0x77;  // the handle the open double hands out

protected:
    ScriptTest();

    // A loaded script as the loader leaves it: the text in a tracked block of its size + 1 with a NUL behind it.
    void put_script(uint32_t handle, const std::string& text);
    // Runs a script placed at handle 3; answers game_script_run's result.
    uint32_t run(const std::string& text);

    int32_t script_var(char letter) { return static_cast<int32_t>(read32(ctx, 0x50b850 + 4u * (letter - 'A'))); }
    void set_script_var(char letter, int32_t v) { put32(0x50b850 + 4u * (letter - 'A'), static_cast<uint32_t>(v)); }
    int32_t number(uint32_t k) { return static_cast<int32_t>(read32(ctx, 0x50bef8 + 4 * k)); }
    int32_t var_operand(uint32_t k) { return static_cast<int32_t>(read32(ctx, 0x50bea0 + 4 * k)); }
    std::string text(uint32_t k) { return get_cstr(0x50b8c0 + 100 * k); }

    // Argument lists as the reader leaves them.
    void set_numbers(std::initializer_list<int32_t> values);
    void set_vars(std::initializer_list<int32_t> indices);
};

}  // namespace recomp::test
