// The object client's data for the executable's tests: its texts, command keywords, delimiters and scales.
// All values are the test's own.
#include "support/game_fixture.h"
#include "support/game_fixture_framework3.h"

namespace recomp::test {

void GameTest::put_client_data() {
    using namespace client_data;
    put_text(kSceneName, kSceneNameText);
    put_text(kViewNameP, kViewNamePText);
    put_text(kViewNameQ, kViewNameQText);
    put_text(kViewPrefix, kViewPrefixText);
    put_text(kNoObjectInArchive, kNoObjectInArchiveText);
    put_text(kObjectNotTaken, kObjectNotTakenText);
    put_text(kNoInstance, kNoInstanceText);
    put_text(kNoKind2Object, kNoKind2ObjectText);
    put_text(kNoKind0Object, kNoKind0ObjectText);
    put_text(kValueA, kValueAText);
    put_text(kValueB, kValueBText);
    put_text(kView, kViewText);
    put_text(kLens, kLensText);
    put_text(kMix, kMixText);
    put_text(kDelimiters, kDelimitersText);
    write_f64(ctx, kHalfScale, kHalfScaleValue);
    write_f32(ctx, kHalfLineScale, kHalfLineScaleValue);
    write_f32(ctx, kFullLineScale, kFullLineScaleValue);
}

}  // namespace recomp::test
