// The sword knife's cuts and trail: its edge, from the origin (or 48 pixels behind it while
// rushing) to the tip 47 pixels out, cuts every enemy it touches at most one step in six,
// pulling the blade toward each; the last 17 places and angles, newest first, make the ribbon
// drawn behind it.
#include "game/objects/weapons/SordKnife.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WeaponHit.h"

namespace
{
// The edge reaches this far from the origin to the tip.
constexpr int SORD_TIP = 47;
// The cut: three quarters of the player's attack, as kind 7, and a pull toward the enemy.
constexpr WeaponHitKind WEAPON_HIT_SORD = {6, 7, GameSoundHit::Counted, 0.75};
constexpr int SORD_CUT_SHAKE = 1;
// The trail keeps this step's entry and the 16 before it.
constexpr int SORD_TRAIL_LAST = 16;
// The ribbon: its sprite (one frame per quad, newest first), the tip's corners a fifth of a
// degree off the blade, and the inner corners 7 pixels out and 20 degrees off.
constexpr int SORD_RIBBON_SPRITE = 74;
constexpr double SORD_RIBBON_TIP_TURN = 0.2;
constexpr int SORD_RIBBON_INNER = 7;
constexpr int SORD_RIBBON_INNER_TURN = 20;
// The highlight: a frame of its sprite half a pixel off the origin, away from the point.
constexpr int SORD_SHINE_SPRITE = 73;
constexpr int SORD_SHINE_FRAME = 4;
constexpr double SORD_SHINE_OFFSET = 0.5;


void SordRememberIn(CInstance* self, CInstance* other, GameVariable history, const GameValue& value)
{
    GameValue& past = Game_Var(self, history);
    past = Game_Script(psl_Script_array_shift, self, other, past, 0, SORD_TRAIL_LAST);
    Game_SetElement(past, 0, value);
}
} // namespace

void SordKnife_Cut(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_collision_interval) == 0)
    {
        const GameValue angle = Game_Builtin(self, BV_image_angle);
        const GameValue behind = Game_Var(self, VAR_rush_speed);
        const GameValue x1 = Game_X(self) + Game_Sin360(self, other, angle + 90) * behind;
        const GameValue y1 = Game_Y(self) + Game_Cos360(self, other, angle + 90) * behind;
        const GameValue x2 = Game_X(self) + Game_Sin360(self, other, angle - 90) * SORD_TIP;
        const GameValue y2 = Game_Y(self) + Game_Cos360(self, other, angle - 90) * SORD_TIP;
        if (Game_Call(self, other, FN_collision_line, x1, y1, x2, y2, TARGET_ALL, 1, 1) != TARGET_NOONE)
        {
            const GameValue list =
                Game_Script(psl_Script_collision_l, self, other, x1, y1, x2, y2, TARGET_ALL, 1, 1);
            for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, list); i += 1)
            {
                const GameValue enemy = Game_Call(self, other, FN_ds_list_find_value, list, i);
                if (!Weapon_MayHit(self, other, enemy)) continue;
                // The pull moves only the blade, so it may follow the enemy's marks.
                Weapon_HitEnemy(self, other, enemy, WEAPON_HIT_SORD);
                Weapon_PullToward(self, other, Game_Target(enemy));
                Game_Var(self, VAR_collision_interval) = 1;
                Game_Script(psl_Script_window_shake, self, other, SORD_CUT_SHAKE);
                Game_RequestSound(VAR_loop_audio_1033);
            }
            Game_Call(self, other, FN_ds_list_destroy, list);
        }
    }
    Weapon_CoolDown(self);
}

void SordKnife_Remember(CInstance* self, CInstance* other)
{
    SordRememberIn(self, other, VAR_afterarray_x, Game_X(self));
    SordRememberIn(self, other, VAR_afterarray_y, Game_Y(self));
    SordRememberIn(self, other, VAR_afterarray_a, Game_Builtin(self, BV_image_angle));
}

// The ribbon from the tip of each stored blade to the next older one, the blade, and its
// highlight.
void psl_Object_sord_knife_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue& pastX = Game_Var(self, VAR_afterarray_x);
    const GameValue& pastY = Game_Var(self, VAR_afterarray_y);
    const GameValue& pastA = Game_Var(self, VAR_afterarray_a);
    auto corner = [&](const GameValue& i, double turn, int reach, bool across)
    {
        const GameValue a = Game_Element(pastA, i.Int()) - 90 + turn;
        return across ? Game_Element(pastX, i.Int()) + Game_Sin360(self, other, a) * reach
                      : Game_Element(pastY, i.Int()) + Game_Cos360(self, other, a) * reach;
    };
    const GameValue n = Game_Call(self, other, FN_array_length_1d, pastX);
    for (GameValue i = 0; i < n - 1; i += 1)
    {
        const GameValue older = i + 1;
        Game_Call(self, other, FN_draw_sprite_pos, SORD_RIBBON_SPRITE, i,
                  corner(i, -SORD_RIBBON_TIP_TURN, SORD_TIP, true),
                  corner(i, -SORD_RIBBON_TIP_TURN, SORD_TIP, false),
                  corner(older, -SORD_RIBBON_TIP_TURN, SORD_TIP, true),
                  corner(older, -SORD_RIBBON_TIP_TURN, SORD_TIP, false),
                  corner(older, SORD_RIBBON_INNER_TURN, SORD_RIBBON_INNER, true),
                  corner(older, SORD_RIBBON_INNER_TURN, SORD_RIBBON_INNER, false),
                  corner(i, SORD_RIBBON_INNER_TURN, SORD_RIBBON_INNER, true),
                  corner(i, SORD_RIBBON_INNER_TURN, SORD_RIBBON_INNER, false), 1);
    }
    Game_Call(self, other, FN_draw_self);
    const GameValue away = Game_Var(self, VAR_set_dir) + 90;
    Game_Call(self, other, FN_draw_sprite, SORD_SHINE_SPRITE, SORD_SHINE_FRAME,
              Game_X(self) - SORD_SHINE_OFFSET + Game_Sin360(self, other, away) * SORD_SHINE_OFFSET,
              Game_Y(self) - SORD_SHINE_OFFSET + Game_Cos360(self, other, away) * SORD_SHINE_OFFSET);
}
