#pragma once
// A stand-in for the resources layer's asset source in engine tests: installs
// itself for its lifetime (restoring the previous source after) and answers
// every request with nothing. Tests derive from it and override what they need.

#include <memory>
#include <string>

#include "engine/ActorAssets.h"
#include "engine/TextFormat.h"

namespace test {

class FakeActorAssets : public engine::ActorAssets {
public:
    FakeActorAssets() : m_previous(engine::setActorAssets(this)) {}
    ~FakeActorAssets() override { engine::setActorAssets(m_previous); }
    FakeActorAssets(const FakeActorAssets&) = delete;
    FakeActorAssets& operator=(const FakeActorAssets&) = delete;

    std::unique_ptr<engine::ActorTexture> loadTexture(const engine::URI&,
                                                      const engine::TextureOptions&) override {
        return nullptr;
    }
    std::shared_ptr<engine::ActorMesh> loadMesh(const engine::URI&) override { return nullptr; }
    void releaseDynamicMesh(const engine::ActorMesh*) override {}
    std::shared_ptr<engine::DynamicActorMesh>
    createDynamicMesh(const engine::DynamicMeshVertex::VertexType&, int, uint32_t) override {
        return nullptr;
    }
    std::unique_ptr<engine::ActorTexture> createTextTexture(const engine::URI&, const std::string&,
                                                            const engine::TextFormat&,
                                                            Vector2<float>& size) override {
        size = Vector2<float>(0.0f, 0.0f);
        return nullptr;
    }
    void destroyTexture(const engine::URI&) override {}

private:
    engine::ActorAssets* m_previous;
};

} // namespace test
