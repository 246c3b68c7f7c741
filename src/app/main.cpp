// Entry point: parses the command line, registers the scenes, then runs the window or the
// headless driver.

#include "app/Help.h"
#include "app/network/PlayerId.h"
#include "app/Start.h"
#include "platform/core/App.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneRegistry.h"
#include "platform/headless/DemoScene.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/Backend.h"
#include "platform/system/DataFolder.h"
#include "platform/system/DataFolderLock.h"
#include "platform/system/DesktopReminders.h"
#include "platform/system/Languages.h"
#include "platform/system/Random.h"
#include "platform/system/Remind.h"
#include "scene/Scenes.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Every scene the game can present, by the name --scene uses.
void registerScenes() {
    platform::DemoScene::registerScene();
    scene::registerGameScenes();
    app::installApplication();
}

// This very program, as the reminder's timer runs it.
std::string programPath(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    return exe.string();
}

int remind(const platform::AppOptions& options) {
    if (options.dataDir.empty() && platform::dataFolderPath().empty()) {
        std::cerr << "xalvor: " << platform::kNoDataFolder << '\n';
        return 1;
    }
    using namespace std::chrono;
    const double now = duration<double>(system_clock::now().time_since_epoch()).count();
    return platform::remindFolder(options.dataDir, "Xalvor", now, std::cerr);
}

int runWindow(const platform::AppOptions& options, const char* argv0) {
    // No display, no game: nothing is made in the data folder for a start that cannot show.
    if (platform::windowRunner() && !platform::sdl::displayUsable()) return 1;
    if (!options.dataDir.empty()) platform::setDataFolder(options.dataDir);
    platform::DataFolderLock folder;  // held for the whole run
    if (std::string problem; !folder.claim(problem)) {
        std::cerr << "xalvor: " << problem << '\n';
        return 1;
    }
    if (options.seed) platform::seedRandom(*options.seed);
    const auto& runner = platform::windowRunner();
    if (!runner) {
        std::cout << "xalvor: the window is not available yet in this build; use --headless\n";
        return 0;
    }
    // Only the windowed game reaches the desktop's timer and badge; headless runs keep the file.
    platform::LocalNotifications::setDelivery(platform::DesktopReminders::forDataFolder(options.dataDir, programPath(argv0)));
    platform::AppOptions windowed = options;
    windowed.size = app::windowViewSize(options);
    const int status = runner(windowed);
    platform::LocalNotifications::setDelivery(nullptr);  // finishes what is still being sent
    // A window that could not be opened or drawn in: the game never ran, and the data folder
    // is left as this start found it.
    if (!app::applicationStarted()) folder.withdraw();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    platform::Resources::setProgramPath(argc > 0 ? argv[0] : "");
    platform::AppOptions options;
    std::string error;
    if (!platform::parseAppOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "xalvor: " << error << "; try \"xalvor --help\" for the options\n";
        return 2;
    }
    registerScenes();  // before the help, which lists their names
    if (options.help) {
        std::cout << app::helpText();
        return 0;
    }
    if (options.version) {
        std::cout << app::versionText();
        return 0;
    }
    if (options.remind) return remind(options);
    if (options.playerId) return app::printPlayerId(options.dataDir, std::cout, std::cerr);
    if (options.sizeGiven) {
        if (const std::string why = app::sizeRefusal(options.size); !why.empty()) {
            std::cerr << "xalvor: --size " << options.size.width << 'x' << options.size.height << ": " << why << '\n';
            return 2;
        }
    }
    // The window runner, and the off-screen renderer behind the headless screenshot command.
    platform::sdl::installBackend();
    platform::sdl::setTerminateHook(app::terminateApplication);
    const int status =
        options.headless ? platform::runHeadless(options, std::cout, std::cerr) : runWindow(options, argc > 0 ? argv[0] : "xalvor");
    app::terminateApplication();
    return status;
}
