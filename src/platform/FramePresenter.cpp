#include "platform/FramePresenter.h"

#include <GL/gl.h>

#include <utility>

namespace platform {

FramePresenter::FramePresenter(std::function<void()> swap) : m_swap(std::move(swap)) {}

void FramePresenter::render(engine::Game& game) {
    presentPending();
    m_drewThisTurn = true;
    if (m_renderer) m_renderer->render(game);
    // The driver starts on the commands now; the swap waits for them.
    glFlush();
}

void FramePresenter::beginOwnDrawing() {
    if (!m_drewThisTurn) presentPending();
    m_drewThisTurn = true;
}

void FramePresenter::finishTurn(bool keepPending) {
    if (!m_drewThisTurn) {
        // Nothing new: show what is pending, else swap as every turn does.
        if (m_pending)
            presentPending();
        else
            swap();
        return;
    }
    m_drewThisTurn = false;
    m_pending = true;
    if (!keepPending) presentPending();
}

void FramePresenter::presentPending() {
    if (!m_pending) return;
    m_pending = false;
    swap();
}

void FramePresenter::swap() {
    ++m_presented;
    if (m_swap) m_swap();
}

} // namespace platform
