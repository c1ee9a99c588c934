// Frame time ("clock:frames"): a road whose steps are timed (the mission screen's strike and its event, the
// turn screen's phases while the computer's side acts) takes the same road whether the machine is quiet or busy.
// Its rules' draws are left as the run's own generators give them: on frame time the game seeds them from a tick
// count that follows the frames, so the same frames make the same draws.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

// The game's memory the road compares at its end: its data from 0x4c0000 to 0x530000, every word of it (the
// words that hold the tick count too, for the tick count follows the frames).
constexpr uint32_t kMemoryStart = 0x4c0000, kMemoryEnd = 0x530000;

// The road to the second turn without the rules' draws set, a picture at each step: the mission screen, the
// runner moved, the bastion struck, the second turn; the call counts from the mission screen on, and the
// memory at the end.
std::string repeated_road() {
    return road_to_mission_screen() + " shot:screen profile" + road_move() + " shot:moved" + road_strike() +
           " shot:struck" + road_close_page() + road_end_turn() + " shot:turn2 dump:memory," +
           hex_text(kMemoryStart) + "," + hex_text(kMemoryEnd - kMemoryStart) + " hits:400000 quit";
}

// Threads that keep the processors busy while they live.
class BusyThreads {
public:
    explicit BusyThreads(unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                uint64_t x = 1;
                while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005u + 1442695040888963407u;
                sink_.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~BusyThreads() {
        stop_.store(true);
        for (std::thread& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sink_{0};
    std::vector<std::thread> threads_;
};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The words that differ between two copies of the memory (the first 32 of them), with the values of each.
std::string differing_words(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::string words;
    size_t n = 0;
    for (size_t i = 0; i + 4 <= a.size() && n < 32; i += 4) {
        if (a.compare(i, 4, b, i, 4) == 0) continue;
        uint32_t x = 0, y = 0;
        a.copy(reinterpret_cast<char*>(&x), 4, i);
        b.copy(reinterpret_cast<char*>(&y), 4, i);
        words += " " + hex_text(kMemoryStart + static_cast<uint32_t>(i)) + " (" + hex_text(x) + ", " + hex_text(y) + ")";
        ++n;
    }
    return words;
}

// The lines of a run's output: the traced start-up calls, the pictures with their frames, the expectations met,
// the call counts and the game's reports.
std::vector<std::string> road_lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(WholeRun, OnFrameTimeARoadRunTwiceAloneAndBesideBusyThreadsTakesTheSameFramesAndLeavesTheSameGame) {
    const char* kShots[] = {"screen", "moved", "struck", "turn2"};
    // The second run starts from the game folder as the first found it (the first leaves its saves and options).
    const fs::path folder = game_folder(), kept = fs::path(root_) / "game_before";
    fs::copy(folder, kept, fs::copy_options::recursive);
    RunResult alone = run(repeated_road(), "--addon");
    expect_reports(alone, {sides_page_callback()});
    expect_road_ended(alone);
    std::vector<std::optional<Picture>> pictures;
    for (const char* name : kShots) pictures.push_back(read_png(out_folder() + "/" + name + ".png"));
    const std::string memory = file_text(out_folder() + "/memory.bin");
    ASSERT_EQ(memory.size(), kMemoryEnd - kMemoryStart);

    fs::remove_all(folder);
    fs::copy(kept, folder, fs::copy_options::recursive);
    RunResult loaded;
    {
        BusyThreads busy(4);
        loaded = run(repeated_road(), "--addon");
    }
    expect_reports(loaded, {sides_page_callback()});
    expect_road_ended(loaded);
    // Every line the runs printed: the frame of each picture, each expectation met, every call count.
    EXPECT_EQ(road_lines(loaded.output), road_lines(alone.output));
    EXPECT_EQ(differing_words(file_text(out_folder() + "/memory.bin"), memory), "") << "the game's memory differs";
    for (size_t i = 0; i < std::size(kShots); ++i) {
        SCOPED_TRACE(kShots[i]);
        const std::optional<Picture> again = read_png(out_folder() + "/" + kShots[i] + ".png");
        ASSERT_TRUE(pictures[i] && again);
        EXPECT_EQ(again->width, pictures[i]->width);
        EXPECT_EQ(again->height, pictures[i]->height);
        EXPECT_TRUE(again->rgb == pictures[i]->rgb) << "the pictures differ";
    }
}

}  // namespace
}  // namespace whole_run
