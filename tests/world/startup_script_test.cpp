// The start-up definitions script: loaded from data directory 5, run and released.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kRunScriptFile = 0x479050, kName = 0x20900000, kPathBuffer = 0x20900100;

// The three results default to success, and a case overrides them. held follows ownership: a block
// enters on a successful load and leaves when it is freed.
struct ScriptLog {
    std::vector<std::string> steps;
    uint32_t load = 1, run = 1, free = 1;
    std::vector<uint32_t> held;  // tracked blocks taken and not freed
};
ScriptLog& script_log() {
    static ScriptLog log;
    return log;
}

// The result is built in one fixed buffer, so it is good until the next call. Directory 5 and
// "defs.txt" give "dir5\defs.txt".
void data_path_fmt(CpuContext& ctx) {
    write_guest_cstr(ctx, kPathBuffer, "dir" + std::to_string(arg(ctx, 0)) + "\\" + read_guest_bytes(ctx, arg(ctx, 1)));
    return_cdecl(ctx, kPathBuffer);
}
void game_script_load(CpuContext& ctx) {
    ScriptLog& log = script_log();
    log.steps.push_back("load " + read_guest_bytes(ctx, arg(ctx, 1)));
    // A failed load writes no handle and holds no block, so a later free would have nothing to
    // match.
    if (log.load == 0) return return_cdecl(ctx, 0);
    // The handle goes back through the first argument. 33 is an arbitrary value that must reappear
    // in the run and free steps.
    write32(ctx, arg(ctx, 0), 33);
    log.held.push_back(33);
    return_cdecl(ctx, 1);
}
void game_script_run(CpuContext& ctx) {
    script_log().steps.push_back("run " + std::to_string(arg(ctx, 0)));
    return_cdecl(ctx, script_log().run);
}
void tracked_free(CpuContext& ctx) {
    ScriptLog& log = script_log();
    log.steps.push_back("free " + std::to_string(arg(ctx, 0)));
    // The block is struck off even when the call is set to answer 0, so the case of a refused free
    // still ends with nothing held.
    std::erase(log.held, arg(ctx, 0));
    return_cdecl(ctx, log.free);
}

class StartupScript : public EntityTest {
protected:
    StartupScript() {
        script_log() = {};
        register_function(0x4632b0, data_path_fmt);
        register_function(0x43f540, game_script_load);
        register_function(0x43f6e0, game_script_run);
        register_function(0x44b070, tracked_free);
        put_text(kName, "defs.txt");
    }
};

TEST_F(StartupScript, LoadsRunsAndReleases) {
    // A failed load ends the sequence at once. A failed run still frees the block before it
    // answers 0, and a refused free turns a good run into a failure. Each has its own report line.
    struct Case {
        uint32_t load, run, free, result;
        std::vector<std::string> steps;
        std::vector<uint32_t> lines;
    } cases[] = {
        {1, 1, 1, 1, {"load dir5\\defs.txt", "run 33", "free 33"}, {}},
        {0, 1, 1, 0, {"load dir5\\defs.txt"}, {2554}},
        {1, 0, 1, 0, {"load dir5\\defs.txt", "run 33", "free 33"}, {2564}},
        {1, 1, 0, 0, {"load dir5\\defs.txt", "run 33", "free 33"}, {2574}},
    };
    for (const Case& c : cases) {
        // The reset comes first because it also puts the three results back to 1.
        script_log() = {};
        script_log().load = c.load;
        script_log().run = c.run;
        script_log().free = c.free;
        log().report_lines.clear();
        EXPECT_EQ(call_cdecl(kRunScriptFile, {kName}), c.result);
        EXPECT_EQ(script_log().steps, c.steps);
        EXPECT_EQ(log().report_lines, c.lines);
        EXPECT_TRUE(script_log().held.empty()) << "no block is held afterwards";
    }
}

}  // namespace
}  // namespace recomp::test
