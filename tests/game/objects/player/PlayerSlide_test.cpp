// Sliding on the test stage, from a crouch (down held) and a fresh press of the jump button
// through the input object: the run of a slide on dry land and in water, the hits that throw it
// back, the cut-off by a dialogue box, the hold under the ledge and the slide out of it, the
// plain jump without the unlock, and the drop-through request on a platform. The HUD is taken
// away, so the time costs stay where the player puts them and the attack power is 5.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SLIDE_POWER = 5;
// The moves of a slide with the start values on dry land: 6 pixels for 11 steps, then 5.5 down
// to 0; the 24th step ends it without moving.
std::vector<double> SlideDryMoves()
{
    std::vector<double> moves(11, 6.0);
    for (int k = 1; k <= 12; ++k)
        moves.push_back(6.0 - 0.5 * k);
    moves.push_back(0);
    return moves;
}

class PlayerSlideStage : public TimeStopStage
{
  protected:
    void SetUp() override
    {
        BootStop(true, false);
        if (HasFatalFailure()) return;
        harness.SetGlobal("exaction", 1);
    }

    // Down held from the next frame for `frames` frames, the jump button pressed with it; that
    // first frame runs, and is given back.
    int64_t SlideStart(int64_t frames = 40)
    {
        Press(KEY_DOWN, frames);
        Press(KEY_JUMP);
        Step();
        return harness.Frame();
    }
    // Each step's move, for `steps` steps from the one just run (whose move is taken from `x0`).
    std::vector<double> Moves(double x0, int steps)
    {
        std::vector<double> moves{PlayerX() - x0};
        for (int i = 1; i < steps; ++i)
        {
            const double x = PlayerX();
            Step();
            moves.push_back(PlayerX() - x);
        }
        return moves;
    }
    std::vector<int64_t> SlideSoundFrames()
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args.at(0).real == 13) frames.push_back(call.frame);
        return frames;
    }
    // A spirit that stays where it is put (until its own drift) with plenty of hit points.
    int32_t SlideEnemy(double x, double y, double invincible = 0)
    {
        const int32_t enemy = harness.Create("QVenemy_0_00", x, y);
        EXPECT_NE(enemy, NOONE);
        SetOf(enemy, "enemy_hp", 100);
        SetOf(enemy, "invincible", invincible);
        SetOf(enemy, "system_count", 100); // past the step that drops its start guard
        return enemy;
    }
    bool Sliding() { return PlayerReal("sliding") == 1; }

    // The water objects mark her as in water on each step they hold her, and her late upkeep
    // clears the mark: while `slideInWater` is set every step begins with the mark, as a body
    // of water around her would give it.
    bool slideInWater = false;
    void Step(int64_t frames = 1)
    {
        for (int64_t i = 0; i < frames && !HasFatalFailure(); ++i)
        {
            if (slideInWater) SetPlayer("in_water", 1);
            TimeStopStage::Step();
        }
    }
};

TEST_F(PlayerSlideStage, ASlideRuns99PixelsOverTwentyFourStepsAndHalfAsFarInWater)
{
    for (const double resistance : {1.0, 0.5})
    {
        SCOPED_TRACE(resistance);
        slideInWater = resistance < 1;
        Place(680, PlayerY());
        Step(3);
        harness.ClearCalls();
        const double x0 = PlayerX();
        const double cost = PlayerReal("time_decrease");
        const int64_t start = SlideStart();
        EXPECT_TRUE(Sliding());
        EXPECT_EQ(SlideSoundFrames(), std::vector<int64_t>{start});
        EXPECT_EQ(PlayerReal("time_decrease"), cost + 5);
        EXPECT_EQ(Anim(), 8);
        std::vector<double> expected = SlideDryMoves();
        for (double& move : expected)
            move *= resistance;
        EXPECT_EQ(Moves(x0, 24), expected);
        EXPECT_FALSE(Sliding()) << "over in step 24";
        EXPECT_EQ(PlayerX() - x0, 99 * resistance);
        EXPECT_EQ(PlayerReal("secondjump"), 1);
        EXPECT_EQ(PlayerReal("sliding_box2"), 0);
        EXPECT_EQ(PlayerReal("ground_D"), 0) << "the used press makes no jump";
        Step(20);
    }
}

// Sliding left at the left wall (solid up to x 671, the box's left edge 8 pixels left of x):
// a move that would put a probe in the wall is not made, so the slide stops 2 pixels short of
// where the wall would push a body out, and moves on only once the braking leaves room. A
// solid that only the slide's probes meet holds it the same way.
TEST_F(PlayerSlideStage, AMoveIntoAWallIsNotMadeAndTheSlideKeepsCounting)
{
    Place(700, PlayerY());
    SetPlayer("player_dir", -1);
    Step(3);
    SlideStart();
    std::vector<double> xs{PlayerX()};
    for (int i = 0; i < 23; ++i)
    {
        Step();
        xs.push_back(PlayerX());
    }
    std::vector<double> expected{694, 688};
    expected.resize(18, 682);
    expected.resize(24, 680);
    EXPECT_EQ(xs, expected);
    EXPECT_FALSE(Sliding()) << "over in step 24 as on open ground";

    // A bar 21 to 25 pixels above the feet, under the body's own wall probes, is met by the
    // slide's probe 24 pixels up alone, and holds the slide as well.
    Place(680, PlayerY());
    SetPlayer("player_dir", 1);
    Step(3);
    const double feet = PlayerReal("bbox_bottom");
    const int32_t bar = harness.Create("collision_static", 740, feet - 25);
    SetOf(bar, "image_yscale", 5.0 / 32);
    SlideStart();
    Step(23);
    EXPECT_FALSE(Sliding());
    EXPECT_LE(PlayerReal("bbox_right"), 740) << "held at the bar";
    EXPECT_GT(PlayerReal("bbox_right"), 740 - 6) << "within one move of it";
    harness.Destroy(bar);
}

TEST_F(PlayerSlideStage, AHitInTheFirstElevenStepsThrowsTheSlideBackAndEndsItThreeStepsLater)
{
    struct Case
    {
        const char* what;
        int enemies;
        bool item;      // a placed item shares the circle
        double braking; // what the hits add to the braking
    };
    const Case cases[] = {
        {"one enemy", 1, false, 12},
        {"one enemy and an item", 1, true, 12},
        {"two enemies", 2, false, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Place(720, PlayerY());
        Step(3);
        const double y = PlayerY();
        std::vector<int32_t> enemies;
        for (int i = 0; i < c.enemies; ++i)
            enemies.push_back(SlideEnemy(792, y - 16 + 4 * i));
        const int32_t item = c.item ? harness.Create("QVdestroy_0_0a", 788, y - 8) : NOONE;
        if (c.item) SetOf(item, "enemy_hp", 100);
        harness.Set("audio_task", "audio_03_overlap", 0);
        harness.ClearCalls();
        // A list made and freed around the slide takes the same free index both times: the hit
        // step's own list was freed again.
        const double freeList = harness.Call("ds_list_create").real;
        harness.Call("ds_list_destroy", {freeList});

        double x = PlayerX();
        SlideStart();
        int step = 1;
        for (; step <= 11 && RealOf(enemies[0], "enemy_hp") == 100; ++step)
        {
            EXPECT_EQ(PlayerX() - x, 6) << step;
            x = PlayerX();
            Step();
        }
        ASSERT_LE(step, 11) << "hit in the first eleven steps";
        EXPECT_EQ(PlayerX() - x, 6 - c.braking) << "thrown back in the hit's step";
        EXPECT_EQ(PlayerReal("sliding_friction2"), c.braking);
        EXPECT_EQ(PlayerReal("sliding_hit"), 1);
        for (int32_t enemy : enemies)
        {
            EXPECT_EQ(RealOf(enemy, "enemy_hp"), 100 - SLIDE_POWER);
            EXPECT_EQ(RealOf(enemy, "damage_flash"), 1);
            EXPECT_EQ(RealOf(enemy, "damage_type"), 8);
            // The hit sets the shake to 3; the enemy's own step, later in the pass, swings it once.
            const double shake = RealOf(enemy, "dmage_shockwave");
            EXPECT_TRUE(shake == 3 || std::abs(shake + 2.4) < 1e-9) << shake;
        }
        if (c.item)
        {
            EXPECT_EQ(RealOf(item, "enemy_hp"), 100) << "an item is not hit";
        }
        const std::vector<GameHarnessCall> numbers = Made("counter_object");
        ASSERT_EQ(numbers.size(), static_cast<size_t>(c.enemies));
        EXPECT_EQ(RealOf(static_cast<int32_t>(numbers[0].result.real), "counter_val"), SLIDE_POWER);
        EXPECT_EQ(RealOf(static_cast<int32_t>(numbers[0].result.real), "counter_img"), 0);
        EXPECT_EQ(Made("impact_effect").size(), static_cast<size_t>(c.enemies));
        EXPECT_EQ(harness.Get("audio_task", "loop_audio_03"), GameHarnessValue(1));
        EXPECT_EQ(harness.Get("audio_task", "audio_03_overlap"), GameHarnessValue(0))
            << "a slide's hit is not counted toward the many-hits effect";
        EXPECT_EQ(harness.Call("ds_list_create").real, freeList);
        harness.Call("ds_list_destroy", {freeList});

        // Then 0.5 more braking a step: back 6.5 and 7 pixels, and over in the third step.
        for (double back : {0.5, 1.0})
        {
            x = PlayerX();
            Step();
            EXPECT_EQ(PlayerX() - x, 6 - c.braking - back);
        }
        EXPECT_TRUE(Sliding());
        x = PlayerX();
        Step();
        EXPECT_FALSE(Sliding());
        EXPECT_EQ(PlayerX(), x);
        for (int32_t enemy : enemies)
            harness.Destroy(enemy);
        if (c.item) harness.Destroy(item);
        Step(20);
    }
}

TEST_F(PlayerSlideStage, AGuardedEnemyIsPassedUntilItsGuardDropsAndASkillGuardHitsNothing)
{
    Place(680, PlayerY());
    Step(3);
    const int32_t enemy = SlideEnemy(760, PlayerY() - 16, 2);
    double x = PlayerX();
    SlideStart();
    for (int step = 1; step <= 6; ++step)
    {
        EXPECT_EQ(PlayerX() - x, 6) << step;
        x = PlayerX();
        Step();
    }
    EXPECT_EQ(RealOf(enemy, "enemy_hp"), 100) << "invincible 2 is not hurt";
    SetOf(enemy, "invincible", 0);
    Step();
    EXPECT_EQ(RealOf(enemy, "enemy_hp"), 100 - SLIDE_POWER) << "hit later in the same slide";
    Step(30);

    harness.Destroy(enemy);
    Place(680, PlayerY());
    Step(3);
    const int32_t second = SlideEnemy(760, PlayerY() - 16);
    SetPlayer("skill_invincible", 1);
    SlideStart();
    Step(12);
    EXPECT_EQ(RealOf(second, "enemy_hp"), 100) << "a skill's guard hits nothing";
    SetPlayer("skill_invincible", 0);
}

TEST_F(PlayerSlideStage, ADialogueBoxEndsTheSlideInItsStep)
{
    Place(680, PlayerY());
    Step(3);
    SlideStart();
    Step(3);
    ASSERT_TRUE(Sliding());
    // A message that does not freeze the game, opened as the game opens one.
    harness.SetGlobal("language", 1);
    CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
    ASSERT_NE(input, nullptr);
    Game_Script(psl_Script_load_text, input, input);
    Game_Script(psl_Script_message_create, input, input, "#s00");
    const double x = PlayerX();
    Step();
    ASSERT_NE(harness.FirstInstance("textbox"), NOONE);
    EXPECT_FALSE(Sliding());
    EXPECT_EQ(PlayerX(), x);
}

// The slide from x 720 ends under the ledge (its underside 32 pixels above the floor): held in
// the crouch, it slides out on a new press at full speed, and that costs no time.
TEST_F(PlayerSlideStage, ALowCeilingHoldsTheSlideUntilANewPressRestartsIt)
{
    Place(720, PlayerY());
    Step(3);
    const double cost = PlayerReal("time_decrease");
    SlideStart(80);
    Step(23);
    EXPECT_EQ(PlayerX(), 819);
    EXPECT_TRUE(Sliding());
    EXPECT_EQ(PlayerReal("sliding_mid"), 1);
    EXPECT_EQ(Anim(), 7);
    Step(5);
    EXPECT_EQ(PlayerX(), 819) << "held where it ended";
    EXPECT_EQ(PlayerReal("sliding_mid"), 1);
    EXPECT_EQ(Anim(), 7);

    harness.ClearCalls();
    Press(KEY_JUMP);
    Step();
    EXPECT_EQ(SlideSoundFrames(), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(PlayerReal("sliding_mid"), 0);
    EXPECT_EQ(PlayerX(), 825) << "at full speed again";
    Step();
    EXPECT_EQ(Anim(), 8);
    EXPECT_EQ(PlayerReal("time_decrease"), cost + 5) << "only the first start costs";
}

TEST_F(PlayerSlideStage, WithoutTheUnlockTheCrouchedPressJumps)
{
    harness.SetGlobal("exaction", 0);
    harness.ClearCalls();
    SlideStart();
    EXPECT_FALSE(Sliding());
    EXPECT_TRUE(SlideSoundFrames().empty());
    EXPECT_EQ(PlayerReal("ground_D"), 1);
    EXPECT_EQ(PlayerReal("gravity_C"), -8 + 0.37);
}

TEST_F(PlayerSlideStage, OnADropThroughPlatformThePressAsksForTheDrop)
{
    const double x = PlayerX(), y = PlayerY();
    const int32_t platform = harness.Create("move_platform", x - 24, y + 1);
    ASSERT_NE(platform, NOONE);
    for (const char* flag : {"down_through", "collision_on"})
        SetOf(platform, flag, 1);
    SetOf(platform, "x_move", 0);
    SetOf(platform, "y_move", 0);
    Step();
    ASSERT_EQ(PlayerReal("sliding_or_through"), 1);
    harness.ClearCalls();
    SlideStart();
    EXPECT_FALSE(Sliding());
    EXPECT_TRUE(SlideSoundFrames().empty());
    EXPECT_EQ(PlayerReal("p_button01"), 0) << "the press is used up";
    EXPECT_EQ(PlayerReal("gravity_C"), 0) << "no jump";
    // The carrier, at the end of the step, saw the drop asked for (2) and switched the
    // platform off; standing on it still, it marks the player as on such a platform again.
    EXPECT_EQ(RealOf(platform, "collision_on"), 0) << "the platform lets the player through";
    EXPECT_EQ(PlayerReal("sliding_or_through"), 1);
}
} // namespace
#endif
