// The flying boss of stage 01 on the time-stop stage, its arena laid over the hall: its record;
// the story's three fly-bys and landing; the fight's start from the HUD and the rotation with
// its message; the eased glide, the turn and the landing dip under the wobble; a knife's hit
// with its flash and cleared jolt; the after-image history and the draw; the defeat in a time
// stop; and its first three attacks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/BossShotStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double KOVETH_TEST_LEFT = 660, KOVETH_TEST_RIGHT = 1240, KOVETH_TEST_FLOOR = 1024;
constexpr double KOVETH_TEST_STAND = 302, KOVETH_TEST_DOWN = 307, KOVETH_TEST_DASH = 303;
constexpr double KOVETH_TEST_STOP = 310, KOVETH_TEST_UP_TO_DOWN = 313, KOVETH_TEST_TURN = 305;
constexpr double KOVETH_TEST_ATTACK = 309, KOVETH_TEST_UNDERATTACK = 312;
constexpr double KOVETH_TEST_PI = 3.14159265358979323846;

double KovethSin(double degrees)
{
    return std::sin(degrees * KOVETH_TEST_PI / 180);
}
double KovethCos(double degrees)
{
    return std::cos(degrees * KOVETH_TEST_PI / 180);
}

std::string KovethNewestAchievement()
{
    const GameValue front = Game_Element(Game_Global(VAR_steam_ach), 0);
    return front.Text() ? front.Text() : "";
}

class KovethStage : public BossShotStage
{
  protected:
    void SetUp() override
    {
        BootHazards();
        if (HasFatalFailure()) return;
        harness.Record("gpu_set_fog");
    }

    // The boss as the story's controller makes it, its arena laid over the hall.
    int32_t StoryBoss()
    {
        boss = harness.Create("QVenemy_0_12", KOVETH_TEST_RIGHT, KOVETH_TEST_FLOOR - 96, 0);
        SetArena();
        return boss;
    }
    // The boss as the boss-rush spawner leaves it: past its entrance, low and gliding toward
    // 160 right of the player, the HUD's boss mode on when `fight`.
    int32_t RushBoss(double x, double y, bool fight = true)
    {
        boss = harness.Create("QVenemy_0_12", x, y, 0);
        SetArena();
        for (const auto& [variable, value] : std::vector<std::pair<const char*, double>>{
                 {"appearance", 1},
                 {"bosslash_mode", 1},
                 {"camera_vs", 1},
                 {"appearance_stop", 1},
                 {"temp_x", x},
                 {"temp_y", y},
                 {"sprite_anim", KOVETH_TEST_DOWN},
                 {"sprite_index", KOVETH_TEST_DOWN},
                 {"free_move", 1},
                 {"move_dis_x", PlayerX() + 160},
                 {"move_dis_y", KOVETH_TEST_FLOOR - 64},
                 {"move_x", 15},
                 {"move_y", 0}})
            SetOf(boss, variable, value);
        Game_Var(Instance_FindByID(boss), VAR_afterarray_index) =
            Game_Array(nullptr, nullptr, KOVETH_TEST_DOWN, KOVETH_TEST_DOWN, KOVETH_TEST_DOWN, KOVETH_TEST_DOWN);
        if (fight) SetHud("boss_mode", 1);
        return boss;
    }
    void SetArena()
    {
        SetOf(boss, "x_set_left", KOVETH_TEST_LEFT);
        SetOf(boss, "x_set_right", KOVETH_TEST_RIGHT);
        SetOf(boss, "y_set_bottom", KOVETH_TEST_FLOOR);
    }
    double Boss(const char* variable) { return RealOf(boss, variable); }
    // The depth the attacks keep it at: just behind the player's vision overlay.
    double KovethOverlayDepth() { return harness.Get("player_vision", "depth").real + 10; }
    // Whether the screen was shaken by that strength in the last step (the scroll may already
    // have let it fade once, depending on where it steps in the frame).
    bool KovethShookBy(double power)
    {
        const double shake = Shake();
        return std::fabs(shake - power) < 1e-9 || std::fabs(shake - power * SHAKE_AFTER_SCROLL) < 1e-9;
    }

    // Runs until `done` (at most `budget` steps): the steps run.
    int RunUntil(const std::function<bool()>& done, int budget)
    {
        int steps = 0;
        while (!done() && steps < budget)
        {
            Step();
            ++steps;
        }
        return steps;
    }
    // The frames in which instances of the object were made.
    std::vector<int64_t> MadeFrames(const char* object)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : Made(object))
            frames.push_back(call.frame);
        return frames;
    }
    static std::vector<int64_t> Gaps(const std::vector<int64_t>& frames)
    {
        std::vector<int64_t> gaps;
        for (size_t i = 1; i < frames.size(); ++i)
            gaps.push_back(frames[i] - frames[i - 1]);
        return gaps;
    }
    std::string BoxMessage()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
};

TEST_F(KovethStage, TheCreateSetsItsRecordAndTheDebugFlagLeavesOneHitPoint)
{
    const int32_t made = harness.Create("QVenemy_0_12", 900, 800, 0);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 2000},        {"enemy_id", 8},          {"enemy_atk", 22},         {"experience", 150},
        {"invincible", 0},         {"x_set_left", 2656},     {"x_set_right", 3744},     {"y_set_bottom", 1024},
        {"sprite_stand", 302},     {"sprite_down", 307},     {"sprite_down_to_up", 308}, {"sprite_up_to_down", 313},
        {"sprite_attack", 309},    {"sprite_underattack", 312}, {"sprite_superattack", 311},
        {"sprite_dir_change", 305}, {"sprite_dir_change_down", 306}, {"sprite_dash", 303}, {"sprite_stop", 310},
        {"appearance", 0},         {"free_move", 0},         {"attack_number", 0},      {"attack_number00", 0},
        {"sprite_anim", 281},      {"anim", 281},            {"temp_anim", 281},        {"bosslash_mode", 0},
        {"speed_clear", 0},        {"hp_herf_message", 0},   {"camera_vs", 0},          {"attack_05f", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(made, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(made, "enemy_name"), GameHarnessValue("koveth"));
    const double mp = RealOf(made, "enemy_mp");
    EXPECT_GE(mp, 8);
    EXPECT_LT(mp, 10);
    EXPECT_EQ(TestInstanceArray(made, VAR_damage_category), std::vector<double>(6, 0.0));
    for (GameVariable history : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x, VAR_afterarray_y,
                                 VAR_afterarray_xscale, VAR_afterarray_yscale})
        EXPECT_EQ(TestInstanceArray(made, history), std::vector<double>{0});
    harness.Destroy(made);

    harness.SetGlobal("boss_hp1", 1);
    const int32_t weak = harness.Create("QVenemy_0_12", 900, 800, 0);
    EXPECT_EQ(RealOf(weak, "enemy_hp"), 1);
    harness.SetGlobal("boss_hp1", 0);
}

TEST_F(KovethStage, TheStoryEntranceFliesThreePassesThenLandsLowNearThePlayerAndCounts)
{
    // The stage controller holds the player's input through the scene; she faces left.
    harness.Set("input_task", "ignore_A", 1);
    SetPlayer("player_dir", -1);
    harness.ClearCalls();
    StoryBoss();
    const double viewLeft = HudReal("xx");
    const int64_t first = harness.Frame() + 1;
    struct
    {
        int count;
        double tempX, tempY, xscale, yscale, depth;
    } const passes[] = {
        {5, KOVETH_TEST_RIGHT + 128, KOVETH_TEST_FLOOR - 96, 1, 1, PlayerReal("depth") + 10},
        {50, KOVETH_TEST_LEFT - 128 + 25 * 40, KOVETH_TEST_FLOOR - 96, -1, 1, 0},
        {150, KOVETH_TEST_RIGHT + 128 - 20 * 50, KOVETH_TEST_FLOOR - 160, 0.6, 0.6, 700},
        {201, KOVETH_TEST_LEFT - 128 + 25 * 1, KOVETH_TEST_FLOOR - 192, -1, 1, 0},
    };
    for (const auto& p : passes)
    {
        Step(p.count - static_cast<int>(harness.Frame() - first + 1));
        ASSERT_EQ(Boss("appearance_count"), p.count);
        EXPECT_EQ(Boss("temp_x"), p.tempX) << p.count;
        EXPECT_EQ(Boss("temp_y"), p.tempY) << p.count;
        EXPECT_NEAR(Boss("image_xscale"), p.xscale, 1e-6) << p.count;
        EXPECT_NEAR(Boss("image_yscale"), p.yscale, 1e-6) << p.count;
        EXPECT_EQ(Boss("depth"), p.depth) << p.count;
        EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_DASH) << p.count;
        EXPECT_EQ(Boss("appearance_stop"), 0) << p.count;
        EXPECT_EQ(PlayerReal("fighting_pose"), 1);
        if (p.count == 5)
        {
            EXPECT_EQ(PlayerReal("player_dir"), -1);
        }
        if (p.count == 50)
        {
            EXPECT_EQ(PlayerReal("player_dir"), 1) << "turned by a press once the pass is past her";
        }
    }
    // The pass sound at counts 10, 100 and 200, wherever the boss is.
    EXPECT_EQ(FramesWith("audio_play_sound", 44),
              (std::vector<int64_t>{first + 9, first + 99, first + 199}));
    EXPECT_FALSE(Made("koveth_after_star").empty()) << "sparkles trail the passes";

    // The third pass stops once its last drawn x is inside the view.
    ASSERT_LT(RunUntil([&] { return Boss("appearance_stop") == 1; }, 40), 40);
    EXPECT_GT(Boss("temp_x"), viewLeft - 25);
    EXPECT_EQ(Boss("free_move"), 1);
    EXPECT_EQ(Boss("move_dis_x"), PlayerX() + 240);
    EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 160);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_STOP);
    EXPECT_GT(Boss("move_x"), 10) << "it leaves the pass fast, not from rest";

    // Once it has reached her it trails no more sparkles.
    ASSERT_LT(RunUntil([&] { return Boss("camera_vs") == 1; }, 600), 600);
    const int64_t reached = harness.Frame();

    // It glides past the player, turns, sinks and lands in its low pose, 160 right of her.
    ASSERT_LT(RunUntil([&] { return Boss("appearance") == 1; }, 600), 600);
    for (int64_t frame : MadeFrames("koveth_after_star"))
        EXPECT_LE(frame, reached);
    EXPECT_EQ(Boss("move_dis_x"), PlayerX() + 160);
    EXPECT_EQ(PlayerReal("player_dir"), 1);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_DOWN);
    EXPECT_EQ(Boss("image_xscale"), 1) << "facing the player on its left";
    EXPECT_GE(Boss("temp_y"), KOVETH_TEST_FLOOR - 70);
    EXPECT_GT(Boss("temp_x"), PlayerX());
    EXPECT_EQ(Boss("camera_vs"), 1);
    EXPECT_EQ(Boss("message_interval"), 0);
    const double count = Boss("appearance_count");
    Step(3);
    EXPECT_EQ(Boss("message_interval"), 3);
    EXPECT_EQ(Boss("appearance_count"), count) << "the entrance is over";
    EXPECT_EQ(Boss("attack_number"), 0) << "waiting for the HUD's boss mode";
}

TEST_F(KovethStage, TheFightStartsFromTheHudTheRotationGainsTheBeamBelowFifteenHundredAndALongFightEarnsNothing)
{
    RushBoss(PlayerX() + 300, KOVETH_TEST_FLOOR - 64);
    Step();
    EXPECT_EQ(Boss("attack_number"), 2) << "the first attack is picked in the fight's first step";
    EXPECT_EQ(Boss("attack_number00"), 1);
    EXPECT_EQ(Boss("message_interval"), 1);

    struct
    {
        double place, hp, rush;
        double state, next;
        const char* message;
    } const cases[] = {
        {3, 2000, 1, 4, 4, ""},      {5, 1500, 1, 5, 6, ""},      {6, 1500, 1, 6, 0, ""},
        {6, 1499, 1, 6, 7, ""},      {7, 1000, 1, 7, 0, ""},      {7, 1000, 0, 7, 0, ""},
    };
    for (const auto& c : cases)
    {
        // Back in the interval with its place and hit points set; the next attack comes once
        // the interval passes 30.
        SetOf(boss, "attack_number", 1);
        SetOf(boss, "attack_interval", 0);
        SetOf(boss, "attack_number00", c.place);
        SetOf(boss, "enemy_hp", c.hp);
        SetOf(boss, "bosslash_mode", c.rush);
        SetOf(boss, "hp_herf_message", 0);
        Step(30);
        EXPECT_EQ(Boss("attack_number"), 1) << c.place;
        Step();
        EXPECT_EQ(Boss("attack_number"), c.state) << c.place << " " << c.hp;
        EXPECT_EQ(Boss("attack_number00"), c.next) << c.place << " " << c.hp;
        EXPECT_EQ(Boss("hp_herf_message"), c.place == 7 ? 1 : 0) << c.place;
        EXPECT_EQ(BoxMessage(), c.rush == 0 ? "#t20" : "") << "the half-way line outside the boss rush";
    }

    // Beaten after a fight of more than 600 steps it sends no achievement.
    harness.SetGlobal("steam_api", 1);
    Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
    // (The defeat comes before the step's count.)
    SetOf(boss, "speed_clear", 601);
    SetOf(boss, "enemy_hp", 0);
    // Its sparkles are due, but the defeat's step runs nothing more of its own.
    SetOf(boss, "after_kirakira", 2);
    Step();
    EXPECT_FALSE(Alive(boss));
    EXPECT_EQ(KovethNewestAchievement(), "");
    EXPECT_TRUE(MadeIn("koveth_after_star", harness.Frame()).empty());
}

TEST_F(KovethStage, ItGlidesToItsTargetInsideTheArenaTurnsToThePlayerAndDipsAfterAChangeOfPose)
{
    RushBoss(PlayerX() + 300, KOVETH_TEST_FLOOR - 64, false);
    SetOf(boss, "move_x", 0);
    SetOf(boss, "move_dis_x", KOVETH_TEST_RIGHT + 200);
    SetOf(boss, "sprite_anim", KOVETH_TEST_STAND);
    // From rest it gains 0.1 a step toward a target past the right limit, 0.05 downward.
    const double startX = Boss("temp_x");
    for (int step = 1; step <= 5; ++step)
    {
        Step();
        EXPECT_NEAR(Boss("move_x"), 0.1 * step, 1e-9) << step;
    }
    EXPECT_NEAR(Boss("temp_x"), startX + 0.1 * 15, 1e-9);
    // The drawn place is the anchor with the wobble.
    const double round = Boss("huwahuwa_round");
    EXPECT_NEAR(Boss("x"), Boss("temp_x") + 3 * KovethSin(round), 1e-3);
    EXPECT_NEAR(Boss("y"), Boss("temp_y") + 4 * KovethCos(2 * round), 1e-3);
    // Near the limit the target is pulled 20 inside it and the anchor never passes it.
    ASSERT_LT(RunUntil([&] { return Boss("temp_x") >= KOVETH_TEST_RIGHT - 20; }, 400), 400);
    Step(100);
    EXPECT_EQ(Boss("move_dis_x"), KOVETH_TEST_RIGHT - 20);
    EXPECT_LE(Boss("temp_x"), KOVETH_TEST_RIGHT);
    EXPECT_NEAR(Boss("temp_x"), KOVETH_TEST_RIGHT - 20, 1);
    // Coming fast at a target far past the limit (as after its dash), the anchor stops on it.
    SetOf(boss, "temp_x", KOVETH_TEST_RIGHT - 21);
    SetOf(boss, "move_x", 25);
    SetOf(boss, "move_dis_x", KOVETH_TEST_RIGHT + 1000);
    Step();
    EXPECT_EQ(Boss("temp_x"), KOVETH_TEST_RIGHT);

    // The player right of it: it turns, playing the upright turn, which ends standing.
    SetOf(boss, "houkou_lock", 1);
    SetOf(boss, "image_xscale", -1);
    SetPlayer("x", KOVETH_TEST_RIGHT - 100);
    Step(3);
    EXPECT_EQ(Boss("image_xscale"), -1) << "the lock keeps its facing";
    SetOf(boss, "houkou_lock", 0);
    Step();
    EXPECT_EQ(Boss("image_xscale"), 1);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_TURN);
    ASSERT_LT(RunUntil([&] { return Boss("sprite_anim") == KOVETH_TEST_STAND; }, 10), 10);

    // A change to the low pose dips it by up to 16 pixels once the change has played.
    SetOf(boss, "sprite_anim", KOVETH_TEST_UP_TO_DOWN);
    ASSERT_LT(RunUntil([&] { return Boss("suwari_sizumikomi") == 1; }, 10), 10);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_DOWN);
    double phase = Boss("suwari_sizumikomi_count");
    for (int step = 0; step < 5; ++step)
    {
        Step();
        phase += (180 - phase) * 0.025;
        ASSERT_NEAR(Boss("suwari_sizumikomi_count"), phase, 1e-9);
        const double r = Boss("huwahuwa_round");
        EXPECT_NEAR(Boss("y"), Boss("temp_y") + 4 * KovethCos(2 * r) + 16 * KovethSin(phase), 1e-3);
    }
    ASSERT_LT(RunUntil([&] { return Boss("suwari_sizumikomi") == 0; }, 250), 250);
    EXPECT_EQ(Boss("suwari_sizumikomi_count"), 0);
}

TEST_F(KovethStage, AKnifeHurtsItWithASixStepFlashAndAJoltClearedInTheNextStep)
{
    RushBoss(PlayerX() + 96, PlayerY(), false);
    SetOf(boss, "free_move", 0);
    SetPlayer("player_dir", 1);
    const double hp = Boss("enemy_hp");
    Press(KEY_ATTACK);
    ASSERT_LT(RunUntil([&] { return Boss("enemy_hp") < hp; }, 30), 30);
    EXPECT_EQ(Boss("damage_flash"), 1);
    // The knife's jolt of 6 is cleared by the boss's next step rather than swung back.
    EXPECT_EQ(Boss("dmage_shockwave"), 0);
    EXPECT_EQ(Boss("shockwave_count"), -1);
    Step();
    EXPECT_EQ(Boss("dmage_shockwave"), 0);
    EXPECT_EQ(Boss("damage_flash"), 1);
    ASSERT_LT(RunUntil([&] { return Boss("damage_flash") == 0; }, 10), 10);
    EXPECT_EQ(Boss("flash_count"), 0);
}

TEST_F(KovethStage, ItsHistoryKeepsSixteenStepsAndItIsDrawnWithThreeAfterImagesTheBeamAndTheFlash)
{
    RushBoss(PlayerX() + 200, KOVETH_TEST_FLOOR - 64, false);
    std::vector<double> xs;
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        xs.insert(xs.begin(), Boss("x"));
        const std::vector<double> recorded = TestInstanceArray(boss, VAR_afterarray_x);
        ASSERT_EQ(recorded.size(), static_cast<size_t>(std::min(step + 1, 16))) << step;
        for (size_t k = 0; k + 1 < recorded.size() && k < xs.size(); ++k)
            EXPECT_NEAR(recorded[k], xs[k], 1e-3) << step << " " << k;
        EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_yscale).size(), recorded.size());
        // The spawner's four-element start of the sprite history runs three ahead.
        const std::vector<double> sprites = TestInstanceArray(boss, VAR_afterarray_index);
        ASSERT_EQ(sprites.size(), static_cast<size_t>(std::min(step + 4, 16))) << step;
        EXPECT_EQ(sprites.back(), KOVETH_TEST_DOWN) << step;
    }

    // The draw: the after-images of 12, 8 and 4 steps ago, the beam while it is out, the body
    // shaken by the jolt, and its white copy while the flash shows.
    SetOf(boss, "attack_05a", 3);
    SetOf(boss, "attack_05c", 20);
    SetOf(boss, "attack_05d", 2);
    harness.ClearCalls();
    Step();
    const size_t fogWithout = CallsIn("gpu_set_fog", harness.Frame()).size();
    SetOf(boss, "damage_flash", 1);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    std::vector<GameHarnessCall> draws = CallsIn("draw_sprite_ext", frame);
    std::vector<GameHarnessCall> own;
    for (const GameHarnessCall& call : draws)
        if (call.args.size() == 9 &&
            (call.args[0].real == KOVETH_TEST_DOWN || call.args[0].real == 321 || call.args[0].real == 323))
            own.push_back(call);
    ASSERT_EQ(own.size(), 7u);
    const std::vector<double> recordedX = TestInstanceArray(boss, VAR_afterarray_x);
    const double alphas[] = {0.25, 0.5, 0.75};
    const int ago[] = {12, 8, 4};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(own[i].args[2].real, recordedX[ago[i]], 1e-3) << i;
        EXPECT_NEAR(own[i].args[8].real, alphas[i], 1e-6) << i;
    }
    const double x = Boss("x"), y = Boss("y");
    EXPECT_EQ(own[3].args[0].real, 321);
    EXPECT_NEAR(own[3].args[2].real, x - 8, 1e-3);
    EXPECT_NEAR(own[3].args[3].real, y + 36, 1e-3);
    EXPECT_NEAR(own[3].args[4].real, 1, 1e-6);
    EXPECT_NEAR(own[3].args[5].real, 1, 1e-6);
    EXPECT_EQ(own[4].args[0].real, 323);
    EXPECT_NEAR(own[4].args[3].real, KOVETH_TEST_FLOOR + 32, 1e-3);
    for (int i = 5; i < 7; ++i)
    {
        EXPECT_EQ(own[i].args[0].real, KOVETH_TEST_DOWN);
        EXPECT_NEAR(own[i].args[2].real, x, 1e-3);
        EXPECT_EQ(own[i].args[8].real, 1);
    }
    EXPECT_EQ(CallsIn("gpu_set_fog", frame).size(), fogWithout + 2) << "the flash switches the fog on and off";
}

TEST_F(KovethStage, ItsDefeatEvenInATimeStopLeavesItsSequenceOpensTheArenaTakesItsShotsAndRewardsAQuickFight)
{
    // The store is there: sent achievements queue up, the newest first.
    harness.SetGlobal("steam_api", 1);
    Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
    RushBoss(PlayerX() + 200, KOVETH_TEST_FLOOR - 64, true);
    SetOf(boss, "image_xscale", -1);
    const int32_t wall = harness.Create("boss_brock_ob", KOVETH_TEST_RIGHT, 960, 0);
    std::vector<int32_t> shots;
    for (const char* shot : {"QVenemy_0_13", "QVenemy_0_14", "QVenemy_0_15", "QVenemy_0_16", "QVenemy_0_17"})
        shots.push_back(harness.Create(shot, 900, 700, 0));
    const double experience = GlobalReal("experience");
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double x = Boss("x"), y = Boss("y");
    // Its 600th active step was its last: still a quick fight.
    SetOf(boss, "speed_clear", 600);
    SetOf(boss, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(boss));
    for (int32_t shot : shots)
        EXPECT_FALSE(Alive(shot)) << "its shots go with it";
    EXPECT_EQ(RealOf(wall, "destroy"), 1);
    EXPECT_EQ(GlobalReal("experience"), experience + 150);
    EXPECT_EQ(HudReal("boss_mode"), 0);
    for (const char* effect : {"bomb_maker", "QVdestroy_0_12", "boss_destroy_ring", "mini_status"})
    {
        const std::vector<GameHarnessCall> made = Made(effect);
        ASSERT_EQ(made.size(), 1u) << effect;
        EXPECT_NEAR(made[0].args[0].real, x, 1e-3) << effect;
        EXPECT_NEAR(made[0].args[1].real, y, 1e-3) << effect;
    }
    const int32_t sequence = harness.FirstInstance("QVdestroy_0_12");
    ASSERT_NE(sequence, NOONE);
    EXPECT_EQ(RealOf(sequence, "image_xscale"), -1);
    EXPECT_EQ(RealOf(sequence, "x_set_left"), KOVETH_TEST_LEFT);
    EXPECT_EQ(RealOf(sequence, "x_set_right"), KOVETH_TEST_RIGHT);
    EXPECT_EQ(RealOf(sequence, "y_set_bottom"), KOVETH_TEST_FLOOR);
    EXPECT_EQ(RealOf(sequence, "bosslash_mode"), 1);
    EXPECT_EQ(KovethNewestAchievement(), "morvane_16") << "beaten within 600 steps";

}

TEST_F(KovethStage, ItsLowSweepDropsBombsPastThePlayerThenTheVolleyAndTheHighSweepFire)
{
    // The player in the middle of the arena.
    SetPlayer("x", 950);
    Step();
    RushBoss(PlayerX() + 250, KOVETH_TEST_FLOOR - 64);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(Boss("attack_number"), 2);
    EXPECT_EQ(Boss("attack_00a"), 1) << "right of the player";
    EXPECT_EQ(Boss("move_dis_x"), PlayerX() + 240);
    EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 32);
    ASSERT_LT(RunUntil([&] { return Boss("attack_00a") == 3; }, 400), 400);
    EXPECT_EQ(Boss("houkou_lock"), 1);
    const double facing = Boss("image_xscale");
    // Each bomb is dropped where the boss is drawn, 15 depths behind it; the boss itself is
    // kept just behind the vision overlay.
    ASSERT_LT(RunUntil(
                  [&]
                  {
                      EXPECT_EQ(Boss("depth"), KovethOverlayDepth());
                      for (const GameHarnessCall& bomb : MadeIn("QVpoison_0_01", harness.Frame()))
                      {
                          EXPECT_EQ(bomb.args[0].real, Boss("x"));
                          EXPECT_EQ(bomb.args[1].real, Boss("y"));
                          EXPECT_EQ(bomb.args[2].real, Boss("depth") + 15);
                      }
                      return Boss("attack_number") == 1;
                  },
                  600),
              600);
    EXPECT_LE(Boss("temp_x"), PlayerX() - 200);
    EXPECT_EQ(Boss("houkou_lock"), 0);
    EXPECT_EQ(Boss("image_xscale"), facing) << "the sweep keeps its facing";
    const std::vector<int64_t> bombs = MadeFrames("QVpoison_0_01");
    ASSERT_GE(bombs.size(), 2u);
    for (int64_t gap : Gaps(bombs))
        EXPECT_EQ(gap, 26);
    EXPECT_EQ(FramesWith("audio_play_sound", 15), bombs);

    // The next pick is the volley: three stars 20 steps apart, aimed by the facing (-1: to the
    // right, from the player's left; 1: to the left, from her right).
    const auto volley = [&](double facing)
    {
        SetOf(boss, "attack_number00", 2);
        harness.ClearCalls();
        ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 3; }, 40), 40);
        ASSERT_LT(RunUntil([&] { return Boss("attack_01b") == 1; }, 400), 400);
        const int64_t posed = harness.Frame();
        EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_ATTACK);
        EXPECT_EQ(Boss("image_xscale"), facing);
        EXPECT_NEAR(Boss("temp_y"), KOVETH_TEST_FLOOR - 96, 16) << "it fires from its working height";
        // Each star leaves 38 pixels ahead and 6 up, 10 depths in front, with a ring flash of
        // its heading and a light shake.
        std::vector<double> headings;
        ClearShake();
        ASSERT_LT(RunUntil(
                      [&]
                      {
                          const std::vector<GameHarnessCall> rings = MadeIn("pemrith_bullet_ring_ob", harness.Frame());
                          for (const GameHarnessCall& call : MadeIn("QVenemy_0_13", harness.Frame()))
                          {
                              const double heading = RealOf(static_cast<int32_t>(call.result.real), "set_dir");
                              headings.push_back(heading);
                              EXPECT_EQ(call.args[0].real, Boss("x") - 38 * facing);
                              EXPECT_EQ(call.args[1].real, Boss("y") - 6);
                              EXPECT_EQ(call.args[2].real, Boss("depth") - 10);
                              EXPECT_TRUE(KovethShookBy(1)) << Shake();
                              EXPECT_EQ(rings.size(), 1u);
                              if (rings.size() != 1u) continue;
                              const int32_t ring = static_cast<int32_t>(rings[0].result.real);
                              EXPECT_EQ(RealOf(ring, "sprite_index"), 320);
                              EXPECT_EQ(RealOf(ring, "image_angle"), heading);
                          }
                          ClearShake();
                          return Boss("attack_number") == 1;
                      },
                      100),
                  100);
        ASSERT_FALSE(Made("QVenemy_0_13").empty());
        EXPECT_EQ(Made("QVenemy_0_13")[0].frame, posed + 4) << "the first star 5 steps into the volley";
        EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_STAND);
        EXPECT_EQ(Gaps(MadeFrames("QVenemy_0_13")), (std::vector<int64_t>{20, 20}));
        EXPECT_EQ(headings, facing == 1 ? (std::vector<double>{-65, -75, -85}) : (std::vector<double>{85, 75, 65}));
        EXPECT_EQ(Made("pemrith_bullet_ring_ob").size(), 3u);
        EXPECT_EQ(FramesWith("audio_play_sound", 3), MadeFrames("QVenemy_0_13"));
    };
    volley(-1);

    // Then the high sweep: it crosses over the player and fires straight down every 21 steps.
    SetOf(boss, "attack_number00", 3);
    harness.ClearCalls();
    ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 4; }, 40), 40);
    const double side = Boss("attack_02a");
    ASSERT_LT(RunUntil([&] { return Boss("attack_02a") >= 3; }, 600), 600);
    EXPECT_EQ(Boss("attack_02a"), side + 2);
    EXPECT_TRUE(Made("QVenemy_0_14").empty()) << "nothing during the crossing";
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_UNDERATTACK);
    std::vector<double> downHeadings;
    ASSERT_LT(RunUntil(
                  [&]
                  {
                      for (const GameHarnessCall& call : MadeIn("QVenemy_0_14", harness.Frame()))
                      {
                          downHeadings.push_back(RealOf(static_cast<int32_t>(call.result.real), "set_dir"));
                          // 8 pixels ahead and 5 down, 10 depths in front, with a shake of 3.
                          EXPECT_EQ(call.args[0].real, Boss("x") - 8 * Boss("image_xscale"));
                          EXPECT_EQ(call.args[1].real, Boss("y") + 5);
                          EXPECT_EQ(call.args[2].real, Boss("depth") - 10);
                          EXPECT_TRUE(KovethShookBy(3)) << Shake();
                      }
                      ClearShake();
                      return Boss("attack_number") == 1;
                  },
                  600),
              600);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_STAND);
    EXPECT_EQ(Boss("attack_02b"), 0);
    const std::vector<int64_t> downward = MadeFrames("QVenemy_0_14");
    ASSERT_GE(downward.size(), 2u);
    for (int64_t gap : Gaps(downward))
        EXPECT_EQ(gap, 21);
    EXPECT_EQ(downHeadings, std::vector<double>(downward.size(), 0));
    EXPECT_EQ(FramesWith("audio_play_sound", 9), downward);

    // A volley from the player's right.
    SetOf(boss, "temp_x", PlayerX() + 250);
    SetOf(boss, "move_dis_x", PlayerX() + 250);
    volley(1);
}
TEST_F(KovethStage, ItsLowSweepRunsFromEitherSideAndStopsShortAtAWall)
{
    // The arena runs from 660 to 1240; its walls count from 24 inside (684 and 1216).
    struct KovethSweepCase
    {
        const char* name;
        double playerX, bossX, side;
        double approachAbove; // the lowest temp_x the approach may end at (its target or the wall)
        bool endsAtWall;      // else once 200 past her
    } const cases[] = {
        // From her left: approach to 240 left of her, the sweep over once 200 right of her.
        {"from her left", 950, 760, 2, 710, false},
        // From her right with the left wall close beyond her: the sweep stops near the wall.
        {"toward the left wall", 800, 1100, 1, 0, true},
        // From her left with the wall nearer than the approach's target: it turns at the wall.
        {"from her left by the wall", 800, 740, 2, 684 - 16, false},
    };
    SetPlayer("skill_invincible", 1); // the bombs leave her where she stands
    for (const KovethSweepCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetPlayer("x", c.playerX);
        Step();
        RushBoss(c.bossX, KOVETH_TEST_FLOOR - 64);
        Step();
        ASSERT_EQ(Boss("attack_number"), 2);
        ASSERT_EQ(Boss("attack_00a"), c.side);
        ASSERT_LT(RunUntil([&] { return Boss("attack_00a") == c.side + 2; }, 400), 400);
        EXPECT_GE(Boss("temp_x"), c.approachAbove);
        EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 64);
        EXPECT_EQ(Boss("houkou_lock"), 1);
        ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 1; }, 600), 600);
        if (c.endsAtWall)
        {
            EXPECT_LE(Boss("temp_x"), KOVETH_TEST_LEFT + 24);
            EXPECT_GT(Boss("temp_x"), PlayerX() - 200);
        }
        else
        {
            EXPECT_GE(Boss("temp_x"), PlayerX() + 200);
            EXPECT_LT(Boss("temp_x"), PlayerX() + 220) << "not at its target 240 past her";
        }
        EXPECT_EQ(Boss("attack_00a"), 0);
        harness.Destroy(boss);
        Step();
    }
}

TEST_F(KovethStage, ItsHighSweepCrossesToTheFarSideThenSweepsBackToTheOtherWall)
{
    // The arena's walls count from 24 inside (684 and 1216); 310 beyond her on either side
    // lies past them, so each leg ends at a wall.
    struct KovethHighSweepCase
    {
        const char* name;
        double bossX, side;
        bool endsRight;
    } const cases[] = {
        {"from her right", 1200, 1, true},
        {"from her left", 700, 2, false},
    };
    SetPlayer("skill_invincible", 1);
    for (const KovethHighSweepCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetPlayer("x", 950);
        Step();
        RushBoss(c.bossX, KOVETH_TEST_FLOOR - 64);
        SetOf(boss, "attack_number00", 3); // the high sweep's place in the rotation
        ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 4; }, 40), 40);
        ASSERT_LT(RunUntil([&] { return Boss("attack_02a") != 0; }, 40), 40);
        EXPECT_EQ(Boss("attack_02a"), c.side);
        EXPECT_EQ(Boss("move_dis_y"), RealOf(boss, "y_set_bottom") - 192);
        ASSERT_LT(RunUntil([&] { return Boss("attack_02a") >= 3; }, 600), 600);
        EXPECT_EQ(Boss("attack_02a"), c.side + 2);
        // It turned at the wall, short of its target 310 beyond her.
        if (c.endsRight)
        {
            EXPECT_LE(Boss("temp_x"), KOVETH_TEST_LEFT + 24);
            EXPECT_GT(Boss("temp_x"), PlayerX() - 310 + 5);
        }
        else
        {
            EXPECT_GE(Boss("temp_x"), KOVETH_TEST_RIGHT - 24);
            EXPECT_LT(Boss("temp_x"), PlayerX() + 310 - 5);
        }
        ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 1; }, 600), 600);
        if (c.endsRight)
            EXPECT_GE(Boss("temp_x"), KOVETH_TEST_RIGHT - 24);
        else
            EXPECT_LE(Boss("temp_x"), KOVETH_TEST_LEFT + 24);
        EXPECT_EQ(Boss("attack_02a"), 0);
        harness.Destroy(boss);
        Step();
    }
}

TEST_F(KovethStage, ItsDashChargesOutOfTheArenaPassesBehindUntouchableThenInFrontAndBrakesBack)
{
    SetPlayer("x", 950);
    Step();
    RushBoss(1200, KOVETH_TEST_FLOOR - 64);
    SetOf(boss, "attack_number00", 5);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(Boss("attack_number"), 5);
    EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 128);
    ASSERT_LT(RunUntil([&] { return Boss("attack_03a") != 0; }, 400), 400);
    EXPECT_EQ(Boss("attack_03a"), 2) << "right of the player it charges left";
    EXPECT_EQ(Boss("free_move"), 0);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_STAND);
    // The charge gains 0.5 a step up to 20 and lets the camera go once past the player.
    for (int step = 1; step <= 5; ++step)
    {
        Step();
        EXPECT_EQ(Boss("attack_03c"), -0.5 * (step + 1)) << step;
    }
    ASSERT_LT(RunUntil([&] { return Boss("temp_x") <= PlayerX(); }, 100), 100);
    EXPECT_EQ(Boss("camera_vs"), 1);
    Step();
    EXPECT_EQ(Boss("camera_vs"), 0);

    struct KovethDashPass
    {
        double state, speed, xscale, height, depth, invincible, atk;
    };
    const KovethDashPass passes[] = {
        {4, 20, -0.6, 160, 700, 2, 22},
        {6, -25, 1, 30, 0, 0, 30},
    };
    for (const auto& pass : passes)
    {
        ASSERT_LT(RunUntil([&] { return Boss("attack_03a") == pass.state; }, 200), 200) << pass.state;
        EXPECT_EQ(Boss("attack_03c"), pass.speed) << pass.state;
        EXPECT_NEAR(Boss("image_xscale"), pass.xscale, 1e-6) << pass.state;
        EXPECT_EQ(Boss("temp_y"), KOVETH_TEST_FLOOR - pass.height) << pass.state;
        EXPECT_EQ(Boss("depth"), pass.depth) << pass.state;
        EXPECT_EQ(Boss("invincible"), pass.invincible) << pass.state;
        EXPECT_EQ(Boss("enemy_atk"), pass.atk) << pass.state;
        EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_DASH) << pass.state;
    }
    ASSERT_LT(RunUntil([&] { return Boss("attack_03a") == 8; }, 200), 200);
    EXPECT_EQ(Boss("enemy_atk"), 22);
    EXPECT_EQ(Boss("temp_y"), KOVETH_TEST_FLOOR - 192);
    EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 160);
    ASSERT_LT(RunUntil([&] { return Boss("attack_03a") == 10; }, 200), 200);
    EXPECT_GE(Boss("temp_x"), HudReal("xx"));
    EXPECT_EQ(Boss("free_move"), 1);
    EXPECT_EQ(Boss("image_xscale"), -1);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_STOP);
    ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 1; }, 200), 200);
    EXPECT_GE(Boss("temp_x"), PlayerX());
    EXPECT_EQ(Boss("camera_vs"), 1);
    EXPECT_EQ(Boss("attack_03a"), 0);
    EXPECT_EQ(Boss("attack_03c"), 0);
    EXPECT_EQ(FramesWith("audio_play_sound", 44).size(), 2u) << "the first two exits only";
    EXPECT_EQ(Boss("depth"), KovethOverlayDepth()) << "back behind the vision overlay";
    EXPECT_FALSE(Made("koveth_after_star").empty()) << "the passes trail sparkles";

    // From the player's left, standing, the charge and the passes run the other way, and coming
    // back its contact strength is 22 again.
    SetOf(boss, "temp_x", PlayerX() - 250);
    SetOf(boss, "move_dis_x", PlayerX() - 250);
    SetOf(boss, "sprite_anim", KOVETH_TEST_STAND);
    SetOf(boss, "attack_number00", 5);
    ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 5; }, 40), 40);
    ASSERT_LT(RunUntil([&] { return Boss("attack_03a") != 0; }, 400), 400);
    EXPECT_EQ(Boss("attack_03a"), 1) << "left of the player it charges right";
    // The charge tops out at 20, in front of everything.
    double fastest = 0;
    ASSERT_LT(RunUntil(
                  [&]
                  {
                      if (Boss("attack_03a") == 1)
                      {
                          fastest = std::max(fastest, Boss("attack_03c"));
                          EXPECT_EQ(Boss("depth"), 0);
                      }
                      return Boss("attack_03a") == 3;
                  },
                  200),
              200);
    EXPECT_EQ(fastest, 20);
    const KovethDashPass farLeft = {3, -20, 0.6, 160, 700, 2, 22};
    EXPECT_EQ(Boss("attack_03c"), farLeft.speed);
    EXPECT_NEAR(Boss("image_xscale"), farLeft.xscale, 1e-6);
    EXPECT_NEAR(Boss("image_yscale"), 0.6, 1e-6);
    EXPECT_EQ(Boss("temp_y"), KOVETH_TEST_FLOOR - farLeft.height);
    EXPECT_EQ(Boss("depth"), farLeft.depth);
    EXPECT_EQ(Boss("invincible"), farLeft.invincible);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_DASH);
    ASSERT_LT(RunUntil([&] { return Boss("attack_03a") == 5; }, 200), 200);
    EXPECT_EQ(Boss("attack_03c"), 25);
    EXPECT_EQ(Boss("enemy_atk"), 30);
    ASSERT_LT(RunUntil([&] { return Boss("attack_03a") == 7; }, 200), 200);
    EXPECT_EQ(Boss("enemy_atk"), 22);
    // Coming back from the right at 25 a step it brakes as soon as it is inside the view,
    // facing right, toward 240 left of the player, and it is done once level with her.
    ASSERT_LT(RunUntil([&] { return Boss("attack_03a") == 9; }, 200), 200);
    const double viewRight = HudReal("xx") + 640;
    EXPECT_LE(Boss("temp_x"), viewRight);
    EXPECT_GT(Boss("temp_x"), viewRight - 25);
    EXPECT_EQ(Boss("free_move"), 1);
    EXPECT_EQ(Boss("image_xscale"), 1);
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_STOP);
    EXPECT_EQ(Boss("move_dis_x"), PlayerX() - 240);
    ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 1; }, 200), 200);
    EXPECT_LE(Boss("temp_x"), PlayerX());
    EXPECT_EQ(Boss("camera_vs"), 1);
}

TEST_F(KovethStage, ItsWheelOfSixtyOrbsIsReleasedBeyondThePlayerAndSweptBackUntilItBreaksUp)
{
    SetPlayer("x", 950);
    Step();
    RushBoss(1200, KOVETH_TEST_FLOOR - 64);
    SetOf(boss, "attack_number00", 6);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(Boss("attack_number"), 6);
    EXPECT_EQ(Boss("attack_04a"), 1);
    EXPECT_EQ(Boss("move_dis_x"), PlayerX() - 320);
    EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 128);
    ASSERT_LT(RunUntil([&] { return Boss("attack_04a") == 3; }, 600), 600);
    const int64_t released = harness.Frame();
    // Beyond the player lies the wall: released within 24 of it.
    EXPECT_LE(Boss("temp_x"), KOVETH_TEST_LEFT + 24);
    const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_15", released);
    ASSERT_EQ(made.size(), 60u);
    for (size_t i = 0; i < made.size(); ++i)
    {
        const int32_t orb = static_cast<int32_t>(made[i].result.real);
        EXPECT_EQ(RealOf(orb, "set_dir"), 1) << i;
        EXPECT_EQ(RealOf(orb, "set_pos"), static_cast<double>(i % 6)) << i;
        EXPECT_EQ(RealOf(orb, "set_sep"), static_cast<double>(i / 6)) << i;
        EXPECT_EQ(made[i].args[2].real, Boss("depth") - 30) << i;
    }
    EXPECT_EQ(FramesWith("audio_play_sound", 9), std::vector<int64_t>{released});
    // The sweep back at 2 a step, its target with it (the glide's own speed still runs down).
    const double target = Boss("move_dis_x");
    Step(3);
    EXPECT_EQ(Boss("move_dis_x"), target + 6);
    ASSERT_LT(RunUntil([&] { return Boss("attack_04a") == 5; }, 400), 400);
    EXPECT_TRUE(Boss("temp_x") >= PlayerX() + 256 || Boss("temp_x") >= KOVETH_TEST_RIGHT - 64);
    EXPECT_EQ(Boss("attack_number"), 6);
    Step();
    EXPECT_EQ(Boss("attack_number"), 1);
    EXPECT_EQ(Boss("attack_04a"), 0);
    // The break-up cue (the orbs' own spreading cue is the same sound).
    const std::vector<int64_t> cues = FramesWith("audio_play_sound", 40);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), harness.Frame()), 1);
    for (int32_t orb : Instances("QVenemy_0_15"))
        EXPECT_EQ(RealOf(orb, "destroy"), 1);

    // From the player's left, braking after a dash: it lowers itself, goes past her to the
    // right wall, turns the wheel the other way and sweeps back leftward until near the left
    // wall (before it is 256 past her).
    SetOf(boss, "temp_x", PlayerX() - 150);
    SetOf(boss, "move_dis_x", PlayerX() - 150);
    SetOf(boss, "sprite_anim", KOVETH_TEST_STOP);
    SetOf(boss, "enemy_hp", 1000);
    SetPlayer("skill_invincible", 1); // the orbs pass through her
    SetOf(boss, "attack_number00", 6);
    harness.ClearCalls();
    ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 6; }, 40), 40);
    EXPECT_EQ(Boss("attack_04a"), 2);
    EXPECT_EQ(Boss("move_dis_x"), PlayerX() + 320);
    ASSERT_LT(RunUntil([&] { return Boss("attack_04a") == 4; }, 600), 600);
    EXPECT_GE(Boss("temp_x"), KOVETH_TEST_RIGHT - 24 - 2) << "released at the wall, then one step of the sweep";
    const std::vector<GameHarnessCall> reversed = MadeIn("QVenemy_0_15", harness.Frame());
    ASSERT_EQ(reversed.size(), 60u);
    for (const GameHarnessCall& call : reversed)
        EXPECT_EQ(RealOf(static_cast<int32_t>(call.result.real), "set_dir"), 0);
    ASSERT_LT(RunUntil([&] { return Boss("attack_04a") == 5; }, 400), 400);
    EXPECT_LE(Boss("temp_x"), KOVETH_TEST_LEFT + 64);
    EXPECT_GT(Boss("temp_x"), PlayerX() - 256);
}

TEST_F(KovethStage, ItsBeamChargesAboveTheMiddleFiresSweepsTowardThePlayerWithSpraysAndCloses)
{
    SetPlayer("x", 800);
    Step();
    RushBoss(1150, KOVETH_TEST_FLOOR - 64);
    SetOf(boss, "attack_number00", 7);
    SetOf(boss, "enemy_hp", 1000);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(Boss("attack_number"), 7);
    EXPECT_EQ(Boss("attack_05a"), 1);
    const double middle = (KOVETH_TEST_LEFT + KOVETH_TEST_RIGHT) / 2;
    EXPECT_EQ(Boss("move_dis_x"), middle);
    EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 256);
    EXPECT_EQ(BoxMessage(), "") << "no half-way line in the boss rush";
    ASSERT_LT(RunUntil([&] { return Boss("attack_05a") == 2; }, 600), 600);
    const int64_t arrived = harness.Frame();
    EXPECT_NEAR(Boss("temp_x"), middle, 10);
    EXPECT_NEAR(Boss("temp_y"), KOVETH_TEST_FLOOR - 256, 16);
    EXPECT_EQ(Boss("sprite_anim"), 312);
    EXPECT_EQ(MadeFrames("koveth_power_chage"), std::vector<int64_t>{arrived});
    // The glow 7 ahead of it and 7 below.
    const GameHarnessCall glow = Made("koveth_power_chage")[0];
    EXPECT_EQ(glow.args[0].real, Boss("x") - 7 * Boss("image_xscale"));
    EXPECT_EQ(glow.args[1].real, Boss("y") + 7);
    // Its beam's frame counter runs at half a frame a step.
    const double frameNo = Boss("attack_05d");
    Step();
    EXPECT_EQ(Boss("attack_05d"), frameNo + 0.5);
    EXPECT_EQ(FramesWith("audio_play_sound", 8), std::vector<int64_t>{arrived});

    ASSERT_LT(RunUntil([&] { return Boss("attack_05a") == 3; }, 100), 100);
    EXPECT_EQ(harness.Frame(), arrived + 59);
    EXPECT_EQ(Boss("sprite_anim"), 311);
    EXPECT_EQ(Boss("houkou_lock"), 1);
    EXPECT_EQ(Boss("attack_05f"), 1) << "the player is on its left";
    const std::vector<GameHarnessCall> segments = MadeIn("QVenemy_0_16", harness.Frame());
    ASSERT_EQ(segments.size(), 3u);
    for (size_t i = 0; i < segments.size(); ++i)
    {
        EXPECT_EQ(segments[i].args[1].real, Boss("y") - 320);
        EXPECT_EQ(segments[i].args[2].real, 160);
        EXPECT_EQ(RealOf(static_cast<int32_t>(segments[i].result.real), "set_sep"), static_cast<double>(i));
        EXPECT_EQ(RealOf(static_cast<int32_t>(segments[i].result.real), "set_dir"), 1);
    }
    EXPECT_EQ(FramesWith("audio_play_sound", 12), std::vector<int64_t>{harness.Frame()});

    ASSERT_LT(RunUntil([&] { return Boss("attack_05a") == 4; }, 300), 300);
    const int64_t stopped = harness.Frame();
    EXPECT_LE(Boss("temp_x"), KOVETH_TEST_LEFT + 24 + 1e-9);
    const std::vector<int64_t> sprays = MadeFrames("koveth_supershot_e_ob");
    ASSERT_GE(sprays.size(), 3u);
    EXPECT_EQ(sprays[0], arrived + 62);
    for (int64_t gap : Gaps(sprays))
        EXPECT_EQ(gap, 9);
    EXPECT_EQ(MadeFrames("koveth_after_mist"), sprays);
    for (const GameHarnessCall& mist : Made("koveth_after_mist"))
        EXPECT_EQ(mist.args[1].real, KOVETH_TEST_FLOOR + 32) << "the mist rises from the floor line";
    EXPECT_EQ(FramesWith("audio_play_sound", 9), sprays);
    ASSERT_LT(RunUntil([&] { return Boss("attack_number") == 1; }, 100), 100);
    EXPECT_EQ(harness.Frame(), stopped + 48);
    EXPECT_EQ(MadeFrames("koveth_supershot_e_ob"), sprays) << "no spray while it closes";
    for (const char* field : {"attack_05a", "attack_05b", "attack_05c", "attack_05d", "attack_05e", "attack_05f"})
        EXPECT_EQ(Boss(field), 0) << field;
    EXPECT_EQ(Boss("sprite_anim"), KOVETH_TEST_STAND);
    EXPECT_EQ(Boss("houkou_lock"), 0);
    Step();
    EXPECT_TRUE(Instances("QVenemy_0_16").empty()) << "the segments go once the attack is over";

    // With the player right of the middle the beam sweeps rightward, here until the right wall
    // (the beam passing through her: no knock-back).
    SetPlayer("skill_invincible", 1);
    SetPlayer("x", middle + 100);
    SetOf(boss, "attack_number00", 7);
    ASSERT_LT(RunUntil([&] { return Boss("attack_05a") == 3; }, 700), 700);
    EXPECT_EQ(Boss("attack_05f"), 0);
    ASSERT_LT(RunUntil([&] { return Boss("attack_05a") == 4; }, 300), 300);
    EXPECT_GE(Boss("temp_x"), KOVETH_TEST_RIGHT - 24 - 1e-9);
}
TEST_F(KovethStage, InThePlayersSlowModeTheLowSweepsBombTimerRunsAtHalfPace)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    RemoveKnives();
    SetPlayer("x", 950);
    RushBoss(1200, KOVETH_TEST_FLOOR - 64);
    SetOf(boss, "invincible", 2); // out of the knives' reach
    harness.ClearCalls();
    ASSERT_LT(RunUntil([&] { return MadeFrames("QVpoison_0_01").size() >= 2; }, 800), 800);
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5) << "still in slow mode";
    // From -24 by 0.5 a step the timer passes 1 in the 51st step (26 at normal speed).
    EXPECT_EQ(Gaps(MadeFrames("QVpoison_0_01")), std::vector<int64_t>{51});
}
TEST_F(KovethStage, ItsSparklesAndShakesComeInBurstsThatRestartTheirCounters)
{
    RushBoss(PlayerX() + 200, KOVETH_TEST_FLOOR - 64, false);
    SetOf(boss, "free_move", 0);
    SetOf(boss, "image_xscale", -1);
    SetOf(boss, "image_yscale", 0.6);
    // The sparkle counter only fires past 1; then it restarts at -8 with three stars, the first
    // facing as the boss does, the other two in the star look, all of the boss's height.
    SetOf(boss, "after_kirakira", 1);
    harness.ClearCalls();
    Step();
    EXPECT_TRUE(MadeIn("koveth_after_star", harness.Frame()).empty());
    EXPECT_EQ(Boss("after_kirakira"), 1);
    SetOf(boss, "after_kirakira", 1.5);
    Step();
    const std::vector<GameHarnessCall> stars = MadeIn("koveth_after_star", harness.Frame());
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_EQ(Boss("after_kirakira"), -8);
    for (size_t k = 0; k < stars.size(); ++k)
    {
        const int32_t star = static_cast<int32_t>(stars[k].result.real);
        ASSERT_TRUE(Alive(star)) << k;
        EXPECT_NEAR(RealOf(star, "image_yscale"), 0.6, 1e-6) << k;
        EXPECT_EQ(RealOf(star, "image_xscale"), k == 0 ? -1 : 1) << k;
        if (k > 0)
        {
            EXPECT_EQ(RealOf(star, "sprite_index"), 319) << k;
        }
        else
        {
            EXPECT_NE(RealOf(star, "sprite_index"), 319);
        }
        EXPECT_LE(std::fabs(stars[k].args[1].real - Boss("y")), 32 * 0.6 + 8) << k;
    }

    // A shake counter at 1 or more shakes the screen (2 for the small one, 4 for the big) and
    // restarts at -5; below 1 it does nothing.
    struct
    {
        const char* counter;
        double value, power, after;
    } const shakes[] = {
        {"shake_count", 0.5, 0, 0.5},
        {"shake_count", 1, 2, -5},
        {"big_shake_count", 0.5, 0, 0.5},
        {"big_shake_count", 1, 4, -5},
    };
    for (const auto& s : shakes)
    {
        ClearShake();
        SetOf(boss, s.counter, s.value);
        Step();
        if (s.power == 0)
        {
            EXPECT_EQ(Shake(), 0) << s.counter << " " << s.value;
        }
        else
        {
            EXPECT_TRUE(KovethShookBy(s.power)) << s.counter << " " << Shake();
        }
        EXPECT_EQ(Boss(s.counter), s.after) << s.counter << " " << s.value;
        SetOf(boss, s.counter, 0);
    }
}

TEST_F(KovethStage, ItsMagicRefillsSlowlyOnlyBelowSix)
{
    RushBoss(PlayerX() + 200, KOVETH_TEST_FLOOR - 64, false);
    const struct
    {
        double mp, after;
    } cases[] = {{5, 5.003}, {5.999, 6.002}, {6, 6}, {9, 9}};
    for (const auto& c : cases)
    {
        SetOf(boss, "enemy_mp", c.mp);
        Step();
        EXPECT_NEAR(Boss("enemy_mp"), c.after, 1e-9) << c.mp;
    }
}

TEST_F(KovethStage, AtTheLeftLimitItsTargetIsPulledInsideAndTheAnchorStopsOnTheLimit)
{
    RushBoss(KOVETH_TEST_LEFT + 200, KOVETH_TEST_FLOOR - 64, false);
    SetOf(boss, "houkou_lock", 1);
    SetOf(boss, "move_x", 0);
    SetOf(boss, "move_dis_x", KOVETH_TEST_LEFT - 200);
    // From rest it gains 0.1 a step leftward.
    for (int step = 1; step <= 5; ++step)
    {
        Step();
        EXPECT_NEAR(Boss("move_x"), -0.1 * step, 1e-9) << step;
    }
    ASSERT_LT(RunUntil([&] { return Boss("temp_x") <= KOVETH_TEST_LEFT + 20; }, 400), 400);
    Step(100);
    EXPECT_EQ(Boss("move_dis_x"), KOVETH_TEST_LEFT + 20);
    EXPECT_GE(Boss("temp_x"), KOVETH_TEST_LEFT);
    EXPECT_NEAR(Boss("temp_x"), KOVETH_TEST_LEFT + 20, 1);
    // Coming fast at a target far past the limit, the anchor stops on it.
    SetOf(boss, "temp_x", KOVETH_TEST_LEFT + 21);
    SetOf(boss, "move_x", -25);
    SetOf(boss, "move_dis_x", KOVETH_TEST_LEFT - 1000);
    Step();
    EXPECT_EQ(Boss("temp_x"), KOVETH_TEST_LEFT);
    // Faster downward than 5 % of the way, it drops back to 2.5 % of it.
    SetOf(boss, "move_y", 10);
    SetOf(boss, "move_dis_y", Boss("temp_y") + 100);
    Step();
    EXPECT_NEAR(Boss("move_y"), 2.5, 1e-9);
}

TEST_F(KovethStage, ItTurnsToThePlayerOnlyBelowFourPixelsAStepPlayingTheTurnOfItsPose)
{
    // The player left of it, facing away: the upright, the stopped and the low pose each play
    // their own turn; moving at 4 pixels a step or more it keeps its facing.
    RushBoss(PlayerX() + 300, KOVETH_TEST_FLOOR - 64, false);
    const struct
    {
        double pose, moveX, xscale, after;
    } cases[] = {
        {KOVETH_TEST_STAND, 0, 1, KOVETH_TEST_TURN},
        {KOVETH_TEST_STOP, 0, 1, KOVETH_TEST_TURN},
        {KOVETH_TEST_DOWN, 0, 1, 306},
        {KOVETH_TEST_DOWN, 5, -1, KOVETH_TEST_DOWN},
        {KOVETH_TEST_STAND, -5, -1, KOVETH_TEST_STAND},
    };
    for (const auto& c : cases)
    {
        SetOf(boss, "image_xscale", -1);
        SetOf(boss, "sprite_anim", c.pose);
        SetOf(boss, "move_x", c.moveX);
        SetOf(boss, "move_dis_x", Boss("temp_x") + (c.moveX == 0 ? 0 : 2000 * c.moveX));
        Step();
        EXPECT_EQ(Boss("image_xscale"), c.xscale) << c.pose << " " << c.moveX;
        EXPECT_EQ(Boss("sprite_anim"), c.after) << c.pose << " " << c.moveX;
        SetOf(boss, "temp_x", PlayerX() + 300);
    }
}

TEST_F(KovethStage, ItsBeamIsDrawnOnlyWhileOutOrFadingAndAfterImagesOnlyOnceRecorded)
{
    RushBoss(PlayerX() + 200, KOVETH_TEST_FLOOR - 64, false);
    const auto ownDraws = [&](double look)
    {
        int n = 0;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
            if (call.args.size() == 9 && call.args[0].real == look) ++n;
        return n;
    };
    const auto afterImages = [&]
    {
        int n = 0;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
            if (call.args.size() == 9 && call.args[0].real == KOVETH_TEST_DOWN && call.args[8].real < 1) ++n;
        return n;
    };
    // The history grows by one a step from its single start: an after-image of k steps ago
    // once more than k are recorded.
    for (int step = 1; step <= 14; ++step)
    {
        Step();
        const int recorded = step + 1;
        const int expected = (recorded > 4) + (recorded > 8) + (recorded > 12);
        EXPECT_EQ(afterImages(), expected) << step;
    }
    const struct
    {
        double stage;
        int drawn;
    } stages[] = {{2, 0}, {3, 1}, {4, 1}, {5, 0}};
    SetOf(boss, "attack_05c", 20);
    for (const auto& s : stages)
    {
        SetOf(boss, "attack_05a", s.stage);
        Step();
        EXPECT_EQ(ownDraws(321), s.drawn) << s.stage;
        EXPECT_EQ(ownDraws(323), s.drawn) << s.stage;
    }
}
TEST_F(KovethStage, TheNearPassesShakeTheScreenHardAndTheFarPassLightlyWhileInView)
{
    harness.Set("input_task", "ignore_A", 1);
    StoryBoss();
    // The strengths of the shakes seen in each pass, stepping to its end.
    const auto shakesUntil = [&](double count)
    {
        std::vector<double> seen;
        while (Boss("appearance_count") < count && Boss("appearance_stop") == 0)
        {
            ClearShake();
            Step();
            if (Shake() == 0) continue;
            seen.push_back(KovethShookBy(4) ? 4 : KovethShookBy(2) ? 2 : Shake());
        }
        return seen;
    };
    shakesUntil(10);
    const std::vector<double> near = shakesUntil(100), far = shakesUntil(200);
    ASSERT_FALSE(near.empty());
    ASSERT_FALSE(far.empty());
    for (double power : near)
        EXPECT_EQ(power, 4);
    for (double power : far)
        EXPECT_EQ(power, 2);
}
TEST_F(KovethStage, TheEntrancesCountStopsAtAThousand)
{
    harness.Set("input_task", "ignore_A", 1);
    StoryBoss();
    SetOf(boss, "appearance_count", 998);
    Step(4);
    EXPECT_EQ(Boss("appearance_count"), 1000);
}
TEST_F(KovethStage, StoppingFarLeftOfThePlayerItAimsLowAtOnceAndSheIsTurnedToFaceIt)
{
    harness.Set("input_task", "ignore_A", 1);
    SetPlayer("x", 1100);
    SetPlayer("player_dir", 1);
    Step();
    StoryBoss();
    SetOf(boss, "appearance_count", 199);
    ASSERT_LT(RunUntil([&] { return Boss("appearance_stop") == 1; }, 60), 60);
    ASSERT_LE(Boss("temp_x"), PlayerX() - 150);
    EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 160);
    Step();
    EXPECT_EQ(Boss("move_dis_y"), KOVETH_TEST_FLOOR - 64);
    EXPECT_LT(RunUntil([&] { return PlayerReal("player_dir") == -1; }, 5), 5);
}
TEST_F(KovethStage, InThePlayersSlowModeItsAnchorGlidesAtHalfPace)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    RemoveKnives();
    RushBoss(PlayerX() + 300, KOVETH_TEST_FLOOR - 64, false);
    SetOf(boss, "houkou_lock", 1);
    SetOf(boss, "move_x", 2);
    SetOf(boss, "move_dis_x", KOVETH_TEST_RIGHT - 20);
    const double before = Boss("temp_x");
    Step();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5) << "still in slow mode";
    // Its speed gains 0.1 at half pace, and the anchor moves by half of it.
    EXPECT_NEAR(Boss("move_x"), 2.05, 1e-9);
    EXPECT_NEAR(Boss("temp_x"), before + 2.05 * 0.5, 1e-9);
}
} // namespace
#endif
