// Stage 00's flight scene, played through the game's path: the player walks right past x 1920,
// the controller takes the input and pans the camera to the workshop character, sends her off,
// shows "#s01" once she has flown out at the top (read to its end with the confirm key), pans
// back and gives the input back with the scene's entry set; with the entry set she is only
// removed on the controller's first step; a message never read holds the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestStage00Story.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int FLIGHT_SEEN = 201;
constexpr double FLIGHT_START_X = 1920;

// What one frame ended with.
struct FlightFrame
{
    int64_t frame;
    double playerX;
    bool locked;
    double scrollMode;
    double camera;
    double viewTop;
    bool she;
    double move, moveCount, x, y, xVelo, spriteAnim, xscale, moveLeft, moveRight, moveUp;
    double shake, shakeCount, waterSin;
    std::string box;
    bool seen;
};

class FlightStoryScene : public TestStage00Story
{
  protected:
    // Boots with the opening seen and the player at (x, 1695), before the room's first step.
    void BootAt(double x, bool flightSeen = false)
    {
        onStage = [this, x, flightSeen]
        {
            SetEntry(202, "1");
            if (flightSeen) SetEntry(FLIGHT_SEEN, "1");
            PutPlayer(x, 1695);
        };
        BootStory({"audio_play_sound"});
    }

    FlightFrame Sample()
    {
        FlightFrame f{};
        f.frame = harness.Frame();
        f.playerX = PlayerX();
        f.locked = InputLocked();
        f.scrollMode = harness.Get("scroll", "scroll_mode").real;
        f.camera = harness.Get("scroll", "v_scrollx").real;
        f.viewTop = harness.Get("gauge", "yy").real;
        f.she = harness.FirstInstance("tesvi") != NOONE;
        if (f.she)
        {
            auto her = [&](const char* v) { return harness.Get("tesvi", v).real; };
            f.move = her("move");
            f.moveCount = her("move_count");
            f.x = her("x");
            f.y = her("y");
            f.xVelo = her("x_velo");
            f.spriteAnim = her("sprite_anim");
            f.xscale = her("image_xscale");
            f.moveLeft = her("move_left");
            f.moveRight = her("move_right");
            f.moveUp = her("move_up");
            f.shakeCount = her("shake_count");
            f.waterSin = her("water_sin");
        }
        f.shake = harness.Get("scroll", "vertical_shake").real;
        f.box = BoxMessage();
        f.seen = Entry(FLIGHT_SEEN) == GameHarnessValue("1");
        return f;
    }

    // The whole scene from a walk right at x 1880: every frame's end until the input is back
    // and a few frames more; "#s01" is read to its end with the confirm key.
    // With `read` false the box is left alone once it shows "#s01", for `unread` frames more.
    std::vector<FlightFrame> PlayScene(bool read = true, int unread = 0)
    {
        BootAt(1880);
        std::vector<FlightFrame> frames;
        if (HasFatalFailure()) return frames;
        HoldRight(40);
        for (int i = 0; i < 900; ++i)
        {
            Step();
            frames.push_back(Sample());
            if (frames.back().box == "#s01" && !read)
            {
                for (int j = 0; j < unread; ++j)
                {
                    Step();
                    frames.push_back(Sample());
                }
                break;
            }
            if (frames.back().box == "#s01")
            {
                // Read to its end: the frames of the open box are sampled too.
                const bool closed = harness.RunUntil(
                    [&]
                    {
                        frames.push_back(Sample());
                        if (harness.FirstInstance("textbox") == NOONE) return true;
                        if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
                        return false;
                    },
                    1200, "reading #s01 to its close");
                if (!closed) break;
            }
            if (frames.back().seen && frames.size() > 2 && frames[frames.size() - 2].seen) break;
        }
        return frames;
    }

    // The frames' index of the first frame that `pick` holds for (-1 none).
    template <class Pick> static int First(const std::vector<FlightFrame>& frames, Pick pick)
    {
        for (size_t i = 0; i < frames.size(); ++i)
            if (pick(frames[i])) return static_cast<int>(i);
        return -1;
    }
    // The frames in which a sound was asked for, with its priority.
    std::vector<std::pair<int64_t, double>> SoundFrames(double sound)
    {
        std::vector<std::pair<int64_t, double>> at;
        for (const GameHarnessCall& call : CallsOf("audio_play_sound"))
            if (call.args.size() >= 2 && call.args[0].real == sound)
                at.push_back({call.frame, call.args[1].real});
        return at;
    }
    std::vector<GameHarnessCall> CallsOf(const char* builtin) { return harness.Calls(builtin); }
};

TEST_F(FlightStoryScene, PastX1920TheCameraPansToHerSendsHerOffAndPansBackOnceTheMessageEnds)
{
    const std::vector<FlightFrame> frames = PlayScene();
    ASSERT_FALSE(frames.empty());

    // The take-over: the first frame that ends with the player past 1920.
    const int past = First(frames, [](const FlightFrame& f) { return f.playerX > FLIGHT_START_X; });
    ASSERT_GT(past, 0);
    EXPECT_FALSE(frames[past - 1].locked);
    EXPECT_EQ(frames[past - 1].scrollMode, 0);
    EXPECT_TRUE(frames[past].locked);
    EXPECT_EQ(frames[past].scrollMode, 1);
    EXPECT_EQ(Task("ivent_bool01a"), GameHarnessValue(1));

    // The pan right: 5 a step until 2080 or more, and she is sent off on that step.
    const int sent = First(frames, [](const FlightFrame& f) { return f.she && f.move == 1; });
    ASSERT_GT(sent, past);
    for (int i = past + 1; i <= sent; ++i)
        EXPECT_NEAR(frames[i].camera - frames[i - 1].camera, 5, 1e-9) << "frame " << frames[i].frame;
    EXPECT_LT(frames[sent - 1].camera, 2080);
    EXPECT_GE(frames[sent].camera, 2080);
    EXPECT_EQ(frames[sent].moveCount, 1) << "she counts in the step she is sent off";
    for (int i = sent + 1; i < sent + 100; ++i)
        EXPECT_EQ(frames[i].camera, frames[sent].camera) << "the camera holds while she flies";

    // Out at the top: the message opens and she is gone in the same step, the input still taken.
    // The controller reads her y before she moves in a step, against the view's top edge that
    // the screen shake moves by a pixel or so.
    const int gone = First(frames, [](const FlightFrame& f) { return f.box == "#s01"; });
    ASSERT_GT(gone, sent + 1);
    EXPECT_FALSE(frames[gone].she);
    EXPECT_TRUE(frames[gone - 1].she);
    EXPECT_LT(frames[gone - 1].y, frames[gone - 1].viewTop - 48 + 2);
    EXPECT_GE(frames[gone - 2].y, frames[gone - 2].viewTop - 48 - 2);
    EXPECT_TRUE(frames[gone].locked);

    // The camera stays until the message has ended, then goes back 5 a step to 1920 or less.
    const int panBack = First(frames, [&](const FlightFrame& f)
                              { return f.frame > frames[gone].frame && f.camera < frames[sent].camera; });
    ASSERT_GT(panBack, gone);
    for (int i = gone; i < panBack; ++i)
        EXPECT_EQ(frames[i].camera, frames[sent].camera);
    EXPECT_NE(frames[panBack - 1].box, "") << "the box has ended, not yet closed";
    const int back = First(frames, [](const FlightFrame& f) { return f.seen; });
    ASSERT_GT(back, panBack);
    for (int i = panBack; i <= back; ++i)
    {
        if (frames[i].frame == frames[i - 1].frame) continue; // sampled twice
        EXPECT_NEAR(frames[i].camera - frames[i - 1].camera, -5, 1e-9) << "frame " << frames[i].frame;
    }
    EXPECT_GT(frames[back - 1].camera, 1920);
    EXPECT_LE(frames[back].camera, 1920);
    for (int i = past; i < back; ++i)
    {
        EXPECT_TRUE(frames[i].locked) << "frame " << frames[i].frame;
        EXPECT_FALSE(frames[i].seen);
    }
    EXPECT_FALSE(frames[back].locked);
    EXPECT_EQ(frames[back].scrollMode, 0);

    // The input is the player's again: she walks left.
    const double x = PlayerX();
    HoldLeft(30);
    Step(30);
    EXPECT_LT(PlayerX(), x - 20);
    EXPECT_FALSE(InputLocked());
}

TEST_F(FlightStoryScene, HerFlightRunsOnTheSceneClockAndStirsThePoolBelowHer)
{
    const std::vector<FlightFrame> frames = PlayScene();
    const int sent = First(frames, [](const FlightFrame& f) { return f.she && f.move == 1; });
    ASSERT_GE(sent, 0);
    // The frame in which her clock showed n.
    auto at = [&](double n) -> const FlightFrame&
    {
        const int i = First(frames, [n](const FlightFrame& f) { return f.she && f.moveCount == n; });
        EXPECT_GE(i, 0) << "move_count " << n;
        return frames[i < 0 ? 0 : i];
    };
    using Sounds = std::vector<std::pair<int64_t, double>>;
    // Take-off at 20: pose 826, sounds 41 (priority 10) and 47 (0); it plays once into 827.
    EXPECT_EQ(at(19).spriteAnim, 825);
    EXPECT_EQ(at(20).spriteAnim, 826);
    EXPECT_EQ(at(40).spriteAnim, 827);
    EXPECT_EQ(SoundFrames(47), (Sounds{{at(20).frame, 0}}));
    // The rumble at 37 and the shake from then on, one every fifth step.
    EXPECT_EQ(SoundFrames(9), (Sounds{{at(37).frame, 0}}));
    // Her shake counter restarts at each shake; the pause map's shake is still until the first.
    for (double n = 30; n <= 130; ++n)
    {
        const FlightFrame& f = at(n);
        const bool shakes = n >= 41 && static_cast<int>(n - 41) % 5 == 0;
        EXPECT_EQ(f.shakeCount, shakes ? 0 : (n < 37 ? 0 : static_cast<int>(n - 36) % 5)) << n;
        EXPECT_TRUE(n >= 41 || f.shake == 0) << "move_count " << n;
        EXPECT_TRUE(!shakes || f.shake != 0) << "move_count " << n;
    }
    // The drift left from 140: 0.05 more a step; she is still right of 2128 until then.
    EXPECT_EQ(SoundFrames(54), (Sounds{{at(140).frame, 10}}));
    EXPECT_EQ(at(139).xVelo, 0);
    EXPECT_EQ(at(139).x, 2176);
    const int left = First(frames, [](const FlightFrame& f) { return f.she && f.x < 2128; });
    ASSERT_GT(left, 0);
    for (int i = First(frames, [](const FlightFrame& f) { return f.she && f.moveCount == 140; }); i <= left;
         ++i)
    {
        EXPECT_NEAR(frames[i].xVelo, -0.05 * (frames[i].moveCount - 139), 1e-9);
        EXPECT_EQ(frames[i].moveLeft, 1);
        EXPECT_EQ(frames[i].moveRight, 0);
    }
    // Left of 2128 the drives turn to right and up for good.
    for (int i = left + 1; i < left + 60; ++i)
    {
        EXPECT_EQ(frames[i].moveLeft, 0);
        EXPECT_EQ(frames[i].moveRight, 1);
        EXPECT_EQ(frames[i].moveUp, 1);
    }
    EXPECT_NEAR(frames[left + 1].xVelo, frames[left].xVelo + 0.05, 1e-9);
    // The turn at 200: facing the other way, pose 828 once, sound 41 again.
    EXPECT_EQ(at(199).xscale, 1);
    EXPECT_EQ(at(200).xscale, -1);
    EXPECT_EQ(at(200).spriteAnim, 828);
    EXPECT_EQ(at(215).spriteAnim, 827);
    EXPECT_EQ(SoundFrames(41), (Sounds{{at(20).frame, 10}, {at(200).frame, 10}}));

    // The pool below her: a spray every fourth step while she is over it, from the room's first
    // step on (before she is sent off too), at her x within 16 and up to 16 below its line.
    std::vector<int64_t> sprays;
    for (const GameHarnessCall& call : Made("mizusibuki_maker"))
    {
        sprays.push_back(call.frame);
        EXPECT_EQ(call.args[2].real, 0);
        EXPECT_GE(call.args[1].real, 1712);
        EXPECT_LE(call.args[1].real, 1728);
    }
    ASSERT_GT(sprays.size(), 20u);
    // The first on her fourth step over the pool, which the area's set-up makes in the room's
    // first steps.
    EXPECT_LE(sprays.front(), frames.front().frame + 8);
    for (size_t i = 1; i < sprays.size(); ++i)
        EXPECT_EQ(sprays[i] - sprays[i - 1], 4);
    EXPECT_LT(sprays.front(), frames[sent].frame);
    // And no ground smoke while the pool lies below her.
    for (const GameHarnessCall& call : Made("tracing_smoke"))
    {
        if (call.args[2].real == 330)
        {
            EXPECT_GT(call.frame, sprays.back()) << "smoke over the pool";
        }
    }
}

TEST_F(FlightStoryScene, WithTheSceneSeenSheIsRemovedOnTheFirstStepAndNothingIsTaken)
{
    BootAt(1880, true);
    ASSERT_NE(harness.FirstInstance("tesvi"), NOONE) << "the room places her";
    Step();
    EXPECT_EQ(Task("room_count"), GameHarnessValue(1));
    EXPECT_EQ(harness.FirstInstance("tesvi"), NOONE);
    // Walking past 1920 takes nothing over.
    HoldRight(120);
    Step(120);
    EXPECT_GT(PlayerX(), 1950);
    EXPECT_FALSE(InputLocked());
    EXPECT_EQ(harness.Get("scroll", "scroll_mode").real, 0);
    EXPECT_EQ(Task("ivent_bool01a"), GameHarnessValue(0));
    EXPECT_EQ(Entry(FLIGHT_SEEN), GameHarnessValue("1"));
}

TEST_F(FlightStoryScene, ACameraAlreadyPastTheTargetSendsHerOffOnTheFirstStep)
{
    BootAt(2300);
    Step();
    EXPECT_TRUE(InputLocked());
    EXPECT_EQ(harness.Get("scroll", "scroll_mode").real, 1);
    EXPECT_GE(harness.Get("scroll", "v_scrollx").real, 2080);
    EXPECT_EQ(harness.Get("tesvi", "move").real, 1);
    EXPECT_EQ(Task("ivent_bool01b"), GameHarnessValue(1));
}
TEST_F(FlightStoryScene, AMessageNeverReadHoldsTheSceneWithoutATimeOut)
{
    const std::vector<FlightFrame> frames = PlayScene(false, 900);
    const int gone = First(frames, [](const FlightFrame& f) { return f.box == "#s01"; });
    ASSERT_GE(gone, 0);
    ASSERT_EQ(frames.size() - gone, 901u);
    for (size_t i = gone; i < frames.size(); ++i)
    {
        EXPECT_EQ(frames[i].box, "#s01");
        EXPECT_TRUE(frames[i].locked);
        EXPECT_EQ(frames[i].scrollMode, 1);
        EXPECT_EQ(frames[i].camera, frames[gone].camera);
        EXPECT_FALSE(frames[i].seen);
    }
}
} // namespace
#endif
