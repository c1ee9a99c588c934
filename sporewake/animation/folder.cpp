// Folder: a NamedObject with an ordered list of NamedObject members, an owned Hierarchy and a position. Read
// from an archive it keeps only the translation of the archive hierarchy's root.
#include "cpu/registration.h"
#include "sporewake/animation/members.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

// The fields are filled by position, so this order has to follow MemberClass. The handler and
// unwind addresses repeat those registered below, and destruct_members_part also calls 0x49cb76
// and 0x49cb82 on its normal path, so an address has to change in both places at once.
constexpr MemberClass kFolder{0x4b34ec, 0x4b34c8, 0x4b34d4, 0x54, 0x49ca93, 0x49c9c3, 0x49ca68, 0x49ca74,
                              0x49ca7d, 0x49cb8e, 0x49cb76, 0x49cb82};
constexpr uint32_t kPosition = 0x44, kTypeLiteral = 0x4f7d20, kFolderKind = 2, kKind = 0x1c;
constexpr uint32_t kGetTranslation = 0x4828cd;
// Has to stay equal to kFolder.base: the entry points subtract this one, the shared steps that
// one.
constexpr uint32_t kFolderBase = 0x54;

}  // namespace

// construct_members_part returns with the frame open at state 3, so this function finishes the
// object under that protection and closes the frame itself.
GUEST_FUNCTION(0x49c92b, folder_construct) {
    uint32_t object = ctx.ecx, complete = arg(ctx, 0);
    construct_members_part(ctx, kFolder, object, complete, false, here);
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, object + kPosition + 4 * i, 0);
    write32(ctx, object, kFolder.vtable);
    // The ObjectBase part is found through the table at +4, because its distance differs when the
    // folder is part of a larger object. In a complete folder the entry is 0x50: the vtable goes
    // to 0x50 + 4 = 0x54, and the displacement word at 0x50 gets 0x50 - 0x50 = 0.
    uint32_t entry1 = read32(ctx, read32(ctx, object + 4) + 4);
    write32(ctx, object + 4 + entry1, kFolder.object_base_vtable);
    write32(ctx, object + entry1, entry1 - (kFolderBase - 4));
    slot_call(ctx, kStringAssignText, object + 0x0c, here, {kTypeLiteral});
    write32(ctx, object + kKind, kFolderKind);
    // Has to be null before the object is used: destruct_members_part destroys, and write_members
    // writes, whatever non-zero pointer stands here.
    write32(ctx, object + kHierarchy, 0);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_HANDLER(0x49ca93, folder_construct_handler, 0x4bc3e8)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49c9c3, folder_construct_unwind_list, kKeptObject, kMembers, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x49ca68, folder_construct_unwind_members, kKeptObject, kMembers, kObjectListDestruct)
FRAMEWORK_UNWIND_SAVED(0x49ca74, folder_construct_unwind_named, kKeptObject, 0, kNamedObjectDestruct)
GUEST_FUNCTION(0x49ca7d, folder_construct_unwind_object_base) { undo_member_base(ctx, kFolderBase); }

GUEST_FUNCTION(0x49caae, folder_destruct) { destruct_members_part(ctx, kFolder, here); }
// The kept object is the ObjectBase part, not the folder's start, so the offsets below are
// negative: 0x30 - 0x54 wraps to 0xFFFFFFDC, which added to the kept address gives the folder +
// 0x30.
FRAMEWORK_HANDLER(0x49cb8e, folder_destruct_handler, 0x4bc428)
FRAMEWORK_UNWIND_SAVED(0x49cb76, folder_destruct_unwind_members, kKeptObject, kMembers - kFolderBase,
                       kObjectListDestruct)
FRAMEWORK_UNWIND_SAVED(0x49cb82, folder_destruct_unwind_named, kKeptObject, kNamedBase - kFolderBase,
                       kNamedObjectDestructAdjusted)

// int read (Stream*), this = object + 0x54: version 0, the members, the hierarchy (only its root's translation is
// kept, as `position`, and the hierarchy is destroyed), the NamedObject part. A hierarchy without a root leaves
// `position` as it was.
GUEST_FUNCTION(0x49cba6, folder_read) {
    uint32_t object = ctx.ecx - kFolderBase, stream = arg(ctx, 0);
    // read_members keeps its new node and local reference in this frame, so the frame has to be
    // open before that call.
    open_frame(ctx, 0x49ce2c, 0x18);
    uint32_t result = 0;
    if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) == 0 &&
        read_members(ctx, object, stream, 0x49ce23, here)) {
        bool ok = true;
        // Any non-zero flag announces a hierarchy. An object of another type makes the cast answer
        // 0, and the read then fails with `position` untouched.
        if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) != 0) {
            uint32_t read = call_cdecl_at(ctx, kReadObject, here, {stream});
            uint32_t hierarchy = dynamic_cast_to(ctx, read, kObjectBaseType, kHierarchyType, here);
            ok = hierarchy != 0;
            if (ok) {
                uint32_t root = read32(ctx, hierarchy + kHierarchyRoot);
                if (root != 0) {
                    enter_in_place(ctx, kGetTranslation);
                    // Takes the last word of each of the matrix's first three rows, at root +
                    // 0x20, 0x30 and 0x40. The copy has to come before the destroy call, because
                    // the root is reached through the hierarchy.
                    for (uint32_t i = 0; i < 3; ++i)
                        write32(ctx, object + kPosition + 4 * i, read32(ctx, root + kHierNodeMatrix + 16 * i + 12));
                }
                // The pointer was not stored at kHierarchy, so the folder's destructor will not
                // destroy this hierarchy a second time.
                call_virtual(ctx, hierarchy, kDestroy, here, {1});
            }
        }
        if (ok && call_thiscall_at(ctx, kNamedObjectRead, object + kNamedBase, here, {stream}) != 0) result = 1;
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49ce2c, folder_read_handler, 0x4bc458)
FRAMEWORK_UNWIND_SAVED(0x49ccdf, folder_read_unwind_node_ref, kNewNode, kNodePayload, kCountedRefRelease)
FRAMEWORK_UNWIND_DELETE(0x49cd16, folder_read_unwind_node, kNewNode)
FRAMEWORK_UNWIND_LOCAL(0x49ce23, folder_read_unwind_local_ref, kLocalReference, kCountedRefRelease)

GUEST_FUNCTION(0x49ce47, folder_write) {
    uint32_t object = ctx.ecx - kFolderBase, stream = arg(ctx, 0);
    open_frame(ctx, 0x49cf99, 0x18);
    // The version that write_members puts first is 0, the one folder_read accepts.
    uint32_t result = write_members(ctx, object, stream, 0x49cf90, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49cf99, folder_write_handler, 0x4bc490)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49cebd, folder_write_unwind_iterator, kWriteIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49cf90, folder_write_end_walk, kWriteIterator, kClasslibJumpStub)

// ObjectBase entries of Folder: the deleting destructor, read and write, after the displacement word.
GUEST_FUNCTION(0x4a59c0, folder_delete) {
    uint32_t self = corrected(ctx, ctx.ecx), flags = arg(ctx, 0);
    call_thiscall_at(ctx, 0x49caae, self, here);
    // The destructor leaves Folder's own ObjectBase vtable in place; this store takes the part
    // back to the plain base.
    write32(ctx, self, kObjectBaseVtable);
    // The block starts 0x54 bytes before the ObjectBase part, so that address is freed and
    // answered.
    if (flags & 1) game_delete(ctx, self - kFolderBase, here);
    return_stdcall(ctx, 1, self - kFolderBase);
}
// Only ecx changes; the stream argument stays where it is for folder_read, which also does the
// return.
GUEST_FUNCTION(0x4a5a30, folder_read_entry) {
    ctx.ecx = corrected(ctx, ctx.ecx);
    call_indirect(ctx, 0x49cba6);
}
GUEST_FUNCTION(0x4a5a40, folder_write_entry) {
    ctx.ecx = corrected(ctx, ctx.ecx);
    call_indirect(ctx, 0x49ce47);
}

}  // namespace sporewake::animation
