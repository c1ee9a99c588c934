/*
 * Sets up what the framework tests need in guest memory: a Stream backed by host byte vectors, two
 * small classes with descriptors and run-time type records, and helpers that make strings, lists
 * and objects. The vtables hold addresses at which host functions are registered, so a virtual
 * call made by guest code lands in the routines here. Those routines receive nothing but a
 * CpuContext, so they share their results with the tests through g_stream and g_deleted. The
 * constructor resets both, which keeps one test's records out of the next.
 */
#include "framework/framework_fixture.h"

#include <algorithm>

#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

TestStreamState g_stream;
std::vector<uint32_t> g_deleted;

// --- The test Stream -------------------------------------------------------------------------------------------

void stream_write(CpuContext& ctx) {
    // Successive writes accumulate in one byte vector, and feed() does not clear it, so a test
    // that writes twice sees both bodies.
    uint32_t source = arg(ctx, 0), count = arg(ctx, 1);
    for (uint32_t i = 0; i < count; ++i) g_stream.written.push_back(read8(ctx, source + i));
    return_stdcall(ctx, 2, 1);
}
void stream_read(CpuContext& ctx) {
    uint32_t destination = arg(ctx, 0), count = arg(ctx, 1);
    g_stream.read_counts.push_back(count);
    // The position stays at or below the input's size, so the subtraction cannot wrap. With 2 of 6
    // bytes consumed, a count of 4 is served and 5 is refused. A refusal moves neither the
    // position nor any bytes, but its count is already logged.
    if (count > g_stream.input.size() - g_stream.position) {
        return_stdcall(ctx, 2, 0);
        return;
    }
    copy_to_guest(ctx, destination, g_stream.input.data() + g_stream.position, count);
    g_stream.position += count;
    return_stdcall(ctx, 2, 1);
}

// --- Test classes --------------------------------------------------------------------------------------------

// TestNamed: {vptr, vbtable, count, name ToolString, kind}; its vbtable's entry 1 names the object itself.
constexpr uint32_t kNamedSize = 0x18, kNamedName = 0x0c, kNamedKind = 0x14;
uint32_t g_named_vbtable = 0;

// The flags argument is popped but not read and nothing is freed, so an object stays readable
// after its deletion has been logged.
void object_destroy(CpuContext& ctx) {
    g_deleted.push_back(ctx.ecx);
    return_stdcall(ctx, 1, ctx.ecx);
}
void named_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx + kNamedName); }
void named_kind(CpuContext& ctx) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kNamedKind)); }

// Leaves the name at kNamedName unset: both callers must construct a string there before the
// object is used. The vbtable address is valid once the fixture's constructor has run.
uint32_t new_named(CpuContext& ctx, uint32_t kind) {
    uint32_t o = guest_alloc(ctx, kNamedSize);
    write32(ctx, o, kNamedVtable);
    write32(ctx, o + 4, g_named_vbtable);
    write32(ctx, o + 8, 0);
    write32(ctx, o + kNamedKind, kind);
    return o;
}

// ClassInfo::create of the test classes (thiscall on the descriptor, Stream*).
void named_create(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    uint32_t kind = call_cdecl_at(ctx, 0x4af7ec, 0x7E100800, {s});
    // The refusal is decided before anything is allocated, so there is nothing to give back. The
    // name text then stays unread in the stream.
    if (kind == 0xFFFFFFFFu) {
        return_stdcall(ctx, 1, 0);
        return;
    }
    uint32_t o = new_named(ctx, kind);
    call_cdecl_at(ctx, 0x4af837, 0x7E100800, {o + kNamedName, s});
    return_stdcall(ctx, 1, o);
}
void plain_create(CpuContext& ctx) {
    // The value read is dropped; the call is there to move the stream past the 4-byte body.
    call_cdecl_at(ctx, 0x4af7ec, 0x7E100800, {arg(ctx, 0)});
    uint32_t o = guest_alloc(ctx, 8);
    write32(ctx, o, kPlainVtable);
    return_stdcall(ctx, 1, o);
}

}  // namespace

TestStreamState& test_stream() { return g_stream; }
std::vector<uint32_t>& deleted_objects() { return g_deleted; }

FrameworkTest::FrameworkTest() {
    put_framework_world();
    g_stream = TestStreamState{};
    g_deleted.clear();

    register_function(0x7E100010, stream_write);
    register_function(0x7E100020, stream_read);
    put_words(kTestStreamVtable, {0, 0, 0x7E100010, 0x7E100020});
    stream = guest_alloc(ctx, 4);
    put32(stream, kTestStreamVtable);

    register_function(0x7E100030, object_destroy);
    register_function(0x7E100040, named_name);
    register_function(0x7E100050, named_kind);
    register_function(0x7E100060, named_create);
    register_function(0x7E100070, plain_create);
    put_words(kNamedVtable, {0x7E100030, 0x7E100040, 0, 0x7E100050});
    put_words(kPlainVtable, {0x7E100030});
    put_words(kNamedDescriptorVtable, {0, 0x489510, 0x7E100060});
    put_words(kPlainDescriptorVtable, {0, 0x489510, 0x7E100070});
    g_named_vbtable = guest_alloc(ctx, 8);
    put_words(g_named_vbtable, {0, 0xFFFFFFFCu});  // entry 1: the object itself (object + 4 - 4)

    // Run-time types: TestNamed derives from NamedObject and ObjectBase; TestPlain from ObjectBase only.
    put_words(kNamedType, {0, 0});
    // The decorated name starts at offset 8 of a type descriptor, behind two pointer-sized words.
    put_text(kNamedType + 8, ".?AVTestNamed@@");
    put_words(kPlainType, {0, 0});
    put_text(kPlainType + 8, ".?AVTestPlain@@");
    auto locator = [&](uint32_t vtable, std::initializer_list<uint32_t> types) {
        uint32_t n = static_cast<uint32_t>(types.size());
        uint32_t col = guest_alloc(ctx, 0x20 + 4 * n + 0x18 * n), chd = col + 0x14, bases = col + 0x24,
                 bcds = bases + 4 * n;
        put_words(col, {0, 0, 0, *types.begin(), chd});
        put_words(chd, {0, 0, n, bases});
        uint32_t i = 0;
        for (uint32_t type : types) {
            uint32_t bcd = bcds + 0x18 * i;
            put32(bases + 4 * i, bcd);
            // The first type is the class itself and counts the bases that follow it: for three
            // types the second word is 2, 0, 0. The displacements 0, -1, 0 place each base at the
            // object's start, without a virtual base.
            put_words(bcd, {type, i == 0 ? n - 1 : 0, 0, 0xFFFFFFFFu, 0, 0});
            ++i;
        }
        // The run-time type lookup finds the locator in the word just before the vtable, so that
        // word must stay free for it: 0x7E1000FC for kNamedVtable.
        put32(vtable - 4, col);
    };
    locator(kNamedVtable, {kNamedType, 0x4f6a10, 0x4f6a30});
    locator(kPlainVtable, {kPlainType, 0x4f6a30});
}

uint32_t FrameworkTest::make_string(const std::string& text) {
    uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
    put_cstr(raw, text);
    uint32_t s = guest_alloc(ctx, 8);
    call_thiscall(0x11001118, s, {raw, 1});
    return s;
}

uint32_t FrameworkTest::make_list(uint32_t vtable) {
    uint32_t list = guest_alloc(ctx, 16);
    call_thiscall(0x110014d3, list, {});
    // The library's constructor sets up the empty list first and the derived vtable goes in
    // afterwards, as in a derived class's constructor.
    put32(list, vtable);
    return list;
}

std::vector<uint32_t> FrameworkTest::payloads(uint32_t list) {
    std::vector<uint32_t> out;
    // The list is a ring whose end marker is the link pair at list + 4, so its next field is at
    // list + 8. The bound of 1000 ends the walk on a damaged ring, and also cuts a longer list
    // short.
    for (uint32_t n = read32(ctx, list + 8); n != list + 4 && out.size() < 1000; n = read32(ctx, n + 4))
        out.push_back(read32(ctx, n + 8));
    return out;
}

uint32_t FrameworkTest::register_test_class(const std::string& name, bool named) {
    uint32_t d = guest_alloc(ctx, 12);
    put32(d, named ? kNamedDescriptorVtable : kPlainDescriptorVtable);
    uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(name.size() + 1));
    put_cstr(raw, name);
    // The name string is the member at d + 4 and must exist before the descriptor is handed to the
    // class list.
    call_thiscall(0x11001118, d + 4, {raw, 1});
    call_cdecl(0x4af36d, {d});
    return d;
}

uint32_t FrameworkTest::make_named(const std::string& name, uint32_t kind, uint32_t count) {
    uint32_t o = new_named(ctx, kind);
    write32(ctx, o + 8, count);
    uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(name.size() + 1));
    put_cstr(raw, name);
    call_thiscall(0x11001118, o + kNamedName, {raw, 1});
    return o;
}

}  // namespace recomp::test
