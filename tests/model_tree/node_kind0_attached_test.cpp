// The objects attached to a NodeKind0 part: attach through the container (bound to the tree root by default,
// started on request), detach with its report for a stranger, detach all, count, n-th, find and restart.
#include <gtest/gtest.h>

#include "support/game_fixture_model_tree.h"
#include "support/game_fixture_scene.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
namespace recomp::test {
namespace {

// Drives the attach and detach routines of a NodeKind0 part whose container, attached objects and
// tree root are doubles that log their calls in model_tree_log(). An attach first queues the
// object in the log's made list, from which the container double answers; the guest routine then
// binds it, lists it on the part and starts it if asked. The tests compare the logged calls, the
// list as the count and n-th routines report it, the change word at +0x74 and the reference count
// of the source.
constexpr uint32_t kAttach = 0x49efa6, kDetach = 0x49f228, kDetachAll = 0x49f4da, kCount = 0x49f59e,
                   kAt = 0x49f5c3, kFind = 0x49f6ac, kRestart = 0x49f7fe;

class NodeKind0Attached : public ModelTreeTest {
protected:
    NodeKind0Attached() {
        put_model_tree_data();
        source = counted();
        part = make_part();
        root = tree_double();
        // The root at +0x98 is the parent used when an attach names none.
        put32(part + 0x98, root);
    }
    ModelTreeLog& log() { return model_tree_log(); }
    // The object has to be queued before the call, since the container is asked for it during the
    // attach.
    uint32_t attach(uint32_t object, uint32_t start = 0, uint32_t parent = 0) {
        log().made.push_back(object);
        return attach_call(start, parent);
    }
    // The source handed by value: the caller's count for it, which the callee releases.
    uint32_t attach_call(uint32_t start, uint32_t parent) {
        // The count is raised for the reference the callee will drop, so a balanced call leaves it
        // at its starting 100. Without this, each attach would lower it by one.
        put32(source + 8, read32(ctx, source + 8) + 1);
        return call_thiscall(kAttach, part, {source, start, parent});
    }
    // Reads the list through the guest's own count and n-th routines, so the tests that use it
    // depend on those two as well.
    std::vector<uint32_t> listed() {
        std::vector<uint32_t> out;
        uint32_t n = call_thiscall(kCount, part, {});
        for (uint32_t i = 0; i < n; ++i) out.push_back(call_thiscall(kAt, part, {i}));
        return out;
    }
    // The container is handed this address, 0x10 into the object, and not the object itself.
    uint32_t interface_of(uint32_t object) { return object + 0x10; }
    uint32_t part = 0, root = 0, source = 0;
};

TEST_F(NodeKind0Attached, AttachBindsToTheTreeRootByDefaultAndStartsOnlyWhenAsked) {
    uint32_t a = attached_object(), b = attached_object(), parent = tree_double();
    EXPECT_EQ(attach(a), a);
    EXPECT_EQ(attach(b, 1, parent), b);
    EXPECT_EQ(log().of("make"), (std::vector<TreeCall>{{"make", log().container, {source, part + 0xa8}},
                                                        {"make", log().container, {source, part + 0xa8}}}));
    // The first attach passed parent 0 and got the root; the second keeps the parent it named.
    EXPECT_EQ(log().of("bind"), (std::vector<TreeCall>{{"bind", a, {source, root}}, {"bind", b, {source, parent}}}));
    EXPECT_EQ(log().of("start"), (std::vector<TreeCall>{{"start", b, {}}}));
    EXPECT_EQ(listed(), (std::vector<uint32_t>{a, b}));
    EXPECT_EQ(read32(ctx, source + 8), 100u);  // every copy handed on came back, and the argument too
}

TEST_F(NodeKind0Attached, NothingMadeOrARefusedBindAttachesNothing) {
    // The container makes nothing; then an object of another type; then one whose bind refuses.
    EXPECT_EQ(attach_call(1, 0), 0u);
    // A tree double is not an attachable object, so it is turned away before any bind and is not
    // given back either.
    uint32_t stranger = tree_double();
    EXPECT_EQ(attach(stranger, 1), 0u);
    uint32_t refusing = attached_object();
    log().bind_result[refusing] = 0;
    EXPECT_EQ(attach(refusing, 1), 0u);
    // Only the object that refused its bind goes back, with flag 0; a detach uses flag 1.
    EXPECT_EQ(log().of("give_back"),
              (std::vector<TreeCall>{{"give_back", log().container, {interface_of(refusing), 0}}}));
    EXPECT_TRUE(log().of("start").empty());
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(read32(ctx, source + 8), 100u);
}

TEST_F(NodeKind0Attached, AListNodeThatCannotBeHadLeavesTheObjectUnlisted) {
    uint32_t a = attached_object();
    // 12 bytes is the size of one list link, so the object is made and bound but its link cannot
    // be allocated. Attach still answers the object.
    framework_log().refuse_size = 12;
    EXPECT_EQ(attach(a), a);
    // Ends the refusal before the list is read.
    framework_log().refuse_size = 0xFFFFFFFFu;
    EXPECT_TRUE(listed().empty());
}

TEST_F(NodeKind0Attached, DetachRemovesTheObjectAndNotesTheChange) {
    uint32_t a = attached_object(), b = attached_object(), c = attached_object();
    for (uint32_t o : {a, b, c}) attach(o);
    // Cleared after the attaches, so that a 1 found later was set by the detach.
    put32(part + 0x74, 0);
    call_thiscall(kDetach, part, {b});
    EXPECT_EQ(listed(), (std::vector<uint32_t>{a, c}));
    EXPECT_EQ(read32(ctx, part + 0x74), 1u);
    EXPECT_EQ(log().of("give_back"), (std::vector<TreeCall>{{"give_back", log().container, {interface_of(b), 1}}}));
}

TEST_F(NodeKind0Attached, DetachingAStrangerReportsOnceAndChangesNothing) {
    // The name is given because the report quotes it, together with the part's own name.
    uint32_t a = attached_object(), stranger = attached_object("ghost");
    attach(a);
    put32(part + 0x74, 0);
    call_thiscall(kDetach, part, {stranger});
    EXPECT_EQ(scene_log().reports,
              (std::vector<std::pair<uint32_t, std::string>>{{0, "not attached: ghost to part!"}}));
    EXPECT_EQ(listed(), std::vector<uint32_t>{a});
    EXPECT_EQ(read32(ctx, part + 0x74), 0u);
    EXPECT_TRUE(log().of("give_back").empty());
    // A null object that is not attached has no name: nothing is reported.
    call_thiscall(kDetach, part, {0});
    // Still the one report from the stranger above.
    EXPECT_EQ(scene_log().reports.size(), 1u);
}

TEST_F(NodeKind0Attached, DetachAllGivesEveryObjectBackAndNotesTheChangeEvenWhenEmpty) {
    put32(part + 0x74, 0);
    call_thiscall(kDetachAll, part, {});
    // The change is noted even though there was nothing to detach.
    EXPECT_EQ(read32(ctx, part + 0x74), 1u);
    EXPECT_TRUE(log().of("give_back").empty());
    uint32_t a = attached_object(), b = attached_object();
    attach(a);
    attach(b);
    put32(part + 0x74, 0);
    call_thiscall(kDetachAll, part, {});
    EXPECT_EQ(log().of("give_back"), (std::vector<TreeCall>{{"give_back", log().container, {interface_of(a), 1}},
                                                             {"give_back", log().container, {interface_of(b), 1}}}));
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(read32(ctx, part + 0x74), 1u);
}

TEST_F(NodeKind0Attached, TheNthObjectPastTheEndIsZero) {
    uint32_t a = attached_object(), b = attached_object();
    attach(a);
    attach(b);
    // Index 2 is the first past the end. 0xFFFFFFFF would be -1 if taken as signed, and must also
    // give 0, not an element before the first.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, a}, {1, b}, {2, 0}, {7, 0}, {0xFFFFFFFFu, 0}};
    for (auto [n, expected] : cases) EXPECT_EQ(call_thiscall(kAt, part, {n}), expected) << n;
    uint32_t empty = make_part();
    EXPECT_EQ(call_thiscall(kAt, empty, {0}), 0u);
}

TEST_F(NodeKind0Attached, FindAnswersTheFirstObjectThatAcceptsTheKey) {
    uint32_t a = attached_object(), b = attached_object(), c = attached_object();
    for (uint32_t o : {a, b, c}) attach(o);
    // Both b and c accept 7, so the answer b shows that the search stops at the first match in
    // attach order.
    log().accepts = {{a, 5}, {b, 7}, {c, 7}};
    EXPECT_EQ(call_thiscall(kFind, part, {7}), b);
    EXPECT_EQ(call_thiscall(kFind, part, {5}), a);
    EXPECT_EQ(call_thiscall(kFind, part, {9}), 0u);
}

TEST_F(NodeKind0Attached, RestartStepsEveryObjectAndStartsThoseThatWantIt) {
    uint32_t a = attached_object(), b = attached_object();
    attach(a);
    attach(b);
    log().wants_restart[b] = 1;
    // Drops the make and bind calls of the attaches, leaving the restart's own calls to compare.
    log().calls.clear();
    call_thiscall(kRestart, part, {});
    // Each object is stepped, asked and if need be started before the next is touched; these are
    // not three separate passes over the list.
    EXPECT_EQ(log().calls, (std::vector<TreeCall>{{"restart", a, {}},
                                                   {"wants_restart", a, {}},
                                                   {"restart", b, {}},
                                                   {"wants_restart", b, {}},
                                                   {"start", b, {}}}));
}

}  // namespace
}  // namespace recomp::test
