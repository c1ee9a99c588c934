// The object client: construction and its view node, loading archives, starting sequences, drawing frames and
// destruction, against recording doubles of the scene, its objects and the engine.
#include <gtest/gtest.h>

#include "framework3/client_fixture.h"
#include "support/game_fixture_framework3.h"

namespace recomp::test {
namespace {

// kDelete is called with one argument: 1 also frees the client's memory, 0 destroys it and leaves
// the memory readable, which later tests rely on. The two handler addresses are compared with the
// word at +8 of the handler objects that a run creates.
constexpr uint32_t kDelete = 0x47f590, kHandleCommands = 0x480300, kHandleEnd = 0x480730;
constexpr uint32_t kHandlerVtable = 0x4b16bc;
using Calls = std::vector<std::string>;

// The addresses of the last pair of named objects stay in the fixture, because the doubles log
// objects by address and the reference counts are looked up by address too.
class ObjectClient : public ClientTest {
protected:
    // A client whose list holds "model" (kind 0) and "walk" (kind 2), read from one archive.
    uint32_t loaded_client() {
        model = make_named("model", 0);
        walk = make_named("walk", 2);
        world().archives["m.arc"] = {model, walk};
        uint32_t client = make_client();
        // One entry names two archives. The first yields both objects; the second yields none, so
        // the load answers 9 even though the list is filled and usable.
        EXPECT_EQ(load(client, {{"m.arc", "", "empty.arc", ""}}), 9u);  // the second is empty
        // The empty archive has just left a report. It is dropped here, together with the calls of
        // construction and loading, so that a test sees what its own steps cause.
        framework_log().report_texts.clear();
        clear_calls();
        return client;
    }
    std::string h(uint32_t v) { return hex_of(v); }
    uint32_t model = 0, walk = 0;
};

TEST_F(ObjectClient, ConstructionStoresItsArgumentsAndPlacesTheViewNode) {
    // The distinct arguments make a swapped store visible: 65, 57, 518 and 306 land at +0x34 to
    // +0x40, the colour-like 0xC0FFEE at +0x54 and 800 at +0x58.
    uint32_t client = make_client(65, 57, 518, 306, 0xC0FFEE, 800, 1);
    struct Field {
        uint32_t offset, value;
    };
    // The starting state matters to later calls: +0x48 (played node), +0x50 (instance), +0x5c and
    // +0x60 (handlers) are null, and +0x30 (finished) is 1, so a new client counts as having
    // nothing to play.
    for (Field f : {Field{0x00, 0x4b16ac}, Field{0x04, 0}, Field{0x0c, 1}, Field{0x10, 100}, Field{0x14, 100},
                    Field{0x18, 1}, Field{0x1c, kClientScene}, Field{0x30, 1}, Field{0x34, 65}, Field{0x38, 57},
                    Field{0x3c, 518}, Field{0x40, 306}, Field{0x44, 1036}, Field{0x48, 0}, Field{0x4c, kViewObject},
                    Field{0x50, 0}, Field{0x54, 0xC0FFEE}, Field{0x58, 800}, Field{0x5c, 0}, Field{0x60, 0}})
        EXPECT_EQ(read32(ctx, client + f.offset), f.value) << std::hex << f.offset;
    // The list is embedded in the client, so its first word sits at +0x20; the loading tests hand
    // that same address to objects_of.
    EXPECT_EQ(read32(ctx, client + 0x20), 0x4b1174u);  // the object list
    // The order is part of the check: the scene must exist before an object can be looked up in
    // it, and the view object is bound and given its matrix before the scene receives it as view
    // node.
    EXPECT_EQ(calls(), (Calls{"engine.depth 0 0 0", "registry.scene stage", "scene.object_by_names rig eye 0",
                              "view.bind 0", "view.set_matrix", "scene.set_view_node " + h(kViewObject)}));
    // Four rows of four with the translation in the last column: no rotation, and offsets 0, -250
    // and 60 at elements 3, 7 and 11.
    std::vector<float> expected = {1, 0, 0, 0, 0, 1, 0, -250, 0, 0, 1, 60, 0, 0, 0, 1};
    EXPECT_EQ(world().view_matrix, expected);
}

TEST_F(ObjectClient, AClientWithoutAViewObjectAsksNothingOfIt) {
    // This has to be set before the client is made, since the constructor does the lookup. The
    // null result is stored at +0x4c, and the bind, matrix and set_view_node calls drop out.
    world().view_object = 0;
    uint32_t client = make_client();
    EXPECT_EQ(read32(ctx, client + 0x4c), 0u);
    EXPECT_EQ(calls(), (Calls{"engine.depth 0 0 0", "registry.scene stage", "scene.object_by_names rig eye 0"}));
}

TEST_F(ObjectClient, DrawingBeforeAnyRunReturns6AndCallsNoEngineEntry) {
    uint32_t client = make_client();
    clear_calls();
    // The constructor left finished at 1, so the draw returns at once, before it looks up a
    // control or advances the scene.
    EXPECT_EQ(draw(client), 6u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(ObjectClient, LoadingAnEmptyListEmptiesTheClientsObjects) {
    uint32_t client = loaded_client();
    // Without this precondition the empty list below would prove nothing. A load replaces the
    // former contents instead of appending, and an empty entry list is a success, not an error.
    ASSERT_EQ(objects_of(client + 0x20).size(), 2u);
    EXPECT_EQ(load(client, {}), 0u);
    EXPECT_TRUE(objects_of(client + 0x20).empty());
    EXPECT_TRUE(reports().empty());
}

TEST_F(ObjectClient, LoadingReadsBothArchivesOfEveryEntryInOrder) {
    // Object a is put into the first and the last archive, to show that a duplicate is kept as a
    // second list item.
    uint32_t a = make_named("a", 0), b = make_named("b", 0), c = make_named("c", 2), d = make_named("d", 2);
    world().archives = {{"1.arc", {a}}, {"2.arc", {b, c}}, {"3.arc", {d}}, {"4.arc", {a}}};
    uint32_t client = make_client();
    clear_calls();
    // Each entry is read as two pairs of strings. The first string of a pair is the archive that
    // gets opened; x, y, z and w appear nowhere in the recorded calls.
    EXPECT_EQ(load(client, {{"1.arc", "x", "2.arc", "y"}, {"3.arc", "z", "4.arc", "w"}}), 0u);
    EXPECT_EQ(objects_of(client + 0x20), (std::vector<uint32_t>{a, b, c, d, a}));
    // Each archive is closed before the next one is opened, so two are never open together.
    EXPECT_EQ(calls(), (Calls{"archive.open 1.arc", "archive.close 1.arc", "archive.open 2.arc",
                              "archive.close 2.arc", "archive.open 3.arc", "archive.close 3.arc",
                              "archive.open 4.arc", "archive.close 4.arc"}));
}

TEST_F(ObjectClient, AnEntryWhoseFirstArchiveIsEmptyReturns9WithoutOpeningTheSecond) {
    uint32_t a = make_named("a", 0), b = make_named("b", 0);
    // 3.arc exists but holds no objects, and it comes first in the second entry. That places the
    // failure in the middle of the list, with 4.arc and a complete third entry still to come.
    world().archives = {{"1.arc", {a}}, {"2.arc", {b}}, {"3.arc", {}}, {"4.arc", {b}}};
    uint32_t client = make_client();
    clear_calls();
    EXPECT_EQ(load(client, {{"1.arc", "", "2.arc", ""}, {"3.arc", "", "4.arc", ""}, {"1.arc", "", "2.arc", ""}}),
              9u);
    EXPECT_EQ(objects_of(client + 0x20), (std::vector<uint32_t>{a, b}));  // the first entry's objects stay
    // The log ends with the closing of 3.arc: the failing archive is closed too, and neither 4.arc
    // nor the third entry is reached.
    EXPECT_EQ(calls(), (Calls{"archive.open 1.arc", "archive.close 1.arc", "archive.open 2.arc",
                              "archive.close 2.arc", "archive.open 3.arc", "archive.close 3.arc"}));
    EXPECT_EQ(reports(), (std::vector<std::string>{client_data::kNoObjectInArchiveText}));
}

TEST_F(ObjectClient, ARunPlaysTheKind0ObjectWithTheKind2ObjectAndRegistersBothHandlers) {
    uint32_t client = loaded_client();
    EXPECT_EQ(run(client, "model", "walk", 0), 0u);
    uint32_t commands = read32(ctx, client + 0x5c), end = read32(ctx, client + 0x60);
    ASSERT_NE(commands, 0u);
    ASSERT_NE(end, 0u);
    // The model becomes the instance first, because the walk object is added to that instance. The
    // control of the resulting node gets its speed before it plays, and is given back last, after
    // both handlers are registered.
    EXPECT_EQ(calls(), (Calls{"scene.create_instance " + h(model), "instance.add " + h(walk) + " 1 0",
                              "node.lookup control", "control.speed 1", "control.play 1",
                              "scene.add_handler 1 " + h(kNodeHandlerPart) + " " + h(commands),
                              "scene.add_handler 0 " + h(kNodeHandlerPart) + " " + h(end), "control.done"}));
    // A handler object is three words here: its table at +0, the owning client at +4 and the
    // client's routine at +8. The two handlers differ in that routine.
    EXPECT_EQ(read32(ctx, commands), kHandlerVtable);
    EXPECT_EQ(read32(ctx, commands + 4), client);
    EXPECT_EQ(read32(ctx, commands + 8), kHandleCommands);
    EXPECT_EQ(read32(ctx, end + 8), kHandleEnd);
    EXPECT_EQ(read32(ctx, client + 0x50), kInstance);
    EXPECT_EQ(read32(ctx, client + 0x48), kPlayedNode);
    EXPECT_EQ(read32(ctx, client + 0x04), 1u);  // flag 0: view 1
    EXPECT_EQ(read32(ctx, client + 0x08), 0u);
    EXPECT_EQ(read32(ctx, client + 0x30), 0u);
    EXPECT_EQ(count_of(model), 1u);  // every reference taken was given back
    EXPECT_EQ(count_of(walk), 1u);
    // The counts of 1 alone would also fit a run that never took a reference; this list shows that
    // each object was taken once, the model first.
    EXPECT_EQ(world().refs_taken, (std::vector<uint32_t>{model, walk}));
}

TEST_F(ObjectClient, ARunWithANonzeroFlagKeepsTheViewNumber) {
    uint32_t client = loaded_client();
    EXPECT_EQ(run(client, "model", "walk", 3), 0u);
    // The view number is still the constructor's 0, where a flag of 0 would have set it to 1. The
    // flag itself goes to +0x08.
    EXPECT_EQ(read32(ctx, client + 0x04), 0u);
    EXPECT_EQ(read32(ctx, client + 0x08), 3u);
    // A value that neither the constructor nor a run writes shows that the second run leaves the
    // field alone, rather than storing 0 again.
    put32(client + 0x04, 4);  // as a command leaves it
    EXPECT_EQ(run(client, "model", "walk", 2), 0u);
    EXPECT_EQ(read32(ctx, client + 0x04), 4u);
}

TEST_F(ObjectClient, ASecondRunTakesBackTheInstanceButRemovesNoHandlers) {
    uint32_t client = loaded_client();
    ASSERT_EQ(run(client, "model", "walk", 0), 0u);
    uint32_t first_commands = read32(ctx, client + 0x5c);
    clear_calls();
    ASSERT_EQ(run(client, "model", "walk", 0), 0u);
    // The node is removed from the instance before the scene takes the instance back; both come
    // before the new run creates anything.
    EXPECT_EQ(calls().at(0), "instance.remove " + h(kPlayedNode));
    EXPECT_EQ(calls().at(1), "scene.release_instance " + h(kInstance));
    for (const std::string& line : calls()) EXPECT_EQ(line.find("remove_handler"), std::string::npos) << line;
    EXPECT_NE(read32(ctx, client + 0x5c), first_commands);
}

TEST_F(ObjectClient, AFailedRunReportsItsTextAndKeepsFinished) {
    // instance and node are what the doubles answer during the failing run, where 0 makes that
    // step fail. instance_after is the expected word at +0x50: null unless the failure comes after
    // the instance was created, as in the last case.
    struct Failure {
        const char* name_a;
        const char* name_b;
        uint32_t instance, node;
        const char* text;
        uint32_t instance_after;
    };
    const Failure cases[] = {
        {"walk", "walk", kInstance, kPlayedNode, client_data::kNoKind0ObjectText, 0},  // walk is of kind 2
        {"model", "model", kInstance, kPlayedNode, client_data::kNoKind2ObjectText, 0},
        {"model", "walk", 0, kPlayedNode, client_data::kNoInstanceText, 0},
        {"model", "walk", kInstance, 0, client_data::kObjectNotTakenText, kInstance},
    };
    for (const Failure& f : cases) {
        // The previous case may have left a 0 in either double. Both are restored first, because
        // the run below must succeed to give the failing run something to clear.
        world().new_instance = kInstance;
        world().added_node = kPlayedNode;
        uint32_t client = loaded_client();
        ASSERT_EQ(run(client, "model", "walk", 0), 0u);
        world().new_instance = f.instance;
        world().added_node = f.node;
        framework_log().report_texts.clear();
        // The flag 7 is distinct from the 0 of the good run, so the check of +0x08 shows that a
        // failing run returns before storing it.
        EXPECT_EQ(run(client, f.name_a, f.name_b, 7), 9u) << f.text;
        EXPECT_EQ(reports(), (std::vector<std::string>{f.text}));
        EXPECT_EQ(read32(ctx, client + 0x48), 0u);
        EXPECT_EQ(read32(ctx, client + 0x50), f.instance_after);
        EXPECT_EQ(read32(ctx, client + 0x5c), 0u);
        EXPECT_EQ(read32(ctx, client + 0x60), 0u);
        EXPECT_EQ(read32(ctx, client + 0x30), 0u) << "finished keeps its value";
        EXPECT_EQ(read32(ctx, client + 0x08), 0u) << "the flag is not taken";
        // Each failing path gives back the references it took; loaded_client made a new pair for
        // this case, so the counts start afresh.
        EXPECT_EQ(count_of(model), 1u);
        EXPECT_EQ(count_of(walk), 1u);
    }
}

TEST_F(ObjectClient, AFrameAdvancesTheSceneAndDrawsThroughTheEngineInOrder) {
    uint32_t client = loaded_client();
    ASSERT_EQ(run(client, "model", "walk", 0), 0u);
    // Changed after construction to show that the frame reads the field anew: 640 appears as 280
    // in the viewport call, whose numbers are logged in hexadecimal (41 39 206 132 are 65, 57, 518
    // and 306, and 40c is the 1036 at +0x44).
    put32(client + 0x58, 640);
    clear_calls();
    EXPECT_EQ(draw(client, 0x5F5F0000, 0.25f), 0u);
    // Time advances before the sub-object's matrix is read, so the view follows the new pose, and
    // the view node is set before the scene's frame update. The name cam1 comes from view number
    // 1, which the run with flag 0 stored.
    EXPECT_EQ(calls(), (Calls{"node.lookup control", "control.ended", "scene.advance_time 0.25 0",
                              "engine.viewport 41 39 206 132 280 40c 5f5f0000 c0ffee", "instance.sub_object cam1",
                              "sub.matrix", "view.set_matrix", "engine.reset", "scene.update_frame", "engine.begin",
                              "engine.draw", "engine.sort", "engine.flush", "engine.end", "control.done"}));
    // Construction left 1 in this element, so 22.5 proves that the frame replaced the matrix.
    EXPECT_EQ(world().view_matrix.at(15), 22.5f);
}

TEST_F(ObjectClient, AFrameWithoutTheViewsSubObjectLeavesTheViewNode) {
    uint32_t client = loaded_client();
    ASSERT_EQ(run(client, "model", "walk", 0), 0u);
    // A two-digit view shows that the number is appended to the name in decimal: cam12.
    put32(client + 0x04, 12);
    world().sub_object = 0;
    clear_calls();
    EXPECT_EQ(draw(client), 0u);
    EXPECT_NE(std::find(calls().begin(), calls().end(), "instance.sub_object cam12"), calls().end());
    // A missing sub-object is no error: the old matrix stays, and the frame still runs through to
    // engine.end.
    EXPECT_EQ(std::find(calls().begin(), calls().end(), "view.set_matrix"), calls().end());
    EXPECT_NE(std::find(calls().begin(), calls().end(), "engine.end"), calls().end());
}

TEST_F(ObjectClient, TheControlsEndFinishesTheSequence) {
    uint32_t client = loaded_client();
    ASSERT_EQ(run(client, "model", "walk", 0), 0u);
    world().control_ended = 1;
    clear_calls();
    EXPECT_EQ(draw(client), 6u);
    // The end is noticed before the scene's time advances, so no engine entry is called, yet the
    // control is still given back. Finished becomes 1, which makes later draws return 6 too.
    EXPECT_EQ(calls(), (Calls{"node.lookup control", "control.ended", "control.done"}));
    EXPECT_EQ(read32(ctx, client + 0x30), 1u);
}

TEST_F(ObjectClient, AFrameAfterAFailedRunThatLeftItPlayingDrawsWithoutAnInstance) {
    uint32_t client = loaded_client();
    ASSERT_EQ(run(client, "model", "walk", 0), 0u);
    // The failed run clears the instance and the node but leaves finished at 0 from the good run,
    // so the next draw does not take the early way out.
    ASSERT_EQ(run(client, "nothing", "walk", 0), 9u);
    clear_calls();
    EXPECT_EQ(draw(client), 0u);
    // With no instance there is no sub-object to ask for; the scene is still drawn to the end.
    for (const std::string& line : calls()) EXPECT_EQ(line.find("instance."), std::string::npos) << line;
    EXPECT_EQ(calls().back(), "engine.end");
}

TEST_F(ObjectClient, DestroyingAClientThatNeverRanRemovesNullHandlers) {
    uint32_t client = make_client();
    clear_calls();
    EXPECT_EQ(call_thiscall(kDelete, client, {1}), client);
    // The handlers are removed without a test for null, so both words of each call are 0. No
    // instance call appears, since none was created; the scene taken by the constructor is given
    // back last.
    EXPECT_EQ(calls(), (Calls{"scene.remove_handler 1 0 0", "scene.remove_handler 0 0 0",
                              "registry.release_scene " + h(kClientScene)}));
    EXPECT_EQ(framework_log().freed.back(), client);
}

TEST_F(ObjectClient, DestroyingAPlayingClientTakesEverythingBack) {
    uint32_t client = loaded_client();
    ASSERT_EQ(run(client, "model", "walk", 0), 0u);
    uint32_t commands = read32(ctx, client + 0x5c), end = read32(ctx, client + 0x60);
    clear_calls();
    // With 0 the memory is not freed, so the handler fields can still be read below.
    EXPECT_EQ(call_thiscall(kDelete, client, {0}), client);
    // The handlers go first, then the node and its instance, and the scene last, because the
    // earlier calls still go through it.
    EXPECT_EQ(calls(), (Calls{"scene.remove_handler 1 " + h(kNodeHandlerPart) + " " + h(commands),
                              "scene.remove_handler 0 " + h(kNodeHandlerPart) + " " + h(end),
                              "instance.remove " + h(kPlayedNode), "scene.release_instance " + h(kInstance),
                              "registry.release_scene " + h(kClientScene)}));
    EXPECT_EQ(read32(ctx, client + 0x5c), 0u);
    EXPECT_EQ(read32(ctx, client + 0x60), 0u);
}

TEST_F(ObjectClient, WithoutTheFrameworkTheDestructorCallsNoneOfIt) {
    uint32_t client = loaded_client();
    ASSERT_EQ(run(client, "model", "walk", 0), 0u);
    // With this word null, the same playing client that makes five calls in the test above makes
    // none, but its handler fields are cleared all the same.
    put32(0x4f68f0, 0);
    clear_calls();
    call_thiscall(kDelete, client, {0});
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(read32(ctx, client + 0x5c), 0u);
    EXPECT_EQ(read32(ctx, client + 0x60), 0u);
}

}  // namespace
}  // namespace recomp::test
