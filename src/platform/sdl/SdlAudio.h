#pragma once
// Sound effects through SDL_mixer, loaded when the device is opened.

#include <map>
#include <string>

#include "platform/core/Audio.h"

struct Mix_Chunk;

namespace platform::sdl {

/// Plays the game's sounds by base name on free mixer channels, so effects overlap and
/// never block. Without an audio device it stays silent and says so once on stderr.
class SdlAudio : public SoundPlayer {
public:
    /// Opens the audio device at once, or with `openNow` false on the first sound or open(),
    /// so that a window can show its first frame before the sound libraries are loaded.
    explicit SdlAudio(bool openNow = true);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// Starts the sound at a volume 0..1; a missing sound is reported once and skipped.
    void playEffect(const std::string& baseName, double volume) override;
    /// The sound's length in seconds (0 when it cannot be loaded or there is no device).
    double duration(const std::string& baseName) override;
    /// Loads SDL_mixer and opens the device (the SDL audio subsystem is started here when
    /// needed); tried once, later calls do nothing.
    void open();
    /// True when an audio device is open.
    bool hasDevice() const { return open_; }

private:
    Mix_Chunk* chunk(const std::string& baseName);

    bool tried_ = false;
    bool open_ = false;
    bool startedAudio_ = false;
    int frequency_ = 0;
    int channels_ = 0;
    int bytesPerSample_ = 2;
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace platform::sdl
