// What a Folder and an ObjectGroup share: a NamedObject with a list of NamedObject members by counted reference
// at +0x30 and an optional Hierarchy at +0x40, both read and written by the same steps.
#pragma once

#include <cstdint>

#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

inline constexpr uint32_t kMembers = 0x30, kHierarchy = 0x40, kNamedBase = 0x34;
// HierarchyNode: its name, its matrix, the member bound to it; Hierarchy: its root and its node list.
inline constexpr uint32_t kHierarchyRoot = 0x04, kHierarchyNodes = 0x08, kHierNodeName = 0x04,
                          kHierNodeMatrix = 0x14, kHierNodeBound = 0x54;

// The constructor's and destructor's shape of both classes.
struct MemberClass {
    uint32_t vtable, vbtable, object_base_vtable, base;  // base: where ObjectBase lies in a complete object
    uint32_t construct_handler, unwind_list, unwind_object_list, unwind_named, unwind_object_base;
    uint32_t destruct_handler, destruct_unwind_list, destruct_unwind_named;
};
// The read's frame: the node under construction at [ebp-0x14], the local member reference at [ebp-0x18].
inline constexpr uint32_t kNewNode = 0x14, kLocalReference = 0x18;
// The write's frame: the iterator at [ebp-0x20].
inline constexpr uint32_t kWriteIterator = 0x20;

// Builds the shared part (steps of both constructors up to the vtables); answers the frame still open with the
// object kept at [ebp-0x10] and the built-bases mask at [ebp-0x14]. `base_by_call`: the ObjectBase part is built
// by its constructor (a group) rather than by one store (a folder).
void construct_members_part(recomp::CpuContext& ctx, const MemberClass& c, uint32_t object, uint32_t complete,
                            bool base_by_call, uint32_t here);
// The unwind action that undoes the ObjectBase part only when the constructor built it.
void undo_member_base(recomp::CpuContext& ctx, uint32_t offset);
// The destructor proper of both (this = the ObjectBase part in a complete object).
void destruct_members_part(recomp::CpuContext& ctx, const MemberClass& c, uint32_t here);

// u32 count and that many nested NamedObjects appended to the members. False at an object that is no
// NamedObject or a list node that cannot be had; the members appended before stay. `release_local` is the
// read's unwind entry that releases the local reference (also its normal path).
bool read_members(recomp::CpuContext& ctx, uint32_t object, uint32_t stream, uint32_t release_local, uint32_t here);
// u16 0, the members, the hierarchy flag and hierarchy, the NamedObject part; answers the NamedObject part's
// result. `end_walk` is the write's unwind entry that destroys the iterator (also its normal path).
uint32_t write_members(recomp::CpuContext& ctx, uint32_t object, uint32_t stream, uint32_t end_walk, uint32_t here);

}  // namespace sporewake::animation
