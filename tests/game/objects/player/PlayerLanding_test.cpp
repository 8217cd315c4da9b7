// Landing on the test stage: the floor check under the bottom corners, hard landings after a
// long fall at full speed with their crouch hold, and the dust clouds of landing and running.
#include <ostream>

#include "tests/game/objects/player/PlayerAirStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int LANDING_SOUND = 2;
constexpr int HARD_LANDING_SOUND = 14;

// One step from a placed state: what the floor check makes of it.
struct PlayerLandingFloorCase
{
    const char* name;
    double y;
    double speed;
    double ground;
    double groundAfter;
    bool flagsCleared; // the jump flags, cleared when a fall starts from the ground
};
void PrintTo(const PlayerLandingFloorCase& c, std::ostream* out)
{
    *out << c.name;
}
class PlayerLandingFloor : public PlayerAirStage, public ::testing::WithParamInterface<PlayerLandingFloorCase>
{
};

TEST_P(PlayerLandingFloor, DecidesGroundOrAir)
{
    const PlayerLandingFloorCase& c = GetParam();
    beforeFirstStep = [&]
    {
        SetPlayer("y", c.y);
        SetPlayer("gravity_C", c.speed);
        SetPlayer("ground_D", c.ground);
        SetPlayer("ground_D2", c.ground);
        for (const char* flag : {"jumprelease", "jumprelease2", "secondjump"})
            SetPlayer(flag, 1);
    };
    BootAir();
    harness.Run(1);
    EXPECT_EQ(PlayerReal("ground_D"), c.groundAfter);
    for (const char* flag : {"jumprelease", "jumprelease2", "secondjump"})
        EXPECT_EQ(PlayerReal(flag), c.flagsCleared ? 0 : 1) << flag;
    EXPECT_EQ(PlayerReal("landing_stop"), 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerLandingFloor,
                         ::testing::Values(PlayerLandingFloorCase{"Standing", 991, 0, 0, 0, false},
                                           PlayerLandingFloorCase{"FloorGone", 900, 0, 0, 2, true},
                                           PlayerLandingFloorCase{"RisingAtTheFloor", 991, -1, 1, 1, false},
                                           PlayerLandingFloorCase{"FallingOntoTheFloor", 991, 0.5, 2, 0,
                                                                  false}),
                         [](const ::testing::TestParamInfo<PlayerLandingFloorCase>& info)
                         { return std::string(info.param.name); });

class PlayerLandingWalk : public PlayerAirStage
{
};

// Walking right off the ledge (its top at y 928, its right edge at x 895): the fall starts
// once neither bottom corner has floor under it, and the second jump is free again.
TEST_F(PlayerLandingWalk, WalkingOffTheLedgeStartsAFall)
{
    beforeFirstStep = [this]
    {
        PlacePlayer(880, 927);
        SetPlayer("secondjump", 1);
        SetPlayer("jumprelease2", 1);
    };
    BootAir();
    harness.Run(2);
    ASSERT_EQ(PlayerReal("ground_D"), 0) << "standing on the ledge";
    SetPlayer("p_button_right", 1);
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("ground_D") == 2; }, 40, "the fall"));
    EXPECT_GE(PlayerReal("x") - 8, 896 - 3.3) << "the box's left edge had just passed the ledge";
    EXPECT_EQ(PlayerReal("secondjump"), 0);
    EXPECT_EQ(PlayerReal("jumprelease2"), 0);
    EXPECT_EQ(PlayerReal("jumprelease"), 0);
}

// A fall at full speed (8 a step, the previous step already at 8) from the height given: from
// 88 px above the floor the twelfth step at full speed reaches it and the landing is hard;
// from 80 px the eleventh does, and it is not.
struct PlayerLandingHardCase
{
    const char* name;
    double startY;
    int64_t stepsToLanding;
    bool hard;
};
void PrintTo(const PlayerLandingHardCase& c, std::ostream* out)
{
    *out << c.name;
}
class PlayerLandingHard : public PlayerAirStage, public ::testing::WithParamInterface<PlayerLandingHardCase>
{
};

TEST_P(PlayerLandingHard, HoldsTheCrouchEightStepsAfterALongFall)
{
    const PlayerLandingHardCase& c = GetParam();
    beforeFirstStep = [&]
    {
        SetPlayer("y", c.startY);
        SetPlayer("ground_D", 2);
        SetPlayer("ground_D2", 2);
        SetPlayer("gravity_C", 8);
        SetPlayer("landing_C", 8);
    };
    BootAir();
    const int64_t first = harness.Frame() + 1;
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("ground_D") == 0; }, 20, "the landing"));
    const int64_t landed = harness.Frame();
    EXPECT_EQ(landed - first + 1, c.stepsToLanding);

    // The landing's own cloud: full size, with its sound.
    EXPECT_EQ(SoundFrames(LANDING_SOUND), std::vector<int64_t>{landed});
    const std::vector<std::vector<double>> clouds = TakeInstances("smoke", {"image_xscale", "image_yscale"});
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds[0][1], 1);
    EXPECT_EQ(clouds[0][2], 1);

    // The hold starts in the landing step itself; in each later step right is asked for, and
    // the hold turns it into down held and nothing else.
    std::vector<int64_t> held;
    if (PlayerReal("p_button_down") == 1) held.push_back(landed);
    for (int i = 0; i < 12; ++i)
    {
        SetPlayer("p_button_down", 0);
        SetPlayer("p_button_right", 1);
        SetPlayer("p_button_right_count", 3);
        harness.Run(1);
        if (PlayerReal("p_button_down") == 1)
        {
            held.push_back(harness.Frame());
            EXPECT_EQ(PlayerReal("p_button_right"), 0);
            EXPECT_EQ(PlayerReal("p_button_right_count"), 0);
        }
    }
    if (c.hard)
    {
        EXPECT_EQ(held.size(), 8u);
        EXPECT_EQ(held.front(), landed);
        EXPECT_EQ(held.back(), landed + 7);
        EXPECT_EQ(SoundFrames(HARD_LANDING_SOUND), std::vector<int64_t>{landed});
    }
    else
    {
        EXPECT_TRUE(held.empty());
        EXPECT_TRUE(SoundFrames(HARD_LANDING_SOUND).empty());
    }
    EXPECT_EQ(PlayerReal("landing_stop"), 0);
    EXPECT_EQ(PlayerReal("landing_stop_count"), 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerLandingHard,
                         ::testing::Values(PlayerLandingHardCase{"TwelveStepsAtFullSpeed", 904, 12, true},
                                           PlayerLandingHardCase{"ElevenStepsAtFullSpeed", 912, 11, false}),
                         [](const ::testing::TestParamInfo<PlayerLandingHardCase>& info)
                         { return std::string(info.param.name); });

// Running right at full speed: a half-size cloud every fifth step, silent, unless the running
// animation 5 shows.
struct PlayerLandingRunCase
{
    const char* name;
    double anim;
    bool dust;
};
void PrintTo(const PlayerLandingRunCase& c, std::ostream* out)
{
    *out << c.name;
}
class PlayerLandingRunDust : public PlayerAirStage, public ::testing::WithParamInterface<PlayerLandingRunCase>
{
};

TEST_P(PlayerLandingRunDust, HalfSizeCloudsEveryFifthStep)
{
    beforeFirstStep = [this]
    {
        SetPlayer("x", 920);
        SetPlayer("velocity_A", 3.3);
    };
    BootAir();
    for (int i = 0; i < 16; ++i)
    {
        harness.Set("player_vision", "sprite_anim", GetParam().anim);
        SetPlayer("p_button_right", 1);
        harness.Run(1);
    }
    const std::vector<GameHarnessCall> made = Made("smoke");
    EXPECT_TRUE(SoundFrames(LANDING_SOUND).empty());
    if (!GetParam().dust)
    {
        EXPECT_TRUE(made.empty());
        return;
    }
    ASSERT_GE(made.size(), 2u);
    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_EQ(made[i].frame - made[i - 1].frame, 5);
    for (const std::vector<double>& cloud : TakeInstances("smoke", {"image_xscale", "image_yscale"}))
    {
        EXPECT_EQ(cloud[1], 0.5);
        EXPECT_EQ(cloud[2], 0.5);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerLandingRunDust,
                         ::testing::Values(PlayerLandingRunCase{"Standing", 4, true},
                                           PlayerLandingRunCase{"RunningAnimation", 5, false}),
                         [](const ::testing::TestParamInfo<PlayerLandingRunCase>& info)
                         { return std::string(info.param.name); });
} // namespace
#endif
