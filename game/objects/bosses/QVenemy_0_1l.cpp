// The firing ring's shot: it flies straight out from the boss in its member's colour, spinning
// a degree a step and speeding up from 10 to 15, and bursts in a ring of that colour on a guard
// or on solid ground just under it (on both at once it leaves two rings).
#include "game/runtime/Game_Direct.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr BossAttackStats RING_SHOT_STATS = {1, 31, 3, 7.2, ENEMY_CONTACT_ONLY, true};

// Its own aim, which the member replaces: a point 32 pixels above the player.
constexpr double RING_SHOT_AIM_ABOVE = 32;
GameValue RingShotHeading(CInstance* self, CInstance* other)
{
    return BossAttack_HeadingToPlayer(self, other, RING_SHOT_AIM_ABOVE);
}

constexpr GameStartValue RING_SHOT_START_VALUES[] = {
    {VAR_set_dir, 0, GameStartKind::Computed, RingShotHeading},
    {VAR_set_speed, 10},
    {VAR_color, 16777215},
    {VAR_angle, 0},
};

constexpr double RING_SHOT_TOP_SPEED = 15;
constexpr double RING_SHOT_ACCELERATION = 0.02;
// A guard within 3 pixels, or solid ground 3 pixels below, bursts it.
constexpr double RING_SHOT_REACH = 3;
constexpr double RING_SHOT_GROUND_BELOW = 3;

void RingShotBurst(CInstance* self, CInstance* other)
{
    BossAttack_RingBurst(self, other, Game_Var(self, VAR_color));
    Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_QVenemy_0_1l_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, RING_SHOT_STATS);
    Game_SetStartValues(self, other, RING_SHOT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1l)

void psl_Object_QVenemy_0_1l_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {.offScreen = false})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), speed, slow);
    GameValue& spin = Game_Var(self, VAR_angle);
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir) + spin);
    spin += 1;
    Game_SetBuiltin(self, BV_image_blend, Game_Var(self, VAR_color));
    if (speed < RING_SHOT_TOP_SPEED) speed += GameValue(RING_SHOT_ACCELERATION) * slow;
    if (Game_CollisionCircle(self, other, Game_X(self), Game_Y(self), RING_SHOT_REACH,
                             Game_Object(OBJ_QVenemy_0_1k), false, false) != GameValue(BOSS_ATTACK_NOONE))
        RingShotBurst(self, other);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self),
                    Game_Y(self) + GameValue(RING_SHOT_GROUND_BELOW))
            .Bool())
        RingShotBurst(self, other);
}

void psl_Object_QVenemy_0_1l_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
