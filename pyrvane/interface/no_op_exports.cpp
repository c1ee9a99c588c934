// The software build's exports that do nothing: it has no display, so its export table resolves the display
// entry numbers (67 to 82 and 86) to these.
#include "cpu/registration.h"

namespace pyrvane {

using namespace recomp;

// rend_stub_return_zero: EAX := 0, then the return instruction that is rend_stub_empty.
GUEST_FUNCTION(0x160024bc, rend_stub_return_zero) { return_cdecl(ctx, 0); }
GUEST_FUNCTION(0x160024c0, rend_stub_empty) { return_cdecl_void(ctx); }
// The return instruction that ends entry 84.
GUEST_FUNCTION(0x160024e8, rend_stub_empty_b) { return_cdecl_void(ctx); }
GUEST_FUNCTION(0x16002510, rend_const_100) { return_cdecl(ctx, 100); }

}  // namespace pyrvane
