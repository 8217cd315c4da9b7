// The winged boss's gem blades, in one run: the target taken once at the start, the rise with
// every gem flashing in its beam pose, the fourteen blades out from their gems with the long
// blade sound, the shakes every six counts, the drift after a player more than 128 pixels
// away (not at exactly 128), the blades and the beam pose called off, and the end.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossLateAttackStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WingBladesFight : public WingBossLateAttackStage
{
  protected:
    double B(const char* variable) { return RealOf(boss, variable); }
};

TEST_F(WingBladesFight, FourteenBladesStandOutFromTheGemsWhileTheScreenShakesAndTheBossDriftsAfterThePlayer)
{
    FightingBoss(-60, -150);
    const std::vector<int32_t> gems = GemRing();
    StartAttack(8);
    Step();
    const double target = PlayerX();
    EXPECT_EQ(B("move_dis_x"), target);
    // The player walks off: the boss keeps its target until the blades are out.
    SetPlayer("x", PlayerX() + 200);

    int shakes = 0, drifting = 0, settled = 0;
    double lastTarget = target;
    for (int count = 2; count <= 460; ++count)
    {
        struct
        {
            double x, y, angle;
        } before[14] = {};
        // Where the gems stand as the blades' step begins.
        for (int i = 0; i < 14 && count == 180; ++i)
            before[i] = {RealOf(gems[i], "x"), RealOf(gems[i], "y"), RealOf(gems[i], "image_angle")};
        // The edge: the boss held still on its target, the player exactly 128 to its right, then
        // to its left (the target stays), then a quarter pixel farther (it moves).
        if (count == 431)
        {
            SetOf(boss, "huwahuwa_span", 0);
            SetOf(boss, "temp_x", lastTarget);
            SetOf(boss, "move_x", 0);
        }
        const double edge[] = {128, -128, 128.25};
        if (count >= 431 && count <= 433) SetPlayer("x", lastTarget + edge[count - 431]);
        ClearShake();
        Step();
        const int64_t frame = harness.Frame();
        const double x = B("x"), px = PlayerX();
        if (count < 180)
        {
            EXPECT_EQ(B("move_dis_x"), target) << count;
        }
        if (count == 60)
        {
            EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 230);
            for (int32_t gem : gems)
            {
                EXPECT_EQ(RealOf(gem, "white_on"), 1);
                EXPECT_EQ(RealOf(gem, "beam_mode"), 1);
            }
            EXPECT_EQ(FramesWith("audio_play_sound", 11), std::vector<int64_t>{frame});
        }
        // The blades, all in one step, each 48 pixels out from its gem along the gem's angle.
        const std::vector<GameHarnessCall> blades = MadeIn("QVenemy_0_79", frame);
        ASSERT_EQ(blades.size(), count == 180 ? 14u : 0u) << count;
        for (int i = 0; i < static_cast<int>(blades.size()); ++i)
        {
            EXPECT_NEAR(blades[i].args.at(0).real, before[i].x + Sin360(before[i].angle) * 48, 1e-6) << i;
            EXPECT_NEAR(blades[i].args.at(1).real, before[i].y + Cos360(before[i].angle) * 48, 1e-6) << i;
            EXPECT_EQ(blades[i].args.at(2).real, 400) << i;
            EXPECT_EQ(RealOf(static_cast<int32_t>(blades[i].result.real), "number"), i);
        }
        if (count == 180)
        {
            std::vector<double> sounds;
            for (double sound : SoundsIn(frame))
                if (sound == 139 || sound == 9) sounds.push_back(sound);
            EXPECT_EQ(sounds, (std::vector<double>{139, 9}));
        }
        // A shake every 6 counts from 180 to 438.
        const bool shake = count >= 180 && count < 440 && (count - 180) % 6 == 0;
        EXPECT_EQ(Shake() > 0, shake) << count;
        shakes += shake ? 1 : 0;
        // From 180 the target is put 112 toward a player more than 128 away, else left.
        if (count >= 180 && count < 440)
        {
            double want = lastTarget;
            if (x < px - 128) want = x + 112;
            if (x > px + 128) want = x - 112;
            (want == lastTarget ? settled : drifting) += 1;
            EXPECT_EQ(B("move_dis_x"), want) << count;
        }
        if (count == 431 || count == 432)
        {
            EXPECT_EQ(x, lastTarget) << count;
            EXPECT_EQ(B("move_dis_x"), lastTarget) << count;
        }
        if (count == 433)
        {
            EXPECT_EQ(B("move_dis_x"), x + 112);
        }
        lastTarget = B("move_dis_x");
        if (count == 440)
        {
            for (int32_t blade : Instances("QVenemy_0_79"))
                EXPECT_EQ(RealOf(blade, "des"), 1);
        }
        if (count == 450)
        {
            for (int32_t gem : gems)
                EXPECT_EQ(RealOf(gem, "beam_mode"), 0);
        }
        if (count == 459)
        {
            EXPECT_EQ(B("attack_number"), 8);
        }
        if (HasFailure()) return;
    }
    EXPECT_EQ(shakes, 44);
    EXPECT_GT(drifting, 0);
    EXPECT_GT(settled, 0);
    EXPECT_EQ(B("attack_number"), 1);
    EXPECT_EQ(B("attack_06a"), 0);
    EXPECT_EQ(B("attack_06b"), 0);
    EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 200);
}
} // namespace
#endif
