// The phases that take control from the player on the test stage: the button suppression of a
// skill or the get-up, the forced end of a stop when the time gauge is empty, and the water
// hold that keeps the player out of a stopped world's water. Water objects stand inert.
#include <algorithm>
#include <string>
#include <vector>

#include "game/shapes/InputActions.h"
#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerHoldsStage : public TimeStopStage
{
  protected:
    void SetUp() override { BootStop(); }

    bool Stopped() { return PlayerReal("pause") == 1; }
    // An inert water object placed with its box's top left corner at (left, top) and its box
    // `width` x `height`.
    int32_t HoldsWater(const char* object, double left, double top, double width, double height)
    {
        struct Mask
        {
            const char* object;
            double size, origin;
        } const masks[] = {{"water_ob", 64, 0}, {"water_dummy", 32, 16}, {"water_collision", 8, 0}};
        for (const Mask& m : masks)
        {
            if (std::string(m.object) != object) continue;
            const double sx = width / m.size, sy = height / m.size;
            const int32_t water = harness.Create(object, left + m.origin * sx, top + m.origin * sy);
            EXPECT_NE(water, NOONE);
            SetOf(water, "image_xscale", sx);
            SetOf(water, "image_yscale", sy);
            return water;
        }
        ADD_FAILURE() << object;
        return NOONE;
    }
};

TEST_F(PlayerHoldsStage, ASkillOrTheGetUpBlanksEveryButtonCopy)
{
    for (const char* flag : {"skill_ignore", "down_ignore"})
    {
        SCOPED_TRACE(flag);
        const double dir = PlayerReal("player_dir");
        const double x = PlayerX();
        for (int32_t key : {KEY_LEFT, KEY_UP, KEY_DOWN, KEY_JUMP, KEY_STOP})
            Press(key);
        SetPlayer(flag, 1);
        if (std::string(flag) == "down_ignore") harness.Set("player_vision", "sprite_anim", 58); // getting up
        Step();
        for (const GameInputAction& a : GAME_PLAYER_ACTIONS)
            for (GameVariable copy : {a.playerHeld, a.playerCount})
            {
                const char* name = Game_VariableNameEntries[copy].name;
                EXPECT_EQ(harness.Get("player", name), GameHarnessValue(0)) << name;
            }
        EXPECT_FALSE(Stopped()) << "button 2 reads as not pressed";
        EXPECT_EQ(PlayerReal("player_dir"), dir) << "left does not turn the player";
        if (std::string(flag) == "skill_ignore")
        {
            EXPECT_EQ(PlayerX(), x) << "nor run";
        }
        EXPECT_EQ(PlayerReal("ground_D"), 0) << "no jump";
        SetPlayer(flag, 0);
        Step(2);
    }
}

TEST_F(PlayerHoldsStage, AnEmptyGaugeEndsTheStopAsAPressWould)
{
    StopPastStartUp();
    SetHud("time_stop_count", 0);
    Step();
    EXPECT_FALSE(Stopped());
    EXPECT_EQ(StopSoundsIn(harness.Frame()), (std::vector<double>{23, 167}));
    EXPECT_EQ(BackgroundsIn(harness.Frame()), std::vector<double>{BACKGROUND_RUNNING});
}

// The stopped-time water test reaches from the feet: which water holds the player.
TEST_F(PlayerHoldsStage, TheWaterTestLooksForWaterAtTheBodyOrAColumnAboveAWaterBody)
{
    struct Piece
    {
        const char* object;
        double dx, above, width, height; // the box's left from x, its top above the feet
    };
    struct Case
    {
        const char* what;
        std::vector<Piece> pieces;
        bool held;
    };
    const Case cases[] = {
        {"water at the body", {{"water_collision", -4, 40, 8, 8}}, true},
        {"water far above alone", {{"water_collision", -4, 200, 8, 8}}, false},
        {"water far above a water body at the feet",
         {{"water_collision", -4, 200, 8, 8}, {"water_ob", -32, 40, 64, 64}},
         true},
        {"a water body at the feet alone", {{"water_ob", -32, 40, 64, 64}}, false},
        {"a dummy at the feet", {{"water_dummy", -16, 40, 32, 32}}, true},
        {"water beside the body", {{"water_collision", 12, 40, 8, 8}}, false},
        {"water only in the last 3 pixels above the feet", {{"water_collision", -4, 3, 8, 3}}, false},
    };
    StopPastStartUp();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const double x = PlayerX(), y = PlayerY();
        std::vector<int32_t> placed;
        for (const Piece& p : c.pieces)
            placed.push_back(HoldsWater(p.object, x + p.dx, y - p.above, p.width, p.height));
        const double count = PlayerReal("pause_ivent_count");
        Step();
        EXPECT_EQ(PlayerReal("water_in"), c.held ? 1 : 0);
        EXPECT_EQ(PlayerReal("pause_ivent_count"), c.held ? count : count + 1);
        if (c.held)
        {
            EXPECT_EQ(Anim(), 51);
        }
        for (int32_t id : placed)
            harness.Destroy(id);
        Step();
    }
}

// Walking right into water in a stop puts the player back where it stood at this point of the
// step before, whose move took it in; the step ends there, and the counters advance twice.
TEST_F(PlayerHoldsStage, TheWaterHoldPutsThePlayerBackAtTheLastDryPosition)
{
    StopPastStartUp();
    const double y = PlayerY();
    const int32_t launched = harness.Create("knife_ransya_ob", 900, 900);
    HoldsWater("water_collision", PlayerX() + 40, y - 40, 200, 8);
    Press(KEY_RIGHT, 60);
    std::vector<double> xs{PlayerX()};
    bool held = false;
    for (int step = 0; step < 40 && !held; ++step)
    {
        const double pauseon = PlayerReal("pauseon");
        const double count = PlayerReal("pause_ivent_count");
        Step();
        held = PlayerReal("water_in") == 1;
        if (held)
        {
            ASSERT_GE(xs.size(), 2u);
            EXPECT_EQ(PlayerX(), xs[xs.size() - 2]) << "back where the step before began";
            EXPECT_EQ(PlayerReal("pause_ivent_count"), count) << "the count stands still";
            EXPECT_EQ(PlayerReal("pauseon"), pauseon + 2);
        }
        xs.push_back(PlayerX());
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(Anim(), 51);
    EXPECT_EQ(harness.Call("instance_exists", {launched}).real, 0) << "the launched knives go";
    EXPECT_TRUE(Stopped());

    // Walking on, the player gets no further: each step that takes it into the water is
    // followed by a hold that puts it back.
    const double furthest = *std::max_element(xs.begin(), xs.end());
    int holds = 0;
    for (int step = 0; step < 8; ++step)
    {
        Step();
        EXPECT_LE(PlayerX(), furthest) << step;
        holds += PlayerReal("water_in") == 1 ? 1 : 0;
    }
    EXPECT_GE(holds, 3);
}

TEST_F(PlayerHoldsStage, WaterHoldsOnlyFromTheStopsFortyFirstStepAndInTheAirShowsPose52)
{
    const int64_t start = TapStop();
    HoldsWater("water_dummy", PlayerX() - 16, PlayerY() - 40, 32, 32);
    Step(START_UP_STEPS);
    EXPECT_EQ(Anim(), 36);
    Step(); // step 40: the water test saw 39
    EXPECT_EQ(PlayerReal("water_in"), 0);
    EXPECT_EQ(PlayerReal("pause_ivent_count"), 40);
    Step();
    EXPECT_EQ(harness.Frame(), start + 41);
    EXPECT_EQ(PlayerReal("water_in"), 1);
    EXPECT_EQ(Anim(), 51);

    // Falling into water: held in the air where the step before found it dry.
    Place(760, 800);
    Step();
    const double x = PlayerX(), y = PlayerY();
    ASSERT_NE(PlayerReal("ground_D"), 0);
    HoldsWater("water_dummy", x - 16, y - 20, 32, 32);
    Step();
    EXPECT_EQ(PlayerReal("water_in"), 1);
    EXPECT_EQ(Anim(), 52);
    EXPECT_EQ(PlayerX(), x);
    EXPECT_LE(PlayerY(), y);
}

TEST_F(PlayerHoldsStage, AnEmptyGaugeInWaterEndsTheStopInTheHoldWithSound23Alone)
{
    StopPastStartUp();
    HoldsWater("water_dummy", PlayerX() - 16, PlayerY() - 40, 32, 32);
    Step();
    ASSERT_EQ(PlayerReal("water_in"), 1);
    const double x = PlayerX();
    SetHud("time_stop_count", 0);
    harness.ClearCalls();
    Step();
    const int64_t end = harness.Frame();
    EXPECT_FALSE(Stopped());
    EXPECT_EQ(StopSoundsIn(end), std::vector<double>{23});
    const std::vector<GameHarnessCall> rings = Made("ring_effect");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].args[0].real, PlayerX());
    EXPECT_EQ(rings[0].args[1].real, PlayerY() - 32);
    EXPECT_EQ(BackgroundsIn(end), std::vector<double>{BACKGROUND_RUNNING});
    EXPECT_EQ(harness.Get("audio_task", "bgm_pause"), GameHarnessValue(0));
    EXPECT_EQ(PlayerReal("pause_ivent_count"), 0);
    EXPECT_EQ(PlayerReal("pause_back_ring"), 40);
    EXPECT_EQ(PlayerX(), x) << "still put back in that step";
    EXPECT_EQ(Anim(), 51);
}
} // namespace
#endif
