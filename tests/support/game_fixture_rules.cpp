/*
 * Lays down the jump tables, byte index tables and doubles that the movement and combat rules
 * read. The scans and area patterns take two steps: a byte table turns the input into an entry
 * number, and an address table turns that into a block, so the two must keep the same numbering.
 */
#include "support/game_fixture.h"
#include "support/game_fixture_rules.h"

#include "cpu/memory.h"

namespace recomp::test {

void GameTest::put_rules_data() {
    using namespace rules_data;
    put_words(kDiagonalSidesTable, {kSidesBlock01, kSidesBlock03, kSidesBlock23, kSidesBlock21});

    // The direction switches: each block returns the value at its rank (block order), the tables pick them.
    const uint32_t angle_blocks[8] = {0x46a6f0, 0x46a6f6, 0x46a6fc, 0x46a702, 0x46a708, 0x46a70e, 0x46a714, 0x46a736};
    const uint32_t angle_values[8] = {1024, 2048, 3072, 512, 1536, 2560, 3584, 0};
    const uint32_t a_values[8] = {6, 3, 4, 2, 7, 1, 5, 0}, b_values[8] = {5, 1, 7, 2, 4, 3, 6, 0};
    // Finds the block that returns a wanted value. Code 1 needs angle 3072, which has rank 2, so
    // its entry is 0x46a6fc. The A and B blocks lie 6 bytes apart and need only a first address;
    // the angle blocks are listed because the last one breaks that step. A value that is not found
    // gives address 0.
    auto block_of = [](const uint32_t (&values)[8], uint32_t value, uint32_t first, const uint32_t* blocks) {
        for (uint32_t i = 0; i < 8; ++i)
            if (values[i] == value) return blocks ? blocks[i] : first + 6 * i;
        return 0u;
    };
    for (uint32_t d = 0; d < 8; ++d) {
        put32(kAngleTable + 4 * d, block_of(angle_values, kAngleOfCode[d], 0, angle_blocks));
        put32(kSwitchATable + 4 * d, block_of(a_values, kSwitchAOfCode[d], 0x46a940, nullptr));
        put32(kSwitchBTable + 4 * d, block_of(b_values, kSwitchBOfCode[d], 0x46a9b0, nullptr));
    }
    write_f64(ctx, kZero, 0.0);
    write_f64(ctx, kSteep, kSteepValue);
    write_f64(ctx, kFlat, kFlatValue);
    write_f64(ctx, kUnit, 1.0);
    write_f64(ctx, kNegative, -1.0);
    // Bodies in block order: replace, grow, source test, refill and spawn, clear stats, nothing.
    put_words(kEntityTurnTable, {0x46f76b, 0x46f279, 0x46f58e, 0x46f78a, 0x46f3c5, 0x46f5a9});
    put_words(kSpawnOffsetTable,
              {0x46f5d9, 0x46f5f1, 0x46f609, 0x46f621, 0x46f636, 0x46f64e, 0x46f666, 0x46f67a});
    for (uint32_t i = 0; i < 48; ++i) write8(ctx, kScanIndexTable + i, static_cast<uint8_t>(scan_of_entry(i)));
    // The index bytes reach only entries 0 to 4: index 45 gives 3, and index 44 gives 4, the exit.
    for (uint32_t k = 0; k < 11; ++k) put32(kScanBlockTable + 4 * k, k < 4 ? kScanBlock[k] : kScanExitBlock);
    for (uint32_t k = 0; k < 48; ++k)
        write8(ctx, kPatternIndexTable + k, static_cast<uint8_t>(k < 13 ? k : k == kAreaDamageKind ? 0 : 13));
    for (uint32_t i = 0; i < 14; ++i) put32(kPatternBlockTable + 4 * i, kPatternBlock[i]);
    write_f64(ctx, kSlopeUpper, kSlopeLimit);
    write_f64(ctx, kSlopeLower, -kSlopeLimit);
}

}  // namespace recomp::test
