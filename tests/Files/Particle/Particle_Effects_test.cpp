// The built-in effects through effect_create_above and _below: the speed factor from the game
// speed and the measured frame rate, sizes, rain over the room, unknown kinds, and effect
// types or systems that the game destroyed.
#include "Files/Particle/Particle_Effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Particle/Function_Particle.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Pondrel.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testvalues::Real;

namespace
{
constexpr int EF_RING = 1, EF_STAR = 6, EF_RAIN = 10;

class Effects : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Clear();
        Runner.version2Data = false;
        Particle_ResetTables();
        Effect_ForgetSystems();
        Particle_RegisterBuiltins();
        Random_SetSeed(99);
        room.width = 640;
        room.height = 480;
        room.speed = 30;
        CurrentRoom = &room;
        savedFps = Fps;
        Fps = 30;
    }
    void TearDown() override
    {
        Particle_ResetTables();
        Effect_ForgetSystems();
        PendingParticleDepth.clear();
        Function_Clear();
        CurrentRoom = nullptr;
        Fps = savedFps;
        Random_Reset();
    }
    void Effect(const char* name, int kind, double x, double y, int size, int colour = 0xFFFFFF)
    {
        ScriptValue r = CallBuiltin(name, {Real(kind), Real(x), Real(y), Real(size), Real(colour)});
        ScriptValue_Release(&r);
    }
    const CParticleSystem* Above() { return ParticleSystem_Get(Effect_System(false)); }
    const CParticleType* Type(int n) { return ParticleType_Get(Effect_Type(n)); }

    CRoom room;
    int32_t savedFps = 0;
};

TEST_F(Effects, TheSpeedFactorFollowsTheGameSpeedAndTheMeasuredRate)
{
    room.speed = 60;
    Fps = 60;
    EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), 0.5);
    Effect("effect_create_above", EF_RING, 10, 20, 0);
    const CParticleType* ring = Type(6);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->lifeMin, 20);
    EXPECT_EQ(ring->lifeMax, 24);
    EXPECT_FLOAT_EQ(ring->sizeIncrease, 0.075f);
    ASSERT_EQ(Above()->count, 1);
    EXPECT_GE(Above()->particles[0].life, 20);
    EXPECT_LE(Above()->particles[0].life, 24);

    Fps = 40;
    EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), 0.75);
    Fps = 50;
    EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), 0.6) << "60 / 50 is 1.2: the measured rate";
    room.speed = 32;
    Fps = 30;
    EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), 1.0) << "a measured rate of 30";
    room.speed = 30;
    Fps = 40;
    EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), 1.0);
}

TEST_F(Effects, WithRoomLayersTheGameSpeedIsTheClocksRate)
{
    // The game speed is the set rate, else the rate of the clock's last frame, else 30.
    struct Case
    {
        double setSpeed;
        int64_t lastFrame; // microseconds the clock's last frame took; 0 before any frame
        int32_t lifeMin, lifeMax;
    };
    const Case cases[] = {
        {80.0, 0, 27, 32},   // k = 30 / 80: a small ring lives round(10 / k) to round(12 / k)
        {0.0, 12500, 27, 32}, // no set rate: 80 frames a second by the last frame
        {0.0, 0, 10, 12},     // no set rate and no frame yet: 30, k = 1
    };
    const GameSpeedRecord savedSpeed = GameSpeed;
    Runner.version2Data = true;
    CurrentRoom = nullptr; // no room: the systems get no layer element
    Fps = 80;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setSpeed);
        SCOPED_TRACE(c.lastFrame);
        TestClock clock;
        clock.SetStep(0);
        Timing_Init();
        Timing_SetFPS(c.setSpeed);
        if (c.lastFrame > 0)
        {
            Timing_Tick(); // the clock's first frame starts the count
            clock.Advance(c.lastFrame);
            Timing_Tick();
        }
        Effect("effect_create_above", EF_RING, 0, 0, 0);
        ASSERT_NE(Type(6), nullptr);
        EXPECT_EQ(Type(6)->lifeMin, c.lifeMin);
        EXPECT_EQ(Type(6)->lifeMax, c.lifeMax);
    }
    GameSpeed = savedSpeed;
    Runner.version2Data = false;
}

TEST_F(Effects, RainFillsTheRoomFromAboveItsTopEdge)
{
    Effect("effect_create_above", EF_RAIN, 0, 0, 1);
    const CParticleSystem* s = Above();
    ASSERT_EQ(s->count, 5);
    for (int32_t i = 0; i < s->count; ++i)
    {
        EXPECT_EQ(s->particles[i].life, 96);
        EXPECT_LT(s->particles[i].y, 0.0f);
        EXPECT_GE(s->particles[i].y, -30.0f);
        EXPECT_LT(s->particles[i].x, 640.0f * 1.2f);
    }
    EXPECT_EQ(ParticleSystem_Get(Effect_System(false))->depth, -100000.0f);
}

// Each kind sets up its type for the size and makes its particles in the colour, at (100, 100)
// or, for rain and snow, along the top of a room 50 wide. The first particle is of the row's
// type; the last made is the explosion's black core, else in the colour.
TEST_F(Effects, EachKindSetsUpItsTypeAndMakesItsParticles)
{
    constexpr int32_t C = 0x123456;
    const struct
    {
        const char* what;
        int kind, size, slot, made, shape;
        float yscale, sizeIncrease, alpha2, directionMin;
        bool relative;
        float gravity, gravityDirection;
        int32_t lastColour;
        float xmin, xmax;
    } cases[] = {
        {"small explosion", 0, 0, 0, 21, 10, 1, 0.05f, 0.3f, 0, false, 0, 270, 0, 100, 100},
        {"medium ring", EF_RING, 1, 7, 1, 6, 1, 0.25f, 0.5f, 0, false, 0, 270, C, 100, 100},
        {"large ellipse", 2, 2, 11, 1, 6, 0.5f, 0.6f, 0.5f, 0, false, 0, 270, C, 100, 100},
        {"large firework", 3, 2, 13, 250, 8, 1, 0, 0.7f, 0, false, 0.17f, 270, C, 100, 100},
        {"small smoke", 4, 0, 15, 6, 10, 1, -0.01f, 0.2f, 0, false, 0, 270, C, 95, 104},
        {"medium smokeup", 5, 1, 19, 11, 10, 1, -0.01f, 0.2f, 90, false, 0, 270, C, 85, 114},
        {"large star", EF_STAR, 2, 23, 1, 4, 1, -0.04f, 1, 0, false, 0, 270, C, 100, 100},
        {"small spark", 7, 0, 24, 1, 9, 1, -0.02f, 1, 0, false, 0, 270, C, 100, 100},
        {"small cloud", 9, 0, 30, 1, 10, 0.5f, 0, 0.3f, 0, false, 0, 270, C, 100, 100},
        {"medium rain", EF_RAIN, 1, 33, 5, 3, 1, 0, 0.4f, 260, true, 0, 270, C, 0, 60},
        {"large snow", 11, 2, 34, 7, 13, 1, 0, 0.6f, 240, false, 0, 270, C, -60, 0},
        {"size -1 is medium", EF_RING, -1, 7, 1, 6, 1, 0.25f, 0.5f, 0, false, 0, 270, C, 100, 100},
    };
    room.width = 50;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptValue r = CallBuiltin("effect_clear", {});
        ScriptValue_Release(&r);
        Effect("effect_create_above", c.kind, 100, 100, c.size, C);
        const CParticleType* t = Type(c.slot);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->shape, c.shape);
        EXPECT_FLOAT_EQ(t->yscale, c.yscale);
        EXPECT_FLOAT_EQ(t->sizeIncrease, c.sizeIncrease);
        EXPECT_FLOAT_EQ(t->alpha2, c.alpha2);
        EXPECT_FLOAT_EQ(t->directionMin, c.directionMin);
        EXPECT_EQ(t->orientationRelative, c.relative);
        EXPECT_FLOAT_EQ(t->gravityAmount, c.gravity);
        EXPECT_FLOAT_EQ(t->gravityDirection, c.gravityDirection);
        const CParticleSystem* s = Above();
        ASSERT_EQ(s->count, c.made);
        EXPECT_EQ(s->particles[0].type, Effect_Type(c.slot));
        EXPECT_EQ(s->particles[s->count - 1].colour, c.lastColour);
        for (int32_t i = 0; i < s->count; ++i)
        {
            EXPECT_GE(s->particles[i].x, c.xmin);
            EXPECT_LE(s->particles[i].x, c.xmax);
        }
    }
}

TEST_F(Effects, SizesAndUnknownKinds)
{
    Effect("effect_create_below", EF_RING, 0, 0, 7);
    EXPECT_EQ(Type(7)->lifeMin, 13) << "size 7 is medium";
    EXPECT_EQ(Type(7)->lifeMax, 15);
    EXPECT_EQ(ParticleSystem_Get(Effect_System(true))->count, 1);
    EXPECT_EQ(ParticleSystem_Get(Effect_System(true))->depth, 100000.0f);

    Particle_ResetTables();
    Effect_ForgetSystems();
    Effect("effect_create_above", 12, 0, 0, 1);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_System(false)));
    EXPECT_TRUE(ParticleSystem_Exists(Effect_System(true)));
    EXPECT_EQ(ParticleType_Count(), EFFECT_TYPE_COUNT);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_System(false)), 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_System(true)), 0);
}

TEST_F(Effects, ADestroyedEffectTypeReportsEachTimeAndTheOthersWork)
{
    Effect("effect_create_above", EF_RING, 0, 0, 0);
    const int32_t ring = Effect_Type(6);
    ScriptValue r = CallBuiltin("part_type_destroy", {Real(ring)});
    ScriptValue_Release(&r);
    CapturedConsole console;
    Effect("effect_create_above", EF_RING, 0, 0, 0);
    Effect("effect_create_above", EF_RING, 0, 0, 0);
    const std::string text = console.Text();
    const std::string line = "part_particles_create :: particle type does not exist!";
    size_t seen = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++seen;
    EXPECT_EQ(seen, 2u);
    EXPECT_FALSE(ParticleType_Exists(ring)) << "nothing was set on the empty slot";
    const int32_t before = Above()->count;
    Effect("effect_create_above", EF_STAR, 0, 0, 0);
    EXPECT_EQ(Above()->count, before + 1);
    EXPECT_FLOAT_EQ(Above()->particles[before].size, 0.4f) << "the small star keeps its minimum";
}

TEST_F(Effects, ADestroyedEffectSystemIsMadeAgainAtItsDepth)
{
    Runner.version2Data = true;
    CurrentRoom = nullptr; // no room: the systems get no layer element
    Effect("effect_create_below", EF_STAR, 0, 0, 2);
    const int32_t below = Effect_System(true);
    ScriptValue r = CallBuiltin("part_system_destroy", {Real(below)});
    ScriptValue_Release(&r);
    Effect("effect_create_below", EF_STAR, 0, 0, 2);
    ASSERT_TRUE(ParticleSystem_Exists(Effect_System(true)));
    EXPECT_EQ(ParticleSystem_Get(Effect_System(true))->depth, 50.0f);
    EXPECT_EQ(ParticleSystem_Get(Effect_System(false))->depth, -15000.0f);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_System(true)), 1);
    r = CallBuiltin("effect_clear", {});
    ScriptValue_Release(&r);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_System(true)), 0);
    Runner.version2Data = false;
}

// The game destroys an effect type and an effect system and makes its own in the freed slots:
// the effects and effect_clear leave the game's type and system alone, and the next effect
// makes a system of its own.
TEST_F(Effects, TheGamesTypeAndSystemInFreedEffectSlotsAreLeftAlone)
{
    auto call = [](const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue r = CallBuiltin(name, std::move(args));
        const double d = r.Is(ValueKind::Real) ? r.real : -1.0;
        ScriptValue_Release(&r);
        return d;
    };
    Effect("effect_create_above", EF_RING, 0, 0, 0);
    const int32_t ring = Effect_Type(6), above = Effect_System(false);
    call("part_type_destroy", {Real(ring)});
    call("part_system_destroy", {Real(above)});
    const double mine = call("part_type_create", {});
    const double system = call("part_system_create", {});
    ASSERT_EQ(mine, ring);
    ASSERT_EQ(system, above);
    call("part_type_shape", {Real(mine), Real(1)});
    call("part_particles_create", {Real(system), Real(0), Real(0), Real(mine), Real(3)});

    Effect("effect_create_above", EF_RING, 0, 0, 0);
    call("effect_clear", {});
    EXPECT_EQ(ParticleType_Get(ring)->shape, 1) << "the ring did not set up the game's type";
    EXPECT_EQ(ParticleSystem_ParticleCount(above), 3)
        << "no effect went into the game's system, none was cleared";
    EXPECT_NE(Effect_System(false), above);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_System(false)));
}

TEST_F(Effects, LivesRoundHalfStepsToEvenAtTheExactSpeedFactor)
{
    // At 75 steps a second k is 30 / 75 = 0.4: a life of n steps becomes round(n / 0.4), with a
    // half step rounded to the even count (15 -> 37.5 -> 38, 13 -> 32.5 -> 32).
    struct Case
    {
        int kind, size, slot;
        int32_t lifeMin, lifeMax;
    };
    const Case cases[] = {
        {0, 0, 0, 25, 38},        // small explosion burst: 10 to 15
        {0, 0, 1, 38, 38},        // its core: 15
        {0, 2, 4, 38, 50},        // large explosion burst: 15 to 20
        {EF_RING, 1, 7, 32, 38},  // medium ring: 13 to 15
        {EF_STAR, 1, 22, 62, 62}, // medium star: 25
    };
    room.speed = 75;
    Fps = 75;
    ASSERT_DOUBLE_EQ(Effect_SpeedFactor(), 0.4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slot);
        Effect("effect_create_above", c.kind, 0, 0, c.size);
        ASSERT_NE(Type(c.slot), nullptr);
        EXPECT_EQ(Type(c.slot)->lifeMin, c.lifeMin);
        EXPECT_EQ(Type(c.slot)->lifeMax, c.lifeMax);
    }
}
} // namespace

namespace
{
// The particle type, system, emitter and effect built-ins handed one value fewer than they read, in a block
// of exactly that many (as a function value's call hands them over): the call reports the count and leaves
// the result undefined. Before, they read past the block for the last value.
TEST_F(Effects, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr,
                                                    "effect_create_above effect_create_below "
                                                    "part_emitter_burst part_emitter_clear "
                                                    "part_emitter_create part_emitter_destroy "
                                                    "part_emitter_destroy_all part_emitter_exists "
                                                    "part_emitter_region part_emitter_stream "
                                                    "part_particles_clear part_particles_count "
                                                    "part_particles_create "
                                                    "part_particles_create_color "
                                                    "part_particles_create_colour "
                                                    "part_system_automatic_draw "
                                                    "part_system_automatic_update "
                                                    "part_system_clear part_system_depth "
                                                    "part_system_destroy part_system_draw_order "
                                                    "part_system_drawit part_system_exists "
                                                    "part_system_position part_system_update "
                                                    "part_type_alpha part_type_alpha1 "
                                                    "part_type_alpha2 part_type_alpha3 "
                                                    "part_type_blend part_type_clear "
                                                    "part_type_color part_type_color1 "
                                                    "part_type_color2 part_type_color3 "
                                                    "part_type_color_hsv part_type_color_mix "
                                                    "part_type_color_rgb part_type_colour "
                                                    "part_type_colour1 part_type_colour2 "
                                                    "part_type_colour3 part_type_colour_hsv "
                                                    "part_type_colour_mix part_type_colour_rgb "
                                                    "part_type_death part_type_destroy "
                                                    "part_type_direction part_type_exists "
                                                    "part_type_gravity part_type_life "
                                                    "part_type_orientation part_type_scale "
                                                    "part_type_shape part_type_size "
                                                    "part_type_speed part_type_sprite "
                                                    "part_type_step",
                                                    Real(0)));
}
} // namespace
