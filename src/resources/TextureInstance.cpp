/*
 * Binds a shared texture to GL for one instance: bind sets the GL texture state through
 * bindTexture, then loads the texture's matrix. Wrap and filter are parameters of the shared GL
 * texture object itself, so every bind rewrites them from this instance's fields, and the instance
 * bound last decides what is drawn. Instances live in the shared block pool.
 */
#include "resources/TextureInstance.h"

#include <GL/gl.h>

#include "engine/BlockPool.h"

namespace engine {

ZV_DEFINE_CLASS(TextureInstance, class_base, "TextureInstance")

TextureInstance::TextureInstance(TexturePtr texture) : m_texture(std::move(texture)) {}

void* TextureInstance::operator new(size_t size) {
    return BlockPool::allocateShared(size);
}

// The sized form hands the pool the same size that operator new was asked for, which is how the
// pool finds the block's size class.
void TextureInstance::operator delete(void* block, size_t size) {
    BlockPool::releaseShared(block, size);
}

TextureInstance::~TextureInstance() {
    // Released in the body, before the members are destroyed, so the anchor is gone while
    // m_texture is still held.
    releaseAnchor();
}

void TextureInstance::bind() const {
    if (!m_texture) return;
    bindTexture();
    glMatrixMode(GL_TEXTURE);
    // Callers doing model transforms afterwards must switch the matrix mode back themselves, since
    // it stays at GL_TEXTURE.
    glLoadMatrixf(m_texture->getTextureMatrix().getGLMatrix().m);
}

void TextureInstance::bindTexture() const {
    if (!m_texture) return;
    // Unit 0 first, so that the enable applies to it whatever unit was active.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // GL_COMBINE with its default settings: texture colour times incoming
    // colour, for both colour and alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1);
    // Bound before the parameters, because glTexParameteri changes whichever texture object is
    // bound to GL_TEXTURE_2D on the active unit.
    glBindTexture(GL_TEXTURE_2D, m_texture->getGLName());
    const GLint wrap = m_wrap == Texture::Wrap_Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const GLint filter = m_filter == Texture::Filter_Nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

} // namespace engine
