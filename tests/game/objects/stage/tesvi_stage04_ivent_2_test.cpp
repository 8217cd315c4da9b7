// Stage 04's shop-ticket scene from its start by stage04_task (the player left of x 1648 in area
// "d"): the flight out from behind the stage with its burst, the white backdrop blown up, the
// drop to y 3120, the long animation, the message "#s42" beside her object with the shop ticket,
// the boarding 30 steps after the message ends, the take-off with its frame sound and the flight
// away that hands the input, the camera and "bgm04" back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestStage04.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t TICKET_SCENE_KEY_CONFIRM = 90; // Z
constexpr double TICKET_SCENE_PLAYER_X = 1600;
constexpr double TICKET_SCENE_BACKDROP_X = 1700, TICKET_SCENE_BACKDROP_Y = 2900;

class Stage04TicketScene : public TestStage04
{
  protected:
    void SetUp() override
    {
        onStage04 = [this] { SetProgress(216, "1"); };
        BootStage01({"audio_play_sound", "instance_create_depth", "draw_sprite_ext"});
        harness.OnRoomStart(
            [this](int32_t room)
            {
                if (room == STAGE04_ROOM && onStage04) onStage04();
            });
        ASSERT_TRUE(harness.GotoRoom(STAGE04_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE04_ROOM, 5));
        ASSERT_TRUE(Enter04(START));
        ASSERT_TRUE(Enter04({"d", TICKET_SCENE_PLAYER_X, AREA_D.y}));
        ASSERT_TRUE(RunHeld([&] { return CountOf("tesvi_stage04_ivent_2") == 1; }, 5, "the scene"));
    }
    double Scene(const char* variable) { return harness.Get("tesvi_stage04_ivent_2", variable).real; }
    // Holds the player left of the line before every frame until `done`.
    bool RunHeld(const std::function<bool()>& done, int64_t budget, const std::string& what,
                 bool confirm = false)
    {
        return harness.RunUntil(
            [&]
            {
                if (done()) return true;
                HoldPlayer(TICKET_SCENE_PLAYER_X, AREA_D.y);
                if (confirm && harness.Frame() % 3 == 0)
                    harness.PressKey(TICKET_SCENE_KEY_CONFIRM, harness.Frame() + 1);
                return false;
            },
            budget, what);
    }
    void HoldFor(int64_t frames)
    {
        for (int64_t i = 0; i < frames; ++i)
        {
            HoldPlayer(TICKET_SCENE_PLAYER_X, AREA_D.y);
            Step();
        }
    }
    bool RunToClock(double clock, int64_t budget)
    {
        return RunHeld([&] { return Scene("move_count") >= clock; }, budget,
                       "clock " + std::to_string(clock));
    }
    // The frames in which `sound` played after frame `from`.
    std::vector<int64_t> SoundFrames(double sound, int64_t from = 0)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame > from && call.args[0].real == sound) frames.push_back(call.frame);
        return frames;
    }
    std::vector<GameHarnessCall> MadeSince(const char* object, int64_t from)
    {
        std::vector<GameHarnessCall> made;
        const double index = harness.ObjectIndex(object);
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.frame > from && call.args[3].real == index) made.push_back(call);
        return made;
    }
    // The scene's own draw in the last frame: the call at its place.
    GameHarnessCall LastDraw()
    {
        GameHarnessCall found;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args[2].real == Scene("x") &&
                call.args[3].real == Scene("y"))
                found = call;
        return found;
    }
};

TEST_F(Stage04TicketScene, FliesOutBlowsUpTheBackdropDropsToTheGroundAndOpensItsMessage)
{
    // Made on depth 0; its first step puts it behind the stage, grey and at 0.8 of its size.
    EXPECT_EQ(Scene("depth"), 0);
    HoldFor(1);
    EXPECT_EQ(Scene("move_count"), 1);
    EXPECT_EQ(Scene("depth"), 661);
    EXPECT_EQ(Scene("back_pan"), 1);
    GameHarnessCall draw = LastDraw();
    ASSERT_EQ(draw.args.size(), 9u);
    EXPECT_NEAR(draw.args[4].real, 0.8, 1e-6);
    EXPECT_EQ(draw.args[7].real, 127 + 127 * 256 + 127 * 65536);

    // Clock step 10: off to the left at 5 pixels a step with its hum.
    ASSERT_TRUE(RunToClock(10, 20));
    EXPECT_EQ(Scene("x_velo"), -5);
    EXPECT_EQ(SoundFrames(41).size(), 1u);
    EXPECT_EQ(Scene("camera_vs"), 0) << "still right of the player";
    HoldFor(10);
    EXPECT_NEAR(Scene("x_velo"), -5, 1e-9) << "a speed beyond its limit is left alone";

    // The burst: sound 3 at clock steps 205, 213, ... 245.
    ASSERT_TRUE(RunToClock(200, 200));
    const int64_t at200 = harness.Frame();
    // The white backdrop, as the room places it (the controller's first steps are long past).
    harness.Create("stage04_back_w_ob", TICKET_SCENE_BACKDROP_X, TICKET_SCENE_BACKDROP_Y);
    ASSERT_TRUE(RunToClock(250, 60));
    const std::vector<int64_t> burst = SoundFrames(3, at200);
    ASSERT_EQ(burst.size(), 6u);
    EXPECT_EQ(burst[0] - at200, 5);
    for (size_t i = 1; i < burst.size(); ++i)
        EXPECT_EQ(burst[i] - burst[i - 1], 8);
    // Step 250: the explosion at the backdrop, big; step 260: the backdrop gone.
    const std::vector<GameHarnessCall> bombs = MadeSince("bomb_maker", at200);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0].args[0].real, TICKET_SCENE_BACKDROP_X);
    EXPECT_EQ(bombs[0].args[1].real, TICKET_SCENE_BACKDROP_Y);
    EXPECT_EQ(harness.Get("bomb_maker", "is_big").real, 1);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_15").real, 1);
    ASSERT_TRUE(RunToClock(260, 20));
    EXPECT_EQ(CountOf("stage04_back_w_ob"), 0);
    EXPECT_EQ(Scene("camera_vs"), 1) << "it has passed left of the player";

    // Back to the right past x 1428 it comes to the front, white and at full size.
    ASSERT_TRUE(RunHeld([&] { return Scene("depth") == 120; }, 200, "the front"));
    EXPECT_LT(Scene("back_pan"), 0.5);
    EXPECT_EQ(Scene("tesvi_shake"), 0) << "the blend shakes only before step 230";
    // Its grey is the whole part of 255 - 128 back_pan: 248 at 0.05.
    ASSERT_TRUE(RunHeld([&] { return Scene("back_pan") < 0.06; }, 40, "the blend at 0.05"));
    EXPECT_NEAR(Scene("back_pan"), 0.05, 1e-9);
    draw = LastDraw();
    ASSERT_EQ(draw.args.size(), 9u);
    EXPECT_EQ(draw.args[7].real, 248 * (1 + 256 + 65536));

    // The drop at step 440 lands on y 3120 on whole pixels.
    ASSERT_TRUE(RunHeld([&] { return Scene("landing") == 1; }, 400, "the landing"));
    const int64_t landing = harness.Frame();
    EXPECT_EQ(Scene("y"), 3120);
    EXPECT_EQ(Scene("x"), std::round(Scene("x")));
    EXPECT_EQ(Scene("sprite_anim"), 829);
    EXPECT_EQ(Scene("move"), 0);
    EXPECT_EQ(SoundFrames(16, landing - 1).size(), 1u);
    EXPECT_EQ(SoundFrames(60, landing - 1).size(), 1u);
    draw = LastDraw();
    ASSERT_EQ(draw.args.size(), 9u);
    EXPECT_EQ(draw.args[7].real, 16777215);
    EXPECT_NEAR(draw.args[4].real, -(1 - 0.2 * Scene("back_pan")), 1e-6);

    // Sixty steps on the ground start the long animation; its end stands her object beside it.
    HoldFor(landing + 60 - harness.Frame());
    EXPECT_EQ(Scene("sprite_anim"), 830);
    ASSERT_TRUE(RunHeld([&] { return harness.FirstInstance("tesvi_ob") != NOONE; }, 600, "her object"));
    EXPECT_EQ(SoundFrames(69, landing).size(), 7u);
    EXPECT_EQ(SoundFrames(14, landing).size(), 1u);
    EXPECT_EQ(harness.Get("tesvi_ob", "x").real, Scene("x") + 41);
    EXPECT_EQ(harness.Get("tesvi_ob", "y").real, Scene("y") + 16);
    EXPECT_EQ(harness.Get("tesvi_ob", "depth").real, 110);
    EXPECT_EQ(harness.Get("tesvi_ob", "image_xscale").real, -1);
    EXPECT_EQ(harness.Get("textbox", "stringserial_H").text, "#s42");
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent03"));
}

TEST_F(Stage04TicketScene, TheTicketLineGivesOneTicketAndTheFlightAwayHandsTheControlsBack)
{
    ASSERT_TRUE(RunHeld([&] { return harness.FirstInstance("textbox") != NOONE; }, 1400, "the message"));
    const int64_t opened = harness.Frame();
    const double propX = harness.Get("tesvi_ob", "x").real, propY = harness.Get("tesvi_ob", "y").real;
    ASSERT_TRUE(
        RunHeld([&] { return harness.FirstInstance("textbox") == NOONE; }, 3000, "reading #s42", true));
    const std::vector<GameHarnessCall> tickets = MadeSince("QVitem_0_89", opened);
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].args[0].real, propX + 32);
    EXPECT_EQ(tickets[0].args[1].real, propY);
    EXPECT_EQ(tickets[0].args[2].real, 0);

    // Thirty steps after the end she boards and the music fades.
    ASSERT_TRUE(RunHeld([&] { return Scene("back_ivent_count") >= 30; }, 60, "the boarding"));
    EXPECT_EQ(harness.FirstInstance("tesvi_ob"), NOONE);
    EXPECT_EQ(Scene("move_count"), 1000);
    EXPECT_EQ(Scene("sprite_anim"), 840);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
    const int64_t boarded = harness.Frame();
    // A block of ground 64 pixels under it, as the stage has there.
    const double sceneX = Scene("x");
    harness.Create("collision_static", sceneX - 16, 3184);

    // The take-off at frame 4 of sprite 826 sounds, lifts it off the ground and shakes.
    ASSERT_TRUE(RunHeld([&] { return Scene("landing") == 0; }, 200, "the take-off"));
    EXPECT_EQ(Scene("sprite_anim"), 826);
    EXPECT_EQ(Scene("tesvi_shake"), 1);
    EXPECT_EQ(SoundFrames(9, boarded).size(), 1u);
    EXPECT_EQ(SoundFrames(67, boarded).size(), 1u);
    EXPECT_EQ(SoundFrames(60, boarded).size(), 1u);

    // Shaking and rising, it blows a pair of puffs every sixth step onto the ground, 6 pixels
    // over the first clear point above it.
    const int64_t liftOff = harness.Frame();
    ASSERT_TRUE(RunToClock(1280, 400));
    const std::vector<GameHarnessCall> puffs = MadeSince("tracing_smoke", liftOff);
    ASSERT_GE(puffs.size(), 4u);
    ASSERT_EQ(puffs.size() % 2, 0u);
    for (size_t i = 0; i < puffs.size(); i += 2)
    {
        EXPECT_EQ(puffs[i].args[0].real, sceneX + 5);
        EXPECT_EQ(puffs[i + 1].args[0].real, sceneX - 5);
        EXPECT_GE(puffs[i].args[1].real, 3184 - 4 - 6); // the first clear probe over the block's top
        EXPECT_LT(puffs[i].args[1].real, 3184 - 6);
        EXPECT_EQ(puffs[i + 1].args[1].real, puffs[i].args[1].real);
        EXPECT_EQ(puffs[i].args[2].real, 330);
        EXPECT_EQ(puffs[i].frame, puffs[i + 1].frame);
        if (i > 0)
        {
            EXPECT_EQ(puffs[i].frame - puffs[i - 2].frame, 6);
        }
    }
    // Its last turn at 1300 lets the view go; past 1320 it goes behind the stage again.
    ASSERT_TRUE(RunToClock(1300, 400));
    EXPECT_EQ(Scene("camera_vs"), 0);
    EXPECT_EQ(Scene("image_xscale"), 1);
    ASSERT_TRUE(RunToClock(1499, 200));
    EXPECT_EQ(Scene("depth"), 661);
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1);
    // The clock's step 1500 ends it.
    ASSERT_TRUE(RunHeld([&] { return CountOf("tesvi_stage04_ivent_2") == 0; }, 1, "the end"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    EXPECT_EQ(harness.Get("scroll", "scroll_mode").real, 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm04"));
    // Once per save: it does not come back.
    HoldFor(3);
    EXPECT_EQ(CountOf("tesvi_stage04_ivent_2"), 0);
}
} // namespace
#endif
