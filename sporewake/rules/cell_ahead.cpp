// Acting on the cell in front of an entity: an entity there is pushed, a set cell model is cleared, otherwise the
// object lying there is used by its kind (an event text and the actor's voice, raised actor bytes, the progress
// counter, a new kind or a new cell model) and the mission script is told what happened.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMapStep = 0x4308c0, kEntityVoicePlay = 0x47b660, kPresentEventK = 0x410780,
                   kPresentEventTailH = 0x416ad0, kPresentEventTailI = 0x416cf0, kPresentEventTailJ = 0x416de0,
                   kRulesPresentEventL = 0x46d170, kEntityDef67ValueA = 0x4752a0, kProgressOpB = 0x43b160,
                   kProgressCounterSet = 0x43b180, kGameScriptSetVariable = 0x4402a0, kGameScriptRun = 0x43f6e0,
                   kRulesPushEntityAhead = 0x46d530, kRulesClearCellEffectAhead = 0x46db80;
constexpr uint32_t kMissionScript = 0x4fd223;
constexpr uint32_t kX = 66, kY = 67, kDirection = 70, kStock = 61;
constexpr uint32_t kDiagonals = 1, kVoiceKind = 9, kPageGroup = 0x45, kCounter = 10, kUseEvent = 4;
constexpr uint8_t kModelSet = 2, kNoModel = 0xff, kRandomKind = 10, kFirstKind = 11, kLastKind = 70,
                  kByteLimit = 6;
constexpr uint32_t kRandomBase = 11, kRandomSpan = 3, kRandomLine = 4879;
constexpr int32_t kModelSink = 160;
constexpr uint32_t kModelKind = 6;

// The case of an object kind 11..70: a byte per kind at kCaseIndex picks one of 18 block addresses at kCaseTable.
// A byte past the entries, or an entry naming none of the blocks, is taken as the kind without a case.
constexpr uint32_t kCaseIndex = 0x46e1dc, kCaseTable = 0x46e194, kCaseEntries = 18;
enum : uint32_t {
    kShowOnly = 0x46dd67, kRefillStock = 0x46dd88, kCounter50 = 0x46ddc1, kCounter20 = 0x46de06,
    kCounter10 = 0x46de4b, kRaise27And28 = 0x46de90, kRaise26 = 0x46ded9, kRaise29 = 0x46df16,
    kProtect = 0x46df51, kSet52 = 0x46df86, kSet50 = 0x46dfb7, kVoiceOnly = 0x46dfe8, kSet42 = 0x46e015,
    kTailH0 = 0x46e046, kTailH1 = 0x46e084, kPlaceModel = 0x46e0bf, kEventL = 0x46e112, kNoCase = 0x46e126
};

uint32_t case_block(const CpuContext& ctx, uint8_t kind) {
    if (kind < kFirstKind || kind > kLastKind) return kNoCase;
    uint32_t index = read8(ctx, kCaseIndex + kind - kFirstKind);
    return index < kCaseEntries ? read32(ctx, kCaseTable + 4 * index) : kNoCase;
}

}  // namespace

// int __cdecl rules_clear_cell_effect_ahead(EntityRecord* actor): the set model ahead freed and shown; 1, or 0
// after a failed check (1 when the cell ahead lies off the map).
GUEST_FUNCTION(0x46db80, rules_clear_cell_effect_ahead) {
    uint32_t actor = arg(ctx, 0);
    GuestLocals next(ctx, 8);
    if (call_cdecl_at(ctx, kMapStep, here, {read8(ctx, actor + kDirection), read8(ctx, actor + kX),
                                            read8(ctx, actor + kY), next.at, next.at + 4, kDiagonals}) == 0)
        return return_cdecl(ctx, 1);
    uint32_t nx = read32(ctx, next.at), ny = read32(ctx, next.at + 4);
    auto fail = [&](uint32_t line) {
        rules_report_line(ctx, here, line);
        return_cdecl(ctx, 0);
    };
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {nx, ny});
    if (c == 0) return fail(4742);
    if (call_cdecl_at(ctx, kTableEMark, here, {read8(ctx, c + cell::kModelASlot)}) == 0) return fail(4752);
    write8(ctx, c + cell::kModelAState, kNoModel);
    write8(ctx, c + cell::kModelAKind, 0);
    if (call_cdecl_at(ctx, kPresentEventTailJ, here, {nx, ny}) == 0) return fail(4765);
    return_cdecl(ctx, 1);
}

// int __cdecl rules_act_on_cell_ahead(EntityRecord* actor, int x, int y): 1 when the action was carried out, 0
// when the cell ahead does not exist. Only the actor is read; its own record gives the position.
GUEST_FUNCTION(0x46dc60, rules_act_on_cell_ahead) {
    uint32_t actor = arg(ctx, 0);
    auto call = [&](uint32_t target, std::initializer_list<uint32_t> a) { return call_cdecl_at(ctx, target, here, a); };
    auto fail = [&](uint32_t line) {
        rules_report_line(ctx, here, line);
        return_cdecl(ctx, 0);
    };
    uint32_t x = read8(ctx, actor + kX), y = read8(ctx, actor + kY);
    GuestLocals next(ctx, 8);
    if (call(kMapStep, {read8(ctx, actor + kDirection), x, y, next.at, next.at + 4, kDiagonals}) == 0)
        return fail(4817);
    uint32_t nx = read32(ctx, next.at), ny = read32(ctx, next.at + 4);
    uint32_t c = call(kMapCellAt, {nx, ny});
    if (c == 0) return fail(4825);
    if (read16(ctx, c + cell::kEntityId) != kNoEntityId) {
        call(kRulesPushEntityAhead, {actor});
        return return_cdecl(ctx, 1);
    }
    if (read8(ctx, c + cell::kModelAState) == kModelSet) {
        call(kRulesClearCellEffectAhead, {actor});
        return return_cdecl(ctx, 1);
    }
    if (read8(ctx, c + cell::kObjectKind) == kRandomKind)
        write8(ctx, c + cell::kObjectKind,
               static_cast<uint8_t>(call(kRandomIntB, {kRandomBase, kRandomSpan, kRandomLine, kRulesSourceText})));

    // The used object: the event text (after the voice where there is one), then the kind cleared.
    auto use = [&](bool voice, uint32_t code) {
        if (voice) call(kEntityVoicePlay, {x, y, kVoiceKind});
        call(kPresentEventK, {x, y, nx, ny, kPageGroup, code});
        write8(ctx, c + cell::kObjectKind, 0);
    };
    auto raise = [&](uint32_t offset) {
        if (read8(ctx, actor + offset) < kByteLimit) write8(ctx, actor + offset, static_cast<uint8_t>(read8(ctx, actor + offset) + 1));
    };
    auto add_to_counter = [&](uint32_t amount) {
        call(kProgressCounterSet, {kCounter, call(kProgressOpB, {kCounter}) + amount});
    };
    auto tail_h = [&](uint32_t variant, uint8_t kind, uint32_t line) {
        write8(ctx, c + cell::kObjectKind, kind);
        if (call(kPresentEventTailH, {nx, ny, variant, x, y}) == 0) rules_report_line(ctx, here, line);
    };
    switch (case_block(ctx, read8(ctx, c + cell::kObjectKind))) {
        case kShowOnly: use(false, 0x30); break;
        case kRefillStock:
            use(true, 0x31);
            write8(ctx, actor + kStock, static_cast<uint8_t>(call(kEntityDef67ValueA, {actor})));
            break;
        case kCounter50: use(true, 0x32); add_to_counter(50); break;
        case kCounter20: use(true, 0x36); add_to_counter(20); break;
        case kCounter10: use(true, 0x37); add_to_counter(10); break;
        case kRaise27And28: use(true, 0x33); raise(27); raise(28); break;
        case kRaise26: use(true, 0x34); raise(26); break;
        case kRaise29: use(true, 0x35); raise(29); break;
        case kProtect:
            use(true, 0x38);
            write8(ctx, actor + 51, 1);
            write8(ctx, actor + 58, 4);
            break;
        case kSet52: use(true, 0x41); write8(ctx, actor + 52, 1); break;
        case kSet50: use(true, 0x39); write8(ctx, actor + 50, 1); break;
        case kVoiceOnly: use(true, 0x42); break;
        case kSet42: use(true, 0x43); write8(ctx, actor + 42, 1); break;
        case kTailH0: tail_h(0, 37, 5345); break;
        case kTailH1: tail_h(1, 36, 5359); break;
        case kPlaceModel:
            write8(ctx, c + cell::kObjectKind, 71);
            call(kMapCellUpdateA, {nx, ny, kModelKind, static_cast<uint32_t>(read_i32(ctx, c + cell::kHeight) - kModelSink)});
            if (call(kPresentEventTailI, {nx, ny, x, y}) == 0) rules_report_line(ctx, here, 5376);
            break;
        case kEventL: call(kRulesPresentEventL, {x, y, nx, ny}); break;
        default: break;
    }

    call(kGameScriptSetVariable, {'A', kUseEvent});
    call(kGameScriptSetVariable, {'B', nx});
    call(kGameScriptSetVariable, {'C', ny});
    call(kGameScriptSetVariable, {'D', read8(ctx, c + cell::kObjectKind)});
    if (call(kGameScriptRun, {read32(ctx, kMissionScript)}) == 0) rules_report_line(ctx, here, 5413);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
