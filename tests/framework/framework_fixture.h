// Fixture for the object framework's tests: the framework world of the game fixture, a test Stream (slot 2
// records what is written, slot 3 serves a byte array, all or nothing), strings and lists of the tools library,
// and a test class of NamedObjects for the object lists.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"

namespace recomp::test {

struct TestStreamState {
    Bytes input;
    size_t position = 0;
    Bytes written;
    std::vector<uint32_t> read_counts;  // each read's count
};
TestStreamState& test_stream();

// Guest addresses of the test's own classes.
inline constexpr uint32_t kTestStreamVtable = 0x7E100000, kNamedVtable = 0x7E100100, kPlainVtable = 0x7E100200,
                          kNamedDescriptorVtable = 0x7E100300, kPlainDescriptorVtable = 0x7E100400,
                          kVirtualVtable = 0x7E100500, kNamedType = 0x7E100600, kPlainType = 0x7E100640,
                          kVirtualBaseVtable = 0x7E100700;

// Deletions through the test classes' slot 0, in order.
std::vector<uint32_t>& deleted_objects();

class FrameworkTest : public GameTest {
protected:
    FrameworkTest();

    uint32_t stream = 0;  // the test Stream object
    void feed(const Bytes& bytes) {
        test_stream().input = bytes;
        test_stream().position = 0;
    }
    const Bytes& written() { return test_stream().written; }

    uint32_t make_string(const std::string& text);
    std::string string_text(uint32_t string) { return get_cstr(read32(ctx, string + 4)); }
    uint32_t new_string_slot() { return guest_alloc(ctx, 8); }

    // A framework list (ToolList with the given vtable) and the payloads of its nodes, first to last.
    uint32_t make_list(uint32_t vtable);
    std::vector<uint32_t> payloads(uint32_t list);

    // A descriptor of a test class in ClassList: `named` objects are NamedObjects (body: u32 kind, name text;
    // a kind of 0xFFFFFFFF refuses the body), plain objects are not.
    uint32_t register_test_class(const std::string& name, bool named);
    // A NamedObject of the test class with the given name, kind and reference count.
    uint32_t make_named(const std::string& name, uint32_t kind, uint32_t count = 1);

    // The class name's text and the body, as the stream encodes them.
    static void put_u16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    static void put_u32(Bytes& b, uint32_t v) {
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    static void put_f32(Bytes& b, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put_u32(b, v);
    }
    static void put_text_bytes(Bytes& b, const std::string& s) {
        put_u32(b, static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
};

}  // namespace recomp::test
