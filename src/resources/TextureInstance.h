#pragma once
// TextureInstance: one use of a shared texture (what an actor shows), with
// its own wrap and filter modes. Many instances share one texture; modes and
// the texture matrix are set on GL at every bind, so instances never disturb
// each other. Class-info node "TextureInstance" under "class_base". Actors
// hold it through its engine-side view, ActorTexture. Anchored, so that weak
// references (a script's) read null once the instance is deleted.

#include <cstddef>
#include <memory>

#include "engine/ActorTexture.h"
#include "engine/ClassInfo.h"
#include "engine/WeakRef.h"
#include "resources/Texture.h"

namespace engine {

class TextureInstance : public ActorTexture, public Anchored {
    ZV_DECLARE_CLASS()
public:
    // Over `texture` (may be empty: binding then does nothing), clamped to
    // edge, linear filter.
    explicit TextureInstance(TexturePtr texture);
    // Weak references read null from the start of destruction.
    ~TextureInstance() override;

    // From the engine's block pool (BlockPool.h), as actors are: every
    // sprite has an instance of its own, which the renderer reads beside
    // the sprite, and a pool block takes its own size where a heap block
    // adds a header.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // The texture state (bindTexture), then the texture's matrix loaded into
    // the GL_TEXTURE matrix stack; the matrix mode is left at GL_TEXTURE.
    // Does nothing without a texture.
    virtual void bind() const;
    // The GL texture state alone: GL_TEXTURE_2D enabled on unit 0, the
    // texture environment GL_COMBINE modulating the texture by the incoming
    // colour, the texture bound, wrap on S and T, minifying and magnifying
    // filter. A wrap or filter outside its enumeration is applied as the
    // default (clamp to edge, linear). Does nothing without a texture.
    virtual void bindTexture() const;

    const TexturePtr& getTexture() const { return m_texture; }

    // The modes take effect at the next bind.
    Texture::Wrap wrap() const { return m_wrap; }
    void wrap(Texture::Wrap mode) { m_wrap = mode; }
    Texture::Filter filter() const { return m_filter; }
    void filter(Texture::Filter mode) { m_filter = mode; }

private:
    TexturePtr m_texture;
    Texture::Wrap m_wrap = Texture::Wrap_ClampToEdge;
    Texture::Filter m_filter = Texture::Filter_Linear;
};

} // namespace engine
