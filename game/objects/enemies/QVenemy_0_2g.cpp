// The second stage's ambusher: it lies on the floor disguised, out of the knives' reach and
// harmless to touch, until the player comes near; then it throws the disguise off in a puff of
// mist and hops at her at once. Uncovered it paces and hops like the pouncing cat (a lower
// body, its own hop sound) with the hop's afterimages, and after 400 steps uncovered it puts
// the disguise on again the next time it stands still; a disguise put on again rocks for a
// while once it has settled.
#include "game/objects/enemies/EnemyGround.h"
#include "game/objects/enemies/EnemyLeaper.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr Stage2Stats AMBUSHER_STATS = {100, 25, 7, 5.7, 6.2, 0};
constexpr Stage2Ground AMBUSHER_GROUND = {.ysize = 32};
// Its looks (standing, walking, hopping) and its hop: only these and the leap's numbers are
// read of it.
constexpr EnemyLeaper AMBUSHER_LEAPER = {
    {100, 0, 25, 7, nullptr, 5.7, 6.2, 0}, 0.37, -4, 624, 627, 625, 4, 182, 2, 0,
};
constexpr int AMBUSHER_FAKE = 626;
constexpr Stage2Head AMBUSHER_HEAD = {.stop = Stage2Stop::WorldAfterFirst};
constexpr int AMBUSHER_GRAZE = 32;
// Create lowers it onto the floor's height by this.
constexpr int AMBUSHER_START_DROP = 16;
// The walk is chosen this far into the cycle (the cycle's end is the leaper's).
constexpr int AMBUSHER_WALK_AT = 30;

// Uncovered this long, it disguises itself again once it stands.
constexpr int AMBUSHER_REFAKE_AFTER = 400;
// The puff of mist, behind it, at its foot when it disguises itself.
constexpr int AMBUSHER_MIST_SPRITE = 236;
constexpr int AMBUSHER_MIST_BEHIND = 10;
constexpr int AMBUSHER_MIST_FOOT = 24;
constexpr int AMBUSHER_DISGUISE_SOUND = 178;
// The disguise sinks this much a step (at any speed) until its origin is in the floor, then
// rises out of it a pixel at a time, at most this many times.
constexpr int AMBUSHER_SINK = 4;
constexpr int AMBUSHER_SETTLE_PASSES = 10;
// A disguise put on again rocks from this amplitude, losing a tenth of a degree a step, its
// phase speeding up by five times what it has lost.
constexpr double AMBUSHER_WOBBLE = 5;
constexpr double AMBUSHER_WOBBLE_SPEED = 5;
constexpr double AMBUSHER_WOBBLE_FADE = 0.1;
// The player uncovers it within these of its origin: across, above and below.
constexpr int AMBUSHER_REVEAL_ACROSS = 128;
constexpr int AMBUSHER_REVEAL_ABOVE = 96;
constexpr int AMBUSHER_REVEAL_BELOW = 64;
// The reveal hands over to the hop one count before its take-off, the body back at its height.
constexpr int AMBUSHER_REVEAL_COUNT = 14;
constexpr int AMBUSHER_REVEAL_LIFT = 24;

void Mist(CInstance* self, CInstance* other, const GameValue& y)
{
    const int32_t mist =
        Game_Make(self, other, Game_X(self), y, Game_Builtin(self, BV_depth) + AMBUSHER_MIST_BEHIND,
                  OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, AMBUSHER_MIST_SPRITE);
}

// Uncovered: the time towards the next disguise, put on once it is up and it stands.
void DisguiseTimer(CInstance* self, CInstance* other)
{
    GameValue& uncovered = Game_Var(self, VAR_re_fake_count);
    uncovered += Game_Global(VAR_slow_speed);
    if (!(uncovered >= AMBUSHER_REFAKE_AFTER) ||
        Game_Builtin(self, BV_sprite_index) != Game_Var(self, VAR_stand))
        return;
    Game_Var(self, VAR_fake_on) = 1;
    uncovered = 0;
    Game_Var(self, VAR_re_fake) = 1;
    Mist(self, other, Game_Y(self) + AMBUSHER_MIST_FOOT);
    Game_Sound(self, other, AMBUSHER_DISGUISE_SOUND);
}

bool OriginSolid(CInstance* self, CInstance* other)
{
    return EnemyGround_Solid(self, other, Game_X(self), Game_Y(self));
}

// Sinking until the origin meets the floor, then lifted back out of it; a disguise put on again
// starts to rock there.
void Settle(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_y, Game_Y(self) + AMBUSHER_SINK);
    if (!OriginSolid(self, other)) return;
    for (int pass = 0; pass < AMBUSHER_SETTLE_PASSES; ++pass)
        if (OriginSolid(self, other)) Game_SetBuiltin(self, BV_y, Game_Y(self) - 1);
    Game_Var(self, VAR_fake_landing) = 1;
    if (Game_Var(self, VAR_re_fake))
    {
        Game_Var(self, VAR_re_fake_rot_scale) = AMBUSHER_WOBBLE;
        Game_Var(self, VAR_re_fake) = 0;
    }
}

void Reveal(CInstance* self, CInstance* other)
{
    Mist(self, other, Game_Y(self));
    Game_Sound(self, other, AMBUSHER_DISGUISE_SOUND);
    Game_Var(self, VAR_fake_on) = 0;
    Game_Var(self, VAR_attack_on) = 1;
    Game_Var(self, VAR_attack_count) = AMBUSHER_REVEAL_COUNT;
    Game_SetBuiltin(self, BV_y, Game_Y(self) - AMBUSHER_REVEAL_LIFT);
    EnemyGround_FacePlayer(self);
    Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    Game_Var(self, VAR_fake_landing) = 0;
}

// Disguised: closed to everything, settling, rocking, and watching for the player.
void Disguised(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_re_fake_rot) += Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    if (!Game_Var(self, VAR_fake_landing)) Settle(self, other);
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_fake));
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_fake_number));
    Game_SetBuiltin(self, BV_image_xscale, 1);

    GameValue& amplitude = Game_Var(self, VAR_re_fake_rot_scale);
    Game_Var(self, VAR_re_fake_rot) += (GameValue(AMBUSHER_WOBBLE) - amplitude) * AMBUSHER_WOBBLE_SPEED;
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Sin360(self, other, Game_Var(self, VAR_re_fake_rot)) * amplitude);
    if (amplitude > 0) amplitude -= AMBUSHER_WOBBLE_FADE;

    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue px = Player_X(), py = Player_Y();
    if (x <= px + AMBUSHER_REVEAL_ACROSS && x >= px - AMBUSHER_REVEAL_ACROSS &&
        y >= py - AMBUSHER_REVEAL_BELOW && y <= py + AMBUSHER_REVEAL_ABOVE)
        Reveal(self, other);
}

void UnderBody(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_fake_on)) EnemyLeaper_DrawAfterimages(self, other);
}
} // namespace

void psl_Object_QVenemy_0_2g_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, AMBUSHER_STATS);
    Stage2_SetCollisionMap(self, other);
    Stage2_SetGround(self, other, AMBUSHER_GROUND);
    EnemyLeaper_SetLeap(self, other, AMBUSHER_LEAPER);
    Game_Var(self, VAR_fake) = AMBUSHER_FAKE;
    Game_Var(self, VAR_fake_on) = 1;
    Game_Var(self, VAR_fake_number) = 0;
    Game_Var(self, VAR_re_fake) = 0;
    Game_Var(self, VAR_re_fake_count) = 0;
    Game_Var(self, VAR_fake_landing) = 0;
    Game_Var(self, VAR_re_fake_rot) = 0;
    Game_Var(self, VAR_re_fake_rot_scale) = 0;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + AMBUSHER_START_DROP);
}

GAME_PRECREATE_INHERITED(QVenemy_0_2g)

void psl_Object_QVenemy_0_2g_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, AMBUSHER_HEAD)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == 1) EnemyGround_FacePlayer(self);
    if (!Game_Var(self, VAR_fake_on)) DisguiseTimer(self, other);
    if (Game_Var(self, VAR_fake_on)) Disguised(self, other);
    if (Game_Var(self, VAR_fake_on)) return;

    if (Game_Var(self, VAR_frame_on))
    {
        if (!Game_Var(self, VAR_attack_on)) Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
        if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count),
                                Game_Var(self, VAR_system_random) + AMBUSHER_WALK_AT))
            EnemyGround_ChooseWalk(self);
    }
    EnemyLeaper_ActAfterPace(self, other, AMBUSHER_LEAPER);
}

void psl_Object_QVenemy_0_2g_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_Draw(self, other, AMBUSHER_GRAZE, UnderBody);
}

void psl_Object_QVenemy_0_2g_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    EnemyLeaper_Destroy(self);
}
