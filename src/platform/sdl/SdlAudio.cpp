#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

#include "platform/core/Resources.h"
#include "platform/sdl/QuietStart.h"
#include "platform/sdl/SafeRw.h"
#include "platform/system/Verbose.h"

namespace platform::sdl {

namespace {
constexpr int kChannels = 32;  // enough for every effect of a busy moment to overlap

// SDL_mixer pulls in some twenty sound libraries; loading it by hand keeps them out of the
// program's start. The library stays loaded until the program ends.
struct Mixer {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    std::string error;  // why it could not be loaded, empty when it was
};

template <class F>
bool bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

const Mixer& mixer() {
    static const Mixer m = [] {
        Mixer r;
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) lib = dlopen("libSDL2_mixer-2.0.so", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            r.error = e ? e : "cannot load libSDL2_mixer-2.0.so.0";
            return r;
        }
        if (!(bind(lib, "Mix_OpenAudio", r.OpenAudio) && bind(lib, "Mix_AllocateChannels", r.AllocateChannels) &&
              bind(lib, "Mix_QuerySpec", r.QuerySpec) && bind(lib, "Mix_HaltChannel", r.HaltChannel) &&
              bind(lib, "Mix_FreeChunk", r.FreeChunk) && bind(lib, "Mix_CloseAudio", r.CloseAudio) &&
              bind(lib, "Mix_LoadWAV_RW", r.LoadWAV_RW) && bind(lib, "Mix_PlayChannelTimed", r.PlayChannelTimed) &&
              bind(lib, "Mix_Volume", r.Volume)))
            r.error = "libSDL2_mixer-2.0.so.0 lacks a function the game uses";
        return r;
    }();
    return m;
}
// ALSA prints its configuration errors (eight lines on a machine without a sound card) straight
// to stderr. SDL loads libasound itself; loading it here first, only to install a handler that
// drops them, keeps the start quiet. XALVOR_VERBOSE=1 leaves them on.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    if (verbose()) return;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;  // no ALSA, nothing to silence; the handle stays open for SDL
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
        set(dropAlsaMessage);
}
}  // namespace

SdlAudio::SdlAudio(bool openNow) {
    if (openNow) open();
}

void SdlAudio::open() {
    if (tried_) return;
    tried_ = true;
    const Mixer& mix = mixer();
    if (!mix.error.empty()) {
        std::cerr << "xalvor: no sound mixer (" << mix.error << "); the game runs silent\n";
        return;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        silenceAlsa();
        int started = 0;
        {
            QuietSdlStart quiet(QuietSdlStart::For::Sound);
            started = SDL_InitSubSystem(SDL_INIT_AUDIO);
        }
        if (started != 0) {
            std::cerr << "xalvor: no audio device (" << SDL_GetError() << "); the game runs silent\n";
            return;
        }
        startedAudio_ = true;
    }
    if (mix.OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::cerr << "xalvor: no audio device (" << SDL_GetError() << "); the game runs silent\n";
        // Stopped again, or its device watch would keep scanning for sound cards.
        if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedAudio_ = false;
        return;
    }
    open_ = true;
    mix.AllocateChannels(kChannels);
    Uint16 format = 0;
    mix.QuerySpec(&frequency_, &format, &channels_);
    bytesPerSample_ = std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8));
    const char* driver = SDL_GetCurrentAudioDriver();
    detail() << "xalvor: audio driver " << (driver ? driver : "?") << ", " << frequency_ << " Hz, " << channels_
             << " channels\n";
}

SdlAudio::~SdlAudio() {
    if (open_) {
        const Mixer& mix = mixer();
        mix.HaltChannel(-1);
        for (auto& [name, c] : chunks_)
            if (c) mix.FreeChunk(c);
        mix.CloseAudio();
    }
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(const std::string& baseName) {
    if (auto it = chunks_.find(baseName); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string path = Resources::soundPath(baseName);  // reports a missing sound itself
    if (!path.empty()) {
        std::string problem;
        if (SDL_RWops* rw = openSafeRw(path, Resources::kAssetFileCap, problem)) {
            c = mixer().LoadWAV_RW(rw, 1);
            if (!c) problem = SDL_GetError();
        }
        if (!c) std::cerr << "xalvor: cannot read sound \"" << path << "\": " << problem << '\n';
    }
    chunks_[baseName] = c;
    return c;
}

void SdlAudio::playEffect(const std::string& baseName, double volume) {
    open();
    if (!open_) return;
    Mix_Chunk* c = chunk(baseName);
    if (!c) return;
    const Mixer& mix = mixer();
    const int channel = mix.PlayChannelTimed(-1, c, 0, -1);
    if (channel >= 0)
        mix.Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

double SdlAudio::duration(const std::string& baseName) {
    open();
    if (!open_) return 0;
    Mix_Chunk* c = chunk(baseName);
    if (!c || frequency_ <= 0 || channels_ <= 0) return 0;
    return static_cast<double>(c->alen) / (frequency_ * channels_ * bytesPerSample_);
}

}  // namespace platform::sdl
