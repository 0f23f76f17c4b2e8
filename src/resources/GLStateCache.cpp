/*
 * Mirrors the OpenGL state last sent, so each setter issues GL calls only when the wanted value
 * differs, and counts every call it sends in m_counts. markStale makes the next set of colour,
 * texture, mesh and depth test send whatever the cached value; viewport, blend function and
 * blending have no stale flag. Mesh binding and batch arrays share one client-array state, and
 * m_batchArrays records which of them set it last.
 */
#include "resources/GLStateCache.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/math/ElementMath.h"
#include "resources/Mesh.h"
#include "resources/TextureInstance.h"

namespace engine {

GLStateCache::GLStateCache() = default;

void GLStateCache::markStale() {
    m_colourStale = true;
    m_textureStale = true;
    m_meshStale = true;
    m_depthTestStale = true;
}

void GLStateCache::setViewport(float x, float y, float width, float height) {
    // Compared exactly as floats but sent truncated, so a width of 10.0 then 10.7 sends twice
    // though GL gets 10 both times.
    const float wanted[4] = {x, y, width, height};
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && wanted[i] == m_viewport[i];
    if (same) return;
    for (int i = 0; i < 4; ++i)
        m_viewport[i] = wanted[i];
    glViewport(math::truncToInt(x), math::truncToInt(y), math::truncToInt(width),
               math::truncToInt(height));
    ++m_counts.viewport;
}

void GLStateCache::setBlendFunction() {
    // Sent once for the cache's life; markStale does not reset it.
    if (m_blendFunctionSet) return;
    m_blendFunctionSet = true;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++m_counts.blendFunction;
}

void GLStateCache::setBlending(bool on) {
    if (on == m_blending) return;
    m_blending = on;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    ++m_counts.blending;
}

void GLStateCache::setDepthTest(bool on) {
    if (!m_depthTestStale && on == m_depthTest) return;
    m_depthTestStale = false;
    m_depthTest = on;
    if (on) {
        glEnable(GL_DEPTH_TEST);
        // Clear depth and depth function are sent again each time the test is enabled.
        glClearDepth(1.0);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    ++m_counts.depthTest;
}

void GLStateCache::setDepthMask(bool on) {
    // Not cached: every call sends.
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    ++m_counts.depthMask;
}

void GLStateCache::setColour(const Color<float>& colour) {
    if (m_colourStale || colour != m_colour) sendColour(colour);
}

void GLStateCache::setTexture(const TextureInstance* instance) {
    const TextureBinding key = bindingOf(instance);
    if (m_textureStale || !(key == m_texture)) sendTexture(instance, key);
}

void GLStateCache::setMesh(Mesh* mesh) {
    // After batch arrays m_mesh is null but the client arrays are still enabled, so even
    // setMesh(nullptr) must send to disable them.
    if (m_meshStale || m_batchArrays || mesh != m_mesh) sendMesh(mesh);
}

void GLStateCache::setBatchArrays(bool vertexColours) {
    // With batch arrays already set, only the colour array can differ and it is toggled alone.
    if (!m_meshStale && m_batchArrays) {
        if (vertexColours == m_batchColours) return;
        m_batchColours = vertexColours;
        if (vertexColours)
            glEnableClientState(GL_COLOR_ARRAY);
        else
            glDisableClientState(GL_COLOR_ARRAY);
        return;
    }
    m_meshStale = false;
    m_batchArrays = true;
    m_batchColours = vertexColours;
    m_mesh = nullptr;
    // With no buffer bound, array pointers set afterwards address client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (vertexColours)
        glEnableClientState(GL_COLOR_ARRAY);
    else
        glDisableClientState(GL_COLOR_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    ++m_counts.batchArrays;
}

void GLStateCache::neutralise() {
    // Transparent black, no mesh and no texture, each sent only if it differs from the cache.
    const Color<float> none(0.0f, 0.0f, 0.0f, 0.0f);
    setColour(none);
    setMesh(nullptr);
    setTexture(nullptr);
}

GLStateCache::TextureBinding GLStateCache::bindingOf(const TextureInstance* instance) {
    TextureBinding key;
    // Null yields the default key, which setTexture(nullptr) compares against the last binding.
    if (!instance) return key;
    // An exact TextureInstance is keyed by its shared texture with wrap and filter, so equal
    // instances of one texture bind once; any other type is keyed by its own address.
    if (isExactly<TextureInstance>(instance)) {
        key.kind = TextureBinding::Shared;
        key.object = instance->getTexture().get();
        key.wrap = instance->wrap();
        key.filter = instance->filter();
    } else {
        key.kind = TextureBinding::Own;
        key.object = instance;
    }
    return key;
}

void GLStateCache::sendColour(const Color<float>& colour) {
    m_colourStale = false;
    m_colour = colour;
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    ++m_counts.colour;
}

void GLStateCache::sendTexture(const TextureInstance* instance, const TextureBinding& key) {
    m_textureStale = false;
    m_texture = key;
    if (instance) {
        instance->bind();
        ++m_counts.textureBind;
    } else {
        // A null instance disables 2D texturing rather than unbinding a texture.
        glDisable(GL_TEXTURE_2D);
        ++m_counts.textureDisable;
    }
}

void GLStateCache::sendMesh(Mesh* mesh) {
    m_meshStale = false;
    m_batchArrays = false;
    m_mesh = mesh;
    if (mesh) {
        mesh->bind();
        ++m_counts.meshBind;
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    ++m_counts.meshUnbind;
}

} // namespace engine
