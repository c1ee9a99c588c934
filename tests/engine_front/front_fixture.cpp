/*
 * Keeps the single log that front_double fills and FrontTest empties.
 */
#include "engine_front/front_test.h"

namespace recomp::test {

FrontLog& front_log() {
    static FrontLog log;
    return log;
}

}  // namespace recomp::test
