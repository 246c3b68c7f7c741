/*
 * Draws a View's scenes, door transitions and alert box through an SDL_Renderer, keeping the
 * textures it makes. drawView advances frame_ and walks each scene through drawScene and drawNode.
 * drawNode sends each node by kind to sprite, label or shape drawing, which end in drawQuad or a
 * direct copy; sweep runs last. Four caches hold textures: images_ by picture name for the
 * drawer's whole life, scaled_ for resized copies of those, nodeTextures_ by node address checked
 * against a weak owner, and texts_ for alert lines and boxes. sweep frees entries of the last
 * three once unused for more than kKeepFrames frames.
 */
#include "platform/sdl/SceneDrawer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Alert.h"
#include "platform/core/LabelFit.h"
#include "platform/core/LabelNode.h"
#include "platform/core/Resources.h"
#include "platform/sdl/Bidi.h"
#include "platform/sdl/SafeRw.h"
#include "platform/core/Scene.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"
#include "platform/sdl/ShapeRaster.h"

namespace platform::sdl {

namespace {

// Kept textures unused for this many frames are released.
constexpr std::uint64_t kKeepFrames = 90;

// NaN and infinity give 0; other values are clamped to 0..1 and rounded, so 0.5 becomes
// lround(127.5) = 128.
Uint8 byte(double v) { return std::isfinite(v) ? static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) : 0; }

// A copy in ARGB8888; the decoder's usual RGB24 and RGBA32 are converted by hand, many
// times faster than SDL's general converter.
SDL_Surface* toArgb(SDL_Surface* in) {
    // Any other format goes to SDL's converter; the input surface is never freed here.
    const Uint32 format = in->format->format;
    if (format != SDL_PIXELFORMAT_RGB24 && format != SDL_PIXELFORMAT_RGBA32)
        return SDL_ConvertSurfaceFormat(in, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, in->w, in->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const bool rgb = format == SDL_PIXELFORMAT_RGB24;
    for (int y = 0; y < in->h; ++y) {
        const auto* src = static_cast<const Uint8*>(in->pixels) + y * in->pitch;
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        // Both hand-converted formats keep bytes in R, G, B order; RGB24 steps 3 bytes and gets
        // alpha 255, RGBA32 steps 4 and keeps its own alpha, packed as A, R, G, B from high byte
        // to low.
        for (int x = 0; x < in->w; ++x, src += rgb ? 3 : 4)
            dst[x] = (Uint32{rgb ? Uint8{255} : src[3]} << 24) | (Uint32{src[0]} << 16) | (Uint32{src[1]} << 8) | src[2];
    }
    return out;
}

// The whole pixels covered by the rectangle (x0, y0)-(x1, y1) of a node's coordinates.
SDL_Rect pixelBox(const Affine& m, double x0, double y0, double x1, double y1, int shift) {
    // All four corners are mapped because a rotated node's box is the bounds of its transformed
    // corners; the shift moves x only.
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (double x : {x0, x1})
        for (double y : {y0, y1}) {
            const Point p = m.apply({x, y});
            left = std::min(left, p.x + shift);
            right = std::max(right, p.x + shift);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    // Far outside the output a box clips everything or nothing alike.
    static constexpr double kFar = 1 << 24;
    // Clamping to plus or minus 2^24 keeps the int conversion from overflowing for huge or far-off
    // nodes.
    auto px = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -kFar, kFar))); };
    return {px(left), px(top), px(right) - px(left), px(bottom) - px(top)};
}

// Scene points (y up) to output pixels (y down) with aspect-fill.
Affine baseTransform(Size scene, const AspectFill& f) {
    // y is negated and moved down by the scaled scene height: with height 100, scale 2 and offsetY
    // 0, scene y 0 lands at pixel 200 and y 100 at pixel 0.
    return {f.scale, 0, 0, -f.scale, f.offsetX, f.offsetY + scene.height * f.scale};
}

}  // namespace

// renderer_ is borrowed: nothing in this class destroys it.
SceneDrawer::SceneDrawer(SDL_Renderer* renderer) : renderer_(renderer) {}

SceneDrawer::~SceneDrawer() {
    // Picture entries also own the ARGB surface kept for scaling.
    for (auto& [name, picture] : images_) {
        if (picture.texture) SDL_DestroyTexture(picture.texture);
        if (picture.pixels) SDL_FreeSurface(picture.pixels);
    }
    for (auto& [key, copy] : scaled_)
        if (copy.texture) SDL_DestroyTexture(copy.texture);
    for (auto& [key, c] : nodeTextures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [key, c] : texts_)
        if (c.texture) SDL_DestroyTexture(c.texture);
}

std::size_t SceneDrawer::cachedTextures() const {
    // Counts entries, including those whose texture could not be made.
    return images_.size() + scaled_.size() + nodeTextures_.size() + texts_.size();
}

// Always takes ownership of `surface`: it is freed, converted away, or handed back through `keep`
// (only when a texture was made). Linear scaling and blending are set on every texture it returns.
SDL_Texture* SceneDrawer::upload(SDL_Surface* surface, SDL_Surface** keep) {
    if (!surface) return nullptr;
    // The software renderer blends fastest between surfaces of the same format.
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? surface : toArgb(surface);
    SDL_Texture* t = argb ? SDL_CreateTextureFromSurface(renderer_, argb) : nullptr;
    if (argb != surface) SDL_FreeSurface(surface);
    if (keep && t) {
        *keep = argb;
    } else if (argb) {
        SDL_FreeSurface(argb);
    }
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

SDL_Texture* SceneDrawer::scaledCopy(SDL_Texture* texture, SDL_Surface* pixels, int w, int h) {
    // The original is used when there are no source pixels, the size is empty or already the
    // picture's own, or the copy would exceed 4 million pixels.
    if (!pixels || w <= 0 || h <= 0 || (w == pixels->w && h == pixels->h) ||
        static_cast<long>(w) * h > 4'000'000)
        return texture;
    Scaled& copy = scaled_[{texture, w, h}];
    // A new entry has lastUsed 0, so the first request only records its frame. Asked at frame 10
    // and again at 11 (10 + 1 >= 11), the copy is built; asked at 10 then 13, it is not. A failed
    // build leaves the texture null and retries on the next consecutive frame.
    if (!copy.texture && copy.lastUsed + 1 >= frame_ && copy.lastUsed != 0) {
        // Asked for at this size in the last frame too: not an animation step, so keep a
        // copy at this size instead of scaling on every frame.
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out && SDL_SoftStretchLinear(pixels, nullptr, out, nullptr) == 0) copy.texture = upload(out);
        else if (out) SDL_FreeSurface(out);
    }
    copy.lastUsed = frame_;
    return copy.texture ? copy.texture : texture;
}

SceneDrawer::Picture SceneDrawer::imageTexture(const std::string& name) {
    // Entries are made even when loading fails, so a missing picture is loaded and reported only
    // once per drawer.
    if (auto it = images_.find(name); it != images_.end()) return it->second;
    Picture picture;
    std::string path = Resources::imagePath(name);  // reports a missing image itself
    if (!path.empty()) {
        // A copy at the resolution the picture is shown at, when the assets have one: the
        // game's scales are made for the picture's own size, the copy only looks better.
        std::filesystem::path p(path);
        std::filesystem::path drawn = p.parent_path() / "drawn" / (p.stem().string() + ".png");
        std::string problem;
        // `problem` from the drawn copy is overwritten by the second try, so only the original
        // file's failure is reported.
        SDL_Surface* s = loadPicture(drawn.string(), problem);
        if (!s) s = loadPicture(path, problem);
        if (!s) Resources::reportUnreadable(path, problem);
        // On failure `s` is null and upload returns null, leaving a cached empty picture.
        picture.texture = upload(s, &picture.pixels);
    }
    images_[name] = picture;
    return picture;
}

SDL_Texture* SceneDrawer::photoTexture(const std::shared_ptr<Image>& image) {
    // Rejected when the pixel buffer is shorter than width x height x 4 bytes, since the view
    // below reads that many.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4)
        return nullptr;
    const void* key = image.get();
    auto it = nodeTextures_.find(key);
    // Keyed by raw address; the weak owner must still lock to that same address, so a new Image
    // built where a freed one lived is not given the old texture.
    if (it != nodeTextures_.end() && it->second.owner.lock().get() == key) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image->rgba.data()), image->width, image->height, 32,
        image->width * 4, SDL_PIXELFORMAT_RGBA32);
    // Converted into an owned ARGB copy because the view only borrows the image's bytes.
    SDL_Surface* copy = view ? SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (view) SDL_FreeSurface(view);
    Cached& c = nodeTextures_[key];
    if (c.texture) SDL_DestroyTexture(c.texture);
    c = {std::weak_ptr<const void>(image), "", upload(copy), {}, 0, frame_, {}, {}, false, {}};
    return c.texture;
}

void SceneDrawer::drawQuad(SDL_Texture* texture, double x0, double y0, double x1, double y1,
                           const Affine& m, Color mod, int shift, SDL_Surface* pixels) {
    // The modulation colour is applied to the texture each draw since textures are shared by every
    // node that uses them.
    const Uint8 r = byte(mod.r), g = byte(mod.g), b = byte(mod.b), a = byte(mod.a);
    if (a == 0) return;
    // Corner order: p[0] is (x0, y0), p[1] is (x1, y0), p[2] is (x0, y1), p[3] is (x1, y1).
    Point p[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x0, y1}), m.apply({x1, y1})};
    for (Point& q : p) q.x += shift;
    // Without rotation or skew a plain rectangle copy is drawn, with flips taken from how the
    // corners map.
    if (m.axisAligned()) {
        const double left = std::min(p[0].x, p[3].x), right = std::max(p[0].x, p[3].x);
        const double top = std::min(p[0].y, p[3].y), bottom = std::max(p[0].y, p[3].y);
        SDL_FRect dst{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                      static_cast<float>(bottom - top)};
        if (texture && pixels) {
            // Whole pixels, so that a kept copy at this size is drawn one to one.
            dst = {std::round(dst.x), std::round(dst.y), std::round(dst.w), std::round(dst.h)};
            texture = scaledCopy(texture, pixels, static_cast<int>(dst.w), static_cast<int>(dst.h));
        }
        if (texture) {
            int flip = SDL_FLIP_NONE;
            // Flipped horizontally when x1 maps left of x0; vertically when y1 maps lower on
            // screen than y0, which with the base transform's y negation happens only for a
            // negative y scale.
            if (p[1].x < p[0].x) flip |= SDL_FLIP_HORIZONTAL;
            if (p[2].y > p[0].y) flip |= SDL_FLIP_VERTICAL;
            SDL_SetTextureColorMod(texture, r, g, b);
            SDL_SetTextureAlphaMod(texture, a);
            SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, r, g, b, a);
            SDL_RenderFillRectF(renderer_, &dst);
        }
        return;
    }
    // Rotated or skewed: two textured triangles.
    const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {{static_cast<float>(p[i].x), static_cast<float>(p[i].y)}, {r, g, b, a}, {uv[i][0], uv[i][1]}};
    const int indices[6] = {0, 1, 2, 1, 3, 2};
    // Colour travels in the vertices here, so any modulation left on the shared texture by an
    // earlier rectangle draw is reset.
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

void SceneDrawer::drawSprite(SpriteNode& sprite, const Affine& m, double alpha, int shift) {
    const Size size = sprite.size();
    if (size.width <= 0 || size.height <= 0) return;
    const Point anchor = sprite.anchorPoint();
    // The anchor places the quad around the node's origin: anchor (0.5, 0.5) and size 100 x 40
    // give x0 = -50, y0 = -20.
    const double x0 = -anchor.x * size.width, y0 = -anchor.y * size.height;
    SDL_Texture* t = nullptr;
    SDL_Surface* pixels = nullptr;
    // An Image object takes precedence over a named picture; neither makes a plain coloured
    // rectangle.
    if (sprite.image()) {
        t = photoTexture(sprite.image());
    } else if (!sprite.imageName().empty()) {
        const Picture picture = imageTexture(sprite.imageName());
        t = picture.texture;
        pixels = picture.pixels;
    }
    const bool plain = !sprite.image() && sprite.imageName().empty();
    if (!t && !plain) return;  // a missing picture draws nothing
    // Textured sprites are modulated by white, so the picture keeps its own colours and only alpha
    // changes.
    Color c = plain ? sprite.color() : Color::white();
    c.a *= alpha;
    drawQuad(t, x0, y0, x0 + size.width, y0 + size.height, m, c, shift, pixels);
}

void SceneDrawer::drawLabel(LabelNode& label, const Affine& m, double alpha, int shift) {
    Cached& c = nodeTextures_[&label];
    // Keyed by address like photoTexture: an entry left by another label at this address is
    // discarded.
    if (c.owner.lock().get() != static_cast<const void*>(&label)) {
        if (c.texture) SDL_DestroyTexture(c.texture);
        c = {std::weak_ptr<const void>(label.weak_from_this()), "", nullptr, {}, 0, frame_, {}, {}, false, {}};
    }
    c.lastUsed = frame_;
    // Fitted to the output, the visible part of the view (the shift of a door is no part of
    // the label's place).
    const LabelPlacement at{{m.tx, m.ty}, {m.a, m.b}, {m.c, m.d}};
    const Rect visible{{0, 0}, {static_cast<double>(window_.w), static_cast<double>(window_.h)}};
    const bool rightToLeft = label.hasTextBox() && readsRightToLeft(label.text());
    // The fitter measures candidate pixel sizes through labelText, which may render and keep a
    // texture for each size it tries.
    const LabelFrame f = fitLabel(label, m.yUnit(), at, visible, [&](int px) {
        TextMetrics t = labelText(label, c, px, false);
        t.rightToLeft = rightToLeft;
        return t;
    });
    if (f.empty()) return;
    // A tinted texture bakes the colour in, so a changed font colour clears the key and forces a
    // new rendering.
    if (c.tinted && (c.tint.r != label.fontColor().r || c.tint.g != label.fontColor().g || c.tint.b != label.fontColor().b))
        c.key.clear();  // drawn in another colour before
    labelText(label, c, f.pixelSize, true);
    if (!c.texture) return;
    // Tinted text is modulated by white; otherwise the font colour tints the texture at draw time.
    Color color = c.tinted ? Color::white() : label.fontColor();
    color.a = label.fontColor().a * alpha;
    if (!f.clipped) return drawQuad(c.texture, f.x0, f.y0, f.x1, f.y1, m, color, shift);
    // Only what lies in the label's box shows, within any clip already set (a door's half).
    const SDL_Rect box = pixelBox(m, f.cx0, f.cy0, f.cx1, f.cy1, shift);
    SDL_Rect before{}, clip = box;
    // An existing clip, such as one door's half, is intersected with the label's box and put back
    // afterwards; no overlap draws nothing.
    const bool clipping = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (clipping) {
        SDL_RenderGetClipRect(renderer_, &before);
        if (SDL_IntersectRect(&before, &box, &clip) != SDL_TRUE) return;
    }
    if (clip.w <= 0 || clip.h <= 0) return;
    SDL_RenderSetClipRect(renderer_, &clip);
    drawQuad(c.texture, f.x0, f.y0, f.x1, f.y1, m, color, shift);
    SDL_RenderSetClipRect(renderer_, clipping ? &before : nullptr);
}

TextMetrics SceneDrawer::labelText(LabelNode& label, Cached& c, int pixelSize, bool texture) {
    const std::string key = label.fontName() + '\x1f' + label.text() + '\x1f' + std::to_string(pixelSize);
    // The rendered texture's own size matches: its metrics are returned without rendering.
    if (c.key == key) return {static_cast<double>(c.placed.w), static_cast<double>(c.placed.h), static_cast<double>(c.baseline)};
    // Only a measuring call may use the saved metrics, since a drawing call needs the texture
    // itself.
    if (!texture && c.measuredKey == key) return c.measured;
    // The text drawn before is remembered by its size: a label drawn smaller to fit is
    // measured at its own size on every frame.
    if (!c.key.empty()) {
        c.measuredKey = c.key;
        c.measured = {static_cast<double>(c.placed.w), static_cast<double>(c.placed.h), static_cast<double>(c.baseline)};
    }
    c.key = key;
    // Measuring calls render too: the texture made is the one for the size asked.
    textTexture(label.fontName(), label.text(), pixelSize, label.fontColor(), c);
    return {static_cast<double>(c.placed.w), static_cast<double>(c.placed.h), static_cast<double>(c.baseline)};
}

SDL_Texture* SceneDrawer::textTexture(const std::string& font, const std::string& text, int pixelSize,
                                      Color colour, Cached& c) {
    // The entry's previous texture is always destroyed, even if rendering fails.
    if (c.texture) SDL_DestroyTexture(c.texture);
    RenderedText r = fonts_.render(font, text, pixelSize);
    c.tinted = false;
    // When the render reports pictures and the colour is not white, it is rendered again with the
    // colour given to the font renderer, and the entry is marked tinted with that colour.
    if (r.pictures && (colour.r != 1 || colour.g != 1 || colour.b != 1)) {
        SDL_FreeSurface(r.surface);
        r = fonts_.render(font, text, pixelSize, SDL_Color{byte(colour.r), byte(colour.g), byte(colour.b), 255});
        c.tinted = true;
        c.tint = colour;
    }
    c.placed = r.surface ? SDL_Rect{0, 0, r.surface->w, r.surface->h} : SDL_Rect{};
    c.baseline = r.baseline;
    // upload takes the surface; a null surface leaves a null texture with an empty placement.
    c.texture = upload(r.surface);
    return c.texture;
}

void SceneDrawer::drawShape(ShapeNode& shape, const Affine& m, double alpha, int shift) {
    char buf[256];
    // The key holds the shape's revision and the full matrix, so a new revision or any transform
    // change beyond these decimals re-rasterises the shape.
    std::snprintf(buf, sizeof buf, "%llu|%.4f|%.4f|%.4f|%.4f|%.3f|%.3f",
                  static_cast<unsigned long long>(shape.revision()), m.a, m.b, m.c, m.d, m.tx, m.ty);
    Cached& c = nodeTextures_[&shape];
    if (c.owner.lock().get() != static_cast<const void*>(&shape) || c.key != buf) {
        if (c.texture) SDL_DestroyTexture(c.texture);
        c = {std::weak_ptr<const void>(shape.weak_from_this()), buf, nullptr, {}, 0, frame_, {}, {}, false, {}};
        // rasteriseShape draws straight in output pixels and sets `placed`, so the copy below is
        // one to one, moved only by the shift.
        c.texture = upload(rasteriseShape(shape, m, window_, c.placed));
    }
    c.lastUsed = frame_;
    if (!c.texture) return;
    SDL_Rect dst = c.placed;
    dst.x += shift;
    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.texture, byte(alpha));
    SDL_RenderCopy(renderer_, c.texture, nullptr, &dst);
}

void SceneDrawer::drawNode(Node& node, const Affine& parent, double alpha, int shift) {
    if (node.hidden()) return;
    // The node's own transform is applied after the parent's, so children inherit position,
    // rotation and scale.
    const Affine m = parent * Affine::node(node.position(), node.zRotation(), node.xScale(), node.yScale());
    if (!m.finite()) return;  // a node placed at NaN or infinity shows nothing
    // Alpha multiplies down the tree; a node with zero alpha draws nothing but its children are
    // still visited, and draw nothing either since their alpha becomes zero.
    const double a = alpha * std::clamp(node.alpha(), 0.0, 1.0);
    if (a > 0) {
        const std::string kind = node.kind();
        // Kinds other than these three draw only their children.
        if (kind == "sprite")
            drawSprite(static_cast<SpriteNode&>(node), m, a, shift);
        else if (kind == "label")
            drawLabel(static_cast<LabelNode&>(node), m, a, shift);
        else if (kind == "shape")
            drawShape(static_cast<ShapeNode&>(node), m, a, shift);
    }
    // Children come after their parent, in sortedChildren order, so later ones are drawn on top.
    for (Node* child : node.sortedChildren()) drawNode(*child, m, a, shift);
}

void SceneDrawer::drawScene(Scene& scene, const AspectFill& fill, int shift) {
    const Affine base = baseTransform(scene.size(), fill);
    const Color bg = scene.backgroundColor();
    // Opaque fill with blending off replaces whatever is there, inside any clip set for a door's
    // half.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    SDL_RenderFillRect(renderer_, nullptr);
    // A hidden scene still shows its background.
    if (scene.hidden()) return;
    const double a = std::clamp(scene.alpha(), 0.0, 1.0);
    for (Node* child : scene.sortedChildren()) drawNode(*child, base, a, shift);
}

void SceneDrawer::drawLine(const AlertLine& line, Color color, const Affine& base) {
    const double k = base.yUnit();
    // k is output pixels per layout unit: font size 13 at k = 2 renders at 26 px; under 1 px
    // nothing is drawn.
    const long px = std::lround(line.fontSize * k);
    if (line.text.empty() || px < 1) return;
    char tint[32];
    std::snprintf(tint, sizeof tint, "\x1f%02x%02x%02x", byte(color.r), byte(color.g), byte(color.b));
    // The tint is part of the key because textTexture may bake the colour into the pixels.
    const std::string key = line.font + '\x1f' + line.text + '\x1f' + std::to_string(px) + tint;
    Cached& c = texts_[key];
    // Rendered only when the entry is new, so a failed rendering is not retried while the entry
    // stays in use.
    if (!c.texture && c.lastUsed == 0) textTexture(line.font, line.text, static_cast<int>(px), color, c);
    c.lastUsed = frame_;
    if (c.tinted) color = Color::rgba(1, 1, 1, color.a);
    if (!c.texture || c.placed.w <= 0) return;
    // The layout measured the line at one pixel per point: a window of another scale draws it
    // at its own pixel size, made smaller should rounding leave it wider than its frame.
    const Rect& f = line.frame;
    // Width in layout units is placed.w / k: with k = 2, a 210 px texture is 105 units, and a
    // 100-unit frame gives s = 100 / 105, about 0.95; narrower text keeps s = 1.
    const double s = std::min(1.0, f.size.width / (c.placed.w / k));
    const double w = s * c.placed.w / k, h = s * c.placed.h / k;
    // The line is centred in its frame on both axes.
    const double cx = f.origin.x + f.size.width / 2, cy = f.origin.y + f.size.height / 2;
    drawQuad(c.texture, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, base, color, 0);
}

const AlertLayout& SceneDrawer::alertLayout(const Alert& alert, Size viewSize) {
    // The key covers everything the layout depends on, including the text measurer's address, so a
    // new measurer forces a new layout.
    std::string key = alert.title + '\x1e' + alert.message + '\x1e' + std::to_string(viewSize.width) + 'x' +
                      std::to_string(viewSize.height) + '\x1e' +
                      std::to_string(reinterpret_cast<std::uintptr_t>(textMeasurer()));
    for (const std::string& b : alert.buttons) key += '\x1f' + b;
    for (const TextSpan& n : alert.names) key += '\x1e' + std::to_string(n.at) + ',' + std::to_string(n.length);
    if (key != alertKey_) {
        // The returned reference stays valid until a call with a different key replaces the
        // layout.
        alertLayout_ = layoutAlert(alert, viewSize);
        alertKey_ = std::move(key);
    }
    return alertLayout_;
}

void SceneDrawer::drawAlert(const Alert& alert, Size viewSize, const AspectFill& fill) {
    const Affine base = baseTransform(viewSize, fill);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Dims the whole output under the alert with black at alpha 100 of 255.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 100);
    SDL_RenderFillRect(renderer_, nullptr);

    const AlertLayout& l = alertLayout(alert, viewSize);
    const Point lo = base.apply(l.box.origin);
    const Point hi = base.apply({l.box.origin.x + l.box.size.width, l.box.origin.y + l.box.size.height});
    // min and abs undo the base transform's y flip, so the box has a top-left corner and positive
    // size.
    SDL_Rect box{static_cast<int>(std::lround(std::min(lo.x, hi.x))), static_cast<int>(std::lround(std::min(lo.y, hi.y))),
                 static_cast<int>(std::lround(std::abs(hi.x - lo.x))), static_cast<int>(std::lround(std::abs(hi.y - lo.y)))};
    const std::string boxKey = "\x1e" "box" + std::to_string(box.w) + "x" + std::to_string(box.h);
    Cached& c = texts_[boxKey];
    // The rounded box is rasterised once per pixel size, with its corner radius in layout units
    // scaled to pixels.
    if (!c.texture && c.lastUsed == 0)
        c.texture = upload(rasteriseRoundedRect(box.w, box.h, 13 * base.yUnit(), Color::rgba(0.96, 0.96, 0.97, 0.98)));
    c.lastUsed = frame_;
    if (c.texture) SDL_RenderCopy(renderer_, c.texture, nullptr, &box);

    for (const AlertLine& line : l.titleLines) drawLine(line, Color::black(), base);
    for (const AlertLine& line : l.messageLines) drawLine(line, Color::black(), base);
    const Color separator = Color::rgba(0.75, 0.75, 0.78, 1);
    for (std::size_t i = 0; i < l.buttons.size() && i < alert.buttons.size(); ++i) {
        const Rect& b = l.buttons[i];
        // The separator above each button, and between two side-by-side buttons.
        drawQuad(nullptr, b.origin.x, b.origin.y + b.size.height - 0.5, b.origin.x + b.size.width,
                 b.origin.y + b.size.height, base, separator, 0);
        // Only with exactly two buttons are they side by side, so only then does the second get a
        // vertical separator on its left edge.
        if (i > 0 && l.buttons.size() == 2)
            drawQuad(nullptr, b.origin.x, b.origin.y, b.origin.x + 0.5, b.origin.y + b.size.height, base, separator, 0);
    }
    for (const AlertLine& label : l.buttonLabels) drawLine(label, Color::rgba(0, 0.48, 1, 1), base);
}

void SceneDrawer::drawView(View& view, int width, int height) {
    // Each call is one frame for lastUsed and sweep; window_ bounds the visible area for labels
    // and shapes.
    ++frame_;
    window_ = {0, 0, width, height};
    SDL_RenderSetClipRect(renderer_, nullptr);
    const Size out{static_cast<double>(width), static_cast<double>(height)};
    Scene* scene = view.scene();
    Scene* outgoing = view.outgoingScene();
    if (!scene) {  // a scene fills the whole output with its background itself
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // Doors open: the new scene lies under the outgoing one, whose halves slide apart; otherwise
    // the outgoing scene lies under the new one closing over it.
    if (scene && outgoing && view.inTransition()) {
        const double p = std::clamp(view.transitionProgress(), 0.0, 1.0);
        const int half = width / 2;
        const bool opening = view.transition().kind == Transition::Kind::DoorsOpen;
        Scene& under = opening ? *scene : *outgoing;
        Scene& doors = opening ? *outgoing : *scene;
        drawScene(under, aspectFill(under.size(), out), 0);
        // How far each door is from the middle, in pixels.
        const int gap = static_cast<int>(std::lround((opening ? p : 1 - p) * half));
        const AspectFill doorFill = aspectFill(doors.size(), out);
        SDL_Rect left{0, 0, half - gap, height};
        // The right width is width - half - gap so an odd width leaves no uncovered column.
        SDL_Rect right{half + gap, 0, width - half - gap, height};
        if (left.w > 0) {
            SDL_RenderSetClipRect(renderer_, &left);
            drawScene(doors, doorFill, -gap);
        }
        if (right.w > 0) {
            SDL_RenderSetClipRect(renderer_, &right);
            drawScene(doors, doorFill, gap);
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else if (scene) {
        drawScene(*scene, aspectFill(scene->size(), out), 0);
    }
    if (const Alert* alert = view.alert()) {
        // The alert is laid out in the scene's size when there is one, else in the view's.
        const Size s = scene ? scene->size() : view.size();
        drawAlert(*alert, s, aspectFill(s, out));
    }
    sweep();
}

void SceneDrawer::drawView(View& view, int width, int height, const ViewPlacement& placement) {
    // The whole renderer, borders included, is cleared in the scene's background colour before the
    // view is placed.
    const Color bg = view.scene() ? view.scene()->backgroundColor() : Color::black();
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    SDL_RenderClear(renderer_);
    // An empty placement or size returns here, before drawView, so no frame is counted and no
    // sweep runs.
    if (placement.width <= 0 || placement.height <= 0 || width <= 0 || height <= 0) return;
    // Drawing inside the viewport is relative to its corner and clipped to it.
    const SDL_Rect at{placement.x, placement.y, placement.width, placement.height};
    SDL_RenderSetViewport(renderer_, &at);
    // Inside the viewport the view draws at its placement size as if that were the whole output.
    drawView(view, placement.width, placement.height);
    SDL_RenderSetViewport(renderer_, nullptr);
}

void SceneDrawer::sweep() {
    // Node textures also go when their owner is gone; the other caches age out only.
    auto stale = [this](const Cached& c) { return frame_ - c.lastUsed > kKeepFrames || c.owner.expired(); };
    for (auto it = nodeTextures_.begin(); it != nodeTextures_.end();) {
        if (stale(it->second)) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = nodeTextures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::sdl
