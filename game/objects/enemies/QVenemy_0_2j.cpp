// The second stage's floating column-raiser: while idle it bobs about its rest height and
// drifts towards the player with a wobbling speed; hanging within 16 pixels of her it stops,
// trembles, shakes the screen, shows a charge mark under itself and 60 counts in raises a
// column of segments from just below where its attack began down to the ground. An attack
// lasts 100 counts and a cooldown of 200 follows. Three afterimages and a trailing part follow
// it. It acts only while the view is near.
#include "game/objects/enemies/EnemyGround.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr Stage2Stats RAISER_STATS = {500, 30, 12, 6, 7.2, 0};
constexpr Stage2Head RAISER_HEAD = {.death = Stage2Death::Big, .gems = 4};
constexpr int RAISER_GRAZE = 50;
constexpr int RAISER_IDLE = 638, RAISER_ATTACKING = 639, RAISER_PART = 640, RAISER_MARK = 602;
constexpr GameVariable RAISER_TRAILS[] = {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x,
                                          VAR_afterarray_y, VAR_afterarray_xscale};
constexpr int RAISER_TRAIL_LAST = 15;
struct RaiserAfterimage
{
    int entry;
    double alpha;
};
constexpr RaiserAfterimage RAISER_AFTERIMAGES[] = {{15, 0.25}, {10, 0.5}, {5, 0.75}};
// The trailing part is drawn with the afterimage of this entry.
constexpr int RAISER_PART_ENTRY = 5;
constexpr int RAISER_WHITE = 16777215;
// Idle: the bob's phase speed, the steering's pull and limit, the drift's factor about 1.5.
constexpr double RAISER_BOB_RATE = 0.25;
constexpr double RAISER_PULL = 0.01;
constexpr double RAISER_TOP_SPEED = 2;
constexpr double RAISER_DRIFT = 1.5;
// Walls are looked for this far ahead at the rest height.
constexpr int RAISER_WALL_AHEAD = 48;
// It attacks with the player within this across.
constexpr int RAISER_REACH = 16;
// The attack: the tremble's phase speed and growth, the cry at the first count, the column at
// the second, the end at the third, then the cooldown.
constexpr double RAISER_TREMBLE_RATE = 5;
constexpr double RAISER_TREMBLE_GROWTH = 0.02;
constexpr int RAISER_CRY_AT = 1;
constexpr int RAISER_COLUMN_AT = 60;
constexpr int RAISER_END_AT = 100;
constexpr int RAISER_COOL_DOWN = 200;
constexpr int RAISER_CRY = 186;
constexpr int RAISER_COLUMN_SOUNDS[] = {53, 9};
// Shakes every 6 steps, stronger once the column stands.
constexpr int RAISER_SHAKE_WEAK = 2, RAISER_SHAKE_STRONG = 5;
constexpr int RAISER_SHAKE_RESTART = -5;
// The column: ground looked for every 32 pixels from 32 below, ten times, then refined upwards
// every 4 pixels; segments 128 apart from 32 below, one layer behind it.
constexpr int RAISER_COLUMN_TOP = 32;
constexpr int RAISER_PROBES = 10;
constexpr int RAISER_PROBE_STEP = 32;
constexpr int RAISER_REFINE_STEP = 4;
constexpr int RAISER_SEGMENT = 128;
// The charge mark sits this far below it.
constexpr int RAISER_MARK_BELOW = 44;
// The position: the bob's and the tremble's heights and the tremble's width.
constexpr int RAISER_BOB = 48;
constexpr int RAISER_TREMBLE = 6;

constexpr GameStartValue RAISER_TRAIL_VALUES[] = {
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
    phase += GameValue(RAISER_BOB_RATE) * Game_Global(VAR_slow_speed);
    GameValue& velocity = Game_Var(self, VAR_x_velo);
    if (Game_X(self) < EnemyGround_PlayerX())
    {
        if (velocity < RAISER_TOP_SPEED) velocity += RAISER_PULL;
        Game_SetBuiltin(self, BV_image_xscale, -1);
    }
    else
    {
        if (velocity > -RAISER_TOP_SPEED) velocity -= RAISER_PULL;
        Game_SetBuiltin(self, BV_image_xscale, 1);
    }
    const GameValue h = Game_Var(self, VAR_huwahuwa_round);
    GameValue& restX = Game_Var(self, VAR_temp_x);
    restX += Game_Var(self, VAR_x_velo) *
             (GameValue(RAISER_DRIFT) + Cos(self, other, h * 1.2) * RAISER_DRIFT * Sin(self, other, h * 2));
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x));
    const GameValue x = Game_X(self), restY = Game_Var(self, VAR_temp_y);
    if (EnemyGround_Solid(self, other, x + RAISER_WALL_AHEAD, restY) && Game_Var(self, VAR_x_velo) > 0)
        Game_Var(self, VAR_x_velo) = 0;
    if (EnemyGround_Solid(self, other, x - RAISER_WALL_AHEAD, restY) && Game_Var(self, VAR_x_velo) < 0)
        Game_Var(self, VAR_x_velo) = 0;
    const GameValue px = EnemyGround_PlayerX();
    if (Game_Var(self, VAR_attack_interval) <= 0 && px - RAISER_REACH <= x && x <= px + RAISER_REACH)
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
    const GameValue ax = Game_Var(self, VAR_atk_x), ay = Game_Var(self, VAR_atk_y);
    GameValue ground = 0;
    for (int i = 0; i < RAISER_PROBES; ++i)
    {
        const GameValue probe = ay + RAISER_COLUMN_TOP + RAISER_PROBE_STEP * i;
        if (!EnemyGround_Solid(self, other, ax, probe)) continue;
        for (int j = 0; j < RAISER_PROBES; ++j)
        {
            const GameValue point = probe - RAISER_REFINE_STEP * j;
            if (!EnemyGround_Solid(self, other, ax, point))
            {
                ground = point;
                break;
            }
        }
        break;
    }
    const GameValue segments =
        Game_Call(self, other, FN_floor, (ground - (ay - RAISER_COLUMN_TOP)) / RAISER_SEGMENT) + 1;
    const GameValue depth = Game_Builtin(self, BV_depth) + 1;
    for (int k = 0; GameValue(k) < segments; ++k)
        Game_Make(self, other, ax, ay + RAISER_COLUMN_TOP + RAISER_SEGMENT * k, depth, OBJ_QVenemy_0_2k);
    for (int sound : RAISER_COLUMN_SOUNDS)
        Game_Sound(self, other, sound);
}

void Attack(CInstance* self, CInstance* other)
{
    const GameValue& slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_attack_round) += GameValue(RAISER_TREMBLE_RATE) * slow;
    GameValue& span = Game_Var(self, VAR_attack_span);
    if (span < 1) span += RAISER_TREMBLE_GROWTH;
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), RAISER_CRY_AT))
        Game_Sound(self, other, RAISER_CRY);
    Game_SetBuiltin(self, BV_sprite_index, RAISER_ATTACKING);
    Game_Var(self, VAR_attack_count) += slow;
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), RAISER_COLUMN_AT))
        Column(self, other);
    if (Game_Var(self, VAR_attack_count) >= RAISER_END_AT)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack_span) = 0;
        Game_Var(self, VAR_attack_on) = 0;
        Game_Var(self, VAR_attack_interval) = RAISER_COOL_DOWN;
        Game_SetBuiltin(self, BV_sprite_index, RAISER_IDLE);
        Game_Var(self, VAR_x_velo) = 0;
    }
    GameValue& shake = Game_Var(self, VAR_attack_shake);
    shake += slow;
    if (shake >= 1)
    {
        Game_Script(psl_Script_window_shake, self, other,
                    Game_Var(self, VAR_attack_count) < RAISER_COLUMN_AT ? RAISER_SHAKE_WEAK
                                                                        : RAISER_SHAKE_STRONG);
        Game_Var(self, VAR_attack_shake) = RAISER_SHAKE_RESTART;
    }
}

void Place(CInstance* self, CInstance* other)
{
    const GameValue h = Game_Var(self, VAR_huwahuwa_round), a = Game_Var(self, VAR_attack_round);
    const GameValue span = Game_Var(self, VAR_attack_span);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Sin(self, other, h * 2.5) * RAISER_BOB * Cos(self, other, h * 1.5) +
                        Sin(self, other, a * 2.5) * RAISER_TREMBLE * Cos(self, other, a * 1.5) * span);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) +
                        Cos(self, other, a * 2) * RAISER_TREMBLE * Sin(self, other, a * 3.5) * span);
}

void RecordTrail(CInstance* self, CInstance* other)
{
    const GameValue values[] = {Game_Builtin(self, BV_sprite_index), Game_Builtin(self, BV_image_index),
                                Game_X(self), Game_Y(self), Game_Builtin(self, BV_image_xscale)};
    for (size_t i = 0; i < std::size(RAISER_TRAILS); ++i)
    {
        GameValue& trail = Game_Var(self, RAISER_TRAILS[i]);
        trail = Game_Script(psl_Script_array_shift, self, other, trail, 0, RAISER_TRAIL_LAST);
        Game_SetElement(trail, 0, values[i]);
    }
}

void UnderBody(CInstance* self, CInstance* other)
{
    const GameValue recorded =
        Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_index));
    for (const RaiserAfterimage& image : RAISER_AFTERIMAGES)
    {
        if (!(recorded > image.entry)) continue;
        const GameValue x = Game_Element(Game_Var(self, VAR_afterarray_x), image.entry);
        const GameValue y = Game_Element(Game_Var(self, VAR_afterarray_y), image.entry);
        Game_Call(self, other, FN_draw_sprite_ext,
                  Game_Element(Game_Var(self, VAR_afterarray_index), image.entry),
                  Game_Element(Game_Var(self, VAR_afterarray_image), image.entry), x, y,
                  Game_Element(Game_Var(self, VAR_afterarray_xscale), image.entry), 1, 0, RAISER_WHITE,
                  image.alpha);
        if (image.entry == RAISER_PART_ENTRY)
            Game_Call(self, other, FN_draw_sprite_ext, RAISER_PART, 0, x, y,
                      Game_Builtin(self, BV_image_xscale), 1, 0, RAISER_WHITE, 1);
    }
    if (Game_Var(self, VAR_attack_on) && Game_Var(self, VAR_attack_count) < RAISER_COLUMN_AT)
        Game_Call(self, other, FN_draw_sprite, RAISER_MARK, Game_Var(self, VAR_attack_count), Game_X(self),
                  Game_Y(self) + RAISER_MARK_BELOW);
}
} // namespace

void psl_Object_QVenemy_0_2j_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, RAISER_STATS);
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
    Game_Var(self, VAR_attack_interval) = 0;
    Game_Var(self, VAR_attack_shake) = 0;
    Game_SetStartValues(self, other, RAISER_TRAIL_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_2j)

void psl_Object_QVenemy_0_2j_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, RAISER_HEAD)) return;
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

void psl_Object_QVenemy_0_2j_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_Draw(self, other, RAISER_GRAZE, UnderBody);
}
