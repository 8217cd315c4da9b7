// The talisman boss's bouncing roller: it falls, bounces on the ground without loss, rolls
// between the two side walls of the boss's arena turning as it goes, and breaks every settling
// piece it touches (one a step). Once no piece is left it counts: from 20 it hangs where it is,
// from 40 it glides a quarter of the way a step to its place beside the boss's gate. None of
// its moves follows slow motion. It hurts on contact, cannot be hurt and can be grazed.
#include "game/runtime/Game_Direct.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"

namespace
{
constexpr BossAttackStats ROLLER_STATS = {1, 40, 10, 15, ENEMY_CONTACT_ONLY, true, 2, 2.5, "nekomata", false};

constexpr GameStartValue ROLLER_START_VALUES[] = {
    {VAR_gravity_C, 0},
    {VAR_x_velo, 0},
    {VAR_set_number, 0},
    {VAR_end_count, 0},
};

constexpr double ROLLER_DEPTH = 110;
constexpr double ROLLER_MARGIN_X = 320, ROLLER_MARGIN_Y = 180;
constexpr int ROLLER_RED = 255;
// It falls faster by a tenth a step up to 8, and meets the ground 12 pixels below its origin.
constexpr double ROLLER_TOP_FALL = 8;
constexpr double ROLLER_FALL_GROWTH = 0.1;
constexpr double ROLLER_GROUND_BELOW = 12;
// It turns 4 degrees per pixel it rolls.
constexpr double ROLLER_TURN = 4;
// The walls lie 12 pixels inside the edges of the boss's 640-pixel arena.
constexpr double ROLLER_ARENA = 640;
constexpr double ROLLER_WALL_INSET = 12;
// It breaks a piece within 16 pixels by taking 10 of its hit points.
constexpr double ROLLER_REACH = 16;
constexpr double ROLLER_BREAK = 10;
// Counted steps without pieces: rolling below 20, hanging below 40, gliding from then on.
constexpr double ROLLER_ROLLING = 20;
constexpr double ROLLER_GLIDING = 40;
// Its place: 48 pixels beside the gate (right for number 0, left otherwise), 4 below it.
constexpr double ROLLER_BESIDE = 48;
constexpr double ROLLER_BELOW = 4;
constexpr double ROLLER_GLIDE = 0.25;
constexpr double ROLLER_RIGHT_SIDE = 0;

void RollerDepth(CInstance* self, CInstance*)
{
    Game_SetBuiltin(self, BV_depth, ROLLER_DEPTH);
}

// Its own death: a red ring, no explosion, sound or shake.
void RollerDie(CInstance* self, CInstance* other)
{
    const int32_t ring = Game_Make(self, other, Game_X(self), Game_Y(self), ROLLER_DEPTH, OBJ_white_ring);
    Game_SetVarOn(ring, VAR_color, ROLLER_RED);
    Game_Call(self, other, FN_instance_destroy);
}

void RollerTurnAtWalls(CInstance* self)
{
    const GameValue left = Game_VarOf(Game_Object(OBJ_QVenemy_0_1a), VAR_attack_00g);
    GameValue& speed = Game_Var(self, VAR_x_velo);
    if (Game_X(self) >= left + GameValue(ROLLER_ARENA - ROLLER_WALL_INSET))
    {
        speed = GameValue(0) - speed;
        Game_SetBuiltin(self, BV_x, Game_X(self) + speed);
    }
    if (Game_X(self) <= left + GameValue(ROLLER_WALL_INSET))
    {
        speed = GameValue(0) - speed;
        Game_SetBuiltin(self, BV_x, Game_X(self) + speed);
    }
}

void RollerRoll(CInstance* self, CInstance* other)
{
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < ROLLER_TOP_FALL) fall += ROLLER_FALL_GROWTH;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self),
                    Game_Y(self) + GameValue(ROLLER_GROUND_BELOW))
            .Bool())
    {
        fall = GameValue(0) - fall;
        Game_SetBuiltin(self, BV_y, Game_Y(self) + fall);
    }
    const GameValue speed = Game_Var(self, VAR_x_velo);
    Game_SetBuiltin(self, BV_x, Game_X(self) + speed);
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Builtin(self, BV_image_angle) - speed * GameValue(ROLLER_TURN));
    if (Game_Exists(self, other, OBJ_QVenemy_0_1a)) RollerTurnAtWalls(self);
    const GameValue piece = Game_CollisionCircle(self, other, Game_X(self), Game_Y(self), ROLLER_REACH,
                                                 Game_Object(OBJ_QVenemy_0_1b), false, false);
    if (piece != GameValue(BOSS_ATTACK_NOONE))
    {
        const int32_t target = Game_Target(piece);
        Game_SetVarOn(target, VAR_enemy_hp, Game_VarOf(target, VAR_enemy_hp) - GameValue(ROLLER_BREAK));
    }
}

void RollerGlideHome(CInstance* self)
{
    const int32_t boss = Game_Object(OBJ_QVenemy_0_1a);
    const GameValue gateX = Game_VarOf(boss, VAR_torii_x);
    const GameValue toX = Game_Var(self, VAR_set_number) == ROLLER_RIGHT_SIDE
                              ? gateX + GameValue(ROLLER_BESIDE)
                              : gateX - GameValue(ROLLER_BESIDE);
    Game_SetBuiltin(self, BV_x, Game_X(self) + (toX - Game_X(self)) * GameValue(ROLLER_GLIDE));
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + (Game_VarOf(boss, VAR_torii_y) + GameValue(ROLLER_BELOW) - Game_Y(self)) *
                                       GameValue(ROLLER_GLIDE));
}
} // namespace

void psl_Object_QVenemy_0_1c_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, ROLLER_STATS);
    Game_SetStartValues(self, other, ROLLER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1c)

void psl_Object_QVenemy_0_1c_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other,
                             {.afterGate = RollerDepth,
                              .death = RollerDie,
                              .offScreenX = ROLLER_MARGIN_X,
                              .offScreenY = ROLLER_MARGIN_Y}))
        return;
    if (Game_Var(self, VAR_end_count) < ROLLER_ROLLING) RollerRoll(self, other);
    if (Game_Call(self, other, FN_instance_number, Game_Object(OBJ_QVenemy_0_1b)) == 0)
        Game_Var(self, VAR_end_count) += 1;
    if (Game_Var(self, VAR_end_count) >= ROLLER_GLIDING && Game_Exists(self, other, OBJ_QVenemy_0_1a))
        RollerGlideHome(self);
}

void psl_Object_QVenemy_0_1c_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (BossAttack_DrawSkipped(self, other)) return;
    BossAttack_DrawBodyAndFlash(self, other, {.dx = Game_Var(self, VAR_dmage_shockwave)});
    BossAttack_Graze(self, other);
}
