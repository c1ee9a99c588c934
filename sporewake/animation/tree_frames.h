// The exception frames of the NodeKind0 part's attached-object and tree operations, the node tree walk and the
// model node's channel update: where each routine keeps its objects below ebp and the state word it stores while
// each one lives.
//
// The game's FuncInfo records map these state values to the unwind actions, and the frame offsets are what those
// actions read. Offsets that the actions name are theirs; the others, and every state value, are our choice and
// stand here only: they follow the order in which each routine builds its objects, one state per object, as the
// compiler numbers them.
#pragma once

#include <cstdint>

namespace sporewake::animation::tree_frames {

inline constexpr uint32_t kNoState = 0xFFFFFFFFu;

// A walk over a list: the library's iterator while its base is built, then the typed iterator.
inline constexpr uint32_t kIteratorBaseState = 0, kIteratorState = 1;

// node_kind0_part_attach: the source argument (state 0), the copies built for the container's slot 7 (1) and for
// the object's bind (2), the new list node (3).
inline constexpr uint32_t kAttachCreateCopy = 0x14, kAttachBindCopy = 0x1c, kAttachNode = 0x40,
                          kAttachLocals = 0x34;
inline constexpr uint32_t kAttachSourceState = 0, kAttachCreateCopyState = 1, kAttachBindCopyState = 2,
                          kAttachNodeState = 3;

// node_kind0_part_detach: the walk, the message and its two further texts, the exception.
inline constexpr uint32_t kDetachIterator = 0x20, kDetachMessage = 0x14, kDetachMiddle = 0x2c, kDetachEnd = 0x34,
                          kDetachException = 0x4c, kDetachLocals = 0x40;
inline constexpr uint32_t kDetachMessageState = 2, kDetachMiddleState = 3, kDetachEndState = 4,
                          kDetachExceptionState = 5;

// The walks of attached_at, find_attached, restart_attached, the update pass and sum_attached.
inline constexpr uint32_t kAtIterator = 0x1c, kAtLocals = 0x10;
inline constexpr uint32_t kFindIterator = 0x18, kFindLocals = 0x0c;
inline constexpr uint32_t kRestartIterator = 0x18, kRestartLocals = 0x0c;
inline constexpr uint32_t kUpdateIterator = 0x18, kUpdateLocals = 0x0c;
inline constexpr uint32_t kSumIterator = 0x1c, kSumLocals = 0x10;

// node_tree_visit: the group argument (state 0).
inline constexpr uint32_t kVisitLocals = 0, kVisitGroupState = 0;
// node_tree_walk: the local source reference (state 0), the copies built for the container's slot 7 (1) and for
// the bind (2), the walk over the hierarchy node's children (3 while its base is built, then 4).
inline constexpr uint32_t kWalkSource = 0x10, kWalkIterator = 0x1c, kWalkCreateCopy = 0x28, kWalkBindCopy = 0x30,
                          kWalkLocals = 0x24;
inline constexpr uint32_t kWalkSourceState = 0, kWalkCreateCopyState = 1, kWalkBindCopyState = 2,
                          kWalkIteratorBaseState = 3, kWalkIteratorState = 4;

// model_node_update_channels: the channel value V, the orientation L, the matrix handed on M, the scale pair
// (the owner's FrameworkObject, then the ScaleInterface), the scale and offset buffers, the visibility value.
inline constexpr uint32_t kChannelsValue = 0x18, kChannelsOrientation = 0x58, kChannelsMatrix = 0x98,
                          kChannelsPair = 0xa8, kChannelsScale = 0xb4, kChannelsOffset = 0xc0,
                          kChannelsVisibility = 0xc4, kChannelsLocals = 0xb8;
inline constexpr uint32_t kChannelsPairState = 0;

}  // namespace sporewake::animation::tree_frames
