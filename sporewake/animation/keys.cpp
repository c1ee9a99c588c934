// The six key classes: a time and the family's f32 values behind an ObjectBase vtable. One implementation over
// the family table; each family's entries are registered at its own addresses.
#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

// The address of anim_key_destruct below. The unwind entries of all six families go through it to
// undo their AnimKey part.
constexpr uint32_t kAnimKeyDestruct = 0x4adbe0;
constexpr unsigned kArrayFlag = 2, kFreeFlag = 1;

// Stores the three vtables from base to family, raising the state after each of the first two, so
// that a failure undoes just the parts already built. The handler and both unwind addresses come
// from the family table.
void construct_key(CpuContext& ctx, const KeyFamily& f) {
    uint32_t key = ctx.ecx;
    open_frame(ctx, f.construct_handler, 4);
    // The unwind entries find the key through this slot, so it is filled before the first state is
    // set.
    write32(ctx, ctx.ebp - kKeptObject, key);
    write32(ctx, key, kObjectBaseVtable);
    set_eh_state(ctx, 0);
    write32(ctx, key, kAnimKeyVtable);
    set_eh_state(ctx, 1);
    write32(ctx, key, f.vtable);
    // f.size is in bytes, so this clears each word from the time to the end of the key.
    for (uint32_t at = kKeyTime; at < f.size; at += 4) write32(ctx, key + at, 0);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 0, key);
}

// u16 version 0, the time, the values; another version, or a stream that runs dry, answers 0 (what was read
// before the dry read stays).
void read_key(CpuContext& ctx, const KeyFamily& f, uint32_t here) {
    uint32_t key = ctx.ecx, stream = arg(ctx, 0);
    uint32_t word = 0;
    uint32_t result = 0;
    // The version is tested only when its two bytes were really read. On any other outcome the key
    // keeps its old contents.
    if (read_word(ctx, stream, 2, word, here) && word == 0) {
        result = 1;
        // The bound is inclusive because the time comes before the values: a family with 4 values
        // takes 5 words, 20 bytes after the version.
        for (uint32_t i = 0; i <= f.values; ++i) {
            if (!read_word(ctx, stream, 4, word, here)) {
                result = 0;
                break;
            }
            // The word is stored as raw bits, with no float conversion, so a value written by
            // write_key comes back bit for bit.
            write32(ctx, key + kKeyTime + 4 * i, word);
        }
    }
    return_stdcall(ctx, 1, result);
}

// Mirrors read_key, and the two have to change together: a u16 version 0, then the time and the
// values in memory order. A family with one value gives 2 + 2 * 4 = 10 bytes. The answer is 1 on
// every path.
void write_key(CpuContext& ctx, const KeyFamily& f, uint32_t here) {
    uint32_t key = ctx.ecx, stream = arg(ctx, 0);
    write_word(ctx, stream, 0, 2, here);
    for (uint32_t i = 0; i <= f.values; ++i) write_word(ctx, stream, read32(ctx, key + kKeyTime + 4 * i), 4, here);
    return_stdcall(ctx, 1, 1);
}

// A destructor whose one member step is its own unwind entry, called on the normal path.
void destroy_through(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t here) {
    // Expects the object in ecx, and leaves the guest return to the caller, since the callers pop
    // different numbers of arguments.
    open_frame(ctx, handler, 4);
    write32(ctx, ctx.ebp - kKeptObject, ctx.ecx);
    set_eh_state(ctx, 0);
    // The state is dropped before the call, so that a failure inside the step does not run the
    // same step again from the handler.
    set_eh_state(ctx, kNoState);
    // Has to come before close_frame, because the unwind entry takes the object from the slot in
    // this frame and not from ecx.
    call(ctx, unwind, here);
    close_frame(ctx);
}

// Slot 0: an array (flag 2) destroys every element and frees the block before it; a single key runs its
// destructor and is freed with flag 1.
void destroy_key(CpuContext& ctx, const KeyFamily& f, uint32_t here) {
    // Flags 0 destroys one key and leaves its memory, 1 also frees it, 2 destroys an array and
    // leaves its memory, and 3 destroys the array and frees it.
    uint32_t key = ctx.ecx, flags = arg(ctx, 0);
    if (flags & kArrayFlag) {
        // The word before the first element holds the element count, and the allocation begins
        // there. That is why `block`, not `key`, is passed to game_delete.
        uint32_t block = key - 4;
        // The element destructor is the family's plain one, which frees nothing; passing the
        // deleting one would free addresses inside the block.
        call_stdcall_at(ctx, kVectorDestruct, here, {key, f.size, read32(ctx, block), f.element_destruct});
        if (flags & kFreeFlag) game_delete(ctx, block, here);
    } else {
        destroy_through(ctx, f.destroy_handler, f.destroy_unwind, here);
        if (flags & kFreeFlag) game_delete(ctx, key, here);
    }
    return_stdcall(ctx, 1, key);
}

}  // namespace

// Undoes the AnimKey part alone. Its one step is kObjectBaseInit, the routine that
// construct_members_part also uses to build an ObjectBase.
GUEST_FUNCTION(0x4adbe0, anim_key_destruct) {
    destroy_through(ctx, 0x4adc27, 0x4adc1e, here);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4adc27, anim_key_destruct_handler, 0x4be240)
FRAMEWORK_UNWIND_SAVED(0x4adc1e, anim_key_destruct_unwind_base, kKeptObject, 0, kObjectBaseInit)

GUEST_FUNCTION(0x4adc40, anim_key_delete) {
    // Only the free flag is looked at here; the array form is handled by the families' own deletes
    // in destroy_key.
    uint32_t key = ctx.ecx, flags = arg(ctx, 0);
    destroy_through(ctx, 0x4adca5, 0x4adc7e, here);
    if (flags & kFreeFlag) game_delete(ctx, key, here);
    return_stdcall(ctx, 1, key);
}
// anim_key_delete passes this address and the next one as plain numbers, so they have to match.
// The unwind entry runs on every delete, not just after a failure.
FRAMEWORK_HANDLER(0x4adca5, anim_key_delete_handler, 0x4be268)
FRAMEWORK_UNWIND_SAVED(0x4adc7e, anim_key_delete_unwind_base, kKeptObject, 0, kObjectBaseInit)

#define KEY_FAMILY(i, prefix)                                                                                   \
    GUEST_FUNCTION(kKeyFamilies[i].construct, prefix##_construct) { construct_key(ctx, kKeyFamilies[i]); }     \
    FRAMEWORK_HANDLER(kKeyFamilies[i].construct_handler, prefix##_construct_handler,                           \
                      kKeyFamilies[i].construct_info)                                                          \
    FRAMEWORK_UNWIND_SAVED(kKeyFamilies[i].unwind_object_base, prefix##_construct_unwind_base, kKeptObject, 0, \
                           kObjectBaseInit)                                                                    \
    FRAMEWORK_UNWIND_SAVED(kKeyFamilies[i].unwind_anim_key, prefix##_construct_unwind_key, kKeptObject, 0,     \
                           kAnimKeyDestruct)                                                                   \
    GUEST_FUNCTION(kKeyFamilies[i].time, prefix##_time) {                                                      \
        fpu_push(ctx, read_f32(ctx, ctx.ecx + kKeyTime));                                                    \
        return_stdcall_void(ctx, 0);                                       \
    }                                                                                                          \
    GUEST_FUNCTION(kKeyFamilies[i].read, prefix##_read) { read_key(ctx, kKeyFamilies[i], here); }              \
    GUEST_FUNCTION(kKeyFamilies[i].write, prefix##_write) { write_key(ctx, kKeyFamilies[i], here); }           \
    GUEST_FUNCTION(kKeyFamilies[i].element_destruct, prefix##_destruct) {                                      \
        destroy_through(ctx, kKeyFamilies[i].element_handler, kKeyFamilies[i].element_unwind, here);           \
        return_stdcall_void(ctx, 0);                                                                           \
    }                                                                                                          \
    FRAMEWORK_HANDLER(kKeyFamilies[i].element_handler, prefix##_destruct_handler, kKeyFamilies[i].element_info) \
    FRAMEWORK_UNWIND_SAVED(kKeyFamilies[i].element_unwind, prefix##_destruct_unwind, kKeptObject, 0,           \
                           kAnimKeyDestruct)                                                                   \
    GUEST_FUNCTION(kKeyFamilies[i].destroy, prefix##_delete) { destroy_key(ctx, kKeyFamilies[i], here); }      \
    FRAMEWORK_HANDLER(kKeyFamilies[i].destroy_handler, prefix##_delete_handler, kKeyFamilies[i].destroy_info)  \
    FRAMEWORK_UNWIND_SAVED(kKeyFamilies[i].destroy_unwind, prefix##_delete_unwind, kKeptObject, 0,             \
                           kAnimKeyDestruct)

KEY_FAMILY(0, scalar_key)
KEY_FAMILY(1, position_key)
KEY_FAMILY(2, rotation_key)
KEY_FAMILY(3, spline_scalar_key)
KEY_FAMILY(4, spline_position_key)
KEY_FAMILY(5, spline_rotation_key)

}  // namespace sporewake::animation
