// The balloon cat: hanging from four balloons, once awake it keeps station 160 pixels beside
// and 80 above the player, swaying in a wide figure of eight. The first time it is nearly
// still with the air before it clear it starts an attack that never ends: it throws returning
// shots with alternating hands and keeps two or three of them in the air, throwing each one
// it catches again at once.
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HoverCat.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats BALLOON_CAT_STATS = {43, 2, 20, 3, "nekomata", 6, 7, 0};

GameValue BalloonCatFirstWait(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -150, 0);
}
GameValue BalloonPhase(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, 1000);
}

constexpr GameStartValue BALLOON_CAT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_frame_on, 0},
    {VAR_attack, 0},
    {VAR_attack_count, 0, GameStartKind::Computed, BalloonCatFirstWait},
    {VAR_random_r, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_move_dis_x, 0},
    {VAR_move_dis_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_husen_rot1, 0, GameStartKind::Computed, BalloonPhase},
    {VAR_husen_rot2, 0, GameStartKind::Computed, BalloonPhase},
    {VAR_husen_rot3, 0, GameStartKind::Computed, BalloonPhase},
    {VAR_husen_rot4, 0, GameStartKind::Computed, BalloonPhase},
    {VAR_throw, 0},
    {VAR_left_or_right, 0},
    {VAR_throw_number, 1},
    {VAR_throw_count, 0},
    {VAR_gia_count, 0},
};

constexpr EnemyFrame BALLOON_CAT_FRAME = {EnemyDepthRule::Zero, 1, EnemySpriteCall::Extended, 32};

// The hover: its look, 160 beside and 80 above the player on an ellipse 16 across and 64 high.
constexpr int BALLOON_CAT_HOVER_SPRITE = 522;
constexpr int BALLOON_CAT_BESIDE = 160;
constexpr int BALLOON_CAT_ABOVE = 80;
constexpr int BALLOON_CAT_ELLIPSE_X = 16;
constexpr int BALLOON_CAT_ELLIPSE_Y = 64;
constexpr double BALLOON_CAT_STEER_X = 0.1;
constexpr double BALLOON_CAT_STEER_Y = 0.02;
constexpr int BALLOON_CAT_STILL_ENOUGH = 4;
// The sway about the base: 64 pixels each side, 10 up and down at twice the rate.
constexpr int BALLOON_CAT_SWAY_X = 64;
constexpr int BALLOON_CAT_SWAY_Y = 10;
// The throws: the look, wind-up from 10, release from the fourth step, the hands' points, and
// the marks at which more shots are asked for while fewer than two, then three, are out.
constexpr int BALLOON_CAT_THROW_SPRITE = 521;
constexpr int BALLOON_CAT_THROWS_FROM = 10;
constexpr int BALLOON_CAT_RELEASE = 4;
constexpr int BALLOON_CAT_THROW_OVER = 5;
constexpr int BALLOON_CAT_HAND_X[2] = {17, 8};
constexpr int BALLOON_CAT_HAND_Y = 4;
constexpr int BALLOON_CAT_FAN = 30;
constexpr int BALLOON_CAT_SECOND_MARK = 40;
constexpr int BALLOON_CAT_THIRD_MARK = 70;
// The balloons: 2 degrees a step, their rest points 48 above at these offsets, their strings
// in brown to 9 below their centres.
constexpr int BALLOON_SPRITE = 520;
constexpr int BALLOON_OFFSETS[4] = {5, 15, -5, -15};
constexpr int BALLOON_ABOVE = 48;
constexpr int BALLOON_STRING_BELOW = 9;
constexpr int BALLOON_TURN = 2;
constexpr int BALLOON_WHITE = 16777215;
constexpr GameVariable BALLOON_PHASES[4] = {VAR_husen_rot1, VAR_husen_rot2, VAR_husen_rot3, VAR_husen_rot4};

void BalloonCatHover(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_SetBuiltin(self, BV_sprite_index, BALLOON_CAT_HOVER_SPRITE);
    Game_Script(psl_Script_enemy_direction, self, other);
    // Without a player the hover point stays where it was.
    if (Game_Exists(self, other, OBJ_player))
    {
        const int32_t player = Game_Object(OBJ_player);
        const GameValue round = Game_Var(self, VAR_random_r);
        Game_Var(self, VAR_move_dis_y) = Game_BuiltinOf(player, BV_y) - GameValue(BALLOON_CAT_ABOVE) +
                                         Game_Cos360(self, other, round) * GameValue(BALLOON_CAT_ELLIPSE_Y);
        const GameValue side =
            Game_Builtin(self, BV_image_xscale) == 1 ? BALLOON_CAT_BESIDE : -BALLOON_CAT_BESIDE;
        Game_Var(self, VAR_move_dis_x) = Game_BuiltinOf(player, BV_x) + side +
                                         Game_Sin360(self, other, round) * GameValue(BALLOON_CAT_ELLIPSE_X);
    }
    HoverCat_Steer(self, other, Game_Var(self, VAR_move_x),
                   Game_Var(self, VAR_move_dis_x) - Game_Var(self, VAR_temp_x), BALLOON_CAT_STEER_X, slow);
    HoverCat_Steer(self, other, Game_Var(self, VAR_move_y),
                   Game_Var(self, VAR_move_dis_y) - Game_Var(self, VAR_temp_y), BALLOON_CAT_STEER_Y, slow);
    if (Game_Call(self, other, FN_abs, Game_Var(self, VAR_move_x)) < BALLOON_CAT_STILL_ENOUGH &&
        HoverCat_MouthClear(self, other))
        Game_Var(self, VAR_attack) = 1;
    Game_Var(self, VAR_huwahuwa_round) += slow;
}

void BalloonCatAskThrow(CInstance* self)
{
    Game_Var(self, VAR_throw_number) += 1;
    Game_Var(self, VAR_left_or_right) += 1;
    Game_Var(self, VAR_throw) = 0;
}

void BalloonCatThrow(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_SetBuiltin(self, BV_sprite_index, BALLOON_CAT_THROW_SPRITE);
    Game_Var(self, VAR_throw) += slow;
    if (Game_Var(self, VAR_left_or_right) >= 2) Game_Var(self, VAR_left_or_right) = 0;
    const GameValue hand = Game_Var(self, VAR_left_or_right);
    if (Game_Var(self, VAR_throw) < BALLOON_CAT_RELEASE)
    {
        Game_SetBuiltin(self, BV_image_index, hand * GameValue(2));
        return;
    }
    Game_SetBuiltin(self, BV_image_index, hand * GameValue(2) + GameValue(1));
    if (!(Game_Var(self, VAR_throw_count) < Game_Var(self, VAR_throw_number))) return;
    Game_Var(self, VAR_throw_count) = Game_Var(self, VAR_throw_number);
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const int handX = hand == 1 ? BALLOON_CAT_HAND_X[1] : BALLOON_CAT_HAND_X[0];
    const int32_t shot = Game_Make(self, other, Game_X(self) - GameValue(handX) * facing,
                                   Game_Y(self) + GameValue(BALLOON_CAT_HAND_Y),
                                   Game_Builtin(self, BV_depth) - GameValue(1), OBJ_QVenemy_0_83);
    const GameValue turn = Game_Sin360(self, other, Game_Var(self, VAR_throw_count) * GameValue(90)) *
                           GameValue(BALLOON_CAT_FAN);
    Game_SetVarOn(shot, VAR_set_dir, (GameValue(-90) + turn) * facing);
    Game_SetVarOn(shot, VAR_master_ob, Game_Builtin(self, BV_id));
    Game_Var(self, VAR_gia_count) += 1;
    Game_RequestSound(VAR_loop_audio_1025);
}

void BalloonCatAttack(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_Var(self, VAR_attack_count) += slow;
    if (Game_Var(self, VAR_attack_count) >= BALLOON_CAT_THROWS_FROM) BalloonCatThrow(self, other, slow);
    const bool over = Game_Var(self, VAR_throw) > BALLOON_CAT_THROW_OVER;
    if (Game_Var(self, VAR_attack_count) >= BALLOON_CAT_SECOND_MARK && over &&
        Game_Var(self, VAR_gia_count) < 2)
        Game_Var(self, VAR_attack_count) = BALLOON_CAT_SECOND_MARK;
    if (Game_Var(self, VAR_attack_count) >= BALLOON_CAT_THIRD_MARK &&
        Game_Var(self, VAR_throw) > BALLOON_CAT_THROW_OVER && Game_Var(self, VAR_gia_count) < 3)
        Game_Var(self, VAR_attack_count) = BALLOON_CAT_THIRD_MARK;
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_attack_count),
                    BALLOON_CAT_SECOND_MARK) &&
        Game_Var(self, VAR_gia_count) < 2)
        BalloonCatAskThrow(self);
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_attack_count),
                    BALLOON_CAT_THIRD_MARK) &&
        Game_Var(self, VAR_gia_count) < 3)
        BalloonCatAskThrow(self);
}

void BalloonCatMove(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_Var(self, VAR_random_r) += GameValue(2) * slow;
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * slow;
    const GameValue h = Game_Var(self, VAR_huwahuwa_round);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + Game_Sin360(self, other, h) * GameValue(BALLOON_CAT_SWAY_X));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Cos360(self, other, h * GameValue(2)) * GameValue(BALLOON_CAT_SWAY_Y));
}

// Balloon k's centre about its rest point (x + its offset, y - 48).
void BalloonAt(CInstance* self, CInstance* other, int k, GameValue& bx, GameValue& by)
{
    const GameValue r = Game_Var(self, BALLOON_PHASES[k]);
    bx = Game_X(self) + GameValue(BALLOON_OFFSETS[k]) +
         Game_Sin360(self, other, r * GameValue(1.2)) *
             (GameValue(5) * Game_Cos360(self, other, r * GameValue(1.6)));
    by = Game_Y(self) - GameValue(BALLOON_ABOVE) +
         Game_Cos360(self, other, r * GameValue(1.4)) * (GameValue(3) * Game_Sin360(self, other, r));
}
} // namespace

void psl_Object_QVenemy_0_82_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, BALLOON_CAT_STATS, BALLOON_CAT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_82)

void psl_Object_QVenemy_0_82_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, BALLOON_CAT_FRAME)) return;
    if (Game_Var(self, VAR_frame_on))
    {
        const GameValue slow = Game_Global(VAR_slow_speed);
        BalloonCatHover(self, other, slow);
        if (Game_Var(self, VAR_attack)) BalloonCatAttack(self, other, slow);
        BalloonCatMove(self, other, slow);
    }
    for (GameVariable phase : BALLOON_PHASES)
        Game_Var(self, phase) += BALLOON_TURN;
}

void psl_Object_QVenemy_0_82_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, 128, 128)) return;
    GameValue bx[4], by[4];
    for (int k = 0; k < 4; ++k)
    {
        BalloonAt(self, other, k, bx[k], by[k]);
        Game_Call(self, other, FN_draw_sprite, BALLOON_SPRITE, 0, bx[k], by[k]);
    }
    Game_Call(self, other, FN_draw_set_colour, Game_Call(self, other, FN_make_colour_rgb, 144, 96, 21));
    for (int k = 0; k < 4; ++k)
        Game_Call(self, other, FN_draw_line, Game_X(self), Game_Y(self), bx[k],
                  by[k] + GameValue(BALLOON_STRING_BELOW));
    Game_Call(self, other, FN_draw_set_colour, BALLOON_WHITE);
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    Game_Script(psl_Script_mp_sweeper, self, other, BALLOON_CAT_FRAME.grazeRadius);
}

// It leaves nothing behind of its own.
void psl_Object_QVenemy_0_82_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
