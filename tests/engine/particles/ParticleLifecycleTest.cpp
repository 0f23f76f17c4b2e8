// Where particles go when a system is done with them (the pool shared by
// every system), the end of an explosion, destroy and deletion at awkward
// moments, and the max_particles setter's handling of script numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/DebugLog.h"
#include "engine/WeakRef.h"
#include "support/RecordingScriptCaller.h"

namespace {

using namespace particles_test;
using engine::ActorBase;
using engine::Particle;

class ParticleLifecycle : public ParticleFixture {
protected:
    // Emits `count` long-lived particles in one tick and no more.
    ParticleSystem* spawnWithParticles(int count) {
        // With a 1e9 s timer, only the first tick emits. Later ticks in a test age the particles
        // without adding any.
        ParticleSystem* system = spawnSystem();
        system->particles_per_spawn_range = Vector2<int>(count, count);
        system->spawn_frequency_range = Vector2<float>(1e9f, 1e9f);
        system->tick(0.1f);
        return system;
    }
};

// A pool used alone, without any system. Its first two take() calls return two distinct particles.
TEST(ParticlePool, TakesFromTheBackAndResetsWhatItHandsOut) {
    engine::ParticlePool pool;
    std::unique_ptr<Particle> a = pool.take();
    std::unique_ptr<Particle> b = pool.take();
    Particle* first = a.get();
    Particle* second = b.get();
    b->life = 3.0f;
    b->scale = 2.0f;
    b->color = Color<float>(0.0f, 0.0f, 0.0f, 0.0f);
    b->scale_keys.push_back({1.0f, 2.0f, 3.0f});
    b->color_keys.push_back({Color<float>(), 1.0f, 1.0f});
    b->velocity = Vector2<float>(1.0f, 1.0f);
    b->rotation_speed = 5.0f;
    pool.giveBack(std::move(a));
    pool.giveBack(std::move(b));
    // A null particle given back is ignored, so the size counts only a and b.
    pool.giveBack(nullptr);
    EXPECT_EQ(pool.size(), 2u);

    // take() hands back the particle returned last. Every field that b changed is reset: life 0,
    // scale 1, opaque white colour, no keys, zero velocity and zero rotation speed.
    std::unique_ptr<Particle> again = pool.take();
    EXPECT_EQ(again.get(), second);
    EXPECT_EQ(again->life, 0.0f);
    EXPECT_EQ(again->scale, 1.0f);
    EXPECT_EQ(again->color.r, 1.0f);
    EXPECT_EQ(again->color.a, 1.0f);
    EXPECT_TRUE(again->scale_keys.empty());
    EXPECT_TRUE(again->color_keys.empty());
    EXPECT_EQ(again->velocity.x, 0.0f);
    EXPECT_EQ(again->rotation_speed, 0.0f);
    EXPECT_EQ(pool.take().get(), first);
    EXPECT_EQ(pool.size(), 0u);
}

// System a's only particle lives 0.5 s. It is born untouched on the first tick and reaches 0 on
// the second, which removes it. System b's next emission then takes that same object out of the
// shared pool.
TEST_F(ParticleLifecycle, OneSystemsDeadParticleIsReusedByAnother) {
    ParticleSystem* a = spawnSystem();
    a->lifetime_range = Vector2<float>(0.5f, 0.5f);
    a->addScaleRange(Vector2<float>(3.0f, 3.0f));
    a->spawn_frequency_range = Vector2<float>(1e9f, 1e9f);
    a->tick(0.5f);
    // The pointer is kept only to compare addresses after the particle has gone back to the pool.
    // It is never read.
    const Particle* used = a->getParticle(0);
    a->tick(0.5f);
    ASSERT_EQ(a->getNumParticles(), 0);

    ParticleSystem* b = spawnSystem();
    const size_t before = pooled();
    b->tick(0.5f);
    EXPECT_EQ(pooled(), before - 1);
    ASSERT_EQ(b->getNumParticles(), 1);
    EXPECT_EQ(b->getParticle(0), used);
    // The reuse brings along no scale or keys from system a's configuration.
    EXPECT_EQ(b->getParticle(0)->scale, 1.0f);
    EXPECT_TRUE(b->getParticle(0)->scale_keys.empty());
}

TEST_F(ParticleLifecycle, DestroyReturnsEveryParticleAtOnce) {
    ParticleSystem* system = spawnWithParticles(5);
    const size_t before = pooled();
    // destroy() hands every particle back immediately, without waiting for a tick or for deletion.
    system->destroy();
    EXPECT_TRUE(system->isDestroyed());
    EXPECT_EQ(system->getNumParticles(), 0);
    EXPECT_EQ(pooled(), before + 5);
}

TEST_F(ParticleLifecycle, DeletingALiveSystemReturnsItsParticles) {
    ParticleSystem* system = spawnWithParticles(4);
    const size_t before = pooled();
    delete system; // never destroyed: straight from the middle of its life
    EXPECT_EQ(pooled(), before + 4);
    // The destructor also detaches the system from its owner, so the root's slot 0 is empty.
    EXPECT_EQ(root.getOwned(0), nullptr);
}

TEST_F(ParticleLifecycle, DestroyedSystemIsDeletedByThePurgeWithNothingLeftBehind) {
    ParticleSystem* system = spawnWithParticles(3);
    engine::WeakRef<ActorBase> ref(system);
    const size_t before = pooled();
    system->destroy();
    // The purge deletes the destroyed system. The pool grows by 3 in total, so the particles
    // returned by destroy() are not returned a second time on deletion.
    ActorBase::removeDestroyedOwned(&root);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(pooled(), before + 3);
}

// A destroy made by the system's own script "tick" (or its action list)
// ends the tick: the emptied list is not refilled and nothing more runs.
TEST_F(ParticleLifecycle, DestroyFromItsOwnTickHookStopsTheTick) {
    test::RecordingScriptCaller script;
    ParticleSystem* system = spawnSystem();
    system->particles_per_spawn_range = Vector2<int>(2, 2);
    system->lua = script.makeTable("ps");
    // A script table is attached but has no onCall yet, so this tick emits normally.
    system->tick(0.25f);
    ASSERT_EQ(system->getNumParticles(), 2);

    script.onCall = [system](const std::string& member) {
        if (member == "tick") system->destroy();
    };
    const size_t before = pooled();
    // This tick would emit two more particles if it carried on after the hook. Ending with none
    // shows that emission is skipped once the hook destroys the system.
    system->tick(0.25f);
    EXPECT_TRUE(system->isDestroyed());
    EXPECT_EQ(system->getNumParticles(), 0);
    EXPECT_EQ(pooled(), before + 2);
}

// One particle per tick of 1/4 s, each living 1/2 s, from an explosion
// with a lifetime of 1 s: the live count and the destroyed flag per tick.
TEST_F(ParticleLifecycle, ExplosionEmitsForItsLifetimeThenDestroysItselfWhenEmpty) {
    // Each particle lives for the two ticks after its birth. Ticks 1 to 4 emit, which uses up the
    // 1 s lifetime. Ticks 5 and 6 only let particles die. The system destroys itself on the tick
    // that leaves it empty, when its remaining lifetime is 1 − 6 × 0.25 = −0.5.
    ParticleSystem* system = spawnSystem();
    system->explosion = true;
    system->setLifetime(1.0f);
    system->lifetime_range = Vector2<float>(0.5f, 0.5f);
    std::vector<int> counts;
    std::vector<bool> destroyed;
    for (int i = 0; i < 6 && !system->isDestroyed(); ++i) {
        system->tick(0.25f);
        counts.push_back(system->getNumParticles());
        destroyed.push_back(system->isDestroyed());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 2, 1, 0}));
    EXPECT_EQ(destroyed, (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(system->getRemainingLifetime(), -0.5f);
    // getLifetime() keeps the value that was set. Only the remaining lifetime counts down.
    EXPECT_EQ(system->getLifetime(), 1.0f);
}

// The lifetime is never set, so the explosion emits none of the five particles and is destroyed on
// its first tick.
TEST_F(ParticleLifecycle, ExplosionWithLifetimeZeroEmitsNothingAndEndsOnItsFirstTick) {
    ParticleSystem* system = spawnSystem();
    system->particles_per_spawn_range = Vector2<int>(5, 5);
    system->explosion = true;
    system->tick(0.1f);
    EXPECT_EQ(system->getNumParticles(), 0);
    EXPECT_TRUE(system->isDestroyed());
}

TEST_F(ParticleLifecycle, ExplosionWithNaNLifetimeIsOverRatherThanEndless) {
    ParticleSystem* system = spawnSystem();
    system->explosion = true;
    // A NaN lifetime counts as finished on the first tick rather than as one that never runs out.
    system->setLifetime(std::numeric_limits<float>::quiet_NaN());
    system->tick(0.1f);
    EXPECT_EQ(system->getNumParticles(), 0);
    EXPECT_TRUE(system->isDestroyed());
}

TEST_F(ParticleLifecycle, ExplosionKeptWhenFinishedCanBeRestartedBySettingItsLifetime) {
    ParticleSystem* system = spawnSystem();
    system->explosion = true;
    system->setDestroyWhenFinished(false);
    system->lifetime_range = Vector2<float>(0.25f, 0.25f);
    for (int i = 0; i < 4; ++i)
        system->tick(0.25f);
    EXPECT_FALSE(system->isDestroyed());
    EXPECT_EQ(system->getNumParticles(), 0);

    // setLifetime() also resets the remaining lifetime. That lets the kept explosion emit again on
    // its next tick.
    system->setLifetime(0.5f);
    EXPECT_EQ(system->getRemainingLifetime(), 0.5f);
    system->tick(0.25f);
    EXPECT_EQ(system->getNumParticles(), 1);
}

TEST_F(ParticleLifecycle, NonExplosionsIgnoreTheirLifetime) {
    ParticleSystem* system = spawnSystem();
    // Without explosion, the remaining lifetime stays at 0.25. The system keeps emitting one
    // particle per tick and is never destroyed.
    system->setLifetime(0.25f);
    for (int i = 0; i < 4; ++i)
        system->tick(0.25f);
    EXPECT_EQ(system->getNumParticles(), 4);
    EXPECT_EQ(system->getRemainingLifetime(), 0.25f);
    EXPECT_FALSE(system->isDestroyed());
}

// max_particles from a script number.
struct MaxCase {
    const char* name;
    double value;
    uint32_t stored;
    bool logged;
};

void PrintTo(const MaxCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleMaxParticles : public ParticleFixture, public testing::WithParamInterface<MaxCase> {};

TEST_P(ParticleMaxParticles, IsClampedAndNaNIsRefused) {
    const MaxCase& c = GetParam();
    std::vector<std::string> log;
    dbg::ScopedSink sink([&log](const std::string& line) { log.push_back(line); });
    ParticleSystem* system = spawnSystem();
    // 300 is set first, so the NaN case can show that the earlier value survives.
    system->setMaxParticles(300);
    system->setMaxParticles(c.value);
    EXPECT_EQ(system->getMaxParticles(), c.stored);
    EXPECT_EQ(log.size(), c.logged ? 1u : 0u);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Zero, 12.9 and 65536 are in range and stored without a log (12.9 is truncated). Every value
// clamped to 0 or to 65536 is logged, including 2^32, which is clamped rather than wrapped to 0.
const MaxCase kMaxCases[] = {
    {"Zero", 0.0, 0, false},
    {"FractionTruncates", 12.9, 12, false},
    {"TheLimit", 65536.0, 65536, false},
    {"NaNKeepsThePreviousValue", kNaN, 300, true},
    {"NegativeIsZero", -1.0, 0, true},
    {"MinusInfinityIsZero", -kInf, 0, true},
    {"HugeIsTheLimit", 1e12, 65536, true},
    {"InfinityIsTheLimit", kInf, 65536, true},
    {"JustAboveUnsignedRangeIsTheLimit", 4294967296.0, 65536, true},
};

INSTANTIATE_TEST_SUITE_P(ScriptNumbers, ParticleMaxParticles, testing::ValuesIn(kMaxCases),
                         [](const testing::TestParamInfo<MaxCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
