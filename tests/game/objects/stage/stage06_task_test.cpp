// Stage 06's boss-rush controller in its room: the entrance scene (seen and first time), the
// pause, the start pad and its prompt, the fight camera, the bosses' entrance signal, the run through the six
// arenas under the white cover with each arena's spawner, the watch, the time, the camera, the results with
// the record, rewards and clear mark, the way back and the after-run fade, and the leaving exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestBossRushRoom.h"
#include "tests/support/TestMadeCalls.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
using BossRushController = TestBossRushRoom;

constexpr double RUSH_TEST_PROMPT_SPRITE = 91;

// The frames in which the player drew its up prompt.
std::vector<int64_t> RushTestPromptFrames(GameHarness& harness)
{
    std::vector<int64_t> frames;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        if (call.args.at(0) == GameHarnessValue(RUSH_TEST_PROMPT_SPRITE)) frames.push_back(call.frame);
    return frames;
}

TEST_F(BossRushController, SeenEntranceThePauseThePadTheCameraAndTheLeavingExit)
{
    BootBossRush(true, {"draw_sprite", "audio_play_sound", "room_goto"});
    ASSERT_FALSE(HasFatalFailure());
    // First step: the count jumps, the input is taken and handed back, the music asked for,
    // the backdrops made.
    EXPECT_EQ(Rush("room_count"), GameHarnessValue(110));
    EXPECT_EQ(InputReal("ignore_A"), 0);
    EXPECT_EQ(Music(), "ivent07");
    EXPECT_EQ(Rush("stage_start_x"), GameHarnessValue(0));
    EXPECT_EQ(Rush("stage_start_y"), GameHarnessValue(16));
    EXPECT_EQ(Rush("depth"), GameHarnessValue(0));
    const auto lines = InstancesOf("stage06_back_line");
    const auto lines2 = InstancesOf("stage06_back_line2");
    EXPECT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines2.size(), 30u);
    for (const Made& made : lines)
        EXPECT_EQ(made.depth, 720);
    Step(5);
    EXPECT_EQ(CountOf("stage06_back_line"), 30) << "made on the first step only";

    // A paused step changes nothing.
    TapPause();
    const double paused = RushReal("room_count");
    Step(3);
    EXPECT_EQ(RushReal("room_count"), paused);
    TapPause();
    Step();
    EXPECT_GT(RushReal("room_count"), paused);

    // The pad spans 1092 to 1116: the prompt shows on it only, and up on it starts the run.
    struct PadCase
    {
        double x;
        bool prompt;
    };
    for (const PadCase& pad :
         {PadCase{1091, false}, PadCase{1092, true}, PadCase{1116, true}, PadCase{1117, false}})
    {
        SCOPED_TRACE(pad.x);
        harness.ClearCalls();
        StandAt(pad.x);
        Step(2);
        EXPECT_EQ(!RushTestPromptFrames(harness).empty(), pad.prompt);
    }
    // Up pressed beside the pad, held on to it: only the first step of a press counts.
    StandAt(1080);
    harness.PressKey(KEY_UP, harness.Frame() + 1, 10);
    Step(2);
    StandAt(1104);
    Step(5);
    EXPECT_EQ(Rush("bosslash_start"), GameHarnessValue(0));
    Step(5);
    // Up on the pad while in the air does nothing.
    StandAt(1104);
    harness.Set("player", "y", harness.Get("player", "y").real - 100);
    Step(3);
    ASSERT_NE(harness.Get("player", "ground_D"), GameHarnessValue(0));
    TapKey(KEY_UP);
    EXPECT_EQ(Rush("bosslash_start"), GameHarnessValue(0));

    // The fight camera: halfway between the player and a boss that asks for it, the first
    // boss while the boss bar is up, and a spawner whenever one exists (tested last, so it wins).
    // The held player's x; the camera's rows show in `wall_mode` (the view's own step writes
    // `v_scrollx` too) and in the midpoint (the bosses step before the controller).
    const double playerY = harness.Get("player", "y").real;
    auto cameraStep = [&]
    {
        HoldPlayer(1000, playerY);
        harness.Set("scroll", "wall_mode", 0);
        Step();
        return harness.Get("scroll", "wall_mode") == GameHarnessValue(1);
    };
    auto midpoint = [&](const char* object) { return (1000 + harness.Get(object, "x").real) / 2; };
    const int32_t duelist = harness.Create("QVenemy_0_12", 1200, 900, 100);
    harness.Set("QVenemy_0_12", "camera_vs", 0);
    EXPECT_FALSE(cameraStep());
    harness.Set("QVenemy_0_12", "camera_vs", 1);
    EXPECT_TRUE(cameraStep());
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, midpoint("QVenemy_0_12"));
    harness.Create("enemy_create_red", 1300, 900, 100);
    harness.Set("enemy_create_red", "sprite_index", 700);
    EXPECT_TRUE(cameraStep());
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, (1000 + 1300) / 2.0);
    harness.Destroy(harness.FirstInstance("enemy_create_red"));
    harness.Destroy(duelist);
    harness.Create("QVenemy_0_08", 1400, 900, 100);
    harness.Set("gauge", "boss_mode", 0);
    EXPECT_FALSE(cameraStep());
    harness.Set("gauge", "boss_mode", 1);
    EXPECT_TRUE(cameraStep());
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, midpoint("QVenemy_0_08"));
    harness.Destroy(harness.FirstInstance("QVenemy_0_08"));
    harness.Set("gauge", "boss_mode", 0);
    harness.Set("scroll", "wall_mode", 0);

    // The bosses' entrance signals (each written by its boss's entrance) raise the boss bar
    // and are taken in the step; those of arenas 3 and 4 also give the input back, that of
    // arena 5's second boss leaves it as it is.
    struct SignalCase
    {
        const char* signal;
        double inputAfter;
    };
    for (const SignalCase& c :
         {SignalCase{"ivent_bool00a", 0}, SignalCase{"ivent_bool00b", 0}, SignalCase{"ivent_bool00c", 1}})
    {
        SCOPED_TRACE(c.signal);
        harness.Set("input_task", "ignore_A", 1);
        harness.Set("stage06_task", c.signal, 1);
        Step();
        EXPECT_EQ(Rush(c.signal), GameHarnessValue(0));
        EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(1));
        EXPECT_EQ(InputReal("ignore_A"), c.inputAfter);
        harness.Set("input_task", "ignore_A", 0);
        harness.Set("gauge", "boss_mode", 0);
    }

    // The leaving exit: left of 607 the sound plays once, the input is taken and the fade runs
    // 200 steps to full, then 10 more to the room change.
    harness.ClearCalls();
    HoldPlayer(607, harness.Get("player", "y").real);
    Step();
    EXPECT_EQ(Rush("transport"), GameHarnessValue(0)) << "at 607 the player stays";
    EXPECT_EQ(Plays(127), 0);
    HoldPlayer(600, harness.Get("player", "y").real);
    Step();
    EXPECT_EQ(Rush("transport"), GameHarnessValue(1));
    EXPECT_EQ(Rush("trans_count"), GameHarnessValue(0.5));
    EXPECT_EQ(InputReal("ignore_A"), 1);
    EXPECT_EQ(Music(), "0");
    Step(198);
    EXPECT_EQ(Rush("trans_count"), GameHarnessValue(99.5));
    Step();
    EXPECT_EQ(Rush("trans_count"), GameHarnessValue(100));
    EXPECT_EQ(Rush("trans_inval"), GameHarnessValue(0));
    Step(9);
    EXPECT_EQ(Rush("trans_inval"), GameHarnessValue(9));
    EXPECT_TRUE(harness.Calls("room_goto").empty());
    Step();
    EXPECT_EQ(Plays(127), 1);
    ASSERT_EQ(harness.Calls("room_goto").size(), 1u);
    EXPECT_EQ(harness.Calls("room_goto")[0].args.at(0), GameHarnessValue(5));
    EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(7));
    Step();
    EXPECT_EQ(harness.Room(), 5);
}

TEST_F(BossRushController, FirstEntranceWalksLeftOpensTheMessageOnceAndShowsTheTitle)
{
    onRushRoom = [this] { harness.Set("player", "x", 1000); };
    BootBossRush(false, {"instance_create_depth"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Rush("room_count"), GameHarnessValue(110));
    EXPECT_EQ(InputReal("ignore_A"), 1);
    EXPECT_EQ(Music(), "ivent07");
    // Nothing moves the player until the count reaches 180 but one left press at 150 (the
    // input object steps first, so it holds the scene's press in the step after).
    std::vector<double> leftAt;
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (InputReal("button_left") == 1) leftAt.push_back(RushReal("room_count"));
            return RushReal("room_count") >= 180;
        },
        80, "count 180"));
    EXPECT_EQ(leftAt, std::vector<double>{151});
    EXPECT_EQ(Rush("ivent_bool00"), GameHarnessValue(0));
    const double before = harness.Get("player", "x").real;
    Step();
    EXPECT_EQ(InputReal("button_left"), 1) << "the walk starts at 180";
    // From 180 the player is walked left while right of 940; the message opens at 940 or left.
    ASSERT_TRUE(
        harness.RunUntil([&] { return Rush("ivent_bool00") == GameHarnessValue(1); }, 120, "the message"));
    const double opened = harness.Get("player", "x").real;
    EXPECT_LT(opened, before);
    EXPECT_LE(opened, 940);
    EXPECT_EQ(Rush("ivent_bool00"), GameHarnessValue(1));
    EXPECT_EQ(InputReal("ignore_A"), 1);
    EXPECT_EQ(CountOf("patapata_anim_j"), 0);
    // Read to its end: the scene counts as seen, control returns, the area title shows.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (Progress(235) == GameHarnessValue("1")) return true;
            if (harness.Frame() % 3 == 0) harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
            return false;
        },
        900, "reading the message"));
    EXPECT_EQ(InputReal("ignore_A"), 0);
    ASSERT_EQ(CountOf("patapata_anim_j"), 1);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("仮初の亜空間"));
    EXPECT_EQ(harness.Get("patapata_anim_j", "timer"), GameHarnessValue(180));
    EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len"), GameHarnessValue(30));
    // Made at the view's centre column, 300 below its top, in front of everything.
    const std::vector<GameHarnessCall> caption = MadeCalls(harness, "patapata_anim_j");
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0].args[0].real, harness.Get("gauge", "xx").real + 320);
    EXPECT_EQ(caption[0].args[1].real, harness.Get("gauge", "yy").real + 300);
    EXPECT_EQ(caption[0].args[2].real, -1000);
    Step(5);
    EXPECT_EQ(CountOf("patapata_anim_j"), 1) << "the title is made once";
}

TEST_F(BossRushController, TheTransportsEntryBeforeTheSceneWasSeenAsksForTheMusicAtOnce)
{
    onRushRoom = [this]
    {
        harness.SetGlobal("mapchange_pos", 7);
        harness.SetGlobal("music_play", "none");
    };
    BootBossRush(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Rush("room_count"), GameHarnessValue(1));
    EXPECT_EQ(Music(), "ivent07");
}

TEST_F(BossRushController, FirstEntranceAtTheScenesXOpensTheMessageWithoutAWalk)
{
    onRushRoom = [this] { harness.Set("player", "x", 940); };
    BootBossRush(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(harness.RunUntil([&] { return RushReal("room_count") >= 179; }, 80, "count 179"));
    EXPECT_EQ(Rush("ivent_bool00"), GameHarnessValue(0));
    // At count 180 the player stands at 940 itself (the press at 150 moved her).
    harness.Set("player", "x", 940);
    Step();
    EXPECT_EQ(Rush("ivent_bool00"), GameHarnessValue(1));
    Step();
    EXPECT_EQ(InputReal("button_left"), 0) << "no walk";
}

TEST_F(BossRushController, TheTransportsEntryCountsFromOneAndAsksForTheMusicAtStepTen)
{
    onRushRoom = [this]
    {
        harness.SetGlobal("mapchange_pos", 7);
        harness.SetGlobal("music_play", "none");
    };
    BootBossRush(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Rush("room_count"), GameHarnessValue(1));
    EXPECT_EQ(Music(), "none");
    Step(8);
    EXPECT_EQ(Music(), "none");
    Step();
    EXPECT_EQ(Rush("room_count"), GameHarnessValue(10));
    EXPECT_EQ(Music(), "ivent07");
}

// One arena of the run: where the move puts the player, where its spawner stands and what it
// brings, and the arena's track.
struct RushTestArena
{
    double playerX, playerY;
    double spawnerX, spawnerY;
    double sprite;
    const char* track;
};

class BossRushRun : public BossRushController
{
  protected:
    // Steps with the player held where she is (the arenas lie outside the stand-in room).
    void StepHeld(int64_t frames = 1)
    {
        for (int64_t i = 0; i < frames; ++i)
        {
            TestHoldPlayer(harness);
            Step();
        }
    }
    // The white rises from 0 (with the glass down) and the move is made in the step after it
    // reached 100.
    void WhiteMove(double frameBefore)
    {
        const int sounds = Plays(187);
        StepHeld();
        EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(2));
        EXPECT_EQ(Plays(187), sounds + 1);
        StepHeld(49);
        EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(100));
        EXPECT_EQ(Rush("frame_x"), GameHarnessValue(frameBefore));
        EXPECT_EQ(InputReal("ignore_A"), 1);
        StepHeld();
        EXPECT_EQ(Plays(187), sounds + 1) << "one sound per move";
        EXPECT_EQ(Rush("frame_x"), GameHarnessValue(frameBefore + 1));
    }
    // The reveal: 25 steps of 4 down; the summoning in the step after.
    void Reveal()
    {
        StepHeld(24);
        EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(4));
        EXPECT_EQ(CountOf("enemy_create_red"), 0);
        StepHeld();
        EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(0));
        EXPECT_EQ(CountOf("enemy_create_red"), 0);
        StepHeld();
    }
    // Each of the objects alone, put beside the player for a step with no spawner left, keeps
    // the arena from being cleared (`done` reads whether it was).
    void ExpectArenaHeldBy(std::initializer_list<const char*> objects, const std::function<bool()>& done)
    {
        for (const char* object : objects)
        {
            SCOPED_TRACE(object);
            harness.Create(object, harness.Get("player", "x").real + 200, harness.Get("player", "y").real - 64,
                           100);
            ASSERT_EQ(CountOf(object), 1);
            StepHeld();
            EXPECT_FALSE(done());
            DestroyAll(object);
        }
    }
    void CheckSpawner(double x, double y, double depth, double sprite)
    {
        const auto spawners = InstancesOf("enemy_create_red");
        ASSERT_EQ(spawners.size(), 1u);
        EXPECT_EQ(spawners[0].x, x);
        EXPECT_EQ(spawners[0].y, y);
        EXPECT_EQ(spawners[0].depth, depth);
        EXPECT_EQ(harness.Get("enemy_create_red", "sprite_index"), GameHarnessValue(sprite));
    }
    // A run from its first move to the step before the last arena is cleared (the last
    // spawner just removed); the first run also holds its time in a pause and a time stop.
    void RunArenas(bool firstRun)
    {
        const RushTestArena arenas[] = {
            {1822, 672, 2014, 640, 648, "boss00"}, {3200, 672, 3440, 480, 649, "boss01"},
            {4480, 672, 4480, 512, 650, "boss02"}, {5760, 672, 5760, 502, 651, "boss03"},
            {7040, 672, 7360, 512, 652, "boss04"}, {8224, 672, 8416, 640, 654, "boss07"},
        };
        double lastTime = 0;
        for (int arena = 0; arena < 6; ++arena)
        {
            SCOPED_TRACE("arena " + std::to_string(arena + 1));
            const RushTestArena& a = arenas[arena];
            // A defeat explosion left over from the last arena goes with the move.
            harness.Create("hyper_bomb", 1000, 600, 0);
            WhiteMove(arena);
            EXPECT_EQ(CountOf("hyper_bomb"), 0);
            EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(a.playerX));
            EXPECT_EQ(harness.Get("player", "y"), GameHarnessValue(a.playerY));
            EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(a.playerX));
            // The view's target is the player, 32 above.
            EXPECT_EQ(harness.Get("scroll", "destination_x"), GameHarnessValue(a.playerX));
            EXPECT_EQ(harness.Get("scroll", "destination_y"), GameHarnessValue(a.playerY - 32));
            Reveal();
            CheckSpawner(a.spawnerX, a.spawnerY, harness.Get("player", "depth").real + 10, a.sprite);
            EXPECT_EQ(Music(), a.track);
            EXPECT_EQ(Rush("enemy_x"), GameHarnessValue(arena + 1));
            EXPECT_EQ(InputReal("ignore_A"), 0);
            EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(1));
            // The spawner decides the camera: halfway between the player and it.
            EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue((a.playerX + a.spawnerX) / 2));
            if (arena == 0)
            {
                // The time does not count in the step of the first summoning, but from the next.
                EXPECT_EQ(Rush("time_count"), GameHarnessValue(0));
                StepHeld();
                EXPECT_EQ(Rush("time_count"), GameHarnessValue(1));
                // The spawner brings its boss; the watch waits for the boss to go.
                ASSERT_TRUE(harness.RunUntil(
                    [&]
                    {
                        TestHoldPlayer(harness);
                        return CountOf("enemy_create_red") == 0;
                    },
                    130, "the boss"));
                ASSERT_EQ(CountOf("QVenemy_0_08"), 1);
                StepHeld(3);
                EXPECT_EQ(Rush("bosslash_x"), GameHarnessValue(1));
                DestroyAll("QVenemy_0_08");
            }
            else
            {
                EXPECT_GT(RushReal("time_count"), lastTime) << "the time counts through moves";
                if (arena == 1 && firstRun)
                {
                    // A pause holds the time; the player's time stop does not.
                    TapPause();
                    const double paused = RushReal("time_count");
                    Step(5);
                    EXPECT_EQ(RushReal("time_count"), paused);
                    TapPause();
                    const double stopped = RushReal("time_count");
                    harness.PressKey(KEY_STOP, harness.Frame() + 1);
                    Step();
                    ASSERT_EQ(harness.Get("player", "pause"), GameHarnessValue(1));
                    Step(40);
                    EXPECT_EQ(RushReal("time_count"), stopped + 41);
                    harness.PressKey(KEY_STOP, harness.Frame() + 1);
                    ASSERT_TRUE(harness.RunUntil(
                        [&] { return harness.Get("player", "pause") == GameHarnessValue(0); }, 60,
                        "the time running again"));
                }
                DestroyAll("enemy_create_red");
                // The arena's bosses and their defeat sequences hold it while any is there.
                const double moveDue = arena + 1;
                auto cleared = [&] { return RushReal("bosslash_x") != moveDue; };
                if (firstRun && arena == 1) ExpectArenaHeldBy({"QVenemy_0_12", "QVdestroy_0_12"}, cleared);
                if (firstRun && arena == 2) ExpectArenaHeldBy({"QVenemy_0_28", "QVdestroy_0_28"}, cleared);
                if (firstRun && arena == 3) ExpectArenaHeldBy({"QVenemy_0_46", "QVdestroy_0_46"}, cleared);
                if (firstRun && arena == 4)
                    ExpectArenaHeldBy({"QVenemy_0_60", "QVdestroy_0_60"},
                                      [&] { return Rush("tesvi_to_ostel_bool") == GameHarnessValue(1); });
                if (firstRun && arena == 5)
                    ExpectArenaHeldBy({"QVenemy_0_0a", "QVdestroy_0_0a", "QVenemy_0_1a", "QVdestroy_0_1a"},
                                      [&] { return Rush("result_open") == GameHarnessValue(1); });
            }
            if (arena == 4)
            {
                // Arena 5 brings its second boss once the first and its spawner are gone.
                StepHeld();
                EXPECT_EQ(Rush("bosslash_x"), GameHarnessValue(5));
                EXPECT_EQ(Rush("tesvi_to_ostel_bool"), GameHarnessValue(1));
                CheckSpawner(harness.Get("gauge", "xx").real + 320, 472, 450, 653);
                EXPECT_EQ(Music(), "boss06");
                StepHeld(2);
                EXPECT_EQ(CountOf("enemy_create_red"), 1) << "made once";
                DestroyAll("enemy_create_red");
                if (firstRun)
                    ExpectArenaHeldBy({"QVenemy_0_70", "QVdestroy_0_70"},
                                      [&] { return RushReal("bosslash_x") != 5; });
            }
            if (arena == 5) break;
            StepHeld();
            EXPECT_EQ(Rush("bosslash_x"), GameHarnessValue(arena + 2));
            EXPECT_EQ(Rush("ene_des_x"), GameHarnessValue(arena + 1));
            EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(0));
            lastTime = RushReal("time_count");
        }
    }
    void DestroyAll(const char* object)
    {
        harness.DestroyAll(object);
    }
    // A run started on the pad and cleared in `time` steps (the clearing step counts).
    void ClearRushIn(double time)
    {
        StandAt(1104);
        TapKey(KEY_UP);
        ASSERT_EQ(Rush("bosslash_start"), GameHarnessValue(1));
        LowerGlass();
        RunArenas(false);
        ASSERT_FALSE(HasFailure());
        harness.Set("stage06_task", "time_count", time - 1);
        StepHeld();
        ASSERT_EQ(Rush("result_open"), GameHarnessValue(1));
        ASSERT_EQ(RushReal("time_count"), time);
    }
    // The window dismissed in its 60th step, then the way back and the fade until the player
    // has control again.
    void DismissAndComeBack()
    {
        ASSERT_TRUE(harness.RunUntil(
            [&]
            {
                TestHoldPlayer(harness);
                return RushReal("result_count") >= 59;
            },
            80, "results step 59"));
        harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
        ASSERT_TRUE(harness.RunUntil(
            [&]
            {
                if (Rush("bosslash_start") == GameHarnessValue(1)) TestHoldPlayer(harness);
                return Rush("bosslash_start") == GameHarnessValue(0) && InputReal("ignore_A") == 0;
            },
            300, "control back"));
    }
};

TEST_F(BossRushRun, TheRunGoesThroughTheSixArenasToTheResultsAndBack)
{
    // A record never set, as a slot that has not cleared the rush holds it.
    onRushRoom = [this]
    {
        SetProgress(236, "#");
        harness.SetGlobal("exitem_B", 1); // the time stop unlocked
    };
    BootBossRush(true, {"audio_play_sound", "steam_set_achievement"});
    ASSERT_FALSE(HasFatalFailure());
    harness.SetGlobal("juel05", 3);
    harness.SetGlobal("juel06", 4);
    StandAt(1104);
    TapKey(KEY_UP);
    ASSERT_EQ(Rush("bosslash_start"), GameHarnessValue(1));
    EXPECT_EQ(Rush("bosslash_x"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("stage06_vr_glass", "close"), GameHarnessValue(1));
    // The move waits for the glass to be down.
    StepHeld(5);
    EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(0));
    EXPECT_EQ(InputReal("ignore_A"), 1);
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(1));
    LowerGlass();

    RunArenas(true);
    if (HasFailure()) return;

    // The last arena cleared: the time freezes, the record is kept, the window opens, the
    // rank's rewards are paid and the clear mark written.
    ASSERT_EQ(Progress(236), GameHarnessValue("#"));
    StepHeld();
    const double time = RushReal("time_count");
    EXPECT_EQ(Rush("time_stop"), GameHarnessValue(1));
    EXPECT_EQ(Rush("result_open"), GameHarnessValue(1));
    EXPECT_EQ(Rush("bosslash_x"), GameHarnessValue(6));
    EXPECT_EQ(InputReal("ignore_A"), 1);
    EXPECT_EQ(Music(), "ivent01");
    EXPECT_EQ(Progress(236), GameHarnessValue(std::to_string(static_cast<int>(time))));
    EXPECT_EQ(harness.GetGlobal("juel06"), GameHarnessValue(24));
    EXPECT_EQ(harness.GetGlobal("juel05"), GameHarnessValue(23));
    EXPECT_NEAR(RushReal("window_size"), 0.05, 1e-9);
    std::ifstream config(harness.SaveArea() + "config.ini");
    std::stringstream text;
    text << config.rdbuf();
    EXPECT_NE(text.str().find("all_clear=\"1.000000\""), std::string::npos) << text.str();
    StepHeld(30);
    EXPECT_EQ(RushReal("time_count"), time) << "the time is frozen";
    EXPECT_EQ(harness.GetGlobal("juel06"), GameHarnessValue(24)) << "paid once";
    EXPECT_NEAR(RushReal("window_size"), 1, 1e-9);
    std::vector<std::string> granted;
    for (const GameHarnessCall& call : harness.Calls("steam_set_achievement"))
        granted.push_back(call.args.at(0).text);
    EXPECT_EQ(granted, std::vector<std::string>{"morvane_18"});

    // The dismiss button is heard from the 60th results step on.
    TapKey(KEY_CONFIRM);
    EXPECT_EQ(Rush("result_close"), GameHarnessValue(0));
    // A press seen in the 60th step closes the window.
    ASSERT_TRUE(harness.RunUntil([&] { return RushReal("result_count") >= 59; }, 40, "results step 59"));
    const int64_t dismissed = harness.Frame() + 1;
    TapKey(KEY_CONFIRM);
    ASSERT_EQ(Rush("result_close"), GameHarnessValue(1));
    // The window closes in the 20 steps after the press; the way back becomes due in the step
    // after, and its white starts rising in the next step.
    ASSERT_TRUE(
        harness.RunUntil([&] { return Rush("bosslash_x") == GameHarnessValue(7); }, 30, "the way back"));
    EXPECT_EQ(harness.Frame() - dismissed, 21);
    EXPECT_NEAR(RushReal("window_size"), 0, 1e-9);
    EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(0));

    // The way back under the white: everything of the run cleared, the white stays full.
    StepHeld(50);
    EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(100));
    EXPECT_EQ(Rush("bosslash_start"), GameHarnessValue(1));
    StepHeld();
    EXPECT_EQ(Rush("bosslash_start"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(1104));
    EXPECT_EQ(harness.Get("player", "y"), GameHarnessValue(656));
    EXPECT_EQ(harness.Get("scroll", "destination_x"), GameHarnessValue(1104));
    EXPECT_EQ(harness.Get("scroll", "destination_y"), GameHarnessValue(656 - 32)) << "32 above the player";
    for (const char* cleared : {"bosslash_x", "frame_x", "enemy_x", "ene_des_x", "time_count", "time_stop",
                                "result_open", "result_count", "window_size", "tesvi_to_ostel_bool"})
        EXPECT_EQ(Rush(cleared), GameHarnessValue(0)) << cleared;
    EXPECT_EQ(Rush("result_close"), GameHarnessValue(1));
    EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(100));
    EXPECT_EQ(Music(), "ivent07");
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(0));
    EXPECT_EQ(Progress(236), GameHarnessValue(std::to_string(static_cast<int>(time)))) << "the record stays";

    // The after-run fade: 1 a step; the glass opens below 80; at 0 control returns.
    Step(20);
    EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(80));
    EXPECT_EQ(harness.Get("stage06_vr_glass", "close"), GameHarnessValue(1));
    Step();
    EXPECT_EQ(harness.Get("stage06_vr_glass", "close"), GameHarnessValue(0));
    Step(29);
    EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(50));
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(1104)) << "on the pad while the white is 50 or more";
    Step(50);
    EXPECT_EQ(Rush("bosslash_white"), GameHarnessValue(0));
    EXPECT_EQ(InputReal("ignore_A"), 1);
    EXPECT_LE(harness.Get("player", "x").real, 992) << "walked off the pad";
    Step();
    EXPECT_EQ(InputReal("ignore_A"), 0);
    EXPECT_EQ(Rush("result_close"), GameHarnessValue(0));

    // A second clear, one step faster than the record and in the second rank: the record takes
    // its time, and that rank's rewards and the clear mark come.
    EXPECT_EQ(harness.Get("stage06_vr_glass", "count"), GameHarnessValue(0)) << "the glass has opened";
    StandAt(1104);
    TapKey(KEY_UP);
    ASSERT_EQ(Rush("bosslash_start"), GameHarnessValue(1));
    LowerGlass();
    RunArenas(false);
    ASSERT_FALSE(HasFatalFailure());
    harness.Set("stage06_task", "time_count", 25000);
    const int second = static_cast<int>(RushReal("time_count")) + 1; // the clearing step counts
    SetProgress(236, std::to_string(second + 1).c_str());
    std::remove((harness.SaveArea() + "config.ini").c_str());
    StepHeld();
    EXPECT_EQ(RushReal("time_count"), second);
    EXPECT_EQ(Progress(236), GameHarnessValue(std::to_string(second)));
    EXPECT_EQ(harness.GetGlobal("juel06"), GameHarnessValue(39));
    EXPECT_EQ(harness.GetGlobal("juel05"), GameHarnessValue(43));
    std::ifstream again(harness.SaveArea() + "config.ini");
    std::stringstream againText;
    againText << again.rdbuf();
    EXPECT_NE(againText.str().find("all_clear"), std::string::npos);
}

// Later clears in every rank from the third on: each pays its rank's gems (and the third rank's
// achievement), and the record takes a time only when it is faster.
TEST_F(BossRushRun, EachRankPaysItsRewardsAndOnlyAFasterClearTakesTheRecord)
{
    onRushRoom = [this] { SetProgress(236, "28500"); };
    BootBossRush(true, {"audio_play_sound", "steam_set_achievement"});
    ASSERT_FALSE(HasFatalFailure());
    struct RankCase
    {
        double time;
        const char* achievement; // null: none
        double gems6, gems5;
        const char* record;
    };
    const RankCase ranks[] = {
        {28000, "morvane_20", 10, 15, "28000"}, {35999, nullptr, 8, 10, "28000"},
        {46799, nullptr, 6, 8, "28000"},        {61199, nullptr, 5, 7, "28000"},
        {79199, nullptr, 4, 6, "28000"},        {90000, nullptr, 3, 5, "28000"},
    };
    bool first = true;
    for (const RankCase& rank : ranks)
    {
        SCOPED_TRACE("time " + std::to_string(static_cast<int>(rank.time)));
        harness.SetGlobal("juel06", 0);
        harness.SetGlobal("juel05", 0);
        harness.ClearCalls();
        ClearRushIn(rank.time);
        if (HasFatalFailure()) return;
        EXPECT_EQ(Progress(236), GameHarnessValue(rank.record));
        EXPECT_EQ(harness.GetGlobal("juel06"), GameHarnessValue(rank.gems6));
        EXPECT_EQ(harness.GetGlobal("juel05"), GameHarnessValue(rank.gems5));
        if (first)
        {
            // The dismiss button held down from before the 60th step does not close the window:
            // only the step in which it goes down counts.
            ASSERT_TRUE(harness.RunUntil(
                [&]
                {
                    TestHoldPlayer(harness);
                    return RushReal("result_count") >= 50;
                },
                80, "results step 50"));
            harness.PressKey(KEY_CONFIRM, harness.Frame() + 1, 20);
            StepHeld(25);
            EXPECT_EQ(Rush("result_close"), GameHarnessValue(0));
            first = false;
        }
        DismissAndComeBack();
        if (HasFatalFailure()) return;
        std::vector<std::string> granted;
        for (const GameHarnessCall& call : harness.Calls("steam_set_achievement"))
            granted.push_back(call.args.at(0).text);
        EXPECT_EQ(granted, rank.achievement ? std::vector<std::string>{rank.achievement} : std::vector<std::string>{});
    }
}
} // namespace
#endif
