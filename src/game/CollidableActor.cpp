/*
 * Tests two textured sprites for collision in two stages. First it checks whether their world
 * boxes overlap. Only when they do, it runs a pixel test over the overlap, using the cached images
 * and the current animation frame.
 */
#include "game/CollidableActor.h"

#include "game/CollisionScan.h"
#include "game/ImageManager.h"
#include "resources/AnimatedTextureInstance.h"
#include "resources/TextureInstance.h"

namespace zv {

ZV_DEFINE_CLASS(CollidableActor, engine::SpriteActor, "CollidableActor")

namespace {

// The texture instance when it shows a texture; null otherwise.
const engine::TextureInstance* textureOf(const CollidableActor& actor) {
    // An actor without a TextureInstance, or with one showing no texture, never collides.
    const auto* instance = dynamic_cast<const engine::TextureInstance*>(actor.getTexture());
    return instance && instance->getTexture() ? instance : nullptr;
}

CollisionSprite geometryOf(const CollidableActor& actor) {
    CollisionSprite sprite;
    sprite.ownerToWorld = actor.getOwnerToWorldMx();
    sprite.location = actor.location;
    sprite.scale = actor.scale;
    sprite.size = actor.size;
    return sprite;
}

// The picture (loaded into the image cache when needed) and the frame.
void addPicture(CollisionSprite& sprite, const engine::TextureInstance& instance) {
    const engine::Texture& texture = *instance.getTexture();
    sprite.textureSize = texture.getSize();
    sprite.image = ImageManager::get().getImage(texture.getURI());
    // Only animated instances set frameOffset and frameSize; a still texture leaves the
    // CollisionSprite defaults for those fields.
    if (const auto* animated = dynamic_cast<const engine::AnimatedTextureInstance*>(&instance)) {
        const engine::AnimatedTextureInstance::Frame& frame = animated->getCurrentFrame();
        sprite.frameOffset = frame.offset;
        sprite.frameSize = frame.size;
    }
}

} // namespace

bool CollidableActor::collides(const CollidableActor* other) const {
    if (!other) return false;
    const engine::TextureInstance* mine = textureOf(*this);
    const engine::TextureInstance* theirs = textureOf(*other);
    if (!mine || !theirs) return false;
    CollisionSprite a = geometryOf(*this);
    CollisionSprite b = geometryOf(*other);
    CollisionBox overlap;
    // The box test runs before addPicture, so images are fetched only for pairs whose boxes
    // overlap; disjoint boxes return false at once.
    if (!a.worldBox().intersect(b.worldBox(), overlap)) return false;
    addPicture(a, *mine);
    addPicture(b, *theirs);
    return pixelsOverlap(a, b, overlap);
}

} // namespace zv
