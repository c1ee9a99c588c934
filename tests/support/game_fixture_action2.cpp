#include "support/game_fixture_action2.h"

#include <cstdio>

#include "cpu/memory.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test::action2_data {
namespace {

void text(CpuContext& ctx, uint32_t address, const std::string& s) {
    copy_to_guest(ctx, address, s.c_str(), static_cast<uint32_t>(s.size() + 1));
}

void words(CpuContext& ctx, uint32_t address, std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) {
        write32(ctx, address, v);
        address += 4;
    }
}

}  // namespace

std::string sample_name(uint32_t address) { return shared_texts::sample_name(address); }

void route_mode(CpuContext& ctx, uint32_t mode, uint32_t branch) { write32(ctx, 0x40a37c + 4 * mode, branch); }

void put_action2_data(CpuContext& ctx) {
    for (uint32_t m = 0; m <= 10; ++m) route_mode(ctx, m, kModeBranches[m < 9 ? m : 8]);
    // The stage tables: stage s takes the block of that stage in the order listed (the last block repeats).
    words(ctx, 0x40a3a8, {0x409e2a, 0x409e4a, 0x409e4a, 0x409e80, 0x409eaa, 0x409ed5});
    words(ctx, 0x40a3c0, {0x40a00e, 0x40a00e, 0x40a00e, 0x40a00e, 0x40a044, 0x40a044});
    words(ctx, 0x40a3d8, {0x40a09d, 0x40a09d, 0x40a09d, 0x40a09d, 0x40a0c0, 0x40a0e4});
    words(ctx, 0x40a3f0, {0x40a117, 0x40a117, 0x40a139, 0x40a139, 0x40a15b, 0x40a164});
    words(ctx, 0x40a408, {0x40a1a3, 0x40a1a3, 0x40a1a3, 0x40a1a3, 0x40a1f6, 0x40a246});
    words(ctx, 0x40a420, {0x40a29b, 0x40a29b, 0x40a29b, 0x40a2ee, 0x40a312, 0x40a336});
    // The engage tables: stage s takes reach set-up s; kind k (1..12) the kind block listed for it.
    words(ctx, 0x40ad70, {0x40a7a7, 0x40a7e2, 0x40a822, 0x40a861, 0x40a8a0, 0x40a8db});
    words(ctx, 0x40ad88, {0x40a95f, 0x40a99a, 0x40a9cd, 0x40a9e8, 0x40aa17, 0x40aace, 0x40aa9b, 0x40ab16, 0x40a95f,
                          0x40a95f, 0x40a95f, 0x40ab16});
    // The block slide: directions 0..3 step up, down, left and right.
    words(ctx, 0x41319c, {0x412c69, 0x412c6e, 0x412c75, 0x412c7a});
    words(ctx, 0x4131ac, {0x412f57, 0x412f61, 0x412f69, 0x412f6b});
    // The sweep's and the toggle line's direction tables: 0 down (y + 1), 1 up, 2 left, 3 right.
    words(ctx, 0x414348, {0x41412c, 0x414136, 0x41413c, 0x414142});
    words(ctx, 0x413a24, {0x4136b8, 0x4136bf, 0x4136c4, 0x4136c9});
    write_f64(ctx, 0x4b11a0, kFarFactor);
    write_f64(ctx, 0x4b11d8, kLeapFactor);

    for (uint32_t a : {0x4c130cu, 0x4c1154u, 0x4c1288u, 0x4c1294u, 0x4c12dcu, 0x4c12e8u, 0x4c1278u, 0x4c1268u,
                       0x4c1330u, 0x4c1340u, 0x4c1350u, 0x4c1368u, 0x4c12fcu,
                       0x4c13b4u, 0x4c13a8u, 0x4c1378u, 0x4c1384u, 0x4c148cu, 0x4c1430u, 0x4c1420u,
                       0x4c1508u, 0x4c14f8u, 0x4c14b4u})
        text(ctx, a, sample_name(a));
    text(ctx, kEventPageFile, kEventPageFileText);
    text(ctx, kFlightStartModel, kFlightStartModelText);
    text(ctx, shared_texts::kCopyFormat, kRestoredFormat);
    text(ctx, 0x4c12d0, kStrengthFormat);
    text(ctx, 0x4c12f4, kCountFormat);
}

}  // namespace recomp::test::action2_data
