// The second stage's floating column-summoner: while idle it bobs about its rest height and
// drifts towards the player with a pulsing speed; with its cooldown over and her within 128
// pixels across it stops and trembles, and 60 counts in it raises twelve segments over the
// view's whole height where its attack began, then pulls her towards itself for 70 counts. An
// attack lasts 130 counts and a cooldown of 200 follows. Three afterimages follow it. It acts
// only while the view is near.
#include "game/objects/enemies/EnemyGround.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr Stage2Stats SUMMONER_STATS = {500, 30, 12, 6, 7.2, 0};
constexpr Stage2Head SUMMONER_HEAD = {.death = Stage2Death::Big, .gems = 4};
constexpr int SUMMONER_GRAZE = 50;
constexpr int SUMMONER_IDLE = 618, SUMMONER_ATTACKING = 619;
constexpr GameVariable SUMMONER_TRAILS[] = {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x,
                                            VAR_afterarray_y, VAR_afterarray_xscale};
constexpr int SUMMONER_TRAIL_LAST = 15;
struct SummonerAfterimage
{
    int entry;
    double alpha;
};
constexpr SummonerAfterimage SUMMONER_AFTERIMAGES[] = {{15, 0.25}, {10, 0.5}, {5, 0.75}};
constexpr int SUMMONER_WHITE = 16777215;
// Idle: the bob's phase speed, the steering's pull and limit, the drift's factor about 1.5.
constexpr double SUMMONER_BOB_RATE = 0.25;
constexpr double SUMMONER_PULL = 0.01;
constexpr double SUMMONER_TOP_SPEED = 2;
constexpr double SUMMONER_DRIFT = 1.5;
// Walls are looked for this far ahead at the rest height.
constexpr int SUMMONER_WALL_AHEAD = 48;
// It attacks with the player within this across; its first cooldown is drawn up to this.
constexpr int SUMMONER_REACH = 128;
constexpr int SUMMONER_FIRST_COOL_DOWN_MOST = 400;
// The attack: the tremble's phase speed and growth, the cry at the first count, the column and
// the pull from the second, the end at the third, then the cooldown.
constexpr double SUMMONER_TREMBLE_RATE = 5;
constexpr double SUMMONER_TREMBLE_GROWTH = 0.02;
constexpr int SUMMONER_CRY_AT = 1;
constexpr int SUMMONER_COLUMN_AT = 60;
constexpr int SUMMONER_END_AT = 130;
constexpr int SUMMONER_COOL_DOWN = 200;
constexpr int SUMMONER_CRY = 186;
constexpr int SUMMONER_COLUMN_SOUNDS[] = {21, 9};
// Shakes every 6 steps, stronger once the column stands.
constexpr int SUMMONER_SHAKE_WEAK = 2, SUMMONER_SHAKE_STRONG = 5;
constexpr int SUMMONER_SHAKE_RESTART = -5;
// The column: twelve segments 30 apart from the view's top, one layer behind it.
constexpr int SUMMONER_SEGMENTS = 12;
constexpr int SUMMONER_SEGMENT = 30;
// The pull: a tenth of the gap, a sixteenth of a thousandth less per pixel of it (none from 160).
constexpr double SUMMONER_PULL_MOST = 0.1;
constexpr double SUMMONER_PULL_FADE = 0.000625;
constexpr int SUMMONER_PULL_HEIGHT = 32;
// The position: the bob's and the tremble's heights and the tremble's width.
constexpr int SUMMONER_BOB = 48;
constexpr int SUMMONER_TREMBLE = 6;

constexpr GameStartValue SUMMONER_TRAIL_VALUES[] = {
    {VAR_afterarray_index, 0, GameStartKind::Array},  {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},      {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
};

GameValue Sin(CInstance* self, CInstance* other, const GameValue& a)
{
    return Game_Sin360(self, other, a);
}
GameValue Cos(CInstance* self, CInstance* other, const GameValue& a)
{
    return Game_Cos360(self, other, a);
}

void Idle(CInstance* self, CInstance* other)
{
    GameValue& phase = Game_Var(self, VAR_huwahuwa_round);
    phase += GameValue(SUMMONER_BOB_RATE) * Game_Global(VAR_slow_speed);
    GameValue& velocity = Game_Var(self, VAR_x_velo);
    if (Game_X(self) < EnemyGround_PlayerX())
    {
        if (velocity < SUMMONER_TOP_SPEED) velocity += SUMMONER_PULL;
        Game_SetBuiltin(self, BV_image_xscale, -1);
    }
    else
    {
        if (velocity > -SUMMONER_TOP_SPEED) velocity -= SUMMONER_PULL;
        Game_SetBuiltin(self, BV_image_xscale, 1);
    }
    const GameValue h = Game_Var(self, VAR_huwahuwa_round);
    GameValue& restX = Game_Var(self, VAR_temp_x);
    restX += Game_Var(self, VAR_x_velo) *
             (GameValue(SUMMONER_DRIFT) +
              GameValue(SUMMONER_DRIFT) * Sin(self, other, h * 2) * Cos(self, other, h * 1.2));
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x));
    const GameValue x = Game_X(self), restY = Game_Var(self, VAR_temp_y);
    if (EnemyGround_Solid(self, other, x + SUMMONER_WALL_AHEAD, restY) && Game_Var(self, VAR_x_velo) > 0)
        Game_Var(self, VAR_x_velo) = 0;
    if (EnemyGround_Solid(self, other, x - SUMMONER_WALL_AHEAD, restY) && Game_Var(self, VAR_x_velo) < 0)
        Game_Var(self, VAR_x_velo) = 0;
    const GameValue px = EnemyGround_PlayerX();
    if (Game_Var(self, VAR_attack_interval) <= 0 && px - SUMMONER_REACH <= x && x <= px + SUMMONER_REACH)
    {
        Game_Var(self, VAR_attack_on) = 1;
        Game_Var(self, VAR_atk_x) = x;
        Game_Var(self, VAR_atk_y) = Game_Y(self);
    }
    GameValue& coolDown = Game_Var(self, VAR_attack_interval);
    if (coolDown > 0) coolDown -= Game_Global(VAR_slow_speed);
}

void Column(CInstance* self, CInstance* other)
{
    const GameValue ax = Game_Var(self, VAR_atk_x);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue depth = Game_Builtin(self, BV_depth) + 1;
    for (int i = 0; i < SUMMONER_SEGMENTS; ++i)
        Game_Make(self, other, ax, top + SUMMONER_SEGMENT * i, depth, OBJ_QVenemy_0_2m);
    for (int sound : SUMMONER_COLUMN_SOUNDS)
        Game_Sound(self, other, sound);
}

// The player drawn across towards it, the harder the nearer she is.
void Pull(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = EnemyGround_PlayerX(), py = EnemyGround_PlayerY();
    const GameValue x = Game_X(self);
    const GameValue gap = Game_Call(self, other, FN_point_distance, x, py - SUMMONER_PULL_HEIGHT, px,
                                    py - SUMMONER_PULL_HEIGHT);
    GameValue strength = GameValue(SUMMONER_PULL_MOST) - GameValue(SUMMONER_PULL_FADE) * gap;
    if (strength <= 0) strength = 0;
    Game_SetBuiltinOn(player, BV_x, px + (x - px) * strength);
}

void Attack(CInstance* self, CInstance* other)
{
    const GameValue& slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_attack_round) += GameValue(SUMMONER_TREMBLE_RATE) * slow;
    GameValue& span = Game_Var(self, VAR_attack_span);
    if (span < 1) span += SUMMONER_TREMBLE_GROWTH;
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), SUMMONER_CRY_AT))
        Game_Sound(self, other, SUMMONER_CRY);
    Game_SetBuiltin(self, BV_sprite_index, SUMMONER_ATTACKING);
    Game_Var(self, VAR_attack_count) += slow;
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), SUMMONER_COLUMN_AT))
        Column(self, other);
    if (Game_Var(self, VAR_attack_count) >= SUMMONER_END_AT)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack_span) = 0;
        Game_Var(self, VAR_attack_on) = 0;
        Game_Var(self, VAR_attack_interval) = SUMMONER_COOL_DOWN;
        Game_SetBuiltin(self, BV_sprite_index, SUMMONER_IDLE);
        Game_Var(self, VAR_x_velo) = 0;
    }
    GameValue& shake = Game_Var(self, VAR_attack_shake);
    shake += slow;
    if (shake >= 1)
    {
        Game_Script(psl_Script_window_shake, self, other,
                    Game_Var(self, VAR_attack_count) < SUMMONER_COLUMN_AT ? SUMMONER_SHAKE_WEAK
                                                                          : SUMMONER_SHAKE_STRONG);
        Game_Var(self, VAR_attack_shake) = SUMMONER_SHAKE_RESTART;
    }
    if (Game_Var(self, VAR_attack_count) >= SUMMONER_COLUMN_AT &&
        !Game_FirstVarOr(OBJ_player, VAR_stop, 0).Bool())
        Pull(self, other);
}

void Place(CInstance* self, CInstance* other)
{
    const GameValue h = Game_Var(self, VAR_huwahuwa_round), a = Game_Var(self, VAR_attack_round);
    const GameValue span = Game_Var(self, VAR_attack_span);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Sin(self, other, h * 2.5) * SUMMONER_BOB * Cos(self, other, h * 1.5) +
                        Sin(self, other, a * 2.5) * SUMMONER_TREMBLE * Cos(self, other, a * 1.5) * span);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) +
                        Cos(self, other, a * 2) * SUMMONER_TREMBLE * Sin(self, other, a * 3.5) * span);
}

void RecordTrail(CInstance* self, CInstance* other)
{
    const GameValue values[] = {Game_Builtin(self, BV_sprite_index), Game_Builtin(self, BV_image_index),
                                Game_X(self), Game_Y(self), Game_Builtin(self, BV_image_xscale)};
    for (size_t i = 0; i < std::size(SUMMONER_TRAILS); ++i)
    {
        GameValue& trail = Game_Var(self, SUMMONER_TRAILS[i]);
        trail = Game_Script(psl_Script_array_shift, self, other, trail, 0, SUMMONER_TRAIL_LAST);
        Game_SetElement(trail, 0, values[i]);
    }
}

void UnderBody(CInstance* self, CInstance* other)
{
    const GameValue recorded =
        Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_index));
    for (const SummonerAfterimage& image : SUMMONER_AFTERIMAGES)
    {
        if (!(recorded > image.entry)) continue;
        Game_Call(self, other, FN_draw_sprite_ext,
                  Game_Element(Game_Var(self, VAR_afterarray_index), image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_image), image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_x), image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_y), image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_xscale), image.entry), 1, 0, SUMMONER_WHITE,
                  image.alpha);
    }
}
} // namespace

void psl_Object_QVenemy_0_2l_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, SUMMONER_STATS);
    Game_Var(self, VAR_frame_on) = 0;
    Stage2_SetCollisionMap(self, other);
    Game_Var(self, VAR_huwahuwa_round) = 0;
    Game_Var(self, VAR_temp_y) = Game_Y(self);
    Game_Var(self, VAR_temp_x) = Game_X(self);
    Game_Var(self, VAR_x_velo) = 0;
    Game_Var(self, VAR_attack_round) = 0;
    Game_Var(self, VAR_attack_span) = 0;
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_atk_x) = Game_X(self);
    Game_Var(self, VAR_atk_y) = Game_Y(self);
    Game_Var(self, VAR_attack_interval) =
        Game_Call(self, other, FN_random_range, 0, SUMMONER_FIRST_COOL_DOWN_MOST);
    Game_Var(self, VAR_attack_shake) = 0;
    Game_SetStartValues(self, other, SUMMONER_TRAIL_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_2l)

void psl_Object_QVenemy_0_2l_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, SUMMONER_HEAD)) return;
    if (Game_Var(self, VAR_frame_on))
    {
        if (Game_Var(self, VAR_attack_on))
            Attack(self, other);
        else
            Idle(self, other);
        Place(self, other);
    }
    RecordTrail(self, other);
}

void psl_Object_QVenemy_0_2l_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_Draw(self, other, SUMMONER_GRAZE, UnderBody);
}
