// Playing sprite-sheet animations: update, reset, pause, the frame shown and
// what bind hands to GL. Instances stand on a real texture in a headless GL
// context (update does nothing without a texture).

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/AnimatedTextureInstance.h"
#include "resources/Image.h"
#include "resources/Texture.h"
#include "support/GLTestContext.h"

namespace {

using engine::AnimatedTextureInstance;
using engine::SpriteSheet;
using engine::Texture;
using State = AnimatedTextureInstance::State;

// Four frames side by side; "walk" loops over a, b, c; "jump" plays c, a, d once.
const char* const kSheet = R"({
  "frames": [
    {"name": "a", "offset": {"x": 0.00}, "size": {"x": 0.25, "y": 1}},
    {"name": "b", "offset": {"x": 0.25}, "size": {"x": 0.25, "y": 1}},
    {"name": "c", "offset": {"x": 0.50}, "size": {"x": 0.25, "y": 1}},
    {"name": "d", "offset": {"x": 0.75}, "size": {"x": 0.25, "y": 1}}
  ],
  "animations": [
    {"name": "walk", "key_frames": [
      {"frame": "a", "duration": 0.1}, {"frame": "b", "duration": 0.2}, {"frame": "c", "duration": 0.1}]},
    {"name": "jump", "loops": false, "key_frames": [
      {"frame": "c", "duration": 0.5}, {"frame": "a", "duration": 0.25}, {"frame": "d", "duration": 1}]}
  ]
})";

std::shared_ptr<const SpriteSheet> parseSheet(const std::string& text) {
    // The text is passed as pointer and length. The tests treat a null result as a sheet that
    // failed to parse.
    return SpriteSheet::parse(text.data(), text.size());
}

// A one-animation sheet over frame "f" with the given key-frame durations.
std::string sheetWithDurations(const std::vector<float>& durations, bool loops) {
    // The JSON is built with one key frame per duration, and every key frame shows frame "f"; only
    // the first entry is written without a leading comma.
    std::string keys;
    for (float d : durations) {
        char number[64];
        // Nine significant digits print any float so that it reads back as the same float; for
        // example, 0.1f prints as 0.100000001.
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(d));
        keys += std::string(keys.empty() ? "" : ",") + R"({"frame":"f","duration":)" + number + "}";
    }
    // The single frame "f" has no offset and a size of 1 x 1, and the animation is named "x".
    return std::string(
               R"({"frames":[{"name":"f","size":{"x":1,"y":1}}],"animations":[{"name":"x",)") +
           R"("loops":)" + (loops ? "true" : "false") + R"(,"key_frames":[)" + keys + "]}]}";
}

// Each test needs a working headless GL context, the parsed kSheet and one empty shared Texture.
// Debug-log lines are captured in m_log.
class Animation : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.ok()) << m_gl.error();
        m_sheet = parseSheet(kSheet);
        ASSERT_TRUE(m_sheet);
        m_texture = std::make_shared<Texture>();
    }

    // Without a state, the instance keeps the position it starts with; with one, reset applies it
    // before the instance is returned by value.
    AnimatedTextureInstance make(const State* state = nullptr) {
        AnimatedTextureInstance instance(m_texture, m_sheet);
        if (state) instance.reset(*state);
        return instance;
    }

    static State state(const char* animation, uint32_t keyFrame = 0, float timer = 0,
                       bool paused = false) {
        State s;
        s.animation = animation;
        s.key_frame = keyFrame;
        s.timer = timer;
        s.paused = paused;
        return s;
    }

    test::GLTestContext m_gl;
    std::shared_ptr<const SpriteSheet> m_sheet;
    engine::TexturePtr m_texture;
    std::vector<std::string> m_log;
    // Declared after m_log, so the vector exists whenever the sink writes to it, and the sink is
    // destroyed first.
    dbg::ScopedSink m_sink{[this](const std::string& line) { m_log.push_back(line); }};
};

// The timers must be exactly equal, not merely close.
void expectSameState(const State& a, const State& b) {
    EXPECT_EQ(a.animation, b.animation);
    EXPECT_EQ(a.key_frame, b.key_frame);
    EXPECT_EQ(a.timer, b.timer);
    EXPECT_EQ(a.paused, b.paused);
}

TEST_F(Animation, StartsOnTheFirstKeyFrameOfTheFirstAnimationWithItsFullDuration) {
    const AnimatedTextureInstance instance = make();
    const State s = instance.getState();
    EXPECT_EQ(s.animation, "walk");
    EXPECT_EQ(s.key_frame, 0u);
    // The timer holds the time left in the key frame, so it starts at the 0.1 s full duration of
    // "a".
    EXPECT_FLOAT_EQ(s.timer, 0.1f);
    EXPECT_FALSE(s.paused);
    EXPECT_EQ(instance.getCurrentFrame().name, "a");
}

struct UpdateCase {
    const char* animation;
    std::vector<float> steps;
    uint32_t keyFrame;
    float timer;
    const char* frame;
};

TEST_F(Animation, TimeStepsEndOnTheRightKeyFrame) {
    // Traces for walk (0.1 + 0.2 + 0.1 = 0.4 s per turn): a step of 0.35 passes a and b and leaves
    // 0.05 of c; 0.1 more ends c and leaves 0.05 of a. A step of 4.05 is ten turns and 0.05 of a.
    // For jump: 0.6 passes c's 0.5 and uses 0.1 of a's 0.25, leaving 0.15.
    const UpdateCase cases[] = {
        {"walk", {0.05f}, 0, 0.05f, "a"},
        {"walk", {0.35f}, 2, 0.05f, "c"},
        {"walk", {0.35f, 0.1f}, 0, 0.05f, "a"}, // wraps after the last key frame
        {"walk", {0.0f, -1.0f}, 0, 0.1f, "a"},  // no time, no move
        {"walk", {4.05f}, 0, 0.05f, "a"},       // ten whole turns and a bit
        {"walk", {0.12f, 0.12f, 0.12f}, 2, 0.04f, "c"},
        {"jump", {0.5f}, 0, 0.0f, "c"}, // a key frame's end is still its own
        {"jump", {0.6f}, 1, 0.15f, "a"},
        {"jump", {10.0f}, 2, 0.0f, "d"}, // does not loop: stays on the last
        {"jump", {10.0f, 5.0f, 0.01f}, 2, 0.0f, "d"},
    };
    for (const UpdateCase& c : cases) {
        std::string steps;
        for (float dt : c.steps)
            steps += std::to_string(dt) + " ";
        SCOPED_TRACE(std::string(c.animation) + ": " + steps);
        // Reset limits the timer to key frame 0's duration, 0.1 for walk and 0.5 for jump, so 1000
        // means a fresh key frame.
        const State start = state(c.animation, 0, 1000.0f); // full duration of key frame 0
        AnimatedTextureInstance instance = make(&start);
        for (float dt : c.steps)
            instance.update(dt);
        const State s = instance.getState();
        EXPECT_EQ(s.animation, c.animation);
        EXPECT_EQ(s.key_frame, c.keyFrame);
        // Repeated float subtraction makes the left-over time approximate.
        EXPECT_NEAR(s.timer, c.timer, 1e-4);
        EXPECT_EQ(instance.getCurrentFrame().name, c.frame);
    }
}

// Animations whose time cannot advance, or steps far larger than their key
// frames, still return at once and leave a valid, finite position.
struct EndlessCase {
    const char* label;
    std::vector<float> durations;
    bool loops;
    std::vector<float> steps;
};

// After every single step, the key frame must be in range and the timer must be finite and not
// negative, even for degenerate sheets.
TEST_F(Animation, UpdateAlwaysReturnsWithAValidPosition) {
    const EndlessCase cases[] = {
        {"looping, every duration zero", {0, 0, 0}, true, {1, 0.016f, 1e30f}},
        {"looping, every duration negative", {-1, -2}, true, {1, 5}},
        {"looping, negative durations give no time back", {-1, 0.1f, -5}, true, {5, 1e8f}},
        {"not looping, last duration zero", {0.1f, 0}, false, {1, 1}},
        {"looping, durations below dt's precision",
         {1e-10f, 1e-10f, 1e-10f},
         true,
         {0.016f, 0.016f}},
        {"looping, tiny and large durations", {1e-30f, 1000}, true, {1e7f, 3e38f}},
        {"looping, huge steps", {0.1f, 0.2f, 0.1f}, true, {1e8f, FLT_MAX}},
        {"looping, huge durations and steps", {FLT_MAX, FLT_MAX}, true, {FLT_MAX, FLT_MAX}},
        {"not looping, huge step", {0.1f}, false, {FLT_MAX}},
    };
    for (const EndlessCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case parses its own sheet, so durations and looping differ from case to case.
        const auto sheet = parseSheet(sheetWithDurations(c.durations, c.loops));
        ASSERT_TRUE(sheet);
        AnimatedTextureInstance instance(m_texture, sheet);
        for (float dt : c.steps) {
            instance.update(dt);
            const State s = instance.getState();
            EXPECT_LT(s.key_frame, c.durations.size());
            EXPECT_TRUE(std::isfinite(s.timer));
            EXPECT_GE(s.timer, 0.0f);
            EXPECT_EQ(instance.getCurrentFrame().name, "f");
        }
    }
}

// With durations 0.1 and 0, a step of 1.0 passes the first key frame and stops on the zero-length
// last one, with nothing left on its timer.
TEST_F(Animation, NonLoopingAnimationWithAZeroLastKeyFrameEndsOnIt) {
    const auto sheet = parseSheet(sheetWithDurations({0.1f, 0.0f}, false));
    ASSERT_TRUE(sheet);
    AnimatedTextureInstance instance(m_texture, sheet);
    instance.update(1.0f);
    EXPECT_EQ(instance.getState().key_frame, 1u);
    EXPECT_EQ(instance.getState().timer, 0.0f);
}

// The instance is first moved into key frame 1, so an unchanged state cannot be confused with a
// fresh start. Every non-finite step must produce exactly one log line.
TEST_F(Animation, StepsThatAreNotFiniteAreIgnoredWithALogLine) {
    const float steps[] = {std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float dt : steps) {
        SCOPED_TRACE(dt);
        AnimatedTextureInstance instance = make();
        instance.update(0.15f);
        const State before = instance.getState();
        m_log.clear();
        instance.update(dt);
        expectSameState(instance.getState(), before);
        EXPECT_EQ(m_log, std::vector<std::string>{
                             "animated texture: ignoring a time step that is not finite"});
    }
}

TEST_F(Animation, PausedInstanceIgnoresUpdateAndResumesWhereItStopped) {
    AnimatedTextureInstance instance = make();
    instance.update(0.15f);
    instance.pause();
    instance.update(0.3f);
    State s = instance.getState();
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(s.key_frame, 1u);
    EXPECT_NEAR(s.timer, 0.15f, 1e-6);

    instance.resume();
    instance.update(0.2f);
    s = instance.getState();
    EXPECT_FALSE(s.paused);
    EXPECT_EQ(s.key_frame, 2u);
    EXPECT_NEAR(s.timer, 0.05f, 1e-6);
}

// Both instances share the sheet and the texture, but each keeps its own position.
TEST_F(Animation, InstancesOfOneSheetPlayIndependently) {
    AnimatedTextureInstance first = make();
    AnimatedTextureInstance second = make();
    first.update(0.15f);
    EXPECT_EQ(first.getCurrentFrame().name, "b");
    EXPECT_EQ(second.getCurrentFrame().name, "a");
    EXPECT_EQ(second.getState().key_frame, 0u);
}

// Jump has three key frames, so index 99 is limited to 2, and the frame changes without any
// update.
TEST_F(Animation, ResetSelectsTheNamedAnimationAndLimitsTheKeyFrame) {
    AnimatedTextureInstance instance = make();
    instance.update(0.15f);
    instance.reset(state("jump", 99));
    const State s = instance.getState();
    EXPECT_EQ(s.animation, "jump");
    EXPECT_EQ(s.key_frame, 2u);
    EXPECT_EQ(instance.getCurrentFrame().name, "d"); // shown at once
}

// An unknown name discards the whole given state, including the key frame, the timer and paused,
// and walk starts fresh. A default-constructed State does the same.
TEST_F(Animation, ResetWithAnUnknownNameStartsTheFirstAnimation) {
    AnimatedTextureInstance instance = make();
    instance.reset(state("jump", 2, 0.3f, true));
    instance.reset(state("nope", 2, 0.05f, true));
    const State s = instance.getState();
    EXPECT_EQ(s.animation, "walk");
    EXPECT_EQ(s.key_frame, 0u);
    EXPECT_FLOAT_EQ(s.timer, 0.1f);
    EXPECT_FALSE(s.paused);
    EXPECT_EQ(instance.getCurrentFrame().name, "a");

    instance.reset(state("jump", 2));
    instance.reset(); // default State
    EXPECT_EQ(instance.getState().animation, "walk");
    EXPECT_EQ(instance.getCurrentFrame().name, "a");
}

TEST_F(Animation, ResetToAPausedStateShowsItsFrameAtOnce) {
    AnimatedTextureInstance instance = make();
    instance.reset(state("jump", 2, 0.5f, true));
    EXPECT_TRUE(instance.getState().paused);
    EXPECT_EQ(instance.getCurrentFrame().name, "d");
}

// The timer is limited to the range 0 to the key frame's duration: values below 0 and NaN become
// 0, and anything above 0.25, infinity included, becomes 0.25.
TEST_F(Animation, ResetKeepsTheTimerWithinTheKeyFrame) {
    const struct {
        float given;
        float kept;
    } cases[] = {
        {0.1f, 0.1f},
        {-1.0f, 0.0f},
        {5.0f, 0.25f}, // key frame 1 of "jump" lasts 0.25 s
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 0.25f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        AnimatedTextureInstance instance = make();
        instance.reset(state("jump", 1, c.given));
        EXPECT_EQ(instance.getState().timer, c.kept);
    }
}

// The snapshot is taken on c with 0.05 left. The copy is first moved elsewhere, so reset must
// overwrite every field. After both advance 0.1, each has ended c and holds 0.05 of a.
TEST_F(Animation, ResetToASnapshotContinuesExactlyLikeTheOriginal) {
    AnimatedTextureInstance original = make();
    original.update(0.35f);
    const State snapshot = original.getState();

    AnimatedTextureInstance copy = make();
    copy.reset(state("jump", 1));
    copy.reset(snapshot);
    expectSameState(copy.getState(), snapshot);

    original.update(0.1f);
    copy.update(0.1f);
    expectSameState(copy.getState(), original.getState());
    EXPECT_EQ(copy.getCurrentFrame().name, original.getCurrentFrame().name);
}

// Without a texture, update leaves the full 0.1 of a in place, but reset still changes the shown
// frame, and bind raises no GL error.
TEST_F(Animation, WithoutATextureUpdateDoesNothing) {
    AnimatedTextureInstance instance(nullptr, m_sheet);
    instance.update(0.35f);
    EXPECT_EQ(instance.getState().key_frame, 0u);
    EXPECT_FLOAT_EQ(instance.getState().timer, 0.1f);
    instance.reset(state("jump", 2));
    EXPECT_EQ(instance.getCurrentFrame().name, "d"); // reset still shows the frame
    instance.bind();                                 // nothing to bind
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without a sheet, neither update nor reset moves the instance off key frame 0, and the frame
// covers the texture at offset 0 with size 1 x 1.
TEST_F(Animation, WithoutASheetTheInstanceShowsTheWholePicture) {
    AnimatedTextureInstance instance(m_texture, nullptr);
    instance.update(1.0f);
    instance.reset(state("walk", 1));
    const State s = instance.getState();
    EXPECT_EQ(s.animation, "");
    EXPECT_EQ(s.key_frame, 0u);
    const AnimatedTextureInstance::Frame& frame = instance.getCurrentFrame();
    EXPECT_EQ(frame.offset.x, 0.0f);
    EXPECT_EQ(frame.size.x, 1.0f);
    EXPECT_EQ(frame.size.y, 1.0f);
}

TEST_F(Animation, ActorTickAdvancesOnlyAnimatedInstances) {
    std::unique_ptr<engine::ActorTexture> animated =
        std::make_unique<AnimatedTextureInstance>(m_texture, m_sheet);
    std::unique_ptr<engine::ActorTexture> plain =
        std::make_unique<engine::TextureInstance>(m_texture);
    // Through the ActorTexture base, advance moves the animated instance like update(0.35) does,
    // onto key frame 2. On the plain instance the call only has to be accepted.
    animated->advance(0.35f);
    plain->advance(0.35f);
    EXPECT_EQ(static_cast<AnimatedTextureInstance&>(*animated).getState().key_frame, 2u);
    EXPECT_EQ(static_cast<AnimatedTextureInstance&>(*animated).getCurrentFrame().name, "c");
}

TEST_F(Animation, IsFoundByTheKindOfTest) {
    AnimatedTextureInstance animated = make();
    engine::TextureInstance plain(m_texture);
    // kindCast yields the object for its own kind and null for a plain TextureInstance, while
    // isKindOf counts an animated instance as a TextureInstance.
    EXPECT_EQ(
        engine::kindCast<AnimatedTextureInstance>(static_cast<engine::class_base*>(&animated)),
        &animated);
    EXPECT_EQ(engine::kindCast<AnimatedTextureInstance>(static_cast<engine::class_base*>(&plain)),
              nullptr);
    EXPECT_TRUE(engine::isKindOf<engine::TextureInstance>(&animated));
    EXPECT_STREQ(animated.getClassInfo()->name(), "AnimatedTextureInstance");
    EXPECT_STREQ(plain.getClassInfo()->name(), "TextureInstance");
}

// A 4 x 1 texture of red, green, blue and white texels, one per frame.
engine::TexturePtr stripTexture() {
    // Sixteen bytes fill a 4 x 1 image at 32 bits per texel exactly, with four bytes per texel.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    engine::Image image;
    image.resize(Vector2<int>(4, 1), 32);
    std::memcpy(image.getData(), texels, sizeof texels);
    auto texture = std::make_shared<Texture>();
    // A failed upload yields null, which the drawing test rejects.
    return texture->upload(image) ? texture : nullptr;
}

// Bind leaves GL in texture-matrix mode with the texture's matrix times the frame's matrix loaded.
// For frame c, this puts the 0.25 width at element 0 and the 0.5 offset at element 12.
TEST_F(Animation, BindLoadsTheTextureMatrixTimesTheFrameMatrix) {
    AnimatedTextureInstance instance = make();
    instance.update(0.35f); // frame c: offset 0.5, size 0.25 x 1
    instance.bind();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
    float loaded[16];
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    const Matrix4<float> expected =
        (m_texture->getTextureMatrix() * instance.getCurrentFrame().matrix).getGLMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(loaded[i], expected.m[i]) << "element " << i;
    // Column-major: the frame's x offset sits at element 12.
    EXPECT_FLOAT_EQ(loaded[12], 0.5f);
    EXPECT_FLOAT_EQ(loaded[0], 0.25f);
}

TEST_F(Animation, DrawingShowsTheCurrentFrame) {
    const engine::TexturePtr texture = stripTexture();
    ASSERT_TRUE(texture);
    AnimatedTextureInstance instance(texture, m_sheet);
    // Nearest filtering makes each frame sample its single texel without blending in its
    // neighbours.
    instance.filter(Texture::Filter_Nearest);
    const struct {
        float dt;
        int r, g, b;
    } steps[] = {
        {0.0f, 255, 0, 0},  // a
        {0.15f, 0, 255, 0}, // b
        {0.2f, 0, 0, 255},  // c
        {0.1f, 255, 0, 0},  // a again
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.dt);
        instance.update(step.dt);
        glClear(GL_COLOR_BUFFER_BIT);
        instance.bind();
        test::drawFullQuad();
        EXPECT_TRUE(test::near(m_gl.readPixel(5, 5), step.r, step.g, step.b, 255));
        EXPECT_TRUE(test::near(m_gl.readPixel(58, 58), step.r, step.g, step.b, 255));
    }
    // Reset alone switches the shown frame to d, with no update needed before drawing.
    instance.reset(state("jump", 2));
    instance.bind();
    test::drawFullQuad();
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), 255, 255, 255, 255)); // d
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
