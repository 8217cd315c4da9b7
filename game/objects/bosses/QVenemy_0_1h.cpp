// The chain heads' shot that flies in stopped time: aimed by its maker, it hangs where it was
// made while time runs and flies 6 pixels a step only once the player's time stop has lasted
// 40 steps; on the floor line it bursts in a green ring. It glows with an additive halo that
// pulses with the stage's step counter, and gives no graze magic.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr BossAttackStats STOPPED_TIME_SHOT_STATS = {1, 41, 8, 9, ENEMY_CONTACT_ONLY, false};

// Without the boss the floor line lies at 640; with it, 32 below the boss's floor reference.
constexpr double STOPPED_TIME_SHOT_FLOOR = 640;
constexpr double STOPPED_TIME_SHOT_BOSS_FLOOR_LINE = 32;

GameValue StoppedTimeShotFloor(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_QVenemy_0_1a)) return STOPPED_TIME_SHOT_FLOOR;
    return Game_VarOf(Game_Object(OBJ_QVenemy_0_1a), VAR_y_set_bottom) +
           GameValue(STOPPED_TIME_SHOT_BOSS_FLOOR_LINE);
}

constexpr GameStartValue STOPPED_TIME_SHOT_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_y_set_bottom, 0, GameStartKind::Computed, StoppedTimeShotFloor},
};

constexpr double STOPPED_TIME_SHOT_MARGIN_X = 320, STOPPED_TIME_SHOT_MARGIN_Y = 160;
// The sprite points along the heading; a flying shot turns 4 degrees further.
constexpr double STOPPED_TIME_SHOT_ANGLE_FROM_HEADING = 90;
constexpr double STOPPED_TIME_SHOT_FLYING_TURN = 4;
// It flies only once the time stop has run this many steps.
constexpr double STOPPED_TIME_SHOT_STOP_AGE = 40;
constexpr double STOPPED_TIME_SHOT_SPEED = 6;
constexpr int STOPPED_TIME_SHOT_GREEN = 65280;
// The halo: frame 1 of sprite 589, alpha 0.75 +- 0.25 at 5 degrees per stage step.
constexpr int STOPPED_TIME_SHOT_HALO = 589;
constexpr int STOPPED_TIME_SHOT_HALO_FRAME = 1;
constexpr double STOPPED_TIME_SHOT_HALO_ALPHA = 0.75, STOPPED_TIME_SHOT_HALO_PULSE = 0.25;
constexpr double STOPPED_TIME_SHOT_HALO_RATE = 5;
constexpr int STOPPED_TIME_SHOT_WHITE = 16777215;
constexpr int STOPPED_TIME_SHOT_ADDITIVE = 1, STOPPED_TIME_SHOT_NORMAL = 0;

void StoppedTimeShotFace(CInstance* self, double turn)
{
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Var(self, VAR_set_dir) + GameValue(STOPPED_TIME_SHOT_ANGLE_FROM_HEADING) +
                        GameValue(turn));
    Game_SetBuiltin(self, BV_image_index, 0);
}
} // namespace

void psl_Object_QVenemy_0_1h_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, STOPPED_TIME_SHOT_STATS);
    Game_SetStartValues(self, other, STOPPED_TIME_SHOT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1h)

void psl_Object_QVenemy_0_1h_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other,
                             {.timeStopGate = false,
                              .offScreenX = STOPPED_TIME_SHOT_MARGIN_X,
                              .offScreenY = STOPPED_TIME_SHOT_MARGIN_Y}))
        return;
    StoppedTimeShotFace(self, 0);
    const int32_t player = Game_Object(OBJ_player);
    if (!Game_VarOf(player, VAR_pause).Bool()) return;
    if (Game_VarOf(player, VAR_pause_ivent_count) < STOPPED_TIME_SHOT_STOP_AGE) return;
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), STOPPED_TIME_SHOT_SPEED,
                     Game_Global(VAR_slow_speed));
    StoppedTimeShotFace(self, STOPPED_TIME_SHOT_FLYING_TURN);
    if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom))
    {
        BossAttack_RingBurst(self, other, STOPPED_TIME_SHOT_GREEN);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_1h_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_gpu_set_blendmode, STOPPED_TIME_SHOT_ADDITIVE);
    const GameValue pulse = Game_Script(psl_Script_sin360, self, other,
                                        Game_VarOf(Game_Object(OBJ_stage_task), VAR_count) *
                                            GameValue(STOPPED_TIME_SHOT_HALO_RATE));
    Game_Call(self, other, FN_draw_sprite_ext, STOPPED_TIME_SHOT_HALO, STOPPED_TIME_SHOT_HALO_FRAME,
              Game_X(self), Game_Y(self), 1, 1, 0, STOPPED_TIME_SHOT_WHITE,
              GameValue(STOPPED_TIME_SHOT_HALO_ALPHA) + GameValue(STOPPED_TIME_SHOT_HALO_PULSE) * pulse);
    Game_Call(self, other, FN_gpu_set_blendmode, STOPPED_TIME_SHOT_NORMAL);
    Game_Call(self, other, FN_draw_self);
}
