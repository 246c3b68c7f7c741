#pragma once

#include "platform/core/Image.h"
#include "platform/core/Node.h"

#include <memory>
#include <string>

namespace platform {

class SpriteNode;
/// Shared handle to a sprite.
using SpriteNodePtr = std::shared_ptr<SpriteNode>;

/// A picture (from the assets by name, from decoded pixels, or a plain coloured rectangle)
/// drawn at `size` around the anchor point.
class SpriteNode : public Node {
public:
    /// A sprite of the named image (base name; any file type); its size is the image's own.
    /// A missing image gives size 0 and a message once on stderr.
    static SpriteNodePtr create(const std::string& imageName);
    /// A plain rectangle of the given size and colour.
    static SpriteNodePtr createEmpty(Size size, Color color);
    /// A sprite of decoded pixels (e.g. a player's photo); size = pixel size.
    static SpriteNodePtr createFromImage(std::shared_ptr<Image> image);

    std::string kind() const override { return "sprite"; }

    /// The image's name as given ("" for empty and pixel sprites).
    const std::string& imageName() const { return imageName_; }
    /// Changes the picture by name; the size stays unless it was 0 x 0.
    void setTexture(const std::string& imageName);
    /// The decoded picture of a sprite made from pixels, else nullptr.
    const std::shared_ptr<Image>& image() const { return image_; }
    /// Changes the picture to decoded pixels; the size stays unless it was 0 x 0.
    void setImage(std::shared_ptr<Image> image);

    /// Size in points before scaling.
    Size size() const { return size_; }
    /// Sets the size before scaling.
    void setSize(Size s) { assignVisible(size_, s); }
    /// Which point of the sprite sits at its position: (0,0) bottom-left .. (1,1) top-right.
    Point anchorPoint() const { return anchorPoint_; }
    /// Sets the anchor point.
    void setAnchorPoint(Point p) { assignVisible(anchorPoint_, p); }
    /// Fill colour of an empty sprite (white for pictures).
    Color color() const { return color_; }
    /// Sets the colour.
    void setColor(Color c) { assignVisible(color_, c); }

private:
    std::string imageName_;
    std::shared_ptr<Image> image_;
    Size size_;
    Point anchorPoint_{0.5, 0.5};
    Color color_ = Color::white();
};

}  // namespace platform
