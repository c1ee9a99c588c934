#include <cstdio>
#include <cstring>

#include "support/game_fixture.h"
#include "support/game_fixture_shell.h"

namespace recomp::test {
namespace shell_data {

std::string directory_text(int n) { return n == 7 ? std::string() : "dir" + std::to_string(n) + "\\"; }

std::string report_text(uint32_t address) {
    switch (address) {
        case 0x4ca738: return "Yes";
        case 0x4ca73c: return "No";
        case 0x4ca740: return "386";
        case 0x4ca744: return "486";
        case 0x4ca748: return "Pentium";
        case 0x4ca750: return "unknown";
        case shared_texts::kReportFormat: return shared_texts::kReportFormatText;
        default: {
            char text[16];
            std::snprintf(text, sizeof text, "@%x", address);
            return text;
        }
    }
}

}  // namespace shell_data

namespace {

constexpr uint32_t kReportTexts[] = {
    // tracked blocks
    0x4bfb5c, 0x4ca194, 0x4ca188, 0x4ca1ac,
    // mode switch
    0x4c2b98, 0x4bfcd8, 0x4c0510, 0x4c2b28, 0x4c2b18, 0x4c2b88, 0x4c2b78, 0x4c2b64, 0x4c2b54, 0x4c2b40,
    // mutex and frame limiter
    0x4cd2f4, 0x4cb37c, 0x4cd304, 0x4cd324,
    // system report and resource files
    0x4ca758, 0x4ca768, 0x4ca66c, 0x4ca678, 0x4ca5fc, 0x4ca608, 0x4c0548, 0x4c0538, 0x4bf090, 0x4c04d4, 0x4c5a3c,
    0x4c5bc0, 0x4ca738, 0x4ca73c, 0x4ca740, 0x4ca744, 0x4ca748, 0x4ca750};

constexpr uint32_t kDirectoryTexts[15] = {0x4cb280, 0x4cb28c, 0x4cb29c, 0x4cb294, 0x4cb278,
                                          0x4cb270, 0x4cb268, 0,        0x4cb260, 0x4cb2a4,
                                          0x4cb254, 0x4cb248, 0x4cb240, 0x4cb238, 0x4cb22c};

}  // namespace

void GameTest::put_shell_data() {
    for (uint32_t address : kReportTexts) put_text(address, shell_data::report_text(address));

    // Data directories and the path format.
    for (int n = 0; n < 15; ++n)
        if (kDirectoryTexts[n] != 0) put_text(kDirectoryTexts[n], shell_data::directory_text(n));
    put_text(0x4c40b0, "%s%s");
    // The copy blocks of the 15 directories, in directory order.
    for (uint32_t i = 0; i < 15; ++i) put32(0x463268 + 4 * i, 0x463170 + 0x14 * i);

    // Constants.
    write_f64(ctx, 0x4b1530, shell_data::kRandomMultiplier);
    write_f64(ctx, 0x4b1538, shell_data::kRandomModulus);
    write_f64(ctx, 0x4b1540, shell_data::kRandomScale);
    write_f64(ctx, shared_texts::kPlaneScale, shell_data::kNormalScale);

    // The request table: the nine blocks at ascending addresses in the order screens 8, 5, 6, 2, 4, 1, 3, then
    // the restore and the unserved block.
    const uint32_t screen_blocks[9] = {0x42e6a0, 0x42e6d8, 0x42e710, 0x42e750, 0x42e790,
                                       0x42e7c8, 0x42e800, 0x42e830, 0x42e83c};
    auto block_of = [&](int mode) -> uint32_t {
        switch (mode) {
            case 8: return screen_blocks[0];
            case 5: return screen_blocks[1];
            case 6: return screen_blocks[2];
            case 2: return screen_blocks[3];
            case 4: return screen_blocks[4];
            case 1: return screen_blocks[5];
            case 3: return screen_blocks[6];
            case 0: return screen_blocks[7];
            default: return screen_blocks[8];
        }
    };
    for (uint32_t i = 0; i < 14; ++i) put32(0x42e868 + 4 * i, block_of(shell_data::kModeRequestBlocks[i]));

    // Virtual keys: twelve blocks (classes 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 30, default) at ascending
    // addresses; the target table lists the default first.
    for (uint32_t entry = 0; entry < 12; ++entry) put32(0x47ef48 + 4 * entry, 0x47eed0 + 6 * ((entry + 11) % 12));
    std::memset(ctx.mem + 0x47ef78, 0, 31);
    const struct {
        uint32_t key;
        uint8_t entry;
    } key_entries[] = {{16, 1}, {17, 2}, {18, 3}, {27, 4}, {32, 5}, {33, 6}, {34, 7}, {35, 8}, {36, 9}, {37, 10},
                       {46, 11}};
    for (const auto& k : key_entries) write8(ctx, 0x47ef78 + (k.key - 16), k.entry);

    // Control codes: six blocks (classes 0, 1, 2, 4, 5, the code itself), the default listed first.
    for (uint32_t entry = 0; entry < 6; ++entry) put32(0x47f008 + 4 * entry, 0x47efc0 + 8 * ((entry + 5) % 6));
    std::memset(ctx.mem + 0x47f020, 0, 20);
    const struct {
        uint32_t code;
        uint8_t entry;
    } code_entries[] = {{8, 1}, {9, 2}, {13, 3}, {27, 4}, {10, 5}};
    for (const auto& c : code_entries) write8(ctx, 0x47f020 + (c.code - 8), c.entry);

    // DirectX probe: library and entry names, interface identifiers.
    put_text(0x4f6764, "DDRAW.DLL");
    put_text(0x4f6784, "DINPUT.DLL");
    put_text(0x4c2fd8, "DirectDrawCreate");
    put_text(0x4f6770, "DirectInputCreateA");
    for (uint32_t i = 0; i < 4; ++i) {
        put32(0x4b3bd8 + 4 * i, 0xDD200000u + i);
        put32(0x4b3bf8 + 4 * i, 0x5F300000u + i);
    }
}

}  // namespace recomp::test
