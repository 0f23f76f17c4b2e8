// Emission: when a system emits, how many particles, the defaults that
// initialize sets, the fixed order of random draws for a new particle, and
// the clamping of counts a script can set to anything.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/DebugLog.h"
#include "engine/Random.h"
#include "support/RecordingScriptCaller.h"

namespace {

using namespace particles_test;
using engine::Particle;

class ParticleEmission : public ParticleFixture {};

// Spawned with root.spawn() rather than through spawnSystem(), so only the ParticleSystem defaults
// apply. Five quarter-second ticks leave no particles, so the default particles_per_spawn_range
// yields a count of zero.
TEST_F(ParticleEmission, DefaultSpawnRangeEmitsNothing) {
    auto* system = new ParticleSystem;
    root.spawn(system);
    for (int i = 0; i < 5; ++i)
        system->tick(0.25f);
    EXPECT_EQ(system->getNumParticles(), 0);
}

// spawn_frequency_range is left unset here. The test expects an emission on the very first tick
// and on each tick after it. With a fixed count of 3, the live count is 3, 6, 9 and 12 after ticks
// 1 to 4.
TEST_F(ParticleEmission, FirstTickEmitsAndZeroFrequencyEmitsOnEveryTick) {
    ParticleSystem* system = spawnSystem();
    system->particles_per_spawn_range = Vector2<int>(3, 3);
    for (int tick = 1; tick <= 4; ++tick) {
        system->tick(0.25f);
        EXPECT_EQ(system->getNumParticles(), 3 * tick) << "tick " << tick;
    }
}

// The timer counts down by dt and an emission happens on the tick that takes
// it to 0 or below; a new timer is drawn at each emission (no catching up).
struct TimingCase {
    const char* name;
    // Both ends of spawn_frequency_range are set to this value, so each timer drawn at an emission
    // is exactly this many seconds.
    float frequency;
    float dt;
    std::vector<int> counts; // live particles after each tick
};

// gtest calls this to print a parameter in test output, so a failure shows the case name rather
// than the struct's raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleEmissionTiming : public ParticleFixture,
                               public testing::WithParamInterface<TimingCase> {};

TEST_P(ParticleEmissionTiming, EmitsWhenTheTimerRunsOut) {
    // counts.size() sets the number of ticks. The whole sequence is compared at once, so a failure
    // shows every tick's count.
    const TimingCase& c = GetParam();
    ParticleSystem* system = spawnSystem();
    system->spawn_frequency_range = Vector2<float>(c.frequency, c.frequency);
    std::vector<int> counts;
    for (size_t i = 0; i < c.counts.size(); ++i) {
        system->tick(c.dt);
        counts.push_back(system->getNumParticles());
    }
    EXPECT_EQ(counts, c.counts);
}

// HalfSecondInQuarterSteps: tick 1 emits and the timer is set to 0.5. Tick 2 takes it to 0.25.
// Tick 3 takes it to 0 and emits. LongStepsDoNotCatchUp: a 1 s step against a 0.25 s timer still
// adds one emission per tick, not four. With dt 0 the timer drawn after the first emission never
// runs down.
const TimingCase kTimings[] = {
    {"HalfSecondInQuarterSteps", 0.5f, 0.25f, {1, 1, 2, 2, 3, 3}},
    {"TimerReachingZeroExactlyEmits", 0.75f, 0.25f, {1, 1, 1, 2, 2, 2, 3}},
    {"LongStepsDoNotCatchUp", 0.25f, 1.0f, {1, 2, 3, 4}},
    {"PausedTreeEmitsOnlyTheFirstTime", 0.5f, 0.0f, {1, 1, 1, 1}},
};

// Builds each test's name from the case's name field, so test names stay readable.
INSTANTIATE_TEST_SUITE_P(Frequencies, ParticleEmissionTiming, testing::ValuesIn(kTimings),
                         [](const testing::TestParamInfo<TimingCase>& info) {
                             return std::string(info.param.name);
                         });

// The speed is 4 and the step is 0.5, yet position.x is still 0 and remaining still equals life.
// So the tick that creates a particle neither moves nor ages it. The velocity of (4, 0) comes from
// the Cone shape and the unset cone angle range.
TEST_F(ParticleEmission, NewParticlesAreNotAgedInTheTickOfTheirBirth) {
    ParticleSystem* system = spawnSystem();
    system->lifetime_range = Vector2<float>(2.0f, 2.0f);
    system->speed_range = Vector2<float>(4.0f, 4.0f);
    system->shape = ParticleSystem::Cone;
    system->tick(0.5f);
    ASSERT_EQ(system->getNumParticles(), 1);
    const Particle* p = system->getParticle(0);
    EXPECT_EQ(p->life, 2.0f);
    EXPECT_EQ(p->remaining, 2.0f);
    EXPECT_EQ(p->position.x, 0.0f);
    EXPECT_EQ(p->velocity.x, 4.0f);
}

// Replays the documented order of draws with raw rand() values from the same
// seed and compares every drawn field bit for bit.
void expectDrawOrder(ParticleSystem& system, bool cone) {
    // Every range differs from the others. If two draws were swapped, or one were taken from the
    // wrong range, the replayed values would no longer match.
    system.spawn_frequency_range = Vector2<float>(0.5f, 1.5f);
    system.particles_per_spawn_range = Vector2<int>(2, 3);
    system.lifetime_range = Vector2<float>(2.0f, 4.0f);
    system.cone_angle_range = Vector2<float>(10.0f, 80.0f);
    system.position_range = Vector2<float>(1.0f, 3.0f);
    system.speed_range = Vector2<float>(5.0f, 9.0f);
    system.acceleration_range_x = Vector2<float>(-1.0f, 1.0f);
    system.acceleration_range_y = Vector2<float>(10.0f, 20.0f);
    system.initial_rotation_range = Vector2<float>(0.0f, 90.0f);
    system.rotation_speed_range = Vector2<float>(-30.0f, 30.0f);
    system.addScaleRange(Vector2<float>(1.0f, 2.0f));
    system.addScaleRange(Vector2<float>(3.0f, 4.0f));
    system.shape = cone ? ParticleSystem::Cone : ParticleSystem::Sphere;

    // The system ticks from seed 1234, and then the generator is reseeded to the same value. The
    // raw std::rand() calls below therefore see the same sequence that the tick consumed.
    seedRandom(1234);
    system.tick(0.1f);

    seedRandom(1234);
    // The spawn timer is drawn first and the particle count second, before any particle field is
    // drawn.
    const float timer = floatFrom(std::rand(), 0.5f, 1.5f);
    const int count = intFrom(std::rand(), 2, 3);
    EXPECT_EQ(system.getSpawnTimer(), timer);
    ASSERT_EQ(system.getNumParticles(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        const Particle* p = system.getParticle(i);
        const float life = floatFrom(std::rand(), 2.0f, 4.0f);
        // Sphere draws its angle from 0 to 360. Cone draws it from cone_angle_range. Either way
        // this is the second draw for each particle, right after its life.
        const float angle =
            cone ? floatFrom(std::rand(), 10.0f, 80.0f) : floatFrom(std::rand(), 0.0f, 360.0f);
        // The angle becomes a direction with the same constant and the same division by its
        // length. Only an identical computation gives bit-for-bit equality with the particle's
        // position and velocity.
        const float radians = angle * 0.017453294f;
        const float s = std::sin(radians);
        const float co = std::cos(radians);
        const float length = std::sqrt(co * co + s * s);
        const float dx = co / length;
        const float dy = s / length;
        // A single direction serves both position and velocity. The distance scales it into the
        // position and the speed scales it into the velocity.
        const float d = floatFrom(std::rand(), 1.0f, 3.0f);
        const float v = floatFrom(std::rand(), 5.0f, 9.0f);
        // The y acceleration is drawn before the x acceleration, which is the reverse of the field
        // order.
        const float ay = floatFrom(std::rand(), 10.0f, 20.0f);
        const float ax = floatFrom(std::rand(), -1.0f, 1.0f);
        const float scale0 = floatFrom(std::rand(), 1.0f, 2.0f);
        const float scale1 = floatFrom(std::rand(), 3.0f, 4.0f);
        const float rotation = floatFrom(std::rand(), 0.0f, 90.0f);
        const float rotationSpeed = floatFrom(std::rand(), -30.0f, 30.0f);

        EXPECT_EQ(p->life, life);
        EXPECT_EQ(p->remaining, life);
        EXPECT_EQ(p->position.x, dx * d);
        EXPECT_EQ(p->position.y, dy * d);
        EXPECT_EQ(p->velocity.x, dx * v);
        EXPECT_EQ(p->velocity.y, dy * v);
        EXPECT_EQ(p->acceleration.x, ax);
        EXPECT_EQ(p->acceleration.y, ay);
        ASSERT_EQ(p->scale_keys.size(), 2u);
        EXPECT_EQ(p->scale_keys[0].value, scale0);
        EXPECT_EQ(p->scale_keys[1].value, scale1);
        // The life is split evenly over the scale keys. With two keys, each key's duration and
        // remaining time is life / 2.
        EXPECT_EQ(p->scale_keys[0].duration, life / 2.0f);
        EXPECT_EQ(p->scale_keys[1].remaining, life / 2.0f);
        // A particle's scale starts at its first key's value.
        EXPECT_EQ(p->scale, scale0);
        EXPECT_EQ(p->rotation, rotation);
        EXPECT_EQ(p->rotation_speed, rotationSpeed);
    }
}

TEST_F(ParticleEmission, ConeDrawsInTheFixedOrder) {
    expectDrawOrder(*spawnSystem(), true);
}

TEST_F(ParticleEmission, SphereDrawsItsAngleFromAFullTurn) {
    expectDrawOrder(*spawnSystem(), false);
}

// Shape 7 is neither Sphere nor Cone. With a cone range of (0, 0) the angle is 0, so a distance of
// 2 puts the particle at (2, 0), as a Cone would.
TEST_F(ParticleEmission, AnyShapeOtherThanSphereUsesTheConeRange) {
    ParticleSystem* system = spawnSystem();
    system->shape = static_cast<ParticleSystem::Shape>(7);
    system->cone_angle_range = Vector2<float>(0.0f, 0.0f);
    system->position_range = Vector2<float>(2.0f, 2.0f);
    system->tick(0.1f);
    ASSERT_EQ(system->getNumParticles(), 1);
    EXPECT_EQ(system->getParticle(0)->position.x, 2.0f);
    EXPECT_EQ(system->getParticle(0)->position.y, 0.0f);
}

// Fifty particles at distance 3, with angles drawn from 90 to 180. Each position must have length
// 3, x ≤ 0 and y ≥ 0. The small tolerances allow for rounding at the 90 and 180 ends.
TEST_F(ParticleEmission, DirectionsAreUnitVectorsAtTheDrawnAngle) {
    ParticleSystem* system = spawnSystem();
    system->particles_per_spawn_range = Vector2<int>(50, 50);
    system->position_range = Vector2<float>(3.0f, 3.0f);
    system->shape = ParticleSystem::Cone;
    system->cone_angle_range = Vector2<float>(90.0f, 180.0f); // upper left quadrant
    seedRandom(99);
    system->tick(0.1f);
    ASSERT_EQ(system->getNumParticles(), 50);
    for (int i = 0; i < 50; ++i) {
        const Particle* p = system->getParticle(i);
        EXPECT_NEAR(std::hypot(p->position.x, p->position.y), 3.0f, 1e-5f);
        EXPECT_LE(p->position.x, 1e-5f);
        EXPECT_GE(p->position.y, -1e-5f);
    }
}

TEST_F(ParticleEmission, ColourWithoutKeysIsTheSystemsColourAtBirth) {
    ParticleSystem* system = spawnSystem();
    system->color = Color<float>(0.25f, 0.5f, 0.75f, 1.0f);
    system->tick(0.1f);
    // The system's colour changes between the two emissions. The first particle keeps the colour
    // it copied at birth, and only the second particle gets the new one.
    system->color = Color<float>(1.0f, 0.0f, 0.0f, 0.5f);
    system->tick(0.1f);
    ASSERT_EQ(system->getNumParticles(), 2);
    const Color<float> first = system->getParticle(0)->color;
    const Color<float> second = system->getParticle(1)->color;
    EXPECT_EQ(first.r, 0.25f);
    EXPECT_EQ(first.b, 0.75f);
    EXPECT_EQ(second.r, 1.0f);
    EXPECT_EQ(second.a, 0.5f);
}

TEST_F(ParticleEmission, ColourKeysAreFixedColoursSplittingTheLife) {
    ParticleSystem* system = spawnSystem();
    // A 3 s life over three colour keys gives each key a duration of 1 s. The particle's colour
    // starts at the first key, which is red.
    system->lifetime_range = Vector2<float>(3.0f, 3.0f);
    system->addColorRange(Color<float>(1.0f, 0.0f, 0.0f, 1.0f));
    system->addColorRange(Color<float>(0.0f, 1.0f, 0.0f, 1.0f));
    system->addColorRange(Color<float>(0.0f, 0.0f, 1.0f, 0.0f));
    system->tick(0.1f);
    ASSERT_EQ(system->getNumParticles(), 1);
    const Particle* p = system->getParticle(0);
    ASSERT_EQ(p->color_keys.size(), 3u);
    EXPECT_EQ(p->color_keys[2].color.b, 1.0f);
    EXPECT_EQ(p->color_keys[1].duration, 1.0f);
    EXPECT_EQ(p->color.r, 1.0f);
    EXPECT_EQ(p->color.g, 0.0f);
}

// The script's "initialize" hook runs during root.spawn(). The expectations show that
// max_particles, explosion, lifetime, follow_system, shape and particle_size are reset afterwards.
// speed_range and the added scale range keep the script's values.
TEST_F(ParticleEmission, InitializeSetsItsDefaultsOverTheScriptsButKeepsRanges) {
    test::RecordingScriptCaller script;
    auto* system = new ParticleSystem;
    system->lua = script.makeTable("ps");
    script.onCall = [system](const std::string& member) {
        if (member != "initialize") return;
        system->setMaxParticles(9);
        system->explosion = true;
        system->setLifetime(4.0f);
        system->follow_system = true;
        system->shape = ParticleSystem::Cone;
        system->particle_size = Vector2<float>(3.0f, 3.0f);
        system->speed_range = Vector2<float>(1.0f, 2.0f);
        system->addScaleRange(Vector2<float>(5.0f, 6.0f));
    };
    system->location = Vector3<float>(7.0f, 8.0f, 0.0f);
    root.location = Vector3<float>(1.0f, 1.0f, 0.0f);
    root.spawn(system);

    // 256 is the default that overrides the hook's 9.
    EXPECT_EQ(system->getMaxParticles(), 256u);
    EXPECT_FALSE(system->explosion);
    EXPECT_EQ(system->getLifetime(), 0.0f);
    EXPECT_EQ(system->getRemainingLifetime(), 0.0f);
    EXPECT_FALSE(system->follow_system);
    EXPECT_EQ(system->shape, ParticleSystem::Sphere);
    EXPECT_EQ(system->particle_size.x, 1.0f);
    EXPECT_TRUE(system->getDestroyWhenFinished());
    EXPECT_EQ(system->getSpawnTimer(), 0.0f);
    // The last world location is the root's location plus the system's own location: (1 + 7, 1 +
    // 8) = (8, 9).
    EXPECT_EQ(system->getLastWorldLocation().x, 8.0f);
    EXPECT_EQ(system->getLastWorldLocation().y, 9.0f);
    EXPECT_EQ(system->speed_range.y, 2.0f);
    EXPECT_EQ(system->getScaleRanges().size(), 1u);
}

// Every new particle copies both key tables whole, so they are bounded: a
// script that keeps adding keys frame after frame leaves the keys its
// particles hold (the memory they take) as they were once the tables filled.
TEST_F(ParticleEmission, KeyTablesAreBoundedSoParticlesHoldBoundedCurves) {
    ParticleSystem* system = spawnSystem();
    system->particles_per_spawn_range = Vector2<int>(20, 20);
    system->lifetime_range = Vector2<float>(1.0f, 1.0f);
    // Totals the scale and colour keys that all live particles hold. This measures what every new
    // particle copies from the two tables.
    const auto keysHeld = [system] {
        size_t keys = 0;
        for (int i = 0; i < system->getNumParticles(); ++i)
            keys += system->getParticle(i)->scale_keys.size() +
                    system->getParticle(i)->color_keys.size();
        return keys;
    };
    size_t refused = 0;
    size_t early = 0;
    for (int frame = 1; frame <= 300; ++frame) {
        for (int i = 0; i < 50; ++i) {
            // An add returns false once its table holds kCurveKeyLimit entries. A refusal is
            // counted for each false.
            refused += system->addScaleRange(Vector2<float>(1.0f, 2.0f)) ? 0 : 1;
            refused += system->addColorRange(Color<float>(1.0f, 0.0f, 0.0f, 1.0f)) ? 0 : 1;
        }
        system->tick(0.1f);
        if (frame == 30) early = keysHeld();
    }
    const size_t late = keysHeld();
    EXPECT_EQ(system->getScaleRanges().size(), ParticleSystem::kCurveKeyLimit);
    EXPECT_EQ(system->getColorRanges().size(), ParticleSystem::kCurveKeyLimit);
    // 300 frames × 50 iterations × 2 tables = 30000 calls. Each table accepts exactly
    // kCurveKeyLimit keys, and every other call is refused.
    EXPECT_EQ(refused, 300 * 100 - 2 * ParticleSystem::kCurveKeyLimit);
    ASSERT_GT(early, 0u);
    // Particles live 1 s at 0.1 s per tick, so the live set turns over every ten frames. Once the
    // tables stop growing, the keys held stay near the frame-30 figure, which is well under 1.5
    // times it.
    EXPECT_LT(late, early * 3 / 2) << "keys held after 30 frames: " << early;
}

TEST_F(ParticleEmission, KeyTableChangesReachOnlyParticlesBornAfterwards) {
    ParticleSystem* system = spawnSystem();
    // The first particle is born with these two scale keys. The tables are then cleared or changed
    // only after each tick, so the particles already born show what they copied.
    system->addScaleRange(Vector2<float>(2.0f, 2.0f));
    system->addScaleRange(Vector2<float>(4.0f, 4.0f));
    system->tick(0.1f);
    system->clearScaleRanges();
    system->addColorRange(Color<float>(0.0f, 0.0f, 0.0f, 1.0f));
    system->tick(0.1f);
    system->clearColorRanges();
    ASSERT_EQ(system->getNumParticles(), 2);
    EXPECT_EQ(system->getParticle(0)->scale_keys.size(), 2u);
    EXPECT_TRUE(system->getParticle(0)->color_keys.empty());
    EXPECT_TRUE(system->getParticle(1)->scale_keys.empty());
    EXPECT_EQ(system->getParticle(1)->scale, 1.0f);
    EXPECT_EQ(system->getParticle(1)->color_keys.size(), 1u);
    EXPECT_TRUE(system->getColorRanges().empty());
}

// Counts drawn from particles_per_spawn_range are kept within
// [0, kSpawnLimit], whatever pair a script sets; a count lowered to the limit
// is logged.
struct CountCase {
    const char* name;
    int min;
    int max;
    int expected;
    bool logged;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleSpawnCount : public ParticleFixture, public testing::WithParamInterface<CountCase> {};

TEST_P(ParticleSpawnCount, StaysWithinTheLimit) {
    const CountCase& c = GetParam();
    std::vector<std::string> log;
    dbg::ScopedSink sink([&log](const std::string& line) { log.push_back(line); });
    ParticleSystem* system = spawnSystem();
    // Both ends are the same except in the cases built to probe the edges. Seed 5 fixes the one
    // count drawn from the widest range.
    system->particles_per_spawn_range = Vector2<int>(c.min, c.max);
    seedRandom(5);
    system->tick(0.1f);
    EXPECT_EQ(system->getNumParticles(), c.expected);
    EXPECT_EQ(log.size(), c.logged ? 1u : 0u);
}

// The 4096 cases show that kSpawnLimit itself is kept without a log, while anything above it is
// lowered and logged. Negative counts become 0 silently. In MaxOneBelowMin the width is max − min
// + 1 = 0, and the min is returned.
const CountCase kCounts[] = {
    {"ExactlyTheLimit", 4096, 4096, 4096, false},
    {"AboveTheLimitIsLowered", 1000000, 1000000, 4096, true},
    {"IntMaxIsLowered", INT_MAX, INT_MAX, 4096, true},
    {"NegativeEmitsNothing", -3, -3, 0, false},
    {"NegativeRangeEmitsNothing", INT_MIN, -1, 0, false},
    // An empty range gives its min (no division by a zero width).
    {"MaxOneBelowMinGivesMin", 1, 0, 1, false},
    // The width 2^32 does not overflow; every count drawn is negative.
    {"WidestRangeIsSafe", INT_MIN, INT_MAX, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Ranges, ParticleSpawnCount, testing::ValuesIn(kCounts),
                         [](const testing::TestParamInfo<CountCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// A script emitting the most particles on every tick, each living long,
// reaches the bound on live particles and stays there. An emission at the
// bound drops its particles but makes the same random draws as one below it.
TEST_F(ParticleEmission, LiveParticlesStopAtTheLimitWithTheSameRandomDraws) {
    std::vector<std::string> log;
    dbg::ScopedSink sink([&log](const std::string& line) { log.push_back(line); });
    // Each system from this helper emits kSpawnLimit particles per tick and keeps them long after
    // this test ends.
    const auto busySystem = [this] {
        ParticleSystem* system = spawnSystem();
        system->particles_per_spawn_range =
            Vector2<int>(ParticleSystem::kSpawnLimit, ParticleSystem::kSpawnLimit);
        return system;
    };
    constexpr int kLimit = static_cast<int>(ParticleSystem::kLiveParticlesLimit);
    ParticleSystem* full = busySystem();
    // 65536 / 4096 = 16 ticks fill the system exactly. The empty log shows that reaching the bound
    // without passing it logs nothing.
    for (int i = 0; i < kLimit / ParticleSystem::kSpawnLimit; ++i)
        full->tick(0.01f);
    ASSERT_EQ(full->getNumParticles(), kLimit);
    EXPECT_TRUE(log.empty());

    // The fresh system is the reference. Its one tick from seed 9 emits a full batch, and the next
    // std::rand() value records how many draws that batch used.
    ParticleSystem* fresh = busySystem();
    seedRandom(9);
    fresh->tick(0.01f);
    const int nextAfterFresh = std::rand();
    seedRandom(9);
    full->tick(0.01f);
    const int nextAfterFull = std::rand();

    EXPECT_EQ(fresh->getNumParticles(), ParticleSystem::kSpawnLimit);
    EXPECT_EQ(full->getNumParticles(), kLimit);
    // The full system drops its whole batch but leaves the generator in the same state. Later
    // emissions in any system therefore draw the same values either way.
    EXPECT_EQ(nextAfterFull, nextAfterFresh);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "ParticleSystem: 4096 particles dropped at the limit of 65536 live particles");
    // The oldest particle goes on ageing (from the tick after its birth on).
    EXPECT_NEAR(full->getParticle(0)->remaining, 100.0f - 16 * 0.01f, 1e-3f);
}

} // namespace
