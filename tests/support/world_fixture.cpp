/*
 * Stands doubles at the guest addresses and import slots that the world tables' code calls. They
 * share one WorldLog, kept in the context's host state: a test sets the answers there, runs the
 * translated code, then reads back the calls that were noted. The constructor registers the
 * function doubles first, then builds small guest objects whose vtables lead to further doubles,
 * so that virtual calls land in the same log.
 */
#include "support/world_fixture.h"

#include <algorithm>

#include "host/mod/guest_string.h"

// The translations that the entity fixture replaces by doubles, put back for the world tables' tests.
namespace sporewake {
void table_a_set_model(recomp::CpuContext& ctx);
void entity_object_release(recomp::CpuContext& ctx);
}  // namespace sporewake

namespace recomp::test {
namespace {

constexpr uint32_t kDoubles = 0x7E600000;

WorldLog& log_of(CpuContext& ctx) { return ctx.host_state().group<WorldLog>(); }

// Puts self before the stack arguments. A self of 0 is left out, so a method called with ecx 0
// logs one word fewer. The doubles note before they return, while the arguments are still in place
// on the stack.
void note(CpuContext& ctx, const char* what, unsigned args, uint32_t self = 0) {
    WorldLog::Call call{what, {}};
    if (self != 0) call.args.push_back(self);
    for (unsigned i = 0; i < args; ++i) call.args.push_back(arg(ctx, i));
    log_of(ctx).calls.push_back(call);
}

// What must be a named array, because a string literal cannot be a template argument. Result is
// read from the log at the call, so a test may change the answer after the double is registered.
template <const char* What, unsigned Args, uint32_t WorldLog::*Result>
void cdecl_double(CpuContext& ctx) {
    note(ctx, What, Args);
    return_cdecl(ctx, log_of(ctx).*Result);
}
template <const char* What, unsigned Args>
void cdecl_one(CpuContext& ctx) {
    note(ctx, What, Args);
    return_cdecl(ctx, 1);
}
// Answers the object itself, as a constructor does. Args must equal the number of words the caller
// pushed, since the callee takes them off the stack.
template <const char* What, unsigned Args>
void thiscall_double(CpuContext& ctx) {
    note(ctx, What, Args, ctx.ecx);
    return_stdcall(ctx, Args, ctx.ecx);
}

constexpr char kObjfwInit[] = "objfw_init", kCheck[] = "check_data_files", kEffectsCreate[] = "effects_create",
               kEffectsFree[] = "effects_free", kObjfwShutdown[] = "objfw_shutdown",
               kStringMake[] = "string", kStringDestroy[] = "~string", kSceneReset[] = "scene_reset",
               kSceneRelease[] = "scene_release", kVisit[] = "objfw_visit_global", kMatrixA[] = "glue_matrix_op_a",
               kMatrixB[] = "glue_matrix_op_b", kRotation[] = "glue_node_set_rotation",
               kListRemove[] = "global_object_list_remove", kNodeGiveUp[] = "node_give_up",
               kSignal[] = "signal", kEndUse[] = "end_use";

void tracked_alloc(CpuContext& ctx) {
    WorldLog& log = log_of(ctx);
    note(ctx, "tracked_alloc", 3);
    // The call is already noted here, so a refused one still shows in the log, but it uses up no
    // handle or block. With the default of 0, only a request for 0 bytes is refused.
    if (arg(ctx, 1) == log.refused_alloc_size) return return_cdecl(ctx, 0);
    EntityLog& entities = ctx.host_state().group<EntityLog>();
    // The count includes this call: on an empty log the handle is 11, and the block's address goes
    // to 0x50de50 + 74 * 11 + 4 = 0x50e182.
    uint32_t handle = 10 + static_cast<uint32_t>(log.calls.size());
    write32(ctx, arg(ctx, 0), handle);
    write32(ctx, 0x50de50 + 74 * handle + 4, entities.next_block);
    // The stride is fixed whatever size was asked for, so blocks stay apart only up to 0x40000
    // bytes.
    entities.next_block += 0x40000;
    return_cdecl(ctx, 1);
}
// Handle 0xBAD is the one whose release fails, for tests of the failure path.
void tracked_free(CpuContext& ctx) {
    note(ctx, "tracked_free", 1);
    return_cdecl(ctx, arg(ctx, 0) == 0xBAD ? 0 : 1);
}
void registry_scene(CpuContext& ctx) {
    note(ctx, "registry_scene", 1, ctx.ecx);
    return_stdcall(ctx, 1, kSceneDouble);
}
// Leaves no note, so model lookups do not appear among the logged calls.
void engine_find(CpuContext& ctx) {
    std::string name = read_guest_bytes(ctx, arg(ctx, 0));
    const auto& models = log_of(ctx).models;
    auto it = models.find(name);
    return_cdecl(ctx, it == models.end() ? 0xFFFFFFFFu : it->second);
}
void node_position(CpuContext& ctx) {
    note(ctx, "glue_node_get_position", 4);
    // Writes 900, 901 and 902 through arguments 1 to 3, so that swapped coordinates would show.
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, arg(ctx, 1 + i), 900 + i);
    return_cdecl(ctx, 1);
}
void base_lookup(CpuContext& ctx) {
    note(ctx, "lookup", 1, ctx.ecx);
    const auto& lookups = log_of(ctx).lookups;
    auto it = lookups.find(arg(ctx, 0));
    return_stdcall(ctx, 1, it == lookups.end() ? 0 : it->second);
}
void dynamic_cast_double(CpuContext& ctx) {
    note(ctx, "cast", 5);
    uint32_t object = arg(ctx, 0);
    return_cdecl(ctx, object == log_of(ctx).cast_refused ? 0 : object);
}

}  // namespace

std::vector<std::string> WorldLog::names() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.what);
    return out;
}

// Searches from the newest call back. An empty result means either no such call or one noted
// without arguments.
std::vector<uint32_t> WorldLog::args_of(const std::string& what) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->what == what) return it->args;
    return {};
}

WorldTest::WorldTest() {
    // The base class's constructor has already run, so these two registrations come after its
    // doubles for the same addresses.
    register_function(0x4052b0, sporewake::table_a_set_model);
    register_function(0x405350, sporewake::entity_object_release);
    register_function(0x44af30, tracked_alloc);
    register_function(0x44b070, tracked_free);
    register_function(0x485900, cdecl_double<kObjfwInit, 0, &WorldLog::objfw_init>);
    register_function(0x407e90, cdecl_double<kCheck, 0, &WorldLog::check_data_files>);
    register_function(0x41de40, cdecl_double<kEffectsCreate, 0, &WorldLog::effects_create>);
    register_function(0x41de90, cdecl_double<kEffectsFree, 0, &WorldLog::effects_free>);
    register_function(0x487b13, cdecl_one<kObjfwShutdown, 0>);
    register_function(0x4960f5, cdecl_one<kVisit, 2>);
    register_function(0x42c890, cdecl_one<kMatrixA, 4>);
    register_function(0x42c900, cdecl_one<kMatrixB, 4>);
    register_function(0x42cac0, cdecl_one<kRotation, 7>);
    register_function(0x42c820, node_position);
    register_function(0x409670, cdecl_double<kListRemove, 1, &WorldLog::list_remove>);
    register_function(0x4038f0, engine_find);
    bind_import(0x525714, thiscall_double<kStringMake, 2>);
    bind_import(0x52571c, thiscall_double<kStringDestroy, 0>);
    bind_import(0x5256d4, dynamic_cast_double);

    // The registry (slot 7 gives the scene), the scene (slots 9 and 11), a node (slot 2 gives an attachment
    // up) whose virtual base lies at +0x10, an attachment of the same shape, and the interface both answer.
    std::vector<uint32_t> slots(12, 0);
    uint32_t next_vtable = 0x20790000;
    // Writes all 12 vtable entries, with 0 in those not named, so slot numbers must stay below 12.
    // The entries take 0x30 bytes, and the step of 0x40 keeps the vtables apart.
    auto object = [&](uint32_t address, std::initializer_list<std::pair<unsigned, uint32_t>> entries) {
        std::fill(slots.begin(), slots.end(), 0);
        for (auto [slot, fn] : entries) slots[slot] = fn;
        uint32_t vtable = next_vtable;
        next_vtable += 0x40;
        put32(address, vtable);
        for (uint32_t i = 0; i < slots.size(); ++i) put32(vtable + 4 * i, slots[i]);
    };
    register_function(kDoubles + 0x00, registry_scene);
    register_function(kDoubles + 0x10, thiscall_double<kSceneReset, 0>);
    register_function(kDoubles + 0x20, thiscall_double<kSceneRelease, 1>);
    register_function(kDoubles + 0x30, thiscall_double<kNodeGiveUp, 1>);
    register_function(kDoubles + 0x40, base_lookup);
    register_function(kDoubles + 0x50, thiscall_double<kSignal, 0>);
    // Logs under the same name as the entry before it, but takes one argument, which follows the
    // object's address in the log.
    register_function(kDoubles + 0x60, thiscall_double<kSignal, 1>);
    register_function(kDoubles + 0x70, thiscall_double<kEndUse, 0>);
    object(kRegistryDouble, {{7, kDoubles + 0x00}});
    put32(0x4f68f0, kRegistryDouble);
    object(kSceneDouble, {{9, kDoubles + 0x10}, {11, kDoubles + 0x20}});
    for (uint32_t holder : {kNodeDouble, kAttachmentDouble}) {
        object(holder, {{2, kDoubles + 0x30}});
        put32(holder + 4, holder + 0x40);  // its vbtable: the virtual base 0x10 bytes past holder + 4
        // The displacement counts from the vbtable pointer's own place: for kNodeDouble,
        // 0x20700204 + 0x0c = 0x20700210, where the base's vtable pointer is put next.
        put32(holder + 0x44, 0x0c);
        object(holder + 0x10, {{1, kDoubles + 0x40}});
    }
    object(kInterfaceDouble, {{4, kDoubles + 0x50}, {2, kDoubles + 0x70}});
    object(kSwitchDouble, {{4, kDoubles + 0x60}, {2, kDoubles + 0x70}});
}

WorldLog& WorldTest::world_log() { return log_of(ctx); }

void WorldTest::create_tables() {
    EXPECT_EQ(call_cdecl(0x4046a0, {}), 1u);
    // Drops the calls of the creation so that a test sees only its own; the answers set in the log
    // stay.
    world_log().calls.clear();
}

}  // namespace recomp::test
