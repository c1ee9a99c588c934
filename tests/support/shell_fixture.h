// Fixture for the game shell's translations: the shell's data laid down with its test values, the C runtime's
// _ftol and _CIfmod bound to our C runtime layer, malloc and free as recording doubles, and the reports that
// the call tracing shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "support/game_fixture.h"
#include "support/game_fixture_shell.h"

namespace recomp::test {

// What the doubles of the C runtime's heap saw, and how they answer.
struct HeapDoubles {
    std::vector<uint32_t> allocated;  // sizes asked for
    std::vector<uint32_t> freed;      // blocks handed back
    bool fail = false;                // malloc answers 0
    uint32_t next_block = 0x30000000;
};
HeapDoubles& heap_doubles();

// One call of the game's report hook as the call tracing printed it.
struct Report {
    uint32_t return_address;
    std::vector<std::string> words;  // words 1 to 5, as the trace shows them
};

class ShellTest : public GameTest {
protected:
    ShellTest();

    // Runs f with call tracing on and the report hook as the error function; answers the reports it made.
    std::vector<Report> reports_of(const std::function<void()>& f);

    // Binds an import slot to a host service of the runtime ("user32.dll", "wsprintfA").
    void bind_service(uint32_t slot, const char* dll, const char* name);
};

}  // namespace recomp::test
