// One of the six members of the talisman boss's firing ring, each in its own colour: it grows
// in on the boss, spreads out to 70 pixels and circles the boss ever faster up to half a
// degree a step; from 100 steps after growing in it fires a shot straight outward every third
// step. On the boss's word it pulls back into the boss, shrinks and is gone. Harmful, never
// hurt by the weapons, grazeable.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/BossRing.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr BossAttackStats RING_MEMBER_STATS = {1, 30, 10, 12, ENEMY_CONTACT_ONLY, false};

constexpr int RING_MEMBER_WHITE = 16777215;
// The members sit 60 degrees apart, spreading 5 pixels a step to 70 and pulling back 5 a step.
constexpr double RING_MEMBER_SPACING = 60;
constexpr double RING_MEMBER_REACH = 70;
constexpr double RING_MEMBER_MOVE = 5;
constexpr double RING_MEMBER_SPIN = 2;
// Firing from 100 steps after the grow-in, a shot each time the timer reaches 1, restarting
// at -2; the shot starts 32 pixels out along the member's heading, a depth behind it.
constexpr double RING_MEMBER_FIRE_FROM = 100;
constexpr double RING_MEMBER_FIRE_RESTART = -2;
constexpr double RING_MEMBER_SHOT_OUT = 32;
constexpr int RING_MEMBER_SOUND = 3;
// The colours by place in the ring.
constexpr int RING_MEMBER_COLOURS[][3] = {
    {114, 114, 251}, {166, 246, 255}, {241, 82, 82}, {255, 237, 166}, {220, 166, 255}, {133, 253, 144},
};
constexpr int RING_MEMBER_PLACES = 6;
constexpr int RING_MEMBER_ADDITIVE = 1, RING_MEMBER_NORMAL = 0;

void RingMemberColour(CInstance* self, CInstance* other)
{
    const GameValue number = Game_Var(self, VAR_number);
    for (int place = 0; place < RING_MEMBER_PLACES; ++place)
        if (number == place)
        {
            const int* rgb = RING_MEMBER_COLOURS[place];
            Game_Var(self, VAR_color) = Game_Call(self, other, FN_make_colour_rgb, rgb[0], rgb[1], rgb[2]);
        }
}

void RingMemberFire(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& timer = Game_Var(self, VAR_bullet_count);
    timer += slow;
    if (timer < 1) return;
    timer = RING_MEMBER_FIRE_RESTART;
    const GameValue a = Game_Var(self, VAR_rot) + Game_Var(self, VAR_number) * GameValue(RING_MEMBER_SPACING);
    const int32_t shot =
        Game_Make(self, other, Game_X(self) + Game_Sin360(self, other, a) * GameValue(RING_MEMBER_SHOT_OUT),
                  Game_Y(self) + Game_Cos360(self, other, a) * GameValue(RING_MEMBER_SHOT_OUT),
                  Game_Builtin(self, BV_depth) + GameValue(1), OBJ_QVenemy_0_1l);
    Game_SetVarOn(shot, VAR_set_dir, a);
    Game_SetBuiltinOn(shot, BV_image_angle, a);
    Game_SetVarOn(shot, VAR_color, Game_Var(self, VAR_color));
    if (Game_Var(self, VAR_number) == 0) Game_Sound(self, other, RING_MEMBER_SOUND);
}

void RingMemberLeave(CInstance* self, CInstance* other, const GameValue& slow)
{
    if (Game_Var(self, VAR_dis) > 0)
        Game_Var(self, VAR_dis) -= RING_MEMBER_MOVE;
    else if (Game_Var(self, VAR_wakeup_count) > 0)
        Game_Var(self, VAR_wakeup_count) -= slow;
    else
        Game_Call(self, other, FN_instance_destroy);
}

void RingMemberCircle(CInstance* self, CInstance* other, const GameValue& slow)
{
    BossRing_SpeedUp(self, slow);
    Game_Var(self, VAR_rot) += Game_Var(self, VAR_rot_velo);
    if (Game_Var(self, VAR_dis) < RING_MEMBER_REACH)
        Game_Var(self, VAR_dis) += GameValue(RING_MEMBER_MOVE) * slow;
    Game_Var(self, VAR_count) += slow;
    if (Game_Var(self, VAR_count) >= RING_MEMBER_FIRE_FROM) RingMemberFire(self, other, slow);
}
} // namespace

void psl_Object_QVenemy_0_1j_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, RING_MEMBER_STATS);
    Game_Var(self, VAR_color) = RING_MEMBER_WHITE;
    BossRing_SetFields(self, other, 0);
    Game_Var(self, VAR_bullet_count) = 0;
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_1j)

void psl_Object_QVenemy_0_1j_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {.offScreen = false})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) - GameValue(RING_MEMBER_SPIN));
    RingMemberColour(self, other);
    if (Game_Var(self, VAR_end_on).Bool())
        RingMemberLeave(self, other, slow);
    else if (!BossRing_GrowIn(self))
        RingMemberCircle(self, other, slow);
    BossRing_Place(self, other, RING_MEMBER_SPACING);
}

void psl_Object_QVenemy_0_1j_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_gpu_set_blendmode, RING_MEMBER_ADDITIVE);
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), 1, Game_X(self),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), Game_Var(self, VAR_color), 1);
    Game_Call(self, other, FN_gpu_set_blendmode, RING_MEMBER_NORMAL);
    BossRing_DrawBodyAndPulse(self, other);
}
