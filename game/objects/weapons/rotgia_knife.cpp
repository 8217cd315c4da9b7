// One knife of the orbiting-knives weapon: it grows, slides out onto its orbit, circles on the
// weapon's angle (one knife on it, the other opposite), cuts every enemy touching a 13-pixel
// circle just beyond itself, and once sent away retracts, shrinks and is gone. Without its
// weapon it has nothing to circle and goes.
#include "game/objects/weapons/OrbitSweep.h"
#include "game/runtime/Game_StartValues.h"

namespace
{
// Growing, extending, retracting and shrinking by a fifth a step.
constexpr double KNIFE_ORBIT_STEP = 0.2;
// The orbit: 36 pixels at rest, 11 more fully out.
constexpr int KNIFE_ORBIT_NEAR = 36;
constexpr int KNIFE_ORBIT_OUT = 11;
// The sweep 13 pixels further out on the knife's angle.
constexpr int KNIFE_SWEEP_AHEAD = 13;
constexpr int KNIFE_SWEEP_RADIUS = 13;
constexpr WeaponHitKind WEAPON_HIT_ROTGIA_KNIFE = {6, 7, GameSoundHit::Counted, 0.9};

// clang-format off
constexpr GameStartValue KNIFE_ORBIT_START_VALUES[] = {
    {VAR_number, 0}, {VAR_size, 0}, {VAR_pos, 0}, {VAR_des, 0}, {VAR_collision_interval, 0},
    {VAR_interval_count, 0},
};
// clang-format on

// Block 2: retracting and shrinking once sent away, else growing, else extending.
void KnifeOrbitPhase(CInstance* self, CInstance* other)
{
    GameValue& size = Game_Var(self, VAR_size);
    GameValue& pos = Game_Var(self, VAR_pos);
    if (Game_Var(self, VAR_des) == 1)
    {
        if (pos > 0)
            pos -= KNIFE_ORBIT_STEP;
        else if (size > 0)
            size -= KNIFE_ORBIT_STEP;
        else
            Game_Call(self, other, FN_instance_destroy);
    }
    else if (size < 1)
        size += KNIFE_ORBIT_STEP;
    else if (pos < 1)
        pos += KNIFE_ORBIT_STEP;
}

// Block 3: the place on the orbit around the first weapon, on its angle or opposite.
void KnifeOrbitPlace(CInstance* self, CInstance* other)
{
    const int32_t weapon = Game_Object(OBJ_rotgia_weapon);
    const GameValue rot = Game_VarOf(weapon, VAR_rot_dir);
    const GameValue angle = Game_Var(self, VAR_number) ? rot : rot + 180;
    const GameValue size = Game_Var(self, VAR_size);
    Game_SetBuiltin(self, BV_image_xscale, size);
    Game_SetBuiltin(self, BV_image_yscale, size);
    const GameValue radius = GameValue(KNIFE_ORBIT_NEAR) + Game_Var(self, VAR_pos) * KNIFE_ORBIT_OUT;
    Game_SetBuiltin(self, BV_x,
                    Game_BuiltinOf(weapon, BV_x) + Game_Script(psl_Script_sin360, self, other, angle) * radius);
    Game_SetBuiltin(self, BV_y,
                    Game_BuiltinOf(weapon, BV_y) + Game_Script(psl_Script_cos360, self, other, angle) * radius);
    Game_SetBuiltin(self, BV_image_angle, angle);
}
} // namespace

void psl_Object_rotgia_knife_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, KNIFE_ORBIT_START_VALUES);
}

GAME_PRECREATE_INHERITED(rotgia_knife)

void psl_Object_rotgia_knife_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (!Game_Exists(self, other, OBJ_rotgia_weapon))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    KnifeOrbitPhase(self, other);
    KnifeOrbitPlace(self, other);
    const GameValue angle = Game_Builtin(self, BV_image_angle);
    const GameValue cx = Game_X(self) + Game_Script(psl_Script_sin360, self, other, angle) * KNIFE_SWEEP_AHEAD;
    const GameValue cy = Game_Y(self) + Game_Script(psl_Script_cos360, self, other, angle) * KNIFE_SWEEP_AHEAD;
    Orbit_Sweep(self, other, cx, cy, KNIFE_SWEEP_RADIUS, WEAPON_HIT_ROTGIA_KNIFE);
    Weapon_CoolDown(self);
}

void psl_Object_rotgia_knife_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
