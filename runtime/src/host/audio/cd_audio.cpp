// CD audio through MCI and the CD volume through the mixer services of "audio.dll": track N plays from an Ogg
// Vorbis file of the game's music folder, and its end reaches the game as the CD device's notice.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "cpu/kit.h"
#include "host/audio/audio_state.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t MCI_OPEN = 0x803, MCI_PLAY = 0x806, MCI_STOP = 0x808, MCI_STATUS = 0x814;
constexpr uint32_t MCI_STATUS_ITEM = 0x100;
constexpr uint32_t kMixerHandle = 19800, kCdLine = 0x10000, kVolumeControl = 1;
constexpr uint32_t kVolumeType = 0x50030001u;
constexpr uint32_t MMSYSERR_INVALPARAM = 11, MIXERR_INVALLINE = 1024, MIXERR_INVALCONTROL = 1025;

bool tracing() { return std::getenv("RECOMP_TRACE") != nullptr; }

void say(const std::string& line) { std::cout << line << '\n' << std::flush; }

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct TrackPath {
    fs::path folder;
    std::string stem;
};

TrackPath music_track_path(const CpuContext& ctx, const std::string& prefix) {
    const std::string& game = ctx.host->game_folder;
    size_t slash = prefix.rfind('/');
    if (slash == std::string::npos) return {fs::path(game), ascii_lower(prefix)};
    return {fs::path(game) / prefix.substr(0, slash), ascii_lower(prefix.substr(slash + 1))};
}

const MusicSource* chosen_source(const CpuContext& ctx) {
    for (const MusicSource& s : ctx.host->music)
        if (s.guest_address != 0 && read32(ctx, s.guest_address) == s.expected) return &s;
    for (const MusicSource& s : ctx.host->music)
        if (s.guest_address == 0) return &s;
    return nullptr;
}

// The track number in a file name "{stem}{number}.ogg", or none.
std::optional<uint32_t> track_number(const std::string& lower_name, const std::string& stem) {
    if (lower_name.size() < stem.size() + 4 || lower_name.compare(0, stem.size(), stem) != 0 ||
        lower_name.compare(lower_name.size() - 4, 4, ".ogg") != 0)
        return std::nullopt;
    std::string middle = lower_name.substr(stem.size(), lower_name.size() - stem.size() - 4);
    size_t i = !middle.empty() && middle[0] == '+' ? 1 : 0;
    if (i >= middle.size()) return 0u;
    uint64_t n = 0;
    for (; i < middle.size(); ++i) {
        if (middle[i] < '0' || middle[i] > '9') return 0u;
        n = n * 10 + uint64_t(middle[i] - '0');
        if (n > 0xFFFFFFFFull) return 0u;
    }
    return static_cast<uint32_t>(n);
}

// Whether the tracks that failed in a row make the same round twice: the game, which answers every end notice
// by playing the next entry of its list and begins the list again after its last entry, is going round a list
// none of whose tracks can start. Only the tracks asked for are seen here, not the list, and a list may name a
// track twice: a track failing again would end the round too soon, before a track further on that can play. (A
// list that names one run of tracks twice in a row before a track that plays still falls silent before it.)
bool went_round_twice(const std::vector<uint32_t>& failed) {
    const size_t half = failed.size() / 2;
    return half > 0 && failed.size() % 2 == 0 && std::equal(failed.begin(), failed.begin() + half, failed.begin() + half);
}

// A start that failed (no source, no file of the track, a file that is no Ogg Vorbis stream). The play ends at
// once, as the game hears by the CD device's notice; but the notice is not queued at once, before the play
// returns: it is held until the game has run a frame. The game answers a notice with a play of its next entry,
// so with no entry that can start, notices queued at once would follow one another in the message loop, which
// would never run a frame again: a music folder without the tracks of the chosen set would stop the game. When
// the failures in a row have gone round the list twice, this one gets no notice at all: the music is silent
// until the game begins a play of its own.
void track_did_not_start(CpuContext& ctx, uint32_t track) {
    AudioState& audio = audio_state(ctx);
    audio.failed_tracks.push_back(track);
    if (went_round_twice(audio.failed_tracks)) return;
    audio.held_notice_turn = ctx.host_state().loop_turns;
}

void mci_send_command(CpuContext& ctx) {
    uint32_t message = arg(ctx, 1), flags = arg(ctx, 2), param = arg(ctx, 3);
    switch (message) {
        case MCI_OPEN: write32(ctx, param + 4, 1); break;
        case MCI_PLAY: {
            uint32_t from = read32(ctx, param + 4), to = read32(ctx, param + 8);
            if (tracing()) say("  CD play " + std::to_string(from) + " to " + std::to_string(to));
            // A play asked for in the loop turn of an end notice is the game's answer to it, and goes on with the
            // round of its list; any other play is the game's own, which starts a new count of failures.
            AudioState& audio = audio_state(ctx);
            if (audio.notice_queued_turn != ctx.host_state().loop_turns) audio.failed_tracks.clear();
            audio.notice_queued_turn.reset();
            cd_track_start(ctx, from, std::max(to, from + 1));
            break;
        }
        case MCI_STOP: {
            // A stopped device gives no notice, also not the one held for a track that could not start.
            AudioState& audio = audio_state(ctx);
            audio.music_player.reset();
            audio.held_notice_turn.reset();
            break;
        }
        case MCI_STATUS:
            if (flags & MCI_STATUS_ITEM) {
                uint32_t item = read32(ctx, param + 8);
                write32(ctx, param + 4, item == 4 ? 526 : item == 3 ? music_track_count(ctx) : 0);
            }
            break;
        default: break;
    }
    return_stdcall(ctx, 4, 0);
}

void mci_get_error_string(CpuContext& ctx) {
    write8(ctx, arg(ctx, 1), 0);
    return_stdcall(ctx, 3, 1);
}

void mixer_get_num_devs(CpuContext& ctx) { return_stdcall(ctx, 0, 1); }

void mixer_open(CpuContext& ctx) {
    if (arg(ctx, 1) != 0) return return_stdcall(ctx, 5, MMSYSERR_INVALPARAM);
    write32(ctx, arg(ctx, 0), kMixerHandle);
    return_stdcall(ctx, 5, 0);
}

void mixer_close(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }

void mixer_get_line_info(CpuContext& ctx) {
    uint32_t line = arg(ctx, 1), flags = arg(ctx, 2);
    if ((flags & 0xF) != 3 || read32(ctx, line + 24) != 0x1005) return return_stdcall(ctx, 3, MIXERR_INVALLINE);
    write32(ctx, line + 12, kCdLine);
    write32(ctx, line + 28, 2);
    write32(ctx, line + 32, 0);
    write32(ctx, line + 36, 1);
    return_stdcall(ctx, 3, 0);
}

void mixer_get_line_controls(CpuContext& ctx) {
    uint32_t controls = arg(ctx, 1), flags = arg(ctx, 2);
    if ((flags & 0xF) != 2 || read32(ctx, controls + 4) != kCdLine || read32(ctx, controls + 8) != kVolumeType)
        return return_stdcall(ctx, 3, MIXERR_INVALCONTROL);
    if (read32(ctx, controls + 16) < 148) return return_stdcall(ctx, 3, MMSYSERR_INVALPARAM);
    uint32_t c = read32(ctx, controls + 20);
    fill_guest(ctx, c, 0, 148);
    write32(ctx, c, 148);
    write32(ctx, c + 4, kVolumeControl);
    write32(ctx, c + 8, kVolumeType);
    write_guest_cstr(ctx, c + 24, "CD Volume");
    write_guest_cstr(ctx, c + 40, "CD Audio Volume");
    write32(ctx, c + 104, 0xFFFF);
    write32(ctx, c + 124, 0xFFFF);
    return_stdcall(ctx, 3, 0);
}

void mixer_get_control_details(CpuContext& ctx) {
    uint32_t details = arg(ctx, 1);
    if (read32(ctx, details + 4) != kVolumeControl) return return_stdcall(ctx, 3, MIXERR_INVALCONTROL);
    uint32_t channels = std::max<uint32_t>(read32(ctx, details + 8), 1);
    uint32_t values = read32(ctx, details + 20);
    uint32_t volume = audio_state(ctx).music_volume;
    uint32_t count = std::min<uint64_t>(channels, guest_room(values, 0xFFFFFFFFu) / 4);
    for (uint32_t i = 0; i < count; ++i) write32(ctx, values + 4 * i, volume);
    return_stdcall(ctx, 3, 0);
}

void mixer_set_control_details(CpuContext& ctx) {
    uint32_t details = arg(ctx, 1);
    if (read32(ctx, details + 4) != kVolumeControl) return return_stdcall(ctx, 3, MIXERR_INVALCONTROL);
    uint32_t value = std::min<uint32_t>(read32(ctx, read32(ctx, details + 20)), 0xFFFF);
    audio_state(ctx).music_volume = value;
    say("  music volume " + std::to_string(value));
    return_stdcall(ctx, 3, 0);
}

HOST_SERVICE("audio.dll", "mciSendCommandA", mci_send_command);
HOST_SERVICE("audio.dll", "mciGetErrorStringA", mci_get_error_string);
HOST_SERVICE("audio.dll", "mixerGetNumDevs", mixer_get_num_devs);
HOST_SERVICE("audio.dll", "mixerOpen", mixer_open);
HOST_SERVICE("audio.dll", "mixerClose", mixer_close);
HOST_SERVICE("audio.dll", "mixerGetLineInfoA", mixer_get_line_info);
HOST_SERVICE("audio.dll", "mixerGetLineControlsA", mixer_get_line_controls);
HOST_SERVICE("audio.dll", "mixerGetControlDetailsA", mixer_get_control_details);
HOST_SERVICE("audio.dll", "mixerSetControlDetails", mixer_set_control_details);

}  // namespace

void cd_track_start(CpuContext& ctx, uint32_t from, uint32_t to) {
    AudioState& audio = audio_state(ctx);
    audio.music_player.reset();
    // The new start replaces the track before it, and with it the notice held for one that could not start.
    audio.held_notice_turn.reset();
    const MusicSource* source = chosen_source(ctx);
    if (source) {
        TrackPath path = music_track_path(ctx, source->prefix);
        char number[16];
        std::snprintf(number, sizeof number, "%02u", from);
        std::string file = path.stem + number + ".ogg";
        if (tracing()) say("  CD track " + std::to_string(from) + " from " + source->prefix);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(path.folder, ec)) {
            if (ascii_lower(entry.path().filename().string()) != file) continue;
            if (auto reader = OggTrackReader::open(entry.path().string())) {
                MusicPlayer player;
                player.channels = reader->channels();
                player.sample_rate = reader->sample_rate();
                player.reader = std::move(reader);
                player.current_track = from;
                player.end_track = to;
                audio.music_player = std::move(player);
                audio.failed_tracks.clear();
                return;
            }
            break;
        }
    }
    track_did_not_start(ctx, from);
}

void cd_track_ended(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    host.messages.push_back({MM_MCINOTIFY, 1, 1});
    audio_state(ctx).notice_queued_turn = host.loop_turns;
}

void cd_release_held_notice(CpuContext& ctx) {
    AudioState& audio = audio_state(ctx);
    if (!audio.held_notice_turn || ctx.host_state().loop_turns <= *audio.held_notice_turn) return;
    audio.held_notice_turn.reset();
    cd_track_ended(ctx);
}

uint32_t music_track_count(CpuContext& ctx) {
    uint32_t largest = 0;
    for (const MusicSource& source : ctx.host_state().music) {
        TrackPath path = music_track_path(ctx, source.prefix);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(path.folder, ec)) {
            // Only ASCII letters, digits and '+' can match; other bytes of a name just make it no track.
            std::string name = ascii_lower(entry.path().filename().string());
            if (auto n = track_number(name, path.stem)) largest = std::max(largest, *n);
        }
    }
    return largest;
}

}  // namespace recomp
