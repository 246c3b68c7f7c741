#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Keeps an observer registered; destroying (or resetting) the token removes it. Safe to
/// destroy at any time, also from inside the observer's own call or after the centre is gone.
class ObserverToken {
public:
    ObserverToken() = default;
    ~ObserverToken() { reset(); }
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    /// Removes the observer now.
    void reset();
    /// True while the token holds a registration.
    explicit operator bool() const { return id_ != 0; }

private:
    friend class NotificationCenter;
    struct Registry;
    ObserverToken(std::weak_ptr<Registry> registry, std::uint64_t id)
        : registry_(std::move(registry)), id_(id) {}
    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
};

/// Named notifications without payload, delivered synchronously to the observers of that
/// name in the order they registered. Posting records "posted:NAME" in the event log.
class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    /// The application's shared centre.
    static NotificationCenter& defaultCenter();

    /// Calls every observer of `name` now. Observers added during the post are not called
    /// for it; observers removed during it are not called after their removal.
    void post(const std::string& name);
    /// Registers `fn` for `name` until the returned token is destroyed.
    [[nodiscard]] ObserverToken addObserver(const std::string& name, std::function<void()> fn);
    /// Number of live observers of `name`.
    std::size_t observerCount(const std::string& name) const;

private:
    std::shared_ptr<ObserverToken::Registry> registry_;
};

}  // namespace platform
