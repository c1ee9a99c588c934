// The animation classes' surroundings for the executable's tests (see game_fixture_anim.h). All values are the
// test's own.
#include "support/game_fixture_anim.h"

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

// The doubles are plain guest functions that receive nothing but ctx, so what they record and the
// tables they look up have to live at file level. They outlast a single test, and put_anim_data
// has to start them afresh.
AnimLog g_anim;
// Looked up with at(), so a class whose name is asked for without an entry here throws
// std::out_of_range instead of answering an empty name.
std::map<uint32_t, uint32_t> g_class_names;  // ObjectBase vtable -> ToolString of the class name

constexpr uint32_t kWriteObject = 0x4af27e, kNamedName = 0x49a93b, kNamedIsNamed = 0x49a957;
constexpr uint32_t kNamedObjectType = 0x4f6a10, kHierarchyType = 0x4f6a98,
                   kAnimTrackType = 0x4f8210, kOldKeyType = 0x4f8238;
constexpr uint32_t kToolString = 0x11001118, kToolListConstruct = 0x110014d3, kToolNodeConstruct = 0x110011d1,
                   kToolListAppend = 0x110011ae, kReadU32 = 0x4af7ec, kReadString = 0x4af837,
                   kWriteString = 0x4af8f4, kClassListAdd = 0x4af36d;
// Offsets 0x00 to 0x60 are taken in put_anim_data. bind_import hands out its addresses upwards
// from 0x7F800000, so the two ranges do not meet.
constexpr uint32_t kDoubles = 0x7E201000;  // the doubles' made-up addresses, 0x10 apart

// --- The memory Stream -------------------------------------------------------------------------------------------
void stream_write(CpuContext& ctx) {
    // Argument 0 is the source address and argument 1 the byte count. Successive writes accumulate
    // in one sequence, and the whole count is answered, so a write does not come up short.
    for (uint32_t i = 0; i < arg(ctx, 1); ++i) g_anim.stream.written.push_back(read8(ctx, arg(ctx, 0) + i));
    return_stdcall(ctx, 2, arg(ctx, 1));
}
void stream_read(CpuContext& ctx) {
    AnimStream& s = g_anim.stream;
    uint32_t to = arg(ctx, 0), count = arg(ctx, 1);
    // Compares with what is left instead of adding count to position, so a huge count cannot wrap
    // the sum. A read that asks for too much takes nothing: with 10 bytes of input and position 8,
    // a read of 4 leaves position at 8, adds one to dry_reads and answers 0.
    if (count > s.input.size() - s.position) {
        ++s.dry_reads;
        return_stdcall(ctx, 2, 0);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) write8(ctx, to + i, s.input[s.position++]);
    return_stdcall(ctx, 2, count);
}

// --- The C runtime and the framework's neighbours ----------------------------------------------------------------
// __RTDynamicCast (object, vfdelta, source, target, is_reference), cdecl: from the test's table.
void dynamic_cast_double(CpuContext& ctx) {
    uint32_t object = arg(ctx, 0), target = arg(ctx, 3);
    uint32_t result = 0;
    // A null object is answered with 0 before its first word is read, as the runtime's pointer
    // cast does.
    if (object != 0) {
        auto found = g_anim.casts.find({read32(ctx, object), target});
        // The table's value is the distance from the pointer given back to the start of the target
        // object. A track's ObjectBase lies at 0x80, so a cast of track + 0x80 to kNamedObjectType
        // answers track. A pair without an entry keeps 0, a failed cast.
        if (found != g_anim.casts.end()) result = object - found->second;
    }
    return_cdecl(ctx, result);
}
// The eh vector iterators (stdcall): each element's constructor in order, the destructors from the last.
void vector_construct(CpuContext& ctx) {
    uint32_t at = arg(ctx, 0), size = arg(ctx, 1), count = arg(ctx, 2), ctor = arg(ctx, 3);
    g_anim.vector_calls.push_back({'c', at, size, count, ctor});
    for (uint32_t i = 0; i < count; ++i) call_thiscall_at(ctx, ctor, at + size * i, kDoubles);
    // Five arguments are popped although four are read: the fifth, the element destructor for
    // unwinding, is not used by this double.
    return_stdcall_void(ctx, 5);
}
void vector_destruct(CpuContext& ctx) {
    uint32_t at = arg(ctx, 0), size = arg(ctx, 1), count = arg(ctx, 2), dtor = arg(ctx, 3);
    g_anim.vector_calls.push_back({'d', at, size, count, dtor});
    // Testing before decrementing keeps the unsigned index from wrapping: a count of 3 visits 2,
    // 1, 0, and a count of 0 visits nothing.
    for (uint32_t i = count; i-- > 0;) call_thiscall_at(ctx, dtor, at + size * i, kDoubles);
    return_stdcall_void(ctx, 4);
}
// ObjectBase::class_name: the name the test gave the object's ObjectBase vtable.
void class_name_double(CpuContext& ctx) { return_stdcall(ctx, 0, g_class_names.at(read32(ctx, ctx.ecx))); }
void prepare_keys_double(CpuContext& ctx) {
    g_anim.prepared_tracks.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}

// --- The stand-in Hierarchy ----------------------------------------------------------------------------------------
uint32_t new_string(CpuContext& ctx, uint32_t at, const std::string& text) {
    // The string constructor is guest code and takes a guest address, so the text is first copied
    // into guest memory with its 0 byte. The caller provides the 8 bytes at `at` for the string
    // object.
    uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
    write_guest_cstr(ctx, raw, text);
    call_thiscall_at(ctx, kToolString, at, kDoubles, {raw, 1});
    return at;
}
void hier_create(CpuContext& ctx) {
    uint32_t stream = arg(ctx, 0);
    // Reads the root flag, the node count, one name for each node and three last words.
    // hier_write_object has to keep to this order.
    uint32_t has_root = call_cdecl_at(ctx, kReadU32, kDoubles, {stream});
    uint32_t count = call_cdecl_at(ctx, kReadU32, kDoubles, {stream});
    uint32_t h = guest_alloc(ctx, kHierSize);
    write32(ctx, h, kHierVtable);
    call_thiscall_at(ctx, kToolListConstruct, h + 8, kDoubles);
    // The limit of 64 keeps a wild count in the stream from building nodes without end.
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        uint32_t node = guest_alloc(ctx, kHierNodeSize);
        // No string constructor is run on node + 4, so these zero words are the string that
        // kReadString finds there.
        for (uint32_t k = 0; k < kHierNodeSize; k += 4) write32(ctx, node + k, 0);
        write32(ctx, node, kHierNodeVtable);
        call_cdecl_at(ctx, kReadString, kDoubles, {node + 4, stream});
        // Lays a 4 by 4 identity matrix: k = 0, 5, 10 and 15 are the diagonal.
        for (uint32_t k = 0; k < 16; ++k) write_f32(ctx, node + 0x14 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
        uint32_t link = guest_alloc(ctx, 12);
        call_thiscall_at(ctx, kToolNodeConstruct, link, kDoubles);
        // The list holds links, not nodes: each 12-byte link carries the node's address in its
        // third word.
        write32(ctx, link + 8, node);
        call_thiscall_at(ctx, kToolListAppend, h + 8, kDoubles, {link});
        if (i == 0 && has_root != 0) write32(ctx, h + 4, node);
    }
    for (uint32_t k = 0; k < 3; ++k) {
        // Read even when there is no root, so that the stream stays in step. With a root the words
        // go unconverted to the last column of the matrix's first three rows, at root + 0x20, 0x30
        // and 0x40.
        uint32_t bits = call_cdecl_at(ctx, kReadU32, kDoubles, {stream});
        uint32_t root = read32(ctx, h + 4);
        if (root != 0) write32(ctx, root + 0x14 + 16 * k + 12, bits);
    }
    return_stdcall(ctx, 1, h);
}
void hier_destroy(CpuContext& ctx) {
    // Only records the call: the flag argument is popped unread and the object's memory is not
    // released here.
    g_anim.hierarchies_destroyed.push_back(ctx.ecx);
    return_stdcall(ctx, 1, ctx.ecx);
}
// slot 4: the class name, then the body as hier_create reads it, with the root as its one node.
void hier_write_object(CpuContext& ctx) {
    uint32_t h = ctx.ecx, stream = arg(ctx, 0);
    call_cdecl_at(ctx, kWriteString, kDoubles, {stream, g_class_names.at(kHierVtable)});
    // The stream's write takes a guest address, so each value passes through this guest word. Slot
    // 2 of the test stream's vtable is stream_write.
    uint32_t local = guest_alloc(ctx, 4);
    auto put = [&](uint32_t v) {
        write32(ctx, local, v);
        call_virtual(ctx, stream, 2, kDoubles, {local, 4});
    };
    uint32_t root = read32(ctx, h + 4);
    put(root != 0 ? 1 : 0);
    // The node count, after the root flag with the same value: only the root is written, so the
    // count is 1 with a root and 0 without.
    put(root != 0 ? 1 : 0);
    if (root != 0) call_cdecl_at(ctx, kWriteString, kDoubles, {stream, root + 4});
    // Without a root three zero words still go out, because hier_create reads three in either
    // case.
    for (uint32_t k = 0; k < 3; ++k) put(root != 0 ? read32(ctx, root + 0x14 + 16 * k + 12) : 0);
    return_stdcall(ctx, 1, 1);
}

// --- node_tree_visit and the engine's camera ---------------------------------------------------------------------
uint32_t g_visit_result = 1;
void tree_visit_double(CpuContext& ctx) {
    g_anim.tree_visits.push_back(ctx.ecx);
    // The argument is an object lying by value in the stack slot, so the slot's address, not its
    // content, is passed on as the object. This has to happen before the return pops the slot.
    uint32_t source = ctx.esp + 4;
    call_thiscall_at(ctx, 0x405cd0, source, kDoubles);
    return_stdcall(ctx, 1, g_visit_result);
}
void set_camera_double(CpuContext& ctx) {
    uint32_t position = arg(ctx, 0), orientation = arg(ctx, 1);
    // One entry of 12 raw words for each call: 0 to 2 the position, 3 to 11 the orientation.
    std::vector<int32_t> seen;
    for (uint32_t i = 0; i < 3; ++i) seen.push_back(static_cast<int32_t>(read32(ctx, position + 4 * i)));
    for (uint32_t i = 0; i < 9; ++i) seen.push_back(static_cast<int32_t>(read32(ctx, orientation + 4 * i)));
    g_anim.cameras.push_back(seen);
    return_cdecl_void(ctx);
}

struct ClassData {
    const char* name;
    uint32_t descriptor_vtable;  // the framework world's descriptor vtable (its factory in slot 2)
    uint32_t object_base_vtable;
};

}  // namespace

// Refers to the one live log: a reference kept across put_anim_data stays valid, but its contents
// are replaced.
AnimLog& anim_log() { return g_anim; }

// Call it after put_anim_data, which sets the result back to 1.
void anim_set_visit_result(uint32_t result) { g_visit_result = result; }

void AnimGameTest::put_anim_data() {
    // Comes first because add_class below already runs guest code, the string constructor and the
    // class list's add, which needs the framework world in place.
    put_scene_world();
    // Also empties the cast table, so it has to precede every entry made below.
    g_anim = AnimLog{};
    // The old entries are addresses in an earlier test's guest memory.
    g_class_names.clear();
    g_visit_result = 1;

    // The memory Stream.
    register_function(kDoubles + 0x00, stream_write);
    register_function(kDoubles + 0x10, stream_read);
    // The stream's vtable lies 0x10 bytes into its own block, with write in slot 2 and read in
    // slot 3.
    put_words(kAnimStream + 0x10, {0, 0, kDoubles + 0x00, kDoubles + 0x10});
    put32(kAnimStream, kAnimStream + 0x10);

    register_function(0x4ae836, dynamic_cast_double);
    register_function(0x4aea70, vector_construct);
    register_function(0x4aeb10, vector_destruct);
    register_function(kDoubles + 0x20, class_name_double);
    register_function(0x4ad53e, prepare_keys_double);
    register_function(0x49ed2c, tree_visit_double);
    register_function(kDoubles + 0x30, set_camera_double);
    // The camera function is reached through this pointer, so its address is stored here instead
    // of a double being registered at a fixed entry.
    put32(0x4fa4b0, kDoubles + 0x30);

    // A class descriptor is 12 bytes: its vtable, then the name as an 8-byte string.
    // class_name_double answers a second string of its own, found by the ObjectBase vtable.
    auto add_class = [&](const std::string& name, uint32_t descriptor_vtable, uint32_t object_base_vtable) {
        uint32_t d = guest_alloc(ctx, 12);
        put32(d, descriptor_vtable);
        new_string(ctx, d + 4, name);
        call_cdecl(kClassListAdd, {d});
        g_class_names[object_base_vtable] = new_string(ctx, guest_alloc(ctx, 8), name);
    };

    // Keys: slots 0 destroy, 1 class name, 2 read, 3 write, 4 write_object, 5 time.
    constexpr uint32_t kKeyVtables[6] = {0x4b39bc, 0x4b3a3c, 0x4b3a9c, 0x4b3afc, 0x4b3b5c, 0x4b3bbc};
    // The key arrays run in parallel with kKeyClassNames: index i means the same class in each, so
    // a change of order in one has to be made in all.
    constexpr uint32_t kKeyTypes[6] = {0x4f6dc8, 0x4f6d80, 0x4f6d30, 0x4f7358, 0x4f73a0, 0x4f73f0};
    // The columns are slots 0, 2, 3 and 5; slots 1 and 4 are the same for all six keys and are
    // filled in by the loop.
    constexpr uint32_t kKeySlots[6][4] = {{0x4adac0, 0x4a879c, 0x4a8822, 0x4a8780},
                                          {0x4adcc0, 0x4a9683, 0x4a972d, 0x4a9667},
                                          {0x4adde0, 0x4aa59a, 0x4aa656, 0x4aa57e},
                                          {0x4adf00, 0x4ab4f6, 0x4ab5a0, 0x4ab4da},
                                          {0x4ae020, 0x4ac57d, 0x4ac693, 0x4ac561},
                                          {0x4ae140, 0x4ad83e, 0x4ad8fa, 0x4ad822}};
    constexpr uint32_t kKeyDescriptors[6] = {0x4b18ec, 0x4b18cc, 0x4b189c, 0x4b1b6c, 0x4b1b4c, 0x4b1b2c};
    constexpr uint32_t kKeyNameLiterals[6] = {0x4f8330, 0x4f8358, 0x4f8380, 0x4f83a8, 0x4f83d0, 0x4f83f8};
    // Tracks: ObjectBase vtable {delete, class name, read, write, write_object}; primary vtable slot 5 the keys.
    struct TrackData {
        uint32_t vtable, vbtable, object_base_vtable, type_name, delete_entry, read_entry, write_entry, keys,
            descriptor;
    };
    constexpr TrackData kTracks[6] = {
        {0x4b3994, 0x4b3970, 0x4b397c, 0x4f831c, 0x4ae420, 0x4ae490, 0x4ae4a0, 0x4a82d6, 0x4b18fc},
        {0x4b3a1c, 0x4b39f8, 0x4b3a04, 0x4f8340, 0x4ae4b0, 0x4ae520, 0x4ae530, 0x4a9192, 0x4b18dc},
        {0x4b3a7c, 0x4b3a58, 0x4b3a64, 0x4f8368, 0x4ae540, 0x4ae5b0, 0x4ae5c0, 0x4aa09b, 0x4b18bc},
        {0x4b3adc, 0x4b3ab8, 0x4b3ac4, 0x4f8394, 0x4ae5d0, 0x4ae640, 0x4ae650, 0x4ab002, 0x4b1b7c},
        {0x4b3b3c, 0x4b3b18, 0x4b3b24, 0x4f83b8, 0x4ae660, 0x4ae6d0, 0x4ae6e0, 0x4ac006, 0x4b1b5c},
        {0x4b3b9c, 0x4b3b78, 0x4b3b84, 0x4f83e0, 0x4ae6f0, 0x4ae760, 0x4ae770, 0x4ad0dd, 0x4b1b3c},
    };
    for (int i = 0; i < 6; ++i) {
        put_words(kKeyVtables[i],
                  {kKeySlots[i][0], kDoubles + 0x20, kKeySlots[i][1], kKeySlots[i][2], kWriteObject, kKeySlots[i][3]});
        add_class(kKeyClassNames[i], kKeyDescriptors[i], kKeyVtables[i]);
        put_text(kKeyNameLiterals[i], kKeyClassNames[i]);
        // A key's vtable pointer is at its very start, so both casts answer the pointer unchanged.
        g_anim.casts[{kKeyVtables[i], kKeyTypes[i]}] = 0;
        g_anim.casts[{kKeyVtables[i], kOldKeyType}] = 0;

        const TrackData& t = kTracks[i];
        put_words(t.object_base_vtable, {t.delete_entry, kDoubles + 0x20, t.read_entry, t.write_entry, kWriteObject});
        put_words(t.vtable, {0, kNamedName, kNamedIsNamed, 0, 0, t.keys});
        // The displacement counts from the vbtable pointer at offset 4: 4 + 0x7c = 0x80, where the
        // ObjectBase lies and which the cast entry below takes off again.
        put_words(t.vbtable, {0, 0x7c});
        put_text(t.type_name, type_literal(kTrackClassNames[i]));
        add_class(kTrackClassNames[i], t.descriptor, t.object_base_vtable);
        g_anim.casts[{t.object_base_vtable, kNamedObjectType}] = 0x80;
        g_anim.casts[{t.vtable, kAnimTrackType}] = 0;
    }
    put_words(0x4b38c4, {0x4a4ea0, 0x4a4530, 0x4a45e0});  // KeyListB, as the scene world lays it
    put_words(0x4b1174, {0x409890, 0x4097f0, 0x409870});  // ObjectList: its nodes release their references

    // The named classes built on NamedObject: primary vtable {_, name, is_named}, vbtable entry 1, ObjectBase
    // vtable {delete, class name, read, write, write_object}, and where the ObjectBase lies.
    struct NamedData {
        const char* name;
        uint32_t vtable, vbtable, object_base_vtable, base, delete_entry, read_entry, write_entry, descriptor,
            type_name;
        uint32_t type_text;
    };
    const NamedData kNamed[] = {
        {kF4ClassName, 0x4b3924, 0x4b3900, 0x4b390c, 0x3c, 0x4ae260, 0x4ae330, 0x4ae340, 0x4b192c, 0x4f8304, 0},
        {kF5ClassName, 0x4b395c, 0x4b3938, 0x4b3944, 0x48, 0x4ae350, 0x4ae400, 0x4ae410, 0x4b190c, 0x4f8310, 0},
        {kF3ClassName, 0x4b3854, 0x4b3830, 0x4b383c, 0x64, 0x4a5b70, 0x4a5c40, 0x4a5c50, 0x4b193c, 0x4f7e80, 0},
        {"Folder", 0x4b34ec, 0x4b34c8, 0x4b34d4, 0x54, 0x4a59c0, 0x4a5a30, 0x4a5a40, 0, 0x4f7d20, 0},
        {"Group", 0x4b380c, 0x4b37e8, 0x4b37f4, 0x48, 0x4a5a50, 0x4a5ac0, 0x4a5ad0, 0, 0, 0},
    };
    for (const NamedData& n : kNamed) {
        put_words(n.vtable, {0, kNamedName, kNamedIsNamed});
        // The same rule as for the tracks: a base at 0x3c gives the entry 0x38, counted from
        // offset 4.
        put_words(n.vbtable, {0, n.base - 4});
        put_words(n.object_base_vtable, {n.delete_entry, kDoubles + 0x20, n.read_entry, n.write_entry, kWriteObject});
        if (n.type_name != 0) put_text(n.type_name, type_literal(n.name));
        // A class without a descriptor stays out of the class list but still needs its name entry,
        // since class_name_double throws without one.
        if (n.descriptor != 0) add_class(n.name, n.descriptor, n.object_base_vtable);
        else g_class_names[n.object_base_vtable] = new_string(ctx, guest_alloc(ctx, 8), n.name);
        g_anim.casts[{n.object_base_vtable, kNamedObjectType}] = n.base;
    }

    // The stand-in Hierarchy.
    register_function(kDoubles + 0x40, hier_create);
    register_function(kDoubles + 0x50, hier_destroy);
    register_function(kDoubles + 0x60, hier_write_object);
    // The vtable at kHierVtable takes five words, 0x14 bytes, so 0x80 further on is clear of it.
    uint32_t hier_descriptor_vtable = kHierVtable + 0x80;
    // Slot 2 is the factory, which makes hier_create the way a "Hier" is built from a stream.
    put_words(hier_descriptor_vtable, {0, 0x489510, kDoubles + 0x40});
    put_words(kHierVtable, {kDoubles + 0x50, kDoubles + 0x20, 0, 0, kDoubles + 0x60});
    add_class("Hier", hier_descriptor_vtable, kHierVtable);
    g_anim.casts[{kHierVtable, kHierarchyType}] = 0;

    // The markers' comparator: slot 1 the framework's time comparison; _ftol of our C runtime.
    put_words(0x4b387c, {0x4a3f00, 0x483517});
    bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");

    put_text(kUnboundBefore, "no member for node ");
    put_text(kUnboundAfter, "!");  // three bytes at most: the clip's type literal follows
}

}  // namespace recomp::test
