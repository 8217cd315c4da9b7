// The gun boss's glowing shot: it flies straight along its heading at 6 pixels a step, turned
// to it and wrapped in a pulsing glow, and bursts into a violet ring when it reaches the floor
// line. A time stop holds it only through the stop's opening; past it the shot flies on in
// stopped time. The knives pass through it.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/RouteTravel.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats GLOWING_STATS = {1, ENEMY_SHOT_ID, 28, 0, "suiko", 3, 7.2, ENEMY_SHOT_INVINCIBLE};

constexpr GameStartValue GLOWING_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_y_set_bottom, 672},
};
// No time-stop gate: the shot tests the stop's opening itself, after the frame-out.
constexpr ShotGate GLOWING_GATE = {true, ShotDeath::Small, false};

constexpr int GLOWING_SPEED = 6;
constexpr int GLOWING_ANGLE = 90;
constexpr int GLOWING_FAR_X = 320;
constexpr int GLOWING_FAR_Y = 160;
constexpr int GLOWING_FLOOR_SHAKE = 1;
constexpr int GLOWING_GLOW_SPRITE = 488;
constexpr int GLOWING_GLOW_IMAGE = 1;
} // namespace

void psl_Object_QVenemy_0_65_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, GLOWING_STATS, GLOWING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_65)

void psl_Object_QVenemy_0_65_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, GLOWING_GATE)) return;
    Game_StepGateLeftView(self, other, GLOWING_FAR_X, GLOWING_FAR_Y);
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0) &&
        Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < GAME_STOP_OPENING)
        return;
    const GameValue heading = Game_Var(self, VAR_set_dir);
    Game_HeadingMove(self, other, heading, GLOWING_SPEED, Game_Global(VAR_slow_speed));
    Game_SetBuiltin(self, BV_image_angle, heading + GLOWING_ANGLE);
    Game_SetBuiltin(self, BV_image_index, 0);
    if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom))
    {
        Shot_Ring(self, other, Game_X(self), Game_Y(self),
                  Game_Call(self, other, FN_make_colour_rgb, 175, 95, 255));
        Game_Script(psl_Script_window_shake, self, other, GLOWING_FLOOR_SHAKE);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_65_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Shot_DrawGlow(self, other, GLOWING_GLOW_SPRITE, GLOWING_GLOW_IMAGE);
    Game_Call(self, other, FN_draw_self);
    EnemyShot_Graze(self, other);
}
