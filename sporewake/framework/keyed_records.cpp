// KeyedName {f32 key, ToolString name} and ScheduleEntry {target, f32 time, owned value}, the two records the
// framework keeps in lists ordered by their key, and the framework's default virtual operations of the same
// source file (the root lookups by name answer 0; empty and constant operations).
#include "cpu/registration.h"
#include "cpu/x87.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Implements two small list records and a set of default operations that do little or nothing.
// Both records are compared through one helper, which calls the record's own key accessor by
// address and takes the result from the x87 stack. A schedule entry owns its value: copying clones
// it, while assignment, replacement and destruction delete the old one through its vtable. The
// entry's target is merely stored and handed out.
constexpr uint32_t kKeyedNameKey = 0x4834e0, kScheduleEntryTime = 0x483ebf;
constexpr uint32_t kKeyedNameKeyField = 0x00, kKeyedNameName = 0x04;
constexpr uint32_t kEntryTarget = 0x00, kEntryTime = 0x04, kEntryValue = 0x08;
constexpr uint32_t kSavedThis = 0x10;

// The value object's own operations: slot 0 destroy(flags), slot 1 clone().
void delete_value(CpuContext& ctx, uint32_t value, uint32_t here) { call_virtual(ctx, value, 0, here, {1}); }
uint32_t clone_value(CpuContext& ctx, uint32_t value, uint32_t here) {
    return value != 0 ? call_virtual(ctx, value, 1, here) : 0;
}

// Target and time copied, the value cloned (0 stays 0).
void copy_entry(CpuContext& ctx, uint32_t self, uint32_t other, uint32_t here) {
    write32(ctx, self + kEntryTarget, read32(ctx, other + kEntryTarget));
    write32(ctx, self + kEntryTime, read32(ctx, other + kEntryTime));
    // The old value is overwritten without being looked at, so the destination must hold none or
    // have had its value deleted already. This is also what lets the copy constructor work on raw
    // storage.
    write32(ctx, self + kEntryValue, clone_value(ctx, read32(ctx, other + kEntryValue), here));
}

// 1 when key(a) > key(b): b's key is stored as an f32 local, a's stays on the x87 stack; equal, smaller and
// unordered keys answer 0.
void greater_by(CpuContext& ctx, uint32_t accessor, uint32_t here) {
    uint32_t a = arg(ctx, 0), b = arg(ctx, 1);
    call_thiscall_at(ctx, accessor, b, here);
    float key_b = static_cast<float>(fpu_pop(ctx));
    call_thiscall_at(ctx, accessor, a, here);
    double key_a = fpu_pop(ctx);
    // The test is strict, so equal keys do not order before or after each other: 2.5 against 1.0
    // gives 1, while 1.0 against 2.5 and 2.5 against 2.5 both give 0.
    return_stdcall(ctx, 2, key_a > static_cast<double>(key_b) ? 1u : 0u);
}

}  // namespace

// --- KeyedName ------------------------------------------------------------------------------------------------

// KeyedName::KeyedName (u32 key bits, const ToolString* name)
GUEST_FUNCTION(0x483464, keyed_name_construct) {
    uint32_t self = ctx.ecx, key = arg(ctx, 0), name = arg(ctx, 1);
    open_frame(ctx, 0x4834c5, 4);
    write32(ctx, ctx.ebp - kSavedThis, self);
    slot_call(ctx, kStringCopyConstruct, self + kKeyedNameName, here, {name});
    set_eh_state(ctx, 0);
    write32(ctx, self + kKeyedNameKeyField, key);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 2, self);
}
FRAMEWORK_HANDLER(0x4834c5, keyed_name_construct_handler, 0x4b86c8)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4834b8, keyed_name_construct_unwind_name, kSavedThis, kKeyedNameName,
                            kStringDestruct)

GUEST_FUNCTION(0x4834e0, keyed_name_key) {
    // The key is returned on the x87 stack, not in a register, so each caller has to pop it once.
    fpu_push(ctx, read_f32(ctx, ctx.ecx + kKeyedNameKeyField));
    return_stdcall_void(ctx, 0);
}

// Hands out the address of the string inside the record, not a copy, so it is good only as long as
// the record lives.
GUEST_FUNCTION(0x4834fb, keyed_name_name) { return_stdcall(ctx, 0, ctx.ecx + kKeyedNameName); }

GUEST_FUNCTION(0x483517, keyed_name_greater) { greater_by(ctx, kKeyedNameKey, here); }

// --- ScheduleEntry --------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x483ce9, schedule_entry_init) {
    uint32_t self = ctx.ecx;
    // The target is left unwritten here; only the time, whose zero bits mean 0.0, and the value
    // get a defined start.
    write32(ctx, self + kEntryTime, 0);
    write32(ctx, self + kEntryValue, 0);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x483d16, schedule_entry_construct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self + kEntryTarget, arg(ctx, 0));
    // The time arrives as f32 bits and is stored unconverted; the entry starts without a value,
    // which schedule_entry_set_value can supply later.
    write32(ctx, self + kEntryTime, arg(ctx, 1));
    write32(ctx, self + kEntryValue, 0);
    return_stdcall(ctx, 2, self);
}

GUEST_FUNCTION(0x483d4c, schedule_entry_destruct) {
    uint32_t value = read32(ctx, ctx.ecx + kEntryValue);
    if (value != 0) delete_value(ctx, value, here);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x483d99, schedule_entry_copy) {
    uint32_t self = ctx.ecx;
    copy_entry(ctx, self, arg(ctx, 0), here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x483dfd, schedule_entry_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    // Assigning an entry to itself must do nothing, since the value would otherwise be deleted
    // before it could be cloned.
    if (other != self) {
        uint32_t value = read32(ctx, self + kEntryValue);
        if (value != 0) delete_value(ctx, value, here);
        copy_entry(ctx, self, other, here);
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x483ea4, schedule_entry_target) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kEntryTarget)); }

GUEST_FUNCTION(0x483ebf, schedule_entry_time) {
    fpu_push(ctx, read_f32(ctx, ctx.ecx + kEntryTime));
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x483edb, schedule_entry_value) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kEntryValue)); }

GUEST_FUNCTION(0x483ef7, schedule_entry_set_value) {
    uint32_t self = ctx.ecx, v = arg(ctx, 0);
    uint32_t value = read32(ctx, self + kEntryValue);
    // Setting the pointer already held must not delete it, as the entry would keep a dead object.
    // Otherwise the entry takes v over without cloning it, and passing 0 just drops the old value.
    if (v != value) {
        if (value != 0) delete_value(ctx, value, here);
        write32(ctx, self + kEntryValue, v);
    }
    return_stdcall(ctx, 1, v);
}

GUEST_FUNCTION(0x483f5e, schedule_entry_later) { greater_by(ctx, kScheduleEntryTime, here); }

// --- Default operations ---------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4833fe, objfw_base_query_a) { return_stdcall(ctx, 1, 0); }
GUEST_FUNCTION(0x483418, objfw_base_query_b) { return_stdcall(ctx, 1, 0); }
GUEST_FUNCTION(0x483432, objfw_base_query_c) { return_stdcall(ctx, 1, 0); }
GUEST_FUNCTION(0x48344c, objfw_base_set) { return_stdcall_void(ctx, 2); }

GUEST_FUNCTION(0x48368b, objfw_delete_self) {
    // Flag 1 goes to the destroy operation in slot 0; a null object is skipped because there is no
    // vtable to read.
    if (ctx.ecx != 0) call_virtual(ctx, ctx.ecx, 0, here, {1});
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x4836c8, objfw_return_zero) { return_stdcall(ctx, 0, 0); }
GUEST_FUNCTION(0x483769, objfw_word_at_8) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 8)); }

GUEST_FUNCTION(0x483785, objfw_call_slot1_a) {
    uint32_t self = ctx.ecx, a = arg(ctx, 0), b = arg(ctx, 1);
    return_stdcall(ctx, 2, call_virtual(ctx, self, 1, here, {a, b}));
}

GUEST_FUNCTION(0x483fa8, objfw_return_one) { return_stdcall(ctx, 0, 1); }
GUEST_FUNCTION(0x483fc3, objfw_empty_op_a) { return_stdcall_void(ctx, 0); }
GUEST_FUNCTION(0x483ff1, objfw_empty_op_b) { return_stdcall_void(ctx, 0); }
GUEST_FUNCTION(0x484007, objfw_empty_op_c) { return_stdcall_void(ctx, 0); }
GUEST_FUNCTION(0x48401d, objfw_empty_op_d) { return_stdcall_void(ctx, 0); }
// Unlike the other empty operations here, this one removes one argument, so it cannot be swapped
// with them without unbalancing the caller's stack.
GUEST_FUNCTION(0x483fd9, objfw_empty_op_e) { return_stdcall_void(ctx, 1); }

// An unwind stub of this file: the GlueObjectBase vtable back on the object kept in the frame.
FRAMEWORK_UNWIND_SAVED(0x483745, keyed_records_unwind_glue_base, kSavedThis, 0, kGlueObjectResetVtable)

}  // namespace sporewake
