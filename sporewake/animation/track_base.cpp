// AnimTrack: the ControllerBase of every keyframe track with the two lists of the older archive layouts (markers
// in KeyListA, whole key objects in KeyListB); its destructor proper, its archive body and its ObjectBase
// entries. Its operations take `this` where its ObjectBase lies in its own layout (object + 0x78).
#include <string>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

// From `this` (object + 0x78).
constexpr uint32_t kMarkersFromBase = 0x24, kOldKeysFromBase = 0x14, kControllerFromBase = 0x20;
constexpr uint32_t kOwnDisplacementBase = 0x74;
// The body of each layout, by the address the version's entry of the table of code addresses holds.
constexpr uint32_t kLayoutTable = 0x4a2ea8, kLayoutCount = 4;
constexpr uint32_t kObjectsWithMarkers = 0x4a271f, kOneClassWithMarkers = 0x4a29e3, kOneClass = 0x4a2cec,
                   kControllerOnly = 0x4a2e57;
constexpr uint32_t kMarkerNodeSize = 20, kKeyNodeSize = 12, kMarkerName = 12, kMarkerTime = 8;

// The read's frame: the blocks and nodes under construction, the temporaries and the class names, each layout
// with its own.
struct LayoutLocals {
    uint32_t key_block, marker_block, marker_node, marker, name, class_name;
};
constexpr LayoutLocals kObjectsLocals{0xc4, 0x8c, 0xa4, 0x2c, 0x38, 0};
constexpr LayoutLocals kOneClassMarkersLocals{0xd0, 0xa8, 0xc0, 0x60, 0x6c, 0x4c};
constexpr LayoutLocals kOneClassLocals{0xdc, 0, 0, 0, 0, 0x78};
constexpr uint32_t kReadLocals = 0xd4;

// A key object for KeyListB: a 12-byte node holding it, appended. A node that cannot be had leaves the key to
// its owner (the caller deletes it) and answers false.
bool keep_old_key(CpuContext& ctx, uint32_t self, uint32_t key, uint32_t block_local, uint32_t here) {
    uint32_t node = game_new(ctx, kKeyNodeSize, here);
    write32(ctx, ctx.ebp - block_local, node);
    if (node == 0) return false;
    slot_call(ctx, kNodeConstruct, node, here);
    write32(ctx, node + kNodePayload, key);
    slot_call(ctx, kListAppend, self - kOldKeysFromBase, here, {node});
    return true;
}

// m markers {f32 time, string name} into KeyListA. A stream that runs dry, or a node that cannot be had, ends
// the section with false.
bool read_markers(CpuContext& ctx, uint32_t self, uint32_t stream, const LayoutLocals& at, uint32_t here) {
    uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t time = 0;
        if (!read_word(ctx, stream, 4, time, here)) return false;
        uint32_t name = ctx.ebp - at.name, marker = ctx.ebp - at.marker;
        call_cdecl_at(ctx, kReadString, here, {name, stream});
        call_thiscall_at(ctx, kNamedPointerConstruct, marker, here, {time, name});
        uint32_t node = game_new(ctx, kMarkerNodeSize, here);
        write32(ctx, ctx.ebp - at.marker_block, node);
        write32(ctx, ctx.ebp - at.marker_node, node);
        if (node != 0) {
            slot_call(ctx, kNodeConstruct, node, here);
            write32(ctx, node + kMarkerTime, read32(ctx, marker));
            slot_call(ctx, kStringConstructCopy, node + kMarkerName, here, {marker + 4});
            slot_call(ctx, kListAppend, self - kMarkersFromBase, here, {node});
        }
        call_thiscall_at(ctx, kMarkerDestruct, marker, here);
        destroy_string(ctx, name, here);
        if (node == 0) return false;
    }
    return true;
}

// Layout (a): n objects, each its class name and body.
bool read_key_objects(CpuContext& ctx, uint32_t self, uint32_t stream, uint32_t here) {
    uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t object = call_cdecl_at(ctx, kReadObject, here, {stream});
        uint32_t key = dynamic_cast_to(ctx, object, kObjectBaseType, kOldKeyType, here);
        if (key == 0) return false;
        if (!keep_old_key(ctx, self, key, kObjectsLocals.key_block, here)) {
            call_virtual(ctx, key, kDestroy, here, {1});
            return false;
        }
    }
    return true;
}

// Layouts (b) and (c): n, and when n > 0 one class name and n bodies of that class.
bool read_keys_of_one_class(CpuContext& ctx, uint32_t self, uint32_t stream, const LayoutLocals& at,
                            uint32_t here) {
    uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
    if (count == 0) return true;
    uint32_t class_name = ctx.ebp - at.class_name;
    call_cdecl_at(ctx, kReadString, here, {class_name, stream});
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        uint32_t object = call_cdecl_at(ctx, kCreateObjectOfClass, here, {stream, class_name});
        uint32_t key = dynamic_cast_to(ctx, object, kObjectBaseType, kOldKeyType, here);
        if (key == 0) {
            ok = false;
        } else if (!keep_old_key(ctx, self, key, at.key_block, here)) {
            call_virtual(ctx, key, kDestroy, here, {1});
            ok = false;
        }
    }
    destroy_string(ctx, class_name, here);
    return ok;
}

}  // namespace

// The destructor proper: the vtables of AnimTrack back, the old keys deleted, both lists and the ControllerBase
// part destroyed.
GUEST_FUNCTION(0x4a25b0, anim_track_destruct) {
    constexpr uint32_t kSaved = 0x18;
    uint32_t self = ctx.ecx, object = self - kAnimTrackBase;
    open_frame(ctx, 0x4a26bd, 0xc);
    write32(ctx, ctx.ebp - kSaved, self);
    uint32_t entry1 = read32(ctx, read32(ctx, object + 4) + 4);
    write32(ctx, object, kAnimTrackVtable);
    write32(ctx, object + 4 + entry1, kAnimTrackObjectBaseVtable);
    write32(ctx, object + entry1, entry1 - kOwnDisplacementBase);
    for (uint32_t state = 0; state <= 2; ++state) set_eh_state(ctx, state);
    uint32_t old_keys = self - kOldKeysFromBase;
    while (slot_call(ctx, kListIsEmpty, old_keys, here) == 0) {
        uint32_t key = read32(ctx, read32(ctx, old_keys + kListFirst) + kNodePayload);
        if (key != 0) call_virtual(ctx, key, kDestroy, here, {1});
        slot_call(ctx, kListRemoveFirst, old_keys, here);
    }
    set_eh_state(ctx, 1);
    call(ctx, 0x4a2699, here);
    set_eh_state(ctx, 0);
    call(ctx, 0x4a26a5, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4a26b1, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4a26bd, anim_track_destruct_handler, 0x4bcd28)
FRAMEWORK_UNWIND_SAVED(0x4a2699, anim_track_destruct_unwind_old_keys, 0x18, -kOldKeysFromBase, kKeyListBDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a26a5, anim_track_destruct_unwind_markers, 0x18, -kMarkersFromBase, kKeyListADestruct)
FRAMEWORK_UNWIND_SAVED(0x4a26b1, anim_track_destruct_unwind_controller, 0x18, -kControllerFromBase,
                       kControllerBaseDestruct)

// int read (Stream*): u16 version 0 to 3, the version's layout through the table of code addresses, then the
// ControllerBase body.
GUEST_FUNCTION(0x4a26d5, anim_track_read) {
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    open_frame(ctx, 0x4a2efc, kReadLocals);
    uint32_t version = call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF;
    bool ok = version < kLayoutCount;
    if (ok) {
        uint32_t layout = read32(ctx, kLayoutTable + 4 * version);
        switch (layout) {
            case kObjectsWithMarkers:
                ok = read_key_objects(ctx, self, stream, here) &&
                     read_markers(ctx, self, stream, kObjectsLocals, here);
                break;
            case kOneClassWithMarkers:
                ok = read_keys_of_one_class(ctx, self, stream, kOneClassMarkersLocals, here) &&
                     read_markers(ctx, self, stream, kOneClassMarkersLocals, here);
                break;
            case kOneClass:
                ok = read_keys_of_one_class(ctx, self, stream, kOneClassLocals, here);
                break;
            case kControllerOnly:
                break;
            default:
                fail("the track layouts' table at 0x4a2ea8 names no layout body for its entry " +
                     std::to_string(version));
        }
    }
    if (ok) ok = call_thiscall_at(ctx, kControllerBaseRead, self - kControllerFromBase, here, {stream}) != 0;
    close_frame(ctx);
    return_stdcall(ctx, 1, ok ? 1 : 0);
}
FRAMEWORK_HANDLER(0x4a2efc, anim_track_read_handler, 0x4bcd60)
FRAMEWORK_UNWIND_DELETE(0x4a280a, anim_track_read_unwind_key_node_a, 0xc4)
FRAMEWORK_UNWIND_DELETE(0x4a2993, anim_track_read_unwind_marker_node_a, 0x8c)
FRAMEWORK_UNWIND_DELETE(0x4a2b07, anim_track_read_unwind_key_node_b, 0xd0)
FRAMEWORK_UNWIND_DELETE(0x4a2c9c, anim_track_read_unwind_marker_node_b, 0xa8)
FRAMEWORK_UNWIND_DELETE(0x4a2e10, anim_track_read_unwind_key_node_c, 0xdc)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a291c, anim_track_read_unwind_node_name_a, 0xa4, kMarkerName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a2c25, anim_track_read_unwind_node_name_b, 0xc0, kMarkerName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a294a, anim_track_read_unwind_node_marker_a, 0xa4, kMarkerTime, kMarkerDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a2c53, anim_track_read_unwind_node_marker_b, 0xc0, kMarkerTime, kMarkerDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a2ee9, anim_track_read_unwind_marker_a, 0x2c, kMarkerDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4a2ecc, anim_track_read_unwind_marker_b, 0x60, kMarkerDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a2ef2, anim_track_read_unwind_name_a, 0x38, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a2ed5, anim_track_read_unwind_name_b, 0x6c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a2edf, anim_track_read_unwind_class_name_b, 0x4c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a2ec2, anim_track_read_unwind_class_name_c, 0x78, kStringDestruct)

// int write (Stream*): u16 3 and the ControllerBase body; the old lists are never written.
GUEST_FUNCTION(0x4a2f17, anim_track_write) {
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    write_word(ctx, stream, 3, 2, here);
    return_stdcall(ctx, 1, call_thiscall_at(ctx, kControllerBaseWrite, self - kControllerFromBase, here, {stream}));
}

// The complete-object destructor the track constructors' unwinding uses.
GUEST_FUNCTION(0x4ad9c0, anim_track_complete_destruct) {
    uint32_t object = ctx.ecx;
    call_thiscall_at(ctx, 0x4a25b0, object + kAnimTrackBase, here);
    write32(ctx, object + kAnimTrackBase, kObjectBaseVtable);
    return_stdcall_void(ctx, 0);
}

// ObjectBase entries of AnimTrack: the deleting destructor, read and write, after the displacement word.
GUEST_FUNCTION(0x4a5ae0, anim_track_delete) {
    uint32_t self = corrected(ctx, ctx.ecx), flags = arg(ctx, 0);
    call_thiscall_at(ctx, 0x4a25b0, self, here);
    write32(ctx, self, kObjectBaseVtable);
    if (flags & 1) game_delete(ctx, self - kAnimTrackBase, here);
    return_stdcall(ctx, 1, self - kAnimTrackBase);
}
GUEST_FUNCTION(0x4a5b50, anim_track_read_entry) {
    ctx.ecx = corrected(ctx, ctx.ecx);
    call_indirect(ctx, 0x4a26d5);
}
GUEST_FUNCTION(0x4a5b60, anim_track_write_entry) {
    ctx.ecx = corrected(ctx, ctx.ecx);
    call_indirect(ctx, 0x4a2f17);
}

}  // namespace sporewake::animation
