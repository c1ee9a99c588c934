// The test node classes and descriptions of the scene2 tests.
#include "scene2/scene2_fixture.h"

#include "cpu/registration.h"

namespace recomp::test {
namespace {

// Gives the scene2 tests complete nodes in guest memory, with host doubles for the guest calls
// made on them. The constructor binds the doubles to guest addresses and writes those addresses
// into the test vtables, so guest code reaches them through ordinary slot calls. A descriptor's
// create leads to build_node, which files the node under its handle; the init, attach and cast
// doubles later look it up there to learn how its class answers. Everything they see goes into
// g_events, which a test reads through node_events().
NodeEvents g_events;

constexpr uint32_t kNodeConstruct = 0x4996be, kNamedObjectConstruct = 0x49a526, kSceneConstruct = 0x4965df;
constexpr uint32_t kStringAssign = 0x110013a2;

// __RTDynamicCast (object, 0, source, target, 0): from a test node's handle to the classes it has.
void dynamic_cast_double(CpuContext& ctx) {
    uint32_t handle = arg(ctx, 0), target = arg(ctx, 3);
    auto it = g_events.by_handle.find(handle);
    uint32_t result = 0;
    // A null handle and a handle build_node never filed both answer 0, as a failed cast does.
    if (handle != 0 && it != g_events.by_handle.end()) {
        const NodeClass& c = it->second.cls;
        // Every filed node passes as a child node, while the member, instance and active targets
        // depend on the class flags. Another target, such as kNodeHandleType, gives 0.
        bool has = target == kChildNodeType || (target == kSceneMemberType && c.member) ||
                   (target == kSceneInstanceType && c.instance) || (target == kActiveObjectType && c.active);
        // The answer is the start of the object, not the handle: handle 0x1038 gives 0x1000.
        if (has) result = it->second.object;
    }
    return_cdecl(ctx, result);
}

uint32_t build_node(CpuContext& ctx, const NodeClass& cls, uint32_t descriptor) {
    uint32_t object = guest_alloc(ctx, kTestNodeSize);
    call_thiscall_at(ctx, kNodeConstruct, object + kTestNodePart, 0x7E51FF00, {1});
    // The choice matters for the stack too: slot 0 of the instance vtable pops one argument, slot
    // 0 of the other pops two.
    write32(ctx, object, cls.instance ? kTestInstanceVtable : kTestNodeVtable);
    write32(ctx, object + 4, kTestNodeVbtable);
    uint32_t handle = object + kTestNodeHandle;
    g_events.by_handle[handle] = TestNodeInfo{object, cls, descriptor};
    g_events.created.push_back(handle);
    return handle;
}

// A descriptor's create (slot 5): a node of its class.
void descriptor_create(CpuContext& ctx) {
    uint32_t d = ctx.ecx;
    // refuse_create is 0 unless a test sets it. A refused create leaves no entry in created or
    // by_handle.
    if (d == g_events.refuse_create) {
        return_stdcall(ctx, 0, 0);
        return;
    }
    return_stdcall(ctx, 0, build_node(ctx, g_events.classes[d], d));
}
// A descriptor's slot 6: the scene is done with the node.
void descriptor_drop_node(CpuContext& ctx) {
    // Only the handle is noted. The node's memory and its by_handle entry stay, so a test can
    // still read the names of dropped nodes.
    g_events.dropped.push_back(arg(ctx, 0));
    return_stdcall_void(ctx, 1);
}

// The answer a node's class gives; the by-value source is released as the callee owns it.
uint32_t answer_and_release(CpuContext& ctx, uint32_t object) {
    // The source is the first argument, just above the return address, so esp must still be as it
    // was on entry. The callers meet this by evaluating the answer before return_stdcall pops
    // anything.
    g_events.init_sources.push_back(read32(ctx, ctx.esp + 4));
    call_thiscall_at(ctx, 0x405cd0, ctx.esp + 4, 0x7E51FF00);
    auto it = g_events.by_handle.find(object + kTestNodeHandle);
    return it == g_events.by_handle.end() ? 0 : it->second.cls.init_answer;
}
// init (CountedRef description, parent): a child node's own initialisation.
void node_init(CpuContext& ctx) {
    uint32_t object = ctx.ecx, parent = arg(ctx, 1);
    g_events.inits.emplace_back(object, parent);
    return_stdcall(ctx, 2, answer_and_release(ctx, object));
}
// An instance's attach (CountedRef description).
void instance_attach(CpuContext& ctx) {
    uint32_t object = ctx.ecx;
    // An attach has no parent argument, so 0 is recorded in its place.
    g_events.inits.emplace_back(object, 0);
    return_stdcall(ctx, 1, answer_and_release(ctx, object));
}

}  // namespace

NodeEvents& node_events() { return g_events; }

Scene2Test::Scene2Test() {
    put_scene2_data();
    // The record is global and would otherwise carry handles and descriptors over from the test
    // before.
    g_events = NodeEvents{};
    bind_import(0x5256d4, dynamic_cast_double);
    register_function(0x7E510010, node_init);
    register_function(0x7E510020, instance_attach);
    register_function(0x7E510030, descriptor_create);
    register_function(0x7E510040, descriptor_drop_node);
    put_words(kTestNodeVtable, {0x7E510010});
    put_words(kTestInstanceVtable, {0x7E510020});
    put_words(kTestNodeVbtable, {0, 0x2c, 0x34});
    put_words(0x7E510300, {0, 0x7E0F0160, 0x7E0F0170, 0x7E0F0180, 0x7E0F0190, 0x7E510030, 0x7E510040});
}

uint32_t Scene2Test::make_registry() {
    uint32_t r = guest_alloc(ctx, 0x24);
    call_thiscall(0x498911, r, {});
    // make_descriptor reads this word to register, so the registry has to be made first.
    put32(0x4f68f0, r);
    return r;
}

uint32_t Scene2Test::make_descriptor(const std::string& name, uint32_t kind, NodeClass cls, bool register_it) {
    uint32_t d = guest_alloc(ctx, 0x10);
    put32(d, 0x7E510300);
    put32(d + 4, kind);
    construct_string(d + 8, name);
    // The class lives only on the host, keyed by the descriptor's address, where descriptor_create
    // finds it.
    g_events.classes[d] = cls;
    if (register_it) call_thiscall(0x498b3b, read32(ctx, 0x4f68f0), {d});
    return d;
}

uint32_t Scene2Test::make_scene(const std::string& name) {
    uint32_t s = guest_alloc(ctx, 0x44);
    call_thiscall(kSceneConstruct, s, {make_string(name)});
    return s;
}

uint32_t Scene2Test::make_test_node(NodeClass cls, uint32_t descriptor) { return build_node(ctx, cls, descriptor); }

uint32_t Scene2Test::make_description(const std::string& type, const std::string& name, uint32_t kind) {
    uint32_t o = guest_alloc(ctx, 0x38);
    call_thiscall(kNamedObjectConstruct, o, {1});
    call_thiscall(kStringAssign, o + 0x0c, {make_string(type)});
    call_thiscall(kStringAssign, o + 0x14, {make_string(name)});
    put32(o + 0x1c, kind);
    // The word at +8 is the reference count; the 1 is the test's own reference.
    put32(o + 8, 1);
    return o;
}

void Scene2Test::add_description_child(uint32_t parent, uint32_t child) {
    uint32_t node = SceneTest::make_node(12, parent + 0x20);
    put32(node + 8, child);
    // The parent's list holds a reference of its own, so a new child goes from 1 to 2.
    put32(child + 8, read32(ctx, child + 8) + 1);
}

std::vector<uint32_t> Scene2Test::payloads(uint32_t list) {
    std::vector<uint32_t> out;
    for (uint32_t n : nodes(list)) out.push_back(read32(ctx, n + 8));
    return out;
}

// The Node part starts 0x30 below the handle and keeps its child list at +0x14: handle 0x1038
// gives the list at 0x101c.
std::vector<uint32_t> Scene2Test::child_objects(uint32_t handle) { return payloads(handle - 0x30 + 0x14); }

std::vector<std::string> Scene2Test::child_names(uint32_t handle) {
    std::vector<std::string> out;
    for (uint32_t c : child_objects(handle)) out.push_back(node_name(handle_of(c)));
    return out;
}

}  // namespace recomp::test
