// The familiar: an invisible companion that floats behind and above the player on a slow
// figure-of-eight and, when the player triggers a skill with 20 magic points to spare, pays
// them and shoots nine fairy arrows in volleys seven steps apart, each with a ring at the
// muzzle. It has no time-stop and no slow-motion gate, and never removes itself.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The hover point behind and above the player, and the share of the gap closed each step.
constexpr int FAIRY_BEHIND = 32;
constexpr int FAIRY_ABOVE = 64;
constexpr int FAIRY_START_ABOVE = 24;
constexpr double FAIRY_EASE = 0.05;
// The bob: 12 pixels across over 360 steps, 4 pixels up and down over 180.
constexpr int FAIRY_BOB_ACROSS = 12;
constexpr int FAIRY_BOB_UP = 4;
constexpr int FAIRY_BOB_UP_RATE = 2;
// The point the shown position would blend toward, above the player's origin, and the
// blend's unit (tenths).
constexpr int FAIRY_BLEND_ABOVE = 48;
constexpr double FAIRY_BLEND_UNIT = 0.1;
// An attack: its cost, the steps after which no volley fires and after which it ends, and the
// volley clock's restart (a volley fires when it reaches 1 again, seven steps later).
constexpr int FAIRY_ATTACK_COST = 20;
constexpr int FAIRY_LAST_VOLLEY_BEFORE = 60;
constexpr int FAIRY_ATTACK_STEPS = 80;
constexpr int FAIRY_VOLLEY_RESTART = -6;
// Each volley's phase turn, and the sway it gives the arrow's direction.
constexpr int FAIRY_VOLLEY_TURN = 90;
constexpr int FAIRY_VOLLEY_SWAY = 10;
// The muzzle beside the familiar, and the depth of the arrows and rings.
constexpr int FAIRY_MUZZLE_ACROSS = 14;
constexpr int FAIRY_MUZZLE_UP = 8;
constexpr int FAIRY_SHOT_DEPTH = -10;
// Arrow directions to the right and to the left (0 down, 90 right), and the image's offset.
constexpr int FAIRY_SHOT_RIGHT = 90;
constexpr int FAIRY_SHOT_LEFT = 270;
constexpr int FAIRY_IMAGE_TURN = 90;
// The looks of an attack and of its end.
constexpr int FAIRY_SPRITE_ATTACK = 34;
constexpr int FAIRY_SPRITE_REST = 29;
constexpr int FAIRY_SOUND_ATTACK = 89;
constexpr int FAIRY_SOUND_VOLLEY = 3;

GameValue FairyStartX(CInstance*, CInstance*)
{
    return Player_X();
}
GameValue FairyStartY(CInstance*, CInstance*)
{
    return Player_Y() - FAIRY_START_ABOVE;
}

// clang-format off
constexpr GameStartValue FAIRY_START_VALUES[] = {
    {VAR_count, 0}, {VAR_xpos, 0, GameStartKind::Computed, FairyStartX},
    {VAR_ypos, 0, GameStartKind::Computed, FairyStartY}, {VAR_personal_count, 0},
    {VAR_personal01_count, 0}, {VAR_personal01_kazeA, 0}, {VAR_personal01_kazeB, 0}, {VAR_kaze_anim00, 0},
    {VAR_kaze_anim01, 0}, {VAR_kaze_anim02, 0}, {VAR_kaze_des00, 0}, {VAR_kaze_des01, 0}, {VAR_kaze_des02, 0},
    {VAR_des_anim00, 0}, {VAR_des_anim01, 0}, {VAR_des_anim02, 0}, {VAR_kaze_x, 0}, {VAR_kaze_y, 0},
    {VAR_kaze_sound, 0}, {VAR_kaze_atk_count, 0}, {VAR_kaze_mp_line, 0},
    {VAR_skill01_on, 0}, {VAR_skill01_count, 0}, {VAR_skill01_loop, 0}, {VAR_skill01_angle, 0},
};
// clang-format on


// Back to following: the attack's clocks cleared.
void FairyClearAttack(CInstance* self)
{
    Game_Var(self, VAR_skill01_on) = 0;
    Game_Var(self, VAR_skill01_count) = 0;
    Game_Var(self, VAR_skill01_loop) = 0;
    Game_Var(self, VAR_skill01_angle) = 0;
}

// One volley from the muzzle on the familiar's side, at its position as the last step left it:
// an arrow and its ring, both swayed by the volley's phase.
void FairyVolley(CInstance* self, CInstance* other)
{
    const GameValue sway = Game_Sin360(self, other, Game_Var(self, VAR_skill01_angle)) * FAIRY_VOLLEY_SWAY;
    const bool right = Game_Builtin(self, BV_image_xscale) == 1;
    const GameValue mx = Game_X(self) + (right ? FAIRY_MUZZLE_ACROSS : -FAIRY_MUZZLE_ACROSS);
    const GameValue my = Game_Y(self) - FAIRY_MUZZLE_UP;
    const GameValue dir = right ? GameValue(FAIRY_SHOT_RIGHT) + sway : GameValue(FAIRY_SHOT_LEFT) - sway;
    const int32_t arrow = Game_Make(self, other, mx, my, FAIRY_SHOT_DEPTH, OBJ_fairy_arrow);
    Game_SetVarOn(arrow, VAR_dir, dir);
    Game_SetBuiltinOn(arrow, BV_image_angle, dir - FAIRY_IMAGE_TURN);
    const int32_t ring = Game_Make(self, other, mx, my, FAIRY_SHOT_DEPTH, OBJ_arrow_ring);
    Game_SetBuiltinOn(ring, BV_image_angle, right ? sway : GameValue(0) - sway);
    Game_Sound(self, other, FAIRY_SOUND_VOLLEY);
    Game_Var(self, VAR_skill01_angle) += FAIRY_VOLLEY_TURN;
    Game_Var(self, VAR_skill01_loop) = FAIRY_VOLLEY_RESTART;
}

// Blocks 8 and 9: a skill trigger with the magic to pay starts an attack, which runs from its
// own start step: volleys while its count is short of 60, the end once it passes 80.
void FairyAttack(CInstance* self, CInstance* other, const GameValue& trigger)
{
    if (Game_Global(VAR_mp) >= FAIRY_ATTACK_COST && Game_Var(self, VAR_skill01_on) == 0 && trigger.Bool())
    {
        FairyClearAttack(self);
        Game_Var(self, VAR_skill01_on) = 1;
        Game_Global(VAR_mp) -= FAIRY_ATTACK_COST;
        Game_Sound(self, other, FAIRY_SOUND_ATTACK);
    }
    if (Game_Var(self, VAR_skill01_on) != 1) return;
    Game_Var(self, VAR_skill01_count) += 1;
    Game_Var(self, VAR_skill01_loop) += 1;
    Game_SetBuiltin(self, BV_sprite_index, FAIRY_SPRITE_ATTACK);
    if (Game_Var(self, VAR_skill01_count) < FAIRY_LAST_VOLLEY_BEFORE && Game_Var(self, VAR_skill01_loop) == 1)
        FairyVolley(self, other);
    if (Game_Var(self, VAR_skill01_count) > FAIRY_ATTACK_STEPS)
    {
        FairyClearAttack(self);
        Game_SetBuiltin(self, BV_sprite_index, FAIRY_SPRITE_REST);
    }
}
} // namespace

void psl_Object_fairy_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, FAIRY_START_VALUES);
}

GAME_PRECREATE_INHERITED(fairy)

void psl_Object_fairy_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    // The player's position is read plainly (no player is the engine's error); its facing and
    // trigger read as 0 without one.
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue py = Game_BuiltinOf(player, BV_y);
    const GameValue facing = Game_FirstVarOr(player, VAR_player_dir, 0);
    const GameValue tx = facing == 1 ? px - FAIRY_BEHIND : px + FAIRY_BEHIND;
    const GameValue ty = py - FAIRY_ABOVE;
    GameValue& xpos = Game_Var(self, VAR_xpos);
    xpos += (tx - xpos) * FAIRY_EASE;
    GameValue& ypos = Game_Var(self, VAR_ypos);
    ypos += (ty - ypos) * FAIRY_EASE;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    const GameValue hx = xpos + Game_Sin360(self, other, count) * FAIRY_BOB_ACROSS;
    const GameValue hy = ypos + Game_Cos360(self, other, count * FAIRY_BOB_UP_RATE) * FAIRY_BOB_UP;
    const GameValue dx = px - hx;
    const GameValue dy = (py - FAIRY_BLEND_ABOVE) - hy;
    if (Game_Var(self, VAR_skill01_on) == 0) Game_SetBuiltin(self, BV_image_xscale, facing);
    FairyAttack(self, other, Game_FirstVarOr(player, VAR_skill_on, 0));
    const GameValue blend = GameValue(FAIRY_BLEND_UNIT) * Game_Var(self, VAR_personal_count);
    Game_SetBuiltin(self, BV_x, hx + dx * blend);
    Game_SetBuiltin(self, BV_y, hy + dy * blend);
}

// The familiar draws nothing.
void psl_Object_fairy_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
