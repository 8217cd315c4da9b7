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
        BootEnemies();
        RemovePlacedEnemies();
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

    // Inert water at (x, y) with a surface of `columns` zeros (none: no surface array).
    int32_t Water(double x, double y, int columns)
    {
        const int32_t water = harness.Create("water_ob", x, y, 0);
        SetOf(water, "wave_scale", 1);
        SetOf(water, "xscale", 1);
        if (CInstance* instance = Instance_FindByID(water))
        {
            GameValue& surface = Game_Var(instance, VAR_suimen_power);
            for (int i = columns - 1; i >= 0; --i)
                Game_SetElement(surface, i, 0);
        }
        return water;
    }
    std::vector<double> Surface(int32_t water) { return TestInstanceArray(water, VAR_suimen_power); }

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
