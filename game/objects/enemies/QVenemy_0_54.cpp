// The time-stop dart: it hangs where the room placed it while time runs and flies only in
// stopped time past the stop's opening, 8 pixels a step along its heading speeding up to 10,
// bursting into a half-sized ring on a solid. One hit brings it down; it gives nothing by
// grazing and glows, pulsing with the stage's counter.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/RouteTravel.h"
#include "game/shapes/ShotGate.h"

namespace
{
constexpr EnemyStats DART_STATS = {1, 3, 20, 0, "suiko", 3, 7.2, ENEMY_OPEN};
constexpr double DART_TOP_SPEED = 10;
constexpr double DART_GAIN = 0.2;
// Far off: 720 pixels beside the view, 160 above or below it.
constexpr int DART_FAR_X = 720;
constexpr int DART_FAR_Y = 160;
constexpr int DART_RING_SPRITE = 454;
constexpr double DART_RING_SCALE = 0.5;
constexpr int DART_GLOW_IMAGE = 1;

constexpr GameStartValue DART_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_move_speed, 8},
};
} // namespace

void psl_Object_QVenemy_0_54_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, DART_STATS, DART_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_54)

void psl_Object_QVenemy_0_54_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other)) return;
    if (Enemy_TransitionGate(self, other)) return;
    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_DieSmall(self, other, false);
    Enemy_FlashAndShake(self);
    // Only a stop past its opening lets it fly; it takes neither the stop's gate nor slow motion.
    if (!Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool()) return;
    if (Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < GAME_STOP_OPENING) return;

    if (Game_Script(psl_Script_frameout, self, other, DART_FAR_X, DART_FAR_Y).Bool())
        Game_Call(self, other, FN_instance_destroy);
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (!Game_Var(self, VAR_des_anim).Bool())
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    if (Game_Var(self, VAR_move_speed) < DART_TOP_SPEED)
        Game_Var(self, VAR_move_speed) += GameValue(DART_GAIN) * slow;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, 0);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)).Bool())
    {
        const int32_t ring = Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth),
                                       OBJ_pemrith_bullet_ring_ob);
        Game_SetBuiltinOn(ring, BV_sprite_index, DART_RING_SPRITE);
        Game_SetBuiltinOn(ring, BV_image_xscale, DART_RING_SCALE);
        Game_SetBuiltinOn(ring, BV_image_yscale, DART_RING_SCALE);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_54_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Shot_DrawGlow(self, other, static_cast<int>(std::trunc(Game_Builtin(self, BV_sprite_index).Real())),
                  DART_GLOW_IMAGE);
    Game_Call(self, other, FN_draw_self);
}
