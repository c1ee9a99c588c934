// The game's CD music: the MCI CD-audio device opened on the CD drive, one track played at a time with the
// window told at its end, a playlist of track numbers that repeats, a hold word that stops the automatic
// advance, and the CD line's volume through the mixer.
#include "cpu/registration.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::platform {

using namespace recomp;

namespace {

constexpr uint32_t kOpenFlag = 0x4fe670, kOpenParms = 0x4fe674, kDeviceId = 0x4fe678, kTrackCount = 0x4fe688,
                   kPlaylist = 0x4fe68c, kPlaylistPos = 0x4fe820, kErrorText = 0x4fe824, kErrorTextSize = 512;
constexpr uint32_t kMixerValue = 0x4fea24, kMixerDetails = 0x4fea28, kMusicHold = 0x4fea40, kMixerHandle = 0x4fea44,
                   kMixerReady = 0x4fea48;
constexpr uint32_t kPlaylistNumbers = 100;  // and the end mark behind them
constexpr uint32_t kMaxTrack = 100;

// Texts of the open and the playlist's delimiters.
constexpr uint32_t kDeviceType = 0x4c2754, kAliasFormat = 0x4c275c, kElementFormat = 0x4c2764,
                   kDelimiters = 0x4c2768, kDelimitersSize = 10;
constexpr uint32_t kCdRoot = 0x5055a8;

constexpr uint32_t kMciSendCommandSlot = 0x525860, kMciGetErrorStringSlot = 0x525868, kMixerCloseSlot = 0x525864,
                   kMixerGetControlDetailsSlot = 0x52586c, kMixerGetLineControlsSlot = 0x525870,
                   kMixerGetLineInfoSlot = 0x525874, kMixerGetNumDevsSlot = 0x525878,
                   kMixerSetControlDetailsSlot = 0x52587c, kMixerOpenSlot = 0x525880;

constexpr uint32_t kCdPlay = 0x42bc50, kCdCountTracks = 0x42bec0;

constexpr uint32_t MCI_OPEN = 0x803, MCI_CLOSE = 0x804, MCI_PLAY = 0x806, MCI_STOP = 0x808, MCI_SET = 0x80D,
                   MCI_STATUS = 0x814;
constexpr uint32_t kOpenFlags = 0x2702;  // type, alias, element, shareable, wait
constexpr uint32_t MCI_SET_TIME_FORMAT = 0x400, MCI_FORMAT_MSF = 2, MCI_FORMAT_TMSF = 10;
constexpr uint32_t MCI_NOTIFY_FROM_TO = 0xD, MCI_STATUS_ITEM = 0x100, MCI_STATUS_NUMBER_OF_TRACKS = 3;
constexpr uint32_t MM_MCINOTIFY = 0x3B9, MCI_NOTIFY_SUCCESSFUL = 1;

// Mixer records.
constexpr uint32_t kLineSize = 168, kLineId = 12, kLineComponentType = 24;
constexpr uint32_t kControlSize = 148, kControlId = 4;
constexpr uint32_t kLineControlsSize = 24;
constexpr uint32_t COMPONENT_COMPACTDISC = 0x1005, COMPONENT_AUXILIARY = 0x1009, CONTROL_VOLUME = 0x50030001;
constexpr uint32_t GETLINEINFOF_COMPONENTTYPE = 3, GETLINECONTROLSF_ONEBYTYPE = 2;

uint32_t mci(CpuContext& ctx, uint32_t return_to, uint32_t device, uint32_t message, uint32_t flags,
             uint32_t parms) {
    return call_import(ctx, kMciSendCommandSlot, return_to, {device, message, flags, parms});
}
void note_mci_error(CpuContext& ctx, uint32_t return_to, uint32_t result) {
    call_import(ctx, kMciGetErrorStringSlot, return_to, {result, kErrorText, kErrorTextSize});
}
uint32_t device(const CpuContext& ctx) { return read32(ctx, kDeviceId); }

// MCI_OPEN of the CD-audio device on the CD drive into the 20-byte open record at parms, under an alias made
// from the tick count. Answers the result.
uint32_t open_device(CpuContext& ctx, uint32_t return_to, uint32_t parms) {
    uint32_t ticks = call_import(ctx, kGetTickCountSlot, return_to);
    fill_guest(ctx, parms, 0, 20);
    GuestLocals names(ctx, 4 + 32);
    uint32_t element = names.at, alias = names.at + 4;
    enter_in_place(ctx, kCdDriveLetter);
    uint32_t letter = static_cast<uint32_t>(static_cast<int32_t>(read_i8(ctx, kCdRoot)));
    call_crt(ctx, kWsprintfASlot, return_to, {element, kElementFormat, letter});
    call_crt(ctx, kWsprintfASlot, return_to, {alias, kAliasFormat, ticks});
    write32(ctx, parms + 8, kDeviceType);
    write32(ctx, parms + 12, element);
    write32(ctx, parms + 16, alias);
    return mci(ctx, return_to, 0, MCI_OPEN, kOpenFlags, parms);
}

}  // namespace

uint32_t cd_state(const CpuContext& ctx) { return read32(ctx, kOpenFlag); }
void set_cd_state(CpuContext& ctx, uint32_t state) { write32(ctx, kOpenFlag, state); }
uint32_t cd_playlist_position(const CpuContext& ctx) { return read32(ctx, kPlaylistPos); }
void set_cd_playlist_position(CpuContext& ctx, uint32_t position) { write32(ctx, kPlaylistPos, position); }

// int __cdecl cd_audio_init(void)
GUEST_FUNCTION(0x42bbd0, cd_audio_init) {
    write32(ctx, kOpenFlag, 0);
    write32(ctx, kMusicHold, 0);
    call_cdecl_at(ctx, kCdCountTracks, here);
    write32(ctx, kPlaylistPos, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl cd_audio_shutdown(void): stops the device only when a play was started.
GUEST_FUNCTION(0x42bc00, cd_audio_shutdown) {
    if (read32(ctx, kOpenFlag) == 1) return return_cdecl(ctx, call_cdecl_at(ctx, kCdStop, here));
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl cd_play_track(void): the current playlist entry; after the last entry the list starts again.
GUEST_FUNCTION(0x42bc10, cd_play_track) {
    uint32_t pos = read32(ctx, kPlaylistPos);
    if (read_i32(ctx, kPlaylist + 4 * pos) < 0) {
        if (pos == 0) return return_cdecl(ctx, 1);
        pos = 0;
        write32(ctx, kPlaylistPos, 0);
    }
    if (call_cdecl_at(ctx, kCdPlay, here, {read32(ctx, kPlaylist + 4 * pos)}) == 0) return return_cdecl(ctx, 0);
    write32(ctx, kPlaylistPos, pos + 1);
    return_cdecl(ctx, 1);
}

// int __cdecl cd_play(int track): exactly one track (the low byte, 1 to 100), with the window told at its end.
GUEST_FUNCTION(0x42bc50, cd_play) {
    uint32_t track = arg(ctx, 0) & 0xFF;
    if (track == 0 || track > kMaxTrack) return return_cdecl(ctx, 0);
    uint32_t state = read32(ctx, kOpenFlag);
    if (state < 1 || state > 3) return return_cdecl(ctx, 0);
    uint32_t result = 0;
    {
        GuestLocals parms(ctx, 12);
        fill_guest(ctx, parms.at, 0, 12);
        write32(ctx, parms.at + 4, MCI_FORMAT_TMSF);
        uint32_t r = mci(ctx, here, device(ctx), MCI_SET, MCI_SET_TIME_FORMAT, parms.at);
        if (r != 0) {
            note_mci_error(ctx, here, r);
            mci(ctx, here, device(ctx), MCI_CLOSE, 0, 0);
            report(ctx, here, {kErrorText});
        } else {
            write32(ctx, parms.at, read32(ctx, kMainWindowHandle));
            write32(ctx, parms.at + 4, track);
            write32(ctx, parms.at + 8, (track + 1) & 0xFF);
            r = mci(ctx, here, device(ctx), MCI_PLAY, MCI_NOTIFY_FROM_TO, parms.at);
            if (r != 0) {
                note_mci_error(ctx, here, r);
                mci(ctx, here, device(ctx), MCI_CLOSE, 0, 0);
            } else {
                write32(ctx, kOpenFlag, 1);
                result = 1;
            }
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl cd_device_state(void)
GUEST_FUNCTION(0x42bd70, cd_device_state) { return_cdecl(ctx, read32(ctx, kOpenFlag)); }

// int __cdecl cd_open(void)
GUEST_FUNCTION(0x42bd80, cd_open) {
    uint32_t r = open_device(ctx, here, kOpenParms);
    if (r != 0) {
        note_mci_error(ctx, here, r);
        write32(ctx, kOpenFlag, 0);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kOpenFlag, 2);
    return_cdecl(ctx, 1);
}

// int __cdecl cd_stop(void): stop, then close.
GUEST_FUNCTION(0x42be50, cd_stop) {
    if (read32(ctx, kOpenFlag) == 0) return return_cdecl(ctx, 0);
    for (uint32_t message : {MCI_STOP, MCI_CLOSE}) {
        uint32_t r = mci(ctx, here, device(ctx), message, 0, 0);
        if (r != 0) {
            note_mci_error(ctx, here, r);
            return return_cdecl(ctx, 0);
        }
    }
    write32(ctx, kOpenFlag, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl cd_count_tracks(void): the CD's track count, at most 100, through a device of its own.
GUEST_FUNCTION(0x42bec0, cd_count_tracks) {
    {
        GuestLocals parms(ctx, 20 + 16);
        uint32_t open = parms.at, status = parms.at + 20;
        open_device(ctx, here, open);
        uint32_t id = read32(ctx, open + 4) & 0xFFFF;
        fill_guest(ctx, status, 0, 16);
        write32(ctx, status + 4, MCI_FORMAT_MSF);
        mci(ctx, here, id, MCI_SET, MCI_SET_TIME_FORMAT, status);
        fill_guest(ctx, status, 0, 16);
        write32(ctx, status + 8, MCI_STATUS_NUMBER_OF_TRACKS);
        mci(ctx, here, id, MCI_STATUS, MCI_STATUS_ITEM, status);
        uint32_t count = read32(ctx, status + 4);
        write32(ctx, kTrackCount, count >= kMaxTrack ? kMaxTrack : count);
        mci(ctx, here, id, MCI_CLOSE, 0, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl cd_playlist_set(char* text): the track numbers of text (cut up in place), each 1 to the track
// count, then the end mark. A bad number gives 0 with the numbers before it kept and no end mark; a list of
// more than 100 numbers gives 0 with its first 100 kept and the end mark behind them.
GUEST_FUNCTION(0x42c040, cd_playlist_set) {
    uint32_t text = arg(ctx, 0);
    write32(ctx, kPlaylistPos, 0);
    uint32_t result = 1;
    {
        GuestLocals delimiters(ctx, kDelimitersSize);
        for (uint32_t i = 0; i < kDelimitersSize; ++i) write8(ctx, delimiters.at + i, read8(ctx, kDelimiters + i));
        uint32_t stored = 0;
        for (uint32_t token = call_crt(ctx, kStrtokSlot, here, {text, delimiters.at}); token != 0;
             token = call_crt(ctx, kStrtokSlot, here, {0, delimiters.at})) {
            int32_t n = static_cast<int32_t>(call_crt(ctx, kAtoiSlot, here, {token}));
            if (n <= 0 || n > read_i32(ctx, kTrackCount)) {
                result = 0;
                break;
            }
            if (stored == kPlaylistNumbers) {
                result = 0;
                write32(ctx, kPlaylist + 4 * stored, 0xFFFFFFFFu);
                break;
            }
            write32(ctx, kPlaylist + 4 * stored++, static_cast<uint32_t>(n));
        }
        if (result == 1) write32(ctx, kPlaylist + 4 * stored, 0xFFFFFFFFu);
    }
    return_cdecl(ctx, result);
}

// int __cdecl music_hold_set(int value)
GUEST_FUNCTION(0x42c120, music_hold_set) {
    uint32_t value = arg(ctx, 0);
    write32(ctx, kMusicHold, value);
    return_cdecl(ctx, value);
}

// int __cdecl music_on_notify(u32 message, u32 wparam, u32 lparam): a track that ended well is followed by the
// next entry unless the music is held.
GUEST_FUNCTION(0x42c130, music_on_notify) {
    uint32_t message = arg(ctx, 0) & 0xFFFF, wparam = arg(ctx, 1) & 0xFFFF;
    if (message == MM_MCINOTIFY && read32(ctx, kMusicHold) == 0 && wparam == MCI_NOTIFY_SUCCESSFUL)
        call_cdecl_at(ctx, kCdPlayTrack, here);
    return_cdecl(ctx, 1);
}

// int __cdecl mixer_volume_init(void): the volume control of the first mixer with a CD-audio (or else an
// auxiliary) line; that mixer stays open.
GUEST_FUNCTION(0x42c160, mixer_volume_init) {
    if (read32(ctx, kMixerReady) != 0) return return_cdecl(ctx, 1);
    uint32_t mixers = call_import(ctx, kMixerGetNumDevsSlot, here);
    if (mixers == 0) return return_cdecl(ctx, 0);
    uint32_t ready = 0;
    {
        GuestLocals records(ctx, kLineSize + kControlSize + kLineControlsSize);
        uint32_t line = records.at, control = records.at + kLineSize, controls = control + kControlSize;
        for (uint32_t id = 0; id < mixers && ready == 0; ++id) {
            if (call_import(ctx, kMixerOpenSlot, here, {kMixerHandle, id, 0, 0, 0}) != 0) continue;
            uint32_t mixer = read32(ctx, kMixerHandle);
            fill_guest(ctx, line, 0, kLineSize);
            write32(ctx, line, kLineSize);
            write32(ctx, line + kLineComponentType, COMPONENT_COMPACTDISC);
            bool found = call_import(ctx, kMixerGetLineInfoSlot, here, {mixer, line, GETLINEINFOF_COMPONENTTYPE}) == 0;
            if (!found) {
                write32(ctx, line + kLineComponentType, COMPONENT_AUXILIARY);
                found = call_import(ctx, kMixerGetLineInfoSlot, here, {mixer, line, GETLINEINFOF_COMPONENTTYPE}) == 0;
            }
            if (found) {
                fill_guest(ctx, control, 0, kControlSize + kLineControlsSize);
                write32(ctx, controls, kLineControlsSize);
                write32(ctx, controls + 4, read32(ctx, line + kLineId));
                write32(ctx, controls + 8, CONTROL_VOLUME);
                write32(ctx, controls + 12, 1);
                write32(ctx, controls + 16, kControlSize);
                write32(ctx, controls + 20, control);
                found = call_import(ctx, kMixerGetLineControlsSlot, here,
                                    {mixer, controls, GETLINECONTROLSF_ONEBYTYPE}) == 0;
            }
            if (found) {
                fill_guest(ctx, kMixerDetails, 0, 24);
                write32(ctx, kMixerDetails, 24);
                write32(ctx, kMixerDetails + 4, read32(ctx, control + kControlId));
                write32(ctx, kMixerDetails + 8, 1);
                write32(ctx, kMixerDetails + 16, 4);
                write32(ctx, kMixerDetails + 20, kMixerValue);
                write32(ctx, kMixerValue, 0);
                found = call_import(ctx, kMixerGetControlDetailsSlot, here, {mixer, kMixerDetails, 0}) == 0;
            }
            if (found) {
                write32(ctx, kMixerReady, 1);
                ready = 1;
            } else {
                call_import(ctx, kMixerCloseSlot, here, {mixer});
                write32(ctx, kMixerHandle, 0);
            }
        }
    }
    return_cdecl(ctx, ready);
}

// int __cdecl mixer_volume_set(u32 value)
GUEST_FUNCTION(0x42c330, mixer_volume_set) {
    uint32_t value = arg(ctx, 0);
    if (read32(ctx, kMixerReady) == 0) return return_cdecl(ctx, 0);
    write32(ctx, kMixerValue, value);
    uint32_t r = call_import(ctx, kMixerSetControlDetailsSlot, here, {read32(ctx, kMixerHandle), kMixerDetails, 0});
    return_cdecl(ctx, r == 0 ? 1 : 0);
}

// void __cdecl mixer_volume_close(void)
GUEST_FUNCTION(0x42c370, mixer_volume_close) {
    if (read32(ctx, kMixerReady) != 0) {
        uint32_t mixer = read32(ctx, kMixerHandle);
        if (mixer != 0) call_import(ctx, kMixerCloseSlot, here, {mixer});
        write32(ctx, kMixerHandle, 0);
        write32(ctx, kMixerReady, 0);
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::platform
