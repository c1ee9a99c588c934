// The model scene's phase loader: the handler of the scene's kind (and, for the four-phase kinds, of the phase)
// fills the entry list with names formatted from the game's format strings, sets the engine up with the
// phase's directories where it has them, hands the list to the object client, starts its first entry and the
// phase's CD music.
//
// The handlers are told apart by the addresses the game's kind and phase tables hold; what each one builds is
// listed once, in kHandlers.
#include <algorithm>
#include <array>
#include <span>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/model_scene/model_scene_layout.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake::model_scene {

using namespace recomp;

namespace {

// Kind 0..15 to an index into the kind jump table; phases 0..3 of the four-phase kinds through the phase table.
constexpr uint32_t kKindByteTable = 0x467fc4, kKindJumpTable = 0x467fa4, kPhaseJumpTable = 0x467fd4;
constexpr uint32_t kKinds = 16, kTablePhases = 4;
constexpr uint32_t kPhaseDispatch = 0x465d51;
constexpr uint32_t kSetupFailedText = 0x4cb4a0, kSourceFile = 0x4cb690;

constexpr uint32_t kNameSize = 252, kDirectorySize = 260;

// The four formats of an entry, in field order: first archive, first object, second archive, second object.
using Formats = std::array<uint32_t, 4>;

// How an entry's formats take their arguments.
enum class Style {
    fixed,         // archives (dir 13), objects none
    counted,       // archives (dir 13, i), objects (i)
    counted_only,  // all four (i)
    first_fixed,   // first archive (dir 13) and first object (none) once; second archive (dir 13, i), object (i)
};

struct Part {
    std::array<uint32_t, 3> dirs;  // resource, texture and maths formats; all 0: none
    Style style;
    uint32_t count;                // counted entries: i = 1 .. count
    std::span<const Formats> entries;
    uint32_t track_list;
    uint32_t report_line;          // of the engine set-up's failure
    bool repeat_last = false;      // after the engine set-up, one more entry equal to the last
};

constexpr Formats kC1[] = {{0x4cbff8, 0x4cbfec, 0x4cbfd0, 0x4cbfc0}};
constexpr Formats kC2[] = {{0x4cbf68, 0x4cbf5c, 0x4cbf40, 0x4cbf30}};
constexpr Formats kC3[] = {{0x4cbabc, 0x4cbaac, 0x4cba84, 0x4cba70}};
constexpr Formats kC4[] = {{0x4cba08, 0x4cb9fc, 0x4cb9d8, 0x4cb9c4}};
constexpr Formats kC5[] = {{0x4cb828, 0x4cb818, 0x4cb7f4, 0x4cb7e0}};
constexpr Formats kC6[] = {{0x4cb898, 0x4cb888, 0x4cb864, 0x4cb850}};
constexpr Formats kC7[] = {{0x4cb7bc, 0x4cb7ac, 0x4cb78c, 0x4cb778}};
constexpr Formats kF1to4[] = {{0x4cbed8, 0x4cbecc, 0x4cbeb0, 0x4cbea0},
                              {0x4cbe88, 0x4cbe7c, 0x4cbe60, 0x4cbe50},
                              {0x4cbe38, 0x4cbe2c, 0x4cbe10, 0x4cbe00},
                              {0x4cbde8, 0x4cbddc, 0x4cbdc0, 0x4cbdb0}};
constexpr Formats kF5to11[] = {{0x4cbd58, 0x4cbd4c, 0x4cbd30, 0x4cbd20}, {0x4cbd08, 0x4cbcfc, 0x4cbce0, 0x4cbcd0},
                               {0x4cbcb8, 0x4cbcac, 0x4cbc90, 0x4cbc80}, {0x4cbc68, 0x4cbc5c, 0x4cbc40, 0x4cbc30},
                               {0x4cbc18, 0x4cbc0c, 0x4cbbf0, 0x4cbbe0}, {0x4cbbc8, 0x4cbbbc, 0x4cbba0, 0x4cbb90},
                               {0x4cbb78, 0x4cbb6c, 0x4cbb50, 0x4cbb40}};
constexpr Formats kF12[] = {{0x4cbb24, 0x4cbb18, 0x4cbaf8, 0x4cbae8}};
constexpr Formats kF13[] = {{0x4cb9a0, 0x4cb994, 0x4cb974, 0x4cb964}};
constexpr Formats kF14[] = {{0x4cb940, 0x4cb934, 0x4cb914, 0x4cb904}};

constexpr std::array<uint32_t, 3> kNoDirs{0, 0, 0};

// A handler: its address, and its part for phase 0 and phase 1 (phase 1 with no entries: none). Handlers that
// the phase table reaches check no phase; their one part is for whatever phase led there.
struct Handler {
    uint32_t address;
    bool phase_table;
    Part phase0;
    std::optional<Part> phase1;
};

const Handler kHandlers[] = {
    {0x465d66, true, {kNoDirs, Style::counted, 15, kC1, 0x4cbfb8, 0}, {}},
    {0x465e72, true, {{0x4cbfa4, 0x4cbf90, 0x4cbf80}, Style::counted, 34, kC2, 0x4cbf28, 801}, {}},
    {0x4660c6, true, {{0x4cbf14, 0x4cbf00, 0x4cbef0}, Style::fixed, 0, kF1to4, 0x4cbda8, 886}, {}},
    {0x466606, true, {{0x4cbd94, 0x4cbd80, 0x4cbd70}, Style::fixed, 0, kF5to11, kEmptyString, 1009}, {}},
    {0x466eef, false, {kNoDirs, Style::fixed, 0, kF12, 0x4cbae0, 0}, {}},
    {0x46706f, false, {kNoDirs, Style::counted_only, 9, kC3, 0x4cba68, 0}, {}},
    {0x4671f2, false, {kNoDirs, Style::fixed, 0, kF13, 0x4cb95c, 0},
     Part{{0x4cba50, 0x4cba38, 0x4cba24}, Style::first_fixed, 18, kC4, 0x4cb9bc, 1195, true}},
    {0x467693, false, {kNoDirs, Style::fixed, 0, kF14, 0x4cb8fc, 0}, {}},
    {0x467813, false, {kNoDirs, Style::counted, 11, kC5, 0x4cb7d8, 0},
     Part{{0x4cb8e4, 0x4cb8cc, 0x4cb8b8}, Style::counted, 21, kC6, 0x4cb848, 1338}},
    {0x467c41, false, {kNoDirs, Style::counted, 8, kC7, 0x4cb770, 0}, {}},
};

const Handler* handler_at(uint32_t address) {
    for (const Handler& h : kHandlers)
        if (h.address == address) return &h;
    return nullptr;
}

// The part the current kind and phase select, or none: the loader then refuses.
const Part* select_part(CpuContext& ctx) {
    uint32_t kind = read32(ctx, kKind), phase = read32(ctx, kPhase);
    if (kind >= kKinds) return nullptr;
    uint32_t address = read32(ctx, kKindJumpTable + 4 * read8(ctx, kKindByteTable + kind));
    if (address == kPhaseDispatch) {
        if (phase >= kTablePhases) return nullptr;
        const Handler* h = handler_at(read32(ctx, kPhaseJumpTable + 4 * phase));
        return h != nullptr && h->phase_table ? &h->phase0 : nullptr;
    }
    const Handler* h = handler_at(address);
    if (h == nullptr || h->phase_table) return nullptr;
    if (phase == 0) return &h->phase0;
    if (phase == 1 && h->phase1) return &*h->phase1;
    return nullptr;
}

// The loader's working storage on the guest stack: four working strings, four name buffers, three directory
// buffers and the copy of the track list.
struct Frame {
    uint32_t strings, names, dirs, track;
    uint32_t string(uint32_t i) const { return strings + 8 * i; }
    uint32_t name(uint32_t i) const { return names + kNameSize * i; }
    uint32_t dir(uint32_t i) const { return dirs + kDirectorySize * i; }
};

// wsprintfA into buffer (of size bytes), the result cut to it.
void format_into(CpuContext& ctx, uint32_t here, uint32_t buffer, uint32_t size, uint32_t format,
                 std::initializer_list<uint32_t> values) {
    sporewake::format_text_cut(ctx, here, buffer, size, format, values);
}

uint32_t scene_dir(CpuContext& ctx, uint32_t here) { return call_cdecl_at(ctx, kDataPath, here, {kSceneDataDir}); }

// Name n of an entry into its buffer and its working string.
void set_name(CpuContext& ctx, uint32_t here, const Frame& f, uint32_t n, uint32_t format,
              std::initializer_list<uint32_t> values) {
    format_into(ctx, here, f.name(n), kNameSize, format, values);
    slot_call(ctx, kStringAssignText, f.string(n), here, {f.name(n)});
}

void set_names(CpuContext& ctx, uint32_t here, const Frame& f, Style style, const Formats& formats, uint32_t i) {
    switch (style) {
        case Style::fixed:
            set_name(ctx, here, f, 0, formats[0], {scene_dir(ctx, here)});
            set_name(ctx, here, f, 1, formats[1], {});
            set_name(ctx, here, f, 2, formats[2], {scene_dir(ctx, here)});
            set_name(ctx, here, f, 3, formats[3], {});
            break;
        case Style::counted:
            set_name(ctx, here, f, 0, formats[0], {scene_dir(ctx, here), i});
            set_name(ctx, here, f, 1, formats[1], {i});
            set_name(ctx, here, f, 2, formats[2], {scene_dir(ctx, here), i});
            set_name(ctx, here, f, 3, formats[3], {i});
            break;
        case Style::counted_only:
            for (uint32_t n = 0; n < 4; ++n) set_name(ctx, here, f, n, formats[n], {i});
            break;
        case Style::first_fixed:
            set_name(ctx, here, f, 2, formats[2], {scene_dir(ctx, here), i});
            set_name(ctx, here, f, 3, formats[3], {i});
            break;
    }
}

// A new entry from the working strings, appended to the list.
void append_entry(CpuContext& ctx, uint32_t here, const Frame& f) {
    uint32_t node = scene_new(ctx, kEntrySize, here);
    slot_call(ctx, kNodeConstruct, node, here);
    call_thiscall_at(ctx, kEntryCopy, node + 8, here, {f.strings});
    slot_call(ctx, kListAppend, kList, here, {node});
}

void build_entries(CpuContext& ctx, uint32_t here, const Frame& f, const Part& part) {
    if (part.style == Style::fixed) {
        for (const Formats& formats : part.entries) {
            set_names(ctx, here, f, part.style, formats, 0);
            append_entry(ctx, here, f);
        }
        return;
    }
    const Formats& formats = part.entries[0];
    if (part.style == Style::first_fixed) {
        set_name(ctx, here, f, 0, formats[0], {scene_dir(ctx, here)});
        set_name(ctx, here, f, 1, formats[1], {});
    }
    for (uint32_t i = 1; i <= part.count; ++i) {
        set_names(ctx, here, f, part.style, formats, i);
        append_entry(ctx, here, f);
    }
}

// The list handed to the client by value, and the client started on the cursor's first entry.
void start_phase(CpuContext& ctx, uint32_t here) {
    slot_call(ctx, kIterRewind, kCursor, here);
    uint32_t client = read32(ctx, kClient);
    ctx.esp -= 16;
    uint32_t copy = ctx.esp;
    slot_call(ctx, kListConstruct, copy, here);
    write32(ctx, copy, kListVtable);
    slot_call(ctx, kListCopyFromSlot, copy, here, {kList});
    ctx.ecx = client;
    call(ctx, kObjclientLoad, here);  // takes the copy with its 16 bytes

    uint32_t entry = call_thiscall_at(ctx, kCursorEntry, kCursor, here);
    ctx.esp -= 20;
    uint32_t args = ctx.esp;
    slot_call(ctx, kStringCopyConstruct, args, here, {entry + 8});
    slot_call(ctx, kStringCopyConstruct, args + 8, here, {entry + 24});
    write32(ctx, args + 16, 0);
    ctx.ecx = client;
    call(ctx, kObjclientRun, here);  // takes the two names and the word
}

bool same_text(CpuContext& ctx, uint32_t a, uint32_t b) {
    for (;; ++a, ++b) {
        uint8_t x = read8(ctx, a);
        if (x != read8(ctx, b)) return false;
        if (x == 0) return true;
    }
}

void start_music(CpuContext& ctx, uint32_t here, uint32_t track) {
    uint32_t state = call_cdecl_at(ctx, kCdDeviceState, here);
    if (state == 1 || state == 2) call_cdecl_at(ctx, kCdStop, here);
    write32(ctx, kClockRestart, 1);
    if (call_cdecl_at(ctx, kCdOpen, here) == 0) return;
    for (uint32_t i = 0; i < kTrackListSize; ++i) write8(ctx, kTrackList + i, read8(ctx, track + i));
    call_cdecl_at(ctx, kMusicEnabledSet, here, {1});
    call_cdecl_at(ctx, kCdTrackOp, here, {kTrackList});
    call_cdecl_at(ctx, kCdPlayTrack, here);
}

uint32_t load_phase(CpuContext& ctx, uint32_t here, const Frame& f) {
    const Part* part = select_part(ctx);
    if (part == nullptr) return 0;
    bool has_dirs = part->dirs != kNoDirs;
    if (has_dirs) {
        for (uint32_t d = 0; d < 3; ++d)
            format_into(ctx, here, f.dir(d), kDirectorySize, part->dirs[d], {scene_dir(ctx, here)});
        call_cdecl_at(ctx, kEngineFreeResources, here);
    }
    build_entries(ctx, here, f, *part);
    if (has_dirs && call_cdecl_at(ctx, kEngineSetupB, here, {f.dir(0), f.dir(1), f.dir(2)}) == 0) {
        scene_report(ctx, here, {kSetupFailedText, part->report_line, kSourceFile});
        return 0;
    }
    if (part->repeat_last) append_entry(ctx, here, f);

    // The track list: a plain copy into the 20-byte local, cut to it.
    for (uint32_t i = 0; i < kTrackListSize; ++i) {
        uint8_t b = i + 1 < kTrackListSize ? read8(ctx, part->track_list + i) : 0;
        write8(ctx, f.track + i, b);
        if (b == 0) break;
    }
    start_phase(ctx, here);
    write32(ctx, kPhase, read32(ctx, kPhase) + 1);
    if (!same_text(ctx, f.track, kEmptyString)) start_music(ctx, here, f.track);
    return 1;
}

}  // namespace

// int __cdecl model_scene_load_phase(void): 1 when the current phase of the scene's kind was loaded and
// started, 0 when the kind has no such phase (the list is then empty) or the engine set-up failed.
//
// A kind above 15 is refused with 0.
GUEST_FUNCTION(0x465cc0, model_scene_load_phase) {
    uint32_t result = 0;
    {
        GuestLocals storage(ctx, 4 * 8 + 4 * kNameSize + 3 * kDirectorySize + kTrackListSize);
        Frame f{storage.at, storage.at + 32, storage.at + 32 + 4 * kNameSize,
                storage.at + 32 + 4 * kNameSize + 3 * kDirectorySize};
        slot_call(ctx, kListClear, kList, here);
        for (uint32_t i = 0; i < 4; ++i) slot_call(ctx, kStringConstructEmpty, f.string(i), here);
        result = load_phase(ctx, here, f);
        for (uint32_t i = 4; i-- > 0;) destroy_string(ctx, f.string(i), here);
    }
    return_cdecl(ctx, result);
}

}  // namespace sporewake::model_scene
