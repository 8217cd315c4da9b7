// Particles through the part_* built-ins: the tables and their slot reuse, ageing, spawning,
// motion, colour and alpha over life, emitter regions and bursts, systems on room layers
// across depth and room changes, and the quads drawn into the batch on the null device.
#include "Files/Particle/Particle_Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Graphics/Graphics_Colour.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Particle/Function_Particle.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testvalues::Real;
using testvalues::Str;

namespace
{
double Call(const char* name, std::vector<double> args = {})
{
    std::vector<ScriptValue> values;
    for (double d : args)
        values.push_back(Real(d));
    ScriptValue r = CallBuiltin(name, std::move(values));
    double d = r.Is(ValueKind::Real) ? r.real : std::nan("");
    ScriptValue_Release(&r);
    return d;
}

bool Known(const char* name)
{
    int32_t id = -1;
    return Function_Find(name, &id);
}

// The particle built-ins registered for game data with or without room layers; every table,
// queue and hook is back to its start after the test.
class Particles : public ::testing::Test
{
  protected:
    void SetUp() override { Start(false); }
    void Start(bool layers)
    {
        Function_Clear();
        Runner.version2Data = layers;
        Particle_ResetTables();
        Particle_InstallHooks();
        Particle_RegisterBuiltins();
        Random_SetSeed(12345);
    }
    void TearDown() override
    {
        Particle_ResetTables();
        PendingParticleDepth.clear();
        Mainloop_Reset();
        RoomHooks.particlesRoomStart = nullptr;
        RoomHooks.particlesRoomEnd = nullptr;
        RunnerHooks.particleCreateTextures = nullptr;
        Function_Clear();
        Runner.version2Data = false;
        Random_Reset();
    }

    // A type of the given life and one particle of it at (x, y) in a new system.
    int32_t OneParticle(int32_t life, double x = 0, double y = 0)
    {
        type = static_cast<int32_t>(Call("part_type_create"));
        Call("part_type_life", {double(type), double(life), double(life)});
        system = static_cast<int32_t>(Call("part_system_create"));
        Call("part_particles_create", {double(system), x, y, double(type), 1});
        return type;
    }
    const CParticle& First() { return ParticleSystem_Get(system)->particles[0]; }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Call("part_system_update", {double(system)});
    }

    // The layer that holds the system's element in the current room (none without a room).
    CLayer* LayerOf(int32_t s)
    {
        CLayer* layer = nullptr;
        CParticleSystem* p = ParticleSystem_Get(s);
        if (!p || p->elementId < 0 || !CurrentRoom) return nullptr;
        Room_FindLayerElement(CurrentRoom, p->elementId, &layer);
        return layer;
    }

    int32_t type = -1, system = -1;
};

TEST_F(Particles, AlphaFollowsTheThreeValuesOverLife)
{
    OneParticle(30);
    Call("part_type_alpha3", {double(type), 1, 0.5, 0});
    Steps(15);
    EXPECT_FLOAT_EQ(First().alpha, 0.5f);
    Steps(7);
    EXPECT_NEAR(First().alpha, 0.26666667f, 1e-6);
    Call("part_type_alpha2", {double(type), 1, 0});
    EXPECT_FLOAT_EQ(ParticleType_Get(type)->alpha2, 0.5f);
    // A particle is born at the first of the three.
    Call("part_particles_create", {double(system), 0, 0, double(type), 1});
    EXPECT_FLOAT_EQ(ParticleSystem_Get(system)->particles[1].alpha, 1.0f);
}

TEST_F(Particles, TwoColoursMixEvenlyAtHalfLife)
{
    OneParticle(10);
    Call("part_type_color2", {double(type), 0x0000FF, 0xFF0000});
    Call("part_particles_clear", {double(system)});
    Call("part_particles_create", {double(system), 0, 0, double(type), 1});
    EXPECT_EQ(First().colour, 0x0000FF);
    Steps(5);
    EXPECT_EQ(First().colour, Colour_Merge(0x0000FF, 0xFF0000, 0.5f));
    EXPECT_EQ(First().colour, 0x800080);
}

// The colour of a particle of life 10 made after the type's colour calls, at birth or after some
// steps: one colour stays, three colours blend through the second, the RGB and HSV ranges are
// drawn at birth (here ranges of one value each) and, like the random mix, kept.
TEST_F(Particles, EachColourModeAtBirthAndOverTheLife)
{
    constexpr double T = -1; // the type's place in a call
    constexpr int32_t KEPT = -1; // the colour the particle was born with
    const int32_t A = 0x0000FF, B = 0x00FF00, C = 0xFF0000;
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, std::vector<double>>> calls;
        int steps;
        int32_t colour;
    } cases[] = {
        {"white by default", {}, 0, 0xFFFFFF},
        {"one colour after two", {{"part_type_color2", {T, A, B}}, {"part_type_color1", {T, C}}}, 5, C},
        {"three colours past half life", {{"part_type_color3", {T, A, B, C}}}, 7,
         Colour_Merge(B, C, 2.0f * (7.0f / 10.0f) - 1.0f)},
        {"RGB ranges", {{"part_type_color_rgb", {T, 10, 10, 20, 20, 30, 30}}}, 3, 10 + 20 * 256 + 30 * 65536},
        {"HSV ranges", {{"part_type_color_hsv", {T, 0, 0, 255, 255, 128, 128}}}, 0, 0x000080},
        {"a random mix", {{"part_type_color_mix", {T, A, C}}}, 5, KEPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        type = static_cast<int32_t>(Call("part_type_create"));
        Call("part_type_life", {double(type), 10, 10});
        for (const auto& [name, args] : c.calls)
        {
            std::vector<double> values = args;
            values[0] = type;
            Call(name, values);
        }
        system = static_cast<int32_t>(Call("part_system_create"));
        Call("part_particles_create", {double(system), 0, 0, double(type), 1});
        const int32_t born = First().colour;
        Steps(c.steps);
        EXPECT_EQ(First().colour, c.colour == KEPT ? born : c.colour);
        if (c.colour == KEPT)
        {
            EXPECT_NE(born, A) << "a mix of the two, not the first";
        }
        Call("part_system_destroy", {double(system)});
        Call("part_type_destroy", {double(type)});
    }
}

TEST_F(Particles, NegativeStepCountSpawnsInAboutAQuarterOfTheSteps)
{
    OneParticle(100000);
    const int32_t child = static_cast<int32_t>(Call("part_type_create"));
    Call("part_type_life", {double(child), 100000, 100000});
    Call("part_type_step", {double(type), -4, double(child)});
    Steps(2000);
    const int32_t children = static_cast<int32_t>(Call("part_particles_count", {double(system)})) - 1;
    EXPECT_GT(children, 420);
    EXPECT_LT(children, 580);
}

TEST_F(Particles, SpawningItsOwnTypeReportsEveryStepAndMakesNothing)
{
    RuntimeErrorTrap trap;
    OneParticle(50);
    Call("part_type_step", {double(type), 2, double(type)});
    for (int i = 0; i < 3; ++i)
    {
        trap.Next();
        Steps(1);
        // A runtime-error report: the place of the running code, then the message.
        const std::string report = trap.LastReport();
        EXPECT_EQ(report.rfind("#####", 0), 0u) << report;
        EXPECT_NE(report.find("ERROR in\naction number"), std::string::npos) << report;
        const char* text = "\n\n\nError: a particle cannot spawn another of the same type";
        EXPECT_NE(report.find(text), std::string::npos) << "step " << i;
        EXPECT_EQ(Call("part_particles_count", {double(system)}), 1.0);
    }
    // A step count of 0 spawns nothing, so there is nothing to report.
    Call("part_type_step", {double(type), 0, double(type)});
    trap.Next();
    Steps(1);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(Particles, NegativeDeathCountMakesOneParticleWithChanceOneInItsSize)
{
    // A type living one step dies in every update; its death count -1 always makes one.
    OneParticle(1, 10, 20);
    const int32_t child = static_cast<int32_t>(Call("part_type_create"));
    Call("part_type_life", {double(child), 1000, 1000});
    Call("part_type_death", {double(type), -1, double(child)});
    Steps(1);
    EXPECT_EQ(Call("part_particles_count", {double(system)}), 1.0);
    EXPECT_EQ(First().type, child);
    EXPECT_FLOAT_EQ(First().x, 10.0f) << "made where the particle died";
    EXPECT_FLOAT_EQ(First().y, 20.0f);
}

TEST_F(Particles, GravityTurnsAStillParticleDownwards)
{
    OneParticle(100, 10, 20);
    Call("part_type_gravity", {double(type), 0.5, 270});
    Steps(1);
    EXPECT_NEAR(First().direction, 270.0f, 1e-3);
    EXPECT_NEAR(First().speed, 0.5f, 1e-6);
    EXPECT_NEAR(First().x, 10.0f, 1e-5);
    EXPECT_NEAR(First().y, 20.5f, 1e-5);
    EXPECT_FLOAT_EQ(First().xprevious, 10.0f);
}

TEST_F(Particles, SpeedAndSizeThatShrinkStopAtZero)
{
    OneParticle(100, 10, 20);
    Call("part_type_speed", {double(type), 0, 0, -3, 0});
    Call("part_type_size", {double(type), 1, 1, -3, 0});
    Steps(1);
    EXPECT_EQ(First().speed, 0.0f);
    EXPECT_EQ(First().size, 0.0f);
    EXPECT_FLOAT_EQ(First().x, 10.0f);
}

// One step of a particle at (0, 0) whose wiggles have phase 0: at age 1 the speed wiggle is
// tri(0.2) = -0.8 and the direction wiggle tri(1 / 6) = -5 / 6, so a wiggle of 1 takes 0.8 off
// the step and one of 30 turns it by -25 degrees, leaving the stored speed and direction alone.
// Increases add to the direction and orientation; gravity adds its pull in its direction.
TEST_F(Particles, AStepMovesByTheIncreasesWigglesAndGravity)
{
    constexpr double T = -1; // the type's place in a call
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, std::vector<double>>> calls;
        float x, y, direction, orientation;
    } cases[] = {
        {"speed wiggle", {{"part_type_speed", {T, 2, 2, 0, 1}}}, 1.2f, 0, 0, 0},
        {"direction wiggle", {{"part_type_speed", {T, 1, 1, 0, 0}}, {"part_type_direction", {T, 0, 0, 0, 30}}},
         0.90630779f, 0.42261826f, 0, 0},
        {"direction increase", {{"part_type_speed", {T, 1, 1, 0, 0}}, {"part_type_direction", {T, 0, 0, 90, 0}}}, 0,
         -1, 90, 0},
        {"orientation increase", {{"part_type_orientation", {T, 10, 10, 5, 0, 0}}}, 0, 0, 0, 15},
        {"gravity upwards", {{"part_type_gravity", {T, -0.5, 270}}}, 0, -0.5f, 90, 0},
        {"gravity to the right", {{"part_type_gravity", {T, 0.5, 0}}}, 0.5f, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OneParticle(100);
        for (const auto& [name, args] : c.calls)
        {
            std::vector<double> values = args;
            values[0] = type;
            Call(name, values);
        }
        Call("part_particles_clear", {double(system)});
        Call("part_particles_create", {double(system), 0, 0, double(type), 1});
        ParticleSystem_Get(system)->particles[0].phase = 0;
        Steps(1);
        EXPECT_NEAR(First().x, c.x, 1e-5);
        EXPECT_NEAR(First().y, c.y, 1e-5);
        EXPECT_NEAR(First().direction, c.direction, 1e-4);
        EXPECT_NEAR(First().orientation, c.orientation, 1e-4);
        Call("part_system_destroy", {double(system)});
        Call("part_type_destroy", {double(type)});
    }
}

// Each particle draws its speed, direction, orientation and size from the type's range:
// 50 particles stay within it and spread over more than half of it.
TEST_F(Particles, BirthDrawsEachValueFromItsRange)
{
    constexpr double T = -1; // the type's place in a call
    const struct
    {
        const char* builtin;
        std::vector<double> args;
        float CParticle::*field;
        float min, max;
    } cases[] = {
        {"part_type_speed", {T, 1, 3, 0, 0}, &CParticle::speed, 1, 3},
        {"part_type_direction", {T, 10, 50, 0, 0}, &CParticle::direction, 10, 50},
        {"part_type_orientation", {T, 10, 20, 0, 0, 0}, &CParticle::orientation, 10, 20},
        {"part_type_size", {T, 0.5, 1.5, 0, 0}, &CParticle::size, 0.5f, 1.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.builtin);
        OneParticle(100);
        std::vector<double> values = c.args;
        values[0] = type;
        Call(c.builtin, values);
        Call("part_particles_clear", {double(system)});
        Call("part_particles_create", {double(system), 0, 0, double(type), 50});
        const CParticleSystem* s = ParticleSystem_Get(system);
        float low = c.max, high = c.min;
        for (int32_t i = 0; i < s->count; ++i)
        {
            low = std::min(low, s->particles[i].*c.field);
            high = std::max(high, s->particles[i].*c.field);
        }
        EXPECT_GE(low, c.min);
        EXPECT_LE(high, c.max);
        EXPECT_GT(high - low, (c.max - c.min) / 2);
        Call("part_system_destroy", {double(system)});
        Call("part_type_destroy", {double(type)});
    }
}

TEST_F(Particles, AStillMotionVectorKeepsTheDirection)
{
    float direction = 123.0f, speed = 9.0f;
    Particle_VectorToMotion(0.0f, 0.0f, &direction, &speed);
    EXPECT_EQ(direction, 123.0f);
    EXPECT_EQ(speed, 0.0f);
    Particle_VectorToMotion(-1.0f, 0.0f, &direction, &speed);
    EXPECT_FLOAT_EQ(direction, 180.0f);
    Particle_VectorToMotion(1.0f, 1.0f, &direction, &speed);
    EXPECT_FLOAT_EQ(direction, 315.0f);
}

TEST_F(Particles, EmitterShapesPlaceParticlesInsideTheirRegion)
{
    OneParticle(100);
    Call("part_particles_clear", {double(system)});
    const int32_t emitter = static_cast<int32_t>(Call("part_emitter_create", {double(system)}));
    // On the line, the share of particles in the middle half of it: about half when linear,
    // most for the Gaussian, few for the inverse Gaussian, which crowds them to both ends.
    struct Case
    {
        int shape;
        int distribution;
        float middleMin, middleMax;
    } cases[] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1},
                 {3, 0, 0.45f, 0.55f}, {3, 1, 0.8f, 1}, {3, 2, 0, 0.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.shape) + " " + std::to_string(c.distribution));
        Call("part_particles_clear", {double(system)});
        Call("part_emitter_region", {double(system), double(emitter), 0, 100, 0, 50, double(c.shape), double(c.distribution)});
        Call("part_emitter_burst", {double(system), double(emitter), double(type), 2000});
        const CParticleSystem* s = ParticleSystem_Get(system);
        ASSERT_EQ(s->count, 2000);
        EXPECT_EQ(s->capacity, 2000) << "a burst grows the list to the exact size";
        int32_t middle = 0;
        for (int32_t i = 0; i < s->count; ++i)
        {
            const float u = s->particles[i].x / 100.0f, v = s->particles[i].y / 50.0f;
            middle += u >= 0.25f && u <= 0.75f;
            if (c.shape == 1)
                ASSERT_LE((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f), 0.25f + 1e-5f) << c.distribution;
            else if (c.shape == 2)
                ASSERT_LE(std::fabs(u - 0.5f) + std::fabs(v - 0.5f), 0.5f + 1e-5f);
            else
                ASSERT_FLOAT_EQ(s->particles[i].y, s->particles[i].x / 2.0f) << "the diagonal";
        }
        EXPECT_GE(middle / 2000.0f, c.middleMin);
        EXPECT_LE(middle / 2000.0f, c.middleMax);
    }
}

// A burst that would take the list past the largest count it holds makes nothing, from the
// built-in and from a stream at the step; the list keeps what it had.
TEST_F(Particles, ABurstTheListCannotHoldMakesNothing)
{
    OneParticle(100);
    const int32_t emitter = static_cast<int32_t>(Call("part_emitter_create", {double(system)}));
    const double most = 2147483647.0;
    Call("part_emitter_burst", {double(system), double(emitter), double(type), most});
    EXPECT_EQ(Call("part_particles_count", {double(system)}), 1.0);
    Call("part_emitter_stream", {double(system), double(emitter), double(type), most});
    Steps(1);
    EXPECT_EQ(Call("part_particles_count", {double(system)}), 1.0);
    EXPECT_EQ(ParticleSystem_Get(system)->capacity, 100);
}

TEST_F(Particles, BurstsOfMinusOneAlwaysMakeOneAndBadIndicesNothing)
{
    OneParticle(100);
    Call("part_particles_clear", {double(system)});
    const int32_t emitter = static_cast<int32_t>(Call("part_emitter_create", {double(system)}));
    for (int i = 1; i <= 10; ++i)
    {
        Call("part_emitter_burst", {double(system), double(emitter), double(type), -1});
        EXPECT_EQ(Call("part_particles_count", {double(system)}), double(i));
    }
    Call("part_emitter_burst", {double(system), 7, double(type), 5});
    Call("part_emitter_burst", {double(system), -1, double(type), 5});
    Call("part_emitter_burst", {99, double(emitter), double(type), 5});
    EXPECT_EQ(Call("part_particles_count", {double(system)}), 10.0);
}

TEST_F(Particles, StreamsRunEachStepAndReportBadIndices)
{
    CapturedConsole console;
    OneParticle(100);
    Call("part_particles_clear", {double(system)});
    const int32_t emitter = static_cast<int32_t>(Call("part_emitter_create", {double(system)}));
    Call("part_emitter_stream", {double(system), double(emitter), double(type), 3});
    Steps(2);
    EXPECT_EQ(Call("part_particles_count", {double(system)}), 6.0);
    // A cleared emitter streams nothing.
    Call("part_emitter_clear", {double(system), double(emitter)});
    Steps(1);
    EXPECT_EQ(Call("part_particles_count", {double(system)}), 6.0);
    // Each report is its text alone, without a line break of its own.
    const struct
    {
        const char* builtin;
        std::vector<double> args;
        const char* said;
    } bad[] = {
        {"part_emitter_stream", {double(system) + 5, 0, double(type), 3},
         "part_emitter_stream :: particle system does not exist!"},
        {"part_emitter_stream", {double(system), 3, double(type), 3},
         "part_emitter_stream :: specified emitter does not exist"},
        {"part_particles_create", {double(system), 0, 0, 77, 1}, "part_particles_create :: particle type does not exist!"},
        {"part_particles_create", {-3, 0, 0, double(type), 1},
         "part_particles_create :: particle system does not exist!"},
    };
    for (const auto& b : bad)
    {
        console.Clear();
        Call(b.builtin, b.args);
        EXPECT_EQ(console.Text(), b.said);
    }
}

TEST_F(Particles, SlotsAreReusedAndClearKeepsOnlyTheBlending)
{
    const int32_t t0 = static_cast<int32_t>(Call("part_type_create"));
    const int32_t t1 = static_cast<int32_t>(Call("part_type_create"));
    EXPECT_EQ(t0, 0);
    EXPECT_EQ(t1, 1);
    Call("part_type_destroy", {0});
    EXPECT_EQ(Call("part_type_exists", {0}), 0.0);
    EXPECT_EQ(Call("part_type_create"), 0.0);
    EXPECT_EQ(Call("part_type_create"), 2.0);
    EXPECT_EQ(Call("part_type_exists", {-1}), 0.0);
    EXPECT_EQ(Call("part_system_exists", {12345}), 0.0);

    Call("part_type_blend", {1, 1});
    Call("part_type_size", {1, 3, 4, 0.5, 0.1});
    Call("part_type_gravity", {1, 2, 90});
    Call("part_type_color_rgb", {1, 1, 2, 3, 4, 5, 6});
    Call("part_type_clear", {1});
    const CParticleType* t = ParticleType_Get(1);
    EXPECT_EQ(t->additive, 1);
    EXPECT_EQ(t->sizeMin, 1.0f);
    EXPECT_EQ(t->sizeIncrease, 0.0f);
    EXPECT_EQ(t->gravityAmount, 0.0f);
    EXPECT_EQ(t->gravityDirection, 270.0f);
    EXPECT_EQ(t->colourMode, 0);
    EXPECT_EQ(t->colour[0], 0xFFFFFF);
    EXPECT_EQ(t->lifeMin, 100);
    EXPECT_EQ(t->sprite, -1);
}

TEST_F(Particles, EmitterSlotsAndTheCounter)
{
    system = static_cast<int32_t>(Call("part_system_create"));
    EXPECT_EQ(Call("part_emitter_create", {double(system)}), 0.0);
    EXPECT_EQ(Call("part_emitter_create", {double(system)}), 1.0);
    EXPECT_EQ(Call("part_emitter_create", {99}), -1.0);
    Call("part_emitter_destroy", {double(system), 0});
    EXPECT_EQ(Call("part_emitter_exists", {double(system), 0}), 0.0);
    EXPECT_EQ(ParticleEmitter_Count(), 1);
    EXPECT_EQ(Call("part_emitter_create", {double(system)}), 0.0);
    EXPECT_EQ(ParticleEmitter_Count(), 2);
    // Clearing the system drops the emitters but not the count of them.
    Call("part_system_clear", {double(system)});
    EXPECT_EQ(Call("part_emitter_exists", {double(system), 0}), 0.0);
    EXPECT_EQ(ParticleEmitter_Count(), 2);
    Call("part_emitter_create", {double(system)});
    Call("part_emitter_destroy_all", {double(system)});
    EXPECT_EQ(ParticleEmitter_Count(), 2);
}

// The system and sprite built-ins pass each value to its place, in a new type and system: read
// back from the system, its particles or the type.
TEST_F(Particles, SystemAndSpriteValuesGoToTheirPlaces)
{
    constexpr double T = -1, S = -2; // the type's and the system's places in a call
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, std::vector<double>>> calls;
        double (*read)(const CParticleSystem*, const CParticleType*);
        double value;
    } cases[] = {
        {"the sprite's stretch flag", {{"part_type_sprite", {T, 3, 1, 0, 1}}},
         [](const CParticleSystem*, const CParticleType* t) { return double(t->stretch); }, 0},
        {"the position's x", {{"part_system_position", {S, 5, 7}}},
         [](const CParticleSystem* s, const CParticleType*) { return double(s->x); }, 5},
        {"the position after a clear", {{"part_system_position", {S, 5, 7}}, {"part_system_clear", {S}}},
         [](const CParticleSystem* s, const CParticleType*) { return double(s->x); }, 0},
        {"a depth with a fraction", {{"part_system_depth", {S, 75.6}}},
         [](const CParticleSystem* s, const CParticleType*) { return double(s->depth); }, double(75.6f)},
        {"the colour of the particles made", {{"part_particles_create_color", {S, 0, 0, T, 0x123456, 2}}},
         [](const CParticleSystem* s, const CParticleType*) { return double(s->particles[1].colour); }, 0x123456},
        {"the colour of those made before",
         {{"part_particles_create", {S, 0, 0, T, 1}}, {"part_particles_create_color", {S, 0, 0, T, 0x123456, 1}}},
         [](const CParticleSystem* s, const CParticleType*) { return double(s->particles[0].colour); }, 0xFFFFFF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        type = static_cast<int32_t>(Call("part_type_create"));
        system = static_cast<int32_t>(Call("part_system_create"));
        for (const auto& [name, args] : c.calls)
        {
            std::vector<double> values = args;
            for (double& v : values)
                v = v == T ? type : v == S ? system : v;
            Call(name, values);
        }
        EXPECT_EQ(c.read(ParticleSystem_Get(system), ParticleType_Get(type)), c.value);
        Call("part_system_destroy", {double(system)});
        Call("part_type_destroy", {double(type)});
    }
}

TEST_F(Particles, ResourceCountsPrintTheLiveCounts)
{
    Function_Misc_Register();
    Call("part_type_create");
    Call("part_type_create");
    system = static_cast<int32_t>(Call("part_system_create"));
    Call("part_emitter_create", {double(system)});
    CapturedConsole console;
    ScriptValue r = CallBuiltin("debug_event", {Str("ResourceCounts")});
    ScriptValue_Release(&r);
    EXPECT_TRUE(console.Contains("Particle Systems: 1\n"));
    EXPECT_TRUE(console.Contains("Particle Types: 2\n"));
    EXPECT_TRUE(console.Contains("Particle Emitters: 1\n"));
}

TEST_F(Particles, WithoutRoomLayersTheLayerFunctionsAreUnknown)
{
    EXPECT_FALSE(Known("part_system_create_layer"));
    EXPECT_FALSE(Known("part_system_layer"));
    EXPECT_TRUE(Known("part_system_depth"));
    EXPECT_TRUE(Known("part_type_colour_mix"));
}

// Every particle and effect built-in of two values or more converts them first to last: with the
// values from position k on all text that is no number, the first type error names argument
// k + 1. Before, the values were converted as the arguments of the module's call, and the build
// converted them last first.
TEST_F(Particles, ValuesAreConvertedInArgumentOrder)
{
    RuntimeErrorTrap trap;
    ASSERT_TRUE(Known("part_emitter_region"));
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
    {
        const int32_t count = BuiltinFunctions[i].argumentCount;
        if (count < 2) continue;
        testbuiltins::ExpectValuesReadInArgumentOrder(
            trap, BuiltinFunctions[i].name, std::vector<testbuiltins::ConvertibleValue>(count, {nullptr, 1}), 0);
    }
}

// ---- Room layers ------------------------------------------------------------------------------

class ParticleLayers : public Particles
{
  protected:
    void SetUp() override
    {
        Start(true);
        savedHighest = LayerHighestDataLayerId;
        savedLast = LayerLastRuntimeLayerId;
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        LayerTargetRoom = -1;
        CurrentRoom = &room;
    }
    void TearDown() override
    {
        Particles::TearDown();
        Room_DestroyLayers(&room);
        Room_DestroyLayers(&next);
        CurrentRoom = nullptr;
        LayerHighestDataLayerId = savedHighest;
        LayerLastRuntimeLayerId = savedLast;
    }

    CRoom room, next;
    int32_t savedHighest = 0, savedLast = 0;
};

TEST_F(ParticleLayers, ASystemWithoutALayerSitsOnTheManagedLayerAtDepthZero)
{
    system = static_cast<int32_t>(Call("part_system_create"));
    CLayer* layer = LayerOf(system);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->managed);
    EXPECT_EQ(layer->depth, 0);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 0.0f);
    EXPECT_EQ(Call("part_system_get_layer", {double(system)}), double(layer->id));
}

TEST_F(ParticleLayers, LayersByNameAndMissingLayers)
{
    CLayer* fx = Layer_Create(&room, 300, "Effects");
    ScriptValue r = CallBuiltin("part_system_create_layer", {Str("effects"), Real(1)});
    ASSERT_TRUE(r.Is(ValueKind::Real));
    system = static_cast<int32_t>(r.real);
    EXPECT_EQ(LayerOf(system), fx);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 300.0f);
    EXPECT_EQ(ParticleSystem_Get(system)->destroyAtRoomEnd, 0);

    r = CallBuiltin("part_system_create_layer", {Str("Nowhere"), Real(1)});
    EXPECT_EQ(r.real, -1.0);
    EXPECT_EQ(ParticleSystem_Count(), 1);

    CLayer* other = Layer_Create(&room, -20, "Front");
    r = CallBuiltin("part_system_layer", {Real(system), Str("Front")});
    EXPECT_EQ(r.real, -1.0);
    EXPECT_EQ(LayerOf(system), other);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, -20.0f);
}

// part_system_layer's system argument is a script object whose valueOf destroys the layer
// "Front" that the layer argument names: the layer is looked up once both are converted, so it
// counts as missing and the system stays on its layer. Before, the system was moved by the
// destroyed layer's record, off its own layer onto the managed one.
TEST_F(ParticleLayers, ALayerDestroyedWhileTheSystemArgumentIsConvertedCountsAsMissing)
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
    RoomLayers_Register();
    GameDataDescription d;
    d.general.major = 2;
    const std::string source = R"(
.code convert
.script convert
    push.s "Front"
    conv.s.v
    call.i layer_destroy 1
    popz.v
    push.d 0
    conv.d.v
    ret.v
.code main
    push.s "Front"
    conv.s.v
)" + PushObjectWithMethod("valueOf") +
                               R"(    call.i part_system_layer 2
    ret.v
)";
    TestBytecode bc(source, d);
    ASSERT_TRUE(bc.loaded) << bc.error;
    CurrentRoom = &room;
    CLayer* fx = Layer_Create(&room, 300, "Effects");
    ScriptValue r = CallBuiltin("part_system_create_layer", {Str("Effects"), Real(1)});
    system = static_cast<int32_t>(r.real);
    ASSERT_EQ(system, 0);
    Layer_Create(&room, -20, "Front");

    r = bc.Run("main");
    EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == -1.0);
    ScriptValue_Release(&r);
    EXPECT_EQ(Room_FindLayerByName(&room, "Front"), nullptr) << "the object's valueOf ran";
    EXPECT_EQ(LayerOf(system), fx);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 300.0f);
}

TEST_F(ParticleLayers, TwoDepthChangesBeforeThePassMakeOneMove)
{
    system = static_cast<int32_t>(Call("part_system_create"));
    Call("part_system_depth", {double(system), 40});
    Call("part_system_depth", {double(system), 75.6});
    EXPECT_EQ(PendingParticleDepth.size(), 1u);
    const int32_t before = LayerLastRuntimeLayerId;
    UpdateActiveLists();
    EXPECT_TRUE(PendingParticleDepth.empty());
    CLayer* layer = LayerOf(system);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->depth, 75);
    EXPECT_TRUE(layer->managed);
    EXPECT_EQ(LayerLastRuntimeLayerId, before + 1) << "no layer was made for the first depth";
    EXPECT_EQ(Room_FindLayerAtDepth(&room, 0, true), nullptr) << "the emptied managed layer went";
}

TEST_F(ParticleLayers, ADepthChangeOfADestroyedSystemDoesNotMoveTheNextSystemInItsSlot)
{
    CLayer* fx = Layer_Create(&room, 300, "Effects");
    system = static_cast<int32_t>(Call("part_system_create"));
    Call("part_system_depth", {double(system), 40});
    Call("part_system_destroy", {double(system)});
    ScriptValue r = CallBuiltin("part_system_create_layer", {Str("Effects"), Real(1)});
    ASSERT_EQ(r.real, double(system)) << "the new system takes the freed slot";
    UpdateActiveLists();
    EXPECT_EQ(LayerOf(system), fx);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 300.0f);
    EXPECT_EQ(Call("part_system_get_layer", {double(system)}), double(fx->id));
}

TEST_F(ParticleLayers, ClearingLeavesTheSystemOffTheRoomUntilItGetsALayer)
{
    system = static_cast<int32_t>(Call("part_system_create"));
    Call("part_system_depth", {double(system), 10});
    UpdateActiveLists();
    Call("part_system_clear", {double(system)});
    EXPECT_EQ(ParticleSystem_Get(system)->elementId, -1);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 0.0f);
    EXPECT_EQ(Call("part_system_get_layer", {double(system)}), -1.0);
    Call("part_system_depth", {double(system), 5});
    UpdateActiveLists();
    ASSERT_NE(LayerOf(system), nullptr);
    EXPECT_EQ(LayerOf(system)->depth, 5);
}

TEST_F(ParticleLayers, RoomChangesDestroyOrCarrySystems)
{
    Layer_Create(&room, 200, "Sparks");
    ScriptValue r = CallBuiltin("part_system_create_layer", {Str("Sparks"), Real(1)});
    const auto carried = static_cast<int32_t>(r.real);
    r = CallBuiltin("part_system_create_layer", {Str("Sparks")});
    const auto dropped = static_cast<int32_t>(r.real);
    const auto managed = static_cast<int32_t>(Call("part_system_create"));
    Call("part_system_depth", {double(managed), 33});
    UpdateActiveLists();

    ASSERT_NE(RoomHooks.particlesRoomEnd, nullptr);
    RoomHooks.particlesRoomEnd();
    EXPECT_FALSE(ParticleSystem_Exists(dropped));
    ASSERT_TRUE(ParticleSystem_Exists(carried));
    EXPECT_EQ(ParticleSystem_Get(carried)->elementId, -1);

    CurrentRoom = &next;
    RoomHooks.particlesRoomStart();
    CLayer* sparks = Room_FindLayerByName(&next, "sparks");
    ASSERT_NE(sparks, nullptr) << "made in the new room";
    EXPECT_EQ(sparks->depth, 200);
    EXPECT_FALSE(sparks->managed);
    EXPECT_EQ(LayerOf(carried), sparks);
    ASSERT_NE(LayerOf(managed), nullptr);
    EXPECT_EQ(LayerOf(managed)->depth, 33);
    EXPECT_TRUE(LayerOf(managed)->managed);
}

// ---- Drawing --------------------------------------------------------------------------------

class ParticleDrawing : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        Particle_ResetTables();
        EmbeddedTextures_Register(EmbeddedTextures_Table());
        Particle_CreateShapeTextures();
        Random_SetSeed(7);
        type = ParticleType_Create();
        ParticleType_SetShape(type, 2);
        system = ParticleSystem_Create(-1, true);
    }
    void TearDown() override
    {
        Particle_Shutdown();
        Particle_ResetTables();
        Random_Reset();
        RendererTest::TearDown();
    }
    int32_t type = -1, system = -1;
};

TEST_F(ParticleDrawing, AQuadPerParticleInTheSystemsDrawOrder)
{
    ASSERT_NE(Particle_ShapeTexture(2), nullptr);
    ParticleType_SetAlpha1(type, 0.5f);
    ParticleSystem_CreateParticlesColour(system, 10.7f, 20.2f, type, 0x112233, 1);
    ParticleSystem_CreateParticles(system, 100.0f, 50.0f, type, 1);
    ParticleSystem_SetPosition(system, 1.0f, 2.0f);
    ParticleSystem_Draw(system);
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);
    // Centred on the truncated position, 64 x 64 at size 1, TL TR BR BR BL TL.
    EXPECT_FLOAT_EQ(v[0].x, 11.0f - 32.0f);
    EXPECT_FLOAT_EQ(v[0].y, 22.0f - 32.0f);
    EXPECT_FLOAT_EQ(v[2].x, 11.0f + 32.0f);
    EXPECT_FLOAT_EQ(v[2].y, 22.0f + 32.0f);
    EXPECT_FLOAT_EQ(v[4].x, 11.0f - 32.0f);
    EXPECT_FLOAT_EQ(v[4].u, 0.0f);
    EXPECT_FLOAT_EQ(v[4].v, 1.0f);
    EXPECT_EQ(v[0].colour, 0x7F112233u);
    EXPECT_FLOAT_EQ(v[6].x, 101.0f - 32.0f);

    ParticleSystem_SetDrawOrder(system, false);
    ParticleSystem_Draw(system);
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, 101.0f - 32.0f) << "the newest first";
    EXPECT_FLOAT_EQ(v[6].x, 11.0f - 32.0f);
}

// The shape quad turns counter-clockwise on screen by the orientation, plus the direction when
// the orientation is relative. At 2 x 1 the quad is 128 x 64 about (100, 100); a quarter turn
// puts its top edge up the screen at x = 68, half a turn below the centre at y = 132.
TEST_F(ParticleDrawing, ShapeQuadsTurnByTheOrientationAndTheRelativeDirection)
{
    ParticleType_SetScale(type, 2.0f, 1.0f);
    const struct
    {
        float orientation, direction;
        bool relative;
        float corners[4][2]; // TL TR BR BL
    } cases[] = {
        {90, 0, false, {{68, 164}, {68, 36}, {132, 36}, {132, 164}}},
        {0, 90, true, {{68, 164}, {68, 36}, {132, 36}, {132, 164}}},
        {90, 90, true, {{164, 132}, {36, 132}, {36, 68}, {164, 68}}},
        {0, 90, false, {{36, 68}, {164, 68}, {164, 132}, {36, 132}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.orientation) + " + " + std::to_string(c.direction) +
                     (c.relative ? " relative" : ""));
        ParticleType_SetOrientation(type, c.orientation, c.orientation, 0, 0, c.relative);
        ParticleType_SetDirection(type, c.direction, c.direction, 0, 0);
        ParticleSystem_ClearParticles(system);
        ParticleSystem_CreateParticles(system, 100.0f, 100.0f, type, 1);
        ParticleSystem_Draw(system);
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 6u);
        const int at[4] = {0, 1, 2, 4};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(v[at[k]].x, c.corners[k][0], 1e-3) << "corner " << k;
            EXPECT_NEAR(v[at[k]].y, c.corners[k][1], 1e-3) << "corner " << k;
        }
    }
}

// The quad of one particle at (100, 100) whose wiggles have phase 0: at age 0 both the size and
// the orientation wiggle are tri(0) = -1, so a size wiggle of 0.5 halves the quad and an
// orientation wiggle of 90 turns it a quarter clockwise. An alpha above 1 gives the full alpha
// byte; an additive type draws with additive blending.
TEST_F(ParticleDrawing, WigglesAlphaAndBlendingOfTheQuad)
{
    const struct
    {
        const char* what;
        float sizeWiggle, orientationWiggle, alpha;
        bool additive;
        float x, y; // the top-left corner as drawn
        uint32_t alphaByte;
    } cases[] = {
        {"alpha 2", 0, 0, 2, false, 68, 68, 0xFF},
        {"size wiggle", 0.5f, 0, 1, false, 84, 84, 0xFF},
        {"orientation wiggle", 0, 90, 1, false, 132, 68, 0xFF},
        {"additive", 0, 0, 0.5f, true, 68, 68, 0x7F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleType_SetSize(type, 1, 1, 0, c.sizeWiggle);
        ParticleType_SetOrientation(type, 0, 0, 0, c.orientationWiggle, false);
        ParticleType_SetAlpha1(type, c.alpha);
        ParticleType_SetBlend(type, c.additive);
        ParticleSystem_ClearParticles(system);
        ParticleSystem_CreateParticles(system, 100.0f, 100.0f, type, 1);
        ParticleSystem_Get(system)->particles[0].phase = 0;
        ParticleSystem_Draw(system);
        GR_Batch_Flush();
        ASSERT_EQ(device.draws.size(), 1u);
        // Additive blending adds the source to what is there; normal blending covers it.
        EXPECT_EQ(device.draws[0].blend.destBlend, c.additive ? 2 : 6);
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(v[0].x, c.x, 1e-3);
        EXPECT_NEAR(v[0].y, c.y, 1e-3);
        EXPECT_EQ(v[0].colour >> 24, c.alphaByte);
    }
}

// A particle of a shape outside 0..13 ends the drawing of its system there.
TEST_F(ParticleDrawing, AShapeOutOfRangeStopsTheSystem)
{
    const int32_t unknown = ParticleType_Create();
    ParticleType_SetShape(unknown, PARTICLE_SHAPE_COUNT);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_CreateParticles(system, 0, 0, unknown, 1);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_Draw(system);
    EXPECT_EQ(DrawnVertices().size(), 6u);
}

TEST_F(ParticleDrawing, ALifeZeroParticleStopsTheSystemUntilTheNextUpdate)
{
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    const int32_t brief = ParticleType_Create();
    ParticleType_SetShape(brief, 2);
    ParticleType_SetLife(brief, 0, 0);
    ParticleSystem_CreateParticles(system, 0, 0, brief, 1);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_Draw(system);
    EXPECT_EQ(DrawnVertices().size(), 6u);
    ParticleSystem_Update(system);
    ParticleSystem_Draw(system);
    EXPECT_EQ(DrawnVertices().size(), 12u);
}

TEST_F(ParticleDrawing, DepthsWithoutLayersAndTheAutomaticDrawSwitch)
{
    const int32_t deep = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(system, 10.0f);
    ParticleSystem_SetDepth(deep, 500.0f);
    PendingParticleDepth.clear();
    EXPECT_EQ(ParticleSystem_GetMaxDepth(), 500.0f);
    EXPECT_EQ(ParticleSystem_GetDepthBelow(500.0f), 10.0f);
    EXPECT_EQ(ParticleSystem_GetDepthBelow(10.0f), PARTICLE_NO_DEPTH);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_CreateParticles(deep, 0, 0, type, 2);
    ParticleSystem_DrawAtDepth(500.005f);
    EXPECT_EQ(DrawnVertices().size(), 12u);
    ParticleSystem_SetAutoDraw(deep, false);
    EXPECT_EQ(ParticleSystem_GetMaxDepth(), 10.0f);
    ParticleSystem_DrawElement(deep);
    EXPECT_EQ(DrawnVertices().size(), 0u);
    ParticleSystem_Draw(deep);
    EXPECT_EQ(DrawnVertices().size(), 12u);
}

// Particles of a sprite type, with a sprite of four 16 x 16 frames side by side on a 64 x 16
// page loaded from written game data, and the view showing (0, 0) to (100, 100).
class ParticleSpriteDrawing : public ParticleDrawing
{
  protected:
    void SetUp() override
    {
        ParticleDrawing::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        GameDataDescription d = TestGameData::Describe();
        d.textures = {{0, 0, TestGameData::WhiteRawPage(64, 16)}};
        for (int16_t i = 0; i < 4; ++i)
            d.pageEntries.push_back({static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
        GDSprite four;
        four.name = "spr_four";
        four.width = four.height = 16;
        four.xOrigin = four.yOrigin = 8;
        four.frames = {0, 1, 2, 3};
        d.sprites = {four};
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        GR_SetViewArea(0, 0, 100, 100, 0);
        GR_InvalidateCullRect();
        device.draws.clear();
    }
    void TearDown() override
    {
        Sprite_Release();
        Cameras_Reset();
        GR_Transform_Reset();
        GR_Quad_Reset();
        ParticleDrawing::TearDown();
        TestDisplay_Reset();
    }
    // The frame of the one quad drawn since the last call (-1 when none): its left u tells.
    int32_t DrawnFrame()
    {
        std::vector<GR_VertexTextured> v = DrawnVertices();
        if (v.size() != 6u) return -1;
        return static_cast<int32_t>(std::lround(v[0].u * 4));
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
};

// A particle of life 8 shows the first frame without animation, its age as the frame with it,
// and, stretched, the four frames spread over its life: two steps each. With a random image the
// frames count on from the particle's random image offset.
TEST_F(ParticleSpriteDrawing, FramesFollowTheAgeOrAreStretchedOverTheLife)
{
    ParticleType_SetLife(type, 8, 8);
    const struct
    {
        bool animate, stretch, random;
        int steps;
        int32_t frame; // past the image offset
    } cases[] = {
        // The still random particle's offset here is no multiple of 4: it shows as frame 1 to 3.
        {false, false, false, 3, 0}, {true, false, false, 3, 3}, {true, false, false, 5, 1},
        {true, true, false, 1, 0},   {true, true, false, 2, 1},  {true, true, false, 3, 1},
        {true, true, false, 7, 3},   {true, false, true, 1, 1},  {false, false, true, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.animate ? "animated" : "still") + (c.stretch ? " stretched " : " ") +
                     (c.random ? "random " : "") + std::to_string(c.steps) + " steps");
        ParticleType_SetSprite(type, 0, c.animate, c.stretch, c.random);
        ParticleSystem_ClearParticles(system);
        ParticleSystem_CreateParticles(system, 50.0f, 50.0f, type, 1);
        const int32_t offset = ParticleSystem_Get(system)->particles[0].imageOffset;
        if (c.random)
            EXPECT_NE(offset, 0);
        else
            EXPECT_EQ(offset, 0);
        for (int i = 0; i < c.steps; ++i) ParticleSystem_Update(system);
        ParticleSystem_Draw(system);
        EXPECT_EQ(DrawnFrame(), (offset + c.frame) % 4);
    }
}
} // namespace

// ---- Through the room switch and the step -----------------------------------------------------

namespace
{
class ParticleRooms : public Particles
{
  protected:
    void SetUp() override
    {
        Start(true);
        savedHighest = LayerHighestDataLayerId;
        savedLast = LayerLastRuntimeLayerId;
        LayerTargetRoom = -1;
        ASSERT_EQ(Room_Add(), 0);
        ASSERT_EQ(Room_Add(), 1);
    }
    void TearDown() override
    {
        Particles::TearDown();
        // The rooms' instances go, and no room is current any more.
        Room_ResetGlobals();
        Room_Release();
        ObjectLists_Free();
        // The room starts made the camera scripts' instance.
        Cameras_Reset();
        CurrentRoom = nullptr;
        LayerHighestDataLayerId = savedHighest;
        LayerLastRuntimeLayerId = savedLast;
    }
    int32_t savedHighest = 0, savedLast = 0;
};
} // namespace

TEST_F(ParticleRooms, ARoomSwitchCarriesPersistentSystemsAndTheStepUpdatesThem)
{
    StartRoom(0, true);
    ASSERT_NE(CurrentRoom, nullptr);
    Layer_Create(CurrentRoom, 200, "Sparks");
    ScriptValue r = CallBuiltin("part_system_create_layer", {Str("Sparks"), Real(1)});
    const auto carried = static_cast<int32_t>(r.real);
    r = CallBuiltin("part_system_create_layer", {Str("Sparks")});
    const auto dropped = static_cast<int32_t>(r.real);
    ASSERT_GE(carried, 0);
    ASSERT_GE(dropped, 0);
    type = static_cast<int32_t>(Call("part_type_create"));
    Call("part_particles_create", {double(carried), 0, 0, double(type), 3});

    SwitchRoom(1);
    EXPECT_FALSE(ParticleSystem_Exists(dropped));
    ASSERT_TRUE(ParticleSystem_Exists(carried));
    CLayer* sparks = Room_FindLayerByName(CurrentRoom, "SPARKS");
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->depth, 200);
    EXPECT_EQ(LayerOf(carried), sparks);
    EXPECT_EQ(ParticleSystem_ParticleCount(carried), 3) << "the game's own system keeps its particles";

    DoAStep();
    EXPECT_EQ(ParticleSystem_Get(carried)->particles[0].age, 1) << "the frame's particle pass";
    Call("part_system_automatic_update", {double(carried), 0});
    DoAStep();
    EXPECT_EQ(ParticleSystem_Get(carried)->particles[0].age, 1);
}

TEST_F(ParticleLayers, TheSixtyFourNamesInTheirOrderWithTheirCounts)
{
    struct Row
    {
        const char* name;
        int32_t count;
    };
    const Row rows[] = {
        {"part_type_create", 0}, {"part_type_destroy", 1}, {"part_type_exists", 1}, {"part_type_clear", 1},
        {"part_type_shape", 2}, {"part_type_sprite", 5}, {"part_type_size", 5}, {"part_type_scale", 3},
        {"part_type_life", 3}, {"part_type_step", 3}, {"part_type_death", 3}, {"part_type_speed", 5},
        {"part_type_direction", 5}, {"part_type_orientation", 6}, {"part_type_gravity", 3},
        {"part_type_color_mix", 3}, {"part_type_color_rgb", 7}, {"part_type_color_hsv", 7},
        {"part_type_color1", 2}, {"part_type_color2", 3}, {"part_type_color3", 4}, {"part_type_color", 4},
        {"part_type_colour_mix", 3}, {"part_type_colour_rgb", 7}, {"part_type_colour_hsv", 7},
        {"part_type_colour1", 2}, {"part_type_colour2", 3}, {"part_type_colour3", 4}, {"part_type_colour", 4},
        {"part_type_alpha1", 2}, {"part_type_alpha2", 3}, {"part_type_alpha3", 4}, {"part_type_alpha", 4},
        {"part_type_blend", 2}, {"part_system_create", 0}, {"part_system_destroy", 1}, {"part_system_exists", 1},
        {"part_system_clear", 1}, {"part_system_draw_order", 2}, {"part_system_depth", 2},
        {"part_system_position", 3}, {"part_system_automatic_update", 2}, {"part_system_automatic_draw", 2},
        {"part_system_update", 1}, {"part_system_drawit", 1}, {"part_system_create_layer", 2},
        {"part_system_get_layer", 1}, {"part_system_layer", 2}, {"part_particles_create", 5},
        {"part_particles_create_color", 6}, {"part_particles_create_colour", 6}, {"part_particles_clear", 1},
        {"part_particles_count", 1}, {"part_emitter_create", 1}, {"part_emitter_destroy", 2},
        {"part_emitter_destroy_all", 1}, {"part_emitter_exists", 2}, {"part_emitter_clear", 2},
        {"part_emitter_region", 8}, {"part_emitter_burst", 4}, {"part_emitter_stream", 4},
        {"effect_create_below", 5}, {"effect_create_above", 5}, {"effect_clear", 0},
    };
    ASSERT_EQ(BuiltinFunctionCount, 64);
    for (int32_t i = 0; i < 64; ++i)
    {
        EXPECT_STREQ(BuiltinFunctions[i].name, rows[i].name) << i;
        EXPECT_EQ(BuiltinFunctions[i].argumentCount, rows[i].count) << rows[i].name;
    }
    EXPECT_EQ(BuiltinFunctions[21].function, BuiltinFunctions[20].function) << "part_type_color is color3";
    EXPECT_EQ(BuiltinFunctions[32].function, BuiltinFunctions[31].function) << "part_type_alpha is alpha3";
}

namespace
{
// part_system_get_layer and part_system_layer handed, for a system that exists, one value fewer than
// they read: the call reports the count, leaves the result undefined and keeps the system on its
// layer. Before, they read past the passed values (the layer, or the system itself).
TEST_F(ParticleLayers, LayerCallsWithTooFewArgumentsReportTheCountAndMoveNothing)
{
    system = static_cast<int32_t>(Call("part_system_create"));
    const double layer = Call("part_system_get_layer", {double(system)});
    ASSERT_GE(layer, 0);
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, "part_system_get_layer part_system_layer",
                                                    Real(system)));
    EXPECT_EQ(Call("part_system_get_layer", {double(system)}), layer);
}
} // namespace
