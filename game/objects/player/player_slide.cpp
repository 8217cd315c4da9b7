// Sliding: from a crouch the jump button shoots the player forward low to the ground at a fixed
// speed; the slide brakes and stands up again unless a low ceiling keeps it down, hits the
// enemies it touches once and bounces back off them. On a platform that can be dropped through
// the same input asks the platform to let the player fall.
#include "game/objects/player/Player.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/WeaponHit.h"

namespace
{
constexpr int SOUND_SLIDE = 13;
constexpr int ANIM_SLIDE = 8;
// A count this high ends the slide at its next end test.
constexpr int SLIDE_CUT_OFF = 500;
constexpr int SLIDE_TIME_COST = 5;
// The drop-through handshake with the platform carrier: standing on such a platform, and the
// drop asked for.
constexpr int THROUGH_STANDING = 1;
constexpr int THROUGH_DROP = 2;
// The hit circle lies ahead of the feet.
constexpr int SLIDE_HIT_AHEAD = 24;
constexpr int SLIDE_HIT_RAISE = 4;
constexpr int SLIDE_HIT_RADIUS = 8;
// A hit cuts the slide to the last quarter of its braking and throws it back.
constexpr double SLIDE_HIT_CUT = 0.75;
constexpr int SLIDE_HIT_BOUNCE = 2;
constexpr WeaponHitKind WEAPON_HIT_SLIDE = {3, 8, GameSoundHit::NotCounted};

bool SlideIs(CInstance* self, GameVariable var, int value)
{
    return Game_Var(self, var) == value;
}

// A slide begins (or begins again from under a ceiling) at full speed with its low profile.
void SlideBegin(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_sliding) = 1;
    Game_Var(self, VAR_sliding_count) = 0;
    Game_Var(self, VAR_sliding_friction2) = 0;
    Game_Var(self, VAR_jumprelease) = 0;
    Game_Var(self, VAR_sliding_box2) = Game_Var(self, VAR_sliding_box);
    Game_Var(self, VAR_sliding_hit) = 0;
    Game_Sound(self, other, SOUND_SLIDE);
}

// Whether the slide's whole length (with its braking) has run.
bool SlideOver(CInstance* self)
{
    return Game_Var(self, VAR_sliding_count) >=
           Game_Var(self, VAR_sliding_len) + Game_Var(self, VAR_sliding_friction);
}

// The fresh jump press of a crouching player.
bool SlideFreshPress(CInstance* self)
{
    return SlideIs(self, VAR_crouchdown, 1) && SlideIs(self, VAR_sliding, 0) &&
           Game_Var(self, VAR_p_button01) && SlideIs(self, VAR_jumprelease, 1);
}

// The slide's hits: every enemy in the circle ahead that the weapons may hit is hit, and each
// one cuts the slide short and throws it back. The list is freed in this step.
void SlideHits(CInstance* self, CInstance* other)
{
    const GameValue px = Game_Builtin(self, BV_x) + Game_Var(self, VAR_player_dir) * SLIDE_HIT_AHEAD;
    const GameValue py = Game_Builtin(self, BV_y) - SLIDE_HIT_RAISE;
    if (Game_Call(self, other, FN_collision_circle, px, py, SLIDE_HIT_RADIUS, TARGET_ALL, true, true) ==
        TARGET_NOONE)
        return;
    const GameValue list =
        Game_Script(psl_Script_collision_c, self, other, px, py, SLIDE_HIT_RADIUS, TARGET_ALL, true, true);
    for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, list); i += 1)
    {
        const GameValue entry = Game_Call(self, other, FN_ds_list_find_value, list, i);
        if (!IsEnemy(self, other, entry)) continue;
        if (!Enemy_TakesWeaponHits(Game_VarOf(Game_Target(entry), VAR_invincible))) continue;
        Weapon_HitEnemy(self, other, entry, WEAPON_HIT_SLIDE);
        Game_Var(self, VAR_sliding_hit) = 1;
        Game_Var(self, VAR_sliding_count) =
            Game_Var(self, VAR_sliding_len) + Game_Var(self, VAR_sliding_friction) * SLIDE_HIT_CUT;
        Game_Var(self, VAR_sliding_friction2) += Game_Var(self, VAR_sliding_speed) * SLIDE_HIT_BOUNCE;
    }
    Game_Call(self, other, FN_ds_list_destroy, list);
}

// Whether any of the six probes of the slide's front and back, moved by `dx`, is solid.
bool SlideBlocked(CInstance* self, CInstance* other, const GameValue& dx)
{
    const GameValue top = Game_Builtin(self, BV_bbox_top) + 4 + Game_Var(self, VAR_sliding_box2);
    const GameValue bottom = Game_Builtin(self, BV_bbox_bottom);
    for (GameBuiltinVariable side : {BV_bbox_right, BV_bbox_left})
    {
        const GameValue px = Game_Builtin(self, side) + dx;
        if (Player_Solid(self, other, px, bottom - 8) || Player_Solid(self, other, px, top) ||
            Player_Solid(self, other, px, bottom - 24))
            return true;
    }
    return false;
}
} // namespace

// Phase 15: ignored input or an open dialogue box ends a running slide at its next end test.
// A missing input object ignores nothing.
void Player_SlideCutOff(CInstance* self, CInstance* other)
{
    if (Game_FirstVarOr(OBJ_input_task, VAR_ignore_A, 0) && SlideIs(self, VAR_sliding, 1))
        Game_Var(self, VAR_sliding_count) = SLIDE_CUT_OFF;
    if (Game_Exists(self, other, OBJ_textbox) && SlideIs(self, VAR_sliding, 1))
        Game_Var(self, VAR_sliding_count) = SLIDE_CUT_OFF;
}

// Phase 22: the start, the count, the end test (held down under a ceiling), the braking, the
// restart from under a ceiling, the drop-through request and the hits.
void Player_Slide(CInstance* self, CInstance* other)
{
    if (Game_Global(VAR_exaction) >= 1 && SlideFreshPress(self) && SlideIs(self, VAR_sliding_or_through, 0))
    {
        SlideBegin(self, other);
        Game_Var(self, VAR_time_decrease) += SLIDE_TIME_COST;
    }
    if (SlideIs(self, VAR_sliding, 1) && SlideIs(self, VAR_knock_back, 0))
    {
        Game_Var(self, VAR_sliding_count) += 1;
        Game_Var(self, VAR_crouchdown) = 1;
        Player_SetVisionAnim(ANIM_SLIDE);
    }
    if (SlideOver(self) || Game_Var(self, VAR_knock_back))
    {
        const GameValue top = Game_Builtin(self, BV_bbox_top);
        if (!Player_Solid(self, other, Game_Builtin(self, BV_bbox_right), top) &&
            !Player_Solid(self, other, Game_Builtin(self, BV_bbox_left), top))
        {
            Game_Var(self, VAR_sliding_count) = 0;
            Game_Var(self, VAR_sliding) = 0;
            Game_Var(self, VAR_sliding_box2) = 0;
            Game_Var(self, VAR_sliding_mid) = 0;
            Game_Var(self, VAR_jumprelease) = 0;
            Game_Var(self, VAR_secondjump) = 1;
        }
        else
        {
            Game_Var(self, VAR_sliding_mid) = 1;
            Player_SetVisionAnim(ANIM_CROUCH);
        }
    }
    if (Game_Var(self, VAR_sliding_count) >= Game_Var(self, VAR_sliding_len) &&
        SlideIs(self, VAR_sliding_mid, 0))
        Game_Var(self, VAR_sliding_friction2) +=
            Game_Var(self, VAR_sliding_speed) / Game_Var(self, VAR_sliding_friction);
    if (SlideOver(self) && Game_Var(self, VAR_p_button01) && SlideIs(self, VAR_jumprelease, 1))
    {
        SlideBegin(self, other);
        Game_Var(self, VAR_sliding_mid) = 0;
    }
    if (SlideFreshPress(self) && SlideIs(self, VAR_sliding_or_through, THROUGH_STANDING))
    {
        Game_Var(self, VAR_sliding_or_through) = THROUGH_DROP;
        Game_Var(self, VAR_jumprelease) = 0;
        Game_Var(self, VAR_p_button01) = 0;
    }
    if (!SlideIs(self, VAR_sliding_or_through, THROUGH_DROP)) Game_Var(self, VAR_sliding_or_through) = 0;
    if (SlideIs(self, VAR_sliding, 1) && SlideIs(self, VAR_sliding_hit, 0) &&
        SlideIs(self, VAR_skill_invincible, 0))
        SlideHits(self, other);
}

// Phase 23, its end: a slide that no ceiling holds moves by its speed less its braking, in
// water and slow water more slowly; a probe of its front or back in solid ground keeps it
// where it is for this step.
void Player_SlideMove(CInstance* self, CInstance* other, PlayerStep& step)
{
    if (!SlideIs(self, VAR_sliding_mid, 0) || !SlideIs(self, VAR_sliding, 1)) return;
    const GameValue dir = Game_Var(self, VAR_player_dir);
    if (dir != 1 && dir != -1) return;
    const GameValue move = (Game_Var(self, VAR_sliding_speed) - Game_Var(self, VAR_sliding_friction2)) *
                           Game_Var(self, VAR_water_resistance) * step.water_slow_x;
    const GameValue dx = dir == 1 ? move : GameValue(0) - move;
    if (!SlideBlocked(self, other, dx)) Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + dx);
}
