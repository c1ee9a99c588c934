// The animation clip (RegisteredClassF3): a Folder of tracks with a list of named time markers, its own and its
// tracks' merged and kept in ascending time order by a stable insertion sort.
#include <bit>

#include "cpu/registration.h"
#include "sporewake/animation/members.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

// A clip carries three table pointers: its vtable at +0, the vbtable at +4 and the ObjectBase
// vtable at +0x64.
constexpr uint32_t kClipVtable = 0x4b3854, kClipVbtable = 0x4b3830, kClipObjectBaseVtable = 0x4b383c,
                   kClipTypeLiteral = 0x4f7e80;
constexpr uint32_t kClipBase = 0x64, kMarkers = 0x50;
// From the clip's ObjectBase (object + 0x64).
constexpr uint32_t kMarkersFromBase = 0x14, kFolderFromBase = 0x10;
// The constructor takes the object start as `this`; read, write and destruct take the ObjectBase
// position less 0x10, which is object + 0x54.
constexpr uint32_t kFolderConstruct = 0x49c92b, kFolderRead = 0x49cba6, kFolderWrite = 0x49ce47,
                   kFolderDestruct = 0x49caae;
constexpr uint32_t kComparatorBaseVtable = 0x4b386c, kComparatorVtable = 0x4b387c;
constexpr uint32_t kMarkerCopy = 0x4a4e10, kMarkerAssign = 0x4a5290, kPositionCopy = 0x4a5340,
                   kPositionAssign = 0x4a5260, kIteratorRelease = 0x4a3d40, kMarkerTimeOf = 0x4834e0,
                   kMarkerNameOf = 0x4834fb;
constexpr unsigned kGreater = 1;
// The marker begins at byte 8 of a node with its time, and the name string follows at 12, which
// leaves it the last 8 of the 20 bytes.
constexpr uint32_t kMarkerNodeSize = 20, kNodeMarker = 8, kNodeMarkerName = 12;
// Frame word of the constructor: 1 when it set up the virtual base itself, read again by the
// unwind entry that undoes it.
constexpr uint32_t kBuiltBases = 0x14;

// The read's frame.
constexpr uint32_t kNode = 0x14, kName = 0x1c, kMarker = 0x28, kMemberWalk = 0x34, kComparator = 0x38,
                   kSortA = 0x44, kSortB = 0x50, kSortC = 0x5c, kSortD = 0x68, kSortE = 0x74, kSortF = 0x80,
                   kHeld = 0x8c, kReadLocals = 0x84;
constexpr uint32_t kWriteWalk = 0x18;

// The iterator must stand on a node, since nothing here checks for the end.
uint32_t marker_at(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, iterator + kIterCurrent) + kNodeMarker;
}
// kIterSame is an import slot, not a function address, so the target is looked up before the call.
bool same_position(CpuContext& ctx, uint32_t a, uint32_t b, uint32_t here) {
    return call_cdecl_at(ctx, import_target(ctx, kIterSame), here, {a, b}) != 0;
}
bool other_position(CpuContext& ctx, uint32_t a, uint32_t b, uint32_t here) {
    return call_cdecl_at(ctx, import_target(ctx, kIterDifferent), here, {a, b}) != 0;
}
bool greater(CpuContext& ctx, uint32_t comparator, uint32_t a, uint32_t b, uint32_t here) {
    return call_virtual(ctx, comparator, kGreater, here, {a, b}) != 0;
}

// The clip's own markers: count, then {f32 time, string name} each into a new 20-byte node. A stream that runs
// dry or a node that cannot be had ends with false; the markers appended before stay.
bool read_own_markers(CpuContext& ctx, uint32_t markers, uint32_t stream, uint32_t here) {
    uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t time = 0;
        // No string or marker exists yet and the state is kNoState, so this early return has
        // nothing to clean up.
        if (!read_word(ctx, stream, 4, time, here)) return false;
        uint32_t name = ctx.ebp - kName, marker = ctx.ebp - kMarker;
        call_cdecl_at(ctx, kReadString, here, {name, stream});
        // The states follow what is alive: 0 for the name, 1 once the temporary marker is built
        // from it, 2 while the new node is being filled.
        set_eh_state(ctx, 0);
        call_thiscall_at(ctx, kNamedPointerConstruct, marker, here, {time, name});
        set_eh_state(ctx, 1);
        uint32_t node = game_new(ctx, kMarkerNodeSize, here);
        // The unwind entries find the node through this frame word, so it must be stored before
        // state 2 is set.
        write32(ctx, ctx.ebp - kNode, node);
        if (node != 0) {
            set_eh_state(ctx, 2);
            slot_call(ctx, kNodeConstruct, node, here);
            // The time moves as a raw word, but the name needs its copy constructor, because the
            // temporary marker and its string are destroyed below.
            write32(ctx, node + kNodeMarker, read32(ctx, marker));
            slot_call(ctx, kStringConstructCopy, node + kNodeMarkerName, here, {marker + 4});
            set_eh_state(ctx, 1);
            slot_call(ctx, kListAppend, markers, here, {node});
        }
        // The temporaries go in reverse order, marker then name, through their own unwind entries.
        // The state drops before each call so that an exception inside one can't destroy it twice.
        // This also runs when the allocation gave 0, so the failure is answered only afterwards.
        set_eh_state(ctx, 0);
        call(ctx, 0x4a2453, here);
        set_eh_state(ctx, kNoState);
        call(ctx, 0x4a245c, here);
        if (node == 0) return false;
    }
    return true;
}

// Every member track's markers joined to the clip's. The list slot called here is bound to the tools library's
// take_all: a track's marker nodes themselves move to the end of the clip's list, in member order, and the
// track's own list is left empty. Nothing reads a track's markers after the read (the track never uses them and
// never writes them), and each moved node is the clip's alone, freed once with its markers.
void merge_track_markers(CpuContext& ctx, uint32_t object, uint32_t here) {
    uint32_t walk = ctx.ebp - kMemberWalk;
    slot_call(ctx, kIterConstruct, walk, here, {object + kMembers});
    // State 3 is still set on return and the walk is still open; the read ends it through 0x4a244a
    // after the sort.
    set_eh_state(ctx, 3);
    while (slot_call(ctx, kIterAtEnd, walk, here) == 0) {
        uint32_t member = read32(ctx, read32(ctx, walk + kIterCurrent) + kNodePayload);
        // A member that isn't an AnimTrack casts to 0 and is passed over.
        uint32_t track = dynamic_cast_to(ctx, member, kNamedObjectType, kAnimTrackType, here);
        if (track != 0) slot_call(ctx, kListTakeAll, object + kMarkers, here, {track + kTrackMarkers});
        slot_call(ctx, kIterNext, walk, here);
    }
}

// The stable insertion sort by time: markers move by assignment, the nodes stay.
void sort_markers(CpuContext& ctx, uint32_t markers, uint32_t comparator, uint32_t here) {
    // a holds the first position and b the stop for d. c stands on the last sorted marker, d on
    // the one to place; e and f are the source and target of each shift. With times 5, 9, 7: 9
    // stays, then 7 is held, 9 is assigned to the third node, 5 is not greater than 7, and 7 goes
    // into the second, giving 5, 7, 9.
    uint32_t a = ctx.ebp - kSortA, b = ctx.ebp - kSortB, c = ctx.ebp - kSortC, d = ctx.ebp - kSortD,
             e = ctx.ebp - kSortE, f = ctx.ebp - kSortF, held = ctx.ebp - kHeld;
    slot_call(ctx, kIterConstruct, a, here, {markers});
    set_eh_state(ctx, 5);
    slot_call(ctx, kIterConstruct, b, here, {markers});
    slot_call(ctx, kIterToEnd, b, here);
    set_eh_state(ctx, 6);
    // An empty list skips the whole block, so c, d, e and f are constructed and released only
    // inside it.
    if (!same_position(ctx, a, b, here) && slot_call(ctx, kIterAtEnd, a, here) == 0) {
        call_thiscall_at(ctx, kPositionCopy, c, here, {a});
        call_thiscall_at(ctx, kPositionCopy, d, here, {a});
        slot_call(ctx, kIterNext, d, here);
        call_thiscall_at(ctx, kPositionCopy, e, here, {a});
        call_thiscall_at(ctx, kPositionCopy, f, here, {a});
        set_eh_state(ctx, 10);
        while (other_position(ctx, d, b, here)) {
            // Only an answer of greater moves a marker; otherwise c and d just step on.
            if (greater(ctx, comparator, marker_at(ctx, c), marker_at(ctx, d), here)) {
                // The copy has to be taken first, because the first shift overwrites the marker
                // under d.
                call_thiscall_at(ctx, kMarkerCopy, held, here, {marker_at(ctx, d)});
                set_eh_state(ctx, 11);
                slot_call(ctx, kIterAssignB, e, here, {c});
                call_thiscall_at(ctx, kPositionAssign, f, here, {d});
                // The first shift needs no test, since the comparison above already found c's
                // marker greater. e stays one position before f throughout. When f reaches a, e
                // has stepped in front of the first node, so the loop test must check f before it
                // looks at e's marker.
                do {
                    call_thiscall_at(ctx, kMarkerAssign, marker_at(ctx, f), here, {marker_at(ctx, e)});
                    slot_call(ctx, kIterPrevious, e, here);
                    slot_call(ctx, kIterPrevious, f, here);
                } while (other_position(ctx, f, a, here) && greater(ctx, comparator, marker_at(ctx, e), held, here));
                // f now stands on the gap: either the first node or the one right after a marker
                // that isn't greater than the held one.
                call_thiscall_at(ctx, kMarkerAssign, marker_at(ctx, f), here, {held});
                set_eh_state(ctx, 10);
                call(ctx, 0x4a23b5, here);
            }
            // Shifting changed the nodes' contents and not their links, so c and d still stand on
            // neighbours and can advance together.
            slot_call(ctx, kIterNext, c, here);
            slot_call(ctx, kIterNext, d, here);
        }
        // These addresses release f, e, d and c, the reverse of their construction.
        for (uint32_t unwind : {0x4a23c1u, 0x4a23cdu, 0x4a23d9u, 0x4a23e5u}) call(ctx, unwind, here);
    }
    // Back to the comparator's state, which the read set before calling; then b and a are
    // released.
    set_eh_state(ctx, 4);
    call(ctx, 0x4a2408, here);
    call(ctx, 0x4a2414, here);
}

}  // namespace

GUEST_FUNCTION(0x4a1c92, registered_class_f3_construct) {
    uint32_t object = ctx.ecx, complete = arg(ctx, 0);
    open_frame(ctx, 0x4a1dc3, 8);
    write32(ctx, ctx.ebp - kKeptObject, object);
    write32(ctx, ctx.ebp - kBuiltBases, 0);
    // Only the most derived constructor sets up the virtual base. A derived class passes 0 and has
    // already done this part itself.
    if (complete != 0) {
        write32(ctx, object + 4, kClipVbtable);
        write32(ctx, object + kClipBase, kObjectBaseVtable);
        write32(ctx, ctx.ebp - kBuiltBases, 1);
    }
    set_eh_state(ctx, 0);
    // The 0 tells the Folder constructor that it isn't the most derived one, so it leaves the
    // virtual base alone.
    call_thiscall_at(ctx, kFolderConstruct, object, here, {0});
    set_eh_state(ctx, 1);
    slot_call(ctx, kListConstruct, object + kMarkers, here);
    set_eh_state(ctx, 2);
    // The member is built as a plain list first and becomes the marker list by this vtable; states
    // 2 and 3 tell the two stages apart for unwinding.
    write32(ctx, object + kMarkers, kKeyListAVtable);
    set_eh_state(ctx, 3);
    write32(ctx, object, kClipVtable);
    // The second vbtable entry is the distance from object + 4 to the virtual base. With the base
    // at 0x64 it is 0x60.
    uint32_t entry1 = read32(ctx, read32(ctx, object + 4) + 4);
    write32(ctx, object + 4 + entry1, kClipObjectBaseVtable);
    // This fills the displacement word just before the virtual base, which corrected() subtracts.
    // In a plain clip it is 0x60 - 0x60 = 0. Were the base at 0x70 in a derived object, the entry
    // would be 0x6c and the word 0x0c, and 0x70 - 0x0c again gives 0x64.
    write32(ctx, object + entry1, entry1 - (kClipBase - 4));
    slot_call(ctx, kStringAssignText, object + 0x0c, here, {kClipTypeLiteral});
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
// The unwind entries find their objects through ctx.ebp and the frame offsets, so an offset
// changed in the function must change here too.
FRAMEWORK_HANDLER(0x4a1dc3, registered_class_f3_construct_handler, 0x4bcc08)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a1d2a, registered_class_f3_construct_unwind_list, kKeptObject, kMarkers, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a1d98, registered_class_f3_construct_unwind_markers, kKeptObject, kMarkers,
                       kKeyListADestruct)
FRAMEWORK_UNWIND_SAVED(0x4a1da4, registered_class_f3_construct_unwind_folder, kKeptObject, 0, 0x4a3da0)
GUEST_FUNCTION(0x4a1dad, registered_class_f3_construct_unwind_object_base) {
    // With the bit clear, the virtual base belongs to a derived constructor, and this entry must
    // leave it alone.
    if ((read32(ctx, ctx.ebp - kBuiltBases) & 1) != 0) {
        ctx.ecx = read32(ctx, ctx.ebp - kKeptObject) + kClipBase;
        call_indirect(ctx, kObjectBaseInit);
    } else {
        return_cdecl_void(ctx);
    }
}

// int read (Stream*), this = object + 0x64 after the entry's correction: version 0 (the Folder body) or 1 (own
// markers, then the Folder body); then the tracks' markers merged in and all sorted by time.
GUEST_FUNCTION(0x4a5c40, registered_class_f3_read) {
    uint32_t self = corrected(ctx, ctx.ecx), stream = arg(ctx, 0);
    uint32_t object = self - kClipBase;
    open_frame(ctx, 0x4a2466, kReadLocals);
    // Only the low 16 bits of the answer are the version. Any version but 0 or 1 makes the read
    // answer 0 without touching the stream further.
    uint32_t version = call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF;
    bool ok = version == 0 || (version == 1 && read_own_markers(ctx, object + kMarkers, stream, here));
    // The Folder body follows the markers in the stream. It must also be read before the merge,
    // which walks the members.
    if (ok) ok = call_thiscall_at(ctx, kFolderRead, self - kFolderFromBase, here, {stream}) != 0;
    if (ok) {
        merge_track_markers(ctx, object, here);
        uint32_t comparator = ctx.ebp - kComparator;
        // The comparator is built in place as C++ would do it, base vtable first and then its own;
        // the sort calls through the second.
        write32(ctx, comparator, kComparatorBaseVtable);
        write32(ctx, comparator, kComparatorVtable);
        set_eh_state(ctx, 4);
        sort_markers(ctx, object + kMarkers, comparator, here);
        set_eh_state(ctx, 3);
        // The comparator goes first, then the member walk that merge_track_markers left open.
        // Neither exists after a failed read, so both calls stay inside this block.
        call(ctx, 0x4a2441, here);
        set_eh_state(ctx, kNoState);
        call(ctx, 0x4a244a, here);
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, ok ? 1 : 0);
}
// Many of these entries also serve the normal path: the read, the marker loop and the sort call
// them by address to destroy their locals.
FRAMEWORK_HANDLER(0x4a2466, registered_class_f3_read_handler, 0x4bcc48)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a1f21, registered_class_f3_read_unwind_node_name, kNode, kNodeMarkerName,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a1f46, registered_class_f3_read_unwind_node_marker, kNode, kNodeMarker, kMarkerDestruct)
FRAMEWORK_UNWIND_DELETE(0x4a1f80, registered_class_f3_read_unwind_node, kNode)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a202e, registered_class_f3_read_unwind_member_iterator, kMemberWalk, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a20d3, registered_class_f3_read_unwind_comparator_base, kComparator, 0x4a3dd0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a2123, registered_class_f3_read_unwind_first, kSortA, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a2171, registered_class_f3_read_unwind_end, kSortB, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a23b5, registered_class_f3_read_unwind_held, kHeld, kMarkerDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a23c1, registered_class_f3_read_unwind_sort_f, kSortF, kIteratorRelease)
FRAMEWORK_UNWIND_LOCAL(0x4a23cd, registered_class_f3_read_unwind_sort_e, kSortE, kIteratorRelease)
FRAMEWORK_UNWIND_LOCAL(0x4a23d9, registered_class_f3_read_unwind_sort_d, kSortD, kIteratorRelease)
FRAMEWORK_UNWIND_LOCAL(0x4a23e5, registered_class_f3_read_unwind_sort_c, kSortC, kIteratorRelease)
FRAMEWORK_UNWIND_LOCAL(0x4a2408, registered_class_f3_read_unwind_sort_b, kSortB, kIteratorRelease)
FRAMEWORK_UNWIND_LOCAL(0x4a2414, registered_class_f3_read_unwind_sort_a, kSortA, kIteratorRelease)
FRAMEWORK_UNWIND_LOCAL(0x4a2441, registered_class_f3_read_unwind_comparator, kComparator, 0x4a3ea0)
FRAMEWORK_UNWIND_LOCAL(0x4a244a, registered_class_f3_read_end_member_walk, kMemberWalk, kClasslibJumpStub)
FRAMEWORK_UNWIND_LOCAL(0x4a2453, registered_class_f3_read_unwind_marker, kMarker, kMarkerDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a245c, registered_class_f3_read_unwind_name, kName, kStringDestruct)

// int write (Stream*): u16 1, the markers in list order, the Folder body.
GUEST_FUNCTION(0x4a5c50, registered_class_f3_write) {
    uint32_t self = corrected(ctx, ctx.ecx), stream = arg(ctx, 0);
    // self is object + 0x64, so this is object + 0x50, the list the read fills.
    uint32_t markers = self - kMarkersFromBase;
    open_frame(ctx, 0x4a2595, 0xc);
    // Version 1 is the form whose markers the read takes back. Markers merged in from tracks are
    // written here too and return as the clip's own.
    write_word(ctx, stream, 1, 2, here);
    write_word(ctx, stream, slot_call(ctx, kListCount, markers, here), 4, here);
    uint32_t walk = ctx.ebp - kWriteWalk;
    slot_call(ctx, kIterConstruct, walk, here, {markers});
    set_eh_state(ctx, 0);
    while (slot_call(ctx, kIterAtEnd, walk, here) == 0) {
        uint32_t marker = marker_at(ctx, walk);
        call_thiscall_at(ctx, kMarkerTimeOf, marker, here);
        // The time comes back on the FPU stack and must be popped; narrowing it to float gives the
        // four bytes that read_own_markers expects ahead of the name.
        float time = static_cast<float>(fpu_pop(ctx));
        write_word(ctx, stream, std::bit_cast<uint32_t>(time), 4, here);
        call_cdecl_at(ctx, kWriteString, here, {stream, call_thiscall_at(ctx, kMarkerNameOf, marker, here)});
        slot_call(ctx, kIterNext, walk, here);
    }
    // The Folder's answer alone becomes the result. The walk is still open during this call,
    // covered by state 0, and is released after it.
    uint32_t result = call_thiscall_at(ctx, kFolderWrite, self - kFolderFromBase, here, {stream});
    set_eh_state(ctx, kNoState);
    call_thiscall_at(ctx, kIteratorRelease, walk, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x4a2595, registered_class_f3_write_handler, 0x4bccf8)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a24f7, registered_class_f3_write_unwind_iterator, kWriteWalk, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a258c, registered_class_f3_write_unwind_walk, kWriteWalk, kIteratorRelease)

// The deleting destructor: the markers, then the Folder part, each by its own unwind entry.
GUEST_FUNCTION(0x4a5b70, registered_class_f3_delete) {
    uint32_t self = corrected(ctx, ctx.ecx), flags = arg(ctx, 0);
    open_frame_keeping(ctx, 0x4a5c1a, self);
    // The state climbs to 1 while both parts are alive, then drops before each destructor call so
    // that an exception there doesn't run the same one again.
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 1);
    set_eh_state(ctx, 0);
    call(ctx, 0x4a5bd0, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4a5bdc, here);
    // With the markers and the Folder part gone, only the ObjectBase remains, so its vtable goes
    // back in.
    write32(ctx, self, kObjectBaseVtable);
    close_frame(ctx);
    // Bit 0 of the flags asks for the storage to be freed. The block begins at the object start,
    // 0x64 before self, and that address is answered even when it has just been freed.
    if (flags & 1) game_delete(ctx, self - kClipBase, here);
    return_stdcall(ctx, 1, self - kClipBase);
}
FRAMEWORK_HANDLER(0x4a5c1a, registered_class_f3_delete_handler, 0x4bd880)
FRAMEWORK_UNWIND_SAVED(0x4a5bd0, registered_class_f3_delete_unwind_markers, kKeptObject, -kMarkersFromBase,
                       kKeyListADestruct)
FRAMEWORK_UNWIND_SAVED(0x4a5bdc, registered_class_f3_delete_unwind_folder, kKeptObject, -kFolderFromBase,
                       kFolderDestruct)

}  // namespace sporewake::animation
