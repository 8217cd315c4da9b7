// The book boss on the time-stop stage, made as the story's room makes it or as the boss rush's
// spawner does, its arena written round the player's hall: its record; the entrance with its
// rise, casting pose and two books, waiting for the boss bar; the eased hover and the turn of
// its pose toward the player; the hit's flash and jolt, the trail and its after-images; the
// fixed cycle of seven attacks in the first phase, the half-health event between attacks and
// the second phase's added shots; its clocks in slow motion; the defeat, which hands over to
// its defeat object. In stage 02's room, the controller that starts the fight.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BOOK_BOSS_LEFT = 200, BOOK_BOSS_RIGHT = 1240, BOOK_BOSS_FLOOR = 992;
constexpr double BOOK_BOSS_X = 720, BOOK_BOSS_Y = 840, BOOK_BOSS_DEPTH = 300;
constexpr double BOOK_BOSS_DEG = 0.017453292519943295;
constexpr double BOOK_BOSS_WHITE = 16777215;

double BookBossColour(int r, int g, int b)
{
    return r + g * 256.0 + b * 65536.0;
}

// What one step left: the boss after its step, its books as the boss saw them (before theirs).
// The recorded calls are taken out of the harness after every step, so that long runs stay
// cheap: each snap keeps what its step made and played.
struct BookBossSnap
{
    int64_t frame = 0;
    double x = 0, y = 0, depth = 0, xscale = 0, attack = 0;
    double bookX[4] = {}, bookY[4] = {};
    std::vector<GameHarnessCall> made;
    std::vector<double> sounds;
};
// The books in the order the boss holds them: inner left, inner right, outer left, outer right.
const char* const BOOK_BOSS_BOOKS[] = {"left_book_ob", "right_book_ob", "left_end_book_ob",
                                       "right_end_book_ob"};

class BookBossStage : public TestShotStage
{
  protected:
    void SetUp() override
    {
        BootShots();
        if (HasFatalFailure()) return;
        harness.Record("gpu_set_fog");
        // The shots pass through her: no knock-back, no lost life in the long runs.
        SetPlayer("skill_invincible", 1);
    }
    void Arena()
    {
        SetOf(boss, "x_set_left", BOOK_BOSS_LEFT);
        SetOf(boss, "x_set_right", BOOK_BOSS_RIGHT);
        SetOf(boss, "y_set_bottom", BOOK_BOSS_FLOOR);
    }
    // As the story's room has it: made where it rises from, its arena round the hall.
    int32_t StoryBoss()
    {
        boss = harness.Create("QVenemy_0_28", BOOK_BOSS_X, BOOK_BOSS_Y, BOOK_BOSS_DEPTH);
        Arena();
        return boss;
    }
    // As the boss rush's spawner makes it: past its rise, at the middle of its arena.
    int32_t RushBoss()
    {
        boss = harness.Create("QVenemy_0_28", BOOK_BOSS_X, BOOK_BOSS_Y, BOOK_BOSS_DEPTH);
        SetOf(boss, "appearance_count", 59);
        Arena();
        SetOf(boss, "move_dis_x", (BOOK_BOSS_LEFT + BOOK_BOSS_RIGHT) / 2);
        SetOf(boss, "bosslash_mode", 1);
        SetOf(boss, "camera_vs", 1);
        SetOf(boss, "temp_x", BOOK_BOSS_X);
        SetOf(boss, "temp_y", BOOK_BOSS_Y);
        return boss;
    }
    // The rush's entrance run through; then the boss bar comes up as the controller raises it.
    // The next frame is the fight's first.
    void StartFight()
    {
        Step(161);
        ASSERT_EQ(RealOf(boss, "appearance"), 1);
        SetHud("boss_mode", 1);
    }
    double Book(int k) { return RealOf(boss, BOOK_BOSS_BOOKS[k]); }

    // One step, with what the boss saw of its books and where it stood after it.
    BookBossSnap Snap()
    {
        BookBossSnap snap;
        for (int k = 0; k < 4; ++k)
        {
            const double book = Book(k);
            if (book < 0 || !Alive(static_cast<int32_t>(book))) continue;
            snap.bookX[k] = RealOf(static_cast<int32_t>(book), "x");
            snap.bookY[k] = RealOf(static_cast<int32_t>(book), "y");
        }
        harness.ClearCalls();
        Step();
        snap.frame = harness.Frame();
        snap.x = RealOf(boss, "x");
        snap.y = RealOf(boss, "y");
        snap.depth = RealOf(boss, "depth");
        snap.xscale = RealOf(boss, "image_xscale");
        snap.attack = RealOf(boss, "attack_number");
        snap.made = harness.Calls("instance_create_depth");
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            snap.sounds.push_back(call.args.at(0).real);
        latest = snap.made;
        return snap;
    }
    // The next attack: the steps of the pause before it (the boss between attacks or waiting),
    // then its steps from the one it is chosen in until the boss leaves it (at most `budget`;
    // 1 stops after its first), each step's snap. `each` runs after every step of the attack, with its number
    // (1: the first), to look at what the step made while it lives; `eachPause` after every pause step.
    struct BookBossRun
    {
        std::vector<BookBossSnap> pause;
        std::vector<BookBossSnap> steps;
    };
    BookBossRun NextAttack(double state, int budget, const std::function<void(int step)>& each = {},
                           const std::function<void(int step)>& eachPause = {})
    {
        BookBossRun run;
        BookBossSnap snap = Snap();
        constexpr size_t LONGEST_PAUSE = 400;
        while (snap.attack <= 1 && run.pause.size() < LONGEST_PAUSE)
        {
            run.pause.push_back(snap);
            if (eachPause) eachPause(static_cast<int>(run.pause.size()));
            snap = Snap();
        }
        EXPECT_EQ(snap.attack, state);
        run.steps.push_back(snap);
        if (each) each(1);
        while (run.steps.back().attack == state && static_cast<int>(run.steps.size()) < budget)
        {
            run.steps.push_back(Snap());
            if (each) each(static_cast<int>(run.steps.size()));
        }
        if (budget > 1)
        {
            EXPECT_NE(run.steps.back().attack, state) << "attack " << state << " ran past " << budget;
        }
        return run;
    }

    // The objects made in a step of the run (1: its first).
    std::vector<GameHarnessCall> MadeAt(const char* object, const std::vector<BookBossSnap>& snaps, int step)
    {
        std::vector<GameHarnessCall> made;
        const double index = harness.ObjectIndex(object);
        for (const GameHarnessCall& call : snaps.at(step - 1).made)
            if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
        return made;
    }
    // The steps of the run (1: the first) in which the object was made.
    std::vector<int> StepsMaking(const char* object, const std::vector<BookBossSnap>& snaps)
    {
        std::vector<int> steps;
        for (size_t i = 0; i < snaps.size(); ++i)
            if (!MadeAt(object, snaps, static_cast<int>(i) + 1).empty())
                steps.push_back(static_cast<int>(i) + 1);
        return steps;
    }
    // The steps of the run in which the sound started.
    std::vector<int> StepsSounding(double sound, const std::vector<BookBossSnap>& snaps)
    {
        std::vector<int> steps;
        for (size_t i = 0; i < snaps.size(); ++i)
            if (std::find(snaps[i].sounds.begin(), snaps[i].sounds.end(), sound) != snaps[i].sounds.end())
                steps.push_back(static_cast<int>(i) + 1);
        return steps;
    }
    // A variable of every instance of the object the latest snap's step made, as it is now.
    std::vector<double> MadeNowRead(const char* object, const char* variable)
    {
        std::vector<double> values;
        const double index = harness.ObjectIndex(object);
        for (const GameHarnessCall& call : latest)
            if (call.args.size() == 4 && call.args[3].real == index)
                values.push_back(RealOf(MadeId(call), variable));
        return values;
    }
    static double X(const GameHarnessCall& call) { return call.args.at(0).real; }
    static double Y(const GameHarnessCall& call) { return call.args.at(1).real; }
    static double Depth(const GameHarnessCall& call) { return call.args.at(2).real; }

    // The colour every book was last asked to flash in (the flash itself ends by its own count).
    void ExpectBooksFlash(double colour)
    {
        for (int32_t book : Instances("quarn_book_ob"))
            EXPECT_EQ(RealOf(book, "make_colors"), colour) << book;
    }
    // Every book was asked in this step to light its outline for the flash.
    void ExpectBooksOutlined(const char* attack)
    {
        for (int32_t book : Instances("quarn_book_ob"))
            EXPECT_EQ(RealOf(book, "outline_true"), 1) << attack << " " << book;
    }
    // The sprites of the one-shot rings the boss made in the latest snap's step (its shots make
    // their own, at their depths).
    std::vector<double> RingSprites()
    {
        std::vector<double> sprites;
        const double index = harness.ObjectIndex("pemrith_bullet_ring_ob");
        for (const GameHarnessCall& call : latest)
            if (call.args.size() == 4 && call.args[3].real == index && Depth(call) == RealOf(boss, "depth") - 50)
                sprites.push_back(RealOf(MadeId(call), "sprite_index"));
        return sprites;
    }
    void ExpectBookOffset(int k, double dx, double dy)
    {
        const int32_t book = static_cast<int32_t>(Book(k));
        EXPECT_EQ(RealOf(book, "move_space_x"), dx) << BOOK_BOSS_BOOKS[k];
        EXPECT_EQ(RealOf(book, "move_space_y"), dy) << BOOK_BOSS_BOOKS[k];
    }

    int32_t boss = NOONE;
    std::vector<GameHarnessCall> latest;
};

TEST_F(BookBossStage, TheCreateSetsItsRecordAndTheDebugFlagLeavesItOneHitPoint)
{
    StoryBoss();
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {{"enemy_hp", 3500},
                       {"enemy_id", 8},
                       {"enemy_atk", 22},
                       {"experience", 180},
                       {"invincible", 1},
                       {"damage_flash", 0},
                       {"flash_count", 0},
                       {"dmage_shockwave", 0},
                       {"shockwave_count", 0},
                       {"image_blend", BOOK_BOSS_WHITE},
                       {"appearance", 0},
                       {"appearance_count", 0},
                       {"move_dis_x", BOOK_BOSS_X},
                       {"move_dis_y", BOOK_BOSS_Y},
                       {"temp_x", BOOK_BOSS_X},
                       {"temp_y", BOOK_BOSS_Y},
                       {"dis_space_x", 0},
                       {"huwahuwa_span", 0},
                       {"free_dir", 1},
                       {"dir_dis", 0},
                       {"dir", 0},
                       {"camera_vs", 0},
                       {"attack_number", 0},
                       {"attack_number00", 0},
                       {"attack_07a", 0},
                       {"back_on", 1},
                       {"hp_temp", 3500},
                       {"left_book_ob", -1},
                       {"right_book_ob", -1},
                       {"left_water_ob", -1},
                       {"right_water_ob", -1},
                       {"left_end_book_ob", -1},
                       {"right_end_book_ob", -1},
                       {"sprite_anim", 281},
                       {"anim", 281},
                       {"temp_anim", 281},
                       {"bosslash_mode", 0},
                       {"speed_clear", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(boss, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(boss, "enemy_name"), GameHarnessValue("koveth"));
    EXPECT_GE(RealOf(boss, "enemy_mp"), 8);
    EXPECT_LT(RealOf(boss, "enemy_mp"), 10);
    EXPECT_EQ(TestInstanceArray(boss, VAR_damage_category), std::vector<double>(6, 0.0));
    for (GameVariable trail : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x, VAR_afterarray_y,
                               VAR_afterarray_xscale, VAR_afterarray_yscale})
        EXPECT_EQ(TestInstanceArray(boss, trail), std::vector<double>{0});
    EXPECT_EQ(TestInstanceArray(boss, VAR_animloop), (std::vector<double>{277, 4, 15}));
    const double chain[][2] = {{377, 370}, {363, 370}, {308, 302}, {313, 307}};
    const GameValue& animchan = Game_Var(InstanceOf(boss), VAR_animchan);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(Game_Element(animchan, Game_Index(row, column)).Real(), chain[row][column]) << row;

    harness.Destroy(boss);
    harness.SetGlobal("boss_hp1", 1);
    StoryBoss();
    EXPECT_EQ(RealOf(boss, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(boss, "hp_temp"), 1);
    harness.SetGlobal("boss_hp1", 0);
}

TEST_F(BookBossStage, TheEntranceRisesCallsTheInnerBooksAndWaitsForTheBossBarAlsoFromTheRushsCastingPose)
{
    struct
    {
        bool rush;
        int cast, right, left, settle, end;
    } const cases[] = {{false, 60, 140, 170, 200, 220}, {true, 1, 81, 111, 141, 161}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rush ? "boss rush" : "story");
        c.rush ? RushBoss() : StoryBoss();
        const int64_t first = harness.Frame() + 1;
        for (int step = 1; step <= c.end; ++step)
        {
            Step();
            const std::vector<double> sounds = SoundsIn(harness.Frame());
            const bool rose = std::find(sounds.begin(), sounds.end(), 44) != sounds.end();
            ASSERT_EQ(rose, !c.rush && step == 1) << step;
            if (step == 1 && !c.rush)
            {
                EXPECT_EQ(RealOf(boss, "move_dis_y"), BOOK_BOSS_Y - 128);
            }
            const std::vector<GameHarnessCall> books = MadeIn("quarn_book_ob", harness.Frame());
            ASSERT_EQ(books.size(), step == c.right || step == c.left ? 1u : 0u) << step;
            if (!books.empty())
            {
                const bool right = step == c.right;
                const int32_t book = MadeId(books[0]);
                EXPECT_EQ(RealOf(boss, right ? "right_book_ob" : "left_book_ob"), book);
                EXPECT_EQ(Depth(books[0]), BOOK_BOSS_DEPTH - 15);
                EXPECT_EQ(RealOf(book, "set_dir"), right ? 0 : 1);
                EXPECT_EQ(RealOf(book, "x_set_left"), BOOK_BOSS_LEFT);
                EXPECT_EQ(RealOf(book, "x_set_right"), BOOK_BOSS_RIGHT);
                EXPECT_EQ(RealOf(book, "y_set_bottom"), BOOK_BOSS_FLOOR);
                EXPECT_NE(std::find(sounds.begin(), sounds.end(), 9), sounds.end()) << step;
            }
            if (step == c.cast)
            {
                EXPECT_EQ(RealOf(boss, "sprite_index"), 377) << step;
            }
            if (step == c.settle)
            {
                EXPECT_EQ(RealOf(boss, "sprite_anim"), 374);
                EXPECT_EQ(RealOf(boss, "move_dis_y"), BOOK_BOSS_FLOOR - 208);
            }
            ASSERT_EQ(RealOf(boss, "appearance"), step == c.end ? 1 : 0) << step;
        }
        EXPECT_NEAR(RealOf(boss, "huwahuwa_span"), 1, 1e-9);
        EXPECT_EQ(RealOf(boss, "speed_clear"), c.end);
        // Without a stage controller the camera is the rush spawner's to take.
        EXPECT_EQ(RealOf(boss, "camera_vs"), c.rush ? 1 : 0);
        // It waits for the boss bar, then picks its first attack in the step it sees it.
        Step(20);
        EXPECT_EQ(RealOf(boss, "attack_number"), 0);
        SetHud("boss_mode", 1);
        Step();
        EXPECT_EQ(RealOf(boss, "attack_number"), 2);
        EXPECT_EQ(RealOf(boss, "attack_number00"), 1);
        EXPECT_EQ(RealOf(boss, "attack_00d"), 1);
        SetHud("boss_mode", 0);
        (void)first;
        const std::vector<int32_t> books = Instances("quarn_book_ob");
        harness.Destroy(boss);
        Step();
        for (int32_t book : books)
            EXPECT_FALSE(Alive(book)) << "a book ends itself without its boss";
    }
}

TEST_F(BookBossStage, ItEasesAfterItsTargetWithTheBobAndTurnsItsPoseTowardThePlayer)
{
    RushBoss();
    Step(161);
    ASSERT_EQ(RealOf(boss, "dir"), 0);
    ASSERT_EQ(RealOf(boss, "sprite_anim"), 374);
    // The player far to its right: the facing eases by a tenth a step.
    SetPlayer("x", RealOf(boss, "x") + 300);
    const double expected[] = {374, 374, 365, 365, 365, 365, 365, 371, 371, 371};
    for (int step = 1; step <= 10; ++step)
    {
        Step();
        EXPECT_NEAR(RealOf(boss, "dir"), 0.1 * step, 1e-6) << step;
        EXPECT_EQ(RealOf(boss, "sprite_anim"), expected[step - 1]) << step;
        EXPECT_EQ(RealOf(boss, "image_xscale"), step >= 3 ? -1 : 1) << step;
        // The drawn point is the base point and the bob.
        const double round = RealOf(boss, "huwahuwa_round");
        EXPECT_NEAR(RealOf(boss, "x"), RealOf(boss, "temp_x") + std::sin(round * BOOK_BOSS_DEG) * 5, 1e-3);
        EXPECT_NEAR(RealOf(boss, "y"), RealOf(boss, "temp_y") + std::cos(2 * round * BOOK_BOSS_DEG) * 10,
                    1e-3);
    }
    Step(5);
    EXPECT_NEAR(RealOf(boss, "dir"), 1, 1e-6);
    // Its magic grows back by 0.002 a step only once drawn below 4.
    SetOf(boss, "enemy_mp", 3.999);
    Step();
    EXPECT_NEAR(RealOf(boss, "enemy_mp"), 4.001, 1e-9);
    Step();
    EXPECT_NEAR(RealOf(boss, "enemy_mp"), 4.001, 1e-9);
    // A target past the arena's wall is held at it; the speed gathers by a tenth a step.
    SetOf(boss, "move_dis_x", 5000);
    const double speed = RealOf(boss, "move_x");
    Step();
    EXPECT_NEAR(RealOf(boss, "move_x"), speed + 0.1, 1e-9);
    Step(700);
    EXPECT_NEAR(RealOf(boss, "temp_x"), BOOK_BOSS_RIGHT, 2);
    EXPECT_NEAR(RealOf(boss, "temp_y"), BOOK_BOSS_FLOOR - 208, 1);
}

TEST_F(BookBossStage, ItsPoseTurnsBackThroughTheFrontToAPlayerOnItsRightAndFacesFrontWithHerClose)
{
    RushBoss();
    Step(161);
    // Far to the player's right first, fully turned to her (the looks face left).
    const double px = PlayerReal("x");
    SetOf(boss, "move_dis_x", px + 250);
    harness.RunUntil([&] { return RealOf(boss, "temp_x") >= px + 240; }, 600, "the boss's move right");
    Step(12);
    ASSERT_NEAR(RealOf(boss, "dir"), -1, 1e-6);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 371);
    EXPECT_EQ(RealOf(boss, "image_xscale"), 1);
    // Then she is far on its right: the facing eases from -1 to 1, the pose half turned to the
    // left, front, half turned to the right, fully turned to the right.
    SetPlayer("x", RealOf(boss, "x") + 200);
    struct
    {
        int step;
        double dir, look, xscale;
    } const cases[] = {{5, -0.5, 365, 1}, {10, 0, 374, 1}, {15, 0.5, 365, -1}, {20, 1, 371, -1}};
    int done = 0;
    for (const auto& c : cases)
    {
        Step(c.step - done);
        done = c.step;
        EXPECT_NEAR(RealOf(boss, "dir"), c.dir, 1e-6) << c.step;
        EXPECT_EQ(RealOf(boss, "sprite_anim"), c.look) << c.step;
        EXPECT_EQ(RealOf(boss, "image_xscale"), c.xscale) << c.step;
    }
    // With her within 96 pixels of it on either side it turns back to the front.
    for (double aside : {90.0, -90.0})
    {
        SCOPED_TRACE(aside);
        SetPlayer("x", RealOf(boss, "x") + aside);
        Step();
        EXPECT_EQ(RealOf(boss, "dir_dis"), 0);
    }
    // It turns back by a tenth a step too.
    EXPECT_NEAR(RealOf(boss, "dir"), 0.8, 1e-6);
    Step(12);
    EXPECT_NEAR(RealOf(boss, "dir"), 0, 1e-6);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 374);
}

TEST_F(BookBossStage, InTheBossRushTheEntrancesEndSignalsTheRushControllerWhichRaisesTheBossBar)
{
    const int32_t rush = harness.Create("stage06_task", 0, 0, 0);
    RushBoss();
    Step(160);
    EXPECT_EQ(HudReal("boss_mode"), 0);
    EXPECT_EQ(RealOf(boss, "camera_vs"), 1) << "the rush spawner's";
    Step();
    ASSERT_EQ(RealOf(boss, "appearance"), 1);
    // The controller took the signal in its step of the same frame.
    EXPECT_EQ(HudReal("boss_mode"), 1);
    EXPECT_EQ(RealOf(rush, "ivent_bool00a"), 0);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
    harness.Destroy(rush);
    SetHud("boss_mode", 0);
}

TEST_F(BookBossStage, ItCanBeGrazedWithinFortyPixels)
{
    // Made straight above the player, `gap` pixels above her box; its first step barely moves it.
    const double top = harness.Get("player", "bbox_top").real;
    for (double gap : {36.0, 44.0})
    {
        SCOPED_TRACE(gap);
        boss = harness.Create("QVenemy_0_28", PlayerReal("x"), top - gap, BOOK_BOSS_DEPTH);
        Arena();
        Step();
        ASSERT_NEAR(RealOf(boss, "y"), top - gap, 1);
        ASSERT_NEAR(RealOf(boss, "x"), PlayerReal("x"), 1);
        EXPECT_EQ(RealOf(boss, "graze_on"), gap < 40 ? 1 : 0);
        harness.Destroy(boss);
    }
}

TEST_F(BookBossStage, ItIsDrawnUpTo128PixelsBeyondTheViewAndNotFartherOut)
{
    const double viewX = HudReal("xx"), viewY = HudReal("yy");
    struct
    {
        double dx, dy; // from the view's right edge and its top
        bool drawn;
    } const cases[] = {{100, 180, true}, {400, 180, false}, {-300, -100, true}, {-300, -400, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        boss = harness.Create("QVenemy_0_28", viewX + 640 + c.dx, viewY + c.dy, BOOK_BOSS_DEPTH);
        Arena();
        harness.ClearCalls();
        Step();
        int bodies = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args.at(8).real == 1 && call.args.at(2).real == RealOf(boss, "x"))
                ++bodies;
        EXPECT_EQ(bodies, c.drawn ? 1 : 0);
        harness.Destroy(boss);
    }
}

TEST_F(BookBossStage, WithHitPointsAtExactlyHalfTheFightStartsWithoutTheHalfHealthEvent)
{
    struct
    {
        double hp;
        size_t pause;
    } const cases[] = {{1750, 0}, {1749.5, 240}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hp);
        RushBoss();
        StartFight();
        if (HasFatalFailure()) return;
        SetOf(boss, "enemy_hp", c.hp);
        const BookBossRun attack = NextAttack(2, 1);
        EXPECT_EQ(attack.pause.size(), c.pause);
        EXPECT_EQ(Instances("quarn_book_ob").size(), c.pause ? 4u : 2u);
        for (int32_t book : Instances("quarn_book_ob"))
            harness.Destroy(book);
        harness.Destroy(boss);
        SetHud("boss_mode", 0);
        Step();
    }
}

TEST_F(BookBossStage, AHitFlashesItWhiteForSixStepsTheTrailFeedsThreeAfterImagesAndFreezesInATimeStop)
{
    RushBoss();
    // Mirrored, as when turned to its right (its entrance's looks keep the scale).
    SetOf(boss, "image_xscale", -1);
    // The trail: 2 entries after one step, then one more a step up to 16.
    for (int step = 1; step <= 16; ++step)
    {
        Step();
        const std::vector<double> xs = TestInstanceArray(boss, VAR_afterarray_x);
        ASSERT_EQ(xs.size(), static_cast<size_t>(std::min(step + 1, 16))) << step;
        EXPECT_EQ(xs[0], RealOf(boss, "x"));
        EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_yscale).size(), xs.size());
        // The after-images drawn in the frame: k steps back once the trail is longer than k.
        std::vector<double> alphas;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args.at(8).real < 1)
                alphas.push_back(call.args.at(8).real);
        std::vector<double> wanted;
        for (const auto& [k, alpha] : {std::pair{12, 0.25}, std::pair{8, 0.5}, std::pair{4, 0.75}})
            if (static_cast<int>(xs.size()) > k) wanted.push_back(alpha);
        EXPECT_EQ(alphas, wanted) << step;
    }
    // The frame's draws, oldest after-image first: 12, 8 and 4 steps back, at their scales.
    const std::vector<double> xs = TestInstanceArray(boss, VAR_afterarray_x);
    const std::vector<double> ys = TestInstanceArray(boss, VAR_afterarray_y);
    const std::vector<double> xscales = TestInstanceArray(boss, VAR_afterarray_xscale);
    const std::vector<double> yscales = TestInstanceArray(boss, VAR_afterarray_yscale);
    EXPECT_EQ(xscales, std::vector<double>(16, -1.0));
    std::vector<GameHarnessCall> draws;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        if (call.frame == harness.Frame() && call.args.at(8).real < 1) draws.push_back(call);
    ASSERT_EQ(draws.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        const int k = 12 - 4 * i;
        EXPECT_EQ(draws[i].args.at(2).real, xs[k]) << k;
        EXPECT_EQ(draws[i].args.at(3).real, ys[k]) << k;
        EXPECT_EQ(draws[i].args.at(4).real, xscales[k]) << k;
        EXPECT_EQ(draws[i].args.at(5).real, yscales[k]) << k;
        EXPECT_EQ(draws[i].args.at(6).real, 0) << k;
    }

    // A hit, as the weapons leave it: white for the flash's steps, the body drawn jolted.
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "dmage_shockwave", 6);
    for (int step = 1; step <= 6; ++step)
    {
        Step();
        const int64_t frame = harness.Frame();
        int fogs = 0;
        for (const GameHarnessCall& call : harness.Calls("gpu_set_fog"))
            if (call.frame == frame && call.args.at(0).real == 1 && call.args.at(1).real == BOOK_BOSS_WHITE)
                ++fogs;
        EXPECT_EQ(fogs, step < 6 ? 1 : 0) << step;
        EXPECT_EQ(RealOf(boss, "damage_flash"), step < 6 ? 1 : 0) << step;
        std::vector<double> bodyXs;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == frame && call.args.at(8).real == 1 && call.args.at(3).real == RealOf(boss, "y"))
                bodyXs.push_back(call.args.at(2).real);
        const double jolted = RealOf(boss, "x") + RealOf(boss, "dmage_shockwave");
        EXPECT_EQ(bodyXs, std::vector<double>(step < 6 ? 2 : 1, jolted)) << step;
    }
    EXPECT_EQ(RealOf(boss, "dmage_shockwave"), 0);

    // In a time stop nothing moves and the trail keeps its last states.
    StopPastStartUp();
    const std::vector<double> frozen = TestInstanceArray(boss, VAR_afterarray_x);
    const double speed = RealOf(boss, "speed_clear");
    Step(10);
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_x), frozen);
    EXPECT_EQ(RealOf(boss, "speed_clear"), speed);
}

TEST_F(BookBossStage, TheFirstPhaseRunsTheSevenAttacksInTheirCycleAndLowHitPointsWaitForThePause)
{
    RushBoss();
    StartFight();
    if (HasFatalFailure()) return;

    // Attack 2, chosen in the step the boss bar is seen: the sweep, 572 steps, 61 falling shots
    // from the boss's sides and its inner books. It starts 128 off on the boss's own side of the
    // player and moves 1 in that step.
    {
        double startOffset = 0;
        std::vector<double> ringSprites;
        const BookBossRun attack = NextAttack(2, 700,
                                              [&](int step)
                                              {
                                                  if (step == 1) ExpectBooksOutlined("sweep");
                                                  if (step == 60) startOffset = RealOf(boss, "dis_space_x");
                                                  for (double sprite : RingSprites())
                                                      ringSprites.push_back(sprite);
                                              });
        const std::vector<BookBossSnap>& run = attack.steps;
        EXPECT_EQ(attack.pause.size(), 0u);
        EXPECT_EQ(run.size(), 572u);
        EXPECT_EQ(startOffset, run[59].x < PlayerReal("x") ? -127 : 127);
        EXPECT_EQ(StepsSounding(8, run).front(), 1);
        const std::vector<int> shots = StepsMaking("QVenemy_0_29", run);
        ASSERT_EQ(shots.size(), 61u);
        EXPECT_EQ(ringSprites, std::vector<double>(61, 230)) << "a ring of its own look with each shot";
        EXPECT_EQ(shots.front(), 89);
        for (size_t i = 1; i < shots.size(); ++i)
            EXPECT_EQ(shots[i] - shots[i - 1], 8) << i;
        for (size_t i = 0; i < 5; ++i)
        {
            const BookBossSnap& at = run[shots[i] - 1];
            const GameHarnessCall shot = MadeAt("QVenemy_0_29", run, shots[i]).at(0);
            const double wantX[] = {at.x - 26, at.x + 26, at.bookX[0], at.bookX[1], at.x - 26};
            EXPECT_NEAR(X(shot), wantX[i], 1e-3) << i;
            EXPECT_EQ(Depth(shot), at.depth - 50) << i;
            const std::vector<GameHarnessCall> rings = MadeAt("pemrith_bullet_ring_ob", run, shots[i]);
            ASSERT_EQ(rings.size(), 1u);
            EXPECT_EQ(X(rings[0]), X(shot));
        }
        EXPECT_EQ(RealOf(boss, "sprite_anim"), 374);
        EXPECT_EQ(RealOf(boss, "dis_space_x"), 0);
        EXPECT_EQ(RealOf(boss, "free_dir"), 1);
        ExpectBooksFlash(BookBossColour(169, 197, 255));
    }

    // Attack 3, after 30 steps of pause: the inner books drop a shot each at 60 and 180; 240
    // steps.
    {
        std::vector<double> sideModes, ringSprites;
        const BookBossRun attack = NextAttack(3, 300,
                                              [&](int step)
                                              {
                                                  if (step == 1) ExpectBooksOutlined("drop");
                                                  for (double mode : MadeNowRead("QVenemy_0_30", "side_mode"))
                                                      sideModes.push_back(mode);
                                                  for (double sprite : RingSprites())
                                                  {
                                                      ringSprites.push_back(step);
                                                      ringSprites.push_back(sprite);
                                                  }
                                              });
        const std::vector<BookBossSnap>& run = attack.steps;
        EXPECT_EQ(attack.pause.size(), 30u);
        EXPECT_EQ(sideModes, (std::vector<double>{0, 0}));
        EXPECT_EQ(ringSprites, (std::vector<double>{60, 366, 180, 366})) << "step, sprite";
        EXPECT_EQ(run.size(), 240u);
        EXPECT_EQ(StepsMaking("QVenemy_0_30", run), (std::vector<int>{60, 180}));
        const GameHarnessCall left = MadeAt("QVenemy_0_30", run, 60).at(0);
        EXPECT_NEAR(X(left), run[59].bookX[0], 1e-3);
        EXPECT_EQ(Depth(left), run[59].depth - 30);
        EXPECT_NEAR(X(MadeAt("QVenemy_0_30", run, 180).at(0)), run[179].bookX[1], 1e-3);
        EXPECT_EQ(StepsSounding(9, run), (std::vector<int>{60, 180}));
        ExpectBooksFlash(BookBossColour(255, 64, 64));
    }

    // Attack 4: the water columns at 90 and the stream of 15 shots from 114; 540 steps. The
    // player steps 300 pixels aside for a while: the stream follows her by at most 8 degrees a
    // shot.
    {
        const double playerX = PlayerReal("x");
        std::vector<double> directions;
        // The stream's glow is drawn over the boss from 110 up to 480, its image a quarter of
        // the count.
        std::vector<int> glowSteps;
        // Each column as made (seven cells, spraying where it meets the ground) and where it
        // hangs after each step from the one after it is made.
        std::vector<double> columnCells, columnSprays, columnBookDepths;
        struct ColumnsAt
        {
            int step;
            double leftX, leftY, rightX, rightY;
        };
        std::vector<ColumnsAt> columnsAt;
        // The rings made with each shot and the sparkles (their turns), the steps the stream's
        // loop sound was asked for, and the inner books opened from the stream's first steps.
        std::vector<double> shotRings, sparkleAngles;
        // Where she stood as each shot left.
        std::vector<double> herXs, herYs;
        std::vector<int> loopSteps;
        const BookBossRun attack =
            NextAttack(4, 600,
                       [&](int step)
                       {
                           if (step == 1)
                           {
                               ExpectBooksOutlined("stream");
                               ExpectBookOffset(0, -128, 192);
                               ExpectBookOffset(1, 128, 192);
                           }
                           if (step == 100)
                           {
                               ExpectBookOffset(0, -128, 0);
                               ExpectBookOffset(1, 128, 0);
                               for (int k = 0; k < 2; ++k)
                                   EXPECT_EQ(RealOf(static_cast<int32_t>(Book(k)), "open_on"), 1)
                                       << BOOK_BOSS_BOOKS[k] << " opens for the stream";
                           }
                           // Past the stream the inner books drop back below it until its end.
                           if (step == 480)
                           {
                               ExpectBookOffset(0, -128, 192);
                               ExpectBookOffset(1, 128, 192);
                           }
                           if (harness.Get("audio_task", "loop_audio_40").real == 1)
                           {
                               loopSteps.push_back(step);
                               harness.Set("audio_task", "loop_audio_40", 0);
                           }
                           {
                               // The boss's own rings, in front of it (its shots' sparks lie behind them).
                               const double index = harness.ObjectIndex("pemrith_bullet_ring_ob");
                               for (const GameHarnessCall& call : latest)
                                   if (call.args.size() == 4 && call.args[3].real == index &&
                                       Depth(call) == RealOf(boss, "depth") - 50)
                                   {
                                       const int32_t ring = MadeId(call);
                                       if (RealOf(ring, "sprite_index") == 385)
                                           sparkleAngles.push_back(RealOf(ring, "image_angle"));
                                       else
                                           shotRings.push_back(RealOf(ring, "sprite_index"));
                                   }
                           }
                           if (step == 200) SetPlayer("x", playerX + 300);
                           if (step == 330) SetPlayer("x", playerX);
                           if (step == 90)
                           {
                               columnCells = MadeNowRead("wall_water_ob", "yscale");
                               columnSprays = MadeNowRead("wall_water_ob", "move_mode");
                               for (int k = 0; k < 2; ++k)
                                   columnBookDepths.push_back(RealOf(static_cast<int32_t>(Book(k)), "depth"));
                           }
                           if (step > 90 && step < 540)
                           {
                               const auto left = static_cast<int32_t>(RealOf(boss, "left_water_ob"));
                               const auto right = static_cast<int32_t>(RealOf(boss, "right_water_ob"));
                               columnsAt.push_back({step, RealOf(left, "x"), RealOf(left, "y"),
                                                    RealOf(right, "x"), RealOf(right, "y")});
                           }
                           for (double dir : MadeNowRead("QVenemy_0_31", "set_dir"))
                           {
                               directions.push_back(dir);
                               herXs.push_back(PlayerReal("x"));
                               herYs.push_back(PlayerReal("y"));
                           }
                           const std::vector<GameHarnessCall> glows = CallsWith("draw_sprite", 386);
                           if (glows.empty()) return;
                           glowSteps.push_back(step);
                           EXPECT_EQ(glows[0].args.at(1).real, std::trunc(step * 0.25)) << step;
                           EXPECT_EQ(glows[0].args.at(3).real, static_cast<float>(RealOf(boss, "y") + 5))
                               << step;
                       });
        const std::vector<BookBossSnap>& run = attack.steps;
        ASSERT_FALSE(glowSteps.empty());
        EXPECT_EQ(glowSteps.front(), 110);
        EXPECT_EQ(glowSteps.back(), 479);
        EXPECT_EQ(glowSteps.size(), 370u);
        EXPECT_EQ(attack.pause.size(), 30u);
        EXPECT_EQ(run.size(), 540u);
        EXPECT_EQ(run.back().attack, 0);
        const std::vector<GameHarnessCall> columns = MadeAt("wall_water_ob", run, 90);
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_NEAR(X(columns[0]), run[89].bookX[0], 1e-3);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(Depth(columns[k]), columnBookDepths.at(k) + 20) << "behind its book";
        EXPECT_EQ(columnCells, (std::vector<double>{7, 7}));
        EXPECT_EQ(columnSprays, (std::vector<double>{1, 1}));
        // Each column hangs from its own inner book, at the point the book held in that step.
        ASSERT_EQ(columnsAt.size(), 449u);
        for (const ColumnsAt& at : columnsAt)
        {
            const BookBossSnap& snap = run[at.step - 1];
            const bool hangs = std::fabs(at.leftX - snap.bookX[0]) < 1e-3 &&
                               std::fabs(at.leftY - snap.bookY[0]) < 1e-3 &&
                               std::fabs(at.rightX - snap.bookX[1]) < 1e-3 &&
                               std::fabs(at.rightY - snap.bookY[1]) < 1e-3;
            if (!hangs)
            {
                ADD_FAILURE() << "the columns leave their books at step " << at.step << ": left (" << at.leftX
                              << ", " << at.leftY << ") book (" << snap.bookX[0] << ", " << snap.bookY[0]
                              << "), right (" << at.rightX << ", " << at.rightY << ") book ("
                              << snap.bookX[1] << ", " << snap.bookY[1] << ")";
                break;
            }
        }
        const std::vector<int> shots = StepsMaking("QVenemy_0_31", run);
        ASSERT_EQ(shots.size(), 15u);
        EXPECT_EQ(shots.front(), 114);
        EXPECT_EQ(shots.back(), 464);
        // The stream's loop sound is asked for with each shot (its shots ask for it too).
        for (int shot : shots)
            EXPECT_NE(std::find(loopSteps.begin(), loopSteps.end(), shot), loopSteps.end()) << shot;
        EXPECT_EQ(shotRings, std::vector<double>(15, 226));
        // A sparkle every fourth step of the stream, each turned by a whole number of degrees.
        EXPECT_EQ(sparkleAngles.size(), 93u);
        EXPECT_TRUE(std::any_of(sparkleAngles.begin(), sparkleAngles.end(), [](double a) { return a != 0; }));
        for (double angle : sparkleAngles)
        {
            EXPECT_GE(angle, 0);
            EXPECT_LE(angle, 360);
            EXPECT_EQ(angle, std::round(angle));
        }
        // The first leaves nearly straight down: it turns by at most 8 degrees from 0.
        ASSERT_EQ(directions.size(), 15u);
        // With her standing below it the stream reaches its aim: from the boss to the point 32
        // pixels above her, the shots' headings a quarter turn on from the direction.
        const double playerY = PlayerReal("y");
        for (size_t i = 0; i < 4; ++i)
        {
            const GameHarnessCall shot = MadeAt("QVenemy_0_31", run, shots[i]).at(0);
            const double toward =
                std::atan2(-((playerY - 32) - Y(shot)), playerX - X(shot)) / BOOK_BOSS_DEG + 90;
            EXPECT_NEAR(std::remainder(directions[i] - toward, 360.0), 0, 1) << i;
        }
        EXPECT_TRUE(directions[0] <= 8 || directions[0] >= 352) << directions[0];
        // A shot that turned by less than the stream's full turn reached the aim, also with her
        // 300 pixels aside.
        int reachedAside = 0;
        for (size_t i = 1; i < directions.size(); ++i)
        {
            const double turn = std::fabs(std::remainder(directions[i] - directions[i - 1], 360.0));
            EXPECT_LE(turn, 8 + 1e-6) << i;
            if (turn > 7) continue;
            const GameHarnessCall shot = MadeAt("QVenemy_0_31", run, shots[i]).at(0);
            const double toward =
                std::atan2(-((herYs[i] - 32) - Y(shot)), herXs[i] - X(shot)) / BOOK_BOSS_DEG + 90;
            EXPECT_NEAR(std::remainder(directions[i] - toward, 360.0), 0, 1) << i;
            if (herXs[i] != playerX) ++reachedAside;
        }
        EXPECT_GT(reachedAside, 0);
        EXPECT_TRUE(Instances("wall_water_ob").empty());
        for (int32_t book : Instances("quarn_book_ob"))
        {
            EXPECT_EQ(RealOf(book, "open_end"), 1);
            EXPECT_EQ(RealOf(book, "move_space_x"), 0);
            // Closing, each is back in front of the boss at once.
            EXPECT_EQ(RealOf(book, "depth"), RealOf(boss, "depth") - 20) << book;
        }
        EXPECT_EQ(RealOf(boss, "attack_02d"), 0);
    }

    // Attack 5, without a pause: the low pass to the player's far side and three volleys of
    // ten; the return 80 volley steps in.
    {
        // The player stands at the arena's middle: the boss goes to her left, its books
        // fanned out in front of it, turned to its right.
        int checked = 0;
        std::vector<double> baseXs;
        const BookBossRun attack =
            NextAttack(5, 500,
                       [&](int)
                       {
                           baseXs.push_back(RealOf(boss, "temp_x"));
                           if (checked || MadeNowRead("QVenemy_0_32", "set_dir").empty()) return;
                           ++checked;
                           EXPECT_EQ(RealOf(boss, "attack_03a"), 4);
                           EXPECT_LT(RealOf(boss, "x"), PlayerReal("x"));
                           EXPECT_EQ(RealOf(boss, "dir_dis"), 1);
                           ExpectBookOffset(0, 196, -64);
                           ExpectBookOffset(1, 128, -128);
                       });
        const std::vector<BookBossSnap>& run = attack.steps;
        EXPECT_EQ(checked, 1);
        EXPECT_EQ(attack.pause.size(), 0u) << "chosen in the step after attack 4's last";
        ExpectBooksFlash(BookBossColour(0, 255, 0));
        const std::vector<int> volleys = StepsMaking("QVenemy_0_32", run);
        ASSERT_EQ(volleys.size(), 3u);
        EXPECT_EQ(volleys[1] - volleys[0], 20);
        EXPECT_EQ(volleys[2] - volleys[0], 40);
        EXPECT_EQ(static_cast<int>(run.size()) - volleys[0], 70);
        // The firing starts in the step its base point comes within 32 pixels of the point 320
        // pixels left of her; the first volley 10 steps into it.
        {
            const int arrival = volleys[0] - 9;
            ASSERT_GE(arrival, 2);
            const double near = PlayerReal("x") - 320 + 32;
            EXPECT_LE(baseXs[arrival - 1], near);
            EXPECT_GT(baseXs[arrival - 2], near);
        }
        for (int volley : volleys)
            EXPECT_EQ(MadeAt("QVenemy_0_32", run, volley).size(), 10u);
        const BookBossSnap& first = run[volleys[0] - 1];
        const GameHarnessCall shot = MadeAt("QVenemy_0_32", run, volleys[0]).at(0);
        EXPECT_NEAR(X(shot), first.x - 22 * first.xscale, 1e-3);
        EXPECT_NEAR(Y(shot), first.y + 3, 1e-3);
        EXPECT_EQ(RealOf(boss, "move_dis_y"), BOOK_BOSS_FLOOR - 208);
        EXPECT_EQ(RealOf(boss, "attack_03a"), 0);
    }

    // Attack 6: a homing shot from each inner book at 180 and 240; 360 steps.
    {
        const BookBossRun attack = NextAttack(6, 400);
        const std::vector<BookBossSnap>& run = attack.steps;
        EXPECT_EQ(attack.pause.size(), 30u);
        EXPECT_EQ(run.size(), 360u);
        EXPECT_EQ(StepsMaking("QVenemy_0_33", run), (std::vector<int>{180, 240}));
        EXPECT_NEAR(X(MadeAt("QVenemy_0_33", run, 180).at(0)), run[179].bookX[0], 1e-3);
        EXPECT_NEAR(X(MadeAt("QVenemy_0_33", run, 240).at(0)), run[239].bookX[1], 1e-3);
        EXPECT_EQ(StepsSounding(8, run), (std::vector<int>{120}));
        ExpectBooksFlash(BookBossColour(255, 255, 192));
    }

    // Attack 7: the low approach and three falling shots 10, 60 and 110 steps into the volley,
    // each told the boss's facing; the end at 350.
    {
        std::vector<double> told, looks, baseYs;
        const BookBossRun attack = NextAttack(7, 700,
                                              [&](int)
                                              {
                                                  for (double side : MadeNowRead("QVenemy_0_34", "two_dir"))
                                                      told.push_back(side - RealOf(boss, "image_xscale"));
                                                  looks.push_back(RealOf(boss, "sprite_anim"));
                                                  baseYs.push_back(RealOf(boss, "temp_y"));
                                              });
        const std::vector<BookBossSnap>& run = attack.steps;
        EXPECT_EQ(attack.pause.size(), 30u);
        EXPECT_EQ(told, std::vector<double>(3, 0.0)) << "each shot is told the boss's facing";
        const std::vector<int> shots = StepsMaking("QVenemy_0_34", run);
        ASSERT_EQ(shots.size(), 3u);
        EXPECT_EQ(shots[1] - shots[0], 50);
        EXPECT_EQ(shots[2] - shots[0], 100);
        EXPECT_EQ(static_cast<int>(run.size()) - shots[0], 340);
        ExpectBooksFlash(BookBossColour(255, 255, 0));
        // The volley pose from the step it arrives, 10 steps before the first shot, until its
        // return 120 steps into the volley; then it rises back over her.
        EXPECT_EQ(looks[shots[0] - 10], 372);
        EXPECT_EQ(looks[shots[0] + 108], 372);
        EXPECT_NE(looks[shots[0] + 109], 372);
        EXPECT_LT(baseYs[shots[0] + 129], baseYs[shots[0] + 108] - 5);
        EXPECT_NEAR(RealOf(boss, "temp_x"), PlayerReal("x"), 40) << "back over her after the shots";
    }

    // Attack 8: the seeds at 120, 140 and 160; 240 steps. Its hit points fall below half
    // during it: that run keeps its first-phase shots.
    {
        std::vector<std::pair<double, double>> seeds;
        const BookBossRun attack =
            NextAttack(8, 300,
                       [&](int step)
                       {
                           if (step == 1) SetOf(boss, "enemy_hp", 1700);
                           // The outer books' offsets have no books to go to: nothing takes them.
                           if (step == 60)
                           {
                               EXPECT_FALSE(Of(boss, "move_space_y").IsReal());
                           }
                           const std::vector<double> dirs = MadeNowRead("QVenemy_0_36", "set_dir");
                           const std::vector<double> turns = MadeNowRead("QVenemy_0_36", "set_pos");
                           for (size_t i = 0; i < dirs.size(); ++i)
                               seeds.push_back({dirs[i], turns[i]});
                       });
        const std::vector<BookBossSnap>& run = attack.steps;
        // Each seed 5 in front of its maker: the boss, the left book, the right book.
        EXPECT_EQ(Depth(MadeAt("QVenemy_0_36", run, 120).at(0)), run[119].depth - 5);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(Depth(MadeAt("QVenemy_0_36", run, 140 + 20 * k).at(0)),
                      RealOf(static_cast<int32_t>(Book(k)), "depth") - 5)
                << BOOK_BOSS_BOOKS[k];
        EXPECT_EQ(attack.pause.size(), 30u);
        EXPECT_EQ(run.size(), 240u);
        EXPECT_EQ(StepsMaking("QVenemy_0_36", run), (std::vector<int>{120, 140, 160}));
        EXPECT_EQ(seeds, (std::vector<std::pair<double, double>>{{0, 0}, {315, 1}, {45, 1}}));
        ExpectBooksFlash(BookBossColour(255, 128, 0));
        EXPECT_EQ(RealOf(boss, "attack_07a"), 0);
    }

    // The pause after it runs the half-health event: the outer books at 140 and 160, the cycle
    // back at attack 2 one step after the event's 240th. The boss rush shows no title line.
    // Through the event it keeps to the front although she stands far aside; it casts from 60
    // and faces the front again as the last book comes, at 160.
    {
        const double playerX = PlayerReal("x");
        std::vector<double> dirs, looks;
        const BookBossRun attack = NextAttack(2, 1, {},
                                              [&](int step)
                                              {
                                                  if (step == 1) SetPlayer("x", RealOf(boss, "x") + 300);
                                                  if (step == 239) SetPlayer("x", playerX);
                                                  if (step > 1) dirs.push_back(RealOf(boss, "dir"));
                                                  looks.push_back(RealOf(boss, "sprite_anim"));
                                              });
        ASSERT_EQ(looks.size(), 240u);
        ASSERT_EQ(dirs.size(), 239u);
        for (size_t i = 0; i < dirs.size(); ++i)
            ASSERT_NEAR(dirs[i], 0, 1e-9) << "pause step " << i + 2;
        EXPECT_EQ(looks[58], 374);
        EXPECT_EQ(looks[59], 377);
        EXPECT_NE(looks[158], 374);
        EXPECT_EQ(looks[159], 374);
        EXPECT_EQ(attack.pause.size(), 240u);
        EXPECT_EQ(StepsMaking("quarn_book_ob", attack.pause), (std::vector<int>{140, 160}));
        EXPECT_TRUE(StepsMaking("textbox", attack.pause).empty());
        EXPECT_EQ(RealOf(static_cast<int32_t>(Book(3)), "set_dir"), 2);
        EXPECT_EQ(RealOf(static_cast<int32_t>(Book(2)), "set_dir"), 3);
        EXPECT_EQ(RealOf(boss, "attack_07a"), 241);
    }
}

TEST_F(BookBossStage, WithThePlayerInTheArenasLeftHalfTheLowApproachesGoToHerRightAndFireTheRightBookFirst)
{
    RushBoss();
    // Its arena reaches 840 pixels right of the player, 200 left of her.
    const double px = PlayerReal("x");
    SetOf(boss, "x_set_left", px - 200);
    SetOf(boss, "x_set_right", px + 840);
    StartFight();
    if (HasFatalFailure()) return;
    NextAttack(2, 700);
    NextAttack(3, 300);
    NextAttack(4, 600);
    ASSERT_EQ(PlayerReal("x"), px);

    // Attack 5: the boss goes 320 pixels to her right, low, turned to its left with its books
    // fanned out in front of it, and fires its own volley, then the right book's, then the left's.
    {
        int checked = 0;
        const BookBossRun attack =
            NextAttack(5, 500,
                       [&](int)
                       {
                           if (checked || MadeNowRead("QVenemy_0_32", "set_dir").empty()) return;
                           ++checked;
                           EXPECT_EQ(RealOf(boss, "attack_03a"), 3);
                           EXPECT_GE(RealOf(boss, "temp_x"), px + 320 - 32);
                           EXPECT_EQ(RealOf(boss, "dir_dis"), -1);
                           EXPECT_EQ(RealOf(boss, "image_xscale"), 1);
                           EXPECT_EQ(RealOf(boss, "move_dis_y"), BOOK_BOSS_FLOOR - 64);
                           ExpectBookOffset(0, -128, -128);
                           ExpectBookOffset(1, -196, -64);
                       });
        const std::vector<BookBossSnap>& run = attack.steps;
        EXPECT_EQ(checked, 1);
        const std::vector<int> volleys = StepsMaking("QVenemy_0_32", run);
        ASSERT_EQ(volleys.size(), 3u);
        const BookBossSnap& first = run[volleys[0] - 1];
        EXPECT_NEAR(X(MadeAt("QVenemy_0_32", run, volleys[0]).at(0)), first.x - 22 * first.xscale, 1e-3);
        EXPECT_NEAR(X(MadeAt("QVenemy_0_32", run, volleys[1]).at(0)), run[volleys[1] - 1].bookX[1], 1e-3);
        EXPECT_NEAR(X(MadeAt("QVenemy_0_32", run, volleys[2]).at(0)), run[volleys[2] - 1].bookX[0], 1e-3);
        // Back up with the books home and the facing free again.
        for (int k = 0; k < 2; ++k)
            ExpectBookOffset(k, 0, 0);
        EXPECT_EQ(RealOf(boss, "move_dis_y"), BOOK_BOSS_FLOOR - 208);
        EXPECT_EQ(RealOf(boss, "free_dir"), 1);
    }
    // Attack 6 follows her; above her it turns to the front again.
    {
        NextAttack(6, 400);
        EXPECT_EQ(RealOf(boss, "dir_dis"), 0);
        EXPECT_NEAR(RealOf(boss, "dir"), 0, 1e-6);
    }
    // Attack 7: the same side, the falling shots from the boss, the right book, the left book.
    {
        const std::vector<BookBossSnap> run = NextAttack(7, 700).steps;
        const std::vector<int> shots = StepsMaking("QVenemy_0_34", run);
        ASSERT_EQ(shots.size(), 3u);
        EXPECT_NEAR(X(MadeAt("QVenemy_0_34", run, shots[1]).at(0)), run[shots[1] - 1].bookX[1], 1e-3);
        EXPECT_NEAR(X(MadeAt("QVenemy_0_34", run, shots[2]).at(0)), run[shots[2] - 1].bookX[0], 1e-3);
        EXPECT_EQ(RealOf(boss, "attack_05a"), 0);
    }
}

TEST_F(BookBossStage, StandingRightOfThePlayerItSweepsFromHerRightFirstAndBackAgain)
{
    RushBoss();
    StartFight();
    if (HasFatalFailure()) return;
    // She steps 200 pixels to its left just before the sweep starts: the swing starts 128 to her
    // right, goes to 128 on her left and back to 128 on her right; the shots as from the left.
    std::vector<double> offsets;
    const BookBossRun attack = NextAttack(2, 700,
                                          [&](int step)
                                          {
                                              if (step == 59) SetPlayer("x", RealOf(boss, "x") - 200);
                                              offsets.push_back(RealOf(boss, "dis_space_x"));
                                          });
    const std::vector<BookBossSnap>& run = attack.steps;
    ASSERT_EQ(run.size(), 572u);
    EXPECT_GT(run[59].x, PlayerReal("x"));
    EXPECT_EQ(offsets[58], 0);
    EXPECT_EQ(offsets[59], 127);
    EXPECT_EQ(offsets[60], 126);
    EXPECT_EQ(offsets[314], -128);
    EXPECT_EQ(offsets[315], -127);
    EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), -128);
    EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 128);
    EXPECT_EQ(offsets[570], 128);
    EXPECT_EQ(offsets[571], 0);
    EXPECT_EQ(StepsMaking("QVenemy_0_29", run).size(), 61u);
    EXPECT_EQ(RealOf(boss, "free_dir"), 1);
}

TEST_F(BookBossStage, TheLowApproachEndsAtTheArenasRightWallOrAfterThreeHundredStepsWithoutArriving)
{
    struct
    {
        const char* name;
        double left, right; // the arena's walls from the player's start
        bool runsAlong;     // she follows 250 pixels behind it, so that it never comes near her side
    } const cases[] = {{"the wall", -100, 240, false}, {"the limit", -600, 1400, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RushBoss();
        const double px = PlayerReal("x");
        SetOf(boss, "x_set_left", px + c.left);
        SetOf(boss, "x_set_right", px + c.right);
        StartFight();
        if (HasFatalFailure()) return;
        // A low approach (attack 5 or 7) and the step its firing began in, 9 before its first
        // shot; its base point in each step.
        std::vector<double> baseXs;
        auto approach = [&](double state, bool runsAlong)
        {
            baseXs.clear();
            const BookBossRun attack = NextAttack(state, 700,
                                                  [&](int)
                                                  {
                                                      const double x = RealOf(boss, "temp_x");
                                                      baseXs.push_back(x);
                                                      if (runsAlong) SetPlayer("x", x - 250);
                                                  });
            const std::vector<int> shots = StepsMaking(state == 5 ? "QVenemy_0_32" : "QVenemy_0_34", attack.steps);
            EXPECT_EQ(shots.size(), 3u) << state;
            return shots.empty() ? 0 : shots[0] - 9;
        };
        NextAttack(2, 700);
        NextAttack(3, 300);
        NextAttack(4, 600);
        SetPlayer("x", px);
        const int arrival = approach(5, c.runsAlong);
        ASSERT_GE(arrival, 2);
        if (c.runsAlong)
        {
            // Going to her right, it never comes within 32 pixels of her side nor the wall.
            EXPECT_EQ(arrival, 300);
            EXPECT_LT(baseXs[arrival - 1], px + c.right - 32);
            // So too the falling shots' approach after the homing shots.
            SetPlayer("x", px);
            NextAttack(6, 400);
            EXPECT_EQ(approach(7, true), 300);
            // Each later approach counts its steps afresh: with her standing still, the firing
            // waits until it comes within 32 pixels of the point 320 pixels right of her.
            SetPlayer("x", px);
            for (double state : {8.0, 2.0, 3.0, 4.0})
                NextAttack(state, 700);
            for (double state : {5.0, 7.0})
            {
                SCOPED_TRACE(state);
                const int later = approach(state, false);
                ASSERT_GE(later, 2);
                EXPECT_GE(baseXs[later - 1], px + 320 - 32);
                EXPECT_LT(baseXs[later - 2], px + 320 - 32);
                if (state == 5) NextAttack(6, 400);
            }
        }
        else
        {
            // The point 320 pixels beyond her right side is past the wall: it stops
            // within 32 pixels of the wall.
            const double near = px + c.right - 32;
            EXPECT_LT(arrival, 300);
            EXPECT_GE(baseXs[arrival - 1], near);
            EXPECT_LT(baseXs[arrival - 2], near);
        }
        SetPlayer("x", px);
        for (int32_t book : Instances("quarn_book_ob"))
            harness.Destroy(book);
        harness.Destroy(boss);
        SetHud("boss_mode", 0);
        Step();
    }
}

TEST_F(BookBossStage, ASecondRoundOfTheCycleRunsEveryAttackAsTheFirstRoundDid)
{
    RushBoss();
    StartFight();
    if (HasFatalFailure()) return;
    // Per attack: its pause (but the sweep's) and length, the steps it made each of its shots and columns in, the
    // steps its books flashed in, and and where the sweep's first shot left from beside the boss.
    auto round = [&]
    {
        std::vector<std::vector<double>> attacks;
        for (double state = 2; state <= 8; ++state)
        {
            const BookBossRun attack = NextAttack(state, 800);
            const std::vector<BookBossSnap>& run = attack.steps;
            // The first round's first attack starts with the boss bar, without a pause.
            std::vector<double> seen = {state, state == 2 ? 0 : static_cast<double>(attack.pause.size()),
                                        static_cast<double>(run.size())};
            for (const char* made : {"QVenemy_0_29", "QVenemy_0_30", "QVenemy_0_31", "QVenemy_0_32",
                                     "QVenemy_0_33", "QVenemy_0_34", "QVenemy_0_36", "wall_water_ob"})
            {
                const std::vector<int> steps = StepsMaking(made, run);
                seen.push_back(-1);
                seen.insert(seen.end(), steps.begin(), steps.end());
            }
            // The sweep's first shot leaves from the boss's left side.
            {
                const std::vector<int> steps = StepsMaking("QVenemy_0_29", run);
                if (!steps.empty())
                    seen.push_back(std::round(X(MadeAt("QVenemy_0_29", run, steps[0]).at(0)) - run[steps[0] - 1].x));
            }
            seen.push_back(-2);
            for (int step : StepsSounding(8, run))
                seen.push_back(step);
            attacks.push_back(seen);
        }
        return attacks;
    };
    const std::vector<std::vector<double>> first = round();
    const std::vector<std::vector<double>> second = round();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(second[i], first[i]) << "attack " << first[i][0];
}

TEST_F(BookBossStage, TheSecondPhaseAddsTheOuterBooksShotsToEveryAttack)
{
    StoryBoss();
    Step(220);
    // Below half before the fight: the event runs in the first pause, with its title line 50
    // steps in, and holds the first attack back.
    SetOf(boss, "enemy_hp", 1700);
    SetHud("boss_mode", 1);
    // Attack 2: 97 shots, one every 5 steps, through all six points.
    {
        std::vector<GameHarnessValue> titles;
        const BookBossRun attack =
            NextAttack(2, 700, {},
                       [&](int)
                       {
                           for (const GameHarnessCall& call : latest)
                               if (call.args.at(3).real == harness.ObjectIndex("textbox"))
                                   titles.push_back(Of(MadeId(call), "stringserial_H"));
                       });
        const std::vector<BookBossSnap>& run = attack.steps;
        EXPECT_EQ(attack.pause.size(), 240u);
        EXPECT_EQ(StepsMaking("textbox", attack.pause), (std::vector<int>{50}));
        EXPECT_EQ(titles, (std::vector<GameHarnessValue>{"#t25"}));
        EXPECT_EQ(StepsMaking("quarn_book_ob", attack.pause), (std::vector<int>{140, 160}));
        const std::vector<int> shots = StepsMaking("QVenemy_0_29", run);
        ASSERT_EQ(shots.size(), 97u);
        EXPECT_EQ(shots[1] - shots[0], 5);
        for (int i = 4; i < 6; ++i)
        {
            const BookBossSnap& at = run[shots[i] - 1];
            EXPECT_NEAR(X(MadeAt("QVenemy_0_29", run, shots[i]).at(0)), at.bookX[i - 2], 1e-3) << i;
        }
    }
    // Attack 3: the darting shots at 100 (right) and 140 (left).
    {
        std::vector<double> sideModes;
        const std::vector<BookBossSnap> run =
            NextAttack(3, 300,
                       [&](int)
                       {
                           for (double mode : MadeNowRead("QVenemy_0_30", "side_mode"))
                               sideModes.push_back(mode);
                       })
                .steps;
        EXPECT_EQ(StepsMaking("QVenemy_0_30", run), (std::vector<int>{60, 100, 140, 180}));
        EXPECT_EQ(sideModes, (std::vector<double>{0, 1, 1, 0}));
        EXPECT_NEAR(X(MadeAt("QVenemy_0_30", run, 100).at(0)), run[99].bookX[1], 1e-3);
        EXPECT_NEAR(X(MadeAt("QVenemy_0_30", run, 140).at(0)), run[139].bookX[0], 1e-3);
    }
    // Attack 4: the outer books drop a straight shot with each of the boss's.
    {
        std::vector<double> directions;
        const std::vector<BookBossSnap> run = NextAttack(4, 600,
                                                         [&](int step)
                                                         {
                                                             // The outer books close in above it.
                                                             if (step == 1)
                                                             {
                                                                 ExpectBookOffset(2, 32, -32);
                                                                 ExpectBookOffset(3, -32, -32);
                                                             }
                                                             if (step == 114)
                                                                 directions =
                                                                     MadeNowRead("QVenemy_0_31", "set_dir");
                                                         })
                                                  .steps;
        const std::vector<GameHarnessCall> shots = MadeAt("QVenemy_0_31", run, 114);
        ASSERT_EQ(shots.size(), 3u);
        EXPECT_NEAR(X(shots[1]), run[113].bookX[2], 1e-3);
        EXPECT_NEAR(X(shots[2]), run[113].bookX[3], 1e-3);
        ASSERT_EQ(directions.size(), 3u);
        EXPECT_EQ(directions[1], 0);
        EXPECT_EQ(directions[2], 0);
        EXPECT_EQ(StepsMaking("QVenemy_0_31", run).size(), 15u);
    }
    // Attack 5: five volleys, 10 steps apart. With her at the arena's middle the boss goes to
    // her left, all four books fanned out in front of it, and fires its own, then the outer left
    // book's, the inner left's, the outer right's and the inner right's.
    {
        int checked = 0;
        const std::vector<BookBossSnap> run =
            NextAttack(5, 500,
                       [&](int)
                       {
                           if (checked || MadeNowRead("QVenemy_0_32", "set_dir").empty()) return;
                           ++checked;
                           EXPECT_EQ(RealOf(boss, "attack_03a"), 4);
                           ExpectBookOffset(0, 196, -64);
                           ExpectBookOffset(1, 128, -128);
                           ExpectBookOffset(2, 64, -128);
                           ExpectBookOffset(3, 160, -192);
                       })
                .steps;
        EXPECT_EQ(checked, 1);
        const std::vector<int> volleys = StepsMaking("QVenemy_0_32", run);
        ASSERT_EQ(volleys.size(), 5u);
        for (size_t i = 1; i < volleys.size(); ++i)
            EXPECT_EQ(volleys[i] - volleys[i - 1], 10) << i;
        const int fromBook[] = {2, 0, 3, 1};
        for (size_t i = 1; i < volleys.size(); ++i)
            EXPECT_NEAR(X(MadeAt("QVenemy_0_32", run, volleys[i]).at(0)), run[volleys[i] - 1].bookX[fromBook[i - 1]],
                        1e-3)
                << i;
    }
    // Attack 6: four homing shots, the outer left book's first. It follows her as she moves 200
    // pixels to the right.
    {
        const double playerX = PlayerReal("x");
        const std::vector<BookBossSnap> run = NextAttack(6, 400,
                                                         [&](int step)
                                                         {
                                                             if (step == 1) SetPlayer("x", playerX + 200);
                                                         })
                                                  .steps;
        EXPECT_NEAR(RealOf(boss, "temp_x"), playerX + 200, 40);
        EXPECT_EQ(StepsMaking("QVenemy_0_33", run), (std::vector<int>{150, 180, 210, 240}));
        EXPECT_NEAR(X(MadeAt("QVenemy_0_33", run, 150).at(0)), run[149].bookX[2], 1e-3);
    }
    // Attack 7: five falling shots, 25 steps apart. She waits just inside the arena's left half: the boss
    // goes to her right, the books fanned out in front of it, and fires its own, then the outer
    // right book's, the inner right's, the outer left's and the inner left's.
    {
        int checked = 0;
        const std::vector<BookBossSnap> run =
            NextAttack(7, 700,
                       [&](int)
                       {
                           if (checked || MadeNowRead("QVenemy_0_34", "two_dir").empty()) return;
                           ++checked;
                           EXPECT_EQ(RealOf(boss, "attack_05a"), 3);
                           ExpectBookOffset(0, -128, -128);
                           ExpectBookOffset(1, -196, -64);
                           ExpectBookOffset(2, -160, -192);
                           ExpectBookOffset(3, -64, -128);
                       },
                       [&](int step)
                       {
                           if (step == 1) SetPlayer("x", (BOOK_BOSS_LEFT + BOOK_BOSS_RIGHT) / 2 - 40);
                       })
                .steps;
        EXPECT_EQ(checked, 1);
        const std::vector<int> shots = StepsMaking("QVenemy_0_34", run);
        ASSERT_EQ(shots.size(), 5u);
        for (size_t i = 1; i < shots.size(); ++i)
            EXPECT_EQ(shots[i] - shots[i - 1], 25) << i;
        const int fromBook[] = {3, 1, 2, 0};
        for (size_t i = 1; i < shots.size(); ++i)
            EXPECT_NEAR(X(MadeAt("QVenemy_0_34", run, shots[i]).at(0)), run[shots[i] - 1].bookX[fromBook[i - 1]],
                        1e-3)
                << i;
    }
    // Attack 8: the outer books' seeds at 150 and 170, their arms turned the other way; the
    // books home at its end.
    {
        std::vector<double> turns;
        const double playerX = PlayerReal("x");
        const std::vector<BookBossSnap> run =
            NextAttack(8, 300,
                       [&](int step)
                       {
                           // It follows her as she moves back 200 pixels to the right.
                           if (step == 1) SetPlayer("x", playerX + 200);
                           // The inner books go out and down, the outer ones up.
                           if (step == 60)
                           {
                               ExpectBookOffset(0, -64, 64);
                               ExpectBookOffset(1, 64, 64);
                               ExpectBookOffset(2, 0, -64);
                               ExpectBookOffset(3, 0, -64);
                           }
                           for (double turn : MadeNowRead("QVenemy_0_36", "set_pos"))
                               turns.push_back(turn);
                       })
                .steps;
        EXPECT_NEAR(RealOf(boss, "temp_x"), playerX + 200, 40);
        EXPECT_EQ(StepsMaking("QVenemy_0_36", run), (std::vector<int>{120, 140, 150, 160, 170}));
        EXPECT_EQ(turns, (std::vector<double>{0, 1, -1.5, 1, 1.5}));
        for (int k = 0; k < 4; ++k)
            ExpectBookOffset(k, 0, 0);
    }
    // Its turning is free again after the seeds: with her far to its right it turns to her in
    // the pause before the next sweep.
    {
        SetPlayer("x", RealOf(boss, "x") + 300);
        const BookBossRun attack = NextAttack(2, 1);
        EXPECT_EQ(attack.pause.size(), 30u);
        EXPECT_NEAR(attack.pause.back().xscale, -1, 1e-9);
    }
}

TEST_F(BookBossStage, InSlowMotionItsClocksAndMotionRunAtHalfRateAndItsStepCountAtFullRate)
{
    RushBoss();
    StartFight();
    if (HasFatalFailure()) return;
    Step(60);
    ASSERT_EQ(RealOf(boss, "attack_number"), 2);
    SlowMotionOn();
    if (HasFatalFailure()) return;
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    struct
    {
        const char* variable;
        double perStep;
    } const cases[] = {{"attack_00d", 0.5}, {"huwahuwa_round", 0.5}, {"speed_clear", 1}};
    std::vector<double> before;
    for (const auto& c : cases)
        before.push_back(RealOf(boss, c.variable));
    const double swing = std::fabs(RealOf(boss, "dis_space_x"));
    Step(4);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(RealOf(boss, cases[i].variable), before[i] + 4 * cases[i].perStep) << cases[i].variable;
    EXPECT_EQ(std::fabs(std::fabs(RealOf(boss, "dis_space_x")) - swing), 2)
        << "the swing at half a pixel a step";
}

TEST_F(BookBossStage, AtNoHitPointsItHandsOverToItsDefeatObjectAndTakesItsShotsAlong)
{
    struct
    {
        int steps;
        bool stopped;
        bool achieved;
    } const cases[] = {{600, false, true}, {601, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.steps);
        harness.SetGlobal("steam_api", 1);
        Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
        RushBoss();
        // Its counter counts its active steps only.
        harness.RunUntil([&] { return RealOf(boss, "speed_clear") == c.steps; }, 2000,
                         "the boss's active steps");
        if (c.stopped) StopPastStartUp();
        std::vector<int32_t> left = {harness.Create("wall_water_ob", 600, 700)};
        for (const char* shot : {"QVenemy_0_30", "QVenemy_0_31", "QVenemy_0_32", "QVenemy_0_33",
                                 "QVenemy_0_34", "QVenemy_0_35", "QVenemy_0_36", "QVenemy_0_37"})
            left.push_back(harness.Create(shot, 600, 700));
        const int32_t block = harness.Create("boss_brock_ob", 1200, 960);
        const std::vector<int32_t> books = Instances("quarn_book_ob");
        ASSERT_EQ(books.size(), 2u);
        SetOf(boss, "image_xscale", -1);
        const double x = RealOf(boss, "x"), y = RealOf(boss, "y");
        const double experience = GlobalReal("experience");
        SetHud("boss_mode", 1);
        SetOf(boss, "enemy_hp", 0);
        Step();
        const int64_t frame = harness.Frame();
        EXPECT_FALSE(Alive(boss));
        std::vector<std::string> made;
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.frame == frame)
            {
                for (const char* object :
                     {"bomb_maker", "QVdestroy_0_28", "boss_destroy_ring", "mini_status"})
                    if (call.args.at(3).real == harness.ObjectIndex(object))
                    {
                        made.push_back(object);
                        EXPECT_EQ(X(call), static_cast<float>(x)) << object;
                        EXPECT_EQ(Y(call), static_cast<float>(y)) << object;
                    }
            }
        EXPECT_EQ(made, (std::vector<std::string>{"bomb_maker", "QVdestroy_0_28", "boss_destroy_ring",
                                                  "mini_status"}));
        const GameHarnessCall ending = MadeIn("QVdestroy_0_28", frame).at(0);
        EXPECT_EQ(Depth(ending), PlayerReal("depth") + 10);
        const int32_t after = MadeId(ending);
        EXPECT_EQ(RealOf(after, "image_xscale"), -1);
        EXPECT_EQ(RealOf(after, "x_set_left"), BOOK_BOSS_LEFT);
        EXPECT_EQ(RealOf(after, "x_set_right"), BOOK_BOSS_RIGHT);
        EXPECT_EQ(RealOf(after, "y_set_bottom"), BOOK_BOSS_FLOOR);
        EXPECT_EQ(RealOf(after, "bosslash_mode"), 1);
        EXPECT_EQ(Depth(MadeIn("boss_destroy_ring", frame).at(0)), -100);
        EXPECT_EQ(Depth(MadeIn("mini_status", frame).at(0)), -500);
        EXPECT_EQ(GlobalReal("experience"), experience + 180);
        EXPECT_EQ(HudReal("boss_mode"), 0);
        EXPECT_EQ(RealOf(block, "destroy"), 1);
        for (int32_t id : left)
            EXPECT_FALSE(Alive(id)) << id;
        // The books end in their next step that runs: not while time stands still.
        for (int32_t book : books)
            EXPECT_EQ(Alive(book), c.stopped) << book;
        const GameValue front = Game_Element(Game_Global(VAR_steam_ach), 0);
        EXPECT_EQ(front.Text() ? std::string(front.Text()) : std::string(), c.achieved ? "morvane_16" : "");
        Step(2);
        EXPECT_FALSE(CallsWith("audio_play_sound", 16).empty());
        for (int32_t id : Instances("QVdestroy_0_28"))
            harness.Destroy(id);
        harness.ClearCalls();
    }
}

// The boss in stage 02's room, whose controller starts the fight when the entrance ends.
class BookBossStoryStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    void SetUp() override
    {
        stageRoom = 7;
        BootHud({"instance_create_depth"});
    }
};

TEST_F(BookBossStoryStage, TheEntrancesEndSignalsTheStageControllerWhichRaisesTheBossBarAndTheFightBegins)
{
    const double px = PlayerReal("x"), py = PlayerReal("y");
    const int32_t boss = harness.Create("QVenemy_0_28", px, py - 150, 300);
    SetOf(boss, "x_set_left", px - 500);
    SetOf(boss, "x_set_right", px + 500);
    SetOf(boss, "y_set_bottom", py + 1);
    Step(219);
    EXPECT_EQ(harness.Get("stage02_task", "ivent_bool00c").real, 0);
    EXPECT_EQ(RealOf(boss, "camera_vs"), 0);
    Step();
    EXPECT_EQ(harness.Get("stage02_task", "ivent_bool00c").real, 1);
    EXPECT_EQ(RealOf(boss, "camera_vs"), 1);
    // The controller's step of that frame raised the bar; the boss sees it in its next step.
    EXPECT_EQ(HudReal("boss_mode"), 1);
    EXPECT_EQ(RealOf(boss, "attack_number"), 0);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
    // The camera is held between the player and the boss.
    EXPECT_EQ(harness.Get("scroll", "wall_mode").real, 1);
    EXPECT_NEAR(harness.Get("scroll", "v_scrollx").real, (PlayerReal("x") + RealOf(boss, "x")) / 2, 8);
}
} // namespace
#endif
