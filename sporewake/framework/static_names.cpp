// The framework's static names, built by the C runtime's initializers from texts of the game's data and
// destroyed at exit: the folder name, the two interface names (destroyed once, under guard bits), the hierarchy's
// root marker and a table of seven names. Also small accessors and unwind stubs of the same source files.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Guest addresses, laid out without gaps: each name takes 8 bytes, so A at 0x5242b0 ends where B
// begins and B ends at the first guard. The table's 7 * 8 = 0x38 bytes run from 0x524048 up to
// 0x524080, which is the root marker, so an eighth entry would overwrite it.
constexpr uint32_t kFolderName = 0x5242a8, kInterfaceNameA = 0x5242b0, kInterfaceNameB = 0x5242b8,
                   kRootMarker = 0x524080, kNameTable = 0x524048;
// Only bit 0 of the byte at each address is tested and set here.
constexpr uint32_t kGuardA = 0x5242c0, kGuardB = 0x5242c4;
constexpr uint32_t kFolderNameText = 0x4f7864, kInterfaceNameAText = 0x4f78c8, kInterfaceNameBText = 0x4f78dc,
                   kRootMarkerText = 0x4f68f4;
// Must hold at least kNameTableBuilt texts, since the construct loop indexes it by that count.
constexpr uint32_t kNameTableTexts[] = {0x4f68fc, 0x4f6904, 0x4f690c, 0x4f6918, 0x4f6924};
// The difference, 7 - 5 = 2, is the number of entries handed to the vector constructor; the
// destructor takes the full 7.
constexpr uint32_t kNameTableEntries = 7, kNameTableBuilt = 5;
// The C runtime's vector constructor and destructor iterators (stdcall).
constexpr uint32_t kVectorConstruct = 0x4aea70, kVectorDestruct = 0x4aeb10;
// Used only by the unwind stubs at the end.
constexpr uint32_t kClassInfoCPartInit = 0x4a2f50, kClassInfoCBaseDestruct = 0x487ce0;

void construct_name(CpuContext& ctx, uint32_t name, uint32_t text, uint32_t here) {
    make_text(ctx, name, text, here);
    return_cdecl_void(ctx);
}
// The routine is a guest address, so a guest function must be registered under it. atexit runs its
// routines in reverse order of registration, so names registered later are destroyed earlier.
void register_at_exit(CpuContext& ctx, uint32_t routine, uint32_t here) {
    call_cdecl_at(ctx, kAtexit, here, {routine});
    return_cdecl_void(ctx);
}
// Keeps no record of having run; it relies on being registered with atexit once per name.
void destroy_name(CpuContext& ctx, uint32_t name, uint32_t here) {
    destroy_string(ctx, name, here);
    return_cdecl_void(ctx);
}
// Destroys the name once: the guard's bit 0 marks it gone.
void destroy_guarded(CpuContext& ctx, uint32_t guard, uint32_t name, uint32_t here) {
    uint8_t flags = read8(ctx, guard);
    if ((flags & 1) == 0) {
        // Marked before the destructor runs, so a repeated or nested call finds the bit set and
        // skips the name. The other bits survive: 0 becomes 1, 4 becomes 5.
        write8(ctx, guard, static_cast<uint8_t>(flags | 1));
        destroy_string(ctx, name, here);
    }
    return_cdecl_void(ctx);
}
// Callers pass the construct routine first and the register routine second, so the exit routine is
// registered only once the name it destroys exists.
void run_pair(CpuContext& ctx, uint32_t first, uint32_t second, uint32_t here) {
    call(ctx, first, here);
    call(ctx, second, here);
    return_cdecl_void(ctx);
}

}  // namespace

// --- The folder name ----------------------------------------------------------------------------------------------
GUEST_FUNCTION(0x495890, objfw_folder_name_init) { run_pair(ctx, 0x4958aa, 0x4958cc, here); }
GUEST_FUNCTION(0x4958aa, objfw_folder_name_construct) { construct_name(ctx, kFolderName, kFolderNameText, here); }
GUEST_FUNCTION(0x4958cc, objfw_folder_name_register) { register_at_exit(ctx, 0x4958e9, here); }
// The address registered by the routine above; the two must stay equal.
GUEST_FUNCTION(0x4958e9, objfw_folder_name_destroy) { destroy_name(ctx, kFolderName, here); }

// --- The interface names --------------------------------------------------------------------------------------------
GUEST_FUNCTION(0x496160, objfw_interface_name_a_init) { run_pair(ctx, 0x49617a, 0x49619c, here); }
GUEST_FUNCTION(0x49617a, objfw_interface_name_a_construct) {
    construct_name(ctx, kInterfaceNameA, kInterfaceNameAText, here);
}
GUEST_FUNCTION(0x49619c, objfw_interface_name_a_register) { register_at_exit(ctx, 0x4961b9, here); }
GUEST_FUNCTION(0x4961b9, objfw_interface_name_a_destroy) { destroy_guarded(ctx, kGuardA, kInterfaceNameA, here); }
// Hands out the address of the static itself, not a copy: the caller must not destroy it, and it
// holds a built name only between the init and the exit routine.
GUEST_FUNCTION(0x4961f1, objfw_interface_name_a_get) { return_stdcall(ctx, 0, kInterfaceNameA); }

GUEST_FUNCTION(0x49620c, objfw_interface_name_b_init) { run_pair(ctx, 0x496226, 0x496248, here); }
GUEST_FUNCTION(0x496226, objfw_interface_name_b_construct) {
    construct_name(ctx, kInterfaceNameB, kInterfaceNameBText, here);
}
GUEST_FUNCTION(0x496248, objfw_interface_name_b_register) { register_at_exit(ctx, 0x496265, here); }
// B has its own guard, so destroying A leaves B's state untouched.
GUEST_FUNCTION(0x496265, objfw_interface_name_b_destroy) { destroy_guarded(ctx, kGuardB, kInterfaceNameB, here); }
GUEST_FUNCTION(0x49629d, objfw_interface_name_b_get) { return_stdcall(ctx, 0, kInterfaceNameB); }

// --- The hierarchy's root marker --------------------------------------------------------------------------------------
GUEST_FUNCTION(0x483280, hierarchy_root_marker_init) { run_pair(ctx, 0x48329a, 0x4832bc, here); }
GUEST_FUNCTION(0x48329a, hierarchy_root_marker_construct) {
    construct_name(ctx, kRootMarker, kRootMarkerText, here);
}
GUEST_FUNCTION(0x4832bc, hierarchy_root_marker_register) { register_at_exit(ctx, 0x4832d9, here); }
GUEST_FUNCTION(0x4832d9, hierarchy_root_marker_destroy) { destroy_name(ctx, kRootMarker, here); }

// --- The name table ----------------------------------------------------------------------------------------------------
GUEST_FUNCTION(0x4832f4, objfw_name_table_init) { run_pair(ctx, 0x48330e, 0x4833bd, here); }

// Entries 0 to 4 from their texts; entries 5 and 6 empty strings through the vector constructor.
GUEST_FUNCTION(0x48330e, objfw_name_table_construct) {
    // Entries are 8 bytes apart: entry 4 lies at 0x524048 + 32 = 0x524068.
    for (uint32_t i = 0; i < kNameTableBuilt; ++i) make_text(ctx, kNameTable + 8 * i, kNameTableTexts[i], here);
    // 0x524048 + 40 = 0x524070, the address of entry 5.
    uint32_t rest = kNameTable + 8 * kNameTableBuilt;
    // Clears the 16 bytes of entries 5 and 6, ending just short of the root marker. It has to come
    // before the constructor call, or it would wipe the strings just built.
    for (uint32_t i = 0; i < 16; i += 4) write32(ctx, rest + i, 0);
    // The arguments are first element, element size, count, constructor and destructor. The
    // iterator needs the destructor to undo elements already built if a later constructor throws.
    call_stdcall_at(ctx, kVectorConstruct, here,
                    {rest, 8, kNameTableEntries - kNameTableBuilt, import_target(ctx, kStringConstructEmpty),
                     import_target(ctx, kStringDestruct)});
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(0x4833bd, objfw_name_table_register) { register_at_exit(ctx, 0x4833da, here); }
GUEST_FUNCTION(0x4833da, objfw_name_table_destroy) {
    // Covers all seven entries, however they were built, because each one holds a constructed
    // string by then. A count of kNameTableBuilt would leave entries 5 and 6 undestroyed.
    call_stdcall_at(ctx, kVectorDestruct, here, {kNameTable, 8, kNameTableEntries, import_target(ctx, kStringDestruct)});
    return_cdecl_void(ctx);
}

// --- Accessors ---------------------------------------------------------------------------------------------------------
GUEST_FUNCTION(0x496338, objfw_call_slot1_b) {
    // The object comes in ecx and the arguments on the stack. All three are read before the
    // virtual call, which may change the registers.
    uint32_t self = ctx.ecx, a = arg(ctx, 0), b = arg(ctx, 1);
    // The call is evaluated first, and its result becomes this function's own; the 2 matches the
    // two stack arguments that a stdcall function removes.
    return_stdcall(ctx, 2, call_virtual(ctx, self, 1, here, {a, b}));
}
// Returns the value stored at offset 4, whereas the name accessor below returns an address.
GUEST_FUNCTION(0x496544, class_info_c_word_a) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 4)); }
GUEST_FUNCTION(0x496560, class_info_c_word_b) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 8)); }
// The name is embedded in the object at offset 0xc, so the result points into the object and lives
// only as long as it does. The unwind stub that destroys this string uses the same offset.
GUEST_FUNCTION(0x49657c, class_info_c_name) { return_stdcall(ctx, 0, ctx.ecx + 0xc); }

// --- Unwind stubs of functions that have no entry of their own -----------------------------------------------------------
FRAMEWORK_UNWIND_LOCAL_SLOT(0x495c76, objfw_unwind_name_18, 0x18, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x496314, objfw_unwind_class_info_c_part, 0x10, 0, kClassInfoCPartInit)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496424, objfw_unwind_name_40, 0x40, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4964af, objfw_unwind_name_28, 0x28, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496501, objfw_unwind_name_1c, 0x1c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49650b, objfw_unwind_name_14, 0x14, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x496515, objfw_unwind_class_info_c_name, 0x50, 0xc, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x496522, objfw_unwind_class_info_c_base, 0x50, 0, kClassInfoCBaseDestruct)

}  // namespace sporewake
