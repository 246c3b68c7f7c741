#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

#include "platform/core/Resources.h"

namespace platform::sdl {

namespace {
constexpr int kChannels = 32;  // enough for every effect of a busy moment to overlap
}

SdlAudio::SdlAudio() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::cerr << "xalvor: no audio device (" << SDL_GetError() << "); the game runs silent\n";
            return;
        }
        startedAudio_ = true;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::cerr << "xalvor: no audio device (" << Mix_GetError() << "); the game runs silent\n";
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &channels_);
    bytesPerSample_ = std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8));
}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, c] : chunks_)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(const std::string& baseName) {
    if (auto it = chunks_.find(baseName); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string path = Resources::soundPath(baseName);  // reports a missing sound itself
    if (!path.empty()) {
        c = Mix_LoadWAV(path.c_str());
        if (!c) std::cerr << "xalvor: cannot read sound \"" << path << "\": " << Mix_GetError() << '\n';
    }
    chunks_[baseName] = c;
    return c;
}

void SdlAudio::playEffect(const std::string& baseName, double volume) {
    if (!open_) return;
    Mix_Chunk* c = chunk(baseName);
    if (!c) return;
    const int channel = Mix_PlayChannel(-1, c, 0);
    if (channel >= 0)
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

double SdlAudio::duration(const std::string& baseName) {
    if (!open_) return 0;
    Mix_Chunk* c = chunk(baseName);
    if (!c || frequency_ <= 0 || channels_ <= 0) return 0;
    return static_cast<double>(c->alen) / (frequency_ * channels_ * bytesPerSample_);
}

}  // namespace platform::sdl
