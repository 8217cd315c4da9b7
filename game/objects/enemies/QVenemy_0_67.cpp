// The jet drone's hanging shot: it hangs where it was fired while time runs and flies only in
// stopped time past the stop's opening, 6 pixels a step along its heading, bursting into a
// green ring at the floor line. The knives pass through it; it glows, pulsing.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/RouteTravel.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats HANGING_STATS = {1, ENEMY_SHOT_ID, 28, 0, "suiko", 3, 7.2, ENEMY_SHOT_INVINCIBLE};

constexpr GameStartValue HANGING_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_y_set_bottom, 672},
};
// No time-stop gate: it is the stop that lets it fly.
constexpr ShotGate HANGING_GATE = {true, ShotDeath::Small, false};

constexpr int HANGING_FAR_X = 320;
constexpr int HANGING_FAR_Y = 160;
constexpr int HANGING_ANGLE = 90;
constexpr int HANGING_SPEED = 6;
constexpr int HANGING_RING_GREEN = 65280;
constexpr int HANGING_FLOOR_SHAKE = 1;
constexpr int HANGING_GLOW_SPRITE = 483;
constexpr int HANGING_GLOW_IMAGE = 1;

void HangingLook(CInstance* self)
{
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir) + HANGING_ANGLE);
    Game_SetBuiltin(self, BV_image_index, 0);
}
} // namespace

void psl_Object_QVenemy_0_67_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, HANGING_STATS, HANGING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_67)

void psl_Object_QVenemy_0_67_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, HANGING_GATE)) return;
    Game_StepGateLeftView(self, other, HANGING_FAR_X, HANGING_FAR_Y);
    HangingLook(self);
    // The player's time stop, read plainly: a room without a player is the engine's error.
    const int32_t player = Game_Object(OBJ_player);
    if (!Game_VarOf(player, VAR_pause)) return;
    if (Game_VarOf(player, VAR_pause_ivent_count) < GAME_STOP_OPENING) return;
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), HANGING_SPEED, Game_Global(VAR_slow_speed));
    HangingLook(self);
    if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom))
    {
        Shot_Ring(self, other, Game_X(self), Game_Y(self), HANGING_RING_GREEN);
        Game_Script(psl_Script_window_shake, self, other, HANGING_FLOOR_SHAKE);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_67_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Shot_DrawGlow(self, other, HANGING_GLOW_SPRITE, HANGING_GLOW_IMAGE, true);
    Game_Call(self, other, FN_draw_self);
}
