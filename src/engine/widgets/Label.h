#pragma once
// A window that shows a line of text: its texture is `text` rendered in
// `format` (through the installed asset source) and registered under the
// URI "label://<textureName>", and its size is the rendered image's size in
// pixels, so the sprite quad shows the text one texel per unit and anchored
// layout places it by its rendered extent.
//
// The label owns its cache entry: it registers it when the text renders and
// removes it at the next rebuild, at destroy and when deleted. It never
// removes an entry it did not make (a texture a script gave it, or one the
// cache already held under the label's URI).

#include <cstdint>
#include <string>

#include "engine/TextFormat.h"
#include "engine/URI.h"
#include "engine/widgets/Window.h"

namespace engine {

class Label : public Window {
    ZV_DECLARE_CLASS()
public:
    // The scheme of label textures.
    static constexpr const char* kScheme = "label";

    // A default style, no text, and the next texture name of the process.
    Label();
    // Releases weak references, then removes the label's own cache entry (if
    // it has one and an asset source is installed), then the window.
    ~Label() override;

    // The window's initialize (the script's "initialize" runs inside it and
    // size becomes (0, 0)), then the text becomes empty without a rebuild: a
    // texture a text set in the script's "initialize" made stays until the
    // next rebuild.
    void initialize() override;
    // releaseTexture, then the window's destroy.
    void destroy() override;

    const std::string& text() const { return m_text; }
    // Stores `text` and rebuilds, unless it equals the current text.
    void text(const std::string& text);
    const TextFormat& format() const { return m_format; }
    // Copies `format` and rebuilds (also when nothing changed).
    void format(const TextFormat& format);

    // releaseTexture; then, for a non-empty text, the text rendered into a
    // new texture under textureURI, which the label shows. size becomes the
    // rendered size whenever the text renders (also when the cache refused
    // the URI and the label shows nothing), (0, 0) otherwise (empty text,
    // unusable font, no asset source).
    void rebuild();
    // Removes the label's own cache entry when it has one, then clears the
    // label's texture instance (whatever it shows).
    void releaseTexture();
    // The decimal number the label was given at construction: unique in the
    // process for its whole life, never reused.
    std::string textureName() const;
    // "label://" + textureName().
    URI textureURI() const;

private:
    TextFormat m_format;
    std::string m_text;
    uint64_t m_serial;
    // The cache holds an entry under textureURI that this label made.
    bool m_ownsEntry = false;
};

} // namespace engine
