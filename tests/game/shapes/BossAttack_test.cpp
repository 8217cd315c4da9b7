// The boss attack objects' common frame, through the ice boss's attack objects on the shot
// stage: the fields each Create sets first, the Step head's gates (pause, held input, time
// stop) and their order with the small death, the removal off screen that lets the Step run
// on, the plain body and the graze of the Draw.
#include <cmath>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/shapes/BossAttack.h"
#include "tests/game/objects/bosses/IceBossStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BossAttackFrameStage : public IceBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A turning shot braking to the right, clear of the player.
    int32_t BrakingShot()
    {
        const int32_t shot = Attack("QVenemy_0_3b", PlayerX() + 200, PlayerY() - 150);
        SetOf(shot, "first_dir", 90);
        SetOf(shot, "second_dir", 90);
        return shot;
    }
    struct BossAttackSnapshot
    {
        double x, speed, imageIndex;
        // Held input leaves the animation running; the other holds stop it too.
        BossAttackSnapshot Moving() const { return {x, speed, 0}; }
        bool operator==(const BossAttackSnapshot&) const = default;
    };
    BossAttackSnapshot Snap(int32_t id)
    {
        return {RealOf(id, "x"), RealOf(id, "set_speed"), RealOf(id, "image_index")};
    }
};

TEST_F(BossAttackFrameStage, EachAttackObjectStartsWithTheCommonFields)
{
    struct
    {
        const char* object;
        double hp, invincible;
        bool tiles;
    } const cases[] = {
        {"QVenemy_0_3b", 1, 3, true},  {"QVenemy_0_3c", 1, 3, false}, {"QVenemy_0_3d", 1, 2, false},
        {"QVenemy_0_3e", 1, 2, true},  {"QVenemy_0_3f", 30, 3, true}, {"QVenemy_0_3g", 1, 3, true},
        {"QVenemy_0_3h", 1, 3, false},
    };
    const GameHarnessValue tiles =
        harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        const int32_t id = harness.Create(c.object, PlayerX() + 200, PlayerY() - 150, 100);
        const struct
        {
            const char* variable;
            double value;
        } fields[] = {
            {"enemy_hp", c.hp},
            {"enemy_id", 3},
            {"enemy_atk", 37},
            {"experience", 0},
            {"enemy_mp", 1},
            {"invincible", c.invincible},
            {"damage_flash", 0},
            {"flash_count", 0},
            {"dmage_shockwave", 0},
            {"shockwave_count", 0},
            {"image_blend", ICE_WHITE},
        };
        for (const auto& f : fields)
            EXPECT_EQ(RealOf(id, f.variable), f.value) << f.variable;
        EXPECT_EQ(Of(id, "enemy_name"), GameHarnessValue("suiko"));
        EXPECT_EQ(TestInstanceArray(id, VAR_damage_category), std::vector<double>(6, 0.0));
        if (c.tiles)
            EXPECT_EQ(Of(id, "collision_Tiles"), tiles);
        else
            EXPECT_EQ(Of(id, "collision_Tiles").kind, GameHarnessValue::Kind::Undefined);
        harness.Destroy(id);
    }
}

TEST_F(BossAttackFrameStage, PauseAndHeldInputHoldTheWholeStepAndATimeStopOnlyWhatFollowsTheDeath)
{
    const int32_t shot = BrakingShot();
    const double x = RealOf(shot, "x"), y = RealOf(shot, "y");
    // Its first move is along the heading it was made with (down); then it brakes to the right.
    Step();
    EXPECT_EQ(RealOf(shot, "x"), x);
    EXPECT_EQ(RealOf(shot, "y"), y + 5);
    EXPECT_NEAR(RealOf(shot, "set_speed"), 4.8, 1e-9);
    Step();
    EXPECT_NEAR(RealOf(shot, "x"), x + 4.8, 1e-4);
    EXPECT_EQ(RealOf(shot, "image_speed"), 1) << "the slow-motion rate";

    TapPause();
    BossAttackSnapshot held = Snap(shot);
    Step(3);
    EXPECT_EQ(Snap(shot), held) << "paused";
    TapPause();

    Step();
    harness.Set("input_task", "ignore_A", 1);
    Step();
    held = Snap(shot);
    Step(3);
    EXPECT_EQ(Snap(shot).Moving(), held.Moving()) << "input held";
    EXPECT_TRUE(Alive(shot));
    // Held input keeps even the death back.
    SetOf(shot, "enemy_hp", 0);
    Step(2);
    EXPECT_TRUE(Alive(shot));
    SetOf(shot, "enemy_hp", 1);
    harness.Set("input_task", "ignore_A", 0);
    Step();
    EXPECT_GT(RealOf(shot, "x"), held.x);

    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    held = Snap(shot);
    Step(3);
    EXPECT_EQ(Snap(shot), held) << "time stopped";
    // A kill in the time stop: the explosion, its sound request and the shake come in the shot's
    // next step.
    SetOf(shot, "enemy_hp", 0);
    ClearShake();
    ClearRequests();
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    const std::vector<GameHarnessCall> bombs = Made("bomb");
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0].args[0].real, held.x);
    EXPECT_EQ(bombs[0].args[2].real, 0);
    EXPECT_EQ(Request("loop_audio_16"), 1);
    EXPECT_GT(Shake(), 2) << "a shake of 3";
    EXPECT_TRUE(Made("bomb_maker").empty());
    EXPECT_TRUE(Made("mini_status").empty()) << "no popup";
}

TEST_F(BossAttackFrameStage, ADeadShotStillRunsTheRestOfItsStep)
{
    // A shard killed in its first step still leaves its launch effect in that step.
    const int32_t shard = Attack("QVenemy_0_3g", PlayerX() + 200, PlayerY() - 150);
    SetOf(shard, "set_dir", 90);
    SetOf(shard, "enemy_hp", -1);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shard));
    EXPECT_EQ(Made("bomb").size(), 1u);
    EXPECT_EQ(Made("koveth_after_mist").size(), 1u);
}

TEST_F(BossAttackFrameStage, BeyondTheMarginsOfTheViewAnAttackObjectGoesAfterItsStep)
{
    const double right = viewX + 640, bottom = viewY + 360;
    struct
    {
        const char* name;
        double x, y;
        bool gone;
    } const cases[] = {
        {"far right", right + 700, viewY + 100, true},
        {"right within the margin", right + 580, viewY + 100, false},
        {"far left", viewX - 700, viewY + 100, true},
        {"above beyond the margin", viewX + 300, viewY - 120, true},
        {"above within the margin", viewX + 300, viewY - 30, false},
        {"below beyond the margin", viewX + 300, bottom + 120, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t shard = Attack("QVenemy_0_3g", c.x, c.y);
        SetOf(shard, "y_set_bottom", bottom + 1000);
        SetOf(shard, "set_dir", 90);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Alive(shard), !c.gone);
        EXPECT_EQ(Made("koveth_after_mist").size(), 1u) << "its step went on";
        if (Alive(shard)) harness.Destroy(shard);
    }
}

TEST_F(BossAttackFrameStage, TheDrawShowsThePlainBodyAndGrazes)
{
    const int32_t far = BrakingShot();
    // A floor pillar rising beside the player, clear of her.
    const int32_t near = Attack("QVenemy_0_3c", PlayerX() + 40, PlayerY() + 16);
    SetOf(near, "image_angle", 30);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    int farDrawn = 0;
    bool nearDrawn = false;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
    {
        if (call.args[0].real == 1026 && call.args[2].real == RealOf(far, "x"))
        {
            ++farDrawn;
            EXPECT_EQ(call.args[3].real, RealOf(far, "y"));
            EXPECT_EQ(call.args[6].real, 180) << "its angle";
            EXPECT_EQ(call.args[7].real, ICE_WHITE);
            EXPECT_EQ(call.args[8].real, 1);
        }
        if (call.args[0].real == 1027)
        {
            nearDrawn = true;
            EXPECT_EQ(call.args[6].real, 0) << "the pillar draws at angle 0";
            EXPECT_EQ(call.args[5].real, -1) << "upside down";
        }
    }
    EXPECT_EQ(farDrawn, 1) << "once: no flash redraw";
    EXPECT_TRUE(nearDrawn);
    // The graze pays the pillar's one magic point out beside the player; the far shot keeps its.
    EXPECT_EQ(RealOf(near, "enemy_mp"), 0);
    EXPECT_EQ(Made("mp_get_ob").size(), 4u);
    EXPECT_EQ(RealOf(far, "enemy_mp"), 1);
}
TEST_F(BossAttackFrameStage, TheFarOffSkipAndTheFlashRedrawForTheObjectsThatDrawThem)
{
    // The skip: beyond 128 pixels of the view (by the box), nothing is drawn.
    struct
    {
        double dx, dy;
        bool skipped;
    } const cases[] = {
        {640 + 100, 100, false}, {640 + 160, 100, true}, {-160, 100, true},
        {300, -100, false},      {300, 360 + 160, true},
    };
    for (const auto& c : cases)
    {
        const int32_t id = Attack("QVenemy_0_3c", viewX + c.dx, viewY + c.dy);
        CInstance* self = Instance_FindByID(id);
        ASSERT_NE(self, nullptr);
        EXPECT_EQ(BossAttack_DrawSkipped(self, self), c.skipped) << c.dx << ", " << c.dy;
        harness.Destroy(id);
    }

    // The body with the shake's offset, then again in white fog while the flash shows.
    const int32_t id = Attack("QVenemy_0_3c", PlayerX() + 200, PlayerY() - 100);
    SetOf(id, "damage_flash", 1);
    CInstance* self = Instance_FindByID(id);
    ASSERT_NE(self, nullptr);
    harness.ClearCalls();
    BossAttack_DrawBodyAndFlash(self, self, {.dx = 6, .angled = false});
    const std::vector<GameHarnessCall> draws = CallsWith("draw_sprite_ext", 1027);
    ASSERT_EQ(draws.size(), 2u);
    for (const GameHarnessCall& draw : draws)
    {
        EXPECT_EQ(draw.args[2].real, PlayerX() + 206);
        EXPECT_EQ(draw.args[6].real, 0);
    }
    const std::vector<GameHarnessCall> fog = harness.Calls("gpu_set_fog");
    ASSERT_EQ(fog.size(), 2u);
    EXPECT_EQ(fog[0].args[0].real, 1);
    EXPECT_EQ(fog[0].args[1].real, ICE_WHITE);
    EXPECT_EQ(fog[1].args[0].real, 0);
    SetOf(id, "damage_flash", 0);
    harness.ClearCalls();
    BossAttack_DrawBodyAndFlash(self, self);
    EXPECT_EQ(CallsWith("draw_sprite_ext", 1027).size(), 1u);
    EXPECT_TRUE(harness.Calls("gpu_set_fog").empty());
}
} // namespace
#endif
