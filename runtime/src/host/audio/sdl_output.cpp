// The audio output: one SDL audio stream of 44100 Hz, two channels of 32-bit floats, fed by the mixer and played
// by SDL's own audio thread. Without SDL, without a device, or when headless, nothing is heard and everything
// else runs the same.
#include <SDL3/SDL.h>

#include <cstdlib>

#include "host/audio/audio_state.h"
#include "host/video/sdl_api.h"

namespace recomp {

void open_audio_output(AudioState& audio) {
    if (std::getenv("RECOMP_HEADLESS")) return;
    void* lib = sdl_library();
    if (!lib) return;
    auto InitSubSystem = SDL_ENTRY(lib, SDL_InitSubSystem);
    auto OpenAudioDeviceStream = SDL_ENTRY(lib, SDL_OpenAudioDeviceStream);
    auto ResumeAudioStreamDevice = SDL_ENTRY(lib, SDL_ResumeAudioStreamDevice);
    auto PutAudioStreamData = SDL_ENTRY(lib, SDL_PutAudioStreamData);
    if (!InitSubSystem(SDL_INIT_AUDIO)) return;
    SDL_AudioSpec format{SDL_AUDIO_F32, 2, 44100};
    SDL_AudioStream* stream = OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &format, nullptr, nullptr);
    if (!stream) return;
    ResumeAudioStreamDevice(stream);
    audio.audio_stream = stream;
    audio.put_audio = reinterpret_cast<PutAudio>(PutAudioStreamData);
}

}  // namespace recomp
