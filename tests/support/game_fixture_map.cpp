/*
 * Fills guest memory with the map code's jump tables, its two double constants and its names, and
 * binds the one C runtime import it uses.
 */
#include "support/game_fixture.h"
#include "support/game_fixture_map.h"

#include <string>

#include "cpu/memory.h"

namespace recomp::test {

void GameTest::put_map_data() {
    using namespace map_data;
    bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");
    // The eight targets lie 4 bytes apart: direction 7 reaches 0x43091c.
    for (uint32_t i = 0; i < 8; ++i) put32(kDirectionTable + 4 * i, kDirectionBlocks + 4 * i);
    put_words(kLinkAKindTable, {0x42f95f, 0x42f981, 0x42f9a3, 0x42f9a3});
    put_words(kObjectModelTable,
              {0x431eb5, 0x431ec0, 0x431ecb, 0x431ed6, 0x431ee1, 0x431eec, 0x431ef7, 0x431f02, 0x431f0d, 0x431f18});
    // The table has 79 entries for 69 bodies, so sets 70 to 79 repeat the last one: set 70 takes
    // index 68, 0x431c74.
    for (uint32_t n = 1; n <= 79; ++n) put32(kSetTable + 4 * (n - 1), kSetBodies[n <= 69 ? n - 1 : 68]);
    put_words(kShiftStepTable, {0x46fd24, 0x46fd27, 0x46fd2a, 0x46fd2d});
    put_words(kSpreadStepTable, {0x46ffb0, 0x46ffb3, 0x46ffb6, 0x46ffb9});
    write_f64(ctx, kZoneFactor, kZoneFactorValue);
    write_f64(ctx, kPlaneScale, shared_texts::kPlaneScaleValue);

    put_text(kCellModelName, "cell");
    put_text(kBlockTag, "map");
    put_text(shared_texts::kLinkAModel, shared_texts::kLinkAModelText);
    // This and the next text are kLinkAName's entries for kinds 1 and 2; kind 3 shares the address
    // of kind 2.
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
