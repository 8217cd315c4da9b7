// The firework shot of the second stage's raccoon-dog: it flies straight at 7 pixels a step
// with a fuse sound, out of the knives' reach but hurting on touch, and bursts on the player,
// on a solid point or at the view's left or right edge: the fuse stops, the burst sounds and
// shakes the screen, 81 sparks of its colour fly out in ten rings, and its flash grows, fades
// and is gone 49 steps later.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr Stage2Stats FIREWORK_STATS = {1, 38, 0, 8, 9, 3};
constexpr Stage2Head FIREWORK_HEAD = {
    .followDepth = false,
    .death = Stage2Death::Small,
    .far = Stage2Far::Destroy,
    .farX = 64,
    .farY = 64,
    .viewTest = false,
};
constexpr int FIREWORK_SPEED = 7;
// The sprite points along the flight this far round from its heading.
constexpr int FIREWORK_POINTING = 90;
// The player sets it off within this of its position.
constexpr int FIREWORK_TOUCH = 8;
constexpr int FIREWORK_FUSE_SOUND = 183;
constexpr int FIREWORK_BURST_SOUND = 130;
constexpr int FIREWORK_BURST_SHAKE = 8;
constexpr int FIREWORK_NO_SOUND = -1;
// The burst comes at this count, its flash grows until the second and fades until the last.
constexpr int FIREWORK_BURST_AT = 1;
constexpr int FIREWORK_GROWN_AT = 20;
constexpr int FIREWORK_GONE_AT = 50;
constexpr double FIREWORK_GROWTH = 0.15;
constexpr double FIREWORK_FADE = 0.0333333333333333;
constexpr int FIREWORK_FLASH = 646;
constexpr int FIREWORK_GRAZE = 48;
// The sparks: ten rings, each from the fastest down, at most 36 a ring, their headings
// stepping from 10 degrees by 18 more each ring; a ring ends as its heading passes round.
constexpr int FIREWORK_RINGS = 10;
constexpr int FIREWORK_RING_MOST = 36;
constexpr int FIREWORK_FASTEST = 11;
constexpr int FIREWORK_FIRST_STEP = 10;
constexpr int FIREWORK_STEP_GROWTH = 18;
constexpr int FIREWORK_TURN = 360;

void Burst(CInstance* self, CInstance* other)
{
    const GameValue fuse = Game_Var(self, VAR_first_sound);
    if (fuse != FIREWORK_NO_SOUND) Game_Call(self, other, FN_audio_stop_sound, fuse);
    Game_Sound(self, other, FIREWORK_BURST_SOUND);
    Game_Script(psl_Script_window_shake, self, other, FIREWORK_BURST_SHAKE);
    const GameValue x = Game_X(self), y = Game_Y(self), depth = Game_Builtin(self, BV_depth);
    const GameValue colour = Game_Builtin(self, BV_image_blend);
    int step = FIREWORK_FIRST_STEP;
    int heading = 0;
    for (int ring = 0; ring < FIREWORK_RINGS; ++ring)
        for (int spark = 0; spark < FIREWORK_RING_MOST; ++spark)
        {
            const int32_t made = Game_Make(self, other, x, y, depth, OBJ_hanabi);
            Game_SetVarOn(made, VAR_set_speed, FIREWORK_FASTEST - ring);
            Game_SetVarOn(made, VAR_set_dir, heading);
            Game_SetBuiltinOn(made, BV_image_blend, colour);
            heading += step;
            if (heading >= FIREWORK_TURN)
            {
                heading -= FIREWORK_TURN;
                step += FIREWORK_STEP_GROWTH;
                break;
            }
        }
}

void Bursting(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_hanabi_count);
    count += Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, count, FIREWORK_BURST_AT)) Burst(self, other);
    const GameValue now = Game_Var(self, VAR_hanabi_count);
    if (now < FIREWORK_GROWN_AT)
    {
        Game_SetBuiltin(self, BV_sprite_index, FIREWORK_FLASH);
        Game_SetBuiltin(self, BV_image_xscale, now * FIREWORK_GROWTH);
        Game_SetBuiltin(self, BV_image_yscale, now * FIREWORK_GROWTH);
    }
    if (now >= FIREWORK_GROWN_AT)
        Game_SetBuiltin(self, BV_image_alpha, (GameValue(FIREWORK_GONE_AT) - now) * FIREWORK_FADE);
    if (now >= FIREWORK_GONE_AT) Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_QVenemy_0_2i_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, FIREWORK_STATS);
    Stage2_SetCollisionMap(self, other);
    Game_Var(self, VAR_set_dir) = 0;
    Game_Var(self, VAR_hanabi_on) = 0;
    Game_Var(self, VAR_hanabi_count) = 0;
    Game_Var(self, VAR_first_sound) = FIREWORK_NO_SOUND;
}

GAME_PRECREATE_INHERITED(QVenemy_0_2i)

void psl_Object_QVenemy_0_2i_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, FIREWORK_HEAD)) return;
    const GameValue heading = Game_Var(self, VAR_set_dir);
    if (!Game_Var(self, VAR_hanabi_on))
    {
        const GameValue stride = GameValue(FIREWORK_SPEED) * Game_Global(VAR_slow_speed);
        Game_HeadingMove(self, other, heading, stride);
        Game_SetBuiltin(self, BV_image_angle, heading + FIREWORK_POINTING);
    }
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (Game_Call(self, other, FN_collision_circle, x, y, FIREWORK_TOUCH, Game_Object(OBJ_player), false,
                  false) != TARGET_NOONE)
        Game_Var(self, VAR_hanabi_on) = 1;
    if (EnemyGround_Solid(self, other, x, y)) Game_Var(self, VAR_hanabi_on) = 1;
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    if (x <= left || x >= left + GAME_VIEW_WIDTH) Game_Var(self, VAR_hanabi_on) = 1;
    if (Game_Var(self, VAR_hanabi_on)) Bursting(self, other);
    if (Game_Var(self, VAR_first_sound) == FIREWORK_NO_SOUND)
        Game_Var(self, VAR_first_sound) =
            Game_Call(self, other, FN_audio_play_sound, FIREWORK_FUSE_SOUND, GAME_SOUND_PRIORITY, false);
}

void psl_Object_QVenemy_0_2i_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, FIREWORK_GRAZE);
}
