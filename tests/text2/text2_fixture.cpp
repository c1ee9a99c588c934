/*
 * Keeps plans and recorded calls in function-local statics, built on first use and shared by the
 * recorders.
 */
#include "text2/text2_fixture.h"

namespace recomp::test {

std::map<uint32_t, Text2Plan>& text2_plans() {
    static std::map<uint32_t, Text2Plan> p;
    return p;
}
std::vector<Text2Call>& text2_calls() {
    static std::vector<Text2Call> c;
    return c;
}

}  // namespace recomp::test
