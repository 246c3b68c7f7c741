#pragma once

#include <memory>
#include <string>

namespace platform {

/// Plays sounds; installed by the backend (the window backend mixes them; headless installs
/// none and sounds are only logged).
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    /// Starts a sound by base name at the given volume (0..1); never blocks.
    virtual void playEffect(const std::string& baseName, double volume) = 0;
    /// Length of the named sound in seconds (0 when unknown).
    virtual double duration(const std::string& baseName) { (void)baseName; return 0; }
};

/// Installs the backend's sound player (nullptr: silent).
void setSoundPlayer(std::shared_ptr<SoundPlayer> player);
/// The installed sound player, or nullptr.
SoundPlayer* soundPlayer();
/// "Chute.mp3" -> "Chute": the name without folder and extension.
std::string soundBaseName(const std::string& name);
/// Logs "sound:BASE" and plays the sound through the installed player, if any.
void playSoundEffect(const std::string& name, double volume = 1.0);

/// The button-click player: a sound prepared in advance and played on demand.
class ClickPlayer {
public:
    /// Chooses the sound to play (by name; any file type).
    void prepare(const std::string& name) { name_ = soundBaseName(name); }
    /// Plays the prepared sound (logged as "sound:BASE"); nothing when none was prepared.
    void play() const;
    /// Volume 0..1.
    double volume() const { return volume_; }
    /// Sets the volume.
    void setVolume(double v) { volume_ = v; }
    /// The prepared sound's base name.
    const std::string& name() const { return name_; }

private:
    std::string name_;
    double volume_ = 1;
};

}  // namespace platform
