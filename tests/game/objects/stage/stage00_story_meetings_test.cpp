// Stage 00's meetings: the stage character's conversation once the player walks up, and the
// three save-point scenes, each started by the first step on its point, holding the point from
// saving while it runs, showing its message at its count and ending with it; B and C end a
// time stop on the point, A tells the stage character, B takes its marker away.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TestStage00Story.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t STAGE00_MEETINGS_KEY_STOP = 65; // A, button 2: the time stop

class Stage00StoryMeetings : public TestStage00Story
{
  protected:
    // Boots with the entries set and the player put at (x, y); the area's enemies go.
    void BootAt(const std::vector<int>& seen, double x, double y)
    {
        onStage = [this, seen, x, y]
        {
            for (const int entry : seen)
                SetEntry(entry, "1");
            PutPlayer(x, y);
        };
        BootStory({"audio_play_sound"});
        // Past the stage music's request of a seen opening.
        Step(10);
        RemoveAreaEnemies();
        harness.SetGlobal("music_play", "none");
    }
    // Holds the right key step by step until `done` (the frame it came in), false after `budget`.
    bool WalkRightUntil(const std::function<bool()>& done, int64_t budget, const std::string& what)
    {
        return harness.RunUntil(
            [&]
            {
                if (done()) return true;
                RemoveAreaEnemies();
                Press(KEY_RIGHT);
                return false;
            },
            budget, what);
    }
    size_t SoundsIn(int64_t frame, double sound)
    {
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            n += call.frame == frame && !call.args.empty() && call.args[0].real == sound;
        return n;
    }
    int Count(const char* object)
    {
        return static_cast<int>(harness.Call("instance_number", {harness.ObjectIndex(object)}).real);
    }
    // The save point nearest to x.
    int32_t PointAt(double x)
    {
        const int32_t best = static_cast<int32_t>(
            harness
                .Call("instance_nearest", {x, harness.Get("player", "y"), harness.ObjectIndex("save_object")})
                .real);
        return best;
    }
    double PointVar(int32_t point, const char* variable)
    {
        return harness.Call("variable_instance_get", {point, variable}).real;
    }
};

// ---- The conversation ---------------------------------------------------------------------------

TEST_F(Stage00StoryMeetings, TheStageCharacterTalksOnceThePlayerComesWithin128AndItsEndTakesTheMarkerAway)
{
    BootAt({202, 201}, 3600, 1663);
    const double character = harness.Get("bessim_ob", "x").real;
    ASSERT_EQ(Count("mark00"), 1);
    double before = PlayerX();
    ASSERT_TRUE(WalkRightUntil(
        [&]
        {
            if (BoxMessage() == "#s04") return true;
            before = PlayerX();
            return false;
        },
        240, "the conversation"));
    // It starts on the first step the stage character stands left of the player's x + 128.
    EXPECT_GT(PlayerX() + 128, character);
    EXPECT_LE(before + 128, character);
    EXPECT_EQ(Entry(200), GameHarnessValue("1"));
    EXPECT_EQ(Music(), "ivent04");
    EXPECT_EQ(harness.Get("bessim_ob", "kaiwa_on"), GameHarnessValue(1));
    ASSERT_TRUE(ConfirmUntilClosed("#s04"));
    EXPECT_EQ(Music(), "bgm00");
    EXPECT_EQ(Count("mark00"), 0);
    // Never again in this visit, nor in the next (the entry is kept).
    harness.SetGlobal("music_play", "none");
    Step(30);
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(Music(), "none");
}

TEST_F(Stage00StoryMeetings, WithTheConversationSeenThePlayerWalksPastTheStageCharacter)
{
    BootAt({202, 201, 200}, 3700, 1663);
    ASSERT_TRUE(WalkRightUntil([&] { return PlayerX() > 3904; }, 240, "walking past the stage character"));
    Step(5);
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(Music(), "none");
    EXPECT_EQ(Count("mark00"), 1) << "the marker stays until the conversation ends";
}

// ---- The save-point scenes ------------------------------------------------------------------------

struct Stage00StorySaveCase
{
    const char* name;
    std::vector<int> seen; // entries set before the visit
    double x, y;           // where the player starts, left of the point
    double pointX;
    int entry;
    const char* flag;
    const char* counter;
    const char* music;
    const char* message;
    int messageAt;
    bool endsTimeStop;
    bool characterSaves;
    bool takesMark01;
};
void PrintTo(const Stage00StorySaveCase& c, std::ostream* out)
{
    *out << "scene " << c.name;
}
const Stage00StorySaveCase STAGE00_STORY_SAVE_CASES[] = {
    {"A",
     {202, 201, 200},
     4000,
     1663,
     4160,
     205,
     "ivent_bool04a",
     "ivent_bool04b",
     "ivent04",
     "#s02",
     60,
     false,
     true,
     false},
    {"B",
     {202, 201, 200, 205, 203},
     5920,
     2047,
     6080,
     206,
     "ivent_bool05a",
     "ivent_bool05b",
     "ivent03",
     "#s03",
     30,
     true,
     false,
     true},
    {"C",
     {202, 201, 200, 205, 203, 206, 211},
     10400,
     1695,
     10560,
     212,
     "ivent_bool07a",
     "ivent_bool07b",
     "ivent03",
     "#s16",
     60,
     true,
     false,
     false},
};

class Stage00StorySavePoint : public Stage00StoryMeetings,
                              public ::testing::WithParamInterface<Stage00StorySaveCase>
{
};

TEST_P(Stage00StorySavePoint, TheFirstStepOnThePointStartsTheSceneThatHoldsThePointUntilItsMessageEnds)
{
    const Stage00StorySaveCase& c = GetParam();
    BootAt(c.seen, c.x, c.y);
    const int32_t point = PointAt(c.pointX);
    ASSERT_EQ(harness.Call("variable_instance_get", {point, "x"}).real, c.pointX);
    ASSERT_TRUE(
        WalkRightUntil([&] { return Task(c.flag) == GameHarnessValue(1); }, 240, "the scene's start"));
    const int64_t start = harness.Frame();
    EXPECT_TRUE(InputLocked());
    EXPECT_EQ(Entry(c.entry), GameHarnessValue("1"));
    EXPECT_EQ(SoundsIn(start, 120), 1u);
    EXPECT_EQ(Music(), c.music);
    EXPECT_EQ(Task(c.counter), GameHarnessValue(1)) << "the start's step counts 1";
    EXPECT_EQ(harness.Get("bessim_ob", "save"), GameHarnessValue(c.characterSaves ? 1 : 0));

    // The message at its count exactly; the point never saves meanwhile.
    while (Task(c.counter).real < c.messageAt - 1)
    {
        Step();
        ASSERT_EQ(PointVar(point, "save_complete"), 0) << "count " << Task(c.counter).real;
    }
    EXPECT_EQ(BoxMessage(), "");
    Step();
    EXPECT_EQ(Task(c.counter), GameHarnessValue(c.messageAt));
    EXPECT_EQ(BoxMessage(), c.message);
    const int marks = Count("mark01");

    // Read to its end: the scene ends in the step the message does, and no save came before.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (Task(c.flag) == GameHarnessValue(0)) return true;
            EXPECT_EQ(PointVar(point, "save_complete"), 0) << "count " << Task(c.counter).real;
            if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
            return false;
        },
        600, "the scene's end"));
    CInstance* controller = Instance("stage00_task");
    EXPECT_TRUE(Game_Script(psl_Script_message_end, controller, controller, c.message).Bool());
    EXPECT_EQ(Task(c.counter), GameHarnessValue(0));
    EXPECT_FALSE(InputLocked());
    EXPECT_EQ(Music(), "bgm00");
    EXPECT_EQ(Count("mark01"), c.takesMark01 ? 0 : marks);

    // Afterwards the point saves as usual, and the scene does not come again.
    ASSERT_TRUE(ConfirmUntilClosed(c.message));
    ASSERT_TRUE(harness.RunUntil([&] { return PointVar(point, "save_complete") == 1; }, 30, "the save"));
    EXPECT_EQ(Task(c.flag), GameHarnessValue(0));
    EXPECT_EQ(Task(c.counter), GameHarnessValue(0));
}
// B and C end a time stop as the player enters the point with time stopped; A does not.
TEST_P(Stage00StorySavePoint, EnteringThePointWithTimeStoppedEndsTheStopOnlyInScenesBAndC)
{
    const Stage00StorySaveCase& c = GetParam();
    std::vector<int> seen = c.seen;
    onStage = [&]
    {
        for (const int entry : seen)
            SetEntry(entry, "1");
        PutPlayer(c.pointX - 64, c.y);
        harness.SetGlobal("exitem_B", 1); // the time stop is unlocked
    };
    BootStory();
    Step(10);
    RemoveAreaEnemies();
    Press(STAGE00_MEETINGS_KEY_STOP);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            return harness.Get("player", "pause") == GameHarnessValue(1) &&
                   harness.Get("player", "pause_ivent_count").real >= 40;
        },
        120, "the stop's opening"));
    // Into the point's column (16 either side of its x) with time stopped.
    ASSERT_TRUE(WalkRightUntil([&] { return PlayerX() > c.pointX - 16; }, 60, "the point's column"));
    Step(3);
    EXPECT_EQ(harness.Get("player", "pause"), GameHarnessValue(c.endsTimeStop ? 0 : 1));
    if (c.endsTimeStop)
    {
        // Time runs again: the point counts the player's step and the scene starts.
        EXPECT_TRUE(harness.RunUntil([&] { return Task(c.flag) == GameHarnessValue(1); }, 10, "the scene"));
    }
    else
    {
        EXPECT_EQ(Task(c.flag), GameHarnessValue(0)) << "no scene while time stands";
    }
}
INSTANTIATE_TEST_SUITE_P(Scenes, Stage00StorySavePoint, ::testing::ValuesIn(STAGE00_STORY_SAVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
#endif
