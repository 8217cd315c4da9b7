// A block of the ending's scenery that collapses in a wave: triggered, it cross-fades to its
// companion sprite over 10 steps, waits the delay its trigger gave it, then flashes white and
// drops with a drift, a spin and an upward kick, triggering the cubes touching it on its four
// sides with delays out of phase; it falls ever faster (up to 8 a step) and is gone at y 270.
#include "game/shapes/Travel.h"
#include "game/shapes/WhiteCopy.h"

namespace
{
constexpr double CUBE_FADE = 0.1;
constexpr double CUBE_BEHIND = 10;
// One cube's width. A probe this far from a cube's own position lands at the same spot within the
// adjacent cube of an 8-pixel grid.
constexpr double CUBE_NEIGHBOUR = 8;
constexpr double CUBE_DELAY = 15;
constexpr double CUBE_PHASE_RATE = 28;
constexpr double CUBE_PHASE_STEP = 5;
constexpr double CUBE_FALL_GAIN = 0.05;
constexpr double CUBE_FALL_TOP = 8;
constexpr double CUBE_FLASH_FADE = 0.2;
constexpr double CUBE_GONE_AT = 270;

// The two cube sprites and their companions.
struct CubeLook
{
    int sprite, companion;
};
constexpr CubeLook CUBE_LOOKS[] = {{886, 887}, {888, 889}};

// Runs once per cube: it sets `drop_on`, and the step event calls it only while that is unset.
void CubeDrop(CInstance* self, CInstance* other)
{
    // A greater depth draws farther back, so a falling cube passes behind those still standing.
    Game_SetBuiltin(self, BV_depth, Game_Builtin(self, BV_depth) + CUBE_BEHIND);
    Game_Var(self, VAR_drop_on) = 1;
    // `gravity_C` holds the vertical speed itself. Negative is upward, so the cube rises until the
    // gain in CubeFall brings it past zero: 30 steps from -1.5.
    Game_Var(self, VAR_gravity_C) = Game_Call(self, other, FN_random_range, -1.5, -0.25);
    Game_Var(self, VAR_velocity_X) = Game_Call(self, other, FN_random_range, -0.5, 0.5);
    Game_Var(self, VAR_rot_speed) = Game_Call(self, other, FN_random_range, -9, 9);
    Game_Var(self, VAR_white_count) = 1;
    // Below, right, above and left.
    for (int i = 0; i < 4; ++i)
    {
        const GameValue x = Game_X(self) + Game_Sin360(self, other, i * 90) * CUBE_NEIGHBOUR;
        const GameValue y = Game_Y(self) + Game_Cos360(self, other, i * 90) * CUBE_NEIGHBOUR;
        // The last argument leaves the calling cube out of the search. A side without a cube gives
        // a negative id and is skipped.
        const GameValue found =
            Game_Call(self, other, FN_collision_point, x, y, Game_Object(OBJ_orrel_cube), false, true);
        if (found.Real() < 0) continue;
        const int32_t neighbour = static_cast<int32_t>(found.Real());
        // The neighbour may be triggered already. Its delay is then overwritten, but a cube that
        // has dropped keeps falling, since its `drop_on` stays set.
        Game_SetVarOn(neighbour, VAR_cube_on, 1);
        GameValue& phase = Game_Var(self, VAR_random_r);
        // The delay swings between 0 and 30 steps. Phase 0 gives 15, phase 5 (140°) about 24.6 and
        // phase 10 (280°) about 0.2.
        Game_SetVarOn(neighbour, VAR_cube_interval,
                      GameValue(CUBE_DELAY) + Game_Sin360(self, other, phase * CUBE_PHASE_RATE) * CUBE_DELAY);
        // Advances only for a neighbour that was found, so an empty side uses up no phase.
        phase += CUBE_PHASE_STEP;
    }
}

void CubeFall(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_velocity_X));
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall);
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_rot_speed));
    // Tested after the move, so this step still used the old speed.
    if (fall < CUBE_FALL_TOP) fall += GameValue(CUBE_FALL_GAIN);
    GameValue& flash = Game_Var(self, VAR_white_count);
    if (flash > 0) flash -= GameValue(CUBE_FLASH_FADE);
    if (Game_Y(self) >= CUBE_GONE_AT) Game_Call(self, other, FN_instance_destroy);
}

void CubeDraw(CInstance* self, CInstance* other, int sprite, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self),
              1, 1, Game_Builtin(self, BV_image_angle), GAME_WHITE, alpha);
}
} // namespace

// Everything starts at zero, which means standing and untriggered. A maker sets `random_r`, the
// frame or the sprite after creation, or these lines would overwrite them.
void psl_Object_orrel_cube_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, 0);
    for (GameVariable var : {VAR_cube_on, VAR_cube_count, VAR_cube_interval, VAR_drop_on, VAR_gravity_C,
                             VAR_velocity_X, VAR_rot_speed, VAR_random_r, VAR_white_count})
        Game_Var(self, var) = 0;
}

GAME_PRECREATE_INHERITED(orrel_cube)

void psl_Object_orrel_cube_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (!Game_Var(self, VAR_cube_on).Bool()) return;
    GameValue& fade = Game_Var(self, VAR_cube_count);
    // The return holds the delay back until the cross-fade is complete, so the two run one after
    // the other.
    if (fade < 1)
    {
        fade += GameValue(CUBE_FADE);
        return;
    }
    GameValue& wait = Game_Var(self, VAR_cube_interval);
    if (wait > 0)
        wait -= 1;
    else if (!Game_Var(self, VAR_drop_on).Bool())
        CubeDrop(self, other);
    // Also reached in the step that called CubeDrop, so the flash has already lost 0.2 when it is
    // first drawn.
    if (Game_Var(self, VAR_drop_on).Bool()) CubeFall(self, other);
}

void psl_Object_orrel_cube_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (const CubeLook& look : CUBE_LOOKS)
    {
        // A cube showing neither standing sprite draws nothing.
        if (!(Game_Builtin(self, BV_sprite_index) == look.sprite)) continue;
        const GameValue fade = Game_Var(self, VAR_cube_count);
        // The companion lies opaque beneath while the standing sprite thins out above it. At fade
        // 0.3 the upper one has alpha 0.7, and the background never shows through the blend.
        if (fade > 0) CubeDraw(self, other, look.companion, 1);
        CubeDraw(self, other, look.sprite, GameValue(1) - fade);
        const GameValue flash = Game_Var(self, VAR_white_count);
        // The flash whitens the companion because the cross-fade has finished by the time a cube
        // drops.
        if (flash > 0) Game_WhiteCopy(self, other, [&] { CubeDraw(self, other, look.companion, flash); });
    }
}
