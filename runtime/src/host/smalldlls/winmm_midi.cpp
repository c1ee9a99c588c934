// winmm's MIDI output: accepted and never heard.
#include <algorithm>

#include "cpu/kit.h"
#include "host/mod/constant_services.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

// MIDIOUTCAPSA: the zeroing goes no further than the structure's own size, whatever size the caller gives.
constexpr uint32_t kMidiOutCapsSize = 52;
constexpr uint32_t MHDR_PREPARED = 2;

void midi_out_get_dev_caps(CpuContext& ctx) {
    // A caller that gives 100 has 52 bytes cleared, one that gives 20 has only 20, so its shorter
    // buffer is not overrun.
    fill_guest(ctx, arg(ctx, 1), 0, std::min(arg(ctx, 2), kMidiOutCapsSize));
    return_stdcall(ctx, 3, 0);
}

void midi_out_prepare_header(CpuContext& ctx) {
    // dwFlags lies behind four 4-byte fields of the MIDIHDR, hence offset 16. The guest's header
    // is changed in place, and the OR keeps its other flags.
    uint32_t flags = arg(ctx, 1) + 16;
    write32(ctx, flags, read32(ctx, flags) | MHDR_PREPARED);
    return_stdcall(ctx, 3, 0);
}

void midi_out_unprepare_header(CpuContext& ctx) {
    uint32_t flags = arg(ctx, 1) + 16;
    // Only the prepared bit is cleared: flags of 3 become 1.
    write32(ctx, flags, read32(ctx, flags) & ~MHDR_PREPARED);
    return_stdcall(ctx, 3, 0);
}

void midi_stream_open(CpuContext& ctx) {
    // The handle goes out through the first argument; the return value is the status, where 0
    // means no error.
    write32(ctx, arg(ctx, 0), new_handle(ctx.host_state()));
    return_stdcall(ctx, 6, 0);
}

#define WINMM(name, handler) HOST_SERVICE("winmm.dll", name, handler)

WINMM("midiOutGetDevCapsA", midi_out_get_dev_caps);
WINMM("midiOutPrepareHeader", midi_out_prepare_header);
WINMM("midiOutUnprepareHeader", midi_out_unprepare_header);
WINMM("midiStreamOpen", midi_stream_open);
// No data is read and no state is kept here: 0 reports success, and the second number is the
// argument count, which must match the real function's.
WINMM("midiStreamOut", (constant_service<0, 3>));
WINMM("midiStreamProperty", (constant_service<0, 3>));
WINMM("midiOutSetVolume", (constant_service<0, 2>));
WINMM("midiOutReset", (constant_service<0, 1>));
WINMM("midiStreamStop", (constant_service<0, 1>));
WINMM("midiStreamPause", (constant_service<0, 1>));
WINMM("midiStreamRestart", (constant_service<0, 1>));
WINMM("midiStreamClose", (constant_service<0, 1>));

}  // namespace
}  // namespace recomp
