// Doubles of what the executable's engine binding calls: the library services, the tracked blocks, the debug
// report, the data path, the engine entries (each recording its number and arguments) and the engine call
// wrappers; and a fixture that binds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace recomp::test {

struct BindingLog {
    struct Call {
        uint32_t what;  // an entry number, or one of the neighbour codes below
        std::vector<uint32_t> args;
    };
    std::vector<Call> calls;
    std::vector<uint32_t> report_lines;
    uint32_t missing_export = 0;    // GetProcAddress answers 0 for this export number
    uint32_t failing_alloc = 0;     // tracked_alloc answers 0 for this size
    uint32_t init_status = 100000;  // what entry 1 answers
    uint32_t next_handle = 7;
    uint32_t next_block = 0x20000010;
    std::vector<uint32_t> calls_of(uint32_t what) const;
    size_t entry_calls() const;  // calls of engine entries
    size_t count(uint32_t what) const;
};

// Neighbour codes in BindingLog::Call::what (entries are 1 to 86).
enum : uint32_t {
    kLoadLibraryCall = 1000,
    kFreeLibraryCall,
    kTrackedAllocCall,
    kTrackedFreeCall,
    kDataPathCall,
    kDepthMappingCall,
    kGuardedCallICall,
    kGuardedCallJCall,
};

class BindingTest : public GameTest {
protected:
    BindingTest();
    BindingLog& log();
    // Each entry slot holds its double; the library as the binding would leave it.
    void bind_entry_doubles();
};

}  // namespace recomp::test
