// The exception frames of the node core, the scene's node creation and removal and the scene's stepping: where
// each routine keeps its objects below ebp and the state word it stores while each one lives.
//
// The game's FuncInfo records map these state values to the unwind actions, and the frame offsets are what those
// actions read. Offsets that the actions themselves name are theirs; the others, and every state value, are our
// choice and stand here only: they follow the order in which each routine builds its objects, one state per
// object, as the compiler numbers them.
#pragma once

#include <cstdint>

#include "sporewake/scene/scene_module.h"

namespace sporewake {

inline constexpr uint32_t kNoState = 0xFFFFFFFFu;

// A message's frame: the message string, its temporary texts (in the order they are made) and the exception.
struct MessageFrame {
    uint32_t message;
    uint32_t temps[3];
    uint32_t exception;
    uint32_t first_state;  // the message's state; each temporary and then the exception take the next
};

namespace node_frames {
// node_construct: the construction mask and this.
inline constexpr uint32_t kMask = 0x10, kThis = 0x14, kLocals = 0x08;
inline constexpr uint32_t kFrameworkObjectState = 0, kInnerBaseState = 1, kInterfaceState = 2, kNameState = 3,
                          kListBaseState = 4, kListState = 5;
// node_attach: the source (state 0), the walk, the two argument copies, the message.
inline constexpr uint32_t kAttachIterator = 0x18, kAttachCreateCopy = 0x2c, kAttachInitCopy = 0x30,
                          kAttachLocals = 0x4c;
inline constexpr uint32_t kAttachSourceState = 0, kAttachIteratorBaseState = 1, kAttachIteratorState = 2,
                          kAttachCreateCopyState = 3, kAttachInitCopyState = 4;
inline constexpr MessageFrame kAttachMessage{0x28, {0x38, 0x40, 0}, 0x58, 5};
// node_add_child: the walk, the new list node.
inline constexpr uint32_t kAddIterator = 0x18, kAddNode = 0x40, kAddLocals = 0x34;
inline constexpr uint32_t kAddIteratorBaseState = 0, kAddIteratorState = 1, kAddNodeState = 2;
// node_remove_child: the walk, the message.
inline constexpr uint32_t kRemoveIterator = 0x20, kRemoveLocals = 0x44;
inline constexpr uint32_t kRemoveIteratorBaseState = 0, kRemoveIteratorState = 1;
inline constexpr MessageFrame kRemoveMessage{0x14, {0x30, 0x38, 0}, 0x50, 2};
// node_for_each_child: the walk.
inline constexpr uint32_t kForEachIterator = 0x18, kForEachLocals = 0x0c;
inline constexpr uint32_t kForEachIteratorBaseState = 0, kForEachIteratorState = 1;
}  // namespace node_frames

namespace scene_frames {
// scene_instantiate: the source (state 0), the new list node (6), the copy for attach (7), messages A and B.
inline constexpr uint32_t kInstantiateThis = 0x148, kInstantiateNode = 0x13c, kInstantiateCopy = 0x60,
                          kInstantiateLocals = 0x13c;
inline constexpr uint32_t kInstantiateSourceState = 0, kInstantiateNodeState = 6, kInstantiateCopyState = 7;
inline constexpr MessageFrame kKindMessage{0x18, {0x30, 0x38, 0x40}, 0x58, 1};        // A
inline constexpr MessageFrame kDescriptorMessage{0x28, {0x6c, 0x74, 0x7c}, 0x94, 8};  // B
// scene_instantiate_class: the new list node (0), the empty reference for attach (1), message C.
inline constexpr uint32_t kClassThis = 0x60, kClassNode = 0x54, kClassRef = 0x24, kClassLocals = 0x54;
inline constexpr uint32_t kClassNodeState = 0, kClassRefState = 1;
inline constexpr MessageFrame kClassMessage{0x20, {0x2c, 0, 0}, 0x44, 2};  // C
// scene_remove_node: the member walk.
inline constexpr uint32_t kRemoveThis = 0x30, kRemoveIterator = 0x24, kRemoveLocals = 0x24;
inline constexpr uint32_t kRemoveIteratorBaseState = 0, kRemoveIteratorState = 1;
// scene_create_instance: the source (0), the copies for instantiate (1) and for the instance's attach (2),
// message D.
inline constexpr uint32_t kCreateThis = 0x88, kCreateInstantiateCopy = 0x1c, kCreateAttachCopy = 0x24,
                          kCreateLocals = 0x7c;
inline constexpr uint32_t kCreateSourceState = 0, kCreateInstantiateCopyState = 1, kCreateAttachCopyState = 2;
inline constexpr MessageFrame kInstanceMessage{0x18, {0x2c, 0x34, 0}, 0x4c, 3};  // D
}  // namespace scene_frames

namespace step_frames {
// scene_broadcast_step, scene_dispatch_due_entries, scene_remove_bindings: one walk each.
inline constexpr uint32_t kWalkIterator = 0x18, kWalkLocals = 0x0c;
inline constexpr uint32_t kWalkIteratorBaseState = 0, kWalkIteratorState = 1;
// scene_next_step: the collecting walk, the comparator, the sort's iterators and saved entry, the choosing walk.
inline constexpr uint32_t kCollect = 0x18, kChoose = 0x28, kComparator = 0x2c, kFirst = 0x58, kEnd = 0x64,
                          kDst = 0x80, kSrc = 0x8c, kPrev = 0x98, kCur = 0xa4, kSaved = 0xb0, kNextLocals = 0xa4;
inline constexpr uint32_t kCollectBaseState = 0, kCollectState = 1, kComparatorBaseState = 2,
                          kComparatorState = 3, kFirstBaseState = 4, kFirstState = 5, kEndBaseState = 6,
                          kEndState = 7, kPrevBaseState = 8, kPrevState = 9, kCurBaseState = 10, kCurState = 11,
                          kSrcState = 12, kDstState = 13, kSavedState = 14, kChooseBaseState = 15,
                          kChooseState = 16;
}  // namespace step_frames

namespace member_frames {
// A walk's state once its iterator is whole.
inline constexpr uint32_t kWalkState = 1;
// scene_member_count and scene_update_members: the walk.
inline constexpr uint32_t kCountIterator = 0x18, kCountLocals = 0x0c, kUpdateIterator = 0x18, kUpdateLocals = 0x0c;
// scene_member_at: the walk, message E (the message, the index as text, the closing text, the exception).
inline constexpr uint32_t kAtIterator = 0x24, kAtMessage = 0x18, kAtNumber = 0x64, kAtClosing = 0x34,
                          kAtException = 0x4c, kAtLocals = 0x58;
inline constexpr uint32_t kAtMessageState = 2, kAtNumberState = 3, kAtClosingState = 3, kAtExceptionState = 4;
// scene_advance (no registration record): remaining, keep, step, this.
inline constexpr uint32_t kAdvanceRemaining = 0x04, kAdvanceKeep = 0x08, kAdvanceStep = 0x0c, kAdvanceThis = 0x10,
                          kAdvanceLocals = 0x10;
// scene_add_binding: the new record (state 0), the new list node (state 1), this.
inline constexpr uint32_t kAddRecord = 0x14, kAddNode = 0x1c, kAddThis = 0x28, kAddLocals = 0x1c;
inline constexpr uint32_t kAddRecordState = 0, kAddNodeState = 1;
// scene_remove_binding: the walk, this, message F (the string in state 2, the exception in state 3).
inline constexpr uint32_t kRemoveIterator = 0x18, kRemoveThis = 0x54, kRemoveLocals = 0x48;
inline constexpr MessageFrame kNoBindingMessage{0x40, {0, 0, 0}, 0x38, 2};
}  // namespace member_frames

namespace scene_node_frames {
// scene_node_build: the source (state 0), the walk, the two argument copies, the new list node, this.
inline constexpr uint32_t kBuildIterator = 0x1c, kBuildInitCopy = 0x28, kBuildCreateCopy = 0x24, kBuildNode = 0x54,
                          kBuildThis = 0x2c, kBuildLocals = 0x48;
inline constexpr uint32_t kBuildSourceState = 0, kBuildIteratorBaseState = 1, kBuildIteratorState = 2,
                          kBuildCreateCopyState = 3, kBuildInitCopyState = 4, kBuildNodeState = 5;
// The member walks: the library's iterator, then the typed one.
inline constexpr uint32_t kMemberWalkBaseState = 0, kMemberWalkState = 1;
// scene_node_member_at: the walk, this.
inline constexpr uint32_t kMemberAtIterator = 0x1c, kMemberAtThis = 0x20, kMemberAtLocals = 0x14;
// scene_node_add_member: the new list node (state 0), this.
inline constexpr uint32_t kAddMemberNode = 0x10, kAddMemberThis = 0x14, kAddMemberLocals = 0x08;
// scene_node_remove_member: the walk, the message, its two texts, the exception, this.
inline constexpr uint32_t kRemoveMemberIterator = 0x20, kRemoveMemberMessage = 0x14, kRemoveMemberMiddle = 0x28,
                          kRemoveMemberAfter = 0x30, kRemoveMemberException = 0x48, kRemoveMemberThis = 0x4c,
                          kRemoveMemberLocals = 0x40;
inline constexpr uint32_t kRemoveMemberIteratorState = 1, kRemoveMemberMessageState = 2,
                          kRemoveMemberTextState = 3, kRemoveMemberExceptionState = 4;
}  // namespace scene_node_frames

namespace transform_frames {
// The model node's transform walks: the library's iterator, then the typed one.
inline constexpr uint32_t kWalkBaseState = 0, kWalkState = 1;
// model_node_transform_entry_at: the walk, this.
inline constexpr uint32_t kEntryAtIterator = 0x1c, kEntryAtThis = 0x20, kEntryAtLocals = 0x14;
// model_node_transform_find and _broadcast: the walk, this.
inline constexpr uint32_t kWalkIterator = 0x18, kWalkThis = 0x1c, kWalkLocals = 0x10;
}  // namespace transform_frames

namespace controller_frames {
// controller_base_construct: the construction mask, this; one state per part as it comes to life.
inline constexpr uint32_t kConstructMask = 0x10, kConstructThis = 0x14, kConstructLocals = 0x08;
inline constexpr uint32_t kObjectBaseBuilt = 1;
inline constexpr uint32_t kConstructObjectBaseState = 0, kConstructNamedState = 1, kConstructNodeNameState = 2,
                          kConstructChannelNameState = 3, kConstructPathBaseState = 4, kConstructPathState = 5;
// controller_base_read: the read temporaries of the two names and of a step's second and first, the step's pair,
// the new list node, this.
inline constexpr uint32_t kReadNodeName = 0x30, kReadChannelName = 0x38, kReadSecond = 0x40, kReadFirst = 0x48,
                          kReadPair = 0x28, kReadNode = 0x50, kReadThis = 0x54, kReadLocals = 0x48;
inline constexpr uint32_t kReadNodeNameState = 0, kReadChannelNameState = 1, kReadPairFirstState = 2,
                          kReadPairState = 3, kReadSecondState = 4, kReadFirstState = 5, kReadNodeState = 6,
                          kReadNodeFirstState = 7;
// controller_base_write: the walk over the path, this.
inline constexpr uint32_t kWriteIterator = 0x18, kWriteThis = 0x1c, kWriteLocals = 0x10;
}  // namespace controller_frames

namespace binding_frames {
// bind_source_ref: the source argument (state 0), this.
inline constexpr uint32_t kBindThis = 0x10, kBindLocals = 0x04, kBindSourceState = 0;
// parameter_resolve: the walk over the path, this.
inline constexpr uint32_t kResolveIterator = 0x28, kResolveThis = 0x2c, kResolveLocals = 0x20;
inline constexpr uint32_t kResolveIteratorBaseState = 0, kResolveIteratorState = 1;
}  // namespace binding_frames

// Raises a message put together from the game's texts and names: the message from first_text (0: an empty
// string), then each piece in order (a game text made into the next temporary of the frame, or a name appended
// as it is), a ToolException (message, code) raised through the tools library's raise pair. When control comes
// back, the exception and the strings are destroyed and the state word goes back to `state_after`.
struct MessagePiece {
    bool text;       // a game text at `value`, else a ToolString at `value`
    uint32_t value;
};
inline MessagePiece text_piece(uint32_t address) { return {true, address}; }
inline MessagePiece name_piece(uint32_t string) { return {false, string}; }
void raise_message(recomp::CpuContext& ctx, const MessageFrame& frame, uint32_t first_text,
                   std::initializer_list<MessagePiece> pieces, uint32_t code, uint32_t state_after, uint32_t return_to);

// A CountedRef argument by value: a stack word filled by counted_ref_copy from `source` (the address of a
// CountedRef); the frame keeps the word's address at ebp - frame_slot for the unwind action.
void push_counted_ref_copy(recomp::CpuContext& ctx, uint32_t source, uint32_t frame_slot, uint32_t return_to);

// The NodeInterface of a node object (its vbtable pointer at +4, the interface as virtual base 2); 0 for 0.
inline uint32_t node_interface_of(const recomp::CpuContext& ctx, uint32_t node) {
    return node == 0 ? 0 : node + 4 + read32(ctx, read32(ctx, node + 4) + 8);
}

}  // namespace sporewake
