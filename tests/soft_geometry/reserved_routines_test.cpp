// The reserved engine entries 33 to 39 reach routines that return at once, in both builds, and so do the two empty
// routines of the primitive tables.
#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

class ReservedRoutines : public SoftGeometryTest {};

TEST_P(ReservedRoutines, EntriesThirtyThreeToThirtyNineAndTheEmptyPrimitivesDoNothing) {
    const BuildAddress entries[] = {at::rend_reserved_33, at::rend_reserved_34, at::rend_reserved_35, at::rend_reserved_36,
                                    at::rend_reserved_37, at::rend_reserved_38, at::rend_reserved_39};
    for (const BuildAddress& entry : entries) call_cdecl(entry[build()], {1, 2});
    const BuildAddress routines[] = {at::reserved_routine_33, at::reserved_routine_34, at::reserved_routine_35,
                                     at::reserved_routine_36, at::reserved_routine_37, at::reserved_routine_38,
                                     at::reserved_routine_39, at::empty_primitive, at::empty_primitive_2};
    for (const BuildAddress& routine : routines) {
        Registers out = run(routine[build()], {.eax = 2, .ebx = 3, .ecx = 4, .edx = 5, .esi = 1, .edi = 6});
        EXPECT_EQ(out.eax + out.ebx + out.ecx + out.edx + out.esi + out.edi, 21u);
    }
}

RECOMP_BOTH_BUILDS(ReservedRoutines);

}  // namespace
}  // namespace recomp::test
