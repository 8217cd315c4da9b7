// The flame boss's weaving flier: released in numbers near the boss, it fades in, weaves in a
// looping figure of 48 pixels round a travelling centre, gathers 256 pixels to the boss's side
// of the player and 32 above her, and once 100 counts old sweeps past her across the screen,
// leaving 32 pixels beyond the view's far edge. It dies at one hit; far off it waits.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats FLIER_STATS = {1, 3, 24, 0, "suiko", 3, 7.2, ENEMY_OPEN};
constexpr int FLIER_WHITE = 16777215;
constexpr int FLIER_WAIT_MARGIN_X = 320;
constexpr int FLIER_WAIT_MARGIN_Y = 180;
constexpr int FLIER_HIDE_MARGIN = 128;
// The weave's reach, and the centre's speed term: the distance + 90, at most 150, a share of it
// a step.
constexpr int FLIER_WEAVE = 48;
constexpr int FLIER_SPEED_BASE = 90;
constexpr double FLIER_SPEED_TOP = 150;
constexpr double FLIER_SPEED_SHARE = 0.03;
// The facing bands of the sideways speed: fast left, nearly still, fast right.
constexpr double FLIER_FAST = 3;
constexpr double FLIER_STILL = 1.5;
// The gathering point beside the player and the sweep's goal past her, and when each is set.
constexpr int FLIER_GATHER_AT = 1;
constexpr int FLIER_SWEEP_AT = 100;
constexpr int FLIER_GATHER_BESIDE = 256;
constexpr int FLIER_GATHER_ABOVE = 32;
constexpr int FLIER_SWEEP_PAST = 1280;
constexpr int FLIER_FADE_STEPS = 10;
constexpr int FLIER_EXIT_BEYOND = 32;
// The looks by facing: sprite and horizontal scale.
struct FlierLook
{
    int sprite;
    int xscale;
};
// VAR_anim_dir indexes this table, so the order must stay left, still, right. Both fast looks
// share sprite 417, and the leftward one is mirrored by a scale of -1.
constexpr FlierLook FLIER_LOOKS[] = {{417, -1}, {416, 1}, {417, 1}};

GameValue FlierPlayerX(CInstance*, CInstance*)
{
    return Player_X();
}
GameValue FlierPlayerY(CInstance*, CInstance*)
{
    return Player_Y();
}
// A random starting phase keeps fliers released together from weaving in step.
GameValue FlierPhase(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, 960);
}
GameValue FlierHeading(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_point_direction, Game_Var(self, VAR_temp_x), Game_Var(self, VAR_temp_y),
                     Game_Var(self, VAR_dis_x), Game_Var(self, VAR_dis_y));
}
GameValue FlierDistance(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_point_distance, Game_Var(self, VAR_temp_x), Game_Var(self, VAR_temp_y),
                     Game_Var(self, VAR_dis_x), Game_Var(self, VAR_dis_y));
}

// FlierHeading and FlierDistance read dis_x, dis_y, temp_x and temp_y, so their rows must stay
// below the four that fill those variables.
constexpr GameStartValue FLIER_START_VALUES[] = {
    {VAR_dis_x, 0, GameStartKind::Computed, FlierPlayerX},
    {VAR_dis_y, 0, GameStartKind::Computed, FlierPlayerY},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_rot, 0, GameStartKind::Computed, FlierPhase},
    {VAR_dir, 0, GameStartKind::Computed, FlierHeading},
    {VAR_move_speed, 0, GameStartKind::Computed, FlierDistance},
    {VAR_set_dir, 0},
    {VAR_count, 0},
    {VAR_anim_dir, 0},
};

constexpr GameVariable FLIER_AFTERIMAGES[] = {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x,
                                              VAR_afterarray_y, VAR_afterarray_xscale};

// The count grows by the slow speed, not by one, so the test against a mark goes through the
// slow_round script rather than a plain equality.
bool FlierReached(CInstance* self, CInstance* other, int mark)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_count), mark).Bool();
}

void FlierBody(CInstance* self, CInstance* other)
{
    // The shockwave shake is added only to the drawn x; the position that the weave and the exit
    // test use is untouched.
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self) + Game_Var(self, VAR_dmage_shockwave),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), FLIER_WHITE, Game_Builtin(self, BV_image_alpha));
}
} // namespace

void psl_Object_QVenemy_0_51_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, FLIER_STATS, FLIER_START_VALUES);
    // Step_0 raises the alpha from its count, so starting at 0 keeps the flier invisible until its
    // first full step.
    Game_SetBuiltin(self, BV_image_alpha, 0);
}

GAME_PRECREATE_INHERITED(QVenemy_0_51)

void psl_Object_QVenemy_0_51_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other)) return;
    if (Enemy_TransitionGate(self, other)) return;
    // Death and the hit flash come before the time-stop return, so a flier whose health runs out
    // in stopped time still dies at once. The two gates above hold back both.
    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_DieSmall(self, other, true);
    Enemy_FlashAndShake(self);
    if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    Game_Script(psl_Script_slow_motion, self, other);
    // Returning here freezes the phase, the centre and the count together, so a flier that waited
    // far off resumes exactly where it left off.
    if (Game_Script(psl_Script_frameout, self, other, FLIER_WAIT_MARGIN_X, FLIER_WAIT_MARGIN_Y).Bool())
        return;

    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_rot) += slow;
    const GameValue rot = Game_Var(self, VAR_rot);
    // The position is worked out afresh from the centre each step, never added to, so the weave
    // cannot drift. With rot at 30, x is 48 * sin 90 * cos 60 = 24 right of the centre, and y is
    // 48 * cos 120 * sin 150 = 12 above it.
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + GameValue(FLIER_WEAVE) * Game_Sin360(self, other, rot * 3) *
                                                     Game_Cos360(self, other, rot * 2));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + GameValue(FLIER_WEAVE) * Game_Cos360(self, other, rot * 4) *
                                                     Game_Sin360(self, other, rot * 5));
    // point_direction gives 0 for right and 90 for up, while the moves below take the sine for x
    // and the cosine for y. The added 90 joins the two: a goal to the right gives 90, so x grows;
    // a goal straight above gives 180, so y shrinks.
    Game_Var(self, VAR_dir) = FlierHeading(self, other) + 90;
    // With the share of 0.03, the centre moves 2.7 pixels a step at the goal and 4.5 from 60
    // pixels away onwards. It never drops to zero, so the centre keeps moving about its goal
    // instead of settling on it.
    Game_Var(self, VAR_move_speed) = FlierDistance(self, other) + FLIER_SPEED_BASE;
    if (Game_Var(self, VAR_move_speed) >= FLIER_SPEED_TOP) Game_Var(self, VAR_move_speed) = FLIER_SPEED_TOP;
    const GameValue heading = Game_Var(self, VAR_dir);
    const GameValue pace = Game_Var(self, VAR_move_speed) * FLIER_SPEED_SHARE;
    Game_Var(self, VAR_temp_x) +=
        Game_Sin360(self, other, heading) * Game_Var(self, VAR_move_speed) * FLIER_SPEED_SHARE * slow;
    Game_Var(self, VAR_temp_y) +=
        Game_Cos360(self, other, heading) * Game_Var(self, VAR_move_speed) * FLIER_SPEED_SHARE * slow;

    // The pace leaves out the slow speed, so slow motion does not change the facing. Between 1.5
    // and 3 either way no band matches and the last look is kept, which stops the sprite
    // flickering between two looks.
    const GameValue sideways = Game_Sin360(self, other, heading) * pace;
    if (sideways < -FLIER_FAST) Game_Var(self, VAR_anim_dir) = 0;
    if (sideways > -FLIER_STILL && sideways < FLIER_STILL) Game_Var(self, VAR_anim_dir) = 1;
    if (sideways > FLIER_FAST) Game_Var(self, VAR_anim_dir) = 2;

    Game_Var(self, VAR_count) += slow;
    // The start value 0 makes the left side the default. With any value other than 0 or 1, dis_x
    // keeps its goal and the exit test below never passes.
    const bool leftSide = Game_Var(self, VAR_set_dir) == GameValue(0);
    const bool rightSide = Game_Var(self, VAR_set_dir) == GameValue(1);
    if (FlierReached(self, other, FLIER_GATHER_AT))
    {
        // With the player at x 1000 and y 500, a left-side flier gathers at 744, 468.
        if (leftSide) Game_Var(self, VAR_dis_x) = FlierPlayerX(self, other) - FLIER_GATHER_BESIDE;
        if (rightSide) Game_Var(self, VAR_dis_x) = FlierPlayerX(self, other) + FLIER_GATHER_BESIDE;
        Game_Var(self, VAR_dis_y) = FlierPlayerY(self, other) - FLIER_GATHER_ABOVE;
    }
    if (FlierReached(self, other, FLIER_SWEEP_AT))
    {
        // The goal lies far past the player so that the centre does not reach it before the flier
        // leaves the view. Only dis_x changes, so the sweep keeps the height chosen when
        // gathering.
        if (leftSide) Game_Var(self, VAR_dis_x) = FlierPlayerX(self, other) + FLIER_SWEEP_PAST;
        if (rightSide) Game_Var(self, VAR_dis_x) = FlierPlayerX(self, other) - FLIER_SWEEP_PAST;
    }
    const GameValue count = Game_Var(self, VAR_count);
    Game_SetBuiltin(self, BV_image_alpha, count < FLIER_FADE_STEPS ? count * 0.1 : GameValue(1));
    // Leaving is tested only from the sweep on, since a flier still gathering may be outside the
    // view. Each side checks the far edge it is heading for, not the one it came from.
    if (count >= FLIER_SWEEP_AT)
    {
        const GameValue viewX = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
        if ((leftSide && Game_X(self) >= viewX + GAME_VIEW_WIDTH + FLIER_EXIT_BEYOND) ||
            (rightSide && Game_X(self) <= viewX - FLIER_EXIT_BEYOND))
            Game_Call(self, other, FN_instance_destroy);
    }
    const int look = Game_Var(self, VAR_anim_dir).Int();
    if (look >= 0 && look < 3)
    {
        Game_SetBuiltin(self, BV_sprite_index, FLIER_LOOKS[look].sprite);
        Game_SetBuiltin(self, BV_image_xscale, FLIER_LOOKS[look].xscale);
    }
}

void psl_Object_QVenemy_0_51_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // This margin is narrower than the waiting one in Step_0, so between the two the flier goes on
    // moving without being drawn.
    if (Game_Script(psl_Script_frameout, self, other, FLIER_HIDE_MARGIN, FLIER_HIDE_MARGIN).Bool()) return;
    FlierBody(self, other);
    if (Game_Var(self, VAR_damage_flash).Bool())
    {
        // White fog over the whole depth range turns the second drawing into a solid white
        // silhouette. It must be switched off again afterwards, or whatever is drawn next would
        // turn white too.
        Game_Call(self, other, FN_gpu_set_fog, true, FLIER_WHITE, 0, 1);
        FlierBody(self, other);
        Game_Call(self, other, FN_gpu_set_fog, false, FLIER_WHITE, 0, 0);
    }
}

// It keeps no afterimages; the variables are cleared all the same.
void psl_Object_QVenemy_0_51_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    for (GameVariable afterimage : FLIER_AFTERIMAGES)
        Game_Var(self, afterimage) = 0;
}
