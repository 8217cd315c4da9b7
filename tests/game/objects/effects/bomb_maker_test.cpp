// The explosion maker on the test stage: the rhythm of its bursts and its end in either form
// and in slow motion, the large form's opening, its sparks and what limits them, its requests
// of the shared explosion sound, and how the pause and the time stop hold it.
#include <cmath>
#include <map>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Makers are created at one fixed spot and run frame by frame, and what they did is read back from
// the harness's record of calls, each stamped with its frame. A maker created in frame f runs its
// step n in frame f + n, so rhythms are checked as frame numbers. Since the record keeps growing,
// tests empty it before a phase whose bombs or sparks they count.
constexpr double BOMB_MAKER_X = 900, BOMB_MAKER_Y = 850;

class BombMakerStage : public TestEnemyStage
{
  protected:
    void SetUp() override
    {
        BootEnemiesAlone();
        // Drops whatever the boot recorded, so that counts start from the test's own makers.
        harness.ClearCalls();
    }
    // A maker at the spot, as an enemy makes it (the large form set right after); its first
    // Step runs in the next frame.
    int32_t BombMaker(bool big)
    {
        const int32_t maker = harness.Create("bomb_maker", BOMB_MAKER_X, BOMB_MAKER_Y, 0);
        // Set only after Create has returned, so the Create event cannot see the large form; the
        // first Step can.
        if (big) SetOf(maker, "is_big", 1);
        return maker;
    }
    // The frames in which the object was made, with how many each.
    std::map<int64_t, int> BombMakerMadeFrames(const char* object)
    {
        // A frame in which nothing was made has no entry, so an empty map means the object was not
        // made at all.
        std::map<int64_t, int> frames;
        for (const GameHarnessCall& call : Made(object))
            ++frames[call.frame];
        return frames;
    }
};

TEST_F(BombMakerStage, ItBurstsInItsRhythmAndEndsAfterItsLastBurst)
{
    struct
    {
        bool big;
        double slow;
        // Steps from one burst to the next, and bursts in a life; their product is the step in
        // which the maker goes, such as 3 * 7 = 21 for the large form in slow motion.
        int every, bursts;
    } const cases[] = {
        {false, 1, 2, 8}, // steps 2, 4 ... 16
        {true, 1, 2, 7},  // steps 2 ... 14
        {false, 0.5, 3, 8},
        {true, 0.5, 3, 7},
    };
    for (const auto& c : cases)
    {
        harness.SetGlobal("slow_speed", c.slow);
        harness.ClearCalls();
        const int32_t maker = BombMaker(c.big);
        const int64_t step0 = harness.Frame();
        const int end = c.every * c.bursts;
        // Stops one step short of the end: the last burst and the maker's removal fall in the same
        // step.
        Step(end - 1);
        EXPECT_TRUE(Alive(maker)) << c.big << " " << c.slow;
        Step();
        EXPECT_FALSE(Alive(maker)) << c.big << " " << c.slow;
        // Comparing whole maps also catches a burst in a wrong frame or one too many.
        std::map<int64_t, int> expected;
        for (int burst = 1; burst <= c.bursts; ++burst)
            expected[step0 + burst * c.every] = c.big ? 3 : 1;
        const char* object = c.big ? "big_bomb" : "bomb";
        EXPECT_EQ(BombMakerMadeFrames(object), expected) << c.big << " " << c.slow;
        EXPECT_TRUE(BombMakerMadeFrames(c.big ? "bomb" : "big_bomb").empty());
        for (const GameHarnessCall& bomb : Made(object))
        {
            EXPECT_EQ(bomb.args[2].real, -50);
            EXPECT_LE(std::abs(bomb.args[0].real - BOMB_MAKER_X), c.big ? 128 : 32);
            EXPECT_LE(std::abs(bomb.args[1].real - BOMB_MAKER_Y), c.big ? 96 : 32);
        }
        harness.SetGlobal("slow_speed", 1);
    }
}

TEST_F(BombMakerStage, TheLargeFormOpensWithTwoSoundsAndSixSparksOnItsFirstStep)
{
    BombMaker(true);
    const int64_t step0 = harness.Frame();
    EXPECT_EQ(Made("particle").size(), 3u) << "the Create's sparks";
    // 14 steps are the large form's whole life (7 bursts, 2 steps apart), so a repeated opening
    // would show.
    Step(14);
    EXPECT_EQ(SoundFrames(119), (std::vector<int64_t>{step0 + 1}));
    EXPECT_EQ(SoundFrames(16), (std::vector<int64_t>{step0 + 1}));
    EXPECT_EQ(BombMakerMadeFrames("particle"), (std::map<int64_t, int>{{step0, 3}, {step0 + 1, 6}}));
}

TEST_F(BombMakerStage, ItsSparksAreWhiteToOrangeTwoPixelsWideAndOnlyAtTheFullGraphicsLevel)
{
    BombMaker(false);
    // Read before any step runs, so the sparks still have the values they were made with.
    const std::vector<GameHarnessCall> sparks = Made("particle");
    ASSERT_EQ(sparks.size(), 3u);
    for (const GameHarnessCall& spark : sparks)
    {
        const int32_t id = static_cast<int32_t>(spark.result.real);
        EXPECT_EQ(RealOf(id, "set_color1"), 255 + 255 * 256 + 255 * 65536);
        // Colours are red + green * 256 + blue * 65536, so this is red 255, green 174 and no blue.
        EXPECT_EQ(RealOf(id, "set_color2"), 255 + 174 * 256);
        EXPECT_EQ(RealOf(id, "set_wide"), 2);
        EXPECT_EQ(spark.args[2].real, 0) << "the maker's depth";
        EXPECT_LE(std::abs(spark.args[0].real - BOMB_MAKER_X), 32);
        EXPECT_LE(std::abs(spark.args[1].real - BOMB_MAKER_Y), 32);
    }
    for (double level : {1, 2})
    {
        harness.SetGlobal("graphic_level", level);
        harness.ClearCalls();
        BombMaker(true);
        Step(14);
        EXPECT_TRUE(Made("particle").empty()) << level;
        // 7 bursts of 3: the graphics level takes away the sparks, not the bombs.
        EXPECT_EQ(Made("big_bomb").size(), 21u) << level;
        EXPECT_EQ(SoundFrames(119).size(), 1u) << level;
    }
}

TEST_F(BombMakerStage, SixteenLiveSparksStopTheCreatesSparksButNotTheOpenings)
{
    for (int i = 0; i < 15; ++i)
        harness.Create("particle", 100, 100, 0);
    BombMaker(false);
    EXPECT_EQ(Made("particle").size(), 15u + 3u) << "15 alive: three more";
    // Empties the record only; the 18 sparks stay alive and hold back the next Create's.
    harness.ClearCalls();
    BombMaker(true);
    EXPECT_TRUE(Made("particle").empty()) << "18 alive";
    Step();
    EXPECT_EQ(Made("particle").size(), 6u);
}

TEST_F(BombMakerStage, ItAsksForTheSharedExplosionSoundOnItsSecondAndFourteenthSteps)
{
    for (bool big : {false, true})
    {
        const int32_t maker = BombMaker(big);
        std::vector<int> asked;
        for (int step = 1; step <= 14; ++step)
        {
            // Cleared before each step, so a 1 afterwards is a request made in that very step.
            harness.Set("audio_task", "loop_audio_16", 0);
            Step();
            if (harness.Get("audio_task", "loop_audio_16") == GameHarnessValue(1)) asked.push_back(step);
        }
        EXPECT_EQ(asked, (std::vector<int>{2, 14})) << big;
        // The small form lives to step 16 and would otherwise run on beside the large one; the
        // large form is already gone in step 14.
        if (Alive(maker)) harness.Destroy(maker);
    }
}

TEST_F(BombMakerStage, ThePauseFreezesItAndStoppedTimeDoesNot)
{
    const int32_t frozen = BombMaker(false);
    Step(3);
    TapPause();
    // Read once the pause holds, so a burst made while the key was being tapped is counted too.
    const double timer = RealOf(frozen, "bomb_count"), bursts = RealOf(frozen, "bomb_count2");
    harness.ClearCalls();
    Step(10);
    EXPECT_TRUE(Made("bomb").empty()) << "paused";
    EXPECT_EQ(RealOf(frozen, "bomb_count"), timer);
    EXPECT_EQ(RealOf(frozen, "bomb_count2"), bursts);
    TapPause();
    // 3 of the small form's 16 steps ran before the pause, so 13 are enough to finish it.
    Step(16 - 3);
    EXPECT_FALSE(Alive(frozen)) << "it went on where it stopped";
    EXPECT_EQ(Made("bomb").size(), 8u - bursts);

    harness.ClearCalls();
    // The player's `pause` is the time stop, apart from the game pause that TapPause toggles.
    SetPlayer("pause", 1);
    const int32_t stopped = BombMaker(false);
    Step(16);
    EXPECT_FALSE(Alive(stopped));
    EXPECT_EQ(Made("bomb").size(), 8u);
    SetPlayer("pause", 0);

    // The ending's silent maker runs through the pause too.
    TapPause();
    harness.ClearCalls();
    const int32_t ending = harness.Create("end_bomb_maker", BOMB_MAKER_X, BOMB_MAKER_Y, 0);
    Step(16);
    EXPECT_FALSE(Alive(ending));
    EXPECT_EQ(Made("bomb").size(), 8u) << "paused";
    TapPause();
}
} // namespace
#endif
