// The unit screen's mission-name lookup: a switch of the game's over the codes 51 to 129, each text case copying
// one of the exe's mission-name texts.
#include "sporewake/unit_screen/text_source.h"

#include <iterator>

#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// The switch: the case of code c is entry c - 51 of the exe's table; its entries name the cases below or the
// exit, which writes nothing.
constexpr uint32_t kFirstCode = 51, kCodes = 79, kCaseTable = 0x45c538, kExit = 0x45c52d;

// The 77 text cases in ascending address: 60 cases 10 bytes apart, four of other lengths, twelve 7 bytes apart
// and the last.
constexpr uint32_t kTenByteCases = 0x45c219, kTenByteCount = 60;
constexpr uint32_t kOddCases[] = {0x45c46e, 0x45c478, 0x45c47f, 0x45c489};
constexpr uint32_t kSevenByteCases = 0x45c490, kSevenByteCount = 12, kLastCase = 0x45c509;
constexpr uint32_t kCaseCount = 77;

// Texts: cases 1, 19 and 38 copy texts shared with other code; the other 74 take the exe's 8-byte text slots
// from the highest down.
constexpr uint32_t kSharedText1 = 0x4c4280, kSharedText19 = 0x4c0470, kSharedText38 = 0x4c4288;
constexpr uint32_t kHighestSlot = 0x4cadbc, kSlotSize = 8;
// The callers' buffers hold 260 bytes at the least (the mission page's); a text is never copied past that.
constexpr uint32_t kSmallestBuffer = 260;

// The case number (1 to 77) of a block address, or 0 when it is none of the cases.
uint32_t case_number(uint32_t block) {
    if (block >= kTenByteCases && block < kTenByteCases + 10 * kTenByteCount && (block - kTenByteCases) % 10 == 0)
        return 1 + (block - kTenByteCases) / 10;
    for (uint32_t i = 0; i < std::size(kOddCases); ++i)
        if (block == kOddCases[i]) return kTenByteCount + 1 + i;
    if (block >= kSevenByteCases && block < kSevenByteCases + 7 * kSevenByteCount &&
        (block - kSevenByteCases) % 7 == 0)
        return kTenByteCount + std::size(kOddCases) + 1 + (block - kSevenByteCases) / 7;
    if (block == kLastCase) return kCaseCount;
    return 0;
}

// Copies case n's text into `text`.
void copy_case_text(CpuContext& ctx, uint32_t n, uint32_t text) {
    switch (n) {
        case 1: copy_text_cut(ctx, text, kSharedText1, kSmallestBuffer); return;
        case 19: copy_text_cut(ctx, text, kSharedText19, kSmallestBuffer); return;
        case 38: copy_text_cut(ctx, text, kSharedText38, kSmallestBuffer); return;
        default: break;
    }
    uint32_t rank = n - 2 - (n > 19 ? 1 : 0) - (n > 38 ? 1 : 0);  // among the 74 cases of the 8-byte slots
    copy_text_cut(ctx, text, kHighestSlot - kSlotSize * rank, kSlotSize);
}

}  // namespace

void screen2_text_source(CpuContext& ctx) {
    uint32_t code = arg(ctx, 0), text = arg(ctx, 1);
    uint32_t index = code - kFirstCode;
    if (index >= kCodes) return return_cdecl(ctx, 1);
    uint32_t block = read32(ctx, kCaseTable + 4 * index);
    if (block == kExit) return return_cdecl(ctx, 1);
    uint32_t n = case_number(block);
    if (n == 0) return call_indirect(ctx, block);  // a block of other code: it ends the call
    copy_case_text(ctx, n, text);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
