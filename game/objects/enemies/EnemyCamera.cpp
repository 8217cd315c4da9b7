// The flash cameras' Create, Step and Draw.
#include "game/objects/enemies/EnemyCamera.h"

#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"

namespace
{
// Takes a camera round a cycle of waiting, glowing, flashing and resting. The step counts the wait
// in system_count while the camera is in view, then sets attack_on, and from there attack_count
// times the glow, the flash and the end. The end sets system_count below 0, which lengthens the
// next wait. The flag chage is raised at the glow's start and cleared by the flash, and it alone
// tells the drawing whether to show the glow.
constexpr Stage2Stats CAMERA_STATS = {85, 15, 7, 6, 7.2, 0};
constexpr Stage2Head CAMERA_HEAD = {};
constexpr int CAMERA_LOOK = 622;
constexpr int CAMERA_GRAZE = 32;
// A cycle starts this long (and the drawn extra wait) into the wait, glows from its first count
// and fires at the second; it ends at the third, the next wait set back by up to the last.
constexpr int CAMERA_WAIT = 60;
constexpr int CAMERA_GLOW_AT = 1;
constexpr int CAMERA_FIRE_AT = 120;
// The 20 counts after the flash are a pause in which attack_on is still set, so the next wait has
// not begun.
constexpr int CAMERA_END_AT = 140;
constexpr int CAMERA_SET_BACK_MOST = 60;
// The flash: ahead of it and a little up, on its own depth.
constexpr int CAMERA_FLASH_AHEAD = 11;
constexpr int CAMERA_FLASH_UP = 2;
constexpr int CAMERA_FLASH_DEPTH = 400;
constexpr int CAMERA_FLASH_SOUND = 181;
// The glow: its sprite ahead of it, mirrored against it, pulsing every 8 steps.
constexpr int CAMERA_GLOW = 644;
constexpr int CAMERA_GLOW_AHEAD = 27;
constexpr double CAMERA_GLOW_ALPHA = 0.5;
constexpr int CAMERA_GLOW_PULSE = 45;
constexpr int CAMERA_WHITE = 16777215;
constexpr int BLEND_ADDITIVE = 1;
constexpr int BLEND_NORMAL = 0;

// Makes the flash object and ends the glow. A facing of 1 looks towards smaller x, so the offset
// is subtracted: a camera at 200 puts its flash at 189 with a facing of 1, and at 211 with -1.
void Fire(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const int32_t flash = Game_Make(self, other, Game_X(self) - facing * CAMERA_FLASH_AHEAD,
                                    Game_Y(self) - CAMERA_FLASH_UP, CAMERA_FLASH_DEPTH, OBJ_camera_bullet);
    Game_SetBuiltinOn(flash, BV_image_xscale, facing);
    Game_Var(self, VAR_chage) = 0;
    Game_Sound(self, other, CAMERA_FLASH_SOUND);
}

// Advances the running attack by one step. The glow's start is tested before the flash and the end
// last, so each count's work is done before the counters are cleared.
void Cycle(CInstance* self, CInstance* other)
{
    const GameValue& slow = Game_Global(VAR_slow_speed);
    GameValue& count = Game_Var(self, VAR_attack_count);
    count += slow;
    if (EnemyGround_Reached(self, other, count, CAMERA_GLOW_AT))
    {
        Game_Var(self, VAR_chage) = 1;
        Game_SetBuiltin(self, BV_image_index, 0);
    }
    // Grows only while glowing and is not cleared between cycles. At a slow_speed of 1 a cycle
    // adds 120 counts, which at 45 degrees each make 15 whole turns, so the next glow starts in
    // the same phase.
    if (Game_Var(self, VAR_chage)) Game_Var(self, VAR_chage_count) += slow;
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), CAMERA_FIRE_AT)) Fire(self, other);
    if (Game_Var(self, VAR_attack_count) >= CAMERA_END_AT)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack_on) = 0;
        // A draw of 30 leaves system_count at -30, so the next attack comes 30 counts later than
        // the plain wait.
        Game_Var(self, VAR_system_count) = -Game_Call(
            self, other, FN_round, Game_Call(self, other, FN_random_range, 0, CAMERA_SET_BACK_MOST));
    }
}

// The sine makes the opacity peak at 0.5: a chage_count of 2 gives 90 degrees and the full 0.5, a
// count of 4 gives 180 degrees and nothing.
void Glow(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_chage)) return;
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADDITIVE);
    Game_Call(self, other, FN_draw_sprite_ext, CAMERA_GLOW, 0, Game_X(self) - facing * CAMERA_GLOW_AHEAD,
              Game_Y(self) - CAMERA_FLASH_UP, -facing, 1, 0, CAMERA_WHITE,
              Game_Sin360(self, other, Game_Var(self, VAR_chage_count) * CAMERA_GLOW_PULSE) *
                  CAMERA_GLOW_ALPHA);
    // The blend mode is a global drawing state, so without this whatever is drawn next would be
    // additive too.
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}

constexpr EnemyFrame CAMERA_DRAW = {.grazeRadius = CAMERA_GRAZE, .overBody = Glow};
} // namespace

void EnemyCamera_Create(CInstance* self, CInstance* other, int facing)
{
    Stage2_SetRecord(self, other, CAMERA_STATS);
    Stage2_SetCollisionMap(self, other);
    Stage2_SetGround(self, other, {.dir = static_cast<double>(facing)});
    Game_Var(self, VAR_gravity_P) = 0.25;
    Game_Var(self, VAR_stand) = CAMERA_LOOK;
    Game_Var(self, VAR_chage) = 0;
    Game_Var(self, VAR_chage_count) = 0;
    // Holds the same sprite as stand, so the change of look in Fire shows no different picture.
    Game_Var(self, VAR_attack) = CAMERA_LOOK;
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_left_dash) = 0;
    Game_Var(self, VAR_right_dash) = 0;
}

void EnemyCamera_Step(CInstance* self, CInstance* other)
{
    if (!Stage2_StepHead(self, other, CAMERA_HEAD)) return;
    // The wait stands still out of view and during an attack. An attack already begun is not held
    // back by frame_on and runs on to its end.
    if (Game_Var(self, VAR_frame_on) && !Game_Var(self, VAR_attack_on))
        Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count),
                            Game_Var(self, VAR_system_random) + CAMERA_WAIT) &&
        !Game_Var(self, VAR_attack_on))
        Game_Var(self, VAR_attack_on) = 1;
    // Runs in the same step that sets attack_on, so at a slow_speed of 1 the count reaches 1 and
    // the glow starts at once.
    if (Game_Var(self, VAR_attack_on)) Cycle(self, other);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    // Fire and Glow read image_xscale and not dir, so a change of dir reaches them only through
    // this line.
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void EnemyCamera_Draw(CInstance* self, CInstance* other)
{
    Enemy_DrawFrame(self, other, CAMERA_DRAW);
}
