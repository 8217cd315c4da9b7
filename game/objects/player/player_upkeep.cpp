// Late phases of the player's step: the invincibility timer and time paralysis.
#include "game/objects/player/Player.h"

namespace
{
// Invincibility after getting up lasts this many steps.
constexpr int INVINCIBLE_STEPS = 60;
// A poison hit costs this much of the time gauge; what the gauge cannot pay becomes debt,
// which runs down by a sixth a step (just under 10 a second) and is capped.
constexpr int POISON_COST = 30;
constexpr double POISON_DEBT_RUN_DOWN = 0.1666666;
constexpr int POISON_DEBT_CAP = 100;
// Paralysis runs in windows of this many steps; it ends at the end of a window without debt.
constexpr int PARALYSIS_WINDOW = 15;
constexpr int SOUND_POISON = 65;
constexpr int POISON_SHOCKWAVE = 4;
} // namespace

// Phase 33: the invincibility after a hit ends after 60 steps; a poison hit that no window is
// counting costs the time gauge (its shortfall becoming debt) and opens a window of paralysis,
// which ends at the end of a window once the debt is paid.
void Player_Invincibility(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_invincible) == 1) Game_Var(self, VAR_invincible_count) += 1;
    if (Game_Var(self, VAR_invincible_count) >= INVINCIBLE_STEPS)
    {
        Game_Var(self, VAR_invincible_count) = 0;
        Game_Var(self, VAR_invincible) = 0;
    }

    if (Game_Var(self, VAR_time_paralyze_count) == 0 && Game_Var(self, VAR_time_paralyze_on) == 1)
    {
        // Without the HUD there is no gauge to charge: the hit paralyses without a cost.
        const int32_t gauge = Game_Object(OBJ_gauge);
        const bool charged = Game_Exists(self, other, OBJ_gauge);
        if (charged)
            Game_SetVarOn(gauge, VAR_time_stop_count, Game_VarOf(gauge, VAR_time_stop_count) - POISON_COST);
        Game_Var(self, VAR_time_paralyze) = 1;
        Game_Sound(self, other, SOUND_POISON);
        Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_dmage_shockwave, POISON_SHOCKWAVE);
        if (charged)
        {
            const GameValue left = Game_VarOf(gauge, VAR_time_stop_count);
            if (left < 0)
            {
                Game_Var(self, VAR_time_paralize_eguri) += Game_Call(self, other, FN_abs, left);
                Game_SetVarOn(gauge, VAR_time_stop_count, 0);
            }
        }
    }
    Game_Var(self, VAR_time_paralyze_on) = 0;
    if (Game_Var(self, VAR_time_paralyze) == 1) Game_Var(self, VAR_time_paralyze_count) += 1;

    GameValue& debt = Game_Var(self, VAR_time_paralize_eguri);
    if (debt > 0) debt -= POISON_DEBT_RUN_DOWN;
    if (debt <= 0) debt = 0;
    if (debt >= POISON_DEBT_CAP) debt = POISON_DEBT_CAP;

    if (Game_Var(self, VAR_time_paralyze_count) >= PARALYSIS_WINDOW)
    {
        if (Game_Var(self, VAR_time_paralize_eguri) <= 0) Game_Var(self, VAR_time_paralyze) = 0;
        Game_Var(self, VAR_time_paralyze_count) = 0;
    }
}
