// The texture seam fix of both engine builds: environment-map coordinates wrap at 0x4000 (a turn), so along a
// polygon's ring of corners a coordinate that jumps by more than half a turn is moved by one turn to lie next to
// the previous corner's.
#include <initializer_list>
#include <utility>

#include "engine/geometry/fixed_point.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kVertexSize = 36, kU = 0x18, kV = 0x1c;
constexpr int32_t kHalfTurn = 0x2000, kTurn = 0x4000;

}  // namespace

// ESI = the first of n corner records (ScreenVertex, 36 bytes apart), ECX = n (at least 2). The pairs (0, 1),
// (1, 2), ... (n - 2, n - 1) and last (n - 1, 0) are taken in turn, each seeing what earlier pairs left; u and v of
// a pair are compared before either changes. A second word more than half a turn below the first goes up one turn,
// one more than half a turn above it goes down one turn. Only the words +0x18 and +0x1c of the records change.
// EAX, ECX and ESI are kept.
ENGINE_FUNCTION(fix_texture_seam) {
    uint32_t first = ctx.esi, n = ctx.ecx;
    if (n >= 2) {
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t a = first + kVertexSize * i;
            uint32_t b = first + kVertexSize * (i + 1 == n ? 0 : i + 1);
            int32_t du = fixed::sub32(read_i32(ctx, b + kU), read_i32(ctx, a + kU));
            int32_t dv = fixed::sub32(read_i32(ctx, b + kV), read_i32(ctx, a + kV));
            for (auto [word, difference] : {std::pair{b + kU, du}, std::pair{b + kV, dv}}) {
                if (difference < -kHalfTurn)
                    write32(ctx, word, read32(ctx, word) + kTurn);
                else if (difference > kHalfTurn)
                    write32(ctx, word, read32(ctx, word) - kTurn);
            }
        }
    }
    return_cdecl_void(ctx);
}

}  // namespace engine
