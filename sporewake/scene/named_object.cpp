// NamedObject: the framework's persistent description object (type name, name, kind, children), shared by
// counted references; its constructor, accessors and archive body.
#include "cpu/registration.h"
#include "sporewake/scene/scene_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Builds, reads, writes and destroys a reference-counted description object whose children are
// further objects of the same kind, so one object can head a whole tree. The fields sit at fixed
// offsets from the object's start, while its ObjectBase part is a virtual base reached through the
// vbtable pointer at +4. The archive routines are entered with this at that part and step back
// 0x34 bytes to the fields. Read and write must keep the same field order, because the stream
// carries no field tags. Each listed child is held by one counted reference, stored as the payload
// of its list node. Cleanup runs through the registered unwind entries, which the routines also
// call on their normal path, so frame offsets and state numbers must agree with those entries.
constexpr uint32_t kCountedObjectVtable = 0x4b3434, kNamedObjectVtable = 0x4b346c,
                   kNamedObjectVbtable = 0x4b3448, kCountedObjectBaseVtable = 0x4b341c,
                   kNamedObjectBaseVtable = 0x4b3454, kObjectListVtable = 0x4b1174;
constexpr uint32_t kDefaultTypeName = 0x4f7cbc, kDefaultName = 0x4f7ccc;
constexpr uint32_t kObjectBaseBody = 0x485370, kObjectListDestruct = 0x4098b0, kCountedObjectDestruct = 0x4a3770;
constexpr uint32_t kReadU16 = 0x4af7c8, kReadU32 = 0x4af7ec, kReadString = 0x4af837, kReadObject = 0x4af4ed,
                   kWriteU16 = 0x4af8d2, kWriteU32 = 0x4af8e3, kWriteString = 0x4af8f4;

// Fields from the object's start; the archive routines get `this` at the ObjectBase part, kObjectBase on.
constexpr uint32_t kRefCount = 0x08, kTypeName = 0x0c, kName = 0x14, kKind = 0x1c, kChildren = 0x20,
                   kDisplacement = 0x30, kObjectBase = 0x34;
constexpr unsigned kObjectBaseWriteObject = 4;
constexpr unsigned kNameSlot = 1;

// The constructor's frame: the construction mask at [ebp-0x10], this at [ebp-0x14].
constexpr uint32_t kMask = 0x10, kSavedThis = 0x14;
// Separate bits of the construction mask, tested one at a time; the constructor below sets only
// the first.
constexpr uint32_t kObjectBaseBuilt = 1, kCountedBaseBuilt = 2;

// Raises the count at +8 directly. Each call needs a matching kCountedRefRelease on the slot that
// holds the pointer.
void add_reference(CpuContext& ctx, uint32_t object) {
    write32(ctx, object + kRefCount, read32(ctx, object + kRefCount) + 1);
}

// The unwind actions that undo a virtual base only when the mask says it was built.
void undo_base_if(CpuContext& ctx, uint32_t bit, uint32_t offset) {
    // With complete not 0 the mask is 1, so bit 1 passes and the base at the saved this + offset
    // is undone. With complete 0 the mask is 0 and the base is left to the outer class that built
    // it.
    if ((read32(ctx, ctx.ebp - kMask) & bit) != 0) {
        ctx.ecx = read32(ctx, ctx.ebp - kSavedThis) + offset;
        call_indirect(ctx, kObjectBaseBody);
    } else {
        // The action was entered by a guest call and must still return to it; in the other branch
        // the called body does that.
        return_cdecl_void(ctx);
    }
}

}  // namespace

// NamedObject (int complete): the ObjectBase virtual base too when complete is not 0.
GUEST_FUNCTION(0x49a526, named_object_construct) {
    uint32_t self = ctx.ecx, complete = arg(ctx, 0);
    open_frame(ctx, 0x49a70b, 8);
    // The saved this and the mask must be in the frame before the first state is set, because the
    // unwind actions find the object through them alone.
    write32(ctx, ctx.ebp - kSavedThis, self);
    write32(ctx, ctx.ebp - kMask, 0);
    // With complete 0 the caller must already have set the vbtable pointer at +4, since the base
    // lookups below read it in both cases.
    if (complete != 0) {
        write32(ctx, self + 4, kNamedObjectVbtable);
        write32(ctx, self + kObjectBase, kObjectBaseVtable);
        write32(ctx, ctx.ebp - kMask, kObjectBaseBuilt);
        set_eh_state(ctx, 0);
    }
    // A new object starts with no holders; whoever keeps a pointer to it adds the first reference.
    write32(ctx, self + kRefCount, 0);
    // The CountedObject vtables stand only while the members are built and are replaced once the
    // child list is ready.
    write32(ctx, self, kCountedObjectVtable);
    write32(ctx, virtual_object_base(ctx, self), kCountedObjectBaseVtable);
    set_eh_state(ctx, 1);
    make_text(ctx, self + kTypeName, kDefaultTypeName, here);
    set_eh_state(ctx, 2);
    make_text(ctx, self + kName, kDefaultName, here);
    set_eh_state(ctx, 3);
    slot_call(ctx, kListConstruct, self + kChildren, here);
    set_eh_state(ctx, 4);
    // The list is first constructed as the plain library list, then given the object list's
    // vtable. The states on either side let unwinding tell the two stages apart.
    write32(ctx, self + kChildren, kObjectListVtable);
    set_eh_state(ctx, 5);
    write32(ctx, self, kNamedObjectVtable);
    // Entry 1 of the vbtable is the distance from the pointer at +4 to the ObjectBase part. In a
    // complete object the part is at 0x34, so the entry is 0x30 and 4 + 0x30 gives 0x34.
    uint32_t entry1 = read32(ctx, read32(ctx, self + 4) + 4);
    write32(ctx, self + 4 + entry1, kNamedObjectBaseVtable);
    // The word just before the base holds how far the base has moved from its place in a complete
    // object: 0x30 - 0x30 = 0 there, and non-zero when a larger class puts the base elsewhere.
    write32(ctx, self + entry1, entry1 - kDisplacement);
    write32(ctx, self + kKind, 7);
    // From here no unwind action applies, as the object is whole and belongs to the caller.
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x49a70b, named_object_construct_handler, 0x4bbf58)

// The constructor's unwind actions, and the same seven of the second routine of its shape.
#define NAMED_OBJECT_UNWINDS(prefix, counted_base, list_base, list, name, type_name, counted, object_base)        \
    GUEST_FUNCTION(counted_base, prefix##_unwind_counted_base) { undo_base_if(ctx, kCountedBaseBuilt, kTypeName); } \
    FRAMEWORK_UNWIND_SAVED_SLOT(list_base, prefix##_unwind_list_base, kSavedThis, kChildren, kListDestruct)        \
    FRAMEWORK_UNWIND_SAVED(list, prefix##_unwind_children, kSavedThis, kChildren, kObjectListDestruct)             \
    FRAMEWORK_UNWIND_SAVED_SLOT(name, prefix##_unwind_name, kSavedThis, kName, kStringDestruct)                    \
    FRAMEWORK_UNWIND_SAVED_SLOT(type_name, prefix##_unwind_type_name, kSavedThis, kTypeName, kStringDestruct)      \
    FRAMEWORK_UNWIND_SAVED(counted, prefix##_unwind_counted, kSavedThis, 0, kCountedObjectDestruct)                \
    GUEST_FUNCTION(object_base, prefix##_unwind_object_base) { undo_base_if(ctx, kObjectBaseBuilt, kObjectBase); }

NAMED_OBJECT_UNWINDS(named_object_construct, 0x49a5e3, 0x49a65f, 0x49a6c6, 0x49a6d2, 0x49a6df, 0x49a6ec, 0x49a6f5)
NAMED_OBJECT_UNWINDS(named_object_construct_b, 0x49a7e3, 0x49a859, 0x49a8bf, 0x49a8cb, 0x49a8d8, 0x49a8e5,
                     0x49a8ee)

// --- Accessors ---------------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x49a91f, named_object_type_name) { return_stdcall(ctx, 0, ctx.ecx + kTypeName); }
// Answers the address of the string inside the object, not a copy, so it is good only while the
// object lives.
GUEST_FUNCTION(0x49a93b, named_object_name) { return_stdcall(ctx, 0, ctx.ecx + kName); }

GUEST_FUNCTION(0x49a957, named_object_has_name) {
    uint32_t other = arg(ctx, 0);
    // The name is fetched through the vtable rather than from the field, so a class that overrides
    // the accessor is compared by its own name.
    uint32_t name = call_virtual(ctx, ctx.ecx, kNameSlot, here);
    return_stdcall(ctx, 1, names_match(ctx, name, other, here) ? 1 : 0);
}

GUEST_FUNCTION(0x49a9a8, named_object_kind) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kKind)); }

// --- Archive body ------------------------------------------------------------------------------------------------

// int read (Stream*), this = the ObjectBase part: version 0, type name, name, kind (u16), then the children by
// class name. Another version reads nothing more and answers 0; so does a child that is no NamedObject (what
// came before it stays) and a list node that cannot be had.
GUEST_FUNCTION(0x49a9c4, named_object_read) {
    // Distances below ebp. The unwind entries after this routine repeat them as plain numbers, so
    // a change here must be made there too.
    constexpr uint32_t kNewNode = 0x34, kLocalRef = 0x30, kNameTemp = 0x2c, kTypeTemp = 0x24;
    uint32_t object = ctx.ecx - kObjectBase, stream = arg(ctx, 0);
    open_frame(ctx, 0x49ac13, 0x28);
    uint32_t result = 0;
    // Only the low 16 bits of the answer are the value, hence the mask before the comparison.
    if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) == 0) {
        call_cdecl_at(ctx, kReadString, here, {ctx.ebp - kTypeTemp, stream});
        set_eh_state(ctx, 0);
        slot_call(ctx, kStringAssign, object + kTypeName, here, {ctx.ebp - kTypeTemp});
        // The state is cleared before the temporary string is destroyed, so a failure during that
        // call cannot destroy it a second time.
        set_eh_state(ctx, 0xFFFFFFFFu);
        call(ctx, 0x49ac09, here);
        call_cdecl_at(ctx, kReadString, here, {ctx.ebp - kNameTemp, stream});
        set_eh_state(ctx, 1);
        slot_call(ctx, kStringAssign, object + kName, here, {ctx.ebp - kNameTemp});
        set_eh_state(ctx, 0xFFFFFFFFu);
        call(ctx, 0x49abff, here);
        write32(ctx, object + kKind, call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF);
        uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
        result = 1;
        // Children are appended to whatever the list already holds, since nothing here empties it.
        // A count of 0 leaves the answer at 1.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t read = call_cdecl_at(ctx, kReadObject, here, {stream});
            uint32_t child = dynamic_cast_to(ctx, read, kObjectBaseType, kNamedObjectType, here);
            if (child == 0) {
                result = 0;
                break;
            }
            // The frame slot acts as a counted reference that keeps the child alive until the node
            // holds its own. A child arriving with count 0 goes to 1 here, to 2 when the node
            // takes it, and back to 1 at the release below.
            write32(ctx, ctx.ebp - kLocalRef, child);
            add_reference(ctx, child);
            set_eh_state(ctx, 2);
            uint32_t node = game_new(ctx, 12, here);
            write32(ctx, ctx.ebp - kNewNode, node);
            if (node != 0) {
                // While this state is set, unwinding also frees the 12-byte node; the state drops
                // back before the append passes the node to the list.
                set_eh_state(ctx, 3);
                slot_call(ctx, kNodeConstruct, node, here);
                write32(ctx, node + kNodePayload, child);
                add_reference(ctx, child);
                set_eh_state(ctx, 2);
                slot_call(ctx, kListAppend, object + kChildren, here, {node});
            }
            set_eh_state(ctx, 0xFFFFFFFFu);
            // Gives the local reference back whether or not a node was obtained, so this must come
            // before the check that leaves the loop.
            call(ctx, 0x49abf6, here);
            if (node == 0) {
                result = 0;
                break;
            }
        }
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49ac13, named_object_read_handler, 0x4bc008)
FRAMEWORK_UNWIND_SAVED(0x49ab72, named_object_read_unwind_node_ref, 0x34, kNodePayload, kCountedRefRelease)
FRAMEWORK_UNWIND_DELETE(0x49aba9, named_object_read_unwind_node, 0x34)
FRAMEWORK_UNWIND_LOCAL(0x49abf6, named_object_read_unwind_local_ref, 0x30, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49abff, named_object_read_unwind_name, 0x2c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49ac09, named_object_read_unwind_type_name, 0x24, kStringDestruct)

// int write (Stream*), this = the ObjectBase part: the body read reads, each child by its own write_object.
GUEST_FUNCTION(0x49ac2e, named_object_write) {
    constexpr uint32_t kIterator = 0x18;
    uint32_t object = ctx.ecx - kObjectBase, stream = arg(ctx, 0);
    open_frame(ctx, 0x49ad6b, 0xc);
    // Version 0 is the only one the reader accepts.
    call_cdecl_at(ctx, kWriteU16, here, {stream, 0});
    call_cdecl_at(ctx, kWriteString, here, {stream, object + kTypeName});
    call_cdecl_at(ctx, kWriteString, here, {stream, object + kName});
    // Only the low 16 bits of the kind are stored: 0x10007 would come back as 7.
    call_cdecl_at(ctx, kWriteU16, here, {stream, read32(ctx, object + kKind) & 0xFFFF});
    // The reader loops exactly this many times, so the count must equal the number of children
    // written by the walk below.
    call_cdecl_at(ctx, kWriteU32, here, {stream, slot_call(ctx, kListCount, object + kChildren, here)});
    uint32_t iterator = ctx.ebp - kIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {object + kChildren});
    set_eh_state(ctx, 0);
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t child = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        // The call goes through the child's ObjectBase vtable, so each child writes itself and its
        // own children in turn, depth first.
        call_virtual(ctx, virtual_object_base(ctx, child), kObjectBaseWriteObject, here, {stream});
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x49ad62, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, 1);
}
FRAMEWORK_HANDLER(0x49ad6b, named_object_write_handler, 0x4bc050)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49acdd, named_object_write_unwind_iterator, 0x18, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49ad62, named_object_write_end_walk, 0x18, kCursorRelease)

}  // namespace sporewake

namespace sporewake {
namespace {
// Run by the destructor below as its last unwind action, on the part at +0x0c.
constexpr uint32_t kNodePartEmpty = 0x492f30;
}  // namespace

// --- Destruction ---------------------------------------------------------------------------------------------------

// The NamedObject part's destructor: children, name, type name and the empty base part, each by the routine's
// own unwind action; then the ObjectBase vtable where a complete NamedObject keeps it.
GUEST_FUNCTION(0x4a3800, named_object_destruct) {
    uint32_t self = ctx.ecx;
    open_frame_keeping(ctx, 0x4a38ab, self);
    for (uint32_t state = 0; state <= 3; ++state) set_eh_state(ctx, state);
    // Each state is lowered before the matching member is destroyed, so a failure inside that call
    // unwinds only the members still standing. The order is the reverse of construction.
    set_eh_state(ctx, 2);
    call(ctx, 0x4a386a, here);
    set_eh_state(ctx, 1);
    call(ctx, 0x4a3876, here);
    set_eh_state(ctx, 0);
    call(ctx, 0x4a3883, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4a3890, here);
    write32(ctx, self + kObjectBase, kObjectBaseVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4a38ab, named_object_destruct_handler, 0x4bd058)
FRAMEWORK_UNWIND_SAVED(0x4a386a, named_object_destruct_unwind_children, kKeptObject, kChildren, kObjectListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a3876, named_object_destruct_unwind_name, kKeptObject, kName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a3883, named_object_destruct_unwind_type_name, kKeptObject, kTypeName,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a3890, named_object_destruct_unwind_base_part, kKeptObject, kTypeName, kNodePartEmpty)

GUEST_FUNCTION(0x4a3770, counted_object_destruct) {
    // In a complete CountedObject the base follows the vtable at 0, the vbtable pointer at +4 and
    // the count at +8.
    write32(ctx, ctx.ecx + 0x0c, kObjectBaseVtable);
    return_stdcall_void(ctx, 0);
}

// this = the ObjectBase part of a complete CountedObject (its +0x0c); answers the object's start.
GUEST_FUNCTION(0x4a3720, counted_object_delete_via_base) {
    uint32_t base = ctx.ecx, object = base - 0x0c;
    write32(ctx, base, kObjectBaseVtable);
    // Bit 0 of the argument asks for the memory to be freed as well, from the object's start and
    // not from the base pointer passed in. After that the answered address must not be read
    // through.
    if (arg(ctx, 0) & 1) game_delete(ctx, object, here);
    return_stdcall(ctx, 1, object);
}

}  // namespace sporewake
