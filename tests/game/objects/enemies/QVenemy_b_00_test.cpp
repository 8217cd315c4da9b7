// The breakable prop on the time-stop stage: its record, knives hitting it without a number
// (flash, sideways shake, the face gone and the depth in front of the outline after the first
// hit), six knives breaking it into an explosion with its sound and shake and nothing else,
// frame 5's three gem drops and its armour below four extra actions, the face overlay, the
// time-stop shader, and the order of its gates (far off, paused, a scene, a time stop).
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestBreakableStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PROP_SPRITE = 1084;
constexpr double PROP_FACE_SPRITE = 836;
constexpr double PROP_WHITE = 16777215;

class PropStage : public TestBreakableStage
{
  protected:
    void SetUp() override
    {
        BootBreakables();
        if (HasFatalFailure()) return;
        harness.SetGlobal("exaction", 4);
    }
    int32_t Prop(double frame = 2, double dx = PROP_DX)
    {
        return TestBreakableStage::Prop("QVenemy_b_00", frame, dx);
    }
    // The debug lines of the gem drops' defeat count.
    size_t GemDropCalls()
    {
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("show_debug_message"))
            if (call.args.at(0).IsString() && call.args.at(0).text.rfind("enemy_destroy_count=", 0) == 0) ++n;
        return n;
    }
};

TEST_F(PropStage, TheCreateSetsTheRecordAndThePropsOwnValues)
{
    const int32_t prop = harness.Create("QVenemy_b_00", PlayerX() + PROP_DX, PlayerY() + PROP_DY, 300);
    struct
    {
        const char* variable;
        double value;
    } const values[] = {
        {"enemy_hp", 30},
        {"enemy_id", 3},
        {"enemy_atk", 0},
        {"experience", 2},
        {"invincible", 1},
        {"not_damage_counter", 1},
        {"damage_flash", 0},
        {"flash_count", 0},
        {"dmage_shockwave", 0},
        {"shockwave_count", 0},
        {"image_blend", PROP_WHITE},
        {"collision_on", 1},
        {"image_speed", 0},
        {"not_fighting", 1},
        {"face_number", 0},
        {"face_dir", 1},
        {"face_vis", 0},
    };
    for (const auto& v : values)
        EXPECT_EQ(RealOf(prop, v.variable), v.value) << v.variable;
    const GameValue category = Game_Var(InstanceOf(prop), VAR_damage_category);
    const GameValue* fifth = Game_ElementIn(category, 5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->Real(), 0);
    EXPECT_EQ(harness.Call("variable_instance_exists", {prop, "enemy_mp"}).real, 0) << "no mp of its own";
}

TEST_F(PropStage, AKnifeHitFlashesAndShakesItWithoutANumberAndTakesItsFaceAway)
{
    const int32_t prop = Prop();
    SetOf(prop, "face_number", 3);
    SetOf(prop, "face_dir", -1);
    Step();
    EXPECT_EQ(RealOf(prop, "depth"), 80);
    const std::vector<GameHarnessCall> face = SpriteCalls(PROP_FACE_SPRITE, harness.Frame());
    ASSERT_EQ(face.size(), 1u) << "its face shows until the first hit";
    const std::vector<double> faceArgs = {PROP_FACE_SPRITE, 2, RealOf(prop, "x"), RealOf(prop, "y"), -1, 1, 0,
                                          PROP_WHITE,       1};
    ASSERT_EQ(face[0].args.size(), faceArgs.size());
    for (size_t i = 0; i < faceArgs.size(); ++i)
        EXPECT_EQ(face[0].args[i].real, faceArgs[i]) << i;

    KnifeAt(prop);
    int64_t hitFrame = 0;
    for (int i = 0; i < 5 && hitFrame == 0; ++i)
    {
        Step();
        if (RealOf(prop, "enemy_hp") < 30) hitFrame = harness.Frame();
    }
    ASSERT_NE(hitFrame, 0);
    EXPECT_LT(RealOf(prop, "enemy_hp"), 30);
    EXPECT_TRUE(Made("counter_object").empty()) << "no damage number";

    // The hit came before its step, which turned the shake of 6 at once: the body is drawn
    // shifted by -4.8, and then the sign flips every second step, losing a fifth; the white
    // copy shows while the flash counts to 6; the face is gone for good.
    const double x = RealOf(prop, "x");
    const double shifts[] = {-4.8, -4.8, 3.84, 3.84, -3.072, -3.072, 2.4576, 2.4576};
    const bool flashes[] = {true, true, true, true, true, false, false, false};
    for (size_t i = 0; i < std::size(shifts); ++i)
    {
        if (i > 0) Step();
        const std::vector<PropDraw> draws = DrawsOf(PROP_SPRITE, harness.Frame());
        ASSERT_EQ(draws.size(), flashes[i] ? 2u : 1u) << i;
        EXPECT_NEAR(draws[0].x, x + shifts[i], 1e-4) << i;
        EXPECT_FALSE(draws[0].fogged) << i;
        if (flashes[i])
        {
            EXPECT_TRUE(draws[1].fogged) << i;
            EXPECT_NEAR(draws[1].x, x + shifts[i], 1e-4) << i;
        }
        EXPECT_TRUE(SpriteCalls(PROP_FACE_SPRITE, harness.Frame()).empty()) << i;
    }
    EXPECT_EQ(RealOf(prop, "face_vis"), 1);
    EXPECT_EQ(RealOf(prop, "depth"), harness.Get("player_vision", "depth").real - 10);
    // The shake dies out 38 steps after the hit.
    Step(40);
    EXPECT_EQ(RealOf(prop, "dmage_shockwave"), 0);
}

TEST_F(PropStage, ItsThirtyHitPointsBreakIntoAnExplosionWithItsSoundAndShakeAndNothingElse)
{
    const int32_t prop = Prop();
    Step();
    const double x = RealOf(prop, "x"), y = RealOf(prop, "y");
    const double experience = GlobalReal("experience");
    // The knives it takes: six at the base attack power of 5.
    ASSERT_EQ(ThrowKnives(prop, 1), 1);
    const double damage = 30 - RealOf(prop, "enemy_hp");
    ASSERT_GT(damage, 0);
    const int knives = static_cast<int>(std::ceil(30 / damage - 1e-9));
    if (knives > 2)
    {
        EXPECT_EQ(ThrowKnives(prop, knives - 2), knives - 2);
    }
    ASSERT_TRUE(Alive(prop));
    harness.Set("scroll", "vertical_shake", 0);
    KnifeAt(prop);
    int steps = 0;
    while (Alive(prop) && steps < 10)
    {
        Step();
        ++steps;
    }
    ASSERT_FALSE(Alive(prop)) << "knife " << knives << " breaks it";
    const std::vector<GameHarnessCall> blasts = Made("bomb_maker");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].args[0].real, x);
    EXPECT_EQ(blasts[0].args[1].real, y);
    EXPECT_EQ(blasts[0].args[2].real, 0);
    EXPECT_EQ(Channel("loop_audio_15"), 1);
    EXPECT_GT(std::abs(harness.Get("scroll", "vertical_shake").real), 2) << "shaken by 3";
    for (const char* none : {"juel", "mini_status", "counter_object"})
        EXPECT_TRUE(Made(none).empty()) << none;
    EXPECT_EQ(GemDropCalls(), 0u);
    EXPECT_EQ(GlobalReal("experience"), experience) << "it pays no experience";
}

TEST_F(PropStage, FrameFiveGivesThreeGemDropsWhenItBreaks)
{
    const int32_t prop = Prop(5);
    Step();
    EXPECT_EQ(RealOf(prop, "invincible"), 1) << "four extra actions lift its armour";
    const double x = RealOf(prop, "x"), y = RealOf(prop, "y");
    SetOf(prop, "enemy_hp", 5);
    EXPECT_EQ(ThrowKnives(prop, 1), 1);
    ASSERT_FALSE(Alive(prop));
    EXPECT_EQ(GemDropCalls(), 3u) << "three drops";
    const std::vector<GameHarnessCall> gems = Made("juel");
    EXPECT_EQ(gems.size(), 12u) << "four gems a drop at levels 0 to 2";
    for (const GameHarnessCall& gem : gems)
    {
        // Aimed up to 16 to either side and 16 below, scattered 16 more by the drop itself.
        EXPECT_LE(std::abs(gem.args[0].real - x), 32);
        EXPECT_LE(std::abs(gem.args[1].real - (y + 16)), 16);
    }
}

TEST_F(PropStage, BelowFourExtraActionsFrameFiveIsArmouredAndKnocksKnivesAway)
{
    harness.SetGlobal("exaction", 3);
    const int32_t prop = Prop(5);
    Step();
    EXPECT_EQ(RealOf(prop, "invincible"), 2);

    // A thrown knife falls off it with both sounds and a small shake, unless a big one runs.
    struct
    {
        double shakeBefore;
        bool smallShake;
    } const cases[] = {{0, true}, {0.9, true}, {3, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shakeBefore);
        harness.ClearCalls();
        ClearChannels();
        const int32_t knife = KnifeAt(prop);
        const double ky = RealOf(knife, "y");
        harness.Set("scroll", "vertical_shake", c.shakeBefore);
        Step();
        EXPECT_FALSE(Alive(knife));
        const std::vector<GameHarnessCall> drops = Made("knife_drop_ob");
        ASSERT_EQ(drops.size(), 1u);
        // Where the knife had flown to, inside the prop's box.
        EXPECT_NEAR(drops[0].args[0].real, RealOf(prop, "x"), 16);
        EXPECT_NEAR(drops[0].args[1].real, ky, 1e-3);
        EXPECT_EQ(Channel("loop_audio_66"), 1);
        EXPECT_EQ(Channel("loop_audio_1006"), 1);
        const double shake = harness.Get("scroll", "vertical_shake").real;
        if (c.smallShake)
        {
            EXPECT_LE(std::abs(shake), 0.5 + 1e-9);
            EXPECT_GT(std::abs(shake), 0);
        }
        else
            EXPECT_GT(std::abs(shake), 1);
        EXPECT_EQ(RealOf(prop, "enemy_hp"), 30);
        Step(3);
    }

    // A knife stuck in a wall inside its box falls silently.
    harness.ClearCalls();
    ClearChannels();
    const int32_t stuck = StuckKnife(RealOf(prop, "x"), RealOf(prop, "y"));
    Step();
    EXPECT_FALSE(Alive(stuck));
    EXPECT_EQ(Made("knife_drop_ob").size(), 1u);
    EXPECT_EQ(Channel("loop_audio_1006"), 0);

    // With the fourth extra action it is hit like the others.
    harness.SetGlobal("exaction", 4);
    Step();
    EXPECT_EQ(RealOf(prop, "invincible"), 1);
    EXPECT_EQ(ThrowKnives(prop, 1), 1);
    EXPECT_LT(RealOf(prop, "enemy_hp"), 30);
}

TEST_F(PropStage, InATimeStopItDrawsThroughTheShaderAndBreaksButKeepsItsArmour)
{
    harness.SetGlobal("exaction", 3);
    const int32_t plain = Prop(2);
    const int32_t armoured = Prop(5, PROP_DX + 64);
    Step();
    EXPECT_FALSE(DrawsOf(PROP_SPRITE, harness.Frame()).at(0).shaded);
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const std::vector<PropDraw> draws = DrawsOf(PROP_SPRITE, harness.Frame());
    ASSERT_EQ(draws.size(), 2u);
    for (const PropDraw& draw : draws)
        EXPECT_TRUE(draw.shaded);
    harness.SetGlobal("exaction", 4);
    SetOf(plain, "enemy_hp", 0);
    Step(2);
    EXPECT_FALSE(Alive(plain)) << "it breaks in stopped time";
    EXPECT_EQ(RealOf(armoured, "invincible"), 2) << "the armour waits for time to run";
    TapStop();
    Step(40);
    ASSERT_EQ(PlayerReal("pause"), 0);
    EXPECT_EQ(RealOf(armoured, "invincible"), 1);
}

TEST_F(PropStage, PausedInASceneOrFarOffItBreaksOnlyOnceItsGatesOpen)
{
    // Far off: past the view grown by 320 it rests (undrawn), and breaks once brought near.
    const double farDx = HudReal("xx") + 640 + 360 - PlayerX();
    const int32_t far = Prop(2, farDx);
    SetOf(far, "enemy_hp", 0);
    Step(3);
    EXPECT_TRUE(Alive(far));
    EXPECT_TRUE(DrawsOf(PROP_SPRITE, harness.Frame()).empty());
    SetOf(far, "x", PlayerX() + PROP_DX);
    Step();
    EXPECT_FALSE(Alive(far));

    const int32_t paused = Prop();
    Step();
    TapPause();
    SetOf(paused, "enemy_hp", 0);
    Step(3);
    EXPECT_TRUE(Alive(paused)) << "paused";
    TapPause();
    Step();
    EXPECT_FALSE(Alive(paused)) << "resumed";

    const int32_t held = Prop();
    Step();
    harness.Set("input_task", "ignore_A", 1);
    SetOf(held, "enemy_hp", 0);
    Step(3);
    EXPECT_TRUE(Alive(held)) << "a scene holds the input";
    harness.Set("input_task", "ignore_A", 0);
    Step();
    EXPECT_FALSE(Alive(held));
}
} // namespace
#endif
