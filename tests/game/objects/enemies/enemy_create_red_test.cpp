// The boss rush's spawner in the boss-rush room: the rise with its looping sound, the glow
// and fade-in as drawn, the hold in a pause and in the time stop (while the controller runs
// on), slow motion, the room's end, and the boss-rush set-up that each appearance sprite
// gives its boss and companions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestBossRushRoom.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SPAWNER_TEST_X = 900;
constexpr double SPAWNER_TEST_Y = 800;
constexpr double SPAWNER_TEST_DEPTH = 50;
constexpr int SPAWNER_TEST_SOUND = 188;
constexpr int SPAWNER_TEST_START_UP = 39; // the steps of the time stop's start-up

class SpawnerRushStage : public TestBossRushRoom
{
  protected:
    void BootSpawner()
    {
        onRushRoom = [this] { harness.SetGlobal("exitem_B", 1); };
        BootBossRush(true, {"audio_play_sound", "audio_stop_sound", "draw_sprite_part_ext", "draw_sprite_ext",
                            "gpu_set_blendmode"});
    }
    // A spawner made as the controller makes one: created, then given its sprite.
    int32_t Spawner(double sprite)
    {
        const int32_t id =
            harness.Create("enemy_create_red", SPAWNER_TEST_X, SPAWNER_TEST_Y, SPAWNER_TEST_DEPTH);
        harness.Set("enemy_create_red", "sprite_index", sprite);
        return id;
    }
    double SpawnerReal(const char* variable) { return harness.Get("enemy_create_red", variable).real; }
    int SoundCalls(const char* builtin)
    {
        int n = 0;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            n += call.args.at(0) == GameHarnessValue(SPAWNER_TEST_SOUND);
        return n;
    }
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
    void DestroyAll(const char* object)
    {
        harness.DestroyAll(object);
    }
};

TEST_F(SpawnerRushStage, RisesGlowsFadesInHoldsInPauseAndTimeStopAndBringsItsBoss)
{
    BootSpawner();
    ASSERT_FALSE(HasFatalFailure());
    Spawner(648);
    // Paused before its first step: nothing advances and the sound waits.
    TapPause();
    Step(3);
    EXPECT_EQ(SpawnerReal("count"), 0);
    EXPECT_EQ(SpawnerReal("rot"), 0);
    EXPECT_EQ(SoundCalls("audio_play_sound"), 0);
    TapPause();
    ASSERT_EQ(SpawnerReal("count"), 1) << "its first step that is not held";
    ASSERT_EQ(SoundCalls("audio_play_sound"), 1);
    GameHarnessCall play;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        if (call.args.at(0) == GameHarnessValue(SPAWNER_TEST_SOUND)) play = call;
    EXPECT_EQ(play.args.at(1), GameHarnessValue(10));
    EXPECT_EQ(play.args.at(2), GameHarnessValue(1)) << "looped";

    // The time stop holds it too, while the controller steps on.
    Step(9);
    EXPECT_EQ(SpawnerReal("count"), 10);
    harness.PressKey(KEY_STOP, harness.Frame() + 1);
    Step();
    ASSERT_EQ(harness.Get("player", "pause"), GameHarnessValue(1));
    const double held = SpawnerReal("count");
    const double rushCount = RushReal("room_count");
    Step(SPAWNER_TEST_START_UP + 1);
    EXPECT_EQ(SpawnerReal("count"), held);
    EXPECT_EQ(SpawnerReal("rot"), held);
    EXPECT_EQ(RushReal("room_count"), rushCount + SPAWNER_TEST_START_UP + 1) << "the controller runs on";
    harness.PressKey(KEY_STOP, harness.Frame() + 1);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("player", "pause") == GameHarnessValue(0); }, 60,
                                 "the time running again"));
    ASSERT_TRUE(harness.RunUntil([&] { return SpawnerReal("count") >= 50; }, 60, "count 50"));
    ASSERT_EQ(SpawnerReal("count"), 50);

    // The glow: the bottom 16 rows of frame 0, each where it lies when the 32 x 32 sprite is
    // centred on the spawner, additive, at the pulse of `rot` 50; frame 1 over it at `alpha` 0.
    const int64_t frame = harness.Frame();
    const auto part = CallsIn("draw_sprite_part_ext", frame);
    ASSERT_EQ(part.size(), 1u);
    const std::vector<GameHarnessValue> expected = {
        648, 0, 0, 16, 32, 32, SPAWNER_TEST_X - 16, SPAWNER_TEST_Y, 1, 1, 16777215};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(part[0].args.at(i), expected[i]) << "argument " << i;
    EXPECT_NEAR(part[0].args.at(11).real, 0.75 + 0.25 * std::sin(50 * 30 * 0.017453292519943295), 1e-6);
    const auto blends = CallsIn("gpu_set_blendmode", frame);
    ASSERT_EQ(blends.size(), 2u);
    EXPECT_EQ(blends[0].args.at(0), GameHarnessValue(1));
    EXPECT_EQ(blends[1].args.at(0), GameHarnessValue(0));
    const auto look = CallsIn("draw_sprite_ext", frame);
    bool drawn = false;
    for (const GameHarnessCall& call : look)
        if (call.args.at(0) == GameHarnessValue(648))
        {
            drawn = true;
            EXPECT_EQ(call.args.at(1), GameHarnessValue(1));
            EXPECT_EQ(call.args.at(2), GameHarnessValue(SPAWNER_TEST_X));
            EXPECT_EQ(call.args.at(3), GameHarnessValue(SPAWNER_TEST_Y));
            EXPECT_EQ(call.args.at(8), GameHarnessValue(0));
        }
    EXPECT_TRUE(drawn);

    // The sound stops in the step the rise completes; the fade-in takes 20 steps; the boss
    // comes in the step after, and the spawner goes in that step.
    Step(49);
    EXPECT_EQ(SoundCalls("audio_stop_sound"), 0);
    Step();
    EXPECT_EQ(SpawnerReal("count"), 100);
    EXPECT_EQ(SoundCalls("audio_stop_sound"), 1);
    EXPECT_EQ(SpawnerReal("alpha"), 0);
    Step(19);
    EXPECT_NEAR(SpawnerReal("alpha"), 0.95, 1e-9);
    Step();
    EXPECT_NEAR(SpawnerReal("alpha"), 1, 1e-9);
    EXPECT_EQ(CountOf("QVenemy_0_08"), 0);
    harness.Set("gauge", "boss_mode", 0);
    Step();
    EXPECT_EQ(CountOf("enemy_create_red"), 0);
    const auto bosses = InstancesOf("QVenemy_0_08");
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0].x, SPAWNER_TEST_X);
    EXPECT_EQ(bosses[0].depth, harness.Get("player", "depth").real + 10);
    EXPECT_EQ(harness.Get("QVenemy_0_08", "bosslash_mode"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("QVenemy_0_08", "x_set_left"), GameHarnessValue(1312));
    EXPECT_EQ(harness.Get("QVenemy_0_08", "x_set_right"), GameHarnessValue(2528));
    EXPECT_EQ(harness.Get("QVenemy_0_08", "y_set_bottom"), GameHarnessValue(672));
    EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(1));
    // The fight camera follows it while the boss bar is up.
    EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(1));
    DestroyAll("QVenemy_0_08");

    // Slow motion: the rise takes 200 steps and still stops the sound on landing at 100.
    harness.SetGlobal("slow_speed", 0.5);
    Spawner(648);
    const int stops = SoundCalls("audio_stop_sound");
    Step(199);
    EXPECT_EQ(SpawnerReal("count"), 99.5);
    EXPECT_EQ(SpawnerReal("rot"), 99.5);
    Step();
    EXPECT_EQ(SpawnerReal("count"), 100);
    EXPECT_EQ(SoundCalls("audio_stop_sound"), stops + 1);
    Step(20);
    EXPECT_NEAR(SpawnerReal("alpha"), 1, 1e-9) << "the fade-in keeps its 20 steps";
    harness.SetGlobal("slow_speed", 1);
    DestroyAll("enemy_create_red");

    // A sprite of no boss: the effect runs and the spawner goes, bringing nothing.
    harness.Set("gauge", "boss_mode", 0);
    Spawner(700);
    Step(121);
    EXPECT_EQ(CountOf("enemy_create_red"), 0);
    EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(0));

    // The room's end silences a rise that has not completed.
    Spawner(649);
    Step(10);
    const int before = SoundCalls("audio_stop_sound");
    ASSERT_TRUE(harness.GotoRoom(STAGE01_ROOM));
    Step();
    EXPECT_EQ(SoundCalls("audio_stop_sound"), before + 1);
}

// What one row's boss holds after the spawn, as "name=value" checks.
struct SpawnerTestValue
{
    const char* variable;
    GameHarnessValue value;
};
struct SpawnerTestRow
{
    double sprite;
    const char* boss;
    bool bossBar;
    std::vector<SpawnerTestValue> values;
    const char* signal = nullptr; // the controller's flag its entrance's end raises
};

TEST_F(SpawnerRushStage, EachSpriteBringsItsBossWithTheBossRushSetUp)
{
    BootSpawner();
    ASSERT_FALSE(HasFatalFailure());
    // The player stands still left of the spawners (set-ups place bosses beside her).
    const double playerX = SPAWNER_TEST_X - 200;
    const std::vector<SpawnerTestRow> rows = {
        {649,
         "QVenemy_0_12",
         true,
         {{"appearance", 1},
          {"x_set_left", 2592},
          {"x_set_right", 3808},
          {"y_set_bottom", 640},
          {"bosslash_mode", 1},
          {"camera_vs", 1},
          {"temp_x", SPAWNER_TEST_X},
          {"temp_y", SPAWNER_TEST_Y},
          {"appearance_stop", 1},
          {"sprite_anim", 307},
          {"free_move", 1},
          {"move_dis_y", 576},
          {"move_dis_x", playerX + 160},
          {"move_x", 15},
          {"move_y", 0}}},
        {650,
         "QVenemy_0_28",
         false,
         {{"x_set_left", 3872},
          {"x_set_right", 5088},
          {"y_set_bottom", 672},
          {"move_dis_x", 4480},
          {"bosslash_mode", 1},
          {"camera_vs", 1},
          {"temp_x", SPAWNER_TEST_X},
          {"temp_y", SPAWNER_TEST_Y},
          {"appearance", 0}},
         "ivent_bool00a"},
        {651,
         "QVenemy_0_46",
         false,
         {{"appearance", 1},
          {"x_set_left", 5152},
          {"x_set_right", 6368},
          {"y_set_bottom", 672},
          {"move_dis_x", 5760},
          {"bosslash_mode", 1},
          {"camera_vs", 1},
          {"temp_x", SPAWNER_TEST_X},
          {"temp_y", SPAWNER_TEST_Y},
          {"sprite_anim", 439},
          {"hontai_on", 1},
          {"hontai_visible", 1}},
         "ivent_bool00b"},
        {652,
         "QVenemy_0_60",
         true,
         {{"x_set_left", 6432},
          {"x_set_right", 7648},
          {"y_set_bottom", 672},
          {"huwahuwa_mode", 1},
          {"move_dis_x", playerX + 320},
          {"move_dis_y", 544},
          {"camera_vs", 1},
          {"attack_number", 1},
          {"attack_interval", 200},
          {"first_gravity", 90},
          {"bosslash_mode", 1}}},
        {653,
         "QVenemy_0_70",
         false,
         {{"x_set_left", 6432},
          {"x_set_right", 7648},
          {"y_set_bottom", 672},
          {"move_dis_y", 472},
          {"appearance", 1},
          {"bosslash_mode", 1},
          {"camera_vs", 1}}},
        {654,
         "QVenemy_0_0a",
         true,
         {{"x_set_left", 7712},
          {"x_set_right", 8928},
          {"y_set_bottom", 640},
          {"bosslash_mode", 1},
          {"camera_vs", 1}}},
    };
    for (const SpawnerTestRow& row : rows)
    {
        SCOPED_TRACE(row.boss);
        harness.Set("gauge", "boss_mode", 0);
        HoldPlayer(playerX, harness.Get("player", "y").real);
        Spawner(row.sprite);
        Step(120);
        HoldPlayer(playerX, harness.Get("player", "y").real);
        ASSERT_EQ(CountOf("enemy_create_red"), 1);
        EXPECT_EQ(CountOf(row.boss), 0);
        const double playerDepth = harness.Get("player", "depth").real;
        Step();
        EXPECT_EQ(CountOf("enemy_create_red"), 0);
        const auto bosses = InstancesOf(row.boss);
        ASSERT_EQ(bosses.size(), 1u);
        EXPECT_EQ(bosses[0].depth, row.sprite == 653 ? 450 : playerDepth + 10);
        for (const SpawnerTestValue& v : row.values)
            EXPECT_EQ(harness.Get(row.boss, v.variable), v.value) << v.variable;
        EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(row.bossBar ? 1 : 0));
        if (row.sprite == 649)
        {
            EXPECT_EQ(harness.Get(row.boss, "sprite_index"), GameHarnessValue(307));
            const int32_t boss = harness.FirstInstance(row.boss);
            const GameValue trail = Game_VarOf(boss, VAR_afterarray_index);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Game_Element(trail, i), GameValue(307)) << i;
        }
        // Its own entrance plays on from the count of 59.
        if (row.sprite == 650)
        {
            EXPECT_EQ(harness.Get(row.boss, "appearance_count"), GameHarnessValue(59));
        }
        if (row.sprite == 651)
        {
            // The wisp at the boss, past its own opening, homing on the boss.
            const auto wisps = InstancesOf("QVenemy_0_47");
            ASSERT_EQ(wisps.size(), 1u);
            EXPECT_EQ(wisps[0].x, SPAWNER_TEST_X);
            EXPECT_EQ(wisps[0].depth, playerDepth + 10);
            EXPECT_EQ(harness.Get("QVenemy_0_47", "move_count"), GameHarnessValue(170));
            EXPECT_EQ(harness.Get("QVenemy_0_47", "hontai_back"), GameHarnessValue(1));
            EXPECT_EQ(harness.Get("QVenemy_0_47", "move_start"), GameHarnessValue(1));
            EXPECT_EQ(harness.Get("QVenemy_0_47", "span_on"), GameHarnessValue(0));
            DestroyAll("QVenemy_0_47");
        }
        if (row.sprite == 652)
        {
            // Two units at the boss on the spawner's depth: right holds side 0, left side 1.
            const auto units = InstancesOf("tesvi_bit_ob");
            ASSERT_EQ(units.size(), 2u);
            for (const Made& unit : units)
                EXPECT_EQ(unit.depth, SPAWNER_TEST_DEPTH);
            const int32_t boss = harness.FirstInstance(row.boss);
            const int32_t right = Game_Target(Game_VarOf(boss, VAR_right_bit));
            const int32_t left = Game_Target(Game_VarOf(boss, VAR_left_bit));
            EXPECT_EQ(Game_VarOf(right, VAR_set_dir), GameValue(0));
            EXPECT_EQ(Game_VarOf(left, VAR_set_dir), GameValue(1));
            EXPECT_EQ(Game_Element(Game_VarOf(boss, VAR_afterarray_x), 7), GameValue(SPAWNER_TEST_X));
            EXPECT_EQ(Game_Element(Game_VarOf(right, VAR_afterarray_y), 7), GameValue(SPAWNER_TEST_Y));
            DestroyAll("tesvi_bit_ob");
        }
        // The bosses that end their own entrance signal the controller, which raises the boss
        // bar and (for the first two) hands the input back.
        if (row.signal)
        {
            harness.Set("input_task", "ignore_A", 1);
            ASSERT_TRUE(harness.RunUntil(
                [&]
                {
                    HoldPlayer(playerX, harness.Get("player", "y").real);
                    return harness.Get("gauge", "boss_mode") == GameHarnessValue(1);
                },
                400, "the entrance signal"));
            EXPECT_EQ(Rush(row.signal), GameHarnessValue(0));
            EXPECT_EQ(InputReal("ignore_A"), 0);
            harness.Set("input_task", "ignore_A", 0);
        }
        DestroyAll(row.boss);
    }
}
} // namespace
#endif
