#include "app/Start.h"

#include <filesystem>
#include <memory>

#include "app/DataFiles.h"
#include "app/network/GameNetwork.h"
#include "app/menu/Menu.h"
#include "app/network/NetworkGameNetwork.h"
#include "app/ViewController.h"
#include "platform/core/SceneRegistry.h"
#include "platform/system/DataFolder.h"
#include "platform/system/LocalNotifications.h"
#include "store/Store.h"

namespace app {

namespace {
struct Application {
    AppDelegate delegate;
    std::unique_ptr<GameNetwork> network;
    std::unique_ptr<ViewController> host;
    bool started = false;
};

Application& application() {
    static Application app;
    return app;
}
}  // namespace

void installApplication() {
    registerMenuScene();
    platform::SceneRegistry::setFirstScene("Menu");
    platform::setStartHook([](platform::View& view, const platform::AppOptions& options) {
        Application& a = application();
        a.started = true;
        // --lang sets the language of this run; the stored setting stays the player's.
        store::Store::imposeLangage(options.languages.empty()
                                        ? std::nullopt
                                        : std::optional(store::ChoixLangage(options.languages).Langage));
        // --size lays the game out for the view of this run; the stored size stays.
        store::Store::imposeDimension(
            options.sizeGiven ? std::optional(store::Dimensions::fromView(options.size.width, options.size.height))
                              : std::nullopt);
        platform::removeStaleDataTemporaries(kRenamedFiles);
        a.delegate.didFinishLaunching();
        a.host.reset();
        // The game network (the one configured, else the service on this machine), or none.
        a.network.reset();
        a.network = makeGameNetwork(view, options.headless);
        a.host = std::make_unique<ViewController>(&view, *a.network);
        a.host->viewDidLoad();
        a.host->viewDidAppear();
    });
}

platform::Size windowViewSize(const platform::AppOptions& options) {
    if (options.sizeGiven) return options.size;
    const store::Store base(platform::dataFolder());
    std::error_code ec;
    if (!std::filesystem::exists(base.chemin(), ec)) return options.size;  // first start
    const store::Dimensions stored = base.Dimension({});
    // Sizes a screen can have; anything else is left to the default.
    auto sensible = [](int side) { return side >= 100 && side <= 20000; };
    if (!sensible(stored.Largeur) || !sensible(stored.Longueur)) return options.size;
    return {static_cast<double>(stored.Largeur), static_cast<double>(stored.Longueur)};
}

std::string sizeRefusal(platform::Size size) {
    // Narrower, the labels have no font size; taller or squarer, the board and the banners
    // leave the view.
    constexpr double kLeastWidth = 300, kLeastRatio = 1.3, kMostRatio = 1.78, kMostSide = 20000;
    if (size.width > size.height) return "the game is laid out upright: give a width no larger than the height";
    if (size.width <= kLeastWidth) return "the game needs a width of more than 300 points";
    if (size.height > kMostSide) return "the game takes at most 20000 points on a side";
    const double ratio = size.height / size.width;
    if (ratio < kLeastRatio || ratio > kMostRatio)
        return "the game is laid out for heights 1.3 to 1.78 times the width, as phones and tablets have";
    return {};
}

bool applicationStarted() { return application().started; }

void terminateApplication() {
    Application& a = application();
    if (!a.host) return;
    a.delegate.willTerminate();
    a.host.reset();
    a.network.reset();  // closes the connection to the service now, not at exit
}

}  // namespace app
