// A function of the known-calls program (known_calls_test.cpp) in a folder of its own, which the counting of
// tools/whole-run-coverage counts apart from the first.
#include "cpu/registration.h"

namespace recomp::test {
namespace {

GUEST_FUNCTION(0x7E0A0200, coverage_second_folder) { return_cdecl(ctx, 10); }

}  // namespace
}  // namespace recomp::test
