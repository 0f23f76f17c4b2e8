#pragma once
// A handle on one play of a source of the OpenAL sound service. Valid while
// the source's generation is the one taken when the handle was made (and
// the source still exists); see engine::SoundHandle for what an invalid
// handle answers.

#include <cstdint>
#include <memory>

#include "engine/audio/SoundHandle.h"

namespace platform {

class SoundSource;

class SoundHandleImpl : public engine::SoundHandle {
public:
    SoundHandleImpl(std::weak_ptr<SoundSource> source, int64_t generation)
        : m_generation(generation), m_source(std::move(source)) {}

    void invalidate() override { --m_generation; }
    bool isValid() const override { return valid() != nullptr; }
    void stop() override;
    void volume(float value) override;
    float volume() const override;
    void pitch(float value) override;
    float pitch() const override;
    void loops(bool value) override;
    bool loops() const override;
    void position(const Vector3<float>& value) override;
    Vector3<float> position() const override;
    bool playing() const override;
    float priority() const override;
    void priority(float value) override;

private:
    // The source while this handle is valid, else null.
    std::shared_ptr<SoundSource> valid() const;

    int64_t m_generation;
    std::weak_ptr<SoundSource> m_source;
};

} // namespace platform
