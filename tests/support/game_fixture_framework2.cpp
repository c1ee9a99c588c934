// The framework glue's data for the executable's tests: the statics the glue reads, as the start-up builds
// them. All values are the test's own.
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"
#include "support/game_fixture_framework2.h"

namespace recomp::test {

void GameTest::put_glue_data() {
    uint32_t text = guest_alloc(ctx, 16);
    put_cstr(text, glue_data::kInterfaceNameAText);
    call_thiscall(0x11001118, glue_data::kInterfaceNameA, {text, 1});  // ToolString (const char*, 1)
}

}  // namespace recomp::test
