// The framework's start: the ObjectRegistry and the 31 static class descriptors, each built once under its
// guard bit and given its terminator in the C runtime's exit list; the terminators; and the shutdown.
#include "cpu/registration.h"
#include "sporewake/framework/class_info.h"

namespace sporewake {

using namespace recomp;

namespace {

// Runs emulated guest code for start-up and exit, reaching guest memory and functions by fixed
// address through the CpuContext. objfw_init publishes the registry first, then walks one table,
// building each descriptor in the way its row selects and queueing that row's terminator. At exit
// the queue runs last in, first out, so the node rows go before the plain rows. The global
// registry pointer links the parts: objfw_shutdown clears it, and node terminators read it to
// decide whether there is still something to unregister from. Table rows and terminator
// definitions repeat the same descriptor and vtable addresses and must agree.
constexpr uint32_t kRegistrySize = 0x24;
// The marker is -1 because 0 is a real kind: the row at 0x524278 passes 0 to its constructor.
constexpr int32_t kPlain = -1;  // a TypedClassInfo row has no node kind

// A row is tied to its terminator by address alone: the last field must equal the entry address of
// a GUEST_FUNCTION below that names the same descriptor and vtable. The kind is looked at only
// when the constructor is not 0, so a node row needs both fields filled in.
struct DescriptorRow {
    uint32_t descriptor, vtable, type, guard, bit;
    uint32_t constructor;  // 0: built in place by objfw_init
    int32_t kind;          // the node kind of a TypedNodeClassInfo row
    uint32_t terminator;
};

// In the order objfw_init builds them: rows 1 to 17 enter ClassList, rows 18 to 31 register as node classes.
constexpr DescriptorRow kRows[] = {
    {0x524210, 0x4b18ac, 0x4f6a98, 0x524124, 0x01, 0, kPlain, 0x487a82},
    {0x524258, 0x4b188c, 0x4f6a78, 0x524124, 0x02, 0, kPlain, 0x4879f1},
    {0x5240f8, 0x4b193c, 0x4f6e50, 0x524124, 0x04, 0, kPlain, 0x487960},
    {0x524220, 0x4b192c, 0x4f6e30, 0x524124, 0x08, 0, kPlain, 0x4878cf},
    {0x524118, 0x4b190c, 0x4f6e10, 0x524124, 0x10, 0, kPlain, 0x48783e},
    {0x524190, 0x4b18fc, 0x4f6de8, 0x524124, 0x20, 0, kPlain, 0x4877ad},
    {0x524148, 0x4b18ec, 0x4f6dc8, 0x524124, 0x40, 0, kPlain, 0x48771c},
    {0x524180, 0x4b18dc, 0x4f6da0, 0x524124, 0x80, 0, kPlain, 0x48768b},
    {0x5241d0, 0x4b18cc, 0x4f6d80, 0x524168, 0x01, 0, kPlain, 0x4875fa},
    {0x5241c0, 0x4b18bc, 0x4f6d50, 0x524168, 0x02, 0, kPlain, 0x487569},
    {0x5240e8, 0x4b189c, 0x4f6d30, 0x524168, 0x04, 0, kPlain, 0x4874d8},
    {0x5241e0, 0x4b1b7c, 0x4f7330, 0x524168, 0x08, 0x488970, kPlain, 0x487447},
    {0x524230, 0x4b1b6c, 0x4f7358, 0x524168, 0x10, 0x488bb0, kPlain, 0x4873b6},
    {0x5241f0, 0x4b1b5c, 0x4f7378, 0x524168, 0x20, 0x488da0, kPlain, 0x487325},
    {0x524088, 0x4b1b4c, 0x4f73a0, 0x524168, 0x40, 0x488fe0, kPlain, 0x487294},
    {0x5241b0, 0x4b1b3c, 0x4f73c0, 0x524168, 0x80, 0x4891d0, kPlain, 0x487203},
    {0x524200, 0x4b1b2c, 0x4f73f0, 0x52419c, 0x01, 0x489410, kPlain, 0x487172},
    {0x524158, 0x4b1b0c, 0x4f7410, 0x52419c, 0x02, 0x489620, 2, 0x4870cc},
    {0x5241a0, 0x4b1aec, 0x4f74a0, 0x52419c, 0x04, 0x489ca0, 2, 0x487026},
    {0x5240c0, 0x4b1acc, 0x4f74c8, 0x52419c, 0x08, 0x48a2e0, 1, 0x486f80},
    {0x524278, 0x4b1aac, 0x4f7550, 0x52419c, 0x10, 0x48aa20, 0, 0x486eda},
    {0x524268, 0x4b1a8c, 0x4f75c8, 0x52419c, 0x20, 0x48b160, 5, 0x486e34},
    {0x524170, 0x4b1a6c, 0x4f7600, 0x52419c, 0x40, 0x48b810, 3, 0x486d8e},
    {0x524298, 0x4b1a4c, 0x4f7680, 0x52419c, 0x80, 0x48be80, 3, 0x486ce8},
    {0x524138, 0x4b1a2c, 0x4f76a8, 0x524250, 0x01, 0x48c4f0, 3, 0x486c42},
    {0x524098, 0x4b1a0c, 0x4f76d0, 0x524250, 0x02, 0x48cb60, 3, 0x486b9c},
    {0x5240d0, 0x4b19ec, 0x4f76f8, 0x524250, 0x04, 0x48d1f0, 3, 0x486af6},
    {0x524240, 0x4b19cc, 0x4f7720, 0x524250, 0x08, 0x48d860, 3, 0x486a50},
    {0x524128, 0x4b19ac, 0x4f7748, 0x524250, 0x10, 0x48ded0, 3, 0x4869aa},
    {0x524288, 0x4b198c, 0x4f7790, 0x524250, 0x20, 0x48e560, 3, 0x486904},
    {0x524108, 0x4b194c, 0x4f77b8, 0x524250, 0x40, 0x48ebf0, 3, 0x48685e},
};

// objfw_init's frame: the registry block at [ebp-0x10], the two temporaries of a descriptor built in place.
constexpr uint32_t kRegistryBlock = 0x10, kFirst = 0x18, kSecond = 0x20, kInitLocals = 0x14;

// A TypedClassInfo built in place: the steps of its out-of-line constructors.
void build_in_place(CpuContext& ctx, const DescriptorRow& row, uint32_t here) {
    uint32_t self = row.descriptor;
    // The base vtable stands until the name exists, as in a C++ constructor chain; the row's own
    // vtable replaces it once the base part is complete.
    write32(ctx, self, kClassInfoVtable);
    // The states count what an unwind would owe: 0 is the base part, 1 is the base part and the
    // name at +4.
    set_eh_state(ctx, 0);
    slot_call(ctx, kStringConstructEmpty, self + 4, here);
    set_eh_state(ctx, 1);
    write32(ctx, self, row.vtable);
    // The first temporary is still alive when this returns and is destroyed below, after the
    // descriptor has entered the list.
    name_descriptor(ctx, self + 4, row.type, ctx.ebp - kFirst, ctx.ebp - kSecond, 0, here);
    call_cdecl_at(ctx, kClassListAdd, here, {self});
    // The state drops to 1 before the temporary is destroyed, so an unwind out of its destructor
    // would not destroy it a second time.
    set_eh_state(ctx, 1);
    destroy_string(ctx, ctx.ebp - kFirst, here);
    // From here the frame owes this descriptor nothing; destroying it is the job of its
    // terminator.
    set_eh_state(ctx, 0xFFFFFFFFu);
}

}  // namespace

// int __cdecl objfw_init(void): answers 1.
GUEST_FUNCTION(0x485900, objfw_init) {
    // The 0x14 bytes of locals lie below the record's 0xc bytes and so reach down to ebp-0x20,
    // exactly where the second temporary begins. Another local needs a larger kInitLocals.
    open_frame(ctx, 0x486845, kInitLocals);
    uint32_t block = game_new(ctx, kRegistrySize, here);
    write32(ctx, ctx.ebp - kRegistryBlock, block);
    // State 0 covers just the constructor call, while the raw block saved at ebp-0x10 has no
    // finished object in it.
    set_eh_state(ctx, 0);
    // A zero block skips the constructor and leaves the registry pointer 0, a value that both the
    // shutdown and the node terminators test for.
    uint32_t registry = block != 0 ? call_thiscall_at(ctx, kRegistryConstruct, block, here) : 0;
    set_eh_state(ctx, 0xFFFFFFFFu);
    // This has to come before the loop, so that the registry is in place when the node rows are
    // built and registered.
    write32(ctx, kObjectRegistry, registry);
    for (const DescriptorRow& row : kRows) {
        // Up to eight rows share one guard byte, so it is read afresh for each row; a value kept
        // from an earlier row would lack the bits set since.
        uint8_t guard = read8(ctx, row.guard);
        if (guard & row.bit) continue;
        // The bit is set before construction and keeps its neighbours: with rows 1 and 2 done the
        // byte at 0x524124 is 0x03, and row 3 with bit 0x04 makes it 0x07. A row whose bit is
        // already set is skipped whole, so its terminator is not queued twice.
        write8(ctx, row.guard, static_cast<uint8_t>(guard | row.bit));
        if (row.constructor == 0) {
            build_in_place(ctx, row, here);
        } else if (row.kind == kPlain) {
            call_thiscall_at(ctx, row.constructor, row.descriptor, here);
        } else {
            call_thiscall_at(ctx, row.constructor, row.descriptor, here, {static_cast<uint32_t>(row.kind)});
        }
        // Queued after construction, so the exit list holds a terminator only for a descriptor
        // that has been built. Row 31's terminator, queued last, runs first.
        call_cdecl_at(ctx, kAtexit, here, {row.terminator});
    }
    close_frame(ctx);
    return_cdecl(ctx, 1);
}

// void __cdecl objfw_shutdown(void): the registry goes; the descriptors stay.
GUEST_FUNCTION(0x487b13, objfw_shutdown) {
    uint32_t registry = read32(ctx, kObjectRegistry);
    // Slot 0 with flag 1 is the deleting-destructor call. The global still points to the registry
    // while it runs.
    if (registry != 0) call_virtual(ctx, registry, 0, here, {1});
    // Clearing the pointer makes a second shutdown harmless to the old object and tells node
    // terminators that run later to skip unregistering.
    write32(ctx, kObjectRegistry, 0);
    return_cdecl_void(ctx);
}

// --- Terminators of the TypedClassInfo rows -------------------------------------------------------------------

namespace {

// Own vtable; class_list_remove (state 1); the name (state 0); class_info_destruct (state -1). A row whose
// funclets we know destroys through them; the others call the destructors themselves.
struct PlainTerminator {
    // A 0 in handler selects the frame without registration; a 0 in either funclet field selects
    // the direct destructor call. The three choices are independent, as row 12 shows.
    uint32_t descriptor, vtable, handler, name_funclet, base_funclet;
};

// Undoes build_in_place in reverse. The state is lowered before each destruction, so what is being
// destroyed is no longer owed: 1 during the list removal, 0 during the name's destruction, -1
// during the base's.
void plain_terminator(CpuContext& ctx, const PlainTerminator& t, uint32_t here) {
    if (t.handler != 0) open_frame(ctx, t.handler, 0);
    else open_plain_frame(ctx, 0);
    write32(ctx, t.descriptor, t.vtable);
    set_eh_state(ctx, 1);
    // The descriptor leaves the list while its name is still intact, so the list does not keep an
    // entry whose name has been destroyed.
    call_cdecl_at(ctx, kClassListRemove, here, {t.descriptor});
    set_eh_state(ctx, 0);
    // The funclet loads ecx itself, which is why it can serve both the normal path here and an
    // unwind without an argument.
    if (t.name_funclet != 0) call(ctx, t.name_funclet, here);
    else destroy_string(ctx, t.descriptor + 4, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    if (t.base_funclet != 0) call(ctx, t.base_funclet, here);
    else call_thiscall_at(ctx, kClassInfoDestruct, t.descriptor, here);
    if (t.handler != 0) close_frame(ctx);
    else close_plain_frame(ctx);
    return_cdecl_void(ctx);
}

// Own vtable; unregistered while the registry exists; the name at +8; node_class_info_destruct.
void node_terminator(CpuContext& ctx, uint32_t descriptor, uint32_t vtable, uint32_t here) {
    write32(ctx, descriptor, vtable);
    uint32_t registry = read32(ctx, kObjectRegistry);
    // Unregistering comes before the name and base are destroyed, so the registry still gets a
    // whole descriptor. With the registry gone, only this step is skipped; the rest of the
    // teardown runs regardless.
    if (registry != 0) call_virtual(ctx, registry, kUnregisterNodeClass, here, {descriptor});
    destroy_string(ctx, descriptor + 8, here);
    call_thiscall_at(ctx, kNodeClassInfoDestruct, descriptor, here);
    return_cdecl_void(ctx);
}

}  // namespace

// Each use defines four guest entries: the terminator, two funclets and the handler. The handler
// comes after the funclets in the macro's arguments but before them in PlainTerminator, so take
// care when copying values across. The funclets end in a jump, so the destructor returns straight
// to whoever called the funclet.
#define PLAIN_TERMINATOR(entry, name, descriptor, vtable, name_funclet, base_funclet, handler, func_info)        \
    GUEST_FUNCTION(entry, name) {                                                                               \
        plain_terminator(ctx, PlainTerminator{descriptor, vtable, handler, name_funclet, base_funclet}, here);  \
    }                                                                                                           \
    GUEST_FUNCTION(name_funclet, name##_unwind_name) {                                                          \
        ctx.ecx = (descriptor) + 4;                                                                             \
        call_indirect(ctx, import_target(ctx, kStringDestruct));                                                \
    }                                                                                                           \
    GUEST_FUNCTION(base_funclet, name##_unwind_base) {                                                          \
        ctx.ecx = (descriptor);                                                                                 \
        call_indirect(ctx, kClassInfoDestruct);                                                                 \
    }                                                                                                           \
    FRAMEWORK_HANDLER(handler, name##_handler, func_info)

// These are rows 11 down to 1, the order in which exit runs them. For this one the name funclet
// loads ecx with 0x5240e8 + 4 = 0x5240ec.
PLAIN_TERMINATOR(0x4874d8, rotation_key_class_info_destruct, 0x5240e8, 0x4b189c, 0x487534, 0x487541, 0x487551,
                 0x4b9118)
PLAIN_TERMINATOR(0x487569, rotation_track_class_info_destruct, 0x5241c0, 0x4b18bc, 0x4875c5, 0x4875d2, 0x4875e2,
                 0x4b9148)
PLAIN_TERMINATOR(0x4875fa, position_key_class_info_destruct, 0x5241d0, 0x4b18cc, 0x487656, 0x487663, 0x487673,
                 0x4b9178)
PLAIN_TERMINATOR(0x48768b, position_track_class_info_destruct, 0x524180, 0x4b18dc, 0x4876e7, 0x4876f4, 0x487704,
                 0x4b91a8)
PLAIN_TERMINATOR(0x48771c, scalar_key_class_info_destruct, 0x524148, 0x4b18ec, 0x487778, 0x487785, 0x487795,
                 0x4b91d8)
PLAIN_TERMINATOR(0x4877ad, scalar_track_class_info_destruct, 0x524190, 0x4b18fc, 0x487809, 0x487816, 0x487826,
                 0x4b9208)
PLAIN_TERMINATOR(0x48783e, registered_class_f5_class_info_destruct, 0x524118, 0x4b190c, 0x48789a, 0x4878a7,
                 0x4878b7, 0x4b9238)
PLAIN_TERMINATOR(0x4878cf, registered_class_f4_class_info_destruct, 0x524220, 0x4b192c, 0x48792b, 0x487938,
                 0x487948, 0x4b9268)
PLAIN_TERMINATOR(0x487960, registered_class_f3_class_info_destruct, 0x5240f8, 0x4b193c, 0x4879bc, 0x4879c9,
                 0x4879d9, 0x4b9298)
PLAIN_TERMINATOR(0x4879f1, hierarchy_node_class_info_destruct, 0x524258, 0x4b188c, 0x487a4d, 0x487a5a, 0x487a6a,
                 0x4b92c8)
PLAIN_TERMINATOR(0x487a82, hierarchy_class_info_destruct, 0x524210, 0x4b18ac, 0x487ade, 0x487aeb, 0x487afb,
                 0x4b92f8)

// Rows 12 to 17: of their frames only row 12's handler and base funclet are known entries; the other steps
// call the destructors themselves, under a frame without registration.
GUEST_FUNCTION(0x487447, scale_track_class_info_destroy) {
    // Mixed case: a registered frame and the base through its funclet, but a name funclet of 0, so
    // the string at 0x5241e4 is destroyed by a direct call.
    plain_terminator(ctx, PlainTerminator{0x5241e0, 0x4b1b7c, 0x4874c0, 0, 0x4874b0}, here);
}
GUEST_FUNCTION(0x4874b0, scale_track_class_info_destroy_unwind_base) {
    ctx.ecx = 0x5241e0;
    call_indirect(ctx, kClassInfoDestruct);
}
FRAMEWORK_HANDLER(0x4874c0, scale_track_class_info_destroy_handler, 0x4b90e8)
GUEST_FUNCTION(0x4873b6, scale_key_class_info_destroy) {
    // Three zeros take the direct branch everywhere; the states are still written, into the frame
    // without registration.
    plain_terminator(ctx, PlainTerminator{0x524230, 0x4b1b6c, 0, 0, 0}, here);
}
GUEST_FUNCTION(0x487325, spline_position_track_class_info_destroy) {
    plain_terminator(ctx, PlainTerminator{0x5241f0, 0x4b1b5c, 0, 0, 0}, here);
}
GUEST_FUNCTION(0x487294, spline_position_key_class_info_destroy) {
    plain_terminator(ctx, PlainTerminator{0x524088, 0x4b1b4c, 0, 0, 0}, here);
}
GUEST_FUNCTION(0x487203, spline_rotation_track_class_info_destroy) {
    plain_terminator(ctx, PlainTerminator{0x5241b0, 0x4b1b3c, 0, 0, 0}, here);
}
GUEST_FUNCTION(0x487172, spline_rotation_key_class_info_destroy) {
    plain_terminator(ctx, PlainTerminator{0x524200, 0x4b1b2c, 0, 0, 0}, here);
}

// --- Terminators of the node rows -----------------------------------------------------------------------------

#define NODE_TERMINATOR(entry, name, descriptor, vtable) \
    GUEST_FUNCTION(entry, name) { node_terminator(ctx, descriptor, vtable, here); }

// The entries follow rows 18 to 31 in table order, so exit runs them from the bottom of this list
// upwards.
NODE_TERMINATOR(0x4870cc, scene_node_class_info_destroy, 0x524158, 0x4b1b0c)
NODE_TERMINATOR(0x487026, animated_node_class_info_destroy, 0x5241a0, 0x4b1aec)
NODE_TERMINATOR(0x486f80, model_node_class_info_destroy, 0x5240c0, 0x4b1acc)
NODE_TERMINATOR(0x486eda, node_kind0_class_info_destroy, 0x524278, 0x4b1aac)
NODE_TERMINATOR(0x486e34, node_kind5_class_info_destroy, 0x524268, 0x4b1a8c)
NODE_TERMINATOR(0x486d8e, parameter_a_class_info_destroy, 0x524170, 0x4b1a6c)
NODE_TERMINATOR(0x486ce8, parameter_b_class_info_destroy, 0x524298, 0x4b1a4c)
NODE_TERMINATOR(0x486c42, parameter_c_class_info_destroy, 0x524138, 0x4b1a2c)
NODE_TERMINATOR(0x486b9c, parameter_d_class_info_destroy, 0x524098, 0x4b1a0c)
NODE_TERMINATOR(0x486af6, parameter_e_class_info_destroy, 0x5240d0, 0x4b19ec)
NODE_TERMINATOR(0x486a50, parameter_f_class_info_destroy, 0x524240, 0x4b19cc)
NODE_TERMINATOR(0x4869aa, float_parameter_class_info_destroy, 0x524128, 0x4b19ac)
NODE_TERMINATOR(0x486904, vec3_parameter_class_info_destroy, 0x524288, 0x4b198c)
NODE_TERMINATOR(0x48685e, matrix_parameter_class_info_destroy, 0x524108, 0x4b194c)

// --- The ClassInfoC-based static at 0x5240a8: only its two unwind funclets are entries ---------------------

GUEST_FUNCTION(0x487be7, class_info_c_static_unwind_name) {
    // The name of this static lies at 0x5240b4 - 0x5240a8 = +0xc, not at +4 as in the plain rows
    // or +8 as in the node rows.
    ctx.ecx = 0x5240b4;
    call_indirect(ctx, import_target(ctx, kStringDestruct));
}
GUEST_FUNCTION(0x487bf4, class_info_c_static_unwind_base) {
    // The base part begins at the object's own address and has its own destructor, not the
    // kClassInfoDestruct used for the plain rows.
    ctx.ecx = 0x5240a8;
    call_indirect(ctx, kClassInfoCBaseDestruct);
}

}  // namespace sporewake
