#include "text2/text2_fixture.h"

namespace recomp::test {

std::map<uint32_t, Plan>& text2_plans() {
    static std::map<uint32_t, Plan> p;
    return p;
}
std::vector<Call>& text2_calls() {
    static std::vector<Call> c;
    return c;
}

}  // namespace recomp::test
