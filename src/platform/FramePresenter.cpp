#include "platform/FramePresenter.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <utility>

namespace platform {

namespace {

struct SyncCalls {
    PFNGLFENCESYNCPROC fenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync = nullptr;
    PFNGLDELETESYNCPROC deleteSync = nullptr;
    bool usable() const { return fenceSync && clientWaitSync && deleteSync; }
};

// Looked up once a context is current (the process has one).
const SyncCalls& syncCalls() {
    static SyncCalls table;
    if (!table.usable() && SDL_GL_GetCurrentContext()) {
        table.fenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
        table.clientWaitSync =
            reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
        table.deleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
    }
    return table;
}

// A frame that is not done after this long is not waited for any more.
constexpr GLuint64 kLongestWaitNs = 1000000000;

} // namespace

FramePresenter::FramePresenter(std::function<void()> swap) : m_swap(std::move(swap)) {}

FramePresenter::~FramePresenter() {
    // Without a context its fences went with it.
    if (!SDL_GL_GetCurrentContext()) return;
    for (void* fence : m_fences)
        if (fence) syncCalls().deleteSync(static_cast<GLsync>(fence));
}

void FramePresenter::render(engine::Game& game) {
    beginFrame();
    if (m_renderer) m_renderer->render(game);
    // The driver starts on the commands now; the swap waits for them.
    glFlush();
}

void FramePresenter::beginOwnDrawing() {
    beginFrame();
}

void FramePresenter::beginFrame() {
    if (m_drewThisTurn) return;
    presentPending();
    waitForOldFrames();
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
    fenceFrame();
    m_pending = true;
    if (!keepPending) presentPending();
}

void FramePresenter::presentPending() {
    if (!m_pending) return;
    m_pending = false;
    swap();
}

void FramePresenter::waitForOldFrames() {
    void*& oldest = m_fences[static_cast<size_t>(m_nextFence)];
    if (!oldest) return;
    const SyncCalls& gl = syncCalls();
    auto* sync = static_cast<GLsync>(oldest);
    gl.clientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, kLongestWaitNs);
    gl.deleteSync(sync);
    oldest = nullptr;
}

void FramePresenter::fenceFrame() {
    const SyncCalls& gl = syncCalls();
    if (!gl.usable()) return;
    void*& slot = m_fences[static_cast<size_t>(m_nextFence)];
    if (slot) gl.deleteSync(static_cast<GLsync>(slot));
    slot = gl.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    m_nextFence = (m_nextFence + 1) % kFramesInFlight;
}

int FramePresenter::fencesHeld() const {
    int held = 0;
    for (void* fence : m_fences)
        if (fence) ++held;
    return held;
}

void FramePresenter::swap() {
    ++m_presented;
    if (m_swap) m_swap();
}

} // namespace platform
