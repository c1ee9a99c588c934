/*
 * Puts recording doubles at guest addresses and fills in the tables, constants and format texts
 * that the scene's guest code reads, so that a test can run that code and see what it called. The
 * doubles and ModelSceneTest share g_world: a double appends its call there and takes its answer
 * from there, and the accessors read the record back. The constructor replaces g_world and then
 * sets default answers, so a test's own answers must go in after construction. open_scene runs
 * reset, then open, and clears the call record before the test's own steps.
 */
#include "support/game_fixture_model_scene.h"

#include <cstdio>

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

// Global because the doubles are plain functions that receive nothing but a CpuContext.
SceneWorld g_world;

constexpr uint32_t kToolStringText = 4, kListFirst = 8, kNodeNext = 4, kPayload = 8;
// Addresses of import slots, not of routines: import_target looks up the routine behind a slot
// before the call.
constexpr uint32_t kListClearSlot = 0x525750, kListDestructSlot = 0x525754, kStringDestructSlot = 0x52571c;

std::string text_of_string(CpuContext& ctx, uint32_t s) { return read_guest_cstr(ctx, read32(ctx, s + kToolStringText)); }

// The list is circular. Its end marker lies inside the list object at +4, so the marker's own next
// word is the list's first word at +8. The walk therefore stops at list + 4 and not at null, and
// an empty list gives an empty vector.
std::vector<std::string> entries_of(CpuContext& ctx, uint32_t list) {
    std::vector<std::string> out;
    for (uint32_t node = read32(ctx, list + kListFirst); node != list + 4; node = read32(ctx, node + kNodeNext)) {
        std::string joined;
        // The four strings take 8 bytes each, at node + 8, 16, 24 and 32. An empty one keeps its
        // bar, as in "a||c|d".
        for (uint32_t i = 0; i < 4; ++i) joined += (i ? "|" : "") + text_of_string(ctx, node + kPayload + 8 * i);
        out.push_back(joined);
    }
    return out;
}

// An address without an entry answers 1, so a double that has to answer 0 needs an explicit entry,
// as kCdDeviceState gets in the constructor.
uint32_t result_of(uint32_t address) {
    auto it = g_world.results.find(address);
    return it == g_world.results.end() ? 1 : it->second;
}

// A double of a cdecl (callee_cleans false) or thiscall routine of n arguments.
template <uint32_t A, unsigned N, bool callee_cleans>
void recorder(CpuContext& ctx) {
    // For a cdecl double the recorded ecx is just what the register happened to hold.
    SceneCall call{A, ctx.ecx, {}, {}};
    // N counts stack words, not parameters: the 16-byte list passed to kObjclientLoad makes four,
    // and the two 8-byte strings of kObjclientRun make four of its five.
    for (unsigned i = 0; i < N; ++i) call.args.push_back(arg(ctx, i));
    uint32_t result = result_of(A);
    if constexpr (A == scene_at::kEngineSetupB)
        for (uint32_t a : call.args) call.texts.push_back(read_guest_cstr(ctx, a));
    // A constructor returns its object in eax, so this overrides whatever the results map says.
    if constexpr (A == scene_at::kObjclientConstruct) result = ctx.ecx;
    if constexpr (A == scene_at::kDraw) {
        // The results map has no effect on kDraw. With draw_results {1, 2} the calls answer 1, 2
        // and then 0.
        result = 0;
        if (!g_world.draw_results.empty()) {
            result = g_world.draw_results.front();
            g_world.draw_results.pop_front();
        }
    }
    if constexpr (A == scene_at::kObjclientLoad) {
        // The list by value: recorded, then destroyed as the client does.
        uint32_t copy = ctx.esp + 4;
        // The entries must be read before the clear below empties the list.
        g_world.loaded.push_back(entries_of(ctx, copy));
        call_thiscall_at(ctx, import_target(ctx, kListClearSlot), copy, 0);
        call_thiscall_at(ctx, import_target(ctx, kListDestructSlot), copy, 0);
        result = 0;
    }
    if constexpr (A == scene_at::kObjclientRun) {
        // At entry esp points at the return address, so the two strings begin at esp + 4 and esp +
        // 12.
        uint32_t names = ctx.esp + 4;
        call.texts = {text_of_string(ctx, names), text_of_string(ctx, names + 8)};
        call_thiscall_at(ctx, import_target(ctx, kStringDestructSlot), names, 0);
        call_thiscall_at(ctx, import_target(ctx, kStringDestructSlot), names + 8, 0);
        result = 0;
    }
    // Appended last because the record is copied into the vector and has to hold the texts by
    // then.
    g_world.calls.push_back(call);
    if constexpr (callee_cleans) {
        // Pops N words, so an N that differs from what the caller pushed would leave the guest's
        // stack pointer wrong.
        return_stdcall(ctx, N, result);
    } else {
        return_cdecl(ctx, result);
    }
}

void get_tick_count(CpuContext& ctx) {
    g_world.calls.push_back({scene_at::kGetTickCount, 0, {}, {}});
    uint32_t now = g_world.ticks.empty() ? 0 : g_world.ticks.front();
    // The last tick stays in the queue: {100, 116} answers 100, 116, 116 and so on.
    if (g_world.ticks.size() > 1) g_world.ticks.pop_front();
    return_stdcall(ctx, 0, now);
}

uint32_t g_dir_buffer = 0;
void data_path(CpuContext& ctx) {
    g_world.calls.push_back({scene_at::kDataPath, 0, {arg(ctx, 0)}, {}});
    // Written again on each call, so changes the guest made to the buffer don't reach the next
    // caller.
    write_guest_cstr(ctx, g_dir_buffer, scene_at::kSceneDir);
    return_cdecl(ctx, g_dir_buffer);
}

// The short tag of a format: its address's last three hex digits.
std::string tag(uint32_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%03x", address & 0xfff);
    return text;
}

}  // namespace

SceneWorld& scene_world() { return g_world; }

ModelSceneTest::ModelSceneTest() {
    put_framework_world();
    // Must precede the results set below, which it would otherwise wipe.
    g_world = SceneWorld{};
    g_dir_buffer = guest_alloc(ctx, 64);
    using namespace scene_at;

    register_function(kObjclientConstruct, recorder<kObjclientConstruct, 7, true>);
    register_function(kObjclientDestruct, recorder<kObjclientDestruct, 0, true>);
    register_function(kDraw, recorder<kDraw, 2, true>);
    register_function(kObjclientLoad, recorder<kObjclientLoad, 4, true>);
    register_function(kObjclientRun, recorder<kObjclientRun, 5, true>);
    register_function(kEngineSetupB, recorder<kEngineSetupB, 3, false>);
    register_function(kEngineFree, recorder<kEngineFree, 0, false>);
    register_function(kMemoryBlock, recorder<kMemoryBlock, 0, false>);
    // The answer is used as an address, for which the default of 1 would not do.
    g_world.results[kMemoryBlock] = kWorkMemory;
    register_function(kOptionsValueFc, recorder<kOptionsValueFc, 0, false>);
    g_world.results[kOptionsValueFc] = 0;
    register_function(kDisplayPitch, recorder<kDisplayPitch, 0, false>);
    g_world.results[kDisplayPitch] = kPitch;
    register_function(kDataPath, data_path);
    register_function(kDebugReport, recorder<kDebugReport, 3, false>);
    register_function(kCdDeviceState, recorder<kCdDeviceState, 0, false>);
    g_world.results[kCdDeviceState] = 0;
    register_function(kCdOpen, recorder<kCdOpen, 0, false>);
    register_function(kCdStop, recorder<kCdStop, 0, false>);
    register_function(kCdTrackOp, recorder<kCdTrackOp, 1, false>);
    register_function(kCdPlayTrack, recorder<kCdPlayTrack, 0, false>);
    register_function(kMusicEnabledSet, recorder<kMusicEnabledSet, 1, false>);
    register_function(kCullBox, recorder<kCullBox, 6, false>);
    register_function(kFarDistance, recorder<kFarDistance, 1, false>);
    // These two are reached through pointer words in guest data, so the doubles' addresses are
    // stored there as well.
    put32(0x4f8520, kCullBox);
    put32(0x4fa4c8, kFarDistance);
    bind_import(0x525588, get_tick_count);
    bind_host_import(0x52584c, "user32.dll", "wsprintfA");
    bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");

    // The classes' tables: the client's deleting destructor, the list's three operations.
    put_words(0x4b1584, {kClientDelete});
    put_words(0x4b1594, {0x4681d0, kListCopyNode, kListDeleteNode});
    // The static list and cursor as the start-up makes them.
    call_cdecl(kListStaticInit, {});
    call_cdecl(kCursorStaticInit, {});

    // D = 0.5, T = 0.25 per millisecond.
    write_f64(ctx, 0x4b1570, 0.5);
    write_f32(ctx, 0x4b157c, 0.25f);
    // Open: kind k uses target k % 8; targets 0..6 are the seven directory sets, 7 none.
    const uint32_t sets[8] = {0x4655ac, 0x465601, 0x465656, 0x4656ab, 0x465700, 0x465755, 0x4657a7, 0x465800};
    // The choice takes two steps, a byte table and then an address table: kind 10 reads byte 2 and
    // goes to sets[2], 0x465656.
    for (uint32_t k = 0; k < 16; ++k) write8(ctx, 0x46588c + k, static_cast<uint8_t>(k % 8));
    for (uint32_t i = 0; i < 8; ++i) put32(0x46586c + 4 * i, sets[i]);
    const uint32_t open_formats[] = {0x4cb664, 0x4cb650, 0x4cb640, 0x4cb628, 0x4cb610, 0x4cb5fc, 0x4cb5e4,
                                     0x4cb5cc, 0x4cb5b8, 0x4cb5a0, 0x4cb588, 0x4cb574, 0x4cb55c, 0x4cb544,
                                     0x4cb530, 0x4cb518, 0x4cb500, 0x4cb4ec, 0x4cb4d8, 0x4cb4c4, 0x4cb4b4};
    // The tag makes the chosen format visible in the result: 0x4cb664 holds "%s664", which gives
    // "S\664" for the directory "S\".
    for (uint32_t f : open_formats) put_text(f, "%s" + tag(f));

    // The loader's tables: kind k to handler k % 8; the phase table's four handlers.
    for (uint32_t k = 0; k < 16; ++k) write8(ctx, 0x467fc4 + k, static_cast<uint8_t>(k % 8));
    for (uint32_t i = 0; i < 8; ++i) put32(0x467fa4 + 4 * i, kKindHandlers[i]);
    for (uint32_t i = 0; i < 4; ++i) put32(0x467fd4 + 4 * i, kPhaseHandlers[i]);
    // Entry formats: archives "%s<tag>" (".%d" when counted), objects "<tag>" (".%d" when counted), in address
    // order so that no text runs into the next one's start.
    std::map<uint32_t, std::string> texts;
    // Takes exactly four addresses, in the order archive, object, archive, object. Counted,
    // 0x4cbff8 becomes "%sff8.%d" and 0x4cbfec becomes "fec.%d". The last flag drops the "%s" from
    // the archives, so 0x4cbabc becomes "abc.%d".
    auto entry = [&](std::initializer_list<uint32_t> f, bool counted, bool archives_counted_only = false) {
        auto it = f.begin();
        for (int n = 0; n < 4; ++n, ++it) {
            bool archive = n % 2 == 0 && !archives_counted_only;
            texts[*it] = (archive ? "%s" : "") + tag(*it) + (counted ? ".%d" : "");
        }
    };
    entry({0x4cbff8, 0x4cbfec, 0x4cbfd0, 0x4cbfc0}, true);
    entry({0x4cbf68, 0x4cbf5c, 0x4cbf40, 0x4cbf30}, true);
    entry({0x4cbabc, 0x4cbaac, 0x4cba84, 0x4cba70}, true, true);
    entry({0x4cb828, 0x4cb818, 0x4cb7f4, 0x4cb7e0}, true);
    entry({0x4cb898, 0x4cb888, 0x4cb864, 0x4cb850}, true);
    entry({0x4cb7bc, 0x4cb7ac, 0x4cb78c, 0x4cb778}, true);
    // The first pair has no number and the second has one, a mix that entry can't express.
    texts[0x4cba08] = "%s" + tag(0x4cba08);
    texts[0x4cb9fc] = tag(0x4cb9fc);
    texts[0x4cb9d8] = "%s" + tag(0x4cb9d8) + ".%d";
    texts[0x4cb9c4] = tag(0x4cb9c4) + ".%d";
    // These groups share one spacing: 0x4cbed8 brings 0x4cbecc, 0x4cbeb0 and 0x4cbea0. The three
    // groups after them are spaced differently and are spelled out.
    for (uint32_t first : {0x4cbed8u, 0x4cbe88u, 0x4cbe38u, 0x4cbde8u, 0x4cbd58u, 0x4cbd08u, 0x4cbcb8u, 0x4cbc68u,
                           0x4cbc18u, 0x4cbbc8u, 0x4cbb78u})
        entry({first, first - 0xc, first - 0x28, first - 0x38}, false);
    entry({0x4cbb24, 0x4cbb18, 0x4cbaf8, 0x4cbae8}, false);
    entry({0x4cb9a0, 0x4cb994, 0x4cb974, 0x4cb964}, false);
    entry({0x4cb940, 0x4cb934, 0x4cb914, 0x4cb904}, false);
    for (uint32_t f : {0x4cbfa4u, 0x4cbf90u, 0x4cbf80u, 0x4cbf14u, 0x4cbf00u, 0x4cbef0u, 0x4cbd94u, 0x4cbd80u,
                       0x4cbd70u, 0x4cba50u, 0x4cba38u, 0x4cba24u, 0x4cb8e4u, 0x4cb8ccu, 0x4cb8b8u})
        texts[f] = "%s" + tag(f);
    // Plain texts without a conversion; the "T" tells them from an object name made of a bare tag.
    for (uint32_t t : {0x4cbfb8u, 0x4cbf28u, 0x4cbda8u, 0x4cbae0u, 0x4cba68u, 0x4cb95cu, 0x4cb9bcu, 0x4cb8fcu,
                       0x4cb7d8u, 0x4cb848u, 0x4cb770u})
        texts[t] = "T" + tag(t);
    for (const auto& [address, text] : texts) put_text(address, text);
    put_text(0x4fa524, "");
}

std::vector<SceneCall> ModelSceneTest::calls_to(uint32_t address) const {
    std::vector<SceneCall> out;
    for (const SceneCall& c : g_world.calls)
        if (c.address == address) out.push_back(c);
    return out;
}

std::vector<std::string> ModelSceneTest::list_entries() { return entries_of(ctx, scene_at::kList); }

std::string ModelSceneTest::string_text(uint32_t tool_string) { return text_of_string(ctx, tool_string); }

void ModelSceneTest::open_scene(uint32_t kind) {
    call_cdecl(scene_at::kReset, {});
    EXPECT_EQ(call_cdecl(scene_at::kOpen, {65, 57, 518, 306, kind}), 1u);
    // Clears the calls alone: lists already in loaded stay, and answers taken from the queues stay
    // taken.
    g_world.calls.clear();
}

}  // namespace recomp::test
