#include "support/game_fixture_unit_screen.h"

#include <array>

namespace recomp::test {

uint32_t unit_at::text_case_block(uint32_t n) {
    if (n <= 60) return 0x45c219 + 10 * (n - 1);
    if (n <= 64) return std::array<uint32_t, 4>{0x45c46e, 0x45c478, 0x45c47f, 0x45c489}[n - 61];
    if (n <= 76) return 0x45c490 + 7 * (n - 65);
    return 0x45c509;
}

void UnitScreenTest::put_mission_names() {
    for (uint32_t n = 1; n <= 77; ++n) put32(unit_at::text_cases + 4 * (n - 1), unit_at::text_case_block(n));
    put32(unit_at::text_cases + 4 * 77, unit_at::text_exit);
    put32(unit_at::text_cases + 4 * 78, unit_at::text_exit);
    put_text(unit_at::shared_text1, "alpha");
    put_text(unit_at::shared_text19, "bravo");
    put_text(unit_at::shared_text38, "charlie");
    for (uint32_t k = 0; k < 74; ++k) put_text(unit_at::name_slot(k), slot_text(k));
}

}  // namespace recomp::test
