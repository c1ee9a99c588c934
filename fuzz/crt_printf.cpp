// The C runtime's printf formatting over guest arguments.
#include <cstdint>
#include <string>

#include "formatter_input.h"
#include "msvcrt/stdio/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    CpuContext& ctx = fuzz::guest();
    size_t format = fuzz::lay_formatter_input(ctx, data, size);
    std::string out = crt::format_guest(ctx, fuzz::kFormat, fuzz::kArgs);
    // No directive makes more than 1 MiB of padding and digits, or a string longer than the guest's texts.
    FUZZ_CHECK(out.size() <= format * (0x100000 + fuzz::kWindowEnd));
    fuzz::clear_guest();
    return 0;
}
