#include "app/Start.h"

#include <memory>

#include "app/GameNetwork.h"
#include "app/Menu.h"
#include "app/NetworkGameNetwork.h"
#include "app/ViewController.h"
#include "platform/core/SceneRegistry.h"

namespace app {

namespace {
struct Application {
    AppDelegate delegate;
    std::unique_ptr<GameNetwork> network;
    std::unique_ptr<ViewController> host;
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

void terminateApplication() {
    Application& a = application();
    if (!a.host) return;
    a.delegate.willTerminate();
    a.host.reset();
    a.network.reset();  // closes the connection to the service now, not at exit
}

}  // namespace app
