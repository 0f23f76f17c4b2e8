// Life of a particle: ageing and death, motion under acceleration, rotation,
// the scale and colour curves, and the compensation that keeps particles in
// place in the world while their system moves.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/ActorBase.h"
#include "engine/DebugLog.h"

namespace {

using namespace particles_test;
using engine::ActorBase;
using engine::Particle;

// Systems that emit exactly one particle (on their first tick), heading
// along +x, and never again.
class ParticleMotion : public ParticleFixture {
protected:
    ParticleSystem* spawnOneShot(float life, ActorBase* owner = nullptr) {
        ParticleSystem* system = spawnSystem(owner);
        // Each range here has equal ends, so the random draw gives that one value and the ages,
        // speeds and scales the tests expect are exact.
        system->lifetime_range = Vector2<float>(life, life);
        system->spawn_frequency_range = Vector2<float>(1e9f, 1e9f);
        system->shape = ParticleSystem::Cone;
        return system;
    }
};

TEST_F(ParticleMotion, ParticleDiesOnTheTickItsLifeRunsOutAndGoesToThePool) {
    ParticleSystem* system = spawnOneShot(0.5f);
    system->tick(0.25f); // born
    // Counted after the birth, so the later difference counts only the particle released when it
    // dies.
    const size_t before = pooled();
    system->tick(0.25f);
    ASSERT_EQ(system->getNumParticles(), 1);
    // The birth tick does not age the particle: it starts at 0.5, and one more tick of 0.25 leaves
    // 0.25.
    EXPECT_EQ(system->getParticle(0)->remaining, 0.25f);
    system->tick(0.25f); // remaining 0: dead
    EXPECT_EQ(system->getNumParticles(), 0);
    EXPECT_EQ(pooled(), before + 1);
}

TEST_F(ParticleMotion, DeadParticlesLeaveTheListAndTheRestKeepTheirOrder) {
    ParticleSystem* system = spawnSystem();
    system->shape = ParticleSystem::Cone;
    // Four particles born in paused ticks, told apart by their distance from
    // the centre; the second and the fourth live 1 s, the others 3 s.
    const float lives[] = {3.0f, 1.0f, 3.0f, 1.0f};
    // Each paused tick emits one particle with its own lifetime and distance, so list order is
    // birth order, with x = 1, 2, 3, 4.
    for (int i = 0; i < 4; ++i) {
        system->lifetime_range = Vector2<float>(lives[i], lives[i]);
        system->position_range = Vector2<float>(i + 1.0f, i + 1.0f);
        system->tick(0.0f);
    }
    // No new particle on the ageing tick, so the survivors are exactly the two 3 s particles, each
    // with 2 s left.
    system->particles_per_spawn_range = Vector2<int>(0, 0);
    const size_t before = pooled();
    system->tick(1.0f);
    ASSERT_EQ(system->getNumParticles(), 2);
    // x = 1 and x = 3 are the first and third births, now first and second once the 1 s particles
    // between and after them have gone.
    EXPECT_EQ(system->getParticle(0)->position.x, 1.0f);
    EXPECT_EQ(system->getParticle(1)->position.x, 3.0f);
    EXPECT_EQ(pooled(), before + 2);
}

TEST_F(ParticleMotion, VelocityIntegratesAccelerationBeforeMoving) {
    ParticleSystem* system = spawnOneShot(10.0f);
    system->speed_range = Vector2<float>(2.0f, 2.0f);
    system->acceleration_range_x = Vector2<float>(1.0f, 1.0f);
    system->acceleration_range_y = Vector2<float>(4.0f, 4.0f);
    system->initial_rotation_range = Vector2<float>(10.0f, 10.0f);
    system->rotation_speed_range = Vector2<float>(20.0f, 20.0f);
    // Birth tick: velocity (2, 0) along the cone's +x and rotation 10, with no motion or
    // acceleration applied yet.
    system->tick(0.5f);

    struct Step {
        float vx, vy, x, y, rotation;
    };
    // Each 0.5 s tick first adds acceleration times 0.5 to the velocity, then moves by the new
    // velocity times 0.5: (2, 0) becomes (2.5, 2) and position (0, 0) becomes (1.25, 1); rotation
    // gains 20 x 0.5 = 10 per tick.
    const Step expected[] = {
        {2.5f, 2.0f, 1.25f, 1.0f, 20.0f},
        {3.0f, 4.0f, 2.75f, 3.0f, 30.0f},
        {3.5f, 6.0f, 4.5f, 6.0f, 40.0f},
    };
    for (const Step& e : expected) {
        system->tick(0.5f);
        const Particle* p = system->getParticle(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->velocity.x, e.vx);
        EXPECT_EQ(p->velocity.y, e.vy);
        EXPECT_EQ(p->position.x, e.x);
        EXPECT_EQ(p->position.y, e.y);
        EXPECT_EQ(p->rotation, e.rotation);
    }
}

// A curve over a particle of life 1 ticked in steps of 1/8 s: the scale
// after each tick, starting with the tick of its birth.
struct ScaleCase {
    const char* name;
    // Scale keys in order; each is added as a range with equal ends.
    std::vector<float> keys;
    // Expected scale after each tick, the first entry being the birth tick.
    std::vector<float> scales;
};

// Lets gtest print a case by its name alone rather than by its vectors.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleScaleCurve : public ParticleMotion, public testing::WithParamInterface<ScaleCase> {};

TEST_P(ParticleScaleCurve, FollowsTheKeysThenHoldsTheLast) {
    const ScaleCase& c = GetParam();
    ParticleSystem* system = spawnOneShot(1.0f);
    for (float key : c.keys)
        system->addScaleRange(Vector2<float>(key, key));
    std::vector<float> scales;
    // With n keys the curve moves between neighbouring keys in life / n each, so with keys {1, 3}
    // the scale climbs 0.5 per 1/8 s tick from 1 to 3 by 0.5 s and then holds.
    for (size_t i = 0; i < c.scales.size(); ++i) {
        system->tick(0.125f);
        ASSERT_EQ(system->getNumParticles(), 1) << "tick " << i;
        scales.push_back(system->getParticle(0)->scale);
    }
    EXPECT_EQ(scales, c.scales);
    // Eight ticks after birth add up to the whole life of 1, so this one removes the particle.
    system->tick(0.125f);
    EXPECT_EQ(system->getNumParticles(), 0);
}

// In FourKeysGoKeyToKey each of the three steps takes 0.25 s, two ticks: 0 to 4 by 2 a tick, then
// 4 to 2 by 1 a tick, then 2 held.
const ScaleCase kScales[] = {
    {"NoKeyKeepsOne", {}, {1, 1, 1, 1, 1, 1, 1, 1}},
    {"OneKeyIsConstant", {2}, {2, 2, 2, 2, 2, 2, 2, 2}},
    {"TwoKeysGoOverTheFirstHalfThenHold", {1, 3}, {1, 1.5f, 2, 2.5f, 3, 3, 3, 3}},
    {"FourKeysGoKeyToKey", {0, 4, 2, 2}, {0, 2, 4, 3, 2, 2, 2, 2}},
};

// Each case's name becomes its test name suffix, so names must stay unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ParticleScaleCurve, testing::ValuesIn(kScales),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ParticleMotion, ColourIsClampedBetweenKeysButNotAtAReachedKey) {
    ParticleSystem* system = spawnOneShot(1.0f);
    // Keys with channels outside 0..1 show where clamping applies and where it does not.
    system->addColorRange(Color<float>(-1.0f, 0.5f, 2.0f, 1.0f));
    system->addColorRange(Color<float>(3.0f, 0.5f, -2.0f, 0.0f));
    system->tick(0.125f); // born with the first key as it is
    EXPECT_EQ(system->getParticle(0)->color.r, -1.0f);

    struct Step {
        float r, g, b, a;
    };
    // t is the fraction of the 0.5 s step that two keys give a life of 1, each 1/8 s tick adding
    // 1/4: at the first, r is -1 + 4 x 0.25 = 0 and a is 1 - 0.25 = 0.75; g stays 0.5, being equal
    // in both keys.
    const Step expected[] = {
        {0.0f, 0.5f, 1.0f, 0.75f}, // t = 1/4
        {1.0f, 0.5f, 0.0f, 0.5f},  // t = 1/2
        {1.0f, 0.5f, 0.0f, 0.25f}, // t = 3/4: r 2 and b -1 clamped
        {3.0f, 0.5f, -2.0f, 0.0f}, // reached: not clamped
        {3.0f, 0.5f, -2.0f, 0.0f}, // held
    };
    for (const Step& e : expected) {
        system->tick(0.125f);
        const Color<float> c = system->getParticle(0)->color;
        EXPECT_EQ(c.r, e.r);
        EXPECT_EQ(c.g, e.g);
        EXPECT_EQ(c.b, e.b);
        EXPECT_EQ(c.a, e.a);
    }
}

TEST_F(ParticleMotion, ZeroLifeKeysNeverDivideByZero) {
    ParticleSystem* system = spawnOneShot(0.0f);
    system->addScaleRange(Vector2<float>(1.0f, 1.0f));
    system->addScaleRange(Vector2<float>(5.0f, 5.0f));
    system->addColorRange(Color<float>(0.0f, 0.0f, 0.0f, 1.0f));
    system->addColorRange(Color<float>(1.0f, 1.0f, 1.0f, 1.0f));
    // The birth tick neither ages nor removes the particle, even with none of its life left.
    system->tick(0.0f);
    ASSERT_EQ(system->getNumParticles(), 1);
    const Particle* p = system->getParticle(0);
    // With two keys over a life of 0 each key's duration is 0, yet the scale comes out as the
    // first key rather than NaN.
    EXPECT_EQ(p->scale_keys[0].duration, 0.0f);
    EXPECT_EQ(p->scale, 1.0f);
    system->tick(0.0f); // a paused tick still ends a life of 0
    EXPECT_EQ(system->getNumParticles(), 0);
}

TEST_F(ParticleMotion, NaNLifeEndsInsteadOfLivingForever) {
    ParticleSystem* system = spawnOneShot(std::numeric_limits<float>::quiet_NaN());
    system->addScaleRange(Vector2<float>(1.0f, 1.0f));
    system->addScaleRange(Vector2<float>(2.0f, 2.0f));
    system->tick(0.1f);
    ASSERT_EQ(system->getNumParticles(), 1);
    // Every comparison with NaN is false; the expectation is that the particle still goes on the
    // first tick after its birth rather than staying.
    system->tick(0.1f);
    EXPECT_EQ(system->getNumParticles(), 0);
}

// The system moves by (5, 0) in its owner's space between two ticks.
class ParticleCompensation : public ParticleMotion {
protected:
    // An owner between root and system lets tests move the system in the world through the owner's
    // location and scale as well as its own.
    void SetUp() override {
        owner = new ActorBase;
        root.spawn(owner);
        system = spawnOneShot(100.0f, owner);
        system->tick(0.25f); // one particle at the centre, at rest
        ASSERT_EQ(system->getNumParticles(), 1);
    }
    // Position of the only particle, in the system's own space.
    Vector2<float> position() const { return system->getParticle(0)->position; }

    ActorBase* owner = nullptr;
    ParticleSystem* system = nullptr;
};

TEST_F(ParticleCompensation, ParticlesStayInPlaceInTheWorld) {
    system->location.x += 5.0f;
    system->tick(0.25f);
    // The system moved +5, so the particle moves -5 in the system's space to keep its world place,
    // and the new world location is recorded for the next tick's shift.
    EXPECT_EQ(position().x, -5.0f);
    EXPECT_EQ(position().y, 0.0f);
    EXPECT_EQ(system->getLastWorldLocation().x, 5.0f);
}

TEST_F(ParticleCompensation, ShiftAddsToTheParticlesOwnMotion) {
    ParticleSystem* moving = spawnOneShot(100.0f, owner);
    moving->speed_range = Vector2<float>(2.0f, 2.0f);
    moving->tick(0.5f);
    // Own motion 2 x 0.5 = 1 plus the shift of -5 gives -4.
    moving->location.x += 5.0f;
    moving->tick(0.5f);
    EXPECT_EQ(moving->getParticle(0)->position.x, -4.0f);
}

TEST_F(ParticleCompensation, ShiftIsInTheOwnersAxes) {
    owner->scale = Vector3<float>(2.0f, 2.0f, 1.0f);
    owner->location = Vector3<float>(3.0f, 4.0f, 0.0f);
    system->tick(0.0f); // absorbs the owner's own move
    const Vector2<float> start = position();
    system->location.x += 5.0f;
    system->tick(0.25f);
    // A local move of 5 is 10 in the world under the owner's scale of 2, yet the particle shifts
    // by 5, because the shift is taken in the owner's axes; FLOAT_EQ allows rounding through the
    // owner's transform.
    EXPECT_FLOAT_EQ(position().x - start.x, -5.0f);
    EXPECT_FLOAT_EQ(position().y - start.y, 0.0f);
}

TEST_F(ParticleCompensation, FollowingParticlesMoveWithTheSystemAndCatchUpWhenSwitchedBack) {
    system->follow_system = true;
    system->location.x += 5.0f;
    system->tick(0.25f);
    // While following, the particle keeps its local place and the recorded world location stays at
    // 0 instead of tracking the move.
    EXPECT_EQ(position().x, 0.0f);
    EXPECT_EQ(system->getLastWorldLocation().x, 0.0f);

    system->location.x += 2.0f;
    system->follow_system = false;
    // Back from following, the shift is measured from the kept 0 to 7, hence -7.
    system->tick(0.25f);
    EXPECT_EQ(position().x, -7.0f); // everything since following began
}

TEST_F(ParticleCompensation, OwnerScaledToZeroPutsNoNaNIntoParticles) {
    // Routes debug log lines into a sink that drops them while the test runs.
    dbg::ScopedSink quiet([](const std::string&) {});
    owner->location = Vector3<float>(2.0f, 3.0f, 0.0f);
    system->location = Vector3<float>(4.0f, 0.0f, 0.0f);
    system->tick(0.0f); // absorbs both moves
    const Vector2<float> start = position();
    // World x is the owner's 2 plus the system's 4 under a scale of 1.
    EXPECT_EQ(system->getLastWorldLocation().x, 6.0f);

    system->location.x = 5.0f;
    owner->scale = Vector3<float>(0.0f, 0.0f, 0.0f);
    // With the owner collapsed to scale 0 the particles are left as they were, and the last world
    // location is not replaced.
    system->tick(0.25f);
    EXPECT_EQ(position().x, start.x);
    EXPECT_EQ(position().y, start.y);
    EXPECT_EQ(system->getLastWorldLocation().x, 6.0f); // kept for later

    owner->scale = Vector3<float>(1.0f, 1.0f, 1.0f);
    // Back at scale 1 the world x is 2 + 5 = 7, one more than the kept 6, so the particle shifts
    // by -1.
    system->tick(0.25f);
    EXPECT_EQ(position().x, start.x - 1.0f); // the move made while the owner was collapsed
    EXPECT_EQ(position().y, start.y);
}

} // namespace
