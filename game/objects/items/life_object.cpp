// The recovery point: a touch starts a fixed sequence: a sound in the next step, a second one
// later, then the refill of HP, MP and the time-stop gauge, 3 HP and 3 MP a step, until both
// are full (MP alone in the mode that leaves HP out), with an empty can thrown at the player on
// the way and a caption and sound at the end. It can be used again once the sequence is past
// its 60th step and the player has moved away. Far off the view, paused or in a time stop it
// stands; without a player it does nothing.
#include <cmath>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StandingPoint.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int LIFE_POINT_DEPTH_BEHIND = 50;
// Active (and drawn) only within this far outside the view.
constexpr int LIFE_POINT_MARGIN = 128;
// Both circles are around (x, y - 16): a touch within 16, a player beyond 64 has moved away.
constexpr int LIFE_CIRCLE_ABOVE = 16;
constexpr int LIFE_TOUCH_RADIUS = 16, LIFE_AWAY_RADIUS = 64;
// The sequence counter's marks: the first sound, the second sound, the refill's start, the can
// (at the player, 24 pixels up, 10 in front of the point), and the step past which it may reset.
constexpr int LIFE_FIRST_SOUND_COUNT = 1, LIFE_FIRST_SOUND = 106;
constexpr int LIFE_SECOND_SOUND_COUNT = 45, LIFE_SECOND_SOUND = 107;
constexpr int LIFE_REFILL_COUNT = 55;
constexpr int LIFE_CAN_COUNT = 60, LIFE_CAN_ABOVE = 24, LIFE_CAN_IN_FRONT = 10;
constexpr int LIFE_RESET_AFTER = 60;
// A refill step adds 1 to HP and MP three times over; the mode that leaves HP out.
constexpr int LIFE_REFILL_ADDS = 3;
constexpr int LIFE_MODE_NO_HP = 2;
// Maxima: 100 and 10 per upgrade; the full time-stop gauge: 85 and 15 per extra item.
constexpr int LIFE_BASE_MAX = 100, LIFE_PER_UPGRADE = 10;
constexpr int LIFE_GAUGE_BASE = 85, LIFE_GAUGE_PER_ITEM = 15;
// The end: the recovery caption 80 pixels above the player, in front of everything, and a sound.
constexpr int LIFE_CAPTION = 6, LIFE_CAPTION_ABOVE = 80, LIFE_CAPTION_DEPTH = -500;
constexpr int LIFE_DONE_SOUND = 113;

bool PlayerWithin(CInstance* self, CInstance* other, int radius)
{
    return Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self) - LIFE_CIRCLE_ABOVE, radius,
                     Game_Object(OBJ_player), true, true) != TARGET_NOONE;
}

// Whether this refill step ends the refill: HP and MP full, or MP full where HP is left out.
// A value that is not a number never fills up, so an HP (where it counts) or MP that is NaN
// ends the refill at once rather than refilling every step for ever.
bool RefillDone()
{
    const GameValue& hp = Game_Global(VAR_hp);
    const GameValue& mp = Game_Global(VAR_mp);
    const bool noHp = Game_Global(VAR_ex_mode) == LIFE_MODE_NO_HP;
    if (std::isnan(mp.Real()) || (!noHp && std::isnan(hp.Real()))) return true;
    const bool mpFull = mp >= GameValue(LIFE_BASE_MAX) + Game_Global(VAR_mpup) * LIFE_PER_UPGRADE;
    const bool hpFull = hp >= GameValue(LIFE_BASE_MAX) + Game_Global(VAR_hpup) * LIFE_PER_UPGRADE;
    return (hpFull && mpFull) || (noHp && mpFull);
}

// One refill step: HP (unless left out) and MP up by 3, uncapped (the HUD's step caps them),
// the time-stop gauge full, the player's own MP-full caption held back; at the end the caption
// and the sound.
void Refill(CInstance* self, CInstance* other)
{
    for (int i = 0; i < LIFE_REFILL_ADDS; ++i)
    {
        if (Game_Global(VAR_ex_mode) != LIFE_MODE_NO_HP) Game_Global(VAR_hp) += 1;
        Game_Global(VAR_mp) += 1;
    }
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_time_stop_count,
                  GameValue(LIFE_GAUGE_BASE) + Game_Global(VAR_exitem_B) * LIFE_GAUGE_PER_ITEM);
    Game_SetVarOn(Game_Object(OBJ_player), VAR_mpmax, 1);
    if (!RefillDone()) return;
    Game_Var(self, VAR_life_max) = 0;
    const int32_t caption = Game_Make(self, other, Player_X(), Player_Y() - LIFE_CAPTION_ABOVE,
                                      LIFE_CAPTION_DEPTH, OBJ_mini_status);
    Game_SetVarOn(caption, VAR_set_index, LIFE_CAPTION);
    Game_Sound(self, other, LIFE_DONE_SOUND);
}
} // namespace

void psl_Object_life_object_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Exists(self, other, OBJ_player))
        Game_SetBuiltin(self, BV_depth,
                        Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + LIFE_POINT_DEPTH_BEHIND);
    Game_Var(self, VAR_life_complete) = 0;
    Game_Var(self, VAR_life_count) = 0;
    Game_Var(self, VAR_leave) = 1;
    Game_Var(self, VAR_life_recovery) = 0;
    Game_Var(self, VAR_life_max) = 0;
}

GAME_PRECREATE_INHERITED(life_object)

// The sequence, once touched, runs to its end wherever the player goes; the refill is a state
// of its own that only its end test stops, a reset included.
void psl_Object_life_object_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StandingPointGate(self, other, LIFE_POINT_MARGIN, LIFE_POINT_MARGIN)) return;
    if (!Game_Exists(self, other, OBJ_player)) return;
    if (!Game_Var(self, VAR_life_complete))
    {
        if (PlayerWithin(self, other, LIFE_TOUCH_RADIUS)) Game_Var(self, VAR_life_recovery) = 1;
        if (Game_Var(self, VAR_life_count) == LIFE_FIRST_SOUND_COUNT && Game_Var(self, VAR_leave))
        {
            Game_Sound(self, other, LIFE_FIRST_SOUND);
            Game_Var(self, VAR_life_complete) = 1;
            Game_Var(self, VAR_leave) = 0;
        }
    }
    GameValue& count = Game_Var(self, VAR_life_count);
    if (Game_Var(self, VAR_life_recovery)) count += 1;
    if (count == LIFE_SECOND_SOUND_COUNT) Game_Sound(self, other, LIFE_SECOND_SOUND);
    if (count == LIFE_REFILL_COUNT) Game_Var(self, VAR_life_max) = 1;
    if (count == LIFE_CAN_COUNT)
        Game_Make(self, other, Player_X(), Player_Y() - LIFE_CAN_ABOVE,
                  Game_Builtin(self, BV_depth) - LIFE_CAN_IN_FRONT, OBJ_akikan_ob);
    if (!PlayerWithin(self, other, LIFE_AWAY_RADIUS) && count > LIFE_RESET_AFTER)
    {
        count = 0;
        Game_Var(self, VAR_leave) = 1;
        Game_Var(self, VAR_life_recovery) = 0;
        Game_Var(self, VAR_life_complete) = 0;
    }
    if (Game_Var(self, VAR_life_max)) Refill(self, other);
}

void psl_Object_life_object_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawStandingPoint(self, other);
}
