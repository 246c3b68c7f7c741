#pragma once
// Rectangle bodies of the game scenes: category 1, collision 1, contact test 0, no rotation.

#include <memory>

#include "platform/core/Geometry.h"
#include "platform/physics/PhysicsBody.h"

namespace scene {

/// A rectangle body of `taille` points for a node drawn at `echelle`, with the game's masks
/// and no rotation; null when the size or the scale is not positive (nothing to collide).
inline std::shared_ptr<platform::PhysicsBody> CorpsRectangle(platform::Size taille,
                                                             double echelle) {
    if (!(taille.width > 0) || !(taille.height > 0) || !(echelle > 0)) return nullptr;
    auto corps = platform::PhysicsBody::rectangle(taille);
    corps->setCategoryBitMask(1);
    corps->setCollisionBitMask(1);
    corps->setContactTestBitMask(0);
    corps->setAllowsRotation(false);
    return corps;
}

}  // namespace scene
