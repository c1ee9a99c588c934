#include <cstring>

#include "support/game_fixture.h"
#include "support/game_fixture_shell.h"
#include "support/game_fixture_shell2.h"

namespace recomp::test {
namespace {

constexpr uint32_t kReportTexts[] = {
    // WinMain
    0x4c60d8, 0x4c2bf0, 0x4c6004, 0x4c5fec, 0x4c5fc0, 0x4c5f98, 0x4c5f84, 0x4c1ad8, 0x4c5f54, 0x4c5f38, 0x4c5f18,
    0x4c5f08, 0x4c5ee8, 0x4c5ed8, 0x4c5ecc, 0x4c5ebc, 0x4c5eac, 0x4c18d4, 0x4c18cc, 0x4bfbe8, 0x4c5e90, 0x4c5fac,
    // the window
    0x4c6128, 0x4c6118, 0x4c5a90,
    // shutdown
    0x4c1b34, 0x4c2c60, 0x4c2c50, 0x4c2c40, 0x4c2c2c, 0x4c2c20, 0x4c2c10, 0x4c2c00, 0x4c2be4, 0x4c2bd4,
    // the unit panel
    0x4cb300, 0x4cb2e8, 0x4c0b74, 0x4c446c, 0x4cb2cc, 0x4cb2b0,
    // the password screen
    0x4cb1f4, 0x4c1788, 0x4c176c};

constexpr uint32_t kSwitchTexts[10] = {0x4c60c0, 0x4c60b8, 0x4c60ac, 0x4c60a4, 0x4c6098,
                                       0x4c6090, 0x4c6088, 0x4c607c, 0x4c6070, 0x4c6064};

}  // namespace

void GameTest::put_shell2_data() {
    using namespace shell2_data;
    for (uint32_t address : kReportTexts) put_text(address, shell_data::report_text(address));

    // WinMain's texts.
    for (uint32_t i = 0; i < 10; ++i) put_text(kSwitchTexts[i], kSwitches[i]);
    for (uint32_t i = 0; i < 6; ++i) put_text(shared_texts::kLanguageTexts[i], kLanguageTexts[i]);
    put_text(0x4c5e68, kLanguageCheck);
    put_text(0x4c60c8, kDelimiter);
    put_text(shared_texts::kCopyFormat, kCopyFormat);
    put_text(0x4c6108, kMutexName);
    put_text(0x4c60cc, kProgram);
    put_text(0x4fa524, "");
    put_text(0x4c6040, "cd1");
    put_text(0x4c602c, "cd2");
    put_text(0x4c5f74, kStringTable3);
    put_text(0x4c5f68, kStringTable4);
    put_text(0x4c5f48, kEngine3dfx);
    put_text(0x4c5f2c, kEngineSoftware);
    put_text(0x4c5fe0, "start.txt");
    put_text(0x4c5ea0, "data.txt");
    put_text(0x4c44fc, kClassName);

    // Language table: six text blocks, then the check block.
    for (uint32_t code = 1; code <= 9; ++code) {
        int block = kLanguageBlocks[code - 1];
        put32(0x44a4d8 + 4 * (code - 1), 0x44a400 + 0x10 * static_cast<uint32_t>(block == 0 ? 6 : block - 1));
    }
    // Display table: one block per mode 0, 3, 7, 11, in the order of the options.
    for (uint32_t option = 0; option < 4; ++option) put32(0x44a4fc + 4 * option, 0x44a480 + 0x10 * option);

    // The window procedure's screens: blocks of screens 1 to 6, 8, then the block without a handler.
    auto screen_rank = [](int screen) -> uint32_t { return screen == 0 ? 7 : screen == 8 ? 6 : uint32_t(screen - 1); };
    for (uint32_t m = 0; m < 8; ++m) put32(0x44a8d4 + 4 * m, 0x44a520 + 0x10 * screen_rank(kWindowScreens[m]));
    // The per-frame steps: blocks of screens 1, 3, 2, 4, 5, 8, 6, then the end.
    auto step_rank = [](int screen) -> uint32_t {
        switch (screen) {
            case 1: return 0;
            case 3: return 1;
            case 2: return 2;
            case 4: return 3;
            case 5: return 4;
            case 8: return 5;
            case 6: return 6;
            default: return 7;
        }
    };
    for (uint32_t m = 0; m < 8; ++m) put32(0x44ab4c + 4 * m, 0x44ab00 + 0x8 * step_rank(kStepScreens[m]));

    // Action tables: the blocks in the order of the lists, the tail last; index bytes by next - 4.
    auto put_actions = [&](uint32_t targets, uint32_t index, uint32_t index_size, const Action* actions,
                           uint32_t count, uint32_t base) {
        for (uint32_t b = 0; b <= count; ++b) put32(targets + 4 * b, base + 0x10 * b);
        std::memset(ctx.mem + index, static_cast<int>(count), index_size);
        for (uint32_t a = 0; a < count; ++a) write8(ctx, index + actions[a].next - 4, static_cast<uint8_t>(a));
    };
    put_actions(0x44a8f4, 0x44a91c, 18, kScreen5Actions, 9, 0x44a600);
    put_actions(0x44a930, 0x44a948, 14, kScreen6Actions, 5, 0x44a700);
    put_actions(0x44a958, 0x44a970, 14, kScreen3Actions, 5, 0x44a780);

    // The password screen's entry texts.
    put_text(shared_texts::kEntryCursor, kEntryStart);
    put_text(shared_texts::kNoPassword, kEntryRestartA);
    put_text(shared_texts::kEntryCancelled, kEntryRestartB);
}

}  // namespace recomp::test
