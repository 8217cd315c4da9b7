// Stage 00's workshop introduction, played through the controller: the workshop character's
// arrival scene with its cues, flight, fall, landing and long animation, her object placed
// beside her, the dialogue that opens 20 steps later with the item handed over on its line and
// the music faded on the time-stop line, its end; and the revisit, where she stands in her
// final pose from the first step with the item beside her while it was never picked up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestStage00Workshop.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The player's standing line on the workshop floor.
constexpr double WORKSHOP_PLAYER_Y = 1055;

class WorkshopStory : public TestStage00Workshop
{
  protected:
    // The sample with this scene-clock value (the first such).
    const WorkshopSample& At(double clock)
    {
        for (const WorkshopSample& s : samples)
            if (s.moveCount == clock) return s;
        ADD_FAILURE() << "no sample at clock " << clock;
        static const WorkshopSample none{};
        return none;
    }
    const WorkshopSample* InFrame(int64_t frame)
    {
        for (const WorkshopSample& s : samples)
            if (s.frame == frame) return &s;
        return nullptr;
    }
    double GameRound(double v) { return harness.Call("round", {v}).real; }

    // Runs frame by frame until her object exists, sampling her and the shake each frame
    // asked for (the view's shake is cleared before each frame, its flip held off).
    void RunArrival()
    {
        for (int i = 0; i < 900 && harness.FirstInstance("tesvi_ob") == NOONE; ++i)
        {
            harness.Set("scroll", "vertical_shake", 0);
            harness.Set("scroll", "shake_count", -100);
            Step();
            samples.push_back(Sample());
            shakes.push_back(std::fabs(harness.Get("scroll", "vertical_shake").real));
        }
        ASSERT_NE(harness.FirstInstance("tesvi_ob"), NOONE) << "her object";
    }

    std::vector<WorkshopSample> samples;
    std::vector<double> shakes;
};

TEST_F(WorkshopStory, EnteringTheWorkshopLocksTheInputAndBringsHerIn)
{
    BootWorkshop(4000);
    Step();
    const std::vector<GameHarnessCall> made = Made("tesvi_room");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].args[0].real, 3791);
    EXPECT_EQ(made[0].args[1].real, 1000);
    EXPECT_EQ(made[0].args[2].real, 550);
    EXPECT_EQ(harness.Get("tesvi_room", "move"), GameHarnessValue(1));
    EXPECT_TRUE(InputLocked());
    EXPECT_EQ(Music(), "1");
    Step(30);
    EXPECT_EQ(Made("tesvi_room").size(), 1u) << "she is brought in once";
}

// Where the player stands when the workshop's scene would start.
struct WorkshopQuietCase
{
    const char* name;
    double x, y;
};
class WorkshopQuiet : public WorkshopStory, public ::testing::WithParamInterface<WorkshopQuietCase>
{
};

TEST_P(WorkshopQuiet, NothingStartsRightOfTheStartLineOrOutsideTheWorkshop)
{
    const WorkshopQuietCase& c = GetParam();
    BootWorkshop(c.x);
    PutPlayer(c.x, c.y);
    harness.Set("player", "stop", 1); // she stays where she stands
    Step(5);
    EXPECT_TRUE(Made("tesvi_room").empty());
    EXPECT_FALSE(InputLocked());
    EXPECT_NE(Music(), "1");
}

INSTANTIATE_TEST_SUITE_P(Places, WorkshopQuiet,
                         ::testing::Values(WorkshopQuietCase{"OnTheStartLine", 4240, WORKSHOP_PLAYER_Y},
                                           WorkshopQuietCase{"RightOfIt", 4300, WORKSHOP_PLAYER_Y},
                                           WorkshopQuietCase{"InTheFirstArea", 960, 1695}),
                         [](const ::testing::TestParamInfo<WorkshopQuietCase>& info)
                         { return info.param.name; });

TEST_F(WorkshopStory, TheArrivalRunsOnHerClockFromLiftOffToHerFinalPose)
{
    BootWorkshop(4000);
    Step();
    RunArrival();
    ASSERT_GT(samples.size(), 600u);

    // Waiting in her object's own sprite, the hum at 15.
    EXPECT_EQ(At(59).x, 3791);
    EXPECT_EQ(At(59).y, 1000);
    EXPECT_EQ(At(59).sprite, harness.Call("object_get_sprite", {harness.ObjectIndex("tesvi_room")}).real);
    EXPECT_EQ(SoundsIn(At(15).frame, At(15).frame), std::vector<int>{41});
    // Lift-off: facing left, flying right at 3 (+ 0.05), climbing, the lift on.
    EXPECT_EQ(At(60).xscale, -1);
    EXPECT_EQ(At(60).sprite, 827);
    EXPECT_NEAR(At(60).x - At(59).x, 3.05, 1e-3);
    EXPECT_NEAR(At(60).y - At(59).y, -0.02 - 0.2, 1e-3);
    // The turns: 828 each time, played once back into 827; the second turn's sound is quiet.
    EXPECT_EQ(At(110).xscale, 1);
    EXPECT_EQ(At(110).sprite, 828);
    const std::vector<GameHarnessCall> sounds = harness.Calls("audio_play_sound");
    for (const GameHarnessCall& call : sounds)
        if (call.frame == At(110).frame)
        {
            EXPECT_EQ(call.args[0].real, 47);
            EXPECT_EQ(call.args[1].real, 0) << "priority";
        }
    EXPECT_EQ(At(200).sprite, 827);
    EXPECT_EQ(At(240).xscale, -1);
    EXPECT_EQ(At(240).sprite, 828);
    // Drifting left from 110 (braking first), then from 240 braking again and turning right
    // and down, hovering from 310.
    EXPECT_GT(At(111).x, At(110).x);
    EXPECT_LT(At(239).x, At(238).x);
    EXPECT_LT(At(241).x, At(240).x);
    EXPECT_GT(At(309).x, At(308).x);
    EXPECT_GT(At(309).y, At(308).y);
    EXPECT_NEAR(At(399).x, At(398).x, 1e-3) << "the velocities have decayed";

    // One shake of strength 1 every fifth step from lift-off until the fall.
    for (const WorkshopSample& s : samples)
    {
        const double shake = shakes[&s - samples.data()];
        if (s.moveCount >= 60 && s.moveCount < 400)
        {
            ASSERT_EQ(shake, static_cast<int64_t>(s.moveCount - 59) % 5 == 0 ? 1 : 0) << s.moveCount;
        }
        if (s.moveCount >= 400 && s.y < 1008)
        {
            ASSERT_EQ(shake, 0) << s.moveCount;
        }
    }

    // The fall: 10 pixels a step less the lift, to exactly 1008 on the floor.
    const WorkshopSample* landing = nullptr;
    for (const WorkshopSample& s : samples)
        if (s.moveCount > 400 && s.y == 1008)
        {
            landing = &s;
            break;
        }
    ASSERT_NE(landing, nullptr);
    for (double c = 401; c < landing->moveCount; ++c)
        EXPECT_NEAR(At(c).y - At(c - 1).y, 9.8, 1e-3) << c;
    EXPECT_EQ(landing->x, std::round(landing->x));
    EXPECT_EQ(shakes[landing - samples.data()], 5);
    EXPECT_EQ(SoundsIn(landing->frame, landing->frame), (std::vector<int>{16, 60}));
    EXPECT_EQ(landing->sprite, 829);
    EXPECT_EQ(At(489).sprite, 825) << "the landing pose plays once into 825";
    EXPECT_EQ(At(489).y, 1008);
    EXPECT_EQ(At(489).x, landing->x);

    // The long animation from 490 with its frame sounds, each once and on its frame.
    EXPECT_EQ(At(490).sprite, 830);
    int64_t workEnd = 0, closeEnd = 0;
    for (const WorkshopSample& s : samples)
    {
        if (s.sprite == 830) workEnd = s.frame;
        if (s.sprite == 831) closeEnd = s.frame;
    }
    ASSERT_GT(workEnd, 0);
    ASSERT_GT(closeEnd, workEnd);
    EXPECT_EQ(SoundsIn(At(490).frame, workEnd),
              (std::vector<int>{59, 66, 67, 68, 69, 69, 69, 69, 69, 69, 69, 70}));
    EXPECT_EQ(SoundsIn(workEnd + 1, harness.Frame()), std::vector<int>{14});
    const std::vector<std::pair<int, double>> soundFrames = {{59, 4}, {66, 7}, {67, 9}, {68, 14}, {70, 40}};
    for (const auto& [sound, frame] : soundFrames)
    {
        const std::vector<int64_t> frames = SoundFrames(sound);
        ASSERT_EQ(frames.size(), 1u) << sound;
        // The frame shown in that step (the engine advances it before the step).
        const WorkshopSample* shown = InFrame(frames[0]);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(GameRound(shown->imageIndex), frame) << "sound " << sound;
        const WorkshopSample* before = InFrame(frames[0] - 1);
        ASSERT_NE(before, nullptr);
        EXPECT_NE(GameRound(before->imageIndex), frame) << "sound " << sound << " on reaching its frame";
    }

    // Her object, on the step her final pose is wanted: beside her, in front, mirrored.
    const std::vector<GameHarnessCall> prop = Made("tesvi_ob");
    ASSERT_EQ(prop.size(), 1u);
    EXPECT_EQ(prop[0].args[0].real, landing->x + 41);
    EXPECT_EQ(prop[0].args[1].real, 1008 + 16);
    EXPECT_EQ(prop[0].args[2].real, 540);
    EXPECT_EQ(harness.Get("tesvi_ob", "image_xscale"), GameHarnessValue(-1));
    EXPECT_EQ(harness.Get("tesvi_room", "sprite_anim"), GameHarnessValue(832));
    EXPECT_EQ(prop[0].frame, harness.Frame());
    Step(2);
    EXPECT_EQ(harness.Get("tesvi_room", "sprite_index"), GameHarnessValue(832));
    Step(40);
    EXPECT_EQ(Made("tesvi_ob").size(), 1u) << "one object only";
}

TEST_F(WorkshopStory, WhileSheFliesSheBlowsSmokeOntoTheFloorBelowHer)
{
    BootWorkshop(4000);
    Step();
    RunArrival();
    const std::vector<GameHarnessCall> puffs = Made("tracing_smoke");
    ASSERT_GE(puffs.size(), 2u);
    ASSERT_EQ(puffs.size() % 2, 0u);
    int64_t last = 0;
    for (size_t i = 0; i < puffs.size(); i += 2)
    {
        const GameHarnessCall& right = puffs[i];
        const GameHarnessCall& left = puffs[i + 1];
        SCOPED_TRACE(right.frame);
        ASSERT_EQ(left.frame, right.frame);
        const WorkshopSample* her = InFrame(right.frame);
        ASSERT_NE(her, nullptr);
        // Made in her step, before the step's end; she has moved by then as the sample shows.
        EXPECT_NEAR(right.args[0].real, her->x + 5, 1e-3);
        EXPECT_NEAR(left.args[0].real, her->x - 5, 1e-3);
        EXPECT_EQ(left.args[1].real, right.args[1].real);
        // 6 pixels above the floor's surface (the floor at 1056, found climbing 4 at a time).
        EXPECT_GE(right.args[1].real, 1056 - 4 - 6);
        EXPECT_LT(right.args[1].real, 1056 - 6);
        EXPECT_EQ(right.args[2].real, 330);
        // Ground lies within 48 to 144 pixels below her; the counter allows one pair in six steps.
        EXPECT_GE(1056 - her->y, 48 - 16);
        EXPECT_LE(1056 - her->y, 144 + 16);
        EXPECT_GE(her->moveCount, 60);
        EXPECT_LT(her->moveCount, 400);
        if (last)
        {
            EXPECT_GE(right.frame - last, 6);
        }
        last = right.frame;
    }
}

TEST_F(WorkshopStory, TheDialogueOpensAt20AndHandsOverTheItemThenEndsTheScene)
{
    BootWorkshop(4000);
    Step();
    ASSERT_TRUE(
        harness.RunUntil([&] { return harness.FirstInstance("tesvi_ob") != NOONE; }, 900, "her object"));
    // Her object counts 20 steps before the dialogue opens.
    // The controller steps before her object: it opens the box on seeing 20, and her object
    // counts on to 21 later in that step.
    double countBefore = -1;
    for (int i = 0; i < 60 && BoxMessage() != "#s05"; ++i)
    {
        countBefore = harness.Get("tesvi_ob", "count").real;
        Step();
    }
    ASSERT_EQ(BoxMessage(), "#s05");
    EXPECT_EQ(countBefore, 20);
    EXPECT_EQ(harness.Get("tesvi_ob", "count"), GameHarnessValue(21));
    EXPECT_EQ(Music(), "ivent03");
    EXPECT_NE(Entry(203), GameHarnessValue("1")) << "not seen until its end";

    bool fadedOnTimeStopLine = false;
    bool timeStopLineSeen = false;
    for (int i = 0; i < 1200 && harness.FirstInstance("textbox") != NOONE; ++i)
    {
        if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
        Step();
        if (harness.FirstInstance("textbox") == NOONE) break;
        if (harness.Get("textbox", "readtext").text.rfind("[Stop Time Button", 0) == 0)
        {
            timeStopLineSeen = true;
            fadedOnTimeStopLine = Music() == "1";
        }
    }
    ASSERT_EQ(harness.FirstInstance("textbox"), NOONE) << "#s05 read to its close";
    EXPECT_TRUE(timeStopLineSeen);
    EXPECT_TRUE(fadedOnTimeStopLine);

    const std::vector<GameHarnessCall> item = Made("QVitem_0_70");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0].args[0].real, harness.Get("tesvi_ob", "x").real + 32);
    EXPECT_EQ(item[0].args[1].real, harness.Get("tesvi_ob", "y").real);
    EXPECT_EQ(item[0].args[2].real, 0);

    Step();
    EXPECT_EQ(Entry(203), GameHarnessValue("1"));
    EXPECT_FALSE(InputLocked());
    EXPECT_EQ(Music(), "bgm00");
    Step(30);
    EXPECT_EQ(Made("tesvi_room").size(), 1u);
    EXPECT_EQ(Made("QVitem_0_70").size(), 1u);
}

// A revisit, with the item taken or not.
struct WorkshopRevisitCase
{
    const char* name;
    double exitemB;
    bool item;
};
class WorkshopRevisit : public WorkshopStory, public ::testing::WithParamInterface<WorkshopRevisitCase>
{
};

TEST_P(WorkshopRevisit, SheStandsInHerFinalPoseWithTheItemWhileItWasNeverTaken)
{
    const WorkshopRevisitCase& c = GetParam();
    BootWorkshop(4000, {203}, c.exitemB);
    Step();
    const std::vector<GameHarnessCall> made = Made("tesvi_room");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].args[0].real, 4056);
    EXPECT_EQ(made[0].args[1].real, 1008);
    EXPECT_EQ(made[0].args[2].real, 550);
    EXPECT_EQ(harness.Get("tesvi_room", "ivent_skip"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("tesvi_room", "image_xscale"), GameHarnessValue(-1));
    EXPECT_FALSE(InputLocked());
    const std::vector<GameHarnessCall> item = Made("QVitem_0_70");
    if (c.item)
    {
        ASSERT_EQ(item.size(), 1u);
        EXPECT_EQ(item[0].args[0].real, 4129);
        EXPECT_EQ(item[0].args[1].real, 1024);
        EXPECT_EQ(item[0].args[2].real, 0);
    }
    else
        EXPECT_TRUE(item.empty());
    // Her object on her first step (once the view has come to her), her final pose on her
    // second.
    ASSERT_TRUE(
        harness.RunUntil([&] { return harness.FirstInstance("tesvi_ob") != NOONE; }, 30, "her object"));
    EXPECT_EQ(harness.Get("tesvi_room", "sprite_anim"), GameHarnessValue(832));
    EXPECT_NE(harness.Get("tesvi_room", "sprite_index"), GameHarnessValue(832));
    const std::vector<GameHarnessCall> prop = Made("tesvi_ob");
    ASSERT_EQ(prop.size(), 1u);
    EXPECT_EQ(prop[0].args[0].real, 4097);
    EXPECT_EQ(prop[0].args[1].real, 1024);
    EXPECT_EQ(prop[0].args[2].real, 540);
    EXPECT_EQ(harness.Get("tesvi_ob", "image_xscale"), GameHarnessValue(-1));
    Step();
    EXPECT_EQ(harness.Get("tesvi_room", "sprite_index"), GameHarnessValue(832));
    Step(60);
    EXPECT_EQ(harness.Get("tesvi_room", "move_count"), GameHarnessValue(0)) << "her clock never runs";
    EXPECT_EQ(BoxMessage(), "") << "no dialogue";
    EXPECT_EQ(Made("tesvi_ob").size(), 1u);
    EXPECT_EQ(Made("tesvi_room").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Item, WorkshopRevisit,
                         ::testing::Values(WorkshopRevisitCase{"NeverTaken", 0, true},
                                           WorkshopRevisitCase{"Taken", 1, false}),
                         [](const ::testing::TestParamInfo<WorkshopRevisitCase>& info)
                         { return info.param.name; });
} // namespace
#endif
