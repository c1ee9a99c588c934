// The model nodes' static names, built by the C runtime's start-up initialisers from texts of the game's data
// and destroyed at exit: the second query name, the three channel names (one array) and the model query name,
// the last destroyed at most once under a guard bit.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

constexpr uint32_t kSecondQueryName = 0x5242d0, kChannelNames = 0x5242e0, kModelQueryName = 0x5242c8,
                   kModelQueryGuard = 0x5242d8;
constexpr uint32_t kSecondQueryText = 0x4f827c, kChannelTexts[] = {0x4f828c, 0x4f8298, 0x4f82a8},
                   kModelQueryText = 0x4f82b4;
constexpr uint32_t kVectorDestruct = 0x4aeb10, kStringSize = 8, kChannelCount = 3;

// An initialiser: its builder, then its registrar.
void run_pair(CpuContext& ctx, uint32_t build, uint32_t registrar, uint32_t here) {
    call(ctx, build, here);
    call(ctx, registrar, here);
    return_cdecl_void(ctx);
}
// atexit of the exit routine; its answer (0, or -1 when not registered) is the registrar's.
void register_at_exit(CpuContext& ctx, uint32_t routine, uint32_t here) {
    return_cdecl(ctx, call_cdecl_at(ctx, kAtexit, here, {routine}));
}

}  // namespace

GUEST_FUNCTION(0x4a5c60, static_names_init_a) { run_pair(ctx, 0x4a5c7a, 0x4a5c9c, here); }
GUEST_FUNCTION(0x4a5c7a, static_names_build_a) {
    make_text(ctx, kSecondQueryName, kSecondQueryText, here);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(0x4a5c9c, static_names_register_a) { register_at_exit(ctx, 0x4a5cb9, here); }
GUEST_FUNCTION(0x4a5cb9, static_names_exit_a) {
    destroy_string(ctx, kSecondQueryName, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x4a5cd4, static_names_init_b) { run_pair(ctx, 0x4a5cee, 0x4a5d36, here); }
GUEST_FUNCTION(0x4a5cee, static_names_build_b) {
    for (uint32_t i = 0; i < kChannelCount; ++i) make_text(ctx, kChannelNames + kStringSize * i, kChannelTexts[i], here);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(0x4a5d36, static_names_register_b) { register_at_exit(ctx, 0x4a5d53, here); }
// The array from its last element to its first, through the C runtime's vector destructor.
GUEST_FUNCTION(0x4a5d53, static_names_exit_b) {
    call_stdcall_at(ctx, kVectorDestruct, here,
                    {kChannelNames, kStringSize, kChannelCount, import_target(ctx, kStringDestruct)});
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x4a5d77, static_names_init_c) { run_pair(ctx, 0x4a5d91, 0x4a5db3, here); }
GUEST_FUNCTION(0x4a5d91, static_names_build_c) {
    make_text(ctx, kModelQueryName, kModelQueryText, here);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(0x4a5db3, static_names_register_c) { register_at_exit(ctx, 0x4a5dd0, here); }
// Once: bit 0 of the guard marks the name gone.
GUEST_FUNCTION(0x4a5dd0, static_names_exit_c) {
    uint8_t guard = read8(ctx, kModelQueryGuard);
    if ((guard & 1) == 0) {
        write8(ctx, kModelQueryGuard, static_cast<uint8_t>(guard | 1));
        destroy_string(ctx, kModelQueryName, here);
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake::animation
