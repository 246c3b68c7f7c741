// Entry point: parses the command line, registers the scenes, then runs the window or the
// headless driver.

#include "app/Start.h"
#include "platform/core/App.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneRegistry.h"
#include "platform/headless/DemoScene.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/Backend.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Languages.h"
#include "platform/system/Random.h"
#include "scene/Scenes.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// Every scene the game can present, by the name --scene uses.
void registerScenes() {
    platform::DemoScene::registerScene();
    scene::registerGameScenes();
    app::installApplication();
}

int runWindow(const platform::AppOptions& options) {
    if (!options.dataDir.empty()) platform::setDataFolder(options.dataDir);
    if (options.seed) platform::seedRandom(*options.seed);
    if (!options.languages.empty()) platform::setPreferredLanguages(options.languages);
    const auto& runner = platform::windowRunner();
    if (!runner) {
        std::cout << "xalvor: the window is not available yet in this build; use --headless\n";
        return 0;
    }
    platform::AppOptions windowed = options;
    windowed.size = app::windowViewSize(options);
    return runner(windowed);
}

}  // namespace

int main(int argc, char** argv) {
    platform::Resources::setProgramPath(argc > 0 ? argv[0] : "");
    platform::AppOptions options;
    std::string error;
    if (!platform::parseAppOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "xalvor: " << error << '\n' << platform::appUsage();
        return 2;
    }
    if (options.help) {
        std::cout << platform::appUsage();
        return 0;
    }
    registerScenes();
    // The window runner, and the off-screen renderer behind the headless screenshot command.
    platform::sdl::installBackend();
    platform::sdl::setTerminateHook(app::terminateApplication);
    const int status =
        options.headless ? platform::runHeadless(options, std::cout, std::cerr) : runWindow(options);
    app::terminateApplication();
    return status;
}
