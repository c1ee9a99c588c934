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
#include "host/kernel32/time.h"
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

// The room of the game's playlist, in entries: its track numbers at 0x4fe68c, up to its position word at
// 0x4fe820 (100 tracks and the end mark).
constexpr uint32_t kPlaylistRoom = (0x4fe820 - 0x4fe68c) / 4;
// A track gives a frame of sound when it decodes one display period of its own samples.
constexpr double kDisplayRate = 60.0;

// The wait of an end notice once the music has fallen silent (below): a second of the game's time.
constexpr uint64_t kSilentNoticeMs = 1000;

// The end of a play, whose last track ended or could not start: the CD device's notice follows, which the game
// answers with a play of its playlist's next entry, going round the list. Unlike a CD device, which tells of the
// end as it comes, the notice waits until the game has run a frame since it asked for the play: with tracks that
// end as they start (missing, broken, or files that hold no sound) notices that came at once would follow one
// another through the message loop, which would never run a frame again.
//
// Only the tracks asked for are seen here, not the list, and a list may name a track any number of times; but
// between two plays of an entry that gives sound the game plays at most the other entries its playlist can hold.
// So once more tracks in a row than the playlist's room have given no sound, no entry of the list can: the music
// has fallen silent. Its plays still end with their notice, but, unlike a CD device, only a second of the game's
// own time after the play began (the time it reads, so that a run on frame time repeats): the game keeps
// answering with its list's next entry, so that a list it sets later without a play of its own (its next end
// notice starts it) plays within a second, while a list of tracks that give no sound costs one try a second,
// however fast the game's loop turns (a menu of the software build turns thousands of times a second). A list
// that holds a track that can play never falls silent.
void play_ended(CpuContext& ctx, PlayStart play) {
    AudioState& audio = audio_state(ctx);
    audio.notice_turn = play.turn + 1;
    audio.notice_ms.reset();
    if (audio.silent_tracks > kPlaylistRoom) audio.notice_ms = play.ms + kSilentNoticeMs;
    cd_release_notice(ctx);
}

// A track that could not start (no source, no file of the track, a file that is no Ogg Vorbis stream or of a
// layout the mixer does not take) gives no sound, and ends the play.
void track_could_not_start(CpuContext& ctx, PlayStart play) {
    AudioState& audio = audio_state(ctx);
    audio.music_player.reset();
    ++audio.silent_tracks;
    play_ended(ctx, play);
}

void mci_send_command(CpuContext& ctx) {
    uint32_t message = arg(ctx, 1), flags = arg(ctx, 2), param = arg(ctx, 3);
    switch (message) {
        case MCI_OPEN: write32(ctx, param + 4, 1); break;
        case MCI_PLAY: {
            uint32_t from = read32(ctx, param + 4), to = read32(ctx, param + 8);
            // A play asked for in the loop turn of an end notice is the game's answer to it, and goes on with the
            // round of its list; any other play is the game's own, which begins a new count of silent tracks.
            HostState& host = ctx.host_state();
            const PlayStart play{host.loop_turns, kernel_run_milliseconds(host)};
            // The CD's trace of a play is one line, "  CD play F to T". We print a second line after it that the
            // trace does not have, "  game time N ms": the game's kernel clock at the play, in whole milliseconds
            // since the start. The silent music's end notice waits its second from that time, so how many plays
            // a stretch of the game makes depends on how long the stretch took, and on the wall clock only the
            // run itself can tell that; a reader of the trace (the music whole runs) takes the time from here.
            if (tracing()) {
                say("  CD play " + std::to_string(from) + " to " + std::to_string(to));
                say("  game time " + std::to_string(play.ms) + " ms");
            }
            AudioState& audio = audio_state(ctx);
            if (audio.answer_turn != play.turn) audio.silent_tracks = 0;
            audio.answer_turn.reset();
            cd_track_start(ctx, from, std::max(to, from + 1), play);
            break;
        }
        case MCI_STOP: {
            // A stopped device gives no notice, also not the one waiting for the game's next frame.
            AudioState& audio = audio_state(ctx);
            audio.music_player.reset();
            audio.notice_turn.reset();
            audio.notice_ms.reset();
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

ReadBudget& music_read_budget(CpuContext& ctx) {
    AudioState& audio = audio_state(ctx);
    const uint64_t turn = ctx.host_state().loop_turns;
    if (audio.read_turn != turn) {
        audio.read_turn = turn;
        audio.read_budget.bytes = kMusicBytesATurn;
        audio.read_budget.comment_bytes = kMusicCommentBytesATurn;
    }
    return audio.read_budget;
}

// The start reads the track's headers within the turn's reading (music_read_budget): a track's usual headers fit,
// and it starts at once, as the device's does. Unlike the device's, a track whose headers are longer than that
// (a comment that holds a picture, say) starts in a later turn, once the mixer has read the rest of them, and one
// whose headers then fail could not start and ends its play then: the game's thread never reads more of a file
// in a frame than the turn allows, whatever the file holds. A turn reads a comment, which is only checked, at
// kMusicCommentBytesATurn more than the rest, so that even a comment of tens of megabytes starts its track, or
// fails, within a second or so.
void cd_track_start(CpuContext& ctx, uint32_t from, uint32_t to, PlayStart play) {
    AudioState& audio = audio_state(ctx);
    audio.music_player.reset();
    // The new start replaces the track before it, and with it the notice of a play that ended.
    audio.notice_turn.reset();
    audio.notice_ms.reset();
    const MusicSource* source = chosen_source(ctx);
    if (!source) return track_could_not_start(ctx, play);
    TrackPath path = music_track_path(ctx, source->prefix);
    char number[16];
    std::snprintf(number, sizeof number, "%02u", from);
    std::string file = path.stem + number + ".ogg";
    if (tracing()) say("  CD track " + std::to_string(from) + " from " + source->prefix);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path.folder, ec)) {
        if (ascii_lower(entry.path().filename().string()) != file) continue;
        std::unique_ptr<OggTrackReader> reader = OggTrackReader::open(entry.path().string());
        if (!reader) break;
        MusicPlayer player;
        player.reader = std::move(reader);
        player.current_track = from;
        player.end_track = to;
        player.play = play;
        audio.music_player = std::move(player);
        cd_track_read_headers(ctx);
        return;
    }
    track_could_not_start(ctx, play);
}

bool cd_track_read_headers(CpuContext& ctx) {
    AudioState& audio = audio_state(ctx);
    MusicPlayer& player = *audio.music_player;
    if (player.started) return true;
    switch (player.reader->read_headers(music_read_budget(ctx))) {
        case OggTrackReader::Headers::pending: return false;
        case OggTrackReader::Headers::failed: track_could_not_start(ctx, player.play); return false;
        case OggTrackReader::Headers::ready: break;
    }
    player.channels = player.reader->channels();
    player.sample_rate = player.reader->sample_rate();
    player.started = true;
    return true;
}

void cd_track_ended(CpuContext& ctx, const MusicPlayer& player) {
    AudioState& audio = audio_state(ctx);
    // A track that ended having decoded less than a frame of sound (a file that holds none, or is cut behind its
    // headers) counts as one that could not start.
    if (double(player.decoded_frames) * kDisplayRate < player.sample_rate) {
        ++audio.silent_tracks;
    } else {
        audio.silent_tracks = 0;
    }
    const uint32_t next = player.current_track + 1;
    if (next < player.end_track) {
        cd_track_start(ctx, next, player.end_track, player.play);
    } else {
        play_ended(ctx, player.play);
    }
}

void cd_release_notice(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    AudioState& audio = audio_state(ctx);
    if (!audio.notice_turn || host.loop_turns < *audio.notice_turn) return;
    if (audio.notice_ms && kernel_run_milliseconds(host) < *audio.notice_ms) return;
    audio.notice_turn.reset();
    audio.notice_ms.reset();
    host.messages.push_back({MM_MCINOTIFY, 1, 1});
    audio.answer_turn = host.loop_turns;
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
