// Scene: what a scene does with what it already holds. It counts and hands out its members, updates them each
// frame, moves its clock forward in the steps its bound nodes ask for, and adds and removes bindings.
#include <bit>
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"
#include "sporewake/scene/scene.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace member_frames;

constexpr uint32_t kNextStep = 0x4980c7, kBroadcastStep = 0x497ff1, kDispatchDueEntries = 0x4986a7;
constexpr uint32_t kBindingRecordInit = 0x483ce9;
constexpr uint32_t kIterRestart = 0x5256e0;
// The step threshold (game data), read at every comparison.
constexpr uint32_t kStepThreshold = 0x4b31c8;
// The type descriptors of the member and the instance.
constexpr uint32_t kSceneMemberType = 0x4f75b0, kSceneInstanceType = 0x4f7568;
// The messages' texts: E (before and after the index), F.
constexpr uint32_t kMemberIndexText = 0x4f7a7c, kMemberIndexAfterText = 0x4f7a98, kNoBindingText = 0x4f7aac;

// Slots: a member's update passes, its NodeInterface's kind question, the active object's update, a handler's
// dropped call.
constexpr unsigned kMemberPass1 = 3, kMemberPass2 = 4, kMemberPass3 = 5, kInterfaceKindSlot = 5,
                   kActiveUpdateSlot = 2, kHandlerDroppedSlot = 1;
constexpr uint32_t kBindingTag = 0, kBindingNode = 4, kBindingHandler = 8, kBindingSize = 12, kListNodeSize = 12;

// A typed walk in the frame: the iterator constructed on the list, the state 0, -1, then `state` once whole.
void open_walk(CpuContext& ctx, uint32_t list, uint32_t iterator, uint32_t state, uint32_t here) {
    slot_call(ctx, kIterConstruct, iterator, here, {list});
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    set_eh_state(ctx, state);
}
bool at_end(CpuContext& ctx, uint32_t iterator, uint32_t here) {
    return slot_call(ctx, kIterAtEnd, iterator, here) != 0;
}
uint32_t current_element(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
}
// Whether a member counts: its NodeInterface answers 0 to slot 5.
bool counted(CpuContext& ctx, uint32_t member, uint32_t here) {
    uint32_t p = member + 4 + read32(ctx, read32(ctx, member + 4) + 8);
    return call_virtual(ctx, p, kInterfaceKindSlot, here) == 0;
}
// Every member's `slot`, in list order, from the iterator's current position.
void member_pass(CpuContext& ctx, uint32_t iterator, unsigned slot, uint32_t here) {
    while (!at_end(ctx, iterator, here)) {
        call_virtual(ctx, current_element(ctx, iterator), slot, here);
        slot_call(ctx, kIterNext, iterator, here);
    }
}
bool x87_greater(float a, float b) { return a > b; }  // unordered: not greater
uint32_t f32_bits(float f) { return std::bit_cast<uint32_t>(f); }

}  // namespace

// int member_count (): the members whose NodeInterface answers 0 to slot 5.
GUEST_FUNCTION(0x49766e, scene_member_count) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x497753, kCountLocals);
    uint32_t iterator = ctx.ebp - kCountIterator;
    open_walk(ctx, self + kSceneMembers, iterator, kWalkState, here);
    uint32_t count = 0;
    while (!at_end(ctx, iterator, here)) {
        if (counted(ctx, current_element(ctx, iterator), here)) ++count;
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49774a, here);
    close_frame(ctx);
    return_stdcall(ctx, 0, count);
}
FRAMEWORK_HANDLER(0x497753, scene_member_count_handler, 0x4bb980)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4976c4, scene_member_count_unwind_base_iterator, kCountIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49774a, scene_member_count_unwind_iterator, kCountIterator, kSceneListAIterDestruct)

// SceneInstance* member_at (int index): the index-th counted member as an instance (0 when it is none); past the
// last one a refusal and 0.
GUEST_FUNCTION(0x49776c, scene_member_at) {
    uint32_t self = ctx.ecx, index = arg(ctx, 0);
    open_frame(ctx, 0x497976, kAtLocals);
    uint32_t iterator = ctx.ebp - kAtIterator;
    open_walk(ctx, self + kSceneMembers, iterator, kWalkState, here);
    uint32_t k = index;
    bool found = false;
    uint32_t result = 0;
    while (!at_end(ctx, iterator, here)) {
        uint32_t member = current_element(ctx, iterator);
        if (counted(ctx, member, here)) {
            if (k == 0) {
                result = dynamic_cast_to(ctx, member, kSceneMemberType, kSceneInstanceType, here);
                found = true;
                break;
            }
            --k;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    if (!found) {
        // The message: the first text, the index as the caller passed it, the closing text.
        uint32_t message = ctx.ebp - kAtMessage, number = ctx.ebp - kAtNumber, closing = ctx.ebp - kAtClosing,
                 exception = ctx.ebp - kAtException;
        make_text(ctx, message, kMemberIndexText, here);
        set_eh_state(ctx, kAtMessageState);
        call_cdecl_at(ctx, import_target(ctx, kUnsignedText), here, {number, index});
        set_eh_state(ctx, kAtNumberState);
        slot_call(ctx, kStringAppend, message, here, {number, 1});
        set_eh_state(ctx, kAtMessageState);
        call(ctx, 0x4978c2, here);
        make_text(ctx, closing, kMemberIndexAfterText, here);
        set_eh_state(ctx, kAtClosingState);
        slot_call(ctx, kStringAppend, message, here, {closing, 1});
        slot_call(ctx, kExceptionConstruct, exception, here, {message, 0});
        set_eh_state(ctx, kAtExceptionState);
        push32(ctx, exception);
        call(ctx, import_target(ctx, kReporterInstance), here);
        ctx.ecx = ctx.eax;
        call(ctx, import_target(ctx, kReporterReport), here);
        set_eh_state(ctx, kAtClosingState);
        call(ctx, 0x49794f, here);
        set_eh_state(ctx, kAtMessageState);
        call(ctx, 0x497959, here);
        set_eh_state(ctx, kWalkState);
        call(ctx, 0x497963, here);
        result = 0;
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49796d, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x497976, scene_member_at_handler, 0x4bb9b0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4977c1, scene_member_at_unwind_base_iterator, kAtIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4978c2, scene_member_at_unwind_number, kAtNumber, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49794f, scene_member_at_unwind_exception, kAtException, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x497959, scene_member_at_unwind_closing, kAtClosing, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x497963, scene_member_at_unwind_message, kAtMessage, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49796d, scene_member_at_unwind_iterator, kAtIterator, kSceneListAIterDestruct)

// update_members (): every member's slot 3, the active object's slot 2, every member's slot 4, then slot 5.
GUEST_FUNCTION(0x497a0a, scene_update_members) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x497b6e, kUpdateLocals);
    uint32_t iterator = ctx.ebp - kUpdateIterator;
    open_walk(ctx, self + kSceneMembers, iterator, kWalkState, here);
    member_pass(ctx, iterator, kMemberPass1, here);
    uint32_t active = read32(ctx, self + kSceneActiveObject);
    if (active != 0) call_virtual(ctx, active, kActiveUpdateSlot, here);
    slot_call(ctx, kIterRestart, iterator, here);
    member_pass(ctx, iterator, kMemberPass2, here);
    slot_call(ctx, kIterRestart, iterator, here);
    member_pass(ctx, iterator, kMemberPass3, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x497b65, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x497b6e, scene_update_members_handler, 0x4bba00)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x497a59, scene_update_members_unwind_base_iterator, kUpdateIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x497b65, scene_update_members_unwind_iterator, kUpdateIterator, kSceneListAIterDestruct)

// advance (float dt, int flag): the clock moves by dt in the steps next_step gives; each step is told to the
// members and its due entries delivered. A nested advance of any scene does nothing. dt not above the threshold:
// the members are told of a step of 0 (and with flag, the entries due at 0 are gathered and delivered).
GUEST_FUNCTION(0x497ba2, scene_advance) {
    uint32_t self = ctx.ecx, flag = arg(ctx, 1);
    float dt = arg_f32(ctx, 0);
    if (read32(ctx, kSceneAdvanceGuard) != 0) {
        return_stdcall_void(ctx, 2);
        return;
    }
    write32(ctx, kSceneAdvanceGuard, 1);
    open_plain_frame(ctx, kAdvanceLocals);
    write32(ctx, ctx.ebp - kAdvanceThis, self);
    float remaining = dt;
    write_f32(ctx, ctx.ebp - kAdvanceRemaining, remaining);
    auto next_step = [&](float left, uint32_t keep) {
        call_thiscall_at(ctx, kNextStep, self, here, {f32_bits(left), keep});
        return static_cast<float>(fpu_pop(ctx));
    };
    if (x87_greater(remaining, read_f32(ctx, kStepThreshold))) {
        uint32_t keep = 1;
        write32(ctx, ctx.ebp - kAdvanceKeep, keep);
        while (x87_greater(remaining, read_f32(ctx, kStepThreshold))) {
            float step = next_step(remaining, keep);
            write_f32(ctx, ctx.ebp - kAdvanceStep, step);
            float time = read_f32(ctx, self + kSceneTime);
            write_f32(ctx, self + kSceneTime, static_cast<float>(static_cast<double>(time) + step));
            call_thiscall_at(ctx, kBroadcastStep, self, here, {f32_bits(step)});
            call_thiscall_at(ctx, kDispatchDueEntries, self, here, {f32_bits(step)});
            float left = static_cast<float>(static_cast<double>(remaining) - step);
            float threshold = read_f32(ctx, kStepThreshold);
            if (!(step < threshold) && !(step > threshold)) {
                keep = 0;
                write32(ctx, ctx.ebp - kAdvanceKeep, keep);
            }
            // A step that does not reduce the remaining time would never end the loop: stop there.
            bool progressed = left < remaining;
            remaining = left;
            write_f32(ctx, ctx.ebp - kAdvanceRemaining, remaining);
            if (!progressed) break;
        }
    } else if (flag != 0) {
        next_step(remaining, 1);
        call_thiscall_at(ctx, kBroadcastStep, self, here, {f32_bits(0.0f)});
        call_thiscall_at(ctx, kDispatchDueEntries, self, here, {f32_bits(0.0f)});
    } else {
        call_thiscall_at(ctx, kBroadcastStep, self, here, {f32_bits(0.0f)});
    }
    write32(ctx, kSceneAdvanceGuard, 0);
    close_plain_frame(ctx);
    return_stdcall_void(ctx, 2);
}

// add_binding (int tag, node, handler): a new record {tag, node, handler} at the end of the binding list.
GUEST_FUNCTION(0x497d1a, scene_add_binding) {
    uint32_t self = ctx.ecx, tag = arg(ctx, 0), node = arg(ctx, 1), handler = arg(ctx, 2);
    open_frame(ctx, 0x497e1f, kAddLocals);
    write32(ctx, ctx.ebp - kAddThis, self);
    uint32_t record = game_new(ctx, kBindingSize, here);
    write32(ctx, ctx.ebp - kAddRecord, record);
    set_eh_state(ctx, kAddRecordState);
    if (record != 0) record = call_thiscall_at(ctx, kBindingRecordInit, record, here);
    set_eh_state(ctx, kNoState);
    if (record == 0) {  // no memory: nothing to store the words in
        close_frame(ctx);
        return_stdcall_void(ctx, 3);
        return;
    }
    write32(ctx, record + kBindingHandler, handler);
    write32(ctx, record + kBindingNode, node);
    write32(ctx, record + kBindingTag, tag);
    uint32_t list_node = game_new(ctx, kListNodeSize, here);
    write32(ctx, ctx.ebp - kAddNode, list_node);
    set_eh_state(ctx, kAddNodeState);
    if (list_node != 0) {
        slot_call(ctx, kNodeConstruct, list_node, here);
        write32(ctx, list_node + kNodePayload, record);
    }
    set_eh_state(ctx, kNoState);
    if (list_node == 0) {  // no memory for the list node: the record would be lost, so it goes
        game_delete(ctx, record, here);
        close_frame(ctx);
        return_stdcall_void(ctx, 3);
        return;
    }
    slot_call(ctx, kListAppend, self + kSceneBindings, here, {list_node});
    close_frame(ctx);
    return_stdcall_void(ctx, 3);
}
FRAMEWORK_HANDLER(0x497e1f, scene_add_binding_handler, 0x4bba30)
FRAMEWORK_UNWIND_DELETE(0x497e00, scene_add_binding_unwind_node, kAddNode)
FRAMEWORK_UNWIND_DELETE(0x497e12, scene_add_binding_unwind_record, kAddRecord)

// remove_binding (int tag, node, handler): every record equal in all three words goes (its handler's slot 1,
// the record freed, the list node removed); a refusal when there was none.
GUEST_FUNCTION(0x497e39, scene_remove_binding) {
    uint32_t self = ctx.ecx, tag = arg(ctx, 0), node = arg(ctx, 1), handler = arg(ctx, 2);
    open_frame(ctx, 0x497fd7, kRemoveLocals);
    write32(ctx, ctx.ebp - kRemoveThis, self);
    uint32_t iterator = ctx.ebp - kRemoveIterator;
    open_walk(ctx, self + kSceneBindings, iterator, kWalkState, here);
    bool found = false;
    while (!at_end(ctx, iterator, here)) {
        uint32_t r = current_element(ctx, iterator);
        if (read32(ctx, r + kBindingHandler) != handler || read32(ctx, r + kBindingNode) != node ||
            read32(ctx, r + kBindingTag) != tag) {
            slot_call(ctx, kIterNext, iterator, here);
            continue;
        }
        found = true;
        call_virtual(ctx, read32(ctx, r + kBindingHandler), kHandlerDroppedSlot, here);
        game_delete(ctx, r, here);
        slot_call(ctx, kRemoveCurrent, iterator, here);
    }
    if (!found) raise_message(ctx, kNoBindingMessage, kNoBindingText, {}, 0, kWalkState, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x497fce, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 3);
}
FRAMEWORK_UNWIND_LOCAL_SLOT(0x497e8f, scene_remove_binding_unwind_base_iterator, kRemoveIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x497fba, scene_remove_binding_unwind_exception, 0x38, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x497fc4, scene_remove_binding_unwind_message, 0x40, kStringDestruct)

}  // namespace sporewake
