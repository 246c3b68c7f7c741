/*
 * Keeps one process-wide table of scene factories by name, plus the start-up scene's name, in a
 * function-local static that is built on first use. Because std::map keeps its keys ordered,
 * names() comes out sorted.
 */
#include "platform/core/SceneRegistry.h"

#include <map>

namespace platform {

namespace {
struct Registry {
    std::map<std::string, SceneRegistry::Factory> factories;
    std::string first;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void SceneRegistry::add(const std::string& name, Factory factory) { registry().factories[name] = std::move(factory); }

std::shared_ptr<Scene> SceneRegistry::create(const std::string& name, Size size) {
    auto it = registry().factories.find(name);
    // A name registered with an empty factory counts for contains() but creates nullptr, just like
    // an unknown name.
    if (it == registry().factories.end() || !it->second) return nullptr;
    return it->second(size);
}

bool SceneRegistry::contains(const std::string& name) { return registry().factories.count(name) != 0; }

std::vector<std::string> SceneRegistry::names() {
    std::vector<std::string> out;
    for (auto& [name, f] : registry().factories) out.push_back(name);
    return out;
}

// The name is not checked against the factories.
void SceneRegistry::setFirstScene(const std::string& name) { registry().first = name; }
std::string SceneRegistry::firstScene() { return registry().first; }

void SceneRegistry::clear() {
    registry().factories.clear();
    registry().first.clear();
}

}  // namespace platform
