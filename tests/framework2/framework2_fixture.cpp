/*
 * Prepares guest memory and the function table so that the glue routines call doubles, which log
 * what they see in one shared journal. Each fixture starts by emptying the journal and the
 * recorder table, so nothing carries over between tests. A test asks for a recorder and gets a
 * guest address; when guest code calls it, the address leads back to the tag, argument count and
 * answer stored for it.
 */
#include "framework2/framework2_fixture.h"

#include <cstdio>
#include <array>
#include <utility>

namespace recomp::test {
namespace {

GlueJournal g_journal;

struct Recorder {
    std::string tag;
    unsigned arg_count;
    uint32_t result;
};
std::map<uint32_t, Recorder> g_recorders;

void run_recorder(CpuContext& ctx, uint32_t address) {
    const Recorder& r = g_recorders.at(address);
    // Holds the latest recorder call only, so a test has to look before another recorder runs.
    g_journal.last_args.clear();
    for (unsigned i = 0; i < r.arg_count; ++i) g_journal.last_args.push_back(arg(ctx, i));
    char text[64];
    std::snprintf(text, sizeof text, "%s %x", r.tag.c_str(), ctx.ecx);
    g_journal.events.push_back(text);
    return_stdcall(ctx, r.arg_count, r.result);
}

// One entry per recorder address: the function table holds plain function pointers.
template <unsigned N>
void recorder_entry(CpuContext& ctx) {
    // A plain function pointer carries no data, so the address is rebuilt from N by the same
    // formula recorder() uses: N = 3 stands for kDoubleBase + 0x30.
    run_recorder(ctx, kDoubleBase + 0x10 * N);
}
template <unsigned... N>
constexpr std::array<GuestFn, sizeof...(N)> make_entries(std::integer_sequence<unsigned, N...>) {
    return {recorder_entry<N>...};
}
constexpr auto kRecorderEntries = make_entries(std::make_integer_sequence<unsigned, 64>{});

void value_delete(CpuContext& ctx) {
    g_journal.events.push_back("delete " + Framework2Test::hex_of(ctx.ecx) + " " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, ctx.ecx);
}
void value_clone(CpuContext& ctx) {
    uint32_t copy = guest_alloc(ctx, 4);
    write32(ctx, copy, kValueVtable);
    g_journal.events.push_back("clone " + Framework2Test::hex_of(ctx.ecx));
    return_stdcall(ctx, 0, copy);
}
void dynamic_cast_double(CpuContext& ctx) {
    uint32_t object = arg(ctx, 0), target = arg(ctx, 3);
    g_journal.cast_calls.push_back({object, target});
    // A pair the test did not enter answers 0, a failed cast; the call is noted either way.
    auto it = g_journal.casts.find({object, target});
    return_cdecl(ctx, it == g_journal.casts.end() ? 0 : it->second);
}

}  // namespace

GlueJournal& journal() { return g_journal; }

std::string Framework2Test::hex_of(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

Framework2Test::Framework2Test() {
    put_framework_world();
    put_glue_data();
    g_journal = GlueJournal{};
    // Recorder addresses are numbered by the table's size, so emptying it starts them at
    // kDoubleBase again.
    g_recorders.clear();
    register_function(kValueVtable + 0x40, value_delete);
    register_function(kValueVtable + 0x50, value_clone);
    put_words(kValueVtable, {kValueVtable + 0x40, kValueVtable + 0x50});
    bind_import(0x5256d4, dynamic_cast_double);
    // _ftol behind its import slot; the executable's jump stub reaches it.
    bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");
}

uint32_t Framework2Test::make_string(const std::string& text) {
    uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
    put_cstr(raw, text);
    uint32_t s = guest_alloc(ctx, 8);
    call_thiscall(0x11001118, s, {raw, 1});
    return s;
}

uint32_t Framework2Test::make_value() {
    uint32_t v = guest_alloc(ctx, 4);
    put32(v, kValueVtable);
    return v;
}

uint32_t Framework2Test::recorder(const std::string& tag, unsigned arg_count, uint32_t result) {
    unsigned n = static_cast<unsigned>(g_recorders.size());
    uint32_t address = kDoubleBase + 0x10 * n;
    g_recorders[address] = Recorder{tag, arg_count, result};
    // There are 64 entries, so n may be 0 to 63 and a 65th recorder in one test makes at() throw.
    register_function(address, kRecorderEntries.at(n));
    return address;
}

uint32_t Framework2Test::with_virtual_base(uint32_t object, unsigned entry, uint32_t offset) {
    uint32_t vbtable = guest_alloc(ctx, 24);
    // The other entries get a far-off offset, so code that reads the wrong entry misses the base.
    for (unsigned i = 0; i < 6; ++i) put32(vbtable + 4 * i, i == entry ? offset : 0x7FF0u);
    put32(object + 4, vbtable);
    // The offset counts from the vbtable pointer at +4, not from the object's start: offset 0x10
    // puts the base at object + 0x14.
    return object + 4 + offset;
}

}  // namespace recomp::test
