#include "support/game_fixture.h"
#include "support/game_fixture_rules.h"

namespace recomp::test {

void GameTest::put_rules_data() {
    using namespace rules_data;
    put_words(kDiagonalSidesTable, {kSidesBlock01, kSidesBlock03, kSidesBlock23, kSidesBlock21});
}

}  // namespace recomp::test
