// The software build's fix-up of the VISN output for the pitch: output_converter_0 writes the second pixel row of
// each pair at four row offsets held in its own code, which this rewrites when a frame comes with a new pitch.
#include "cpu/kit.h"
#include "engine/video/visn_addresses.h"

namespace pyrvane {

using namespace recomp;
namespace at = ::engine::at;

// eax = pitch in pixels -> the four offsets: one row down, then 4, 8 and 12 bytes on. Keeps eax.
GUEST_FUNCTION(at::set_row_offsets, set_row_offsets) {
    const uint32_t row_bytes = 2 * ctx.eax;
    for (uint32_t m = 0; m < 4; ++m) write32(ctx, at::converter_row_offsets[m][EngineBuild::software], row_bytes + 4 * m);
    return_cdecl_void(ctx);
}

}  // namespace pyrvane
