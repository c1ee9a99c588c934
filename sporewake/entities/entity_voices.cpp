// The voice samples of the entities of the side in progress: one sample at a time, chosen by the entity's voice
// set and the event kind, loaded into the voice slot and played.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/jump_tables.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMapCellAt = 0x42f730, kEntityById = 0x477ae0, kProgressSide = 0x43b2c0,
                   kSoundSampleFree = 0x4370d0, kSoundSampleLoad = 0x436b60, kSoundSamplePlay = 0x436ef0,
                   kRandomInt = 0x4638e0, kDataPath = 0x463150, kFileExistsPlain = 0x438aa0,
                   kOptionsValueEc = 0x460480;
constexpr uint32_t kWsprintfASlot = 0x52584c;
constexpr uint32_t kVoiceSlot = 0x518350, kCounterC = 0x518358, kCounterDE = 0x51835c, kCounterG = 0x518360;
constexpr uint32_t kPathFormat = 0x4cce9c, kVoiceDirectory = 8;
constexpr uint32_t kNoSlot = 0xFFFFFFFFu, kVoiceSetOffset = 85, kNoVoiceType = 20, kRandomVoiceSet = 12;
constexpr uint32_t kNoCellLine = 6516, kNoEntityLine = 6528, kFreeLine = 6561, kLoadLine = 6732, kPlayLine = 6742,
                   kReleaseLine = 6455;
constexpr uint32_t kPathRoom = 1028;  // all that wsprintfA writes

// The ten name pairs (first string, second string) of the voice sets.
constexpr uint32_t kPairs[10][2] = {
    {0x4ccef0, 0x4bfb90}, {0x4ccef0, 0x4bfb58}, {0x4ccee8, 0x4bfb38}, {0x4ccee0, 0x4bfb18}, {0x4ccedc, 0x4bfaf8},
    {0x4cced4, 0x4bfad8}, {0x4ccecc, 0x4bfab8}, {0x4ccec4, 0x4bfa98}, {0x4ccec0, 0x4bfa78}, {0x4cceb8, 0x4c18b8},
};

// r(a, b): random_int truncated toward zero, taken as a byte.
uint32_t random_byte(CpuContext& ctx, int32_t a, int32_t b, uint32_t here) {
    call_cdecl_at(ctx, kRandomInt, here, {static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
    return static_cast<uint8_t>(crt_ftol(ctx, here));
}

// A cyclic counter advanced: `last` becomes 0, else + 1; answers the new value.
uint32_t advance(CpuContext& ctx, uint32_t counter, uint32_t last) {
    uint32_t value = read32(ctx, counter) == last ? 0 : read32(ctx, counter) + 1;
    write32(ctx, counter, value);
    return value;
}

struct Choice {
    uint32_t category = 0, number = 0;
};

Choice choose(CpuContext& ctx, uint8_t kind, uint32_t here) {
    if (kind >= kVoiceRuleTable.entries) return {};
    switch (jump_block(ctx, kVoiceRuleTable, kind)) {
        case VoiceRuleBlock::a: return {1, random_byte(ctx, 0, 6, here)};
        case VoiceRuleBlock::b: return {5, random_byte(ctx, 1, 6, here)};
        case VoiceRuleBlock::c: return {3, advance(ctx, kCounterC, 5)};
        case VoiceRuleBlock::d: return {4, advance(ctx, kCounterDE, 5)};
        case VoiceRuleBlock::e: return {7, advance(ctx, kCounterDE, 5)};
        case VoiceRuleBlock::f: return {2, random_byte(ctx, 0, 5, here)};
        case VoiceRuleBlock::g: return {5, advance(ctx, kCounterG, 4)};
        case VoiceRuleBlock::none:
        case VoiceRuleBlock::count: break;
    }
    return {};
}

// 1, or 0 after a report.
uint32_t play(CpuContext& ctx, int32_t x, int32_t y, uint8_t kind, uint32_t here) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    if (cell == 0) {
        entity_report(ctx, here, kNoCellLine);
        return 0;
    }
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + 7)});
    if (e == 0) {
        entity_report(ctx, here, kNoEntityLine);
        return 0;
    }
    uint8_t side = read8(ctx, e + entity::kSide);
    if (side != static_cast<uint8_t>(call_cdecl_at(ctx, kProgressSide, here, {}))) return 1;
    if (read32(ctx, kVoiceSlot) != kNoSlot) {
        if (call_cdecl_at(ctx, kSoundSampleFree, here, {read32(ctx, kVoiceSlot)}) == 0) {
            entity_report(ctx, here, kFreeLine);
            return 0;
        }
        write32(ctx, kVoiceSlot, kNoSlot);
    }
    Choice choice = choose(ctx, kind, here);
    if (side == kNeutralSide || read8(ctx, e + entity::kType) == kNoVoiceType) return 1;

    // A voice set outside 1..12 has no names: empty ones, which name no sample file.
    uint32_t first = kEmptyString, second = kEmptyString;
    uint32_t set = read8(ctx, e + kVoiceSetOffset);
    if (set >= 1 && set <= kRandomVoiceSet) {
        uint32_t pair = static_cast<uint32_t>(jump_block(ctx, kVoicePairTable, set - 1));
        first = kPairs[pair][0];
        second = kPairs[pair][1];
    }
    if (set == kRandomVoiceSet) choice = {0, random_byte(ctx, 0, 5, here)};

    GuestLocals path(ctx, kPathRoom);
    {
        GuestLocals names(ctx, 64);  // the pair's strings, copied into the routine's own buffers
        copy_text_cut(ctx, names.at, first, 32);
        copy_text_cut(ctx, names.at + 32, second, 32);
        uint32_t directory = call_cdecl_at(ctx, kDataPath, here, {kVoiceDirectory});
        call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here,
                      {path.at, kPathFormat, directory, names.at + 32, names.at, choice.category, choice.number});
    }
    if (call_cdecl_at(ctx, kFileExistsPlain, here, {path.at}) == 0) return 1;
    uint32_t volume = call_cdecl_at(ctx, kOptionsValueEc, here, {});
    if (call_cdecl_at(ctx, kSoundSampleLoad, here, {kVoiceSlot, path.at, 2, volume, kNoSlot}) == 0) {
        entity_report(ctx, here, kLoadLine);
        return 0;
    }
    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {read32(ctx, kVoiceSlot), 0}) == 0) {
        entity_report(ctx, here, kPlayLine);
        return 0;
    }
    return 1;
}

}  // namespace

// int __cdecl entity_voice_play(int x, int y, int kind)
GUEST_FUNCTION(0x47b660, entity_voice_play) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    uint8_t kind = static_cast<uint8_t>(arg(ctx, 2));
    uint32_t result = play(ctx, x, y, kind, here);
    return_cdecl(ctx, result);
}

// int __cdecl entity_voice_release(void)
GUEST_FUNCTION(0x47b5c0, entity_voice_release) {
    uint32_t slot = read32(ctx, kVoiceSlot);
    if (slot == kNoSlot) return return_cdecl(ctx, 1);
    if (call_cdecl_at(ctx, kSoundSampleFree, here, {slot}) != 0) return return_cdecl(ctx, 1);
    entity_report(ctx, here, kReleaseLine);
    return_cdecl(ctx, 0);
}

}  // namespace sporewake
