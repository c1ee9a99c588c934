// ObjectGroup: a NamedObject with an ordered list of NamedObject members and an owned Hierarchy whose nodes are
// bound, by name, to the members after a read.
#include "cpu/registration.h"
#include "sporewake/animation/members.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

// The fourth value is the same 0x48 as kGroupBase, and the addresses after it are the construct
// handler with its four unwind entries, then the destruct handler with its two, all registered
// below. A changed address has to change in both places.
constexpr MemberClass kGroup{0x4b380c, 0x4b37e8, 0x4b37f4, 0x48, 0x4a010c, 0x4a0070, 0x4a00e1, 0x4a00ed,
                             0x4a00f6, 0x4a0207, 0x4a01ef, 0x4a01fb};
constexpr uint32_t kGroupBase = 0x48, kKind = 0x1c;
constexpr uint32_t kBindHierarchy = 0x4a05ef, kUnboundBefore = 0x4f7e38, kUnboundAfter = 0x4f7e7c;
constexpr unsigned kIsNamed = 2;

// The bind's frame: the node iterator, the member iterator, the node name's copy, the message, its closing
// text, the exception and the reference word being replaced.
constexpr uint32_t kNodeIterator = 0x18, kMemberIterator = 0x24, kNodeName = 0x2c, kMessage = 0x34,
                   kClosing = 0x3c, kException = 0x54, kOldBound = 0x58, kBindLocals = 0x50;

// The count is the word at object + 8. There is no null test, so the caller passes a nonzero
// object.
void add_reference(CpuContext& ctx, uint32_t object) { write32(ctx, object + 8, read32(ctx, object + 8) + 1); }

// The first member in list order that answers to the name, or 0.
uint32_t member_named(CpuContext& ctx, uint32_t object, uint32_t name, uint32_t here) {
    // The iterator lives in the frame that object_group_bind_hierarchy opened, so this helper
    // works only while ctx.ebp still points at that frame.
    uint32_t iterator = ctx.ebp - kMemberIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {object + kMembers});
    set_eh_state(ctx, 3);
    uint32_t found = 0;
    while (found == 0 && slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t member = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        // A match leaves the iterator where it is and ends the loop through found, so with two
        // members of one name the earlier one wins.
        if (call_virtual(ctx, member, kIsNamed, here, {name}) != 0) found = member;
        else slot_call(ctx, kIterNext, iterator, here);
    }
    // The state drops back before the iterator is ended, so an unwind from here on no longer
    // covers it.
    set_eh_state(ctx, 2);
    call(ctx, 0x4a0903, here);
    return found;
}

}  // namespace

GUEST_FUNCTION(0x49ffd8, object_group_construct) {
    uint32_t object = ctx.ecx, complete = arg(ctx, 0);
    construct_members_part(ctx, kGroup, object, complete, true, here);
    write32(ctx, object, kGroup.vtable);
    // The table at object + 4 gives the distance from object + 4 to the virtual base, which need
    // not be 0x44 when this group is part of a larger object.
    uint32_t entry1 = read32(ctx, read32(ctx, object + 4) + 4);
    write32(ctx, object + 4 + entry1, kGroup.object_base_vtable);
    // This displacement word sits just before the base. With entry1 = 0x44 the base is at object +
    // 0x48 and the word is 0; with entry1 = 0x60 the base is at object + 0x64 and the word is
    // 0x1c.
    write32(ctx, object + entry1, entry1 - (kGroupBase - 4));
    write32(ctx, object + kKind, 0);
    // Zero means no hierarchy, which the bind tests for and which a read without one leaves in
    // place.
    write32(ctx, object + kHierarchy, 0);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_HANDLER(0x4a010c, object_group_construct_handler, 0x4bc9b8)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a0070, object_group_construct_unwind_list, kKeptObject, kMembers, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a00e1, object_group_construct_unwind_members, kKeptObject, kMembers, kObjectListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a00ed, object_group_construct_unwind_named, kKeptObject, 0, kNamedObjectDestruct)
GUEST_FUNCTION(0x4a00f6, object_group_construct_unwind_object_base) { undo_member_base(ctx, kGroupBase); }

// Entered with this = object + 0x48, as object_group_delete passes it, which is why the unwind
// entries below subtract kGroupBase from their offsets.
GUEST_FUNCTION(0x4a0127, object_group_destruct) { destruct_members_part(ctx, kGroup, here); }
FRAMEWORK_HANDLER(0x4a0207, object_group_destruct_handler, 0x4bc9f8)
FRAMEWORK_UNWIND_SAVED(0x4a01ef, object_group_destruct_unwind_members, kKeptObject, kMembers - kGroupBase,
                       kObjectListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a01fb, object_group_destruct_unwind_named, kKeptObject, kNamedBase - kGroupBase,
                       kNamedObjectDestructAdjusted)

// int read (Stream*), this = object + 0x48: version 0, the members, the hierarchy, the NamedObject part, then
// the hierarchy's nodes bound to the members (whose result does not count).
GUEST_FUNCTION(0x4a021f, object_group_read) {
    uint32_t object = ctx.ecx - kGroupBase, stream = arg(ctx, 0);
    open_frame(ctx, 0x4a0467, 0x18);
    uint32_t result = 0;
    // Only the low 16 bits of the answer count. Any version other than 0 ends the read with 0
    // before a member is read.
    if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) == 0 &&
        read_members(ctx, object, stream, 0x4a045e, here)) {
        bool ok = true;
        // A second 16-bit word tells whether a hierarchy follows. Zero skips it and still counts
        // as success.
        if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) != 0) {
            uint32_t read = call_cdecl_at(ctx, kReadObject, here, {stream});
            // An object of another type casts to 0, which is stored and fails the read before the
            // NamedObject part.
            uint32_t hierarchy = dynamic_cast_to(ctx, read, kObjectBaseType, kHierarchyType, here);
            write32(ctx, object + kHierarchy, hierarchy);
            ok = hierarchy != 0;
        }
        if (ok && call_thiscall_at(ctx, kNamedObjectRead, object + kNamedBase, here, {stream}) != 0) {
            // Binding comes last because it needs both the member list and the hierarchy in place.
            call_thiscall_at(ctx, kBindHierarchy, object, here);
            result = 1;
        }
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x4a0467, object_group_read_handler, 0x4bca28)
FRAMEWORK_UNWIND_SAVED(0x4a0358, object_group_read_unwind_node_ref, kNewNode, kNodePayload, kCountedRefRelease)
FRAMEWORK_UNWIND_DELETE(0x4a038f, object_group_read_unwind_node, kNewNode)
FRAMEWORK_UNWIND_LOCAL(0x4a045e, object_group_read_unwind_local_ref, kLocalReference, kCountedRefRelease)

GUEST_FUNCTION(0x4a0482, object_group_write) {
    uint32_t object = ctx.ecx - kGroupBase, stream = arg(ctx, 0);
    open_frame(ctx, 0x4a05d4, 0x18);
    uint32_t result = write_members(ctx, object, stream, 0x4a05cb, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x4a05d4, object_group_write_handler, 0x4bca60)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a04f8, object_group_write_unwind_iterator, kWriteIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a05cb, object_group_write_end_walk, kWriteIterator, kClasslibJumpStub)

// int bind_hierarchy (), this = the object: each hierarchy node takes a counted reference to the first member of
// its name; a node left without one is reported. 1 when every node is bound.
GUEST_FUNCTION(0x4a05ef, object_group_bind_hierarchy) {
    // Here this is the object itself, not object + 0x48; object_group_read has already taken the
    // offset off.
    uint32_t object = ctx.ecx;
    uint32_t hierarchy = read32(ctx, object + kHierarchy);
    // Nothing to bind counts as fully bound. The return comes before the frame is opened, so there
    // is none to close.
    if (hierarchy == 0) {
        return_stdcall(ctx, 0, 1);
        return;
    }
    open_frame(ctx, 0x4a091f, kBindLocals);
    uint32_t result = 1;
    uint32_t nodes = ctx.ebp - kNodeIterator;
    slot_call(ctx, kIterConstruct, nodes, here, {hierarchy + kHierarchyNodes});
    set_eh_state(ctx, 0);
    while (slot_call(ctx, kIterAtEnd, nodes, here) == 0) {
        uint32_t node = read32(ctx, read32(ctx, nodes + kIterCurrent) + kNodePayload);
        uint32_t name = ctx.ebp - kNodeName;
        slot_call(ctx, kStringConstructCopy, name, here, {node + kHierNodeName});
        set_eh_state(ctx, 2);
        uint32_t member = member_named(ctx, object, name, here);
        if (member != 0) {
            // The old reference moves to a frame slot and is released only after the new one is
            // counted. If the node already holds this member with a count of 1, the count goes 1,
            // 2, 1 and never touches 0.
            uint32_t old = ctx.ebp - kOldBound;
            write32(ctx, old, read32(ctx, node + kHierNodeBound));
            add_reference(ctx, member);
            write32(ctx, node + kHierNodeBound, member);
            call_thiscall_at(ctx, kCountedRefRelease, old, here);
        }
        // The test is on the node's field, not on member: a node bound earlier keeps that
        // reference and goes unreported even if no member has its name now.
        if (read32(ctx, node + kHierNodeBound) == 0) {
            uint32_t message = ctx.ebp - kMessage, closing = ctx.ebp - kClosing;
            make_text(ctx, message, kUnboundBefore, here);
            set_eh_state(ctx, 4);
            slot_call(ctx, kStringAppend, message, here, {name, 1});
            make_text(ctx, closing, kUnboundAfter, here);
            set_eh_state(ctx, 5);
            slot_call(ctx, kStringAppend, message, here, {closing, 1});
            report_message(ctx, ctx.ebp - kException, message, here);
            // Each state is lowered before the matching destructor runs, closing text first and
            // then message, the reverse of their construction.
            set_eh_state(ctx, 4);
            call(ctx, 0x4a08ef, here);
            set_eh_state(ctx, 2);
            call(ctx, 0x4a08f9, here);
            // The walk goes on after a failure, so each unbound node gets its own report and the 0
            // stays.
            result = 0;
        }
        set_eh_state(ctx, 0);
        call(ctx, 0x4a090c, here);
        slot_call(ctx, kIterNext, nodes, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4a0916, here);
    close_frame(ctx);
    return_stdcall(ctx, 0, result);
}
// Several entries below are also called on the normal path to end the strings and iterators. They
// find them by offset from ebp, so they must run before close_frame.
FRAMEWORK_HANDLER(0x4a091f, object_group_bind_hierarchy_handler, 0x4bca90)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a066e, object_group_bind_unwind_node_iterator, kNodeIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a06d7, object_group_bind_unwind_member_iterator, kMemberIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a08e5, object_group_bind_unwind_exception, kException, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a08ef, object_group_bind_unwind_closing, kClosing, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a08f9, object_group_bind_unwind_message, kMessage, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a090c, object_group_bind_unwind_node_name, kNodeName, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a0903, object_group_bind_end_member_walk, kMemberIterator, kClasslibJumpStub)
FRAMEWORK_UNWIND_LOCAL(0x4a0916, object_group_bind_end_node_walk, kNodeIterator, 0x4854c0)

// ObjectBase entries of ObjectGroup: the deleting destructor, read and write, after the displacement word.
GUEST_FUNCTION(0x4a5a50, object_group_delete) {
    uint32_t self = corrected(ctx, ctx.ecx), flags = arg(ctx, 0);
    call_thiscall_at(ctx, 0x4a0127, self, here);
    // The base vtable goes in after the group's own parts are destroyed and before the memory may
    // be freed, since self lies inside that block.
    write32(ctx, self, kObjectBaseVtable);
    // Bit 0 of flags asks for the memory to be freed. The block starts 0x48 below self: for self =
    // 0x1048 it is 0x1000, which is also the returned address.
    if (flags & 1) game_delete(ctx, self - kGroupBase, here);
    return_stdcall(ctx, 1, self - kGroupBase);
}
GUEST_FUNCTION(0x4a5ac0, object_group_read_entry) {
    // Only this is adjusted. The stream argument stays on the stack, where object_group_read takes
    // it as its own argument 0.
    ctx.ecx = corrected(ctx, ctx.ecx);
    call_indirect(ctx, 0x4a021f);
}
GUEST_FUNCTION(0x4a5ad0, object_group_write_entry) {
    // The body expects object + 0x48 and subtracts kGroupBase itself, so the correction here must
    // stop at the base.
    ctx.ecx = corrected(ctx, ctx.ecx);
    call_indirect(ctx, 0x4a0482);
}

}  // namespace sporewake::animation
