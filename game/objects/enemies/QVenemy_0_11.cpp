// The falling hazard: it hangs where it was placed until the player comes within 80 pixels of
// it sideways while it lies in the view's height, then drops straight down, crashes onto the
// ground with a screen shake, debris and two sounds, and stays there as a platform the player
// can stand on and drop through. Only while it falls does touching it hurt; the weapons never
// hit it, and nothing of its own ever removes it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats HAZARD_STATS = {2, 3, 32, 2, nullptr, 0, 0, ENEMY_CLOSED, true};
constexpr GameStartValue HAZARD_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_collision_on, 1},
    {VAR_platform_move, 10},
    {VAR_x_move, 0},
    {VAR_y_move, 0},
    {VAR_drop, 0},
    {VAR_drop_end, 0},
    {VAR_anim, 2},
    {VAR_down_through, 1},
    {VAR_not_fighting, 1},
};

// Drawn this much in front of the player.
constexpr int HAZARD_BEFORE_PLAYER = -10;
// The platform is solid from above while the player's origin is above y + 23, and no longer
// once it is below y + 27; between the two the flag keeps its value.
constexpr int HAZARD_SOLID_ABOVE = 23;
constexpr int HAZARD_OPEN_BELOW = 27;
// The fall per step, and in the player's slow mode (when it also carries her).
constexpr int HAZARD_FALL = 8;
constexpr int HAZARD_SLOW_FALL = 2;
// The ground is probed this far below the origin, just under the body's mask.
constexpr int HAZARD_PROBE = 40;
// Landed, it rises out of the ground by at most this many pixels a step.
constexpr int HAZARD_LIFT_PASSES = 10;
// Its frames: hanging, falling, and the landing's from 2 to 9 by half frames.
constexpr int HAZARD_FRAME_FALLING = 1;
constexpr int HAZARD_FRAME_LAST = 9;
constexpr double HAZARD_FRAME_STEP = 0.5;
// It falls once the player is closer than this sideways.
constexpr int HAZARD_REACH = 80;
// The screen's shake and the sounds of the start and of the landing.
constexpr int HAZARD_START_SHAKE = 1;
constexpr int HAZARD_LAND_SHAKE = 4;
constexpr int HAZARD_START_SOUND = 55;
constexpr int HAZARD_LAND_SOUNDS[] = {128, 16};
// The debris: two big pieces from above its origin, four small ones spread along its foot.
constexpr int HAZARD_DEBRIS_ABOVE = 32;
constexpr int HAZARD_DEBRIS_FOOT = 21;
constexpr int HAZARD_DEBRIS_SPREAD = 40;
constexpr int HAZARD_BIG_PIECES = 2;
constexpr int HAZARD_SMALL_PIECES = 4;
constexpr int HAZARD_BIG_PIECE = 1;
constexpr int HAZARD_SMALL_PIECE = 0;

bool HazardGround(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self) + HAZARD_PROBE)
        .Bool();
}

void HazardPiece(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, int piece)
{
    const int32_t made = Game_Make(self, other, x, y, 0, OBJ_drop_chandelier);
    Game_SetBuiltinOn(made, BV_image_index, piece);
}

void HazardBigPieces(CInstance* self, CInstance* other)
{
    for (int i = 0; i < HAZARD_BIG_PIECES; ++i)
        HazardPiece(self, other, Game_X(self), Game_Y(self) - HAZARD_DEBRIS_ABOVE, HAZARD_BIG_PIECE);
}

// The platform flag follows the player's height (a room without a player leaves it as it is).
void HazardPlatformFlag(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_player)) return;
    const GameValue playerY = Player_Y();
    GameValue& solid = Game_Var(self, VAR_collision_on);
    if (playerY < Game_Y(self) + HAZARD_SOLID_ABOVE) solid = 1;
    if (playerY > Game_Y(self) + HAZARD_OPEN_BELOW) solid = 0;
}

void HazardLand(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_drop_end) = 1;
    Game_Script(psl_Script_window_shake, self, other, HAZARD_LAND_SHAKE);
    HazardBigPieces(self, other);
    for (int i = 0; i < HAZARD_SMALL_PIECES; ++i)
    {
        const GameValue spread =
            Game_Call(self, other, FN_random_range, -HAZARD_DEBRIS_SPREAD, HAZARD_DEBRIS_SPREAD);
        HazardPiece(self, other, Game_X(self) + spread, Game_Y(self) + HAZARD_DEBRIS_FOOT,
                    HAZARD_SMALL_PIECE);
    }
    for (int sound : HAZARD_LAND_SOUNDS)
        Game_Sound(self, other, sound);
}

// One falling step: down at its own pace (the game's slow speed plays no part), landing once the
// point under it is solid. It hurts on contact the whole way, the landing step included.
void HazardFall(CInstance* self, CInstance* other)
{
    if (Game_FirstVarOr(OBJ_player, VAR_slow, 0))
    {
        Game_SetBuiltin(self, BV_y, Game_Y(self) + HAZARD_SLOW_FALL);
        Game_Var(self, VAR_y_move) = HAZARD_SLOW_FALL;
    }
    else
    {
        Game_SetBuiltin(self, BV_y, Game_Y(self) + HAZARD_FALL);
    }
    if (HazardGround(self, other)) HazardLand(self, other);
    Game_Var(self, VAR_invincible) = ENEMY_CONTACT_ONLY;
}

// One landed step: it works itself out of the ground, each pass testing where the last left it,
// and plays its landing frames once.
void HazardRest(CInstance* self, CInstance* other)
{
    for (int i = 0; i < HAZARD_LIFT_PASSES; ++i)
        if (HazardGround(self, other)) Game_SetBuiltin(self, BV_y, Game_Y(self) - 1);
    GameValue& anim = Game_Var(self, VAR_anim);
    if (anim < HAZARD_FRAME_LAST) anim += HAZARD_FRAME_STEP;
    Game_SetBuiltin(self, BV_image_index, anim);
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
}

// Hanging: it lets go once it lies in the view's height and the player is close sideways. In a
// room without a player it keeps hanging.
void HazardWait(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_image_index, 0);
    if (!Game_Exists(self, other, OBJ_player)) return;
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue y = Game_Y(self);
    const GameValue x = Game_X(self);
    const GameValue playerX = Player_X();
    if (!(top <= y && y <= top + GAME_VIEW_HEIGHT)) return;
    if (!(playerX - HAZARD_REACH < x && x < playerX + HAZARD_REACH)) return;
    Game_Var(self, VAR_drop) = 1;
    Game_SetBuiltin(self, BV_image_index, HAZARD_FRAME_FALLING);
    Game_Script(psl_Script_window_shake, self, other, HAZARD_START_SHAKE);
    HazardBigPieces(self, other);
    Game_Sound(self, other, HAZARD_START_SOUND);
}
} // namespace

void psl_Object_QVenemy_0_11_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, HAZARD_STATS, HAZARD_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_11)

void psl_Object_QVenemy_0_11_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Only the Step chooses the frame.
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (Enemy_PauseGate(self, other)) return;
    if (Enemy_TransitionGate(self, other)) return;
    Enemy_DepthFromPlayer(self, other, HAZARD_BEFORE_PLAYER);
    HazardPlatformFlag(self, other);
    Game_Var(self, VAR_x_move) = 0;
    Game_Var(self, VAR_y_move) = 0;
    // Its own time-stop gate: a falling body hangs in the air, harmless, until time runs again.
    if (Game_Script(psl_Script_theworld, self, other))
    {
        Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
        return;
    }
    if (Game_Var(self, VAR_drop) == 1)
    {
        if (Game_Var(self, VAR_drop_end) == 0)
            HazardFall(self, other);
        else if (Game_Var(self, VAR_drop_end) == 1)
            HazardRest(self, other);
        return;
    }
    HazardWait(self, other);
}

void psl_Object_QVenemy_0_11_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawSelfNear(self, other);
}
