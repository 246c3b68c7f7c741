/*
 * Keeps observers in a registry that the centre owns through a shared pointer and each token sees
 * through a weak one, so a token that outlives its centre removes nothing. Entries get ids from 1
 * upward, and id 0 marks an empty token. Posting calls the observers in registration order from a
 * snapshot and checks each one again just before its call.
 */
#include "platform/core/NotificationCenter.h"

#include "platform/core/Events.h"

#include <algorithm>
#include <vector>

namespace platform {

struct ObserverToken::Registry {
    struct Entry {
        std::uint64_t id;
        std::string name;
        std::shared_ptr<std::function<void()>> fn;
    };
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
    bool contains(std::uint64_t id) const {
        return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    }
};

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_) {
    // Zeroing the source's id keeps its destructor from removing the registration that this token
    // now holds.
    other.id_ = 0;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        // Drops this token's own registration before it takes over the other's.
        reset();
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void ObserverToken::reset() {
    if (id_ == 0) return;
    if (auto r = registry_.lock()) r->remove(id_);
    registry_.reset();
    id_ = 0;
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<ObserverToken::Registry>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: tokens held by static objects may outlive any destruction order.
    static auto* center = new NotificationCenter();
    return *center;
}

void NotificationCenter::post(const std::string& name) {
    EventLog::instance().record("posted:" + name);
    auto registry = registry_;  // the centre may not go away during the post
    // The snapshot keeps iteration off the entries vector, which an observer may grow or shrink.
    // Each function is shared, so a removed observer's function stays alive through its own call.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void()>>>> targets;
    for (auto& e : registry->entries)
        if (e.name == name) targets.emplace_back(e.id, e.fn);
    for (auto& [id, fn] : targets)
        if (registry->contains(id) && *fn) (*fn)();
}

ObserverToken NotificationCenter::addObserver(const std::string& name, std::function<void()> fn) {
    std::uint64_t id = registry_->nextId++;
    registry_->entries.push_back({id, name, std::make_shared<std::function<void()>>(std::move(fn))});
    return ObserverToken(registry_, id);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(registry_->entries.begin(), registry_->entries.end(),
                                                  [&](const auto& e) { return e.name == name; }));
}

}  // namespace platform
