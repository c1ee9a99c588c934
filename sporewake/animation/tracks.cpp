// The six keyframe track classes: an AnimTrack with a key count and an array of keys of one class behind a u32
// count. One implementation over the family table; each family's entries are registered at its addresses.
#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

// Construction, destruction, reading and writing of tracks all revolve around two fields, the key
// count and a pointer to one contiguous key array. Keys arrive in that array by two paths: an old
// stream fills the AnimTrack part's list and the key builder then empties it into the array, while
// a version 1 stream fills the array directly. Stream and delete entries receive the address of
// the ObjectBase part and step back to the object, but the constructor, the key builder and the
// two getters take the object itself. Frame slots and exception states must agree with the unwind
// actions registered at the end, because normal code calls some of those actions too.
constexpr uint32_t kAnimTrackDestruct = 0x4a25b0, kAnimTrackRead = 0x4a26d5, kAnimTrackWrite = 0x4a2f17,
                   kAnimTrackCompleteDestruct = 0x4ad9c0, kControllerBaseCompleteDestruct = 0x4ad9f0;
// The constructor's frame: the object at [ebp-0x10], which virtual bases it built at [ebp-0x14].
constexpr uint32_t kBuiltBases = 0x14;
// Bits of the built-bases slot. construct_track sets only the outer one, so the unwind action that
// tests the inner bit finds it clear and simply returns.
constexpr uint32_t kOuterBaseBuilt = 1, kInnerBaseBuilt = 2;
// The key builder's new block at [ebp-0x18]; the read's name at [ebp-0x18], the literal's temporary at
// [ebp-0x30] and the new block at [ebp-0x38].
constexpr uint32_t kBuilderBlock = 0x18, kReadName = 0x18, kReadLiteral = 0x30, kReadBlock = 0x38;

// Finds the ObjectBase part through the virtual base table: entry 1 counts from object + 4, so the
// part starts at object + 4 + entry1 and the word just before it is its displacement. That word
// gets the distance between where the base really lies and where this class's own layout puts it,
// which is 0 when entry1 equals own_base. The entries that pass through corrected() depend on it.
void set_object_base(CpuContext& ctx, uint32_t object, uint32_t vtable, uint32_t own_base) {
    uint32_t entry1 = read32(ctx, read32(ctx, object + 4) + 4);
    write32(ctx, object + 4 + entry1, vtable);
    write32(ctx, object + entry1, entry1 - own_base);
}

// Builds the object from the inside out: ObjectBase, ControllerBase, the two lists, the AnimTrack
// vtables, then the track's own. The state is raised after each finished step, so an exception
// undoes only what exists by then. Answers the object's address.
void construct_track(CpuContext& ctx, const TrackFamily& f, uint32_t here) {
    uint32_t object = ctx.ecx, complete = arg(ctx, 0);
    open_frame(ctx, f.ctor_handler, 8);
    write32(ctx, ctx.ebp - kKeptObject, object);
    // Cleared before any state is set, since the unwind actions read this slot to decide whether a
    // base needs undoing.
    write32(ctx, ctx.ebp - kBuiltBases, 0);
    // Only a most-derived construction sets up the virtual base. With 0 the caller must already
    // have stored a virtual base table at object + 4, because the code below reads it either way.
    if (complete != 0) {
        write32(ctx, object + 4, f.vbtable);
        write32(ctx, object + kTrackObjectBase, kObjectBaseVtable);
        write32(ctx, ctx.ebp - kBuiltBases, kOuterBaseBuilt);
    }
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kControllerBaseConstruct, object, here, {0});
    set_eh_state(ctx, 1);
    slot_call(ctx, kListConstruct, object + kTrackMarkers, here);
    set_eh_state(ctx, 2);
    write32(ctx, object + kTrackMarkers, kKeyListAVtable);
    set_eh_state(ctx, 3);
    slot_call(ctx, kListConstruct, object + kTrackOldKeys, here);
    set_eh_state(ctx, 4);
    write32(ctx, object + kTrackOldKeys, kKeyListBVtable);
    set_eh_state(ctx, 5);
    write32(ctx, object, kAnimTrackVtable);
    uint32_t entry1 = read32(ctx, read32(ctx, object + 4) + 4);
    write32(ctx, object + 4 + entry1, kAnimTrackObjectBaseVtable);
    write32(ctx, object + entry1, 0);
    set_eh_state(ctx, 6);
    // The family's vtables replace the AnimTrack ones only now that the whole AnimTrack part
    // stands.
    write32(ctx, object, f.vtable);
    set_object_base(ctx, object, f.object_base_vtable, kTrackDisplacement);
    write32(ctx, object + kTrackKeyCount, 0);
    // The destructor takes a zero pointer to mean that there is no array to delete, so this must
    // be set before the track can be destroyed.
    write32(ctx, object + kTrackKeys, 0);
    // This only assigns, so the string at +0x0c must already have been constructed along with the
    // ControllerBase part.
    slot_call(ctx, kStringAssignText, object + 0x0c, here, {f.type_name});
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}

// The unwind actions that undo a virtual base only when the constructor built it.
void undo_base_if(CpuContext& ctx, uint32_t bit, uint32_t offset) {
    // Runs inside the constructor's frame, so ebp still reaches its slots. When the bit is set,
    // control passes to the ObjectBase routine with the base's address in ecx, and that routine's
    // return serves for this action; only the other branch returns by itself.
    if ((read32(ctx, ctx.ebp - kBuiltBases) & bit) != 0) {
        ctx.ecx = read32(ctx, ctx.ebp - kKeptObject) + offset;
        call_indirect(ctx, kObjectBaseInit);
    } else {
        return_cdecl_void(ctx);
    }
}

// Takes `this` at the ObjectBase part and keeps that address, not the object's, in the frame. The
// AnimTrack action therefore reaches its own `this` by subtracting 8: the track's ObjectBase lies
// at object + 0x80, AnimTrack's at object + 0x78.
void destruct_track(CpuContext& ctx, const TrackFamily& f, uint32_t here) {
    uint32_t self = ctx.ecx, object = self - kTrackObjectBase;
    open_frame(ctx, f.dtor_handler, 4);
    write32(ctx, ctx.ebp - kKeptObject, self);
    // The track's own vtables go back first, so virtual calls made during destruction resolve to
    // this class.
    write32(ctx, object, f.vtable);
    set_object_base(ctx, object, f.object_base_vtable, kTrackDisplacement);
    set_eh_state(ctx, 0);
    uint32_t keys = read32(ctx, object + kTrackKeys);
    // Flag 3 asks the deleting destructor for its array form (2) and for the memory to be freed
    // (1). The array form takes the element count from the word before the first key, where
    // new_key_array put it.
    if (keys != 0) call_virtual(ctx, keys, kDestroy, here, {3});
    // The state is dropped before the AnimTrack action is called by hand; otherwise an exception
    // inside it would run the same action again.
    set_eh_state(ctx, kNoState);
    call(ctx, f.dtor_anim_track, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

// A key array of `count` keys of the family, constructed, at the block's +4 behind the count; 0 when the block
// cannot be had or would not fit the guest heap.
uint32_t new_key_array(CpuContext& ctx, const KeyFamily& k, uint32_t count, uint32_t block_local, uint32_t here) {
    // Checked before the multiplication below, so that an oversized count from a stream cannot
    // wrap into a small block. For three keys of 0x38 bytes the block is 3 * 56 + 4 = 172 bytes,
    // and the last key starts at block + 4 + 112.
    if (!array_fits(count, k.size)) return 0;
    uint32_t block = game_new(ctx, count * k.size + 4, here);
    // The caller has set a state whose unwind action deletes the block in this slot, so the
    // address must be stored before the key constructors run.
    write32(ctx, ctx.ebp - block_local, block);
    if (block == 0) return 0;
    write32(ctx, block, count);
    call_stdcall_at(ctx, kVectorConstruct, here, {block + 4, k.size, count, k.construct, k.element_destruct});
    return block + 4;
}

// Time and values of a key into an element of the array (its vtable stays).
void copy_key(CpuContext& ctx, const KeyFamily& k, uint32_t to, uint32_t from) {
    // Raw words are copied, so the key size must be a multiple of 4. Both callers delete the
    // source straight afterwards, so a key field that owned memory would be left dangling in the
    // element.
    for (uint32_t at = kKeyTime; at < k.size; at += 4) write32(ctx, to + at, read32(ctx, from + at));
}

// Moves the keys of a list into a new array and leaves the list empty. An empty list succeeds
// without touching the array pointer. If the array cannot be had the answer is 0 and the list
// still owns its keys.
void build_keys(CpuContext& ctx, const TrackFamily& f, uint32_t here) {
    uint32_t object = ctx.ecx, list = arg(ctx, 0);
    const KeyFamily& k = *f.key;
    open_frame(ctx, f.build_handler, 0xc);
    uint32_t count = slot_call(ctx, kListCount, list, here);
    write32(ctx, object + kTrackKeyCount, count);
    uint32_t result = 1;
    if (count != 0) {
        set_eh_state(ctx, 0);
        uint32_t keys = new_key_array(ctx, k, count, kBuilderBlock, here);
        set_eh_state(ctx, kNoState);
        write32(ctx, object + kTrackKeys, keys);
        if (keys == 0) {
            result = 0;
        } else {
            // The array was sized from the list's count and nothing is appended here, so the
            // elements run out together with the nodes. A node without a key still uses up its
            // element, which stays as constructed.
            for (uint32_t element = keys; slot_call(ctx, kListIsEmpty, list, here) == 0; element += k.size) {
                uint32_t key = read32(ctx, read32(ctx, list + kListFirst) + kNodePayload);
                if (key != 0) {
                    copy_key(ctx, k, element, key);
                    call_virtual(ctx, key, kDestroy, here, {1});
                }
                slot_call(ctx, kListRemoveFirst, list, here);
            }
        }
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}

// Version 1: the count, the key class name once, the key bodies.
bool read_key_section(CpuContext& ctx, const TrackFamily& f, uint32_t object, uint32_t stream, uint32_t here) {
    const KeyFamily& k = *f.key;
    uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
    write32(ctx, object + kTrackKeyCount, count);
    // An empty track has no class name in the stream, as the writer emits the name only with key
    // 0; reading one here would eat into the AnimTrack body.
    if (count == 0) return true;
    uint32_t name = ctx.ebp - kReadName, literal = ctx.ebp - kReadLiteral;
    call_cdecl_at(ctx, kReadString, here, {name, stream});
    // State 0 covers the name alone, 1 the name and the literal, 2 the name and the new block.
    // Each state is lowered before the object it covers is destroyed or handed over.
    set_eh_state(ctx, 0);
    make_text(ctx, literal, f.key_name, here);
    set_eh_state(ctx, 1);
    bool same = names_match(ctx, name, literal, here);
    set_eh_state(ctx, 0);
    // The literal's unwind action doubles as its normal destruction, which is why the comparison's
    // result was taken beforehand.
    call(ctx, f.read_literal, here);
    bool ok = same;
    if (ok) {
        set_eh_state(ctx, 2);
        uint32_t keys = new_key_array(ctx, k, count, kReadBlock, here);
        set_eh_state(ctx, 0);
        // The track owns the array from here on, so a key that fails to read further down leaves
        // it for the track's destructor to delete.
        write32(ctx, object + kTrackKeys, keys);
        ok = keys != 0;
        for (uint32_t i = 0; ok && i < read32(ctx, object + kTrackKeyCount); ++i) {
            uint32_t created = call_cdecl_at(ctx, kCreateObjectOfClass, here, {stream, name});
            uint32_t key = dynamic_cast_to(ctx, created, kObjectBaseType, k.type, here);
            if (key == 0) {
                ok = false;
            } else {
                // The created key is only a carrier: its words go into element i and it is deleted
                // at once.
                copy_key(ctx, k, keys + i * k.size, key);
                call_virtual(ctx, key, kDestroy, here, {1});
            }
        }
    }
    set_eh_state(ctx, kNoState);
    call(ctx, f.read_name, here);
    return ok;
}

// Answers 1 on success and 0 for a failed part or a version above 1. The order differs by version:
// in version 0 the AnimTrack body must come first, because it fills the old key list that the
// builder consumes, while in version 1 the key section precedes that body.
void read_track(CpuContext& ctx, const TrackFamily& f, uint32_t here) {
    uint32_t self = corrected(ctx, ctx.ecx), stream = arg(ctx, 0);
    uint32_t object = self - kTrackObjectBase;
    open_frame(ctx, f.read_handler, 0x30);
    uint32_t version = call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF;
    uint32_t result = 0;
    if (version == 0) {
        if (call_thiscall_at(ctx, kAnimTrackRead, self - 8, here, {stream}) != 0)
            result = call_thiscall_at(ctx, f.build_keys, object, here, {object + kTrackOldKeys});
    } else if (version == 1) {
        if (read_key_section(ctx, f, object, stream, here) &&
            call_thiscall_at(ctx, kAnimTrackRead, self - 8, here, {stream}) != 0)
            result = 1;
    }
    // Control quaternions are computed from neighbouring keys, so this has to wait until the whole
    // array is filled.
    if (result != 0 && f.prepares_keys) call_thiscall_at(ctx, kSplineRotationPrepareKeys, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}

// u16 1, the count, key 0 with its class name and the others' bodies, then the AnimTrack body.
void write_track(CpuContext& ctx, const TrackFamily& f, uint32_t here) {
    uint32_t self = corrected(ctx, ctx.ecx), stream = arg(ctx, 0);
    uint32_t object = self - kTrackObjectBase;
    write_word(ctx, stream, 1, 2, here);
    write_word(ctx, stream, read32(ctx, object + kTrackKeyCount), 4, here);
    for (uint32_t i = 0; i < read32(ctx, object + kTrackKeyCount); ++i) {
        uint32_t key = read32(ctx, object + kTrackKeys) + i * f.key->size;
        // Key 0 goes out in the object form, name then body, and the rest as bodies only. The
        // reader takes the name once and then creates every key, the first included, from a body.
        call_virtual(ctx, key, i == 0 ? kWriteObject : kWrite, here, {stream});
    }
    return_stdcall(ctx, 1, call_thiscall_at(ctx, kAnimTrackWrite, self - 8, here, {stream}));
}

// `this` points into the object, so both the freed address and the answer step back to its start.
// Bit 0 of the flags decides whether the memory is released; with it set, the answer is only an
// address and must not be followed.
void delete_track(CpuContext& ctx, const TrackFamily& f, uint32_t here) {
    uint32_t self = corrected(ctx, ctx.ecx), flags = arg(ctx, 0);
    call_thiscall_at(ctx, f.destruct, self, here);
    write32(ctx, self, kObjectBaseVtable);
    if (flags & 1) game_delete(ctx, self - kTrackObjectBase, here);
    return_stdcall(ctx, 1, self - kTrackObjectBase);
}

}  // namespace

// Registers one family's functions at the addresses in its row. The constructor's actions use
// offsets from the object, the destructor's -8 from the ObjectBase part, because the two frames
// keep different addresses in the same slot. Slot constants given here must match those the
// functions above write.
#define TRACK_FAMILY(i, prefix)                                                                                 \
    GUEST_FUNCTION(kTrackFamilies[i].construct, prefix##_construct) {                                          \
        construct_track(ctx, kTrackFamilies[i], here);                                                         \
    }                                                                                                          \
    FRAMEWORK_HANDLER(kTrackFamilies[i].ctor_handler, prefix##_construct_handler, kTrackFamilies[i].ctor_info) \
    FRAMEWORK_UNWIND_SAVED_SLOT(kTrackFamilies[i].ctor_list_a, prefix##_construct_unwind_list_a, kKeptObject,   \
                                kTrackMarkers, kListDestruct)                                                  \
    FRAMEWORK_UNWIND_SAVED_SLOT(kTrackFamilies[i].ctor_list_b, prefix##_construct_unwind_list_b, kKeptObject,   \
                                kTrackOldKeys, kListDestruct)                                                  \
    FRAMEWORK_UNWIND_SAVED(kTrackFamilies[i].ctor_key_list_b, prefix##_construct_unwind_old_keys, kKeptObject,  \
                           kTrackOldKeys, kKeyListBDestruct)                                                   \
    FRAMEWORK_UNWIND_SAVED(kTrackFamilies[i].ctor_key_list_a, prefix##_construct_unwind_markers, kKeptObject,   \
                           kTrackMarkers, kKeyListADestruct)                                                   \
    FRAMEWORK_UNWIND_SAVED(kTrackFamilies[i].ctor_controller, prefix##_construct_unwind_controller,            \
                           kKeptObject, 0, kControllerBaseCompleteDestruct)                                    \
    GUEST_FUNCTION(kTrackFamilies[i].ctor_base_78, prefix##_construct_unwind_inner_base) {                     \
        undo_base_if(ctx, kInnerBaseBuilt, kAnimTrackBase);                                                    \
    }                                                                                                          \
    FRAMEWORK_UNWIND_SAVED(kTrackFamilies[i].ctor_anim_track, prefix##_construct_unwind_anim_track,            \
                           kKeptObject, 0, kAnimTrackCompleteDestruct)                                         \
    GUEST_FUNCTION(kTrackFamilies[i].ctor_base_80, prefix##_construct_unwind_outer_base) {                     \
        undo_base_if(ctx, kOuterBaseBuilt, kTrackObjectBase);                                                  \
    }                                                                                                          \
    GUEST_FUNCTION(kTrackFamilies[i].destruct, prefix##_destruct) { destruct_track(ctx, kTrackFamilies[i], here); } \
    FRAMEWORK_HANDLER(kTrackFamilies[i].dtor_handler, prefix##_destruct_handler, kTrackFamilies[i].dtor_info)  \
    FRAMEWORK_UNWIND_SAVED(kTrackFamilies[i].dtor_anim_track, prefix##_destruct_unwind_anim_track,             \
                           kKeptObject, -8, kAnimTrackDestruct)                                                \
    GUEST_FUNCTION(kTrackFamilies[i].delete_entry, prefix##_delete) { delete_track(ctx, kTrackFamilies[i], here); } \
    GUEST_FUNCTION(kTrackFamilies[i].build_keys, prefix##_build_keys) { build_keys(ctx, kTrackFamilies[i], here); } \
    FRAMEWORK_HANDLER(kTrackFamilies[i].build_handler, prefix##_build_keys_handler, kTrackFamilies[i].build_info) \
    FRAMEWORK_UNWIND_DELETE(kTrackFamilies[i].build_block, prefix##_build_keys_unwind_block, kBuilderBlock)    \
    GUEST_FUNCTION(kTrackFamilies[i].key_count, prefix##_key_count) {                                          \
        return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kTrackKeyCount));                                         \
    }                                                                                                          \
    GUEST_FUNCTION(kTrackFamilies[i].keys, prefix##_keys) {                                                    \
        return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kTrackKeys));                                             \
    }                                                                                                          \
    GUEST_FUNCTION(kTrackFamilies[i].read_entry, prefix##_read) { read_track(ctx, kTrackFamilies[i], here); }  \
    FRAMEWORK_HANDLER(kTrackFamilies[i].read_handler, prefix##_read_handler, kTrackFamilies[i].read_info)      \
    FRAMEWORK_UNWIND_DELETE(kTrackFamilies[i].read_block, prefix##_read_unwind_block, kReadBlock)              \
    FRAMEWORK_UNWIND_LOCAL_SLOT(kTrackFamilies[i].read_literal, prefix##_read_unwind_literal, kReadLiteral,     \
                                kStringDestruct)                                                               \
    FRAMEWORK_UNWIND_LOCAL_SLOT(kTrackFamilies[i].read_name, prefix##_read_unwind_name, kReadName,              \
                                kStringDestruct)                                                               \
    GUEST_FUNCTION(kTrackFamilies[i].write_entry, prefix##_write) { write_track(ctx, kTrackFamilies[i], here); }

// The index selects the row that supplies addresses, key class and vtables; the prefix only names
// the functions. The two must therefore be kept in step with the order of the family table.
TRACK_FAMILY(0, scalar_track)
TRACK_FAMILY(1, position_track)
TRACK_FAMILY(2, rotation_track)
TRACK_FAMILY(3, spline_scalar_track)
TRACK_FAMILY(4, spline_position_track)
TRACK_FAMILY(5, spline_rotation_track)

}  // namespace sporewake::animation
