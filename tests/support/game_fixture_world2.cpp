/*
 * Puts the texts of the scenery reader and the model names at their guest addresses, taking shared
 * strings from the header so tests can compare against them.
 */
#include "support/game_fixture_world2.h"

#include "support/game_fixture.h"

namespace recomp::test {

void GameTest::put_world2_data() {
    using namespace world2_data;
    put_text(kDelimiters, " \t\n\r");
    put_text(kEndKeyword, kEnd);
    put_text(kRecordKeyword, kRecord);
    put_text(kBlockTag, "scenery");
    put_text(kSceneryNameFormat, "%s_%s.sce");
    put_text(kModelSuffix, kSuffix);
    put_text(kSpecialFormat, "X%d");
    put_text(kCodeFormat, "%c%d%c%s");
    put_text(kTableEModelFormat, "no model %s");
}

}  // namespace recomp::test
