// HostState: everything the host services keep between calls, one record per run, owned by the CpuContext and
// used on the game thread only.
//
// Fields shared across service families sit here directly. Each service family keeps its own group (sound,
// files, window messages, DirectDraw, Glide, registry, input, timers, ...) in a struct declared in its own
// header and reached with host.group<T>(); the group is made with its default values on first use, so adding a
// family never touches this file.
#pragma once

#include <chrono>
#include <deque>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/mod/messages.h"
#include "loader/music_source.h"
#include "loader/running_module.h"

namespace recomp {

using MonoClock = std::chrono::steady_clock;

namespace detail {
size_t next_host_group_id();
template <typename T>
inline const size_t host_group_id = next_host_group_id();
}  // namespace detail

struct HostState {
    explicit HostState(std::string folder = {});
    ~HostState();
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;

    template <typename T>
    T& group() {
        size_t id = detail::host_group_id<T>;
        if (id >= groups_.size()) groups_.resize(id + 1);
        if (!groups_[id]) groups_[id] = std::make_unique<Holder<T>>();
        return static_cast<Holder<T>*>(groups_[id].get())->value;
    }
    template <typename T>
    bool has_group() const {
        size_t id = detail::host_group_id<T>;
        return id < groups_.size() && groups_[id] != nullptr;
    }

    std::string game_folder;
    std::vector<RunningModule> modules;
    std::deque<QueuedMessage> messages;
    MonoClock::time_point start_time = MonoClock::now();

    // Guest heap (guest_alloc / guest_free).
    uint32_t heap_top = 0x20000000u;
    std::unordered_map<uint32_t, std::vector<uint32_t>> heap_free_lists;

    // Values handed over by the loader from the game description and the start-up.
    std::string title;
    std::string command_line;
    std::vector<uint8_t> icon;
    std::vector<MusicSource> music;
    std::string disc_label;
    // The game options: (option key, chosen choice index), in the description's order.
    std::vector<std::pair<std::string, uint64_t>> settings;

    uint32_t cursor_x = 320, cursor_y = 240;
    uint32_t tick_last = 0, tick_repeats = 0;
    uint32_t display_width = 640, display_height = 480;
    double asleep_seconds = 0.0;
    double present_seconds = 0.0;
    // Turns of the game's message loop: PeekMessageA calls that found no message, after each of which the game
    // runs one frame of its current screen, whatever the build draws with.
    uint64_t loop_turns = 0;
    uint32_t last_error = 0;
    uint32_t virtual_alloc_top = 0x60000000u;
    uint32_t next_handle = 0x100;
    uint32_t command_line_a = 0, command_line_w = 0, environment_a = 0, environment_w = 0;
    uint32_t main_window = 0, window_proc = 0;
    uint32_t frame_rate_choice = 0;
    bool window_shown = false;
    bool game_flips = false;

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <typename T>
    struct Holder : HolderBase {
        T value{};
    };
    std::vector<std::unique_ptr<HolderBase>> groups_;
};

// The one handle counter of every service that hands out handles: 0x104, 0x108, ...
inline uint32_t new_handle(HostState& host) {
    host.next_handle += 4;
    return host.next_handle;
}

}  // namespace recomp
