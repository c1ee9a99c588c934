// The Windows text formatting of wsprintfA and wvsprintfA over guest arguments.
#include <cstdint>
#include <string>

#include "cpu/memory.h"
#include "formatter_input.h"
#include "host/user32/wsprintf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    CpuContext& ctx = fuzz::guest();
    fuzz::lay_formatter_input(ctx, data, size);
    uint32_t n = windows_format_to_guest(ctx, fuzz::kOutput, fuzz::kFormat, fuzz::kArgs);
    FUZZ_CHECK(n < kWsprintfLimit);
    FUZZ_CHECK(read8(ctx, fuzz::kOutput + n) == 0);
    fuzz::clear_guest();
    return 0;
}
