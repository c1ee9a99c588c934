#include "support/game_fixture.h"
#include "support/game_fixture_map.h"

#include <string>

#include "cpu/memory.h"

namespace recomp::test {

void GameTest::put_map_data() {
    using namespace map_data;
    bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");
    for (uint32_t i = 0; i < 8; ++i) put32(kDirectionTable + 4 * i, kDirectionBlocks + 4 * i);
    put_words(kLinkAKindTable, {0x42f95f, 0x42f981, 0x42f9a3, 0x42f9a3});
    put_words(kObjectModelTable,
              {0x431eb5, 0x431ec0, 0x431ecb, 0x431ed6, 0x431ee1, 0x431eec, 0x431ef7, 0x431f02, 0x431f0d, 0x431f18});
    const uint32_t bodies[69] = {
        0x43143a, 0x431464, 0x431482, 0x4314c4, 0x4314fa, 0x431524, 0x43154e, 0x431560, 0x431572, 0x4315a8,
        0x4315d2, 0x4315f0, 0x43160e, 0x43162c, 0x43164a, 0x431668, 0x431686, 0x4316a4, 0x4316c2, 0x4316e0,
        0x43170a, 0x431734, 0x431752, 0x43177c, 0x43179a, 0x4317b8, 0x4317ca, 0x4317dc, 0x4317fa, 0x431818,
        0x43182a, 0x431848, 0x431866, 0x431878, 0x43188a, 0x4318ab, 0x4318cc, 0x4318f9, 0x43191a, 0x43193b,
        0x43195c, 0x43197d, 0x43199e, 0x4319bf, 0x4319e0, 0x431a01, 0x431a22, 0x431a4f, 0x431a61, 0x431a73,
        0x431a85, 0x431aa3, 0x431ac4, 0x431ae5, 0x431b06, 0x431b27, 0x431b48, 0x431b69, 0x431b8a, 0x431b9c,
        0x431bba, 0x431bdb, 0x431bfc, 0x431c1d, 0x431c3e, 0x431c5f, 0x431c65, 0x431c6b, 0x431c74};
    for (uint32_t n = 1; n <= 79; ++n) put32(kSetTable + 4 * (n - 1), bodies[set_body_number(n) - 1]);
    put_words(kShiftStepTable, {0x46fd24, 0x46fd27, 0x46fd2a, 0x46fd2d});
    put_words(kSpreadStepTable, {0x46ffb0, 0x46ffb3, 0x46ffb6, 0x46ffb9});
    write_f64(ctx, kZoneFactor, kZoneFactorValue);
    write_f64(ctx, kPlaneScale, shared_texts::kPlaneScaleValue);

    put_text(kCellModelName, "cell");
    put_text(kBlockTag, "map");
    put_text(shared_texts::kLinkAModel, shared_texts::kLinkAModelText);
    put_text(0x4c2cfc, "fx_kind1");
    put_text(0x4c2cf0, "fx_kind2");
    put_text(kStateBName, "fx_state2");
    put_text(kStateCName, "fx_state3");
    put_text(kLinkBName1, "fx_b1");
    put_text(kLinkBName2, "fx_b2");
    for (uint32_t i = 0; i < 10; ++i) put_text(kObjectModelName[i], "obj" + std::to_string(80 + i));
    put_text(kTextPageFile, "cells");
    put_text(kEmptyString, "");
    put_text(kReportFormat, shared_texts::kReportFormatText);
    put_text(kMapSource, "map.c");
    put_text(kCellTextSource, "celltext.c");
    put_text(kRulesSource, "rules.c");
}

}  // namespace recomp::test
