// The orbiting-knives weapon: it hangs above the player for 321 unpaused steps, unfolds its
// centre, sends out two knives that circle it ever faster, cuts every enemy touching a
// 40-pixel circle around its centre, tells the knives to retract and folds away. It has no
// time-stop or slow-motion gate; without a player it has nothing to follow and goes.
#include "game/objects/weapons/OrbitSweep.h"
#include "game/runtime/Game_StartValues.h"

namespace
{
// Unfolding and folding by a tenth a step.
constexpr double ROTGIA_UNFOLD = 0.1;
// The knives: where they start beside the centre, their depth, and the weapon's own depth.
constexpr int ROTGIA_KNIFE_START = 45;
constexpr int ROTGIA_KNIFE_DEPTH = 45;
constexpr int ROTGIA_DEPTH = 50;
constexpr int ROTGIA_SOUND_KNIVES = 57;
constexpr int ROTGIA_SOUND_FOLD = 82;
// The spin starts at this count and speeds up by this much a step, up to 5 degrees.
constexpr int ROTGIA_SPIN_FROM = 20;
constexpr double ROTGIA_SPIN_GAIN = 0.05;
constexpr int ROTGIA_SPIN_TOP = 5;
// Above the player's origin, bobbing a pixel: two steps at each height.
constexpr int ROTGIA_ABOVE = 28;
constexpr int ROTGIA_ABOVE_LOW = 29;
constexpr int ROTGIA_BOB_PHASES = 3;
// The knives retract from this count; the weapon folds from the next.
constexpr int ROTGIA_RETRACT_AT = 300;
constexpr int ROTGIA_FOLD_AT = 310;
// The sweep around the centre.
constexpr int ROTGIA_SWEEP_RADIUS = 40;
constexpr WeaponHitKind WEAPON_HIT_ROTGIA = {6, 6, GameSoundHit::Counted, 0.2};
// The look: the centre, and the knives' sprite with its frames.
constexpr int ROTGIA_SPRITE_CENTRE = 69;
constexpr int ROTGIA_SPRITE_DECOR = 71;
constexpr int ROTGIA_DECOR_BLADE = 0;
constexpr int ROTGIA_DECOR_HILT = 1;
constexpr int ROTGIA_DECOR_TIP = 3;
constexpr int ROTGIA_DECOR_RADIUS = 45;
constexpr int ROTGIA_DECOR_TIP_OUT = 11;
constexpr double ROTGIA_DECOR_TURN = 22.5;
constexpr int ROTGIA_DECOR_SPIN = 4;
constexpr int ROTGIA_WHITE = 16777215;

// clang-format off
constexpr GameStartValue ROTGIA_START_VALUES[] = {
    {VAR_size, 0}, {VAR_rot_dir, 90}, {VAR_rot_speed, 0}, {VAR_knife_on, 0}, {VAR_count, 0},
    {VAR_shake_count, 0}, {VAR_des, 0}, {VAR_collision_interval, 0}, {VAR_interval_count, 0},
};
// clang-format on

// One knife beside the centre, of the given side, shown at no size until its first step.
void RotgiaKnife(CInstance* self, CInstance* other, int across, int number)
{
    const int32_t knife =
        Game_Make(self, other, Game_X(self) + across, Game_Y(self), ROTGIA_KNIFE_DEPTH, OBJ_rotgia_knife);
    Game_SetVarOn(knife, VAR_number, number);
    Game_SetBuiltinOn(knife, BV_image_xscale, 0);
    Game_SetBuiltinOn(knife, BV_image_yscale, 0);
}

// Block 3: folding once sent away, else unfolding, else the knives once.
void RotgiaPhase(CInstance* self, CInstance* other)
{
    GameValue& size = Game_Var(self, VAR_size);
    if (Game_Var(self, VAR_des) == 1)
    {
        if (size > 0)
            size -= ROTGIA_UNFOLD;
        else
            Game_Call(self, other, FN_instance_destroy);
    }
    else if (size < 1)
        size += ROTGIA_UNFOLD;
    else if (Game_Var(self, VAR_knife_on) == 0)
    {
        Game_Sound(self, other, ROTGIA_SOUND_KNIVES);
        Game_Sound(self, other, ROTGIA_SOUND_FOLD);
        Game_Var(self, VAR_knife_on) = 1;
        RotgiaKnife(self, other, ROTGIA_KNIFE_START, 0);
        RotgiaKnife(self, other, -ROTGIA_KNIFE_START, 1);
    }
}

// Blocks 5 and 6: the spin, then the place above the player with its bob.
void RotgiaSpinAndFollow(CInstance* self, int32_t player)
{
    if (Game_Var(self, VAR_count) >= ROTGIA_SPIN_FROM)
    {
        GameValue& speed = Game_Var(self, VAR_rot_speed);
        if (speed < ROTGIA_SPIN_TOP) speed += ROTGIA_SPIN_GAIN;
        Game_Var(self, VAR_rot_dir) += speed;
    }
    GameValue& bob = Game_Var(self, VAR_shake_count);
    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(player, BV_x));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(player, BV_y) - (bob > 1 ? ROTGIA_ABOVE_LOW : ROTGIA_ABOVE));
    bob += 1;
    if (bob > ROTGIA_BOB_PHASES) bob = 0;
}

// Block 7: the knives retract from count 300 on; from 310 the weapon folds.
void RotgiaClosing(CInstance* self, CInstance* other)
{
    const GameValue count = Game_Var(self, VAR_count);
    if (count >= ROTGIA_RETRACT_AT && Game_Exists(self, other, OBJ_rotgia_knife))
        Game_SetVarOn(Game_Object(OBJ_rotgia_knife), VAR_des, 1);
    if (count >= ROTGIA_FOLD_AT) Game_Var(self, VAR_des) = 1;
    if (count == ROTGIA_FOLD_AT) Game_Sound(self, other, ROTGIA_SOUND_FOLD);
}

// The point at the game angle and distance from the centre.
struct RotgiaPoint
{
    GameValue x, y;
};
RotgiaPoint RotgiaAround(CInstance* self, CInstance* other, const GameValue& angle, const GameValue& distance)
{
    return {Game_X(self) + Game_Script(psl_Script_sin360, self, other, angle) * distance,
            Game_Y(self) + Game_Script(psl_Script_cos360, self, other, angle) * distance};
}
void RotgiaDecor(CInstance* self, CInstance* other, int frame, const RotgiaPoint& at, const GameValue& angle)
{
    Game_Call(self, other, FN_draw_sprite_ext, ROTGIA_SPRITE_DECOR, frame, at.x, at.y, 1, 1, angle, ROTGIA_WHITE, 1);
}
} // namespace

void psl_Object_rotgia_weapon_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, ROTGIA_START_VALUES);
}

GAME_PRECREATE_INHERITED(rotgia_weapon)

void psl_Object_rotgia_weapon_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    // The weapon follows the player: with the player gone it goes too (its knives follow it).
    if (!Game_Exists(self, other, OBJ_player))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    Game_Var(self, VAR_count) += 1;
    RotgiaPhase(self, other);
    Game_SetBuiltin(self, BV_depth, ROTGIA_DEPTH);
    RotgiaSpinAndFollow(self, Game_Object(OBJ_player));
    RotgiaClosing(self, other);
    Orbit_Sweep(self, other, Game_X(self), Game_Y(self), ROTGIA_SWEEP_RADIUS, WEAPON_HIT_ROTGIA);
    Weapon_CoolDown(self);
}

// The centre turning upright as it grows, and around it the two blades, their tips further
// out and the two hilts on top.
void psl_Object_rotgia_weapon_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue size = Game_Var(self, VAR_size);
    Game_Call(self, other, FN_draw_sprite_ext, ROTGIA_SPRITE_CENTRE, 0, Game_X(self), Game_Y(self), size, size,
              GameValue(90) - size * 90, ROTGIA_WHITE, 1);
    const GameValue r = size * ROTGIA_DECOR_RADIUS;
    const GameValue rot = Game_Var(self, VAR_rot_dir);
    const GameValue opposite = rot + 180;
    const GameValue blade = GameValue(ROTGIA_DECOR_TURN) + rot * ROTGIA_DECOR_SPIN;
    RotgiaDecor(self, other, ROTGIA_DECOR_BLADE, RotgiaAround(self, other, rot, r), blade);
    RotgiaDecor(self, other, ROTGIA_DECOR_BLADE, RotgiaAround(self, other, opposite, r), blade);
    const GameValue tip = r + ROTGIA_DECOR_TIP_OUT;
    RotgiaDecor(self, other, ROTGIA_DECOR_TIP, RotgiaAround(self, other, rot, tip), rot);
    RotgiaDecor(self, other, ROTGIA_DECOR_TIP, RotgiaAround(self, other, opposite, tip), rot - 180);
    for (const GameValue& angle : {rot, opposite})
    {
        const RotgiaPoint at = RotgiaAround(self, other, angle, r);
        Game_Call(self, other, FN_draw_sprite, ROTGIA_SPRITE_DECOR, ROTGIA_DECOR_HILT, at.x, at.y);
    }
}
