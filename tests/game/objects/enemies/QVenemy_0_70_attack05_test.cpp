// The winged boss's charge, in one run from beside the left wall into the right one: the base
// point held 32 pixels inside the walls, the rise and the chase before the pose, the growing
// tremble, the pillar, the flames with their shakes, the side chosen toward the player, the
// mine columns every 48 pixels of the way (none once the wall holds it), the pillar's end, the
// way back and the end.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossLateAttackStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WingChargeFight : public WingBossLateAttackStage
{
  protected:
    double B(const char* variable) { return RealOf(boss, variable); }
};

// The game's heading from one point to another (0 down, 90 right), to the engine's single-precision
// direction's accuracy.
double WingChargeHeading(double x, double y, double tx, double ty)
{
    const double toward = std::atan2(-(ty - y), tx - x) * 180 / 3.14159265358979323846;
    return (toward < 0 ? toward + 360 : toward) + 90;
}

TEST_F(WingChargeFight, FromTheLeftWallItChargesRightDroppingAimedMineColumnsUntilTheRightWallHoldsIt)
{
    FightingBoss(-590, -150);
    const double wallLeft = arenaLeft + 32, wallRight = PlayerX() + 200 - 32;
    SetOf(boss, "x_set_right", PlayerX() + 200);
    StartAttack(7);
    Step();
    EXPECT_EQ(B("temp_x"), wallLeft) << "pushed back inside the wall before the charge";
    EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 240);
    Step(28);
    EXPECT_EQ(B("move_dis_x"), PlayerX());
    EXPECT_EQ(B("shake_scale"), 0);
    Step();
    EXPECT_EQ(B("sprite_anim"), 537);
    EXPECT_EQ(CallsWith("audio_play_sound", 8).size(), 1u);
    EXPECT_EQ(FramesWith("audio_play_sound", 8).back(), harness.Frame());
    EXPECT_EQ(B("shake_scale"), 0);
    for (int count = 31; count < 120; ++count)
    {
        Step();
        EXPECT_NEAR(B("shake_scale"), (count - 30) * 0.0111111, 1e-12) << count;
    }

    // Counts 120 to 420.
    int flames = 0, columns = 0;
    double lastDrop = 0;
    for (int count = 120; count <= 420; ++count)
    {
        ClearShake();
        Step();
        const int64_t frame = harness.Frame();
        const double x = B("x");
        EXPECT_LE(B("temp_x"), wallRight) << count;
        if (count == 120)
        {
            const std::vector<GameHarnessCall> pillars = MadeIn("QVenemy_0_77", frame);
            ASSERT_EQ(pillars.size(), 1u);
            EXPECT_EQ(pillars[0].args.at(0).real, x);
            EXPECT_EQ(pillars[0].args.at(1).real, B("y") - 44);
            EXPECT_EQ(pillars[0].args.at(2).real, WING_ATTACK_DEPTH - 10);
            EXPECT_EQ(RealOf(static_cast<int32_t>(pillars[0].result.real), "image_xscale"), 0);
            std::vector<double> sounds;
            for (double sound : SoundsIn(frame))
                if (sound == 9 || sound == 12) sounds.push_back(sound);
            EXPECT_EQ(sounds, (std::vector<double>{9, 12}));
            EXPECT_NEAR(B("shake_scale"), 89 * 0.0111111, 1e-12);
        }
        // A flame and a shake every 4 counts from 122 to 358.
        const std::vector<GameHarnessCall> made = MadeIn("tesvi_des_fire_A", frame);
        const bool flame = count >= 122 && count <= 358 && (count - 122) % 4 == 0;
        ASSERT_EQ(made.size(), flame ? 1u : 0u) << count;
        EXPECT_EQ(Shake() > 0, flame) << count;
        if (flame)
        {
            ++flames;
            EXPECT_LE(std::fabs(made[0].args.at(0).real - x), 32) << count;
            EXPECT_GE(made[0].args.at(1).real, FLOOR_TOP - 16) << count;
            EXPECT_LE(made[0].args.at(1).real, FLOOR_TOP) << count;
            EXPECT_EQ(made[0].args.at(2).real, 101) << count;
            EXPECT_EQ(RealOf(static_cast<int32_t>(made[0].result.real), "sprite_index"), 466) << count;
        }
        if (count == 140)
        {
            ASSERT_LT(x, PlayerX());
            EXPECT_EQ(B("attack_05c"), 1);
            EXPECT_EQ(B("attack_05d"), x);
            lastDrop = x;
        }
        // Four mines aimed at the player each time the boss has come 48 pixels since the last.
        const std::vector<GameHarnessCall> mines = MadeIn("QVenemy_0_78", frame);
        const bool column = count > 140 && count < 360 && std::fabs(x - lastDrop) >= 48;
        ASSERT_EQ(mines.size(), column ? 4u : 0u) << count;
        if (column)
        {
            ++columns;
            lastDrop = x;
            EXPECT_EQ(B("attack_05d"), x);
            for (int i = 0; i < 4; ++i)
            {
                const double my = FLOOR_TOP - 24 - 48 * i;
                EXPECT_EQ(mines[i].args.at(0).real, x) << count;
                EXPECT_EQ(mines[i].args.at(1).real, my) << count;
                EXPECT_EQ(mines[i].args.at(2).real, WING_ATTACK_DEPTH - 5) << count;
                EXPECT_NEAR(RealOf(static_cast<int32_t>(mines[i].result.real), "set_dir"),
                            WingChargeHeading(x, my, PlayerX(), PlayerY() - 24), 1e-4)
                    << count;
            }
        }
        if (count == 359)
        {
            EXPECT_EQ(B("temp_x"), wallRight) << "held at the right wall";
        }
        if (count == 360)
        {
            for (int32_t pillar : Instances("QVenemy_0_77"))
                EXPECT_EQ(RealOf(pillar, "des"), 1);
            EXPECT_EQ(B("shake_scale"), 0);
        }
        if (count == 380)
        {
            EXPECT_EQ(B("sprite_anim"), 538);
            EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 200);
            EXPECT_EQ(B("move_dis_x"), PlayerX());
        }
        if (count == 419)
        {
            EXPECT_EQ(B("attack_number"), 7);
        }
        if (HasFailure()) return;
    }
    EXPECT_EQ(flames, 60);
    EXPECT_GE(columns, 2);
    EXPECT_EQ(B("attack_number"), 1);
    for (const char* counter : {"attack_05a", "attack_05b", "attack_05c", "attack_05d"})
        EXPECT_EQ(B(counter), 0) << counter;
}
} // namespace
#endif
