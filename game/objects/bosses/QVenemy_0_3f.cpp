// The ice boss's falling ice pillar: it grows in place at the top of the arena, waits a delay
// its x gives (the row drops in a wave), falls and lands 64 pixels above the floor, where it
// shakes the screen and places two solid blocks that make it a wall. Until it lands it hurts
// on contact and cannot be hit; landed, it can be hit and is harmless. At the end of its 30 hit
// points it takes its blocks away and bursts into ice. A strike beside it makes it shudder.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr BossAttackStats ICE_PILLAR_STATS = {30, 37, 1, 1, ENEMY_CONTACT_ONLY, false};

// The wait at full size: 15 steps, give or take 15 by the x it was made at.
constexpr double ICE_PILLAR_WAIT = 15;
constexpr double ICE_PILLAR_WAIT_PHASE = 20;
GameValue IcePillarWait(CInstance* self, CInstance* other)
{
    return GameValue(ICE_PILLAR_WAIT) +
           Game_Sin360(self, other, Game_X(self) * GameValue(ICE_PILLAR_WAIT_PHASE)) *
               GameValue(ICE_PILLAR_WAIT);
}

constexpr GameStartValue ICE_PILLAR_START_VALUES[] = {
    {VAR_y_set_bottom, 2464},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_scale, 0},
};
constexpr GameStartValue ICE_PILLAR_LATE_START_VALUES[] = {
    {VAR_glavity_C, 0}, {VAR_ground_D, 2},        {VAR_interval, 0, GameStartKind::Computed, IcePillarWait},
    {VAR_drop, 0},      {VAR_collision_shake, 0},
};

// Its width runs from a quarter to full as it grows by a fiftieth a step.
constexpr double ICE_PILLAR_LEAST_WIDTH = 0.25;
constexpr double ICE_PILLAR_GROWTH = 0.02;
// Its release sends six fragments up by 0 to 4, drifting by up to 1.5, showing the frame
// that is the higher the slower they start.
constexpr int ICE_PILLAR_RELEASE_FRAGMENTS = 6;
constexpr int ICE_PILLAR_FRAGMENT_DEPTH = 340;
constexpr double ICE_PILLAR_RELEASE_RISE = 4;
constexpr double ICE_PILLAR_RELEASE_DRIFT = 1.5;
// The fall gains half a pixel a step while below 8; it lands 64 above the floor.
constexpr double ICE_PILLAR_FASTEST_FALL = 8;
constexpr double ICE_PILLAR_GRAVITY = 0.5;
constexpr double ICE_PILLAR_LANDING_ABOVE = 64;
constexpr int ICE_PILLAR_LANDING_SHAKE = 5;
constexpr double ICE_PILLAR_LANDING_SHUDDER = 40;
// Its two blocks stand left of and at its x, 16 above its origin; the death looks for them 16
// either side of the origin.
constexpr double ICE_PILLAR_BLOCK_LEFT = 32;
constexpr double ICE_PILLAR_BLOCK_ABOVE = 16;
constexpr double ICE_PILLAR_BLOCK_SEARCH = 16;
constexpr int ICE_PILLAR_DEATH_SHAKE = 3;
constexpr BossAttackIce ICE_PILLAR_BREAK = {8, 3, 24, -16, 32, 20, 2};
// The shudder of frame 1: its counter's phases and sizes.
constexpr double ICE_PILLAR_SHUDDER_Y_PHASE = 90, ICE_PILLAR_SHUDDER_Y_SIZE = 0.05;
constexpr double ICE_PILLAR_SHUDDER_X_PHASE = 30, ICE_PILLAR_SHUDDER_X_SIZE = 0.1;
constexpr int ICE_PILLAR_WHITE = 16777215;

void IcePillarRemoveBlockAt(CInstance* self, CInstance* other, const GameValue& x)
{
    const GameValue block = Game_Call(self, other, FN_collision_point, x, Game_Y(self),
                                      Game_Object(OBJ_collision_viewout), false, false);
    if (block != GameValue(BOSS_ATTACK_NOONE)) Game_Call(self, other, FN_instance_destroy, block);
}

// Its own death: its blocks taken away, the explosion, the ice's break.
void IcePillarDie(CInstance* self, CInstance* other)
{
    IcePillarRemoveBlockAt(self, other, Game_X(self) - GameValue(ICE_PILLAR_BLOCK_SEARCH));
    IcePillarRemoveBlockAt(self, other, Game_X(self) + GameValue(ICE_PILLAR_BLOCK_SEARCH));
    Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker);
    Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, ICE_PILLAR_DEATH_SHAKE);
    BossAttack_BreakIce(self, other, ICE_PILLAR_BREAK);
}

constexpr BossAttackHead ICE_PILLAR_HEAD = {.death = IcePillarDie};

void IcePillarRelease(CInstance* self, CInstance* other)
{
    Game_RequestSound(VAR_loop_audio_15);
    Game_Var(self, VAR_drop) = 1;
    for (int i = 0; i < ICE_PILLAR_RELEASE_FRAGMENTS; ++i)
    {
        const int32_t fragment = Game_Make(self, other, Game_X(self), Game_Y(self), ICE_PILLAR_FRAGMENT_DEPTH,
                                           OBJ_brell_ice_hahen_ob);
        const GameValue rise = Game_Call(self, other, FN_random_range, 0, ICE_PILLAR_RELEASE_RISE);
        Game_SetVarOn(fragment, VAR_gravity_C, rise);
        Game_SetVarOn(
            fragment, VAR_velocity_X,
            Game_Call(self, other, FN_random_range, -ICE_PILLAR_RELEASE_DRIFT, ICE_PILLAR_RELEASE_DRIFT));
        Game_SetBuiltinOn(fragment, BV_image_index, GameValue(ICE_PILLAR_RELEASE_RISE) - rise);
    }
}

void IcePillarFall(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& fall = Game_Var(self, VAR_glavity_C);
    if (fall < ICE_PILLAR_FASTEST_FALL) fall += GameValue(ICE_PILLAR_GRAVITY) * slow;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * slow);
    const GameValue landing = Game_Var(self, VAR_y_set_bottom) - GameValue(ICE_PILLAR_LANDING_ABOVE);
    if (Game_Y(self) < landing) return;
    Game_Var(self, VAR_ground_D) = 0;
    Game_SetBuiltin(self, BV_y, landing);
    Game_Script(psl_Script_window_shake, self, other, ICE_PILLAR_LANDING_SHAKE);
    Game_Var(self, VAR_collision_shake) = ICE_PILLAR_LANDING_SHUDDER;
    const GameValue blockY = Game_Y(self) - GameValue(ICE_PILLAR_BLOCK_ABOVE);
    Game_Make(self, other, Game_X(self) - GameValue(ICE_PILLAR_BLOCK_LEFT), blockY, 0, OBJ_collision_viewout);
    Game_Make(self, other, Game_X(self), blockY, 0, OBJ_collision_viewout);
    Game_RequestSound(VAR_loop_audio_15);
}

// Frame 0 standing, frame 1 shuddering by the counter.
void IcePillarFrames(CInstance* self, CInstance* other)
{
    const GameValue shudder = Game_Var(self, VAR_collision_shake);
    const GameValue oy = Game_Sin360(self, other, shudder * GameValue(ICE_PILLAR_SHUDDER_Y_PHASE)) *
                         (shudder * GameValue(ICE_PILLAR_SHUDDER_Y_SIZE));
    const GameValue ox = Game_Cos360(self, other, shudder * GameValue(ICE_PILLAR_SHUDDER_X_PHASE)) *
                         (shudder * GameValue(ICE_PILLAR_SHUDDER_X_SIZE));
    const GameValue sprite = Game_Builtin(self, BV_sprite_index);
    const GameValue shake = Game_Var(self, VAR_dmage_shockwave);
    const GameValue xscale = Game_Builtin(self, BV_image_xscale),
                    yscale = Game_Builtin(self, BV_image_yscale);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, 0, Game_X(self) + shake, Game_Y(self), xscale, yscale,
              0, ICE_PILLAR_WHITE, 1);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, 1, Game_X(self) + ox + shake, Game_Y(self) + oy,
              xscale, yscale, 0, ICE_PILLAR_WHITE, 1);
}
} // namespace

void psl_Object_QVenemy_0_3f_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, ICE_PILLAR_STATS);
    Game_SetStartValues(self, other, ICE_PILLAR_START_VALUES);
    Game_SetBuiltin(self, BV_image_yscale, 0);
    Game_SetBuiltin(self, BV_image_xscale, ICE_PILLAR_LEAST_WIDTH);
    Game_SetStartValues(self, other, ICE_PILLAR_LATE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_3f)

void psl_Object_QVenemy_0_3f_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, ICE_PILLAR_HEAD)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& scale = Game_Var(self, VAR_scale);
    if (!Game_Var(self, VAR_drop))
    {
        GameValue& wait = Game_Var(self, VAR_interval);
        if (scale < 1)
            scale += GameValue(ICE_PILLAR_GROWTH) * slow;
        else if (wait > 0)
            wait -= slow;
        else
            IcePillarRelease(self, other);
    }
    else if (Game_Var(self, VAR_ground_D) != 0)
    {
        IcePillarFall(self, other, slow);
    }
    else
    {
        GameValue& shudder = Game_Var(self, VAR_collision_shake);
        if (shudder > 0) shudder -= slow;
        Game_Var(self, VAR_invincible) = ENEMY_WEAPONS_ONLY;
    }
    Game_SetBuiltin(self, BV_image_yscale, scale);
    Game_SetBuiltin(self, BV_image_xscale,
                    GameValue(ICE_PILLAR_LEAST_WIDTH) + scale * GameValue(1 - ICE_PILLAR_LEAST_WIDTH));
}

void psl_Object_QVenemy_0_3f_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    IcePillarFrames(self, other);
    BossAttack_FlashOver(self, other, IcePillarFrames);
    BossAttack_Graze(self, other);
}
