// Shared pieces of the animation classes: the key and track families' constants (one table row per family,
// the six families being one implementation), the stream reads that tell a dry stream, and the framework
// neighbours the classes call.
#pragma once

#include <cstdint>

#include "sporewake/scene/scene_module.h"

namespace sporewake::animation {

// --- Neighbours by guest address -----------------------------------------------------------------------------
inline constexpr uint32_t kReadU16 = 0x4af7c8, kReadU32 = 0x4af7ec, kReadF32 = 0x4af810, kReadString = 0x4af837,
                          kWriteU16 = 0x4af8d2, kWriteU32 = 0x4af8e3, kWriteString = 0x4af8f4,
                          kReadObject = 0x4af4ed, kCreateObjectOfClass = 0x4af552;
inline constexpr uint32_t kObjectBaseInit = 0x485370, kObjectListDestruct = 0x4098b0,
                          kNamedObjectConstruct = 0x49a526, kNamedObjectRead = 0x49a9c4,
                          kNamedObjectWrite = 0x49ac2e, kNamedObjectDestruct = 0x4a3800,
                          kNamedObjectDestructAdjusted = 0x4a39b0, kControllerBaseConstruct = 0x49b35e,
                          kControllerBaseRead = 0x49b4e7, kControllerBaseWrite = 0x49b7f9,
                          kControllerBaseDestruct = 0x4a3f80, kNamePairListDestruct = 0x4a4030,
                          kKeyListADestruct = 0x4a4280, kKeyListBDestruct = 0x4a44b0,
                          kMarkerDestruct = 0x4a3e30, kNamedPointerConstruct = 0x483464;
inline constexpr uint32_t kVectorConstruct = 0x4aea70, kVectorDestruct = 0x4aeb10;
inline constexpr uint32_t kIterAssignB = 0x52577c,
                          kIterToEnd = 0x525770, kIterPrevious = 0x525780, kIterSame = 0x525774,
                          kIterDifferent = 0x525784, kStringConstructCopy = 0x525730,
                          kStringAssignText = 0x525700;

// --- Classes -------------------------------------------------------------------------------------------------
inline constexpr uint32_t kAnimKeyVtable = 0x4b39dc, kAnimTrackVtable = 0x4b38a4,
                          kAnimTrackObjectBaseVtable = 0x4b388c, kKeyListAVtable = 0x4b3824,
                          kKeyListBVtable = 0x4b38c4, kObjectListVtable = 0x4b1174;
inline constexpr uint32_t kHierarchyType = 0x4f6a98, kAnimTrackType = 0x4f8210, kOldKeyType = 0x4f8238;

// Vtable slots of ObjectBase.
inline constexpr unsigned kDestroy = 0, kClassName = 1, kRead = 2, kWrite = 3, kWriteObject = 4;
inline constexpr uint32_t kNoState = 0xFFFFFFFFu;

// The largest block an archive may ask for: the whole guest heap. A count from damaged bytes whose block is
// larger (or whose size wraps in 32 bits) is refused before anything is allocated.
inline constexpr uint64_t kLargestBlock = 0x40000000u;

// --- Key classes -------------------------------------------------------------------------------------------------
struct KeyFamily {
    uint32_t construct, vtable, size, values;  // values: the f32s after the time in the archive
    uint32_t time, read, write, element_destruct, destroy, type;
    uint32_t construct_handler, construct_info, unwind_object_base, unwind_anim_key;
    uint32_t destroy_unwind, destroy_handler, destroy_info;
    uint32_t element_unwind, element_handler, element_info;
};
inline constexpr KeyFamily kKeyFamilies[6] = {
    {0x4a86c7, 0x4b39bc, 0x0c, 1, 0x4a8780, 0x4a879c, 0x4a8822, 0x4adb80, 0x4adac0, 0x4f6dc8,
     0x4a8767, 0x4bdb18, 0x4a871d, 0x4a875e, 0x4adb33, 0x4adb5a, 0x4be1f0, 0x4adbbe, 0x4adbc7, 0x4be218},
    {0x4a9595, 0x4b3a3c, 0x14, 3, 0x4a9667, 0x4a9683, 0x4a972d, 0x4add80, 0x4adcc0, 0x4f6d80,
     0x4a964e, 0x4bdc60, 0x4a95eb, 0x4a9645, 0x4add33, 0x4add5a, 0x4be290, 0x4addbe, 0x4addc7, 0x4be2b8},
    {0x4aa4a2, 0x4b3a9c, 0x18, 4, 0x4aa57e, 0x4aa59a, 0x4aa656, 0x4adea0, 0x4adde0, 0x4f6d30,
     0x4aa565, 0x4bdda8, 0x4aa4f8, 0x4aa55c, 0x4ade53, 0x4ade7a, 0x4be2e0, 0x4adede, 0x4adee7, 0x4be308},
    {0x4ab40d, 0x4b3afc, 0x14, 3, 0x4ab4da, 0x4ab4f6, 0x4ab5a0, 0x4adfc0, 0x4adf00, 0x4f7358,
     0x4ab4c1, 0x4bdef0, 0x4ab463, 0x4ab4b8, 0x4adf73, 0x4adf9a, 0x4be330, 0x4adffe, 0x4ae007, 0x4be358},
    {0x4ac449, 0x4b3b5c, 0x2c, 9, 0x4ac561, 0x4ac57d, 0x4ac693, 0x4ae0e0, 0x4ae020, 0x4f73a0,
     0x4ac548, 0x4be038, 0x4ac49f, 0x4ac53f, 0x4ae093, 0x4ae0ba, 0x4be380, 0x4ae11e, 0x4ae127, 0x4be3a8},
    {0x4ad675, 0x4b3bbc, 0x38, 4, 0x4ad822, 0x4ad83e, 0x4ad8fa, 0x4ae200, 0x4ae140, 0x4f73f0,
     0x4ad792, 0x4be180, 0x4ad6cb, 0x4ad789, 0x4ae1b3, 0x4ae1da, 0x4be3d0, 0x4ae23e, 0x4ae247, 0x4be3f8},
};
// A key's time at +4 and its values from +8.
inline constexpr uint32_t kKeyTime = 0x04;

// --- Track classes -----------------------------------------------------------------------------------------------
struct TrackFamily {
    uint32_t construct, vtable, vbtable, object_base_vtable, type_name;
    uint32_t destruct, delete_entry, build_keys, key_count, keys, read_entry, write_entry, key_name;
    const KeyFamily* key;
    // Unwind entries and handler stubs with their exception descriptors.
    uint32_t ctor_list_a, ctor_list_b, ctor_key_list_b, ctor_key_list_a, ctor_controller, ctor_base_78,
        ctor_anim_track, ctor_base_80, ctor_handler, ctor_info;
    uint32_t dtor_anim_track, dtor_handler, dtor_info;
    uint32_t build_block, build_handler, build_info;
    uint32_t read_block, read_literal, read_name, read_handler, read_info;
    bool prepares_keys;  // spline rotations compute their control quaternions after a read
};
inline constexpr TrackFamily kTrackFamilies[6] = {
    {0x4a7e0a, 0x4b3994, 0x4b3970, 0x4b397c, 0x4f831c, 0x4a8051, 0x4ae420, 0x4a8124, 0x4a82ba, 0x4a82d6,
     0x4ae490, 0x4ae4a0, 0x4f8330, &kKeyFamilies[0], 0x4a7ece, 0x4a7f10, 0x4a7f65, 0x4a7f71, 0x4a7f7d, 0x4a7f86,
     0x4a8014, 0x4a801d, 0x4a8036, 0x4bda30, 0x4a8100, 0x4a810c, 0x4bda90, 0x4a8292, 0x4a829f, 0x4bdab8,
     0x4a85e6, 0x4a85f3, 0x4a85fd, 0x4a8607, 0x4bdae0, false},
    {0x4a8cb6, 0x4b3a1c, 0x4b39f8, 0x4b3a04, 0x4f8340, 0x4a8efd, 0x4ae4b0, 0x4a8fd0, 0x4a9176, 0x4a9192,
     0x4ae520, 0x4ae530, 0x4f8358, &kKeyFamilies[1], 0x4a8d7a, 0x4a8dbc, 0x4a8e11, 0x4a8e1d, 0x4a8e29, 0x4a8e32,
     0x4a8ec0, 0x4a8ec9, 0x4a8ee2, 0x4bdb78, 0x4a8fac, 0x4a8fb8, 0x4bdbd8, 0x4a914e, 0x4a915b, 0x4bdc00,
     0x4a94b4, 0x4a94c1, 0x4a94cb, 0x4a94d5, 0x4bdc28, false},
    {0x4a9bb9, 0x4b3a7c, 0x4b3a58, 0x4b3a64, 0x4f8368, 0x4a9e00, 0x4ae540, 0x4a9ed3, 0x4aa07f, 0x4aa09b,
     0x4ae5b0, 0x4ae5c0, 0x4f8380, &kKeyFamilies[2], 0x4a9c7d, 0x4a9cbf, 0x4a9d14, 0x4a9d20, 0x4a9d2c, 0x4a9d35,
     0x4a9dc3, 0x4a9dcc, 0x4a9de5, 0x4bdcc0, 0x4a9eaf, 0x4a9ebb, 0x4bdd20, 0x4aa057, 0x4aa064, 0x4bdd48,
     0x4aa3c1, 0x4aa3ce, 0x4aa3d8, 0x4aa3e2, 0x4bdd70, false},
    {0x4aab1e, 0x4b3adc, 0x4b3ab8, 0x4b3ac4, 0x4f8394, 0x4aad65, 0x4ae5d0, 0x4aae38, 0x4aafe6, 0x4ab002,
     0x4ae640, 0x4ae650, 0x4f83a8, &kKeyFamilies[3], 0x4aabe2, 0x4aac24, 0x4aac79, 0x4aac85, 0x4aac91, 0x4aac9a,
     0x4aad28, 0x4aad31, 0x4aad4a, 0x4bde08, 0x4aae14, 0x4aae20, 0x4bde68, 0x4aafbe, 0x4aafcb, 0x4bde90,
     0x4ab32c, 0x4ab339, 0x4ab343, 0x4ab34d, 0x4bdeb8, false},
    {0x4abaee, 0x4b3b3c, 0x4b3b18, 0x4b3b24, 0x4f83b8, 0x4abd35, 0x4ae660, 0x4abe08, 0x4abfea, 0x4ac006,
     0x4ae6d0, 0x4ae6e0, 0x4f83d0, &kKeyFamilies[4], 0x4abbb2, 0x4abbf4, 0x4abc49, 0x4abc55, 0x4abc61, 0x4abc6a,
     0x4abcf8, 0x4abd01, 0x4abd1a, 0x4bdf50, 0x4abde4, 0x4abdf0, 0x4bdfb0, 0x4abfc2, 0x4abfcf, 0x4bdfd8,
     0x4ac368, 0x4ac375, 0x4ac37f, 0x4ac389, 0x4be000, false},
    {0x4acbb3, 0x4b3b9c, 0x4b3b78, 0x4b3b84, 0x4f83e0, 0x4acdfa, 0x4ae6f0, 0x4acecd, 0x4ad0c1, 0x4ad0dd,
     0x4ae760, 0x4ae770, 0x4f83f8, &kKeyFamilies[5], 0x4acc77, 0x4accb9, 0x4acd0e, 0x4acd1a, 0x4acd26, 0x4acd2f,
     0x4acdbd, 0x4acdc6, 0x4acddf, 0x4be098, 0x4acea9, 0x4aceb5, 0x4be0f8, 0x4ad099, 0x4ad0a6, 0x4be120,
     0x4ad45d, 0x4ad46a, 0x4ad474, 0x4ad47e, 0x4be148, true},
};
inline constexpr uint32_t kSplineRotationPrepareKeys = 0x4ad53e;

// Track object layout (from its start).
inline constexpr uint32_t kTrackMarkers = 0x54, kTrackOldKeys = 0x64, kTrackKeyCount = 0x74, kTrackKeys = 0x78,
                          kTrackDisplacement = 0x7c, kTrackObjectBase = 0x80, kTrackSize = 0x84;
// AnimTrack's own ObjectBase position, where its operations take `this`.
inline constexpr uint32_t kAnimTrackBase = 0x78;

// --- Helpers ---------------------------------------------------------------------------------------------------
// The Stream's read (slot 3) of `count` bytes into a word on the guest stack: false when it moved nothing, so a
// dry stream ends a loop instead of yielding defaults without end.
bool read_word(recomp::CpuContext& ctx, uint32_t stream, uint32_t count, uint32_t& value, uint32_t here);
// The Stream's write (slot 2) of the low `count` bytes of value, as stream_write_u16 / u32 do.
void write_word(recomp::CpuContext& ctx, uint32_t stream, uint32_t value, uint32_t count, uint32_t here);
// this := this - [this - 4]: the displacement-word correction of an ObjectBase entry.
inline uint32_t corrected(const recomp::CpuContext& ctx, uint32_t self) { return self - read32(ctx, self - 4); }
// A block of count elements of `size` bytes behind a u32 count, or no block when its size wraps or passes the
// guest heap.
inline bool array_fits(uint32_t count, uint32_t size) {
    return static_cast<uint64_t>(count) * size + 4 <= kLargestBlock;
}

}  // namespace sporewake::animation
