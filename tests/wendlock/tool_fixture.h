// Fixture for the tools library's translations: the translated functions installed, a thread block for the
// exception-frame chain, the module's C runtime import slots bound to our C runtime layer (entered at made-up
// addresses, as the loader would bind them), operator new and delete as recording doubles, and the vtables the
// library's code reads laid down in guest memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "support/guest_fixture.h"

namespace recomp::test {

struct HeapLog {
    std::vector<uint32_t> allocated;  // sizes
    std::vector<uint32_t> freed;      // addresses
};
HeapLog& heap_log();

class ToolTest : public GuestTest {
protected:
    ToolTest();

    // ToolString helpers: a string object built by the translation, its text, and a plain text in guest memory.
    uint32_t make_string(const std::string& text);
    std::string text_of(uint32_t string) { return get_cstr(read32(ctx, string + 4)); }
    uint32_t text(const std::string& s);

    // A list (plain ToolList whose vtable slot 2 records and frees) and its nodes.
    uint32_t make_list();
    uint32_t make_node(uint32_t payload);
    std::vector<uint32_t> payloads(uint32_t list);  // walking next from first
    std::vector<uint32_t> payloads_backwards(uint32_t list);
    uint32_t make_iterator(uint32_t list);  // tool_dlist_cursor_construct

    uint32_t fs_block = 0;
    static constexpr uint32_t kTestListVtable = 0x11007300;  // a list class of the test: slot 1 copy, slot 2 dispose
};

// Nodes handed to the test list's slot 2, in order.
std::vector<uint32_t>& disposed_nodes();

}  // namespace recomp::test
