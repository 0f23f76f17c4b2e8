#pragma once
// AnimatedTextureInstance: a texture instance that plays the frame animations
// of its texture's sprite sheet. Each instance keeps its own play position
// (animation, key frame, seconds left in it, paused), advanced by update with
// the actor's time step; bind shows the current frame by multiplying the
// frame's matrix into the texture matrix. Class-info node
// "AnimatedTextureInstance" under "TextureInstance".

#include <cstdint>
#include <memory>
#include <string>

#include "resources/SpriteSheet.h"
#include "resources/TextureInstance.h"

namespace engine {

class AnimatedTextureInstance : public TextureInstance {
    ZV_DECLARE_CLASS()
public:
    using Frame = SpriteSheet::Frame;
    using KeyFrame = SpriteSheet::KeyFrame;
    using Animation = SpriteSheet::Animation;
    using Animations = SpriteSheet;

    // A play position as scripts see it.
    struct State {
        std::string animation; // name; unknown or empty means the first animation
        uint32_t key_frame = 0;
        float timer = 0; // seconds left in the key frame
        bool paused = false;
    };

    // Over `texture` and its sheet (either may be empty), clamped to edge,
    // linear filter, positioned at the first animation's first key frame.
    AnimatedTextureInstance(TexturePtr texture, std::shared_ptr<const Animations> animations);
    ~AnimatedTextureInstance() override;

    // bindTexture, then texture matrix x current frame's matrix into the
    // GL_TEXTURE stack (matrix mode left there). Nothing without a texture.
    void bind() const override;

    // Advances by `dt` seconds: each key frame is shown for its duration
    // (zero or less: passed at once); a looping animation starts again after
    // its last key frame, another stays on its last key frame. Nothing
    // happens without a texture, without a sheet or while paused; dt of 0 or
    // less only refreshes the frame shown; NaN or infinite dt is ignored.
    // Always returns promptly, whatever the durations and dt.
    virtual void update(float dt);
    // The actor's tick: the same as update.
    void advance(float dt) override { update(dt); }

    // Moves to the animation `state` names, at its key frame (limited to the
    // last one), with its paused flag and its timer (limited to 0 .. the key
    // frame's duration). An unknown name gives the first animation's first
    // key frame with its full duration, not paused. The frame shown follows
    // at once. Nothing happens without a sheet.
    void reset(const State& state);
    // reset with a default State: the first animation from its start.
    void reset();
    // The current position; a default State without a sheet.
    State getState() const;

    // A paused instance ignores update.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool isPaused() const { return m_paused; }

    // The frame shown. Without a sheet (or with no frames) a frame covering
    // the whole picture.
    const Frame& getCurrentFrame() const;
    const std::shared_ptr<const Animations>& getAnimations() const { return m_animations; }

private:
    const Animation* currentAnimation() const;
    // The current key frame's duration, or 0 when it is not positive.
    float keyFrameDuration() const;
    void advance(const Animation& animation, float dt);
    // Sets the frame shown from the current key frame.
    void showKeyFrame();

    std::shared_ptr<const Animations> m_animations;
    uint32_t m_animation = 0;
    uint32_t m_keyFrame = 0;
    uint32_t m_frame = 0;
    float m_timer = 0;
    bool m_paused = false;
};

} // namespace engine
