// Fixture for tests of the engine modules (both engine builds and their service library): every translation
// installed, a thread block, a temporary game folder served by the real kernel file services, the engines'
// service slots and the library's own imports bound as the loader binds them, and the engines' data texts laid
// down with test values, and the engine images' headers with the sub-object frames' start read as the loader's
// placing of each image reads it.
//
// This file and engine_fixture.cpp are the one place that knows the test values of the engine modules' data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/both_builds.h"
#include "support/guest_fixture.h"
#include "support/temp_game_folder.h"

namespace recomp::test {

// What the doubles of the engine tests saw.
struct EngineTestLog {
    std::vector<std::string> shown;  // messages that reached the library's report routines
    struct Load {
        uint32_t load_a, load_b, slot;
    };
    std::vector<Load> loads;     // TextureLoader calls
    uint32_t loader_result = 1;  // what the TextureLoader double answers
};

// The geometry's engine data for both builds: true sine and arctangent tables (as the maths step loads them),
// the matrix_to_float scale 1/16384, the light direction (0, 0x4000, 0) and an environment-map base of 0. Tests of
// the executable that run the real engine entries lay it down too.
void put_engine_geometry_data(CpuContext& ctx);
inline constexpr int16_t kEngineLightDirection[3] = {0, 0x4000, 0};
inline constexpr float kEngineMatrixFloatScale = 1.0f / 16384.0f;

// The engine images as the tests place them: 0xB0000 bytes from each build's base, the headers (one writable
// section from +0x1000 to the end) at the base, as the loader places them. Their data's start of the sub-object
// frames, the value of sub_object_stack_top that each image holds, is a place of its own in the part of the image
// that no code reads, not the word after the stack top, so that code that took the area to be there fails.
inline constexpr uint32_t kEngineImageSize = 0xB0000;
inline constexpr BuildAddress kSubObjectFrameArea{0x160a8000, 0x150a8000};
void put_engine_image_headers(CpuContext& ctx, EngineBuild build);

class EngineTest : public GuestTest, public ::testing::WithParamInterface<EngineBuild> {
protected:
    EngineTest();

    EngineBuild build() const { return GetParam(); }
    EngineTestLog& log();

    // The test values of the engines' texts: the data files' names, the short text of every path and the messages,
    // each within the room the engines' data gives it.
    static constexpr const char* kModelFile = "models.bin";
    static constexpr const char* kIndexFile = "models.idx";
    static constexpr const char* kSineFile = "sine.tab";
    static constexpr const char* kArctangentFile = "arc.tab";
    static constexpr const char* kDirectoryFile = "tex.dir";
    static constexpr const char* kSuffix = "(s)";
    // The message text at an engine text address, as laid down.
    static std::string message_text(uint32_t address);

    // Guest texts and blocks in a scratch area of the test's own.
    uint32_t text(std::string_view bytes);
    uint32_t room(uint32_t size);

    // An EngineConfig whose three directories are "C:\GAME\<dir>" (the game folder's <dir>), with the given slots
    // and texture memory and the TextureLoader double.
    uint32_t make_config(const std::string& resource_dir, const std::string& math_dir, const std::string& texture_dir,
                         int32_t slots, uint32_t texture_memory);
    static constexpr uint32_t kLoaderDouble = 0x7E100000;

    void put_geometry_data() { put_engine_geometry_data(ctx); }

    TempGameFolder folder{ctx};
    uint32_t fs_block = 0;

private:
    uint32_t scratch_ = 0x10000000u;
};

}  // namespace recomp::test
