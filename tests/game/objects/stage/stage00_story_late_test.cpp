// Stage 00's later scenes, played in the stage's room with the earlier scenes seen: the boss
// arrival (the approach, the pan, the drawbridge lowering, the walk in and the boss made; its
// entrance and the fight's start), the boss's kick holding the camera and its defeat sequence
// raising the flag of what follows, what follows the boss, the boss camera, the four tutorials,
// the visit after the ending, the rain and the exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestStage00Late.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Area w's left bank, short of the approach at x 11310 (its floor at 1696).
constexpr double LATE_BANK_X = 11200;
constexpr double LATE_FLOOR_Y = 1695;

class Stage00LateBoss : public TestStage00Late
{
  protected:
    // Boots on the left bank and walks right by the key until the scene starts.
    void ToTheApproach()
    {
        BootLate(LATE_BANK_X, LATE_FLOOR_Y);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Area(), "w");
        ASSERT_TRUE(Walk(
            KEY_RIGHT, [&] { return TaskReal("ivent_bool03e") == 1; }, 120, "the approach"));
    }
    // On to the boss's creation, once the bridge is down.
    void ToTheBoss()
    {
        ToTheApproach();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(harness.RunUntil([&] { return harness.FirstInstance("QVenemy_0_08") != NOONE; }, 400,
                                     "the boss"));
    }
    void SetBoss(const char* variable, double value) { harness.Set("QVenemy_0_08", variable, value); }

    // The fight's start, seen after the step that ran it.
    void ExpectFightStarted()
    {
        EXPECT_TRUE(EntrySet(204));
        EXPECT_EQ(Locked(), 0);
        EXPECT_EQ(HudReal("boss_mode"), 1);
        EXPECT_EQ(HudReal("audio_name_true"), 1);
        EXPECT_EQ(Music(), "boss00");
        EXPECT_EQ(GlobalReal("notsave"), 1);
        const std::vector<GameHarnessCall> captions = Made("patapata_anim_j");
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_NEAR(captions[0].args[0].real, HudReal("xx") + 320, 5);
        EXPECT_NEAR(captions[0].args[1].real, HudReal("yy") + 180, 5);
        EXPECT_EQ(captions[0].args[2].real, -1000);
        EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("開始"));
        EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len"), GameHarnessValue(15));
        EXPECT_EQ(harness.Get("patapata_anim_j", "timer"), GameHarnessValue(60));
    }
};

TEST_F(Stage00LateBoss, PastTheApproachTheCameraPansTheBridgeLowersSheWalksInAndTheBossIsMade)
{
    ToTheApproach();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(PlayerReal("x"), 11310);
    EXPECT_EQ(Camera("scroll_mode"), 1);
    EXPECT_EQ(TaskReal("ivent_bool03a"), 1);
    EXPECT_EQ(Locked(), 1);
    EXPECT_EQ(TaskReal("ivent_bool03b"), 0);

    // The pan: 5 a step until the camera stands over the arena; the bridge starts that step.
    double camera = Camera("v_scrollx");
    int pans = 0;
    while (camera < 11520 && pans < 200)
    {
        EXPECT_NE(Music(), "1");
        Step();
        EXPECT_EQ(Camera("v_scrollx"), camera + 5);
        camera = Camera("v_scrollx");
        EXPECT_EQ(TaskReal("ivent_bool03b"), camera >= 11520 ? 1 : 0) << camera;
        ++pans;
    }
    ASSERT_GE(camera, 11520);
    EXPECT_EQ(Music(), "1");
    const int64_t started = harness.Frame();

    // The bridge lowers over 160 steps and tells the controller once it is down.
    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("ivent_bool03c") == 1; }, 200, "the bridge down"));
    EXPECT_NEAR(static_cast<double>(harness.Frame() - started), 161, 1);
    // Its sound every 14 steps, 12 times; the landing's sound once; the way across made solid.
    const std::vector<int64_t> moving = SoundFrames(117);
    ASSERT_EQ(moving.size(), 12u);
    for (size_t i = 0; i < moving.size(); ++i)
        EXPECT_EQ(moving[i] - moving[0], static_cast<int64_t>(14 * i));
    EXPECT_LE(moving[0] - started, 3);
    EXPECT_EQ(SoundFrames(16), std::vector<int64_t>{harness.Frame()}) << "in the step it lands";
    const GameHarnessValue map = harness.Call("layer_tilemap_get_id", {"collision_map"});
    for (double x : {11376.0, 11536.0, 11695.0})
        EXPECT_EQ(harness.Call("tilemap_get_at_pixel", {map, x, 1710}).real, 1) << x;
    EXPECT_EQ(Camera("v_scrollx"), camera) << "the camera stays over the arena";

    // She walks right to x 11424 with the input still locked; the boss is made once.
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("x") >= 11424; }, 120, "the walk in"));
    Step(20);
    const double stood = PlayerReal("x");
    Step(10);
    EXPECT_EQ(PlayerReal("x"), stood) << "she stops";
    EXPECT_LT(stood, 11424 + 16);
    EXPECT_EQ(Locked(), 1);
    const std::vector<GameHarnessCall> bosses = Made("QVenemy_0_08");
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0].args[0].real, 11980);
    EXPECT_EQ(bosses[0].args[1].real, 1424);
    EXPECT_EQ(bosses[0].args[2].real, 400);
    // Until the boss has made its entrance there is no message and no fight.
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(TaskReal("ivent_bool03d"), 0);
    EXPECT_FALSE(EntrySet(204));
}

TEST_F(Stage00LateBoss, TheEntrancesMusicAndMessageOpenAtItsCountsAndTheMessagesEndStartsTheFight)
{
    ToTheBoss();
    ASSERT_FALSE(HasFatalFailure());
    harness.SetGlobal("music_play", "");
    // The boss's entrance: it lands after its flight and counts the steps since.
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("QVenemy_0_08", "appearance").real == 1; }, 80,
                                 "the landing"));
    EXPECT_EQ(Music(), "");
    ASSERT_TRUE(harness.RunUntil([&] { return Music() == "ivent02"; }, 3, "the event music"));
    EXPECT_LE(harness.Get("QVenemy_0_08", "message_interval").real, 2) << "at its count 1";
    EXPECT_EQ(BoxMessage(), "");
    ASSERT_TRUE(harness.RunUntil([&] { return BoxMessage() == "#s06"; }, 70, "the message"));
    EXPECT_NEAR(harness.Get("QVenemy_0_08", "message_interval").real, 60, 1) << "at its count 60";
    EXPECT_EQ(TaskReal("ivent_bool03d"), 1);
    EXPECT_FALSE(EntrySet(204));

    ASSERT_TRUE(ReadToEnd("#s06"));
    ASSERT_TRUE(harness.RunUntil([&] { return EntrySet(204); }, 3, "the fight"));
    ExpectFightStarted();

    // The fight is on: the camera stands midway between player and boss, the player held in the
    // view, except while the boss steers the camera itself.
    ASSERT_TRUE(CloseBox());
    Step();
    // The controller may read the boss before or after its walk of 2 pixels in the step.
    const double bossX = harness.Get("QVenemy_0_08", "x").real;
    EXPECT_NEAR(Camera("v_scrollx"), (PlayerReal("x") + bossX) / 2, 1);
    EXPECT_EQ(Camera("wall_mode"), 1);
    harness.Set("stage00_task", "window_lock", 1);
    harness.Set("scroll", "v_scrollx", 11600);
    Step(3);
    EXPECT_EQ(Camera("v_scrollx"), 11600);
    harness.Set("stage00_task", "window_lock", 0);
    Step();
    EXPECT_NEAR(Camera("v_scrollx"), (PlayerReal("x") + harness.Get("QVenemy_0_08", "x").real) / 2, 1);
    // The arrival stays quiet from now on.
    SetBoss("message_interval", 60);
    Step(3);
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(Made("patapata_anim_j").size(), 1u);
}

TEST_F(Stage00LateBoss, WhileSavingIsForbiddenTheEntranceSkipsTheMessageAndTheFightStartsAtOnce)
{
    ToTheBoss();
    ASSERT_FALSE(HasFatalFailure());
    harness.SetGlobal("notsave", 1);
    SetBoss("appearance", 1);
    SetBoss("message_interval", 1);
    Step();
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(TaskReal("ivent_bool03d"), 1);
    ExpectFightStarted();
}

TEST_F(Stage00LateBoss, TheBossesKickHoldsTheCameraWhereSheStoodAndItsDefeatSequenceRaisesTheFlagAsItEnds)
{
    ToTheBoss();
    ASSERT_FALSE(HasFatalFailure());
    harness.SetGlobal("notsave", 1); // the fight starts as soon as the boss has landed
    ASSERT_TRUE(harness.RunUntil([&] { return HudReal("boss_mode") == 1; }, 80, "the fight"));
    harness.Set("QVenemy_0_08", "attack_number00", 2); // the kick is the rotation's next pick
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("QVenemy_0_08", "attack_03a").real == 10; }, 200,
                                 "the kick's take-off"));
    EXPECT_EQ(TaskReal("window_lock"), 1);
    const double held = Camera("v_scrollx");
    EXPECT_EQ(held, PlayerReal("x"));
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("QVenemy_0_08", "attack_03a").real == 69; }, 80,
                                 "the dive"));
    EXPECT_EQ(TaskReal("window_lock"), 1);
    EXPECT_EQ(Camera("v_scrollx"), held) << "the controller leaves the camera where the kick put it";
    Step();
    EXPECT_EQ(TaskReal("window_lock"), 0) << "released at the impact";

    // Beaten, the boss hands over to its defeat sequence, which at its end gives everything back
    // and raises the flag of what follows.
    harness.Set("QVenemy_0_08", "enemy_hp", 0);
    Step();
    ASSERT_NE(harness.FirstInstance("QVdestroy_0_08"), NOONE);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (harness.FirstInstance("QVdestroy_0_08") == NOONE) return true;
            if (BoxMessage() != "" && harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
            return false;
        },
        2000, "the defeat sequence's end"));
    EXPECT_EQ(TaskReal("ivent_bool08a"), 1);
    EXPECT_EQ(Locked(), 0);
    EXPECT_EQ(Music(), "bgm00");
    EXPECT_EQ(Camera("wall_mode"), 0);
    EXPECT_EQ(Camera("scroll_mode"), 0);
}

TEST_F(Stage00LateBoss, WithTheCameraAlreadyOverTheArenaTheBridgeStartsInTheScenesFirstStep)
{
    // In the arena beyond the pit: the camera, following her, stands right of 11520.
    BootLate(11900, LATE_FLOOR_Y);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("ivent_bool03e") == 1; }, 10, "the scene"));
    EXPECT_GE(Camera("v_scrollx"), 11520);
    EXPECT_EQ(TaskReal("ivent_bool03b"), 1);
    EXPECT_EQ(Music(), "1");
    EXPECT_EQ(Locked(), 1);
}

TEST_F(Stage00LateBoss, WithoutTheBridgeTheSceneWaitsAfterThePanWithTheInputLocked)
{
    ToTheApproach();
    ASSERT_FALSE(HasFatalFailure());
    for (int32_t piece : Instances("hanebashi_ob"))
        harness.Destroy(piece);
    ASSERT_TRUE(harness.RunUntil([&] { return Camera("v_scrollx") >= 11520; }, 200, "the pan"));
    Step(30);
    EXPECT_EQ(TaskReal("ivent_bool03b"), 0);
    EXPECT_EQ(Locked(), 1);
    EXPECT_NE(Music(), "1");
    EXPECT_TRUE(Made("QVenemy_0_08").empty());
}

TEST_F(Stage00LateBoss, AfterTheDefeatTheMessageComesAt120AndItsEndFadesSlowlyToRoom12)
{
    ToTheBoss();
    ASSERT_FALSE(HasFatalFailure());
    // The boss beaten and its defeat sequence over, which raises the flag as it ends.
    harness.Destroy(harness.FirstInstance("QVenemy_0_08"));
    harness.Set("stage00_task", "ivent_bool08a", 1);
    Step(119);
    EXPECT_EQ(BoxMessage(), "");
    Step();
    EXPECT_EQ(TaskReal("ivent_bool08b"), 120);
    EXPECT_EQ(BoxMessage(), "#s17");
    EXPECT_EQ(Music(), "ivent01");
    ASSERT_TRUE(ReadToEnd("#s17"));
    Step();
    EXPECT_EQ(harness.Get("stage_task", "blackfade").real, 1);
    EXPECT_EQ(harness.Get("stage_task", "goto_room").real, 12);
    EXPECT_EQ(harness.Get("stage_task", "fade_slow").real, 1);
    EXPECT_EQ(Music(), "0");
}

// ---- Tutorials ------------------------------------------------------------------------------

class Stage00LateTutorials : public TestStage00Late
{
  protected:
    // In the start area with the time stop unlocked.
    void BootTutorials(double x = 960, double y = LATE_FLOOR_Y)
    {
        BootLate(x, y, SeenBefore(),
                 [this]
                 {
                     harness.SetGlobal("exitem_B", 1);
                     harness.SetGlobal("mp", 100);
                 });
    }
};

TEST_F(Stage00LateTutorials, TheTimeStopsTutorialOpensAtItsCount39OnlyTheFirstTime)
{
    BootTutorials();
    ASSERT_FALSE(HasFatalFailure());
    Step(5);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    ASSERT_TRUE(harness.RunUntil([&] { return BoxMessage() != ""; }, 60, "the tutorial"));
    EXPECT_EQ(BoxMessage(), "#t11");
    EXPECT_EQ(PlayerReal("pause_ivent_count"), 39);
    EXPECT_TRUE(EntrySet(207));
    ASSERT_TRUE(CloseBox());
    Step(5);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 0);
    Step(5);
    // A later stop shows nothing.
    const size_t boxes = Made("textbox").size();
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    Step(60);
    EXPECT_EQ(Made("textbox").size(), boxes);
}

TEST_F(Stage00LateTutorials, TheItemTutorialNeedsTheCellTheStretchAndAnItemTakenAtOnce)
{
    struct Place
    {
        double x, y;
        double items;
        bool shown;
    };
    // Cell (10, 13) spans x 6400 to 7040 and y 1440 to 1800.
    const Place places[] = {
        {6400, 1600, 1, false},                         // the stretch's ends do not count
        {6622, 1600, 1, false}, {6500, 1600, 0, false}, // no item taken
        {6500, 1300, 1, false},                         // the cell above
        {6401, 1600, 1, true},  {6500, 1600, 1, false}, // once only
    };
    BootTutorials();
    ASSERT_FALSE(HasFatalFailure());
    for (const Place& place : places)
    {
        SCOPED_TRACE(std::to_string(place.x) + ", " + std::to_string(place.y) + " items " +
                     std::to_string(place.items));
        harness.SetGlobal("exitem_B", place.items);
        const size_t before = Made("textbox").size();
        for (int i = 0; i < 4; ++i)
        {
            Hold(place.x, place.y);
            Step();
        }
        EXPECT_EQ(Made("textbox").size(), before + (place.shown ? 1 : 0));
        if (place.shown)
        {
            EXPECT_EQ(BoxMessage(), "#t12");
            EXPECT_TRUE(EntrySet(208));
            ASSERT_TRUE(CloseBox());
        }
        else
            EXPECT_EQ(BoxMessage(), "");
    }
}

TEST_F(Stage00LateTutorials, ThePopupTutorialsOpenAtThePopupsAge48OnceEach)
{
    struct Popup
    {
        double index;
        const char* message; // "" when none
        int entry;
    };
    const Popup popups[] = {{3, "", 0}, {2, "#t14", 209}, {2, "", 0}, {6, "#t15", 210}, {6, "", 0}};
    BootTutorials();
    ASSERT_FALSE(HasFatalFailure());
    for (const Popup& popup : popups)
    {
        SCOPED_TRACE(popup.index);
        const size_t before = Made("textbox").size();
        const int32_t made = harness.Create("mini_status", 320, 180, -500);
        SetOf(made, "set_index", popup.index);
        ASSERT_TRUE(harness.RunUntil([&] { return !Alive(made) || BoxMessage() != ""; }, 100, "the popup"));
        if (popup.message[0] == '\0')
        {
            EXPECT_EQ(Made("textbox").size(), before);
            continue;
        }
        EXPECT_EQ(BoxMessage(), popup.message);
        EXPECT_EQ(RealOf(made, "count"), 48);
        EXPECT_TRUE(EntrySet(popup.entry));
        ASSERT_TRUE(CloseBox());
        ASSERT_TRUE(harness.RunUntil([&] { return !Alive(made); }, 100, "the popup's end"));
    }
}

// ---- The visit after the ending -------------------------------------------------------------

// Area "+" is cell (11, 1), its floor at 672.
constexpr double LATE_VISIT_START_X = 7660;
constexpr double LATE_VISIT_Y = 671;

class Stage00LateVisit : public TestStage00Late
{
  protected:
    void BootVisit(bool ended)
    {
        std::vector<int> entries = SeenBefore();
        if (ended) entries.push_back(228);
        BootLate(LATE_VISIT_START_X, LATE_VISIT_Y, entries);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Area(), "+");
    }
};

TEST_F(Stage00LateVisit, AfterTheEndingTheFirstMessageThenTheRobotSceneComeOnTheWayLeft)
{
    BootVisit(true);
    ASSERT_FALSE(HasFatalFailure());
    Step(5);
    EXPECT_FALSE(EntrySet(230)) << "right of x 7616";
    ASSERT_TRUE(Walk(
        KEY_LEFT, [&] { return EntrySet(230); }, 120, "the first message"));
    EXPECT_LT(PlayerReal("x"), 7616);
    EXPECT_EQ(Locked(), 1);
    EXPECT_EQ(BoxMessage(), "#s56");
    ASSERT_TRUE(ReadToEnd("#s56"));
    Step();
    EXPECT_EQ(Locked(), 0);
    EXPECT_FALSE(EntrySet(231));
    ASSERT_TRUE(CloseBox());

    // Further left the robot scene starts; the robot comes on its 30th step.
    harness.SetGlobal("music_play", "");
    ASSERT_TRUE(Walk(
        KEY_LEFT, [&] { return EntrySet(231); }, 120, "the robot scene"));
    const int64_t started = harness.Frame();
    EXPECT_LT(PlayerReal("x"), 7488);
    EXPECT_EQ(TaskReal("ivent_bool09a"), 1);
    EXPECT_EQ(Music(), "1");
    EXPECT_EQ(Locked(), 1);
    ASSERT_TRUE(harness.RunUntil([&] { return !Made("tesvi_stage05_ivent_robo").empty(); }, 60, "the robot"));
    const std::vector<GameHarnessCall> robots = Made("tesvi_stage05_ivent_robo");
    ASSERT_EQ(robots.size(), 1u);
    EXPECT_EQ(robots[0].frame - started, 29) << "on the scene's 30th step";
    EXPECT_EQ(robots[0].args[0].real, 7356);
    EXPECT_EQ(robots[0].args[1].real, 496);
    EXPECT_EQ(robots[0].args[2].real, harness.Get("player_vision", "depth").real + 10);
    Step(40);
    EXPECT_EQ(Made("tesvi_stage05_ivent_robo").size(), 1u);

    // The character the robot brings, once she stands on the ground (set where she would).
    const int32_t visitor = harness.Create("tesvi_stage05_ivent", 7356, 600, 0);
    Step(3);
    EXPECT_EQ(BoxMessage(), "") << "not landed yet";
    SetOf(visitor, "landing", 1);
    Step();
    EXPECT_EQ(TaskReal("ivent_bool09c"), 1);
    EXPECT_EQ(BoxMessage(), "#s57");
    EXPECT_EQ(Music(), "ivent08");
    ASSERT_TRUE(ReadToEnd("#s57"));
    Step();
    EXPECT_EQ(RealOf(visitor, "back_on"), 1) << "she leaves";
    ASSERT_TRUE(CloseBox());
    Step(5);
    EXPECT_EQ(BoxMessage(), "") << "the robot is still there";
    // The robot gone, the last message; its end closes the scene.
    harness.Destroy(harness.FirstInstance("tesvi_stage05_ivent_robo"));
    Step();
    EXPECT_EQ(BoxMessage(), "#s58");
    ASSERT_TRUE(ReadToEnd("#s58"));
    Step();
    EXPECT_EQ(TaskReal("ivent_bool09a"), 0);
    EXPECT_EQ(Music(), "bgm00");
    EXPECT_EQ(Locked(), 0);
}

TEST_F(Stage00LateVisit, BeforeTheEndingOrOutsideAreaPlusNothingHappens)
{
    BootVisit(false);
    ASSERT_FALSE(HasFatalFailure());
    // Left across the whole area before the ending: nothing.
    ASSERT_TRUE(Walk(
        KEY_LEFT, [&] { return PlayerReal("x") < 7100; }, 300, "across the area"));
    Step(5);
    EXPECT_FALSE(EntrySet(230));
    EXPECT_FALSE(EntrySet(231));
    EXPECT_EQ(Locked(), 0);
    EXPECT_EQ(BoxMessage(), "");
    // After the ending (the slot says so), in area f below: nothing either.
    SetEntry(228, "1");
    for (int i = 0; i < 5; ++i)
    {
        Hold(7400, LATE_FLOOR_Y);
        Step();
    }
    ASSERT_EQ(Area(), "f");
    EXPECT_FALSE(EntrySet(230));
    EXPECT_EQ(BoxMessage(), "");
    // Back in area "+", the message opens at once.
    for (int i = 0; i < 3; ++i)
    {
        Hold(7400, LATE_VISIT_Y);
        Step();
    }
    EXPECT_TRUE(EntrySet(230));
    EXPECT_EQ(BoxMessage(), "#s56");
}

// ---- Rain and the exit ----------------------------------------------------------------------

class Stage00LateRain : public TestStage00Late
{
  protected:
    // The drops made in each of the next `frames` frames.
    std::vector<int> DropsPerFrame(int frames)
    {
        std::vector<int> counts;
        for (int i = 0; i < frames; ++i)
        {
            Step();
            counts.push_back(static_cast<int>(MadeIn("rain_ob", harness.Frame()).size()));
        }
        return counts;
    }
};

TEST_F(Stage00LateRain, ADropEveryStepAcrossTheViewAboveItInTheForegroundLandingOnTheFloor)
{
    BootLate(960, LATE_FLOOR_Y, SeenBefore(), [this] { harness.SetGlobal("mp", 100); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Area(), "a");
    EXPECT_EQ(DropsPerFrame(20), std::vector<int>(20, 1));
    for (const GameHarnessCall& drop : MadeIn("rain_ob", harness.Frame()))
    {
        EXPECT_GE(drop.args[0].real, HudReal("xx"));
        EXPECT_LE(drop.args[0].real, HudReal("xx") + 640);
        EXPECT_EQ(drop.args[1].real, HudReal("yy") - 16);
        EXPECT_EQ(drop.args[2].real, 110);
    }
    // The drops stay in front in the start area and land on its floor.
    const std::vector<int32_t> drops = Instances("rain_ob");
    ASSERT_FALSE(drops.empty());
    EXPECT_EQ(RealOf(drops.front(), "depth"), 110);
    int landed = 0;
    for (int i = 0; i < 60 && landed == 0; ++i)
    {
        Step();
        for (int32_t drop : Instances("rain_ob"))
            if (RealOf(drop, "des_anim") == 1)
            {
                ++landed;
                EXPECT_NEAR(RealOf(drop, "y"), 1680, 12);
            }
    }
    EXPECT_GT(landed, 0);
}

TEST_F(Stage00LateRain, TheDropsAreInFrontInTheAreasOfTheForegroundRowAndBehindElsewhere)
{
    struct Place
    {
        const char* area;
        double x;
        double depth;
    };
    // All in the map row 13 (y 1440 to 1800); area f's cell there is not in the foreground.
    const Place places[] = {{"a", 960, 110},   {"b", 3000, 110},  {"v", 9000, 110},
                            {"%", 10500, 110}, {"w", 11200, 110}, {"f", 7400, 730}};
    std::vector<int> entries = SeenBefore();
    entries.push_back(204); // no boss arrival in area w
    BootLate(960, LATE_FLOOR_Y, entries);
    ASSERT_FALSE(HasFatalFailure());
    for (const Place& place : places)
    {
        SCOPED_TRACE(place.area);
        for (int i = 0; i < 4; ++i)
        {
            Hold(place.x, 1600);
            Step();
        }
        ASSERT_EQ(Area(), place.area);
        const std::vector<GameHarnessCall> made = MadeIn("rain_ob", harness.Frame() - 1);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].args[2].real, 110) << "made at 110";
        // Every drop that has had a step here (the newest is made after the drops' steps).
        const std::vector<int32_t> drops = Instances("rain_ob");
        ASSERT_GE(drops.size(), 2u);
        for (size_t i = 0; i + 1 < drops.size(); ++i)
            EXPECT_EQ(RealOf(drops[i], "depth"), place.depth);
    }
}

TEST_F(Stage00LateRain, WhileTimeIsStoppedNoDropsTheCountGoesOnAndTheNextStepDropsAtOnce)
{
    // The time stop's tutorial seen (its box would hold the stop button).
    std::vector<int> entries = SeenBefore();
    entries.push_back(207);
    BootLate(960, LATE_FLOOR_Y, entries,
             [this]
             {
                 harness.SetGlobal("mp", 100);
                 harness.SetGlobal("exitem_B", 1);
             });
    ASSERT_FALSE(HasFatalFailure());
    Step(5);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double counted = TaskReal("rain_count");
    EXPECT_EQ(DropsPerFrame(45), std::vector<int>(45, 0));
    EXPECT_GE(TaskReal("rain_count"), counted + 40) << "the count goes on";
    // The stop ended by the button: the first step after it drops.
    const int64_t ended = TapStop();
    ASSERT_EQ(PlayerReal("pause"), 0);
    EXPECT_EQ(MadeIn("rain_ob", ended).size(), 1u) << "at once";
    EXPECT_EQ(TaskReal("rain_count"), 0);
}

TEST_F(Stage00LateRain, InSlowMotionOneDropInTen)
{
    BootLate(960, LATE_FLOOR_Y, SeenBefore(), [this] { harness.SetGlobal("mp", 100); });
    ASSERT_FALSE(HasFatalFailure());
    // Slow motion: the attack button charged fully and let go.
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1, 45);
    Step(46);
    ASSERT_EQ(PlayerReal("slow"), 1);
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    // Its start holds the game for a moment (the pause gate keeps the controller still).
    Step(40);
    std::vector<int> expected(30, 0);
    const std::vector<int> slow = DropsPerFrame(30);
    int first = -1;
    for (int i = 0; i < 30; ++i)
        if (slow[i] && first < 0) first = i;
    ASSERT_GE(first, 0);
    ASSERT_LT(first, 10);
    for (int i = first; i < 30; i += 10)
        expected[i] = 1;
    EXPECT_EQ(slow, expected);
}

// Area w's drops, over the pool: a drop 40 px right of the pool's edge stirs its entry 20.
TEST_F(Stage00LateRain, OverAreaWsPoolADropLandsOnTheWaterAndStirsTheEntryAtHalfItsDistance)
{
    BootLate(LATE_BANK_X, LATE_FLOOR_Y);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Area(), "w");
    const int32_t pool = harness.FirstInstance("water_ob");
    ASSERT_NE(pool, NOONE);
    const double edge = RealOf(pool, "x");
    // One of the story's drops, moved over the pool 40 px right of its edge.
    Step();
    const std::vector<GameHarnessCall> made = MadeIn("rain_ob", harness.Frame());
    ASSERT_EQ(made.size(), 1u);
    int32_t drop = NOONE;
    for (int32_t id : Instances("rain_ob"))
        if (RealOf(id, "y") <= made[0].args[1].real + 10) drop = id;
    ASSERT_NE(drop, NOONE);
    SetOf(drop, "x", edge + 40);
    Game_SetVarOn(pool, VAR_suimen_power, 0, 20);
    ASSERT_TRUE(
        harness.RunUntil([&] { return !Alive(drop) || RealOf(drop, "des_anim") == 1; }, 80, "landing"));
    ASSERT_TRUE(Alive(drop));
    EXPECT_EQ(RealOf(drop, "x"), edge + 40);
    EXPECT_EQ(RealOf(drop, "depth"), 110) << "in front";
    EXPECT_GE(RealOf(drop, "y") + 15, RealOf(pool, "y")) << "on the water";
    // Written 1 (and perhaps faded once by the pool's own step since).
    const GameValue power = Game_VarOf(pool, VAR_suimen_power);
    const GameValue* entry = Game_ElementIn(power, 20);
    ASSERT_NE(entry, nullptr);
    EXPECT_GT(entry->Real(), 0.9);
    EXPECT_LE(entry->Real(), 1);
}

TEST_F(Stage00LateRain, InTheExitsCircleTheFadeToRoom6StartsWithTheInputLocked)
{
    // After the fight (the bridge down; the arrival stays quiet).
    std::vector<int> entries = SeenBefore();
    entries.push_back(204);
    BootLate(12100, LATE_FLOOR_Y, entries);
    ASSERT_FALSE(HasFatalFailure());
    harness.SetGlobal("mapchange_pos", 3);
    Step(3);

    EXPECT_EQ(harness.Get("stage_task", "blackfade").real, 0);
    ASSERT_TRUE(Walk(
        KEY_RIGHT, [&] { return harness.Get("stage_task", "blackfade").real == 1; }, 120, "the exit"));
    EXPECT_GT(PlayerReal("x"), 12224 - 48);
    EXPECT_EQ(harness.Get("stage_task", "goto_room").real, 6);
    EXPECT_EQ(Music(), "3");
    EXPECT_EQ(GlobalReal("mapchange_pos"), 0);
    EXPECT_EQ(Locked(), 1);
    // Standing on in the circle writes the same again.
    harness.SetGlobal("music_play", "");
    Step();
    EXPECT_EQ(harness.Get("stage_task", "blackfade").real, 1);
    EXPECT_EQ(harness.Get("stage_task", "goto_room").real, 6);
    EXPECT_EQ(Music(), "3");
    EXPECT_EQ(GlobalReal("mapchange_pos"), 0);
    EXPECT_EQ(Locked(), 1);
}
// Without the HUD the view's edges read 0: the drops fall from (0 to 640, -16); the fight's
// start writes nothing to the HUD and puts its caption at (320, 180).
TEST_F(Stage00LateBoss, WithoutTheHudItsEdgesReadZeroAndItsWritesAreDropped)
{
    ToTheBoss();
    ASSERT_FALSE(HasFatalFailure());
    harness.Destroy(harness.FirstInstance("gauge"));
    harness.SetGlobal("notsave", 1);
    SetBoss("appearance", 1);
    Step();
    EXPECT_TRUE(EntrySet(204));
    EXPECT_EQ(Music(), "boss00");
    const std::vector<GameHarnessCall> captions = Made("patapata_anim_j");
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].args[0].real, 320);
    EXPECT_EQ(captions[0].args[1].real, 180);
    const std::vector<GameHarnessCall> drops = MadeIn("rain_ob", harness.Frame());
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_GE(drops[0].args[0].real, 0);
    EXPECT_LE(drops[0].args[0].real, 640);
    EXPECT_EQ(drops[0].args[1].real, -16);
    // The boss camera waits for the HUD's boss bar, which reads 0.
    const double camera = Camera("v_scrollx");
    SetBoss("x", 11900);
    Step(2);
    EXPECT_EQ(Camera("v_scrollx"), camera);
}

} // namespace
#endif
