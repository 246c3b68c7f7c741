// Typing into the sign-in panel's field in the real window, through the X input method and a
// keyboard layout with dead keys: a dead key and the Compose key make accented letters there
// as in any other program of the desktop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu/SignInPanel.h"
#include "platform/core/LabelNode.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"

#include "XDisplay.h"  // last: it brings Xlib's macros

namespace {

using namespace platform;
using namespace xtest;

// Shows the sign-in panel at once; the window closes when the panel confirms an alias or is
// dismissed.
class SignInScene : public Scene {
public:
    using Scene::Scene;
    std::shared_ptr<app::SignInPanel> panel;
    std::string confirmed;

    void didMoveToView(View& view) override {
        app::SignInPanel::Handlers h;
        h.confirm = [this](const std::string& alias) {
            confirmed = alias;
            sdl::requestQuit();
        };
        h.later = [] { sdl::requestQuit(); };
        panel = std::make_shared<app::SignInPanel>(size(), "Sign in", "", h);
        view.presentPanel(panel);
    }
    std::string message() const {
        auto l = std::dynamic_pointer_cast<LabelNode>(panel->node()->childNamed("SignInMessage"));
        return l ? l->text() : "";
    }
};

// Runs the window with the sign-in panel on `display`, types `keys` into it, then the code
// points `after` one key each, then Enter and Escape; "status\nconfirmed alias\npanel's
// message\n" as the window's process saw them.
std::string typeIntoSignIn(const std::string& display, const std::vector<KeySym>& keys,
                           const std::u32string& after = {}) {
    // The compose table's cache (made where X keeps one: not for root) goes with the test.
    char cache[] = "/tmp/xalvor-typing-XXXXXX";
    if (!mkdtemp(cache)) return "no temporary folder";
    struct Remove {
        const char* path;
        ~Remove() { std::filesystem::remove_all(path); }
    } removeCache{cache};
    ChildRun child([&display, &cache] {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XDG_CACHE_HOME", cache, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // A desktop in a UTF-8 locale without an input-method server: X's own input method
        // with the locale's compose table.
        setenv("LC_ALL", "C.UTF-8", 1);
        for (const char* name : {"XMODIFIERS", "XCOMPOSEFILE", "SDL_IM_MODULE", "GTK_IM_MODULE", "QT_IM_MODULE"})
            unsetenv(name);
        std::shared_ptr<SignInScene> scene;
        SceneRegistry::add("SignInScene", [&scene](Size s) {
            scene = std::make_shared<SignInScene>(s);
            return scene;
        });
        AppOptions options;
        options.size = {320, 480};
        options.scene = "SignInScene";
        sdl::WindowSettings settings;
        settings.title = "XalvorTyping";
        settings.audio = false;
        const int status = sdl::runWindow(options, settings);
        std::ostringstream out;
        out << status << '\n';
        if (scene) out << scene->confirmed << '\n' << scene->message() << '\n';
        return out.str();
    });
    XDriver driver(display);
    if (!driver.ok()) return "cannot reach the display with the XTEST extension";
    const ::Window window = driver.waitForWindow("XalvorTyping");
    if (!window) return "the window did not show within 30 s";
    driver.focus(window);
    for (KeySym k : keys)
        if (!driver.typeKey(k)) return "no key types keysym " + std::to_string(k);
    for (char32_t cp : after)
        if (!driver.typeCodePoint(cp)) return "no key could type U+" + std::to_string(cp);
    driver.typeKey(XK_Return);
    driver.typeKey(XK_Escape);  // closes a panel that refused the alias
    return child.text();
}

TEST(DisplayTyping, DeadKeysAndComposeMakeAccentedLettersInTheAliasField) {
    if (!onPath("Xvfb") || !onPath("setxkbmap")) GTEST_SKIP() << "Xvfb or setxkbmap is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    // US international: the apostrophe key is a dead acute; the Menu key is Compose. A client
    // stays connected throughout: the server resets its keyboard when the last one leaves.
    XDriver keeper(x.display());
    ASSERT_TRUE(keeper.ok());
    ASSERT_EQ(std::system(("setxkbmap -display " + x.display() + " -layout us -variant intl -option compose:menu")
                              .c_str()),
              0);
    // "M", Compose a e, "ve", space, "Jos", dead acute, "e".
    const std::string out = typeIntoSignIn(x.display(), {XK_M, XK_Multi_key, XK_a, XK_e, XK_v, XK_e, XK_space, XK_J,
                                                         XK_o, XK_s, XK_dead_acute, XK_e});
    // The status and the alias confirmed; the panel's message after them says why when none was.
    EXPECT_EQ(out.rfind("0\nMæve José\n", 0), 0u) << out;
}

// Emoji typed one code point a key: the selector that asks for a heart's picture and the parts
// of a keycap reach the field in pieces of their own, and the alias is confirmed whole.
TEST(DisplayTyping, AnEmojiTypedOneCodePointAKeyIsTakenWhole) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    XDriver keeper(x.display());
    ASSERT_TRUE(keeper.ok());
    const std::string out = typeIntoSignIn(x.display(), {XK_A, XK_n, XK_a}, U"\u2764\uFE0F1\uFE0F\u20E3");
    EXPECT_EQ(out.rfind("0\nAna\u2764\uFE0F1\uFE0F\u20E3\n", 0), 0u) << out;
}

}  // namespace
