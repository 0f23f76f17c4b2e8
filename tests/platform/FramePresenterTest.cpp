// The frame presenter: frames drawn in time are presented at the end of
// their turn; a late frame stays pending until the next one starts drawing,
// and nothing ever draws over a frame that was not presented.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "engine/Game.h"
#include "platform/FramePresenter.h"

namespace {

// Records what happens, in order.
class LoggingRenderer : public engine::GameRenderer {
public:
    explicit LoggingRenderer(std::string& log) : m_log(log) {}
    void render(engine::Game&) override { m_log += "draw "; }

private:
    std::string& m_log;
};

struct Turn {
    bool engineDraws; // the engine's frame step draws a game
    bool viewDraws;   // the view draws after it (fullscreen bars)
    bool late;        // the frame ran past the display period
};

struct Case {
    const char* name;
    std::vector<Turn> turns;
    const char* log;
    bool pendingAfter;
};

TEST(FramePresenterTest, PresentsEveryFrameOnceAndNeverDrawsOverAPendingOne) {
    const Turn inTime{true, false, false}, late{true, false, true}, idle{false, false, true},
        lateWithBars{true, true, true}, barsOnly{false, true, true};
    const std::vector<Case> cases = {
        {"frames in time swap at the end of their turn", {inTime, inTime}, "draw swap draw swap ",
         false},
        {"a late frame is presented when the next draws", {late, late, late},
         "draw swap draw swap draw ", true},
        {"a frame in time after a late one", {late, inTime}, "draw swap draw swap ", false},
        {"a turn that draws nothing shows the pending frame", {late, idle}, "draw swap ", false},
        {"a turn that draws nothing swaps as always", {idle, idle}, "swap swap ", false},
        {"the view's own drawing comes after the engine's", {lateWithBars, lateWithBars},
         "draw bars swap draw bars ", true},
        {"the view's own drawing alone presents the pending frame first", {late, barsOnly},
         "draw swap bars ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        LoggingRenderer inner(log);
        platform::FramePresenter presenter([&] { log += "swap "; });
        presenter.setRenderer(&inner);
        engine::Game game;
        for (const Turn& turn : c.turns) {
            if (turn.engineDraws) presenter.render(game);
            if (turn.viewDraws) {
                presenter.beginOwnDrawing();
                log += "bars ";
            }
            presenter.finishTurn(turn.late);
        }
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(presenter.hasPending(), c.pendingAfter);
        long swaps = 0;
        for (size_t at = log.find("swap"); at != std::string::npos; at = log.find("swap", at + 1))
            ++swaps;
        EXPECT_EQ(presenter.presented(), swaps);
        presenter.presentPending();
        EXPECT_FALSE(presenter.hasPending());
        presenter.presentPending();
        EXPECT_EQ(presenter.presented(), swaps + (c.pendingAfter ? 1 : 0)) << "once only";
    }
}

// The view decides by the frame's length: a frame longer than a display
// period stays pending; anything that changes what the window shows
// presents it first.
class PresentingViewTest : public platform_test::ViewTest {
protected:
    // Draws by taking `frameLength` of the loop's clock, and notes how many
    // frames were presented when it started.
    class SlowRenderer : public engine::GameRenderer {
    public:
        explicit SlowRenderer(PresentingViewTest& test) : m_test(test) {}
        void render(engine::Game&) override {
            presentedAtDraw.push_back(m_test.view->presenter().presented());
            m_test.now += m_test.frameLength;
        }
        std::vector<long> presentedAtDraw;

    private:
        PresentingViewTest& m_test;
    };

    PresentingViewTest() : slow(*this) {
        view->presenter().setRenderer(&slow);
        engine.setRenderer(&view->presenter());
        engine.pushGame(new engine::Game);
    }
    double period() { return view->frameTimer().limiter().period(); }

    SlowRenderer slow;
    double frameLength = 0.0;
};

TEST_F(PresentingViewTest, LateFramesWaitForTheNextFrameOrForAChangeOfView) {
    frameLength = period() / 4;
    frame();
    EXPECT_FALSE(view->presenter().hasPending()) << "a frame in time is presented at once";
    EXPECT_EQ(view->presenter().presented(), 1);

    frameLength = period() * 2;
    frame();
    EXPECT_TRUE(view->presenter().hasPending());
    frame();
    EXPECT_TRUE(view->presenter().hasPending());
    ASSERT_EQ(slow.presentedAtDraw.size(), 3u);
    EXPECT_EQ(slow.presentedAtDraw[2], 2) << "the late frame is shown before the next draws";
    EXPECT_EQ(view->presenter().presented(), 2);

    view->stopAnimation();
    EXPECT_FALSE(view->presenter().hasPending()) << "no frame stays hidden while nothing draws";
    EXPECT_EQ(view->presenter().presented(), 3);
    view->startAnimation();

    frame();
    ASSERT_TRUE(view->presenter().hasPending());
    view->setFrame(platform::Rect{10, 0, 200, static_cast<float>(platform_test::kHeight)});
    EXPECT_FALSE(view->presenter().hasPending()) << "pinning the view shows the frame first";
    frame();
    ASSERT_TRUE(view->presenter().hasPending());
    view->followWindow();
    EXPECT_FALSE(view->presenter().hasPending());
    frame();
    ASSERT_TRUE(view->presenter().hasPending());
    view->setEngine(nullptr);
    EXPECT_FALSE(view->presenter().hasPending()) << "so does taking the engine away";
    view->setEngine(&engine);
}

// Frames the driver has queued are bounded: each drawn frame leaves a fence,
// and drawing waits for the one of kFramesInFlight frames before.
TEST_F(PresentingViewTest, DrawnFramesKeepAtMostTheirFencesInFlight) {
    using platform::FramePresenter;
    EXPECT_EQ(view->presenter().fencesHeld(), 0);
    for (int i = 1; i <= 5; ++i) {
        frameLength = (i % 2 ? 2.0 : 0.25) * period();
        frame();
        EXPECT_EQ(view->presenter().fencesHeld(), std::min(i, FramePresenter::kFramesInFlight))
            << "frame " << i;
    }
}

} // namespace
