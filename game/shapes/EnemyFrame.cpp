// The standard enemy's Step gates and Draw.
#include "game/shapes/EnemyFrame.h"

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/GameConstants.h"

namespace
{
// Behind the player by this much.
constexpr int ENEMY_BEHIND_PLAYER = 10;
// Beyond these margins of the view the Step waits; beyond these the Draw draws nothing.
constexpr int ENEMY_WAIT_MARGIN_X = 320;
constexpr int ENEMY_WAIT_MARGIN_Y = 180;
constexpr int ENEMY_HIDE_MARGIN = 128;
// The same white serves as the sprite's blend colour, where it leaves the picture's own colours,
// and as the fog colour of the hit flash.
constexpr int ENEMY_WHITE = 16777215;

// The view's corner, from the camera of view 0.
struct EnemyViewCorner
{
    GameValue x, y;
};
// The corner is asked of the camera anew at each call, so a caller always tests against the view
// as it stands at that moment.
EnemyViewCorner ViewCorner(CInstance* self, CInstance* other)
{
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    return {Game_Call(self, other, FN_camera_get_view_x, camera),
            Game_Call(self, other, FN_camera_get_view_y, camera)};
}

// `frame_on` turns 1 once the origin is inside the view, and 0 once it is past the view
// enlarged by the wait margins.
void ActivateByView(CInstance* self, CInstance* other)
{
    const EnemyViewCorner view = ViewCorner(self, other);
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    GameValue& on = Game_Var(self, VAR_frame_on);
    // The tests are strict and need both axes, so an origin exactly on the view's edge does not
    // switch it on. With view.x 1000, x must lie between 1000 and 1640.
    if (view.x < x && x < view.x + GAME_VIEW_WIDTH && view.y < y && y < view.y + GAME_VIEW_HEIGHT) on = 1;
    // One axis past its margin is enough. Between the two zones `frame_on` keeps its value: with
    // view.x 1000, an enemy at x 1700 stays as it was and turns off only below 680 or above 1960,
    // so it does not flicker at the edge.
    if (x < view.x - ENEMY_WAIT_MARGIN_X || x > view.x + GAME_VIEW_WIDTH + ENEMY_WAIT_MARGIN_X ||
        y < view.y - ENEMY_WAIT_MARGIN_Y || y > view.y + GAME_VIEW_HEIGHT + ENEMY_WAIT_MARGIN_Y)
        on = 0;
}

void DrawBody(CInstance* self, CInstance* other, EnemySpriteCall call)
{
    // The shake goes into the drawn x alone; the instance's own `x`, which movement and collisions
    // use, is left as it is.
    const GameValue x = Game_Builtin(self, BV_x) + Game_Var(self, VAR_dmage_shockwave);
    const GameValue y = Game_Builtin(self, BV_y);
    if (call == EnemySpriteCall::Plain)
        Game_Call(self, other, FN_draw_sprite, Game_Builtin(self, BV_sprite_index),
                  Game_Builtin(self, BV_image_index), x, y);
    else if (call == EnemySpriteCall::ExtendedUnscaled)
        Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
                  Game_Builtin(self, BV_image_index), x, y, 1, 1, Game_Builtin(self, BV_image_angle),
                  ENEMY_WHITE, 1);
    else
        Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
                  Game_Builtin(self, BV_image_index), x, y, Game_Builtin(self, BV_image_xscale),
                  Game_Builtin(self, BV_image_yscale), Game_Builtin(self, BV_image_angle), ENEMY_WHITE, 1);
}
} // namespace

bool Enemy_StepFrame(CInstance* self, CInstance* other, const EnemyFrame& frame)
{
    if (Enemy_PauseGate(self, other)) return false;
    // A held enemy skips the transition gate and so reaches the death test and the flash below.
    // `ivent_freez` is read only when `sceneHold` is set.
    if ((!frame.sceneHold || !Game_Var(self, VAR_ivent_freez)) && Enemy_TransitionGate(self, other))
        return false;

    if (frame.depth == EnemyDepthRule::Zero)
        Game_SetBuiltin(self, BV_depth, 0);
    else
        Enemy_DepthFromPlayer(self, other, ENEMY_BEHIND_PLAYER);

    // This stands before the time stop, so an enemy can be defeated while time is stopped. The
    // Step goes on after the chain, and a `death` that leaves self alive with no hit points is
    // called again on the next Step that gets here.
    if (Game_Var(self, VAR_enemy_hp) <= 0)
    {
        if (frame.death)
            frame.death(self, other);
        else
            Enemy_Die(self, other, frame.gemGrade);
    }
    Enemy_FlashAndShake(self);

    if (Game_Script(psl_Script_theworld, self, other)) return false;
    // True here means the caller's own code still runs, with `frame_on` untouched.
    if (!frame.stepsPastTimeStop) return true;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_frameout, self, other, ENEMY_WAIT_MARGIN_X, ENEMY_WAIT_MARGIN_Y)) return false;
    // The hold returns before the activation, so `frame_on` keeps its value for as long as the
    // scene lasts.
    if (frame.sceneHold && Game_Var(self, VAR_ivent_freez)) return false;
    ActivateByView(self, other);
    return true;
}

void Enemy_DrawFrame(CInstance* self, CInstance* other, const EnemyFrame& frame)
{
    if (Game_Script(psl_Script_frameout, self, other, ENEMY_HIDE_MARGIN, ENEMY_HIDE_MARGIN)) return;
    Enemy_DrawBodyAndFlash(self, other, frame.sprite);
    if (frame.overBody) frame.overBody(self, other);
    if (frame.grazeRadius > 0) Game_Script(psl_Script_mp_sweeper, self, other, frame.grazeRadius);
}

void Enemy_DrawBodyAndFlash(CInstance* self, CInstance* other, EnemySpriteCall call)
{
    DrawBody(self, other, call);
    if (Game_Var(self, VAR_damage_flash))
    {
        // Fog from 0 to 1 covers the sprite fully, which leaves a plain white silhouette. It must
        // be switched off again after the pass, because the setting stays for whatever is drawn
        // next.
        Game_Call(self, other, FN_gpu_set_fog, 1, ENEMY_WHITE, 0, 1);
        DrawBody(self, other, call);
        Game_Call(self, other, FN_gpu_set_fog, 0, ENEMY_WHITE, 0, 0);
    }
}

bool Enemy_PauseGate(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_pause_code, self, other).Bool();
}

bool Enemy_TransitionGate(CInstance* self, CInstance* other)
{
    // The existence test comes first so that the variable is never read from an absent object.
    return Game_Exists(self, other, OBJ_input_task) && Game_VarOf(Game_Object(OBJ_input_task), VAR_ignore_A);
}

void Enemy_DepthFromPlayer(CInstance* self, CInstance* other, int offset)
{
    // A greater depth is drawn further back: with the player at depth -5 and offset 10, self gets
    // 5 and appears behind her.
    if (Game_Exists(self, other, OBJ_player))
        Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + offset);
}

void Enemy_ActivateByView(CInstance* self, CInstance* other)
{
    ActivateByView(self, other);
}

void Enemy_DrawSelfNear(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_frameout, self, other, ENEMY_HIDE_MARGIN, ENEMY_HIDE_MARGIN)) return;
    Game_Call(self, other, FN_draw_self);
}

