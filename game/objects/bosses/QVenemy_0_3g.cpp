// The ice boss's ice shard: it flies straight along `set_dir`, speeding up from 5 to 15, and
// bursts in a light-blue ring on the floor. A falling shard (heading 0) also bursts on a solid
// block and makes a pillar beside the strike shudder; beyond either side of the view it comes
// back in at the other side. It always shows frame 9 of its sprite.
#include "game/runtime/Game_Direct.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr BossAttackStats ICE_SHARD_STATS = {1, 37, 1, 1, ENEMY_CONTACT_ONLY, false};

constexpr double ICE_SHARD_FRAME = 9;
constexpr GameStartValue ICE_SHARD_START_VALUES[] = {
    {VAR_y_set_bottom, 2464},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 5},
    {VAR_des, 0},
};

// The launch effect: the knife-hit flash, half as wide, along the heading, just in front.
constexpr int ICE_SHARD_LAUNCH_LOOK = 226;
constexpr double ICE_SHARD_LAUNCH_XSCALE = 0.5;
// The sprite points along the heading.
constexpr double ICE_SHARD_ANGLE_FROM_HEADING = 90;
// The speed grows by a quarter a step up to 15.
constexpr double ICE_SHARD_TOP_SPEED = 15;
constexpr double ICE_SHARD_ACCELERATION = 0.25;
// A falling shard strikes a block within 8 pixels, and shakes the pillar found within 8 pixels
// of the point 16 right of and below the strike, for 30 to 40 steps.
constexpr double ICE_SHARD_FALLING = 0;
constexpr double ICE_SHARD_REACH = 8;
constexpr double ICE_SHARD_PILLAR_OFFSET = 16;
constexpr double ICE_SHARD_SHUDDER_LEAST = 30, ICE_SHARD_SHUDDER_MOST = 40;
// The side lines 16 pixels beyond the view's edges; a shard past one is moved by the view's
// width and both margins, which brings it back in past the other.
constexpr double ICE_SHARD_SIDE_MARGIN = 16;
constexpr double ICE_SHARD_WRAP = GAME_VIEW_WIDTH + 2 * ICE_SHARD_SIDE_MARGIN;

void IceShardLaunchEffect(CInstance* self, CInstance* other)
{
    const int32_t mist = Game_Make(self, other, Game_X(self), Game_Y(self),
                                   Game_Builtin(self, BV_depth) - GameValue(1), OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, ICE_SHARD_LAUNCH_LOOK);
    Game_SetBuiltinOn(mist, BV_image_xscale, ICE_SHARD_LAUNCH_XSCALE);
    Game_SetBuiltinOn(mist, BV_image_angle,
                      Game_Var(self, VAR_set_dir) + GameValue(ICE_SHARD_ANGLE_FROM_HEADING));
}

// A falling shard meeting a block: the pillar beside the strike shudders and the shard bursts.
void IceShardStrikeBlock(CInstance* self, CInstance* other)
{
    const GameValue block = Game_CollisionCircle(self, other, Game_X(self), Game_Y(self), ICE_SHARD_REACH,
                                                 Game_Object(OBJ_collision_viewout), false, false);
    if (block == GameValue(BOSS_ATTACK_NOONE)) return;
    const GameValue pillar =
        Game_CollisionCircle(self, other, Game_X(self) + GameValue(ICE_SHARD_PILLAR_OFFSET),
                             Game_Y(self) + GameValue(ICE_SHARD_PILLAR_OFFSET), ICE_SHARD_REACH,
                             Game_Object(OBJ_QVenemy_0_3f), false, false);
    if (pillar != GameValue(BOSS_ATTACK_NOONE))
        Game_SetVarOn(Game_Target(pillar), VAR_collision_shake,
                      Game_Call(self, other, FN_round,
                                Game_Call(self, other, FN_random_range, ICE_SHARD_SHUDDER_LEAST,
                                          ICE_SHARD_SHUDDER_MOST)));
    Game_Call(self, other, FN_instance_destroy);
    BossAttack_RingBurst(self, other);
    Game_Var(self, VAR_des) = 1;
    Game_RequestSound(VAR_loop_audio_08);
    Game_RequestSound(VAR_loop_audio_34);
}

void IceShardKeepBetweenSideLines(CInstance* self)
{
    const GameValue left = Game_VarOf(Game_Object(OBJ_gauge), VAR_xx);
    if (Game_X(self) < left - GameValue(ICE_SHARD_SIDE_MARGIN))
        Game_SetBuiltin(self, BV_x, Game_X(self) + GameValue(ICE_SHARD_WRAP));
    else if (Game_X(self) > left + GameValue(GAME_VIEW_WIDTH + ICE_SHARD_SIDE_MARGIN))
        Game_SetBuiltin(self, BV_x, Game_X(self) - GameValue(ICE_SHARD_WRAP));
}
} // namespace

void psl_Object_QVenemy_0_3g_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, ICE_SHARD_STATS);
    Game_SetStartValues(self, other, ICE_SHARD_START_VALUES);
    Game_SetBuiltin(self, BV_image_index, ICE_SHARD_FRAME);
    Game_SetBuiltin(self, BV_image_speed, ICE_SHARD_FRAME);
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_3g)

void psl_Object_QVenemy_0_3g_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == 1) IceShardLaunchEffect(self, other);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (Game_Var(self, VAR_des) == 0) Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), speed, slow);
    if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom))
    {
        BossAttack_RingBurst(self, other);
        Game_Call(self, other, FN_instance_destroy);
        Game_Var(self, VAR_des) = 1;
    }
    if (speed < ICE_SHARD_TOP_SPEED) speed += GameValue(ICE_SHARD_ACCELERATION) * slow;
    if (Game_Var(self, VAR_set_dir) == ICE_SHARD_FALLING)
    {
        IceShardStrikeBlock(self, other);
        IceShardKeepBetweenSideLines(self);
    }
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Var(self, VAR_set_dir) + GameValue(ICE_SHARD_ANGLE_FROM_HEADING));
    Game_SetBuiltin(self, BV_image_index, ICE_SHARD_FRAME);
    Game_SetBuiltin(self, BV_image_speed, ICE_SHARD_FRAME);
}

void psl_Object_QVenemy_0_3g_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_DrawBody(self, other);
    BossAttack_Graze(self, other);
}
