/*
 * Each call first goes through valid(), which locks the weak source and checks that its generation
 * still equals the one this handle holds. Setters on an invalid handle do nothing; getters answer
 * defaults: volume and pitch 1, no loop, a zero position, not playing, priority 0.
 */
#include "sound/SoundHandleImpl.h"

#include "sound/SoundSource.h"

namespace platform {

std::shared_ptr<SoundSource> SoundHandleImpl::valid() const {
    std::shared_ptr<SoundSource> source = m_source.lock();
    // For example, a handle taken at generation 5 stops matching once the source starts another
    // play and takes a later counter value, or once invalidate() lowers the handle's own
    // generation to 4.
    if (source && source->generation() == m_generation) return source;
    return nullptr;
}

void SoundHandleImpl::stop() {
    if (auto source = valid()) source->stop();
}

void SoundHandleImpl::volume(float value) {
    if (auto source = valid()) source->gain(value);
}

float SoundHandleImpl::volume() const {
    auto source = valid();
    return source ? source->gain() : 1.0f;
}

void SoundHandleImpl::pitch(float value) {
    if (auto source = valid()) source->pitch(value);
}

float SoundHandleImpl::pitch() const {
    auto source = valid();
    return source ? source->pitch() : 1.0f;
}

void SoundHandleImpl::loops(bool value) {
    if (auto source = valid()) source->looping(value);
}

bool SoundHandleImpl::loops() const {
    auto source = valid();
    return source ? source->looping() : false;
}

void SoundHandleImpl::position(const Vector3<float>& value) {
    if (auto source = valid()) source->position(value);
}

Vector3<float> SoundHandleImpl::position() const {
    auto source = valid();
    return source ? source->position() : Vector3<float>();
}

bool SoundHandleImpl::playing() const {
    auto source = valid();
    return source ? source->isPlaying() : false;
}

float SoundHandleImpl::priority() const {
    auto source = valid();
    return source ? source->priority() : 0.0f;
}

void SoundHandleImpl::priority(float value) {
    if (auto source = valid()) source->priority(value);
}

} // namespace platform
