/*
 * Keeps a per-instance play position into a shared sprite sheet. update checks its guards and
 * hands a positive finite step to the private advance, which walks key frames and their timers.
 * showKeyFrame then maps the current key frame to the frame index that getCurrentFrame and bind
 * read. reset clamps a script-given State into range and ends with the same refresh, so the frame
 * shown always matches the key frame.
 */
#include "resources/AnimatedTextureInstance.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/DebugLog.h"

namespace engine {

ZV_DEFINE_CLASS(AnimatedTextureInstance, TextureInstance, "AnimatedTextureInstance")

namespace {

const SpriteSheet::Frame& wholePicture() {
    // Built once on first use; used whenever the sheet has no frame at the current index.
    static const SpriteSheet::Frame frame = [] {
        SpriteSheet::Frame f;
        f.size = Vector2<float>(1.0f, 1.0f);
        f.matrix = Matrix4<float>::createTranslate(0.0f, 0.0f, 1.0f);
        return f;
    }();
    return frame;
}

// Seconds a key frame is shown: durations of zero or less (or NaN) pass at once.
float shownFor(const SpriteSheet::KeyFrame& key) {
    // A NaN duration fails the comparison, so it also counts as 0.
    return key.duration > 0 ? key.duration : 0.0f;
}

// Summed in double. The sum is 0 when every key frame is instant, and advance then refuses to
// loop.
double turnDuration(const SpriteSheet::Animation& animation) {
    double total = 0;
    for (const SpriteSheet::KeyFrame& key : animation.key_frames)
        total += shownFor(key);
    return total;
}

} // namespace

AnimatedTextureInstance::AnimatedTextureInstance(TexturePtr texture,
                                                 std::shared_ptr<const Animations> animations)
    : TextureInstance(std::move(texture)), m_animations(std::move(animations)) {
    reset();
}

AnimatedTextureInstance::~AnimatedTextureInstance() = default;

void AnimatedTextureInstance::bind() const {
    const TexturePtr& texture = getTexture();
    if (!texture) return;
    bindTexture();
    const Matrix4<float> matrix = texture->getTextureMatrix() * getCurrentFrame().matrix;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(matrix.getGLMatrix().m);
}

void AnimatedTextureInstance::update(float dt) {
    if (!getTexture() || !m_animations || m_paused) return;
    const Animation* animation = currentAnimation();
    if (!animation || animation->key_frames.empty()) return;
    // An infinite step would pass dt > 0, so it is logged and skipped; the frame is still
    // refreshed below.
    if (!std::isfinite(dt))
        dbg::print("animated texture: ignoring a time step that is not finite");
    else if (dt > 0)
        advance(*animation, dt);
    showKeyFrame();
}

// Spends dt on the key frames from the current position. The loop is
// bounded: a non-looping animation stops on its last key frame; a looping one
// first drops whole turns (when a turn takes any time at all) and then stops
// as soon as a further turn fails to reduce dt (float rounding).
void AnimatedTextureInstance::advance(const Animation& animation, float dt) {
    const size_t count = animation.key_frames.size();
    bool wrapped = false;
    float dtAtWrap = 0;
    while (dt > 0) {
        // m_timer holds the seconds left in the key frame. With timer 0.3 and dt 0.1, left is -0.2
        // and the timer becomes 0.2. With dt 0.5, left is 0.2 and that remainder carries into the
        // next key frame.
        const float left = dt - m_timer;
        if (!(left > 0)) {
            m_timer = left < 0 ? -left : 0.0f;
            return;
        }
        dt = left;
        if (static_cast<size_t>(m_keyFrame) + 1 < count) {
            ++m_keyFrame;
        } else if (!animation.loops) {
            m_timer = 0;
            return;
        } else {
            if (!wrapped) {
                const double turn = turnDuration(animation);
                if (!(turn > 0)) {
                    m_timer = 0;
                    return;
                }
                // Whole turns are dropped: with key frames of 0.1 and 0.2 s (a 0.3 s turn) and 1.0
                // s left at the wrap, fmod leaves about 0.1 s.
                if (dt >= turn) dt = static_cast<float>(std::fmod(static_cast<double>(dt), turn));
            } else if (!(dt < dtAtWrap)) {
                m_timer = 0;
                return;
            }
            wrapped = true;
            dtAtWrap = dt;
            m_keyFrame = 0;
        }
        // Each key frame starts with its full duration; a zero-duration key frame gives left == dt
        // next pass and is skipped.
        m_timer = keyFrameDuration();
    }
}

void AnimatedTextureInstance::reset(const State& state) {
    if (!m_animations) return;
    m_animation = 0;
    m_keyFrame = 0;
    m_frame = 0;
    m_timer = 0;
    m_paused = false;
    const std::vector<Animation>& list = m_animations->animations;
    // The first animation with a matching name wins.
    const auto found = std::find_if(list.begin(), list.end(), [&](const Animation& animation) {
        return animation.name == state.animation;
    });
    if (found != list.end()) {
        m_animation = static_cast<uint32_t>(found - list.begin());
        const size_t count = found->key_frames.size();
        m_keyFrame =
            count == 0 ? 0 : static_cast<uint32_t>(std::min<size_t>(state.key_frame, count - 1));
        m_paused = state.paused;
        // A timer of 5 on a 0.25 s key frame becomes 0.25; a negative or NaN timer becomes 0.
        m_timer = state.timer > 0 ? std::min(state.timer, keyFrameDuration()) : 0.0f;
    } else {
        m_timer = keyFrameDuration();
    }
    // The frame follows even when paused or without a texture, where
    // update does nothing.
    showKeyFrame();
    update(0);
}

void AnimatedTextureInstance::reset() {
    reset(State());
}

AnimatedTextureInstance::State AnimatedTextureInstance::getState() const {
    State state;
    if (!m_animations) return state;
    if (const Animation* animation = currentAnimation()) state.animation = animation->name;
    state.key_frame = m_keyFrame;
    state.timer = m_timer;
    state.paused = m_paused;
    return state;
}

const AnimatedTextureInstance::Frame& AnimatedTextureInstance::getCurrentFrame() const {
    // An empty sheet or an index past its frames falls back to the whole picture.
    if (m_animations && m_frame < m_animations->frames.size()) return m_animations->frames[m_frame];
    return wholePicture();
}

const AnimatedTextureInstance::Animation* AnimatedTextureInstance::currentAnimation() const {
    if (!m_animations || m_animation >= m_animations->animations.size()) return nullptr;
    return &m_animations->animations[m_animation];
}

float AnimatedTextureInstance::keyFrameDuration() const {
    const Animation* animation = currentAnimation();
    if (!animation || m_keyFrame >= animation->key_frames.size()) return 0.0f;
    return shownFor(animation->key_frames[m_keyFrame]);
}

void AnimatedTextureInstance::showKeyFrame() {
    const Animation* animation = currentAnimation();
    if (!animation || m_keyFrame >= animation->key_frames.size()) return;
    const int32_t frame = animation->key_frames[m_keyFrame].frame;
    // A negative or out-of-range frame index in the sheet shows frame 0.
    const bool valid = frame >= 0 && static_cast<size_t>(frame) < m_animations->frames.size();
    m_frame = valid ? static_cast<uint32_t>(frame) : 0;
}

} // namespace engine
