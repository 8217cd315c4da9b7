// WingBossStage: the time-stop stage for the winged boss's attack objects. The boss is an
// instance of its object that no one starts (it stays at rest where it was made, out of the
// player's and the weapons' reach), carrying what its attack objects read of it (depth,
// position trail, jewel offsets, sway phase, jewel size, arena floor) as the test writes them.
// Its own step records its place into its trail in every running step; a test that reads the
// written trail after such steps holds it (HoldBossTrail); its gem ring is held as written. Its attack
// objects are made as the boss makes them (an instance, then the values the boss sets written before its
// first step). Draws, fog, sounds and new instances are recorded.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
class WingBossStage : public TestGimmickStage
{
  protected:
    static constexpr double DEG = 0.0174532925199433;
    static double Sin360(double d) { return std::sin(d * DEG); }
    static double Cos360(double d) { return std::cos(d * DEG); }

    void BootWingBoss()
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
        harness.Record("gpu_set_fog");
    }

    // The stand-in boss's pose: where it stands, its trail (element k is where it was k of
    // its steps ago: `trailDx` × k, `trailDy` × k from its place), the jewel offsets (three
    // entries a pair: x, y, blade angle), the sway phase and the jewels' size.
    struct WingBossPose
    {
        double x = 0, y = 0, depth = 100;
        double trailDx = 3, trailDy = -1;
        std::vector<double> jewelOffsets = {};
        double sway = 0, size = 1, floor = 992;
    };

    int32_t Boss(const WingBossPose& pose)
    {
        boss = harness.Create("QVenemy_0_70", pose.x, pose.y, pose.depth);
        EXPECT_NE(boss, NOONE);
        SetOf(boss, "invincible", 2);
        bossPose = pose;
        LayBossTrail(0);
        std::vector<double> offsets = pose.jewelOffsets;
        if (offsets.empty())
            for (int u = 0; u < 7; ++u)
                offsets.insert(offsets.end(), {20.0 + 10 * u, 4.0 * u, 30.0 + 5 * u});
        SetArray(boss, VAR_juel_pos, offsets);
        SetOf(boss, "juel_rot", pose.sway);
        SetOf(boss, "juel_size", pose.size);
        SetOf(boss, "y_set_bottom", pose.floor);
        return boss;
    }

    // The pose's trail laid `behind` entries back: entry k holds the pose's entry k + behind.
    void LayBossTrail(int behind)
    {
        std::vector<double> xs, ys;
        for (int k = 0; k < 50; ++k)
        {
            xs.push_back(bossPose.x + bossPose.trailDx * (k + behind));
            ys.push_back(bossPose.y + bossPose.trailDy * (k + behind));
        }
        SetArray(boss, VAR_afterarray_x, xs);
        SetArray(boss, VAR_afterarray_y, ys);
    }

    // From here on every step keeps the pose's trail through the boss's own record: the trail
    // is laid one entry back before the step, and the boss, stepping before what it made,
    // moves it up and records its unchanged place at entry 0. For running steps only.
    void HoldBossTrail() { holdTrail = true; }
    // The boss's own running step turns its gem ring by the time scale and shrinks the gems of
    // a ring that is off by 0.1: every step starts the ring so that the boss's step brings it to
    // the values the test wrote, which the gems then read, and puts them back afterwards.
    void Step(int64_t frames = 1)
    {
        for (int64_t i = 0; i < frames; ++i)
        {
            if (holdTrail && Alive(boss)) LayBossTrail(1);
            const bool ring = Alive(boss);
            const double turn = ring ? RealOf(boss, "juel_rot") : 0,
                         size = ring ? RealOf(boss, "juel_size") : 0;
            if (ring)
            {
                SetOf(boss, "juel_rot", turn - GlobalReal("slow_speed"));
                if (size > 0)
                {
                    double unshrunk = size + 0.1;
                    while (unshrunk - 0.1 < size)
                        unshrunk = std::nextafter(unshrunk, 2.0 * unshrunk);
                    while (unshrunk - 0.1 > size)
                        unshrunk = std::nextafter(unshrunk, 0.0);
                    SetOf(boss, "juel_size", unshrunk);
                }
            }
            TestGimmickStage::Step(1);
            if (!ring || !Alive(boss)) continue;
            SetOf(boss, "juel_rot", turn);
            SetOf(boss, "juel_size", size);
        }
    }

    // A wing jewel as the boss makes it: at the boss, depth 800, its number, scales 0.
    int32_t Jewel(double number)
    {
        const int32_t jewel = harness.Create("QVenemy_0_71", RealOf(boss, "x"), RealOf(boss, "y"), 800);
        EXPECT_NE(jewel, NOONE);
        SetOf(jewel, "number", number);
        SetOf(jewel, "image_xscale", 0);
        SetOf(jewel, "image_yscale", 0);
        return jewel;
    }

    // A cat spirit as the boss releases one: at (x, y) and depth, aimed along `heading`, scales 0,
    // the arena floor given, born from the jewel `jewel` (noone: from no jewel).
    int32_t Cat(double x, double y, double heading, double floor, int32_t jewel = NOONE, double depth = 99)
    {
        const int32_t cat = harness.Create("QVenemy_0_72", x, y, depth);
        EXPECT_NE(cat, NOONE);
        SetOf(cat, "set_dir", heading);
        SetOf(cat, "image_xscale", 0);
        SetOf(cat, "image_yscale", 0);
        SetOf(cat, "y_set_bottom", floor);
        if (jewel != NOONE) SetOf(cat, "master_ob", jewel);
        return cat;
    }

    // The screen's shake strength as the last shake left it (the sign swings).
    double Shake() { return std::fabs(harness.Get("scroll", "vertical_shake").real); }
    void ClearShake() { harness.Set("scroll", "vertical_shake", 0); }
    // What is left of a shake made in a step once the scroll, stepping after, has eased it.
    static constexpr double SHAKE_AFTER_SCROLL = 0.85;

    int32_t boss = NOONE;
    WingBossPose bossPose;
    bool holdTrail = false;
};
#endif
