// The node part classes' surroundings (game_fixture_parts.cpp), laid down by put_parts_data: recording doubles
// of the tools library's list and string routines, of operator new and delete and of the counted-reference
// release, and the test values of the interfaces' vbtables. Each double notes the state word of the routine that
// called it (its caller's [ebp-4]), so that tests see which state each step runs in.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace recomp::test {

// NodeInterfaceA's stand-alone vbtable: entry 1 (its FrameworkObject) is 4 from the vbptr at +4.
inline constexpr uint32_t kPartsInterfaceAVbtable = 0x4b1d00;

struct PartCall {
    std::string what;  // "list_clear", "list_destruct", "list_construct", "string_destruct", "list_node",
                       // "new", "delete", "release"
    uint32_t object;   // this, the size asked of new, the block deleted, the reference released
    uint32_t state;    // the caller's [ebp-4] at the call
    bool operator==(const PartCall&) const = default;
};
void PrintTo(const PartCall& call, std::ostream* os);

struct PartsLog {
    std::vector<PartCall> calls;
    bool refuse_new = false;  // operator new answers 0; else a block whose every word is 0xCDCDCDCD
    std::vector<uint32_t> new_blocks;
    std::vector<uint32_t> cleared_vtables;  // each cleared list's first word when ToolList::clear ran
};
PartsLog& parts_log();

}  // namespace recomp::test
