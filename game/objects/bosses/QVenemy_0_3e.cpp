// The ice boss's freezing bubble: it drifts out the way the boss faces, brakes, then homes on
// the player, wobbling and trailing mist. Touching the player freezes her in ice: the HUD
// flashes, a sound plays, the bubble becomes the ice (sprite 658) that holds her in her stop
// state, lets her drop to the ground and lifts her out of the floor; in the 120th step of the
// freeze the ice shatters. The bubble itself neither hurts nor can be hit; it lays a blue glow
// over the player's figure while it lives.
#include "game/runtime/Game_Direct.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr BossAttackStats FREEZING_BUBBLE_STATS = {1, 37, 1, 1, ENEMY_CLOSED, true};

constexpr GameStartValue FREEZING_BUBBLE_START_VALUES[] = {
    {VAR_set_dir, 0},   {VAR_move, 0},      {VAR_set_speed, 6}, {VAR_effect_count, 0},   {VAR_ice_on, 0},
    {VAR_ice_count, 0}, {VAR_glavity_C, 0}, {VAR_ground_D, 2},  {VAR_huwahuwa_round, 0},
};

// The ice: its look, over the player's figure; the freeze's length.
constexpr int FREEZING_BUBBLE_ICE_LOOK = 658;
constexpr double FREEZING_BUBBLE_IN_FRONT = 10;
constexpr double FREEZING_BUBBLE_HOLD = 120;
// The frozen player drops, gaining 0.3 a step (unscaled) while below 8; at the first landing
// the screen shakes by 5; she is lifted out of the ground by at most 12 pixels a step. The ice
// sits 32 pixels above her origin.
constexpr double FREEZING_BUBBLE_FASTEST_DROP = 8;
constexpr double FREEZING_BUBBLE_DROP_GAIN = 0.3;
constexpr int FREEZING_BUBBLE_LANDING_SHAKE = 5;
constexpr int FREEZING_BUBBLE_MOST_LIFT = 12;
constexpr double FREEZING_BUBBLE_ABOVE_PLAYER = 32;
// The shatter: 3 chips and 8 fragments, a shake of 2.
constexpr BossAttackIce FREEZING_BUBBLE_SHATTER = {8, 3, 16, -32, 16, 20, 2};
constexpr int FREEZING_BUBBLE_SHATTER_SHAKE = 2;
// The free bubble: braking by 0.3 a step, then homing up to 10, turning 3 degrees a step.
constexpr double FREEZING_BUBBLE_SPEED_CHANGE = 0.3;
constexpr double FREEZING_BUBBLE_TOP_SPEED = 10;
constexpr double FREEZING_BUBBLE_TURN = 3;
// A mist puff every third step within 8 pixels; the wobble's 60-step cycle of a fifth.
constexpr double FREEZING_BUBBLE_MIST_RESTART = -2;
constexpr double FREEZING_BUBBLE_MIST_SPREAD = 8;
constexpr double FREEZING_BUBBLE_WOBBLE_RATE = 6, FREEZING_BUBBLE_WOBBLE_LAG = 45;
constexpr double FREEZING_BUBBLE_WOBBLE_SIZE = 0.2;
// It catches the player within 8 pixels of its origin, with the HUD's flash and sound 196.
constexpr double FREEZING_BUBBLE_REACH = 8;
constexpr int FREEZING_BUBBLE_CATCH_SOUND = 196;
// The glow over her figure: additive blue fog at half strength.
constexpr int FREEZING_BUBBLE_GLOW_RED = 34, FREEZING_BUBBLE_GLOW_GREEN = 99, FREEZING_BUBBLE_GLOW_BLUE = 172;
constexpr double FREEZING_BUBBLE_GLOW_ALPHA = 0.5;
constexpr int FREEZING_BUBBLE_WHITE = 16777215;
constexpr int FREEZING_BUBBLE_ADD = 1, FREEZING_BUBBLE_NORMAL = 0;

bool FreezingBubbleGroundUnder(CInstance* self, CInstance* other, int32_t player)
{
    return Game_Script(psl_Script_TestCollision, self, other, Game_BuiltinOf(player, BV_x),
                       Game_BuiltinOf(player, BV_bbox_bottom))
        .Bool();
}

void FreezingBubbleHold(CInstance* self, CInstance* other, const GameValue& slow)
{
    const int32_t player = Game_Object(OBJ_player);
    const int32_t vision = Game_Object(OBJ_player_vision);
    Game_SetBuiltin(self, BV_image_xscale, 1);
    Game_SetBuiltin(self, BV_image_yscale, 1);
    Game_Var(self, VAR_ice_count) += slow;
    Game_SetBuiltin(self, BV_sprite_index, FREEZING_BUBBLE_ICE_LOOK);
    Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(vision, BV_depth) - GameValue(FREEZING_BUBBLE_IN_FRONT));

    GameValue& drop = Game_Var(self, VAR_glavity_C);
    if (drop < FREEZING_BUBBLE_FASTEST_DROP) drop += FREEZING_BUBBLE_DROP_GAIN;
    Game_SetBuiltinOn(player, BV_y, Game_BuiltinOf(player, BV_y) + drop * slow);
    if (FreezingBubbleGroundUnder(self, other, player))
    {
        drop = 0;
        GameValue& firstLanding = Game_Var(self, VAR_ground_D);
        if (firstLanding != 0)
        {
            firstLanding = 0;
            Game_Script(psl_Script_window_shake, self, other, FREEZING_BUBBLE_LANDING_SHAKE);
            Game_RequestSound(VAR_loop_audio_15);
        }
        for (int i = 0; i < FREEZING_BUBBLE_MOST_LIFT && FreezingBubbleGroundUnder(self, other, player); ++i)
            Game_SetBuiltinOn(player, BV_y, Game_BuiltinOf(player, BV_y) - GameValue(1));
    }
    Game_SetBuiltinOn(vision, BV_x, Game_BuiltinOf(player, BV_x));
    Game_SetBuiltinOn(vision, BV_y, Game_BuiltinOf(player, BV_y) - GameValue(FREEZING_BUBBLE_ABOVE_PLAYER));

    if (Game_Var(self, VAR_ice_count) < FREEZING_BUBBLE_HOLD)
    {
        Game_SetVarOn(player, VAR_stop, 1);
        Game_SetVarOn(player, VAR_stop_count, 0);
    }
    else
    {
        BossAttack_BreakIce(self, other, FREEZING_BUBBLE_SHATTER);
        Game_Script(psl_Script_window_shake, self, other, FREEZING_BUBBLE_SHATTER_SHAKE);
        Game_Call(self, other, FN_instance_destroy);
    }
    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(player, BV_x));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(player, BV_y) - GameValue(FREEZING_BUBBLE_ABOVE_PLAYER));
}

void FreezingBubbleFly(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& heading = Game_Var(self, VAR_set_dir);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    Game_HeadingMove(self, other, heading, speed, slow);
    const GameValue aim = BossAttack_HeadingToPlayer(self, other, 0);
    GameValue& homing = Game_Var(self, VAR_move);
    if (homing != 0)
    {
        if (speed < FREEZING_BUBBLE_TOP_SPEED) speed += FREEZING_BUBBLE_SPEED_CHANGE;
        heading = Game_Script(psl_Script_homing360, self, other, heading, aim, FREEZING_BUBBLE_TURN);
    }
    if (homing == 0)
    {
        if (speed > 0)
        {
            speed -= FREEZING_BUBBLE_SPEED_CHANGE;
        }
        else
        {
            homing = 1;
            heading = aim;
        }
    }

    GameValue& mist = Game_Var(self, VAR_effect_count);
    mist += slow;
    if (mist >= 1)
    {
        mist = FREEZING_BUBBLE_MIST_RESTART;
        const GameValue x =
            Game_X(self) + Game_Call(self, other, FN_random_range, -FREEZING_BUBBLE_MIST_SPREAD,
                                     FREEZING_BUBBLE_MIST_SPREAD);
        const GameValue y =
            Game_Y(self) + Game_Call(self, other, FN_random_range, -FREEZING_BUBBLE_MIST_SPREAD,
                                     FREEZING_BUBBLE_MIST_SPREAD);
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - GameValue(FREEZING_BUBBLE_IN_FRONT),
                  OBJ_brell_mist_effect);
    }

    GameValue& wobble = Game_Var(self, VAR_huwahuwa_round);
    wobble += slow;
    const GameValue phase = wobble * GameValue(FREEZING_BUBBLE_WOBBLE_RATE);
    Game_SetBuiltin(self, BV_image_xscale,
                    GameValue(1) + Game_Sin360(self, other, phase) * GameValue(FREEZING_BUBBLE_WOBBLE_SIZE));
    Game_SetBuiltin(self, BV_image_yscale,
                    GameValue(1) + Game_Cos360(self, other, phase + GameValue(FREEZING_BUBBLE_WOBBLE_LAG)) *
                                       GameValue(FREEZING_BUBBLE_WOBBLE_SIZE));
}

void FreezingBubbleCatch(CInstance* self, CInstance* other)
{
    if (Game_CollisionCircle(self, other, Game_X(self), Game_Y(self), FREEZING_BUBBLE_REACH,
                             Game_Object(OBJ_player), false, false) == GameValue(BOSS_ATTACK_NOONE))
        return;
    if (Game_Var(self, VAR_ice_on) == 0)
    {
        Game_SetVarOn(Game_Object(OBJ_gauge), VAR_flash_effect, 1);
        Game_Sound(self, other, FREEZING_BUBBLE_CATCH_SOUND);
    }
    Game_Var(self, VAR_ice_on) = 1;
}
} // namespace

void psl_Object_QVenemy_0_3e_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, FREEZING_BUBBLE_STATS);
    Game_SetStartValues(self, other, FREEZING_BUBBLE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_3e)

void psl_Object_QVenemy_0_3e_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_ice_on))
        FreezingBubbleHold(self, other, slow);
    else
        FreezingBubbleFly(self, other, slow);
    FreezingBubbleCatch(self, other);
}

void psl_Object_QVenemy_0_3e_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue glow = Game_Call(self, other, FN_make_colour_rgb, FREEZING_BUBBLE_GLOW_RED,
                                     FREEZING_BUBBLE_GLOW_GREEN, FREEZING_BUBBLE_GLOW_BLUE);
    Game_Call(self, other, FN_gpu_set_fog, true, glow, 0, 1);
    Game_Call(self, other, FN_gpu_set_blendmode, FREEZING_BUBBLE_ADD);
    const int32_t vision = Game_Object(OBJ_player_vision);
    Game_Call(self, other, FN_draw_sprite_ext, Game_BuiltinOf(vision, BV_sprite_index),
              Game_BuiltinOf(vision, BV_image_index), Game_BuiltinOf(vision, BV_x),
              Game_BuiltinOf(vision, BV_y), Game_BuiltinOf(vision, BV_image_xscale),
              Game_BuiltinOf(vision, BV_image_yscale), 0, glow, FREEZING_BUBBLE_GLOW_ALPHA);
    Game_Call(self, other, FN_gpu_set_blendmode, FREEZING_BUBBLE_NORMAL);
    Game_Call(self, other, FN_gpu_set_fog, false, FREEZING_BUBBLE_WHITE, 0, 1);
    BossAttack_DrawBody(self, other, {.angled = false});
    BossAttack_Graze(self, other);
}
