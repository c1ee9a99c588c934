/*
 * Holds the process's single table of input callbacks, created empty on first use.
 */
#include "host/video/input_sink.h"

namespace recomp {

InputSink& input_sink() {
    static InputSink sink;
    return sink;
}

}  // namespace recomp
