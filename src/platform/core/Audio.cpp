/*
 * Holds the backend's sound player in a process-wide shared pointer and routes effects through
 * playSoundEffect. It records "sound:BASE" in the EventLog before playing, so a run without a
 * player still logs every effect requested.
 */
#include "platform/core/Audio.h"

#include "platform/core/Events.h"

namespace platform {

namespace {
std::shared_ptr<SoundPlayer>& player() {
    static std::shared_ptr<SoundPlayer> p;
    return p;
}
}  // namespace

void setSoundPlayer(std::shared_ptr<SoundPlayer> p) { player() = std::move(p); }
SoundPlayer* soundPlayer() { return player().get(); }

std::string soundBaseName(const std::string& name) {
    std::string base = name;
    if (auto slash = base.find_last_of('/'); slash != std::string::npos) base.erase(0, slash + 1);
    // `dot > 0` keeps a name that starts with its only dot, such as ".wav", whole. "a/b.c.mp3"
    // gives "b.c".
    if (auto dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

void playSoundEffect(const std::string& name, double volume) {
    std::string base = soundBaseName(name);
    EventLog::instance().record("sound:" + base);
    if (auto* p = soundPlayer()) p->playEffect(base, volume);
}

void ClickPlayer::play() const {
    if (!name_.empty()) playSoundEffect(name_, volume_);
}

}  // namespace platform
