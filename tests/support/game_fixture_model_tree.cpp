// The model tree's surroundings in the test world: see game_fixture_model_tree.h.
#include "support/game_fixture_model_tree.h"

#include <gtest/gtest.h>

#include <bit>
#include <numbers>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

// Both the doubles' record and their settings. put_model_tree_data replaces it whole, so a test's
// settings must be made after that call.
ModelTreeLog g_log;

constexpr uint32_t kToolStringConstruct = 0x11001118, kToolListConstruct = 0x110014d3, kToolListAppend = 0x110011ae,
                   kToolListNodeConstruct = 0x110011d1, kCountedRefRelease = 0x405cd0;
constexpr uint32_t kFreeingListVtableSlot = 0x7E0F0100;  // the framework world's double that frees a list node

// Logs ecx and the first count stack words as raw values. It has to run before the return helper,
// which pops those words.
void record(CpuContext& ctx, const char* what, uint32_t count) {
    std::vector<uint32_t> args;
    for (uint32_t i = 0; i < count; ++i) args.push_back(arg(ctx, i));
    g_log.calls.push_back({what, ctx.ecx, args});
}
// A CountedRef argument by value at stack word n, released as the callee must.
void release_arg(CpuContext& ctx, uint32_t n) { call_thiscall_at(ctx, kCountedRefRelease, ctx.esp + 4 + 4 * n, 0); }
// Gives a per-object answer from a test's map, or the double's own default when the object has no
// entry.
uint32_t answer(const std::map<uint32_t, uint32_t>& m, uint32_t key, uint32_t otherwise) {
    auto found = m.find(key);
    return found != m.end() ? found->second : otherwise;
}

// The container.
void container_make(CpuContext& ctx) {
    // The reference's pointer word is logged before release_arg runs on it, so the record keeps
    // what the caller passed.
    g_log.calls.push_back({"make", ctx.ecx, {read32(ctx, ctx.esp + 4), arg(ctx, 1)}});
    release_arg(ctx, 0);
    uint32_t made = 0;
    // Objects are handed out in the order the test queued them; an empty queue answers 0, as if
    // nothing could be made.
    if (!g_log.made.empty()) {
        made = g_log.made.front();
        g_log.made.pop_front();
    }
    return_stdcall(ctx, 2, made);
}
void container_give_back(CpuContext& ctx) {
    record(ctx, "give_back", 2);
    return_stdcall_void(ctx, 2);
}
// The part: its NodeInterface, FrameworkObject and TreeOwner slots.
void part_container(CpuContext& ctx) { return_stdcall(ctx, 0, g_log.container); }
void part_failed(CpuContext& ctx) {
    record(ctx, "failed", 0);
    return_stdcall_void(ctx, 0);
}
// Guest address of a string object holding "part", allocated anew by put_model_tree_data.
uint32_t g_part_name = 0;
void part_name(CpuContext& ctx) { return_stdcall(ctx, 0, g_part_name); }
void part_second_query(CpuContext& ctx) {
    record(ctx, "second_query", 1);
    return_stdcall(ctx, 1, g_log.second_query);
}
void owner_changed(CpuContext& ctx) {
    record(ctx, "changed", 0);
    return_stdcall_void(ctx, 0);
}
// Stands at the address of a guest routine, not behind a table slot, and answers 0 for whatever is
// asked.
void node_query(CpuContext& ctx) {
    record(ctx, "node_query", 1);
    return_stdcall(ctx, 1, 0);
}
void node_release(CpuContext& ctx) {
    record(ctx, "node_release", 0);
    return_stdcall_void(ctx, 0);
}
// An attached object: its primary slots and its NodeInterface.
void object_bind(CpuContext& ctx) {
    // Kept in a local because release_arg makes a thiscall of its own, which loads ecx with the
    // reference's address. The log entry and the lookup of the answer both need the original
    // object.
    uint32_t self = ctx.ecx;
    g_log.calls.push_back({"bind", self, {read32(ctx, ctx.esp + 4), arg(ctx, 1)}});
    release_arg(ctx, 0);
    // An object binds successfully unless the test sets another result for it.
    return_stdcall(ctx, 2, answer(g_log.bind_result, self, 1));
}
void object_wants_restart(CpuContext& ctx) {
    record(ctx, "wants_restart", 0);
    return_stdcall(ctx, 0, answer(g_log.wants_restart, ctx.ecx, 0));
}
void object_start(CpuContext& ctx) {
    record(ctx, "start", 0);
    return_stdcall_void(ctx, 0);
}
void object_restart(CpuContext& ctx) {
    record(ctx, "restart", 0);
    return_stdcall_void(ctx, 0);
}
void object_advance(CpuContext& ctx) {
    record(ctx, "advance", 1);
    return_stdcall_void(ctx, 1);
}
// A method of the interface receives object + 0x10 in ecx, so the doubles below subtract that to
// get back to the object. For an object at 0x1000, object_name gets 0x1010 and returns 0x1018.
constexpr uint32_t kAttachedInterface = 0x10, kAttachedName = 0x18;
void object_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx - kAttachedInterface + kAttachedName); }
// Compares the raw argument word with the one value set for this object; an object without an
// entry matches nothing.
void object_match(CpuContext& ctx) {
    uint32_t object = ctx.ecx - kAttachedInterface;
    auto found = g_log.accepts.find(object);
    return_stdcall(ctx, 1, found != g_log.accepts.end() && found->second == arg(ctx, 0) ? 1 : 0);
}
void object_sum(CpuContext& ctx) {
    uint32_t object = ctx.ecx - kAttachedInterface;
    // Logs the object's start, not the interface address in ecx, so the entry compares equal to
    // what attached_object returned.
    g_log.calls.push_back({"sum", object, {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)}});
    return_stdcall(ctx, 3, answer(g_log.sum, object, 0));
}
// A SceneTreeInterface double.
void tree_bind(CpuContext& ctx) {
    // Saved before the release for the same reason as in object_bind. The reference is the first
    // of four stack words.
    uint32_t self = ctx.ecx;
    g_log.calls.push_back({"tree_bind", self, {read32(ctx, ctx.esp + 4), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)}});
    release_arg(ctx, 0);
    return_stdcall(ctx, 4, answer(g_log.bind_result, self, 1));
}
void tree_attach(CpuContext& ctx) {
    record(ctx, "tree_attach", 1);
    return_stdcall_void(ctx, 1);
}
void tree_find(CpuContext& ctx) {
    record(ctx, "tree_find", 1);
    return_stdcall(ctx, 1, g_log.find_answer);
}
void tree_update(CpuContext& ctx) {
    record(ctx, "tree_update", 1);
    return_stdcall_void(ctx, 1);
}
void tree_visibility(CpuContext& ctx) {
    record(ctx, "tree_visibility", 0);
    return_stdcall(ctx, 0, g_log.visibility_answer);
}
// Copies the sixteen words behind the pointer, since the caller's matrix may be gone by the time a
// test looks. They are raw float bits: 1.0f appears as 0x3F800000.
void tree_set_matrix(CpuContext& ctx) {
    std::vector<uint32_t> m;
    for (uint32_t i = 0; i < 16; ++i) m.push_back(read32(ctx, arg(ctx, 0) + 4 * i));
    g_log.calls.push_back({"tree_set_matrix", ctx.ecx, m});
    return_stdcall_void(ctx, 1);
}
// Returns its object and frees nothing, so the memory of a destroyed counted object can still be
// read by a test.
void counted_destroy(CpuContext& ctx) { return_stdcall(ctx, 1, ctx.ecx); }
// A model node's NodeInterface.
void model_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx - kModelInterface + 8); }
void model_container(CpuContext& ctx) { return_stdcall(ctx, 0, g_log.container); }
// The engine.
void engine_find(CpuContext& ctx) {
    // An unknown name answers 0xFFFFFFFF rather than 0, which leaves 0 free to be a real resource
    // number.
    std::string text = read_guest_cstr(ctx, arg(ctx, 0));
    auto found = g_log.resources.find(text);
    return_cdecl(ctx, found != g_log.resources.end() ? found->second : 0xFFFFFFFFu);
}
// One body serves five engine routines, with kind as the index into names. Push and remove (0 and
// 1) take two arguments, the others one. The calls are cdecl, so self is logged as 0.
template <int kind>
void engine_call(CpuContext& ctx) {
    static const char* const names[] = {"push", "remove", "hide", "show", "draw"};
    std::vector<uint32_t> args{arg(ctx, 0)};
    if (kind < 2) args.push_back(arg(ctx, 1));
    g_log.calls.push_back({names[kind], 0, args});
    return_cdecl_void(ctx);
}
// A channel source's own slots.
void source_priority(CpuContext& ctx) { return_stdcall(ctx, 0, answer(g_log.priority, ctx.ecx, 1)); }
void source_leave(CpuContext& ctx) {
    record(ctx, "leave", 1);
    return_stdcall_void(ctx, 1);
}
// The doubles can't reach the fixture's member animated, so its address is kept here too; every
// channel source answers with this same node.
uint32_t g_animated = 0;
void source_animated(CpuContext& ctx) { return_stdcall(ctx, 0, g_animated); }
void clip_time(CpuContext& ctx) {
    // A floating-point result is returned on the x87 stack and not in eax, hence the push followed
    // by a void return.
    fpu_push(ctx, g_log.now);
    return_stdcall_void(ctx, 0);
}
// The three floats are returned through memory: the caller passes the address to fill and gets the
// same address back in eax.
void animated_offset(CpuContext& ctx) {
    uint32_t out = arg(ctx, 0);
    for (uint32_t i = 0; i < 3; ++i) write_f32(ctx, out + 4 * i, g_log.offset[i]);
    return_stdcall(ctx, 1, out);
}
void nothing(CpuContext& ctx) { return_stdcall_void(ctx, 0); }

// A double's place here fixes its guest address through d(), and the tables below name doubles by
// that number. Add new ones at the end, since an insertion would shift every later number.
constexpr GuestFn kDoubles[] = {
    container_make, container_give_back, part_container, part_failed, part_name, part_second_query,  // 0-5
    owner_changed, node_query, node_release, object_bind, object_wants_restart, object_start,       // 6-11
    object_restart, object_advance, object_name, object_match, object_sum, tree_bind,              // 12-17
    tree_attach, tree_find, tree_update, tree_visibility, tree_set_matrix, counted_destroy,        // 18-23
    model_name, model_container, engine_find, engine_call<0>, engine_call<1>, engine_call<2>,      // 24-29
    engine_call<3>, engine_call<4>, source_priority, source_leave, source_animated, clip_time,     // 30-35
    animated_offset, nothing,                                                                      // 36-37
};
// Guest address of double i; they stand 0x10 apart, so d(3) is kTreeDoubles + 0x30.
constexpr uint32_t d(uint32_t i) { return kTreeDoubles + 0x10 * i; }

// Parameter families: track constructor and read entry, parameter bind, find_keys, evaluate, key class, values per
// key in the archive.
struct Family {
    // key_class is an index into kKeyClassNames, and values is the number of floats that source()
    // writes for a key.
    uint32_t track_construct, track_read, bind, find_keys, evaluate, key_class, values;
};
// source() indexes this table with the SourceFamily value itself, so the rows must stay in that
// enum's order.
constexpr Family kFamilies[] = {
    {0x4abaee, 0x4ae6d0, 0x4ab671, 0x4ab755, 0x4ab918, 4, 9},  // position spline
    {0x4aab1e, 0x4ae640, 0x4aa738, 0x4aa81c, 0x4aa9df, 3, 3},  // scalar spline
    {0x4a9bb9, 0x4ae5b0, 0x4a97f3, 0x4a98d7, 0x4a9a9a, 2, 4},  // rotation
    {0x4acbb3, 0x4ae760, 0x4ac7d3, 0x4ac8b7, 0x4aca7a, 5, 4},  // rotation spline
};

// Low byte first, as the x86 guest reads it: 0x1234 becomes 34 12.
void put_bytes_u16(std::vector<uint8_t>& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put_bytes_u32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// A text is a 4-byte length and then its characters, with no terminator: "t" becomes 01 00 00 00
// 74, and an empty text is four zero bytes.
void put_bytes_text(std::vector<uint8_t>& b, const std::string& s) {
    put_bytes_u32(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

}  // namespace

std::vector<TreeCall> ModelTreeLog::of(const std::string& what) const {
    std::vector<TreeCall> out;
    for (const TreeCall& c : calls)
        if (c.what == what) out.push_back(c);
    return out;
}
ModelTreeLog& model_tree_log() { return g_log; }

// Runs the guest's own string constructor on a fresh guest copy of the text. The address given
// must be raw space, as a string already there would be overwritten without being destroyed.
void ModelTreeTest::name(uint32_t string, const std::string& text) {
    uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
    put_text(raw, text);
    call_thiscall(kToolStringConstruct, string, {raw, 1});
}

void ModelTreeTest::put_model_tree_data() {
    // The animation data goes in first because the registrations and casts below add to it and
    // replace parts of it.
    put_anim_data();
    put_matrix4_data();
    g_log = ModelTreeLog{};
    for (uint32_t i = 0; i < std::size(kDoubles); ++i) register_function(d(i), kDoubles[i]);
    // The translations the animation world stands doubles in for.
    for (const GuestFunctionEntry& f : registered_guest_functions())
        if (f.address == 0x49ed2c || f.address == 0x4ad53e) register_function(f.address, f.fn);
    register_function(0x49a40c, node_query);
    register_function(0x499d78, node_release);

    // The part's final vtables (its constructor stores them) and vbtables.
    put_words(0x4b36e8, {0xFFFFFFFCu, 0xa0 - 4, 0xa8 - 4, 0xb0 - 4, 0xbc - 4});
    // A vbtable entry is the distance from the vbptr to a base, not from the object's start. This
    // table serves the vbptr at +0xc, so the base at +0xa0 is entered as 0x94; the table before it
    // serves the one at +4.
    put_words(0x4b36d0, {0, 0xa0 - 0xc, 0xa8 - 0xc, 0xb0 - 0xc, 0xbc - 0xc});
    put_words(0x4b36c8, {0xFFFFFFFCu, 0xc4 - 0xac});
    // Here the vbptr lies behind the bases, so the distances are negative and rely on 32-bit
    // wraparound: from 0xb4 back to 0xa0 is -0x14, stored as 0xFFFFFFEC.
    put_words(0x4b36b8, {0xFFFFFFFCu, 0u - (0xb4 - 0xa0), 0u - (0xb4 - 0xa8)});
    put_words(0x4b36a8, {0xFFFFFFFCu, 0u - (0xc0 - 0xa0), 0u - (0xc0 - 0xa8), 0u - (0xc0 - 0xb0)});
    // Throughout these tables a 0 stands for a slot without a routine; a guest call through it
    // would go to address 0. When a test needs such a slot, give it a double here.
    put_words(0x4b37a4, {0, 0, 0, 0, 0, 0, 0, 0, d(6)});                  // TreeOwner: slot 8 the change notice
    put_words(0x4b376c, {0, 0x4a5630, 0, d(5)});                         // FrameworkObject: query, second query
    put_words(0x4b373c, {0, d(3), d(4), 0, 0, 0, 0, d(2)});              // NodeInterface: failed, name, container
    put_words(0x4b3784, {0x49fc49, 0x49fc9e, 0x49fc17, 0x49fc2d, 0, 0x49fc6a});  // ScaleInterface
    // A NodeKind0's own vtables over the same slots.
    put_words(0x4b220c, {0, 0x494a40, 0, d(5)});
    // The same doubles as the part's tables, so a NodeKind0 also answers with the name "part" and
    // the shared container.
    put_words(0x4b21dc, {0, d(3), d(4), 0, 0, 0, 0, d(2)});
    put_words(0x4b2e5c, {0, 0, kFreeingListVtableSlot});  // the attached list: its slot 2 frees a node
    put_words(0x4b2e4c, {0, 0, kFreeingListVtableSlot});  // a model node's children
    g_part_name = guest_alloc(ctx, 8);
    name(g_part_name, "part");

    // The container is nothing but a vtable pointer, so four bytes are enough; its state is kept
    // in g_log.
    g_log.container = guest_alloc(ctx, 4);
    put_words(kContainerVtable, {0, 0, 0, 0, 0, 0, 0, d(0), d(1)});
    put32(g_log.container, kContainerVtable);

    // Attached objects: vtable, vbptr (NodeInterface at +0x10), a name at +0x18.
    put_words(kAttachedVtable, {d(9), 0, 0, 0, 0, 0, 0, 0, 0, 0, d(10), d(11), 0, d(12), d(13)});
    // The vbptr is at +4, so the entry for the interface at +0x10 is 0x0c.
    put_words(kAttachedVbtable, {0, 0, kAttachedInterface - 4});
    put_words(kAttachedInterfaceVtable, {0, 0, d(14), d(15), 0, 0, 0, 0, 0, 0, d(16)});
    anim_log().casts[{kAttachedVtable, 0x4c27e8}] = 0;

    // SceneTreeInterface doubles: vtable, vbptr (NodeInterface at +0x10).
    put_words(kTreeDoubleVtable,
              {d(17), 0, 0, 0, 0, 0, d(18), 0, d(19), d(20), d(21), 0, 0, d(22)});
    put_words(kTreeDoubleVbtable, {0, 0, 0x10 - 4});
    put_words(kTreeDoubleInterfaceVtable, {0, 0, 0, 0, 0, 0, 0, d(2)});
    anim_log().casts[{kTreeDoubleVtable, 0x4f74f8}] = 0;

    // Counted objects: ObjectBase at +0x60.
    put_words(kCountedVbtable, {0, 0x60 - 4});
    put_words(kCountedObjectBaseVtable, {d(23)});

    // Model nodes, wired to their translations.
    put_words(kModelVbtable, {0xFFFFFFFCu, kModelObject - 4, kModelInterface - 4, kModelChannel - 4, kModelTree - 4});
    // The tree part has a vbptr of its own at kModelTree + 4, so the same bases are measured from
    // there instead of from the node's start.
    put_words(kModelTreeVbtable, {0xFFFFFFFCu, kModelObject - kModelTree - 4, kModelInterface - kModelTree - 4,
                                  kModelChannel - kModelTree - 4});
    put_words(kModelObjectVtable, {0, 0x494880, d(24)});
    put_words(kModelInterfaceVtable, {0, 0, d(24), 0, 0, 0, 0, d(25)});
    put_words(kModelChannelVtable, {0x4a6598, 0x4a6653, 0x4a675a, 0x4a67c7, 0x4a6807});
    put_words(kModelTreeVtable, {0x4a5e23, 0x494940, 0x494950, 0x494960, 0x494970, 0x494980, 0x4a6114, 0x4a6180,
                                 0x494990, 0x4949a0, 0x4a61ec, 0x4949b0, 0x4949c0, 0x4a625c});
    anim_log().casts[{kModelTreeVtable, 0x4f74c8}] = kModelTree;
    anim_log().casts[{kModelTreeVtable, 0x4f74f8}] = 0;
    anim_log().casts[{0x4b3784, 0x4c0288}] = 0;
    // The engine's routines are called through pointer words in guest data. These six lead to
    // find, push, remove, hide, show and draw, in that order.
    put32(0x4fa488, d(26));
    put32(0x4fa504, d(27));
    put32(0x4f8528, d(28));
    put32(0x4fa4cc, d(29));
    put32(0x4fa4a8, d(30));
    put32(0x4fa510, d(31));
    write_f32(ctx, 0x4b38e8, kMatrixScale);
    write_f32(ctx, 0x4b38ec, kPositionScale);

    // Names and texts.
    name(kRootNodeName, "root");
    name(kScaleProviderName, "scale");
    name(kSecondQueryName, "second");
    // Three string objects of 8 bytes side by side, which the guest reads as an array.
    name(kChannelNames, "position");
    name(kChannelNames + 8, "orientation");
    name(kChannelNames + 16, "shown");
    put32(kNoChannel, static_cast<uint32_t>(kNoChannelValue));
    put_text(0x4f7d30, "root with a parent");
    put_text(0x4f7d74, "no parent");
    put_text(0x4f7df4, "not attached: ");
    put_text(0x4f7e1c, " to ");
    put_text(0x4f7e34, "!");

    // Channel sources: parameter nodes with their ChannelInterface at +0x60; the animated node they follow.
    for (uint32_t f = 0; f < std::size(kFamilies); ++f)
        put_words(kParamVtables + 0x40 * f,
                  {0, 0, 0, d(34), 0, d(32), 0, 0, 0, d(33), kFamilies[f].evaluate});
    put_words(kSourceVbtable, {0, 0, 0, 0x60 - 4});
    // The tables stand 0x20 apart here and 0x40 apart for the parameter nodes. source() computes
    // the same addresses, so a change of spacing has to be made in both places.
    for (uint32_t f = 0; f < std::size(kFamilies); ++f)
        put_words(kSourceChannelVtables + 0x20 * f, {0, 0, 0, 0, kFamilies[f].find_keys});
    put_words(kAnimatedVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, d(36)});
    put_words(kPlaybackVtable, {0, 0, 0, 0, 0, 0, 0, d(35)});
    animated = guest_alloc(ctx, 0x98);
    put32(animated, kAnimatedVtable);
    // The playback part is embedded in the animated node at +0x50, and its slot 7 gives the
    // current time from g_log.now.
    put32(animated + 0x50, kPlaybackVtable);
    g_animated = animated;
    anim_log().casts[{kAnimatedVtable, 0x4f74a0}] = 0;
    // The key search's and the evaluations' constants (the visibility threshold shares the zero's word).
    write_f32(ctx, kVisibilityThreshold, 0.0f);
    write_f32(ctx, 0x4b38e0, 0.0001f);
    write_f32(ctx, 0x4b38f4, 0.5f);
    write_f32(ctx, 0x4b38f8, 3.0f);
    write_f32(ctx, 0x4b38fc, 1.0f);
    put_words(0x4a2ea8, {0x4a271f, 0x4a29e3, 0x4a2cec, 0x4a2e57});
    write_f64(ctx, 0x4b3c50, std::numbers::pi);
    write_f64(ctx, 0x4b3c70, 0.5);
    write_f64(ctx, 0x4b3c58, 1e-6);
    write_f64(ctx, 0x4b3c60, 1.0);
    write_f64(ctx, 0x4b3c68, 1.0);
    write_f32(ctx, 0x4b3c78, 1.0f);
    write_f32(ctx, 0x4b3c80, 2.0f);
    write_f32(ctx, 0x4b3c84, -0.25f);
    bind_crt_import(0x5256ac, "msvcrt.dll", "acos");
    bind_crt_import(0x52568c, "msvcrt.dll", "sin");
    bind_crt_import(0x525688, "msvcrt.dll", "cos");
    bind_crt_import(0x52564c, "msvcrt.dll", "atan2");
}

uint32_t ModelTreeTest::make_part() {
    uint32_t p = guest_alloc(ctx, 0xd0);
    // The fill makes a field that the constructor leaves unset show up as 0xCD bytes instead of
    // passing for a proper zero.
    for (uint32_t i = 0; i < 0xd0; ++i) write8(ctx, p + i, 0xCD);
    // The argument 1 tells an MSVC constructor that it builds the complete object, so it sets the
    // vbptrs and virtual bases itself. make_kind0 passes 0 and prepares them by hand.
    call_thiscall(0x49e50b, p, {1});
    return p;
}

uint32_t ModelTreeTest::make_kind0() {
    uint32_t node = guest_alloc(ctx, 0xd8);
    for (uint32_t i = 0; i < 0xd8; ++i) write8(ctx, node + i, 0xCD);
    uint32_t vbtable = guest_alloc(ctx, 20), transform_vbtable = guest_alloc(ctx, 20);
    // Each base lies four bytes further on than in the part, 0xa4 against 0xa0 for the first, so
    // the part's vbtables can't be reused.
    put_words(vbtable, {0xFFFFFFFCu, 0xa4 - 4, 0xac - 4, 0xb4 - 4, 0xc0 - 4});
    put_words(transform_vbtable, {0, 0xa4 - 0xc, 0xac - 0xc, 0xb4 - 0xc, 0xc0 - 0xc});
    // Both vbptrs must be in place before the constructor runs, because with the argument 0 it
    // finds its bases through them.
    put32(node + 4, vbtable);
    put32(node + 0xc, transform_vbtable);
    call_thiscall(0x49e50b, node, {0});
    put32(node, 0x4b37a4);  // the owner's notice as the part has it
    // The object and interface vtables are stored after the constructor has run, so that nothing
    // it wrote there remains.
    put32(node + kKind0Object, 0x4b220c);
    put32(node + kKind0Interface, 0x4b21dc);
    // In the MSVC layout the word just before a virtual base can hold a correction applied to
    // this. Zero means no correction, while the 0xCD fill would send a method to a wrong address.
    for (uint32_t base : {kKind0Object, kKind0Interface, kKind0Transform}) put32(node + base - 4, 0);
    return node;
}

// The object starts with the count given here, at +8, without any reference object being made for
// it.
uint32_t ModelTreeTest::counted(const std::string& model, uint32_t count) {
    uint32_t s = guest_alloc(ctx, 0x68);
    put32(s + 4, kCountedVbtable);
    put32(s + 8, count);
    name(s + 0x30, model);
    put32(s + 0x60, kCountedObjectBaseVtable);
    return s;
}

// The address returned is also the key for this object's settings in g_log: bind_result,
// wants_restart, accepts and sum.
uint32_t ModelTreeTest::attached_object(const std::string& object_name) {
    uint32_t o = guest_alloc(ctx, 0x20);
    put32(o, kAttachedVtable);
    put32(o + 4, kAttachedVbtable);
    put32(o + kAttachedInterface, kAttachedInterfaceVtable);
    name(o + kAttachedName, object_name);
    return o;
}

// Its interface at +0x10 has a double for the container slot and no other.
uint32_t ModelTreeTest::tree_double() {
    uint32_t t = guest_alloc(ctx, 0x18);
    put32(t, kTreeDoubleVtable);
    put32(t + 4, kTreeDoubleVbtable);
    put32(t + 0x10, kTreeDoubleInterfaceVtable);
    return t;
}

uint32_t ModelTreeTest::model_node(const std::string& node_name) {
    uint32_t mn = guest_alloc(ctx, 0x168);
    // Filled for the same reason as the part, here by whole words, since 0x168 is a multiple of
    // four.
    for (uint32_t i = 0; i < 0x168; i += 4) put32(mn + i, 0xCDCDCDCD);
    put32(mn + 4, kModelVbtable);
    name(mn + 8, node_name);
    call_thiscall(kToolListConstruct, mn + 0x18, {});  // the Node part's named children
    call_thiscall(kToolListConstruct, mn + 0xb0, {});
    // Replaces the vtable that the list constructor stored, so it must come after that call. The
    // new table's slot 2 is the one that frees a list node.
    put32(mn + 0xb0, 0x4b2e4c);
    for (uint32_t base : {kModelObject, kModelInterface, kModelTree}) put32(mn + base - 4, 0);
    put32(mn + kModelObject, kModelObjectVtable);
    put32(mn + kModelInterface, kModelInterfaceVtable);
    put32(mn + kModelChannel, kModelChannelVtable);
    put32(mn + kModelTree, kModelTreeVtable);
    put32(mn + kModelTree + 4, kModelTreeVbtable);
    // The result points at the tree part inside the node. A test that wants the name or another
    // base has to subtract kModelTree first.
    return mn + kModelTree;
}

uint32_t ModelTreeTest::hierarchy_node(uint32_t bound, std::initializer_list<uint32_t> children) {
    uint32_t h = guest_alloc(ctx, 0x6c);
    // An identity matrix: entries 0, 5, 10 and 15 are the diagonal. Its 64 bytes run from +0x14 up
    // to the bound pointer at +0x54.
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, h + 0x14 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    put32(h + 0x54, bound);
    call_thiscall(kToolListConstruct, h + 0x5c, {});
    for (uint32_t child : children) {
        // A list node has 12 bytes, with the child's address as payload at +8. The nodes are
        // appended in the order given.
        uint32_t node = guest_alloc(ctx, 12);
        call_thiscall(kToolListNodeConstruct, node, {});
        put32(node + 8, child);
        call_thiscall(kToolListAppend, h + 0x5c, {node});
    }
    return h;
}

// The root hangs at +4 of a small hierarchy object, which the group points to at +0x40. Without a
// hierarchy that pointer is 0 and root goes unused.
uint32_t ModelTreeTest::group(uint32_t root, bool with_hierarchy) {
    uint32_t g = counted();
    uint32_t hierarchy = 0;
    if (with_hierarchy) {
        hierarchy = guest_alloc(ctx, 8);
        put32(hierarchy + 4, root);
    }
    put32(g + 0x40, hierarchy);
    return g;
}

// Makes the track by feeding archive bytes to the guest's own read entry, so the keys get the
// layout the guest code gives them. It then binds a parameter node to the track and returns that
// node.
uint32_t ModelTreeTest::source(SourceFamily family, const std::vector<SourceKey>& keys) {
    const Family& f = kFamilies[static_cast<int>(family)];
    uint32_t track = guest_alloc(ctx, 0x84);
    call_thiscall(f.track_construct, track, {1});
    std::vector<uint8_t> body;
    put_bytes_u16(body, 1);
    put_bytes_u32(body, static_cast<uint32_t>(keys.size()));
    // The key class's name comes just once, ahead of the first key, and is left out when there are
    // none.
    if (!keys.empty()) put_bytes_text(body, kKeyClassNames[f.key_class]);
    for (const SourceKey& k : keys) {
        put_bytes_u16(body, 0);
        put_bytes_u32(body, std::bit_cast<uint32_t>(k.time));
        // Writes exactly f.values floats so that the next key starts where the reader expects it.
        // Missing ones become 0 and surplus ones are dropped: a position spline key given three
        // values gets six zeros.
        for (uint32_t i = 0; i < f.values; ++i)
            put_bytes_u32(body, std::bit_cast<uint32_t>(i < k.values.size() ? k.values[i] : 0.0f));
    }
    // The track base: version 3 and the controller body.
    put_bytes_u16(body, 3);
    // The fields from here on have to keep their order and widths, because the reader finds each
    // one purely by what it consumed before.
    put_bytes_u16(body, 0);
    put_bytes_u32(body, 0);
    put_bytes_text(body, "");
    put_bytes_text(body, "");
    put_bytes_u32(body, 0);
    put_bytes_u16(body, 0);
    put_bytes_text(body, "t");
    put_bytes_text(body, "c");
    put_bytes_u16(body, 0);
    put_bytes_u32(body, 0);
    AnimStream& stream = anim_log().stream;
    stream.input = body;
    // The stream is shared by all sources, so without the rewind a second one would start reading
    // where the first had stopped.
    stream.position = 0;
    // The read entry takes the address 0x80 into the track, not its start. A failed read is
    // reported, but the function goes on and still returns a node.
    EXPECT_EQ(call_thiscall(f.track_read, track + 0x80, {kAnimStream}), 1u);
    // Adds one to the word at +8, where counted() keeps its count too, before the track's address
    // is handed to bind as a bare word.
    write32(ctx, track + 8, read32(ctx, track + 8) + 1);
    uint32_t node = guest_alloc(ctx, 0x68);
    // Both tables are picked by family, so the node's evaluate and find_keys belong to the same
    // kind of track that was read above.
    put32(node, kParamVtables + 0x40 * static_cast<uint32_t>(family));
    put32(node + 4, kSourceVbtable);
    put32(node + 0x60, kSourceChannelVtables + 0x20 * static_cast<uint32_t>(family));
    call_thiscall(f.bind, node, {track, 7});
    return node;
}

}  // namespace recomp::test
