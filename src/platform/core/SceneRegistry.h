#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// Makes scenes by name (the headless --scene option, the first scene at start-up).
/// main() registers every scene explicitly.
class SceneRegistry {
public:
    /// Factory of a scene of a given size.
    using Factory = std::function<std::shared_ptr<Scene>(Size)>;
    /// Registers (or replaces) a scene factory.
    static void add(const std::string& name, Factory factory);
    /// A new scene of that name, or nullptr when none is registered.
    static std::shared_ptr<Scene> create(const std::string& name, Size size);
    /// True when the name is registered.
    static bool contains(const std::string& name);
    /// Registered names, sorted.
    static std::vector<std::string> names();
    /// Sets the scene presented at start-up when no other is asked for.
    static void setFirstScene(const std::string& name);
    /// The start-up scene's name ("" when unset).
    static std::string firstScene();
    /// Removes every registration (tests).
    static void clear();
};

}  // namespace platform
