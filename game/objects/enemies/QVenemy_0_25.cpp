// The boomerang walker: it paces near the player keeping 64 pixels from her, and when she is in
// its attack box at the end of a cycle it winds up for 50 steps and throws its returning shot
// within its facing sector. It stays in its attack until the shot comes back to it, so at
// most one of its shots is out. A stage controller may hold it for a scene.
#include "game/objects/enemies/EnemyWalker.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Its looks, and those of the other edition.
struct ThrowerLooks
{
    int stand, run, attack, charge;
};
constexpr ThrowerLooks THROWER_LOOKS = {342, 338, 341, 340};
constexpr ThrowerLooks THROWER_OTHER_LOOKS = {347, 343, 346, 345};
// The look it asks for first, in either edition.
constexpr int THROWER_FIRST_LOOK = 342;

constexpr EnemyBaseStats THROWER_STATS = {43, 19, 3.2, 6, 7.2, ENEMY_OPEN};
// The rows after the ground body's.
constexpr GameStartValue THROWER_OWN_VALUES[] = {
    {VAR_gravity_P, 0.37},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_ivent_freez, 0},
};
constexpr GameStartValue THROWER_ANIMATION_VALUES[] = {
    {VAR_sprite_anim, THROWER_FIRST_LOOK},
    {VAR_anim, THROWER_FIRST_LOOK},
    {VAR_animbool, 0},
    {VAR_temp_anim, THROWER_FIRST_LOOK},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};
// The animation controller's rows: the throw of either edition loops back to frame 8 at 25
// sixtieths of a frame a step; the chain row names none of its looks.
constexpr int THROWER_LOOPS[][3] = {{341, 8, 25}, {346, 8, 25}};
constexpr int THROWER_CHAIN[] = {23, 4};

// A walk is chosen this far into a cycle, and the cycle ends (with an attack or a new one)
// this far, both beside the instance's own extra.
constexpr int THROWER_WALK_AT = 30;
constexpr int THROWER_CYCLE_END = 100;
// The attack box around its origin.
constexpr int THROWER_BOX_X = 256;
constexpr int THROWER_BOX_UP = 96;
constexpr int THROWER_BOX_DOWN = 64;
// The attack's marks and its sounds.
constexpr int THROWER_WIND_UP_AT = 1;
constexpr int THROWER_TICKS_AT[] = {10, 20, 30};
constexpr int THROWER_SWING_AT = 40;
constexpr int THROWER_THROW_AT = 50;
constexpr int THROWER_TICK_SOUND = 132;
constexpr int THROWER_SWING_SOUND = 19;
// The throw aims at this height above the player's origin, within its facing's sector.
constexpr int THROWER_AIM_ABOVE = 32;

void ThrowerFacePlayer(CInstance* self)
{
    EnemyGround_FacePlayer(self);
}

bool PlayerInAttackBox(CInstance* self)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue px = Player_X(), py = Player_Y();
    return x - THROWER_BOX_X < px && px < x + THROWER_BOX_X && y - THROWER_BOX_UP < py &&
           py < y + THROWER_BOX_DOWN;
}

// The aim toward the point above the player, in the game's headings, kept within the sector
// of its facing: 45 to 135 facing right, 225 to 315 facing left.
GameValue ThrowerAim(CInstance* self, CInstance* other)
{
    GameValue a = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                            Player_X(), Player_Y() - THROWER_AIM_ABOVE) +
                  90;
    if (a >= 360) a -= 360;
    if (Game_Builtin(self, BV_image_xscale) == -1)
    {
        if (a >= 270 || a < 45) return 45;
        if (a >= 135) return 135;
        return a;
    }
    if (a >= 90 && a < 225) return 225;
    if (a >= 315 || a < 90) return 315;
    return a;
}

void ThrowerThrow(CInstance* self, CInstance* other)
{
    const int32_t shot = Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_QVenemy_0_26);
    Game_SetVarOn(shot, VAR_set_dir, ThrowerAim(self, other));
    Game_SetVarOn(shot, VAR_return_object, Game_Builtin(self, BV_id));
}

void ThrowerAttack(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_count) += Game_Global(VAR_slow_speed);
    const auto at = [&](int mark)
    { return EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), mark); };
    if (at(THROWER_WIND_UP_AT))
    {
        ThrowerFacePlayer(self);
        Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_chage);
        Game_Sound(self, other, THROWER_TICK_SOUND);
    }
    for (int mark : THROWER_TICKS_AT)
        if (at(mark)) Game_Sound(self, other, THROWER_TICK_SOUND);
    if (at(THROWER_SWING_AT))
    {
        Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_attack);
        Game_Sound(self, other, THROWER_SWING_SOUND);
    }
    if (at(THROWER_THROW_AT)) ThrowerThrow(self, other);
}

// At the cycle's end: an attack when the player is in its box, else a new cycle with a new
// extra wait. The count is left where it is for an attack, so the next cycle's end comes
// at once after the shot is back.
void ThrowerCycleEnd(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_system_count) < Game_Var(self, VAR_system_random) + THROWER_CYCLE_END) return;
    if (PlayerInAttackBox(self) && !Game_Var(self, VAR_attack_on))
    {
        Game_Var(self, VAR_attack_on) = 1;
        Game_Var(self, VAR_attack_count) = 0;
    }
    if (!Game_Var(self, VAR_attack_on))
    {
        Game_Var(self, VAR_system_count) = 0;
        Game_Var(self, VAR_system_random) = EnemyGround_CycleDelay(self, other);
    }
}

constexpr EnemyFrame THROWER_FRAME = {
    EnemyDepthRule::BehindPlayer, 0, EnemySpriteCall::Extended, 32, nullptr, true, nullptr, true};
} // namespace

void psl_Object_QVenemy_0_25_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyGround_SetBaseRecord(self, other, THROWER_STATS);
    Game_SetStartValues(self, other, THROWER_OWN_VALUES);
    const bool otherEdition = Game_Global(VAR_steam_china).Bool();
    const ThrowerLooks& looks = otherEdition ? THROWER_OTHER_LOOKS : THROWER_LOOKS;
    Game_Var(self, VAR_stand) = looks.stand;
    Game_Var(self, VAR_run) = looks.run;
    Game_Var(self, VAR_attack) = looks.attack;
    Game_Var(self, VAR_chage) = looks.charge;
    if (otherEdition) Game_SetBuiltin(self, BV_sprite_index, looks.stand);
    Game_SetStartValues(self, other, THROWER_ANIMATION_VALUES);
    int32_t row = 0;
    for (const auto& loop : THROWER_LOOPS)
    {
        for (int32_t column = 0; column < 3; ++column)
            Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(row, column), loop[column]);
        ++row;
    }
    Game_SetElement(Game_Var(self, VAR_animchan), Game_Index(0, 0), THROWER_CHAIN[0]);
    Game_SetElement(Game_Var(self, VAR_animchan), Game_Index(0, 1), THROWER_CHAIN[1]);
}

GAME_PRECREATE_INHERITED(QVenemy_0_25)

void psl_Object_QVenemy_0_25_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, THROWER_FRAME)) return;

    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_count) == 1) ThrowerFacePlayer(self);
    if (Game_Var(self, VAR_frame_on))
    {
        if (!Game_Var(self, VAR_attack_on)) Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
        if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count),
                                Game_Var(self, VAR_system_random) + THROWER_WALK_AT))
            EnemyWalker_ChooseWalk(self);
    }
    ThrowerCycleEnd(self, other);
    if (Game_Var(self, VAR_attack_on)) ThrowerAttack(self, other);
    EnemyWalker_WalkBothWays(self, other);
    EnemyWalker_Gravity(self, other);
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

void psl_Object_QVenemy_0_25_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, THROWER_FRAME);
}
