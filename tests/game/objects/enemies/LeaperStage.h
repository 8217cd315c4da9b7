// LeaperStage: the test stage for the leaping ground enemies, with the placed enemies taken
// away: a leaper on the lower floor beside the player, a leap started as the end of a
// decision cycle starts it, the trail read in place, and inert water (its object's sprite,
// 64 x 64 from its origin) with a surface array the test gives it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestEnemyStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
class LeaperStage : public TestEnemyStage
{
  protected:
    // The origin of a leaper standing on the lower floor (its top is 992).
    static constexpr double LEAPER_ON_LOWER = 960;
    static constexpr double LEAPER_LANDING_SOUND = 2;
    // The sound manager's splash channel plays this.
    static constexpr double LEAPER_SPLASH_SOUND = 36;

    void SetUp() override
    {
        BootEnemiesAlone();
        Step();
    }

    // A leaper at (x, y) that decides nothing for a long while.
    int32_t Leaper(const char* object, double x, double y = LEAPER_ON_LOWER)
    {
        const int32_t leaper = harness.Create(object, x, y, 500);
        SetOf(leaper, "system_random", 1000);
        return leaper;
    }
    // The next step ends its decision cycle.
    void EndCycleNextStep(int32_t leaper)
    {
        SetOf(leaper, "system_random", 0);
        SetOf(leaper, "system_count", 99);
    }
    std::vector<double> Trail(int32_t leaper, GameVariable var) { return TestInstanceArray(leaper, var); }

    // A pool at (x, y), 64 wide, whose surface has `columns` points (at least 1): its spacing
    // gives 64 / spacing = columns - 0.5, truncated to the last point's number. The pool lays
    // its surface out in its first running step, which the caller lets pass before a write.
    int32_t Water(double x, double y, int columns)
    {
        const int32_t water = harness.Create("water_ob", x, y, 0);
        SetOf(water, "wave_scale", 64 / (columns - 0.5));
        SetOf(water, "xscale", 1);
        return water;
    }
    std::vector<double> Surface(int32_t water) { return TestInstanceArray(water, VAR_suimen_power); }
    // A live pool fades a forcing by 2 % each running step and spreads it one point a step to
    // each side: some n steps after a write of v at k (n whole, at most 8), entry k holds
    // v * 0.98^n, and no entry farther than n points from every write is touched (unless
    // `alone` is false: an older write at the same point has spread farther).
    struct LeaperStir
    {
        size_t k;
        double v;
    };
    void ExpectStirred(const std::vector<double>& surface, const std::vector<LeaperStir>& writes, bool alone = true)
    {
        constexpr int MOST_STEPS = 8;
        std::vector<int> steps;
        for (const LeaperStir& w : writes)
        {
            ASSERT_LT(w.k, surface.size());
            const double n = std::round(std::log(surface[w.k] / w.v) / std::log(0.98));
            ASSERT_TRUE(n >= 0 && n <= MOST_STEPS) << "entry " << w.k << " holds " << surface[w.k];
            EXPECT_NEAR(surface[w.k], w.v * std::pow(0.98, n), 1e-9) << "entry " << w.k;
            steps.push_back(static_cast<int>(n));
        }
        for (size_t i = 0; alone && i < surface.size(); ++i)
        {
            bool near = false;
            for (size_t j = 0; j < writes.size(); ++j)
                near = near || (i + steps[j] >= writes[j].k && i <= writes[j].k + steps[j]);
            if (!near)
            {
                EXPECT_EQ(surface[i], 0) << "entry " << i;
            }
        }
    }

    // The player's spot on the lower floor for the water tests, right of every water and
    // leaper they place: standing at her start she would be in the water, splash on entering
    // and leaving it, and be knocked out of it by a leaper beside her, and her splashes would
    // be counted with the leaper's.
    static constexpr double LEAPER_PLAYER_AWAY_X = 1000;
    void PlayerAwayFromWater()
    {
        SetPlayer("x", LEAPER_PLAYER_AWAY_X);
        Step();
    }
};
#endif
