// The model scene's phase loader and the scene's classes.
#include <gtest/gtest.h>

#include "support/game_fixture_model_scene.h"

namespace recomp::test {
namespace {

using namespace scene_at;

// Kind and phase reach the loader through guest memory and not as arguments, so load writes both
// words before the call. A good load moves the phase word on by one, and writing it afresh lets a
// test take phases in whatever order it likes. The result is 1 for a loaded phase and 0 for a
// refused or failed one.
class PhaseLoader : public ModelSceneTest {
protected:
    // One load of (kind, phase) on an open scene of that kind.
    uint32_t load(uint32_t kind, uint32_t phase) {
        put32(kKind, kind);
        put32(kPhase, phase);
        return call_cdecl(kLoadPhase, {});
    }
};

// Entry numbers start at 1 and the loop's bound is included: kind 0, phase 0 gives 15 entries,
// numbered .1 to .15. A loop that stopped one short would fail both the size and the last entry.
TEST_F(PhaseLoader, CountedLoopsIncludeTheirBounds) {
    open_scene(0);
    // An expected entry is four texts joined by '|', in the form list_entries gives them.
    struct Case {
        uint32_t kind, phase;
        size_t entries;
        const char* first;
        const char* last;
    } cases[] = {
        {0, 0, 15, "S\\ff8.1|fec.1|S\\fd0.1|fc0.1", "S\\ff8.15|fec.15|S\\fd0.15|fc0.15"},
        {8, 1, 34, "S\\f68.1|f5c.1|S\\f40.1|f30.1", "S\\f68.34|f5c.34|S\\f40.34|f30.34"},
        {2, 0, 9, "abc.1|aac.1|a84.1|a70.1", "abc.9|aac.9|a84.9|a70.9"},
        {5, 0, 11, "S\\828.1|818.1|S\\7f4.1|7e0.1", "S\\828.11|818.11|S\\7f4.11|7e0.11"},
        {13, 1, 21, "S\\898.1|888.1|S\\864.1|850.1", "S\\898.21|888.21|S\\864.21|850.21"},
        {6, 0, 8, "S\\7bc.1|7ac.1|S\\78c.1|778.1", "S\\7bc.8|7ac.8|S\\78c.8|778.8"},
    };
    // The loads share one open scene, so each must replace the list and not add to it: the second
    // case expects 34 entries, not 15 + 34 = 49.
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.kind, c.phase), 1u) << c.kind;
        std::vector<std::string> entries = list_entries();
        // A fatal check, because front() and back() on an empty vector are undefined.
        ASSERT_EQ(entries.size(), c.entries) << c.kind;
        EXPECT_EQ(entries.front(), c.first);
        EXPECT_EQ(entries.back(), c.last);
        // The phase word now names the next phase: kind 13 loaded at phase 1 leaves 2.
        EXPECT_EQ(read32(ctx, kPhase), c.phase + 1);
        EXPECT_EQ(scene_world().loaded.back(), entries);  // the client loaded the whole list
    }
}

TEST_F(PhaseLoader, FixedEntriesInTheirOrder) {
    open_scene(0);
    EXPECT_EQ(load(0, 2), 1u);
    EXPECT_EQ(list_entries(), (std::vector<std::string>{"S\\ed8|ecc|S\\eb0|ea0", "S\\e88|e7c|S\\e60|e50",
                                                        "S\\e38|e2c|S\\e10|e00", "S\\de8|ddc|S\\dc0|db0"}));
    // The set-up for phase 2 is the first one recorded, hence index 0; it receives three texts
    // that are not part of the list.
    EXPECT_EQ(calls_to(kEngineSetupB)[0].texts, (std::vector<std::string>{"S\\f14", "S\\f00", "S\\ef0"}));
    EXPECT_EQ(load(0, 3), 1u);
    EXPECT_EQ(list_entries().size(), 7u);
    EXPECT_EQ(list_entries()[6], "S\\b78|b6c|S\\b50|b40");
    // Phases count from 0, so 3 is the last one and 4 is refused. The refusal still empties the
    // list, which held seven entries a moment before.
    EXPECT_EQ(load(0, 4), 0u);  // the fifth phase of the four-phase kind
    EXPECT_TRUE(list_entries().empty());
}

// Phase 1 yields 18 numbered entries and then the eighteenth once more, 19 in total. The repeat
// belongs to the expected behaviour and must not be removed as a duplicate.
TEST_F(PhaseLoader, HandlerWithTwoPhasesRepeatsItsLastEntry) {
    open_scene(3);
    EXPECT_EQ(load(3, 1), 1u);
    std::vector<std::string> entries = list_entries();
    ASSERT_EQ(entries.size(), 19u);
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ(entries[i], "S\\a08|9fc|S\\9d8." + std::to_string(i + 1) + "|9c4." + std::to_string(i + 1));
    EXPECT_EQ(entries[18], entries[17]);
    EXPECT_EQ(calls_to(kEngineSetupB)[0].texts, (std::vector<std::string>{"S\\a50", "S\\a38", "S\\a24"}));
    // Phase 0 is loaded after phase 1 here: the outcome depends on the phase word and not on which
    // phases were loaded before.
    EXPECT_EQ(load(3, 0), 1u);
    EXPECT_EQ(list_entries(), std::vector<std::string>{"S\\9a0|994|S\\974|964"});
    EXPECT_EQ(load(3, 2), 0u);
}

TEST_F(PhaseLoader, StartsTheFirstEntryAndItsMusic) {
    open_scene(0);
    // Device state 2 leads to one stop before the new track is played; the next test covers state
    // 0, where no stop is made.
    scene_world().results[kCdDeviceState] = 2;
    EXPECT_EQ(load(0, 1), 1u);
    ASSERT_EQ(count(kObjclientRun), 1u);
    // The client is run with the second and fourth texts of the first entry,
    // S\f68.1|f5c.1|S\f40.1|f30.1.
    EXPECT_EQ(calls_to(kObjclientRun)[0].texts, (std::vector<std::string>{"f5c.1", "f30.1"}));
    EXPECT_EQ(calls_to(kObjclientRun)[0].self, read32(ctx, kClient));
    // The cursor stands on the first entry, and the entry's address is also that of its first
    // string, so the result can be read as a string directly.
    EXPECT_EQ(string_text(call_thiscall(kCursorEntry, kCursor, {})), "S\\f68.1");
    EXPECT_EQ(count(kCdStop), 1u);
    EXPECT_EQ(read32(ctx, kClockRestart), 1u);
    EXPECT_EQ(get_cstr(kTrackList), "Tf28");
    EXPECT_EQ(calls_to(kCdTrackOp)[0].args, std::vector<uint32_t>{kTrackList});
    EXPECT_EQ(calls_to(kMusicEnabledSet)[0].args, std::vector<uint32_t>{1});
    EXPECT_EQ(count(kCdPlayTrack), 1u);
    // The engine is freed once on this good load, and once as well on the failed one tested below.
    EXPECT_EQ(count(kEngineFree), 1u);
}

TEST_F(PhaseLoader, MusicCasesAndAOnePhaseKindsSecondCall) {
    open_scene(1);
    // Device state 0: opened without a stop; a failed open starts nothing and keeps the old track list.
    put_text(kTrackList, "old");
    // The open is made to fail. The load must still return 1, since music that cannot start does
    // not fail the phase.
    scene_world().results[kCdOpen] = 0;
    EXPECT_EQ(load(1, 0), 1u);
    EXPECT_EQ(count(kCdStop), 0u);
    EXPECT_EQ(count(kCdOpen), 1u);
    EXPECT_EQ(get_cstr(kTrackList), "old");
    EXPECT_EQ(count(kCdPlayTrack), 0u);

    // The log is emptied so that the counts below speak only of the loads that follow. The clock
    // word is zeroed for the same reason: the last check shows that neither of them set it.
    scene_world().calls.clear();
    put32(kClockRestart, 0);
    EXPECT_EQ(load(1, 1), 0u);  // a one-phase kind's second call
    EXPECT_TRUE(list_entries().empty());
    EXPECT_EQ(count(kCdOpen) + count(kCdDeviceState) + count(kMusicEnabledSet), 0u);
    EXPECT_EQ(count(kObjclientRun), 0u);
    // A refused phase does not advance the word: it stays at the 1 that load wrote.
    EXPECT_EQ(read32(ctx, kPhase), 1u);

    // The phase whose track list is the empty string leaves the music alone.
    scene_world().results[kCdOpen] = 1;
    EXPECT_EQ(load(0, 3), 1u);
    EXPECT_EQ(count(kCdOpen) + count(kCdDeviceState), 0u);
    EXPECT_EQ(read32(ctx, kClockRestart), 0u);
}

// The list is built before the engine is set up, so its 34 entries remain after the failure. What
// comes later does not happen: the client neither loads nor runs, and the phase word stays at 1 so
// that the same phase can be tried again.
TEST_F(PhaseLoader, AFailedEngineSetUpKeepsThePhase) {
    open_scene(0);
    scene_world().results[kEngineSetupB] = 0;
    EXPECT_EQ(load(0, 1), 0u);
    EXPECT_EQ(read32(ctx, kPhase), 1u);
    EXPECT_EQ(count(kObjclientLoad) + count(kObjclientRun), 0u);
    EXPECT_EQ(list_entries().size(), 34u);
    EXPECT_EQ(count(kEngineFree), 1u);
    ASSERT_EQ(count(kDebugReport), 1u);
    EXPECT_EQ(calls_to(kDebugReport)[0].args, (std::vector<uint32_t>{0x4cb4a0, 801, 0x4cb690}));
}

// Kind 16 is the first one past the range. 0xffffffff would be -1 in a signed comparison and pass
// an upper bound, so the check must be unsigned.
TEST_F(PhaseLoader, KindsAboveFifteenAndNamesTooLongAreBounded) {
    open_scene(0);
    EXPECT_EQ(load(16, 0), 0u);
    EXPECT_EQ(load(0xffffffffu, 0), 0u);
    EXPECT_EQ(count(kObjclientLoad), 0u);

    // A format that makes more than a name's 251 characters: the name is cut to its buffer.
    put_text(0x4cbff8, std::string(300, 'x') + "%s.%d");
    EXPECT_EQ(load(0, 0), 1u);
    // The 300 x's alone overrun the buffer, so the cut falls before the \"%s.%d\" part and the
    // first name is 251 x's with no number after them.
    std::string first = list_entries().front();
    EXPECT_EQ(first.substr(0, first.find('|')), std::string(251, 'x'));
}

using SceneClasses = ModelSceneTest;

// Copying must duplicate both the nodes and the texts they point to. If a text were shared,
// releasing it through one list would leave the other with a dangling pointer.
TEST_F(SceneClasses, CopiedListsOwnTheirTexts) {
    open_scene(0);
    put32(kKind, 2);
    put32(kPhase, 0);
    call_cdecl(kLoadPhase, {});
    std::vector<std::string> original = list_entries();
    uint32_t copy = 0x20400000;
    // The copy lives in raw guest memory, so it has to be constructed before it can be the target
    // of the assignment.
    call_thiscall(kListConstruct, copy, {});
    call_thiscall(read32(ctx, 0x5256fc), copy, {kList});
    std::vector<std::string> copied;
    // The word at +8 of a list leads to its first node. Different nodes alone do not prove a deep
    // copy, so the text pointers at +12 of the nodes are compared too.
    uint32_t first = read32(ctx, copy + 8), source_first = read32(ctx, kList + 8);
    EXPECT_NE(first, source_first);
    EXPECT_NE(read32(ctx, first + 12), read32(ctx, source_first + 12));  // its own text
    call_thiscall(read32(ctx, 0x525750), copy, {});
    EXPECT_EQ(list_entries(), original);
    EXPECT_EQ(framework_log().allocated.back(), 0x28u);
}

TEST_F(SceneClasses, SmallOperations) {
    framework_log().freed.clear();
    // Deleting a null node is allowed and frees nothing.
    call_thiscall(kListDeleteNode, kList, {0});
    EXPECT_TRUE(framework_log().freed.empty());

    // A cursor holds its node's address at +4, and the entry begins 8 bytes into the node:
    // 0x20600000 gives 0x20600008. The sum needs no memory at the node itself.
    uint32_t cursor = 0x20500000;
    put32(cursor + 4, 0x20600000);
    EXPECT_EQ(call_thiscall(kCursorEntry, cursor, {}), 0x20600008u);

    uint32_t client = 0x20700000;
    put32(client, 0x4b1584);
    // The argument decides whether the memory goes too: 0 only runs the destructor, 1 also frees
    // the object. Both return the object's address.
    EXPECT_EQ(call_thiscall(kClientDelete, client, {0}), client);
    EXPECT_EQ(count(kObjclientDestruct), 1u);
    EXPECT_TRUE(framework_log().freed.empty());
    EXPECT_EQ(call_thiscall(kClientDelete, client, {1}), client);
    EXPECT_EQ(framework_log().freed, std::vector<uint32_t>{client});

    // The exits were registered list first, cursor second.
    const std::vector<uint32_t>& exits = framework_log().exit_routines;
    // The size is checked first because size() - 2 is unsigned and would wrap round on a shorter
    // list.
    ASSERT_GE(exits.size(), 2u);
    EXPECT_EQ(exits[exits.size() - 2], kListExit);
    EXPECT_EQ(exits.back(), kCursorExit);
}

}  // namespace
}  // namespace recomp::test
