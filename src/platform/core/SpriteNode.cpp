/*
 * Builds sprites from an asset name, from a plain size and colour, or from decoded pixels, and can
 * swap their picture later. Setting a named picture clears the pixel one and the reverse, so a
 * sprite holds at most one of the two.
 */
#include "platform/core/SpriteNode.h"

#include "platform/core/Resources.h"

namespace platform {

SpriteNodePtr SpriteNode::create(const std::string& imageName) {
    auto s = std::make_shared<SpriteNode>();
    s->imageName_ = imageName;
    s->size_ = Resources::imageSize(imageName);
    return s;
}

SpriteNodePtr SpriteNode::createEmpty(Size size, Color color) {
    auto s = std::make_shared<SpriteNode>();
    s->size_ = size;
    s->color_ = color;
    return s;
}

SpriteNodePtr SpriteNode::createFromImage(std::shared_ptr<Image> image) {
    auto s = std::make_shared<SpriteNode>();
    s->setImage(std::move(image));
    return s;
}

void SpriteNode::setTexture(const std::string& imageName) {
    markVisibleChange();
    imageName_ = imageName;
    image_.reset();
    // Only a 0 x 0 size takes the new image's size, so a size set by hand or kept from an earlier
    // picture survives the swap.
    if (size_.width == 0 && size_.height == 0) size_ = Resources::imageSize(imageName);
}

void SpriteNode::setImage(std::shared_ptr<Image> image) {
    markVisibleChange();
    image_ = std::move(image);
    imageName_.clear();
    if (image_ && size_.width == 0 && size_.height == 0)
        size_ = {static_cast<double>(image_->width), static_cast<double>(image_->height)};
}

}  // namespace platform
