// The steps a Folder and an ObjectGroup share (see members.h).
#include "sporewake/animation/members.h"

namespace sporewake::animation {

using namespace recomp;

namespace {
// The same offset as kNewNode, without a clash: this one belongs to the constructor's frame, the
// other to the read's.
constexpr uint32_t kBuiltBases = 0x14;
constexpr uint32_t kMemberNodeSize = 12;
// The count is the word at +8 of a NamedObject. Each call here needs one matching release.
void add_reference(CpuContext& ctx, uint32_t object) { write32(ctx, object + 8, read32(ctx, object + 8) + 1); }
}  // namespace

void construct_members_part(CpuContext& ctx, const MemberClass& c, uint32_t object, uint32_t complete,
                            bool base_by_call, uint32_t here) {
    open_frame(ctx, c.construct_handler, 8);
    write32(ctx, ctx.ebp - kKeptObject, object);
    // Cleared before anything is built, so that undo_member_base does not act on a leftover stack
    // value.
    write32(ctx, ctx.ebp - kBuiltBases, 0);
    // With `complete` zero the word at +4 is left alone, yet folder_construct reads its table from
    // there afterwards, so the enclosing constructor has to have stored one already.
    if (complete != 0) {
        write32(ctx, object + 4, c.vbtable);
        if (base_by_call) call_thiscall_at(ctx, kObjectBaseInit, object + c.base, here);
        else write32(ctx, object + c.base, kObjectBaseVtable);
        write32(ctx, ctx.ebp - kBuiltBases, 1);
    }
    // Each state is set only after the part it covers is built. State 3 is still set on return,
    // for the caller's remaining steps.
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kNamedObjectConstruct, object, here, {0});
    set_eh_state(ctx, 1);
    slot_call(ctx, kListConstruct, object + kMembers, here);
    set_eh_state(ctx, 2);
    write32(ctx, object + kMembers, kObjectListVtable);
    set_eh_state(ctx, 3);
}

void undo_member_base(CpuContext& ctx, uint32_t offset) {
    if ((read32(ctx, ctx.ebp - kBuiltBases) & 1) != 0) {
        ctx.ecx = read32(ctx, ctx.ebp - kKeptObject) + offset;
        call_indirect(ctx, kObjectBaseInit);
    } else {
        // Nothing was built, so no routine is entered that would do the return, and it is done
        // here.
        return_cdecl_void(ctx);
    }
}

void destruct_members_part(CpuContext& ctx, const MemberClass& c, uint32_t here) {
    uint32_t self = ctx.ecx, object = self - c.base;
    open_frame_keeping(ctx, c.destruct_handler, self);
    // The class's own vtables and displacement go back first, so that virtual calls made during
    // the teardown reach this class and not one derived from it.
    uint32_t entry1 = read32(ctx, read32(ctx, object + 4) + 4);
    write32(ctx, object, c.vtable);
    write32(ctx, object + 4 + entry1, c.object_base_vtable);
    write32(ctx, object + entry1, entry1 - (c.base - 4));
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 1);
    slot_call(ctx, kListClear, object + kMembers, here);
    uint32_t hierarchy = read32(ctx, object + kHierarchy);
    if (hierarchy != 0) call_virtual(ctx, hierarchy, kDestroy, here, {1});
    // Parts go in reverse order of construction, list before NamedObject. The state is lowered
    // before each call so that a failure does not destroy the same part twice.
    set_eh_state(ctx, 0);
    call(ctx, c.destruct_unwind_list, here);
    set_eh_state(ctx, kNoState);
    call(ctx, c.destruct_unwind_named, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

bool read_members(CpuContext& ctx, uint32_t object, uint32_t stream, uint32_t release_local, uint32_t here) {
    uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t read = call_cdecl_at(ctx, kReadObject, here, {stream});
        uint32_t member = dynamic_cast_to(ctx, read, kObjectBaseType, kNamedObjectType, here);
        if (member == 0) return false;
        // The reference is stored and counted before state 0 is set, since that state's unwinding
        // releases it.
        write32(ctx, ctx.ebp - kLocalReference, member);
        add_reference(ctx, member);
        set_eh_state(ctx, 0);
        uint32_t node = game_new(ctx, kMemberNodeSize, here);
        write32(ctx, ctx.ebp - kNewNode, node);
        if (node != 0) {
            set_eh_state(ctx, 1);
            slot_call(ctx, kNodeConstruct, node, here);
            write32(ctx, node + kNodePayload, member);
            // The member gains one reference for the local slot and one for the node. Releasing
            // the local one below leaves the node's, so the list keeps the member alive.
            add_reference(ctx, member);
            set_eh_state(ctx, 0);
            slot_call(ctx, kListAppend, object + kMembers, here, {node});
        }
        set_eh_state(ctx, kNoState);
        call(ctx, release_local, here);
        // Tested only after the release, so a failed allocation does not leave the local reference
        // counted.
        if (node == 0) return false;
    }
    return true;
}

uint32_t write_members(CpuContext& ctx, uint32_t object, uint32_t stream, uint32_t end_walk, uint32_t here) {
    write_word(ctx, stream, 0, 2, here);
    // The reader loops exactly this many times, so the count has to agree with the members the
    // walk below writes.
    write_word(ctx, stream, slot_call(ctx, kListCount, object + kMembers, here), 4, here);
    uint32_t iterator = ctx.ebp - kWriteIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {object + kMembers});
    set_eh_state(ctx, 0);
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t member = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        // The write slot lies in the member's ObjectBase part, which has to be located for each
        // member; the hierarchy below is called directly.
        call_virtual(ctx, virtual_object_base(ctx, member), kWriteObject, here, {stream});
        slot_call(ctx, kIterNext, iterator, here);
    }
    uint32_t hierarchy = read32(ctx, object + kHierarchy);
    write_word(ctx, stream, hierarchy != 0 ? 1 : 0, 2, here);
    if (hierarchy != 0) call_virtual(ctx, hierarchy, kWriteObject, here, {stream});
    // The result is held across the end_walk call, which destroys the iterator while the frame is
    // still open.
    uint32_t result = call_thiscall_at(ctx, kNamedObjectWrite, object + kNamedBase, here, {stream});
    set_eh_state(ctx, kNoState);
    call(ctx, end_walk, here);
    return result;
}

}  // namespace sporewake::animation
