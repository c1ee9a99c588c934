// The seven routines behind the reserved engine entries 33 to 39, in both builds: they return at once. Two more
// empty routines stand before the texture seam fix; only entries of the primitive tables name them, and a kind
// whose handler is one of them draws nothing.
#include "cpu/registration.h"
#include "engine/engine_addresses.h"

namespace engine {

using namespace recomp;

ENGINE_FUNCTION(reserved_routine_33) { return_cdecl_void(ctx); }
ENGINE_FUNCTION(reserved_routine_34) { return_cdecl_void(ctx); }
ENGINE_FUNCTION(reserved_routine_35) { return_cdecl_void(ctx); }
ENGINE_FUNCTION(reserved_routine_36) { return_cdecl_void(ctx); }
ENGINE_FUNCTION(reserved_routine_37) { return_cdecl_void(ctx); }
ENGINE_FUNCTION(reserved_routine_38) { return_cdecl_void(ctx); }
ENGINE_FUNCTION(reserved_routine_39) { return_cdecl_void(ctx); }

ENGINE_FUNCTION(empty_primitive) { return_cdecl_void(ctx); }
ENGINE_FUNCTION(empty_primitive_2) { return_cdecl_void(ctx); }

}  // namespace engine
