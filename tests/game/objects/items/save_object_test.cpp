// The save point on the test stage, the player walking into it with the arrow keys: its depth,
// the save on the fifth contact step after the player has been away, the sound, the caption
// 43 steps on and the sequence's end 163 steps after the save; contact steps that add up, a
// count that passes five without the player leaving, the room controller's request (also
// during a sequence, and with no player in the room), the stage 00 character's reaction, and
// a point that stands far off the view, while paused or in a time stop (drawn tinted then).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/objects/items/SavePointStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SAVE_POINT_SPRITE = 912;

class SavePointWalk : public SavePointStage
{
  protected:
    // Runs until the save sound has played `plays` times in all; the point's contact count
    // before each frame and after the last is kept. The saving frame.
    int64_t RunToSave(size_t plays, int64_t budget, std::vector<double>* counts = nullptr)
    {
        const bool found = harness.RunUntil(
            [&]
            {
                if (counts) counts->push_back(Point("save_count"));
                return SoundFrames(SAVE_SOUND).size() >= plays;
            },
            budget, "save number " + std::to_string(plays));
        if (!found) return -1;
        return SoundFrames(SAVE_SOUND).back();
    }
    bool SlotWritten()
    {
        return std::filesystem::exists(harness.SaveArea() + "game0.sav") &&
               !std::filesystem::exists(harness.SaveArea() + "game0.sav.tmp");
    }
};

TEST_F(SavePointWalk, TheFifthContactStepAfterLeavingSavesAndTheSequenceFollows)
{
    BootSavePoint();
    EXPECT_EQ(Point("depth"), PlayerReal("depth") + 50);
    EXPECT_FALSE(std::filesystem::exists(harness.SaveArea() + "game0.sav"));

    WalkLeft(80);
    std::vector<double> counts;
    const int64_t saved = RunToSave(1, 100, &counts);
    ASSERT_GE(saved, 0);
    ASSERT_GE(counts.size(), 7u);
    // The counts after the last six frames: 0, then 1 to 5 in the saving frame.
    EXPECT_EQ(std::vector<double>(counts.end() - 6, counts.end()), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Point("leave"), 0);
    EXPECT_EQ(Point("save_complete"), 1);
    const std::vector<GameHarnessCall> plays = CallsWith("audio_play_sound", SAVE_SOUND);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].args, (std::vector<GameHarnessValue>{SAVE_SOUND, 10, 0}));
    EXPECT_TRUE(SlotWritten());

    // The caption 43 steps on, 80 pixels above the point at depth 0, and only then.
    Step(42);
    EXPECT_TRUE(Made("save_complete_v").empty());
    Step();
    const std::vector<GameHarnessCall> made = Made("save_complete_v");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].frame, saved + 43);
    EXPECT_EQ(made[0].args[0], GameHarnessValue(POINT_X));
    EXPECT_EQ(made[0].args[1], GameHarnessValue(POINT_Y - 80));
    EXPECT_EQ(made[0].args[2], GameHarnessValue(0));

    // The player walks off up the ramp during the sequence: the point is ready at its end.
    WalkRight(70);
    harness.RunUntil([&] { return harness.Frame() == saved + 161; }, 200, "the sequence's last step but one");
    EXPECT_EQ(Point("save_complete"), 1);
    EXPECT_EQ(Point("save_complete_count"), 119);
    EXPECT_EQ(Point("leave"), 1);
    // Its last step ends it; in the next the point is ready again.
    Step();
    EXPECT_EQ(Point("save_complete"), 0);
    EXPECT_EQ(Point("save_complete_count"), 0);
    EXPECT_GT(Point("save_flame"), 0);
    Step();
    EXPECT_EQ(Point("save_flame"), 0);
    EXPECT_EQ(SoundFrames(SAVE_SOUND).size(), 1u);
    EXPECT_EQ(Made("save_complete_v").size(), 1u);

    // Back again: the fifth contact step saves once more.
    WalkLeft(80);
    counts.clear();
    const int64_t again = RunToSave(2, 100, &counts);
    ASSERT_GE(again, 0);
    EXPECT_EQ(std::vector<double>(counts.end() - 6, counts.end()), (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

// Where the player stands in each step, by the point: on its contact rectangle, off the
// rectangle but inside the surroundings circle, or outside the circle; or 130 above the point,
// in the air: within the circle, whose centre is 48 above the point.
enum class SavePointSpot
{
    Contact,
    Near,
    Away,
    Above,
};
struct SavePointContactCase
{
    const char* name;
    bool startOnPoint; // the player stands on the point when the room starts (as after a load)
    std::vector<SavePointSpot> spots;
    int savingStep; // 1-based index of the step that saves, 0 none
    double countAtEnd;
};

void PrintTo(const SavePointContactCase& c, std::ostream* out)
{
    *out << c.name;
}

class SavePointContacts : public SavePointStage, public ::testing::WithParamInterface<SavePointContactCase>
{
  protected:
    void PutPlayer(SavePointSpot spot)
    {
        // On the floor: on the rectangle; left of it inside the circle; left of the ledge outside it.
        const double x = spot == SavePointSpot::Contact || spot == SavePointSpot::Above ? POINT_X
                         : spot == SavePointSpot::Near                                  ? 925
                                                                                        : 780;
        harness.Set("player", "x", x);
        harness.Set("player", "y", spot == SavePointSpot::Above ? POINT_Y - 130 : POINT_Y);
    }
};

TEST_P(SavePointContacts, SavesOnlyOnTheFifthContactStepSinceThePlayerWasAway)
{
    const SavePointContactCase& c = GetParam();
    if (c.startOnPoint) onSavePointStage = [this] { PutPlayer(SavePointSpot::Contact); };
    BootSavePoint();
    int saving = 0;
    for (size_t i = 0; i < c.spots.size(); ++i)
    {
        PutPlayer(c.spots[i]);
        Step();
        if (saving == 0 && !SoundFrames(SAVE_SOUND).empty()) saving = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(saving, c.savingStep);
    EXPECT_EQ(SoundFrames(SAVE_SOUND).size(), c.savingStep ? 1u : 0u);
    EXPECT_EQ(Point("save_count"), c.countAtEnd);
}

using Spot = SavePointSpot;
INSTANTIATE_TEST_SUITE_P(
    Cases, SavePointContacts,
    ::testing::Values(
        SavePointContactCase{
            "OneTouchOfFive",
            false,
            {Spot::Away, Spot::Contact, Spot::Contact, Spot::Contact, Spot::Contact, Spot::Contact},
            6,
            5},
        SavePointContactCase{"TouchesAddUpInsideTheCircle",
                             false,
                             {Spot::Away, Spot::Contact, Spot::Contact, Spot::Near, Spot::Near, Spot::Near,
                              Spot::Contact, Spot::Contact, Spot::Contact, Spot::Near},
                             9,
                             5},
        SavePointContactCase{"LeavingTheCircleStartsTheCountAgain",
                             false,
                             {Spot::Away, Spot::Contact, Spot::Contact, Spot::Contact, Spot::Away,
                              Spot::Contact, Spot::Contact, Spot::Contact, Spot::Contact},
                             0,
                             4},
        SavePointContactCase{"StandingOnItFromTheStartCountsPastFiveAndNeverSaves", true,
                             std::vector<Spot>(12, Spot::Contact), 0, 12},
        SavePointContactCase{"AJumpAboveThePointIsNoLeaving",
                             true,
                             {Spot::Contact, Spot::Contact, Spot::Above, Spot::Contact, Spot::Contact,
                              Spot::Contact, Spot::Contact, Spot::Contact},
                             0,
                             7},
        SavePointContactCase{"StandingOnItFromTheStartSavesOnceThePlayerHasBeenAway",
                             true,
                             {Spot::Contact, Spot::Contact, Spot::Contact, Spot::Contact, Spot::Contact,
                              Spot::Contact, Spot::Contact, Spot::Away, Spot::Contact, Spot::Contact,
                              Spot::Contact, Spot::Contact, Spot::Contact},
                             13,
                             5}),
    [](const ::testing::TestParamInfo<SavePointContactCase>& info) { return std::string(info.param.name); });

TEST_F(SavePointWalk, ARequestSavesInItsTenthStepAndOneMadeDuringASequenceRightAfterIt)
{
    BootSavePoint();
    SetOf(point, "auto_save", 1);
    Step(9);
    EXPECT_TRUE(SoundFrames(SAVE_SOUND).empty());
    EXPECT_EQ(Point("auto_count"), 9);
    Step();
    ASSERT_EQ(SoundFrames(SAVE_SOUND).size(), 1u);
    const int64_t saved = harness.Frame();
    EXPECT_EQ(Point("auto_save"), 0);
    EXPECT_EQ(Point("auto_count"), 0);
    EXPECT_TRUE(SlotWritten());

    // A request during the sequence counts on and saves in the first step after it.
    Step(20);
    SetOf(point, "auto_save", 1);
    harness.RunUntil([&] { return harness.Frame() == saved + 162; }, 200, "the sequence's last step");
    EXPECT_EQ(SoundFrames(SAVE_SOUND).size(), 1u);
    EXPECT_EQ(Point("auto_count"), 142);
    Step();
    EXPECT_EQ(SoundFrames(SAVE_SOUND), (std::vector<int64_t>{saved, saved + 163}));
}

TEST_F(SavePointWalk, WithNoPlayerInTheRoomARequestStillSaves)
{
    onSavePointStage = [this] { RemovePlayer(); };
    BootSavePoint();
    SetOf(point, "auto_save", 1);
    Step(10);
    EXPECT_EQ(SoundFrames(SAVE_SOUND).size(), 1u);
    EXPECT_TRUE(SlotWritten());
    EXPECT_EQ(Point("leave"), 1) << "no player is inside the circle, in the saving step too";
}

// The stage 00 room's character reacts in the step the caption is made, not before.
TEST_F(SavePointWalk, TheStage00CharacterReactsWithTheCaption)
{
    stageRoom = 5;
    // Room 5's first save point stands in its own screen; the player is put beside it.
    onSavePointStage = [this]
    {
        harness.Set("player", "x", 4350);
        harness.Set("player", "y", 1663);
    };
    BootSavePoint();
    const int32_t character = harness.FirstInstance("bessim_ob");
    ASSERT_NE(character, NOONE);
    // The camera moves from the room's start to the point's screen first.
    Step(60);
    SetOf(point, "auto_save", 1);
    Step(10);
    ASSERT_EQ(SoundFrames(SAVE_SOUND).size(), 1u);
    Step(42);
    EXPECT_NE(Of(character, "save"), GameHarnessValue(1));
    EXPECT_TRUE(Made("save_complete_v").empty());
    Step();
    EXPECT_EQ(Of(character, "save"), GameHarnessValue(1));
    EXPECT_EQ(Made("save_complete_v").size(), 1u);
}

// Far off the view, paused or in a time stop no counter runs, a request included; once the
// point is active again the request goes on from where it stood.
enum class SavePointHold
{
    FarOff,
    Paused,
    TimeStopped,
};
std::string SavePointHoldName(const ::testing::TestParamInfo<SavePointHold>& info);
void PrintTo(SavePointHold hold, std::ostream* out)
{
    *out << SavePointHoldName(::testing::TestParamInfo<SavePointHold>(hold, 0));
}

class SavePointHeld : public SavePointStage, public ::testing::WithParamInterface<SavePointHold>
{
};

TEST_P(SavePointHeld, ThePointStandsAndGoesOnAfterwards)
{
    const SavePointHold hold = GetParam();
    onSavePointStage = [this] { harness.SetGlobal("exitem_B", 1); };
    BootSavePoint();
    SetOf(point, "auto_save", 1);
    Step(3);
    ASSERT_EQ(Point("auto_count"), 3);
    // Held from here on.
    if (hold == SavePointHold::FarOff) SetOf(point, "y", POINT_Y - 630); // its box ends 359 above the view
    if (hold == SavePointHold::Paused) TapPause();
    if (hold == SavePointHold::TimeStopped) TapStop();
    Step();
    const double held = Point("auto_count");
    EXPECT_LE(held, 4);
    harness.ClearCalls();
    // Past the time stop's start-up, in which the button cannot end it.
    Step(45);
    EXPECT_EQ(Point("auto_count"), held);
    EXPECT_TRUE(SoundFrames(SAVE_SOUND).empty());
    const std::vector<GameHarnessCall> draws =
        DrawsIn(harness.Frame(), SAVE_POINT_SPRITE, POINT_X, Point("y"));
    if (hold == SavePointHold::FarOff)
        EXPECT_TRUE(draws.empty());
    else
        EXPECT_EQ(draws.size(), 1u);
    EXPECT_EQ(DrawnTinted(harness.Frame(), SAVE_POINT_SPRITE), hold == SavePointHold::TimeStopped);

    // Released: the request saves after its remaining steps.
    if (hold == SavePointHold::FarOff) SetOf(point, "y", POINT_Y);
    if (hold == SavePointHold::Paused) TapPause();
    if (hold == SavePointHold::TimeStopped) TapStop();
    ASSERT_TRUE(
        harness.RunUntil([&] { return !SoundFrames(SAVE_SOUND).empty(); }, 60, "the held request's save"));
}

std::string SavePointHoldName(const ::testing::TestParamInfo<SavePointHold>& info)
{
    switch (info.param)
    {
    case SavePointHold::FarOff:
        return "FarOff";
    case SavePointHold::Paused:
        return "Paused";
    case SavePointHold::TimeStopped:
        return "TimeStopped";
    }
    return "";
}
INSTANTIATE_TEST_SUITE_P(Holds, SavePointHeld,
                         ::testing::Values(SavePointHold::FarOff, SavePointHold::Paused,
                                           SavePointHold::TimeStopped),
                         SavePointHoldName);

// Outside a time stop the point is drawn plainly with its own sprite, frame, place and scales.
TEST_F(SavePointWalk, ItIsDrawnPlainlyOutsideATimeStop)
{
    BootSavePoint();
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> draws = DrawsIn(harness.Frame(), SAVE_POINT_SPRITE, POINT_X, POINT_Y);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[4], GameHarnessValue(1));
    EXPECT_EQ(draws[0].args[5], GameHarnessValue(1));
    EXPECT_EQ(draws[0].args[6], GameHarnessValue(0));
    EXPECT_EQ(draws[0].args[7], GameHarnessValue(16777215));
    EXPECT_EQ(draws[0].args[8], GameHarnessValue(1));
    EXPECT_TRUE(harness.Calls("shader_set").empty());
}
} // namespace
#endif
