#pragma once
// Draws a view's frame with an SDL renderer: the scene tree (sprites, labels, shapes), the
// door transitions and the open alert. Used by the window and by off-screen screenshots.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/core/Alert.h"
#include "platform/core/Image.h"
#include "platform/core/LabelFit.h"
#include "platform/core/Node.h"
#include "platform/core/View.h"
#include "platform/sdl/Affine.h"
#include "platform/sdl/Fonts.h"
#include "platform/sdl/WindowFit.h"

namespace platform {
class SpriteNode;
class LabelNode;
class ShapeNode;
}  // namespace platform

namespace platform::sdl {

/// Draws views on one SDL renderer, keeping the textures it makes (pictures, texts, shapes)
/// until their node is gone or changes. SDL_ttf must be initialised.
class SceneDrawer {
public:
    /// Draws on `renderer` (not owned; must outlive the drawer).
    explicit SceneDrawer(SDL_Renderer* renderer);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    /// Draws the view's frame filling an output of width x height pixels: the presented
    /// scene scaled with aspect-fill, the running transition and the open alert.
    void drawView(View& view, int width, int height);
    /// Draws the view's frame into `placement` of an output of width x height pixels; the
    /// rest of the output (the bars) takes the scene's background colour.
    void drawView(View& view, int width, int height, const ViewPlacement& placement);
    /// Number of textures kept (pictures, texts and shapes), for tests.
    std::size_t cachedTextures() const;

private:
    struct Cached {
        std::weak_ptr<const void> owner;
        std::string key;
        SDL_Texture* texture = nullptr;
        SDL_Rect placed{};
        int baseline = 0;
        std::uint64_t lastUsed = 0;
        std::string measuredKey;  // a label's text at the size drawn before, as measured
        TextMetrics measured;
        bool tinted = false;  // drawn in `tint` already (it holds colour pictures): not tinted again
        Color tint;
    };

    void drawScene(Scene& scene, const AspectFill& fill, int shift);
    void drawNode(Node& node, const Affine& parent, double alpha, int shift);
    void drawSprite(SpriteNode& sprite, const Affine& m, double alpha, int shift);
    void drawLabel(LabelNode& label, const Affine& m, double alpha, int shift);
    /// The label's text measured at a pixel size, rendered (into `c`) unless its size is
    /// known and `texture` is false.
    TextMetrics labelText(LabelNode& label, Cached& c, int pixelSize, bool texture);
    /// A text in `colour` on its texture when it holds colour pictures (emoji), which
    /// tinting would change; else white, tinted when drawn. Sets `c.tinted` and `c.tint`.
    SDL_Texture* textTexture(const std::string& font, const std::string& text, int pixelSize, Color colour,
                             Cached& c);
    void drawShape(ShapeNode& shape, const Affine& m, double alpha, int shift);
    void drawAlert(const Alert& alert, Size viewSize, const AspectFill& fill);
    /// The alert's layout, kept while the alert and the view's size stay the same.
    const AlertLayout& alertLayout(const Alert& alert, Size viewSize);
    /// Draws one line of an alert in its frame.
    void drawLine(const AlertLine& line, Color color, const Affine& base);
    /// A picture's texture and the pixels it was made from (kept for scaled copies).
    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;
    };
    /// Draws the local rectangle (x0, y0)-(x1, y1) (y up) of a texture or, without one, a
    /// filled rectangle, through `m`, shifted right by `shift` pixels. With `pixels`, a
    /// texture drawn at the same other size two frames running gets a scaled copy.
    void drawQuad(SDL_Texture* texture, double x0, double y0, double x1, double y1, const Affine& m,
                  Color mod, int shift, SDL_Surface* pixels = nullptr);
    /// The texture to draw `texture` at w x h pixels: a kept scaled copy, or the texture.
    SDL_Texture* scaledCopy(SDL_Texture* texture, SDL_Surface* pixels, int w, int h);
    Picture imageTexture(const std::string& name);
    SDL_Texture* photoTexture(const std::shared_ptr<Image>& image);
    SDL_Texture* upload(SDL_Surface* surface, SDL_Surface** keep = nullptr);
    void sweep();

    SDL_Renderer* renderer_;
    FontCache fonts_;
    std::map<std::string, Picture> images_;
    struct Scaled {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::map<std::tuple<SDL_Texture*, int, int>, Scaled> scaled_;
    std::map<const void*, Cached> nodeTextures_;
    std::map<std::string, Cached> texts_;
    std::string alertKey_;
    AlertLayout alertLayout_;
    SDL_Rect window_{};
    std::uint64_t frame_ = 0;
};

}  // namespace platform::sdl
