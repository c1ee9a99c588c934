// The entity object name builders: from an entity record's type, Def67 index and side they pick the name under
// which the entity's framework object was loaded and copy it into the caller's buffer. The choice runs through
// the builders' own switch tables (a byte table of case numbers and a table of case addresses per switch), read
// from the executable at every call; the blocks a table can land on are listed below by their guest address.
//
// The copy does not know the size of the caller's buffer: the game's buffers hold its longest name.
#include <cstdint>
#include <span>

#include "cpu/registration.h"
#include "cpu/x87.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kRandomInt = 0x4638e0;
// The entity record's bytes the builders read.
constexpr uint32_t kDef67Index = 0x3f, kSide = 0x45, kType = 0x4c;
constexpr uint8_t kNoName = 0xfc, kTypeAlias = 23;
constexpr uint32_t kLastType = 68, kLastDef67 = 47, kLastSide = 3;

// The two copy tails: A leaves edx as it was, B leaves the copied length in it.
enum class Tail : uint8_t { a, b };
// A block that takes one name and goes to a tail.
struct NameBlock {
    uint32_t block, text;
    Tail tail;
};
// A block that switches on the Def67 index (and its dispatching half); an index above 47 fails, or goes on at
// `fallback` where there is one.
struct Def67Switch {
    uint32_t block, dispatch, case_numbers, case_blocks, fallback;
};
// A block that switches on the side through a 4-entry table of case addresses; a side above 3 fails.
struct SideSwitch {
    uint32_t block, dispatch, case_blocks;
};
// A block that draws random_int (0, 10) and goes on at `low` when the draw is at most the f64 at `limit` (or
// unordered), else at `high`.
struct RandomBlock {
    uint32_t block, limit, low, high;
};

struct Builder {
    uint32_t case_numbers, case_blocks;  // the switch on the type
    uint32_t default_block;              // types above 68
    uint32_t failure[2];
    std::span<const Def67Switch> def67;
    std::span<const SideSwitch> sides;
    std::span<const NameBlock> names;
    std::span<const RandomBlock> random;
};

// --- glue_build_name_a ---------------------------------------------------------------------------------------
constexpr Def67Switch kDef67A[] = {{0x42da82, 0x42da90, 0x42dd2c, 0x42dcc8, 0}, {0x42dab3, 0x42dac1, 0x42ddc0, 0x42dd5c, 0}};
constexpr NameBlock kNamesA[] = {
    {0x42dbef, 0x4c2980, Tail::a}, {0x42da9f, 0x4c2980, Tail::b}, {0x42db0c, 0x4c2980, Tail::b},
    {0x42daa9, 0x4c2974, Tail::b}, {0x42dad0, 0x4c2968, Tail::b}, {0x42dada, 0x4c295c, Tail::a},
    {0x42dae4, 0x4c2950, Tail::a}, {0x42daee, 0x4c2944, Tail::a}, {0x42daf8, 0x4c2938, Tail::b},
    {0x42db02, 0x4c292c, Tail::a}, {0x42db16, 0x4c2920, Tail::b}, {0x42db20, 0x4c2914, Tail::a},
    {0x42db2a, 0x4c2908, Tail::b}, {0x42db34, 0x4c2920, Tail::a}, {0x42db3e, 0x4c28fc, Tail::b},
    {0x42db48, 0x4c2950, Tail::b}, {0x42db4f, 0x4c28f0, Tail::a}, {0x42db59, 0x4c28e4, Tail::b},
    {0x42db60, 0x4c28d8, Tail::a}, {0x42db6a, 0x4c28cc, Tail::b}, {0x42db71, 0x4c28c0, Tail::a},
    {0x42db78, 0x4c28b4, Tail::b}, {0x42db7f, 0x4c28a8, Tail::a}, {0x42db86, 0x4c289c, Tail::b},
    {0x42db8d, 0x4c2890, Tail::a}, {0x42db94, 0x4c2884, Tail::b}, {0x42db9b, 0x4c2878, Tail::a},
    {0x42dba7, 0x4c286c, Tail::b}, {0x42dbae, 0x4c2860, Tail::a}, {0x42dbb5, 0x4c2854, Tail::b},
    {0x42dbbc, 0x4c2848, Tail::a}, {0x42dbc3, 0x4c283c, Tail::b},
};
constexpr Builder kBuilderA{0x42dc80, 0x42dc1c, 0x42dbef, {0x42da4c, 0x42dba2}, kDef67A, {}, kNamesA, {}};

// --- glue_build_name_c ---------------------------------------------------------------------------------------
constexpr Def67Switch kDef67C[] = {{0x42de32, 0x42de40, 0x42e150, 0x42e0ec, 0}, {0x42de77, 0x42de85, 0x42e1e4, 0x42e180, 0}};
constexpr RandomBlock kRandomC[] = {{0x42df77, 0x4b1380, 0x42dfbc, 0x42df90}};
constexpr NameBlock kNamesC[] = {
    {0x42e010, 0x4c0a8c, Tail::b}, {0x42de4f, 0x4c0a68, Tail::a}, {0x42de59, 0x4c0a08, Tail::a},
    {0x42de63, 0x4c09e0, Tail::a}, {0x42ded0, 0x4c09e0, Tail::a}, {0x42de6d, 0x4c09bc, Tail::b},
    {0x42de94, 0x4c080c, Tail::a}, {0x42de9e, 0x4c0a4c, Tail::a}, {0x42dea8, 0x4c0a38, Tail::b},
    {0x42deb2, 0x4c0a1c, Tail::b}, {0x42debc, 0x4c0750, Tail::a}, {0x42dec6, 0x4c09f4, Tail::b},
    {0x42deda, 0x4c075c, Tail::b}, {0x42dee4, 0x4c09f4, Tail::a}, {0x42deee, 0x4c07f0, Tail::b},
    {0x42def8, 0x4c0820, Tail::b}, {0x42df02, 0x4c0a8c, Tail::a}, {0x42df0c, 0x4c080c, Tail::b},
    {0x42df16, 0x4c07f0, Tail::a}, {0x42df20, 0x4c073c, Tail::b}, {0x42df2a, 0x4c0728, Tail::a},
    {0x42df34, 0x4c0714, Tail::b}, {0x42df3e, 0x4c0700, Tail::a}, {0x42df48, 0x4c06ec, Tail::b},
    {0x42df52, 0x4c06d0, Tail::a}, {0x42df5c, 0x4c06bc, Tail::b}, {0x42df66, 0x4c06a8, Tail::a},
    {0x42df6d, 0x4c0694, Tail::b}, {0x42df90, 0x4c0678, Tail::a}, {0x42dfbc, 0x4c066c, Tail::b},
    {0x42dfc8, 0x4c0640, Tail::a}, {0x42dfcf, 0x4c062c, Tail::b}, {0x42dfd6, 0x4c0618, Tail::a},
    {0x42dfdd, 0x4c0604, Tail::b}, {0x42dfe4, 0x4c05f0, Tail::a},
};
constexpr Builder kBuilderC{0x42e0a4, 0x42e03c, 0x42e010, {0x42ddfc, 0x42dfc3}, kDef67C, {}, kNamesC, kRandomC};

// --- glue_build_name_b ---------------------------------------------------------------------------------------
// Past the first Def67 switch lies the second, and past that the name of 0x42e3be.
constexpr Def67Switch kDef67B[] = {{0x42e262, 0x42e270, 0x42e5a4, 0x42e534, 0x42e30b},
                                   {0x42e30b, 0x42e319, 0x42e644, 0x42e5d4, 0x42e3be}};
constexpr NameBlock kNamesB[] = {
    {0x42e45b, 0x4c2b0c, Tail::b}, {0x42e27f, 0x4c2b0c, Tail::a}, {0x42e3a0, 0x4c2b0c, Tail::a},
    {0x42e289, 0x4c2b00, Tail::b}, {0x42e293, 0x4c2af4, Tail::a}, {0x42e29d, 0x4c2af4, Tail::a},
    {0x42e2a7, 0x4c2ae8, Tail::b}, {0x42e2b1, 0x4c2adc, Tail::a}, {0x42e2bb, 0x4c2ad0, Tail::b},
    {0x42e2c5, 0x4c2ac4, Tail::a}, {0x42e2e3, 0x4c2ac4, Tail::a}, {0x42e2cf, 0x4c2ab8, Tail::b},
    {0x42e2d9, 0x4c2aac, Tail::b}, {0x42e2ed, 0x4c2aa0, Tail::a}, {0x42e2f7, 0x4c2a94, Tail::a},
    {0x42e301, 0x4c2a94, Tail::a}, {0x42e328, 0x4c2a88, Tail::b}, {0x42e332, 0x4c2a7c, Tail::a},
    {0x42e33c, 0x4c2af4, Tail::b}, {0x42e346, 0x4c2ae8, Tail::a}, {0x42e350, 0x4c2adc, Tail::b},
    {0x42e35a, 0x4c2a70, Tail::a}, {0x42e364, 0x4c2ac4, Tail::b}, {0x42e36e, 0x4c2ab8, Tail::a},
    {0x42e378, 0x4c2a64, Tail::b}, {0x42e382, 0x4c2aac, Tail::a}, {0x42e38c, 0x4c2a58, Tail::b},
    {0x42e396, 0x4c2a64, Tail::a}, {0x42e3aa, 0x4c2a4c, Tail::a}, {0x42e3b4, 0x4c2a94, Tail::b},
    {0x42e3be, 0x4c2a40, Tail::a}, {0x42e3c5, 0x4c2a34, Tail::a}, {0x42e3cc, 0x4c2a28, Tail::b},
    {0x42e3d6, 0x4c2a1c, Tail::a}, {0x42e3dd, 0x4c2a10, Tail::b}, {0x42e3e4, 0x4c2a04, Tail::a},
    {0x42e3eb, 0x4c29f8, Tail::b}, {0x42e3f2, 0x4c29ec, Tail::a}, {0x42e3f9, 0x4c29e0, Tail::b},
    {0x42e400, 0x4c29d4, Tail::a}, {0x42e407, 0x4c29c8, Tail::b}, {0x42e40e, 0x4c29bc, Tail::a},
    {0x42e415, 0x4c29b0, Tail::b}, {0x42e41c, 0x4c29a4, Tail::a}, {0x42e428, 0x4c2998, Tail::b},
    {0x42e42f, 0x4c298c, Tail::a},
};
constexpr Builder kBuilderB{0x42e4ec, 0x42e488, 0x42e45b, {0x42e22c, 0x42e423}, kDef67B, {}, kNamesB, {}};

// --- glue_build_side_name ------------------------------------------------------------------------------------
constexpr Def67Switch kDef67Side[] = {{0x42d0be, 0x42d0cc, 0x42d840, 0x42d7d0, 0},
                                      {0x42d55e, 0x42d56c, 0x42da10, 0x42d9a0, 0}};
constexpr SideSwitch kSidesSide[] = {
    {0x42d0db, 0x42d0ed, 0x42d870}, {0x42d112, 0x42d124, 0x42d880}, {0x42d12b, 0x42d13d, 0x42d890},
    {0x42d144, 0x42d156, 0x42d8a0}, {0x42d185, 0x42d197, 0x42d8b0}, {0x42d1c6, 0x42d1d8, 0x42d8c0},
    {0x42d207, 0x42d219, 0x42d8d0}, {0x42d248, 0x42d25a, 0x42d8e0}, {0x42d289, 0x42d29b, 0x42d8f0},
    {0x42d2ca, 0x42d2dc, 0x42d900}, {0x42d30b, 0x42d31d, 0x42d910}, {0x42d34c, 0x42d35e, 0x42d920},
    {0x42d38d, 0x42d39f, 0x42d930}, {0x42d3ce, 0x42d3e0, 0x42d940}, {0x42d40f, 0x42d421, 0x42d950},
    {0x42d450, 0x42d462, 0x42d960}, {0x42d469, 0x42d47b, 0x42d970}, {0x42d4aa, 0x42d4bc, 0x42d980},
    {0x42d4eb, 0x42d4fd, 0x42d990},
};
constexpr NameBlock kNamesSide[] = {
    {0x42d6ec, 0x4c0ab4, Tail::b}, {0x42d0f4, 0x4c09ac, Tail::a}, {0x42d0fe, 0x4c092c, Tail::b},
    {0x42d108, 0x4c08ac, Tail::a}, {0x42d15d, 0x4c0a74, Tail::b}, {0x42d167, 0x4c0994, Tail::a},
    {0x42d171, 0x4c0914, Tail::b}, {0x42d17b, 0x4c0894, Tail::a}, {0x42d19e, 0x4c0a60, Tail::b},
    {0x42d1a8, 0x4c098c, Tail::a}, {0x42d1b2, 0x4c090c, Tail::b}, {0x42d1bc, 0x4c088c, Tail::a},
    {0x42d1df, 0x4c0a58, Tail::b}, {0x42d1e9, 0x4c0984, Tail::a}, {0x42d1f3, 0x4c0904, Tail::b},
    {0x42d1fd, 0x4c0884, Tail::a}, {0x42d220, 0x4c0a44, Tail::b}, {0x42d22a, 0x4c097c, Tail::a},
    {0x42d234, 0x4c08fc, Tail::b}, {0x42d23e, 0x4c087c, Tail::a}, {0x42d261, 0x4c0a30, Tail::b},
    {0x42d26b, 0x4c0974, Tail::a}, {0x42d275, 0x4c08f4, Tail::b}, {0x42d27f, 0x4c0874, Tail::a},
    {0x42d2a2, 0x4c0a28, Tail::b}, {0x42d2ac, 0x4c096c, Tail::a}, {0x42d2b6, 0x4c08ec, Tail::b},
    {0x42d2c0, 0x4c086c, Tail::a}, {0x42d2e3, 0x4c0a14, Tail::b}, {0x42d2ed, 0x4c0964, Tail::a},
    {0x42d2f7, 0x4c08e4, Tail::b}, {0x42d301, 0x4c0864, Tail::a}, {0x42d324, 0x4c0a00, Tail::b},
    {0x42d32e, 0x4c095c, Tail::a}, {0x42d338, 0x4c08dc, Tail::b}, {0x42d342, 0x4c085c, Tail::a},
    {0x42d365, 0x4c09ec, Tail::b}, {0x42d36f, 0x4c0954, Tail::a}, {0x42d379, 0x4c08d4, Tail::b},
    {0x42d383, 0x4c0854, Tail::a}, {0x42d3a6, 0x4c09d8, Tail::b}, {0x42d3b0, 0x4c094c, Tail::a},
    {0x42d3ba, 0x4c08cc, Tail::b}, {0x42d3c4, 0x4c084c, Tail::a}, {0x42d3e7, 0x4c09d0, Tail::b},
    {0x42d3f1, 0x4c0944, Tail::a}, {0x42d3fb, 0x4c08c4, Tail::b}, {0x42d405, 0x4c0844, Tail::a},
    {0x42d428, 0x4c09c8, Tail::b}, {0x42d432, 0x4c093c, Tail::a}, {0x42d43c, 0x4c08bc, Tail::b},
    {0x42d446, 0x4c083c, Tail::a}, {0x42d482, 0x4c0a7c, Tail::b}, {0x42d48c, 0x4c099c, Tail::a},
    {0x42d496, 0x4c091c, Tail::b}, {0x42d4a0, 0x4c089c, Tail::a}, {0x42d4c3, 0x4c0a84, Tail::b},
    {0x42d4cd, 0x4c09a4, Tail::a}, {0x42d4d7, 0x4c0924, Tail::b}, {0x42d4e1, 0x4c08a4, Tail::a},
    {0x42d504, 0x4c09b4, Tail::b}, {0x42d50e, 0x4c0934, Tail::a}, {0x42d518, 0x4c08b4, Tail::b},
    {0x42d522, 0x4c0834, Tail::a}, {0x42d52c, 0x4c082c, Tail::b}, {0x42d536, 0x4c0804, Tail::a},
    {0x42d540, 0x4c0818, Tail::b}, {0x42d54a, 0x4c07e8, Tail::a}, {0x42d554, 0x4c07fc, Tail::b},
    {0x42d57b, 0x4c07e0, Tail::b}, {0x42d585, 0x4c07d8, Tail::a}, {0x42d61b, 0x4c07d8, Tail::a},
    {0x42d58f, 0x4c07c8, Tail::a}, {0x42d599, 0x4c07c0, Tail::b}, {0x42d5a3, 0x4c07b8, Tail::a},
    {0x42d5ad, 0x4c07b0, Tail::b}, {0x42d5b7, 0x4c07a8, Tail::a}, {0x42d5c1, 0x4c07a0, Tail::b},
    {0x42d5cb, 0x4c0798, Tail::a}, {0x42d5d5, 0x4c0790, Tail::b}, {0x42d5df, 0x4c0788, Tail::a},
    {0x42d5e9, 0x4c0780, Tail::b}, {0x42d5f3, 0x4c0778, Tail::a}, {0x42d5fd, 0x4c0770, Tail::b},
    {0x42d607, 0x4c0768, Tail::a}, {0x42d611, 0x4c07d0, Tail::b}, {0x42d625, 0x4c0768, Tail::b},
    {0x42d635, 0x4c0748, Tail::a}, {0x42d63f, 0x4c0734, Tail::b}, {0x42d649, 0x4c0720, Tail::a},
    {0x42d650, 0x4c070c, Tail::b}, {0x42d65a, 0x4c06f8, Tail::a}, {0x42d661, 0x4c06e4, Tail::b},
    {0x42d66b, 0x4c06dc, Tail::a}, {0x42d672, 0x4c06c8, Tail::b}, {0x42d679, 0x4c06b4, Tail::a},
    {0x42d680, 0x4c06a0, Tail::b}, {0x42d687, 0x4c068c, Tail::a}, {0x42d68e, 0x4c0684, Tail::b},
    {0x42d695, 0x4c0660, Tail::a}, {0x42d69c, 0x4c0654, Tail::b}, {0x42d6a3, 0x4c064c, Tail::a},
    {0x42d6aa, 0x4c0638, Tail::b}, {0x42d6b1, 0x4c0624, Tail::a}, {0x42d6b8, 0x4c0610, Tail::b},
    {0x42d6bf, 0x4c05fc, Tail::a},
};
constexpr Builder kBuilderSide{0x42d788, 0x42d71c, 0x42d6ec, {0x42d082, 0x42d62f}, kDef67Side, kSidesSide,
                               kNamesSide, {}};

// --- The walk through the blocks ----------------------------------------------------------------------------

enum class Ending { name, none, elsewhere };
struct Outcome {
    Ending ending;
    uint32_t length = 0;  // the bytes copied, its 0 included
    Tail tail = Tail::a;
    uint32_t block = 0;   // where the walk left the listed blocks
};

template <typename T>
const T* block_at(std::span<const T> blocks, uint32_t block) {
    for (const T& b : blocks)
        if (b.block == block) return &b;
    return nullptr;
}
const Def67Switch* def67_at(std::span<const Def67Switch> blocks, uint32_t block) {
    for (const Def67Switch& b : blocks)
        if (b.block == block || b.dispatch == block) return &b;
    return nullptr;
}
const SideSwitch* side_at(std::span<const SideSwitch> blocks, uint32_t block) {
    for (const SideSwitch& b : blocks)
        if (b.block == block || b.dispatch == block) return &b;
    return nullptr;
}

// The copy tail: the name and its 0 as length / 4 dwords, then the remaining bytes, ascending.
uint32_t copy_name(CpuContext& ctx, uint32_t text, uint32_t out) {
    uint32_t n = 0;
    while (read8(ctx, text + n) != 0) ++n;
    ++n;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) write32(ctx, out + i, read32(ctx, text + i));
    for (; i < n; ++i) write8(ctx, out + i, read8(ctx, text + i));
    return n;
}

// A switch through a byte table of case numbers and a table of case addresses.
uint32_t case_block(const CpuContext& ctx, uint32_t case_numbers, uint32_t case_blocks, uint32_t index) {
    return read32(ctx, case_blocks + 4 * uint32_t{read8(ctx, case_numbers + index)});
}

Outcome choose(CpuContext& ctx, const Builder& b, uint8_t type, uint8_t def67, uint8_t side, uint32_t out,
               uint32_t here) {
    uint32_t block = type > kLastType ? b.default_block : case_block(ctx, b.case_numbers, b.case_blocks, type);
    for (;;) {
        if (block == b.failure[0] || block == b.failure[1]) return {Ending::none};
        if (const NameBlock* n = block_at(b.names, block)) return {Ending::name, copy_name(ctx, n->text, out), n->tail};
        if (const Def67Switch* s = def67_at(b.def67, block)) {
            if (def67 > kLastDef67) {
                if (s->fallback == 0) return {Ending::none};
                block = s->fallback;
            } else {
                block = case_block(ctx, s->case_numbers, s->case_blocks, def67);
            }
            continue;
        }
        if (const SideSwitch* s = side_at(b.sides, block)) {
            if (side > kLastSide) return {Ending::none};
            block = read32(ctx, s->case_blocks + 4 * uint32_t{side});
            continue;
        }
        if (const RandomBlock* r = block_at(b.random, block)) {
            call_cdecl_at(ctx, kRandomInt, here, {0, 10});
            double drawn = fpu_pop(ctx);
            block = drawn > read_f64(ctx, r->limit) ? r->high : r->low;
            continue;
        }
        return {Ending::elsewhere, 0, Tail::a, block};
    }
}

// int __cdecl glue_build_name_x (EntityRecord* e, char* out): ecx 0 after a copy, e after a failure.
void build_name(CpuContext& ctx, const Builder& b, uint32_t here) {
    uint32_t e = arg(ctx, 0), out = arg(ctx, 1);
    if (read8(ctx, e + kSide) == kNoName) {
        ctx.ecx = e;
        return_cdecl(ctx, 0);
        return;
    }
    uint8_t type = read8(ctx, e + kType);
    if (type == kTypeAlias) type = 0;
    write8(ctx, ctx.esp + 4, type);  // the type is kept in the low byte of e's stack slot
    Outcome o = choose(ctx, b, type, read8(ctx, e + kDef67Index), read8(ctx, e + kSide), out, here);
    if (o.ending == Ending::elsewhere) {
        ctx.ecx = e;
        call_indirect(ctx, o.block);  // a table that leads off the listed blocks: the dispatcher decides
        return;
    }
    bool copied = o.ending == Ending::name;
    ctx.ecx = copied ? 0 : e;
    if (copied && o.tail == Tail::b) ctx.edx = o.length;
    return_cdecl(ctx, copied ? 1 : 0);
}

}  // namespace

GUEST_FUNCTION(0x42da40, glue_build_name_a) { build_name(ctx, kBuilderA, here); }
GUEST_FUNCTION(0x42ddf0, glue_build_name_c) { build_name(ctx, kBuilderC, here); }
GUEST_FUNCTION(0x42e220, glue_build_name_b) { build_name(ctx, kBuilderB, here); }

// int __cdecl glue_build_side_name (EntityRecord* e, char* out): also by side. Its type lives in the low byte
// of a local pushed from ecx at entry and popped back into ecx at the end; type 23 reads as type 0 of side 1.
GUEST_FUNCTION(0x42d070, glue_build_side_name) {
    uint32_t e = arg(ctx, 0), out = arg(ctx, 1), local = ctx.ecx;
    if (read8(ctx, e + kSide) == kNoName) {
        return_cdecl(ctx, 0);
        return;
    }
    uint8_t type = read8(ctx, e + kType), side = read8(ctx, e + kSide);
    if (type == kTypeAlias) {
        type = 0;
        side = 1;
    }
    local = (local & 0xFFFFFF00u) | type;
    write8(ctx, ctx.esp + 4, side);  // the side is kept in the low byte of e's stack slot
    Outcome o = choose(ctx, kBuilderSide, type, read8(ctx, e + kDef67Index), side, out, here);
    ctx.ecx = local;
    if (o.ending == Ending::elsewhere) {
        call_indirect(ctx, o.block);
        return;
    }
    bool copied = o.ending == Ending::name;
    if (copied && o.tail == Tail::b) ctx.edx = o.length;
    return_cdecl(ctx, copied ? 1 : 0);
}

}  // namespace sporewake
