// The object data files loaded into the global object list at start: the guest address of each file's name,
// the routine that loads it (the two differ in the directory part and the name format) and the source line that
// a failure of the file reports, in the order of loading.
#pragma once

#include <array>
#include <cstdint>

namespace sporewake {

// Supplies the fixed work list that check_data_files walks from front to back at start-up. For an
// entry it passes the name to the per-file routine chosen by the kind, which builds the path,
// reads the file and hands its objects to the global object list. When that routine returns 0, the
// entry's line goes into a second report after the routine's own, and the walk carries on. Kind b
// selects check_data_file_b and a selects check_data_file; entity_animation_start also calls the b
// routine with names built at run time, so objects can reach the global list without an entry
// here.
enum class DataFileKind : uint8_t { a, b };

// Entries are filled by position, and name and line are both uint32_t, so swapping the two numbers
// would still compile.
struct DataFileEntry {
    // An address in guest memory, not a host pointer; it is passed on unchanged as the guest
    // routine's argument. The text is only the name part: the routine formats it with its
    // directory, and the finished path may have at most 259 characters, since 260 or more fails
    // like an empty file.
    uint32_t name;
    // Also picks the expression text of the caller's report: 0x4c02ec for b, 0x4c0a98 for a.
    DataFileKind kind;
    // Used only when the file fails, and separate from the routine's own line, which is 5636 for a
    // and 5686 for b.
    uint32_t line;
};

inline constexpr std::array<DataFileEntry, 134> kDataFiles = {{
    {0x4c0ab4, DataFileKind::a, 5152}, {0x4c0a8c, DataFileKind::b, 5153}, {0x4c0a84, DataFileKind::a, 5157},
    {0x4c0a7c, DataFileKind::a, 5161}, {0x4c0a74, DataFileKind::a, 5165}, {0x4c0a68, DataFileKind::b, 5166},
    {0x4c0a60, DataFileKind::a, 5170}, {0x4c0a58, DataFileKind::a, 5174}, {0x4c0a4c, DataFileKind::b, 5175},
    {0x4c0a44, DataFileKind::a, 5179}, {0x4c0a38, DataFileKind::b, 5180}, {0x4c0a30, DataFileKind::a, 5184},
    {0x4c0a28, DataFileKind::a, 5188}, {0x4c0a1c, DataFileKind::b, 5189}, {0x4c0a14, DataFileKind::a, 5193},
    {0x4c0a08, DataFileKind::b, 5194}, {0x4c0a00, DataFileKind::a, 5198}, {0x4c09f4, DataFileKind::b, 5199},
    {0x4c09ec, DataFileKind::a, 5203}, {0x4c09e0, DataFileKind::b, 5204}, {0x4c09d8, DataFileKind::a, 5208},
    {0x4c09d0, DataFileKind::a, 5212}, {0x4c09c8, DataFileKind::a, 5216}, {0x4c09bc, DataFileKind::b, 5217},
    {0x4c09b4, DataFileKind::a, 5221}, {0x4c09ac, DataFileKind::a, 5229}, {0x4c09a4, DataFileKind::a, 5233},
    {0x4c099c, DataFileKind::a, 5237}, {0x4c0994, DataFileKind::a, 5241}, {0x4c098c, DataFileKind::a, 5245},
    {0x4c0984, DataFileKind::a, 5249}, {0x4c097c, DataFileKind::a, 5253}, {0x4c0974, DataFileKind::a, 5257},
    {0x4c096c, DataFileKind::a, 5261}, {0x4c0964, DataFileKind::a, 5265}, {0x4c095c, DataFileKind::a, 5269},
    {0x4c0954, DataFileKind::a, 5273}, {0x4c094c, DataFileKind::a, 5277}, {0x4c0944, DataFileKind::a, 5281},
    {0x4c093c, DataFileKind::a, 5285}, {0x4c0934, DataFileKind::a, 5289}, {0x4c092c, DataFileKind::a, 5297},
    {0x4c0924, DataFileKind::a, 5301}, {0x4c091c, DataFileKind::a, 5305}, {0x4c0914, DataFileKind::a, 5309},
    {0x4c090c, DataFileKind::a, 5313}, {0x4c0904, DataFileKind::a, 5317}, {0x4c08fc, DataFileKind::a, 5321},
    {0x4c08f4, DataFileKind::a, 5325}, {0x4c08ec, DataFileKind::a, 5329}, {0x4c08e4, DataFileKind::a, 5333},
    {0x4c08dc, DataFileKind::a, 5337}, {0x4c08d4, DataFileKind::a, 5341}, {0x4c08cc, DataFileKind::a, 5345},
    {0x4c08c4, DataFileKind::a, 5349}, {0x4c08bc, DataFileKind::a, 5353}, {0x4c08b4, DataFileKind::a, 5357},
    {0x4c08ac, DataFileKind::a, 5365}, {0x4c08a4, DataFileKind::a, 5369}, {0x4c089c, DataFileKind::a, 5373},
    {0x4c0894, DataFileKind::a, 5377}, {0x4c088c, DataFileKind::a, 5381}, {0x4c0884, DataFileKind::a, 5385},
    {0x4c087c, DataFileKind::a, 5389}, {0x4c0874, DataFileKind::a, 5393}, {0x4c086c, DataFileKind::a, 5397},
    {0x4c0864, DataFileKind::a, 5401}, {0x4c085c, DataFileKind::a, 5405}, {0x4c0854, DataFileKind::a, 5409},
    {0x4c084c, DataFileKind::a, 5413}, {0x4c0844, DataFileKind::a, 5417}, {0x4c083c, DataFileKind::a, 5421},
    {0x4c0834, DataFileKind::a, 5425}, {0x4c082c, DataFileKind::a, 5433}, {0x4c0820, DataFileKind::b, 5434},
    {0x4c0818, DataFileKind::a, 5438}, {0x4c080c, DataFileKind::b, 5439}, {0x4c0804, DataFileKind::a, 5443},
    {0x4c07fc, DataFileKind::a, 5448}, {0x4c07f0, DataFileKind::b, 5449}, {0x4c07e8, DataFileKind::a, 5453},
    {0x4c07e0, DataFileKind::a, 5459}, {0x4c07d8, DataFileKind::a, 5460}, {0x4c07d0, DataFileKind::a, 5461},
    {0x4c07c8, DataFileKind::a, 5462}, {0x4c07c0, DataFileKind::a, 5463}, {0x4c07b8, DataFileKind::a, 5464},
    {0x4c07b0, DataFileKind::a, 5465}, {0x4c07a8, DataFileKind::a, 5466}, {0x4c07a0, DataFileKind::a, 5467},
    {0x4c0798, DataFileKind::a, 5468}, {0x4c0790, DataFileKind::a, 5469}, {0x4c0788, DataFileKind::a, 5470},
    {0x4c0780, DataFileKind::a, 5471}, {0x4c0778, DataFileKind::a, 5472}, {0x4c0770, DataFileKind::a, 5473},
    {0x4c0768, DataFileKind::a, 5474}, {0x4c075c, DataFileKind::b, 5476}, {0x4c0750, DataFileKind::b, 5477},
    {0x4c0748, DataFileKind::a, 5504}, {0x4c073c, DataFileKind::b, 5505}, {0x4c0734, DataFileKind::a, 5509},
    {0x4c0728, DataFileKind::b, 5510}, {0x4c0720, DataFileKind::a, 5514}, {0x4c0714, DataFileKind::b, 5515},
    {0x4c070c, DataFileKind::a, 5519}, {0x4c0700, DataFileKind::b, 5520}, {0x4c06f8, DataFileKind::a, 5524},
    {0x4c06ec, DataFileKind::b, 5525}, {0x4c06e4, DataFileKind::a, 5529}, {0x4c06dc, DataFileKind::a, 5534},
    {0x4c06d0, DataFileKind::b, 5535}, {0x4c06c8, DataFileKind::a, 5539}, {0x4c06bc, DataFileKind::b, 5540},
    {0x4c06b4, DataFileKind::a, 5544}, {0x4c06a8, DataFileKind::b, 5545}, {0x4c06a0, DataFileKind::a, 5549},
    {0x4c0694, DataFileKind::b, 5550}, {0x4c068c, DataFileKind::a, 5554}, {0x4c0684, DataFileKind::a, 5559},
    {0x4c0678, DataFileKind::b, 5560}, {0x4c066c, DataFileKind::b, 5561}, {0x4c0660, DataFileKind::a, 5563},
    {0x4c0654, DataFileKind::a, 5564}, {0x4c064c, DataFileKind::a, 5568}, {0x4c0640, DataFileKind::b, 5569},
    {0x4c0638, DataFileKind::a, 5573}, {0x4c062c, DataFileKind::b, 5574}, {0x4c0624, DataFileKind::a, 5578},
    {0x4c0618, DataFileKind::b, 5579}, {0x4c0610, DataFileKind::a, 5583}, {0x4c0604, DataFileKind::b, 5584},
    {0x4c05fc, DataFileKind::a, 5588}, {0x4c05f0, DataFileKind::b, 5589}
}};

}  // namespace sporewake
