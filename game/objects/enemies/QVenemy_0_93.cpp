// The cat egg: it lies still until the player comes within 128 pixels, then counts: at 10 it
// cracks with a sound and puffs of smoke, and at 60 it hatches a breathing flying cat and
// throws off its shell cap, staying behind as an empty shell. Nothing hurts it and it hurts
// nothing.
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
constexpr EnemyStats EGG_STATS = {43, 2, 20, 3, "nekomata", 6, 7, 2};

GameValue EggSide(CInstance* self, CInstance* other)
{
    const GameValue coin = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
    return coin == 0 ? 1 : -1;
}

constexpr GameStartValue EGG_START_VALUES[] = {
    {VAR_count, 0},
    {VAR_move_on, 0},
};

// The player near: within 128 pixels of the point 24 above her origin.
constexpr int EGG_NEAR = 128;
constexpr int EGG_PLAYER_HEIGHT = 24;
// The crack at 10 with its sound and smoke until 15, the hatch at 60 with its sounds.
constexpr int EGG_CRACK_AT = 10;
constexpr int EGG_SMOKE_UNTIL = 15;
constexpr int EGG_HATCH_AT = 60;
constexpr int EGG_CRACK_SOUND = 151;
constexpr int EGG_HATCH_SOUNDS[] = {150, 9};
constexpr int EGG_SMOKE_SPREAD_X = 12;
constexpr int EGG_SMOKE_BELOW = 10;
constexpr int EGG_SMOKE_SPREAD_Y = 5;
// The shell cap: 12 above the egg, thrown within 10 degrees of straight up at 2, spinning.
constexpr int EGG_CAP_SPRITE = 511;
constexpr int EGG_CAP_FRAME = 3;
constexpr int EGG_CAP_ABOVE = 12;
constexpr int EGG_CAP_SPIN = 5;
constexpr int EGG_CAP_UP = 180;
constexpr int EGG_CAP_SPREAD = 10;
constexpr int EGG_CAP_SPEED = 2;
// Its frames: whole, cracked, hatched.
constexpr int EGG_WHOLE = 0;
constexpr int EGG_CRACKED = 1;
constexpr int EGG_HATCHED = 2;

bool EggReached(CInstance* self, CInstance* other, int mark)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_count), mark).Bool();
}

void EggHatch(CInstance* self, CInstance* other)
{
    const GameValue depth = Game_Builtin(self, BV_depth);
    Game_Make(self, other, Game_X(self), Game_Y(self), depth + GameValue(1), OBJ_QVenemy_0_92);
    const int32_t cap = Game_Make(self, other, Game_X(self), Game_Y(self) - GameValue(EGG_CAP_ABOVE),
                                  depth - GameValue(1), OBJ_tamago_kakera);
    Game_SetVarOn(cap, VAR_angle, Game_Call(self, other, FN_random_range, -EGG_CAP_SPIN, EGG_CAP_SPIN));
    Game_SetVarOn(cap, VAR_set_dir,
                  GameValue(EGG_CAP_UP) +
                      Game_Call(self, other, FN_random_range, -EGG_CAP_SPREAD, EGG_CAP_SPREAD));
    Game_SetVarOn(cap, VAR_set_speed, EGG_CAP_SPEED);
    Game_SetBuiltin(self, BV_image_index, EGG_HATCHED);
    for (int sound : EGG_HATCH_SOUNDS)
        Game_Sound(self, other, sound);
}
} // namespace

void psl_Object_QVenemy_0_93_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, EGG_STATS, EGG_START_VALUES);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_image_xscale, EggSide(self, other));
}

GAME_PRECREATE_INHERITED(QVenemy_0_93)

void psl_Object_QVenemy_0_93_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other)) return;
    if (Enemy_TransitionGate(self, other)) return;
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_frameout, self, other, 320, 180)) return;
    Game_SetBuiltin(self, BV_image_speed, 0);
    const int32_t player = Game_Object(OBJ_player);
    const GameValue distance =
        Game_Call(self, other, FN_point_distance, Game_X(self), Game_Y(self), Game_BuiltinOf(player, BV_x),
                  Game_BuiltinOf(player, BV_y) - GameValue(EGG_PLAYER_HEIGHT));
    if (distance <= EGG_NEAR) Game_Var(self, VAR_move_on) = 1;
    if (Game_Var(self, VAR_move_on)) Game_Var(self, VAR_count) += Game_Global(VAR_slow_speed);
    if (EggReached(self, other, EGG_CRACK_AT))
    {
        Game_SetBuiltin(self, BV_image_index, EGG_CRACKED);
        Game_Sound(self, other, EGG_CRACK_SOUND);
    }
    const GameValue count = Game_Var(self, VAR_count);
    if (count >= EGG_CRACK_AT && count < EGG_SMOKE_UNTIL)
    {
        const GameValue x =
            Game_X(self) + Game_Call(self, other, FN_random_range, -EGG_SMOKE_SPREAD_X, EGG_SMOKE_SPREAD_X);
        const GameValue y = Game_Y(self) + GameValue(EGG_SMOKE_BELOW) +
                            Game_Call(self, other, FN_random_range, -EGG_SMOKE_SPREAD_Y, EGG_SMOKE_SPREAD_Y);
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - GameValue(1), OBJ_smoke);
    }
    if (EggReached(self, other, EGG_HATCH_AT)) EggHatch(self, other);
    if (count < EGG_CRACK_AT) Game_SetBuiltin(self, BV_image_index, EGG_WHOLE);
    if (count >= EGG_CRACK_AT && count < EGG_HATCH_AT) Game_SetBuiltin(self, BV_image_index, EGG_CRACKED);
    if (count >= EGG_HATCH_AT) Game_SetBuiltin(self, BV_image_index, EGG_HATCHED);
}

void psl_Object_QVenemy_0_93_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    const GameValue count = Game_Var(self, VAR_count);
    if (count >= EGG_CRACK_AT && count < EGG_HATCH_AT)
        Game_Call(self, other, FN_draw_sprite, EGG_CAP_SPRITE, EGG_CAP_FRAME, Game_X(self),
                  Game_Y(self) - GameValue(EGG_CAP_ABOVE));
}
