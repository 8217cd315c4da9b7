// The breakable props' Step gates, armour and Draw.
#include "game/shapes/BreakableFrame.h"

#include "game/shapes/DoorKnifeStop.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/KnifeRelease.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int BREAKABLE_WAIT_MARGIN_Y = 180;
constexpr int BREAKABLE_HIDE_MARGIN = 128;
// The armoured frame, and the extra actions from which on it breaks like the others.
constexpr int BREAKABLE_ARMOURED_FRAME = 5;
constexpr int BREAKABLE_ARMOUR_LIFTED = 4;
// A knife knocked away shakes the screen this much unless a shake of 1 or more runs.
constexpr double BREAKABLE_KNIFE_SHAKE = 0.5;
constexpr double BREAKABLE_SHAKE_RUNNING = 1;
constexpr int BREAKABLE_FACE_SPRITE = 836;
constexpr int BREAKABLE_WHITE = 16777215;

// A thrown knife in the sprite box falls off with its clang and the screen's small shake; a
// stuck knife in it falls silently. One of each a step.
void KnockKnivesAway(CInstance* self, CInstance* other)
{
    Game_ReleaseKnifeUnderSprite(self, other);
    const GameValue left = Game_X(self) - Game_Builtin(self, BV_sprite_xoffset);
    const GameValue top = Game_Y(self) - Game_Builtin(self, BV_sprite_yoffset);
    if (!Game_DoorStopsKnife(self, other, left, top, left + Game_Builtin(self, BV_sprite_width),
                             top + Game_Builtin(self, BV_sprite_height)))
        return;
    Game_RequestSound(VAR_loop_audio_1006);
    const GameValue shake = Game_FirstVarOr(OBJ_scroll, VAR_vertical_shake, 0);
    if (Game_Call(self, other, FN_abs, shake) < BREAKABLE_SHAKE_RUNNING)
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, BREAKABLE_KNIFE_SHAKE);
}
} // namespace

bool Breakable_Step(CInstance* self, CInstance* other, const BreakableFrame& frame)
{
    if (Game_Script(psl_Script_frameout, self, other, frame.waitMarginX, BREAKABLE_WAIT_MARGIN_Y))
        return false;
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    if (Game_Exists(self, other, OBJ_input_task) && Game_VarOf(Game_Object(OBJ_input_task), VAR_ignore_A))
        return false;
    if (frame.own) frame.own(self, other);

    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_Break(self, other, frame.reward);
    if (frame.hitShowsFace && Game_Var(self, VAR_damage_flash)) Game_Var(self, VAR_face_vis) = 1;
    Enemy_FlashAndShake(self);

    if (Game_Script(psl_Script_theworld, self, other)) return false;
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (Game_Builtin(self, BV_image_index) == BREAKABLE_ARMOURED_FRAME)
    {
        if (Game_Global(VAR_exaction) < BREAKABLE_ARMOUR_LIFTED)
        {
            Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
            KnockKnivesAway(self, other);
        }
        else
            Game_Var(self, VAR_invincible) = ENEMY_WEAPONS_ONLY;
    }
    return true;
}

void Breakable_Draw(CInstance* self, CInstance* other, bool withFace)
{
    if (Game_Script(psl_Script_frameout, self, other, BREAKABLE_HIDE_MARGIN, BREAKABLE_HIDE_MARGIN)) return;
    Game_TimeStopTinted(self, other,
                        [&]
                        {
                            Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
                            if (!withFace) return;
                            const GameValue face = Game_Var(self, VAR_face_number);
                            if (face > 0 && !Game_Var(self, VAR_face_vis))
                                Game_Call(self, other, FN_draw_sprite_ext, BREAKABLE_FACE_SPRITE, face - 1,
                                          Game_X(self), Game_Y(self), Game_Var(self, VAR_face_dir), 1, 0,
                                          BREAKABLE_WHITE, 1);
                        });
}
