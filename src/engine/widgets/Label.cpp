/*
 * Renders a label's text into a texture registered under a URI unique to the label. m_ownsEntry
 * records whether the cache entry under that URI is the label's own, so rebuild, destroy and the
 * destructor remove only that entry.
 */
#include "engine/widgets/Label.h"

#include "engine/ActorAssets.h"

namespace engine {

ZV_DEFINE_CLASS(Label, Window, "Label")

namespace {
uint64_t nextSerial() {
    static uint64_t next = 1;
    // A process-wide counter starting at 1; each Label takes the next value, so no two labels
    // share a texture name.
    return next++;
}
} // namespace

Label::Label() : m_serial(nextSerial()) {}

Label::~Label() {
    releaseAnchor();
    if (!m_ownsEntry) return;
    m_ownsEntry = false;
    if (ActorAssets* assets = actorAssets()) assets->destroyTexture(textureURI());
}

void Label::initialize() {
    Window::initialize();
    m_text.clear();
}

void Label::destroy() {
    releaseTexture();
    Window::destroy();
}

void Label::text(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    rebuild();
}

void Label::format(const TextFormat& format) {
    m_format = format;
    rebuild();
}

void Label::rebuild() {
    // The old entry goes before the new render, which registers under the same URI.
    releaseTexture();
    Vector2<float> rendered(0.0f, 0.0f);
    ActorAssets* assets = actorAssets();
    if (!m_text.empty() && assets) {
        std::unique_ptr<ActorTexture> texture =
            assets->createTextTexture(textureURI(), m_text, m_format, rendered);
        if (texture) {
            m_ownsEntry = true;
            setTexture(std::move(texture));
        }
    }
    // Set even when createTextTexture returned null but reported a rendered size, so layout still
    // uses the text's extent.
    size = rendered;
}

void Label::releaseTexture() {
    if (m_ownsEntry) {
        m_ownsEntry = false;
        if (ActorAssets* assets = actorAssets()) assets->destroyTexture(textureURI());
    }
    setTexture(std::unique_ptr<ActorTexture>());
}

std::string Label::textureName() const {
    return std::to_string(m_serial);
}

URI Label::textureURI() const {
    return URI(kScheme, textureName());
}

} // namespace engine
