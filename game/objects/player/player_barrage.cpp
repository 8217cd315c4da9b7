// The timed skills: the knife barrage fires three knives every six steps at the nearest enemy
// ahead while the player hangs in the air; the fairy-arrow volley sends one arrow every six
// steps in a small spread. Each lasts 120 steps from its start.
#include "game/objects/player/Player.h"
#include "game/objects/player/Player_Skills.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/TargetSearch.h"

namespace
{
constexpr int SOUND_BARRAGE = 76;
constexpr int SOUND_ARROW = 3;
constexpr int ANIM_BARRAGE_GROUND = 38;
constexpr int ANIM_BARRAGE_AIR = 39;
// A volley fires when the loop counter passes this, which then restarts from the other.
constexpr int VOLLEY_AFTER = 10;
constexpr int VOLLEY_RESTART = 5;
// A timed skill ends once its count passes this.
constexpr int SKILL_LAST_STEP = 120;
constexpr int BARRAGE_SHAKE = 1;
// Successive volleys sway up and down by this much.
constexpr double WAVE_SIZE = 22.5;
constexpr int WAVE_TURN = 90;
// Knives are aimed from the body's middle.
constexpr int AIM_FROM_HEIGHT = 32;
// A direction of the knives' convention plus this is the same direction in the degree scripts'.
constexpr int SCRIPT_ANGLE = 90;
// The arrows leave within this of the body's middle, and spread by this many degrees.
constexpr int ARROW_SCATTER = 48;
constexpr int ARROW_SPREAD = 10;
constexpr int ARROW_TURN = 90;
constexpr int ARROW_DEPTH = -10;
constexpr int DIR_RIGHT = 0;
constexpr int DIR_LEFT = 180;
constexpr int SCRIPT_RIGHT = 90;
constexpr int SCRIPT_LEFT = 270;

// A knife of a volley: where it leaves from (x times the facing), and its flag.
struct BarrageKnife
{
    int dx;
    int dy;
    GameVariable flag;
};
constexpr BarrageKnife BARRAGE_KNIVES[] = {
    {32, -27, VAR_knife_00},
    {16, -36, VAR_knife_01},
    {0, -18, VAR_knife_02},
};

bool Is(CInstance* self, GameVariable var, int value)
{
    return Game_Var(self, var) == value;
}

// The direction the knives fly in the degree scripts' convention: at the target when it lies
// strictly within 45 degrees of straight ahead, otherwise straight ahead.
GameValue BarrageAim(CInstance* self, CInstance* other)
{
    const GameValue ahead = Game_Var(self, VAR_attack_dir) + SCRIPT_ANGLE;
    const int32_t target = Weapon_NearestEnemyAhead(self, other);
    if (target == TARGET_SEARCH_NONE) return ahead;
    const GameValue toward = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self) - AIM_FROM_HEIGHT,
                                       Game_BuiltinOf(target, BV_x), Game_BuiltinOf(target, BV_y));
    const GameValue aim = Game_Script(psl_Script_dir360, self, other, toward + SCRIPT_ANGLE);
    const bool right = Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_image_xscale) == 1;
    const bool outside = right ? (aim >= 135 && aim <= 360) || (aim >= 0 && aim <= 45)
                               : (aim >= 315 && aim <= 360) || (aim >= 0 && aim <= 225);
    return outside ? ahead : aim;
}

// One volley of the barrage: up to three knives (each slot spends a knife, made or not), aimed.
void BarrageVolley(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_skill00_loop) = VOLLEY_RESTART;
    Game_Sound(self, other, SOUND_BARRAGE);
    Game_Script(psl_Script_window_shake, self, other, BARRAGE_SHAKE);
    if (Is(self, VAR_player_dir, 1)) Game_Var(self, VAR_attack_dir) = DIR_RIGHT;
    if (Is(self, VAR_player_dir, -1)) Game_Var(self, VAR_attack_dir) = DIR_LEFT;
    const GameValue wave =
        Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_skill00_loop2) * WAVE_TURN) * WAVE_SIZE;

    const GameValue facing = Game_Var(self, VAR_player_dir);
    int32_t knives[3] = {TARGET_NOONE, TARGET_NOONE, TARGET_NOONE};
    for (size_t i = 0; i < 3; ++i)
    {
        const BarrageKnife& knife = BARRAGE_KNIVES[i];
        if (Game_Var(self, VAR_knife_total) > 0)
        {
            knives[i] = Game_Make(self, other, Game_X(self) + facing * knife.dx, Game_Y(self) + knife.dy + wave, 0,
                                  OBJ_player_bullet);
            Game_Var(self, knife.flag) = 1;
        }
        Game_Var(self, VAR_knife_total) -= 1;
    }

    const GameValue flight = BarrageAim(self, other) - SCRIPT_ANGLE;
    for (size_t i = 0; i < 3; ++i)
        if (Game_Var(self, BARRAGE_KNIVES[i].flag)) Game_SetVarOn(knives[i], VAR_dir, flight);
    Game_Var(self, VAR_skill00_loop2) += 1;
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE) Game_Script(psl_Script_swc_pad_shake, self, other, 0, 1, 640, 1280);
}

void KnifeBarrage(CInstance* self, CInstance* other)
{
    if (!Is(self, VAR_skill00, 1)) return;
    Game_Var(self, VAR_skill00_count) += 1;
    Game_Var(self, VAR_skill00_loop) += 1;
    Game_Var(self, VAR_skill_invincible) = 1;
    if (Is(self, VAR_ground_D, 0))
        Player_SetVisionAnim(ANIM_BARRAGE_GROUND);
    else
    {
        Player_SetVisionAnim(ANIM_BARRAGE_AIR);
        Game_Var(self, VAR_gravity_C) = 0;
    }
    if (Game_Var(self, VAR_skill00_loop) > VOLLEY_AFTER) BarrageVolley(self, other);
    if (Game_Var(self, VAR_skill00_count) > SKILL_LAST_STEP)
    {
        Game_Var(self, VAR_skill00_count) = 0;
        Game_Var(self, VAR_skill00_loop) = 0;
        Game_Var(self, VAR_skill00) = 0;
        Game_Var(self, VAR_skill_ignore) = 0;
        Game_Var(self, VAR_skill_invincible) = 0;
    }
}

// One fairy arrow with its ring, while a knife is left to spend on it.
void VolleyArrow(CInstance* self, CInstance* other)
{
    const GameValue dx = Game_Call(self, other, FN_random_range, -ARROW_SCATTER, ARROW_SCATTER);
    const GameValue dy = Game_Call(self, other, FN_random_range, -ARROW_SCATTER, ARROW_SCATTER);
    const GameValue x = Game_X(self) + dx;
    const GameValue y = Game_Y(self) - AIM_FROM_HEIGHT + dy;
    const int32_t arrow = Game_Make(self, other, x, y, ARROW_DEPTH, OBJ_fairy_arrow);
    Game_Make(self, other, x, y, ARROW_DEPTH, OBJ_arrow_ring_big);
    const GameValue sway =
        Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_skill02_angle)) * ARROW_SPREAD;
    const GameValue dir = Is(self, VAR_player_dir, 1) ? GameValue(SCRIPT_RIGHT) + sway : GameValue(SCRIPT_LEFT) - sway;
    Game_SetVarOn(arrow, VAR_dir, dir);
    Game_SetBuiltinOn(arrow, BV_image_angle, dir - SCRIPT_ANGLE);
    Game_Var(self, VAR_skill02_angle) += ARROW_TURN;
    Game_Sound(self, other, SOUND_ARROW);
    Game_Var(self, VAR_knife_total) -= 1;
}

void FairyArrowVolley(CInstance* self, CInstance* other)
{
    if (!Is(self, VAR_skill02, 1)) return;
    Game_Var(self, VAR_skill02_count) += 1;
    Game_Var(self, VAR_skill02_loop) += 1;
    if (Game_Var(self, VAR_skill02_loop) > VOLLEY_AFTER)
    {
        Game_Var(self, VAR_skill02_loop) = VOLLEY_RESTART;
        if (Game_Var(self, VAR_knife_total) > 0) VolleyArrow(self, other);
    }
    if (Game_Var(self, VAR_skill02_count) > SKILL_LAST_STEP)
    {
        Game_Var(self, VAR_skill02) = 0;
        Game_Var(self, VAR_skill02_count) = 0;
        Game_Var(self, VAR_skill02_loop) = 0;
        Game_Var(self, VAR_skill02_angle) = 0;
    }
}
} // namespace

void Player_TimedSkills(CInstance* self, CInstance* other)
{
    KnifeBarrage(self, other);
    FairyArrowVolley(self, other);
}
